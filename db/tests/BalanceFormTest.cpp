#include "TestDatabase.h"

#include <functional>
#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101 keeps its books in roubles (11); the dollar (12) is worth 90
// roubles from 1 January 2026 on. A till and a bank account, a warehouse, a
// workshop, one goods item, a supplier and a buyer. User 201 holds every
// operation and visa right, reports (6), the balance (15) and its closing
// (12); 202 the balance and reports without the closing; 203 reports alone.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, value, rate) VALUES (12, 101, 'Доллар', '$', 1, 90);
INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate) VALUES (101, 12, '2026-01-01 09:00', 90);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов'), (202, 'u2', 'Петров'), (203, 'u3', 'Сидоров');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'balance'), (303, 'reports');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202), (303, 203);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 5, 6, 7, 11, 12, 15, 16, 17, 18, 19]) f
UNION ALL SELECT 302, 101, f FROM unnest(ARRAY[6, 15]) f
UNION ALL SELECT 303, 101, 6;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (3101, 101, 'Цех');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Поставщик'), (4102, 101, 'Покупатель');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель');
SELECT set_config('qrt.id_user', '201', false);
)sql";

// The balance as "dsBal_v2" reads it at a moment, with the change since a moment.
const char* const kBalance = R"(SELECT * FROM "UN_BalanceForm_v2"(101, $1::timestamp, false, false, false, false,
                                    $2::timestamp, 0, 0, true, true, 201))";

class BalanceFormTest : public DatabaseTest {
protected:
    BalanceFormTest() { fixture = kFixture; }

