/*
 * Turns the flat rows of a grouped search into a tree and computes the upper levels on the client.
 * ShowSummary fixes the order: BuildColumns empties the tree and stores the aggregates, FillTree
 * puts the row values on the nodes reached by their level values, and RollUpAggs then fills the
 * inner nodes bottom up and the totals node last. Typed values and counts are kept in item data
 * roles beside the text, so roll-up and drill-down do not parse formatted text. AddNodeConds goes
 * the other way, from the current node to conditions.
 */
#include "frFltTree.h"

#include "ActionGuard.h"
#include "BandedTree.h"
#include "ClientDataSet.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ValueFormats.h"
#include "frArc.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

// In column 0 this role holds the node's grouping value, in column j + 1 the value of aggregate j.
constexpr int kValueRole = Qt::UserRole; // the typed value of a cell
constexpr int kCountRole = Qt::UserRole + 1; // the values behind an average
const QString kTotalsText = QStringLiteral("Все операции");
const QString kEmptyText = QStringLiteral("<пусто>");

bool isDateValue(const QVariant& v)
{
    const auto type = v.metaType().id();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

// A plain date becomes the start of its day, so it can be compared with a date and time.
QDateTime asDateTime(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// A time of exactly midnight is left out, so a date and time at 00:00:00 reads like a plain date.
QString dateText(const QVariant& v)
{
    const QDateTime d = asDateTime(v);
    return d.time() == QTime(0, 0) ? FormatDate(d.date()) : FormatDateTime(d);
}

// Numbers as sums (hundredths), integers (counts) as they are.
QString cellText(const QVariant& v)
{
    if (isNullish(v))
        return {};
    if (isDateValue(v))
        return dateText(v);
    const auto type = v.metaType().id();
    // The type of the value picks the format: a count rolled up as qint64 is printed without
    // decimals, while a sum or average held as a double goes on to FormatSum.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong)
        return QString::number(v.toLongLong());
    return FormatSum(valueAsFloat(v));
}

// One date among the two is enough to compare both as dates. extremeOf skips empty values first,
// so neither side is Null here.
bool lessThan(const QVariant& a, const QVariant& b)
{
    if (isDateValue(a) || isDateValue(b))
        return asDateTime(a) < asDateTime(b);
    return valueAsFloat(a) < valueAsFloat(b);
}

FltAggCell extremeOf(const QList<FltAggCell>& children, bool wantMax)
{
    FltAggCell out{nullValue(), 0};
    for (const FltAggCell& c : children) {
        if (isNullish(c.value))
            continue;
        // The first value found is taken as it is. The comparison is strict, so of two equal
        // values the earlier one stays, and the winner keeps its type, which leaves dates as
        // dates.
        if (isNullish(out.value) || (wantMax ? lessThan(out.value, c.value) : lessThan(c.value, out.value)))
            out.value = c.value;
    }
    return out;
}

} // namespace

FltAggCell RollUpCell(int aggCode, const QList<FltAggCell>& children)
{
    switch (aggCode) {
    case filter::AggMax:
        return extremeOf(children, true);
    case filter::AggMin:
        return extremeOf(children, false);
    // An empty child counts as 0, so this branch gives 0 rather than Null when there is nothing to
    // add.
    case filter::AggCount: {
        qint64 count = 0;
        for (const FltAggCell& c : children)
            count += isNullish(c.value) ? 0 : valueAsInteger(c.value);
        return {QVariant(count), count};
    }
    case filter::AggAvg: {
        double weighted = 0;
        qint64 count = 0;
        for (const FltAggCell& c : children) {
            if (isNullish(c.value) || c.count <= 0)
                continue;
            // Weighting keeps the average exact: 10 over 2 values and 20 over 3 give (20 + 60) / 5
            // = 16, not 15. The summed count is returned too, because the next level up needs it
            // as its own weight.
            weighted += valueAsFloat(c.value) * double(c.count);
            count += c.count;
        }
        return {count > 0 ? QVariant(weighted / double(count)) : nullValue(), count};
    }
    // Codes without a case of their own are summed as well. The flag tells a sum that is really 0
    // from one with no values, which stays Null.
    default: {
        double sum = 0;
        bool any = false;
        for (const FltAggCell& c : children) {
            if (isNullish(c.value))
                continue;
            sum += valueAsFloat(c.value);
            any = true;
        }
        return {any ? QVariant(sum) : nullValue(), 0};
    }
    }
}

QString AggFunctionName(int aggCode)
{
    // The position in the list is the function's code, so the order has to follow the numbering of
    // the aggregate codes. A code outside the list gives an empty string.
    static const QStringList names{QStringLiteral("Сумма"), QStringLiteral("Среднее"), QStringLiteral("Кол-во"),
        QStringLiteral("Макс."), QStringLiteral("Мин.")};
    return aggCode >= 0 && aggCode < names.size() ? names[aggCode] : QString();
}

// FillTree also compares nodes by this text, so a change in the format can merge or split groups,
// not just alter their look.
QString NodeValueText(const QVariant& value)
{
    if (isNullish(value))
        return kEmptyText;
    if (isDateValue(value))
        return dateText(value);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads as 0.3.
    if (value.metaType().id() == QMetaType::Double)
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    return valueAsString(value);
}

TfFltTree::TfFltTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfFltTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar5 = new QToolBar(this);
    ToolBar5->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar5);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    dxTreeList = new QTreeWidget(m_splitter);
    dxTreeList->setObjectName(QStringLiteral("dxTreeList"));
    dxTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    dxTreeList->header()->setSectionsMovable(true);
    fArc1 = new TfArc(m_splitter);
    // The embedded journal shows what a search puts into it, so its own refresh and date panel are
    // switched off.
    fArc1->FCanRefresh = false;
    if (QAction* refresh = fArc1->action(QStringLiteral("aRefreshe")))
        refresh->setVisible(false);
    fArc1->pnDate->setVisible(false);
    layout->addWidget(m_splitter, 1);
    // The actions must exist before BuildColumns, which calls updateActions, and that uses the
    // result of action() without a null test.
    buildActions();
    BuildColumns({}, 0);
    // The settings key contains objectName, so the name set at the top must be the same here and
    // in the destructor.
    LoadSplitterPos(m_splitter, QString::fromLatin1(kRegRoot) + objectName());
    connect(dxTreeList, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    connect(dxTreeList, &QTreeWidget::itemExpanded, this, [this] { updateActions(); });
    connect(dxTreeList, &QTreeWidget::itemCollapsed, this, [this] { updateActions(); });
}

