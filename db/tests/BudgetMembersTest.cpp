#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 with account Касса (1101) and counterparty Бета (4102); budget
// 501 "План" (2026) with incomes 601 > 602 and expenses 603, items 701 (plain,
// under 602), 702 (Касса, under 603), a fixed section 605 (ExtID -13) with a
// fixed item 706; budget 504 empty; budget 503 of business 102. User 201 holds
// every budget right in 101 and the money and visa rights; 211..216 one right each (100, 101, 102, 103, 104,
// 110) and 7 to see the business; 217 only 7 in 102.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, lastname, firstname)
SELECT u, 'u' || u, 'Фамилия' || u, 'Имя' FROM unnest(ARRAY[201, 211, 212, 213, 214, 215, 216, 217]) u;
INSERT INTO user_group (id_group, name) SELECT u + 100, 'g' || u FROM unnest(ARRAY[201, 211, 212, 213, 214, 215, 216, 217]) u;
INSERT INTO user_group_member (id_group, id_user)
SELECT u + 100, u FROM unnest(ARRAY[201, 211, 212, 213, 214, 215, 216, 217]) u;
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[2, 4, 7, 15, 16, 19, 100, 101, 102, 103, 104, 110]) f
UNION ALL SELECT u + 100, 101, 7 FROM unnest(ARRAY[211, 212, 213, 214, 215, 216]) u
UNION ALL SELECT u + 100, 101, f FROM unnest(ARRAY[211, 212, 213, 214, 215, 216], ARRAY[100, 101, 102, 103, 104, 110]) AS x(u, f)
UNION ALL SELECT 317, 102, 7;
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4102, 101, 'Бета');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5102, 4102, 101, 'Бета');
INSERT INTO bj_obj (id_bj_obj, id_business, name, startdate, stopdate) VALUES
    (501, 101, 'План', '2026-01-01', '2026-12-31'), (504, 101, 'Пустой', '2027-01-01', '2027-12-31'),
    (503, 102, 'Чужой', '2026-01-01', '2026-12-31');
INSERT INTO bj_tree (id_bj_tree, id_bj_obj, name, pid, isdeb, extid, ordnum) VALUES
    (601, 501, 'Доходы', NULL, true, NULL, NULL), (602, 501, 'Основные', 601, true, NULL, 1),
    (603, 501, 'Расходы', NULL, false, NULL, NULL), (605, 501, 'Налоги', NULL, false, -13, NULL),
    (606, 503, 'Доходы', NULL, true, NULL, NULL);
INSERT INTO bj_item (id_bj_item, id_bj_tree, name, id_acc, planin, plandelta, plancorrect, isdirect, isinstate, extid,
                     ordnum) VALUES
    (701, 602, 'Продажи', NULL, 5, 500, 50, true, false, NULL, NULL),
    (702, 603, NULL, 1101, 10, 90, NULL, false, true, NULL, NULL),
    (703, 601, 'Аванс', NULL, NULL, 30, NULL, false, false, NULL, 0),
    (706, 605, 'НДС', NULL, NULL, 10, NULL, false, false, -13, NULL);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class BudgetMembersTest : public DatabaseTest {
protected:
    BudgetMembersTest() { fixture = kFixture; }

    // Everything the budget tables hold, to see that a refusal wrote nothing.
    std::string digest()
    {
        return scalar("SELECT md5(concat((SELECT string_agg(b::text, ';' ORDER BY id_bj_obj) FROM bj_obj b), "
                      "(SELECT string_agg(t::text, ';' ORDER BY id_bj_tree) FROM bj_tree t), "
                      "(SELECT string_agg(i::text, ';' ORDER BY id_bj_item) FROM bj_item i), "
                      "(SELECT string_agg(r::text, ';' ORDER BY id_operrel) FROM bj_oper_rel r)))");
    }

    // The statement's outcome as the user: "ok" or its message, then rolled back.
    std::string outcome(const std::string& user, const std::string& sql)
    {
        PQclear(exec("BEGIN"));
        actAs(user);
        const std::string msg = failureOf(sql);
        PQclear(exec("ROLLBACK"));
        return msg.empty() ? "ok" : msg;
    }
};