    // An operation as the editors send it, dated, approved; goods lines as amount/price pairs.
    void oper(int kind, bool in, const char* at, const std::string& fields, int currency = 11,
        std::vector<std::pair<const char*, const char*>> lines = {})
    {
        const std::string id = scalar(("SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => 101, p_opertypein => " + (in ? "true" : "false") + ", p_id_currencyoper => "
            + std::to_string(currency) + ", p_id_currencyinv => 11, " + fields + ")")
                                          .c_str());
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {id.c_str(), at}));
        for (const auto& [amount, price] : lines)
            PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, $2::float8, $3::float8, NULL, NULL))",
                {id.c_str(), amount, price}));
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {id.c_str()}));
    }

    // The first-level figures by kind: money/stock/debtors/creditors/equity/check.
    std::string figures(const char* at)
    {
        return scalar(
            (std::string(
                 "SELECT string_agg(coalesce(round(opersummsyscur::numeric, 2)::text, '-'), '/' ORDER BY o) FROM "
                 "unnest(ARRAY[20, 30, 70, 120, 170, 110]) WITH ORDINALITY k(n, o) LEFT JOIN (")
                + kBalance + ") b ON b.ordnum = k.n AND b.rowlevel = 1")
                .c_str(),
            {at, nullptr});
    }

    // Rows that break the balance's own rules at a moment, with the change
    // since `from`: a row with children that is not their sum, totals that are
    // not the sums of their side's first-level rows, a Delta that is not value
    // less old, an old value that is not the balance at `from`.
    std::string broken(const char* at, const char* from)
    {
        const std::string b = std::string("(") + kBalance + ")";
        return list("WITH b AS " + b
                + ", o AS (SELECT * FROM \"UN_BalanceForm_v2\"(101, $2::timestamp)) "
                  "SELECT p.rowname FROM b p WHERE p.haschld AND p.rowlevel > 0 AND round(p.opersummsyscur::numeric, "
                  "2) "
                  "<> (SELECT round(sum(c.opersummsyscur)::numeric, 2) FROM b c WHERE c.id_rr = p.id) "
                  "UNION ALL SELECT 'Итого активы' FROM b t WHERE t.ordnum = 100 AND round(t.opersummsyscur::numeric, "
                  "2) "
                  "<> (SELECT round(sum(opersummsyscur)::numeric, 2) FROM b WHERE rowlevel = 1 AND isdeb AND NOT "
                  "istotal) "
                  "UNION ALL SELECT 'Итого пассивы' FROM b t WHERE t.ordnum = 180 AND round(t.opersummsyscur::numeric, "
                  "2) "
                  "<> (SELECT round(sum(opersummsyscur)::numeric, 2) FROM b WHERE rowlevel = 1 AND NOT isdeb "
                  "AND NOT istotal) "
                  "UNION ALL SELECT 'Delta ' || rowname FROM b WHERE rowlevel > 0 AND ordnum <> 200 "
                  "AND abs(delta - (opersummsyscur - opersummsyscurold)) > 0.001 "
                  "UNION ALL SELECT 'OLD ' || b.rowname FROM b JOIN o ON o.ordnum = b.ordnum AND o.rowname = b.rowname "
                  "AND o.rowlevel = b.rowlevel WHERE b.ordnum <> 200 "
                  "AND abs(b.opersummsyscurold - o.opersummsyscur) > 0.001 "
                  "UNION ALL SELECT 'Val ' || rowname FROM b WHERE ordnum IN (20, 30) AND rowlevel > 0 "
                  "AND abs(opersummsyscur - coalesce(val1, 0) - coalesce(val2, 0) * 90) > 0.001 AND $1::timestamp < "
                  "'2026-01-20'",
            {at, from});
    }

    // The result rows whose detail does not add up to them: "dsBlnDet2" by
    // its switch, "dsBalDet" by the row's kind.
    std::string detailsOff(const char* at)
    {
        return list(std::string(R"(
            WITH b AS (SELECT * FROM "UN_BalanceForm_v2"(101, $1::timestamp)),
            k(ordnum, sw) AS (VALUES (91, 'raw'), (90, 'cost'), (95, 'crn'), (163, 'up'), (98, 'down'), (140, 'in'))
            SELECT b.rowname FROM b JOIN k ON k.ordnum = b.ordnum AND b.id_manufact IS NULL
            WHERE round(b.opersummsyscur::numeric, 2) <> coalesce((SELECT round(sum(worksum)::numeric, 2)
                    FROM "UN_BalanceForm_Detail_V2"(101, $1::timestamp, k.sw = 'raw', k.sw = 'cost', k.sw = 'crn',
                                                    k.sw = 'up', k.sw = 'down', k.sw = 'in', NULL)), 0)
               OR round(b.opersummsyscur::numeric, 2) <> coalesce((SELECT round(sum(worksum)::numeric, 2)
                    FROM "UN_BalanceForm_Detail_V3"(101, $1::timestamp, NULL, b.ordnum, NULL, NULL, NULL, NULL)), 0)
            UNION ALL
            SELECT b.rowname FROM b WHERE b.id_manufact IS NOT NULL
               AND round(b.opersummsyscur::numeric, 2) <> coalesce((SELECT round(sum(worksum)::numeric, 2)
                    FROM "UN_BalanceForm_Detail_V2"(101, $1::timestamp, b.ordnum = 91, false, false, false, false,
                                                    b.ordnum = 140, b.id_manufact)), 0))"),
            {at});
    }
};

