#pragma once

// Value comparison and ordering shared by sorting, locating and filtering
// of client data sets.

#include "DataPacket.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace qrt::client {

struct SortField {
    QString field;
    bool descending = false;
    bool caseInsensitive = true;

    friend bool operator==(const SortField&, const SortField&) = default;
};

// "A;B" with the descending fields "B" -> two sort fields.
QList<SortField> sortFieldsFromNames(
    const QString& fields, const QString& descendingFields = {}, bool caseInsensitive = true);
QString sortFieldNames(const QList<SortField>& sort);

// The number in a value of any numeric kind (integer, double, decimal,
// boolean); nullopt for anything else.
std::optional<double> numericValue(const QVariant& v);

// Orders two values: Empty and Null equal each other and lie below every
// value; numbers compare by value across kinds; dates and date-times by
// time; texts with or without letter case. Answers <0, 0 or >0.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive);

// A text folded for comparisons without letter case.
QString foldText(const QString& s);

} // namespace qrt::client
