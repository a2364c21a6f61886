#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 is the costing's line business, 102 another one. Units 3041
// form, 3037 printing, 3036 lamination, 3039 cutting; category 6002 holds the
// plates. User 201 holds right 1001 (and the operation rights), 202 only 1002,
// 203 neither. Order 12's operations: film and ink to printing with a return,
// two plates to the form unit (comment " 12 "), printed film back from
// printing and on to lamination, bags back from cutting, a sale of bags and a
// plate. Not order 12's: an unapproved and a deleted issue, comment "123", an
// issue in business 102.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Производство', 11), (102, 'Другой', 11);
INSERT INTO users (id_user, login, lastname, firstname) VALUES (201, 'u1', 'Иванов', 'Иван'), (202, 'u2', 'Петров', 'Петр'),
    (203, 'u3', 'Сидоров', NULL);
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'calc'), (303, 'none');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202), (303, 203);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, b, f FROM unnest(ARRAY[1, 2, 4, 6, 7, 9, 11, 25, 5, 16, 17, 18, 19, 1001]) f, unnest(ARRAY[101, 102]) b;
INSERT INTO group_right (id_group, id_business, id_func) VALUES (302, 102, 1002), (303, 101, 1);
UPDATE qrt_setting SET value = CASE name WHEN 'InvLineBsn' THEN '101' WHEN 'InvMnForm' THEN '3041'
    WHEN 'InvMnPrint' THEN '3037' WHEN 'InvMnLam' THEN '3036' WHEN 'InvMnCut' THEN '3039'
    WHEN 'InvPlateCategory' THEN '6002' ELSE value END;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Килограмм', 'кг'), (7002, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад'), (2201, 102, 'Чужой склад');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (3041, 101, 'Формный'), (3037, 101, 'Печать'),
    (3036, 101, 'Ламинация'), (3039, 101, 'Резка'), (3201, 102, 'Чужой цех');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Сырье'), (6002, 101, 'Клише'),
    (6201, 102, 'Чужое');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6101, 6001, 'Пленка OPP', 7001),
    (6102, 6001, 'Краска', 7001), (6103, 6002, 'Клише 1', 7002), (6104, 6001, 'Пленка печатная', 7001),
    (6105, 6001, 'Пленка ламинированная', 7001), (6106, 6001, 'Пакет', 7002), (6201, 6201, 'Чужой товар', 7001);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Поставщик'), (4102, 101, 'Покупатель'),
    (4201, 102, 'Чужой');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель'), (5201, 4201, 102, 'Чужой');
SELECT set_config('qrt.id_user', '201', false);

-- One warehouse operation: kind R receipt from the supplier, S sale, I issue
-- to a unit, B back from a unit; lines "goods:amount:price".
CREATE FUNCTION pg_temp.op(p_kind text, p_at text, p_comment text, p_other integer, p_lines text,
                           p_post boolean DEFAULT true, p_bsn integer DEFAULT 101, p_wh integer DEFAULT 2101)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
    v_line text;
BEGIN
    v_id := "OP_OperAdd_v2"(p_opervid => 1, p_id_business => p_bsn, p_opertypein => p_kind IN ('R', 'B'),
                            p_id_currencyoper => 11, p_id_warehouse => p_wh,
                            p_id_repr => CASE WHEN p_kind IN ('R', 'S') THEN p_other END,
                            p_id_manufact_ext => CASE WHEN p_kind IN ('I', 'B') THEN p_other END,
                            p_id_currencyinv => CASE WHEN p_kind = 'S' THEN 11 END, p_opcomment => p_comment);
    UPDATE oper SET datecreate = p_at::timestamp WHERE id_oper = v_id;
    FOREACH v_line IN ARRAY string_to_array(p_lines, ' ') LOOP
        PERFORM "OP_OperWareAdd"(v_id, split_part(v_line, ':', 1)::int, NULL, split_part(v_line, ':', 2)::float8,
                                 split_part(v_line, ':', 3)::float8, NULL, NULL);
    END LOOP;
    IF p_post THEN
        PERFORM "OP_OperSetCheckDate_v2"(v_id);
    END IF;
    RETURN v_id;
