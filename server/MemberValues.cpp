/*
 * Turns loosely typed values into the forms that calls, arguments and results need, choosing by
 * valueKind rather than by the QVariant's own type. The numeric readers come in two strengths:
 * toInt32 rounds and falls back, while exactInteger gives nothing when a fraction or the range
 * would be lost. readAs and asResult build on the lenient readers, and failValue and resetValue
 * translate table rules into concrete values.
 */
#include "MemberValues.h"

#include "QrtValue.h"

#include <cmath>

namespace qrt::server {

qint32 toInt32(const QVariant& v, qint32 fallback)
{
    switch (valueKind(v)) {
    case ValueKind::Bool:
        return v.toBool() ? 1 : 0;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return qint32(v.toLongLong());
    case ValueKind::Double:
        // Rounds to the nearest whole number, so 2.5 gives 3; exactInteger refuses the same value.
        return qint32(qRound64(v.toDouble()));
    case ValueKind::Decimal:
        return qint32(qRound64(v.value<Decimal>().toDouble()));
    case ValueKind::Text: {
        bool ok = false;
        // The whole trimmed text must be an integer: " 42 " gives 42, but "12.5" gives the
        // fallback.
        const qint32 i = v.toString().trimmed().toInt(&ok);
        return ok ? i : fallback;
    }
    default:
        return fallback;
    }
}

std::optional<qint64> exactInteger(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Bool:
        return v.toBool() ? 1 : 0;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return v.toLongLong();
    case ValueKind::Double: {
        const double d = v.toDouble();
        // The range is tested before the cast because converting a double outside qint64 is
        // undefined; 9.2e18 lies just below 2^63. NaN and infinities are refused first.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    case ValueKind::Decimal: {
        const Decimal d = v.value<Decimal>();
        const Decimal whole = d.rescaled(0);
        // Going to scale 0 and back exposes a lost fraction: 5.00 returns as 5.00 and passes,
        // while 12.50 cannot return from a whole number and is refused.
        if (whole.rescaled(d.scale()) != d || whole.units() > Int128(INT64_MAX) || whole.units() < Int128(INT64_MIN))
            return std::nullopt;
        return qint64(whole.units());
    }
    case ValueKind::Text: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

double toDouble(const QVariant& v)
{
    if (valueKind(v) == ValueKind::Decimal)
        return v.value<Decimal>().toDouble();
    // Text that is not a number also reads as 0 here, as QVariant reports no failure.
    return isNullish(v) ? 0.0 : v.toDouble();
}

QVariant failValue(FailValue f)
{
    switch (f) {
    case FailValue::MinusOne:
        return QVariant::fromValue(qint32(-1));
    case FailValue::Zero:
        return QVariant::fromValue(qint32(0));
    case FailValue::Null:
        return nullValue();
    case FailValue::EmptyText:
        return QVariant(QString());
    case FailValue::False:
        return QVariant(false);
    case FailValue::None:
    case FailValue::AsSet:
        break;
    }
    return QVariant();
}

QVariant resetValue(Reset r, const QVariant& kept)
{
    switch (r) {
    case Reset::Keep:
        return kept;
    case Reset::Null:
        return nullValue();
    case Reset::Empty:
        return QVariant();
    case Reset::EmptyText:
        return QVariant(QString());
    case Reset::Zero:
        return QVariant::fromValue(qint32(0));
    case Reset::MinusOne:
        return QVariant::fromValue(qint32(-1));
    case Reset::False:
        return QVariant(false);
    }
    return kept;
}

QVariant readAs(const QVariant& v, As as)
{
    switch (as) {
    case As::Variant:
    case As::Date:
        return v;
    case As::Text:
        return QVariant(isNullish(v) ? QString() : v.toString());
    case As::Int:
        return QVariant::fromValue(toInt32(v, 0));
    case As::Double:
        return QVariant(toDouble(v));
    case As::Bool:
        // Text follows QVariant's rule, where anything but empty, "0" or "false" is true.
        return QVariant(!isNullish(v) && v.toBool());
    }
    return v;
}

QVariant asResult(const MemberDecl& decl, const QVariant& v)
{
    switch (decl.result) {
    case ResultType::Integer:
        // Separates no value from an unreadable one: Null answers 0, the text "abc" answers -1.
        return QVariant::fromValue(toInt32(v, isNullish(v) ? 0 : -1));
    case ResultType::Boolean:
        // Text counts only as a number here: "2" is true, while "abc" reads as 0 and so is false.
        return QVariant(valueKind(v) == ValueKind::Bool ? v.toBool() : toInt32(v, 0) != 0);
    case ResultType::Variant:
        return v;
    case ResultType::None:
        return QVariant();
    }
    return v;
}

} // namespace qrt::server
