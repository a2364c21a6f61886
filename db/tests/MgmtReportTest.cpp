#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (roubles) with a cash box (no bank) and a bank account, a
// warehouse, a production unit, formal distribution items Аренда and Налоги,
// counterparties Альфа, Бета, Гамма and goods: two raw materials, a product, an
// offcut and one never used. User 201 holds the operation rights and the
// balance right 15 in 101, user 202 only the operation rights.
// Cost report 300: group Офис (items Аренда: the distribution Аренда; Связь:
// money from the bank account), group Налоги (item Налоги: the distribution
// Налоги); report 100: group Налоги, item Налоги.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов'), (202, 'u2', 'Петров');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ops');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g, 101, f FROM unnest(ARRAY[301, 302]) g, unnest(ARRAY[1, 2, 4, 5, 7, 11, 16, 17, 18, 19, 25]) f
UNION ALL SELECT 301, 101, 15;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (2201, 101, 'Цех');
INSERT INTO acc (id_acc, id_business, name, bank) VALUES (1101, 101, 'Касса', NULL), (1102, 101, 'Банк', 'Первый банк');
INSERT INTO formal_distrib (id_formaldistrib, id_bsn, name) VALUES (8101, 101, 'Аренда'), (8102, 101, 'Налоги');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Сырье'), (6002, 101, 'Продукция');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1),
    (6102, 6001, 'Клей', 7001, 1), (6103, 6002, 'Изделие', 7001, 1), (6104, 6002, 'Обрезки', 7001, 1),
    (6105, 6001, 'Неликвид', 7001, 1);
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (3101, 101, 'Покупатели');
INSERT INTO contragent (id_contragent, id_business, name, id_cagroup) VALUES (4101, 101, 'Альфа', 3101),
    (4102, 101, 'Бета', NULL), (4103, 101, 'Гамма', NULL);
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5102, 4102, 101, 'Бета'), (5103, 4103, 101, 'Гамма');
INSERT INTO rpt_grp (id_grp, id_rep, name, fororder) VALUES (9001, 300, 'Офис', 1), (9002, 300, 'Налоги', 2),
    (9003, 100, 'Налоги', 1);
INSERT INTO rpt_item (id_item, id_grp, name, fororder) VALUES (9101, 9001, 'Аренда', 1), (9102, 9001, 'Связь', 2),
    (9103, 9002, 'Налоги', 1), (9104, 9003, 'Налоги', 1);
