#pragma once

// The filter result tree (TfFltTree), the editor's page "Результат": a
// grouped search as a tree (one level per grouping level, one column per
// aggregate, inner nodes rolled up exactly from their children, the totals
// node "Все операции" last) over the operations journal frame that lists the
// operations found or those of the chosen node.

#include "SearchRequest.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

class ClientDataSet;
class TfArc;

// One aggregate column: the property's name and the function's code.
struct FltTreeAgg {
    QString text;
    int aggCode = filter::AggSum;
};

// The value of one aggregate cell: the typed value (Null when there is none)
// and, for an average, the number of values behind it.
struct FltAggCell {
    QVariant value;
    qint64 count = 0;
};

// A parent's cell from its children's: SUM and COUNT add up, AVG is weighted
// by the children's counts, MAX and MIN ignore empty cells; Null when no
// child has a value.
FltAggCell RollUpCell(int aggCode, const QList<FltAggCell>& children);

// The function's name ("Сумма", "Среднее", "Кол-во", "Макс.", "Мин.").
QString AggFunctionName(int aggCode);

// The text of a grouping value; "<пусто>" for Null.
QString NodeValueText(const QVariant& value);

class TfFltTree : public QWidget {
    Q_OBJECT

public:
    explicit TfFltTree(QWidget* parent = nullptr);
    ~TfFltTree() override;

    // The editor's list run, called with true by "Операции".
    std::function<void(bool nodeFlag)> OnRunSearch;

    // Rebuilds the tree from the summary rows (levels L0.., aggregates F0..,
    // hidden counts N<j> of the averages): columns, nodes, roll-up.
    void ShowSummary(const QList<FltTreeAgg>& aggs, int levelCount, const ClientDataSet& summary);
    void BuildColumns(const QList<FltTreeAgg>& aggs, int levelCount);
    void FillTree(int levelCount, const ClientDataSet& summary);
    void RollUpAggs();

    // The drill-down of the current node: one condition per level from the
    // top down to the node, each with the node's typed value (Null for
    // "<пусто>"); empty without a current node or on the totals node.
    QList<filter::NodeCond> AddNodeConds() const;

    // Shows or hides the toolbar and the tree (a plain search shows neither).
    void setTreeVisible(bool visible);

    // The tree's cell text and typed value (tests and export).
    QTreeWidget* tree() const { return dxTreeList; }
    static QVariant nodeValue(const QTreeWidgetItem* item);
    FltAggCell cell(const QTreeWidgetItem* item, int aggIndex) const;
    QTreeWidgetItem* totalsNode() const { return m_totals; }
    void setCurrentNode(QTreeWidgetItem* item);
    QAction* action(const QString& name) const;

    TfArc* fArc1 = nullptr;
    QToolBar* ToolBar5 = nullptr;

private:
    void buildActions();
    void updateActions();
    void writeCell(QTreeWidgetItem* item, int aggIndex, const FltAggCell& cell);
    FltAggCell rollUp(QTreeWidgetItem* item, int aggIndex);

    QTreeWidget* dxTreeList = nullptr;
    QSplitter* m_splitter = nullptr;
    QTreeWidgetItem* m_totals = nullptr;
    QList<FltTreeAgg> m_aggs;
    QList<QAction*> m_actions;
};

} // namespace qrt::client