END;
$$;
SELECT pg_temp.op('R', '2026-03-01 08:00', NULL, 5101, '6101:1000:10 6102:100:50 6103:3:500');
SELECT pg_temp.op('I', '2026-03-02 08:00', '12', 3037, '6101:500:0 6102:40:0');
SELECT pg_temp.op('I', '2026-03-02 09:00', ' 12 ', 3041, '6103:2:0');
SELECT pg_temp.op('B', '2026-03-03 08:00', '12', 3037, '6101:50:10');
SELECT pg_temp.op('B', '2026-03-04 08:00', '12', 3037, '6104:480:10');
SELECT pg_temp.op('I', '2026-03-05 08:00', '12', 3036, '6104:470:0');
SELECT pg_temp.op('B', '2026-03-06 08:00', '12', 3039, '6106:400:20');
SELECT pg_temp.op('S', '2026-03-07 08:00', '12', 5102, '6106:300:30 6103:1:700');
SELECT pg_temp.op('I', '2026-03-08 08:00', '12', 3037, '6101:30:0', false);
SELECT "OP_OperDel"(pg_temp.op('I', '2026-03-08 09:00', '12', 3037, '6101:20:0'));
SELECT pg_temp.op('I', '2026-03-08 10:00', '123', 3037, '6101:10:0');
SELECT pg_temp.op('I', '2026-03-08 11:00', '12', 3201, '6201:0:0', true, 102, 2201);
)sql";

class CostingTest : public DatabaseTest {
protected:
    CostingTest() { fixture = kFixture; }

    std::string addOrder(const char* num)
    {
        return scalar(R"(SELECT "Inv_ProjectAdd"(p_name => 'Пакет', p_prjnum => $1::int, p_amount1 => 1000))", {num});
    }
};

// Material rows of order 12 for a new order (the typed number) and for a
// stored one: the fact of a goods item and unit is the net quantity and
// warehouse cost moved there, on the first stored row of the pair; raw
// materials no row plans follow with ids 0, -1, ...; products (printed film
// from printing, bags from cutting) are no material rows.
TEST_F(CostingTest, MaterialRowsOfAnOrder)
{
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_inv_ware, id_goods, id_manufact, amount, summ, pllid_goods)
                      FROM "Inv_WareGetList"(-1, 12, NULL, 1))"),
        "0|6104|3036|470|4700,-1|6102|3037|40|2000,-2|6101|3037|450|4500,-3|6103|3041|2|1000|6103");
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_inv_ware, id_goods, id_manufact, amount, summ)
                      FROM "Inv_WareGetList"(-1, 123, NULL, 1))"),
        "0|6101|3037|10|100");

    const std::string order = addOrder("12");
    const char* add = R"(SELECT "Inv_WareEdit"($1::int, -1, $2::int, 7001, $3::int, $4::float8, 10))";
    scalar(add, {order.c_str(), "6101", "3037", "500"});
    const std::string again = scalar(add, {order.c_str(), "6101", "3037", "20"});
    scalar(add, {order.c_str(), "6103", "3041", "2"});
    scalar(add, {order.c_str(), "6105", "3036", "900"});
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_inv_ware > 0, id_goods, id_manufact, amountplan, amount, summ)
                      FROM "Inv_WareGetList"($1::int, NULL, NULL, 1))",
                  {order.c_str()}),
        "t|6101|3037|500|450|4500,t|6101|3037|20,t|6103|3041|2|2|1000,t|6105|3036|900,"
        "f|6104|3036|470|4700,f|6102|3037|40|2000");
    // Saving an unplanned row with its plan stores it.
    EXPECT_NE(scalar(R"(SELECT "Inv_WareEdit"($1::int, 0, 6104, 7001, 3036, 470, 10))", {order.c_str()}), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Inv_WareGetList"($1::int, NULL, NULL, 1) WHERE id_inv_ware <= 0)",
                  {order.c_str()}),
        "1");
    PQclear(exec(R"(SELECT "Inv_WareDel"($1::int))", {again.c_str()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_ware WHERE id_goods = 6101"), "1");
}

// The fact of raw materials adds up the same in every read: the material
// rows, the cost detail of each unit and of each site, the consumption report,
// and equals the value that left the warehouse for the units less what came
// back, recomputed from the goods lines.
TEST_F(CostingTest, EveryReadSumsTheSameLines)
{
    const std::string left = scalar(R"(
        SELECT sum(CASE WHEN o.opertypein THEN -round(w.amountoper * w.priceoper, 2) ELSE w.costsum END)
        FROM oper o JOIN oper_ware w ON w.id_oper = o.id_oper
        WHERE o.id_business = 101 AND btrim(o.opcomment) = '12' AND o.checkdate IS NOT NULL AND NOT o.deleted
          AND o.id_manufact_ext IS NOT NULL AND NOT (o.opertypein AND w.id_goods IN (6104, 6106)))");
    EXPECT_EQ(left.substr(0, left.find('.')), "12200");
    EXPECT_EQ(scalar(R"(SELECT sum(summ) FROM "Inv_WareGetList"(-1, 12, NULL, 1))"), "12200");
    EXPECT_EQ(scalar(R"(SELECT sum(summoper126) FROM "Inv_WareGetList"(-1, 12, NULL, 126))"), "12200");
    EXPECT_EQ(scalar(R"(SELECT sum(summ) FROM "Inv_WareGetList_Buh"(-1, '12', 2))"), "12200");
    for (const char* unit : {"3037", "3041", "3036"}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(scalar(R"(SELECT sum(summoper126) FROM "Inv_WareGetList"(-1, 12, $1::int, 126))", {unit}),
            scalar(R"(SELECT sum(summ) FROM "Inv_WareGetList"(-1, 12, NULL, 1) WHERE id_manufact = $1::int)", {unit}));
    }
    // Site 2 carries the printing and the form unit but not the plates, site 3
    // lamination, site 4 nothing raw.
    EXPECT_EQ(scalar(R"(SELECT sum(worksum) FROM "Inv_InvCalc"('12', NULL, NULL, NULL, 2))"), "6500");
    EXPECT_EQ(scalar(R"(SELECT sum(worksum) FROM "Inv_InvCalc"(' 12', NULL, NULL, NULL, 3))"), "4700");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Inv_InvCalc"('12', NULL, NULL, NULL, 4))"), "0");
    // Products: the journal rows of the receipts from the units.
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_goods, amountoper126, summoper126)
                      FROM "Inv_WareGetList"(-1, 12, NULL, -126))"),
        "6104|480|4800,6106|400|8000");
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_goods, amount, summ) FROM "Inv_WareGetList_Buh"(-1, '12', 1))"),
        "6104|480|4800,6106|400|8000");
    // Shipments to customers: plates 110, film 120; mode 13 the film alone.
    EXPECT_EQ(list(R"(SELECT concat_ws('|', s_ord, amount, summ) FROM "Inv_WareGetList_Buh"(-1, '12', 10))"),
        "110|1|700,120|300|9000");
    EXPECT_EQ(
        list(R"(SELECT concat_ws('|', s_ord, amount, summ) FROM "Inv_WareGetList_Buh"(-1, '12', 13))"), "120|300|9000");
    EXPECT_EQ(list(R"(SELECT concat_ws('|', s_ord, amount) FROM "Inv_WareGetList_Buh"(-1, 'abc', 10))"), "");
}

