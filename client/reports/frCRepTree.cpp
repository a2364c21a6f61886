/*
 * Shows the sections of one report as a tree and runs the create, edit and delete actions on them.
 * LoadSectionTree stores the report, reads a flat list of sections and nests it through addNode
 * and addChildren; each item carries a copy of its TCRepNode, from which the selection and the
 * enabled actions are worked out. A childless node is read again when it is selected or expanded,
 * so sections added elsewhere can appear. After a saved edit or a deletion the whole tree is
 * rebuilt. SectionEditor must be set before sections can be created or edited.
 */
#include "frCRepTree.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Item data slot for the whole TCRepNode; it lies past Qt::UserRole, so it cannot clash with the
// roles Qt itself uses.
constexpr int kNodeRole = Qt::UserRole + 1;

// id goes in as -1 for a new section and may come back as the stored one. The check turns an unset
// SectionEditor into a readable UserError; calling an empty std::function would throw
// std::bad_function_call.
bool editSectionOf(int& id, int reportId, int parentId)
{
    if (!TfCRepTree::SectionEditor)
        throw UserError(QStringLiteral("Редактирование разделов недоступно"));
    return TfCRepTree::SectionEditor(id, reportId, true, parentId);
}

} // namespace

bool IsSectionId(const QVariant& id)
{
    return !isNullish(id) && valueAsInteger(id) >= 0;
}

int CRepNodePicture(const TCRepNode& node, bool expanded)
{
    // Section 7 gives 4 collapsed and 5 expanded, while -13 gives 0 either way.
    if (isNullish(node.id) || valueAsInteger(node.id) == -13)
        return 0;
    return expanded ? 5 : 4;
}

// Icons are built once per picture and then kept, so a later change of application style does not
// reach pictures already cached. The cache is unguarded static data and belongs to the GUI thread.
QIcon CRepNodeIcon(int picture)
{
    static QHash<int, QIcon> icons;
    auto it = icons.find(picture);
    if (it == icons.end()) {
        const QStyle::StandardPixmap standard = picture == 5 ? QStyle::SP_DirOpenIcon
            : picture == 4                                   ? QStyle::SP_DirClosedIcon
                                                             : QStyle::SP_FileIcon;
        const QIcon base = QApplication::style()->standardIcon(standard);
        QIcon icon;
        // Giving the Selected mode the same pixmap stops Qt from deriving a tinted one for a
        // selected row.
        for (const QSize& size : base.availableSizes()) {
            const QPixmap pixmap = base.pixmap(size);
            icon.addPixmap(pixmap, QIcon::Normal);
            icon.addPixmap(pixmap, QIcon::Selected);
        }
        // A style icon that lists no sizes leaves the new icon null, and then the base icon is
        // kept instead.
        it = icons.insert(picture, icon.isNull() ? base : icon);
    }
    return it.value();
}

// The base call comes first because it fills the font from the model; bold set earlier could be
// overwritten.
void TCRepNodeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state.testFlag(QStyle::State_Selected) && option->state.testFlag(QStyle::State_HasFocus))
        option->font.setBold(true);
}

