#pragma once

// The goods finder: goods items, or goods categories, of a business whose
// names hold a typed fragment; the row the user picks goes to the caller's
// pick handler. The goods list embeds it in a side panel; the window
// TWareFinder hosts it for the reports.

#include "ClientDataSet.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qrt::client {

class DataGrid;

class TfWareFinder : public QWidget {
    Q_OBJECT

public:
    // Called with (goods id, -13) for a goods row, (-13, category id) for a category row.
    using PickHandler = std::function<void(int goodsId, int ctgId)>;
    static constexpr int kNone = -13;

    // windowMode: the labels, columns and settings of the finder window.
    explicit TfWareFinder(bool windowMode = false, QWidget* parent = nullptr);
    ~TfWareFinder() override;

    void InitFinder(const QVariant& ctg, const QVariant& business, bool closeAfterPick, PickHandler handler);
    // "Поиск" with the active page's text.
    void Search();
    void SearchGoods(const QString& text);
    void SearchCategories(const QString& text);
    // "Выбрать" or a double click on a row.
    void Pick();
    bool closeAfterPick() const { return m_closeAfterPick; }

    ClientDataSet cdsFindGoods;
    ClientDataSet cdsFind_Ctg_Ware;
    QTabWidget* pcFind = nullptr;
    QWidget* tsWare = nullptr;
    QWidget* tsCat = nullptr;
    QComboBox* edFilter = nullptr;
    QComboBox* edFilterCtg = nullptr;
    DataGrid* grdList = nullptr;
    DataGrid* grdCtg = nullptr;
    QPushButton* SpeedButton1 = nullptr; // "Х"
    QPushButton* btnSearch = nullptr;
    QPushButton* btnOk = nullptr;
    QLabel* lbStatus = nullptr;

signals:
    // After a pick (whether or not a handler ran).
    void picked();
    // "Х": the host hides the frame.
    void closeRequested();

private:
    void runSearch(ClientDataSet& ds, QComboBox* combo, const QString& text, const QString& emptyText);
    void updateOk();
    QString settingsKey() const;

    bool m_windowMode;
    QVariant m_ctg;
    QVariant m_business;
    bool m_closeAfterPick = false;
    PickHandler m_handler;
    ClientDataSet* m_lastSearched = nullptr;
};

// The width of a "Код" column that shows a 13-digit bar code whole.
int CodeColumnWidth(const QWidget& widget);

} // namespace qrt::client