INSERT INTO rpt_cond (id_item, nature, id_formaldistrib, id_acc) VALUES (9101, NULL, 8101, NULL),
    (9102, 'Fin', NULL, 1102), (9103, NULL, 8102, NULL), (9104, NULL, 8102, NULL);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class MgmtReportTest : public DatabaseTest {
protected:
    MgmtReportTest() { fixture = kFixture; }

    std::string add(int kind, bool in, const std::string& fields, const char* moment)
    {
        const std::string id = scalar(("SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => 101, p_opertypein => " + (in ? "true" : "false")
            + ", p_id_currencyoper => 11, p_id_currencyinv => 11, " + fields + ")")
                                          .c_str());
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {id.c_str(), moment}));
        return id;
    }
    void line(const std::string& id, const char* goods, const char* amount, const char* price)
    {
        PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, $2::int, NULL, $3::float8, $4::float8, NULL, NULL))",
            {id.c_str(), goods, amount, price}));
    }
    std::string visa(const std::string& id)
    {
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {id.c_str()}));
        return id;
    }
    void cost(const char* fields, const char* moment) { visa(add(2, false, fields, moment)); }

    // Costs of 2026: Jan 100 cash to Аренда; Jan 40 from the bank to Аренда
    // (it meets Связь too: the first item takes it); Mar 30 from the bank
    // (Связь); Mar 25 cash to Налоги; Apr an offset of 7 with Альфа and May 11
    // cash (no report). Not counted: a cost of 2025, one not approved, one
    // deleted. A profit of 500 in January.
    void costs()
    {
        cost("p_id_acc => 1101, p_pricefinoper => 100, p_koeff => -1, p_id_formaldistrib => 8101", "2026-01-10 10:00");
        cost("p_id_acc => 1102, p_pricefinoper => 40, p_koeff => -1, p_id_formaldistrib => 8101", "2026-01-20 10:00");
        cost("p_id_acc => 1102, p_pricefinoper => 30, p_koeff => -1", "2026-03-05 10:00");
        cost("p_id_acc => 1101, p_pricefinoper => 25, p_koeff => -1, p_id_formaldistrib => 8102", "2026-03-06 10:00");
        visa(add(4, false, "p_id_repr => 5101, p_pricefinoper => 7, p_koeff => -1", "2026-04-01 10:00"));
        cost("p_id_acc => 1101, p_pricefinoper => 11, p_koeff => -1", "2026-05-02 10:00");
        cost("p_id_acc => 1101, p_pricefinoper => 1000, p_koeff => -1, p_id_formaldistrib => 8101",
            "2025-12-31 23:59:59.999");
        add(2, false, "p_id_acc => 1101, p_pricefinoper => 999, p_koeff => -1, p_id_formaldistrib => 8101",
            "2026-02-01 10:00");
        const std::string d = visa(add(2, false,
            "p_id_acc => 1101, p_pricefinoper => 500, p_koeff => -1, p_id_formaldistrib => 8101, p_id_repr => 5102",
            "2026-02-02 10:00"));
        PQclear(exec("UPDATE oper SET deleted = true WHERE id_oper = $1::int", {d.c_str()}));
        visa(add(2, true, "p_id_acc => 1101, p_pricefinoper => 500, p_koeff => 1", "2026-01-25 10:00"));
    }

    // Goods: Jan 5 a receipt of 10 Гвозди at 50 and 5 Клей at 20 from Альфа;
    // sample S-1: Jan 20 one Гвоздь to the unit, Feb 3 four Гвозди and two Клей
    // to it, Feb 10 three Изделие at 70 and two Обрезки at 5 back; Feb 15 one
    // Изделие sold to Альфа under S-1. Sample S-2: Feb 12 one Клей to the unit.
    // Гамма paid 300 on 1 Jun 2025.
    void goods()
    {
        const std::string r = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101", "2026-01-05 10:00");
        line(r, "6101", "10", "50");
        line(r, "6102", "5", "20");
        visa(r);
        const auto toUnit = [this](const char* moment, const char* text) {
            return add(1, false,
                std::string("p_id_warehouse => 2101, p_id_manufact_ext => 2201, p_opcomment => '") + text + "'",
                moment);
        };
        std::string o = toUnit("2026-01-20 10:00", "S-1");
        line(o, "6101", "1", "50");
        visa(o);
        o = toUnit("2026-02-03 10:00", " S-1 ");
        line(o, "6101", "4", "50");
        line(o, "6102", "2", "20");
        visa(o);
        o = add(1, true, "p_id_warehouse => 2101, p_id_manufact_ext => 2201, p_opcomment => 'S-1'", "2026-02-10 10:00");
        line(o, "6103", "3", "70");
        line(o, "6104", "2", "5");
        visa(o);
        o = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_opcomment => 'S-1'", "2026-02-15 10:00");
        line(o, "6103", "1", "100");
        visa(o);
        o = toUnit("2026-02-12 10:00", "S-2");
        line(o, "6102", "1", "20");
        visa(o);
        visa(add(2, true, "p_id_acc => 1101, p_id_repr => 5103, p_pricefinoper => 300", "2025-06-01 10:00"));
    }
};

// The tree of report 300 against the costs by hand: cash and non-cash per
// item and month, the first item a line meets taking it.
TEST_F(MgmtReportTest, CostTreeSumsItemsByMonthCashAndNonCash)
{
    costs();
    EXPECT_EQ(list(R"sql(
        SELECT concat_ws(' ', id, coalesce(pid::text, '-'), parentname || '/' || name, m1_c, m1_nc, m3_c, m3_nc,
                         y_c, y_nc, y_total, round(avg_total::numeric, 4))
        FROM "RPT_NewRepTree_v3"(-101, 300, 2026) ORDER BY id)sql"),
        "1 - /Офис 100 40 0 30 100 70 170 14.1667,2 1 Офис/Аренда 100 40 0 0 100 40 140 11.6667,"
        "3 1 Офис/Связь 0 0 0 30 0 30 30 2.5000,4 - /Налоги 0 0 25 0 25 0 25 2.0833,"
        "5 4 Налоги/Налоги 0 0 25 0 25 0 25 2.0833");
    // The sign is the mode: a positive business without a cell reads no tree.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "RPT_NewRepTree_v3"(101, 300, 2026) WHERE name IS NOT NULL)"), "0");
}

