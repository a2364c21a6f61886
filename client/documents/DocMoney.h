#pragma once

// Money of the document editors' goods lines: a fixed-point amount with four
// decimal places; every product and quotient is rounded half to even to
// four places, and stored sums are rounded half to even to two.

#include "QrtValue.h"

#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace qrt::client {

class DocMoney {
public:
    static constexpr int kScale = 4;
    static constexpr std::int64_t kOne = 10000;

    constexpr DocMoney() = default;
    static constexpr DocMoney fromUnits(std::int64_t units)
    {
        DocMoney m;
        m.m_units = units;
        return m;
    }
    static DocMoney fromInt(std::int64_t whole) { return fromUnits(whole * kOne); }
    // Half to even to four places.
    static DocMoney fromDecimal(const Decimal& value);
    // A floating value by its shortest text ("0.29", not 0.28999...).
    static DocMoney fromDouble(double value);
    // Decimal, floating, integer or numeric text; nullopt for Null, empty or not a number.
    static std::optional<DocMoney> fromVariant(const QVariant& value);

    std::int64_t units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    // Half to even to the places (at most four).
    DocMoney rounded(int places) const;
    Decimal toDecimal(int places = kScale) const;
    double toDouble() const { return double(m_units) / kOne; }
    QString toString(int places = kScale) const { return toDecimal(places).toString(); }

    friend DocMoney operator+(DocMoney a, DocMoney b) { return fromUnits(a.m_units + b.m_units); }
    friend DocMoney operator-(DocMoney a, DocMoney b) { return fromUnits(a.m_units - b.m_units); }
    friend DocMoney operator-(DocMoney a) { return fromUnits(-a.m_units); }
    friend DocMoney operator*(DocMoney a, DocMoney b);
    // Raises a UserError for a zero divisor.
    friend DocMoney operator/(DocMoney a, DocMoney b);
    friend bool operator==(DocMoney a, DocMoney b) = default;
    friend auto operator<=>(DocMoney a, DocMoney b) = default;

private:
    std::int64_t m_units = 0;
};

// A field value of the amount rounded half to even to the places.
QVariant DocMoneyValue(const DocMoney& m, int places);

} // namespace qrt::client
