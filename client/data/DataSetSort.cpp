/*
 * Turns semicolon-separated field names into sort fields and back, and gives values of mixed kinds
 * one common order. The comparison tries the most exact common form first and falls back step by
 * step: nulls, decimals, integers, doubles, times, bytes and at last text. The order of these
 * tests matters, because a later one would also accept some pairs of an earlier one but lose
 * precision.
 */
#include "DataSetSort.h"

namespace qrt::client {

// Names are trimmed, empty parts dropped, and descending names matched without letter case: "Name;
// Date" with "date" gives Name ascending and Date descending. A descending name that is not among
// the fields has no effect.
QList<SortField> sortFieldsFromNames(const QString& fields, const QString& descendingFields, bool caseInsensitive)
{
    const QStringList desc = descendingFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<SortField> out;
    for (const QString& raw : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        bool d = false;
        for (const QString& x : desc)
            d = d || x.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        out.append(SortField{name, d, caseInsensitive});
    }
    return out;
}

QString sortFieldNames(const QList<SortField>& sort)
{
    QStringList names;
    for (const auto& s : sort)
        names.append(s.field);
    return names.join(QLatin1Char(';'));
}

// Text is not parsed, so "12" gives nullopt. A 64-bit integer beyond 2^53 may be rounded in the
// double.
std::optional<double> numericValue(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return double(v.toLongLong());
    case ValueKind::Double:
        return v.toDouble();
    case ValueKind::Decimal:
        return v.value<Decimal>().toDouble();
    default:
        return std::nullopt;
    }
}

QString foldText(const QString& s)
{
    return s.toCaseFolded();
}

namespace {

bool isInteger(ValueKind k)
{
    return k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64;
}

template <class T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

qint64 timeKey(const QVariant& v, ValueKind k)
{
    if (k == ValueKind::Date)
        return v.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch();
    return v.toDateTime().toMSecsSinceEpoch();
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const ValueKind ka = valueKind(a);
    const ValueKind kb = valueKind(b);
    const bool na = isNullish(a);
    const bool nb = isNullish(b);
    // Settles nulls first, so the conversions below only see real values.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (ka == ValueKind::Decimal && kb == ValueKind::Decimal) {
        const auto c = a.value<Decimal>() <=> b.value<Decimal>();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Compared as 64-bit integers, since 9007199254740993 and 9007199254740992 would become equal
    // as doubles. A boolean counts as 0 or 1.
    if ((isInteger(ka) || ka == ValueKind::Bool) && (isInteger(kb) || kb == ValueKind::Bool))
        return threeWay(a.toLongLong(), b.toLongLong());
    // Reached by mixed numeric kinds, such as an integer with a decimal, and by doubles.
    const auto x = numericValue(a);
    const auto y = numericValue(b);
    if (x && y)
        return threeWay(*x, *y);
    const bool ta = ka == ValueKind::Date || ka == ValueKind::DateTime;
    const bool tb = kb == ValueKind::Date || kb == ValueKind::DateTime;
    if (ta && tb)
        return threeWay(timeKey(a, ka), timeKey(b, kb));
    if (ka == ValueKind::Bytes && kb == ValueKind::Bytes)
        return threeWay(a.toByteArray(), b.toByteArray());
    // Pairs without a common kind end up here too: the integer 10 against the text "9" compares as
    // "10" and "9", so 10 comes first.
    const QString sa = a.toString();
    const QString sb = b.toString();
    const int c = caseInsensitive ? sa.compare(sb, Qt::CaseInsensitive) : sa.compare(sb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace qrt::client
