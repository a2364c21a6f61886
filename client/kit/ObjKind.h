#pragma once

// The kinds of the system's objects as the pickers, the catalogue and the
// object lists number them (the numbers the server and the stored settings
// use), and sets of kinds.

#include <QtGlobal>

#include <initializer_list>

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

// A set of object kinds, kept as bit k for kind k (the form stored settings
// and older callers know).
class ObjKinds {
public:
    constexpr ObjKinds() = default;
    constexpr ObjKinds(std::initializer_list<ObjKind> kinds)
    {
        for (ObjKind kind : kinds)
            m_bits |= bit(kind);
    }

    constexpr bool has(ObjKind kind) const { return (m_bits & bit(kind)) != 0; }
    constexpr bool hasAny(ObjKinds kinds) const { return (m_bits & kinds.m_bits) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr ObjKinds& remove(ObjKind kind)
    {
        m_bits &= quint16(~bit(kind));
        return *this;
    }
    friend constexpr ObjKinds operator|(ObjKinds a, ObjKinds b) { return fromBits(quint16(a.m_bits | b.m_bits)); }
    friend constexpr bool operator==(const ObjKinds&, const ObjKinds&) = default;

private:
    static constexpr ObjKinds fromBits(quint16 bits)
    {
        ObjKinds kinds;
        kinds.m_bits = bits;
        return kinds;
    }
    static constexpr quint16 bit(ObjKind kind)
    {
        return int(kind) >= 0 && int(kind) < 16 ? quint16(1u << int(kind)) : quint16(0);
    }

    quint16 m_bits = 0;
};

// Takes out of a set the kinds the user hides (the option switches).
void ApplyHideMask(ObjKinds& kinds);

} // namespace qrt::client
