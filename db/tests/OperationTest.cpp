#include "TestDatabase.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (rouble) with two warehouses, two accounts, a goods item counted
// in pieces or in packs of 10, a counterparty with a representative. User 201
// holds every operation and visa right there and the stock reports' rights (6,
// 2010); 202 only the warehouse right 1 and its visa right 17; 203 the
// warehouse rights and visas (the second approver).
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO currency (id_currency, id_bsn, name, value, rate) VALUES (12, NULL, 'Доллар', 1, 90);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2'), (203, 'u3');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ware'), (303, 'ware2');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202), (303, 203);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 6, 11, 25, 5, 16, 17, 18, 19, 1945, 2010]) f
UNION ALL SELECT 302, 101, f FROM unnest(ARRAY[1, 17]) f
UNION ALL SELECT 303, 101, f FROM unnest(ARRAY[1, 17, 18]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO measure (id_measure, name, shortname, id_basemeasure, koef) VALUES (7002, 'Упаковка', 'уп', 7001, 10);
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2'),
    (2103, 102, 'Чужой склад');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class OperationTest : public DatabaseTest {
protected:
    OperationTest() { fixture = kFixture; }

    // A header through OP_OperAdd_v2; `fields` are named arguments ("p_id_warehouse => 2101").
    std::string add(int kind, bool in, const std::string& fields)
    {
        const bool ownCurrency = fields.find("p_id_currencyoper") != std::string::npos;
        const std::string sql = "SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => 101, p_opertypein => " + (in ? "true" : "false")
            + (ownCurrency ? "" : ", p_id_currencyoper => 11") + (fields.empty() ? "" : ", " + fields) + ")";
        return scalar(sql.c_str());
    }
    void line(const std::string& oper, const char* amount, const char* price, const char* measure = nullptr)
    {
        PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, $2::int, $3::float8, $4::float8,
                                                 NULL, NULL))",
            {oper.c_str(), measure, amount, price}));
    }
    void visa(const std::string& oper)
    {
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {oper.c_str()}));
    }

    // A goods item's stock "quantity/average" at a warehouse (NULL: all).
    std::string stock(const char* wh)
    {
        return scalar(
            R"(SELECT totalamount || '/' || round(price::numeric, 2) FROM "PL_GetDefPriceGoods"(6101, $1::int))", {wh});
    }
    std::string caBalance() { return scalar(R"(SELECT coalesce(sum(opersumm), 0) FROM "UN_CASumm"(4101))"); }

    // A second session of the database acting as a user, as the server opens one per client.
    PGconn* session(const char* user)
    {
        PGconn* c = db->connect();
        run(c, std::string("SELECT set_config('qrt.id_user', '") + user + "', false)");
        return c;
    }
    // Runs statements on a session; the primary message of a failure, "" when they run.
    static std::string run(PGconn* c, const std::string& sql)
    {
        PGresult* r = PQexec(c, sql.c_str());
        std::string msg = PQresultStatus(r) == PGRES_FATAL_ERROR ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : "";
        PQclear(r);
        return msg;
    }
    // `first` runs its statements in an open transaction, then `second` starts
    // its own in another thread (it waits on first's locks); first commits and
    // second's outcome is answered, its transaction rolled back.
    std::string raceAfter(PGconn* first, const std::string& firstSql, PGconn* second, const std::string& secondSql)
    {
        EXPECT_EQ(run(first, "BEGIN; " + firstSql), "");
        std::string secondError;
        std::thread t([&] { secondError = run(second, "BEGIN; " + secondSql); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(run(first, "COMMIT"), "");
        t.join();
        run(second, "ROLLBACK");
        return secondError;
    }
    // An edit of a receipt at 2101 from 5101 as the editor sends it, from a row version.
    static std::string edit(const std::string& oper, const std::string& comment, const std::string& version)
    {
        return "SELECT \"OP_OperEdit_v2\"(p_id_oper => " + oper
            + ", p_opervid => 1, p_id_business => 101, p_opertypein => true, p_id_currencyoper => 11, "
              "p_id_warehouse => 2101, p_id_repr => 5101, p_opcomment => '"
            + comment + "', p_rowversion => " + version + ")";
    }
    std::string rowVersion(const std::string& oper)
    {
        return scalar(R"(SELECT rowversion FROM "OP_OperGetProp_v2"($1::int, false))", {oper.c_str()});
    }
};

// Each kind needs its own right in the operation's business; the visa needs the
// visa right of the kind.
TEST_F(OperationTest, RightsPerKind)
{
    actAs("202");
    struct Case {
        int kind;
        bool in;
        const char* fields;
        const char* refusal; // nullptr: allowed
    };
    const Case cases[] = {
        {1, true, "p_id_warehouse => 2101, p_id_repr => 5101", nullptr},
        {0, false, "", nullptr},
        {2, true, "p_id_acc => 1101, p_id_repr => 5101", "Финансовые операции"},
        {4, true, "p_id_repr => 5101", "Операции взаимозачета"},
        {101, true, "p_id_warehouse => 2101", "Ввод остатков"},
        {201, false, "p_id_warehouse => 2101, p_id_repr => 5101", "Резервирование товаров"},
    };
    for (const Case& c : cases) {
        const std::string sql = std::string("SELECT \"OP_OperAdd_v2\"(p_opervid => ") + std::to_string(c.kind)
            + ", p_id_business => 101, p_opertypein => " + (c.in ? "true" : "false") + (*c.fields ? ", " : "")
            + c.fields + ")";
        if (!c.refusal) {
            EXPECT_GT(std::stoi(scalar(sql.c_str())), 0) << c.kind;
            continue;
        }
        EXPECT_EQ(failure(sql), std::string("У вас нет прав на операцию \"") + c.refusal + "\" в бизнесе \"Бизнес 1\"")
            << c.kind;
    }
    // A shipment to a representative needs visa right 18, which 202 lacks.
    actAs("201");
    const std::string receipt = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(receipt, "5", "10");
    const std::string shipment = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(shipment, "1", "20");
    actAs("202");
    visa(receipt);
    EXPECT_EQ(failure(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {shipment.c_str()}),
        "Нет прав на визирование операции");
    // Another business is closed to him.
    EXPECT_EQ(failure(R"(SELECT "OP_OperAdd_v2"(p_opervid => 1, p_id_business => 102))"),
        "У вас нет прав на операцию \"Складские операции\" в бизнесе \"Бизнес 2\"");
}

// Changes of an approved, blocked or deleted operation, a closed day and objects
// of another business are refused with their texts.
TEST_F(OperationTest, StateRules)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "5", "10");
    visa(in);
    const std::string op = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(op, "1", "20");
    visa(op);
    actAs("202");
    EXPECT_EQ(failure(R"(SELECT "OP_OperDel"($1::int))", {op.c_str()}), "Нет прав на визирование операции");
    EXPECT_EQ(failure(R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, 1, 1, 1, NULL))", {op.c_str()}),
        "Нет прав на визирование операции");
    EXPECT_EQ(scalar(R"(SELECT "OP_OperSetOperState_v2"($1::int, -1))", {op.c_str()}), "1");
    actAs("201");
    EXPECT_EQ(failure(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {op.c_str()}),
        "Операция " + op + " уже завизирована");
    EXPECT_EQ(scalar(R"(SELECT "OP_BlockIt"(101, localtimestamp + interval '1 day'))"), "1");
    EXPECT_EQ(failure(R"(SELECT "OP_OperDelCheckDate_v2"($1::int))", {op.c_str()}),
        "Операция " + op + " заблокирована для изменений");
    PQclear(exec("UPDATE business SET closed_to = NULL"));

    const std::string other = add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 10");
    PQclear(exec("INSERT INTO business_day (id_business, virtdate, isopen) VALUES (101, current_date + 1, true)"));
    EXPECT_EQ(failure(R"(SELECT "OP_OperDel"($1::int))", {other.c_str()}),
        "День " + scalar("SELECT to_char(current_date, 'DD.MM.YYYY')") + " в бизнесе \"Бизнес 1\" закрыт");
    const std::string empty = scalar(R"(SELECT "OP_OperAdd_v2"(p_opervid => 0, p_id_business => 101))");
    EXPECT_EQ(
        scalar("SELECT datecreate::date = current_date + 1 FROM oper WHERE id_oper = $1::int", {empty.c_str()}), "t");
    PQclear(exec("UPDATE business_day SET isopen = false"));
    EXPECT_EQ(failure(R"(SELECT "OP_OperAdd_v2"(p_opervid => 0, p_id_business => 101))"),
        "Операционный день бизнеса \"Бизнес 1\" не открыт");
    PQclear(exec("DELETE FROM business_day"));

    EXPECT_EQ(failure(R"(SELECT "OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101, p_id_warehouse => 2103))"),
        "Объект операции (склад) относится к другому бизнесу");
    EXPECT_EQ(scalar(R"(SELECT "OP_OperDel"($1::int))", {other.c_str()}), "1");
    EXPECT_EQ(failure(R"(SELECT "OP_OperDel"($1::int))", {other.c_str()}), "Операция " + other + " удалена");
    PQclear(exec("UPDATE business SET blocked = true WHERE id_business = 101"));
    EXPECT_EQ(failure(R"(SELECT "OP_OperAdd_v2"(p_opervid => 0, p_id_business => 101))"),
        "Бизнес \"Бизнес 1\" заблокирован для изменений");
}