TfFltTree::~TfFltTree()
{
    SaveSplitterPos(m_splitter, QString::fromLatin1(kRegRoot) + objectName());
}

void TfFltTree::buildActions()
{
    // Registers an action under its object name. updateActions finds actions by these names, so a
    // rename has to be made in both places.
    const auto add = [this](const char* name, const QString& caption, auto run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
        m_actions.append(a);
        return a;
    };
    const auto current = [this] { return dxTreeList->currentItem(); };
    QAction* expandAll = add("aExpandAll", QStringLiteral("Открыть все"), [this] { dxTreeList->expandAll(); });
    QAction* expandNode = add("aExpandNode", QStringLiteral("Открыть ветку"), [this, current] {
        if (current())
            dxTreeList->expandRecursively(dxTreeList->currentIndex());
    });
    QAction* collapseAll = add("aCollapseAll", QStringLiteral("Закрыть все"), [this] { dxTreeList->collapseAll(); });
    QAction* collapseNode = add("aCollapseNode", QStringLiteral("Закрыть ветку"), [current] {
        // The function captures itself by reference to recurse, which is valid because it runs
        // only inside this handler. Descendants are closed too; otherwise they would still be open
        // when the branch is opened again.
        std::function<void(QTreeWidgetItem*)> collapse = [&collapse](QTreeWidgetItem* item) {
            for (int i = 0; i < item->childCount(); ++i)
                collapse(item->child(i));
            item->setExpanded(false);
        };
        if (QTreeWidgetItem* item = current())
            collapse(item);
    });
    QAction* exportAll = add("aExport", QStringLiteral("В Excel"),
        [this] { ActionGuard::run([this] { ExportTreeListToExcel(*dxTreeList, QString()); }); });
    QAction* exportNode = add("aNodeExp", QStringLiteral("Экспортировать ветку"), [this, current] {
        if (current())
            ActionGuard::run([this] { ExportTreeListToExcel(*dxTreeList, QString(), dxTreeList->currentIndex()); });
    });
    QAction* getArc = add("aGetArc", QStringLiteral("Операции"), [this] {
        if (OnRunSearch)
            OnRunSearch(true);
    });
    ToolBar5->addAction(exportAll);
    ToolBar5->addAction(getArc);
    auto* pmTree = new QMenu(this);
    pmTree->addActions({expandAll, expandNode});
    pmTree->addSeparator();
    pmTree->addActions({collapseAll, collapseNode});
    pmTree->addSeparator();
    pmTree->addActions({exportAll, exportNode});
    connect(dxTreeList, &QWidget::customContextMenuRequested, this, [this, pmTree](const QPoint& pos) {
        updateActions();
        pmTree->popup(dxTreeList->viewport()->mapToGlobal(pos));
    });
    updateActions();
}

