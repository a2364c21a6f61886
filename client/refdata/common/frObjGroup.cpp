/*
 * Shows the groups of one object kind as a tree and carries out its create, edit, delete and drop
 * commands. readGroups turns the provider's rows into nodes, with setGroupParams as the hook for a
 * derived class that needs other parameters. After a successful create, edit or drop the tree is
 * refreshed, while a delete takes out just the selected node. updateActions ties the commands to
 * the selection, and the handlers rely on that when they use the selected node.
 */
#include "frObjGroup.h"

#include "DataGrid.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "uDM.h"
#include "uInputQuery_Grp.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

namespace qrt::client {

TfObjGroup::TfObjGroup(GroupObj kind, const QString& provider, const QString& idField, QWidget* parent)
    : TGroupTreeFrame(parent)
    , m_kind(kind)
    , m_provider(provider)
    , m_idField(idField)
{
    aNew = addTreeAction(QStringLiteral("aNew"), QStringLiteral("Создать"), [this] { newGroup(); });
    aProperty = addTreeAction(QStringLiteral("aProperty"), QStringLiteral("Редактировать"), [this] { editGroup(); });
    aDelete = addTreeAction(QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteGroup(); });
    aRefreshe = addTreeAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { refreshTree(); });
}

void TfObjGroup::placeActions(const QList<QAction*>& extraPopup)
{
    // Refresh goes to the tool bar alone; with no extra actions the pop-up menu reads create,
    // delete, edit.
    toolBar()->addActions({aNew, aProperty, aDelete, aRefreshe});
    popupMenu()->addActions(QList<QAction*>{aNew, aDelete} + extraPopup + QList<QAction*>{aProperty});
}

void TfObjGroup::LoadGroupTree(DataGrid* listGrid, const QVariant& group, const QVariant& business, bool readOnly,
    bool toolBarVisible, bool showFullList, bool showNoGroup, const QVariant& userFilter)
{
    loadTree(
        MakeGroupTreeLoad(listGrid, group, business, readOnly, toolBarVisible, showFullList, showNoGroup, userFilter));
}

QList<TNodeObj> TfObjGroup::readGroups(int business)
{
    ClientDataSet groups;
    groups.setSource(ServerProviders());
    groups.setProviderName(m_provider);
    setGroupParams(groups, business);
    groups.open();
    // Checked once before the loop: when the provider has no such column the flag stays false, and
    // the && below keeps the absent field from being read.
    const bool hasShowInRoot = groups.hasField(u"ShowInRoot");
    QList<TNodeObj> out;
    for (groups.first(); !groups.eof(); groups.next()) {
        TNodeObj node;
        // This is the group's key in the provider's rows; m_idField is a different key, that of an
        // object in the list grid.
        node.id = groups.value(m_groupIdField);
        node.name = groups.asString(u"Name");
        node.count = int(groups.asInteger(u"Cnt"));
        node.business = business;
        node.showInRoot = hasShowInRoot && groups.asBoolean(u"ShowInRoot");
        out << node;
    }
    return out;
}

void TfObjGroup::setGroupParams(ClientDataSet& groups, int business)
{
    groups.setParam(u"@id_business", business);
}

bool TfObjGroup::askGroupName(QString& name, bool& showInRoot)
{
    return InputGroupName(QStringLiteral("Группа"), name, showInRoot);
}

// A group "A" with 3 objects reads "A (3)"; with a count of 0 it reads just "A".
QString TfObjGroup::nodeText(const TNodeObj& node) const
{
    return node.count > 0 ? QStringLiteral("%1 (%2)").arg(node.name).arg(node.count) : node.name;
}

void TfObjGroup::updateActions()
{
    const TNodeObj* node = selectedNode();
    aNew->setEnabled(GetSelectedBusinessID() >= 0);
    aProperty->setEnabled(groupSelected());
    // The order of the test matters: node is dereferenced only once a group is known to be
    // selected. A group that still counts objects can't be deleted.
    aDelete->setEnabled(groupSelected() && node->count == 0);
    aRefreshe->setEnabled(nodeSelected());
}

void TfObjGroup::newGroup()
{
    DM().CheckRight(Right::RefData);
    QString name;
    bool showInRoot = false;
    if (!askGroupName(name, showInRoot))
        return;
    const int id = CreateGroup(m_kind, GetSelectedBusinessID(), name, showInRoot);
    refreshTree();
    // Selecting comes after the refresh because the new group has no node in the tree before it.
    SelectGroup(id);
}

void TfObjGroup::editGroup()
{
    DM().CheckRight(Right::RefData);
    // A copy, so the ids used after the modal dialog don't depend on a pointer into the tree.
    const TNodeObj node = *selectedNode();
    QString name = node.name;
    bool showInRoot = node.showInRoot;
    if (!askGroupName(name, showInRoot))
        return;
    RenameGroup(m_kind, node.business.toInt(), node.id.toInt(), name, showInRoot);
    refreshTree();
}

void TfObjGroup::deleteGroup()
{
    if (DeleteGroupAsked(m_kind, *selectedNode(), false, this))
        removeSelectedNode();
}

void TfObjGroup::dropRow(const TNodeObj& node)
{
    DM().CheckRight(Right::RefData);
    // The object moved is the one in the list grid's current row, so the grid must stand on the
    // dragged row.
    if (SetObjGroup(m_kind, listGrid()->dataSet()->value(m_idField), node.id))
        refreshTree();
}

} // namespace qrt::client