// Issue rows per goods item and unit: net quantity to the unit, products
// negative, and the finished quantity from the cutting unit as goods -1. Only
// the whole number matches the comment.
TEST_F(CostingTest, IssueRowsMatchTheWholeNumber)
{
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_goods, id_manufact_ext, amountoper) FROM "Inv_InvWare_V2"('12'))"),
        "-1|3039|400,6104|3036|470,6102|3037|40,6104|3037|-480,6101|3037|450,6106|3039|-400,6103|3041|2");
    EXPECT_EQ(list(R"(SELECT concat_ws('|', id_goods, amountoper) FROM "Inv_InvWare_V2"(' 12 ', 3036))"), "6104|470");
    for (const char* text : {"1", "123", "012", "12a", "", "1 2"}) {
        SCOPED_TRACE(text);
        const std::string expected = std::string(text) == "123" ? "6101|10" : "";
        EXPECT_EQ(list(R"(SELECT concat_ws('|', id_goods, amountoper) FROM "Inv_InvWare_V2"($1))", {text}), expected);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'oper_comment_trim'"), "1");
}

// Order numbers are unique among live orders; Getid_Project answers the
// session's own insert while another session inserts after it.
TEST_F(CostingTest, OrdersAndTheirIds)
{
    const std::string first = addOrder("12");
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectAdd"(p_prjnum => 12, p_name => 'Другой'))"), "Заказ № 12 уже есть");
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectAdd"(p_name => 'Без номера'))"), "Не введен номер заказа");
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_project"), "1");

    PGconn* other = db->connect();
    PQclear(PQexec(other, "SELECT set_config('qrt.id_user', '201', false)"));
    PGresult* r = PQexec(other, R"(SELECT "Inv_ProjectAdd"(p_prjnum => 13, p_name => 'Б'))");
    const std::string second = PQgetvalue(r, 0, 0);
    PQclear(r);
    r = PQexec(other, R"(SELECT id_project FROM "Inv_ProjectGetMax"())");
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), second);
    PQclear(r);
    PQfinish(other);
    EXPECT_NE(first, second);
    EXPECT_EQ(scalar(R"(SELECT id_project FROM "Inv_ProjectGetMax"())"), first);

    // A change keeps the number free check and records the session user.
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectEdit"($1::int, p_prjnum => 13, p_name => 'А'))", {first.c_str()}),
        "Заказ № 13 уже есть");
    actAs("202");
    EXPECT_EQ(
        scalar(R"(SELECT name || '|' || prjnum FROM "Inv_ProjectGetProp"($1::int))", {first.c_str()}), "Пакет|12");
    actAs("201");
    PQclear(exec(R"(SELECT "Inv_ProjectEdit"($1::int, p_prjnum => 14, p_name => 'А', p_id_user => 999,
                                              p_linenum => 2, p_time_form_time => '1899-12-31 12:00'))",
        {first.c_str()}));
    EXPECT_EQ(scalar("SELECT concat_ws('|', prjnum, id_user, linenum, time_form_time) FROM inv_project "
                     "WHERE id_project = $1::int",
                  {first.c_str()}),
        "14|201|2|1899-12-31 12:00:00");
}

