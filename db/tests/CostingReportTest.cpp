#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (roubles) is the costing's line business and sells too.
// Categories: Пленка (6001) with Пакеты (6003) below it, Прочее (6002). User
// 201 holds the costing rights, the profitability right 2003 and the goods
// result right 2007 in 101; 202 holds 2003 in 102 only.
// Receipt: 1000 Пакет at 8, 100 Пленка at 20, 10 Клей at 5. Sales of Пакет at
// 15: 100 under order 12 (fact visa), 50 under " 13 " (plan visa only), 20
// under "123" (no order); 10 Пленка at 30 without a comment; 5 Клей at 4.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Производство', 11), (102, 'Другой', 11);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов'), (202, 'u2', 'Петров');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'other');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 5, 7, 11, 16, 17, 18, 19, 25, 1001, 2003, 2007]) f
UNION ALL SELECT 302, 102, 2003;
UPDATE qrt_setting SET value = '101' WHERE name = 'InvLineBsn';
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Килограмм', 'кг');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Пленка'), (6002, 101, 'Прочее');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name, id_basectg_goods) VALUES (6003, 101, 'Пакеты', 6001);
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6101, 6003, 'Пакет', 7001),
    (6102, 6001, 'Пленка OPP', 7001), (6103, 6002, 'Клей', 7001);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Поставщик'), (4102, 101, 'Покупатель');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель');
SELECT set_config('qrt.id_user', '201', false);

CREATE FUNCTION pg_temp.op(p_in boolean, p_at text, p_comment text, p_repr integer, p_lines text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
    v_line text;
BEGIN
    v_id := "OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101, p_opertypein => p_in, p_id_currencyoper => 11,
                            p_id_warehouse => 2101, p_id_repr => p_repr,
                            p_id_currencyinv => CASE WHEN NOT p_in THEN 11 END, p_opcomment => p_comment);
    UPDATE oper SET datecreate = p_at::timestamp WHERE id_oper = v_id;
    FOREACH v_line IN ARRAY string_to_array(p_lines, ' ') LOOP
        PERFORM "OP_OperWareAdd"(v_id, split_part(v_line, ':', 1)::int, NULL, split_part(v_line, ':', 2)::float8,
                                 split_part(v_line, ':', 3)::float8, NULL, NULL);
    END LOOP;
    PERFORM "OP_OperSetCheckDate_v2"(v_id);
    RETURN v_id;
END;
$$;
SELECT pg_temp.op(true, '2026-03-01 08:00', NULL, 5101, '6101:1000:8 6102:100:20 6103:10:5');
SELECT pg_temp.op(false, '2026-03-10 08:00', '12', 5102, '6101:100:15');
SELECT pg_temp.op(false, '2026-03-11 08:00', ' 13 ', 5102, '6101:50:15');
SELECT pg_temp.op(false, '2026-03-12 08:00', '123', 5102, '6101:20:15');
SELECT pg_temp.op(false, '2026-03-13 08:00', NULL, 5102, '6102:10:30 6103:5:4');

-- The base order as the order window stores it: plan 9100 over 1200 plus the
-- markup 0.52, actual unit cost 12940 / 1200, cliché 1000 planned, 1100 actual.
SELECT "Inv_ProjectAdd"(p_name => 'Пакет', p_prjnum => 12, p_prjdate => '2026-03-02', p_amount1 => 1200,
    p_amount2 => 1200, p_inv1 => 5, p_inv2 => 6, p_inv_prev => 9100.0 / 1200 + 0.52, p_inv_real => 12940.0 / 1200,
    p_kl_prev => 1000, p_kl_real => 1100, p_price_real => 15, p_kl_price => 600, p_klishe_amount2 => 2,
    p_raw_form1 => 100, p_raw_form2 => 90, p_raw_lam2 => 2950, p_linenum => 2);
SELECT "Inv_ProjectAdd"(p_name => 'Без факта', p_prjnum => 13, p_prjdate => '2026-03-20', p_amount2 => 10,
    p_inv_prev => 8, p_inv_real => 9, p_linenum => 1);
