/*
 * Runs the report function Cust_DoRep and the functions that maintain its sections against a
 * fixture small enough to add up by hand. Report 2 is a tree of costs whose last argument selects
 * the tree itself, the operations of one section or those of no section; report 1 lists outgoing
 * payments in roubles and dollars. costs() and detail() build the queries for report 2, and list()
 * joins rows with commas, so row order is compared too. The fixture makes user 201 the session
 * user, and the rights test switches users with actAs().
 */
#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 keeps roubles (11); the dollar (12, USD) is 90 roubles from
// 1 January 2026 and 100 from 1 March. Its text parameter 3 is "Среднемес.
// затрата". User 201 holds rights 2004 and 2005 there, 202 only 2004, 203
// none. Report 2 has "Аренда" (ExtStr), under it "Аренда кассы" (ExtStr and
// the till), "Не офис" (the landlord, formal distribution other than 7) and
// a heading without conditions; report 1 has "Платежи" with two filter
// values. Operations 9008 (not approved), 9009 (deleted) and 9010 (after the
// period) count nowhere.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, value, rate) VALUES (12, 101, 'Доллар', '$', 'USD', 1, 100);
INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate) VALUES (101, 12, '2026-01-01 09:00', 90),
    (101, 12, '2026-03-01 12:00', 100);
UPDATE oper_extdata_names SET parname = 'Среднемес. затрата' WHERE id_business = 101 AND type = 2 AND numprm = 3;
INSERT INTO qrt_setting (name, value) VALUES ('CustRepBsn', '101') ON CONFLICT (name) DO UPDATE SET value = '101';
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов'), (202, 'u2', 'Петров'), (203, 'u3', 'Сидоров');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'costs');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 2004), (301, 101, 2005), (302, 101, 2004);
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Арендодатель'), (4102, 101, 'Связист');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Арендодатель'),
    (5102, 4102, 101, 'Связист');
INSERT INTO formal_distrib (id_formaldistrib, id_bsn, name) VALUES (7, 101, 'Офис'), (8, 101, 'Цех');
-- Financial operations: id, day, in, currency, sum, account, representative, formal distribution,
-- "Среднемес. затрата", approved, deleted.
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_currencyoper, priceoper, id_acc, id_repr,
                  id_formaldistrib, str3, checkdate, deleted)
VALUES (9001, '2026-02-10 10:00', 2, 101, false, 11, 100, 1102, NULL, NULL, ' аренда', '2026-02-10', false),
       (9002, '2026-03-05 10:00', 2, 101, false, 11, 200, 1101, NULL, NULL, 'Аренда', '2026-03-05', false),
       (9003, '2026-03-06 10:00', 2, 101, true, 11, 50, 1101, NULL, NULL, 'Аренда', '2026-03-06', false),
       (9004, '2026-03-07 10:00', 2, 101, false, 11, 300, 1102, 5101, 7, NULL, '2026-03-07', false),
       (9005, '2026-03-08 10:00', 2, 101, false, 11, 400, 1102, 5101, 8, NULL, '2026-03-08', false),
       (9006, '2026-03-09 10:00', 2, 101, false, 11, 500, 1102, 5101, NULL, NULL, '2026-03-09', false),
       (9007, '2026-03-05 11:00', 2, 101, false, 12, 10, 1102, 5102, NULL, 'Связь', '2026-03-05', false),
       (9008, '2026-03-10 10:00', 2, 101, false, 11, 700, 1102, NULL, NULL, 'Аренда', NULL, false),
       (9009, '2026-03-10 11:00', 2, 101, false, 11, 800, 1102, NULL, NULL, 'Аренда', '2026-03-10', true),
       (9010, '2026-04-01 00:00', 2, 101, false, 11, 900, 1102, NULL, NULL, 'Аренда', '2026-04-01', false);
