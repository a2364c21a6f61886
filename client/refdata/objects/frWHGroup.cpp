/*
 * Sets up the shared object-group tree for warehouses and adds one report action. The filter is
 * built when the action runs, so it follows the current selection.
 */
#include "frWHGroup.h"

#include "ReportLink.h"
#include "SharedRecords.h"

#include <QAction>

namespace qrt::client {

TfWHGroup::TfWHGroup(QWidget* parent)
    : TfObjGroup(GroupObj::Warehouse, QStringLiteral("dsWHGroup"), QStringLiteral("id_WareHouse"), parent)
{
    aArc = addTreeAction(QStringLiteral("aArc"), QStringLiteral("Движение по складам - расширенное"), [this] {
        TParamBlnc filter;
        InitParamBlnc(filter);
        filter.id_business = GetSelectedBusinessID();
        filter.id_WHGroup = GetSelectedGroupID();
        ShowBalanceReport(QStringLiteral("ShowMovWH_Adv"), filter);
    });
    placeActions({aArc});
}

void TfWHGroup::updateActions()
{
    // The base refreshes its own actions first; the report needs a selected group.
    TfObjGroup::updateActions();
    aArc->setEnabled(groupSelected());
}

} // namespace qrt::client