// No visa, single or bulk, while the other party's counterparty is unknown:
// a representative of the business alone, or an outside one never matched.
TEST_F(OperationTest, VisaNeedsTheCounterparty)
{
    PQclear(exec("INSERT INTO repr (id_repr, id_business, name) VALUES (5102, 101, 'Без контрагента')"));
    const std::string incomplete = "Данные по операции введены не полностью.\r\nВизирование невозможно";
    for (const char* party : {"id_repr = 5102", "id_repr = NULL, id_repr_ex = 9999"}) {
        const std::string money = add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 10");
        PQclear(exec(("UPDATE oper SET " + std::string(party) + " WHERE id_oper = " + money).c_str()));
        EXPECT_EQ(failure(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {money.c_str()}), incomplete) << party;
        EXPECT_EQ(scalar("SELECT op_bulk_run('visa', $1)", {money.c_str()}),
            money + "\tДанные по операции введены не полностью.  Визирование невозможно")
            << party;
    }
    const std::string complete = add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 10");
    EXPECT_EQ(scalar(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {complete.c_str()}), "1");
}

// Stock follows approved warehouse operations: a transfer keeps the total and
// the value, a sale takes the average, a revaluation keeps the quantity and
// sets the average, measures count in base units.
TEST_F(OperationTest, StockInvariants)
{
    const std::string in1 = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in1, "10", "50");
    line(in1, "1", "200", "7002"); // a pack of 10 at 200: 10 pieces at 20
    EXPECT_EQ(stock("2101"), "0/1.00"); // not approved yet: catalogue price
    visa(in1);
    EXPECT_EQ(stock("2101"), "20/35.00");

    const std::string move = add(1, false, "p_id_warehouse => 2101, p_id_warehouse_ext => 2102");
    line(move, "8", "0");
    visa(move);
    EXPECT_EQ(stock("2101"), "12/35.00");
    EXPECT_EQ(stock("2102"), "8/35.00");
    EXPECT_EQ(stock(nullptr), "20/35.00");

    const std::string sale = add(1, false, "p_id_warehouse => 2102, p_id_repr => 5101");
    line(sale, "0.2", "500", "7002");
    visa(sale);
    EXPECT_EQ(stock("2102"), "6/35.00");
    // The editor's stock check reads a list of items at once: the same stock;
    // an unknown item is left out, a malformed list refused.
    EXPECT_EQ(scalar(R"(SELECT string_agg(id_goods || ':' || totalamount, ',')
                        FROM "PL_GetStockGoodsList"(2102, ' 6101, 999999'))"),
        "6101:6");
    EXPECT_EQ(
        failure(R"(SELECT * FROM "PL_GetStockGoodsList"(2102, '6101;DROP'))"), "Неверный список кодов: 6101;DROP");

    // Revaluation at 2101: the whole stock out at its average, back in at 40.
    const std::string out = add(1, false, "p_id_warehouse => 2101, p_id_manufact_ext => NULL");
    line(out, "12", "35");
    visa(out);
    EXPECT_EQ(stock("2101"), "0/1.00");
    const std::string back = add(1, true, "p_id_warehouse => 2101");
    line(back, "12", "40");
    visa(back);
    EXPECT_EQ(stock("2101"), "12/40.00");
    EXPECT_EQ(scalar("SELECT sum(val) FROM op_stock_move WHERE id_warehouse = 2101"), "480.0000");

    // The movement report from the transfer on: closing = opening + in - out,
    // and the closing state is the stock.
    PQclear(exec("UPDATE oper SET datecreate = datecreate - interval '1 day' WHERE id_oper = $1::int", {in1.c_str()}));
    const std::string from = scalar("SELECT datecreate FROM oper WHERE id_oper = $1::int", {move.c_str()});
    EXPECT_EQ(scalar(R"(SELECT concat_ws('/', totalamountold, totalamountin, totalamountout, totalamount, totalsum)
                        FROM "PL_RPT_Ware_Mov"(0, 101, '2101', NULL, '6101', NULL, true, $1::timestamp, NULL)
                        WHERE id_ware = 6101)",
                  {from.c_str()}),
        "20/12/20/12/480");
    EXPECT_EQ(
        scalar(
            R"(SELECT concat_ws('/', id_ctg_goods, totalsumold, totalsum) FROM "PL_Mov_CtgGoods"(2101, true, $1::timestamp, NULL)
                        WHERE id_goods IS NULL)",
            {from.c_str()}),
        "6001/700/480");
    // Without the reports' rights in the business they are refused.
    actAs("202");
    const std::string lists
        = "У вас нет прав на операцию \"Контрольные списки, состояние контрагентов\" в бизнесе \"Бизнес 1\"";
    EXPECT_EQ(
        failure(R"(SELECT count(*) FROM "PL_RPT_Ware_Mov"(0, 101, '2101', NULL, '6101', NULL, true, NULL, NULL))"),
        lists);
    EXPECT_EQ(failure(R"(SELECT count(*) FROM "PL_Mov_CtgGoods"(2101, true, NULL, NULL))"),
        "У вас нет прав на операцию \"Движение товаров/услуг\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(failure(R"(SELECT count(*) FROM "PL_RPT_WareState"(1, '2101', NULL, NULL, NULL, NULL, false))"), lists);
    actAs("201");
    EXPECT_EQ(scalar(R"(SELECT string_agg(f || ':' || total, ',') FROM "PL_RPT_WareState"(1, '2101', NULL, NULL, NULL,
                                                                                          NULL, false))"),
        "0:480,1:12");

    // Deleting an approved operation takes it out of stock.
    PQclear(exec(R"(SELECT "OP_OperDel"($1::int))", {sale.c_str()}));
    EXPECT_EQ(stock("2102"), "8/35.00");
    EXPECT_EQ(scalar(R"(SELECT string_agg(totalamount || ':' || totalsum, ',') FROM "PL_PriceList_Goods"(6101))"),
        "12.0000:480.0000,8.0000:280.0000");
    EXPECT_EQ(scalar(R"(SELECT priceoper FROM "PL_LastPrice"(6101))"), "20");
    // A goods item not yet reviewed is a new object, with the lines that use it.
    PQclear(exec("UPDATE goods SET unchecked = true WHERE id_goods = 6101"));
    EXPECT_EQ(scalar(R"(SELECT concat_ws('/', objid, id, extinfo) FROM "CH_NewObj"(101))"),
        "8/6101/Используется: строки товаров в операциях (6)");
}

