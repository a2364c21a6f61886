/*
 * Shows the account groups of the businesses as a tree and lets the user create, edit and delete
 * groups or move accounts between them. The base frame handles the tree and the grid; this class
 * supplies the group rows, the enabling of actions and the handling of a dropped row. Creating,
 * editing and moving write to the server and then reload the tree, while deleting only takes out
 * the node. Several handlers use the selected node without a null test, so they depend on
 * updateActions having disabled them when no group is selected.
 */
#include "frAccGroup.h"

#include "DataGrid.h"
#include "GroupMembers.h"
#include "ReportLink.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "uDM.h"
#include "uInputQuery_AccGrp.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace qrt::client {

TfAccGroup::TfAccGroup(QWidget* parent)
    : TGroupTreeFrame(parent)
{
    aNew = addTreeAction(QStringLiteral("aNew"), QStringLiteral("Создать базовую группу"), [this] { newGroup(false); });
    aNewCh = addTreeAction(QStringLiteral("aNewCh"), QStringLiteral("Создать группу"), [this] { newGroup(true); });
    aProperty = addTreeAction(QStringLiteral("aProperty"), QStringLiteral("Редактировать"), [this] { editGroup(); });
    aDelete = addTreeAction(QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteGroup(); });
    aRefreshe = addTreeAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { refreshTree(); });
    aArc = addTreeAction(QStringLiteral("aArc"), QStringLiteral("Движение по счетам - расширенное"), [this] {
        TParamBlnc filter;
        // The defaults are filled in first, so that the selected business and group set afterwards
        // are not overwritten.
        InitParamBlnc(filter);
        filter.id_business = GetSelectedBusinessID();
        filter.id_AccGroup = GetSelectedGroupID();
        ShowBalanceReport(QStringLiteral("ShowAccCard_Adv"), filter);
    });

    auto* newMenu = new QMenu(this);
    newMenu->addActions({aNew, aNewCh, aDelete});
    btnNew = new QToolButton(this);
    btnNew->setText(QStringLiteral("Создать"));
    btnNew->setMenu(newMenu);
    btnNew->setPopupMode(QToolButton::InstantPopup);
    toolBar()->addWidget(btnNew);
    toolBar()->addActions({aProperty, aDelete, aRefreshe});
    popupMenu()->addActions({aNew, aNewCh, aDelete, aArc, aProperty});
}

void TfAccGroup::LoadGroupTree(DataGrid* listGrid, const QVariant& group, const QVariant& business, bool readOnly,
    bool toolBarVisible, bool showFullList, bool showNoGroup, const QVariant& userFilter, const QVariant& excludedGroup)
{
    loadTree(MakeGroupTreeLoad(
        listGrid, group, business, readOnly, toolBarVisible, showFullList, showNoGroup, userFilter, excludedGroup));
}

QList<TNodeObj> TfAccGroup::readGroups(int business)
{
    ClientDataSet groups;
    groups.setSource(ServerProviders());
    groups.setProviderName(QStringLiteral("dsAccGroup"));
    groups.setParam(u"@id_business", business);
    // The groups are requested for the current user as well as the business, so the server knows
    // for whom it builds the list.
    groups.setParam(u"@id_User", DM().id_User);
    groups.open();
    QList<TNodeObj> out;
    for (groups.first(); !groups.eof(); groups.next()) {
        TNodeObj node;
        node.id = groups.value(u"id_Group");
        node.parent = groups.value(u"PID");
        node.count = int(groups.asInteger(u"Cnt"));
        node.name = groups.asString(u"Name");
        node.showInRoot = groups.asBoolean(u"ShowInRoot");
        // The business is stamped on the node from the argument, since editGroup later reads it
        // from there rather than from the selection.
        node.business = business;
        out << node;
    }
    return out;
}

void TfAccGroup::updateActions()
{
    const TNodeObj* node = selectedNode();
    // A base group needs only a business, while a child group needs a selected group to become its
    // parent.
    aNew->setEnabled(GetSelectedBusinessID() >= 0);
    aNewCh->setEnabled(groupSelected());
    aProperty->setEnabled(groupSelected());
    aDelete->setEnabled(groupSelected());
    aRefreshe->setEnabled(nodeSelected());
    // The report is open to any selected node except the full-list one, so it does not require a
    // real group as editing does.
    aArc->setEnabled(node && node->id.toInt() != kFullListNode);
}

void TfAccGroup::newGroup(bool child)
{
    DM().CheckRight(Right::RefData);
    const int business = GetSelectedBusinessID();
    // The parent -1 marks a base group; a child group starts out under the selected one.
    QVariant parent = child ? selectedNode()->id : QVariant(-1);
    QString name;
    bool showInRoot = false;
    // An id of 0 tells the input dialog that the group is new, whereas editGroup passes the
    // existing id. A cancel returns before anything is written.
    if (!InputAccGroup(0, QStringLiteral("Группа"), business, name, showInRoot, parent))
        return;
    const int id = CreateGroup(GroupObj::Account, business, name, showInRoot, parent.toInt());
    refreshTree();
    // The new group has no node until the tree is reloaded, so it can be selected only after the
    // refresh.
    SelectGroup(id);
}

void TfAccGroup::editGroup()
{
    DM().CheckRight(Right::RefData);
    // The node is copied, so its id and business remain usable after the dialog whatever happens
    // to the tree item meanwhile.
    const TNodeObj node = *selectedNode();
    // The starting parent comes from the item above in the tree, not from the node's stored
    // parent; without a node there it is Null.
    const TNodeObj* parentNode = nodeOf(tree()->currentItem()->parent());
    QVariant parent = parentNode ? parentNode->id : QVariant();
    QString name = node.name;
    bool showInRoot = node.showInRoot;
    const int business = node.business.toInt();
    if (!InputAccGroup(node.id.toInt(), QStringLiteral("Группа"), business, name, showInRoot, parent))
        return;
    RenameGroup(GroupObj::Account, business, node.id.toInt(), name, showInRoot, parent.toInt());
    refreshTree();
}

void TfAccGroup::deleteGroup()
{
    // Nothing else in the tree is reread here, and a declined or failed deletion leaves the node
    // in place.
    if (DeleteGroupConfirmed(GroupObj::Account, *selectedNode(), this))
        removeSelectedNode();
}

void TfAccGroup::dropRow(const TNodeObj& node)
{
    DM().CheckRight(Right::RefData);
    // The account is taken from the grid's current row and the target group from the node. The
    // reload follows only a successful move, as readGroups also brings the account counts up to
    // date.
    if (SetObjGroup(GroupObj::Account, listGrid()->dataSet()->value(u"id_Acc"), node.id))
        refreshTree();
}

} // namespace qrt::client
