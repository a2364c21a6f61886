#include "TestDatabase.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 with two warehouses, two accounts (Банк in a sub-group of
// "Деньги"), counterparty Альфа (no group) and Бета (group 901). User 201 holds
// every operation right with viewing (7) and the control lists (6); 202 the
// operation rights without 7 and 6. Business 102 is not 201's.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, lastname, firstname) VALUES (201, 'u1', 'Иванов', 'Иван'), (202, 'u2', 'Петров', 'Петр');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'blind');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g, 101, f FROM unnest(ARRAY[301, 302]) g, unnest(ARRAY[1, 2, 4, 5, 11, 16, 17, 18, 19, 25]) f
UNION ALL SELECT 301, 101, f FROM unnest(ARRAY[6, 7]) f
UNION ALL SELECT 302, 102, f FROM unnest(ARRAY[1, 6, 7]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2'),
    (2103, 102, 'Чужой склад');
INSERT INTO acc_group (id_acc_group, id_business, name, pid) VALUES (801, 101, 'Деньги', NULL), (802, 101, 'Банки', 801);
INSERT INTO acc (id_acc, id_business, name, id_acc_group) VALUES (1101, 101, 'Касса', NULL), (1102, 101, 'Банк', 802);
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары'), (6002, 102, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1),
    (6102, 6001, 'Шурупы', 7001, 1), (6201, 6002, 'Болты', 7001, 1);
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (901, 101, 'Покупатели');
INSERT INTO contragent (id_contragent, id_business, name, id_cagroup) VALUES (4101, 101, 'Альфа', NULL),
    (4102, 101, 'Бета', 901);
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'), (5102, 4102, 101, 'Бета');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class JournalTest : public DatabaseTest {
protected:
    JournalTest() { fixture = kFixture; }

    // A header through OP_OperAdd_v2 in business 101, kept under a name.
    void add(const std::string& name, int kind, bool in, const std::string& fields, int bsn = 101)
    {
        const std::string sql = "SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind) + ", p_id_business => "
            + std::to_string(bsn) + ", p_opertypein => " + (in ? "true" : "false")
            + ", p_id_currencyoper => 11, p_id_currencyinv => 11" + (fields.empty() ? "" : ", " + fields) + ")";
        ids[name] = scalar(sql.c_str());
        names[ids[name]] = name;
    }
    void line(const std::string& name, const char* goods, const char* amount, const char* price)
    {
        PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, $2::int, NULL, $3::float8, $4::float8,
                                                 NULL, NULL))",
            {ids[name].c_str(), goods, amount, price}));
    }
    void visa(const std::string& name)
    {
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {ids[name].c_str()}));
    }
    void set(const std::string& name, const char* assignments)
    {
        PQclear(exec(
            (std::string("UPDATE oper SET ") + assignments + " WHERE id_oper = $1::int").c_str(), {ids[name].c_str()}));
    }

    // The operations: A receipt of two lines from Альфа (approved, 10 January);
    // M transfer 2101 -> 2102 (not approved); S sale to Альфа below cost
    // (approved, 31 January 23:59:59.999, nature profit, order 77, a comment
    // with wildcards); P payment from Бета into the till (approved, 1 February
    // 00:00); T money from the till to the bank (approved); C correction out of
    // the till with parent P (not approved); D a deleted empty operation; X an
    // operation of business 102.
    void journal()
    {
        add("A", 1, true, "p_id_warehouse => 2101, p_id_repr => 5101");
        line("A", "6101", "10", "50");
        line("A", "6102", "4", "25");
        visa("A");
        add("M", 1, false, "p_id_warehouse => 2101, p_id_warehouse_ext => 2102");
        line("M", "6101", "3", "0");
        add("S", 1, false, "p_id_warehouse => 2101, p_id_repr => 5101, p_opcomment => 'Скидка 50%_особая'");
        line("S", "6101", "2", "40");
        visa("S");
        add("P", 2, true, "p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => 300");
        visa("P");
        add("T", 2, false, "p_id_acc => 1101, p_id_acc_ext => 1102, p_pricefinoper => 100");
        visa("T");
        add("C", 2, false, "p_id_acc => 1101, p_pricefinoper => 5, p_correct => true");
        add("D", 0, false, "");
        PQclear(exec(R"(SELECT "OP_OperDel"($1::int))", {ids["D"].c_str()}));
        actAs("202");
        add("X", 1, true, "p_id_warehouse => 2103", 102);
        actAs("201");
        set("A", "datecreate = '2026-01-10 10:00'");
        set("S", "datecreate = '2026-01-31 23:59:59.999', koeff = 1, ordnum = 77");
        set("P", "datecreate = '2026-02-01 00:00'");
        set("C", ("id_operparent = " + ids["P"]).c_str());
    }

    // The rows of a call as "name" (stored half) or "name'" (mirror half), one
    // per row, in order.
    std::multiset<std::string> rows(const std::string& call)
    {
        PGresult* r = exec(("SELECT id_oper, is_mirr FROM " + call).c_str());
        std::multiset<std::string> out;
        for (int i = 0; i < PQntuples(r); ++i)
            out.insert(names[PQgetvalue(r, i, 0)] + (PQgetvalue(r, i, 1)[0] == 't' ? "'" : ""));
        PQclear(r);
        return out;
    }

    std::map<std::string, std::string> ids;
    std::map<std::string, std::string> names;
};

