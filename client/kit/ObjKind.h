#pragma once

// The kinds of the system's objects as the pickers, the catalogue and the
// object lists number them; the numbers are those the server and the stored
// settings use.

#include <QtGlobal>

namespace qrt::client {

enum class ObjKind : int {
    None = 0,
    Account = 2,
    Warehouse = 3,
    Manufact = 4, // production unit
    ContrAgent = 5,
    ContrAgentGroup = 6,
    ReprInCA = 7, // a representative chosen in the counterparty navigator
    Goods = 8,
    Repr = 9, // a representative chosen in the representatives list
    AccountGroup = 10,
    WarehouseGroup = 11,
    ManufactGroup = 12,
    ReprGroup = 13,
    GoodsCategory = 15,
};

// The bit of a kind in a set of kinds.
constexpr quint16 ObjKindBit(int kind)
{
    return quint16(1u << kind);
}

constexpr quint16 ObjKindBit(ObjKind kind)
{
    return ObjKindBit(int(kind));
}

} // namespace qrt::client
