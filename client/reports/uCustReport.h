#pragma once

// What the two custom cost report windows share: the period "Дата c" / "по"
// (the last 30 days at first), "Перечитать", the tree of sections and
// operations that "Cust_DoRep" gives for the report (read only on
// "Перечитать" and after every change of sections, finding the current row
// again), the section actions, the export of the tree or a branch, the print
// preview and the opening of a row's operation in the editor of its kind.

#include "ClientDataSet.h"
#include "DataTree.h"
#include "ReportWindow.h"

class QPushButton;

namespace qrt::client {

// The format of the reports' amounts.
inline constexpr const char* kCustAmountFormat = "### ### ### ##0.00";

// The business the custom reports read ("dsCRepBsn"); 24 when the server names none.
int CustReportBusiness();

class TCustReport : public TReportWindow {
    Q_OBJECT

public:
    // The report's name (CustRep_RepGetProp) becomes the caption.
    void setReport(int reportId);
    int reportId() const { return m_report; }

    // Reads the report for the period, keeping the current row when it comes again.
    void Reread();
    void LoadData(const TParamBlnc&) override { Reread(); }
    void TakeFilter(TParamBlnc&) override { }

    TDataTree* tree = nullptr;
    ClientDataSet cdsCRep;
    QPushButton* btnReread = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnPreview = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* aAddCat = nullptr;
    QAction* aEditCat = nullptr;
    QAction* aDelCat = nullptr;
    QAction* aExcel = nullptr;

    // The footer caption of "В Excel": "ИТОГО за период (dd.mm.yyyy-dd.mm.yyyy)".
    QString footerCaption() const;
    // The whole tree in a workbook titled "ТРОКС" with the footer caption.
    QString exportReport() const;

protected:
    // The tree keeps its layout under "q" + the class name + treeKeySuffix.
    TCustReport(const QString& className, const QString& caption, const QString& treeKeySuffix = {});

    // The parameters beyond the period and the report.
    virtual void setExtraParams() { }
    // Enables the actions on the current row.
    virtual void updateActions() = 0;
    // "Удалить": asks with the row's text in nameField, deletes its section, re-reads.
    void deleteSection(const QString& nameField);
    // Opens the row's operation read-only in the editor of its kind.
    void openOperation();
    // A section action's result: re-read after a change.
    void afterEdit(bool changed);
    QAction* newAction(const char* name, const QString& caption, std::function<void()> run);
    // The tool bar and the tree with its footer, then "Перечитать" and the
    // bottom buttons; the tree's stored layout is applied to its columns.
    void finishLayout();

private:
    int m_report = -1;
    bool m_loading = false;
    QString m_treeKey;
};

} // namespace qrt::client
