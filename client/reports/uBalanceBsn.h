#pragma once

// "Баланс": the balance of one business at a moment as the server's tree of
// rows ("dsBal_v2"), in the production or the financial form, with the
// previous value and the change, balances by currency, drill-downs into the
// cards, the goods stock and the balance details, moving rows to or from the
// first level, a text search, preview, export and the closing of a period.
// Mode -1 shows the states of counterparties.

#include "ClientDataSet.h"
#include "ReportWindow.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace qrt::client {

class TDataTree;
class TMomentPickers;
class TfBsnSelector;

class TBalanceBsn : public TReportWindow {
    Q_OBJECT

public:
    explicit TBalanceBsn(int mode = 0);
    ~TBalanceBsn() override;

    // The filter's business (the configured default one when it has none)
    // and moment (DateTo).
    void LoadData(const TParamBlnc& filter) override;
    void TakeFilter(TParamBlnc&) override { }

    // The one loader: target the view (closePeriod false) or the closing.
    void LoadBalance(const QVariant& business, const QVariant& moment, int mode, bool closePeriod);
    void ReloadBalance();
    QVariant GetMomentTo() const;
    QVariant GetMomentFrom() const;
    void SetMomentTo(const QVariant& moment);

    // "Перечитать": the same row again (name and kind), else its parent expanded.
    void Button1Click();
    bool LocateRow(int ordNum, const QString& name);
    // Enter in the search field: the next row whose name holds the text.
    void Search(const QString& text);
    void ClosePeriod();
    void ShowInRoot(bool on);
    // "Детализация" (production form) and "Детализация статьи" (financial form).
    void BlnDetail2();
    void BlnDetail3();
    void UpdateActions();

    int mode() const { return m_mode; }
    ClientDataSet* dataSet() { return &cdsBal; }
    // The shown text of a cell of the tree (column 0 the name).
    QString cellText(const QModelIndex& node, int column) const;

    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* lbKind = nullptr;
    TMomentPickers* pickFrom = nullptr;
    TMomentPickers* pickTo = nullptr;
    QDoubleSpinBox* RxCalcEdit1 = nullptr;
    QCheckBox* cbDeltaz = nullptr;
    QCheckBox* cbCurRez = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLabel* lbInfo = nullptr;
    TDataTree* dxDBTreeList1 = nullptr;

    QAction* aClosePeriod = nullptr;
    QAction* aA2 = nullptr;
    QAction* aShowAccCard_Adv = nullptr;
    QAction* aShowB2 = nullptr;
    QAction* aShowGoodsSum = nullptr;
    QAction* aBlnDetail_2 = nullptr;
    QAction* aBlnDetail_3 = nullptr;
    QAction* aShowInRoot = nullptr;
    QAction* aUnShowInRoot = nullptr;
    QAction* aPreview = nullptr;
    QAction* aExport = nullptr;

private:
    void buildTree();
    void applyCaptions();
    void decorate();
    void updateChangeColumns();
    void openCard(const QString& report, const QString& field, bool business);
    QVariant current(const char* field) const;
    QString businessName() const;

    ClientDataSet cdsBal;
    ClientDataSet ClientDataSet1;
    int m_mode = 0;
    QString m_sumFormat;
};

// Opens the balance (mode 0) or the counterparty states (mode -1): right 15,
// or 6 for mode -1; the configured default business replaces only a missing one.
TBalanceBsn* ShowBalanceBsn(const QVariant& business, const QVariant& moment, int mode);

} // namespace qrt::client
