// Lookups: object to business, display names, single objects, account balances.

#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// User 201 works in businesses 101 and 102 (right 10 through group 301); 103 is
// someone else's. Each kind has objects in 101 and one in 103.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2'), (103, 'Чужой');
INSERT INTO currency (id_currency, id_bsn, name) VALUES (11, NULL, 'Рубль'), (12, 101, 'Доллар'), (13, 101, 'Евро');
INSERT INTO users (id_user, login) VALUES (201, 'u1');
INSERT INTO user_group (id_group, name) VALUES (301, 'g1');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10), (301, 102, 10);
INSERT INTO acc_group (id_acc_group, id_business, name) VALUES (1001, 101, 'Банк'), (1002, 103, 'Чужая');
INSERT INTO acc (id_acc, id_business, name, id_acc_group) VALUES
    (1101, 101, 'Счет Р', 1001), (1102, 101, 'Касса', NULL), (1103, 103, 'Чужой счет', 1002);
INSERT INTO warehouse_group (id_warehouse_group, id_business, name) VALUES (2001, 101, 'Склады');
INSERT INTO warehouse (id_warehouse, id_business, name, id_warehouse_group, disabled) VALUES
    (2101, 101, 'Склад 1', 2001, false), (2102, 102, 'Склад 2', NULL, true), (2103, 103, 'Чужой склад', NULL, false);
INSERT INTO manufact (id_manufact, id_business, name) VALUES (3101, 102, 'Цех'), (3103, 103, 'Чужой цех');
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (4001, 101, 'Покупатели');
INSERT INTO contragent (id_contragent, id_business, name, isown, id_cagroup) VALUES
    (4101, 101, 'Альфа', true, 4001), (4102, 101, 'Бета', false, NULL), (4103, 103, 'Чужой', false, NULL);
INSERT INTO repr_group (id_repr_group, id_business, name) VALUES (5001, 101, 'Частные');
INSERT INTO repr (id_repr, id_contragent, id_business, name, id_repr_group) VALUES
    (5101, 4101, 101, 'Иванов', 5001), (5102, NULL, 101, 'Сам по себе', NULL), (5103, 4102, 101, 'Петров', NULL),
    (5104, 4103, 103, 'Чужой представитель', NULL);
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 102, 'Товары'), (6002, 103, 'Чужие');
INSERT INTO goods (id_goods, id_ctg_goods, name) VALUES (6101, 6001, 'Гвозди'), (6102, 6002, 'Шурупы');
INSERT INTO measure (id_measure, id_business, name) VALUES (7001, 101, 'Штука');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class LookupTest : public DatabaseTest {
protected:
    // The fixture SQL is chosen in the constructor because GoogleTest constructs the object before
    // it calls SetUp.
    LookupTest() { fixture = kFixture; }

    // Every row, its columns joined by "|" (NULL as "-"), rows by ";".
    std::string rows(const std::string& sql)
    {
        // The text is run without parameters, so calls carry their ids as literals.
        PGresult* r = exec(sql.c_str());
        std::string out;
        for (int i = 0; i < PQntuples(r); ++i) {
            // Separators go before every row and column except the first, so two rows of three
            // columns read "12|20.5|Доллар;11|1507.5|Рубль". A query without rows gives an empty
            // string, which is how the tests express "not found".
            out += i ? ";" : "";
            for (int j = 0; j < PQnfields(r); ++j)
                out += (j ? "|" : "") + std::string(PQgetisnull(r, i, j) ? "-" : PQgetvalue(r, i, j));
        }
        PQclear(r);
        return out;
    }
};

// One lookup call with its expected answer. Two tests share the table: one compares each answer,
// the other takes the calls that normally find something and expects them to find nothing.
struct Case {
    const char* call; // SELECT * FROM <call>
    // Written in the format of rows(), so an empty string means no row, while "-" marks a NULL
    // column such as the missing group in "101|-".
    const char* visible; // the rows for an unlimited user
};

