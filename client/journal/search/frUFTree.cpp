/*
 * Turns a flat list of relations into a tree by matching parent ids, then hangs the properties
 * under them, inside group nodes where they have a group. Nodes keep their kind and a raw pointer
 * into the task's model, so a selection leads straight back to its member. Init has to run first,
 * because it creates the task those pointers refer to. A change of business reloads the extra
 * names and rebuilds all the nodes.
 */
#include "frUFTree.h"

#include "FltServer.h"

#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

using namespace filter;

namespace {
enum NodeKind { RelNode = 1, GroupNode = 2, PropNode = 3 };
constexpr int kKindRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

// Null matches only null. Without the first test a null would convert to 0 and equal a real id of
// 0, which would mix top-level relations with the children of relation 0.
bool sameId(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toInt() == b.toInt();
}

void sortChildren(QTreeWidgetItem* item)
{
    // Detaching the children loses their expanded state in the view, so sorting has to come before
    // any node is expanded.
    QList<QTreeWidgetItem*> children = item->takeChildren();
    // The name alone decides the order, so nested relations, groups and properties mix freely
    // under one parent; equal names keep the order in which they were built.
    std::stable_sort(children.begin(), children.end(),
        [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0; });
    item->addChildren(children);
    for (QTreeWidgetItem* child : children)
        sortChildren(child);
}
} // namespace

TUFTree::TUFTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UFTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    addButton = new QToolButton(bar);
    addButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    addButton->setEnabled(false);
    bar->addWidget(addButton);
    layout->addWidget(bar);
    ObjView = new QTreeWidget(this);
    ObjView->setObjectName(QStringLiteral("ObjView"));
    ObjView->setHeaderHidden(true);
    ObjView->setRootIsDecorated(false);
    ObjView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ObjView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ObjView->setDragEnabled(true);
    ObjView->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(ObjView, 1);
    connect(ObjView, &QTreeWidget::currentItemChanged, this, [this] { emit memberChanged(); });
    connect(ObjView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            emit memberActivated();
    });
    connect(ObjView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { updateIcon(item); });
    connect(ObjView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { updateIcon(item); });
}

TUFTree::~TUFTree() = default;

void TUFTree::Init(FltServer& server, int modelId, const QVariant& business, const QVariant& userId)
{
    m_server = &server;
    m_task = std::make_unique<TTaskMasterClass>(&server);
    m_userId = userId;
    m_modelId = modelId;
    server.loadModel(modelId, *m_task);
    // Forced, because m_business starts as null and an unforced call with a null business would
    // return before building the tree.
    SetBusiness(business, true);
}

void TUFTree::SetBusiness(const QVariant& business, bool force)
{
    // An unforced null is ignored rather than clearing the business: with 5 current, both 5 and
    // null leave the tree alone, while 7 reloads it.
    if (!force && (business.isNull() || sameId(business, m_business)))
        return;
    m_business = business;
    if (m_server && m_task)
        m_server->loadExtNames(business, *m_task);
    Rebuild();
}

void TUFTree::Rebuild()
{
    ObjView->setUpdatesEnabled(false);
    ObjView->clear();
    if (m_task) {
        buildNodes(nullptr, QVariant());
        sortChildren(ObjView->invisibleRootItem());
    }
    // Runs after the sort, so the relation that opens is the first by name, not the first in the
    // model.
    if (QTreeWidgetItem* first = ObjView->topLevelItem(0))
        first->setExpanded(true);
    ObjView->setUpdatesEnabled(true);
}

QTreeWidgetItem* TUFTree::newNode(QTreeWidgetItem* parent, const QString& text, int kind, const void* data)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ObjView);
    item->setText(0, text);
    item->setData(0, kKindRole, kind);
    item->setData(0, kDataRole, QVariant::fromValue(quintptr(data)));
    // Takes dragging away from groups and relations alike; buildNodes gives it back to relations,
    // which leaves groups as the only nodes that can't be dragged.
    if (kind != PropNode)
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    updateIcon(item);
    return item;
}