// Invariants over every row and amount column: C + NC = TOTAL, the months add
// up to the year, the average is a twelfth of it, a group equals its items;
// and the operations of every cell add up to the cell.
TEST_F(MgmtReportTest, CostTreeInvariantsAndCellDetails)
{
    costs();
    const char* const rows = R"sql(
        CREATE TEMP TABLE t AS
        SELECT id, pid, name, parentname, k.key AS col, k.value::numeric AS v
        FROM "RPT_NewRepTree_v3"(-101, 300, 2026) r
        CROSS JOIN LATERAL jsonb_each_text(to_jsonb(r)) k
        WHERE k.key ~ '^(m[0-9]+|y|avg)_(c|nc|total)$')sql";
    PQclear(exec(rows));
    EXPECT_EQ(scalar(R"sql(
        SELECT count(*) FROM (SELECT id, split_part(col, '_', 1) AS m,
                                     sum(CASE WHEN col LIKE '%\_total' THEN -v ELSE v END) AS d
                              FROM t GROUP BY 1, 2) x
        WHERE abs(d) > 1e-9)sql"),
        "0");
    EXPECT_EQ(scalar(R"sql(
        SELECT count(*) FROM (SELECT id, split_part(col, '_', 2) AS k,
                                     sum(v) FILTER (WHERE col ~ '^m') AS months,
                                     sum(v) FILTER (WHERE col ~ '^y') AS y,
                                     sum(v) FILTER (WHERE col ~ '^avg') AS a
                              FROM t GROUP BY 1, 2) x
        WHERE abs(months - y) > 1e-9 OR abs(y / 12 - a) > 1e-9)sql"),
        "0");
    EXPECT_EQ(scalar(R"sql(
        SELECT count(*) FROM t g
        WHERE g.pid IS NULL
          AND abs(g.v - (SELECT coalesce(sum(i.v), 0) FROM t i WHERE i.pid = g.id AND i.col = g.col)) > 1e-9)sql"),
        "0");
    // Cells the detail can name: a group (item empty) or an item, a month and
    // the average (13: every line of the year at a twelfth, the year's lines).
    EXPECT_EQ(scalar(R"sql(
        SELECT count(*)
        FROM (SELECT DISTINCT id, pid, name, parentname FROM t) r
        CROSS JOIN (VALUES (3), (13)) m(m)
        CROSS JOIN LATERAL (
            SELECT coalesce(sum(d.worksum), 0)::numeric AS s
            FROM "RPT_NewRepTree_v3"(101, 300, 2026, CASE WHEN r.pid IS NULL THEN r.name ELSE r.parentname END,
                                     CASE WHEN r.pid IS NULL THEN '' ELSE r.name END, m.m) d) d
        WHERE abs(d.s - (SELECT v FROM t WHERE t.id = r.id AND t.col = CASE WHEN m.m BETWEEN 1 AND 12
                              THEN 'm' || m.m || '_total' WHEN m.m = 13 THEN 'avg_total' ELSE 'y_total' END)) > 1e-9)sql"),
        "0");
    // An item row's detail lists its operations as journal rows.
    EXPECT_EQ(list(R"sql(
        SELECT concat_ws(' ', worksum, summoper, opervid, to_char(datecreate, 'MM-DD'))
        FROM "RPT_NewRepTree_v3"(101, 300, 2026, ' офис ', 'аренда', 1) ORDER BY datecreate)sql"),
        "100 100 2 01-10,40 40 2 01-20");
}

