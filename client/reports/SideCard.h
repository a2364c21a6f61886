#pragma once

// The cards of one object over a period with an expense side and an income
// side per row (the settlement report, the account card with column setup):
// the rows come ready from the server, caption rows span the grid, the
// "Доп. инф." choice picks the additional information column, the currency
// filter narrows the rows, and the column setup hides columns.

#include "ClientDataSet.h"
#include "ReportWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace qrt::client {

// One header cell: its text over rows × columns from (row, column).
struct SideHeaderCell {
    int row;
    int column;
    int rows;
    int columns;
    const char16_t* text;
};

// One data column: the field it shows, its tag, and the field that must be
// set for it to show anything (nullptr: none).
struct SideColumn {
    int column;
    const char* field;
    int tag;
    const char* onlyWith;
};

struct SideCardLayout {
    int columns;
    int fixedRows;
    QList<SideHeaderCell> header;
    QList<SideColumn> cells;
    // "Доп. инф." items with their "@DOC" values (1..6).
    QList<QPair<QString, int>> docItems;
    // A run of rate differences takes the operation after it into its group
    // (else only runs of two or more rate differences fold).
    bool rateRunTakesNext;
};

class TSideCard : public TGridReport {
    Q_OBJECT

public:
    TSideCard(
        const QString& className, const QString& caption, const QString& objectCaption, const SideCardLayout& layout);
    ~TSideCard() override;

    ClientDataSet cdsCard;
    ClientDataSet cdsCur;
    ClientDataSet cdsExtDataDict;
    QComboBox* cbDoc = nullptr;
    QComboBox* lcCur = nullptr;
    QLineEdit* edObjName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QAction* aSettings = nullptr;

    // The "Доп. инф." value chosen; Null for none.
    QVariant docValue() const;
    QVariant currencyFilter() const;
    // Fills "Доп. инф." and the currencies for the business (a Null one, or
    // the one they hold, changes nothing), keeping the choice when it is still there.
    void LoadBusinessLists(const QVariant& business);
    void BuildGrid();
    void Refresh();
    const TParamBlnc& filter() const { return m_filter; }
    QString CAName;
    QString NAMEMain;

protected:
    QString printTitle() const override;
    // Sets the provider's parameters; true when the rows are to be read.
    virtual bool prepareCard(TParamBlnc& filter) = 0;
    virtual bool groupsByNumber() const { return false; }
    // After the first row was read (the caption and labels).
    virtual void firstRowRead() { }
    void readCard(const TParamBlnc& filter);
    void fillDocItems(const QVariant& chosen);
    TParamBlnc m_filter;
    SideCardLayout m_layout;

private:
    void buildGroups();
    QVariant m_listsBusiness;
};

// The column setup "Настройка колонок" of a report grid: true on OK, the
// unchecked columns then 1 pixel wide and the checked ones at 1 pixel 64.
bool EditCardColumns(TReportGrid& grid, const QString& caption = {});
// The entry of a column in the setup: its header texts from the top down, joined by "/".
QString CardColumnTitle(const TReportGrid& grid, int column);

} // namespace qrt::client
