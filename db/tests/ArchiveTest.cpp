// The archive of old operations: archiving keeps every balance and stock
// figure from the day on, leaves what is still referred to, numbers archived
// operations per business without gaps; an archive list loaded back after
// clearing gives the same rows, a second load is refused with -13.

#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101 in roubles with a dollar whose rate changes; an account, two
// warehouses, a supplier and a buyer, one goods item. Business 102 has its own
// archive. Operations of 101 (approved unless noted) in January-March:
//   money in dollars and roubles, purchases, a transfer, a sale, a deleted one,
//   an unapproved one, one in a buffer, a correction whose child stays.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login) VALUES (201, 'u1');
INSERT INTO user_group (id_group, name) VALUES (301, 'all');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, b, f FROM unnest(ARRAY[1, 2, 4, 10, 11, 15, 16, 17, 18, 19]) f, unnest(ARRAY[101, 102]) b;
SELECT set_config('qrt.id_user', '201', false);
INSERT INTO currency (id_currency, id_bsn, name, value, rate) VALUES (12, 101, 'Доллар', 1, 90);
INSERT INTO currency_rate (id_business, id_currency, dateassign, value, realrate) VALUES
    (101, 12, '2026-01-01', 1, 90), (101, 12, '2026-02-01', 1, 95), (101, 12, '2026-03-01', 1, 100);
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO acc (id_acc, id_business, name) VALUES (2001, 101, 'Касса'), (2002, 101, 'Валютный');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6101, 6001, 'Гвозди', 7001),
    (6102, 6001, 'Шурупы', 7001);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Поставщик'), (4102, 101, 'Покупатель');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель');
CREATE FUNCTION t_op(p_kind integer, p_at timestamp, p_in boolean, p_cur integer, p_sum double precision,
                     p_acc integer, p_wh integer, p_wh_ext integer, p_repr integer, p_lines numeric[][],
                     p_approve boolean DEFAULT true, p_parent integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v integer;
    i integer;
BEGIN
    v := "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => p_at, p_opervid => p_kind, p_id_business => 101,
                         p_opertypein => p_in, p_id_currencyoper => p_cur, p_pricefinoper => p_sum, p_id_acc => p_acc,
                         p_id_warehouse => p_wh, p_id_warehouse_ext => p_wh_ext, p_id_repr => p_repr,
                         p_id_operparent => p_parent, p_dig1 => 7.5, p_str2 => 'метка');
    FOR i IN 1 .. coalesce(array_length(p_lines, 1), 0) LOOP
        PERFORM "OP_OperWareAdd"(v, p_lines[i][1]::integer, NULL, p_lines[i][2]::double precision,
                                 p_lines[i][3]::double precision, NULL);
    END LOOP;
    IF p_approve THEN
        PERFORM "OP_OperSetCheckDate_v2"(v, NULL);
    END IF;
    RETURN v;
END;
$$;
SELECT t_op(2, '2026-01-10 10:00', true, 11, 100000, 2001, NULL, NULL, 5102, NULL);
SELECT t_op(2, '2026-01-11 10:00', true, 12, 1000, 2002, NULL, NULL, 5102, NULL);
SELECT t_op(1, '2026-01-12 10:00', true, 11, NULL, NULL, 2101, NULL, 5101, ARRAY[[6101, 100, 10.333], [6102, 7, 3]]);
SELECT t_op(1, '2026-02-02 10:00', true, 12, NULL, NULL, 2101, NULL, 5101, ARRAY[[6101, 50, 0.2]]);
SELECT t_op(1, '2026-02-03 10:00', false, 11, NULL, NULL, 2101, 2102, NULL, ARRAY[[6101, 30, 0]]);
SELECT t_op(1, '2026-02-04 10:00', false, 11, NULL, NULL, 2101, NULL, 5102, ARRAY[[6101, 40, 25]]);
SELECT t_op(2, '2026-02-05 10:00', false, 12, 300, 2002, NULL, NULL, 5101, NULL);
SELECT "OP_OperDel"(t_op(2, '2026-02-06 10:00', false, 11, 50, 2001, NULL, NULL, 5101, NULL));
SELECT t_op(2, '2026-02-07 10:00', false, 11, 70, 2001, NULL, NULL, 5101, NULL, false);
INSERT INTO oper_buff (id_buff, id_user, name) VALUES (1, 201, 'б');
INSERT INTO oper_buff_item (id_buff, id_oper) SELECT 1, t_op(2, '2026-02-08 10:00', false, 11, 80, 2001, NULL, NULL, 5101, NULL);
SELECT t_op(2, '2026-02-09 10:00', false, 11, 90, 2001, NULL, NULL, 5101, NULL, false,
            t_op(2, '2026-02-09 09:00', true, 11, 90, 2001, NULL, NULL, 5101, NULL));
