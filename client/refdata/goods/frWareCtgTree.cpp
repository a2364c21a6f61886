/*
 * Shows the goods categories of one business, or of several under business nodes, and lets the
 * user create, edit and delete them. LoadTree remembers the filters and rebuilds the tree through
 * loadLevel, which turns the rows of one query into nodes; deeper levels are fetched by
 * loadOnDemand when a node is selected or expanded. Each node owns the object describing it, and
 * the current node decides which actions are enabled and what the getters return. Edits end in
 * RefreshNode, which rebuilds one branch or the whole tree and makes the change event fire again.
 */
#include "frWareCtgTree.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace qrt::client {

namespace {

constexpr int kObjectRole = TfWareCtgTree::kObjectRole;

// A node that owns its object; the object is freed with the node.
class TObjNode : public QTreeWidgetItem {
public:
    // Takes ownership of the object. The role holds the same pointer as a plain void*, stored from
    // a TDBObj*, so it must be read back as TDBObj* before any cast to a derived type.
    explicit TObjNode(TDBObj* object)
        : m_object(object)
    {
        setText(0, object->Name);
        setData(0, kObjectRole, QVariant::fromValue<void*>(object));
    }

private:
    std::unique_ptr<TDBObj> m_object;
};

// Blocked categories grey and struck out, the selected node bold, then the host's drawing.
class TNodeDelegate : public QStyledItemDelegate {
public:
    TNodeDelegate(const TfWareCtgTree* frame, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_frame(frame)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* object = static_cast<const TDBObj*>(index.data(kObjectRole).value<void*>());
        QColor color = option->palette.color(QPalette::Text);
        // Bold needs both selection and focus, so the selected node turns to normal weight when
        // the focus moves to another widget.
        if (option->state.testFlag(QStyle::State_Selected) && option->state.testFlag(QStyle::State_HasFocus))
            option->font.setBold(true);
        if (const auto* ctg = dynamic_cast<const TDBObjectParented*>(object); ctg && ctg->Disabled) {
            color = Qt::gray;
            option->font.setStrikeOut(true);
        }
        // The host's hook runs after the standard styling and receives the font and colour already
        // set, so it can override the grey and the strike-out.
        if (m_frame->nodeStyleHook())
            m_frame->nodeStyleHook()(object, option->font, color);
        option->palette.setColor(QPalette::Text, color);
    }

private:
    const TfWareCtgTree* m_frame;
};

// Gives Null ids a key of their own, the smallest 64-bit value, so top-level rows can share one
// hash with the rest and are not mixed up with id 0.
qint64 parentKey(const QVariant& id)
{
    return isNullish(id) ? std::numeric_limits<qint64>::min() : id.toLongLong();
}

// Restores the tree's painting and change event whatever happens.
class BulkUpdate {
public:
    explicit BulkUpdate(QTreeWidget* tree)
        : m_tree(tree)
        , m_blocked(tree->signalsBlocked())
    {
        m_tree->setUpdatesEnabled(false);
        m_tree->blockSignals(true);
    }
    ~BulkUpdate()
    {
        m_tree->blockSignals(m_blocked);
        m_tree->setUpdatesEnabled(true);
    }
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;

private:
    QTreeWidget* m_tree;
    bool m_blocked;
};

} // namespace

// The style's node icons, read once per frame: the style loads them from
// files at every request.
struct TfWareCtgTree::NodeIcons {
    QIcon business = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    QIcon special = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
};

QIcon TfWareCtgTree::nodeIcon(const TDBObj* object, bool expanded) const
{
    if (dynamic_cast<const TBsnObj*>(object))
        return m_icons->business;
    const QVariant id = object->ID;
    // Null and negative ids belong to the special nodes, not to stored categories, so they get an
    // icon that does not change on expanding.
    if (isNullish(id) || id.toInt() < 0)
        return m_icons->special;
    return expanded ? m_icons->open : m_icons->closed;
}

