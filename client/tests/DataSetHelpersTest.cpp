/*
 * Checks routines that work over a client data set: stamping detail rows with a master key and
 * sending them, turning loaded rows into new ones, judging whether an operation is complete, and
 * rereading without losing the position. A fake provider stands in for the server: it hands out a
 * packet that the test may alter between reads, records the parameters and changes it receives,
 * and reports whatever failures the test has set. Tests therefore look at both ends, the state of
 * the data set and what reached the provider.
 */
#include "DataSetHelpers.h"
#include "ClientDataSet.h"
#include "OperRows.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// One provider whose rows the test changes between reads; it records what
// the client sent.
class FakeSource : public ProviderSource {
public:
    DataPacket packet;
    QList<ParamList> reads;
    int applyCalls = 0;
    ChangePacket lastDelta;
    // Starts at a value no test expects, so that finding 0 proves the client passed it.
    int lastMaxErrors = 99;
    // Returned unchanged by each apply call, with the error count taken from its size; it stays in
    // force until the test clears it.
    QList<ApplyError> failures;

    ParamList getParams(const QString&) override
    {
        return {
            {s("@RETURN_VALUE"), FieldType::Integer, 0, ParamDirection::ReturnValue, {}},
            {s("@id_oper"), FieldType::Integer, 0, ParamDirection::Input, {}},
            {s("@id_business"), FieldType::Integer, 0, ParamDirection::Input, {}},
        };
    }
    DataPacket getRecords(const QString&, const ParamList& params) override
    {
        // Recorded before the sentinel check, so that a read answered with an empty list can still
        // be inspected.
        reads.append(params);
        // The sentinels give an empty list.
        for (const ProviderParam& p : params)
            if (p.value == QVariant(-1) || p.value == QVariant(-888)) {
                // A copy of the packet without rows keeps the field list, so the data set opens
                // with its structure and can take appended rows.
                DataPacket empty = packet;
                empty.rows.clear();
                return empty;
            }
        return packet;
    }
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

    // Needs at least one earlier read and a name that is present in the list, since the index
    // found is used without a check.
    QVariant lastParam(const char* name) const
    {
        const ParamList& p = reads.last();
        return p[paramIndex(p, QString::fromUtf8(name))].value;
    }
};

// The source is declared before the data set and so outlives it, which matters because the data
// set is given a pointer to it.
struct Detail : ::testing::Test {
    FakeSource source;
    ClientDataSet ds;
    void SetUp() override
    {
        source.packet.fields = {fd("id I"), fd("id_Master I"), fd("Comment S50"), fd("Ver AI")};
        source.packet.rows = {{1, 10, s("а"), 1}, {2, 10, s("б"), 2}, {3, 10, s("в"), 3}};
        ds.setSource(&source);
        ds.setProviderName(s("dsDetail"));
        ds.setParam(u"@id_oper", 10);
        ds.open();
    }
};

} // namespace

TEST_F(Detail, ApplyDetailWithoutChangesDoesNotCallTheServerUnlessForced)
{
    // With nothing changed and no force the call succeeds without sending anything, and the master
    // key is not stamped either.
    EXPECT_TRUE(ApplyDetailCDS(ds, s("id_Master"), 77, false));
    EXPECT_EQ(source.applyCalls, 0);

    // Forced: every row gets the new master id and is sent, with no failure allowed.
    EXPECT_TRUE(ApplyDetailCDS(ds, s("id_Master"), 77, true));
    ASSERT_EQ(source.applyCalls, 1);
    EXPECT_EQ(source.lastMaxErrors, 0);
    ASSERT_EQ(source.lastDelta.rows.size(), 3);
    for (const ChangeRow& r : source.lastDelta.rows)
        EXPECT_EQ(r.effective(1).toInt(), 77);
}

