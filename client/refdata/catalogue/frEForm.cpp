/*
 * Shows the catalogue as a tree of businesses and object kinds on the left and a stack of pages on
 * the right. The three Init methods lead into init, which rebuilds the tree with its signals
 * blocked and then positions on the given object. Selecting a node runs nodeSelected, which checks
 * the rights, creates the list of that kind on first use and loads it for the node's business. The
 * methods for the current object read the selected node and the list on top of the stack. m_obj,
 * m_preset and the business kept with each page decide what a list is told to load.
 */
#include "frEForm.h"

#include "ServerAccess.h"

#include "ActionGuard.h"
#include "CatalogueList.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "SharedHelpers.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TfEForm");
// Both roles sit on column 0 of a tree item. Business nodes carry kBusinessNode as their kind, so
// one reading of kKindRole tells the node types apart.
constexpr int kKindRole = Qt::UserRole;
constexpr int kBusinessRole = Qt::UserRole + 1;

// A kind node of a business: its kind, the kind bits that bring it, its
// caption and the rights that let a user view it (any of them).
struct KindNode {
    // Stored in the tree node under kKindRole and used as the key of m_pages.
    int kind;
    // One matching bit is enough. A caller asking just for ObjKind::ReprInCA still gets the
    // counterparty node, as these representatives are reached through it.
    ObjKinds bits;
    const char* caption;
    QList<int> rights;
};

// The order here is the order of the nodes in the tree. Each kind may stand here once, because
// kindNode stops at the first match.
const KindNode kKindNodes[] = {
    {ObjAccount, {ObjKind::Account}, "Счета", {Right::MoneyOperations, Right::Reports}},
    {ObjWarehouse, {ObjKind::Warehouse}, "Склады", {Right::WarehouseOperations, Right::Reports, Right::Reservations}},
    {ObjManufact, {ObjKind::Manufact}, "Производство", {Right::WarehouseOperations, Right::Reservations}},
    {ObjContrAgent, {ObjKind::ContrAgent, ObjKind::ReprInCA}, "Контрагенты",
        {Right::WarehouseOperations, Right::MoneyOperations, Right::ViewCounterparties, Right::Reservations}},
    {ObjRepr, {ObjKind::Repr}, "Представители",
        {Right::WarehouseOperations, Right::MoneyOperations, Right::ViewCounterparties, Right::Reservations}},
    {ObjGoods, {ObjKind::Goods}, "Товар", {Right::WarehouseOperations, Right::Reservations}},
};

// Returns nullptr for a kind without a row here, such as ObjReprInCA or a business node; mayView
// takes that as permission.
const KindNode* kindNode(int kind)
{
    for (const KindNode& k : kKindNodes)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The page is just a child of the parent; the caller still has to add it to the stack.
QWidget* textPage(QWidget* parent, const QString& text)
{
    auto* page = new QWidget(parent);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}

// The narrowest the object tree is shown.
constexpr int kMinTreeWidth = 120;

// A missing item counts as ObjNone, so callers can pass currentItem() without testing it.
int nodeKind(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kKindRole).toInt() : ObjNone;
}

} // namespace