// Every counted cost falls in one item of the report or in "не вошли" (-26):
// the report's year and the lines of no report add up to the balance's costs
// of the year.
TEST_F(MgmtReportTest, LinesOfNoReportCompleteTheBalanceCosts)
{
    costs();
    EXPECT_EQ(list(R"sql(
        SELECT concat_ws(' ', worksum, to_char(datecreate, 'MM-DD'))
        FROM "RPT_NewRepTree_v3"(101, -26, 2026, 'x', 'y', 0) ORDER BY datecreate)sql"),
        "7 04-01,11 05-02");
    EXPECT_EQ(scalar(R"(SELECT sum(worksum) FROM "RPT_NewRepTree_v3"(101, -26, 2026, NULL, NULL, 4))"), "7");
    EXPECT_EQ(scalar(R"sql(
        SELECT (SELECT sum(y_total) FROM "RPT_NewRepTree_v3"(-101, 300, 2026) WHERE pid IS NULL)
             + (SELECT sum(worksum) FROM "RPT_NewRepTree_v3"(101, -26, 2026, NULL, NULL, 0))
             + (bln_form_result(101, '2025-12-31 23:59:59.999', '2027-01-01')).costs)sql"),
        "0");
    // Report 100 counts only its taxes; the rest of the year is in report 300.
    EXPECT_EQ(list(R"(SELECT concat_ws(' ', name, y_total) FROM "RPT_NewRepTree_v3"(-101, 100, 2026) ORDER BY id)"),
        "Налоги 25,Налоги 25");
}

// The comparison of monthly results reads the result rule as the balance
// does: its year equals the balance's figures over that year.
TEST_F(MgmtReportTest, MonthlyResultsMatchTheBalance)
{
    costs();
    EXPECT_EQ(list(R"sql(
        SELECT concat_ws(' ', id, coalesce(pid::text, '-'), name, m1_total, m3_total, m4_total, y_total)
        FROM "RPT_NewRepSVOD"(101, 2026, NULL) ORDER BY id)sql"),
        "1 - Результат 360 -55 -7 287,2 1 Прибыль 500 0 0 500,3 1 Убытки 0 0 0 0,"
        "4 1 Несырьевые затраты -140 -55 -7 -213,5 1 Курсовая разница 0 0 0 0");
    EXPECT_EQ(scalar(R"sql(
        SELECT b.profit = s.p AND b.loss = s.l AND b.costs = s.c AND b.curdiff = s.d
        FROM bln_form_result(101, '2025-12-31 23:59:59.999', '2027-01-01') b,
             (SELECT sum(y_total) FILTER (WHERE id = 2)::numeric AS p, sum(y_total) FILTER (WHERE id = 3)::numeric AS l,
                     sum(y_total) FILTER (WHERE id = 4)::numeric AS c, sum(y_total) FILTER (WHERE id = 5)::numeric AS d
              FROM "RPT_NewRepSVOD"(101, 2026)) s)sql"),
        "t");
    // Its cells' operations, through the detail with report 0.
    EXPECT_EQ(
        scalar(R"(SELECT sum(worksum) FROM "RPT_NewRepTree_v3"(101, 0, 2026, 'Результат', 'Несырьевые затраты', 3))"),
        "-55");
    EXPECT_EQ(scalar(R"(SELECT sum(worksum) FROM "RPT_NewRepTree_v3"(101, 0, 2026, 'Результат', '', 1))"), "360");
}

// Rights on the business's absolute value; no business or year reads nothing.
TEST_F(MgmtReportTest, RightsAndMissingInput)
{
    costs();
    actAs("202");
    for (const char* call : {R"(SELECT * FROM "RPT_NewRepTree_v3"(-101, 300, 2026))",
             R"(SELECT * FROM "RPT_NewRepTree_v3"(101, -26, 2026, NULL, NULL, 0))",
             R"(SELECT * FROM "RPT_NewRepSVOD"(101, 2026))"})
        EXPECT_EQ(failure(call), "У вас нет прав на операцию \"Баланс бизнеса\" в бизнесе \"Бизнес 1\"") << call;
    actAs("201");
    for (const char* call :
        {R"(SELECT count(*) FROM "RPT_NewRepTree_v3"(-101, 300, NULL))",
            R"(SELECT count(*) FROM "RPT_NewRepTree_v3"(NULL, 300, 2026))",
            R"(SELECT count(*) FROM "RPT_NewRepTree_v3"(-101, 999, 2026))",
            R"(SELECT count(*) FROM "RPT_NewRepSVOD"(NULL, 2026))", R"(SELECT count(*) FROM "RPT_NewRepSVOD"(101, 0))"})
        EXPECT_EQ(scalar(call), "0") << call;
}

