/*
 * Lists production units beside their group tree and opens their cards. The shared base runs the
 * list from the kind description below; the overrides only direct tree loading and editing to the
 * production-unit versions.
 */
#include "uManufactFrame.h"

#include "frMNGroup.h"
#include "uObjDetail.h"

namespace qrt::client {

namespace {

// Positional values in ObjListKind order. The delete questions follow the Russian plurals: 1
// производство, 2 производства, 5 производств.
ObjListKind manufactKind()
{
    return {QStringLiteral("dsManufacts"), QStringLiteral("id_Manufact"), GroupObj::Manufact, ObjKind::ManufactGroup,
        QStringLiteral("UNSel_ManufBsn"), QStringLiteral("MN_Del"), QStringLiteral("Удалить производство?"),
        {QStringLiteral("Удалить %1 производство?"), QStringLiteral("Удалить %1 производства?"),
            QStringLiteral("Удалить %1 производств?")},
        QStringLiteral("Всего производств: "), QStringLiteral("Наименование:"),
        QStringLiteral("Экспортировать в Excel"), QStringLiteral("Производства")};
}

} // namespace

TManufactFrame::TManufactFrame(QWidget* parent)
    : TGroupedObjList(manufactKind(), new TfMNGroup, parent)
{
    fMNGroup = static_cast<TfMNGroup*>(groupTree());
    placePopup({}, {});
}

void TManufactFrame::InitManufacts(
    const QVariant& manufactId, const QVariant& business, bool readOnly, bool toolBarVisible)
{
    initFrame(manufactId, business, readOnly, toolBarVisible);
}

void TManufactFrame::loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible)
{
    fMNGroup->LoadGroupTree(grid(), group, business(), readOnly, toolBarVisible, true, true);
}

bool TManufactFrame::editObject(QVariant& id, bool isNew)
{
    // Only a new unit takes business and group from the list; an existing one passes -1 twice
    // because the card uses the values in its record.
    return EditManufactDetails(id, readOnly(), isNew ? targetBusiness() : -1, isNew ? newObjectGroup().toInt() : -1);
}

} // namespace qrt::client
