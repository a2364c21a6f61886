#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (roubles) with a warehouse, two accounts, counterparty Альфа
// and a dollar of its own; 102 is another business. User 201 holds viewing (7),
// reports (6), the balance (15) and its closing (12) in 101 and viewing in
// 102; 202 holds only the operation rights and viewing in 101.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, value, rate) VALUES (12, 101, 'Доллар', '$', 'USD', 1, 90),
    (13, 102, 'Доллар', '$', 'USD', 1, 91);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов'), (202, 'u2', 'Петров');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ops');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g, 101, f FROM unnest(ARRAY[301, 302]) g, unnest(ARRAY[1, 2, 4, 5, 7, 11, 16, 17, 18, 19, 25]) f
UNION ALL SELECT 301, 101, f FROM unnest(ARRAY[6, 12, 15]) f
UNION ALL SELECT 301, 102, f FROM unnest(ARRAY[1, 7]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад'), (2102, 102, 'Склад 2');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары'), (6002, 102, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1),
    (6201, 6002, 'Болты', 7001, 1);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа'), (4201, 102, 'Гамма');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'), (5201, 4201, 102, 'Гамма');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class BalanceTest : public DatabaseTest {
protected:
    BalanceTest() { fixture = kFixture; }

    std::string add(int kind, bool in, const std::string& fields, const char* day, int bsn = 101, int cur = 11)
    {
        const std::string id = scalar(("SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => " + std::to_string(bsn) + ", p_opertypein => " + (in ? "true" : "false")
            + ", p_id_currencyoper => " + std::to_string(cur) + ", p_id_currencyinv => 11, " + fields + ")")
                                          .c_str());
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {id.c_str(), day}));
        return id;
    }
    void line(const std::string& id, const char* goods, const char* amount, const char* price)
    {
        PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, $2::int, NULL, $3::float8, $4::float8, NULL, NULL))",
            {id.c_str(), goods, amount, price}));
    }
    void visa(const std::string& id) { PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {id.c_str()})); }

    // A receipt of 10 × 50 (approved), a sale of 4 at 80 to Альфа (approved),
    // a payment from Альфа of 200 dollars (approved), a transfer of 100 from
    // the till to the bank (not approved, two halves), an outgoing payment of
    // 30 in February (approved), and a receipt in business 102.
    void operations()
    {
        const std::string r = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101", "2026-01-05 10:00");
        line(r, "6101", "10", "50");
        visa(r);
        const std::string s = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101", "2026-01-10 10:00");
        line(s, "6101", "4", "80");
        visa(s);
        visa(add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 200", "2026-01-15 00:00", 101, 12));
        add(2, false, "p_id_acc => 1101, p_id_acc_ext => 1102, p_pricefinoper => 100", "2026-01-31 23:59:59.999");
        visa(add(2, false, "p_id_acc => 1102, p_pricefinoper => 30, p_koeff => -1", "2026-02-03 12:00"));
        const std::string x = add(1, true, "p_id_warehouse => 2102, p_id_repr => 5201", "2026-01-07 10:00", 102);
        line(x, "6201", "1", "7");
    }
};