// The editor's stock list leaves out the goods of businesses the session user
// does not see, alike on the server's prepared statement planned for its
// values and on the generic plan it moves to after a few calls.
TEST_F(OperationTest, StockListShowsOnlyVisibleBusinesses)
{
    PQclear(exec("INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6002, 102, 'Чужие')"));
    PQclear(exec("INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) "
                 "VALUES (6102, 6002, 'Шурупы', 7001, 1)"));
    PGconn* c = session("201");
    const char* prepare = "PREPARE stock(int, text) AS SELECT coalesce(string_agg(id_goods::text, ',' ORDER BY "
                          "id_goods), '-') FROM \"PL_GetStockGoodsList\"($1, $2)";
    ASSERT_EQ(run(c, prepare), "");
    const auto listed = [&](const char* plan) {
        run(c, std::string("SET plan_cache_mode = ") + plan);
        PGresult* r = PQexec(c, "EXECUTE stock(2101, '6101, 6102')");
        const std::string v = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
        PQclear(r);
        return v;
    };
    const struct {
        const char* change;
        const char* seen;
    } cases[] = {
        {"", "6101"}, // 201 holds rights in 101 only
        {"UPDATE users SET id_uadm = true WHERE id_user = 201", "6101,6102"}, // the administrator sees all
        {"UPDATE users SET id_uadm = false WHERE id_user = 201; "
         "UPDATE business SET disabled = true WHERE id_business = 101",
            "-"}, // his business blocked
        {"UPDATE business SET disabled = false; UPDATE users SET disabled = true WHERE id_user = 201",
            "-"}, // he is blocked
    };
    for (const auto& k : cases) {
        ASSERT_EQ(run(conn, k.change), "");
        for (const char* plan : {"force_custom_plan", "force_generic_plan"})
            EXPECT_EQ(listed(plan), k.seen) << k.change << " / " << plan;
    }
    PQfinish(c);
}

// A visa never takes more than the stock; the refusal names the goods and both
// amounts in the line's measure.
TEST_F(OperationTest, VisaChecksStock)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "25", "1");
    visa(in);
    const std::string out = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(out, "2", "1", "7002");
    line(out, "0.6", "1", "7002");
    EXPECT_EQ(failure(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {out.c_str()}),
        "Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара \"Гвозди\" 2,5 уп\r\n"
        "Вы хотите списать 2,6 уп");
    EXPECT_EQ(scalar("SELECT checkdate IS NULL FROM oper WHERE id_oper = $1::int", {out.c_str()}), "t");
    PQclear(exec("UPDATE oper_ware SET amountoper = 0.5 WHERE id_oper = $1::int AND amountoper = 0.6", {out.c_str()}));
    visa(out);
    EXPECT_EQ(stock("2101"), "0/1.00");
}

// Stock that later approved operations took out cannot be taken back: not by a
// removed visa, a deletion, a smaller line, a later date, nor by the incoming
// half of a transfer; what keeps the stock at or above zero at every later
// point passes.
TEST_F(OperationTest, StockTakenLaterIsKept)
{
    // 2101: +10 on the 1st, 4 moved to 2102 on the 2nd, -6 on the 3rd, +10 on
    // the 5th; 2102 ships the 4 on the 4th.
    const auto dated = [&](const std::string& op, const char* day) {
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {op.c_str(), day}));
        return op;
    };
    const std::string r1 = dated(add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101"), "2026-11-01 10:00");
    const std::string move = dated(add(1, false, "p_id_warehouse => 2101, p_id_warehouse_ext => 2102"), "2026-11-02");
    const std::string s1 = dated(add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101"), "2026-11-03");
    const std::string s2 = dated(add(1, false, "p_id_warehouse => 2102, p_id_repr => 5101"), "2026-11-04");
    const std::string r2 = dated(add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101"), "2026-11-05");
    for (const auto& [op, amount] : {std::pair{r1, "10"}, {move, "4"}, {s1, "6"}, {s2, "4"}, {r2, "10"}}) {
        line(op, amount, "5");
        visa(op);
    }
    const std::string r1Line = scalar("SELECT id_operware FROM oper_ware WHERE id_oper = $1::int", {r1.c_str()});
    // The refusal names the first later operation left short, its date, and the stock it would leave.
    const auto text = [&](const char* action, const std::string& op, const char* day, const char* rest) {
        return std::string("Нельзя ") + action + ": операция № " + op + " от " + day
            + " списывает товар, которого не будет на складе.\r\nОстаток товара \"Гвозди\" на складе " + rest;
    };

    struct Case {
        const char* what;
        std::string sql;
        std::string refusal; // empty: allowed
    };
    const Case cases[] = {
        {"visa of the first receipt", "SELECT \"OP_OperDelCheckDate_v2\"(" + r1 + ")",
            text("снять визу", move, "02.11.2026", "\"Склад 1\" станет равен -4 шт")},
        {"deletion of the first receipt", "SELECT \"OP_OperDel\"(" + r1 + ")",
            text("удалить операцию", move, "02.11.2026", "\"Склад 1\" станет равен -4 шт")},
        {"smaller line", "SELECT \"OP_OperWareEdit\"(" + r1Line + ", 6101, NULL, 9, 5, 45, NULL)",
            text("изменить операцию", s1, "03.11.2026", "\"Склад 1\" станет равен -1 шт")},
        {"receipt moved later", "SELECT \"OP_ReplaceDate_CH\"(" + r1 + ", '2026-11-04')",
            text("перенести операцию на другую дату", move, "02.11.2026", "\"Склад 1\" станет равен -4 шт")},
        {"shipment moved before the receipt", "SELECT \"OP_ReplaceDate_CH\"(" + s1 + ", '2026-10-31')",
            text("перенести операцию на другую дату", s1, "31.10.2026", "\"Склад 1\" станет равен -6 шт")},
        {"transfer moved before the receipt", "SELECT \"OP_ReplaceDate_CH\"(" + move + ", '2026-10-30')",
            text("перенести операцию на другую дату", move, "30.10.2026", "\"Склад 1\" станет равен -4 шт")},
        {"line deleted", "SELECT \"OP_OperWareDel\"(" + r1Line + ")",
            text("изменить операцию", move, "02.11.2026", "\"Склад 1\" станет равен -4 шт")},
        {"incoming half of the transfer", "SELECT \"OP_OperDelCheckDate_v2\"(" + move + ")",
            text("снять визу", s2, "04.11.2026", "\"Склад 2\" станет равен -4 шт")},
        {"larger line", "SELECT \"OP_OperWareEdit\"(" + r1Line + ", 6101, NULL, 12, 5, 60, NULL)", ""},
        {"last receipt", "SELECT \"OP_OperDelCheckDate_v2\"(" + r2 + ")", ""},
        {"a shipment", "SELECT \"OP_OperDel\"(" + s1 + ")", ""},
        {"transfer after its shipment", "SELECT \"OP_OperDel\"(" + s2 + "), \"OP_OperDelCheckDate_v2\"(" + move + ")",
            ""},
        {"earlier date", "SELECT \"OP_ReplaceDate_CH\"(" + r2 + ", '2026-11-02')", ""},
        {"shipment moved later", "SELECT \"OP_ReplaceDate_CH\"(" + s1 + ", '2026-11-06')", ""},
    };
    for (const Case& c : cases) {
        PQclear(exec("BEGIN"));
        EXPECT_EQ(failureOf(c.sql.c_str()), c.refusal) << c.what;
        PQclear(exec("ROLLBACK"));
    }
    EXPECT_EQ(stock("2101"), "10/5.00");
}

// Two users approve shipments of the last 10 units at once: one wins, the
// other gets the stock refusal.
TEST_F(OperationTest, ConcurrentVisas)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "10", "5");
    visa(in);
    const std::string a = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(a, "10", "7");
    const std::string b = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(b, "10", "7");

    PGconn* first = session("201");
    PGconn* second = session("203");
    const std::string secondError = raceAfter(first, "SELECT \"OP_OperSetCheckDate_v2\"(" + a + ", 1)", second,
        "SELECT \"OP_OperSetCheckDate_v2\"(" + b + ", 1)");
    EXPECT_EQ(secondError.substr(0, secondError.find('\r')), "Нельзя списать больше, чем остаток на складе.");
    PQfinish(first);
    PQfinish(second);
    EXPECT_EQ(stock("2101"), "0/1.00");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE checkdate IS NOT NULL"), "2");
}