void TUFTree::updateIcon(QTreeWidgetItem* item)
{
    const int kind = item->data(0, kKindRole).toInt();
    const QStyle::StandardPixmap icon = kind == PropNode ? QStyle::SP_FileIcon
        : item->isExpanded()                             ? QStyle::SP_DirOpenIcon
                                                         : QStyle::SP_DirClosedIcon;
    item->setIcon(0, style()->standardIcon(icon));
}

// Adds the relations whose parent is relId, then calls itself with each one's own id. With
// relation 1 (null parent) and relation 2 (parent 1), the null call creates node 1 and the nested
// call puts 2 beneath it. A relation whose parent id matches none gets no node.
void TUFTree::buildNodes(QTreeWidgetItem* parent, const QVariant& relId)
{
    for (int i = 0; i < m_task->ObjCount(); ++i) {
        TObjData* obj = m_task->GetObj(i);
        if (!sameId(obj->GetRelParent(), relId))
            continue;
        // The cast to the base class matters: the address is stored as a plain number and read
        // back as TUFDBObj, so it must be the base address.
        QTreeWidgetItem* node = newNode(parent, obj->Name, RelNode, static_cast<const TUFDBObj*>(obj));
        node->setFlags(node->flags() | Qt::ItemIsDragEnabled);
        buildNodes(node, obj->GetRelID());
        addProps(node, obj);
    }
}

void TUFTree::addProps(QTreeWidgetItem* relNode, const TObjData* obj)
{
    for (TPropData* prop : obj->Props) {
        QTreeWidgetItem* parent = relNode;
        if (prop->Group) {
            parent = nullptr;
            for (int c = 0; c < relNode->childCount() && !parent; ++c) {
                QTreeWidgetItem* child = relNode->child(c);
                // Groups are matched by name, so properties whose groups share a name share one
                // node. The kind test keeps a relation or property of the same name from being
                // taken for the group.
                if (child->data(0, kKindRole).toInt() == GroupNode && child->text(0) == prop->Group->Name)
                    parent = child;
            }
            if (!parent)
                parent = newNode(relNode, prop->Group->Name, GroupNode, prop->Group);
        }
        // The group node already exists by now, so a group remains in the tree even if all its
        // properties are skipped here.
        if (prop->NeedAlias && !prop->Shown)
            continue;
        newNode(parent, prop->Name, PropNode, static_cast<const TUFDBObj*>(prop));
    }
}

TUFDBObj* TUFTree::selectedMember() const
{
    QTreeWidgetItem* item = ObjView->currentItem();
    if (!item)
        return nullptr;
    const int kind = item->data(0, kKindRole).toInt();
    auto* data = reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>());
    // A group node's pointer doesn't refer to a TUFDBObj, so it must not be cast to one.
    return kind == GroupNode ? nullptr : static_cast<TUFDBObj*>(data);
}

// Compares addresses, not ids, so only members of this tree's own task are found; the same member
// taken from another task's copy gives nullptr.
QTreeWidgetItem* TUFTree::itemOf(const TUFDBObj* member) const
{
    QList<QTreeWidgetItem*> stack;
    for (int i = 0; i < ObjView->topLevelItemCount(); ++i)
        stack << ObjView->topLevelItem(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeLast();
        if (item->data(0, kKindRole).toInt() != GroupNode
            && reinterpret_cast<const void*>(item->data(0, kDataRole).value<quintptr>()) == member)
            return item;
        for (int c = 0; c < item->childCount(); ++c)
            stack << item->child(c);
    }
    return nullptr;
}

bool TUFTree::selectMember(const TUFDBObj* member)
{
    QTreeWidgetItem* item = itemOf(member);
    if (!item)
        return false;
    // Changing the current item also emits memberChanged, just as a click by the user does.
    ObjView->setCurrentItem(item);
    return true;
}

} // namespace qrt::client