TfEForm::TfEForm(QWidget* parent)
    : QWidget(parent)
{
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    aNewBsn = toolBar->addAction(QStringLiteral("Создать бизнес"));
    aBsnProp = toolBar->addAction(QStringLiteral("Редактировать бизнес"));
    aTreeToggle = toolBar->addAction(QStringLiteral("Дерево"));
    aTreeToggle->setToolTip(QStringLiteral("Скрыть/показать дерево объектов"));
    aTreeToggle->setCheckable(true);
    // Checked before the toggled signal is connected further down: showTree works on m_splitter,
    // which does not exist yet at this point.
    aTreeToggle->setChecked(true);
    aRefresheBsn = toolBar->addAction(QStringLiteral("Обновить"));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView1->addActions({aNewBsn, aBsnProp});
    pages = new QStackedWidget(this);
    pgEmpty = textPage(pages,
        QStringLiteral(
            "Система автоматизированного учета\n\n\nВыберите интересующий вас объект\nв дереве для просмотра"));
    pgNoRights = textPage(pages, QStringLiteral("У вас нет прав на просмотр данного раздела"));
    pgNoList = textPage(pages, QStringLiteral("Список объектов этого вида недоступен"));
    pgBusiness = new QWidget(pages);
    lbBsnCaption = new QLabel(pgBusiness);
    lbBsnKinds = new QListWidget(pgBusiness);
    auto* bsnLayout = new QVBoxLayout(pgBusiness);
    bsnLayout->addWidget(lbBsnCaption);
    bsnLayout->addWidget(lbBsnKinds, 1);
    // The first widget added becomes the current one, so pgEmpty shows until something is
    // selected.
    for (QWidget* p : {pgEmpty, pgNoRights, pgNoList, pgBusiness})
        pages->addWidget(p);

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(TreeView1);
    m_splitter->addWidget(pages);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(0, false);
    TreeView1->setMinimumWidth(kMinTreeWidth);
    const QVariant width = LoadRegValue(kKey, QStringLiteral("TreeView1Width"));
    // With nothing saved the width is 220; a saved 40 is raised to 120 and a saved 300 stays 300.
    m_treeWidth = std::max(isNullish(width) ? 220 : width.toInt(), kMinTreeWidth);
    m_splitter->setSizes({m_treeWidth, 800});
    // A move that arrives while the tree is hidden must not overwrite the width kept for showing
    // it again.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (TreeView1->isVisible())
            m_treeWidth = std::max(TreeView1->width(), kMinTreeWidth);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(m_splitter, 1);

    connect(
        TreeView1, &QTreeWidget::currentItemChanged, this, [this] { ActionGuard::run([this] { nodeSelected(); }); });
    connect(aTreeToggle, &QAction::toggled, this, &TfEForm::showTree);
    connect(aRefresheBsn, &QAction::triggered, this, [this] { ActionGuard::run([this] { refresh(); }); });
    // The -1 asks editBusiness for a new business, after which it rebuilds the whole tree.
    connect(aNewBsn, &QAction::triggered, this, [this] { ActionGuard::run([this] { editBusiness(-1); }); });
    connect(aBsnProp, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { editBusiness(TreeView1->currentItem()->data(0, kBusinessRole)); }); });
    aNewBsn->setEnabled(bool(Catalogue().services.editBusiness));
    aBsnProp->setEnabled(false);
}

// Saves the view state, then deletes the lists, which this form owns. Nothing may be thrown out of
// a destructor, so a failed save is swallowed and the lists are deleted all the same.
TfEForm::~TfEForm()
{
    try {
        // The width the tree had while shown: a hidden tree has none to keep.
        SaveRegValue(m_treeWidth, kKey, QStringLiteral("TreeView1Width"));
        SaveRegValue(aTreeToggle->isChecked(), kKey, QStringLiteral("TreeView1Visible"));
        // Has to run before the lists are deleted, since currentBusiness may ask the visible list.
        const QVariant business = currentBusiness();
        SaveRegValue(isNullish(business) ? -1 : business.toInt(), kKey, QStringLiteral("ID_Bsn"));
        SaveRegValue(nodeKind(TreeView1->currentItem()), kKey, QStringLiteral("ObjType"));
        SetStatusText(QString(), 1);
        SetStatusText(QString(), 2);
    } catch (...) {
    }
    for (Page& p : m_pages)
        delete p.list;
}

// Hiding records the width first, because a hidden tree has none to measure.
void TfEForm::showTree(bool on)
{
    if (!on && TreeView1->isVisible())
        m_treeWidth = std::max(TreeView1->width(), kMinTreeWidth);
    TreeView1->setVisible(on);
    if (!on)
        return;
    // The tree takes what it lacks from the pages. With sizes 0 and 1020 and a kept width of 220
    // the result is 220 and 800; a tree already wide enough is left alone.
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() == 2 && sizes[0] < m_treeWidth) {
        const int total = sizes[0] + sizes[1];
        sizes[0] = m_treeWidth;
        // Keeps the second size from going negative when the whole splitter is narrower than the
        // kept width.
        sizes[1] = std::max(total - m_treeWidth, 0);
        m_splitter->setSizes(sizes);
    }
}

void TfEForm::InitInBsn(const TSelectedObj& obj, const QVariant& business, ObjKinds kinds)
{
    init(obj, business, QVariant(), false, QVariant(), kinds);
}

void TfEForm::InitByRight(const TSelectedObj& obj, const QVariant& right, ObjKinds kinds)
{
    init(obj, kAllBusinesses, right, true, QVariant(), kinds);
    // A lone node leaves nothing to choose between, so the toolbar goes as well; init has already
    // hidden the tree in this case.
    if (TreeView1->topLevelItemCount() == 1 && TreeView1->topLevelItem(0)->childCount() == 0)
        toolBar->hide();
}

void TfEForm::InitInBsnWithPreset(
    const TSelectedObj& obj, const QVariant& business, const QVariant& preset, ObjKinds kinds)
{
    init(obj, business, QVariant(), false, preset, kinds);
}