// After each step of a month's trade in two currencies the first-level
// figures are those counted here by hand, the check row is zero, every sum
// row is the sum of its children, Delta is value less old (old: the balance
// at 3 January), and each result row's details add up to it.
TEST_F(BalanceFormTest, FiguresAfterEachStepMatchAHandCount)
{
    struct Step {
        const char* name;
        const char* at;
        std::function<void()> act;
        const char* figures; // money/stock/debtors/creditors/equity/check
    };
    const std::vector<Step> steps = {
        {"opening balances", "2026-01-02 23:59:59.999",
            [this] {
                oper(102, true, "2026-01-02 10:00", "p_id_acc => 1101, p_pricefinoper => 10000");
                oper(102, true, "2026-01-02 10:00", "p_id_acc => 1102, p_pricefinoper => 1000", 12);
                oper(101, true, "2026-01-02 10:00", "p_id_warehouse => 2101", 11, {{"10", "50"}});
            },
            "100000.00/500.00/0.00/0.00/100500.00/0.00"},
        {"receipt", "2026-01-05 23:59:59.999",
            [this] {
                oper(1, true, "2026-01-05 10:00", "p_id_warehouse => 2101, p_id_repr => 5101", 11, {{"10", "70"}});
            },
            "100000.00/1200.00/0.00/700.00/100500.00/0.00"},
        {"sale", "2026-01-10 23:59:59.999",
            [this] {
                oper(1, false, "2026-01-10 10:00", "p_id_warehouse => 2101, p_id_repr => 5102", 11, {{"4", "100"}});
            },
            "100000.00/960.00/400.00/700.00/100660.00/0.00"},
        {"USD payment", "2026-01-15 23:59:59.999",
            [this] {
                oper(2, true, "2026-01-15 10:00", "p_id_acc => 1102, p_id_repr => 5102, p_pricefinoper => 3", 12);
            },
            "100270.00/960.00/130.00/700.00/100660.00/0.00"},
        {"cost", "2026-01-16 23:59:59.999",
            [this] { oper(2, false, "2026-01-16 12:00", "p_id_acc => 1101, p_pricefinoper => 300, p_koeff => -1"); },
            "99970.00/960.00/130.00/700.00/100360.00/0.00"},
        {"transfer and production", "2026-01-18 23:59:59.999",
            [this] {
                oper(2, false, "2026-01-17 12:00", "p_id_acc => 1101, p_id_acc_ext => 1102, p_pricefinoper => 1000");
                oper(1, false, "2026-01-18 10:00", "p_id_warehouse => 2101, p_id_manufact_ext => 3101", 11,
                    {{"2", "0"}});
                oper(1, true, "2026-01-18 16:00", "p_id_warehouse => 2101, p_id_manufact_ext => 3101", 11,
                    {{"1", "150"}});
            },
            "99970.00/990.00/130.00/700.00/100390.00/0.00"},
        {"rate change", "2026-01-20 23:59:59.999",
            [this] {
                PQclear(exec("INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate) "
                             "VALUES (101, 12, '2026-01-20 09:00', 100)"));
            },
            "110000.00/990.00/100.00/700.00/110390.00/0.00"},
        {"closing", "2026-01-26 23:59:59.999",
            [this] { PQclear(exec(R"(SELECT * FROM "UN_BalanceForm_v2"(101, '2026-01-25 12:00', false, true))")); },
            "110000.00/990.00/100.00/700.00/110390.00/0.00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(figures(s.at), s.figures);
        EXPECT_EQ(broken(s.at, "2026-01-03 00:00"), "");
        EXPECT_EQ(detailsOff(s.at), "");
    }
    // The closing's rows are the balance at its moment; after it the result
    // rows start again and what came before stands as the past result.
    EXPECT_EQ(list(R"(SELECT rowname || ':' || round(opersummsyscur::numeric, 2) FROM bln_rez_rows(
                          (SELECT id_rez FROM bln_rez)) ORDER BY id)"),
        list(R"(SELECT rowname || ':' || round(opersummsyscur::numeric, 2)
                FROM "UN_BalanceForm_v2"(101, '2026-01-25 12:00') WHERE rowlevel <> -13 ORDER BY id)"));
    EXPECT_EQ(
        list(
            R"(SELECT ordnum || ':' || round(opersummsyscur::numeric, 2) FROM "UN_BalanceForm_v2"(101, '2026-01-26 23:59:59.999')
                      WHERE ordnum IN (160, 165) ORDER BY ordnum)"),
        "160:9890.00,165:0.00");
    EXPECT_EQ(scalar(R"(SELECT datecreate FROM "RP_WHStateDates_Get"())"), "2026-01-25 12:00:00");
}

// The result rows of the month before the closing, one by one, and the
// period detail ("dsBlnDetail") over the same days adds up to each.
TEST_F(BalanceFormTest, ResultRowsAndThePeriodDetailAgree)
{
    oper(102, true, "2026-01-02 10:00", "p_id_acc => 1102, p_pricefinoper => 1000", 12);
    oper(101, true, "2026-01-02 10:00", "p_id_warehouse => 2101", 11, {{"10", "50"}});
    oper(1, false, "2026-01-10 10:00", "p_id_warehouse => 2101, p_id_repr => 5102", 11, {{"4", "100"}});
    oper(1, false, "2026-01-11 10:00", "p_id_warehouse => 2101, p_id_repr => 5102", 11, {{"1", "20"}});
    oper(2, false, "2026-01-16 12:00", "p_id_acc => 1102, p_pricefinoper => 2, p_koeff => -1", 12);
    oper(1, false, "2026-01-18 10:00", "p_id_warehouse => 2101, p_id_manufact_ext => 3101", 11, {{"2", "0"}});
    PQclear(exec("INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate) "
                 "VALUES (101, 12, '2026-01-20 09:00', 100)"));
    EXPECT_EQ(
        list(
            R"(SELECT ordnum || ':' || round(opersummsyscur::numeric, 2) FROM "UN_BalanceForm_v2"(101, '2026-01-31 23:59:59.999')
                      WHERE ordnum IN (163, 98, 90, 91, 140, 95, 115) AND id_manufact IS NULL ORDER BY id)"),
        "163:200.00,98:-30.00,90:-180.00,91:-100.00,140:0.00,95:0.00,115:9980.00");
    EXPECT_EQ(
        list(R"(SELECT f || ':' || round(sum(worksum)::numeric, 2) FROM unnest(ARRAY['up', 'down', 'cost', 'raw']) f,
                      LATERAL "UN_BalanceForm_Detail"(101, '2026-01-01', '2026-02-01', f = 'raw', f = 'cost', false,
                                                      f = 'up', f = 'down', false, NULL) GROUP BY f ORDER BY f)"),
        "cost:-180.00,down:-30.00,raw:-100.00,up:200.00");
    // The change since a moment is what its detail lists after it.
    EXPECT_EQ(scalar(R"(SELECT round(sum(worksum)::numeric, 2) FROM "UN_BalanceForm_Detail_V3"(
                            101, NULL, '2026-01-10 12:00', 98, NULL, NULL, NULL, NULL))"),
        scalar(R"(SELECT round(delta::numeric, 2) FROM "UN_BalanceForm_v2"(101, NULL, p_datefrom => '2026-01-10 12:00')
                  WHERE ordnum = 98)"));
}

// The budgets' picker kinds and the counterparty states are the balance's
// own rows of those kinds; small debts gather into one row.
TEST_F(BalanceFormTest, KindsAndStatesAreTheBalancesOwnRows)
{
    oper(102, true, "2026-01-02 10:00", "p_id_acc => 1101, p_pricefinoper => 10000");
    oper(1, true, "2026-01-05 10:00", "p_id_warehouse => 2101, p_id_repr => 5101", 11, {{"10", "70"}});
    oper(1, false, "2026-01-10 10:00", "p_id_warehouse => 2101, p_id_repr => 5102", 11, {{"4", "100"}});
    const auto rows = [this](const std::string& where, const char* mode, const char* user) {
        return list(std::string(R"(SELECT rowlevel || ' ' || rowname || ':' || round(opersummsyscur::numeric, 2)
                                   || ':' || coalesce(id_contragent::text, '') || ':' || coalesce(id_acc::text, '')
                                   FROM "UN_BalanceForm_v2"(101, NULL, p_techmode => $1::int, p_id_user => $2::int)
                                   WHERE )")
                + where + " ORDER BY id",
            {mode, user});
    };
    EXPECT_EQ(rows("true", "1", "201"), rows("ordnum = 70", "0", "201"));
    EXPECT_EQ(rows("true", "2", "201"), rows("ordnum = 120", "0", "201"));
    EXPECT_EQ(rows("true", "4", "201"), rows("ordnum = 20", "0", "201"));
    EXPECT_EQ(rows("true", "4", "201"), "1 Денежные средства:10000.00::,2 Касса:10000.00::1101");
    actAs("203");
    EXPECT_EQ(rows("true", "0", "-203"), rows("ordnum IN (70, 120)", "0", "-203"));
    EXPECT_EQ(rows("true", "0", "-203"),
        "1 Дебиторы:400.00::,2 Покупатель:400.00:4102:,1 Кредиторы:700.00::,2 Поставщик:700.00:4101:");
    EXPECT_EQ(failure(R"(SELECT * FROM "UN_BalanceForm_v2"(101, NULL, p_id_user => 203))"),
        "У вас нет прав на операцию \"Баланс бизнеса\" в бизнесе \"Бизнес 1\"");
    actAs("201");
    EXPECT_EQ(list(R"(SELECT rowname || ':' || round(opersummsyscur::numeric, 2) FROM "UN_BalanceForm_v2"(
                          101, NULL, p_minca => 500) WHERE ordnum IN (70, 120) ORDER BY id)"),
        "Дебиторы:400.00,Незначительные суммы:400.00,Кредиторы:700.00,Поставщик:700.00");
    // An object marked for the first level leaves its kind's row.
    PQclear(exec("UPDATE contragent SET showinroot = true WHERE id_contragent = 4102"));
    EXPECT_EQ(list(R"(SELECT rowlevel || ' ' || rowname || ':' || round(opersummsyscur::numeric, 2) || ':' || ontop
                      FROM "UN_BalanceForm_v2"(101, NULL) WHERE ordnum IN (70, 100, 110) ORDER BY id)"),
        "1 Дебиторы:0.00:false,1 Покупатель:400.00:true,1 Итого активы:10820.00:false,1 Проверка баланса:0.00:false");
}

