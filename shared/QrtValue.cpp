/*
 * Sorts QVariant contents into kinds and implements the exact decimal as a 128-bit unit count with
 * a scale. Text and doubles enter through fromString() and fromDouble(), and both rescaled() and
 * the comparisons work on the integer units, so binary fractions play no part once a value is a
 * Decimal. valueKind() is the one place where a QVariant's type is read; isNullish(), sameValue()
 * and debugText() build on its answer.
 */
#include "QrtValue.h"

#include <QLocale>

#include <cmath>
#include <iterator>
#include <limits>

namespace qrt {

namespace {

// Each entry is at most 10^15, below 2^53, so it also converts to double exactly, which
// fromDouble() relies on.
constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000,
    100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr int kSmallPowers = int(std::size(kPow10));

Int128 pow10(int n)
{
    // Larger powers are multiplied out. The result must fit in 128 signed bits, so n may be at
    // most 38.
    if (n >= 0 && n < kSmallPowers)
        return kPow10[n];
    Int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Where a double scaled to integer units may round otherwise than its
// shortest text: within this distance of a half.
bool nearHalf(double scaled)
{
    const double frac = std::abs(scaled - std::trunc(scaled));
    // The absolute floor covers small values, the relative part grows with the size of the double.
    // From 5e13 upwards the relative part reaches 0.5, so every such value counts as near a half
    // and takes the text route.
    return std::abs(frac - 0.5) <= std::max(1e-9, std::abs(scaled) * 1e-14);
}

QString int128ToString(Int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool neg = v < 0;
    // The lowest Int128 has no positive counterpart, so the value is moved one towards zero before
    // negation and the one is added back in unsigned arithmetic.
    UInt128 u = neg ? static_cast<UInt128>(-(v + 1)) + 1 : static_cast<UInt128>(v);
    QString digits;
    while (u > 0) {
        digits.prepend(QChar(u'0' + int(u % 10)));
        u /= 10;
    }
    if (neg)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

// Lets QVariant::toDouble() and toString() read decimals like other numbers.
const bool g_convertersRegistered = [] {
    // Runs during static initialization, because the lambda initializes a namespace-scope
    // constant.
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    return true;
}();

} // namespace

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    // The limit is tested before a digit is added: units of at most 10^36 grow to at most 10^37 +
    // 9, which still fits in Int128. Leading zeros leave units at 0 and so use up none of this
    // range.
    static const Int128 kMaxUnits = pow10(36);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool neg = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        neg = text[0] == u'-';
        ++i;
    }
    Int128 units = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Point and comma are both decimal separators and only one may occur, so grouped text such
        // as "1,234.50" is refused rather than misread.
        if (c == u'.' || c == u',') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (units > kMaxUnits)
                return std::nullopt;
            units = units * 10 + (c.unicode() - u'0');
            seenDigit = true;
            if (seenPoint)
                ++scale;
        } else {
            return std::nullopt;
        }
    }
    // Refuses a lone sign or separator, while ".5" and "5." both pass.
    if (!seenDigit)
        return std::nullopt;
    return Decimal(neg ? -units : units, scale);
}

// Rounds as the shortest text that reads back as the same double, so 1.005
// rounds to 1.01 as the user typed it, not as the binary value lies. The
// scaled double differs from that text's value by a few units in its last
// place: it rounds alike unless it lies next to a half, and only then is
// the text made.
Decimal Decimal::fromDouble(double value, int scale)
{
    if (std::isfinite(value) && scale >= 0 && scale < kSmallPowers) {
        const double scaled = value * double(kPow10[scale]);
        // For 1.005 at scale 2 the product is about 100.49999999999999, which llround() would take
        // down to 100. It lies next to a half, so the text "1.005" is parsed to 1005 units at
        // scale 3 and rescaled to 101 units, that is 1.01.
        if (std::abs(scaled) < 1e15 && !nearHalf(scaled))
            return Decimal(Int128(std::llround(scaled)), scale);
    }
    if (std::isfinite(value)) {
        const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        if (const auto d = fromString(text))
            return d->rescaled(scale);
    }
    // NaN and the infinities have no decimal form and become zero at the requested scale.
    return Decimal(0, scale);
}