// Each function asks its right in the budget's business: users holding one
// right each against every function; a user of another business finds no
// budget.
TEST_F(BudgetMembersTest, Rights)
{
    const struct {
        const char* sql;
        const char* right;
    } calls[] = {
        {R"(SELECT "BJ_ObjAdd"('Новый', 101, '2027-01-01', '2027-12-31'))", "100"},
        {R"(SELECT "BJ_Copy"(501, 504))", "100"},
        {R"(SELECT "BJ_ObjDel"(501))", "101"},
        {R"(SELECT "BJ_ObjEdit"(501, 'План 2', 101, '2026-01-01', '2026-12-31'))", "102"},
        {R"(SELECT "BJ_Obj_SetCh"(501, 1))", "102"},
        {R"(SELECT "BJ_TreeAdd"(501, 'Прочие', 601, true))", "104"},
        {R"(SELECT "BJ_TreeEdit"(602, 501, 'Главные', 601, true))", "102"},
        {R"(SELECT "BJ_TreeDel"(602))", "104"},
        {R"(SELECT "BJ_TreeSetOrdNum"(602, 3))", "102"},
        {R"(SELECT "BJ_ItemAdd"(603, 'Аренда'))", "104"},
        {R"(SELECT "BJ_ItemEdit"(701, 602, 'Продажи', NULL, NULL, 5, 500, 70, true, false))", "102 103"},
        {R"(SELECT "BJ_ItemEdit"(701, 602, 'Продажи', NULL, NULL, 5, 600, 50, true, false))", "102"},
        {R"(SELECT "BJ_ItemDel"(701))", "104"},
        {R"(SELECT "BJ_ItemSetOrdNum"(701, 2))", "102"},
        {R"(SELECT "BJ_ItemEdit_Check"(701, true, NULL))", "102"},
        {R"(SELECT count(*) FROM "BJ_TreeGet_Det"(501, 1101, NULL, NULL, NULL, NULL))", "110"},
    };
    const struct {
        const char* user;
        const char* right;
    } users[] = {{"211", "100"}, {"212", "101"}, {"213", "102"}, {"214", "103"}, {"215", "104"}, {"216", "110"}};
    for (const auto& c : calls) {
        for (const auto& u : users) {
            const bool allowed = std::string(c.right).find(u.right) != std::string::npos;
            const std::string got = outcome(u.user, c.sql);
            if (allowed) {
                EXPECT_EQ(got, "ok") << u.user << ": " << c.sql;
            } else {
                EXPECT_TRUE(got.rfind("У вас нет прав на операцию", 0) == 0
                    || got.find("только коррекцию") != std::string::npos)
                    << u.user << ": " << c.sql << " -> " << got;
            }
        }
        EXPECT_EQ(outcome("217", c.sql).find("не найден") != std::string::npos, true) << c.sql;
    }
}

// Bad input is refused with a clear text and writes nothing.
TEST_F(BudgetMembersTest, RefusalsWriteNothing)
{
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {R"(SELECT "BJ_ObjAdd"('  ', 101, '2027-01-01', '2027-12-31'))", "Не введено название бюджета"},
        {R"(SELECT "BJ_ObjAdd"('Новый', 101, NULL, '2027-12-31'))", "Не введена дата"},
        {R"(SELECT "BJ_ObjEdit"(501, 'План', 101, '2026-01-01', '2025-12-31'))",
            "Дата окончания бюджета (31.12.2025) раньше даты начала (01.01.2026)"},
        {R"(SELECT "BJ_ObjDel"(9999))", "Бюджет 9999 не найден"},
        {R"(SELECT "BJ_TreeAdd"(501, ' доходы', NULL, true))", "Раздел \"доходы\" уже есть на этом уровне бюджета"},
        {R"(SELECT "BJ_TreeAdd"(501, '', 601, true))", "Не введено название раздела"},
        {R"(SELECT "BJ_TreeAdd"(501, 'Прочие', 601, false))", "Раздел \"Доходы\" относится к другой стороне"},
        {R"(SELECT "BJ_TreeAdd"(501, 'Прочие', 606, true))", "Раздел бюджета 606 не найден"},
        {R"(SELECT "BJ_TreeEdit"(601, 501, 'Доходы', 602, true))", "Раздел \"Доходы\" нельзя вложить в самого себя"},
        {R"(SELECT "BJ_TreeEdit"(601, 501, 'Доходы', 601, true))", "Раздел \"Доходы\" нельзя вложить в самого себя"},
        {R"(SELECT "BJ_TreeEdit"(602, 501, 'Основные', 603, true))", "Раздел \"Расходы\" относится к другой стороне"},
        {R"(SELECT "BJ_TreeEdit"(602, 504, 'Основные', 601, true))",
            "Раздел \"Основные\" нельзя перенести в другой бюджет"},
        {R"(SELECT "BJ_TreeEdit"(605, 501, 'Сборы', NULL, false))", "Раздел \"Налоги\" закреплен"},
        {R"(SELECT "BJ_TreeAdd"(501, 'Сборы', 605, false))", "Раздел \"Налоги\" закреплен"},
        {R"(SELECT "BJ_ItemAdd"(605, 'Сборы'))", "Раздел \"Налоги\" закреплен"},
        {R"(SELECT "BJ_TreeDel"(605))", "Раздел \"Налоги\" закреплен"},
        {R"(SELECT "BJ_ItemDel"(706))", "Статья \"НДС\" закреплена"},
        {R"(SELECT "BJ_ItemEdit_Check"(706, true, NULL))", "Статья \"НДС\" закреплена"},
        {R"(SELECT "BJ_ItemAdd"(603, ' '))", "Не введено название статьи"},
        {R"(SELECT "BJ_ItemAdd"(603, NULL, 4102, 1101))", "Статья бюджета относится либо к счету, либо к контрагенту"},
        {R"(SELECT "BJ_ItemEdit"(701, 606, 'Продажи', NULL, NULL, 5, 500, 50, true, false))",
            "Раздел бюджета 606 не найден"},
        {R"(SELECT "BJ_Copy"(501, 501))", "Бюджет нельзя копировать в самого себя"},
        {R"(SELECT "BJ_Copy"(504, 501))", "Бюджет \"План\" не пуст"},
        {R"(SELECT "BJ_Copy"(501, 503))", "Бюджет 503 не найден"},
    };
    for (const auto& c : cases) {
        const std::string before = digest();
        const std::string msg = failure(c.sql);
        EXPECT_EQ(msg.rfind(c.message, 0), 0u) << c.sql << " -> " << msg;
        EXPECT_EQ(digest(), before) << c.sql;
    }
}

