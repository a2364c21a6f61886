/*
 * Exercises the client data set from loading to display. Rows arrive as a packet or through a
 * provider, edits go into a buffer that post stores and cancel drops, and the log keeps one merged
 * entry per changed row until applyUpdates sends it or cancelUpdates undoes it. Filters and sorts
 * change which rows are seen and in what order, while the natural order stays underneath and
 * returns when they are cleared. The tests usually read the ids in view order and compare them
 * with a list worked out by hand or with a plain stable sort.
 */
#include "ClientDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

using namespace qrt;
using namespace qrt::client;

namespace {

FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}

// Builds a decimal from its text, so no rounding of a double gets into the expected values. The
// text uses a point and must parse, since the result is dereferenced unchecked.
QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromUtf8(text)));
}

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A provider over one table whose rows the test changes between reads.
class FakeSource : public ProviderSource {
public:
    // Counts the requests for parameters, which shows whether two data sets share one answer.
    int paramCalls = 0;
    int applyCalls = 0;
    DataPacket packet;
    ParamList lastParams;
    ChangePacket lastDelta;
    int lastMaxErrors = 0;
    // Returned as they are by applyUpdates. An error's number is the index of a row in the delta,
    // not a record number of the data set.
    QList<ApplyError> failures;

    ParamList getParams(const QString& provider) override
    {
        ++paramCalls;
        if (provider != QLatin1String("dsList"))
            return {};
        // The return value comes first, as an entry of its own, so the two inputs have indexes 1
        // and 2 in what open sends.
        return {
            {QStringLiteral("@RETURN_VALUE"), FieldType::Integer, 0, ParamDirection::ReturnValue, {}},
            {QStringLiteral("@id_business"), FieldType::Integer, 0, ParamDirection::Input, {}},
            {QStringLiteral("@Disabled"), FieldType::Boolean, 0, ParamDirection::Input, {}},
        };
    }
    DataPacket getRecords(const QString&, const ParamList& params) override
    {
        lastParams = params;
        return packet;
    }
    // Keeps the delta and the limit for the test to look at, and reports all of failures whatever
    // the limit is. Deciding what to merge is left to the data set.
    ApplyResult applyUpdates(const QString&, const ChangePacket& delta, int maxErrors, const ParamList&) override
    {
        ++applyCalls;
        lastDelta = delta;
        lastMaxErrors = maxErrors;
        ApplyResult r;
        r.errors = failures;
        r.errorCount = int(failures.size());
        return r;
    }
    ParamList execute(const QString&, const ParamList& params) override { return params; }
};

// The middle name begins with a small letter and the last sum is Null; the tests of letter case,
// Null filters and aggregates build on both.
DataPacket threeRows()
{
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S20"), fd("Sum BCD19.4")};
    p.rows = {{1, s("Альфа"), dec("1.5")}, {2, s("бета"), dec("2")}, {3, s("Гамма"), nullValue()}};
    return p;
}

struct DataSetFixture : ::testing::Test {
    ClientDataSet ds;
    void SetUp() override { ds.open(threeRows()); }
};

} // namespace

// ---- change log -----------------------------------------------------------------

struct MergeCase {
    const char* name;
    std::function<void(ClientDataSet&)> steps;
    QList<ChangeKind> kinds;
    // Holds the whole original row for a modified or deleted record and is empty for an inserted
    // one.
    QList<QVariantList> originals; // per change row
    // An absent value means the column did not change, which is not the same as a column changed
    // to Null. A deleted row has no current values at all.
    QList<QList<std::optional<QVariant>>> currents; // per change row
};

TEST_F(DataSetFixture, ChangeLogMergesChangesOfOneRow)
{
    const auto none = std::optional<QVariant>();
    const QList<MergeCase> cases = {
        {"edit",
            [](ClientDataSet& d) {
                d.edit();
                d.setValue(u"Name", s("X"));
                d.post();
            },
            {ChangeKind::Modify}, {{1, s("Альфа"), dec("1.5")}}, {{none, QVariant(s("X")), none}}},
        {"edit twice keeps the first originals",
            [](ClientDataSet& d) {
                // Two separate posts on the same row. The entry keeps "Альфа" and 1.5 from before
                // the first one, and takes the last values, with the integer 7 stored as a
                // decimal.
                d.edit();
                d.setValue(u"Name", s("X"));
                d.post();
                d.edit();
                d.setValue(u"Name", s("Y"));
                d.setValue(u"Sum", 7);
                d.post();
            },
            {ChangeKind::Modify}, {{1, s("Альфа"), dec("1.5")}}, {{none, QVariant(s("Y")), dec("7")}}},
        {"insert then edit is one insert",
            [](ClientDataSet& d) {
                // The later edit is folded into the insert, so the server would see a single new
                // row. Sum was never set and therefore stays absent.
                d.append();
                d.setValue(u"id", 9);
                d.post();
                d.edit();
                d.setValue(u"Name", s("Новый"));
                d.post();
            },
            {ChangeKind::Insert}, {{}}, {{QVariant(9), QVariant(s("Новый")), none}}},
        {"insert then delete is nothing",
            [](ClientDataSet& d) {
                // The server has never heard of this row, so deleting it removes its insert entry
                // too and leaves nothing to send.
                d.append();
                d.setValue(u"id", 9);
                d.post();
                d.deleteRecord();
            },
            {}, {}, {}},
        {"edit then delete deletes with the first originals",
            [](ClientDataSet& d) {
                // The interim name X is lost: the delete carries the values the server knows, so
                // that it can find the row.
                d.edit();
                d.setValue(u"Name", s("X"));
                d.post();
                d.deleteRecord();
            },
            {ChangeKind::Delete}, {{1, s("Альфа"), dec("1.5")}}, {{}}},
        {"posting unchanged values logs nothing",
            [](ClientDataSet& d) {
                // The id is set to the value it already has. Changes are judged by value, not by
                // whether setValue was called.
                d.edit();
                d.setValue(u"id", 1);
                d.post();
            },
            {}, {}, {}},
        {"changes come in log order",
            [](ClientDataSet& d) {
                // The entries follow the order of the edits, record 2 before record 1, and not the
                // order of the rows. Setting Sum to Null gives a present value that is Null,
                // unlike the untouched columns beside it.
                d.setRecNo(2);
                d.edit();
                d.setValue(u"Sum", nullValue());
                d.post();
                d.first();
                d.deleteRecord();
                d.append();
                d.setValue(u"id", 4);
                d.post();
            },
            {ChangeKind::Modify, ChangeKind::Delete, ChangeKind::Insert},
            {{2, s("бета"), dec("2")}, {1, s("Альфа"), dec("1.5")}, {}},
            {{none, none, nullValue()}, {}, {QVariant(4), none, none}}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening again on the same object starts each case with fresh rows and an empty log.
        ds.open(threeRows());
        c.steps(ds);
        const ChangePacket p = ds.changePacket();
        ASSERT_EQ(p.fields.size(), 3);
        ASSERT_EQ(p.rows.size(), c.kinds.size());
        EXPECT_EQ(ds.changeCount(), c.kinds.size());
        for (int r = 0; r < p.rows.size(); ++r) {
            EXPECT_EQ(p.rows[r].kind, c.kinds[r]);
            ASSERT_EQ(p.rows[r].original.size(), c.originals[r].size());
            for (int i = 0; i < c.originals[r].size(); ++i)
                EXPECT_TRUE(sameValue(p.rows[r].original[i], c.originals[r][i])) << r << ":" << i;
            ASSERT_EQ(p.rows[r].current.size(), c.currents[r].size());
            for (int i = 0; i < c.currents[r].size(); ++i) {
                EXPECT_EQ(p.rows[r].current[i].has_value(), c.currents[r][i].has_value()) << r << ":" << i;
                if (c.currents[r][i] && p.rows[r].current[i]) {
                    EXPECT_TRUE(sameValue(*p.rows[r].current[i], *c.currents[r][i])) << r << ":" << i;
                }
            }
        }
    }
}

TEST(ClientDataSetApply, FailedRowsStayWithTheirTextsAndTheRestMerges)
{
    FakeSource src;
    src.packet = threeRows();
    ClientDataSet ds;
    ds.setSource(&src);
    ds.setProviderName(QStringLiteral("dsList"));
    ds.open();

    ds.applyUpdates(0);
    EXPECT_EQ(src.applyCalls, 0) << "nothing to apply does not reach the server";

    ds.first();
    ds.edit();
    ds.setValue(u"Name", s("X"));
    ds.post();
    ds.last();
    ds.deleteRecord();
    // Index 1 is the second row of the delta, the deletion of the last record. The status Deleted
    // checked below confirms that the error was matched to the right row.
    src.failures = {{1, s("Нет прав")}};

    // The server gave up: nothing merged, everything stays for the rollback.
    ApplyResult r = ds.applyUpdates(0);
    EXPECT_EQ(r.errorCount, 1);
    EXPECT_EQ(src.lastMaxErrors, 0);
    EXPECT_EQ(src.lastDelta.rows.size(), 2);
    EXPECT_EQ(ds.changeCount(), 2);
    ASSERT_EQ(ds.updateErrors().size(), 1);
    EXPECT_EQ(ds.updateErrors().first().message, s("Нет прав"));
    EXPECT_EQ(ds.updateErrors().first().status, UpdateStatus::Deleted);

    // With errors allowed the good row merges and the failed one stays.
    r = ds.applyUpdates(-1);
    EXPECT_EQ(r.errorCount, 1);
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.changePacket().rows.first().kind, ChangeKind::Delete);

    // Once the server accepts the remaining row, both the log and the errors kept from the last
    // attempt are empty.
    src.failures.clear();
    ds.applyUpdates(0);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_TRUE(ds.updateErrors().isEmpty());
}

