// Lookup and summary members through the data module: result codes, outputs
// kept or reset, failure values with their log entries.

#include "MaintenanceMembers.h"
#include "MemberTestBase.h"

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Calls lookup members by name against a small data set and checks the result, the argument list
// as the call left it, and the log. User 201 has rights on businesses 101 and 102 but not 103, so
// account 1103 is a hidden object, while id 999 is an absent one. Balances come from the table
// t_move through a replaced function that ignores its date, so a test sets them with plain
// inserts. The call helper overwrites last, so a test reads its outputs before the next call.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2'), (103, 'Чужой');
INSERT INTO currency (id_currency, id_bsn, name) VALUES (11, NULL, 'Рубль'), (12, 101, 'Доллар');
UPDATE business SET id_currency = 11 WHERE id_business = 101;
INSERT INTO users (id_user, login, password) VALUES (201, 'user', crypt('Пароль', gen_salt('bf'))), (202, 'other', NULL);
INSERT INTO user_group (id_group, name) VALUES (301, 'g1');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10), (301, 102, 10);
INSERT INTO acc_group (id_acc_group, id_business, name) VALUES (1001, 101, 'Банк');
INSERT INTO acc (id_acc, id_business, name, id_acc_group) VALUES (1101, 101, 'Счет Р', 1001), (1103, 103, 'Чужой', NULL);
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 102, 'Склад');
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (4001, 101, 'Покупатели');
INSERT INTO contragent (id_contragent, id_business, name, isown, id_cagroup) VALUES (4101, 101, 'Альфа', true, 4001);
INSERT INTO repr_group (id_repr_group, id_business, name) VALUES (5001, 101, 'Частные');
INSERT INTO repr (id_repr, id_contragent, id_business, name, id_repr_group) VALUES (5101, 4101, 101, 'Иванов', 5001);
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 102, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name) VALUES (6101, 6001, 'Гвозди');
INSERT INTO measure (id_measure, id_business, name) VALUES (7001, 101, 'Штука');
CREATE TABLE t_move (id_acc integer, id_currency integer, summ numeric);
GRANT SELECT ON t_move TO PUBLIC; -- the stand-in runs as the servers' role
CREATE OR REPLACE FUNCTION lk_acc_movements(p_id_acc integer, p_date timestamp)
RETURNS TABLE (id_currency integer, summ numeric) LANGUAGE sql STABLE AS $$
    SELECT m.id_currency, m.summ FROM t_move m WHERE m.id_acc = p_id_acc $$;
)sql";

// Logs in as user 201 on a freshly filled database, so functions broken or movements inserted by
// one test don't reach the next.
class LookupMembersTest : public MemberTestBase {
protected:
    LookupMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method alone, so it has to
        // be asked about here. Without the check the login would run with no database prepared.
        if (!ready())
            return;
        registerMaintenanceMembers();
        login("user", "Пароль");
    }

    // Makes a function fail whatever it is asked.
    void breakFunction(const char* signature, const char* returns)
    {
        // PostgreSQL replaces a function when its name and argument types match, and refuses a
        // changed result type or parameter name. Signature and returns must therefore repeat the
        // existing definition; other argument types would add an overload and leave the working
        // function in place.
        const std::string sql = std::string("CREATE OR REPLACE FUNCTION ") + signature + " RETURNS " + returns
            + " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Сбой базы'; END $$";
        PQclear(exec(sql.c_str()));
    }
};

// A text placed in output slots that are otherwise filled with numbers, names or nulls. Finding it
// afterwards proves the slot was left alone, which a null or 0 sent in its place could not show.
const QVariant kKept = QVariant(QStringLiteral("как было"));