QAction* TfFltTree::action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TfFltTree::updateActions()
{
    QTreeWidgetItem* item = dxTreeList->currentItem();
    const bool hasChildren = item && item->childCount() > 0;
    action(QStringLiteral("aExpandNode"))->setEnabled(hasChildren);
    action(QStringLiteral("aCollapseNode"))->setEnabled(hasChildren && item->isExpanded());
    action(QStringLiteral("aNodeExp"))->setEnabled(item != nullptr);
}

void TfFltTree::setTreeVisible(bool visible)
{
    ToolBar5->setVisible(visible);
    dxTreeList->setVisible(visible);
}

void TfFltTree::setCurrentNode(QTreeWidgetItem* item)
{
    dxTreeList->setCurrentItem(item);
}

void TfFltTree::ShowSummary(const QList<FltTreeAgg>& aggs, int levelCount, const ClientDataSet& summary)
{
    BuildColumns(aggs, levelCount);
    FillTree(levelCount, summary);
    RollUpAggs();
}

void TfFltTree::BuildColumns(const QList<FltTreeAgg>& aggs, int /*levelCount*/)
{
    // clear deletes the items, the totals node among them, so the pointer to it is dropped at
    // once.
    dxTreeList->clear();
    m_totals = nullptr;
    m_aggs = aggs;
    // The first title is empty and belongs to the grouping column, which is why aggregate j sits
    // in column j + 1.
    QStringList titles{QString()};
    for (const FltTreeAgg& a : aggs)
        titles.append(a.text + QStringLiteral(" (") + AggFunctionName(a.aggCode) + QStringLiteral(")"));
    dxTreeList->setColumnCount(int(titles.size()));
    dxTreeList->setHeaderLabels(titles);
    updateActions();
}

QVariant TfFltTree::nodeValue(const QTreeWidgetItem* item)
{
    return item->data(0, kValueRole);
}

FltAggCell TfFltTree::cell(const QTreeWidgetItem* item, int aggIndex) const
{
    return {item->data(aggIndex + 1, kValueRole), item->data(aggIndex + 1, kCountRole).toLongLong()};
}

