#pragma once

// The window "Расход вспомогательных материалов": how much of the
// auxiliary materials was consumed, per month over up to eighteen months,
// for the period and on average, against the stock held on a chosen date,
// in the tree of categories and goods.

#include "ClientDataSet.h"
#include "DataTree.h"
#include "ReportWindow.h"

class QDateEdit;
class QPushButton;

namespace qrt::client {

class TPL_VSP : public TReportWindow {
    Q_OBJECT

public:
    TPL_VSP();

    // Opening builds the month columns and reads nothing.
    void LoadData(const TParamBlnc&) override { buildMonthColumns(); }
    void TakeFilter(TParamBlnc&) override { }
    void buildMonthColumns();
    void readData();
    // "Перечитать": builds the columns, reads, stands on the same row.
    void Button1Click();

    QDateEdit* dtWH = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnExcel = nullptr;
    TDataTree* dxDBTreeList1 = nullptr;
    ClientDataSet cdsPL_w;

protected:
    TPL_VSP(const QString& className, const QString& caption, const QString& provider);
    // The bands before "Расход" and their columns.
    virtual QList<TreeBand> leadingBands() const;
    virtual QList<DataTreeColumn> leadingColumns() const;
};

// Opens the window without reading.
void ShowPL_VSP();

} // namespace qrt::client
