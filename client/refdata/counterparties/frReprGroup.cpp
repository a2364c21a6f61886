/*
 * Sets the shared object-group tree up for representatives and adapts two of its steps, the load
 * request and the prompt for a group name.
 */
#include "frReprGroup.h"

#include "InputDialogs.h"

namespace qrt::client {

TfReprGroup::TfReprGroup(QWidget* parent)
    : TfObjGroup(GroupObj::Representative, QStringLiteral("dsReprGroup"), QStringLiteral("id_Repr"), parent)
{
    setChangeDelay(50);
    placeActions({});
}

void TfReprGroup::LoadGroups(DataGrid* linkedGrid, const QVariant& positionId, const QVariant& business, bool,
    bool showToolbar, bool showFullList, bool showNoGroup, int rightId)
{
    loadTree(
        MakeGroupTreeLoad(linkedGrid, positionId, business, false, showToolbar, showFullList, showNoGroup, rightId));
}

bool TfReprGroup::askGroupName(QString& name, bool& showInRoot)
{
    // Cleared before the box opens, so the caller reads false on Cancel too, while name changes
    // only on OK.
    showInRoot = false;
    QVariant value = name;
    if (!InputString(this, QStringLiteral("Группа"), QStringLiteral("Название"), value))
        return false;
    name = value.toString();
    return true;
}

} // namespace qrt::client
