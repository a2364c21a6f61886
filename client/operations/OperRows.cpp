/*
 * Turns the detail rows of an operation into newly appended rows for its copy, and judges
 * operation rows for completeness and for how a list draws them. The three Duplicate functions
 * supply a column list, a way to reset the data set and a choice about its beforeInsert handler;
 * duplicateRows does the work. It holds the values in memory across the reset, because the reset
 * discards the rows they came from. The completeness rules read fields through a function, so a
 * data set's cursor and a list row are judged alike.
 */
#include "OperRows.h"

#include "ClientDataSet.h"
#include "DataSetHelpers.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qrt::client {

namespace {

struct FixedColumn {
    const char* name;
    // Copied even where the provider declares it auto-numbered (a reference,
    // not the row's own key).
    bool reference = false;
};

// Copies the rows into a table of fixed columns, lets reset empty or reopen
// the data set and appends the copies, setting each column the data set has
// and may change.
void duplicateRows(ClientDataSet& ds, const std::vector<FixedColumn>& columns,
    const std::function<void(ClientDataSet&)>& reset, bool suspendBeforeInsert)
{
    ds.checkBrowseMode();
    // With no rows to copy the reset is skipped as well, so the data set keeps its parameters and
    // is not reopened.
    if (ds.isEmpty())
        return;
    std::vector<QVariantList> copies;
    for (int row = 0; row < ds.recordCount(); ++row) {
        QVariantList values;
        for (const FixedColumn& c : columns) {
            const int fi = ds.fieldIndex(QString::fromUtf8(c.name));
            // A column the data set lacks still takes a place, as Null, so that values[i] keeps
            // belonging to columns[i].
            values.append(fi < 0 ? nullValue() : ds.valueAt(row, fi));
        }
        copies.push_back(values);
    }
    reset(ds);
    for (const FixedColumn& c : columns)
        if (c.reference && ds.hasField(QString::fromUtf8(c.name)))
            ds.setFieldReadOnly(QString::fromUtf8(c.name), false);
    // Held in an optional so that a requested suspension lasts until the function ends, over all
    // the appends below.
    std::optional<ScopedSuspend<ClientDataSet::Handler>> beforeInsert;
    if (suspendBeforeInsert)
        beforeInsert.emplace(ds.events().beforeInsert);
    ControlsOff off(ds);
    for (const QVariantList& values : copies) {
        ds.append();
        for (size_t i = 0; i < columns.size(); ++i) {
            const int fi = ds.fieldIndex(QString::fromUtf8(columns[i].name));
            // A read-only column that is not a reference is skipped and keeps what append() gave
            // it.
            if (fi >= 0 && (isWritable(ds.field(fi)) || columns[i].reference))
                ds.setValue(fi, values[int(i)]);
        }
        ds.post();
    }
}

} // namespace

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
            // -1 is the id of an operation not yet saved, the value TOperParamz::id_Oper starts
            // with, so the copies are appended to a new operation's row set and not to the
            // source's.
            ds.setParam(QStringLiteral("@id_oper"), -1);
            ds.open();
        },
        true);
}

void DuplicateBJRows(ClientDataSet& dataSet)
{
    duplicateRows(
        dataSet, {{"id_BJ_Obj", true}, {"NotUse"}, {"id_BJ_Item"}, {"id_Oper"}, {"BJ_Name"}, {"Name"}},
        [](ClientDataSet& ds) {
            ds.close();
            ds.setParam(QStringLiteral("@id_oper"), -1);
            ds.setParam(QStringLiteral("@id_business"), -1);
            ds.open();
        },
        true);
}

namespace {

bool blankValue(const QVariant& v)
{
    // Only text can be blank without being Null: "  " is blank, the number 0 is not.
    return isNullish(v) || (valueKind(v) == ValueKind::Text && v.toString().trimmed().isEmpty());
}

// read answers a field's value, Null for a field the rows lack.
bool operDataComplete(const std::function<QVariant(QStringView)>& read)
{
    const qint64 kind = valueAsInteger(read(u"OperVid"));
    if (kind == 0)
        return false;
    // These kinds are complete whatever their names and representatives hold.
    if (kind == 101 || kind == 102 || kind == 103)
        return true;
    const bool reprSet = !isNullish(read(u"id_Repr"));
    const bool reprExSet = !isNullish(read(u"id_Repr_Ex"));
    // A blank counterparty is accepted as long as neither representative id is set.
    if (blankValue(read(u"ContrAgentName")) && (reprSet || reprExSet))
        return false;
    if (blankValue(read(u"BusinessName")))
        return false;
    // What remains is id_Repr_Ex set without id_Repr. Such a row is complete only while ReprName
    // is blank: id_Repr_Ex 7 with a name filled in gives false.
    if (reprSet || !reprExSet)
        return true;
    return blankValue(read(u"ReprName"));
}

} // namespace

bool IsOperDataComplete(const ClientDataSet& dataSet)
{
    return operDataComplete(
        [&dataSet](QStringView field) { return dataSet.hasField(field) ? dataSet.value(field) : QVariant(); });
}

bool IsOperRowComplete(const RecordRef& row)
{
    return operDataComplete([&row](QStringView field) { return row.valueOrNull(field); });
}

bool IsOperRowBold(const RecordRef& row)
{
    return valueAsInteger(row.valueOrNull(u"DTDiff")) != 0 && valueAsInteger(row.valueOrNull(u"HasViza")) == 0;
}

bool IsOperNameWithoutMain(const RecordRef& row, QStringView field)
{
    static const std::pair<const char16_t*, const char16_t*> names[]
        = {{u"SrcName", u"SrcID_Main"}, {u"ReprName", u"ReprID_Main"}, {u"WareName", u"WareID_Main"}};
    // The field name is matched without regard to case and the first match decides. With SrcName
    // filled and SrcID_Main Null the answer is true; an empty SrcName gives false.
    for (const auto& [name, main] : names)
        if (field.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return !valueAsString(row.valueOrNull(name)).isEmpty() && isNullish(row.valueOrNull(main));
    return false;
}

} // namespace qrt::client