// The totals are the sums of the journal's rows under the same filter: each
// group summed here straight from "UN_ArcBy_v3"'s columns (groups that net
// to zero left out on both sides).
TEST_F(BalanceTest, TotalsAreTheSumsOfTheJournalRowsOfTheSameFilter)
{
    operations();
    const char* const expected = R"sql(
        WITH j AS (SELECT * FROM "UN_ArcBy_v3"($1::int, $4::boolean, $2::timestamp, $3::timestamp)),
        parts AS (
            SELECT 0 AS tab, -1 AS g, id_currencybsn AS cur, sum(opersum_offercalced) AS s FROM j WHERE opertypein GROUP BY 3
            UNION ALL SELECT 0, -2, id_currencybsn, sum(opersum_offercalced) FROM j WHERE NOT opertypein GROUP BY 3
            UNION ALL SELECT 0, -3, id_currencybsn, sum(CASE WHEN opertypein THEN opersum_offercalced
                                                          ELSE -opersum_offercalced END) FROM j GROUP BY 3
            UNION ALL SELECT 0, -4, id_currencybsn, sum(opertotaldeltacrn) FROM j GROUP BY 3
            UNION ALL SELECT 1, -1, id_currencyoper, sum(summoper) FROM j WHERE opervid IN (2, 102) AND opertypein GROUP BY 3
            UNION ALL SELECT 1, -2, id_currencyoper, sum(summoper) FROM j WHERE opervid IN (2, 102) AND NOT opertypein GROUP BY 3
            UNION ALL SELECT 1, -3, id_currencyoper, sum(CASE WHEN opertypein THEN summoper ELSE -summoper END)
                      FROM j WHERE opervid IN (2, 102) GROUP BY 3
            UNION ALL SELECT 1, -4, id_currencybsn, sum(opertotaldeltacrn) FROM j WHERE opervid IN (2, 102) GROUP BY 3
            UNION ALL SELECT 2, -1, id_currencyoper, sum(summoper) FROM j WHERE opervid IN (1, 101) AND opertypein GROUP BY 3
            UNION ALL SELECT 2, -2, id_currencyoper, sum(summoper) FROM j WHERE opervid IN (1, 101) AND NOT opertypein GROUP BY 3
            UNION ALL SELECT 2, -3, id_currencybsn, sum(crn_opersum_inv) FROM j WHERE opervid IN (1, 101) AND NOT opertypein GROUP BY 3
            UNION ALL SELECT 2, -4, id_currencybsn, sum(opertotaldeltacrn) FROM j WHERE opervid IN (1, 101) AND NOT opertypein GROUP BY 3)
        SELECT string_agg(tab || ':' || g || ':' || cur || '=' || round(s::numeric, 2), ' ' ORDER BY tab, g DESC, cur)
        FROM parts WHERE s <> 0 AND (tab = 0 OR $5::int & (1 << (tab - 1)) <> 0))sql";
    const char* const totals = R"sql(
        SELECT string_agg(tab || ':' || totalnum || ':' || id_currency || '=' || round(sum::numeric, 2), ' '
                          ORDER BY tab, totalnum DESC, id_currency)
        FROM "UN_ArcSumm"($1::int, $2::timestamp, $3::timestamp, $4::boolean, $5::int)
        WHERE tab IN (0, 1, 2) AND totalnum >= -4 AND round(sum::numeric, 2) <> 0)sql";
    struct Case {
        const char* bsn;
        const char* from;
        const char* to;
        const char* viza;
        const char* kinds;
    };
    const Case cases[] = {
        {"101", "2026-01-01", "2026-02-28 23:59:59.999", nullptr, "31"},
        {"101", "2026-01-01", "2026-02-01", nullptr, "31"}, // the day after as the upper bound
        {"101", "2026-01-01", "2026-01-31 23:59:59.999", "true", "31"},
        {"101", "2026-01-01", "2026-02-28 23:59:59.999", "false", "31"},
        {"-13", "2026-01-01", "2026-02-28 23:59:59.999", nullptr, "31"},
        {"101", "2026-01-01", "2026-02-28 23:59:59.999", nullptr, "1"},
        {"101", "2026-03-01", "2026-03-31 23:59:59.999", nullptr, "31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bsn) + " " + c.from + " " + c.to + " " + (c.viza ? c.viza : "null"));
        EXPECT_EQ(scalar(totals, {c.bsn, c.from, c.to, c.viza, c.kinds}),
            scalar(expected, {c.bsn, c.from, c.to, c.viza, c.kinds}));
    }
    // Figures by hand: received 500, sold 320 at a cost of 200 (profit 120),
    // paid in 200 dollars; business 102 is 201's too, with viewing.
    EXPECT_EQ(scalar(totals, {"101", "2026-01-01", "2026-01-31 23:59:59.999", "true", "31"}),
        "0:-1:11=18500.00 0:-2:11=320.00 0:-3:11=18180.00 0:-4:11=120.00 1:-1:12=200.00 1:-3:12=200.00 2:-1:11=500.00 "
        "2:-2:11=320.00 2:-3:11=200.00 2:-4:11=120.00");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"UN_ArcSumm\"(102, '2026-01-01', '2026-01-31')"), "3");
    actAs("202");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"UN_ArcSumm\"(102, '2026-01-01', '2026-01-31')"), "0");
}

