/*
 * Fills the tree of counterparty groups and carries group changes to the server. LoadGroups keeps
 * the filters, collects the special nodes and builds the tree, with readGroups supplying the
 * groups of a business. Adding, editing and deleting a group are single server calls whose results
 * are handed back as they come. A counterparty dropped on a node is moved to that group, and
 * refresh then rebuilds the tree around the selected node.
 */
#include "frCAGroupList.h"

#include "ClientDataSet.h"
#include "uDM.h"

#include <QAction>
#include <QToolBar>

namespace qrt::client {

TfCAGroupList::TfCAGroupList(QWidget* parent)
    : TGroupTreeFrame(parent)
{
    setRootsFromFullList(true);
}

void TfCAGroupList::LoadGroups(const QVariant& positionId, const QVariant& business, const QVariant& isOwn,
    bool readOnly, bool showToolbar, bool showFullList, bool showNoGroup, bool showNoCA, int rightId, bool showAllRepr)
{
    // Kept before buildTree, because readGroups filters by m_isOwn, and refresh passes both values
    // on again.
    m_isOwn = isOwn;
    m_readOnly = readOnly;
    ToolBar1->setVisible(showToolbar);
    // The nodes are handed over in the order they are appended here.
    QList<SpecialNode> specials;
    if (showNoGroup)
        specials.append({kNoGroup, QStringLiteral("Без группы"), true});
    if (showFullList)
        specials.append({kFullList, QStringLiteral("Полный список контрагентов"), false});
    if (showAllRepr)
        specials.append({kAllRepr, QStringLiteral("Все представители"), false});
    if (showNoCA)
        specials.append({kNoCA, QStringLiteral("Контрагент не определен"), false});
    buildTree(business, specials, rightId == -1 ? QVariant() : QVariant(rightId));
    // A node is selected when the target is clear: a positive group id, a positive business, or
    // all businesses with just one loaded. With a Null business and no positive group id nothing
    // is selected here.
    const bool allOne = !isNullish(business) && business.toInt() == kAllBusinesses && loadedBusinessList().size() == 1;
    if (allOne || (!isNullish(positionId) && positionId.toInt() > 0) || (!isNullish(business) && business.toInt() > 0))
        SelectGroup(positionId);
}

void TfCAGroupList::readGroups(const QVariant& business, QList<TNodeObj>& groups)
{
    // Rows are appended and the list is not cleared, so entries already in it remain.
    ClientDataSet cds;
    cds.setSource(&DM().caSource());
    cds.setProviderName(QStringLiteral("dsCAGroup"));
    cds.setParam(u"@id_business", business);
    cds.setParam(u"@isOwn", m_isOwn);
    cds.setParam(u"@id_User", DM().id_User);
    cds.open();
    for (cds.first(); !cds.eof(); cds.next()) {
        TNodeObj g;
        g.id = cds.value(u"id_CAGroup");
        g.name = cds.asString(u"Name");
        g.count = int(cds.asInteger(u"Cnt"));
        g.showInRoot = cds.asBoolean(u"ShowInRoot");
        groups.append(g);
    }
}

void TfCAGroupList::refresh()
{
    const TNodeObj* node = selectedNode();
    // The id is copied out before LoadGroups rebuilds the tree. A business node or no selection
    // falls back to kNoCA.
    const QVariant position = node && !node->isBusiness ? node->id : QVariant(kNoCA);
    LoadGroups(position, loadedBusiness(), m_isOwn, m_readOnly, ToolBar1->isVisible(), true, true, true, -1, true);
}

bool TfCAGroupList::groupNameFree(const QVariant& business, const QString& name, const QVariant& idReal)
{
    // The server answers -1 for a name that is taken. A group without an id yet is passed as -1.
    return DM().call(QStringLiteral("UN_Check_CAGroup"),
                   {business.toInt(), name, isNullish(idReal) ? QVariant(-1) : idReal})
               .result.toInt()
        != -1;
}

int TfCAGroupList::addGroup(const QVariant& business, const QString& name, bool showInRoot)
{
    return DM().call(QStringLiteral("CAGroup_Add"), {business.toInt(), name, showInRoot}).result.toInt();
}

int TfCAGroupList::editGroup(const QVariant& id, const QString& name, bool showInRoot)
{
    return DM().call(QStringLiteral("CAGroup_Edit"), {id.toInt(), name, showInRoot}).result.toInt();
}

int TfCAGroupList::deleteGroup(const QVariant& id)
{
    return DM().call(QStringLiteral("CAGroup_Del"), {id.toInt()}).result.toInt();
}

// Counterparties of the node's own business, onto a group or a node other
// than the full list and "Контрагент не определен".
bool TfCAGroupList::acceptsDrop(const RowDrag& drag, const TNodeObj& node) const
{
    if (drag.source != QLatin1String("TfCntrAgentList") || node.isBusiness)
        return false;
    const int id = node.id.toInt();
    // The Null tests matter, because toInt turns Null into 0 and two missing businesses would
    // otherwise count as equal.
    return id != kFullList && id != kNoCA && !isNullish(drag.business) && !isNullish(node.business)
        && drag.business.toInt() == node.business.toInt();
}

void TfCAGroupList::dropRow(const RowDrag& drag, const TNodeObj& node)
{
    DM().CheckRight(10);
    // Special nodes with a negative id are no real groups, so the counterparty gets a Null group;
    // a node with id 12 sends 12.
    const QVariant group = node.id.toInt() < 0 ? QVariant() : node.id;
    // The tree is rebuilt after a result of 1, which also rereads the counts of the groups; any
    // other result leaves it as it is.
    if (DM().call(QStringLiteral("ContrAgentSetGrp"), {drag.id.toInt(), group}).result.toInt() == 1)
        refresh();
}

} // namespace qrt::client