using Rows = std::multiset<std::string>;

// One row per goods line and half: a mirror half for operations between own
// objects, with the same id, sums and lines, inverted direction and signed
// quantities adding up to zero; turned back it is the stored operation.
TEST_F(JournalTest, RowShape)
{
    journal();
    EXPECT_EQ(rows(R"("UN_ArcBy_v3"(101))"), (Rows{"A", "A", "M", "M'", "S", "P", "T", "T'", "C"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM op_journal j WHERE NOT j.deleted AND j.id_business = 101"),
        scalar("SELECT sum(greatest(1, (SELECT count(*) FROM oper_ware w WHERE w.id_oper = o.id_oper)) "
               "* CASE WHEN num_nonnulls(o.id_acc_ext, o.id_warehouse_ext, o.id_manufact_ext) > 0 THEN 2 ELSE 1 END) "
               "FROM oper o WHERE NOT o.deleted AND o.id_business = 101"));
    for (const char* op : {"M", "T"}) {
        EXPECT_EQ(scalar(R"(SELECT count(DISTINCT (j.id_oper, j.summsys, j.summoper, j.id_goods, j.amountoper,
                                                   j.id_operware, j.id_currencysys))
                                    || ':' || coalesce(sum(j.amountoper2), 0) || ':' || sum(j.opertypesign)
                                    || ':' || count(DISTINCT j.opertypein)
                             FROM op_journal j WHERE j.id_oper = $1::int)",
                      {ids[op].c_str()}),
            "1:0:0:2")
            << op;
        EXPECT_EQ(
            scalar(R"(SELECT bool_and((m.id_acc, m.id_acc_ext, m.id_warehouse, m.id_warehouse_ext, NOT m.opertypein)
                                            IS NOT DISTINCT FROM
                                            (o.id_acc_ext, o.id_acc, o.id_warehouse_ext, o.id_warehouse, o.opertypein))
                             FROM "OP_OperGetProp_v2"($1::int, true) m JOIN oper o USING (id_oper))",
                {ids[op].c_str()}),
            "t")
            << op;
    }
    // Figures of the sale: 2 at 40 against an average cost of 50 (the 4 at 25 are
    // another item); DTDiff from the operation's day to its input.
    EXPECT_EQ(scalar(R"(SELECT operdelta || '/' || operdeltacrn || '/' || opertotaldeltacrn || '/' || crn_opersumrez
                               || '/' || crn_opersum_inv || '/' || summoper || '/' || opersummsys || '/' || dtdiff
                               || '/' || koeffname || '/' || creatorfio || '/' || checkerfio || '/' || opercrnname
                        FROM op_journal WHERE id_oper = $1::int)",
                  {ids["S"].c_str()}),
        "-20/-20/-20/80/100/80/80/" + scalar("SELECT current_date - date '2026-01-31'")
            + "/Прибыль/Иванов Иван/Иванов Иван/руб");
    // HasChild: only P has a child (C) while C is not deleted.
    const char* withChild = "SELECT string_agg(DISTINCT id_oper::text, ',') FROM op_journal WHERE haschild = 1";
    EXPECT_EQ(scalar(withChild), ids["P"]);
    PQclear(exec(R"(SELECT "OP_OperDel"($1::int))", {ids["C"].c_str()}));
    EXPECT_EQ(scalar(withChild), "");
}