TEST_F(Detail, ApplyDetailPostsPendingEditIgnoresFilterAndReportsFailure)
{
    // Leaves one of the three rows visible. The edit below is deliberately not posted, so the
    // routine has to post it itself before it can send.
    ds.setFilter(FilterExpr::where(s("id"), FilterOp::Equal, 1));
    ds.setFiltered(true);
    ds.edit();
    ds.setValue(u"Comment", s("новый"));
    int afterPosts = 0;
    // The counter separates the user's post from those made by the routine: three rows are
    // stamped, yet the handler may run just once.
    ds.events().afterPost = [&](ClientDataSet&) { ++afterPosts; };
    source.failures = {{0, s("нарушено ограничение")}};
    QString error;
    EXPECT_FALSE(ApplyDetailCDS(ds, s("id_Master"), 5, false, &error));
    EXPECT_EQ(error, s("нарушено ограничение"));
    EXPECT_EQ(source.lastDelta.rows.size(), 3) << "rows hidden by the filter are stamped too";
    EXPECT_EQ(afterPosts, 1) << "only the pending edit's post reached the handler";
    EXPECT_TRUE(bool(ds.events().afterPost)) << "handler restored";

    // An error on the way (no such key field) is a false result, not an exception.
    source.failures.clear();
    EXPECT_FALSE(ApplyDetailCDS(ds, s("NoSuchField"), 5, true));
}

TEST_F(Detail, ReappendMakesEveryRowNewWithoutKeyAndReadOnlyFields)
{
    // The key is given as "ID" while the field is "id", and the parameter without its leading @;
    // both must still be recognised.
    ReappendCDSRows(ds, s("id_oper"), s("ID"));
    EXPECT_EQ(source.lastParam("@id_oper").toInt(), -888);
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 1);
    const ChangePacket delta = ds.changePacket();
    ASSERT_EQ(delta.rows.size(), 3);
    for (const ChangeRow& r : delta.rows) {
        EXPECT_EQ(r.kind, ChangeKind::Insert);
        // No value at all means the field was not assigned, which differs from a field assigned
        // Null.
        EXPECT_FALSE(r.current[0].has_value()) << "key field left unassigned";
        EXPECT_FALSE(r.current[3].has_value()) << "read-only field left unassigned";
    }
    // The second row is still the second one, so the copies are appended in the order of the
    // originals.
    EXPECT_EQ(delta.rows[1].current[2]->toString(), s("б"));
}

TEST(OperRows, DuplicateRoutinesReopenWithTheSentinelsAndAppendCopies)
{
    FakeSource source;
    source.packet.fields = {fd("id_OperWare I"), fd("id_Goods I"), fd("AmountOper F"), fd("WareName S255")};
    source.packet.rows = {{7, 100, 2.5, s("Болт")}, {8, 101, 1.0, s("Гайка")}};
    ClientDataSet ds;
    ds.setSource(&source);
    ds.setProviderName(s("dsOperWare"));
    ds.setParam(u"@id_oper", 55);
    ds.open();
    // Zero calls show that the routine's own inserts bypass the handler; the check that it is
    // still set shows it was put back afterwards.
    int beforeInserts = 0;
    ds.events().beforeInsert = [&](ClientDataSet&) { ++beforeInserts; };

    DuplicateOperWareRows(ds);
    EXPECT_EQ(source.lastParam("@id_oper").toInt(), -1);
    EXPECT_EQ(beforeInserts, 0);
    EXPECT_TRUE(bool(ds.events().beforeInsert));
    const ChangePacket delta = ds.changePacket();
    ASSERT_EQ(delta.rows.size(), 2);
    EXPECT_EQ(delta.rows[0].kind, ChangeKind::Insert);
    EXPECT_FALSE(delta.rows[0].current[0].has_value()) << "a column outside the fixed list is not copied";
    EXPECT_EQ(delta.rows[1].current[1]->toInt(), 101);
    EXPECT_EQ(delta.rows[1].current[3]->toString(), s("Гайка"));

    // The previous call read with the sentinel in this parameter, so the real key is set again to
    // load rows that can be copied.
    ds.close();
    ds.setParam(u"@id_oper", 55);
    ds.open();
    DuplicateBJRows(ds); // no fixed column of the budget links: rows appended empty
    EXPECT_EQ(source.lastParam("@id_business").toInt(), -1);
    EXPECT_EQ(ds.recordCount(), 2);

    // The extra data are emptied in place: no read at all.
    ClientDataSet ext;
    DataPacket p;
    p.fields = {fd("id I"), fd("Type I"), fd("StrVal S100"), fd("Comment S50")};
    p.rows = {{1, 3, s("текст"), nullValue()}};
    // This data set has no provider, so the routine can work just on the rows it already holds:
    // the key is emptied, the text stays and the row becomes an insert.
    ext.open(p);
    DuplicateExtDataRows(ext);
    ASSERT_EQ(ext.recordCount(), 1);
    EXPECT_TRUE(isNullish(ext.value(u"id")));
    EXPECT_EQ(ext.asString(u"StrVal"), s("текст"));
    EXPECT_EQ(ext.changePacket().rows.first().kind, ChangeKind::Insert);
}