// Stores its arguments for a later refresh, rebuilds the tree, and only then selects a node. Page
// objects survive a rebuild; just their loaded state is reset.
void TfEForm::init(const TSelectedObj& obj, const QVariant& business, const QVariant& right, bool byRight,
    const QVariant& preset, ObjKinds kinds)
{
    // Clearing and filling the tree changes the current item. Without the blocker nodeSelected
    // would run on a half-built tree.
    QSignalBlocker quiet(TreeView1);
    TreeView1->clear();
    m_business = business;
    m_right = right;
    m_byRight = byRight;
    m_preset = preset;
    m_obj = obj;
    ApplyHideMask(kinds);
    m_kinds = kinds;
    // Marks each existing list as showing no business, so its next selection loads it again even
    // for the business it held before.
    for (Page& p : m_pages)
        p.shownBusiness = -26;
    pages->setCurrentWidget(pgEmpty);

    // A given business puts its kind nodes at the top level. For kAllBusinesses the server's list
    // decides: one business gives the same flat tree, while two or more each get a business node
    // with the kinds below it.
    if (business.toInt() != kAllBusinesses) {
        addKindNodes(nullptr, business);
    } else {
        const QList<TBsnObj> list = Server().businesses(right);
        if (list.size() == 1) {
            addKindNodes(nullptr, list.first().ID);
        } else {
            for (const TBsnObj& b : list) {
                auto* node = new QTreeWidgetItem(TreeView1, {QStringLiteral("Бизнес: ") + b.Name});
                node->setData(0, kKindRole, kBusinessNode);
                node->setData(0, kBusinessRole, b.ID);
                addKindNodes(node, b.ID);
            }
        }
    }
    // Signals must be back before positioning, as it is the selection signal that loads the page.
    quiet.unblock();
    ActionGuard::run([&] { positionOn(obj); });
    // For example, one business with only the goods kind asked for gives one node. It is selected
    // even if the object was not found, and unchecking the toggle hides the tree through showTree.
    const bool single = TreeView1->topLevelItemCount() == 1 && TreeView1->topLevelItem(0)->childCount() == 0;
    if (single) {
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        aNewBsn->setEnabled(false);
        aBsnProp->setEnabled(false);
        aTreeToggle->setChecked(false);
    }
    lbBsnCaption->clear();
    lbBsnKinds->clear();
}

// A null parent puts the nodes at the top level. Each node stores its business, so later code need
// not look at the parent.
void TfEForm::addKindNodes(QTreeWidgetItem* parent, const QVariant& business)
{
    for (const KindNode& k : kKindNodes) {
        if (!m_kinds.hasAny(k.bits))
            continue;
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        node->setText(0, QString::fromUtf8(k.caption));
        node->setData(0, kKindRole, k.kind);
        node->setData(0, kBusinessRole, business);
    }
}

// Any one of the kind's rights in that business is enough: a user with just Right::Reports may
// view accounts and warehouses, but not goods.
bool TfEForm::mayView(int kind, const QVariant& business) const
{
    const KindNode* k = kindNode(kind);
    if (!k)
        return true;
    return std::any_of(
        k->rights.begin(), k->rights.end(), [&](int right) { return Server().hasRight(right, business); });
}

// Creates the list on first use and keeps it for the life of the form; nullptr means that no
// factory is registered for the kind. Use the pointer at once, since inserting another page into
// the hash may move the stored ones.
TfEForm::Page* TfEForm::page(int kind)
{
    auto it = m_pages.find(kind);
    if (it != m_pages.end())
        return &*it;
    const CatalogueListFactory factory = Catalogue().catalogueList(ObjKind(kind));
    if (!factory)
        return nullptr;
    Page p;
    p.list = factory(pages);
    pages->addWidget(p.list->widget());
    return &*m_pages.insert(kind, p);
}

