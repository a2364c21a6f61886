#pragma once

// One budget of the period generation as a tree of sections and items with
// its plan, execution, deviation and percentage ("dsBJTree"); the selector
// of sections and items hosts it to let the user pick a row.

#include <QVariant>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

// Kind of the current row: 0 none, 1 section, 2 plain item, 3 account item,
// 4 counterparty item.
enum BJRowKind { BJNoRow = 0, BJSection = 1, BJItem = 2, BJAccItem = 3, BJCAItem = 4 };

// The key that is not used when a row is located.
inline constexpr int kBJNoKey = -13;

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

class TfBJTree : public QWidget {
    Q_OBJECT

public:
    explicit TfBJTree(QWidget* parent = nullptr);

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

    QTreeWidget* tree = nullptr;

private:
    void loadRows();
    QTreeWidgetItem* current() const;

    int m_budget = 0;
    int m_mode = 1;
    int m_business = -1;
    QVariant m_side;
};

} // namespace qrt::client