SELECT "Inv_ProjectAdd"(p_name => 'Апрель', p_prjnum => 14, p_prjdate => '2026-04-01');
SELECT "Inv_ProjectSetCheckDate"(id_project, '2026-03-20') FROM inv_project;
SELECT "Inv_ProjectSetCheckDateFact"(id_project, '2026-03-21') FROM inv_project WHERE prjnum = 12;
)sql";

class CostingReportTest : public DatabaseTest {
protected:
    CostingReportTest() { fixture = kFixture; }
};

const char* const kMarch
    = R"(SELECT %s FROM "__RPT_WarePrft"(101, '2026-03-01', '2026-03-31 23:59:59.999', NULL, %s, %s, %s)
                              ORDER BY id)";

std::string march(
    const char* columns, const char* notZero = "true", const char* goods = "NULL", const char* groups = "NULL")
{
    char sql[600];
    std::snprintf(sql, sizeof sql, kMarch, columns, notZero, goods, groups);
    return sql;
}

// The comparison maps the stored figures: the base order after its visas
// gives a unit cost difference of -2.68, -3216.00 over its 1200 and a cliché
// difference of -100; the plate sums Inv1 / Inv2 stay out. Live orders of the
// period only, or the one asked for.
TEST_F(CostingReportTest, ComparisonMapsStoredFigures)
{
    EXPECT_EQ(list(R"(SELECT concat_ws('|', prjnum, round((inv1 - inv2)::numeric, 2),
                                       round((amount2 * (inv1 - inv2))::numeric, 2), klishe_inv1 - klishe_inv2, price,
                                       klishe_price, raw_form1, raw_form2, raw_formdelta, raw_lamdelta, raw_printdelta,
                                       xxx, fio, fiofff)
                      FROM "Inv_Rep"('2026-03-01', '2026-03-31 23:59:59.999', -1))"),
        "12|-2.68|-3216.00|-100|15|600|100|90|10|-2950|1|Иванов|Иванов,13|-1.00|-10.00|0|Иванов");
    const std::string order = scalar("SELECT id_project FROM inv_project WHERE prjnum = 13");
    EXPECT_EQ(list(R"(SELECT prjnum FROM "Inv_Rep"(NULL, NULL, $1::int))", {order.c_str()}), "13");
    EXPECT_EQ(list(R"(SELECT prjnum FROM "Inv_Rep"('2026-03-03', NULL, NULL))"), "13,14");
    // A deleted order stays, disabled.
    PQclear(exec("UPDATE inv_project SET disabled = true WHERE prjnum = 14"));
    EXPECT_EQ(list(R"(SELECT prjnum FROM "Inv_Rep"(NULL, NULL, -1))"), "12,13");
    EXPECT_EQ(failure(R"(SELECT * FROM "Inv_Rep"('2026-03-02', '2026-03-01', -1))"), "Конец периода раньше его начала");
    actAs("202");
    EXPECT_EQ(failure(R"(SELECT * FROM "Inv_Rep"(NULL, NULL, -1))"),
        "У вас нет прав на операцию \"Отчет о расходе материалов\"");
}

// The month's plan and fact per kilogram: revenue 15 x 1200 + 600 x 2 =
// 19200, 16 a kilogram; film and cliché cost 8.1033 x 1200 + 1000 = 10724 and
// 10.7833 x 1200 + 1100 = 14040; a line narrows the orders.
TEST_F(CostingReportTest, PlanAndFactOfAMonth)
{
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id, prjnum, round(invdelta::numeric, 2), price,
                                       round(pricedeltaplan::numeric, 4), round(pricedeltafact::numeric, 4),
                                       invprev1, invprev2, invprevdelta, plenkanklishetotal, plenkanklishedelta, xxx)
                      FROM "Inv_Rep_v2"(3, 2026, NULL))"),
        "1|12|-2.68|16|7.8967|5.2167|10724|14040|-3316|19200|5160|1,2|13|-1.00|0|-8.0000|-9.0000|80|90|-10|0|-90|0");
    EXPECT_EQ(list(R"(SELECT prjnum FROM "Inv_Rep_v2"(3, 2026, 1))"), "13");
    EXPECT_EQ(list(R"(SELECT prjnum FROM "Inv_Rep_v2"(4, 2026, NULL))"), "14");
    EXPECT_EQ(list(R"(SELECT prjnum FROM "Inv_Rep_v2"(NULL, 2026, NULL))"), "");
    EXPECT_EQ(failure(R"(SELECT * FROM "Inv_Rep_v2"(13, 2026, NULL))"), "Неверный месяц: 13.2026");
}

