/*
 * Builds a tree of groups and special nodes, with a node per business when several are loaded, and
 * passes on moves of its selection. Reload, refresh and recount all go through rebuild, which
 * reads the settings in m_load and m_business, clears the widget with its signals blocked and asks
 * the derived tree for the groups. Selecting a node is therefore a separate step after it. A move
 * of the selection runs through selectionMoved, which updates icons and actions before the hosts
 * are told. A row dragged from the list grid arrives in eventFilter, is checked by canDropOn and
 * ends in the derived tree's dropRow.
 */
#include "GroupTree.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "ServerAccess.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// A marker that tells a drag begun by RowDragStarter from others. The row itself does not travel
// with the drag: the tree looks at the current row of the list grid's data set.
const QString kRowMime = QStringLiteral("application/x-qrt-list-row");

// A node of the tree: a business node carries its business, a group-level
// node its TNodeObj.
class GroupNode : public QTreeWidgetItem {
public:
    explicit GroupNode(const TNodeObj& obj)
        : node(obj)
        , isGroupLevel(true)
    {
    }
    // isGroupLevel stays false here and node keeps its default id -1, the id of "Без группы", so
    // isGroupLevel must be tested before node is read.
    explicit GroupNode(const TBsnObj& bsn)
        : business(bsn)
    {
    }
    TNodeObj node;
    TBsnObj business;
    bool isGroupLevel = false;
};

// The cast is unchecked, so each item put into this tree has to be a GroupNode.
GroupNode* asNode(const QTreeWidgetItem* item)
{
    return static_cast<GroupNode*>(const_cast<QTreeWidgetItem*>(item));
}

// Null equals only Null. Without the first test a Null parent would convert to 0 and match a group
// whose id is 0, since toInt gives 0 for Null.
bool sameId(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toInt() == b.toInt();
}

// Starts dragging the grid's current row when the left button moves below the title row.
class RowDragStarter : public QObject {
public:
    explicit RowDragStarter(QTableView* view)
        : QObject(view)
        , m_view(view)
    {
    }

protected:
    // The press is only noted and passed on, so the grid still makes the pressed row current
    // before a drag can begin. The filter sits on the viewport, which does not include the header,
    // and an invalid index rules out the empty area below the rows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a start distance of 10, a move of 6 right
            // and 5 down gives 11 and starts the drag, while a click with a slight shake does not.
            if ((e->buttons() & Qt::LeftButton) && m_view->indexAt(e->position().toPoint()).isValid()
                && (e->position().toPoint() - m_pressed).manhattanLength() >= QApplication::startDragDistance()) {
                // Qt disposes of the drag object after exec, and the drag owns its mime data, so
                // neither is deleted here.
                auto* drag = new QDrag(m_view);
                auto* mime = new QMimeData;
                mime->setData(kRowMime, {});
                drag->setMimeData(mime);
                // exec returns only when the drag has ended; the move is then consumed so that the
                // view does not also treat it as a selection by dragging.
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_view;
    QPoint m_pressed;
};

} // namespace

bool IsGroupId(const QVariant& id)
{
    // Null has to be ruled out first, because its toInt is 0 and would pass as a stored group.
    return !id.isNull() && id.toInt() >= 0;
}

GroupTreeLoad MakeGroupTreeLoad(DataGrid* listGrid, const QVariant& group, const QVariant& business, bool readOnly,
    bool toolBarVisible, bool showFullList, bool showNoGroup, const QVariant& userFilter, const QVariant& excludedGroup)
{
    GroupTreeLoad load;
    load.listGrid = listGrid;
    load.group = group;
    load.business = business;
    load.readOnly = readOnly;
    load.toolBarVisible = toolBarVisible;
    load.showFullList = showFullList;
    load.showNoGroup = showNoGroup;
    load.userFilter = userFilter;
    load.excludedGroup = excludedGroup;
    return load;
}

// The filter belongs to the view and goes with it. Each call installs another filter, so call it
// once per grid.
void EnableRowDrag(DataGrid* grid)
{
    grid->view()->viewport()->installEventFilter(new RowDragStarter(grid->view()));
}

// The style's node icons, read once per frame: the style loads them from
// files at every request.
struct TGroupTreeFrame::NodeIcons {
    QIcon business = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    QIcon special = QApplication::style()->standardIcon(QStyle::SP_FileDialogListView);
    QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
};