// Settlements: a shipment then a payment of the same sum settles the
// counterparty; a transfer between own accounts keeps their total.
TEST_F(OperationTest, SettlementsAndAccounts)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "10", "5");
    visa(in);
    EXPECT_EQ(caBalance(), "50");
    const std::string ship = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(ship, "4", "30");
    visa(ship);
    EXPECT_EQ(caBalance(), "-70");
    const std::string pay = add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 120");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_AccSumm"(1101))"), "0");
    visa(pay);
    EXPECT_EQ(caBalance(), "50");
    const std::string pay2 = add(2, false, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 50");
    visa(pay2);
    EXPECT_EQ(caBalance(), "0");

    const std::string usd = add(2, true, "p_id_acc => 1102, p_id_currencyoper => 12, p_pricefinoper => 10");
    visa(usd);
    const std::string transfer = add(2, false, "p_id_acc => 1101, p_id_acc_ext => 1102, p_pricefinoper => 30");
    visa(transfer);
    EXPECT_EQ(scalar(R"(SELECT string_agg(summ || ' ' || crnname, ', ') FROM "UN_AccSumm"(1101))"), "40 Рубль");
    EXPECT_EQ(
        scalar(R"(SELECT string_agg(summ || ' ' || crnname, ', ') FROM "UN_AccSumm"(1102))"), "10 Доллар, 30 Рубль");
    EXPECT_EQ(scalar(R"(SELECT rbl_totalsum FROM "PL_GetAccSum"(1102))"), "930");
    // The mirror half shows the transfer from the other account: direction
    // inverted, own and other account exchanged.
    EXPECT_EQ(scalar(R"(SELECT concat_ws('/', opertypein, id_acc, id_acc_ext, srcname, reprname, is_mirr)
                        FROM "OP_OperGetProp_v2"($1::int, true))",
                  {transfer.c_str()}),
        "t/1102/1101/Банк/Касса/t");
    EXPECT_EQ(scalar(R"(SELECT is_mirr FROM "OP_OperGetProp_v2"($1::int, true))", {pay.c_str()}), "f");
    // Both halves of the transfer between own accounts add up to zero.
    EXPECT_EQ(scalar("SELECT count(*) || ':' || sum(opertypesign * summoper) FROM op_journal WHERE id_oper = $1::int",
                  {transfer.c_str()}),
        "2:0");
}

// Reservations: shipped plus still to ship is the reserved quantity; only
// approved shipments count as issued.
TEST_F(OperationTest, Reservations)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "50", "5");
    visa(in);
    const std::string rez = add(201, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(rez, "3", "60", "7002");
    const std::string ship1 = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_id_operparent => " + rez);
    line(ship1, "12", "6");
    visa(ship1);
    const std::string ship2 = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_id_operparent => " + rez);
    line(ship2, "5", "6");
    const auto lines = [&] {
        return scalar(R"(SELECT amountoper || '/' || amountoperbasems_2 || '/' || amountoperbasems_1
                         FROM "OP_OperGetWare_v201"($1::int, 0))",
            {rez.c_str()});
    };
    EXPECT_EQ(lines(), "3/1.7/1.2");
    visa(ship2);
    EXPECT_EQ(lines(), "3/1.7/1.7");
    EXPECT_EQ(scalar(R"(SELECT totalamount || ':' || totalamountrez || ':' || totalamountsend
                        FROM "PL_PriceList_Goods"(6101))"),
        "33.0000:30.0000:17.0000");
    EXPECT_EQ(stock("2101"), "33/5.00"); // the reservation itself moves nothing
}

// Revisions wait beside their operation until accepted or rejected.
TEST_F(OperationTest, Revisions)
{
    const std::string op = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101, p_opcomment => 'старый'");
    line(op, "5", "10");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "OP_OperGetEditID"($1::int))", {op.c_str()}), "0");
    const std::string rev = scalar(R"(INSERT INTO oper (id_operparent, datecreate, opervid, id_business, opertypein,
                                                        id_warehouse, id_repr, opcomment, pending)
                                      VALUES ($1::int, localtimestamp, 1, 101, true, 2101, 5101, 'новый', true)
                                      RETURNING id_oper)",
        {op.c_str()});
    PQclear(exec("INSERT INTO oper_ware (id_oper, id_goods, amountoper, priceoper) VALUES ($1::int, 6101, 7, 10)",
        {rev.c_str()}));
    EXPECT_EQ(scalar(R"(SELECT id_oper FROM "OP_OperGetEditID"($1::int))", {op.c_str()}), rev);
    // The revision carries extra values and a number of its own; the operation keeps its number.
    PQclear(exec("UPDATE oper SET opernum = 'П-7' WHERE id_oper = $1::int", {op.c_str()}));
    PQclear(
        exec("UPDATE oper SET dig1 = 2.5, str2 = 'Б', date3 = '2026-11-20', opernum = 'Р-1' WHERE id_oper = $1::int",
            {rev.c_str()}));
    // The data sheet of the revisions dialog shows the pending revision beside the operation.
    const char* sheet
        = R"(SELECT concat_ws('/', businessname, opervid, typename, srcname, reprname, warename, amountoper,
                                            measurename, priceoper)
                           FROM "OP_OperGetData"($1::int))";
    EXPECT_EQ(scalar(sheet, {op.c_str()}), "Бизнес 1/1/Приходная операция/Склад 1/Альфа/Гвозди/5/шт/10");
    EXPECT_EQ(scalar(sheet, {rev.c_str()}), "Бизнес 1/1/Приходная операция/Склад 1/Альфа/Гвозди/7/шт/10");
    EXPECT_EQ(scalar(R"(SELECT "OP_DoOk"($1::int))", {rev.c_str()}), "1");
    EXPECT_EQ(
        scalar("SELECT opcomment || ':' || priceoper FROM oper WHERE id_oper = $1::int", {op.c_str()}), "новый:70.00");
    EXPECT_EQ(scalar("SELECT concat_ws('/', dig1, str2, date3::date, opernum) FROM oper WHERE id_oper = $1::int",
                  {op.c_str()}),
        "2.5/Б/2026-11-20/П-7");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE pending"), "0");
    EXPECT_EQ(failure(R"(SELECT "OP_DoCancel"($1::int))", {rev.c_str()}), "Редакция операции " + rev + " не найдена");
}

