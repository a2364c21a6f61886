#pragma once

// The operation export file (".ads") and its answer file (".adr"): columns,
// the column-title rows of the budget and distribution columns, and the
// columns the import reads.

#include "ExchangeFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace qrt::client {

inline const QString kOperFileKind = QStringLiteral("ads");
inline const QString kAnswerFileKind = QStringLiteral("adr");

// The 152 columns of an export list, in their order.
const QList<FieldDef>& OperFileFields();
// The fields of the 32 column-title rows: Dig1..Dig15, Str1..Str15,
// FormalDistribName, FuncDistribName.
QStringList OperFileTitleFields();
// The title of a title row: the grid title of the column followed by "@1"
// for a number column and "@2" otherwise; titles holds the business's
// titles of its visible extra parameters by field name ("Dig3" -> "Бюджет|Вес").
QString OperFileTitle(const QString& field, const QMap<QString, QString>& titles);
// The columns the import reads (a file of a remote system lacks ContrAgentName).
const QList<ExchangeColumn>& OperFileRequired();
// The two columns of an answer file.
QList<FieldDef> AnswerFileFields();

} // namespace qrt::client