// Picks the page for the current node. A business node shows a summary of its child captions; a
// kind node shows its list, or a text page when rights or a factory are lacking.
void TfEForm::nodeSelected()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    const int kind = nodeKind(item);
    aBsnProp->setEnabled(kind == kBusinessNode && bool(Catalogue().services.editBusiness));
    if (!item) {
        pages->setCurrentWidget(pgEmpty);
    } else if (kind == kBusinessNode) {
        lbBsnCaption->setText(item->text(0));
        lbBsnKinds->clear();
        for (int i = 0; i < item->childCount(); ++i)
            lbBsnKinds->addItem(item->child(i)->text(0));
        pages->setCurrentWidget(pgBusiness);
        SetStatusText(QString(), 1);
        SetStatusText(QString(), 2);
    } else {
        const QVariant business = item->data(0, kBusinessRole);
        if (!mayView(kind, business)) {
            pages->setCurrentWidget(pgNoRights);
            SetStatusText(QString(), 1);
            SetStatusText(QString(), 2);
        } else if (Page* p = page(kind)) {
            pages->setCurrentWidget(p->list->widget());
            // The remembered object's id goes only to the list that can contain it. With an
            // account remembered, opening the warehouses passes a null id. A representative inside
            // a counterparty belongs to the counterparty list.
            const bool ownKind = m_obj.ObjType == kind || (kind == ObjContrAgent && m_obj.ObjType == ObjReprInCA);
            const QVariant objectId = ownKind ? m_obj.ObjID : QVariant();
            // A list already showing this business is left as it is, keeping its position; the
            // representatives are loaded on each selection.
            if (p->shownBusiness != business || kind == ObjRepr) {
                // Goods receive the caller's preset. Counterparties receive ObjReprInCA as theirs
                // when the remembered object is such a representative, and the other cases receive
                // null.
                const QVariant preset = kind == ObjGoods                    ? m_preset
                    : kind == ObjContrAgent && m_obj.ObjType == ObjReprInCA ? QVariant(int(ObjReprInCA))
                                                                            : QVariant();
                p->list->loadList(business, objectId, preset);
                // Set after the load, so a load that throws is tried again at the next selection.
                p->shownBusiness = business;
            }
        } else {
            pages->setCurrentWidget(pgNoList);
        }
    }
    emit nodeChanged();
}

// Businesses are compared as integers, so the stored variants may differ in type and still match.
QTreeWidgetItem* TfEForm::findKindNode(int kind, const QVariant& business) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (nodeKind(*it) == kind && (*it)->data(0, kBusinessRole).toInt() == business.toInt())
            return *it;
    return nullptr;
}

bool TfEForm::selectKindNode(int kind, const QVariant& business)
{
    QTreeWidgetItem* node = findKindNode(kind, business);
    if (!node)
        return false;
    TreeView1->setCurrentItem(node);
    return true;
}

// Finds the business an object belongs to, by a server call that depends on the kind. Null means
// unknown, and positionOn then selects nothing.
QVariant TfEForm::businessOf(int kind, const QVariant& id) const
{
    static const QHash<int, QString> kBusinessAndGroup = {{ObjAccount, QStringLiteral("UNSel_AccBsn")},
        {ObjWarehouse, QStringLiteral("UNSel_WHBsn")}, {ObjManufact, QStringLiteral("UNSel_ManufBsn")}};
    if (kBusinessAndGroup.contains(kind)) {
        QVariantList args{id, QVariant(), QVariant()};
        // These procedures answer 1 on success and put the business into the second argument; any
        // other answer gives null.
        return Server().callArgs(kBusinessAndGroup[kind], args).toInt() == 1 ? args[1] : QVariant();
    }
    if (kind == ObjContrAgent)
        return id.toInt() == -1 ? m_business
                                : Server().call(QStringLiteral("UNSel_CABsn"), {id, QVariant(), QVariant()});
    if (kind == ObjReprInCA || kind == ObjRepr)
        return Server().call(QStringLiteral("UNSel_ReprBsn"), {id, false, QVariant(), QVariant()});
    if (kind == ObjGoods)
        return Server().call(QStringLiteral("UNSel_PL_GoodsInf"), {id});
    return QVariant();
}

// Remembers the object before selecting its node, because nodeSelected reads m_obj to decide which
// id the list receives. An empty object shows pgEmpty, and an unknown business leaves the
// selection as it was.
void TfEForm::positionOn(const TSelectedObj& obj)
{
    m_obj = obj;
    const int kind = obj.ObjType;
    if (kind == ObjNone || isNullish(obj.ObjID)) {
        pages->setCurrentWidget(pgEmpty);
        return;
    }
    const QVariant business = businessOf(kind, obj.ObjID);
    if (isNullish(business) || business.toInt() == -1)
        return;
    const int nodeKindOfObj = kind == ObjReprInCA ? ObjContrAgent : kind;
    // The contains test matters: operator[] on an absent kind would insert a Page with a null
    // list, which page() would then return as ready.
    Page* p = m_pages.contains(nodeKindOfObj) ? &m_pages[nodeKindOfObj] : nullptr;
    if (p)
        p->shownBusiness = -26; // reload standing on the object
    selectKindNode(nodeKindOfObj, business);
}