// The running stock equals a recomputation from the stock movements after
// every kind of change: visas in and out of date order, a line changed on an
// approved operation, moves to another day both ways, a transfer, removed
// visas and deletions.
TEST_F(OperationTest, RunningStockFollowsEveryChange)
{
    const auto dated = [&](const std::string& op, const char* day) {
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {op.c_str(), day}));
        return op;
    };
    const std::string r1 = dated(add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101"), "2026-11-01 10:00");
    line(r1, "10", "5");
    const std::string r2 = dated(add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101"), "2026-11-03");
    line(r2, "2", "60", "7002");
    const std::string s1 = dated(add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101"), "2026-11-04");
    line(s1, "7", "9");
    const std::string move = dated(add(1, false, "p_id_warehouse => 2101, p_id_warehouse_ext => 2102"), "2026-11-05");
    line(move, "3", "0");
    const std::string r1Line = scalar("SELECT id_operware FROM oper_ware WHERE id_oper = $1::int", {r1.c_str()});
    const char* differences = R"(
        SELECT count(*) FROM (
            SELECT m.id_warehouse, m.id_goods, m.datecreate, m.id_oper, sum(m.qty) AS qty, sum(m.val) AS val,
                   sum(sum(m.qty)) OVER w AS qty_after, sum(sum(m.val)) OVER w AS val_after
            FROM op_stock_move m
            GROUP BY m.id_warehouse, m.id_goods, m.datecreate, m.id_oper
            WINDOW w AS (PARTITION BY m.id_warehouse, m.id_goods ORDER BY m.datecreate, m.id_oper)) e
        FULL JOIN op_stock_run s USING (id_warehouse, id_goods, datecreate, id_oper)
        WHERE (e.qty, e.val, e.qty_after, e.val_after) IS DISTINCT FROM (s.qty, s.val, s.qty_after, s.val_after))";

    struct Step {
        const char* what;
        std::string sql;
        const char* rows; // rows of the running stock after the step
    };
    const Step steps[] = {
        {"later receipt approved", "SELECT \"OP_OperSetCheckDate_v2\"(" + r2 + ", 1)", "1"},
        {"earlier receipt approved after it", "SELECT \"OP_OperSetCheckDate_v2\"(" + r1 + ", 1)", "2"},
        {"shipment", "SELECT \"OP_OperSetCheckDate_v2\"(" + s1 + ", 1)", "3"},
        {"transfer", "SELECT \"OP_OperSetCheckDate_v2\"(" + move + ", 1)", "5"},
        {"line of an approved receipt", "SELECT \"OP_OperWareEdit\"(" + r1Line + ", 6101, NULL, 12, 4, 48, NULL)", "5"},
        {"receipt moved earlier", "SELECT \"OP_ReplaceDate_CH\"(" + r2 + ", '2026-10-30')", "5"},
        {"shipment moved after the transfer", "SELECT \"OP_ReplaceDate_CH\"(" + s1 + ", '2026-11-06')", "5"},
        {"visa of the shipment removed", "SELECT \"OP_OperDelCheckDate_v2\"(" + s1 + ")", "4"},
        {"transfer deleted", "SELECT \"OP_OperDel\"(" + move + ")", "2"},
        {"shipment approved again", "SELECT \"OP_OperSetCheckDate_v2\"(" + s1 + ", 1)", "3"},
        {"first receipt deleted", "SELECT \"OP_OperDel\"(" + r1 + ")", "2"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(failureOf(step.sql.c_str()), "") << step.what;
        EXPECT_EQ(scalar(differences), "0") << step.what;
        EXPECT_EQ(scalar("SELECT count(*) FROM op_stock_run"), step.rows) << step.what;
    }
    EXPECT_EQ(scalar("SELECT (op_stock_at(2101, 6101, NULL)).qty"), "13.0000");
}

// Lines of one goods item in a reservation share what was shipped in their
// order; the last line keeps what was shipped beyond the reservation.
TEST_F(OperationTest, ReservationLinesShareTheShipment)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "50", "5");
    visa(in);
    const std::string rez = add(201, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(rez, "3", "6");
    line(rez, "5", "6");
    const auto ship = [&](const char* amount, bool approve) {
        const std::string op = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_id_operparent => " + rez);
        line(op, amount, "6");
        if (approve)
            visa(op);
    };
    const auto lines = [&] {
        return scalar(R"(SELECT string_agg(amountoper || '/' || amountoperbasems_2 || '/' || amountoperbasems_1, ' '
                                           ORDER BY id_operware)
                         FROM "OP_OperGetWare_v201"($1::int, 0))",
            {rez.c_str()});
    };
    const auto dept = [&] {
        return scalar(R"(SELECT string_agg(waredept::text, ' ' ORDER BY id_operware) FROM "UN_ArcBy_201"(101))");
    };
    ship("4", true);
    ship("2", false);
    EXPECT_EQ(lines(), "3/3/3 5/3/1");
    EXPECT_EQ(dept(), "0.0000 4.0000");
    ship("2", true);
    EXPECT_EQ(lines(), "3/3/3 5/5/3");
    EXPECT_EQ(dept(), "0.0000 2.0000");
}

// What a reservation still has to ship, through partial shipments, refusals
// and cancelled shipments: "WareDept/HasDept/stock of the warehouse" after each
// step. Shipments count once approved; written ones (approved or not) may not
// exceed the reservation.
TEST_F(OperationTest, ReservationOutstandingThroughShipments)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "50", "5");
    visa(in);
    const std::string rez = add(201, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(rez, "10", "7");
    std::vector<std::string> ships;
    const auto ship = [&](const char* amount, bool approve) {
        const std::string op = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_id_operparent => " + rez);
        const std::string refusal = failureOf(
            R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, $2::float8, 7, NULL, NULL))", {op.c_str(), amount});
        if (refusal.empty()) {
            ships.push_back(op);
            if (approve)
                visa(op);
        }
        return refusal;
    };
    const auto onLast = [&](const char* function) {
        return failureOf(std::string("SELECT \"") + function + "\"($1::int)", {ships.back().c_str()});
    };
    struct Step {
        const char* what;
        std::function<std::string()> run;
        std::string refusal; // empty when the step goes through
        const char* state;
    };
    const Step steps[] = {
        {"reserved, nothing shipped", [] { return std::string(); }, "", "10.0000/true/50"},
        {"ship beyond the reservation", [&] { return ship("12", true); },
            "Нельзя отгрузить больше, чем зарезервировано.\r\nПо резерву осталось отгрузить товара \"Гвозди\" 10 шт"
            "\r\nВы хотите отгрузить 12 шт",
            "10.0000/true/50"},
        {"ship 4 of it", [&] { return ship("4", true); }, "", "6.0000/true/46"},
        {"write out the other 6, not approved", [&] { return ship("6", false); }, "", "6.0000/true/46"},
        {"ship once more", [&] { return ship("1", true); },
            "Резерв " + rez + " уже отгружен полностью: товар \"Гвозди\"", "6.0000/true/46"},
        {"approve the second shipment", [&] { return onLast("OP_OperSetCheckDate_v2"); }, "", "0.0000/false/40"},
        {"cancel its visa", [&] { return onLast("OP_OperDelCheckDate_v2"); }, "", "6.0000/true/46"},
        {"delete it", [&] { return onLast("OP_OperDel"); }, "", "6.0000/true/46"},
        {"ship the rest", [&] { return ship("6", true); }, "", "0.0000/false/40"},
        {"cut the reservation below what was shipped",
            [&] {
                return failureOf(R"(SELECT "OP_OperWareEdit"(w.id_operware, 6101, NULL, 5, 7, NULL, NULL)
                                 FROM oper_ware w WHERE w.id_oper = $1::int)",
                    {rez.c_str()});
            },
            "Нельзя зарезервировать меньше, чем уже отгружено.\r\nПо резерву отгружено товара \"Гвозди\" 10 шт",
            "0.0000/false/40"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.run(), step.refusal);
        EXPECT_EQ(scalar(R"(SELECT r.waredept || '/' || r.hasdept || '/' || round(s.totalamount)
                             FROM "UN_ArcBy_201"(101) r, "PL_GetDefPriceGoods"(6101, 2101) s)"),
            step.state);
    }
}

} // namespace