INSERT INTO custrep_cat (id_cat, id_rep, name, pid, extstr, id_acc, f_id_contragent, id_formaldistrib, aplan, ordnum)
VALUES (701, 2, 'Аренда', NULL, 'АРЕНДА', NULL, NULL, NULL, 1000, 1),
       (702, 2, 'Аренда кассы', 701, 'Аренда', 1101, NULL, NULL, 150, 1),
       (703, 2, 'Не офис', NULL, NULL, NULL, '4101', -7, NULL, 2),
       (704, 2, 'Заголовок', NULL, NULL, NULL, NULL, NULL, NULL, 3),
       (711, 1, 'Платежи', NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO custrep_flt (id_cat, extstr) VALUES (711, 'Аренда'), (711, 'связь');
SELECT set_config('qrt.id_user', '201', false);
)sql";

// Two SQL literals, pasted as the first two arguments. The period ends a millisecond before
// midnight, so operation 9010 of 1 April 00:00 falls outside.
const std::string kQ1 = "'2026-01-01 00:00', '2026-03-31 23:59:59.999'";

class CustReportTest : public DatabaseTest {
protected:
    // Set in the constructor because gtest runs it before SetUp(), so the script is in place when
    // the database is prepared.
    CustReportTest() { fixture = kFixture; }

    // Reads the tree, which the last argument -1 asks for. Both parameters are pasted in as SQL,
    // so they may be expressions over the report's columns.
    std::string costs(const std::string& what, const std::string& where = "true")
    {
        return list("SELECT " + what + " FROM \"Cust_DoRep\"(" + kQ1 + ", 2, 2, -1) WHERE " + where);
    }
    // Reads the operations behind one figure of the tree. An aggregate in the query gives one row
    // even when no operation matches, and its null is expected as an empty string.
    std::string detail(int idX, const std::string& what)
    {
        return scalar(
            ("SELECT " + what + " FROM \"Cust_DoRep\"(" + kQ1 + ", 2, 2, " + std::to_string(idX) + ")").c_str());
    }
};

// Section 701 matches ' аренда' and 'Аренда' alike, as blanks and letter case do not count. Its
// own operation 9001 gives 100 and nested section 702 gives 200, hence 300 out; the plans add up
// the same way, 1000 + 150 = 1150. Section 703 takes 9005 and 9006, 400 + 500 = 900, and leaves
// out 9004, which has distribution 7. The second column holds the row number of the parent in the
// report, not its section id.
TEST_F(CustReportTest, CostTreeFollowsTheConditions)
{
    // Sections depth first; the nested section takes what it and its parent
    // both meet; "<>" 7 takes the other distribution and none; a heading
    // collects nothing itself; sums and plans add up the subsections.
    EXPECT_EQ(costs("concat_ws('/', id, coalesce(pid, 0), id_cat, name, s_in, s_out, aplan, alevel)"),
        "1/0/701/Аренда/50/300/1150/0,2/1/702/Аренда кассы/50/200/150/1,3/0/703/Не офис/0/900/0/0,"
        "4/0/704/Заголовок/0/0/0/0");
    // The minus sign means "other than" and has to survive in the output, or the condition would
    // read as its opposite.
    EXPECT_EQ(costs("id_formaldistrib::text", "id_cat = 703"), "-7");
    // A section's operations add up to it; those of no section are the rest.
    struct Case {
        int idX;
        const char* ids;
        const char* in;
        const char* out;
    };
    // Case -1000 asks for the operations of no section: 9004 with 300 and 9007 with 10 dollars at
    // 100, together 1300. For 703 the incoming sum is empty here but 0 in the tree, because the
    // detail rows carry null there. The heading 704 and the unknown id -12 give no operations and
    // no error.
    for (const Case& c : {Case{701, "9001,9002,9003", "50", "300"}, Case{702, "9002,9003", "50", "200"},
             Case{703, "9005,9006", "", "900"}, Case{704, "", "", ""}, Case{-1000, "9004,9007", "", "1300"},
             Case{-12, "", "", ""}}) {
        SCOPED_TRACE(c.idX);
        EXPECT_EQ(detail(c.idX, "string_agg(id_oper::text, ',' ORDER BY id_oper)"), c.ids);
        EXPECT_EQ(detail(c.idX, "sum(s_in)"), c.in);
        EXPECT_EQ(detail(c.idX, "sum(s_out)"), c.out);
    }
    // Every counted operation once: the top sections and the rest make the
    // total of the period's approved operations, counted here by hand.
    EXPECT_EQ(
        scalar(("SELECT (SELECT sum(s_out) FROM \"Cust_DoRep\"(" + kQ1
            + ", 2, 2, -1) WHERE pid IS NULL) + (SELECT sum(s_out) FROM \"Cust_DoRep\"(" + kQ1 + ", 2, 2, -1000))")
                   .c_str()),
        std::to_string(100 + 200 + 300 + 400 + 500 + 10 * 100));
    // The detail carries the journal's row.
    EXPECT_EQ(
        detail(703, "string_agg(reprname || ':' || opervid, ',' ORDER BY id_oper)"), "Арендодатель:2,Арендодатель:2");
}

