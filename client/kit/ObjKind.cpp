/*
 * Takes out of a set each of five object kinds whose hide switch is on; group kinds such as
 * AccountGroup have no switch here.
 */
#include "ObjKind.h"

#include "ClientConfig.h"

#include <utility>

namespace qrt::client {

void ApplyHideMask(ObjKinds& kinds)
{
    const OptionSwitches& s = Switches();
    const std::pair<bool, ObjKind> hidden[] = {{s.HideFin, ObjKind::Account}, {s.HideWH, ObjKind::Warehouse},
        {s.HideMnf, ObjKind::Manufact}, {s.HideCA, ObjKind::ContrAgent}, {s.HideWare, ObjKind::Goods}};
    for (const auto& [hide, kind] : hidden)
        if (hide)
            kinds.remove(kind);
}

} // namespace qrt::client