namespace {

// The same-day payment offset keeps the balance, marks the day and adds
// nothing on a second run; a register import skips unknown objects and rows
// imported before.
TEST_F(OperationTest, PaymentOffsetAndImport)
{
    const std::string in = add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 300");
    visa(in);
    const std::string out = add(2, false, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 120");
    visa(out);
    EXPECT_EQ(caBalance(), "180");
    EXPECT_EQ(scalar(R"(SELECT "__OffPayment"(4101))"), "1");
    EXPECT_EQ(scalar("SELECT count(*) || ':' || sum(priceoper) FROM oper WHERE opervid = 4 AND checkdate IS NOT NULL"),
        "2:240.00");
    EXPECT_EQ(caBalance(), "180");
    EXPECT_EQ(scalar(R"(SELECT "__OffPayment"(4101))"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE opervid = 4"), "2");

    const auto import = [&](const char* summ, const char* type, const char* repr, const char* acc) {
        return scalar(R"(SELECT "Imp_Oper_UnEdit"(NULL, 101, '15.11.2026', $1, 'Оплата', $2, $3, 'П-1', NULL, $4))",
            {summ, repr, type, acc});
    };
    const std::string id = import("1 500,50", "Приход", "альфа", "касса");
    EXPECT_GT(std::stoi(id), 0);
    EXPECT_EQ(
        scalar("SELECT concat_ws('/', opervid, opertypein, priceoper, id_acc, id_repr, opernum, datecreate::date) "
               "FROM oper WHERE id_oper = $1::int",
            {id.c_str()}),
        "2/t/1500.50/1101/5101/П-1/2026-11-15");
    EXPECT_EQ(import("1 500,50", "Приход", "Альфа", "Касса"), "0"); // imported before
    EXPECT_EQ(import("10", "Расход", "Бета", "Касса"), "0"); // unknown representative
    EXPECT_EQ(import("10", "Расход", "Альфа", "Сейф"), "0"); // unknown account
    EXPECT_EQ(
        failure(
            R"(SELECT "Imp_Oper_UnEdit"(NULL, 101, '15.11.2026', 'десять', NULL, 'Альфа', '+', NULL, NULL, 'Касса'))"),
        "Неверная сумма: \"десять\"");
}

// Another user's buffer and a malformed buffer-file line are refused, and the
// refusal leaves the buffer as it was (a line is added all or none).
TEST_F(OperationTest, BufferRefusalsChangeNothing)
{
    const std::string op = add(0, false, "");
    const std::string buff = scalar(R"(SELECT "OP_BuffAdd"('Мой буфер', NULL))");
    EXPECT_EQ(scalar(R"(SELECT "OP_BuffAddList"($1::int, ',' || $2))", {buff.c_str(), op.c_str()}), "1");
    const auto contents = [&] {
        return scalar(R"(SELECT b.name || ':' || coalesce(string_agg(i.id_oper::text, ',' ORDER BY i.id_buffitem), '')
                         FROM oper_buff b LEFT JOIN oper_buff_item i ON i.id_buff = b.id_buff
                         WHERE b.id_buff = $1::int GROUP BY b.name)",
            {buff.c_str()});
    };
    const std::string before = contents();
    const std::string notFound = "Буфер операций не найден";
    struct Case {
        const char* user;
        std::string sql;
        std::string refusal;
    };
    const Case cases[] = {
        {"202", R"(SELECT "OP_BuffEdit"($1::int, 'Чужой'))", notFound},
        {"202", R"(SELECT "OP_BuffDel"($1::int))", notFound},
        {"202", R"(SELECT "OP_BuffAddItem"($1::int, $2::int))", notFound},
        {"202", R"(SELECT "OP_BuffAddList"($1::int, ',' || $2))", notFound},
        {"202", R"(SELECT "OP_BuffDelItem"($1::int, $2::int))", notFound},
        {"201", R"(SELECT "OP_BuffAddList"($1::int, ',' || $2 || ',abc'))",
            "Неверный список операций буфера: ," + op + ",abc"},
        {"201", R"(SELECT "OP_BuffAddList"($1::int, $2 || ';' || $2))",
            "Неверный список операций буфера: " + op + ";" + op},
        {"201", R"(SELECT "OP_BuffAddList"($1::int, ',' || $2 || ',,' || $2))",
            "Неверный список операций буфера: ," + op + ",," + op},
        {"201", R"(SELECT "OP_BuffAddList"($1::int, ',-' || $2))", "Неверный список операций буфера: ,-" + op},
        {"201", R"(SELECT "OP_BuffAddList"($1::int, ',' || $2 || ',9999999999'))",
            "Неверный список кодов: ," + op + ",9999999999"},
        {"201", R"(SELECT "OP_BuffAddList"($1::int, ',' || $2 || ',987654'))", "Операция 987654 не найдена"},
        {"201", R"(SELECT count(*) FROM "OP_BuffOperGetList_Import"($2 || ' 17'))",
            "Неверный список операций буфера: " + op + " 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        actAs(c.user);
        std::string sql = c.sql; // $1 the buffer, $2 the operation, written in
        for (const auto& [mark, value] : {std::pair{"$1", buff}, std::pair{"$2", "'" + op + "'"}})
            for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark))
                sql.replace(at, 2, value);
        EXPECT_EQ(failure(sql), c.refusal);
        actAs("201");
        EXPECT_EQ(contents(), before);
    }
    // Another user neither lists the buffer nor reads its operations.
    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "OP_BuffGetList"(201))"), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "OP_BuffOperGetList"($1::int))", {buff.c_str()}), "0");
}