// Two Null ids count as equal, and Null never equals a number. Without the early return a Null
// would convert to 0 and match a category with id 0.
bool SameId(const QVariant& a, const QVariant& b)
{
    const bool nullA = isNullish(a);
    const bool nullB = isNullish(b);
    if (nullA || nullB)
        return nullA && nullB;
    return a.toLongLong() == b.toLongLong();
}

TfWareCtgTree::TfWareCtgTree(QWidget* parent)
    : QWidget(parent)
    , m_icons(std::make_unique<NodeIcons>())
{
    setObjectName(QStringLiteral("fWareCtgTree"));
    m_cdsCtg.setObjectName(QStringLiteral("cdsCtg_Goods2"));
    auto guarded = [this](void (TfWareCtgTree::*fn)()) {
        return [this, fn] { ActionGuard::run([this, fn] { (this->*fn)(); }); };
    };
    auto makeAction = [&](const char* name, const QString& caption, void (TfWareCtgTree::*fn)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // Actions start disabled because nothing is selected yet: LoadTree decides about aNew,
        // TreeView1Change about the child, edit and delete actions.
        a->setEnabled(false);
        if (fn)
            connect(a, &QAction::triggered, this, guarded(fn));
        return a;
    };
    aNew = makeAction("aNew", QStringLiteral("Создать базовую категорию"), &TfWareCtgTree::aNewExecute);
    aNewChild = makeAction("aNewChild", QStringLiteral("Создать категорию"), &TfWareCtgTree::aNewChildExecute);
    aNewMore = makeAction("aNewMore", QStringLiteral("Создать..."), nullptr);
    aProp = makeAction("aProp", QStringLiteral("Редактировать"), &TfWareCtgTree::aPropExecute);
    aDel = makeAction("aDel", QStringLiteral("Удалить"), &TfWareCtgTree::aDelExecute);
    aRefreshe = makeAction("aRefreshe", QStringLiteral("Обновить"), &TfWareCtgTree::aRefresheExecute);
    aRefreshe->setEnabled(true);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* createMenu = new QMenu(this);
    createMenu->addActions({aNew, aNewChild, aNewMore});
    auto* create = new QToolButton(ToolBar);
    create->setText(QStringLiteral("Создать"));
    create->setMenu(createMenu);
    create->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(create);
    ToolBar->addActions({aProp, aDel, aRefreshe});

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setItemDelegate(new TNodeDelegate(this, TreeView1));
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView1->addActions({aNew, aNewChild, aProp, aDel});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(TreeView1, 1);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* node) { ActionGuard::run([this, node] { TreeView1Change(node); }); });
    // The children are loaded before the icon is changed to the open folder. While a BulkUpdate
    // blocks the tree's signals this handler does not run.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        ActionGuard::run([this, node] { loadOnDemand(node); });
        if (auto* object = nodeObject(node))
            node->setIcon(0, nodeIcon(object, true));
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (auto* object = nodeObject(node))
            node->setIcon(0, nodeIcon(object, false));
    });
}

// Defined here, where NodeIcons is complete, because the unique_ptr holding the icons needs the
// full type to delete them.
TfWareCtgTree::~TfWareCtgTree() = default;

// The pointer lives as long as its node: once a branch is cleared or refreshed, objects taken from
// it earlier are gone. No node gives a null pointer.
TDBObj* TfWareCtgTree::nodeObject(const QTreeWidgetItem* node)
{
    return node ? static_cast<TDBObj*>(node->data(0, kObjectRole).value<void*>()) : nullptr;
}

TDBObjectParented* TfWareCtgTree::nodeCategory(const QTreeWidgetItem* node)
{
    return dynamic_cast<TDBObjectParented*>(nodeObject(node));
}

// Separates stored categories from business nodes and from special nodes with a Null or negative
// id. An id of 0 counts as real.
bool TfWareCtgTree::isRealCategory(const QTreeWidgetItem* node)
{
    const TDBObjectParented* ctg = nodeCategory(node);
    return ctg && !isNullish(ctg->ID) && ctg->ID.toInt() >= 0;
}

