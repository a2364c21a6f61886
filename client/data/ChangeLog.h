#pragma once

// Lines that describe what the user changed in a record, and the question
// that asks to confirm them before a save.

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace qrt::client {

class ClientDataSet;

// The text of a value for a change line: "не задано" for Null, Empty and
// blank texts, "Да"/"Нет" for Booleans, numbers through the format without
// quotes, anything else trimmed; quoted with '"' when quote is set.
QString ValueToLogText(const QVariant& value, bool quote, const QString& numberFormat = QStringLiteral("0.##"));

// Adds "изменено <caption>: <old> -> <new>" (detailed) or "изменено <caption>"
// when the trimmed texts of the two values differ.
void AddChangeLine(const QVariant& oldValue, const QVariant& newValue, const QString& caption, QStringList& list,
    bool detailed, const QString& numberFormat = QStringLiteral("0.##"));

// AddChangeLine with the field's value before and after the changes not yet
// applied; nothing when the data set holds no such changes or no such field.
void LogFieldChange(const ClientDataSet& dataSet, const QString& fieldName, const QString& caption, QStringList& list,
    bool detailed, const QString& numberFormat = QStringLiteral("0.##"));

// Asks "Были изменены следующие данные:" with the lines; true when the list
// is empty or the user answered Yes.
bool ConfirmChanges(const QStringList& lines, QWidget* parent = nullptr);

} // namespace qrt::client
