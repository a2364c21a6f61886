/*
 * Lists warehouses beside their group tree, opens their cards and shows the movement of the
 * current warehouse. The base list is described by warehouseKind and calls the overrides to load
 * the tree and edit a warehouse.
 */
#include "uWareHouseFrame.h"

#include "ReportLink.h"
#include "SharedRecords.h"
#include "frWHGroup.h"
#include "uObjDetail.h"

#include <QAction>

namespace qrt::client {

namespace {

// Positional values in ObjListKind order. The delete questions follow the Russian plurals: 1
// склад, 2 склада, 5 складов.
ObjListKind warehouseKind()
{
    return {QStringLiteral("dsGetWH"), QStringLiteral("id_Warehouse"), GroupObj::Warehouse, ObjKind::WarehouseGroup,
        QStringLiteral("UNSel_WHBsn"), QStringLiteral("WH_Del"), QStringLiteral("Удалить склад?"),
        {QStringLiteral("Удалить %1 склад?"), QStringLiteral("Удалить %1 склада?"),
            QStringLiteral("Удалить %1 складов?")},
        QStringLiteral("Всего складов: "), QStringLiteral("Наименование:"), QStringLiteral("Экспорт в Excel"),
        QStringLiteral("Склады")};
}

} // namespace

TWareHouseFrame::TWareHouseFrame(QWidget* parent)
    : TGroupedObjList(warehouseKind(), new TfWHGroup, parent)
{
    fWHGroup = static_cast<TfWHGroup*>(groupTree());
    aWHMow = addListAction(
        QStringLiteral("aWHMow"), QStringLiteral("Движение по складу"),
        [this] {
            TParamBlnc filter;
            InitParamBlnc(filter);
            // Read from the current row when the action runs; the hasRows condition ties the
            // action to a non-empty list.
            filter.id_Warehouse = dataSet()->value(u"id_Warehouse");
            ShowBalanceReport(QStringLiteral("ShowMovWH"), filter, 1);
        },
        [this] { return hasRows(); });
    placePopup({aWHMow}, {});
}

void TWareHouseFrame::InitWareHouses(
    const QVariant& warehouseId, const QVariant& business, bool readOnly, bool toolBarVisible)
{
    initFrame(warehouseId, business, readOnly, toolBarVisible);
}

void TWareHouseFrame::loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible)
{
    fWHGroup->LoadGroupTree(grid(), group, business(), readOnly, toolBarVisible, true, true);
}

bool TWareHouseFrame::editObject(QVariant& id, bool isNew)
{
    // The business is passed for existing warehouses too, but it matters only for a new one: the
    // card replaces it with the business of the loaded record.
    return EditWareHouseDetails(id, readOnly(), targetBusiness(), isNew ? newObjectGroup().toInt() : -1);
}

} // namespace qrt::client