TEST(OperRows, IsOperDataComplete)
{
    struct Case {
        int kind;
        QVariant caName, idRepr, idReprEx, bsnName, reprName;
        bool withReprEx;
        bool complete;
    };
    const QVariant n = nullValue();
    const QVariant name(s("имя"));
    // Kind 0 fails even with its names filled in. Kinds 101 and 103 pass without a business,
    // whereas kind 1 requires one.
    const Case cases[] = {
        {0, name, 1, n, name, name, true, false},
        {101, n, 1, n, n, n, true, true}, // opening balance without a business
        {103, n, n, n, n, n, false, true},
        {1, n, 5, n, name, n, true, false}, // representative without counterparty
        {1, n, n, 5, name, n, true, false},
        {1, name, n, n, n, n, true, false}, // no business
        {1, n, n, n, name, n, true, true},
        {1, name, 5, n, name, name, true, true},
        {1, n, n, n, name, n, false, true}, // id_Repr_Ex missing
        {1, name, n, 5, name, n, true, true}, // only id_Repr_Ex: complete without a name
        {1, name, n, 5, name, name, true, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        DataPacket p;
        p.fields = {
            fd("OperVid I"), fd("ContrAgentName S100"), fd("id_Repr I"), fd("BusinessName S100"), fd("ReprName S100")};
        p.rows = {{c.kind, c.caName, c.idRepr, c.bsnName, c.reprName}};
        if (c.withReprEx) {
            // The field and its value are appended together, so the row stays as long as the field
            // list. Cases without the field ignore their idReprEx value.
            p.fields.append(fd("id_Repr_Ex I"));
            p.rows[0].append(c.idReprEx);
        }
        ClientDataSet ds;
        ds.open(p);
        EXPECT_EQ(IsOperDataComplete(ds), c.complete) << "case " << i;
        // The same rule is reached through the current record and through a row view; both must
        // give the same answer for each case.
        EXPECT_EQ(IsOperRowComplete(ds.recordAt(0)), c.complete) << "row, case " << i;
        ++i;
    }
}

TEST_F(Detail, RefreshKeepsTheRecordOrItsNumber)
{
    ds.setRecNo(2);
    // A new first row shifts key 2 from record 2 to record 3, so keeping the number alone would
    // land on key 1.
    source.packet.rows.prepend({0, 10, s("новая"), 0});
    RefreshCDSKeepPos(ds, s("ID"));
    EXPECT_EQ(ds.asInteger(u"id"), 2) << "found by its key";
    EXPECT_EQ(ds.recNo(), 3);

    // The current record vanished on the server: same record number.
    ds.setRecNo(3); // id 2
    // The rows were 0, 1, 2, 3; without key 2 the third record is key 3.
    source.packet.rows.removeAt(2);
    RefreshCDSKeepPos(ds, s("id"));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.asInteger(u"id"), 3);

    // Fewer records than the remembered number: the last one.
    ds.last();
    // Two rows remain, keys 0 and 1, so record 3 no longer exists and the cursor stops at the last
    // one.
    source.packet.rows.removeLast();
    RefreshCDSKeepPos(ds, s("id"));
    EXPECT_EQ(ds.asInteger(u"id"), 1);
    EXPECT_EQ(ds.recNo(), ds.recordCount());

    // A given id wins over the current record.
    source.packet.rows.append({9, 10, s("девять"), 9});
    RefreshCDSKeepPos(ds, s("id"), 9);
    EXPECT_EQ(ds.asInteger(u"id"), 9);

    SetDSParamIfExists(ds, s("@id_business"), 4);
    // An unknown parameter name is passed over without an error, and the known one set before it
    // keeps its value.
    SetDSParamIfExists(ds, s("@NoSuchParam"), 4);
    EXPECT_EQ(ds.paramValue(u"id_business").toInt(), 4);
}
