#pragma once

// The order window "Заказ": one production order's header, its planned
// materials with their fact, the plan and fact cost tables, a comment and the
// consumption report; it saves the order (header, id and materials in one
// server transaction) and stamps the plan and fact visas.

#include "InvSettings.h"
#include "uInvCalc.h"
#include "uInvObj.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace qrt::client {

class ClientDataSet;
class DataGrid;
class TfKomp;

class TInvMain : public QWidget {
    Q_OBJECT

public:
    explicit TInvMain(bool batch = false);
    ~TInvMain() override;

    // Reads the order (-1: a new one); copy turns it into a new order with
    // the plan and without fact or visas.
    void LoadOrder(int orderId, QWidget* owner, bool copy);
    // Saves the header and the material rows; false when the header was
    // refused (its message shown).
    bool SaveOrder();
    void CalcFact();
    void CalcPlan();
    void ShowFactTable();
    void ReadMaterials();
    void FillConsumption();
    // "OK", the visas and the batch save as the buttons run them.
    void okClick();
    void visaPlan();
    void visaFact();
    bool batchSave();
    // Adds (add) or replaces the current row's goods item with one picked.
    void PickMaterial(bool add);
    void SetPlanPrice();
    // The site filter (0 all, 1..4 a site) and the plan/fact filter (0 all,
    // 1 plan only, 2 fact only).
    void setSiteFilter(int site);
    void setPlanFactFilter(int mode);
    void exportConsumption();

    // The window's settings: read before it is shown, written when it closes.
    void loadLayout();
    void saveLayout();

    int orderId() const { return m_orderId; }
    bool isReadOnly() const { return m_readOnly; }
    const TInvObj& fact() const { return *m_fact; }
    const TInvObj& plan() const { return *m_plan; }
    QList<InvMaterial> materials() const;
    QList<InvIssue> issues() const;

    QLineEdit *edPrjNum = nullptr, *edName = nullptr, *edAmount1 = nullptr, *edAmount2 = nullptr;
    QLineEdit *edOwnName = nullptr, *edKomposit = nullptr, *edFIO = nullptr, *edFIOFFF = nullptr;
    QDateEdit* edDate = nullptr;
    QComboBox* cbLine = nullptr;
    QComboBox* cbSite = nullptr;
    QComboBox* cbPlanFact = nullptr;
    TfKomp* fKomp = nullptr;
    QTabWidget* tabs = nullptr;
    QTableWidget* sgPlan = nullptr;
    QTableWidget* sgFact = nullptr;
    QPlainTextEdit* mmComment = nullptr;
    DataGrid* dbgWare = nullptr;
    DataGrid* dbgBuh = nullptr;
    DataGrid* dbgProduced = nullptr;
    QLineEdit *edKlSelf = nullptr, *edFilmSelf = nullptr, *edKlPrice = nullptr, *edFilmPrice = nullptr;
    QToolButton* btVisa = nullptr;
    QAction *aVisaPlan = nullptr, *aVisaFact = nullptr;
    QPushButton *btOk = nullptr, *btCancel = nullptr, *btCalcPlan = nullptr, *btCalcFact = nullptr;
    QPushButton *btReadWare = nullptr, *btAddWare = nullptr, *btDelWare = nullptr, *btClearWare = nullptr;
    QMenu* mnFactDetail = nullptr;
    QMenu* mnWareDetail = nullptr;
    ClientDataSet* cdsPP = nullptr;
    ClientDataSet* cdsWare = nullptr;
    ClientDataSet* cdsIssues = nullptr;
    ClientDataSet* cdsBuh = nullptr;
    ClientDataSet* cdsProduced = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildHeader();
    void buildMaterialsTab();
    void buildPlanTab();
    void buildFactTab();
    void buildReportTab();
    void addMaterialFields();
    void openHeader();
    void headerToControls();
    void controlsToHeader();
    void loadStoredFact();
    void applyState();
    void copyOrder();
    void drawTable(QTableWidget* grid, const TInvObj& obj, const QList<struct InvTableRow>& rows, bool fact);
    void exportTable(QTableWidget* grid);
    QVariant orderNumberParam() const;
    QString orderNumberText() const;
    bool checkOrderInput();
    bool checkPlanPrices();
    bool visa(const QString& member);
    void applyFilter();
    double consumptionPrice(int mode, int sOrd);
    void notifyOwner();
    void removeWare();
    void clearWare();

    InvSettings m_settings;
    int m_orderId = -1;
    QPointer<QWidget> m_owner;
    QSplitter* m_split = nullptr;
    std::unique_ptr<TInvObj> m_fact;
    std::unique_ptr<TInvObj> m_plan;
    int m_counter = 0;
    bool m_fullSave = false;
    bool m_batch = false;
    bool m_readOnly = false;
    bool m_consumptionOpen = false;
};

// The customer as the order keeps it: the representative's name, followed by
// its counterparty's in brackets when the two differ.
QString CustomerText(const QString& representative, const QString& counterparty);

// Opens the order window (batch: saves and approves the plan unseen, then
// closes). Errors while loading close the window and reach the caller.
void ShowInvMain(QWidget* owner, int orderId, bool copy, bool batch);

} // namespace qrt::client