// "По складу" is the goods result report's figures row for row; a category
// sums the goods below it; the order-approved sale of 100 costs 100 x
// 10.78333 = 1078.33 by the order, the others their warehouse cost, and a row
// with no such sale has no order figures.
TEST_F(CostingReportTest, ProfitabilityByWarehouseAndByOrders)
{
    EXPECT_EQ(scalar(R"(
        SELECT count(*) FILTER (WHERE p.invsumm = u.invsumm AND p.realwareproff = u.realwareproff
                                  AND p.wareproff = u.wareproff AND p.wareloss = u.wareloss
                                  AND p.rent IS NOT DISTINCT FROM u.rent) || '/' || count(*)
        FROM "__RPT_WarePrft"(101, '2026-03-01', '2026-03-31 23:59:59.999', NULL, false, NULL, NULL) p
        FULL JOIN "UN_WarePrfLoss"(101, '2026-03-01', '2026-03-31 23:59:59.999', NULL, false) u
          ON u.id_ctg_goods = p.id_ctg_goods AND u.id_goods IS NOT DISTINCT FROM p.id_goods)"),
        "6/6");
    EXPECT_EQ(list(march("concat_ws('|', name, id_ctg_goods, id_basectg_goods, id_goods, invsumm, realwareproff, "
                         "amountoper2, prj_inv, prj_wareproff)")),
        "Пакеты|6003|6001|1360|1190|170|1638.33|911.67,Пленка|6001|1560|1290|180|1838.33|1011.67,Прочее|6002|25|-5|5,"
        "Клей|-1|6002|6103|25|-5|5,Пакет|-1|6003|6101|1360|1190|170|1638.33|911.67,Пленка OPP|-1|6001|6102|200|100|10");
    // The sale under order 12 alone, read as a typed operation.
    const std::string sale = scalar("SELECT id_oper FROM oper WHERE btrim(opcomment) = '12'");
    EXPECT_EQ(list(R"(SELECT concat_ws('|', invsumm, prj_inv, round(prj_rent::numeric, 2)) FROM
                      "__RPT_WarePrft"(NULL, NULL, NULL, $1::int, true, NULL, NULL) WHERE id_goods IS NOT NULL)",
                  {sale.c_str()}),
        "800|1078.33|39.10");
}

// The goods lists narrow the rows to the goods listed and to those below the
// categories listed; a list with other characters and a reversed period are
// refused; 2003 is needed in the business read.
TEST_F(CostingReportTest, ProfitabilityInputs)
{
    EXPECT_EQ(list(march("name", "false", "'6102'")), "Пленка,Пленка OPP");
    EXPECT_EQ(list(march("name", "false", "NULL", "',6003,'")), "Пакеты,Пленка,Пакет");
    EXPECT_EQ(list(march("name", "false", "'6103'", "'6003'")), "Пакеты,Пленка,Прочее,Клей,Пакет");
    EXPECT_EQ(list(march("name", "true", "''", "''")), list(march("name")));
    EXPECT_EQ(failure(march("name", "true", "'6101;DROP'")), "Неверный список кодов: 6101;DROP");
    EXPECT_EQ(failure(R"(SELECT * FROM "__RPT_WarePrft"(101, '2026-03-02', '2026-03-01', NULL, true, NULL, NULL))"),
        "Конец периода раньше его начала");
    EXPECT_EQ(
        scalar(R"(SELECT count(*) FROM "__RPT_WarePrft"(NULL, '2026-03-01', '2026-03-02', NULL, true, NULL, NULL))"),
        "0");
    actAs("202");
    EXPECT_EQ(
        failure(march("name")), "У вас нет прав на операцию \"Отчет о рентабельности\" в бизнесе \"Производство\"");
}

} // namespace
