#include "DataSetHelpers.h"

#include "ClientDataSet.h"

#include <functional>
#include <optional>
#include <vector>

namespace qrt::client {

namespace {

// Holds back the data set's controls for a scope, whatever happens.
class ControlsOff {
public:
    explicit ControlsOff(ClientDataSet& ds)
        : m_ds(ds)
    {
        m_ds.disableControls();
    }
    ~ControlsOff() { m_ds.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    ClientDataSet& m_ds;
};

bool isWritable(const FieldInfo& f)
{
    return f.kind == FieldKind::Data && !f.readOnly && !f.def.has(FieldReadOnly) && f.def.type != FieldType::AutoInc;
}

bool isBlank(const ClientDataSet& ds, const QString& field)
{
    const QVariant v = ds.value(field);
    return isNullish(v) || (valueKind(v) == ValueKind::Text && v.toString().trimmed().isEmpty());
}

struct FixedColumn {
    const char* name;
};

// Copies the rows into a table of fixed columns, lets reset empty or reopen
// the data set and appends the copies, setting each column the data set has
// and may change.
void duplicateRows(ClientDataSet& ds, const std::vector<FixedColumn>& columns,
    const std::function<void(ClientDataSet&)>& reset, bool suspendBeforeInsert)
{
    ds.checkBrowseMode();
    if (ds.isEmpty())
        return;
    std::vector<QVariantList> copies;
    for (int row = 0; row < ds.recordCount(); ++row) {
        QVariantList values;
        for (const FixedColumn& c : columns) {
            const int fi = ds.fieldIndex(QString::fromUtf8(c.name));
            values.append(fi < 0 ? nullValue() : ds.valueAt(row, fi));
        }
        copies.push_back(values);
    }
    reset(ds);
    std::optional<ScopedSuspend<ClientDataSet::Handler>> beforeInsert;
    if (suspendBeforeInsert)
        beforeInsert.emplace(ds.events().beforeInsert);
    ControlsOff off(ds);
    for (const QVariantList& values : copies) {
        ds.append();
        for (size_t i = 0; i < columns.size(); ++i) {
            const int fi = ds.fieldIndex(QString::fromUtf8(columns[i].name));
            if (fi >= 0 && isWritable(ds.field(fi)))
                ds.setValue(fi, values[int(i)]);
        }
        ds.post();
    }
}

} // namespace

bool ApplyDetailCDS(
    ClientDataSet& dataSet, const QString& keyField, const QVariant& masterId, bool force, QString* errorText)
{
    try {
        dataSet.checkBrowseMode();
        if (!dataSet.hasChanges() && !force)
            return true;
        dataSet.setFiltered(false);
        {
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

void DuplicateExtDataRows(ClientDataSet& dataSet)
{
    duplicateRows(
        dataSet,
        {{"Type"}, {"NumPrm"}, {"DigVal"}, {"StrVal"}, {"DateVal"}, {"ParName"}, {"CommentType"}, {"id_User"},
            {"Comment"}},
        [](ClientDataSet& ds) { ds.emptyDataSet(); }, false);
}

void DuplicateOperWareRows(ClientDataSet& dataSet)
{
    duplicateRows(
        dataSet,
        {{"AmountOper"}, {"id_Measure"}, {"PriceOper"}, {"SummSys"}, {"PriceInv"}, {"id_Goods"}, {"MeasureName"},
            {"RealKoef"}, {"WareName"}},
        [](ClientDataSet& ds) {
            ds.close();
            ds.setParam(QStringLiteral("@id_oper"), -1);
            ds.open();
        },
        true);
}

void DuplicateBJRows(ClientDataSet& dataSet)
{
    duplicateRows(
        dataSet, {{"id_BJ_Obj"}, {"NotUse"}, {"id_BJ_Item"}, {"id_Oper"}, {"BJ_Name"}, {"Name"}},
        [](ClientDataSet& ds) {
            ds.close();
            ds.setParam(QStringLiteral("@id_oper"), -1);
            ds.setParam(QStringLiteral("@id_business"), -1);
            ds.open();
        },
        true);
}

bool IsOperDataComplete(const ClientDataSet& dataSet)
{
    const qint64 kind = dataSet.asInteger(u"OperVid");
    if (kind == 0)
        return false;
    if (kind == 101 || kind == 102 || kind == 103)
        return true;
    const bool reprSet = !dataSet.isNull(u"id_Repr");
    const bool hasReprEx = dataSet.hasField(u"id_Repr_Ex");
    const bool reprExSet = hasReprEx && !dataSet.isNull(u"id_Repr_Ex");
    if (isBlank(dataSet, QStringLiteral("ContrAgentName")) && (reprSet || reprExSet))
        return false;
    if (isBlank(dataSet, QStringLiteral("BusinessName")))
        return false;
    if (reprSet || !reprExSet)
        return true;
    return isBlank(dataSet, QStringLiteral("ReprName"));
}

void RefreshCDSKeepPos(ClientDataSet& dataSet, const QString& keyField, int id)
{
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
    if (rec > 0 && !dataSet.isEmpty())
        dataSet.setRecNo(std::min(rec, dataSet.recordCount()));
}

void SetDSParamIfExists(ClientDataSet& dataSet, const QString& paramName, const QVariant& value)
{
    dataSet.setParamIfExists(paramName, value);
}

} // namespace qrt::client
