#pragma once

// The wizard "Настройка загрузки курсов валют": one rate source set up by
// its address, the table of the page that holds the rates and the columns
// of name, codes, units and rate. The page is shown as text only.

#include "uHyperParse.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

namespace qrt::client {

class TStringGrid;

class TURLWizard : public QDialog {
    Q_OBJECT

public:
    // The five column lists in the order of the last page.
    enum Param { PName, PISO, PCode, PPieces, PRate, ParamCount };

    explicit TURLWizard(QWidget* owner = nullptr);

    // Opens the source (-1: a new one). A page that cannot be read is
    // reported on the first page.
    void LoadRateSource(const QVariant& id);
    // Shows the source: remembers address, table and columns, reads and
    // counts the page's tables; throws UserError when it cannot be read.
    void OpenRateSource(const QString& name, const QString& address, int table, int colName, int colISO, int colCode,
        int colPieces, int colRate);
    void ShowTableNo(int k);
    // Writes the source in one server transaction; false after a refusal,
    // whose reason has been shown.
    bool SaveRateSource();

    // The buttons' handlers.
    void NextClick();
    void BackClick();
    void BrowseClick();
    void ParseClick();
    void UseClick();
    // The checks of "OK", then the save; the wizard closes after a save.
    void FinishClick();

    void setPage(int index);
    int page() const;
    QVariant sourceId() const { return m_id; }
    QString openedAddress() const { return m_address; }
    int chosenTable() const { return m_chosen; }
    int shownTable() const { return m_shown; }
    int tableCount() const { return m_tableCount; }
    int column(Param p) const { return m_columns[p]; }

    QLineEdit* edName = nullptr;
    QStackedWidget* pages = nullptr;
    QLineEdit* edURL = nullptr;
    QToolButton* btnBrowse = nullptr;
    QTextBrowser* browser = nullptr;
    QLabel* lbPageError = nullptr;
    QPushButton* btnParse = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNextTable = nullptr;
    QLabel* lbTable = nullptr;
    QToolButton* btnUse = nullptr;
    TStringGrid* grid = nullptr;
    std::array<QComboBox*, ParamCount> cbColumns{};
    std::array<QListWidget*, ParamCount> lbColumns{};
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QWidget* buildAddressPage();
    QWidget* buildTablePage();
    QWidget* buildColumnsPage();
    void fillColumnLists();
    void columnChosen(int param, int index);
    bool refuse(QWidget* focus, const QString& text);
    bool checkFinish();
    QString expandedAddress(const QString& address) const;

    QVariant m_id = -1;
    QString m_address;
    QStringList m_lines;
    THyperParse m_parse;
    int m_tableCount = 0;
    int m_shown = 0;
    bool m_shownOk = false;
    int m_chosen = 0;
    std::array<int, ParamCount> m_columns{};
};

// Shows the wizard modally (through ExecModal: tests answer it with
// ExecHook<TURLWizard>); after a save says so and gives true with the saved
// id in sourceId.
bool EditRateSource(QVariant& sourceId);

} // namespace qrt::client