// A closing needs right 12 and one moment closes once; nothing is written
// by a refused closing; no business reads nothing.
TEST_F(BalanceFormTest, ClosingsAreRefusedWithTheirText)
{
    oper(102, true, "2026-01-02 10:00", "p_id_acc => 1101, p_pricefinoper => 10000");
    actAs("202");
    EXPECT_EQ(failure(R"(SELECT * FROM "UN_BalanceForm_v2"(101, '2026-01-25 12:00', false, true))"),
        "У вас нет прав на операцию \"Закрытие периода баланса\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(scalar("SELECT count(*) FROM bln_rez") + "/" + scalar("SELECT count(*) FROM bln_rez_row"), "0/0");
    actAs("201");
    PQclear(exec(R"(SELECT * FROM "UN_BalanceForm_v2"(101, '2026-01-25 12:00', false, true))"));
    EXPECT_EQ(failure(R"(SELECT * FROM "UN_BalanceForm_v2"(101, '2026-01-25 12:00', false, true))"),
        "Баланс бизнеса на 25.01.2026 12:00:00 уже закрыт");
    EXPECT_EQ(scalar("SELECT count(DISTINCT id_rez) FROM bln_rez_row"), "1");
    EXPECT_EQ(failure(R"(SELECT * FROM "UN_BalanceForm_v2"(NULL, NULL))"), "Выберите бизнес");
    EXPECT_EQ(failure(R"(SELECT * FROM "UN_BalanceForm_Detail_V3"(-1, NULL, NULL, 163))"), "Выберите бизнес");
    EXPECT_EQ(list(R"(SELECT namemain || ':' || cnt FROM "UN_BalanceForm_BsnData_v2"(101, NULL))"), "Рубль:0");
}

} // namespace
