#pragma once

// One convention for values over QVariant, used by the transport, the
// server, the client data sets and the packed records.
//
//   Empty    QVariant()                          (an unassigned variant)
//   Null     QVariant::fromValue(nullptr)        (a database null)
//   Missing  QVariant::fromValue(qrt::Missing{}) (an optional argument left out)
//   boolean  bool, 16-bit integer qint16, 32-bit integer qint32,
//   64-bit integer qint64, double, exact decimal qrt::Decimal,
//   date-time QDateTime (Qt::UTC spec, used as a naive local time with
//   milliseconds), date QDate, text QString, bytes QByteArray.
//
// Empty, Null and Missing all bind as SQL NULL but stay distinct on the wire.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace qrt {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// An optional argument the caller left out.
struct Missing {
    friend bool operator==(Missing, Missing) { return true; }
};

// An exact decimal: an integer count of units of 10^-scale.
// Covers the catalogue's BCD p.s fields (p <= 38) and the 4-place currency
// of the packed records.
class Decimal {
public:
    Decimal() = default;
    Decimal(Int128 units, int scale)
        : m_units(units)
        , m_scale(scale)
    {
    }

    // Parses "-123.4500" or "123,45"; nullopt for anything else.
    static std::optional<Decimal> fromString(QStringView text);
    static Decimal fromDouble(double value, int scale);

    Int128 units() const { return m_units; }
    int scale() const { return m_scale; }
    // The same value with another scale, rounded half away from zero.
    Decimal rescaled(int scale) const;
    double toDouble() const;
    // Plain text with a point and exactly scale() decimals: "-12.50".
    QString toString() const;

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    Int128 m_units = 0;
    int m_scale = 0;
};

enum class ValueKind {
    Empty,
    Null,
    Missing,
    Bool,
    Int16,
    Int32,
    Int64,
    Double,
    Decimal,
    DateTime,
    Date,
    Text,
    Bytes,
    Unsupported,
};

ValueKind valueKind(const QVariant& v);

inline QVariant emptyValue()
{
    return QVariant();
}
QVariant nullValue();
QVariant missingValue();
QVariant decimalValue(const Decimal& d);
// A date-time as the convention keeps it (UTC spec, naive wall time).
QVariant dateTimeValue(const QDate& date, const QTime& time);

inline bool isEmpty(const QVariant& v)
{
    return valueKind(v) == ValueKind::Empty;
}
inline bool isNull(const QVariant& v)
{
    return valueKind(v) == ValueKind::Null;
}
inline bool isMissing(const QVariant& v)
{
    return valueKind(v) == ValueKind::Missing;
}
// Empty, Null or Missing: what binds as SQL NULL.
bool isNullish(const QVariant& v);

// Strict equality of two values: same kind and same content (Empty != Null).
bool sameValue(const QVariant& a, const QVariant& b);

// Human-readable form for logs and error texts (never used for SQL).
QString debugText(const QVariant& v);

} // namespace qrt

Q_DECLARE_METATYPE(qrt::Missing)
Q_DECLARE_METATYPE(qrt::Decimal)
