#pragma once

// Helpers for the detail lists of records: applying them with the master id,
// reappending loaded rows as new rows, reopening on the same record, setting
// parameters, and scope guards for a data set's controls and its closing.

#include <QString>
#include <QVariant>

namespace qrt::client {

class ClientDataSet;
struct FieldInfo;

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

// Closes and opens the data set and returns to the record with the id (0 or
// less: the current record's) in the key field, else to the same record
// number or the last record.
void RefreshCDSKeepPos(ClientDataSet& dataSet, const QString& keyField, int id = 0);

// Sets the provider parameter when the data set has one of that name.
void SetDSParamIfExists(ClientDataSet& dataSet, const QString& paramName, const QVariant& value);

// A data field the data set lets the user set (not read-only, not an auto-increment).
bool isWritable(const FieldInfo& field);

// Holds back the data set's controls for a scope, whatever happens.
class ControlsOff {
public:
    explicit ControlsOff(ClientDataSet& ds);
    ~ControlsOff();
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    ClientDataSet& m_ds;
};

// Closes the data set when the scope ends, whatever happens.
struct CloseAfter {
    ClientDataSet* ds;
    ~CloseAfter();
};

} // namespace qrt::client
