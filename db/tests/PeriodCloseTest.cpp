// Period closing: unapproved operations before the day move onto it, all
// before it are blocked, and the closed days take no operation.

#include "TestDatabase.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using qrt::test::DatabaseTest;

namespace {

// Business 101 with an account, a warehouse, goods and a representative; user
// 201 holds the operation, visa and closing rights (1945), 202 all but closing.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'no closing');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, b, f FROM unnest(ARRAY[1, 2, 4, 5, 6, 11, 16, 17, 18, 19, 25, 1945]) f, unnest(ARRAY[101, 102]) b
UNION ALL SELECT 302, 101, f FROM unnest(ARRAY[1, 2, 4, 5, 6, 11, 16, 17, 18, 19, 25]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1201, 102, 'Касса 2');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа'), (4201, 102, 'Бета');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5201, 4201, 102, 'Бета');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class PeriodCloseTest : public DatabaseTest {
protected:
    PeriodCloseTest() { fixture = kFixture; }

    // A money operation of business 101 at the moment ("2026-03-04 10:30").
    std::string money(const char* moment, const char* sum = "100", const char* bsn = "101")
    {
        const std::string acc = std::string(bsn) == "101" ? "1101" : "1201";
        const std::string repr = std::string(bsn) == "101" ? "5101" : "5201";
        return scalar(("SELECT \"OP_OperAdd_v2\"(p_addolddata => true, p_datelocal => $1::timestamp, p_opervid => 2, "
                       "p_id_business => "
                          + std::string(bsn)
                          + ", p_opertypein => true, p_id_currencyoper => 11, p_pricefinoper => $2::float8, "
                            "p_id_acc => "
                          + acc + ", p_id_repr => " + repr + ")")
                          .c_str(),
            {moment, sum});
    }
    // A goods receipt of 5 pieces at the moment.
    std::string receipt(const char* moment)
    {
        const std::string id = scalar(R"(SELECT "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => $1::timestamp,
            p_opervid => 1, p_id_business => 101, p_opertypein => true, p_id_currencyoper => 11,
            p_id_warehouse => 2101, p_id_repr => 5101))",
            {moment});
        PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, 5, 10, NULL, NULL))", {id.c_str()}));
        return id;
    }
    void visa(const std::string& oper)
    {
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {oper.c_str()}));
    }
    std::string when(const std::string& oper)
    {
        return scalar("SELECT to_char(datecreate, 'YYYY-MM-DD HH24:MI') || (CASE WHEN blocked THEN ' blocked' ELSE '' "
                      "END) FROM oper WHERE id_oper = $1::int",
            {oper.c_str()});
    }
    // A second session of the database acting as the user, as the server opens one per client.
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
    // Runs `waiting` on `second` while `first` holds its open transaction
    // (begun with `holding`); `waiting` must not end before `first` commits.
    // Its failure message, "" when it ran.
    std::string whileHeld(PGconn* first, const std::string& holding, PGconn* second, const std::string& waiting)
    {
        EXPECT_EQ(run(first, "BEGIN; " + holding), "");
        std::atomic<bool> done = false;
        std::string error;
        std::thread t([&] {
            error = run(second, waiting);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(done) << waiting;
        EXPECT_EQ(run(first, "COMMIT"), "");
        t.join();
        return error;
    }
    static std::string addAt(const char* moment, const char* comment)
    {
        return std::string(R"(SELECT "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => ')") + moment
            + "', p_opervid => 0, p_id_business => 101, p_opcomment => '" + comment + "')";
    }
    // Every figure the balances read: account and stock sums per day, independent of the functions.
    std::string figures()
    {
        return scalar("SELECT string_agg(x, ';' ORDER BY x) FROM ("
                      " SELECT o.id_acc || ':' || sum(CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END) x"
                      " FROM oper o WHERE o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending"
                      "   AND o.id_acc IS NOT NULL GROUP BY o.id_acc"
                      " UNION ALL SELECT w.id_goods || '@' || sum(w.amountoper * w.realkoef) FROM oper_ware w JOIN "
                      "oper o USING (id_oper)"
                      " WHERE o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending GROUP BY w.id_goods) t");
    }
};

// The closing moves the unapproved undeleted operations before the day onto
// it at their time, blocks everything before it and touches nothing after it
// nor another business's operations; balances stay as they were.
TEST_F(PeriodCloseTest, MovesUnapprovedBlocksTheRestAndKeepsBalances)
{
    const std::string approved = money("2026-03-02 09:00");
    visa(approved);
    const std::string stock = receipt("2026-03-03 11:00");
    visa(stock);
    const std::string draft = money("2026-03-01 10:30", "40");
    const std::string draftGoods = receipt("2026-03-04 16:45");
    const std::string deleted = money("2026-03-02 12:00");
    PQclear(exec(R"(SELECT "OP_OperDel"($1::int))", {deleted.c_str()}));
    const std::string onTheDay = money("2026-03-05 08:00");
    const std::string later = money("2026-03-07 08:00");
    const std::string other = money("2026-03-01 08:00", "5", "102");
    const std::string before = figures();

    EXPECT_EQ(scalar(R"(SELECT "OP_BlockIt"(101, '2026-03-05'))"), "1");

    EXPECT_EQ(when(approved), "2026-03-02 09:00 blocked");
    EXPECT_EQ(when(stock), "2026-03-03 11:00 blocked");
    EXPECT_EQ(when(draft), "2026-03-05 10:30");
    EXPECT_EQ(when(draftGoods), "2026-03-05 16:45");
    EXPECT_EQ(when(deleted), "2026-03-02 12:00 blocked");
    EXPECT_EQ(when(onTheDay), "2026-03-05 08:00");
    EXPECT_EQ(when(later), "2026-03-07 08:00");
    EXPECT_EQ(when(other), "2026-03-01 08:00");
    EXPECT_EQ(scalar("SELECT closed_to FROM business WHERE id_business = 101"), "2026-03-05");
    EXPECT_EQ(figures(), before);
    // A moved operation is approved on the day and posts there.
    visa(draftGoods);
    EXPECT_EQ(
        scalar(
            "SELECT string_agg(to_char(datecreate, 'DD HH24:MI') || '=' || qty_after::float8, ',' ORDER BY datecreate) "
            "FROM op_stock_run WHERE id_goods = 6101"),
        "03 11:00=5,05 16:45=10");
}

// Nothing is added, changed or moved before the closing day; closing into a
// closed day and closing without the right are refused with the reason.
TEST_F(PeriodCloseTest, ClosedDaysRefuseChanges)
{
    const std::string old = money("2026-03-02 09:00");
    visa(old);
    const std::string open = money("2026-03-06 09:00");
    EXPECT_EQ(scalar(R"(SELECT "OP_BlockIt"(101, '2026-03-05'))"), "1");
    const std::string closed = "Период до 05.03.2026 в бизнесе \"Бизнес 1\" закрыт для редактирования: день ";
    struct Case {
        const char* what;
        std::string sql;
        std::string message;
    };
    const Case cases[] = {
        {"add before the day",
            R"(SELECT "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => '2026-03-04 10:00', p_opervid => 0,
                p_id_business => 101))",
            closed + "04.03.2026 закрыт"},
        {"move into the period", R"(SELECT "OP_ReplaceDate_CH"()" + open + ", '2026-03-04')",
            closed + "04.03.2026 закрыт"},
        {"move a blocked operation", R"(SELECT "OP_ReplaceDate_CH"()" + old + ", '2026-03-06')",
            "Операция " + old + " заблокирована для изменений"},
        {"delete a blocked operation", R"(SELECT "OP_OperDel"()" + old + ")",
            "Операция " + old + " заблокирована для изменений"},
        {"close into the closed period", R"(SELECT "OP_BlockIt"(101, '2026-03-04'))", closed + "04.03.2026 закрыт"},
        {"close without a day", R"(SELECT "OP_BlockIt"(101, NULL))", "Не задана дата закрытия периода"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.sql), c.message) << c.what;
    EXPECT_EQ(when(old), "2026-03-02 09:00 blocked");
    EXPECT_EQ(when(open), "2026-03-06 09:00");

    // The day itself stays open; closing later again moves the period on.
    EXPECT_EQ(scalar((R"(SELECT "OP_ReplaceDate_CH"()" + open + ", '2026-03-05')").c_str()), "1");
    EXPECT_EQ(scalar(R"(SELECT "OP_BlockIt"(101, '2026-03-05'))"), "1");
    EXPECT_EQ(scalar(R"(SELECT "OP_BlockIt"(101, '2026-03-08'))"), "1");
    EXPECT_EQ(when(open), "2026-03-08 09:00");

    actAs("202");
    EXPECT_NE(failure(R"(SELECT "OP_BlockIt"(101, '2026-03-09'))"), "");
    EXPECT_EQ(scalar("SELECT closed_to FROM business WHERE id_business = 101"), "2026-03-08");
}

// Two connections at once: a closing waits for a change under way and then
// moves what it wrote; a change that waited for a closing is refused after it.
TEST_F(PeriodCloseTest, ClosingAndChangesAtOnce)
{
    PGconn* a = session("201");
    PGconn* b = session("201");
    EXPECT_EQ(
        whileHeld(a, addAt("2026-03-02 11:00", "раньше закрытия"), b, R"(SELECT "OP_BlockIt"(101, '2026-03-05'))"), "");
    EXPECT_EQ(scalar("SELECT to_char(datecreate, 'YYYY-MM-DD HH24:MI') || ' ' || blocked FROM oper "
                     "WHERE opcomment = 'раньше закрытия'"),
        "2026-03-05 11:00 false");

    EXPECT_EQ(whileHeld(b, R"(SELECT "OP_BlockIt"(101, '2026-03-08'))", a, addAt("2026-03-06 10:00", "после")),
        "Период до 08.03.2026 в бизнесе \"Бизнес 1\" закрыт для редактирования: день 06.03.2026 закрыт");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE opcomment = 'после'"), "0");
    PQfinish(a);
    PQfinish(b);
}

} // namespace
