#pragma once

// Helpers for the detail lists of records and operations: applying them with
// the master id, turning loaded rows into new rows for a copy, checking an
// operation header, reopening on the same record and setting parameters.

#include <QString>
#include <QVariant>

namespace qrt::client {

class ClientDataSet;

// Posts a pending edit, stamps the master id into the key field of every row
// (when a key field is given) and applies the changes with no failed row
// allowed. True when there was nothing to apply (and force is off) or no row
// failed; every failure gives false, with the first message in errorText.
bool ApplyDetailCDS(ClientDataSet& dataSet, const QString& keyField, const QVariant& masterId, bool force = false,
    QString* errorText = nullptr);

// Rewrites every row as a new row: reopens the data set with "@" + paramName
// set to -888, deletes what it then holds and appends the copies, leaving out
// read-only fields and the key field.
void ReappendCDSRows(ClientDataSet& dataSet, const QString& paramName, const QString& keyField);

// Turn the detail rows of an operation into new rows for a copied operation.
void DuplicateExtDataRows(ClientDataSet& dataSet);
void DuplicateOperWareRows(ClientDataSet& dataSet);
void DuplicateBJRows(ClientDataSet& dataSet);

// Whether the operation header at the cursor is complete enough for a visa.
bool IsOperDataComplete(const ClientDataSet& dataSet);

// Closes and opens the data set and returns to the record with the id (0 or
// less: the current record's) in the key field, else to the same record
// number or the last record.
void RefreshCDSKeepPos(ClientDataSet& dataSet, const QString& keyField, int id = 0);

// Sets the provider parameter when the data set has one of that name.
void SetDSParamIfExists(ClientDataSet& dataSet, const QString& paramName, const QVariant& value);

} // namespace qrt::client
