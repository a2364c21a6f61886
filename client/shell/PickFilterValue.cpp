/*
 * Turns the object-kind code of a search condition into a picker dialog and hands the chosen
 * object's id and name back to the caller. The code is tried against the system-object kinds, then
 * the user list, then the catalogue's group pickers, and the first match clears notHandled before
 * its dialog opens. A code that nothing matches leaves notHandled, id and name as the caller set
 * them.
 */
#include "PickFilterValue.h"

#include "ObjKind.h"
#include "QrtValue.h"
#include "SysObjSelect.h"
#include "WindowCatalogue.h"

#include <optional>

namespace qrt::client {

namespace {
// The code of a user value, answered by the users list.
constexpr int kUserCode = 4;

// Codes answered by the system-object picker, and by the catalogue's group and category pickers.
std::optional<ObjKind> sysObjKind(int code)
{
    switch (code) {
    case 1:
        return ObjKind::Account;
    case 2:
        return ObjKind::Warehouse;
    case 3:
        return ObjKind::Manufact;
    case 5:
        return ObjKind::Goods;
    case 9:
        return ObjKind::ContrAgent;
    case 14:
        return ObjKind::ReprInCA;
    default:
        return std::nullopt;
    }
}

std::optional<ObjKind> groupKind(int code)
{
    switch (code) {
    case 10:
        return ObjKind::ContrAgentGroup;
    case 15:
        return ObjKind::GoodsCategory;
    case 19:
        return ObjKind::AccountGroup;
    case 20:
        return ObjKind::WarehouseGroup;
    case 21:
        return ObjKind::ManufactGroup;
    default:
        return std::nullopt;
    }
}
} // namespace

void PickFilterValue(QWidget* owner, int& id, QString& name, bool& notHandled, bool& picked, const QVariant& kindCode,
    const QVariant& business)
{
    picked = false;
    const int bsn = isNullish(business) ? -13 : business.toInt();
    // A null code becomes 0, which none of the branches below knows, so the call ends with
    // notHandled unchanged.
    const int code = isNullish(kindCode) ? 0 : kindCode.toInt();
    if (const auto kind = sysObjKind(code)) {
        notHandled = false;
        TSelectedObj sel;
        // On a cancel notHandled is already cleared and picked is still false, which tells a
        // cancel from a code that is not served.
        if (!SelectSysObjInBsn(owner, bsn, sel, QVariant(0), ObjKinds{*kind}, 1, -1))
            return;
        id = sel.ObjID.toInt();
        name = sel.ObjName;
        picked = true;
    } else if (code == kUserCode && Catalogue().services.pickUser) {
        notHandled = false;
        // The picker writes to a copy, so id changes only after a confirmed choice.
        QVariant chosen = id;
        if (!Catalogue().services.pickUser(chosen, name))
            return;
        id = chosen.toInt();
        picked = true;
    } else if (const auto group = groupKind(code); group && Catalogue().hasPicker(*group)) {
        notHandled = false;
        QVariant chosen = id;
        if (!Catalogue().pick(*group, owner, bsn, chosen, name))
            return;
        id = chosen.toInt();
        picked = true;
    }
}

} // namespace qrt::client
