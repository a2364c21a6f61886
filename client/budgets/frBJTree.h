#pragma once

// One budget of the period generation as a tree of sections and items with
// its plan, execution, deviation and percentage ("dsBJTree"), its tool bar
// and the commands on its rows; the budgets window and the selector of
// sections and items host it.

#include "KeyParentModel.h"

#include <QIcon>
#include <QList>
#include <QVariant>
#include <QWidget>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QModelIndex;
class QToolBar;
class QToolButton;
class QTreeView;

namespace qrt::client {

class TBandedHeader;

// Kind of the current row: 0 none, 1 section, 2 plain item, 3 account item,
// 4 counterparty item.
enum BJRowKind { BJNoRow = 0, BJSection = 1, BJItem = 2, BJAccItem = 3, BJCAItem = 4 };

// The key that is not used when a row is located.
inline constexpr int kBJNoKey = -13;
// ExtID of a fixed row.
inline constexpr int kBJFixed = -13;

// Columns of the tree in their order.
enum BJTreeColumn {
    BJName,
    BJPlanIn,
    BJPlanDelta,
    BJPlanCorrect,
    BJAPlan,
    BJSPay,
    BJSOff,
    BJSSS,
    BJTrez,
    BJPRC,
    BJColumnCount
};

// SSS: S_Pay + S_Off when at least one is not empty (an empty one counts 0).
QVariant BJExecutionTotal(const QVariant& sPay, const QVariant& sOff);
// PRC: (APlan - Trez) / APlan x 100 when |APlan| >= 0.005 and the row is no
// control row (OrderNum 4000); Null otherwise.
QVariant BJPercent(const QVariant& aPlan, const QVariant& trez, int orderNum);
// The opening value of an item taken from the balance: debtors (1) and
// creditors (2) their magnitude, cash balances (4) the amount with its sign.
double BJOpeningFromBalance(int balanceKind, double amount);

// What the commands see of the current row and of the user.
struct BJTreeRow {
    bool current = false;
    int section = -2; // id_BJ_Tree, -2 none
    int item = -2; // id_BJ_Item, -2 none
    bool fixed = false;
    bool account = false;
    bool counterparty = false;
    bool hasChildren = false;
    bool expanded = false;
};
struct BJTreeRights {
    bool r104 = false;
    bool r102 = false;
    bool r103 = false;
};
// The commands enabled when a menu opens.
struct BJMenuEnabling {
    bool baseGroups = false; // "Создать базовую группу в доходах / в расходах"
    bool group = false; // "Создать группу"
    bool marks = false;
    bool adds = false; // items, accounts, counterparties, debtors, creditors, cash, "Очистить группу"
    bool remove = false;
    bool edit = false;
    bool detail = false;
    bool accountCard = false;
    bool settlements = false;
    bool openBranch = false;
    bool closeBranch = false;
    bool exportBranch = false;
};
BJMenuEnabling BJMenuRules(const BJTreeRow& row, const BJTreeRights& rights);
// The tool bar after a change of the current row: "Редактировать",
// "Удалить" and "Упорядочить".
struct BJRowEnabling {
    bool edit = false;
    bool remove = false;
    bool order = false;
};
BJRowEnabling BJRowChangeRules(const BJTreeRow& row, const BJTreeRights& rights);

// An object handed back by a picker: its id, name and (balance) amount.
struct BJPickedObject {
    QVariant id;
    QString name;
    double amount = 0;
};

// Items of the picked objects in the section, in one server transaction
// (BJ_ItemEdit); balanceKind above 0 gives each its opening value.
void BJAddObjectItems(int section, const QList<BJPickedObject>& objects, bool account, bool needCalc, int balanceKind);

// The picture of a row: a fixed row, a marked row, a section, none for a
// control row, a counterparty, an account, an item.
QIcon BJRowIcon(const TKeyParentModel& model, const TKeyParentModel::Node& node);
// The rows of a budget tree under root (invalid: all) to a workbook with the
// title: names indented by level, hidden columns left out.
void BJTreeToExcel(
    TKeyParentModel& model, QTreeView& view, const QModelIndex& root, const QString& title, QWidget* owner);
// Removes the row from the tree and gives the row to stand on: its next
// sibling, else the new last of its level, else its parent, else the first row.
QModelIndex BJRemoveRow(TKeyParentModel& model, const QModelIndex& row);
// Expands or collapses the row and every row below it.
void BJSetExpandedBelow(QTreeView* view, const QModelIndex& index, bool expand);

class TfBJTree : public QWidget {
    Q_OBJECT

public:
    explicit TfBJTree(QWidget* parent = nullptr);
    ~TfBJTree() override;

