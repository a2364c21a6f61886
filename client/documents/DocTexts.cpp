/*
 * Turns fields of a header record into printable text. The text and date functions both get their
 * value from DocHeaderValue, so an absent field behaves like a Null one and prints as an empty
 * string. DocMoneyText does not use the record and works on the sum passed in.
 */
#include "DocTexts.h"

#include "DocMoney.h"
#include "SharedHelpers.h"

#include <cstdlib>

namespace qrt::client {

QVariant DocHeaderValue(const TemplateData& data, const QString& field)
{
    // The first field with a matching name is used, and its value comes from the data's current
    // row.
    for (int i = 0; i < data.fieldCount(); ++i)
        if (data.field(i).name.compare(field, Qt::CaseInsensitive) == 0)
            return data.value(data.currentRow(), i);
    return nullValue();
}

QString DocHeaderText(const TemplateData& data, const QString& field)
{
    const QVariant v = DocHeaderValue(data, field);
    switch (valueKind(v)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return QString();
    case ValueKind::Decimal:
        return v.value<Decimal>().toString();
    default:
        return v.toString().trimmed();
    }
}

QString DocHeaderDate(const TemplateData& data, const QString& field)
{
    const QVariant v = DocHeaderValue(data, field);
    // The value itself must be a date; a text that merely looks like one gives an empty string.
    if (valueKind(v) != ValueKind::DateTime && valueKind(v) != ValueKind::Date)
        return QString();
    const QDateTime dt = valueKind(v) == ValueKind::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    return FormatDateGenitive(QStringLiteral("dd mmmm yyyy г."), dt);
}

QString DocMoneyText(const QVariant& sum, const QString& curName, const QString& curPartName, bool extraBlank)
{
    const DocMoney rounded = DocMoney::fromVariant(sum).value_or(DocMoney()).rounded(2);
    const std::int64_t hundredths = std::llabs(rounded.units()) / (DocMoney::kOne / 100);
    // The sign comes from the rounded sum, so -0.004 prints as zero without a minus. For -5678.5
    // there are 567850 hundredths, split into 5678 and 50.
    QString text = rounded.units() < 0 ? QStringLiteral("-") : QString();
    text += QString::number(hundredths / 100) + u' ' + curName + QStringLiteral(". ");
    if (extraBlank)
        text += u' ';
    return text + QString::number(hundredths % 100).rightJustified(2, u'0') + u' ' + curPartName;
}

} // namespace qrt::client
