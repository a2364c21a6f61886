/*
 * Builds the lines that tell the user what changed in a record and asks for a confirmation. Two
 * values are first reduced to plain text, and a line is added only when the trimmed texts differ;
 * the number format touches just the text shown. LogFieldChange takes the pair from a data set,
 * and the collected list is then passed to ConfirmChanges.
 */
#include "ChangeLog.h"

#include "ClientDataSet.h"
#include "DialogService.h"

namespace qrt::client {

namespace {

// The plain text of a value, as compared by AddChangeLine.
QString plainText(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
    case ValueKind::Unsupported:
    // Bytes reduce to an empty text, so a change from one byte value to another adds no line.
    case ValueKind::Bytes:
        return {};
    case ValueKind::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return QString::number(v.toLongLong());
    case ValueKind::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case ValueKind::Decimal:
        // Comparing through 15 significant digits makes 1.50 and 1.5 the same text, so a mere
        // difference of scale is not reported.
        return QString::number(v.value<Decimal>().toDouble(), 'g', 15);
    case ValueKind::Date:
    case ValueKind::DateTime:
        return formatValue(v, FieldType::DateTime);
    case ValueKind::Text:
        return v.toString();
    }
    return {};
}

} // namespace

QString ValueToLogText(const QVariant& value, bool quote, const QString& numberFormat)
{
    const QString q = quote ? QStringLiteral("\"") : QString();
    const QString text = plainText(value).trimmed();
    // Tested on the trimmed text, so a value of spaces reads like Null.
    if (text.isEmpty())
        return q + QStringLiteral("не задано") + q;
    switch (valueKind(value)) {
    case ValueKind::Bool:
        return q + (value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет")) + q;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        if (numberFormat.isEmpty())
            return text;
        return formatNumber(numberFormat, Decimal(value.toLongLong(), 0));
    case ValueKind::Double:
        return numberFormat.isEmpty() ? text : formatNumber(numberFormat, value.toDouble());
    case ValueKind::Decimal:
        return numberFormat.isEmpty() ? text : formatNumber(numberFormat, value.value<Decimal>());
    default:
        return q + text + q;
    }
}

void AddChangeLine(const QVariant& oldValue, const QVariant& newValue, const QString& caption, QStringList& list,
    bool detailed, const QString& numberFormat)
{
    // The comparison ignores the number format. A change from 1.001 to 1.002 is therefore
    // reported, although "0.##" shows 1 on both sides. Null against an empty text counts as no
    // change.
    if (plainText(oldValue).trimmed() == plainText(newValue).trimmed())
        return;
    QString line = QStringLiteral("изменено ") + caption;
    if (detailed)
        line += QStringLiteral(": ") + ValueToLogText(oldValue, true, numberFormat) + QStringLiteral(" -> ")
            + ValueToLogText(newValue, true, numberFormat);
    list.append(line);
}

void LogFieldChange(const ClientDataSet& dataSet, const QString& fieldName, const QString& caption, QStringList& list,
    bool detailed, const QString& numberFormat)
{
    if (!dataSet.isActive() || !dataSet.hasField(fieldName))
        return;
    // An edit in progress counts even before it is posted; otherwise the data set must hold logged
    // changes.
    const bool editing = dataSet.state() == DataSetState::Edit || dataSet.state() == DataSetState::Insert;
    if (!editing && !dataSet.hasChanges())
        return;
    AddChangeLine(dataSet.oldValue(fieldName), dataSet.value(fieldName), caption, list, detailed, numberFormat);
}

bool ConfirmChanges(const QStringList& lines, QWidget* parent)
{
    if (lines.isEmpty())
        return true;
    return DialogService::confirm(QStringLiteral("Подтвердите изменения"),
        QStringLiteral("Были изменены следующие данные:\n") + lines.join(QLatin1Char('\n')), true,
        QMessageBox::Question, parent);
}

} // namespace qrt::client