// Visas: the fact visa only over the plan visa, the plan visa kept while the
// fact one stands; the checker is the session user. Under a plan visa the
// material rows stay as they are, an unchanged row is accepted.
TEST_F(CostingTest, VisasInOrder)
{
    const std::string order = addOrder("12");
    const std::string row = scalar(R"(SELECT "Inv_WareEdit"($1::int, -1, 6101, 7001, 3037, 500, 10))", {order.c_str()});
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectSetCheckDateFact"($1::int, now()::timestamp, 999))", {order.c_str()}),
        "Заказ № 12 не завизирован по плану: сначала завизируйте план");
    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDate"($1::int, now()::timestamp, 999))", {order.c_str()}));
    EXPECT_EQ(scalar(R"(SELECT fio || '|' || id_checker FROM "Inv_ProjectGetProp"($1::int))", {order.c_str()}),
        "Иванов Иван|201");

    EXPECT_EQ(
        scalar(R"(SELECT "Inv_WareEdit"($1::int, $2::int, 6101, 7001, 3037, 500, 10))", {order.c_str(), row.c_str()}),
        row);
    EXPECT_EQ(
        failure(R"(SELECT "Inv_WareEdit"($1::int, $2::int, 6101, 7001, 3037, 600, 10))", {order.c_str(), row.c_str()}),
        "Заказ № 12 завизирован по плану: плановые материалы изменить нельзя");
    EXPECT_EQ(failure(R"(SELECT "Inv_WareEdit"($1::int, -1, 6102, 7001, 3037, 1, 1))", {order.c_str()}),
        "Заказ № 12 завизирован по плану: плановые материалы изменить нельзя");
    EXPECT_EQ(failure(R"(SELECT "Inv_WareDel"($1::int))", {row.c_str()}),
        "Заказ № 12 завизирован: плановые материалы изменить нельзя");

    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDateFact"($1::int, now()::timestamp, NULL))", {order.c_str()}));
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectSetCheckDate"($1::int, NULL))", {order.c_str()}),
        "Заказ № 12 завизирован по факту: сначала снимите визу факта");
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectDel"($1::int))", {order.c_str()}),
        "Заказ № 12 завизирован по факту и не может быть удален");
    // A sent fact keeps its visa.
    PQclear(exec("UPDATE inv_project SET sendfact = now()"));
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectSetCheckDateFact"($1::int, NULL))", {order.c_str()}),
        "Факт заказа № 12 уже отправлен: визу факта снять нельзя");
    PQclear(exec("UPDATE inv_project SET sendfact = NULL"));
    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDateFact"($1::int, NULL))", {order.c_str()}));
    EXPECT_EQ(
        scalar("SELECT concat_ws('|', checkdatefact, id_checkerfff, checkdate IS NOT NULL) FROM inv_project"), "t");
    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDate"($1::int, NULL))", {order.c_str()}));
    EXPECT_EQ(
        scalar("SELECT concat_ws('|', checkdate, id_checker, checkdatefact, id_checkerfff) FROM inv_project"), "");
}

