#pragma once

// One look per kind of value across the client: sums and prices with a blank
// between thousands, a decimal comma and two decimals ("1 234,50"); amounts
// grouped alike with up to three decimals ("1 812,2", "0,236"); dates
// "dd.mm.yyyy", date-times "dd.mm.yyyy hh:nn"; flags a check mark. The grid's
// column kinds and every message with a figure take their format here.

#include "ClientDataSet.h"

#include <QDateTime>

namespace qrt::client {

enum class ValueLook {
    Auto, // by the field's type: a float or decimal is a sum, a date-time a date-time
    Text,
    Sum, // money, prices and unit costs
    Quantity,
    Integer,
    Date,
    DateTime,
    Flag, // non-zero is a check mark; never summed
};

inline constexpr const char* kSumFormat = "### ### ### ### ##0.00";
inline constexpr const char* kQuantityFormat = "### ### ### ### ##0.###";
inline constexpr const char* kDateFormat = "dd.mm.yyyy";
inline constexpr const char* kDateTimeFormat = "dd.mm.yyyy hh:nn";
inline constexpr const char* kFlagMark = "✓";

// The look a field of the type takes when nothing else is said.
ValueLook LookOfType(FieldType type);
// The display format of a look (Auto resolved by the type); empty for texts,
// integers and flags, and for a date-time field of no look of its own (the
// default form: "dd.mm.yyyy hh:nn", a midnight time left out).
QString LookFormat(ValueLook look, FieldType type);
// A value shown in its look.
QString FormatLook(const QVariant& value, ValueLook look, FieldType type = FieldType::Float);

QString FormatSum(double value);
QString FormatSum(const QVariant& value); // empty for Null
QString FormatQuantity(double value);
QString FormatDate(const QDate& value);
QString FormatDateTime(const QDateTime& value);

} // namespace qrt::client