// Inactive objects: never used (no date), used only before the day's end
// (listed), used after it (left out); deleted operations do not count.
TEST_F(MgmtReportTest, InactiveCounterpartiesAndGoods)
{
    costs();
    goods();
    const char* const ca = R"(SELECT concat_ws(' ', name, coalesce(to_char(lastdate, 'YYYY-MM-DD'), '-'),
                                        coalesce(opersummsyscur::text, '-'), coalesce(catname, '-'))
                              FROM "RPT_OLD_CA"(101, $1::timestamp))";
    EXPECT_EQ(list(ca, {"2025-06-01 00:00"}), "Бета - - -,Гамма 2025-06-01 300 -");
    EXPECT_EQ(list(ca, {"2026-03-31 00:00"}), "Бета - - -,Гамма 2025-06-01 300 -");
    EXPECT_EQ(list(R"(SELECT concat_ws(' ', name, to_char(lastdate, 'YYYY-MM-DD'), catname)
                      FROM "RPT_OLD_CA"(101, '2026-12-31'))"),
        "Альфа 2026-04-01 Покупатели,Бета,Гамма 2025-06-01");
    const char* const ware = R"(SELECT concat_ws(' ', name, coalesce(to_char(lastdate, 'YYYY-MM-DD'), '-'),
                                          opersummsyscur, catname)
                                FROM "RPT_OLD_WARE"(101, $1::timestamp))";
    EXPECT_EQ(list(ware, {"2026-01-31 00:00"}), "Неликвид - 0 Сырье");
    EXPECT_EQ(list(ware, {"2026-02-12 00:00"}),
        "Гвозди 2026-02-03 250 Сырье,Клей 2026-02-12 40 Сырье,Неликвид - 0 Сырье,"
        "Обрезки 2026-02-10 10 Продукция");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "RPT_OLD_CA"(101, NULL))"), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "RPT_OLD_CA"(-13, '2026-12-31'))"), "0");
}

// Samples of February: raw materials out, the product and the other products
// back, the client and the lines of an earlier month; a sample's lines add up
// to its row.
TEST_F(MgmtReportTest, SamplesOfAMonthAndTheirLines)
{
    goods();
    EXPECT_EQ(list(R"sql(
        SELECT concat_ws(' ', ordnum, to_char(mindatecreate, 'MM-DD'), summraw, coalesce(prodname, '-'),
                         coalesce(amountfact::text, '-'), summprod, coalesce(othername, '-'), summother,
                         coalesce(caname, '-'), cnt)
        FROM "Rep_2014_TestPrint"(2, 2026, NULL))sql"),
        "S-1 02-03 240 Изделие 3 210 Обрезки 10 Альфа 1,S-2 02-12 20 - - 0 - 0 - 0");
    EXPECT_EQ(list(R"sql(
        SELECT concat_ws(' ', goodsname, typename, amountoper, priceoper, summoper, reprname, srcname)
        FROM "Rep_2014_TestPrint"(2, 2026, 'S-1'))sql"),
        "Гвозди Расход 4 50 200 Склад Цех,Клей Расход 2 20 40 Склад Цех,Изделие Приход 3 70 210 Склад Цех,"
        "Обрезки Приход 2 5 10 Склад Цех");
    EXPECT_EQ(scalar(R"sql(
        SELECT count(*) FROM "Rep_2014_TestPrint"(2, 2026, NULL) u
        WHERE abs(u.summraw + u.summprod + u.summother
                  - (SELECT sum(l.summoper) FROM "Rep_2014_TestPrint"(2, 2026, u.ordnum) l)) > 1e-9)sql"),
        "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Rep_2014_TestPrint"(NULL, 2026, NULL))"), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Rep_2014_TestPrint"(13, 2026, NULL))"), "0");
    // Another user's businesses are not read.
    actAs("202");
    PQclear(exec("DELETE FROM group_right WHERE id_group = 302"));
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Rep_2014_TestPrint"(2, 2026, NULL))"), "0");
}

} // namespace