// The rate is the latest one set by the payment's day: 9001 of 10 February uses 90, so 100 roubles
// make 1.11 dollars, while March payments use 100. The section adds these up, 1.11 + 2 + 10 =
// 13.11; converting 1300 at 100 would give 13. Incoming 9003 is absent. concat_ws skips nulls, so
// section rows show fewer fields, having no rate or operation; the double slash is an empty payee,
// not a null one.
TEST_F(CustReportTest, PaymentsInRoublesAndDollarsOfThePaymentDay)
{
    // Outgoing payments only; the dollar's rate of each payment's day; a
    // section's dollars add up its payments'; payments of no section last.
    EXPECT_EQ(list("SELECT concat_ws('/', id, coalesce(pid, 0), id_cat, ls, srub, ratecb, s_usd, id_oper) "
                   "FROM \"Cust_DoRep\"("
                  + kQ1 + ", 1, NULL, NULL)"),
        "1/0/711/Платежи/1300/13.11,3/1/711//100/90/1.11/9001,4/1/711//200/100/2/9002,"
        "5/1/711/Связист/1000/100/10/9007,2/0/-13/Не вошедшие операции/1200/12,"
        "6/2/-13/Арендодатель/300/100/3/9004,7/2/-13/Арендодатель/400/100/4/9005,"
        "8/2/-13/Арендодатель/500/100/5/9006");
    // No period: no rows.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Cust_DoRep"(NULL, '2026-03-31', 1, NULL, NULL))"), "0");
}

TEST_F(CustReportTest, SectionsAreKeptAsData)
{
    // The doubled quote is SQL escaping, so the stored text is x'); DROP TABLE oper; -- and must
    // come back unchanged, proving that conditions are compared as values and never run. The name
    // loses its blanks, and the plan 10.005 is rounded to 10.01.
    const std::string id = scalar(R"(SELECT "CustRep_CatAdd"(p_id_rep => 2, p_name => ' Связь ', p_pid => 701,
        p_extstr => 'x''); DROP TABLE oper; --', p_id_formaldistrib => -8, p_id_funcdistrib => 0, p_id_acc => 0,
        p_iscat => true, p_aplan => 10.005, p_f_id_contragent => '4102'))");
    EXPECT_EQ(list("SELECT concat_ws('/', name, pid, extstr, id_formaldistrib, coalesce(id_funcdistrib, 0), "
                   "coalesce(id_acc, 0), f_id_contragent, aplan) FROM \"CustRep_CatGetProp\"("
                  + id + ", NULL)"),
        "Связь/701/x'); DROP TABLE oper; --/-8/0/0/4102/10.01");
    // The new section comes last although its parent is 701, so this list does not follow the
    // tree. Section 711 belongs to report 1 and is left out.
    EXPECT_EQ(list(R"(SELECT id_cat FROM "CustRep_CatGetProp"(-1, 2))"), "701,702,703,704," + id);
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "CustRep_CatGetProp"(-1, NULL))"), "0");
    PQclear(exec(("SELECT \"CustRep_FLTAdd\"(" + id + ", NULL, NULL, ' Интернет ')").c_str()));
    EXPECT_EQ(list("SELECT extstr FROM \"CustRep_FLTGetList\"(" + id + ")"), "Интернет");
    // A deleted section takes its filter values along.
    PQclear(exec(("SELECT \"CustRep_CatDel\"(" + id + ")").c_str()));
    EXPECT_EQ(scalar(("SELECT count(*) FROM custrep_flt WHERE id_cat = " + id).c_str()), "0");
}

