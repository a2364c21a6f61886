/*
 * Shows groups in a tree and carries out changes to them. buildTree fills the widget from the
 * special nodes and the derived tree's readGroups; each item holds its node data, which
 * selectedNode() and the getters read. A move of the current item goes through currentChanged,
 * which sets actions and icons and then announces selectionChanged, after a delay unless that is
 * 0. The actions ask the user, call the server through overridable methods and then refresh the
 * tree or remove the item. Dragged list rows travel as CBOR mime data and reach the derived tree
 * through acceptsDrop and dropRow.
 */
#include "GroupTreeFrame.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QCborMap>
#include <QCborValue>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragMoveEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kRowMime = QStringLiteral("application/x-qrt-row");

// Holds the node by value, so pointers handed out by selectedNode() and nodes() point into the
// item and end with it.
class NodeItem : public QTreeWidgetItem {
public:
    explicit NodeItem(TNodeObj node)
        : obj(std::move(node))
    {
    }
    TNodeObj obj;
};

NodeItem* nodeItem(QTreeWidgetItem* item)
{
    // The cast is unchecked: whatever is put into OrgTreeView must be a NodeItem, or reading its
    // node is undefined behaviour.
    return static_cast<NodeItem*>(item);
}

QString groupText(const TNodeObj& node)
{
    // A group "Офис" with count 3 reads "Офис (3)", with count 0 just "Офис"; the node's own name
    // stays without the number.
    return node.count > 0 ? QStringLiteral("%1 (%2)").arg(node.name).arg(node.count) : node.name;
}

} // namespace

// The caller owns the returned object until it hands it on, as to QDrag::setMimeData, which takes
// ownership.
QMimeData* MakeRowDragData(const RowDrag& drag)
{
    QCborMap map;
    map.insert(QStringLiteral("source"), drag.source);
    map.insert(QStringLiteral("id"), QCborValue::fromVariant(drag.id));
    map.insert(QStringLiteral("business"), QCborValue::fromVariant(drag.business));
    auto* data = new QMimeData;
    data->setData(kRowMime, map.toCborValue().toCbor());
    return data;
}

std::optional<RowDrag> ReadRowDragData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kRowMime))
        return std::nullopt;
    // A payload that is not a CBOR map decodes to an empty one, so the result is then a RowDrag
    // with empty fields, not nullopt; nullopt stands only for missing data or another format.
    const QCborMap map = QCborValue::fromCbor(data->data(kRowMime)).toMap();
    RowDrag drag;
    drag.source = map.value(QStringLiteral("source")).toString();
    drag.id = map.value(QStringLiteral("id")).toVariant();
    drag.business = map.value(QStringLiteral("business")).toVariant();
    return drag;
}

// --- the group-name dialog ----------------------------------------------------