TEST_F(DataSetFixture, CancelUpdatesAndRevertRecordRestoreTheRows)
{
    ds.first();
    ds.edit();
    ds.setValue(u"Name", s("X"));
    ds.post();
    ds.next();
    ds.deleteRecord();
    ds.append();
    ds.setValue(u"id", 4);
    ds.post();
    // One row deleted and one added leave three in view, with three entries in the log.
    EXPECT_EQ(ds.recordCount(), 3);

    ds.first();
    // Undoes the changes of the current record alone, so the log goes from three entries to two.
    ds.revertRecord();
    EXPECT_EQ(ds.value(u"Name").toString(), s("Альфа"));
    EXPECT_EQ(ds.changeCount(), 2);

    // Takes back the rest at once: the appended row 4 goes and the deleted row 2 returns between
    // its old neighbours, not at the end.
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    ASSERT_EQ(ds.recordCount(), 3);
    QList<int> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids.append(ds.value(u"id").toInt());
    EXPECT_EQ(ids, (QList<int>{1, 2, 3})) << "the deleted row is back in its place";
}

TEST_F(DataSetFixture, EditingRefusesWhatDoesNotFit)
{
    // A value can be set once edit, insert or append has opened the buffer. The refusals after
    // edit are of another sort: a text of 21 characters for a field of 20, a text that is no
    // number, and an unknown field. None of them ends the edit.
    EXPECT_THROW(ds.setValue(u"Name", s("X")), DataSetError) << "browse state";
    ds.edit();
    EXPECT_THROW(ds.setValue(u"Name", QString(21, QLatin1Char('x'))), DataSetError);
    EXPECT_THROW(ds.setValue(u"id", s("abc")), DataSetError);
    EXPECT_THROW(ds.setValue(u"Nope", 1), DataSetError);
    // Text is converted to the field's own type, and a decimal comma is understood, so the decimal
    // 12.345 is stored.
    ds.setValue(u"Sum", s("12,345"));
    EXPECT_EQ(ds.value(u"Sum").value<Decimal>(), *Decimal::fromString(u"12.345"));
    ds.setValue(u"Name", QVariant());
    EXPECT_TRUE(isEmpty(ds.value(u"Name"))) << "Empty stays apart from Null";
    // Drops the whole buffer, including the values that were accepted, and nothing gets into the
    // log.
    ds.cancel();
    EXPECT_EQ(ds.value(u"Name").toString(), s("Альфа"));
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(ClientDataSetLocal, RequiredFieldsAndReadOnlyAutoInc)
{
    ClientDataSet ds;
    FieldDef name = fd("Name S10");
    name.flags |= FieldRequired;
    ds.createDataSet({fd("id AI"), name});
    ds.append();
    EXPECT_THROW(ds.setValue(u"id", 5), DataSetError);
    // Name is required and still unset. The failed post leaves the data set in the insert state,
    // so the missing value can be filled in and the same record posted again.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.setValue(u"Name", s("a"));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    // Takes the values in field order and is not held back by the read-only mark that made
    // setValue on the same field throw.
    ds.appendRecord({7, s("b")});
    EXPECT_EQ(ds.value(u"id").toInt(), 7) << "copying rows may fill read-only fields";
}

// ---- provider parameters and re-opening -----------------------------------------

TEST(ClientDataSetProvider, ParametersByNameFetchedOncePerProvider)
{
    FakeSource src;
    src.packet = threeRows();
    ClientDataSet a, b;
    for (ClientDataSet* d : {&a, &b}) {
        d->setSource(&src);
        d->setProviderName(QStringLiteral("dsList"));
    }
    // Setting a parameter needs the provider's list first. Both data sets use the same source and
    // provider, so the list is fetched once for the two of them, while the values stay separate: 5
    // in one and 6 in the other.
    a.setParam(u"@id_business", 5);
    // Names match without regard to letter case, and the leading @ may be left out.
    a.setParam(u"DISABLED", false);
    b.setParam(u"@Id_Business", 6);
    EXPECT_EQ(src.paramCalls, 1);
    // An unknown parameter is an error here; setParamIfExists reports it by returning false, for
    // callers that serve providers with different parameters.
    EXPECT_THROW(a.setParam(u"@id_User", 1), DataSetError);
    EXPECT_FALSE(a.setParamIfExists(u"@id_User", 1));

    a.open();
    // All three parameters are sent in the provider's order, including the return value, which
    // nobody has set.
    ASSERT_EQ(src.lastParams.size(), 3);
    EXPECT_EQ(src.lastParams[0].name, QStringLiteral("@RETURN_VALUE"));
    EXPECT_EQ(src.lastParams[1].value.toInt(), 5);
    EXPECT_EQ(src.lastParams[2].value, QVariant(false));
    EXPECT_EQ(b.paramValue(u"id_business").toInt(), 6);
}

TEST(ClientDataSetProvider, ReopenKeepsThePosition)
{
    FakeSource src;
    src.packet = threeRows();
    ClientDataSet ds;
    ds.setSource(&src);
    ds.setProviderName(QStringLiteral("dsList"));
    ds.open();
    ds.setRecNo(2);

    // The server now returns the rows in another order: the key finds the record.
    std::swap(src.packet.rows[0], src.packet.rows[2]);
    // The server now gives ids 3, 2, 1, and the record with id 2 must be current again. The key
    // field is found without regard to letter case.
    ds.reopenKeepPosition({QStringLiteral("ID")});
    EXPECT_EQ(ds.value(u"id").toInt(), 2);
    ds.last();
    EXPECT_EQ(ds.value(u"id").toInt(), 1);

    // The record is gone: the same record number, or the last record.
    src.packet.rows.removeLast();
    // The cursor was on id 1 at record 3, and that row is gone. Two rows are left, so record
    // number 3 is brought down to 2.
    ds.reopenKeepPosition({QStringLiteral("id")});
    EXPECT_EQ(ds.recNo(), 2);
    ds.setRecNo(2);
    src.packet.rows.removeLast();
    // Without key fields the record number alone is kept. It was 2 and one row remains, so the
    // cursor ends on 1.
    ds.reopenKeepPosition();
    EXPECT_EQ(ds.recNo(), 1);
}

// ---- locating ---------------------------------------------------------------------

TEST_F(DataSetFixture, LocateCases)
{
    struct Case {
        const char* fields;
        QVariantList values;
        unsigned options;
        int recNo; // 0: not found
    };
    // The searched value is converted to the field's type: 2.0, the text "1,5" and the text "3"
    // all find their rows. Null and Empty both find a Null field. A partial key matches the
    // beginning of a text, so "гам" is found and "амма" is not. With two fields both must match.
    const QList<Case> cases = {
        {"Name", {s("Бета")}, LocateExact, 0},
        {"Name", {s("Бета")}, LocateCaseInsensitive, 2},
        {"NAME", {s("гам")}, LocateCaseInsensitive | LocatePartialKey, 3},
        {"Name", {s("амма")}, LocateCaseInsensitive | LocatePartialKey, 0},
        {"Sum", {nullValue()}, LocateExact, 3},
        {"Sum", {QVariant()}, LocateExact, 3},
        {"Sum", {2.0}, LocateExact, 2},
        {"Sum", {s("1,5")}, LocateExact, 1},
        {"id", {s("3")}, LocateExact, 3},
        {"id;Name", {2, s("бета")}, LocateExact, 2},
        {"id;Name", {2, s("Альфа")}, LocateExact, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each search starts from record 1, which is also where the cursor must still be after one
        // that finds nothing.
        ds.first();
        const bool found = ds.locate(QString::fromLatin1(c.fields).split(u';'), c.values, c.options);
        EXPECT_EQ(found, c.recNo != 0);
        EXPECT_EQ(ds.recNo(), c.recNo ? c.recNo : 1) << "a failed search leaves the cursor";
    }
    // Returns a field of the matching row, or Null if no row matches.
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), {2}, QStringLiteral("Name")).toString(), s("бета"));
    EXPECT_TRUE(isNull(ds.lookup(QStringLiteral("id"), {7}, QStringLiteral("Name"))));
}