    // Loads the budget's rows for the mode (1 window, 0 choose a section, 10
    // choose an item), side (Null: both) and business, then selects the row
    // of the position (above 0 a section, -1 none, else the item -position).
    void OpenBudget(
        const QVariant& position, int mode, int budget, bool hideToolBar, const QVariant& side, int business);
    // Selects the first row whose item key or section key matches; both
    // below 0: the first top-level row.
    void LocateRow(int itemKey, int sectionKey);
    BJRowKind GetRowKind() const;
    // id_BJ_Tree / id_BJ_Item of the current row, -2 when there is none.
    int GetSectionKey() const;
    int GetItemKey() const;
    QString GetRowName() const;
    void setColumnVisible(BJTreeColumn column, bool visible);
    // Re-reads the rows keeping the current row and whether it was expanded.
    void Refresh();
    // The value of a field of the current row (Null without one).
    QVariant currentValue(const QString& field) const;
    BJTreeRow currentRow() const;
    BJTreeRights rights() const { return m_rights; }
    int budget() const { return m_budget; }
    // The tree's rows as shown, for tests and the export.
    TKeyParentModel* model() const { return m_model; }

    QTreeView* tree = nullptr;
    TBandedHeader* header = nullptr;
    QToolBar* toolBar = nullptr;
    QToolButton* tbCreate = nullptr;
    QDateEdit* deDate = nullptr;
    QCheckBox* cbDate = nullptr;
    QLineEdit* edOper = nullptr;
    QMenu* pmTree = nullptr;
    QMenu* pmCreate = nullptr;
    QMenu* pmMarks = nullptr;
    QAction* aNewBaseIn = nullptr;
    QAction* aNewBaseOut = nullptr;
    QAction* aNewGroup = nullptr;
    QAction* aMarkDirect = nullptr;
    QAction* aMarkInState = nullptr;
    QAction* aAddDebtors = nullptr;
    QAction* aAddCreditors = nullptr;
    QAction* aAddCash = nullptr;
    QAction* aAddItem = nullptr;
    QAction* aAddAcc = nullptr;
    QAction* aAddCA = nullptr;
    QAction* aDel = nullptr;
    QAction* aOpenBranch = nullptr;
    QAction* aCloseBranch = nullptr;
    QAction* aOpenAll = nullptr;
    QAction* aCloseAll = nullptr;
    QAction* aDetail = nullptr;
    QAction* aAccCard = nullptr;
    QAction* aSettlements = nullptr;
    QAction* aExportBranch = nullptr;
    QAction* aClear = nullptr;
    QAction* aEdit = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aExcel = nullptr;
    QAction* aOrder = nullptr;

    // Applies the enabling rules of an opening menu.
    void applyMenuRules();
    // Applies the enabling rules of a row change.
    void applyRowRules();

private:
    QAction* makeAction(const QString& name, const QString& caption, void (TfBJTree::*run)());
    void buildActions();
    void loadRows();
    QModelIndex currentIndex() const;
    QVariant operParam() const;
    QVariant dateParam() const;
    int itemBusiness() const;
    void selectIndex(const QModelIndex& index);

    void newBaseIn();
    void newBaseOut();
    void newSection(const QVariant& parent, bool side);
    void newGroup();
    void editRow();
    void addItem();
    void addAccounts();
    void addCounterparties();
    void addDebtors();
    void addCreditors();
    void addCash();
    void addFromBalance(int kind);
    void deleteRow();
    void clearGroup();
    void markDirect();
    void markInState();
    void mark(bool direct);
    void openDetail();
    void accountCard();
    void settlements();
    void exportAll();
    void exportBranch();
    void orderRows();
    void openBranch();
    void closeBranch();
    void openAll();
    void closeAll();
    void reopenOnItem(int item);

    TKeyParentModel* m_model = nullptr;
    int m_budget = 0;
    int m_mode = 1;
    int m_business = -1;
    QVariant m_side;
    bool m_hideToolBar = false;
    bool m_figures = true;
    BJTreeRights m_rights;
    bool m_locating = false;
    bool m_keepsLayout = false; // the column layout is read and will be stored
};

} // namespace qrt::client
