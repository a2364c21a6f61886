#pragma once

// What the two result windows share: the business, the period with an
// optional first day, a typed operation number, "Только ненулевые", the
// banded tree with the turnover column (TotalS = InvSumm + RealWareProff),
// the re-read that finds the row again, "Детализация", the export and the
// preview.

#include "ClientDataSet.h"
#include "DataTree.h"
#include "ReportRecords.h"
#include "ReportWindow.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TfBsnSelector;

class TPrfLossReport : public TReportWindow {
    Q_OBJECT

public:
    struct Keys {
        QString node; // tree node key
        QString parent; // tree parent key
        QString goods; // goods rows' own key (empty: none)
        QString object; // the object a re-read looks for
        QString objectParent; // and, when it is gone, its parent
    };
    // regName: the key under which "OnlyNotZerro" is kept.
    TPrfLossReport(const QString& className, const QString& caption, const QString& provider, const Keys& keys,
        const QString& regName);
    ~TPrfLossReport() override;

    // Reads for the business (-1 or Null and no operation typed: nothing).
    void LoadPrfLoss(const QVariant& business);
    void LoadData(const TParamBlnc& filter) override { LoadPrfLoss(filter.id_business); }
    void TakeFilter(TParamBlnc&) override { }
    // "Перечитать": reads for the selector's business and finds the row again.
    void Button1Click();
    // The detail record of the window: business, typed operation, period.
    TPL_DetailData detailData();
    // The business the selector shows; -1 when none.
    int shownBusiness() const;

    TfBsnSelector* fBsnSelector1 = nullptr;
    QCheckBox* cbFrom = nullptr;
    QLineEdit* ceOper = nullptr;
    QCheckBox* cbOnlyNotZerro = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnExcel = nullptr;
    TDataTree* dxDBTreeList1 = nullptr;
    QAction* aDetail = nullptr;
    ClientDataSet cdsData;

protected:
    // The tree's bands and columns.
    virtual QList<TreeBand> treeBands() const = 0;
    virtual QList<DataTreeColumn> treeColumns() const = 0;
    // The window's own parameters.
    virtual void setOwnParams() { }
    // "Детализация" of the current row.
    virtual void showDetail() = 0;
    // Enables the row actions for the current row.
    virtual void updateRowActions();
    // Builds the columns; called once the subclass is made.
    void buildColumns();

private:
    QString m_regName;
    Keys m_keys;
};

} // namespace qrt::client