// ---- filtering ----------------------------------------------------------------------

TEST_F(DataSetFixture, FilterConditionsIncludingNullAndLetterCase)
{
    struct Case {
        const char* name;
        FilterExpr filter;
        QList<int> ids;
    };
    // A Null sum fails NotEqual 2 as well, so just row 1 passes. In the combined case row 1 is
    // excluded by its id, row 2 passes with the sum 2, and row 3 passes by its name although its
    // sum is Null. A default filter lets all rows through.
    const QList<Case> cases = {
        {"contains without case", FilterExpr::where(QStringLiteral("Name"), FilterOp::Contains, s("А")), {1, 2, 3}},
        {"equal text without case", FilterExpr::where(QStringLiteral("name"), FilterOp::Equal, s("БЕТА")), {2}},
        {"null", FilterExpr::where(QStringLiteral("Sum"), FilterOp::IsNull), {3}},
        {"null fails comparisons", FilterExpr::where(QStringLiteral("Sum"), FilterOp::NotEqual, 2), {1}},
        {"in", FilterExpr::where(QStringLiteral("id"), FilterOp::In, QVariantList{1, 3}), {1, 3}},
        {"not in", FilterExpr::where(QStringLiteral("id"), FilterOp::NotIn, QVariantList{1, 3}), {2}},
        {"and / or / not",
            !FilterExpr::where(QStringLiteral("id"), FilterOp::Equal, 1)
                && (FilterExpr::where(QStringLiteral("Sum"), FilterOp::Greater, 1)
                    || FilterExpr::where(QStringLiteral("Name"), FilterOp::StartsWith, s("г"))),
            {2, 3}},
        {"predicate", FilterExpr::predicate([](const RecordRef& r) { return r.value(u"id").toInt() % 2 == 1; }),
            {1, 3}},
        {"1=1", FilterExpr(), {1, 2, 3}},
    };
    // Filtering is on before a filter is set, so each setFilter in the loop takes effect at once.
    ds.setFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds.setFilter(c.filter);
        QList<int> ids;
        for (ds.first(); !ds.eof(); ds.next())
            ids.append(ds.value(u"id").toInt());
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(ds.recordCount(), c.ids.size());
    }
    // Field names are checked when the filter is set, not when rows are first tested against it.
    EXPECT_THROW(ds.setFilter(FilterExpr::where(QStringLiteral("Nope"), FilterOp::IsNull)), DataSetError);
}