void TfWareCtgTree::LoadTree(const QVariant& ctgToSelect, const QVariant& business, bool hostFlag1, bool hostFlag2,
    const QVariant& disabledFilter)
{
    // The arguments are kept so that RefreshNode and aRefresheExecute can repeat the same load.
    m_business = business;
    m_disabled = disabledFilter;
    m_hostFlag1 = hostFlag1;
    m_hostFlag2 = hostFlag2;
    aNew->setEnabled(!isNullish(business) && business.toInt() >= 0);
    {
        BulkUpdate bulk(TreeView1);
        WaitCursor wait;
        TreeView1->clear();
        if (business.toInt() != kAllBusinesses)
            loadLevel(nullptr, business, QVariant());
        else
            loadBusinesses();
    }
    SelectCategory(ctgToSelect);
}

void TfWareCtgTree::loadBusinesses()
{
    m_bsnList = Server().businesses(1);
    // With just one business its categories become the top level and no business node is made.
    // With more, each business gets a node whose first categories are loaded at once.
    if (m_bsnList.size() == 1) {
        loadLevel(nullptr, m_bsnList.first().ID, QVariant());
        return;
    }
    for (const TBsnObj& bsn : std::as_const(m_bsnList)) {
        QTreeWidgetItem* node = addNode(nullptr, new TBsnObj(bsn.ID, bsn.Name));
        loadLevel(node, bsn.ID, QVariant());
    }
}

