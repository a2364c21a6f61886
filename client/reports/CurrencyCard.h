#pragma once

// The cards by currencies: a pair of columns ("Приход", "Расход") per
// currency the rows move in, the incoming balances above the operations,
// turnover and outgoing balances below, optional columns the user shows and
// orders, the currency filter, the date menu, the copy of a cell's amount,
// the column settings and the client's workbook. The account card, the
// settlement card and the card of several accounts are built on it.

#include "ClientDataSet.h"
#include "GridDate.h"
#include "ReportWindow.h"

#include <QDate>

class QCheckBox;
class QComboBox;

namespace qrt::client {

// The period an item of the date menu sets, from today; false for
// "Все время", which leaves the pickers as they are.
bool DateMenuPeriod(const QString& item, const QDate& today, QDate& from, QDate& to);
const QStringList& DateMenuItems();

// The amount a cell's text offers for copying: the text without the
// balance rows' prefixes (with their days), the currency name and line
// breaks, formatted "### ### ### ##0.##"; empty when it is no number or 0.
QString CardCopyValue(const QString& cellText, const QDate& from, const QDate& to, const QString& currency);

class TCurrencyCard : public TGridReport {
    Q_OBJECT

public:
    // formName keeps "Grp"; the column model lives under className + "qqq" +
    // the business (fixedModelBusiness: that text always).
    TCurrencyCard(const QString& className, const QString& caption, const QString& placeKey, const QString& formName,
        const QString& fixedModelBusiness = {});
    ~TCurrencyCard() override;

    TGridDate ColModel;
    TReportGrid* FooterGrid = nullptr; // nullptr: the closing block stands in the grid
    ClientDataSet cdsCard;
    ClientDataSet cdsCur;
    ClientDataSet cdsExtDataDict;
    QComboBox* lcCur = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "По группам"
    QPushButton* BitBtn2 = nullptr; // refresh
    QPushButton* btnDate = nullptr;
    QMenu* pmSetDate = nullptr;
    QAction* aExportSmp = nullptr;
    QAction* aSettings = nullptr;
    QAction* aExpAll = nullptr;
    QAction* aClpsAll = nullptr;
    QAction* miCopyToCB = nullptr;

    // The business whose currencies and extra columns the card shows: the
    // column model and the currency list are made again when it changes.
    void SetBusiness(const QVariant& business);
    QVariant business() const { return m_business; }
    // Builds the grid from the rows read (only while they are open).
    void BuildGrid();
    // The rows again for the pickers' days, staying on the current operation.
    virtual void Refresh();
    // The column settings dialog; on OK the grid is built again from the rows read.
    void Settings();
    // The workbook for the client: expense, balance, income per row.
    QString ExportForClient();
    // The chosen currency filter; Null for "все".
    QVariant currencyFilter() const;
    QString currencyFilterName() const;
    QString modelKey() const;

    const TParamBlnc& filter() const { return m_filter; }
    // The name the titles show (the account, counterparty or list).
    virtual QString titleName() const = 0;

protected:
    QString printTitle() const override;
    // Sets the provider's parameters for the filter; true when the rows are to be read.
    virtual bool prepareCard(const TParamBlnc& filter) = 0;
    // Rows of one number become groups ("По группам").
    virtual bool groupsByNumber() const { return false; }
    // Reads the rows for the filter and builds the grid.
    void readCard(const TParamBlnc& filter);
    void setCardOptionalParams();
    QWidget* makeCurrencyRow();
    TParamBlnc m_filter;

private:
    void registerColumns();
    void writeHeader(int n, int v);
    int writeTotals(TReportGrid& g, int row, bool hidden);
    void buildGroups();
    void fitFooter();
    void onGridMenu(const QPoint& pos);
    void copyValue();

    QString m_formName;
    QString m_fixedModelBusiness;
    QVariant m_business = 0;
    bool m_modelRead = true;
};

} // namespace qrt::client