SELECT t_op(1, '2026-03-02 10:00', false, 11, NULL, NULL, 2101, NULL, 5102, ARRAY[[6101, 20, 30], [6102, 2, 9]]);
SELECT t_op(1, '2026-03-03 10:00', false, 11, NULL, NULL, 2102, NULL, 5102, ARRAY[[6101, 10, 30]]);
SELECT t_op(2, '2026-03-04 10:00', false, 12, 100, 2002, NULL, NULL, 5101, NULL);
)sql";

// Every figure a user reads from the day on: account and counterparty
// balances per currency, stock per warehouse and goods, the costs of the
// lines after the day, the balance form's money, stock and debt rows.
const char* const kFigures = R"sql(
SELECT string_agg(f, E'\n' ORDER BY f) FROM (
SELECT 'acc ' || a.id_acc || '/' || m.id_currency || ' ' || m.summ FROM acc a, lk_acc_movements(a.id_acc, NULL) m
WHERE a.id_business = 101
UNION ALL
SELECT 'ca ' || c.id_contragent || '/' || s.id_currencyoper || ' ' || s.opersumm || ' ' || s.summ
FROM contragent c, "UN_CASumm"(c.id_contragent, '2026-03-10', NULL) s WHERE c.id_business = 101
UNION ALL
SELECT 'stock ' || x.id_warehouse || '/' || x.id_goods || ' ' || round(x.qty_after, 4) || ' ' || round(x.val_after, 2)
FROM (SELECT DISTINCT ON (s.id_warehouse, s.id_goods) s.* FROM op_stock_run s
      ORDER BY s.id_warehouse, s.id_goods, s.datecreate DESC, s.id_oper DESC) x
UNION ALL
SELECT 'cost ' || w.id_operware || ' ' || round(w.costsum, 2) FROM oper_ware w JOIN oper o ON o.id_oper = w.id_oper
WHERE o.datecreate >= '2026-03-01' AND w.costsum IS NOT NULL
UNION ALL
SELECT 'bal ' || b.ordnum || ' ' || round(b.opersummsyscur::numeric, 2)
FROM "UN_BalanceForm_v2"(p_id_business => 101, p_date => '2026-03-10') b
WHERE b.rowlevel = 1 AND b.ordnum IN (20, 30, 70, 100, 110, 120, 170)) x(f)
)sql";

class ArchiveTest : public DatabaseTest {
protected:
    ArchiveTest() { fixture = kFixture; }
};

TEST_F(ArchiveTest, ArchivingKeepsEveryFigureFromTheDayOn)
{
    const std::string before = scalar(kFigures);
    ASSERT_NE(before.find("stock 2101/6101"), std::string::npos);
    EXPECT_EQ(scalar(R"(SELECT "Arc_OperAdd"(101, '2026-03-01 15:00', NULL))"), "1");
    EXPECT_EQ(scalar(kFigures), before);

    // Moved: approved and deleted operations before the day; kept: the
    // unapproved one, the one in a buffer, the parent of a kept correction.
    EXPECT_EQ(scalar("SELECT count(*) FROM op_arc_oper WHERE id_business = 101"), "8");
    EXPECT_EQ(list("SELECT to_char(datecreate, 'MM-DD HH24') FROM oper WHERE id_business = 101 AND NOT autogen "
                   "AND datecreate < '2026-03-01' ORDER BY datecreate"),
        "02-07 10,02-08 10,02-09 09,02-09 10");
    // Lines and extra values went with them; numbers run 1..8 in date order.
    EXPECT_EQ(scalar("SELECT count(*) FROM op_arc_ware w JOIN op_arc_oper a USING (id_op_arc)"), "5");
    EXPECT_EQ(list("SELECT num || ':' || to_char(datecreate, 'MM-DD') || ':' || dig1 || ':' || str2 "
                   "FROM op_arc_oper ORDER BY num LIMIT 2"),
        "1:01-10:7.5:метка,2:01-11:7.5:метка");
    // The openings are approved, dated the day.
    EXPECT_EQ(list("SELECT DISTINCT opervid || ' ' || datecreate FROM oper WHERE autogen ORDER BY 1"),
        "101 2026-03-01 00:00:00,102 2026-03-01 00:00:00");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE autogen AND checkdate IS NULL"), "0");
}