TGroupTreeFrame::TGroupTreeFrame(QWidget* parent)
    : QWidget(parent)
    , m_icons(std::make_unique<NodeIcons>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree, 1);
    m_popup = new QMenu(this);
    // A right click first makes the node under the pointer current, so the menu's actions work on
    // the node that was clicked. A click on empty space keeps the selection.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* item = m_tree->itemAt(p))
            m_tree->setCurrentItem(item);
        updateAllActions();
        m_popup->popup(m_tree->viewport()->mapToGlobal(p));
    });
    // Starting a single-shot timer that is running restarts it, so a quick series of moves ends in
    // one signal: with a delay of 300 ms, three moves within 200 ms give one selectionChanged, 300
    // ms after the last.
    m_changeTimer = new QTimer(this);
    m_changeTimer->setSingleShot(true);
    m_changeTimer->setInterval(0);
    connect(m_changeTimer, &QTimer::timeout, this, &TGroupTreeFrame::selectionChanged);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TGroupTreeFrame::selectionMoved);
}

// Defined here because the unique_ptr needs the complete NodeIcons to delete it, and the header
// only declares that type.
TGroupTreeFrame::~TGroupTreeFrame() = default;

// Group nodes show the open folder while selected.
void TGroupTreeFrame::showOpen(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Either item may be null, at the first selection or when nothing is left selected. Special
    // and business nodes keep their own icons.
    for (QTreeWidgetItem* item : {previous, current})
        if (item && asNode(item)->isGroupLevel && IsGroupId(asNode(item)->node.id))
            item->setIcon(0, item == current ? m_icons->open : m_icons->closed);
}

void TGroupTreeFrame::selectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    showOpen(current, previous);
    updateAllActions();
    // With no delay the signal is emitted directly and not through the timer, so the hosts have
    // reacted by the time setCurrentItem returns.
    if (m_changeTimer->interval() == 0)
        emit selectionChanged();
    else
        m_changeTimer->start();
}

void TGroupTreeFrame::setChangeDelay(int ms)
{
    m_changeTimer->setInterval(ms);
}

// When the business is the loaded one, only the group to select is taken from the argument; use
// reloadTree to apply other options to the same business.
void TGroupTreeFrame::loadTree(const GroupTreeLoad& load)
{
    if (!sameId(load.business, m_business))
        reloadTree(load);
    SelectGroup(load.group);
    updateAllActions();
}

void TGroupTreeFrame::reloadTree(const GroupTreeLoad& load)
{
    m_load = load;
    m_business = load.business;
    m_toolBar->setVisible(load.toolBarVisible);
    rebuild();
    updateAllActions();
}

// The widened options are written into m_load and stay there, so a later recount uses them too.
void TGroupTreeFrame::refreshTree()
{
    const QVariant selected = selectedNode() ? selectedNode()->id : QVariant();
    // Kept apart from the id because SelectGroup turns Null into "Без группы": without this flag,
    // a refresh with no group-level node selected would move the selection there.
    const bool hadSelection = selectedNode() != nullptr;
    m_load.showFullList = true;
    m_load.showNoGroup = true;
    m_load.userFilter = Right::None;
    m_load.excludedGroup = QVariant();
    m_load.extraNodes = allExtraNodes();
    rebuild();
    if (hadSelection)
        SelectGroup(selected);
    updateAllActions();
}

// The id and business are taken before the rebuild, which deletes the items; afterwards the old
// pointer is only tested for null.
void TGroupTreeFrame::recount()
{
    QTreeWidgetItem* before = m_tree->currentItem();
    const QVariant selected = before ? nodeOf(before)->id : QVariant();
    const int business = GetSelectedBusinessID();
    rebuild();
    if (before) {
        // Blocking the tree's signals keeps selectionMoved from running, so no host is told. That
        // is also why the open folder icon has to be set by hand below.
        const QSignalBlocker block(m_tree);
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            const TNodeObj* node = nodeOf(*it);
            // The id alone is not enough: with several businesses loaded, -1 and -2 occur under
            // each of them, and the first match could belong to another business.
            if (node && sameId(node->id, selected) && businessOf(*it) == business) {
                m_tree->setCurrentItem(*it);
                break;
            }
        }
        showOpen(m_tree->currentItem(), nullptr);
    }
    updateAllActions();
}