// Buffers belong to their user; extra values travel through the header columns;
// distribution names are unique in the business.
TEST_F(OperationTest, BuffersExtraDataAndDistributions)
{
    const std::string op = add(0, false, "");
    const std::string buff = scalar(R"(SELECT "OP_BuffAdd"('Мой буфер', 999))");
    EXPECT_EQ(scalar(R"(SELECT "OP_BuffAddItem"($1::int, $2::int) + "OP_BuffAddItem"($1::int, $2::int))",
                  {buff.c_str(), op.c_str()}),
        "2");
    EXPECT_EQ(scalar("SELECT id_user FROM oper_buff WHERE id_buff = $1::int", {buff.c_str()}), "201");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "OP_BuffOperGetList"($1::int))", {buff.c_str()}), "1");
    EXPECT_EQ(scalar(R"(SELECT id_oper2 FROM "OP_BuffOperGetList"($1::int))", {buff.c_str()}), op);
    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "OP_BuffGetList"(201))"), "0");
    EXPECT_EQ(failure(R"(SELECT "OP_BuffDel"($1::int))", {buff.c_str()}), "Буфер операций не найден");

    EXPECT_EQ(scalar(R"(SELECT "OP_OperExtDataEdit_v2"($1::int, 2, 7, NULL, 'текст', NULL)
                             + "OP_OperExtDataEdit_v2"($1::int, 1, 15, 2.5, NULL, NULL))",
                  {op.c_str()}),
        "2");
    EXPECT_EQ(
        scalar(
            R"(SELECT string_agg(concat_ws(':', type, numprm, digval, strval), ',') FROM "OP_OperExtDataGet_v2"($1::int)
                        WHERE digval IS NOT NULL OR strval IS NOT NULL)",
            {op.c_str()}),
        "1:15:2.5,2:7:текст");
    EXPECT_EQ(scalar("SELECT str7 || '/' || dig15 FROM oper WHERE id_oper = $1::int", {op.c_str()}), "текст/2.5");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "OP_OperExtDataGet_v2"(NULL, 101))"), "45");

    actAs("201");
    EXPECT_EQ(failure(R"(SELECT "OP_FuncDistribAdd"('Маркетинг', 101))"),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 1\"");
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10)"));
    const std::string item = scalar(R"(SELECT "OP_FuncDistribAdd"('Маркетинг', 101))");
    EXPECT_EQ(failure(R"(SELECT "OP_FuncDistribAdd"(' маркетинг ', 101))"), "Такое название уже есть в бизнесе");
    EXPECT_EQ(scalar(R"(SELECT "OP_FuncDistribEdit"($1::int, 'Реклама'))", {item.c_str()}), "1");
    EXPECT_EQ(scalar(R"(SELECT string_agg(name, ',') FROM "OP_FuncDistribGetList"(101))"), "Реклама");
}

} // namespace

namespace {

// A user limited to permits sees and changes only operations whose counterparty
// and accounts a permit of his groups names.
TEST_F(OperationTest, PermitsLimitWhatALimitedUserSees)
{
    const std::string op = add(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 10");
    PQclear(exec("UPDATE users SET isppp = true WHERE id_user = 201"));
    const auto seen
        = [&] { return scalar(R"(SELECT count(*) FROM "OP_OperGetProp_v2"($1::int, false))", {op.c_str()}); };
    EXPECT_EQ(seen(), "0");
    EXPECT_EQ(failure(R"(SELECT "OP_OperDel"($1::int))", {op.c_str()}), "Операция " + op + " не найдена");
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_acc) VALUES (301, 101, 1101)"));
    EXPECT_EQ(seen(), "0"); // the counterparty is not permitted yet
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_contragent) VALUES (301, 101, 4101)"));
    EXPECT_EQ(seen(), "1");
    EXPECT_EQ(scalar(R"(SELECT "OP_OperDel"($1::int))", {op.c_str()}), "1");
}

// Two users ship the whole of one reservation at once: the second shipment
// waits for the first and is refused, so 10 reserved are never 20 shipped.
TEST_F(OperationTest, ConcurrentShipmentsOfOneReservation)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "50", "5");
    visa(in);
    const std::string rez = add(201, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(rez, "10", "7");
    const std::string ship = R"(SELECT "OP_OperWareAdd"("OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101,
        p_id_currencyoper => 11, p_id_warehouse => 2101, p_id_repr => 5101, p_id_operparent => )"
        + rez + "), 6101, NULL, 10, 7, NULL, NULL)";
    PGconn* first = session("201");
    PGconn* second = session("203");
    EXPECT_EQ(raceAfter(first, ship, second, ship), "Резерв " + rez + " уже отгружен полностью: товар \"Гвозди\"");
    PQfinish(first);
    PQfinish(second);
    EXPECT_EQ(scalar("SELECT sum(w.amountoper) FROM oper o JOIN oper_ware w USING (id_oper) WHERE o.id_operparent = "
                     "$1::int",
                  {rez.c_str()}),
        "10.0000");
}

// A save made from an older row version is refused and writes nothing: when
// two users save at once, the second waits and is refused; after any change of
// the operation (header, lines, mark) an old version is refused and the fresh
// one saves. Without a version the save is not compared.
TEST_F(OperationTest, SaveFromAnOlderVersionIsRefused)
{
    const std::string op = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101, p_opcomment => 'исходный'");
    line(op, "5", "10");
    const std::string read = rowVersion(op);
    const char* const refusal = "Операция изменена другим пользователем. Перечитайте её.";
    PGconn* first = session("201");
    PGconn* second = session("203");
    EXPECT_EQ(raceAfter(first, edit(op, "первый", read), second, edit(op, "второй", read)), refusal);
    PQfinish(first);
    PQfinish(second);
    const auto comment = [&] { return scalar("SELECT opcomment FROM oper WHERE id_oper = $1::int", {op.c_str()}); };
    EXPECT_EQ(comment(), "первый");

    const std::string lineId = scalar("SELECT min(id_operware) FROM oper_ware WHERE id_oper = $1::int", {op.c_str()});
    const struct {
        const char* what;
        std::string change;
    } changes[] = {
        {"a header saved", edit(op, "ещё", rowVersion(op))},
        {"a line added", "SELECT \"OP_OperWareAdd\"(" + op + ", 6101, NULL, 1, 10, NULL, NULL)"},
        {"a line changed", "SELECT \"OP_OperWareEdit\"(" + lineId + ", 6101, NULL, 2, 10, NULL, NULL)"},
        {"a mark set", "SELECT \"OP_OperSetOperState_v2\"(" + op + ", -1)"},
    };
    for (const auto& c : changes) {
        const std::string before = rowVersion(op);
        PQclear(exec(c.change.c_str()));
        const std::string text = comment();
        EXPECT_EQ(failure(edit(op, "устаревший", before)), refusal) << c.what;
        EXPECT_EQ(comment(), text) << c.what;
        EXPECT_EQ(scalar(edit(op, "свежий", rowVersion(op)).c_str()), "1") << c.what;
    }
    EXPECT_EQ(scalar(edit(op, "без версии", "NULL").c_str()), "1");
}