TfCRepTree::TfCRepTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fCRepTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvCat"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setItemDelegate(new TCRepNodeDelegate(m_tree));
    layout->addWidget(m_tree, 1);

    // Makes an action owned by the frame whose handler runs through ActionGuard. The handler is
    // moved into the connected lambda and lives as long as the connection.
    const auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
        return a;
    };
    aNewBase = action("aNewBase", QStringLiteral("Создать базовую категорию"), [this] { createSection(false); });
    aNewChild = action("aNewChild", QStringLiteral("Создать категорию"), [this] { createSection(true); });
    aNewOther = action("aNewOther", QStringLiteral("Создать..."), [] {});
    aNewOther->setEnabled(false);
    aEdit = action("aEdit", QStringLiteral("Редактировать"), [this] { editSection(); });
    aDelete = action("aDelete", QStringLiteral("Удалить"), [this] { deleteSection(); });
    aRefresh = action("aRefresh", QStringLiteral("Обновить"), [this] { LoadSectionTree(selectedId(), m_report); });

    m_createButton = new QToolButton(m_toolBar);
    m_createButton->setText(QStringLiteral("Создать"));
    m_createButton->setPopupMode(QToolButton::InstantPopup);
    auto* createMenu = new QMenu(m_createButton);
    createMenu->addActions({aNewBase, aNewChild, aNewOther});
    m_createButton->setMenu(createMenu);
    m_toolBar->addWidget(m_createButton);
    m_toolBar->addActions({aEdit, aDelete});
    m_toolBar->addSeparator();
    m_toolBar->addAction(aRefresh);

    // The popup shares its QAction objects with the toolbar, so one setEnabled in updateActions
    // changes both.
    m_popup = new QMenu(this);
    m_popup->addActions({aNewBase, aNewChild});
    m_popup->addSeparator();
    m_popup->addAction(aDelete);
    m_popup->addSeparator();
    m_popup->addAction(aEdit);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_popup->popup(m_tree->viewport()->mapToGlobal(at)); });

    // fillBranch comes before updateActions because it can change the node's ChildCount, on which
    // aDelete depends. The signal goes out after both, so listeners see the finished state.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ActionGuard::run([this, item] {
            if (item && item->childCount() == 0)
                fillBranch(item);
            updateActions();
        });
        emit selectionChanged();
    });
    // Nodes that already have children are left alone; filling them again would add their children
    // twice.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (item->childCount() == 0)
            ActionGuard::run([this, item] { fillBranch(item); });
    });
    updateActions();
}

// A null item gives a default node with an invalid id, so callers can go straight to IsSectionId.
TCRepNode TfCRepTree::nodeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kNodeRole).value<TCRepNode>() : TCRepNode();
}

TCRepNode TfCRepTree::selectedNode() const
{
    return nodeOf(m_tree->currentItem());
}

// Special ids such as -13 come back as Null too, so the actions treat such a node as no selection.
QVariant TfCRepTree::selectedId() const
{
    const TCRepNode node = selectedNode();
    return IsSectionId(node.id) ? node.id : QVariant();
}

QString TfCRepTree::selectedName() const
{
    const TCRepNode node = selectedNode();
    return IsSectionId(node.id) ? node.name : QString();
}

// Returns one flat list in server order, read through a new data set on each call. m_report must
// already hold the wanted report.
QList<TCRepNode> TfCRepTree::readSections() const
{
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsCCP"));
    ds.setParamIfExists(u"@id_Cat", -1);
    ds.setParamIfExists(u"@id_Rep", m_report);
    ds.open();
    QList<TCRepNode> out;
    ds.forEachRow([&out](const RecordRef& r) {
        TCRepNode n;
        n.id = r.value(u"id_Cat");
        n.name = r.asString(u"Name");
        n.PID = r.value(u"PID");
        n.id_Rep = int(r.asInteger(u"id_Rep"));
        out << n;
    });
    return out;
}

// Marks the node excluded when it is the excluded section or its parent is marked, so the mark
// passes down the branch as long as parents are added first. The node is a copy, and the caller's
// list stays unchanged. m_excluded is looked at here, while nodes are added, so setExcludedId does
// not recolour nodes already in the tree.
QTreeWidgetItem* TfCRepTree::addNode(QTreeWidgetItem* parent, TCRepNode node)
{
    if (IsSectionId(m_excluded) && !isNullish(node.id) && valueAsInteger(node.id) == valueAsInteger(m_excluded))
        node.Excluded = true;
    if (parent && nodeOf(parent).Excluded)
        node.Excluded = true;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, node.name);
    // Shows the expander even on a leaf, so the user can expand it and trigger a fresh read of its
    // branch.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->setIcon(0, CRepNodeIcon(CRepNodePicture(node, item->isExpanded())));
    if (node.Excluded || (choosable && !choosable(node)))
        item->setForeground(0, QColor(Qt::gray));
    item->setData(0, kNodeRole, QVariant::fromValue(node));
    return item;
}