// Each filter of the journal and its relatives on the same operations.
TEST_F(JournalTest, Filters)
{
    journal();
    struct Case {
        std::string call;
        Rows expected;
    };
    const Case cases[] = {
        {R"("UN_ArcBy_v3"(101, p_is_mirr => false))", {"A", "A", "M", "S", "P", "T", "C"}},
        {R"("UN_ArcBy_v3"(-13, true))", {"A", "A", "S", "P", "T", "T'"}},
        {R"("UN_ArcBy_v3"(101, false))", {"M", "M'", "C"}},
        {R"("UN_ArcBy_v3"(101, p_datefrom => '2026-01-01', p_dateto => '2026-01-31 23:59:59.999'))", {"A", "A", "S"}},
        {R"("UN_ArcBy_v3"(101, p_datefrom => '2026-01-01', p_dateto => '2026-02-01'))", {"A", "A", "S"}},
        {R"("UN_ArcBy_v3"(101, p_datefrom => '2026-01-31 23:59:59.999', p_dateto => '2026-02-01 23:59:59.999'))",
            {"S", "P"}},
        {R"("UN_ArcBy_v3"(101, p_id_contragent => 4102))", {"P"}},
        {R"("UN_ArcBy_v3"(101, p_id_cagroup => 901))", {"P"}},
        {R"("UN_ArcBy_v3"(101, p_id_cagroup => -1))", {"A", "A", "S"}},
        {R"("UN_ArcBy_v3"(101, p_canone => true))", {"M", "M'", "T", "T'", "C"}},
        {R"("UN_ArcBy_v3"(101, p_id_repr => 5101))", {"A", "A", "S"}},
        {R"("UN_ArcBy_v3"(101, p_id_warehouse => 2102))", {"M'"}},
        {R"("UN_ArcBy_v3"(101, p_id_acc => 1102))", {"T'"}},
        {R"("UN_ArcBy_v3"(101, p_id_manufact => 1))", {}},
        {R"("UN_ArcBy_v3"(101, p_correct => true))", {"C"}},
        {R"("UN_ArcBy_v3"(101, p_deleted => true))", {"D"}},
        {R"("UN_ArcBy_v3"(101, p_opervid => 2))", {"P", "T", "T'", "C"}},
        {R"("UN_ArcBy_v3"(101, p_koeff => 1))", {"S"}},
        {R"("UN_ArcBy_v3"(101, p_doup => true))", {"A", "A", "M'", "P", "T'"}},
        {R"("UN_ArcBy_v3"(101, p_dodown => true, p_is_mirr => false))", {"M", "S", "T", "C"}},
        {R"("UN_ArcBy_v3"(101, p_operware => false))", {"P", "T", "T'", "C"}},
        {R"("UN_ArcBy_v3"(101, p_operfin => false, p_operware => true, p_operempty => false))",
            {"A", "A", "M", "M'", "S"}},
        {R"("UN_ArcBy_v3"(101, p_id_operparent => )" + ids["P"] + ")", {"C"}},
        {R"("UN_ArcBy_v3"(102))", {}},
        {R"("UN_ArcBy_v4"(101, p_opertypein => true, p_is_mirr => false))", {"A", "A", "P"}},
        {R"("UN_ArcBy_v4"(101, p_opcomm => '50%_'))", {"S"}},
        {R"("UN_ArcBy_v4"(101, p_opcomm => 'скидка'))", {"S"}},
        {R"("UN_ArcBy_v4"(101, p_opcomm => '50%о'))", {}},
        {R"("UN_ArcBy_v4"(101, p_opcomm => '_'))", {"S"}},
        {R"("UN_ArcBy_v4"(101, p_ordernum => 77))", {"S"}},
        {R"("UN_ArcBy_v4"(101, p_id_acc_group => 801))", {"T'"}},
        {R"("UN_ArcBy_v4"(101, p_koeff => 0, p_opervid => 1))", {"A", "A", "M", "M'"}},
        {"\"UN_ArcBy_Ones\"('" + ids["A"] + "," + ids["T"] + ",')", {"A", "A", "T", "T'"}},
        {"\"UN_ArcBy_Ones\"(' " + ids["T"] + " ', p_is_mirr => false)", {"T"}},
        {R"("UN_ArcBy_Ones"(','))", {}},
        // A few operations run on the cached generic plan: the other filters still hold.
        {"\"UN_ArcBy_Ones\"('" + ids["A"] + "," + ids["T"] + "', 101, p_opervid => 2)", {"T", "T'"}},
        {"\"UN_ArcBy_Ones\"('" + ids["A"] + "," + ids["T"] + "," + ids["M"] + "', 101, false)", {"M", "M'"}},
        {"\"UN_ArcBy_Ones\"('" + ids["T"] + "', 102)", {}},
        {"\"UN_ArcBy_Ones\"('" + ids["D"] + "', 101)", {}},
        {R"("UN_ArcBy_Old"(101, p_deleted => false, p_correct => false))",
            {"A", "A", "M", "M'", "S", "P", "T", "T'", "C"}},
        {R"("UN_ArcBy_Old"(101, p_opervid => 0, p_deleted => true))", {"D"}},
        {R"("UN_ArcMinusOper"(101, true))", {"S"}},
        {R"("UN_ArcMinusOper"(101, p_id_warehouse => 2102))", {}},
        {R"("UN_ArcMinusOper"(101, p_id_warehouse => 2102, p_allwh => true))", {"S"}},
        {R"("UN_ArcFogetOper"(101))", {"A", "A", "M", "S", "P", "C"}},
        {R"("UN_ArcSelfOper"(101))", {"M", "T"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.call), c.expected) << c.call;
}

// The control lists as the client calls them over a period from 1 January to
// today: the journal lists with one filter each (the last day at 23:59:59.999,
// "@Deleted" false unless deleted ones are asked for, mirror halves shown),
// the lists with their own rule with the midnight after the last day. Extra
// operations: E empty; R a rate difference with Бета; Z a cost approved on its
// day; F approved the day before its date (in time).
TEST_F(JournalTest, ControlLists)
{
    journal();
    add("E", 0, false, "");
    add("R", 2, true, "p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => 7");
    set("R", "opervid = -1");
    for (const char* name : {"Z", "F"}) {
        add(name, 2, false, "p_id_acc => 1101, p_pricefinoper => 3");
        visa(name);
    }
    set("Z", "koeff = -1, datecreate = '2026-01-05 09:00', checkdate = '2026-01-05 18:00'");
    set("F", "datecreate = '2026-01-06 09:00', checkdate = '2026-01-05 18:00'");

    const std::string period = "p_datefrom => '2026-01-01', p_dateto => current_date + time '23:59:59.999', "
                               "p_id_user => 201";
    const auto journalList = [&](const std::string& filter) {
        return "\"UN_ArcBy_Old\"(101, " + period + ", p_deleted => " + filter + ")";
    };
    const std::string ownPeriod = "p_datefrom => '2026-01-01', p_dateto => current_date + 1, p_id_user => 201";
    struct Case {
        const char* list;
        std::string call;
        Rows expected;
    };
    const Case cases[] = {
        {"Удаленные", journalList("true"), {"D"}},
        {"Корректирующие", journalList("false, p_correct => true"), {"C"}},
        {"Пустые", journalList("false, p_opervid => 0"), {"E"}},
        {"Завизированные", journalList("false, p_hasviza => true"), {"A", "A", "S", "P", "T", "T'", "Z", "F"}},
        {"Не завизированные", journalList("false, p_hasviza => false"), {"M", "M'", "C", "E", "R"}},
        {"Затраты", journalList("false, p_koeff => -1"), {"Z"}},
        {"Курсовые изменения", journalList("false, p_opervid => -1"), {"R"}},
        {"С отрицательной прибылью", "\"UN_ArcMinusOper\"(101, true, " + ownPeriod + ")", {"S"}},
        {"Не завизированные в день создания", "\"UN_ArcFogetOper\"(101, " + ownPeriod + ")",
            {"A", "A", "M", "S", "P", "C", "E", "R"}},
        {"Внутренние", "\"UN_ArcSelfOper\"(101, " + ownPeriod + ")", {"M", "T"}},
        {"Без бизнеса", "\"UN_ArcBy_Old\"(-1, " + period + ", p_deleted => false)", {}},
        {"Без бизнеса, свои", "\"UN_ArcFogetOper\"(-1, " + ownPeriod + ")", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.call), c.expected) << c.list;
    // The control lists' rows carry the creator the user list counts by.
    EXPECT_EQ(scalar(R"(SELECT string_agg(DISTINCT id_usercreator || ' ' || creatorfio, ',')
                        FROM "UN_ArcFogetOper"(101))"),
        "201 Иванов Иван");
}

// The lists stop at the row cap (setting journal_row_cap) with the refusal the
// user reads: the cap counts a list's own rows, after its filters and a control
// list's rule, so a narrower list fits again; the rows come in the journal's
// order. Every list of journal rows stops there, the single-row refresh too.
TEST_F(JournalTest, RowCap)
{
    journal();
    const auto cap = [&](const char* value) {
        PQclear(exec("UPDATE qrt_setting SET value = $1 WHERE name = 'journal_row_cap'", {value}));
    };
    const auto refusal = [](const char* cap) {
        return std::string("Слишком много операций за период: больше ") + cap
            + " строк. Сузьте период или условия отбора.";
    };
    cap("9");
    std::string order;
    for (const char* row : {"A", "A", "S", "P", "M", "M'", "T", "T'", "C"})
        order += (order.empty() ? "" : ",") + ids[std::string(row, 1)] + (row[1] ? "'" : "");
    EXPECT_EQ(list(R"(SELECT id_oper || CASE WHEN is_mirr THEN '''' ELSE '' END FROM "UN_ArcBy_v3"(101))"), order);
    cap("8");
    for (const char* call : {R"("UN_ArcBy_v3"(101))", R"("UN_ArcBy_v4"(-13))", R"("UN_ArcBy_Old"(101))"})
        EXPECT_EQ(failureOf(std::string("SELECT * FROM ") + call), refusal("8")) << call;
    cap("3");
    EXPECT_EQ(rows(R"("UN_ArcBy_v3"(101, p_opervid => 2, p_is_mirr => false))"), (Rows{"P", "T", "C"}));
    EXPECT_EQ(rows(R"("UN_ArcSelfOper"(101))"), (Rows{"M", "T"}));
    EXPECT_EQ(rows("\"UN_ArcBy_Ones\"('" + ids["A"] + "," + ids["S"] + "')"), (Rows{"A", "A", "S"}));
    EXPECT_EQ(failureOf("SELECT * FROM \"UN_ArcBy_Ones\"('" + ids["A"] + "," + ids["T"] + "')"), refusal("3"));
    cap("1");
    EXPECT_EQ(failureOf(R"(SELECT * FROM "UN_ArcSelfOper"(101))"), refusal("1"));

    // A reservation of two lines, a buffer holding A.
    add("Z", 201, false, "p_id_warehouse => 2101, p_id_repr => 5101");
    line("Z", "6101", "1", "50");
    line("Z", "6102", "1", "25");
    const std::string buffer = scalar(R"(SELECT "OP_BuffAdd"('Буфер', NULL))");
    PQclear(exec(R"(SELECT "OP_BuffAddItem"($1::int, $2::int))", {buffer.c_str(), ids["A"].c_str()}));
    for (const std::string& call : {"\"UN_ArcBy_Ones\"('" + ids["A"] + "')", std::string(R"("UN_ArcBy_201"(101))"),
             std::string(R"("UN_ArcBy_201_Grp"(101))"), std::string(R"("UN_BalanceForm_Detail"(101, NULL, NULL))"),
             "\"OP_BuffOperGetList\"(" + buffer + ")", "\"OP_BuffOperGetList_Import\"('," + ids["A"] + "')"})
        EXPECT_EQ(failureOf("SELECT * FROM " + call), refusal("1")) << call;
    cap("2");
    EXPECT_EQ(rows(R"("UN_ArcBy_201"(101))"), (Rows{"Z", "Z"}));
}

// A user without the viewing right (7) or the control-list right (6) in a
// business sees nothing of it; malformed id lists and an absent list are refused.
TEST_F(JournalTest, RightsAndIdLists)
{
    journal();
    actAs("202");
    for (const std::string call :
        {R"("UN_ArcBy_v3"(101))", R"("UN_ArcBy_v3"(-13))", R"("UN_ArcBy_v4"(NULL))", R"("UN_ArcBy_Old"(101))",
            R"("UN_ArcMinusOper"(101))", R"("UN_ArcFogetOper"(101))", R"("UN_ArcSelfOper"(101))"})
        EXPECT_EQ(scalar(("SELECT count(*) FROM " + call + " j WHERE j.id_business = 101").c_str()), "0") << call;
    EXPECT_EQ(rows("\"UN_ArcBy_Ones\"('" + ids["A"] + "')"), Rows{});
    EXPECT_EQ(rows(R"("UN_ArcBy_v3"(-13))"), Rows{"X"});
    actAs("201");
    for (const char* list : {"1;DROP TABLE oper", "1,2)", "1.5", "0x10", "99999999999"})
        EXPECT_EQ(
            failureOf(R"(SELECT * FROM "UN_ArcBy_Ones"($1))", {list}), std::string("Неверный список кодов: ") + list)
            << list;
    EXPECT_EQ(failureOf(R"(SELECT * FROM "UN_ArcBy_Ones"(NULL))"), "Не передан список кодов (пустой список - \",\")");
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), "8");
}