// 1 with outputs, or the business id itself; none found: -1 with the outputs
// kept, except UNSel_CABsn, which resets them.
TEST_F(LookupMembersTest, ObjectToBusinessCodesAndOutputs)
{
    EXPECT_EQ(call("UNSel_AccBsn", {1101, kKept, kKept}).toInt(), 1);
    EXPECT_EQ(last[1].toInt(), 101);
    EXPECT_EQ(last[2].toInt(), 1001);
    EXPECT_EQ(call("UNSel_AccBsn", {1103, kKept, kKept}).toInt(), -1); // another user's business
    EXPECT_EQ(call("UNSel_WHBsn", {2101, kKept, kKept}).toInt(), 1);
    // Warehouse 2101 has no group, so the found row writes a null over the sent text. A null
    // output of a found row thus differs from an output kept because there was no row.
    EXPECT_TRUE(isNull(last[2]));

    EXPECT_EQ(call("UNSel_CABsn", {4101, false, kKept}).toInt(), 101);
    EXPECT_EQ(last[1], QVariant(true));
    EXPECT_EQ(last[2].toInt(), 4001);
    // The flag is sent as true so that the reset to false shows; sending false would hide whether
    // anything was written.
    EXPECT_EQ(call("UNSel_CABsn", {999, true, kKept}).toInt(), -1);
    EXPECT_EQ(last[1], QVariant(false));
    EXPECT_TRUE(isNull(last[2]));

    EXPECT_EQ(call("UNSel_ReprBsn", {5101, false, kKept, kKept}).toInt(), 101);
    EXPECT_EQ(last[3].toInt(), 4101);
    EXPECT_EQ(call("UNSel_ReprBsn", {999, true, kKept, kKept}).toInt(), -1);
    // The same call shape as the contragent lookup above, but here the sent true survives an
    // absent id.
    EXPECT_EQ(last[1], QVariant(true));
    EXPECT_EQ(last[3], kKept);
    EXPECT_EQ(call("UNSel_ReprBsn_v2", {5101, false, kKept, kKept, kKept, kKept}).toInt(), 1);
    EXPECT_EQ(last[4].toInt(), 5001);
    EXPECT_EQ(last[5].toInt(), 101);

    // The goods row names no business itself: 6101 belongs to catalogue 6001, which belongs to
    // business 102.
    EXPECT_EQ(call("UNSel_PL_GoodsInf", {6101}).toInt(), 102);
    EXPECT_EQ(call("UNSel_PL_GoodsInf", {-1}).toInt(), -1);
    EXPECT_TRUE(entries.empty());
}

// Pairs found ids with absent ones: an absent id must give an empty text, not a null.
TEST_F(LookupMembersTest, NamesAreTextEvenWhenNothingIsFound)
{
    struct {
        const char* member;
        int id;
        QString name;
    } const cases[] = {
        {"GetAccName", 1101, "Счет Р"},
        {"GetAccName", 999, ""},
        {"GetAccGroupName", 1001, "Банк"},
        {"GetWHName", 2101, "Склад"},
        {"GetCAName", 4101, "Альфа"},
        {"GetCAGroupName", 4001, "Покупатели"},
        {"GetReprName", 5101, "Иванов"},
        {"GetReprName", 999, ""},
        {"GetMeasureName", 7001, "Штука"},
        {"GetMeasureName", 999, ""},
        {"GetWHGroupName", 999, ""},
        {"GetMNName", 999, ""},
    };
    for (const auto& c : cases) {
        const QVariant v = call(c.member, {c.id});
        // The type is checked apart from the value because a null variant also converts to an
        // empty string and would pass the next comparison.
        EXPECT_EQ(v.typeId(), QMetaType::QString) << c.member;
        EXPECT_EQ(v.toString(), c.name) << c.member << " " << c.id;
    }
    EXPECT_EQ(call("GetBsnCur", {101}).toInt(), 11);
    // Business 102 exists without a currency and 999 doesn't exist; both answer -1, so a caller
    // can't tell the two apart by the result.
    EXPECT_EQ(call("GetBsnCur", {102}).toInt(), -1); // no currency
    EXPECT_EQ(call("GetBsnCur", {999}).toInt(), -1);
    EXPECT_EQ(call("UNSel_ManufBsn", {999, kKept, kKept}).toInt(), -1);
    EXPECT_TRUE(entries.empty()); // every call matched its function's parameters
}

// The user argument is ignored: the session's user decides.
TEST_F(LookupMembersTest, SingleObjectOfTheSessionUser)
{
    // User 202 belongs to no group, while the logged-in 201 may see business 102. Getting
    // warehouse 2101 back shows that the argument played no part.
    EXPECT_EQ(call("SnglObj_wh", {202, kKept, kKept, kKept, kKept}).toInt(), 1);
    EXPECT_EQ(last[1].toString(), "Склад");
    EXPECT_EQ(last[2].toInt(), 2101);
    EXPECT_EQ(last[3].toString(), "Бизнес 2");
    EXPECT_EQ(last[4].toInt(), 102);
    // The fixture has no row for this lookup, so it answers -1 even though the id passed is the
    // session's own user.
    EXPECT_EQ(call("SnglObj_MN", {201, kKept, kKept, kKept, kKept}).toInt(), -1);
    EXPECT_EQ(last[1], kKept);
}

// Without a row the typed outputs stay as the caller sent them, not converted.
TEST_F(LookupMembersTest, NoRowKeepsTypedOutputsAsSent)
{
    EXPECT_EQ(call("UNSel_AccBsn", {1103, kKept, kKept}).toInt(), -1);
    EXPECT_EQ(last[1], kKept);
    EXPECT_EQ(last[2], kKept);
    EXPECT_EQ(call("BsnNumByID", {999, 5}).toInt(), -1);
    // Comparing variants checks the type too: the 5 must still be an integer, not a text such as
    // "5".
    EXPECT_EQ(last[1], QVariant(5));
}

