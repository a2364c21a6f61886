/*
 * Prepares client data sets for applying, copying and reloading their rows. The functions drive
 * the data set's cursor, edit state and events themselves, and the scope guards give back the
 * controls or close the data set when a scope ends, on an exception as well. Loops that edit or
 * append rows run with the controls held back and the afterPost handler suspended, so rewriting
 * many rows does not set off that handler for each one.
 */
#include "DataSetHelpers.h"

#include "ClientDataSet.h"

#include <functional>
#include <optional>
#include <vector>

namespace qrt::client {

namespace {

} // namespace

bool ApplyDetailCDS(
    ClientDataSet& dataSet, const QString& keyField, const QVariant& masterId, bool force, QString* errorText)
{
    try {
        // Must come before hasChanges(), so that an edit still pending counts as a change. It also
        // runs before afterPost is suspended.
        dataSet.checkBrowseMode();
        if (!dataSet.hasChanges() && !force)
            return true;
        // The loop below walks the visible rows, and a filter would keep hidden ones from getting
        // the key. Filtering is not switched back on here.
        dataSet.setFiltered(false);
        {
            // The block ends before applyUpdates(), so the handler and the controls are back by
            // the time the changes go out.
            ScopedSuspend<ClientDataSet::Handler> afterPost(dataSet.events().afterPost);
            if (!keyField.isEmpty()) {
                const int key = dataSet.requireField(keyField);
                const qint64 id = valueAsInteger(masterId);
                ControlsOff off(dataSet);
                for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
                    dataSet.edit();
                    dataSet.setValue(key, id);
                    dataSet.post();
                }
            }
        }
        const ApplyResult result = dataSet.applyUpdates(0);
        if (result.errorCount == 0 && result.errors.isEmpty())
            return true;
        // The data set's own update errors take precedence over those in the result. If neither
        // holds a message, errorText keeps its old content.
        if (errorText) {
            if (!dataSet.updateErrors().isEmpty())
                *errorText = dataSet.updateErrors().first().message;
            else if (!result.errors.isEmpty())
                *errorText = result.errors.first().message;
        }
        return false;
    } catch (const DataSetError& e) {
        if (errorText)
            *errorText = e.text();
    } catch (const std::exception& e) {
        if (errorText)
            *errorText = QString::fromUtf8(e.what());
    }
    // After an exception a row may still be in an edit state, and cancel() drops it. An error from
    // cancel() itself is swallowed, so the caller still gets false and the first message.
    if (dataSet.isActive()) {
        try {
            if (dataSet.state() != DataSetState::Browse)
                dataSet.cancel();
        } catch (...) {
        }
    }
    return false;
}

void ReappendCDSRows(ClientDataSet& dataSet, const QString& paramName, const QString& keyField)
{
    dataSet.checkBrowseMode();
    ScopedSuspend<ClientDataSet::Handler> afterPost(dataSet.events().afterPost);
    ControlsOff off(dataSet);

    // The values are taken before close(), and each copy follows the order of dataFields, so
    // values[i] belongs to names[i] below.
    std::vector<QVariantList> copies;
    std::vector<int> dataFields;
    for (int fi = 0; fi < dataSet.fieldCount(); ++fi)
        if (dataSet.field(fi).kind == FieldKind::Data)
            dataFields.push_back(fi);
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        QVariantList values;
        for (int fi : dataFields)
            values.append(dataSet.valueAt(row, fi));
        copies.push_back(values);
    }
    // Fields are remembered by name, because the index is looked up again after the reopen. A name
    // that is gone then is skipped.
    QStringList names;
    for (int fi : dataFields)
        names.append(dataSet.field(fi).name());

    dataSet.close();
    dataSet.setParam(QStringLiteral("@") + paramName, -888);
    dataSet.open();
    while (!dataSet.isEmpty()) {
        dataSet.first();
        dataSet.deleteRecord();
    }
    for (const QVariantList& values : copies) {
        dataSet.append();
        for (int i = 0; i < names.size(); ++i) {
            const int fi = dataSet.fieldIndex(names[i]);
            if (fi < 0 || !isWritable(dataSet.field(fi)) || names[i].compare(keyField, Qt::CaseInsensitive) == 0)
                continue;
            dataSet.setValue(fi, values[i]);
        }
        dataSet.post();
    }
    dataSet.first();
}

void RefreshCDSKeepPos(ClientDataSet& dataSet, const QString& keyField, int id)
{
    // The position and key have to be read before close().
    int rec = 0;
    QVariant key = -1;
    if (dataSet.isActive()) {
        rec = dataSet.recNo();
        if (id > 0)
            key = id;
        else if (!dataSet.isEmpty())
            key = dataSet.value(keyField);
    }
    dataSet.close();
    dataSet.open();
    if (dataSet.locate(keyField, key, LocateCaseInsensitive))
        return;
    // The row was not found, so the old record number is used, capped at the last row: record 7
    // with 5 rows left gives record 5.
    if (rec > 0 && !dataSet.isEmpty())
        dataSet.setRecNo(std::min(rec, dataSet.recordCount()));
}

void SetDSParamIfExists(ClientDataSet& dataSet, const QString& paramName, const QVariant& value)
{
    dataSet.setParamIfExists(paramName, value);
}

bool isWritable(const FieldInfo& f)
{
    return f.kind == FieldKind::Data && !f.readOnly && !f.def.has(FieldReadOnly) && f.def.type != FieldType::AutoInc;
}

ControlsOff::ControlsOff(ClientDataSet& ds)
    : m_ds(ds)
{
    m_ds.disableControls();
}

ControlsOff::~ControlsOff()
{
    m_ds.enableControls();
}

// Destructors are noexcept by default, so an error leaving close() would end the program. The
// pointer must be set and still valid here.
CloseAfter::~CloseAfter()
{
    try {
        ds->close();
    } catch (...) {
    }
}

} // namespace qrt::client
