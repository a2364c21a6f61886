#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (roubles, a dollar at 90) with a warehouse, a production unit,
// two accounts, goods in a nested category, counterparty Альфа in group
// "Покупатели" and Бета in none; 102 is another business. User 201 holds the
// operation rights, the reports right 6 and both result rights (2006, 2007)
// in 101, and the operation rights in 102; 202 only the operation rights.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, value, rate) VALUES (12, 101, 'Доллар', '$', 'USD', 1, 90);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов'), (202, 'u2', 'Петров');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ops');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g, b, f FROM unnest(ARRAY[301, 302]) g, unnest(ARRAY[101, 102]) b,
                    unnest(ARRAY[1, 2, 4, 5, 7, 11, 16, 17, 18, 19, 25]) f
UNION ALL SELECT 301, 101, f FROM unnest(ARRAY[6, 2006, 2007]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад'), (2102, 102, 'Склад 2');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (2201, 101, 'Цех');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары'), (6002, 102, 'Товары');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name, id_basectg_goods) VALUES (6003, 101, 'Крепёж', 6001);
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6003, 'Гвозди', 7001, 1),
    (6102, 6001, 'Клей', 7001, 1), (6201, 6002, 'Болты', 7001, 1);
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (3101, 101, 'Покупатели');
INSERT INTO contragent (id_contragent, id_business, name, id_cagroup) VALUES (4101, 101, 'Альфа', 3101),
    (4102, 101, 'Бета', NULL), (4201, 102, 'Гамма', NULL);
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5102, 4102, 101, 'Бета'), (5201, 4201, 102, 'Гамма');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class ResultTest : public DatabaseTest {
protected:
    ResultTest() { fixture = kFixture; }

    std::string add(int kind, bool in, const std::string& fields, const char* moment, int bsn = 101, int cur = 11)
    {
        const std::string id = scalar(("SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => " + std::to_string(bsn) + ", p_opertypein => " + (in ? "true" : "false")
            + ", p_id_currencyoper => " + std::to_string(cur) + ", p_id_currencyinv => 11, " + fields + ")")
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

    // January: a receipt of 10 Гвозди at 50 and 5 Клей at 20 from Альфа;
    // 4 Гвозди sold to Альфа at 80 (cost 200, profit 120); 2 Гвозди at 40 and
    // 1 Клей at 35 sold to Бета (costs 100 and 20: -20 and +15); 1 Клей sent to
    // the production unit as a cost (no result); a sale to Бета not approved;
    // 200 dollars in from Альфа (a settlement: no result). February: 30 paid
    // out as a cost; 10 dollars in from Бета as a profit (900); an offset of
    // 15 with Альфа as a cost; rate differences +50 with Альфа and -7; a
    // deleted cost of 500. A cost of 1000 at 1 March 00:00; a profit of goods
    // found in business 102.
    void operations()
    {
        const std::string r = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101", "2026-01-05 10:00");
        line(r, "6101", "10", "50");
        line(r, "6102", "5", "20");
        visa(r);
        const std::string a = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101", "2026-01-10 10:00");
        line(a, "6101", "4", "80");
        saleToAlpha = visa(a);
        const std::string b = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5102", "2026-01-12 10:00");
        line(b, "6101", "2", "40");
        line(b, "6102", "1", "35");
        visa(b);
        const std::string m
            = add(1, false, "p_id_warehouse => 2101, p_id_manufact_ext => 2201, p_koeff => -1", "2026-01-13 10:00");
        line(m, "6102", "1", "20");
        visa(m);
        const std::string u = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5102", "2026-01-14 10:00");
        line(u, "6101", "1", "99");
        visa(add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 200", "2026-01-15 00:00", 101, 12));
        visa(add(2, false, "p_id_acc => 1102, p_pricefinoper => 30, p_koeff => -1", "2026-02-03 12:00"));
        visa(add(2, true, "p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => 10, p_koeff => 1", "2026-02-04 12:00",
            101, 12));
        visa(add(4, false, "p_id_repr => 5101, p_pricefinoper => 15, p_koeff => -1", "2026-02-05 12:00"));
        visa(add(-1, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 50", "2026-02-10 12:00"));
        visa(add(-1, false, "p_id_acc => 1101, p_pricefinoper => 7", "2026-02-11 12:00"));
        const std::string d
            = visa(add(2, false, "p_id_acc => 1102, p_pricefinoper => 500, p_koeff => -1", "2026-02-06"));
        PQclear(exec("UPDATE oper SET deleted = true WHERE id_oper = $1::int", {d.c_str()}));
        visa(add(2, false, "p_id_acc => 1102, p_pricefinoper => 1000, p_koeff => -1", "2026-03-01 00:00"));
        const std::string x = add(1, true, "p_id_warehouse => 2102, p_koeff => 1", "2026-01-07 10:00", 102);
        line(x, "6201", "1", "7");
        visa(x);
    }

    std::string saleToAlpha;
};

// The rule's figures by counterparty and nature, recomputed by hand from the
// operations above: approved, not deleted lines of the business within
// [from, to) only.
TEST_F(ResultTest, RuleSplitsEachLineByNatureAndSide)
{
    operations();
    const char* const byCA = R"sql(
        SELECT string_agg(concat_ws(' ', coalesce(c.name, '-'), r.nature,
                              nullif(round(coalesce(r.wareproff, 0)::numeric, 2), 0), nullif(round(coalesce(r.wareloss, 0)::numeric, 2), 0),
                              nullif(round(coalesce(r.finproff, 0)::numeric, 2), 0), nullif(round(coalesce(r.finloss, 0)::numeric, 2), 0),
                              nullif(round(coalesce(r.offproff, 0)::numeric, 2), 0), nullif(round(coalesce(r.offloss, 0)::numeric, 2), 0),
                              nullif(round(coalesce(r.curproff, 0)::numeric, 2), 0), nullif(round(coalesce(r.curloss, 0)::numeric, 2), 0),
                              'inv', round(coalesce(r.invsumm, 0)::numeric, 2), 'rwp', round(coalesce(r.realwareproff, 0)::numeric, 2)),
                          '; ' ORDER BY c.name, r.nature)
        FROM (SELECT id_contragent, nature, sum(wareproff) AS wareproff, sum(wareloss) AS wareloss,
                     sum(finproff) AS finproff, sum(finloss) AS finloss, sum(offproff) AS offproff,
                     sum(offloss) AS offloss, sum(curproff) AS curproff, sum(curloss) AS curloss,
                     sum(invsumm) AS invsumm, sum(realwareproff) AS realwareproff
              FROM op_result_lines(101, $1::timestamp, $2::timestamp, $3::int) GROUP BY 1, 2) r
        LEFT JOIN contragent c ON c.id_contragent = r.id_contragent)sql";
    EXPECT_EQ(scalar(byCA, {"2026-01-01", "2026-03-01", nullptr}),
        "Альфа Cur 50.00 inv 0.00 rwp 0.00; Альфа Fin inv 0.00 rwp 0.00; Альфа Off 15.00 inv 0.00 rwp 0.00; "
        "Альфа Ware 120.00 inv 200.00 rwp 120.00; Бета Fin 900.00 inv 0.00 rwp 0.00; "
        "Бета Ware 15.00 20.00 inv 120.00 rwp -5.00; - Cur 7.00 inv 0.00 rwp 0.00; - Fin 30.00 inv 0.00 rwp 0.00; "
        "- Ware inv 0.00 rwp 0.00");
    // Moments: the March cost lies at the upper bound, outside; a moment later, inside.
    EXPECT_EQ(scalar("SELECT round(sum(finloss)::numeric, 2) FROM op_result_lines(101, '2026-02-01', $1::timestamp)",
                  {"2026-03-01"}),
        "30.00");
    EXPECT_EQ(scalar("SELECT round(sum(finloss)::numeric, 2) FROM op_result_lines(101, '2026-02-01', $1::timestamp)",
                  {"2026-03-01 00:00:00.001"}),
        "1030.00");
    EXPECT_EQ(scalar("SELECT count(*) FROM op_result_lines(101, '2026-01-06', '2026-01-09')"), "0");
    // One operation, whatever the period when none is given.
    EXPECT_EQ(scalar(byCA, {nullptr, nullptr, saleToAlpha.c_str()}), "Альфа Ware 120.00 inv 200.00 rwp 120.00");
    EXPECT_EQ(scalar(byCA, {"2026-02-01", nullptr, saleToAlpha.c_str()}), "");
    EXPECT_EQ(
        scalar("SELECT string_agg(nature || ' ' || wareproff, ',') FROM op_result_lines(102, NULL, NULL)"), "Ware 7");
}

// The balance detail's figures read the same rule and split the result:
// profit = every gain but rate gains, loss = the losses of lines not of the
// nature "Затраты", costs = the losses of that nature (both negative), rate
// differences = rate gains less rate losses.
TEST_F(ResultTest, BalanceFiguresAgreeWithTheRule)
{
    operations();
    const char* const figure = R"sql(
        SELECT round(coalesce(sum(worksum), 0)::numeric, 2)
        FROM "UN_BalanceForm_Detail"(101, '2026-01-01', '2026-03-01', p_isup => $1::boolean, p_isdown => $2::boolean,
                                     p_isnotrawz => $3::boolean, p_iscrn => $4::boolean))sql";
    const char* const rule = R"sql(
        SELECT round(sum(CASE $1::int
            WHEN 4 THEN coalesce(wareproff, 0) + coalesce(finproff, 0) + coalesce(offproff, 0)
            WHEN 6 THEN -CASE WHEN koeff <> -1 THEN coalesce(wareloss, 0) + coalesce(finloss, 0) + coalesce(offloss, 0) END
            WHEN 2 THEN -CASE WHEN koeff = -1 THEN coalesce(wareloss, 0) + coalesce(finloss, 0) + coalesce(offloss, 0) END
            WHEN 3 THEN coalesce(curproff, 0) - coalesce(curloss, 0) END)::numeric, 2)
        FROM op_result_lines(101, '2026-01-01', '2026-03-01'))sql";
    EXPECT_EQ(scalar(figure, {"true", nullptr, nullptr, nullptr}), "1035.00");
    EXPECT_EQ(scalar(rule, {"4"}), "1035.00");
    EXPECT_EQ(scalar(figure, {nullptr, "true", nullptr, nullptr}), "-20.00");
    EXPECT_EQ(scalar(rule, {"6"}), "-20.00");
    EXPECT_EQ(scalar(figure, {nullptr, nullptr, "true", nullptr}), "-45.00");
    EXPECT_EQ(scalar(rule, {"2"}), "-45.00");
    EXPECT_EQ(scalar(figure, {nullptr, nullptr, nullptr, "true"}), "43.00");
    EXPECT_EQ(scalar(rule, {"3"}), "43.00");
}

// Read for one figure, the rule's lines are those with a part in it: none
// with a part is left out, and lines without one are (every figure reads
// fewer lines than the whole rule on this fixture).
TEST_F(ResultTest, FigureReadKeepsEveryLineWithAPartInIt)
{
    operations();
    const char* const check = R"sql(
        WITH a AS (SELECT id_oper, coalesce(id_operware, 0) AS w,
                          CASE $1::text
                              WHEN 'profit' THEN coalesce(wareproff, 0) + coalesce(finproff, 0) + coalesce(offproff, 0)
                              WHEN 'loss' THEN CASE WHEN koeff <> -1 THEN coalesce(wareloss, 0) + coalesce(finloss, 0)
                                                                          + coalesce(offloss, 0) END
                              WHEN 'costs' THEN CASE WHEN koeff = -1 THEN coalesce(wareloss, 0) + coalesce(finloss, 0)
                                                                          + coalesce(offloss, 0) END
                              WHEN 'curdiff' THEN coalesce(curproff, 0) - coalesce(curloss, 0) END AS part
                   FROM op_result_lines(101, NULL, NULL)),
             f AS (SELECT id_oper, coalesce(id_operware, 0) AS w FROM op_result_lines(101, NULL, NULL, p_figure => $1))
        SELECT concat_ws(' ', (SELECT count(*) FROM a WHERE coalesce(a.part, 0) <> 0
                                                       AND NOT EXISTS (SELECT 1 FROM f WHERE (f.id_oper, f.w) = (a.id_oper, a.w))),
                         (SELECT count(*) FROM f) < (SELECT count(*) FROM a),
                         (SELECT count(*) FROM a WHERE coalesce(a.part, 0) <> 0) > 0))sql";
    for (const char* figure : {"profit", "loss", "costs", "curdiff"})
        EXPECT_EQ(scalar(check, {figure}), "0 t t") << figure;
}

} // namespace