// Empty text without rows, one line without a break, lines joined by CR LF.
TEST_F(LookupMembersTest, AccountBalanceText)
{
    // Compared as a variant, so an empty text passes and an empty variant doesn't.
    EXPECT_EQ(call("UN_AccSumm", {1101, QVariant()}), QVariant(QString()));
    EXPECT_EQ(call("UN_AccSummByCur", {1101, QVariant(), 11}).toDouble(), 0.0);

    PQclear(exec("INSERT INTO t_move VALUES (1101, 12, 20), (1101, 11, 1500.5)"));
    // The dollar line comes first although its currency id, 12, is greater than the rouble's 11:
    // the lines don't follow the ids. Amounts are padded to two decimals, 1500.5 giving 1500.50.
    EXPECT_EQ(call("UN_AccSumm", {1101, QVariant()}).toString(), "20.00 Доллар\r\n1500.50 Рубль");
    EXPECT_DOUBLE_EQ(call("UN_AccSummByCur", {1101, QVariant(), 11}).toDouble(), 1500.5);
    PQclear(exec("DELETE FROM t_move WHERE id_currency = 11"));
    EXPECT_EQ(call("UN_AccSumm", {1101, QVariant()}).toString(), "20.00 Доллар");
    EXPECT_TRUE(entries.empty());

    // -0.004 rounds to zero and must lose its minus sign rather than print as -0.00.
    EXPECT_EQ(lookupadmin::accSummLine(-0.004, "А"), "0.00 А");
    // .125 is exact in binary, so this is a true tie: it goes away from zero to .13, where
    // rounding to even would give .12. Thousands get no separator.
    EXPECT_EQ(lookupadmin::accSummLine(-1234567.125, "Б"), "-1234567.13 Б");
}

// Failures answer the member's failure value and leave one log entry that
// starts with the function's name.
TEST_F(LookupMembersTest, FailuresAnswerTheFailureValueAndLog)
{
    // The names are quoted because PostgreSQL folds unquoted ones to lower case and would then
    // create a different function.
    breakFunction(
        R"("UN_AccSumm"(p_id_acc integer DEFAULT NULL, p_date timestamp DEFAULT NULL, p_id_currency integer DEFAULT NULL))",
        "TABLE (id_currencyoper integer, summ double precision, crnname varchar)");
    breakFunction(R"("ADM_GetMeasureInfo_v2"(p_id_measure integer DEFAULT NULL))",
        "TABLE (id_measure integer, id_business integer, name varchar, shortname varchar, id_basemeasure integer, "
        "koef double precision, disabled boolean, okei varchar)");
    breakFunction(R"("UNSel_CABsn"(p_id integer DEFAULT NULL))",
        "TABLE (id_business integer, isown boolean, id_cagroup integer)");
    breakFunction(R"("GetName_WH"(p_id_wh integer DEFAULT NULL))", "TABLE (name varchar, id_business integer)");

    // Member and function are separate columns since the log names the function: GetWHName fails
    // as GetName_WH. Failure values differ by member; GetMeasureName answers null here but an
    // empty text for an absent id, while UNSel_CABsn answers -1 in both cases and only the log
    // tells them apart.
    struct {
        const char* member;
        QVariantList args;
        QVariant expected;
        const char* function;
    } const cases[] = {
        {"UN_AccSumm", {1101, QVariant()}, QVariant(QString()), "UN_AccSumm"},
        {"GetMeasureName", {7001}, nullValue(), "ADM_GetMeasureInfo_v2"},
        {"UNSel_CABsn", {4101, true, kKept}, QVariant(-1), "UNSel_CABsn"},
        {"GetWHName", {2101}, QVariant(QString()), "GetName_WH"},
    };
    for (const auto& c : cases) {
        // The log grows from call to call, so it is emptied first to let the count of one belong
        // to this case.
        entries.clear();
        const QVariant v = call(c.member, c.args);
        EXPECT_TRUE(sameValue(v, c.expected)) << c.member << " " << v.toString().toStdString();
        // Stops the test here if the log is empty, as the lines below read its first entry.
        ASSERT_EQ(entries.size(), 1u) << c.member;
        EXPECT_EQ(entries[0].text, QString::fromLatin1(c.function) + " Сбой базы");
        EXPECT_EQ(entries[0].category, 0);
        EXPECT_EQ(entries[0].id, 0);
    }
    entries.clear();
    const QVariant byCur = call("UN_AccSummByCur", {1101, QVariant(), 11});
    // A null also converts to 0.0, so the answer is first shown to be a real number. This member
    // goes through the function broken above for UN_AccSumm, which is why it fails too.
    EXPECT_TRUE(!isNullish(byCur) && byCur.toDouble() == 0.0);
    EXPECT_EQ(entries.size(), 1u);
}

} // namespace