// The counterparty node reports ObjReprInCA when that kind was asked for and its list has a
// current representative; otherwise the node's own kind is returned.
int TfEForm::currentKind() const
{
    const int kind = nodeKind(TreeView1->currentItem());
    if (kind == ObjContrAgent && m_kinds.has(ObjKind::ReprInCA)) {
        QVariant id, caName, caId;
        QString name;
        if (CatalogueList* list = currentList(); list && list->currentRepr(id, name, caName, caId))
            return ObjReprInCA;
    }
    return kind;
}

// A list counts only while its widget is on top. With pgNoRights showing, the result is nullptr
// even if the list was created earlier for another business.
CatalogueList* TfEForm::currentList() const
{
    const int kind = nodeKind(TreeView1->currentItem());
    auto it = m_pages.find(kind);
    if (it == m_pages.end() || pages->currentWidget() != it->list->widget())
        return nullptr;
    return it->list;
}

bool TfEForm::hasCurrentObject() const
{
    // Business nodes are ruled out by the comparison, so only a kind node whose list has a current
    // id counts as an object.
    return currentKind() > kBusinessNode && !isNullish(currentId());
}

QVariant TfEForm::currentId() const
{
    CatalogueList* list = currentList();
    if (!list)
        return QVariant();
    QVariant id, caName, caId;
    QString name;
    // Inside the counterparty list a chosen representative takes precedence over the counterparty
    // itself; currentName follows the same rule.
    if (currentKind() == ObjReprInCA && list->currentRepr(id, name, caName, caId))
        return id;
    return list->currentId();
}

QString TfEForm::currentName() const
{
    CatalogueList* list = currentList();
    if (!list)
        return QString();
    QVariant id, caName, caId;
    QString name;
    if (currentKind() == ObjReprInCA && list->currentRepr(id, name, caName, caId))
        return name;
    return list->currentName();
}

// The node's business wins. The list is asked only when the node has none, as when the tree was
// built with a null business.
QVariant TfEForm::currentBusiness() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    const QVariant business = item ? item->data(0, kBusinessRole) : QVariant();
    if (!isNullish(business))
        return business;
    CatalogueList* list = currentList();
    return list ? list->currentBusiness() : QVariant();
}

QString TfEForm::currentBusinessName() const
{
    const QVariant business = currentBusiness();
    return isNullish(business) ? QString() : Server().businessName(business);
}

// Fills the counterparty and category fields only for the kinds that have them and leaves them
// untouched otherwise, so a reused record keeps its older values there.
void TfEForm::takeCurrent(TSelectedObj& sel) const
{
    const int kind = currentKind();
    sel.ObjID = currentId();
    sel.ObjName = currentName();
    sel.ObjType = quint8(kind);
    CatalogueList* list = currentList();
    // A representative carries its counterparty, whichever list it was picked in.
    QVariant reprId, caName, caId;
    QString reprName;
    if ((kind == ObjReprInCA || kind == ObjRepr) && list && list->currentRepr(reprId, reprName, caName, caId)) {
        sel.CAName = caName.toString().isEmpty() ? QVariant() : caName;
        sel.id_ContrAgent = isNullish(caId) ? QVariant() : caId;
    }
    if (kind == ObjGoods && list)
        sel.id_Ctg_Goods = list->currentCategory();
    const QVariant business = currentBusiness();
    // The value -1 is handed out as null, so callers need to test for one empty value only.
    sel.id_business = business.toInt() == -1 ? QVariant() : business;
    sel.BsnName = currentBusinessName();
}

// Rebuilds the tree with the arguments of the last init and returns to the current object, or to
// the remembered one when nothing is chosen.
void TfEForm::refresh()
{
    TSelectedObj obj = m_obj;
    if (hasCurrentObject()) {
        obj.ObjType = quint8(currentKind());
        obj.ObjID = currentId();
    }
    // The members are passed by reference to a method that assigns them. init must therefore not
    // reset a member before reading the matching argument.
    init(obj, m_business, m_right, m_byRight, m_preset, m_kinds);
}

void TfEForm::editBusiness(const QVariant& business)
{
    if (!Catalogue().services.editBusiness)
        return;
    // The service gets a copy, so the test for -1 below still sees the value that was asked for.
    QVariant id = business;
    if (!Catalogue().services.editBusiness(id))
        return;
    if (business.toInt() == -1) {
        refresh();
        return;
    }
    // An edited business changes only its caption, so the node is renamed in place and the loaded
    // lists stay.
    if (QTreeWidgetItem* item = TreeView1->currentItem(); item && nodeKind(item) == kBusinessNode)
        item->setText(0, QStringLiteral("Бизнес: ") + Server().businessName(id));
}

} // namespace qrt::client