// Report 2 needs right 2004 and report 1 needs 2005, so user 202 is refused on report 1 alone and
// user 203 on report 2 as well.
TEST_F(CustReportTest, RefusalsAndRights)
{
    struct Case {
        const char* user;
        const char* sql;
        const char* message;
    };
    // The first nine cases run as a user with both rights, so the data itself causes the refusal.
    // Moving 701 under 702, its own subsection, would close a loop that no walk from the top could
    // reach. Parent 711 exists, but in report 1. For -99 the sign is removed before the lookup, so
    // the message names 99. In the last two cases the right is checked for a single section as
    // well as for the whole list.
    for (const Case& c : {
             Case{"201", R"(SELECT "CustRep_CatDel"(701))",
                 "Раздел \"Аренда\" содержит вложенные разделы и не может быть удален"},
             Case{"201", R"(SELECT "CustRep_CatEdit"(701, 2, 'Аренда', 702))",
                 "Раздел не может быть вложен в самого себя или в свой подраздел"},
             Case{"201", R"(SELECT "CustRep_CatEdit"(701, 2, 'Аренда', 701))",
                 "Раздел не может быть вложен в самого себя или в свой подраздел"},
             Case{"201", R"(SELECT "CustRep_CatAdd"(2, 'Чужой', 711))", "Родительский раздел не найден в этом отчете"},
             Case{"201", R"(SELECT "CustRep_CatAdd"(2, '  '))", "Не введено название"},
             Case{"201", R"(SELECT "CustRep_CatAdd"(2, 'Х', p_f_id_contragent => '1 OR 1=1'))",
                 "Неверный код контрагента: 1 OR 1=1"},
             Case{"201", R"(SELECT "CustRep_CatAdd"(2, 'Х', p_f_opervid => '2);--'))", "Неверный список кодов: 2);--"},
             Case{"201", R"(SELECT "CustRep_CatAdd"(2, 'Х', p_id_formaldistrib => -99))",
                 "Формальное распределение 99 не найдено"},
             Case{"201", R"(SELECT "CustRep_FLTAdd"(711, NULL, NULL, ' '))", "Не введено значение параметра"},
             Case{"201", R"(SELECT * FROM "Cust_DoRep"('2026-01-01', '2026-02-01', 5))", "Отчет 5 не найден"},
             Case{"202", R"(SELECT * FROM "Cust_DoRep"('2026-01-01', '2026-02-01', 1))",
                 "У вас нет прав на операцию \"Отчет по Кеде\" в бизнесе \"Бизнес 1\""},
             Case{"202", R"(SELECT "CustRep_CatAdd"(1, 'Х'))",
                 "У вас нет прав на операцию \"Отчет по Кеде\" в бизнесе \"Бизнес 1\""},
             Case{"203", R"(SELECT "CustRep_CatDel"(704))",
                 "У вас нет прав на операцию \"Среднемесячные несырьевые затраты\" в бизнесе \"Бизнес 1\""},
             Case{"203", R"(SELECT * FROM "CustRep_CatGetProp"(-1, 2))",
                 "У вас нет прав на операцию \"Среднемесячные несырьевые затраты\" в бизнесе \"Бизнес 1\""},
         }) {
        SCOPED_TRACE(c.sql);
        // Has to come before the call, since the session user decides whether the right or the
        // data is checked.
        actAs(c.user);
        EXPECT_EQ(failure(c.sql), c.message);
    }
    // Nothing of it was written; user 202 reads report 2.
    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "Cust_DoRep"('2026-01-01', '2026-03-31', 2, 2, -1))"), "4");
    // Five is the number of sections the fixture inserts, so neither a refused add nor a refused
    // delete changed the table.
    EXPECT_EQ(scalar("SELECT count(*) FROM custrep_cat"), "5");
    EXPECT_EQ(scalar(R"(SELECT repname FROM "CustRep_RepGetProp"(3))"), "Среднемесячные несырьевые затраты ТРОКС");
}

} // namespace