void TfFltTree::writeCell(QTreeWidgetItem* item, int aggIndex, const FltAggCell& c)
{
    const int column = aggIndex + 1;
    item->setData(column, kValueRole, c.value);
    item->setData(column, kCountRole, c.count);
    // The export role carries the typed value instead of the formatted text, and an empty string
    // for Null.
    item->setData(column, kTreeExportRole, isNullish(c.value) ? QVariant(QString()) : c.value);
    item->setText(column, cellText(c.value));
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

void TfFltTree::FillTree(int levelCount, const ClientDataSet& summary)
{
    const auto fillCells = [&](QTreeWidgetItem* item, const RecordRef& row) {
        for (int j = 0; j < m_aggs.size(); ++j) {
            // The aggregates follow the levels in a row: with two levels, aggregate 0 is field 2.
            const QVariant value = row.value(levelCount + j);
            const QString countField = QStringLiteral("N%1").arg(j);
            qint64 count = 0;
            if (m_aggs[j].aggCode == filter::AggCount)
                count = isNullish(value) ? 0 : valueAsInteger(value);
            else if (m_aggs[j].aggCode == filter::AggAvg)
                count = summary.hasField(countField) ? valueAsInteger(row.value(countField)) : 1;
            writeCell(item, j, {isNullish(value) ? nullValue() : value, count});
        }
    };
    // Each row walks down from the top and adds only the nodes it misses. With two levels, the row
    // (A, X) creates A and X, and the row (A, Y) finds A and adds Y. A repeated path overwrites
    // the cells of the first one.
    summary.forEachRow([&](const RecordRef& row) {
        QTreeWidgetItem* parent = nullptr;
        for (int s = 0; s < levelCount; ++s) {
            const QVariant raw = row.value(s);
            const QVariant value = isNullish(raw) ? nullValue() : raw;
            const int count = parent ? parent->childCount() : dxTreeList->topLevelItemCount();
            QTreeWidgetItem* node = nullptr;
            for (int i = 0; i < count && !node; ++i) {
                QTreeWidgetItem* child = parent ? parent->child(i) : dxTreeList->topLevelItem(i);
                if (NodeValueText(nodeValue(child)) == NodeValueText(value))
                    node = child;
            }
            if (!node) {
                node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(dxTreeList);
                node->setText(0, NodeValueText(value));
                node->setData(0, kValueRole, value);
            }
            parent = node;
        }
        // Without levels no node was reached; the single summary row then goes to the totals node
        // below.
        if (parent)
            fillCells(parent, row);
    });
    // RollUpAggs takes the last top-level item for the totals node, so it is added after all
    // groups.
    m_totals = new QTreeWidgetItem(dxTreeList);
    m_totals->setText(0, kTotalsText);
    if (levelCount == 0 && summary.recordCount() > 0)
        fillCells(m_totals, summary.recordAt(0));
    for (int c = 0; c < dxTreeList->columnCount(); ++c) {
        dxTreeList->resizeColumnToContents(c);
        dxTreeList->setColumnWidth(c, qMin(dxTreeList->columnWidth(c), c == 0 ? 200 : 180));
    }
}

FltAggCell TfFltTree::rollUp(QTreeWidgetItem* item, int aggIndex)
{
    // A leaf keeps the values from its summary row. Inner nodes are worked out after their
    // children, whose counts they need.
    if (item->childCount() == 0)
        return cell(item, aggIndex);
    QList<FltAggCell> children;
    for (int i = 0; i < item->childCount(); ++i)
        children.append(rollUp(item->child(i), aggIndex));
    const FltAggCell c = RollUpCell(m_aggs[aggIndex].aggCode, children);
    writeCell(item, aggIndex, c);
    return c;
}

void TfFltTree::RollUpAggs()
{
    if (!m_totals)
        return;
    const int groups = dxTreeList->topLevelItemCount() - 1;
    if (groups == 0)
        return; // without levels the totals node keeps the summary row
    for (int j = 0; j < m_aggs.size(); ++j) {
        QList<FltAggCell> top;
        for (int i = 0; i < groups; ++i)
            top.append(rollUp(dxTreeList->topLevelItem(i), j));
        writeCell(m_totals, j, RollUpCell(m_aggs[j].aggCode, top));
    }
}

QList<filter::NodeCond> TfFltTree::AddNodeConds() const
{
    QList<filter::NodeCond> conds;
    const QTreeWidgetItem* item = dxTreeList->currentItem();
    if (!item || item == m_totals)
        return conds;
    // The walk goes upwards and prepends, so the depth is known only at the end and the levels are
    // numbered afterwards. For Y under A the result is level 0 with A and level 1 with Y.
    for (; item; item = item->parent())
        conds.prepend({0, nodeValue(item)});
    for (int level = 0; level < conds.size(); ++level)
        conds[level].level = level;
    return conds;
}

} // namespace qrt::client