// Archive lists: the archivings of a business and its archived operations by
// their number in the business (both -1: all), one row per line; right 10 needed.
TEST_F(JournalTest, ArchiveLists)
{
    PQclear(exec("INSERT INTO op_arc (id_arc, id_business, id_user, arcdate) VALUES (1, 101, 201, '2025-12-31')"));
    PQclear(exec("INSERT INTO op_arc_oper (id_op_arc, id_arc, id_oper, id_business, datecreate, opervid, opertypein) "
                 "SELECT 40 + i, 1, 500 + i, 101, '2025-06-01', 1, true FROM generate_series(1, 3) i"));
    PQclear(exec("INSERT INTO op_arc_ware (id_op_arc, id_operware, id_oper, id_goods, amountoper) "
                 "VALUES (41, 1, 501, 6101, 2), (41, 2, 501, 6102, 3), (43, 3, 503, 6101, 1)"));
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OPList"(101))"), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OldOperList"(101, -1, -1))"), "0");
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10)"));
    EXPECT_EQ(scalar(R"(SELECT fio || ' ' || arcdate::date FROM "Arc_OPList"(101))"), "Иванов Иван 2025-12-31");
    EXPECT_EQ(
        scalar(
            R"(SELECT string_agg(id_oper || ':' || coalesce(id_goods, 0), ',') FROM "Arc_OldOperList"(101, -1, -1))"),
        "501:6101,501:6102,502:0,503:6101");
    EXPECT_EQ(
        scalar(R"(SELECT string_agg(DISTINCT id_oper::text, ',') FROM "Arc_OldOperList"(101, 2, 3))"), "502,503");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Arc_OldOperList"(102, -1, -1))"), "0");
}

} // namespace