void TGroupTreeFrame::rebuild()
{
    // Blocks the tree's own signals only; the model still informs the view. Without it, clearing
    // would report selection changes while items are being destroyed.
    const QSignalBlocker block(m_tree);
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    // Null and -1 both match neither branch below and leave the tree empty.
    const int business = m_business.isNull() ? -1 : m_business.toInt();
    if (business == kAllBusinesses) {
        m_bsnList = Server().businesses(m_load.userFilter.toInt() == Right::None ? QVariant() : m_load.userFilter);
        // With a single business the node for it is left out and its groups stand at the top
        // level.
        if (m_bsnList.size() == 1) {
            addGroupLevel(nullptr, m_bsnList.first().ID.toInt());
        } else {
            for (const TBsnObj& bsn : m_rootsFromFullList ? DM().bsnList() : std::as_const(m_bsnList)) {
                auto* node = new GroupNode(bsn);
                node->setText(0, bsn.Name);
                node->setIcon(0, m_icons->business);
                m_tree->addTopLevelItem(node);
                addGroupLevel(node, bsn.ID.toInt());
            }
        }
    } else if (business >= 0) {
        addGroupLevel(nullptr, business);
    }
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
}

// The order of the calls is the order on screen: "Без группы", the groups, "Полный список", then
// the extra nodes.
void TGroupTreeFrame::addGroupLevel(QTreeWidgetItem* under, int business)
{
    if (m_load.showNoGroup)
        addSpecialNode(under, kNoGroupNode, business);
    QList<TNodeObj> groups = readGroups(business);
    // Only the excluded group itself is marked here; placeChildren hands the mark down to its
    // subtree. In a flat tree nothing is handed down.
    if (IsGroupId(m_load.excludedGroup) && m_load.excludedGroup.toInt() > 0)
        for (TNodeObj& group : groups)
            group.blocked = group.blocked || sameId(group.id, m_load.excludedGroup);
    if (nested()) {
        placeChildren(under, groups, QVariant(), 0);
    } else {
        for (const TNodeObj& group : groups)
            addNode(under, group);
    }
    if (m_load.showFullList)
        addSpecialNode(under, kFullListNode, business);
    for (int id : std::as_const(m_load.extraNodes))
        addSpecialNode(under, id, business);
}

void TGroupTreeFrame::addSpecialNode(QTreeWidgetItem* under, int id, int business)
{
    TNodeObj node;
    node.id = id;
    node.name = specialNodeText(id);
    node.business = business;
    addNode(under, node);
}

QString TGroupTreeFrame::specialNodeText(int id) const
{
    return id == kNoGroupNode ? QStringLiteral("Без группы") : QStringLiteral("Полный список");
}

// Places every group whose parent is the value under the node, and its
// children under it; a child of a blocked group is blocked too. Groups whose
// parent is not loaded are never reached; the depth guards against cycles.
void TGroupTreeFrame::placeChildren(
    QTreeWidgetItem* under, const QList<TNodeObj>& groups, const QVariant& parent, int depth)
{
    // A chain of n groups needs calls at depths 0 to n, the last finding no children. With 3
    // groups, depth 3 is still allowed and depth 4 can only come from a loop.
    if (depth > groups.size())
        return;
    // A business node passes nothing down: only group-level nodes carry a blocked mark.
    const bool parentBlocked = under && asNode(under)->isGroupLevel && asNode(under)->node.blocked;
    // Taken by copy because the inherited mark is set on the node's own object, not in the shared
    // list.
    for (TNodeObj group : groups) {
        if (!sameId(group.parent, parent))
            continue;
        group.blocked = group.blocked || parentBlocked;
        QTreeWidgetItem* item = addNode(under, group);
        placeChildren(item, groups, group.id, depth + 1);
    }
}

QTreeWidgetItem* TGroupTreeFrame::addNode(QTreeWidgetItem* under, const TNodeObj& node)
{
    auto* item = new GroupNode(node);
    item->setText(0, IsGroupId(node.id) ? nodeText(node) : node.name);
    item->setIcon(0, IsGroupId(node.id) ? m_icons->closed : m_icons->special);
    // This only greys the text. The node can still become current, so a caller that takes a choice
    // has to ask IsSelectionBlocked.
    if (node.blocked)
        item->setForeground(0, QApplication::palette().brush(QPalette::Disabled, QPalette::Text));
    if (under)
        under->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    return item;
}

const TNodeObj* TGroupTreeFrame::nodeOf(const QTreeWidgetItem* item)
{
    return item && asNode(item)->isGroupLevel ? &asNode(item)->node : nullptr;
}