TEST_F(DataSetFixture, FilterKeepsTheCursorAndPostedRowsFollowIt)
{
    ds.setRecNo(3);
    ds.setFilter(FilterExpr::where(QStringLiteral("id"), FilterOp::GreaterEqual, 2));
    ds.setFiltered(true);
    EXPECT_EQ(ds.value(u"id").toInt(), 3);
    // Records 2 and 3 are left, so the cursor stays on id 3 but its record number falls from 3 to
    // 2.
    EXPECT_EQ(ds.recNo(), 2);
    ds.first();
    ds.edit();
    // The id 0 no longer meets the condition of at least 2. The row is hidden and not deleted, so
    // it is counted again once the filter is off.
    ds.setValue(u"id", 0);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1) << "a posted row that fails the filter leaves the view";
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 3);
}

// ---- sorting -------------------------------------------------------------------------

TEST(ClientDataSetSort, StableMultiFieldAndPositionKept)
{
    ClientDataSet ds;
    DataPacket p;
    p.fields = {fd("id I"), fd("Grp S10"), fd("Amount F"), fd("Day D")};
    p.rows = {
        {1, s("б"), 5.0, QDate(2024, 1, 2)},
        {2, s("А"), 1.0, nullValue()},
        {3, s("Б"), 5.0, QDate(2024, 1, 1)},
        {4, s("а"), 2.0, QDate(2024, 1, 3)},
        {5, nullValue(), 3.0, QDate(2024, 1, 1)},
        {6, s("б"), 7.0, QDate(2024, 1, 1)},
    };
    ds.open(p);
    ds.setRecNo(4);
    const auto ids = [&] {
        QList<int> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.valueAt(r, 0).toInt());
        return out;
    };
    // By hand: the Null group is id 5; then group "а" with amounts 2 and 1, ids 4 and 2; then
    // group "б" with 7, 5 and 5, ids 6, 1 and 3. The last two are equal in both keys and keep
    // their natural order.
    ds.setSort({{QStringLiteral("Grp")}, {QStringLiteral("Amount"), true}});
    EXPECT_EQ(ids(), (QList<int>{5, 4, 2, 6, 1, 3})) << "Null first, case ignored, equal keys in natural order";
    EXPECT_EQ(ds.value(u"id").toInt(), 4) << "the cursor stays on its record";
    // The state is 0 for a field that is no sort key, 1 for descending and 2 for ascending.
    EXPECT_EQ(ds.sortState(u"amount"), 1);
    EXPECT_EQ(ds.sortState(u"Grp"), 2);
    EXPECT_EQ(ds.sortState(u"id"), 0);

    ds.setSort({{QStringLiteral("Day")}});
    EXPECT_EQ(ids(), (QList<int>{2, 3, 5, 6, 1, 4}));

    // Title clicks: ascending, descending, ascending.
    ds.toggleSort(QStringLiteral("Amount"));
    EXPECT_EQ(ds.sortState(u"Amount"), 2);
    EXPECT_EQ(ds.indexName(), QStringLiteral("ixAmount"));
    ds.toggleSort(QStringLiteral("Amount"));
    EXPECT_EQ(ds.sortState(u"Amount"), 1);
    EXPECT_EQ(ids(), (QList<int>{6, 1, 3, 5, 4, 2}));
    ds.toggleSort(QStringLiteral("Amount"));
    EXPECT_EQ(ds.sortState(u"Amount"), 2);

    // A posted row moves to its place and the cursor follows it.
    ds.first();
    ds.edit();
    ds.setValue(u"Amount", 100.0);
    ds.post();
    EXPECT_EQ(ds.recNo(), 6);
    EXPECT_EQ(ds.value(u"id").toInt(), 2);
    ds.clearSort();
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5, 6}));
}

// A sum over the rows is kept over a re-sort and read again after a change
// of the rows; stored numbers are read in place at the asked scale, a float
// next to a half as its decimal text (1.005 is 1.01).
TEST(ClientDataSetSort, ContentVersionAndNumbersReadInPlace)
{
    ClientDataSet ds;
    ds.open(DataPacket{{fd("id I"), fd("Sum BCD19.4"), fd("Amount F")},
        {{1, dec("1.2345"), 2.26}, {2, nullValue(), 1.005}, {3, dec("-0.005"), nullValue()}}, {}});
    const quint64 loaded = ds.contentVersion();
    ds.setSort({{QStringLiteral("Amount"), true}});
    EXPECT_EQ(ds.contentVersion(), loaded) << "the same rows in another order";
    ds.setFilter(FilterExpr::where(QStringLiteral("id"), FilterOp::GreaterEqual, 2));
    ds.setFiltered(true);
    EXPECT_NE(ds.contentVersion(), loaded) << "another set of rows";

    // With the filter and sort gone, the row numbers used below are again those of the packet.
    ds.setFiltered(false);
    ds.clearSort();
    struct Read {
        int row;
        int field;
        int scale;
        bool isNull;
        qint64 units;
    };
    // Rounding takes a half away from zero: -0.005 at scale 2 is -1 unit. The float 2.26 at scale
    // 1 gives 23 units, and the integer 1 at scale 2 gives 100. A Null still returns a number,
    // with the flag set and zero units.
    for (const Read& c :
        {Read{0, 1, 2, false, 123}, Read{0, 1, 4, false, 12345}, Read{1, 1, 2, true, 0}, Read{2, 1, 2, false, -1},
            Read{0, 2, 1, false, 23}, Read{1, 2, 2, false, 101}, Read{2, 2, 2, true, 0}, Read{0, 0, 2, false, 100}}) {
        bool isNull = false;
        const std::optional<Decimal> d = ds.recordAt(c.row).numberView(c.field, c.scale, isNull);
        ASSERT_TRUE(d.has_value()) << c.row << ":" << c.field;
        EXPECT_EQ(isNull, c.isNull) << c.row << ":" << c.field;
        EXPECT_EQ(qint64(d->units()), c.units) << c.row << ":" << c.field << " at scale " << c.scale;
    }
}

TEST(ClientDataSetSort, CalculatedFieldsNeverSort)
{
    ClientDataSet ds;
    ds.addCalculatedField(fd("Twice F"), [](const RecordRef& r) { return r.value(u"Amount").toDouble() * 2; });
    ds.open(DataPacket{{fd("Amount F")}, {{2.0}, {1.0}}, {}});
    // A calculated field has no stored value to sort by. Asking for it in code is an error, but
    // toggleSort, which answers a click on a title, leaves the sort as it was.
    EXPECT_THROW(ds.setSort({{QStringLiteral("Twice")}}), DataSetError);
    ds.toggleSort(QStringLiteral("Twice"));
    EXPECT_TRUE(ds.sort().isEmpty());
}