QTreeWidgetItem* TfWareCtgTree::addNode(QTreeWidgetItem* parent, TDBObj* object)
{
    auto* node = new TObjNode(object);
    if (parent)
        parent->addChild(node);
    else
        TreeView1->addTopLevelItem(node);
    node->setIcon(0, nodeIcon(object, node->isExpanded()));
    const auto* ctg = dynamic_cast<const TDBObjectParented*>(object);
    // A category with CldCnt above 0 shows the expand arrow even without child nodes. This forced
    // arrow is also the mark by which loadOnDemand knows that children are still to be fetched.
    node->setChildIndicatorPolicy(
        ctg && ctg->CldCnt > 0 ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return node;
}

// Fetches the categories below parentId and hangs them under the node, or at the top level when
// there is none. Rows may span several levels; they are grouped by parent first, so their order
// across levels does not matter.
void TfWareCtgTree::loadLevel(QTreeWidgetItem* node, const QVariant& business, const QVariant& parentId)
{
    BulkUpdate bulk(TreeView1);
    // The one dataset serves every load, so it is closed on each way out, exceptions included,
    // before the next load sets its parameters.
    struct CloseOnExit {
        ClientDataSet& ds;
        ~CloseOnExit() { ds.close(); }
    } closer{m_cdsCtg};
    if (TDM* dm = TDM::instance())
        m_cdsCtg.setSource(&dm->caSource());
    m_cdsCtg.setProviderName(QStringLiteral("dsCtg_Goods"));
    m_cdsCtg.close();
    m_cdsCtg.setParam(u"@id_P", parentId);
    m_cdsCtg.setParam(u"@id_business", business);
    m_cdsCtg.setParam(u"@Disabled", m_disabled);
    m_cdsCtg.open();

    // Objects stay owned by this list until a node takes them over, so rows that never find a
    // place in the tree are freed on return.
    std::vector<std::unique_ptr<TDBObjectParented>> objects;
    QHash<qint64, QList<TDBObjectParented*>> byParent;
    const int fId = m_cdsCtg.requireField(u"id_Ctg_Goods");
    const int fParent = m_cdsCtg.requireField(u"id_BaseCtg_Goods");
    const int fName = m_cdsCtg.requireField(u"Name");
    const int fDisabled = m_cdsCtg.requireField(u"Disabled");
    const int fCnt = m_cdsCtg.requireField(u"Cnt");
    const int fCldCnt = m_cdsCtg.requireField(u"CldCnt");
    for (m_cdsCtg.first(); !m_cdsCtg.eof(); m_cdsCtg.next()) {
        auto object = std::make_unique<TDBObjectParented>(m_cdsCtg.value(fId), m_cdsCtg.value(fName).toString());
        object->Business = business;
        object->Cnt = m_cdsCtg.value(fCnt).toInt();
        object->Disabled = m_cdsCtg.value(fDisabled).toBool();
        object->CldCnt = m_cdsCtg.value(fCldCnt).toInt();
        object->ParentID = m_cdsCtg.value(fParent);
        object->Marked = !isNullish(m_marked) && SameId(m_marked, object->ID);
        byParent[parentKey(object->ParentID)].append(object.get());
        objects.push_back(std::move(object));
    }

    // Children in list order, then their own children; rows never reached stay out.
    QSet<const TDBObjectParented*> attached;
    std::function<void(QTreeWidgetItem*, const QVariant&)> attach = [&](QTreeWidgetItem* under, const QVariant& id) {
        const TDBObjectParented* owner = nodeCategory(under);
        for (TDBObjectParented* object : byParent.value(parentKey(id))) {
            // Say row 7 has parent 5 and row 5 has parent 7, and 5 is being loaded: 7 is attached,
            // then 5 under it, and the second meeting with 7 stops the recursion.
            if (attached.contains(object))
                continue; // a cycle in the rows
            attached.insert(object);
            // The mark flows from parent to child. It is settled before the child's own children
            // are attached, so it reaches every level below, and levels loaded later take it from
            // their parent node.
            if (!object->Marked && owner)
                object->Marked = owner->Marked;
            QTreeWidgetItem* child = addNode(under, object);
            attach(child, object->ID);
        }
    };
    attach(node, parentId);
    for (auto& object : objects)
        if (attached.contains(object.get()))
            (void)object.release(); // owned by its node now

    // The extra nodes belong directly below a business, so they are added only for a load from the
    // top. "Все товары" carries a Null id, which makes GetCtgID return Null for it.
    if (business.toInt() > 0 && isNullish(parentId)) {
        auto* unchecked = new TDBObjectParented(kUnchecked, QStringLiteral("Не проверенные"));
        unchecked->Business = business;
        addNode(node, unchecked);
        if (!Switches().HideAllWares) {
            auto* all = new TDBObjectParented(QVariant(), QStringLiteral("Все товары"));
            all->Business = business;
            addNode(node, all);
        }
    }
    if (node)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// May be called repeatedly and on any node, null included: it does nothing for business nodes, for
// nodes that have children, and for those without the forced arrow.
void TfWareCtgTree::loadOnDemand(QTreeWidgetItem* node)
{
    TDBObjectParented* ctg = nodeCategory(node);
    if (!ctg || node->childCount() > 0 || node->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
        return;
    loadLevel(node, ctg->Business, ctg->ID);
}

// Rebuilds the children of the node and leaves the node itself selected. Without a node the whole
// tree is reloaded, and ctgToSelect is then looked for among the top nodes only. Pointers to the
// node's former children are invalid afterwards.
void TfWareCtgTree::RefreshNode(const QVariant& ctgToSelect, QTreeWidgetItem* node, bool expand)
{
    if (!node) {
        LoadTree(QVariant(), m_business, m_hostFlag1, m_hostFlag2, m_disabled);
        for (QTreeWidgetItem* top : topNodes()) {
            if (nodeCategory(top) && SameId(nodeCategory(top)->ID, ctgToSelect)) {
                selectNode(top);
                break;
            }
        }
        return;
    }
    try {
        BulkUpdate bulk(TreeView1);
        // Read before the children are removed, so that a node that was open is opened again.
        expand = expand || node->isExpanded();
        qDeleteAll(node->takeChildren());
        // If the load below throws, a category is left childless with the forced arrow, which lets
        // loadOnDemand try again on the next selection or expansion.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        TDBObj* object = nodeObject(node);
        if (auto* ctg = dynamic_cast<TDBObjectParented*>(object))
            loadLevel(node, ctg->Business, ctg->ID);
        else
            loadLevel(node, object ? object->ID : QVariant(), QVariant());
        if (expand) {
            node->setExpanded(true);
            if (auto* ctg = dynamic_cast<TDBObjectParented*>(object)) {
                // The count is taken from the nodes now present. A category that had CldCnt 0 and
                // has just received its first child goes to 1 and gets its arrow.
                ctg->CldCnt = node->childCount();
                node->setChildIndicatorPolicy(
                    ctg->CldCnt > 0 ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
            }
        }
    } catch (...) {
        TreeView1->setCurrentItem(nullptr);
        selectNode(node);
        throw;
    }
    // Selecting a node that is already current emits no change event. Clearing the current item
    // first makes sure that TreeView1Change runs and listeners learn of the reload.
    TreeView1->setCurrentItem(nullptr);
    selectNode(node);
}

QList<QTreeWidgetItem*> TfWareCtgTree::topNodes() const
{
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        out << TreeView1->topLevelItem(i);
    return out;
}

// Searches loaded nodes only and fetches nothing. Without deep just the given nodes are compared;
// with it each node's branch is searched before its next sibling.
QTreeWidgetItem* TfWareCtgTree::findCategory(const QList<QTreeWidgetItem*>& nodes, const QVariant& id, bool deep) const
{
    for (QTreeWidgetItem* node : nodes) {
        if (const TDBObjectParented* ctg = nodeCategory(node); ctg && SameId(ctg->ID, id))
            return node;
        if (!deep)
            continue;
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < node->childCount(); ++i)
            children << node->child(i);
        if (QTreeWidgetItem* found = findCategory(children, id, true))
            return found;
    }
    return nullptr;
}

void TfWareCtgTree::selectNode(QTreeWidgetItem* node)
{
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
}

// Returns true only when the category asked for was found and selected. A Null id on a filled tree
// selects the first top node and still returns false.
bool TfWareCtgTree::SelectCategory(const QVariant& id)
{
    const bool isUnchecked = !isNullish(id) && id.toInt() == kUnchecked;
    if ((TreeView1->topLevelItemCount() == 0 || !isNullish(id)) && !isUnchecked) {
        ClientDataSet chain;
        if (TDM* dm = TDM::instance())
            chain.setSource(&dm->caSource());
        chain.setProviderName(QStringLiteral("dsUnGoods"));
        chain.setParam(u"@ID", id);
        chain.open();
        if (chain.isEmpty())
            return false;
        chain.first();
        // The rows are walked from the outermost category inwards. For a chain 3, 12, 40 the first
        // is searched in the whole tree, as it may lie under a business node, then 12 among the
        // children of 3, and 40 among those of 12.
        QTreeWidgetItem* current = findCategory(topNodes(), chain.value(u"id_Ctg"), true);
        if (!current)
            return false;
        loadOnDemand(current);
        current->setExpanded(true);
        for (chain.next(); !chain.eof(); chain.next()) {
            QList<QTreeWidgetItem*> children;
            for (int i = 0; i < current->childCount(); ++i)
                children << current->child(i);
            current = findCategory(children, chain.value(u"id_Ctg"), false);
            if (!current)
                return false;
            // Children must be loaded before the next row is looked up among them. If a link is
            // missing, the nodes opened so far stay open and the selection does not move.
            loadOnDemand(current);
            current->setExpanded(true);
        }
        selectNode(current);
        return true;
    }
    if (isUnchecked) {
        QTreeWidgetItem* node = findCategory(topNodes(), kUnchecked, true);
        if (!node)
            return false;
        selectNode(node);
        return true;
    }
    if (TreeView1->topLevelItemCount() > 0)
        selectNode(TreeView1->topLevelItem(0));
    return false;
}

// Null has several meanings here: no selection, a business node, or the node "Все товары".
QVariant TfWareCtgTree::GetCtgID() const
{
    const TDBObjectParented* ctg = nodeCategory(TreeView1->currentItem());
    return ctg ? ctg->ID : QVariant();
}

// A category knows its business, a business node is one itself, and with nothing selected the
// business given to LoadTree is used, which may stand for all of them.
QVariant TfWareCtgTree::GetNodeBsnID() const
{
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (const TDBObjectParented* ctg = nodeCategory(node))
        return ctg->Business;
    if (const TDBObj* object = nodeObject(node))
        return object->ID;
    return m_business;
}

QVariant TfWareCtgTree::GetCtgName() const
{
    const TDBObjectParented* ctg = nodeCategory(TreeView1->currentItem());
    return ctg ? ctg->Name : QString();
}

// Takes effect on nodes built afterwards; those already in the tree keep their marks until they
// are reloaded.
void TfWareCtgTree::SetMarkedCtg(const QVariant& id)
{
    m_marked = id;
}

void TfWareCtgTree::TreeView1Change(QTreeWidgetItem* node)
{
    const bool real = isRealCategory(node);
    const TDBObjectParented* ctg = nodeCategory(node);
    // A sub-category can be created only in a real category whose Cnt is 0. The checks on real
    // come first because ctg is null for business nodes and for no node.
    aNewChild->setEnabled(real && ctg->Cnt == 0);
    aProp->setEnabled(real);
    aDel->setEnabled(real && !ctg->Disabled);
    // Children are fetched before nodeChanged is emitted, so listeners can already read the
    // sub-categories from the node.
    loadOnDemand(node);
    emit nodeChanged(node);
}

void TfWareCtgTree::aNewExecute()
{
    QVariant id = -1;
    // A new base category has no parent node to refresh, so the whole tree is reloaded and the
    // category is sought at the top level.
    if (Catalogue().editCard(ObjKind::GoodsCategory, id, GetNodeBsnID().toInt()))
        RefreshNode(id, nullptr, false);
}

void TfWareCtgTree::aNewChildExecute()
{
    QVariant id = -1;
    QTreeWidgetItem* node = TreeView1->currentItem();
    // The current category is handed over as the parent. Afterwards its branch is reloaded and
    // opened, which makes the new child visible while the parent stays selected.
    if (Catalogue().editCard(ObjKind::GoodsCategory, id, GetNodeBsnID().toInt(), GetCtgID()))
        RefreshNode(id, node, true);
}

void TfWareCtgTree::aPropExecute()
{
    QVariant id = GetCtgID();
    QTreeWidgetItem* node = TreeView1->currentItem();
    // The level above is reloaded because the category's own node is one of its rows. For a
    // top-level category there is no parent and the whole tree is loaded again.
    if (Catalogue().editCard(ObjKind::GoodsCategory, id, GetNodeBsnID().toInt()))
        RefreshNode(id, node ? node->parent() : nullptr, false);
}

void TfWareCtgTree::aDelExecute()
{
    DM().CheckRight(Right::RefData);
    const QVariant id = GetCtgID();
    ClientDataSet goods;
    goods.setSource(ServerProviders());
    goods.setProviderName(QStringLiteral("dsGoods"));
    goods.setParam(u"@Disabled", false);
    goods.setParam(u"@id_business", GetNodeBsnID());
    goods.setParam(u"@id_Ctg_Goods", id);
    goods.open();
    // The goods are looked up before the question is asked, so the user is not made to confirm a
    // deletion that is then refused.
    if (!goods.isEmpty())
        throw UserError(QStringLiteral("В этой группе есть товар, удаление невозможно. Сначала удалите товары."));
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить категорию?"), true,
            QMessageBox::Question, this))
        return;
    // Any answer but 1 leaves the tree as it is.
    if (CallServer(QStringLiteral("PL_Ctg_GoodsDel"), {id}).toInt() != 1)
        return;
    QTreeWidgetItem* parent = TreeView1->currentItem() ? TreeView1->currentItem()->parent() : nullptr;
    // The parent's node and object survive the refresh, so its count must be lowered by hand: from
    // 1 to 0 when the last child goes, and never below 0.
    if (TDBObjectParented* owner = nodeCategory(parent))
        owner->CldCnt = std::max(0, owner->CldCnt - 1);
    RefreshNode(id, parent, false);
}

void TfWareCtgTree::aRefresheExecute()
{
    // GetCtgID is read before the tree is cleared. When it is Null, the reload ends on the first
    // top node.
    LoadTree(GetCtgID(), m_business, m_hostFlag1, m_hostFlag2, m_disabled);
}

} // namespace qrt::client
