/*
 * Fits the common group tree to counterparties, with a provider, a group key and special nodes of
 * its own. LoadGroups is the entry: it stores the own flag, describes the load, rebuilds the tree
 * and then decides whether to select the given position.
 */
#include "frCAGroupList.h"

#include "ClientDataSet.h"
#include "QrtValue.h"
#include "uDM.h"

#include <QTreeWidget>

namespace qrt::client {

TfCAGroupList::TfCAGroupList(QWidget* parent)
    : TfObjGroup(GroupObj::Counterparty, QStringLiteral("dsCAGroup"), QStringLiteral("id_ContrAgent"), parent)
{
    setGroupIdField(QStringLiteral("id_CAGroup"));
    setRootsFromFullList(true);
    setChangeDelay(50);
    placeActions({});
}

void TfCAGroupList::LoadGroups(const QVariant& positionId, const QVariant& business, const QVariant& isOwn,
    bool readOnly, bool showToolbar, bool showFullList, bool showNoGroup, bool showNoCA, int rightId, bool showAllRepr)
{
    // Stored before the reload because setGroupParams sends it with the request for the groups.
    m_isOwn = isOwn;
    GroupTreeLoad load = MakeGroupTreeLoad(
        listGrid(), positionId, business, readOnly, showToolbar, showFullList, showNoGroup, rightId);
    if (showAllRepr)
        load.extraNodes << kAllRepr;
    if (showNoCA)
        load.extraNodes << kNoCA;
    reloadTree(load);
    const int bsn = isNullish(business) ? -1 : business.toInt();
    const bool allComeToOne = bsn == kAllBusinesses && loadedBusinessList().size() == 1;
    // Position -1 under business 5 is selected through the last test. A Null business counts as -1
    // and fails that test, so one of the other two must hold.
    if (allComeToOne || (!isNullish(positionId) && positionId.toInt() > 0) || bsn > 0)
        SelectGroup(positionId);
    // Hosts follow every load, also one that leaves nothing selected.
    if (!tree()->currentItem())
        emit selectionChanged();
}

// Replaces the base version without calling it, so @id_business has to be set here again.
void TfCAGroupList::setGroupParams(ClientDataSet& groups, int business)
{
    groups.setParam(u"@id_business", business);
    groups.setParam(u"@isOwn", m_isOwn);
    groups.setParam(u"@id_User", DM().id_User);
}

QString TfCAGroupList::specialNodeText(int id) const
{
    switch (id) {
    case kFullListNode:
        return QStringLiteral("Полный список контрагентов");
    case kAllRepr:
        return QStringLiteral("Все представители");
    case kNoCA:
        return QStringLiteral("Контрагент не определен");
    default:
        return TfObjGroup::specialNodeText(id);
    }
}

} // namespace qrt::client