// Texts sharing long beginnings, differing past eight characters, beginning
// one another, with ё and letter case: the order a plain folded comparison gives.
TEST(ClientDataSetSort, TextKeysOrderAsFoldedComparison)
{
    const QStringList texts = {s("Товар номер 10"), s("товар номер 1"), s("Товар номер"), s("Товар номер 2"),
        s("ТОВАР НОМЕР 10"), s("Товар номер ёж"), s("Товар номер ежи"), s("Товар номер Ёж"), s("Товар номер 1 а"),
        s("Товар номер 1 Б"), s("Товар"), s("Товар номер 1") + QChar(0), s("Товар номер 10 x"), s("Tовар")};
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S40")};
    for (int i = 0; i < texts.size(); ++i)
        p.rows.append({i, texts[i]});
    p.rows.append({int(texts.size()), nullValue()});
    for (const bool caseInsensitive : {true, false}) {
        // Works out the expected key on its own: ё becomes е and letters become small, or the text
        // is left as it is when letter case counts.
        const auto key = [&](const QString& t) {
            QString k = t;
            if (caseInsensitive)
                for (QChar& c : k)
                    c = (c == u'ё' || c == u'Ё') ? QChar(u'е') : c.toLower();
            return k;
        };
        QList<int> want(texts.size());
        std::iota(want.begin(), want.end(), 0);
        QList<int> wantDesc = want;
        std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return key(texts[a]) < key(texts[b]); });
        // The descending order has its own stable sort with the operands swapped. Reversing the
        // ascending list would also reverse equal texts, such as numbers 0 and 4, which must keep
        // their natural order both ways.
        std::stable_sort(wantDesc.begin(), wantDesc.end(), [&](int a, int b) { return key(texts[b]) < key(texts[a]); });
        // The Null row was added after the texts, so its id is their count. It comes first in
        // ascending order and last in descending.
        want.prepend(int(texts.size()));
        wantDesc.append(int(texts.size()));
        ClientDataSet ds;
        ds.open(p);
        ds.setSort({{QStringLiteral("Name"), false, caseInsensitive}});
        QList<int> got;
        for (int r = 0; r < ds.recordCount(); ++r)
            got.append(ds.valueAt(r, 0).toInt());
        EXPECT_EQ(got, want) << (caseInsensitive ? "without letter case" : "with letter case");
        ds.setSort({{QStringLiteral("Name"), true, caseInsensitive}});
        got.clear();
        for (int r = 0; r < ds.recordCount(); ++r)
            got.append(ds.valueAt(r, 0).toInt());
        EXPECT_EQ(got, wantDesc) << "descending";
    }
}

// Short texts equal without letter case are ties the next key breaks; a text
// with a zero character is not taken for its shorter equal.
TEST(ClientDataSetSort, TiesOnShortTextsFallToTheNextKey)
{
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S10"), fd("Qty I")};
    const QList<std::pair<QString, int>> rows
        = {{s("ёж"), 1}, {s("ЕЖ"), 3}, {s("еж"), 2}, {s("еж") + QChar(0), 9}, {s("е"), 5}, {s("ежи"), 0}, {s("ЕЖ"), 3}};
    for (int i = 0; i < rows.size(); ++i)
        p.rows.append({i, rows[i].first, rows[i].second});
    ClientDataSet ds;
    ds.open(p);
    ds.setSort({{QStringLiteral("Name")}, {QStringLiteral("Qty"), true}});
    QList<int> got;
    for (int r = 0; r < ds.recordCount(); ++r)
        got.append(ds.valueAt(r, 0).toInt());
    // By hand: "е" is the shortest; the four spellings of "еж" tie and go by falling quantity 3,
    // 3, 2, 1, which gives ids 1, 6, 2, 0; then the text with the zero character; and "ежи" last.
    // Its large quantity of 9 does not lift id 3 among the ties.
    EXPECT_EQ(got, (QList<int>{4, 1, 6, 2, 0, 3, 5}));
}

// Keys at the edges of their kinds, each sorted alone and before a tie-breaking
// key, both ways: the order compareValues gives, equal keys in natural order.
// Covers -0 and 0, infinities, NaN, the least 64-bit integer, decimals past 64
// bits, and a text equal to the beginning every text shares beside Null.
TEST(ClientDataSetSort, EdgeKeysOrderAsCompareValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const qint64 least = std::numeric_limits<qint64>::min();
    struct Column {
        const char* notation;
        QVariantList values;
    };
    // Each column must hold the same number of values, because one packet row takes one value from
    // each. Repeated values are spread out, so natural order among equal keys is tested too. The
    // decimals include -1.5 beside -1.50 and numbers of 23 digits.
    const Column columns[] = {
        {"F F", {0.0, -0.0, nullValue(), -inf, inf, 1e308, -1e-300, 0.0, -0.0, 2.5, nullValue(), -inf}},
        {"F F", {1.0, std::nan(""), 0.5, 1.0, 3.0, std::nan(""), -1.0, 0.5, 1.0, 2.0, nullValue(), 1.0}},
        {"L LI",
            {QVariant(least), QVariant(qint64(-1)), nullValue(), QVariant(std::numeric_limits<qint64>::max()),
                QVariant(least), QVariant(qint64(0)), QVariant(qint64(-1)), nullValue(), QVariant(qint64(5)),
                QVariant(qint64(0)), QVariant(least), QVariant(qint64(7))}},
        {"B BCD30.2",
            {dec("123456789012345678901.25"), dec("-1.5"), nullValue(), dec("0"), dec("-1.50"), dec("2"),
                dec("-123456789012345678901.25"), dec("0.01"), nullValue(), dec("2.00"), dec("0"), dec("3")}},
        {"T S10",
            {s("ab"), s("abc"), nullValue(), s("ab"), s("abd"), nullValue(), s("ab"), s("abc"), s("abe"), s("ab"),
                s("abc"), nullValue()}},
        {"D DT",
            {QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)), nullValue(), QVariant(QDate(2023, 12, 31)),
                QVariant(QDateTime(QDate(1900, 1, 1), QTime(1, 0), Qt::UTC)), QVariant(QDate(2024, 1, 1)), nullValue(),
                QVariant(QDate(2023, 12, 31)), QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)),
                QVariant(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC)), QVariant(QDate(1900, 1, 1)), nullValue(),
                QVariant(QDate(2024, 1, 2))}},
    };
    const int rows = int(columns[0].values.size());
    DataPacket p;
    p.fields = {fd("id I"), fd("Tie I")};
    for (const Column& c : columns)
        p.fields.append(fd(c.notation));
    // The first two columns share a notation and so a name. They are renamed because setSort finds
    // its field by name.
    p.fields[2].name = QStringLiteral("F1");
    p.fields[3].name = QStringLiteral("F2");
    for (int r = 0; r < rows; ++r) {
        // The tie key runs 0, 1, 2 and starts over, so rows with equal main keys usually differ in
        // it. Those that do not must still come in natural order.
        Row row{r, (r * 7) % 3};
        for (const Column& c : columns)
            row.append(c.values[r]);
        p.rows.append(row);
    }
    ClientDataSet ds;
    ds.open(p);
    for (int col = 2; col < p.fields.size(); ++col)
        for (const bool tie : {false, true})
            for (const bool desc : {false, true}) {
                if (col == 3)
                    continue; // NaN orders no way compareValues can state; see below
                QList<SortField> sort{{p.fields[col].name, desc}};
                if (tie)
                    sort.append({QStringLiteral("Tie"), true});
                QList<int> want(rows);
                std::iota(want.begin(), want.end(), 0);
                // Builds the expected order from compareValues key by key, turning the sign for a
                // descending key. Returning false when all keys are equal lets the stable sort
                // keep the row order.
                std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
                    for (const SortField& f : sort) {
                        const int i = f.field == QStringLiteral("Tie") ? 1 : col;
                        const int c = compareValues(p.rows[a][i], p.rows[b][i], true);
                        if (c != 0)
                            return f.descending ? c > 0 : c < 0;
                    }
                    return false;
                });
                ds.setSort(sort);
                QList<int> got;
                for (int r = 0; r < rows; ++r)
                    got.append(ds.valueAt(r, 0).toInt());
                EXPECT_EQ(got, want) << p.fields[col].name.toStdString() << (tie ? " with a tie key" : "")
                                     << (desc ? " descending" : "");
            }
    // A key holding NaN still sorts every row once, Null first.
    ds.setSort({{QStringLiteral("F2")}, {QStringLiteral("id")}});
    QList<int> got;
    for (int r = 0; r < rows; ++r)
        got.append(ds.valueAt(r, 0).toInt());
    // Row 10 holds the one Null of this column. Where the NaN rows land is left open; sorting the
    // ids afterwards just checks that no row was lost or doubled.
    EXPECT_EQ(got.first(), 10);
    std::sort(got.begin(), got.end());
    QList<int> all(rows);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(got, all);
}

