#pragma once

// The window "Обновление курсов": the rates of a business's currencies read
// from its rate sources beside the current ones, corrected and chosen, and
// saved in one server transaction.

#include "ClientDataSet.h"
#include "RateReading.h"

#include <QDialog>

class QAction;
class QPushButton;
class QToolBar;

namespace qrt::client {

class TfBsnSelector;
class TStringGrid;

class TCurRateUpdater : public QDialog {
    Q_OBJECT

public:
    enum Column { ColCheck, ColName, ColISO, ColCode, ColValue, ColRate, ColNewRate, FirstSourceCol };

    explicit TCurRateUpdater(QWidget* owner = nullptr);
    ~TCurRateUpdater() override;

    // The currencies of the selector's business, without readings.
    void FormActivate();
    // Reads every source of the business into the grid.
    void ReadRates();
    // Writes the selected rows in one server transaction; false after a
    // refusal, whose reason has been shown.
    bool SaveRates();
    // Edits the new rate of the current row.
    void EditRate();
    void SelectAll(bool selected);
    // Toggles the selection of a grid row (from 1).
    void ToggleRow(int row);
    // "OK": asks "Сохранить новые курсы валют?" and saves on Yes.
    void OkClick();

    TRateReading& reading() { return m_reading; }
    // The row object of a grid row (from 1); nullptr for none.
    TRate* RateAt(int row);

    TfBsnSelector* fBsnSelector = nullptr;
    TStringGrid* StringGridRates = nullptr;
    QToolBar* toolBar = nullptr;
    QAction* aReadSites = nullptr;
    QAction* aEditRate = nullptr;
    QAction* aSelectAll = nullptr;
    QAction* aUnSelectAll = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addAction(const QString& name, const QString& caption, const std::function<void()>& run);
    void resetColumns();
    void RefreshRateGrid();
    void updateButtons();
    QString settingsKey() const;

    ClientDataSet m_rates;
    ClientDataSet m_urls;
    TRateReading m_reading;
    QVariant m_rememberedBsn;
    QVariant m_openedFor;
    bool m_activated = false;
};

// Demands right 9 and shows the window (through ExecModal, so tests answer it
// with ExecHook<TCurRateUpdater>); after a save, "Новые курсы валют успешно
// сохранены".
void ShowRateUpdater();

} // namespace qrt::client