// The orders list: live orders dated in the period, both bounds included.
// Deleting marks the order, with a plan visa too, and frees its number; a
// fact visa keeps it.
TEST_F(CostingTest, OrdersListAndDeletion)
{
    const char* dated
        = R"(SELECT "Inv_ProjectAdd"(p_prjnum => $1::int, p_name => 'Пакет', p_prjdate => $2::timestamp))";
    const std::string first = scalar(dated, {"1", "2026-03-01 00:00"});
    const std::string second = scalar(dated, {"2", "2026-03-07 23:59:59.999"});
    scalar(dated, {"3", "2026-03-08 00:00"});
    scalar(dated, {"4", "2026-02-28 23:59:59.999"});
    const char* period
        = R"(SELECT prjnum FROM "Inv_ProjectGetList"('2026-03-01 00:00', '2026-03-07 23:59:59.999', NULL))";
    EXPECT_EQ(list(period), "1,2");
    EXPECT_EQ(failure(R"(SELECT * FROM "Inv_ProjectGetList"('2026-03-07', '2026-03-01', NULL))"),
        "Конец периода раньше его начала");

    PQclear(exec(R"(SELECT "Inv_WareEdit"($1::int, -1, 6101, 7001, 3037, 500, 10))", {first.c_str()}));
    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDate"($1::int, now()::timestamp))", {first.c_str()}));
    PQclear(exec(R"(SELECT "Inv_ProjectDel"($1::int))", {first.c_str()}));
    EXPECT_EQ(list(period), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_ware"), "1");
    EXPECT_NE(scalar(R"(SELECT "Inv_ProjectAdd"(p_prjnum => 1, p_name => 'Снова'))"), "");

    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDate"($1::int, now()::timestamp))", {second.c_str()}));
    PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDateFact"($1::int, now()::timestamp))", {second.c_str()}));
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectDel"($1::int))", {second.c_str()}),
        "Заказ № 2 завизирован по факту и не может быть удален");
    EXPECT_EQ(list(period), "2");
    actAs("202");
    EXPECT_EQ(list(period), "2");
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectDel"($1::int))", {second.c_str()}),
        "У вас нет прав на операцию \"Отчет о расходе материалов\"");
}

// The plan price of a material in the line business's currency: each
// warehouse's price converted at the day's rate before the highest is taken,
// the last purchase price when none is above 0.005.
TEST_F(CostingTest, PlanPriceInTheLineCurrency)
{
    for (const char* sql : {"INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (12, NULL, 'Доллар', false)",
             "INSERT INTO currency_rate (id_currency, dateassign, realrate) VALUES (12, '2020-01-01', 60), "
             "(12, localtimestamp - interval '1 day', 90.2)",
             "INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price, id_currency) VALUES "
             "(6107, 6001, 'Пленка импортная', 7001, 12.5, 12), (6108, 6001, 'Пленка своя', 7001, 1200, 11)",
             "UPDATE qrt_setting SET value = '2101,33' WHERE name = 'InvPriceWarehouses'",
             "SELECT pg_temp.op('R', '2026-03-01 09:00', NULL, 5101, '6107:2:500 6108:2:1000')"})
        PQclear(exec(sql));
    const struct {
        const char* goods;
        const char* at;
        const char* price;
    } cases[] = {
        {"6107", nullptr, "1127.5"}, // stock 500 at 2101 against 12.5 x 90.2 at 33
        {"6107", "2021-06-01", "750"}, // 12.5 x 60: the rate of that day
        {"6108", nullptr, "1200"}, // the catalogue price above the stock's 1000
        {"6101", nullptr, "10"}, // no catalogue price: the stock's average
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goods);
        EXPECT_EQ(scalar(R"(SELECT priceoper FROM "INV_GetFormPrice"($1::int, NULL, $2::timestamp))", {c.goods, c.at}),
            c.price);
    }
    PQclear(exec("UPDATE qrt_setting SET value = '33' WHERE name = 'InvPriceWarehouses'"));
    EXPECT_EQ(scalar(R"(SELECT priceoper FROM "INV_GetFormPrice"(6101, NULL, NULL))"), "10");
    EXPECT_EQ(scalar(R"(SELECT priceoper FROM "INV_GetFormPrice"(6106, NULL, NULL))"), "0");
}