// ---- computed fields and aggregates ---------------------------------------------------

TEST(ClientDataSetFields, CalculatedInternalCalcLookupAndAggregates)
{
    // Declared before ds, which refers to it through the lookup field, and therefore destroyed
    // after it.
    ClientDataSet names;
    names.open(DataPacket{{fd("id I"), fd("Name S20")}, {{10, s("Рубль")}, {20, s("Доллар")}}, {}});

    ClientDataSet ds;
    int calcCalls = 0;
    ds.addCalculatedField(fd("Total F"), [&](const RecordRef& r) {
        ++calcCalls;
        return QVariant(r.asFloat(u"Qty") * r.asFloat(u"Price"));
    });
    ds.addInternalCalcField(fd("Upper S20"), [](const RecordRef& r) { return QVariant(r.value(u"Cur").toString()); });
    // The arguments are the key field here, the data set to search, its key field and the field
    // whose value is shown.
    ds.addLookupField(
        fd("CurName S20"), QStringLiteral("id_Cur"), &names, QStringLiteral("id"), QStringLiteral("Name"));
    ds.open(DataPacket{{fd("Qty I"), fd("Price BCD19.2"), fd("id_Cur I"), fd("Cur S5")},
        {{2, dec("1.10"), 10, s("RUB")}, {3, dec("2.25"), 20, s("USD")}, {1, nullValue(), 30, s("EUR")}}, {}});

    // Four fields come from the packet and three were added before opening.
    EXPECT_EQ(ds.fieldCount(), 7);
    EXPECT_DOUBLE_EQ(ds.value(u"Total").toDouble(), 2.2);
    EXPECT_EQ(ds.value(u"Upper").toString(), s("RUB"));
    EXPECT_EQ(ds.value(u"CurName").toString(), s("Рубль"));
    ds.last();
    // The last row refers to currency 30, which names does not hold, so the lookup gives Null and
    // no error.
    EXPECT_TRUE(isNull(ds.value(u"CurName")));

    // An internal-calc field is stored at post and can be sorted; a posted edit recomputes it.
    ds.first();
    ds.edit();
    ds.setValue(u"Cur", s("AAA"));
    ds.post();
    EXPECT_EQ(ds.value(u"Upper").toString(), s("AAA"));
    ds.edit();
    EXPECT_THROW(ds.setValue(u"Upper", s("BBB")), DataSetError) << "a calculated one is not set";
    ds.cancel();
    ds.setSort({{QStringLiteral("Upper")}});
    // Upper now holds AAA, USD and EUR, so the edited row with quantity 2 comes first.
    EXPECT_EQ(ds.valueAt(0, 0).toInt(), 2);

    // The Null price is left out: 1.10 and 2.25 give exactly 3.35 as a decimal, and the count of
    // prices is 2 although there are three rows.
    EXPECT_EQ(ds.aggregate(u"Price", AggregateKind::Sum).value<Decimal>(), *Decimal::fromString(u"3.35"));
    EXPECT_EQ(ds.aggregate(u"Qty", AggregateKind::Sum).toLongLong(), 6);
    EXPECT_EQ(ds.aggregate(u"Price", AggregateKind::Count).toInt(), 2);
    EXPECT_EQ(ds.aggregate(u"Qty", AggregateKind::Max).toInt(), 3);
    EXPECT_EQ(ds.aggregate(u"Cur", AggregateKind::Min).toString(), s("AAA"));
    // The totals are 2.2, 6.75 and 0, the last because asFloat reads the Null price as zero. They
    // are doubles, hence the tolerance.
    EXPECT_NEAR(ds.aggregate(u"Total", AggregateKind::Sum).toDouble(), 8.95, 1e-9);
    ds.addAggregate(s("SS"), s("Total"), AggregateKind::Sum);
    EXPECT_NEAR(ds.aggregateValue(u"ss").toDouble(), 8.95, 1e-9);
    EXPECT_THROW(ds.aggregateValue(u"Нет"), DataSetError);

    ds.setFilter(FilterExpr::where(QStringLiteral("Qty"), FilterOp::Greater, 1));
    ds.setFiltered(true);
    EXPECT_EQ(ds.aggregate(u"Qty", AggregateKind::Sum).toLongLong(), 5) << "aggregates follow the filter";
    ds.setFilter(FilterExpr::where(QStringLiteral("Qty"), FilterOp::Greater, 10));
    // No row is left in view. A sum of nothing is Null, while a count of nothing is 0.
    EXPECT_TRUE(isNull(ds.aggregate(u"Qty", AggregateKind::Sum)));
    EXPECT_EQ(ds.aggregate(u"Qty", AggregateKind::Count).toInt(), 0);
    EXPECT_GT(calcCalls, 0);
}

// A text read in place agrees with the stored value, and steps aside for the
// row being edited and for fields that hold no text.
TEST_F(DataSetFixture, TextViewReadsStoredTextsInPlace)
{
    const int name = ds.fieldIndex(u"Name");
    // recordAt counts from 0, whereas setRecNo below counts from 1, so both can be seen to address
    // the rows of the packet.
    EXPECT_EQ(ds.recordAt(1).textView(name), std::optional<QStringView>(u"бета"));
    EXPECT_EQ(ds.recordAt(1).textView(ds.fieldIndex(u"id")), std::nullopt) << "an integer is no text";
    ds.setRecNo(3);
    ds.edit();
    ds.setValue(u"Name", nullValue());
    // No text view means the caller must read the value instead. That differs from the empty view
    // a stored Null gives after post.
    EXPECT_EQ(ds.currentRecord().textView(name), std::nullopt) << "the edit buffer is read as values";
    ds.post();
    const std::optional<QStringView> posted = ds.recordAt(2).textView(name);
    ASSERT_TRUE(posted.has_value());
    EXPECT_TRUE(posted->isEmpty()) << "Null reads as an empty text";
}