// The closings list needs a business and the balance right in it; a closing
// needs the closing right and is one per moment.
TEST_F(BalanceTest, ClosingsAreListedOnlyForABusinessWithTheBalanceRight)
{
    const std::string a = scalar("SELECT bln_rez_save(101, '2026-03-31 23:59:59')");
    scalar("SELECT bln_rez_save(101, '2026-04-15 12:00')");
    EXPECT_EQ(
        failure("SELECT bln_rez_save(101, '2026-03-31 23:59:59')"), "Баланс бизнеса на 31.03.2026 23:59:59 уже закрыт");
    PQclear(exec("INSERT INTO bln_rez_row (id_rez, id, rowname, ordnum, opersummsyscur, roword) "
                 "VALUES ($1::int, 2, 'Итого', 100, 700, 2), ($1::int, 1, 'Деньги', 20, 700, 1)",
        {a.c_str()}));

    EXPECT_EQ(list(R"(SELECT to_char(datecreate, 'DD.MM.YYYY HH24:MI:SS') || ' ' || name
                      FROM "BLN_RezGetList"(101, '2026-03-01', '2026-04-30 23:59:59.999'))"),
        "31.03.2026 23:59:59 Бизнес 1,15.04.2026 12:00:00 Бизнес 1");
    EXPECT_EQ(list(R"(SELECT id_business FROM "BLN_RezGetList"(101, '2026-04-01', '2026-04-30 23:59:59.999'))"), "101");
    EXPECT_EQ(list("SELECT rowname FROM bln_rez_rows($1::int)", {a.c_str()}), "Деньги,Итого");

    for (const char* bsn : {"NULL", "-1", "0"})
        EXPECT_EQ(failure(std::string("SELECT * FROM \"BLN_RezGetList\"(") + bsn + ", NULL, NULL)"), "Выберите бизнес");
    EXPECT_NE(failure(R"(SELECT * FROM "BLN_RezGetList"(102, NULL, NULL))"), "");
    actAs("202");
    EXPECT_NE(failure(R"(SELECT * FROM "BLN_RezGetList"(101, NULL, NULL))"), "");
    EXPECT_NE(failure("SELECT * FROM bln_rez_rows($1::int)", {a.c_str()}), "");
    EXPECT_NE(failure("SELECT bln_rez_save(101, '2026-05-01')"), "");
}

// Each figure's rows add up to the figure: profit is the sale's margin, the
// other costs the February payment, every row signed by its direction.
TEST_F(BalanceTest, DetailRowsAddUpToTheirFigure)
{
    operations();
    const char* const sum = R"sql(
        SELECT count(*) || ' ' || coalesce(round(sum(worksum)::numeric, 2)::text, '-')
        FROM "UN_BalanceForm_Detail"(101, '2026-01-01', '2026-03-01', p_isup => $1::boolean,
                                     p_isnotrawz => $2::boolean, p_isdown => $3::boolean))sql";
    EXPECT_EQ(scalar(sum, {"true", nullptr, nullptr}), "1 120.00");
    EXPECT_EQ(scalar(sum, {nullptr, "true", nullptr}), "1 -30.00");
    EXPECT_EQ(scalar(sum, {nullptr, nullptr, "true"}), "0 -");
    // Approved stored halves only: receipt +500, sale -320, payment +18000, cost -30.
    EXPECT_EQ(scalar(sum, {nullptr, nullptr, nullptr}), "4 18150.00");
    EXPECT_EQ(failure(R"(SELECT * FROM "UN_BalanceForm_Detail"(-1, NULL, NULL))"), "Выберите бизнес");
    // The right its window opens with (6), not the balance's (15).
    PQclear(exec("DELETE FROM group_right WHERE id_group = 301 AND id_func = 15"));
    EXPECT_EQ(scalar(sum, {nullptr, nullptr, nullptr}), "4 18150.00");
    PQclear(exec("DELETE FROM group_right WHERE id_group = 301 AND id_func = 6"));
    EXPECT_NE(failure(R"(SELECT * FROM "UN_BalanceForm_Detail"(101, NULL, NULL))"), "");
    actAs("202");
    EXPECT_NE(failure(R"(SELECT * FROM "UN_BalanceForm_Detail"(101, NULL, NULL))"), "");
}

// The rate history lists what a rate change stored, and only in businesses
// where the user holds the reports right: no business means those, not all.
TEST_F(BalanceTest, RateHistoryListsOnlyBusinessesWithTheReportsRight)
{
    PQclear(exec("UPDATE currency SET rate = 92 WHERE id_currency = 12"));
    PQclear(exec("UPDATE currency SET rate = 93 WHERE id_currency = 13"));
    const char* const history = R"(SELECT id_business || ':' || realrate
        FROM "Crn_RatesHistory"(12, $1::int, localtimestamp::date, localtimestamp::date + 1))";
    EXPECT_EQ(list(history, {nullptr}), "101:90,101:92");
    EXPECT_EQ(list(history, {"102"}), "");
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 102, 6)"));
    EXPECT_EQ(list(history, {nullptr}), "101:90,101:92,102:91,102:93");
    actAs("202");
    EXPECT_EQ(list(history, {nullptr}), "");
}

} // namespace
