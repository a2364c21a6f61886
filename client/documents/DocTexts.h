#pragma once

// Texts the documents compose for their print markers: a header field as
// text, a date with the month in the genitive, and a sum in digits with the
// names of the currency and of its hundredths.

#include "ExcelTemplate.h"

#include <QString>
#include <QVariant>

namespace qrt::client {

// The header's value of the field (any letter case); Null when it has none.
QVariant DocHeaderValue(const TemplateData& data, const QString& field);
// The value as text: empty for Null, decimals in plain digits.
QString DocHeaderText(const TemplateData& data, const QString& field);
// "07 Мая 2026 г."; empty without a date.
QString DocHeaderDate(const TemplateData& data, const QString& field);

// The sum rounded to whole hundredths first (half to even), then the whole
// units, a blank, the currency's name, ". ", the hundredths in two digits, a
// blank and the hundredths' name: "5678 руб. 50 коп"; one "-" before a
// negative sum; extraBlank puts one more blank before the hundredths. An
// empty value counts as 0.
QString DocMoneyText(const QVariant& sum, const QString& curName, const QString& curPartName, bool extraBlank = false);

} // namespace qrt::client