// An internal field without a calculation holds what the client sets, row by row.
TEST(ClientDataSetFields, AnInternalFieldWithoutCalculationKeepsItsValue)
{
    ClientDataSet ds;
    ds.addInternalCalcField(fd("NewPrice F"), nullptr);
    // Lifts the read-only mark that otherwise makes setValue on an internal-calc field throw. It
    // is set before open and still holds afterwards.
    ds.setFieldReadOnly(QStringLiteral("NewPrice"), false);
    ds.open(DataPacket{{fd("Qty I")}, {{2}, {3}}, {}});
    ds.edit();
    ds.setValue(u"NewPrice", 7.5);
    ds.post();
    ds.next();
    // The value belongs to the row it was set in. The second row has none, and coming back to the
    // first shows that 7.5 was stored with it.
    EXPECT_TRUE(isNull(ds.value(u"NewPrice")));
    ds.first();
    EXPECT_DOUBLE_EQ(ds.value(u"NewPrice").toDouble(), 7.5);
}

// ---- cursor, events and controls --------------------------------------------------------

TEST_F(DataSetFixture, EventsRunInOrderAndABeforeHandlerStopsTheAction)
{
    QStringList log;
    auto& e = ds.events();
    // A handler stops the action by throwing. The record stays in the insert state with its
    // buffer, so the name can be entered and the post repeated.
    e.beforePost = [&](ClientDataSet& d) {
        log << QStringLiteral("beforePost");
        if (d.value(u"Name").toString().isEmpty())
            throw DataSetError(s("Не введено наименование"));
    };
    e.afterPost = [&](ClientDataSet&) { log << QStringLiteral("afterPost"); };
    // Runs while the new record is already open for editing, so it can fill in default values
    // through setValue.
    e.onNewRecord = [&](ClientDataSet& d) {
        log << QStringLiteral("new");
        d.setValue(u"id", 100);
    };
    e.afterScroll = [&](ClientDataSet&) { log << QStringLiteral("scroll"); };
    e.afterCancel = [&](ClientDataSet&) { log << QStringLiteral("cancel"); };

    ds.append();
    EXPECT_EQ(ds.value(u"id").toInt(), 100);
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.setValue(u"Name", s("Дельта"));
    ds.first(); // moving posts the record
    EXPECT_EQ(ds.recordCount(), 4);
    // The first beforePost is the refused one and has no afterPost. The second pair comes from
    // first(), which posts the open record before it moves, and the scroll follows when the cursor
    // has arrived.
    EXPECT_EQ(log, (QStringList{"new", "beforePost", "beforePost", "afterPost", "scroll"}));

    log.clear();
    {
        // Takes the handler out until the end of the scope. The post inside therefore logs
        // beforePost alone, and the handler is back in place afterwards.
        ScopedSuspend<ClientDataSet::Handler> off(e.afterPost);
        ds.edit();
        ds.setValue(u"Name", s("Z"));
        ds.post();
    }
    ds.edit();
    ds.cancel();
    EXPECT_EQ(log, (QStringList{"beforePost", "cancel"}));
    EXPECT_TRUE(bool(e.afterPost)) << "the suspended handler is back";
}

TEST_F(DataSetFixture, DisabledControlsHoldNotificationsBack)
{
    int resets = 0;
    QList<int> moves;
    QObject::connect(&ds, &ClientDataSet::dataSetChanged, [&] { ++resets; });
    QObject::connect(&ds, &ClientDataSet::cursorMoved, [&](int row) { moves.append(row); });
    // The calls are counted, so two of them need two enableControls. The first one releases
    // nothing.
    ds.disableControls();
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.setValue(u"Name", s("x"));
        ds.post();
    }
    ds.enableControls();
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(moves.isEmpty());
    ds.enableControls();
    // Three edits and all moves are reported as one reset and one move. The row passed on is
    // counted from 0, so 2 is the third record, where the loop ended.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(moves, QList<int>{2});
}

TEST_F(DataSetFixture, NavigationBookmarksAndInsertPlace)
{
    ds.first();
    EXPECT_TRUE(ds.bof());
    ds.prior();
    EXPECT_TRUE(ds.bof());
    ds.last();
    // Going past the last record sets eof but leaves the cursor on record 3, just as prior at the
    // beginning leaves it on record 1.
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    const Bookmark b = ds.bookmark();

    ds.setRecNo(2);
    // The new row goes in before the current record 2, not at the end, and keeps that place after
    // post.
    ds.insert();
    ds.setValue(u"id", 15);
    ds.post();
    QList<int> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids.append(ds.value(u"id").toInt());
    EXPECT_EQ(ids, (QList<int>{1, 15, 2, 3}));
    // A bookmark marks the row and not its number: the row with id 3 is now record 4 and is still
    // found. Once it is deleted, gotoBookmark returns false and does not move the cursor.
    EXPECT_TRUE(ds.gotoBookmark(b));
    EXPECT_EQ(ds.value(u"id").toInt(), 3);
    ds.deleteRecord();
    EXPECT_FALSE(ds.gotoBookmark(b));
    EXPECT_EQ(ds.recNo(), 3) << "after deleting the last row the cursor is on the new last";

    // Cancelling an insert takes the row away again, so the count is what it was.
    ds.insert();
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
    const DataPacket copy = ds.toPacket();
    EXPECT_EQ(copy.rows.size(), 3);
    EXPECT_EQ(copy.rows[1][0].toInt(), 15);
    ds.emptyDataSet();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_FALSE(ds.hasChanges()) << "emptying forgets the change log";
}

// ---- display formats ------------------------------------------------------------------------

