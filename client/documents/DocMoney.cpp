/*
 * Does the money arithmetic on whole ten-thousandths held in 64 bits. Conversions, products and
 * quotients are worked out in 128 bits, rounded by divideHalfEven and passed through checked
 * before they are narrowed. Input of a floating type goes through decimal text first, so it's
 * rounded by its written digits.
 */
#include "DocMoney.h"

#include "UserError.h"

#include <QLocale>

#include <cmath>

namespace qrt::client {

namespace {

// numerator / denominator rounded half to even; denominator > 0.
Int128 divideHalfEven(Int128 numerator, Int128 denominator)
{
    Int128 quotient = numerator / denominator;
    const Int128 rest = numerator % denominator;
    // Division truncates toward zero and the remainder takes the numerator's sign, so its size is
    // compared. 25 / 10 stays at 2, while 35 / 10 goes to 4.
    const Int128 twice = (rest < 0 ? -rest : rest) * 2;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

Int128 power10(int n)
{
    Int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

std::int64_t checked(Int128 units)
{
    // The limit is the same on both sides, which leaves out INT64_MIN, a value whose negation
    // wouldn't fit.
    constexpr Int128 limit = Int128(INT64_MAX);
    if (units > limit || units < -limit)
        throw UserError(QStringLiteral("Сумма слишком велика"));
    return std::int64_t(units);
}

} // namespace

DocMoney DocMoney::fromDecimal(const Decimal& value)
{
    const int scale = value.scale();
    // A scale of 2 with 1234 units becomes 123400, exactly 12.34. Only a longer fraction is
    // rounded: 1.23455 falls halfway and goes to the even 1.2346.
    if (scale <= kScale)
        return fromUnits(checked(value.units() * power10(kScale - scale)));
    return fromUnits(checked(divideHalfEven(value.units(), power10(scale - kScale))));
}

DocMoney DocMoney::fromDouble(double value)
{
    // NaN and infinity have no decimal text, so they are refused before the conversion.
    if (!std::isfinite(value))
        throw UserError(QStringLiteral("Сумма не является числом"));
    const auto text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const auto decimal = Decimal::fromString(text);
    if (!decimal)
        throw UserError(QStringLiteral("Сумма не является числом"));
    return fromDecimal(*decimal);
}

std::optional<DocMoney> DocMoney::fromVariant(const QVariant& value)
{
    switch (valueKind(value)) {
    case ValueKind::Decimal:
        return fromDecimal(value.value<Decimal>());
    case ValueKind::Double:
        return fromDouble(value.toDouble());
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return fromInt(value.toLongLong());
    case ValueKind::Text: {
        QString text = value.toString().trimmed();
        // Ordinary and no-break spaces inside the number are dropped, so "1 234.50" is read as
        // "1234.50".
        text.remove(QChar(0x00A0));
        text.remove(u' ');
        if (text.isEmpty())
            return std::nullopt;
        if (const auto decimal = Decimal::fromString(text))
            return fromDecimal(*decimal);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

DocMoney DocMoney::rounded(int places) const
{
    // Counts whole steps and scales back: 2.345 to two places is 234.5 steps of 100 units, which
    // goes to 234 and gives 2.34.
    const Int128 step = power10(kScale - places);
    return fromUnits(checked(divideHalfEven(m_units, step) * step));
}

Decimal DocMoney::toDecimal(int places) const
{
    return Decimal(divideHalfEven(m_units, power10(kScale - places)), places);
}

DocMoney operator*(DocMoney a, DocMoney b)
{
    // The raw product carries eight decimal places; dividing by kOne brings it back to four.
    return DocMoney::fromUnits(checked(divideHalfEven(Int128(a.m_units) * b.m_units, DocMoney::kOne)));
}

DocMoney operator/(DocMoney a, DocMoney b)
{
    if (b.m_units == 0)
        throw UserError(QStringLiteral("Деление на ноль"));
    // Scaled up before dividing to keep four places: 1 / 3 is 100000000 / 30000, or 3333 units.
    Int128 numerator = Int128(a.m_units) * DocMoney::kOne;
    Int128 denominator = b.m_units;
    // divideHalfEven needs a positive denominator, so the sign moves to the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return DocMoney::fromUnits(checked(divideHalfEven(numerator, denominator)));
}

QVariant DocMoneyValue(const DocMoney& m, int places)
{
    return decimalValue(m.rounded(places).toDecimal(places));
}

} // namespace qrt::client