// Reading needs right 1001 or 1002 in any business, changing 1001.
TEST_F(CostingTest, Rights)
{
    const std::string order = addOrder("12");
    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Inv_WareGetList"(-1, 12, NULL, 1))"), "4");
    EXPECT_EQ(failure(R"(SELECT "Inv_ProjectAdd"(p_prjnum => 20))"),
        "У вас нет прав на операцию \"Отчет о расходе материалов\"");
    EXPECT_EQ(
        failure(R"(SELECT "Inv_DictAdd"(1, 'OPP'))"), "У вас нет прав на операцию \"Отчет о расходе материалов\"");
    actAs("203");
    EXPECT_EQ(failure(R"(SELECT * FROM "Inv_ProjectGetProp"($1::int))", {order.c_str()}),
        "У вас нет прав на операцию \"Отчет о расходе материалов\"");
    EXPECT_EQ(failure(R"(SELECT * FROM "Inv_InvWare_V2"('12'))"),
        "У вас нет прав на операцию \"Отчет о расходе материалов\"");
}

// Coefficients and site rates share one value per code: the rate of site k
// is code 999 + k whatever business asks.
TEST_F(CostingTest, CoefficientsAndSiteRates)
{
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "GetINV_Form"(24, -13))"), "0");
    EXPECT_EQ(scalar(R"(SELECT concat_ws('|', id_lines, timeprice) FROM "INV_LinesPrice"(2, 43))"), "2");
    PQclear(exec(R"(SELECT "INV_FormEdit"(1001, 250.000125))"));
    PQclear(exec(R"(SELECT "INV_FormEdit"(-13, 0.6))"));
    EXPECT_EQ(scalar(R"(SELECT concat_ws('|', id_lines, timeprice) FROM "INV_LinesPrice"(2, 7))"), "2|250.000125");
    EXPECT_EQ(scalar(R"(SELECT price FROM "GetINV_Form"(43, 1001))"), "250.000125");
    EXPECT_EQ(scalar(R"(SELECT price FROM "GetINV_Form"(24, -13))"), "0.6");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "INV_LinesPrice"(5, 43))"), "0");
    EXPECT_EQ(list(R"(SELECT name || '=' || value FROM "Inv_SettingsGet"() WHERE name LIKE 'InvMn%')"),
        "InvMnCut=3039,InvMnForm=3041,InvMnLam=3036,InvMnPrint=3037");
}

// The composition dictionary: empty and repeated values refused; a text reads
// back into its layers (longest entries first), an unknown material gives an
// empty layer.
TEST_F(CostingTest, CompositionDictionary)
{
    const std::string opp = scalar(R"(SELECT "Inv_DictAdd"(1, 'OPP'))");
    EXPECT_EQ(failure(R"(SELECT "Inv_DictAdd"(1, 'OPP'))"), "Значение \"OPP\" уже есть в справочнике");
    EXPECT_EQ(failure(R"(SELECT "Inv_DictAdd"(2, '  '))"), "Не введено значение");
    EXPECT_EQ(failure(R"(SELECT "Inv_DictAdd"(4, 'x'))"), "Неизвестный вид значения справочника: 4");
    for (const char* v : {"1|PET", "1|OP", "2|20", "2|12", "2|P20", "3|мат"}) {
        const std::string s(v);
        PQclear(exec(R"(SELECT "Inv_DictAdd"($1::int, $2))", {s.substr(0, 1).c_str(), s.substr(2).c_str()}));
    }
    PQclear(exec("UPDATE inv_dict SET deleted = true WHERE val = 'PET'"));
    EXPECT_EQ(list(R"(SELECT xtype || val FROM "Inv_DictGetList"(NULL))"), "1OPP,1PET,1OP,220,212,2P20,3мат");
    EXPECT_EQ(list(R"(SELECT concat_ws('|', d.id, m.val, t.val, c.val) FROM "Inv_DictCalc"('OPP20мат/OP12/PET12/OPP') d
                      LEFT JOIN inv_dict m ON m.id_inv_dict = d.id1 LEFT JOIN inv_dict t ON t.id_inv_dict = d.id2
                      LEFT JOIN inv_dict c ON c.id_inv_dict = d.id3)"),
        "1|OPP|20|мат,2|OP|12,3,4|OPP");
    EXPECT_EQ(scalar(R"(SELECT id1 FROM "Inv_DictCalc"('OPP') )"), opp);
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Inv_DictCalc"(''))"), "0");
}

} // namespace