TFrmuInputQuery_Grp::TFrmuInputQuery_Grp(QWidget* owner)
    : QDialog(owner)
{
    auto* form = new QFormLayout(this);
    edName = new QLineEdit(this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(cbShowInRoot);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    form->addRow(buttons);
    // Wired to okClick instead of accept(), so that an empty name keeps the dialog open for
    // correction.
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFrmuInputQuery_Grp::okClick()
{
    if (edName->text().isEmpty()) {
        DialogService::error(QString(), QStringLiteral("Не введено название"), this);
        return;
    }
    accept();
}

bool InputGroupName(const QString& caption, QString& name, bool& showInRoot, QWidget* owner)
{
    TFrmuInputQuery_Grp dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.edName->setText(name);
    dlg.cbShowInRoot->setChecked(showInRoot);
    dlg.edName->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    name = dlg.edName->text();
    showInRoot = dlg.cbShowInRoot->isChecked();
    return true;
}

// --- the tree view: drops of list rows ------------------------------------------

class GroupTreeView : public QTreeWidget {
public:
    explicit GroupTreeView(TGroupTreeFrame* frame)
        : QTreeWidget(frame)
        , m_frame(frame)
    {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Only the format is checked here: Qt sends no move events after a refused enter, and
        // whether the node under the cursor takes the row is decided anew at each move.
        if (ReadRowDragData(e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (m_frame->canDropRow(e->mimeData(), e->position().toPoint()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        if (m_frame->dropRowAt(e->mimeData(), e->position().toPoint()))
            e->acceptProposedAction();
        else
            e->ignore();
    }

private:
    TGroupTreeFrame* m_frame;
};

// --- the frame ------------------------------------------------------------------

TGroupTreeFrame::TGroupTreeFrame(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);
    OrgTreeView = new GroupTreeView(this);
    OrgTreeView->setHeaderHidden(true);
    OrgTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    OrgTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(OrgTreeView, 1);

    const auto action = [this](const char* name, const char* caption, auto fn) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        // The handlers throw UserError on refusals, so they run inside ActionGuard::run and not
        // directly in the slot.
        connect(a, &QAction::triggered, this, [fn] { ActionGuard::run(fn); });
        ToolBar1->addAction(a);
        return a;
    };
    aNew = action("aNew", "Создать", [this] { newGroup(); });
    aProperty = action("aProperty", "Редактировать", [this] { editSelected(); });
    aDelete = action("aDelete", "Удалить", [this] { deleteSelected(); });
    aRefreshe = action("aRefreshe", "Обновить", [this] { refresh(); });
    PopupMenu = new QMenu(this);
    PopupMenu->addActions({aNew, aDelete});
    PopupMenu->addSeparator();
    PopupMenu->addAction(aProperty);
    OrgTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal's point is in viewport coordinates, hence the mapping through
    // viewport() and not through the tree itself.
    connect(OrgTreeView, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { PopupMenu->popup(OrgTreeView->viewport()->mapToGlobal(p)); });

    m_changeTimer = new QTimer(this);
    // Each start() restarts the single-shot timer, so a quick run of moves is announced once:
    // three moves 20 ms apart give one signal, 50 ms after the last.
    m_changeTimer->setSingleShot(true);
    m_changeTimer->setInterval(50);
    connect(m_changeTimer, &QTimer::timeout, this, &TGroupTreeFrame::selectionChanged);
    connect(OrgTreeView, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
    updateActions();
}

// Follows the tree's current item. The pointer is valid only until that item is deleted, by
// buildTree or deleteSelected; copy the node before anything that may rebuild the tree.
const TNodeObj* TGroupTreeFrame::selectedNode() const
{
    QTreeWidgetItem* item = OrgTreeView->currentItem();
    return item ? &nodeItem(item)->obj : nullptr;
}

bool TGroupTreeFrame::canDropRow(const QMimeData* data, const QPoint& at) const
{
    QTreeWidgetItem* item = OrgTreeView->itemAt(at);
    const auto drag = ReadRowDragData(data);
    return item && drag && acceptsDrop(*drag, nodeItem(item)->obj);
}

bool TGroupTreeFrame::dropRowAt(const QMimeData* data, const QPoint& at)
{
    if (!canDropRow(data, at))
        return false;
    // Node and row are copied, so a dropRow that rebuilds the tree does not keep reading a deleted
    // item. The true returned below means that the drop was taken; dropRow has no result to pass
    // on.
    const TNodeObj target = nodeItem(OrgTreeView->itemAt(at))->obj;
    const RowDrag drag = *ReadRowDragData(data);
    ActionGuard::run([&] { dropRow(drag, target); });
    return true;
}

QVariant TGroupTreeFrame::GetGroupID() const
{
    const TNodeObj* node = selectedNode();
    // A selected business root answers kFullList just like no selection, while a special node
    // gives its own negative id.
    return node && !node->isBusiness ? node->id : QVariant(kFullList);
}

QString TGroupTreeFrame::GetGroupName() const
{
    const TNodeObj* node = selectedNode();
    return node && !node->isBusiness ? node->name : QString();
}

QVariant TGroupTreeFrame::GetBusinessID() const
{
    const TNodeObj* node = selectedNode();
    if (!node)
        return m_business;
    // Business roots carry their id in id and leave business unset; fillBusiness sets business on
    // the nodes it adds.
    return node->isBusiness ? node->id : node->business;
}

bool TGroupTreeFrame::SelectGroup(const QVariant& id)
{
    const int wanted = isNullish(id) ? kNoGroup : id.toInt();
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it) {
        const TNodeObj& node = nodeItem(*it)->obj;
        // Business roots are skipped because their ids are numbers of another kind: business 24
        // must not match group 24. Special ids repeat under each business root, so there the first
        // root's node is taken.
        if (!node.isBusiness && node.id.toInt() == wanted) {
            OrgTreeView->setCurrentItem(*it);
            OrgTreeView->scrollToItem(*it);
            return true;
        }
    }
    return false;
}

void TGroupTreeFrame::setChangeDelay(int ms)
{
    m_changeTimer->setInterval(ms);
}

QList<const TNodeObj*> TGroupTreeFrame::nodes() const
{
    QList<const TNodeObj*> list;
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it)
        list.append(&nodeItem(*it)->obj);
    return list;
}

QString TGroupTreeFrame::nodeText(const TNodeObj* node) const
{
    // Compares addresses, not contents: the pointer has to come from this tree's present items,
    // and a copy of a node yields an empty text.
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it)
        if (&nodeItem(*it)->obj == node)
            return (*it)->text(0);
    return {};
}

void TGroupTreeFrame::updateActions()
{
    const TNodeObj* node = selectedNode();
    // Special nodes have negative ids and are no stored groups, so they can be neither edited nor
    // deleted; a group can be deleted only while its count is 0.
    const bool group = node && !node->isBusiness && node->id.toInt() >= 0;
    aNew->setEnabled(node != nullptr);
    aProperty->setEnabled(group);
    aDelete->setEnabled(group && node->count == 0);
    aRefreshe->setEnabled(node != nullptr);
}

bool TGroupTreeFrame::askGroupName(QString& name, bool& showInRoot)
{
    return InputGroupName(QStringLiteral("Группа"), name, showInRoot, this);
}

// Puts the object kind in front of the member's own arguments: with kind 3, deleteGroup(17) sends
// {3, 17}. A tree that sets no kind must override the four group operations, otherwise they throw
// here before the server is called.
int TGroupTreeFrame::groupsCall(const char* member, const QVariantList& args)
{
    if (m_objKind < 0)
        throw UserError(QStringLiteral("Группы этого вида не поддерживаются"));
    return DM().call(QString::fromLatin1(member), QVariantList{m_objKind} + args).result.toInt();
}

// idReal is null for a new group and the group's own id for an edit; an answer of -1 means that
// the name is taken.
bool TGroupTreeFrame::groupNameFree(const QVariant& business, const QString& name, const QVariant& idReal)
{
    return groupsCall("xxx_Group_Check_v2", {business.toInt(), name, idReal}) != -1;
}

// Returns the id of the new group, which newGroup then selects, or -1 on failure.
int TGroupTreeFrame::addGroup(const QVariant& business, const QString& name, bool showInRoot)
{
    return groupsCall("xxx_Group_Add_v2", {business.toInt(), name, showInRoot});
}

int TGroupTreeFrame::editGroup(const QVariant& id, const QString& name, bool showInRoot)
{
    return groupsCall("xxx_Group_Edit_v2", {id.toInt(), name, showInRoot});
}

int TGroupTreeFrame::deleteGroup(const QVariant& id)
{
    return groupsCall("xxx_Group_Del_v2", {id.toInt()});
}

// Refuses every row, so the empty dropRow below is not reached through dropRowAt until a tree
// overrides this method; a tree that takes drops overrides both.
bool TGroupTreeFrame::acceptsDrop(const RowDrag&, const TNodeObj&) const
{
    return false;
}

void TGroupTreeFrame::dropRow(const RowDrag&, const TNodeObj&) { }

void TGroupTreeFrame::buildTree(const QVariant& business, const QList<SpecialNode>& specials, const QVariant& right)
{
    m_business = business;
    m_creatable = !isNullish(business) && business.toInt() >= 0;
    {
        // Without the block, clearing the tree would run currentChanged in the middle of the
        // rebuild; it is called once after the block instead.
        const QSignalBlocker block(OrgTreeView);
        OrgTreeView->setUpdatesEnabled(false);
        // clear() deletes the items, and updateIcons would otherwise touch the deleted one at the
        // next change.
        m_iconItem = nullptr;
        OrgTreeView->clear();
        // A null business is passed on as a single business; only -13 loads the list of
        // businesses. There a right that is null or -1 means no restriction.
        if (isNullish(business) || business.toInt() != kAllBusinesses) {
            fillBusiness(nullptr, business, specials);
        } else {
            DM().LoadBsnList(m_bsnList, DM().userId(), isNullish(right) || right.toInt() == -1 ? QVariant() : right);
            // With a single business the root node is left out and its groups stand at the top
            // level, even when the roots are set to come from the full list.
            if (m_bsnList.size() == 1) {
                fillBusiness(nullptr, m_bsnList.first().ID, specials);
            } else {
                for (const TBsnObj& b : m_rootsFromFullList ? DM().bsnList() : m_bsnList) {
                    TNodeObj obj;
                    obj.id = b.ID;
                    obj.name = b.Name;
                    obj.isBusiness = true;
                    auto* root = new NodeItem(obj);
                    root->setText(0, b.Name);
                    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
                    OrgTreeView->addTopLevelItem(root);
                    fillBusiness(root, b.ID, specials);
                }
            }
        }
        OrgTreeView->setUpdatesEnabled(true);
    }
    // Signals were blocked, so actions, icons and listeners are brought up to date by hand;
    // listeners thus hear of a reload too.
    currentChanged();
    // Nothing is selected after a rebuild, so updateActions has just disabled aNew. A loaded
    // business with id 0 or more is enough to create a group in, whereas after loading -13 a node
    // has to be selected first.
    aNew->setEnabled(m_creatable);
}

// Adds one business's nodes in fixed order: specials marked beforeGroups, the groups as readGroups
// returned them, then the other specials. With a null parent they become top-level items.
void TGroupTreeFrame::fillBusiness(
    QTreeWidgetItem* parent, const QVariant& business, const QList<SpecialNode>& specials)
{
    const auto add = [&](TNodeObj obj, const QString& text) {
        // Overwrites whatever readGroups put there, so GetBusinessID can rely on this field for
        // groups and specials alike.
        obj.business = business;
        auto* item = new NodeItem(obj);
        item->setText(0, text);
        const bool special = obj.id.toInt() < 0;
        item->setIcon(0, style()->standardIcon(special ? QStyle::SP_FileIcon : QStyle::SP_DirClosedIcon));
        if (parent)
            parent->addChild(item);
        else
            OrgTreeView->addTopLevelItem(item);
    };
    const auto addSpecials = [&](bool before) {
        for (const SpecialNode& s : specials)
            if (s.beforeGroups == before) {
                TNodeObj obj;
                obj.id = s.id;
                obj.name = s.text;
                add(obj, s.text);
            }
    };
    addSpecials(true);
    QList<TNodeObj> groups;
    readGroups(business, groups);
    for (const TNodeObj& g : std::as_const(groups))
        add(g, groupText(g));
    addSpecials(false);
}

void TGroupTreeFrame::currentChanged()
{
    updateActions();
    updateIcons();
    // A timer with interval 0 would still wait for the event loop; the direct emit lets the caller
    // of SelectGroup find the listeners already run.
    if (m_changeTimer->interval() == 0)
        emit selectionChanged();
    else
        m_changeTimer->start();
}

// Group nodes show an open folder while selected.
void TGroupTreeFrame::updateIcons()
{
    // Business roots and special nodes keep the icon they were built with; only ids of 0 or more
    // switch between the folders.
    const auto setIcon = [this](QTreeWidgetItem* item, bool open) {
        const TNodeObj& node = nodeItem(item)->obj;
        if (!node.isBusiness && node.id.toInt() >= 0)
            item->setIcon(0, style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    };
    // The old item is closed before the new one is opened, so an item that stays current ends up
    // open.
    if (m_iconItem)
        setIcon(m_iconItem, false);
    m_iconItem = OrgTreeView->currentItem();
    if (m_iconItem)
        setIcon(m_iconItem, true);
}

void TGroupTreeFrame::newGroup()
{
    // Checked before the dialog opens. The call's result is not used, so only an exception from it
    // stops the action.
    DM().CheckRight(10);
    QString name;
    bool showInRoot = false;
    if (!askGroupName(name, showInRoot))
        return;
    const QVariant business = GetBusinessID();
    if (!groupNameFree(business, name, QVariant()))
        throw UserError(QStringLiteral("Группа с таким название уже существует"));
    const int id = addGroup(business, name, showInRoot);
    if (id == -1)
        throw UserError(QStringLiteral("Ошибка при сохранении"));
    // The new group gets its item only through the reload, which is why the selection comes after
    // it.
    refresh();
    SelectGroup(id);
}

void TGroupTreeFrame::editSelected()
{
    DM().CheckRight(10);
    // The action is enabled only for a selected group, which the dereference relies on. The copy
    // keeps the node's values usable while the dialog runs and the tree may change.
    const TNodeObj node = *selectedNode();
    QString name = node.name;
    bool showInRoot = node.showInRoot;
    if (!askGroupName(name, showInRoot))
        return;
    if (!groupNameFree(node.business, name, node.id))
        throw UserError(QStringLiteral("Группа с таким название уже существует"));
    if (editGroup(node.id, name, showInRoot) == -1)
        throw UserError(QStringLiteral("Ошибка при сохранении"));
    refresh();
}

void TGroupTreeFrame::deleteSelected()
{
    DM().CheckRight(10);
    const TNodeObj node = *selectedNode();
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Удалить группу \"%1\"?").arg(node.name), false, QMessageBox::Warning, this))
        return;
    if (deleteGroup(node.id) == -1)
        throw UserError(QStringLiteral("Ошибка при удалении"));
    // The group is taken out in place, without a reload, so the other nodes and their expansion
    // stay as they are.
    QTreeWidgetItem* item = OrgTreeView->currentItem();
    // Deleting the current item moves the current position and so runs updateIcons, which must not
    // read the node of the item being destroyed.
    if (item == m_iconItem)
        m_iconItem = nullptr;
    delete item;
}

} // namespace qrt::client