// What each lookup answers; foreign, missing and negative ids give no row.
const Case kCases[] = {
    {R"("UNSel_AccBsn"(1101))", "101|1001"},
    {R"("UNSel_AccBsn"(1102))", "101|-"},
    {R"("UNSel_AccBsn"(1103))", ""},
    {R"("UNSel_WHBsn"(2101))", "101|2001"},
    {R"("UNSel_WHBsn"(2102))", "102|-"},
    {R"("UNSel_WHBsn"(2103))", ""},
    {R"("UNSel_ManufBsn"(3101))", "102|-"},
    {R"("UNSel_ManufBsn"(3103))", ""},
    {R"("UNSel_CABsn"(4101))", "101|t|4001"},
    {R"("UNSel_CABsn"(4102))", "101|f|-"},
    {R"("UNSel_CABsn"(4103))", ""},
    {R"("UNSel_ReprBsn"(5101))", "101|t|4001|4101|5001"},
    {R"("UNSel_ReprBsn"(5102))", "101|f|-|-|-"},
    {R"("UNSel_ReprBsn"(5104))", ""},
    {R"("UNSel_PL_GoodsInf"(6101))", "102|6001|Гвозди"},
    {R"("UNSel_PL_GoodsInf"(6102))", ""},
    {R"("GetName_AccGroup"(1001))", "Банк|101"},
    {R"("GetName_AccGroup"(1002))", ""},
    {R"("GetName_WH"(2102))", "Склад 2|102"},
    {R"("GetName_WH"(2103))", ""},
    {R"("GetName_WHGroup"(2001))", "Склады|101"},
    {R"("GetName_CA"(4101))", "Альфа|101"},
    {R"("GetName_CA"(4103))", ""},
    {R"("GetName_CAGroup"(4001))", "Покупатели|101"},
    {R"("GetName_MN"(3101))", "Цех|102"},
    {R"("GetName_MN"(3103))", ""},
    {R"("GetName_Repr"(5103))", "Петров|101"},
    {R"("GetName_Repr"(5104))", ""},
    {R"("ADM_GetMeasureInfo_v2"(7001))", "7001|101|Штука|-|-|1|f|-"},
    {R"("UNSel_AccBsn"(-1))", ""},
    {R"("UNSel_CABsn"(999999))", ""},
    {R"("GetName_WH"(NULL))", ""},
    {R"("ADM_GetMeasureInfo_v2"(999999))", ""},
};

TEST_F(LookupTest, ObjectsOfTheUsersBusinessesOnly)
{
    // The call is streamed into the failure message because every case fails on the same source
    // line.
    for (const Case& c : kCases)
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + c.call), c.visible) << c.call;
}

// A blocked user, a hidden business or no login: nothing is found.
TEST_F(LookupTest, NothingWithoutAWorkingLogin)
{
    // Joins the answers of all cases that normally return rows, so a single leaked row makes the
    // result non-empty. Cases already expected to be empty would prove nothing here. The measure
    // lookup is left out and checked separately, only for the session without a login.
    const auto found = [&] {
        std::string out;
        for (const Case& c : kCases)
            if (*c.visible && std::string(c.call).find("Measure") == std::string::npos)
                out += rows(std::string("SELECT * FROM ") + c.call);
        return out;
    };
    // Each obstacle is undone before the next is set, so every empty result has one cause: first
    // the disabled user, then the disabled businesses, then the missing login.
    PQclear(exec("UPDATE users SET disabled = true WHERE id_user = 201"));
    EXPECT_EQ(found(), "");
    PQclear(exec("UPDATE users SET disabled = false WHERE id_user = 201"));
    // Both businesses of the user must be disabled, since the cases draw on objects from 101 and
    // 102.
    PQclear(exec("UPDATE business SET disabled = true WHERE id_business IN (101, 102)"));
    EXPECT_EQ(found(), "");
    PQclear(exec("UPDATE business SET disabled = false"));
    actAs("");
    EXPECT_EQ(found(), "");
    EXPECT_EQ(rows(R"(SELECT name FROM "ADM_GetMeasureInfo_v2"(7001))"), "");
}

// A permit-limited user finds accounts and counterparties only through permits;
// representatives follow their counterparty, one without a counterparty is seen.
TEST_F(LookupTest, PermitsLimitAccountsCounterpartiesAndRepresentatives)
{
    // From here on the group right alone no longer opens accounts and counterparties. The two
    // permits below name groups, not single objects: account group 1001 holds account 1101, and
    // counterparty group 4001 holds counterparty 4101.
    PQclear(exec("UPDATE users SET isppp = true WHERE id_user = 201"));
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_acc_group) VALUES (301, 101, 1001)"));
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_cagroup) VALUES (301, 101, 4001)"));
    EXPECT_EQ(rows(R"(SELECT * FROM "UNSel_AccBsn"(1101))"), "101|1001");
    // Account 1102 has no group, so a permit for group 1001 cannot reach it, although it lies in
    // the same business.
    EXPECT_EQ(rows(R"(SELECT * FROM "UNSel_AccBsn"(1102))"), "");
    EXPECT_EQ(rows(R"(SELECT * FROM "UNSel_CABsn"(4101))"), "101|t|4001");
    EXPECT_EQ(rows(R"(SELECT * FROM "UNSel_CABsn"(4102))"), "");
    EXPECT_EQ(rows(R"(SELECT name FROM "GetName_CA"(4102))"), "");
    // Representative 5101 belongs to the permitted 4101 and stays visible. 5103 belongs to 4102,
    // which no permit covers, so it disappears with its counterparty.
    EXPECT_EQ(rows(R"(SELECT id_ca FROM "UNSel_ReprBsn"(5101))"), "4101");
    EXPECT_EQ(rows(R"(SELECT name FROM "GetName_Repr"(5103))"), "");
    EXPECT_EQ(rows(R"(SELECT name FROM "GetName_Repr"(5102))"), "Сам по себе");
    // Warehouses know no permits.
    EXPECT_EQ(rows(R"(SELECT name FROM "GetName_WH"(2101))"), "Склад 1");
}