TEST_F(ArchiveTest, NumbersRunPerBusinessAndTheListLoadsBack)
{
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OldOperCount"(101))"), "0");
    exec(R"(SELECT "Arc_OperAdd"(101, '2026-02-01', NULL))");
    // Business 102's first archived operation, loaded between two runs of 101 (the second run
    // archives the openings of the first as well: 3 + 11 operations).
    EXPECT_GT(std::stoi(scalar(R"(SELECT "Arc_OP_OperAdd"(p_id_oper => 900, p_id_business => 102,
                                   p_datecreate => '2025-12-01', p_opervid => 2))")),
        0);
    exec(R"(SELECT "Arc_OperAdd"(101, '2026-03-01', NULL))");
    EXPECT_EQ(scalar(R"(SELECT id_op_arc || '/' || cnt FROM "Arc_OldOperCount"(101))"), "1/14");
    EXPECT_EQ(scalar(R"(SELECT id_op_arc || '/' || cnt FROM "Arc_OldOperCount"(102))"), "1/1");
    EXPECT_EQ(scalar(R"(SELECT count(DISTINCT id_op_arc) FROM "Arc_OldOperList"(101, 4, 6))"), "3");

    // The list as a file keeps it, cleared and loaded back row by row as the
    // archive import sends it: the same rows, numbered from 1 again.
    const char* rows = R"(SELECT string_agg(concat_ws('|', id_op_arc, id_oper, datecreate, opervid, pricefinoper,
                              summsysfin, id_acc, id_repr, checkdate, id_goods, amountoper, priceoper, dig1, str2,
                              id_currencyoper), E'\n' ORDER BY id_op_arc, id_operware) FROM "Arc_OldOperList"(101, -1, -1))";
    const std::string saved = scalar(rows);
    exec("CREATE TABLE t_file AS SELECT * FROM \"Arc_OldOperList\"(101, -1, -1)");
    EXPECT_EQ(scalar(R"(SELECT "Arc_OperClear"(101))"), "1");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OldOperCount"(101))"), "0");
    const char* load = R"(SELECT min(CASE WHEN first THEN "Arc_OP_OperAdd"(
            p_id_oper => f.id_oper, p_id_operparent => f.id_operparent, p_id_arc => f.id_arc,
            p_datecreate => f.datecreate, p_realdatacreate => f.realdatacreate, p_opervid => f.opervid,
            p_id_business => f.id_business, p_datelocal => f.datelocal, p_correct => f.correct,
            p_opertypein => f.opertypein, p_id_currencyoper => f.id_currencyoper,
            p_pricefinoper => CASE WHEN f.id_goods IS NULL THEN f.priceoper END, p_rateoper => f.rateoper,
            p_id_currencysys => f.id_currencysys,
            p_summsysfin => CASE WHEN f.id_goods IS NULL THEN f.summsys END, p_id_acc => f.id_acc,
            p_id_warehouse => f.id_warehouse, p_id_repr => f.id_repr, p_id_acc_ext => f.id_acc_ext,
            p_id_warehouse_ext => f.id_warehouse_ext, p_id_userchecker => f.id_userchecker,
            p_checkdate => f.checkdate, p_koeff => f.koeff, p_dig1 => f.dig1, p_str2 => coalesce(f.str2, ''),
            p_opcomment => f.opcomment) END)
        FROM (SELECT t.*, row_number() OVER (PARTITION BY t.id_oper ORDER BY t.id_operware) = 1 AS first
              FROM t_file t ORDER BY t.id_op_arc, t.id_operware) f)";
    EXPECT_GT(std::stoi(scalar(load)), 0);
    exec(R"(SELECT "Arc_OP_OperWareAdd"(id_operware, id_oper, id_measure, id_goods, amountoper, priceoper, priceinv,
                                       summsys) FROM t_file WHERE id_goods IS NOT NULL ORDER BY id_op_arc, id_operware)");
    EXPECT_EQ(scalar(rows), saved);
    // Loading the file again is refused at its first operation.
    EXPECT_EQ(scalar(load), "-13");
}

TEST_F(ArchiveTest, RightsDatesAndClosings)
{
    exec("DELETE FROM group_right WHERE id_func = 10 AND id_business = 101");
    EXPECT_EQ(failure(R"(SELECT "Arc_OperAdd"(101, '2026-03-01', NULL))"),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(failure(R"(SELECT "Arc_OP_OperAdd"(p_id_oper => 1, p_id_business => 101, p_datecreate => '2026-01-01',
                                                p_opervid => 2))"),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(failure(R"(SELECT "Arc_OperAdd"(102, NULL, NULL))"), "Не введена дата");

    // A closing on 2026-02-15 (day 46068): found for that day and later.
    exec("INSERT INTO bln_rez (id_business, datecreate) VALUES (102, '2026-02-15 18:00')");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OperLastBal"(102, 46068))"), "1");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OperLastBal"(102, 46067))"), "0");
}

} // namespace