// Scans the full list for the item's direct children and recurses into each. With rows 1 (no
// parent), 2 (parent 1), 3 (parent 2) and 4 (parent 1), node 1 gets 2 and 4, and 3 goes under 2.
// ChildCount becomes 2 for node 1, 1 for node 2 and 0 for the others.
void TfCRepTree::addChildren(QTreeWidgetItem* item, const QList<TCRepNode>& all)
{
    const QVariant id = nodeOf(item).id;
    int count = 0;
    for (const TCRepNode& n : all)
        if (!isNullish(n.PID) && valueAsInteger(n.PID) == valueAsInteger(id)) {
            addChildren(addNode(item, n), all);
            ++count;
        }
    // The item holds its own copy, so the count has to be written back; starting from that copy
    // keeps the Excluded mark set by addNode.
    TCRepNode node = nodeOf(item);
    node.ChildCount = count;
    item->setData(0, kNodeRole, QVariant::fromValue(node));
}

// Reads all the report's sections again but attaches only those below this item. The item must
// have no children yet, as existing ones are not removed.
void TfCRepTree::fillBranch(QTreeWidgetItem* item)
{
    if (!IsSectionId(nodeOf(item).id))
        return;
    // Keeps the tree's own signals from starting another fill while items are being added.
    const QSignalBlocker block(m_tree);
    addChildren(item, readSections());
}

void TfCRepTree::LoadSectionTree(const QVariant& selectId, int reportId)
{
    // Stored before readSections, which takes the report from this field.
    m_report = reportId;
    aNewBase->setEnabled(reportId >= 0);
    m_tree->clear();
    {
        // With the signals blocked, setCurrentItem does not cause another read through
        // currentItemChanged; the action update and one selectionChanged follow by hand after the
        // block.
        const QSignalBlocker block(m_tree);
        m_tree->setUpdatesEnabled(false);
        // Turns repainting on again even if the read throws.
        const auto restore = qScopeGuard([this] { m_tree->setUpdatesEnabled(true); });
        WaitCursor wait;
        const QList<TCRepNode> all = readSections();
        // Only sections with a Null parent start a branch, so one whose parent is not in the list
        // is not shown.
        for (const TCRepNode& n : all)
            if (isNullish(n.PID))
                addChildren(addNode(nullptr, n), all);
        if (!isNullish(selectId) && valueAsInteger(selectId) != -13)
            if (QTreeWidgetItem* item = findNode(selectId)) {
                m_tree->setCurrentItem(item);
                m_tree->scrollToItem(item);
            }
    }
    updateActions();
    emit selectionChanged();
}

QTreeWidgetItem* TfCRepTree::findNode(const QVariant& id) const
{
    if (isNullish(id))
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // Null ids are skipped, so a node without an id cannot match by its converted value.
        const TCRepNode n = nodeOf(*it);
        if (!isNullish(n.id) && valueAsInteger(n.id) == valueAsInteger(id))
            return *it;
    }
    return nullptr;
}

// Deletion is offered only for a section without children, by the count taken when its branch was
// last built.
void TfCRepTree::updateActions()
{
    const TCRepNode node = selectedNode();
    const bool section = IsSectionId(node.id);
    aNewChild->setEnabled(section);
    aEdit->setEnabled(section);
    aDelete->setEnabled(section && node.ChildCount == 0);
}

// A base section is passed parent -1. For a child of 12 the editor gets id -1 and parent 12; if it
// saves with id 40 the tree reloads on 40, and if the id is not positive, on 12.
void TfCRepTree::createSection(bool child)
{
    int id = -1;
    const QVariant parent = child ? selectedId() : QVariant();
    if (child && isNullish(parent))
        return;
    if (editSectionOf(id, m_report, child ? int(valueAsInteger(parent)) : -1))
        LoadSectionTree(id > 0 ? QVariant(id) : parent, m_report);
}

// The reload uses the id taken before the editor ran, so the same section is selected again.
// Cancelling leaves the tree as it is.
void TfCRepTree::editSection()
{
    const QVariant selected = selectedId();
    if (isNullish(selected))
        return;
    int id = int(valueAsInteger(selected));
    if (editSectionOf(id, m_report, -1))
        LoadSectionTree(selected, m_report);
}

// The parent is selected after the reload; for a top-level section PID is Null and nothing is
// selected. An exception from CallServer skips the reload.
void TfCRepTree::deleteSection()
{
    const TCRepNode node = selectedNode();
    if (!IsSectionId(node.id)
        || !DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить категорию?"), true,
            QMessageBox::Question, this))
        return;
    CallServer(QStringLiteral("CustRep_CatDel"), {node.id});
    LoadSectionTree(node.PID, m_report);
}

} // namespace qrt::client