Decimal Decimal::rescaled(int scale) const
{
    if (scale == m_scale)
        return *this;
    // Raising the scale only multiplies and loses nothing, but the product must still fit in
    // Int128.
    if (scale > m_scale)
        return Decimal(m_units * pow10(scale - m_scale), scale);
    const int drop = m_scale - scale;
    // Most values fit in 64 bits, whose division is several times faster.
    if (drop < kSmallPowers && m_units >= std::numeric_limits<qint64>::min()
        && m_units <= std::numeric_limits<qint64>::max()) {
        const qint64 units = qint64(m_units);
        const qint64 div = kPow10[drop];
        qint64 q = units / div;
        const qint64 r = units % div;
        // Division truncates towards zero and the remainder keeps the sign of the dividend, so its
        // magnitude decides and the sign of units gives the direction. -1.25 at scale 1: -125 / 10
        // gives q = -12 and r = -5; 2 * 5 >= 10 moves q to -13, so -1.3. The doubled remainder
        // stays below 2 * 10^15 and cannot overflow.
        if (2 * (r < 0 ? -r : r) >= div)
            q += units < 0 ? -1 : 1;
        return Decimal(q, scale);
    }
    const Int128 div = pow10(drop);
    Int128 q = m_units / div;
    const Int128 r = m_units % div;
    if (2 * (r < 0 ? -r : r) >= div)
        q += m_units < 0 ? -1 : 1;
    return Decimal(q, scale);
}

double Decimal::toDouble() const
{
    return static_cast<double>(m_units) / std::pow(10.0, m_scale);
}

QString Decimal::toString() const
{
    const bool neg = m_units < 0;
    QString digits = int128ToString(neg ? -m_units : m_units);
    if (m_scale > 0) {
        // Pads so that at least one digit stands before the point: 5 units at scale 2 become "005"
        // and then "0.05".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

bool operator==(const Decimal& a, const Decimal& b)
{
    // Goes through the ordering so that 1.5 and 1.50 are equal although their units and scales
    // differ.
    return (a <=> b) == std::strong_ordering::equal;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    // The larger scale is the common one, so neither side is rounded and the comparison stays
    // exact.
    const int scale = std::max(a.m_scale, b.m_scale);
    const Int128 x = a.rescaled(scale).m_units;
    const Int128 y = b.rescaled(scale).m_units;
    if (x < y)
        return std::strong_ordering::less;
    if (x > y)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

ValueKind valueKind(const QVariant& v)
{
    // Must come first: an invalid variant is Empty, whereas a database null is a valid variant
    // holding nullptr.
    if (!v.isValid())
        return ValueKind::Empty;
    const QMetaType t = v.metaType();
    switch (t.id()) {
    case QMetaType::Nullptr:
        return ValueKind::Null;
    case QMetaType::Bool:
        return ValueKind::Bool;
    case QMetaType::Short:
        return ValueKind::Int16;
    case QMetaType::Int:
        return ValueKind::Int32;
    case QMetaType::LongLong:
        return ValueKind::Int64;
    case QMetaType::Double:
        return ValueKind::Double;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QString:
        return ValueKind::Text;
    case QMetaType::QByteArray:
        return ValueKind::Bytes;
    default:
        break;
    }
    // The ids of these two types are assigned at run time and cannot be case labels, so they are
    // compared as meta types.
    if (t == QMetaType::fromType<Missing>())
        return ValueKind::Missing;
    if (t == QMetaType::fromType<Decimal>())
        return ValueKind::Decimal;
    return ValueKind::Unsupported;
}

QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

QVariant missingValue()
{
    return QVariant::fromValue(Missing{});
}

QVariant decimalValue(const Decimal& d)
{
    return QVariant::fromValue(d);
}

QVariant dateTimeValue(const QDate& date, const QTime& time)
{
    // The UTC spec keeps the wall time unchanged: no daylight saving gap can shift or invalidate
    // it.
    return QDateTime(date, time, Qt::UTC);
}

bool isNullish(const QVariant& v)
{
    const ValueKind k = valueKind(v);
    return k == ValueKind::Empty || k == ValueKind::Null || k == ValueKind::Missing;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const ValueKind ka = valueKind(a);
    // Kinds are compared before contents because QVariant's own comparison converts between
    // numeric types. A 32-bit 5 and a 64-bit 5 are therefore different here.
    if (ka != valueKind(b))
        return false;
    switch (ka) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return true;
    case ValueKind::Decimal:
        // Compares by value, so a difference in scale alone does not make two decimals different.
        return a.value<Decimal>() == b.value<Decimal>();
    case ValueKind::DateTime:
        return a.toDateTime() == b.toDateTime();
    default:
        return a == b;
    }
}

QString debugText(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Empty:
        return QStringLiteral("<empty>");
    case ValueKind::Null:
        return QStringLiteral("<null>");
    case ValueKind::Missing:
        return QStringLiteral("<missing>");
    case ValueKind::Decimal:
        return v.value<Decimal>().toString();
    case ValueKind::DateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    case ValueKind::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ValueKind::Bytes:
        // Shows only the length, so binary content does not end up in the text.
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

} // namespace qrt