// A single object comes only when exactly one enabled object is visible to the
// session user, whatever user the client names.
TEST_F(LookupTest, SingleObjectOnlyWhenExactlyOneIsVisible)
{
    // No user 999 exists in the fixture, yet the answers below are those of session user 201. The
    // argument therefore does not decide what is visible.
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_Acc"(999))"), ""); // two accounts in 101
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_wh"(999))"), "Склад 1|2101|Бизнес 1|101"); // 2102 disabled
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_MN"(NULL))"), "Цех|3101|Бизнес 2|102"); // 3103 foreign
    // Two counterparties, 4101 and 4102, are visible here, so the lookup returns neither of them.
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_CA"(201))"), "");

    PQclear(exec("UPDATE users SET isppp = true WHERE id_user = 201"));
    // With limits on and no permits the number of visible accounts falls from two to zero, and
    // zero gives no row just as two did.
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_Acc"(201))"), "");
    // These permits name single objects, which brings each count to exactly one: account 1102 and
    // counterparty 4102.
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_acc) VALUES (301, 101, 1102)"));
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_contragent) VALUES (301, 101, 4102)"));
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_Acc"(201))"), "Касса|1102|Бизнес 1|101");
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_CA"(201))"), "Бета|4102|Бизнес 1|101");
    // A second permitted account makes the choice ambiguous again, so the answer goes back to
    // empty.
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_acc) VALUES (301, 101, 1101)"));
    EXPECT_EQ(rows(R"(SELECT * FROM "SnglObj_Acc"(201))"), "");
    // Disabling 1101 leaves 1102 as the only candidate although both permits remain: disabled
    // objects are dropped before counting.
    PQclear(exec("UPDATE acc SET disabled = true WHERE id_acc = 1101"));
    EXPECT_EQ(rows(R"(SELECT objid FROM "SnglObj_Acc"(201))"), "1102");
}

// Balances sum the account's movements per currency up to the moment, drop zero
// balances and order by currency name. Movements stand in for operations here.
TEST_F(LookupTest, AccountBalancePerCurrency)
{
    // Without any movements the account has no balance rows at all, rather than a row with zero.
    EXPECT_EQ(rows(R"(SELECT * FROM "UN_AccSumm"(1101, NULL, NULL))"), "");

    // PQexec runs the whole string as one implicit transaction and returns the last statement's
    // result, so the check below covers the table, the rows and the function together. The
    // replacement must keep the argument types of lk_acc_movements, otherwise PostgreSQL would add
    // an overload beside it instead of replacing it.
    PGresult* r = PQexec(conn, R"(CREATE TABLE t_move (id_acc integer, id_currency integer, summ numeric, at timestamp);
        INSERT INTO t_move VALUES (1101, 12, 100.504, '2026-01-01'), (1101, 12, -80, '2026-01-02'),
            (1101, 11, 1500.5, '2026-01-01'), (1101, 13, 5, '2026-01-01'), (1101, 13, -5, '2026-01-01'),
            (1101, 11, 7, '2026-02-01'), (1103, 11, 1, '2026-01-01');
        CREATE OR REPLACE FUNCTION lk_acc_movements(p_id_acc integer, p_date timestamp)
        RETURNS TABLE (id_currency integer, summ numeric) LANGUAGE sql STABLE AS $$
            SELECT m.id_currency, m.summ FROM t_move m
            WHERE m.id_acc = p_id_acc AND (p_date IS NULL OR m.at <= p_date) $$;)");
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    // Dollars: 100.504 - 80 = 20.504, returned rounded as 20.5. Roubles: 1500.5 + 7 = 1507.5.
    // Euros: 5 - 5 = 0, so that row is missing. The order follows the names, which is why currency
    // 12 precedes 11.
    EXPECT_EQ(rows(R"(SELECT * FROM "UN_AccSumm"(1101, NULL, NULL))"), "12|20.5|Доллар;11|1507.5|Рубль");
    // The cut-off falls just before 1 February, which leaves out the rouble movement of 7 and
    // gives 1500.5.
    EXPECT_EQ(
        rows(R"(SELECT * FROM "UN_AccSumm"(1101, '2026-01-31 23:59:59.999', NULL))"), "12|20.5|Доллар;11|1500.5|Рубль");
    // The third argument narrows the result to one currency. Asking for 13 by id still gives
    // nothing, because its balance is zero.
    EXPECT_EQ(rows(R"(SELECT summ FROM "UN_AccSumm"(1101, NULL, 11))"), "1507.5");
    EXPECT_EQ(rows(R"(SELECT summ FROM "UN_AccSumm"(1101, NULL, 13))"), "");
    // Account 1103 does have a movement of 1, so the empty answer comes from business 103 being
    // closed to the user, not from a lack of data.
    EXPECT_EQ(rows(R"(SELECT summ FROM "UN_AccSumm"(1103, NULL, NULL))"), ""); // foreign account
}

} // namespace