TEST(ClientDataSetFormat, RussianDisplayFormats)
{
    struct Case {
        const char* mask;
        QVariant value;
        const char* text;
    };
    // The last digit needs a zero in the mask to be shown when it is zero, so 5.0 under "0.##" is
    // just 5. Digits beyond the mask's groups stay together in front, as in 12345 678 901,00.
    // Sections split by semicolons serve positive, negative and zero numbers, and quoted text is
    // copied. The letters mm mean the month, but minutes after hh.
    const QList<Case> cases = {
        {"### ### ### ##0.00", 1234567.891, "1 234 567,89"},
        {"### ### ### ##0.00", -1234.5, "-1 234,50"},
        {"### ### ### ##0.00", 0.0, "0,00"},
        {"### ### ##0.00", 1.005, "1,01"},
        {"0.00", 1.00499999, "1,00"},
        {"0.00", 1e-300, "0,00"},
        {"### ### ##0.00", -2.345, "-2,35"},
        {"### ### ##0.00", 12345678901.0, "12345 678 901,00"},
        {"#,##0.00", 1234567.0, "1 234 567,00"},
        {"0.##", 5.0, "5"},
        {"0.##", 2.5678, "2,57"},
        {"#.##", 0.5, ",5"},
        {"0.00", dec("12.345"), "12,35"},
        {"0", 2.5, "3"},
        {"000", 7, "007"},
        {"0.00' руб.'", 3.0, "3,00 руб."},
        {"0.00;(0.00);'-'", -4.0, "(4,00)"},
        {"0.00;(0.00);'-'", 0.0, "-"},
        {"", 1234.5, "1234,5"},
        {"", dec("2.5000"), "2,5"},
        {"", 42, "42"},
        {"", true, "Да"},
        {"", nullValue(), ""},
        {"", QVariant(), ""},
        {"dd.mm.yyyy", QDate(2024, 3, 5), "05.03.2024"},
        {"", QDate(2024, 3, 5), "05.03.2024"},
        {"", dateTimeValue(QDate(2024, 3, 5), QTime(14, 7, 9)), "05.03.2024 14:07"},
        {"", dateTimeValue(QDate(2024, 3, 5), QTime(0, 0)), "05.03.2024"},
        {"dd.mm.yyyy hh:mm", dateTimeValue(QDate(2024, 3, 5), QTime(14, 7)), "05.03.2024 14:07"},
        {"d mmmm yyyy", QDate(2024, 5, 1), "1 Май 2024"},
        {"yyyy-mm-dd", QDate(2024, 12, 31), "2024-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Float is passed for all values except those of the Date kind, so integers, decimals,
        // Booleans and Null are also formatted as contents of a Float field.
        FieldType t = FieldType::Float;
        if (valueKind(c.value) == ValueKind::Date)
            t = FieldType::Date;
        EXPECT_EQ(formatValue(c.value, t, QString::fromUtf8(c.mask)), QString::fromUtf8(c.text));
    }
}

TEST(ClientDataSetFormat, FieldDisplayFormatAndTextHookSurviveReopen)
{
    ClientDataSet ds;
    // Set before any field exists and under a name in small letters. The format and the hook are
    // kept by field name and must apply at both openings in the loop.
    ds.setDisplayFormat(QStringLiteral("sum"), QStringLiteral("### ##0.00"));
    ds.setTextHook(QStringLiteral("Kind"),
        [](const RecordRef&, const QVariant& v) { return v.toInt() == 1 ? s("Приход") : s("Расход"); });
    for (int i = 0; i < 2; ++i) {
        ds.open(DataPacket{{fd("Sum F"), fd("Kind I")}, {{12345.6, 1}}, {}});
        EXPECT_EQ(ds.displayText(u"Sum"), s("12 345,60"));
        EXPECT_EQ(ds.displayText(u"Kind"), s("Приход"));
        ds.close();
    }
}

TEST(ClientDataSetFilterGrammar, TitleFilterCells)
{
    ClientDataSet ds;
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S50"), fd("Amount F"), fd("Made DT"), fd("Ok B"), fd("Tags S100")};
    // The amounts lie around the edges of 100 at two decimals, the times at the very end and very
    // start of a day, and row 3 has Nulls in four different types.
    p.rows = {
        {1, s("ООО \"Ромашка\""), 99.995, dateTimeValue(QDate(2024, 3, 1), QTime(23, 59)), true, s("опт; розница")},
        {2, s("ОБрайен"), 100.004, dateTimeValue(QDate(2024, 3, 2), QTime(0, 0)), false, s("Розница")},
        {3, s("O'Neil"), 100.02, nullValue(), nullValue(), nullValue()},
        {4, s("Ромашка-2"), 99.99, dateTimeValue(QDate(2024, 2, 29), QTime(12, 0)), true, s("склад")},
    };
    ds.open(p);
    struct Case {
        const char* field;
        const char* text;
        QList<int> ids;
        bool multi = false;
    };
    // A number stands for what rounds to it, so 100 takes in 99.995 and 100.004 and ">100" leaves
    // out the latter. A date stands for its whole day, so 23:59 still meets "<=01.03.2024". Quotes
    // keep "and" from being read as an operator. With multi on, "=опт" has to equal one item of
    // the list, and "склад;опт" asks for either.
    const QList<Case> cases = {
        {"Amount", "100", {1, 2}},
        {"Amount", "=100,02", {3}},
        {"Amount", ">= 100", {1, 2, 3}},
        {"Amount", "> 100", {3}},
        {"Amount", "< 100", {4}},
        {"Amount", "<>100", {3, 4}},
        {"Amount", "in (100; 99,99)", {1, 2, 4}},
        {"Amount", "not in (100; 99,99)", {3}},
        {"Amount", ">99.98 and <100.01", {1, 2, 4}},
        {"Name", "ромашка", {1, 4}},
        {"Name", "о'брайен", {2}},
        {"Name", "O'Neil", {3}},
        {"Name", "!~ромашка", {2, 3}},
        {"Name", "=ромашка-2", {4}},
        {"Name", "брайен | neil", {2, 3}},
        {"Name", "'а and б'", {}},
        {"Made", "01.03.2024", {1}},
        {"Made", "<=01.03.2024", {1, 4}},
        {"Made", ">01.03.2024", {2}},
        {"Made", "null", {3}},
        {"Made", "is not null", {1, 2, 4}},
        {"Ok", "да", {1, 4}},
        {"Ok", "нет", {2}},
        {"Tags", "РОЗНИЦА", {1, 2}, true},
        {"Tags", "=опт", {1}, true},
        {"Tags", "склад;опт", {1, 4}, true},
        {"Name", "   ", {1, 2, 3, 4}},
    };
    ds.setFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // The parser needs the field's definition, because the same text is read as a number, a
        // date, a Boolean or plain text depending on the type.
        const FieldDef& f = ds.field(ds.fieldIndex(QString::fromLatin1(c.field))).def;
        const auto e = parseTitleFilter(QString::fromUtf8(c.text), f, c.multi);
        ASSERT_TRUE(e.has_value());
        ds.setFilter(*e);
        QList<int> ids;
        for (int r = 0; r < ds.recordCount(); ++r)
            ids.append(ds.valueAt(r, 0).toInt());
        EXPECT_EQ(ids, c.ids);
    }
    QString why;
    // Text that does not suit the field gives no filter, and the reason goes to the optional last
    // argument. The two calls below leave that argument out: an impossible date, and three
    // conditions in a row where two are accepted.
    EXPECT_FALSE(parseTitleFilter(s("abc"), p.fields[2], false, &why).has_value());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(parseTitleFilter(s("32.13.2024"), p.fields[3]).has_value());
    EXPECT_FALSE(parseTitleFilter(s("1 and 2 and 3"), p.fields[0]).has_value());
}
