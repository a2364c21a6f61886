/*
 * Turns one column value of a libpq result into a QVariant by its type oid: pgValue reads the text
 * format, pgBinaryValue the binary one. Both switch on the oid and pass the harder types to
 * helpers that work from their arguments alone. binaryReadable and the two binaryResultReadable
 * overloads tell whether the binary route gives the same value as the text route, so a type added
 * to either switch has to be weighed against that list too.
 */
#include "PgValue.h"

#include "QrtValue.h"

#include <QtEndian>

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace qrt::server {

using namespace pgoid;

namespace {

// Digits of a fixed-width field; -1 when any is not a digit.
int fixedDigits(const char* p, int n)
{
    // Stops at the first non-digit: "07" gives 7, "0x" gives -1. The caller must make sure that n
    // characters exist at p.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

template <typename T> T parseInteger(const char* text, int length)
{
    // from_chars leaves v untouched when there is no number or it does not fit T, so such text
    // reads as 0.
    T v = 0;
    std::from_chars(text, text + length, v);
    return v;
}

// A float8 or numeric text, with the database's spellings of NaN and the infinities.
double pgDouble(const char* text, int length)
{
    const QByteArray t = QByteArray::fromRawData(text, length);
    if (t == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (t == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return t.toDouble();
}

// "2024-01-02" at the start of the text.
QDate isoDate(const char* t, int length)
{
    // The length is tested first, so t[4] and t[7] lie inside the text. A year of five digits puts
    // a digit at t[4] and gives an invalid date, for which pgValue keeps the text.
    if (length < 10 || t[4] != '-' || t[7] != '-')
        return {};
    return QDate(fixedDigits(t, 4), fixedDigits(t + 5, 2), fixedDigits(t + 8, 2));
}

// "2024-01-02 03:04:05[.ffffff][+zz[:zz]]": the zone is dropped, values are
// naive wall times with milliseconds.
QDateTime isoTimestamp(const char* t, int length)
{
    const QDate date = isoDate(t, length);
    if (!date.isValid() || length < 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return {};
    const int h = fixedDigits(t + 11, 2), m = fixedDigits(t + 14, 2), sec = fixedDigits(t + 17, 2);
    int ms = 0;
    // Each digit is worth a tenth of the one before: ".5" gives 500, ".123456" gives 100 + 20 + 3
    // = 123. Further digits are cut, not rounded, as pgTimestampMsecs does for the binary format.
    if (length > 20 && t[19] == '.') {
        int scale = 100;
        for (int i = 20; i < length && i < 23 && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10)
            ms += (t[i] - '0') * scale;
    }
    const QTime time(h, m, sec, ms);
    if (!time.isValid())
        return {};
    // UTC serves as a label without daylight-saving gaps; binaryTimestamp uses the same one, so
    // that both formats give equal values.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QVariant pgValue(unsigned typeOid, const char* text, int length)
{
    switch (typeOid) {
    case kBool:
        return QVariant(length > 0 && text[0] == 't');
    case kInt2:
        return QVariant::fromValue(parseInteger<qint16>(text, length));
    case kInt4:
        return QVariant::fromValue(parseInteger<qint32>(text, length));
    // An oid is unsigned with 32 bits, so it is widened to qint64, where 4294967295 stays
    // positive.
    case kInt8:
    case kOid:
        return QVariant::fromValue(parseInteger<qint64>(text, length));
    case kFloat4:
    case kFloat8:
        return QVariant(pgDouble(text, length));
    case kNumeric: {
        if (auto d = Decimal::fromString(QString::fromLatin1(text, length)))
            return decimalValue(*d);
        return QVariant(pgDouble(text, length)); // NaN and infinities
    }
    case kDate: {
        // isoDate looks at the first ten characters alone, so longer text such as "0044-03-15 BC"
        // must be kept from it or the era would be lost.
        const QDate d = length == 10 ? isoDate(text, length) : QDate();
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(text, length));
    }
    case kTimestamp:
    case kTimestampTz: {
        const QDateTime dt = isoTimestamp(text, length);
        return dt.isValid() ? QVariant(dt) : QVariant(QString::fromLatin1(text, length));
    }
    case kBytea: {
        const QByteArray raw(text, length);
        if (raw.startsWith("\\x"))
            return QVariant(QByteArray::fromHex(raw.mid(2)));
        return QVariant(raw);
    }
    case kVoid:
        return nullValue();
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

namespace {

constexpr qint64 kJulian2000 = 2451545; // 2000-01-01
constexpr qint64 kMsecs2000 = 946684800000LL; // 2000-01-01 since 1970-01-01

template <typename T> T bigEndian(const char* p)
{
    return qFromBigEndian<T>(p);
}

// Base-10000 digits of a binary numeric as the text numeric_out writes.
QByteArray numericText(const char* p, int length)
{
    // The header is four 16-bit fields: group count, weight (the power of 10000 of the first
    // group), sign and dscale (decimals shown). Groups 12 and 5000 with weight 0 and dscale 2 give
    // "12.50".
    const int n = bigEndian<qint16>(p), weight = bigEndian<qint16>(p + 2);
    const quint16 sign = bigEndian<quint16>(p + 4);
    const int dscale = bigEndian<quint16>(p + 6);
    if (sign == 0xC000)
        return "NaN";
    if (sign == 0xD000)
        return "Infinity";
    if (sign == 0xF000)
        return "-Infinity";
    // Groups outside the stored ones read as 0, because the sender strips zero groups at either
    // end.
    auto digit
        = [&](int i) { return i >= 0 && i < n && 8 + 2 * i + 1 < length ? bigEndian<qint16>(p + 8 + 2 * i) : 0; };
    QByteArray out;
    if (sign == 0x4000)
        out += '-';
    if (weight < 0)
        out += '0';
    for (int i = 0; i <= weight; ++i) {
        const QByteArray group = QByteArray::number(digit(i));
        out += i == 0 ? group : group.rightJustified(4, '0');
    }
    if (dscale > 0) {
        QByteArray frac;
        // With weight -2 the loop starts at -1, which yields the "0000" that belongs between the
        // point and the first stored group.
        for (int i = weight + 1; frac.size() < dscale; ++i)
            frac += QByteArray::number(digit(i)).rightJustified(4, '0');
        out += '.' + frac.left(dscale);
    }
    return out;
}

QVariant binaryNumeric(const char* p, int length)
{
    if (length < 8)
        return nullValue();
    const int n = bigEndian<qint16>(p), weight = bigEndian<qint16>(p + 2);
    const quint16 sign = bigEndian<quint16>(p + 4);
    const int dscale = bigEndian<quint16>(p + 6);
    // Within 36 digits the units fit Int128 exactly; larger values, NaN and
    // infinities go through their text like the text format.
    if ((sign != 0 && sign != 0x4000) || n < 0 || length < 8 + 2 * n || 4 * (weight + 1) + dscale > 36) {
        const QByteArray text = numericText(p, length);
        return pgValue(kNumeric, text.constData(), int(text.size()));
    }
    static constexpr auto pow10 = [] {
        std::array<Int128, 37> t{};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    Int128 units = 0;
    for (int i = 0; i < n; ++i) {
        // exp is the power of ten of this group in units of the last decimal. For 12345.6 (groups
        // 1, 2345, 6000, weight 1, dscale 1) it is 5, 1 and -3: 100000 + 23450 + 6 = 123456 units.
        // At -4 or less the whole group lies below the last decimal. The bound above keeps exp at
        // 32 or less, inside the table.
        const int exp = 4 * (weight - i) + dscale;
        const Int128 d = bigEndian<qint16>(p + 8 + 2 * i);
        if (exp >= 0)
            units += d * pow10[size_t(exp)];
        else if (exp > -4)
            units += d / pow10[size_t(-exp)];
    }
    return decimalValue(Decimal(sign == 0x4000 ? -units : units, dscale));
}

// Outside 0001..9999 the text format does not give a date: the text then.
QVariant binaryDate(qint32 days)
{
    // The two extreme values are the infinities and must be caught before they are taken for day
    // counts. Day 0 is 2000-01-01, day 1 is Julian day 2451546.
    if (days == std::numeric_limits<qint32>::max())
        return QVariant(QStringLiteral("infinity"));
    if (days == std::numeric_limits<qint32>::min())
        return QVariant(QStringLiteral("-infinity"));
    const QDate d = QDate::fromJulianDay(kJulian2000 + days);
    if (d.year() < 1 || d.year() > 9999)
        return QVariant(d.toString(Qt::ISODate));
    return QVariant(d);
}

QVariant binaryTimestamp(qint64 micros)
{
    if (micros == std::numeric_limits<qint64>::max())
        return QVariant(QStringLiteral("infinity"));
    if (micros == std::numeric_limits<qint64>::min())
        return QVariant(QStringLiteral("-infinity"));
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(pgTimestampMsecs(micros), Qt::UTC);
    if (dt.date().year() < 1 || dt.date().year() > 9999)
        return QVariant(dt.toString(Qt::ISODateWithMs));
    return QVariant(dt);
}

} // namespace

double pgBinaryFloat8(const char* data)
{
    // Reads eight bytes without a length to check, so the caller checks it, as pgBinaryValue does.
    const quint64 bits = qFromBigEndian<quint64>(data);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

qint64 pgTimestampMsecs(qint64 micros)
{
    // Rounds towards minus infinity: -1 gives -1 ms, so 23:59:59.999999 on 1999-12-31 keeps its
    // .999, where a plain division would give midnight of 2000. Adding 1 before negating keeps the
    // smallest qint64 from overflowing.
    const qint64 ms = micros >= 0 ? micros / 1000 : -((-(micros + 1)) / 1000) - 1;
    return ms + kMsecs2000;
}

bool binaryReadable(unsigned typeOid)
{
    switch (typeOid) {
    case kBool:
    case kBytea:
    case kInt8:
    case kInt2:
    case kInt4:
    case kText:
    case kOid:
    case kFloat8:
    case kBpchar:
    case kVarchar:
    case kName:
    case kDate:
    case kTimestamp:
    case kNumeric:
        return true;
    default:
        return false;
    }
}

// A fixed-size type of the wrong length gives a null value instead of a read past the data. The
// text types have no case of their own, since their binary form is the same UTF-8 bytes the
// default decodes.
QVariant pgBinaryValue(unsigned typeOid, const char* p, int length)
{
    switch (typeOid) {
    case kBool:
        return QVariant(length > 0 && p[0] != 0);
    case kInt2:
        return length == 2 ? QVariant::fromValue(bigEndian<qint16>(p)) : nullValue();
    case kInt4:
        return length == 4 ? QVariant::fromValue(bigEndian<qint32>(p)) : nullValue();
    case kInt8:
        return length == 8 ? QVariant::fromValue(bigEndian<qint64>(p)) : nullValue();
    case kOid:
        return length == 4 ? QVariant::fromValue(qint64(bigEndian<quint32>(p))) : nullValue();
    case kFloat8:
        return length == 8 ? QVariant(pgBinaryFloat8(p)) : nullValue();
    case kNumeric:
        return binaryNumeric(p, length);
    case kDate:
        return length == 4 ? binaryDate(bigEndian<qint32>(p)) : nullValue();
    case kTimestamp:
        return length == 8 ? binaryTimestamp(bigEndian<qint64>(p)) : nullValue();
    case kBytea:
        return QVariant(QByteArray(p, length));
    default:
        return QVariant(QString::fromUtf8(p, length));
    }
}

bool binaryResultReadable(const QList<unsigned>& columnTypes)
{
    // libpq takes one result format for the whole statement, so a single unreadable column sends
    // all of them to text; so does an empty list.
    if (columnTypes.isEmpty())
        return false;
    for (unsigned oid : columnTypes)
        if (!binaryReadable(oid))
            return false;
    return true;
}

bool binaryResultReadable(const PGresult* res)
{
    // Looks at the result that really came. Columns in text format pass whatever their type, and a
    // result without columns passes too, unlike an empty list of types above.
    for (int c = 0, n = PQnfields(res); c < n; ++c)
        if (PQfformat(res, c) == 1 && !binaryReadable(PQftype(res, c)))
            return false;
    return true;
}

} // namespace qrt::server