// Creation, name check, order list, write-off, object items and deletion.
TEST_F(BudgetMembersTest, LifeOfABudget)
{
    const std::string id = scalar(R"(SELECT "BJ_ObjAdd"(' Новый ', 101, '2027-01-01 10:00', '2027-12-31', 999))");
    EXPECT_EQ(
        scalar(
            "SELECT name || ':' || id_creator || ':' || startdate || ':' || ver FROM bj_obj WHERE id_bj_obj = $1::int",
            {id.c_str()}),
        "Новый:201:2027-01-01 00:00:00:1");
    EXPECT_EQ(
        list(R"(SELECT name FROM "BJ_ObjList"(101, '2026-12-01', '2027-01-01 23:59:59.999'))"), "План,Новый,Пустой");
    EXPECT_EQ(list(R"(SELECT name FROM "BJ_ObjList"(101, '2027-01-02', NULL))"), "Новый,Пустой");
    actAs("217");
    EXPECT_EQ(list(R"(SELECT name FROM "BJ_ObjList"(101, NULL, NULL))"), "");
    actAs("201");

    // The section dialog's check: a taken name under the parent, but not the section's own.
    EXPECT_EQ(list(R"(SELECT id_bj_tree FROM "BJ_TreeCheck"(-1, 601, ' основные '))"), "602");
    EXPECT_EQ(list(R"(SELECT id_bj_tree FROM "BJ_TreeCheck"(602, 601, 'Основные'))"), "");
    EXPECT_EQ(list(R"(SELECT id_bj_tree FROM "BJ_TreeCheck"(603, NULL, 'ДОХОДЫ'))"), "");
    EXPECT_EQ(list(R"(SELECT id_bj_tree FROM "BJ_TreeCheck"(602, NULL, 'Доходы'))"), "601");

    // One level in one sequence: ordered rows first, the rest by name.
    EXPECT_EQ(list(R"(SELECT coalesce('i' || id_bj_item, 's' || id_bj_tree) || name FROM "BJ_ListForOrder"(703, -1))"),
        "i703Аванс,s602Основные");
    EXPECT_EQ(list(R"(SELECT coalesce('i' || id_bj_item, 's' || id_bj_tree) || name FROM "BJ_ListForOrder"(-1, 603))"),
        "s605Налоги,s603Расходы");

    PQclear(exec(R"(SELECT "BJ_Obj_SetCh"(501, 999))"));
    EXPECT_EQ(
        scalar("SELECT id_checker || ':' || (datecheck IS NOT NULL) FROM bj_obj WHERE id_bj_obj = 501"), "201:true");
    PQclear(exec(R"(SELECT "BJ_Obj_SetCh"(501, NULL))"));
    EXPECT_EQ(
        scalar(
            "SELECT coalesce(id_checker::text, '-') || ':' || (datecheck IS NULL) FROM bj_obj WHERE id_bj_obj = 501"),
        "-:true");

    // An object's item keeps no name of its own; a plain item moves to another section.
    const std::string acc = scalar(R"(SELECT "BJ_ItemAdd"(603, 'Набранное', NULL, 1101))");
    EXPECT_EQ(scalar(R"(SELECT coalesce(i.name, '-') || ':' || p.name FROM bj_item i, "BJ_ItemGetProp"(i.id_bj_item) p
                        WHERE i.id_bj_item = $1::int)",
                  {acc.c_str()}),
        "-:Касса");
    PQclear(exec(R"(SELECT "BJ_ItemEdit"(703, 602, 'Аванс', NULL, NULL, NULL, 30, NULL, false, false))"));
    EXPECT_EQ(scalar("SELECT id_bj_tree FROM bj_item WHERE id_bj_item = 703"), "602");

    // Deleting a section takes what is under it; a tie to a deleted item stays, to no item.
    PQclear(exec(R"(SELECT "BJ_TreeDel"(601))"));
    EXPECT_EQ(list("SELECT id_bj_tree FROM bj_tree WHERE id_bj_obj = 501 ORDER BY 1"), "603,605");
    EXPECT_EQ(list("SELECT id_bj_item FROM bj_item WHERE id_bj_item IN (701, 703)"), "");
    PQclear(exec(R"(SELECT "BJ_ObjDel"($1::int))", {id.c_str()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_obj WHERE id_bj_obj = $1::int", {id.c_str()}), "0");
}

// A copy carries the structure, order, markers and flags; values only of
// isDirect items; an isInState object item takes its balance at the new
// start; no ties. NeedCalc fills an object item's opening value the same way.
TEST_F(BudgetMembersTest, CopyAndOpeningValues)
{
    // Касса received 120 in 2026 (approved), so its balance at 2027-01-01 is 120.
    const std::string p = scalar(R"(SELECT "OP_OperAdd_v2"(p_opervid => 2, p_id_business => 101, p_opertypein => true,
            p_id_currencyoper => 11, p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => 120))");
    PQclear(exec("UPDATE oper SET datecreate = '2026-05-01 10:00' WHERE id_oper = $1::int", {p.c_str()}));
    PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {p.c_str()}));
    PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(-1, 501, false, 701, $1::int))", {p.c_str()}));

    PQclear(exec(R"(SELECT "BJ_Copy"(501, 504))"));
    const char* shape
        = "SELECT string_agg(concat_ws(':', t.name, coalesce(pt.name, '-'), t.isdeb, coalesce(t.extid, 0), "
          "coalesce(t.ordnum, -1), coalesce(bj_item_name(i.id_bj_item), '-'), i.planin, i.plandelta, "
          "i.plancorrect, i.isdirect, i.isinstate), ',' ORDER BY t.name, i.id_bj_item) "
          "FROM bj_tree t LEFT JOIN bj_tree pt ON pt.id_bj_tree = t.pid "
          "LEFT JOIN bj_item i ON i.id_bj_tree = t.id_bj_tree WHERE t.id_bj_obj = $1::int";
    EXPECT_EQ(scalar(shape, {"504"}),
        "Доходы:-:t:0:-1:Аванс:f:f,Налоги:-:f:-13:-1:НДС:f:f,Основные:Доходы:t:0:1:Продажи:5.0000:500.0000:50.0000:t:f,"
        "Расходы:-:f:0:-1:Касса:120.0000:f:t");
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_oper_rel WHERE id_bj_obj = 504"), "0");

    // The counterparty's settlement (its magnitude) and the account's balance at 2027-01-01; a typed value stays.
    const char* add = R"(SELECT "BJ_ItemAdd"(p_id_bj_tree => (SELECT id_bj_tree FROM bj_tree WHERE id_bj_obj = 504
                             AND name = 'Расходы'), p_id_acc => $1::int, p_id_contragent => $2::int, p_planin => $3::numeric,
                             p_needcalc => true))";
    const std::string ca = scalar(add, {nullptr, "4102", nullptr});
    const std::string acc = scalar(add, {"1101", nullptr, nullptr});
    const std::string typed = scalar(add, {"1101", nullptr, "7"});
    EXPECT_EQ(list("SELECT coalesce(planin::text, '-') || ':' || needcalc FROM bj_item WHERE id_bj_item IN ($1::int, "
                   "$2::int, $3::int) ORDER BY id_bj_item",
                  {ca.c_str(), acc.c_str(), typed.c_str()}),
        "120.0000:true,120.0000:true,7.0000:true");
}

} // namespace