const TNodeObj* TGroupTreeFrame::selectedNode() const
{
    return nodeOf(m_tree->currentItem());
}

bool TGroupTreeFrame::nodeSelected() const
{
    return m_tree->currentItem() != nullptr;
}

bool TGroupTreeFrame::IsSelectionBlocked() const
{
    const TNodeObj* node = selectedNode();
    return !node || node->blocked;
}

bool TGroupTreeFrame::groupSelected() const
{
    const TNodeObj* node = selectedNode();
    return node && IsGroupId(node->id);
}

QVariant TGroupTreeFrame::GetSelectedGroupID() const
{
    const TNodeObj* node = selectedNode();
    // With a business node or nothing selected, the answer is the id of "Полный список", not Null.
    return node ? node->id : QVariant(kFullListNode);
}

QString TGroupTreeFrame::GetSelectedGroupName() const
{
    const TNodeObj* node = selectedNode();
    return node ? node->name : QString();
}

int TGroupTreeFrame::GetSelectedBusinessID() const
{
    return businessOf(m_tree->currentItem());
}

int TGroupTreeFrame::businessOf(QTreeWidgetItem* item) const
{
    if (!item)
        return m_business.isNull() ? -1 : m_business.toInt();
    const GroupNode* node = asNode(item);
    return node->isGroupLevel ? node->node.business.toInt() : node->business.ID.toInt();
}

// If no node has the id, the current selection stays and no signal follows. Blocked nodes are
// selected like others.
void TGroupTreeFrame::SelectGroup(const QVariant& id)
{
    const QVariant wanted = id.isNull() ? QVariant(kNoGroupNode) : id;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const TNodeObj* node = nodeOf(*it);
        if (node && sameId(node->id, wanted)) {
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it);
            return;
        }
    }
}

// Only a group or "Без группы" takes a row: other special nodes are no group to store.
bool TGroupTreeFrame::canDropOn(QTreeWidgetItem* item, const QObject* source) const
{
    const TNodeObj* node = nodeOf(item);
    DataGrid* grid = m_load.listGrid;
    if (!node || !grid || source != grid->view() || !(IsGroupId(node->id) || sameId(node->id, kNoGroupNode)))
        return false;
    ClientDataSet* ds = grid->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return false;
    // A row of business 2 is refused over a group of business 3, and also over the "Без группы"
    // node of business 3.
    return sameId(node->business, ds->value(u"id_business"));
}

void TGroupTreeFrame::dropOn(QTreeWidgetItem* item)
{
    if (const TNodeObj* node = nodeOf(item)) {
        // The node is copied because the drop may rebuild the tree, which would delete the item
        // that holds it.
        const TNodeObj target = *node;
        ActionGuard::run([this, target] { dropRow(target); });
    }
}

bool TGroupTreeFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Drag events reach the viewport of a scroll area, not the tree widget, so only that object is
    // watched. The handled events return true to keep the tree's own drag handling out.
    if (watched != m_tree->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The cast holds for both cases, since QDragEnterEvent derives from QDragMoveEvent.
        auto* e = static_cast<QDragMoveEvent*>(event);
        QTreeWidgetItem* item = m_tree->itemAt(e->position().toPoint());
        if (e->mimeData()->hasFormat(kRowMime) && canDropOn(item, e->source()))
            e->acceptProposedAction();
        else if (event->type() == QEvent::DragEnter && e->mimeData()->hasFormat(kRowMime))
            e->accept(); // keep receiving moves over other nodes
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        QTreeWidgetItem* item = m_tree->itemAt(e->position().toPoint());
        // Checked again at the drop position, since the node there decides the target group.
        if (!e->mimeData()->hasFormat(kRowMime) || !canDropOn(item, e->source()))
            return true;
        e->acceptProposedAction();
        dropOn(item);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// The action is only created here; the derived tree puts it on the tool bar or the pop-up menu.
QAction* TGroupTreeFrame::addTreeAction(const QString& name, const QString& caption, std::function<void()> run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
    return a;
}

void TGroupTreeFrame::removeSelectedNode()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // Taken out first, so the selection moves while the node is whole.
    if (QTreeWidgetItem* parent = item->parent())
        parent->removeChild(item);
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    // Taking an item out of the tree passes ownership to the caller; deleting it also deletes its
    // children.
    delete item;
}

void TGroupTreeFrame::updateAllActions()
{
    updateActions();
}

} // namespace qrt::client
