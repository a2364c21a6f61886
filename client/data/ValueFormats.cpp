/*
 * Turns values into display text in two steps: a look is settled first, taken from the field type
 * when it is Auto, and the look then gives the format string handed to the common formatting
 * functions. FormatLook is the general route; the other Format functions go straight to one fixed
 * format.
 */
#include "ValueFormats.h"

#include "QrtValue.h"

namespace qrt::client {

ValueLook LookOfType(FieldType type)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Bcd:
        return ValueLook::Sum;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return ValueLook::Integer;
    case FieldType::Date:
        return ValueLook::Date;
    case FieldType::DateTime:
        return ValueLook::DateTime;
    case FieldType::Boolean:
        return ValueLook::Flag;
    default:
        return ValueLook::Text;
    }
}

QString LookFormat(ValueLook look, FieldType type)
{
    // A date-time field of no look of its own takes the default form, which
    // drops a midnight time (a date kept in a date-time field).
    if (look == ValueLook::Auto && type == FieldType::DateTime)
        return {};
    switch (look == ValueLook::Auto ? LookOfType(type) : look) {
    case ValueLook::Sum:
        return QString::fromLatin1(kSumFormat);
    case ValueLook::Quantity:
        return QString::fromLatin1(kQuantityFormat);
    case ValueLook::Date:
        return QString::fromLatin1(kDateFormat);
    case ValueLook::DateTime:
        return QString::fromLatin1(kDateTimeFormat);
    default:
        return {};
    }
}

QString FormatLook(const QVariant& value, ValueLook look, FieldType type)
{
    if (isNullish(value))
        return {};
    const ValueLook resolved = look == ValueLook::Auto ? LookOfType(type) : look;
    // Flags and integers are finished here because LookFormat has no format for them. A flag of 0
    // gives an empty text, one of 5 the check mark.
    if (resolved == ValueLook::Flag)
        return valueAsInteger(value) != 0 ? QString::fromUtf8(kFlagMark) : QString();
    // A text value in an integer column is not forced into a number and goes on to formatValue.
    if (resolved == ValueLook::Integer && valueKind(value) != ValueKind::Text)
        return QString::number(valueAsInteger(value));
    // The look is passed as it was given, not as resolved: an Auto date-time field would otherwise
    // get the full format and show 00:00 for a plain date.
    return formatValue(value, type, LookFormat(look, type));
}

QString FormatSum(double value)
{
    return formatNumber(QString::fromLatin1(kSumFormat), value);
}

QString FormatSum(const QVariant& value)
{
    return isNullish(value) ? QString() : FormatSum(valueAsFloat(value));
}

QString FormatQuantity(double value)
{
    return formatNumber(QString::fromLatin1(kQuantityFormat), value);
}

QString FormatDate(const QDate& value)
{
    // An invalid date gives an empty text.
    return value.isValid() ? formatDateTime(QString::fromLatin1(kDateFormat), value.startOfDay()) : QString();
}

QString FormatDateTime(const QDateTime& value)
{
    return formatDateTime(QString::fromLatin1(kDateTimeFormat), value);
}

} // namespace qrt::client