// A user, a distribution item or a replicator that operations name is not
// deleted, and nothing of the operations changes; unused ones are.
TEST_F(OperationTest, DeletesOfWhatOperationsNameAreRefused)
{
    for (const char* sql :
        {"INSERT INTO formal_distrib (id_formaldistrib, id_bsn, name) VALUES (8101, 101, 'Ф1'), (8102, 101, 'Ф2')",
            "INSERT INTO func_distrib (id_funcdistrib, id_bsn, name) VALUES (8201, 101, 'Ф1'), (8202, 101, 'Ф2')",
            "INSERT INTO replicator (id_replicator, name) VALUES (8301, 'Р1'), (8302, 'Р2')",
            "UPDATE users SET id_uadm = true WHERE id_user = 201",
            "INSERT INTO group_right (id_group, id_business, id_func) VALUES (303, 101, 2)"})
        PQclear(exec(sql));
    actAs("203");
    const std::string op = add(2, true,
        "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 10, p_id_formaldistrib => 8101, "
        "p_id_funcdistrib => 8201");
    actAs("201");
    visa(op);
    PQclear(exec("UPDATE oper SET id_replicator = 8301 WHERE id_oper = $1::int", {op.c_str()}));
    const auto refs = [&] {
        return scalar(R"(SELECT concat_ws('/', id_usercreator, id_userchecker, id_formaldistrib, id_funcdistrib,
                                          id_replicator) FROM oper WHERE id_oper = $1::int)",
            {op.c_str()});
    };
    const std::string kept = refs();
    EXPECT_EQ(kept, "203/201/8101/8201/8301");
    const struct {
        const char* sql;
        const char* refusal; // nullptr: deleted
    } cases[] = {
        {R"(SELECT "OP_FormalDistribDel"(8101))",
            "Формальное распределение используется, удаление невозможно: операции (1)"},
        {R"(SELECT "OP_FuncDistribDel"(8201))",
            "Функциональное распределение используется, удаление невозможно: операции (1)"},
        {R"(SELECT "ADM_SetUserInfo"(p_act => 2, p_id => 203))",
            "Пользователь используется, удаление невозможно: операции (1). Его можно заблокировать"},
        {R"(SELECT "ADM_SetReplicatorInfo"(p_act => 2, p_id => 8301))",
            "Репликатор используется, удаление невозможно: операции (1)"},
        {R"(SELECT "OP_FormalDistribDel"(8102))", nullptr},
        {R"(SELECT "OP_FuncDistribDel"(8202))", nullptr},
        {R"(SELECT "ADM_SetUserInfo"(p_act => 2, p_id => 202))", nullptr},
        {R"(SELECT "ADM_SetReplicatorInfo"(p_act => 2, p_id => 8302))", nullptr},
    };
    for (const auto& c : cases) {
        if (c.refusal)
            EXPECT_EQ(failure(c.sql), c.refusal) << c.sql;
        else
            EXPECT_EQ(failureOf(c.sql), "") << c.sql;
    }
    EXPECT_EQ(refs(), kept);
    EXPECT_EQ(scalar("SELECT count(*) FROM formal_distrib WHERE id_formaldistrib IN (8101, 8102)"), "1");
}

// Accepting a revision runs the checks of a save on the merged operation; a
// refusal leaves the operation and its revision as they were. A kind change
// of an operation with goods lines to a kind without them is refused on a
// save as well.
TEST_F(OperationTest, RevisionsAndKindChangesPassTheSaveChecks)
{
    const std::string in = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(in, "50", "5");
    visa(in);
    const std::string rez = add(201, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(rez, "10", "7");
    const std::string ship = add(1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_id_operparent => " + rez);
    line(ship, "4", "7");
    const std::string draft = add(1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
    line(draft, "1", "5");
    // A pending revision of an operation: kind, own and other object, its lines.
    const auto revise = [&](const std::string& oper, int kind, const char* wh, const char* acc, const char* amount) {
        const std::string rev = scalar(R"(INSERT INTO oper (id_operparent, datecreate, opervid, id_business,
                                                            id_currencyoper, id_warehouse, id_acc, id_repr, pending)
                                          VALUES ($1::int, localtimestamp, $2::int, 101, 11, $3::int, $4::int, 5101, true)
                                          RETURNING id_oper)",
            {oper.c_str(), std::to_string(kind).c_str(), wh, acc});
        if (amount)
            PQclear(
                exec("INSERT INTO oper_ware (id_oper, id_goods, amountoper, priceoper) VALUES ($1::int, 6101, $2, 7)",
                    {rev.c_str(), amount}));
        return rev;
    };
    const struct {
        const char* what;
        std::string oper;
        int kind;
        const char* wh;
        const char* acc;
        const char* amount;
        const char* user;
        std::string refusal;
    } cases[] = {
        {"another kind of an approved operation", in, 2, nullptr, "1101", nullptr, "201",
            "Нельзя изменить вид завизированной операции"},
        {"a warehouse of another business", draft, 1, "2103", nullptr, "1", "201",
            "Объект операции (склад) относится к другому бизнесу"},
        {"the new kind's right", draft, 2, nullptr, "1101", nullptr, "202",
            "У вас нет прав на операцию \"Финансовые операции\" в бизнесе \"Бизнес 1\""},
        {"goods lines a money kind cannot carry", draft, 2, nullptr, "1101", "1", "201",
            "Нельзя изменить вид операции на \"Финансовая операция\": у операции есть товары, а у этого вида перечня "
            "товаров нет. Сначала удалите товары"},
        {"beyond the reservation", ship, 1, "2101", nullptr, "11", "201",
            "Нельзя отгрузить больше, чем зарезервировано."},
    };
    for (const auto& c : cases) {
        const std::string rev = revise(c.oper, c.kind, c.wh, c.acc, c.amount);
        actAs(c.user);
        const std::string before = scalar(
            "SELECT concat_ws('/', opervid, id_warehouse, id_acc, priceoper) FROM oper WHERE id_oper = $1::int",
            {c.oper.c_str()});
        const std::string got = failure(R"(SELECT "OP_DoOk"($1::int))", {rev.c_str()});
        EXPECT_EQ(got.substr(0, got.find('\r')), c.refusal) << c.what;
        EXPECT_EQ(
            scalar("SELECT concat_ws('/', opervid, id_warehouse, id_acc, priceoper) FROM oper WHERE id_oper = $1::int",
                {c.oper.c_str()}),
            before)
            << c.what;
        actAs("201");
        EXPECT_EQ(scalar(R"(SELECT "OP_DoCancel"($1::int))", {rev.c_str()}), "1") << c.what;
    }
    // The same kind change through a save: refused while the line is there, taken once it is gone.
    const std::string toMoney = "SELECT \"OP_OperEdit_v2\"(p_id_oper => " + draft
        + ", p_opervid => 2, p_id_business => 101, p_opertypein => true, p_id_currencyoper => 11, p_id_acc => 1101, "
          "p_id_repr => 5101, p_pricefinoper => 50)";
    EXPECT_EQ(failure(toMoney),
        "Нельзя изменить вид операции на \"Финансовая операция\": у операции есть товары, а у этого вида перечня "
        "товаров нет. Сначала удалите товары");
    PQclear(exec(R"(SELECT "OP_OperWareDel"(id_operware) FROM oper_ware WHERE id_oper = $1::int)", {draft.c_str()}));
    EXPECT_EQ(scalar(toMoney.c_str()), "1");
}

// Only operations between two own objects of one kind have a mirror half; one
// between a warehouse and a production unit is shown, opened and saved from
// its stored side only, so its visa right stays that of the warehouse's side.
TEST_F(OperationTest, MirrorHalvesOnlyForObjectsOfOneKind)
{
    PQclear(exec("INSERT INTO manufact (id_manufact, id_business, name) VALUES (3101, 101, 'Цех')"));
    const struct {
        const char* what;
        const char* fields;
        const char* halves; // journal rows
        const char* mirrorSide; // "OperTypeIn/own/other/is_Mirr" asked for the mirror side
    } cases[] = {
        {"warehouse to production unit", "p_id_warehouse => 2101, p_id_manufact_ext => 3101", "1", "f/2101/3101/f"},
        {"warehouse to warehouse", "p_id_warehouse => 2101, p_id_warehouse_ext => 2102", "2", "t/2102/2101/t"},
        {"warehouse to representative", "p_id_warehouse => 2101, p_id_repr => 5101", "1", "f/2101/5101/f"},
    };
    for (const auto& c : cases) {
        const std::string op = add(1, false, c.fields);
        line(op, "1", "5");
        EXPECT_EQ(scalar("SELECT count(*) FROM op_journal WHERE id_oper = $1::int", {op.c_str()}), c.halves) << c.what;
        EXPECT_EQ(scalar(R"(SELECT concat_ws('/', opertypein, coalesce(id_warehouse, id_manufact),
                                              coalesce(id_warehouse_ext, id_manufact_ext, id_repr), is_mirr)
                            FROM "OP_OperGetProp_v2"($1::int, true))",
                      {op.c_str()}),
            c.mirrorSide)
            << c.what;
    }
}

} // namespace