// Bulk actions over selected operations: one call per action; each operation
// goes through whole or is refused with its reason, the others go on; the
// id list is parsed strictly.
TEST_F(JournalTest, BulkActionsRefuseOperationByOperation)
{
    journal();
    const std::string list = ids["C"] + "," + ids["M"] + "," + ids["X"] + "," + ids["D"] + "," + ids["C"];
    const std::string answer = scalar(("SELECT \"OP_OperListSetCheckDate\"('" + list + "')").c_str());
    std::set<std::string> refused;
    for (const QString& line : QString::fromStdString(answer).split(u'\n', Qt::SkipEmptyParts))
        refused.insert(line.section(u'\t', 0, 0).toStdString());
    EXPECT_EQ(refused, (std::set<std::string>{ids["X"], ids["D"]})) << answer;
    EXPECT_NE(answer.find(ids["D"] + "\tОперация " + ids["D"] + " удалена"), std::string::npos) << answer;
    EXPECT_EQ(column("SELECT checkdate IS NOT NULL FROM oper WHERE id_oper = ANY($1::int[]) ORDER BY id_oper",
                  {("{" + ids["C"] + "," + ids["M"] + "," + ids["X"] + "," + ids["D"] + "}").c_str()}),
        (std::vector<std::string>{"t", "t", "f", "f"}));

    // A delete of an approved operation takes its visa off first, in the same step.
    EXPECT_EQ(scalar(("SELECT \"OP_OperListDel\"('" + ids["S"] + "')").c_str()), "");
    EXPECT_EQ(scalar(("SELECT deleted AND checkdate IS NULL FROM oper WHERE id_oper = " + ids["S"]).c_str()), "t");
    EXPECT_EQ(scalar(("SELECT \"OP_OperListDelCheckDate\"('" + ids["T"] + "')").c_str()), "");
    EXPECT_EQ(scalar(("SELECT checkdate IS NULL FROM oper WHERE id_oper = " + ids["T"]).c_str()), "t");

    for (const char* bad : {"1;DROP TABLE oper", "1.5"})
        EXPECT_EQ(failureOf(R"(SELECT "OP_OperListDel"($1))", {bad}), std::string("Неверный список кодов: ") + bad);
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE NOT deleted"), "6");
}
