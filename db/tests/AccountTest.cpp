/*
 * Tests the database functions for accounts and account groups against the rows in kFixture. The
 * tests call the SQL functions through helpers of the base class and compare the result, or the
 * error message, as text. The acting user comes from the session setting qrt.id_user: 201 has
 * rights in both businesses through group 301, while 202 belongs to no group. Steps within a test
 * build on each other, so their order matters.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Two businesses of user 201; nested account groups (Банк > Рубли, Валюта), a flat
// group, an account in no group and one in the second business.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2');
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'g1');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10), (301, 102, 10);
INSERT INTO acc_group (id_acc_group, id_business, name, pid) VALUES
    (1001, 101, 'Банк', NULL), (1002, 101, 'Рубли', 1001), (1003, 101, 'Валюта', 1001),
    (1004, 101, 'Кассы', NULL), (1005, 102, 'Банк', NULL);
INSERT INTO acc (id_acc, id_business, name, id_acc_group) VALUES
    (1101, 101, 'Счет Р', 1002), (1102, 101, 'Счет В', 1003), (1103, 101, 'Касса', 1004),
    (1104, 101, 'Резерв', NULL), (1105, 102, 'Счет Б2', 1005);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class AccountTest : public DatabaseTest {
protected:
    // Set in the constructor, so it is in place before GoogleTest calls SetUp.
    AccountTest() { fixture = kFixture; }

    // A null group is passed on as SQL NULL, which the cases below tell apart from the negative
    // selectors.
    std::string accounts(const char* business, const char* group)
    {
        return list(R"(SELECT name FROM "Acc_GetList"($1::int, $2::int, 999))", {business, group});
    }
    std::string groups(const char* business)
    {
        // Gives each group as name:count:parent. A missing parent becomes "-", because joining
        // with NULL would make the whole text NULL.
        return list(
            R"(SELECT name || ':' || cnt || ':' || coalesce(pid::text, '-') FROM "acc_Group_GetList_v2"($1::int, 999))",
            {business});
    }
};

// A group selects its own accounts and those of the groups below it.
TEST_F(AccountTest, ListGroupSelectors)
{
    struct Case {
        const char* business;
        const char* group;
        const char* expected;
    };
    // By the expected results, NULL and -2 both select all accounts of the business, -1 those in
    // no group, and -3 nothing. Business -13 spans both businesses of the user, and -5 matches
    // none.
    const Case cases[] = {
        {"101", nullptr, "Касса,Резерв,Счет В,Счет Р"},
        {"101", "-2", "Касса,Резерв,Счет В,Счет Р"},
        {"101", "-1", "Резерв"},
        {"101", "1001", "Счет В,Счет Р"},
        {"101", "1002", "Счет Р"},
        {"101", "-3", ""},
        {"-13", "-1", "Резерв"},
        {"-13", nullptr, "Касса,Резерв,Счет Б2,Счет В,Счет Р"},
        {"-5", nullptr, ""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the message has to name the case. A null
    // group is printed as a word, since a null char pointer must not be streamed.
    for (const auto& c : cases)
        EXPECT_EQ(accounts(c.business, c.group), c.expected) << c.business << " / " << (c.group ? c.group : "NULL");
    // The count covers only accounts directly in a group: Банк shows 0 although two accounts lie
    // below it.
    EXPECT_EQ(groups("101"), "Банк:0:-,Кассы:1:-,Валюта:1:1001,Рубли:1:1001");
    EXPECT_EQ(list(R"(SELECT groupname || '/' || businessname FROM "ADM_GetAccInfo"(1, 1101))"), "Рубли/Бизнес 1");
}

// A user limited to permits sees the accounts a permit names directly or through a
// group above them, and the groups on the way to them; he adds accounts only inside them.
TEST_F(AccountTest, PermitsLimitWhatALimitedUserSees)
{
    // With the flag set and no permit yet, the user sees nothing, although the rights of his group
    // are still there.
    PQclear(exec("UPDATE users SET isppp = true WHERE id_user = 201"));
    EXPECT_EQ(accounts("101", nullptr), "");
    EXPECT_EQ(groups("101"), "");

    // A permit for one account also brings up Банк, the parent of its group, so that the tree
    // stays connected. The sibling Валюта stays hidden.
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_acc) VALUES (301, 101, 1101)"));
    EXPECT_EQ(accounts("101", nullptr), "Счет Р");
    EXPECT_EQ(groups("101"), "Банк:0:-,Рубли:1:1001");

    // The permit on Банк reaches Счет В through the nested group Валюта. Счет Р is now covered by
    // two permits but must be listed once.
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_acc_group) VALUES (301, 101, 1001)"));
    EXPECT_EQ(accounts("-13", nullptr), "Счет В,Счет Р");
    EXPECT_EQ(groups("101"), "Банк:0:-,Валюта:1:1001,Рубли:1:1001");
    // Account 1104 has no group and no permit. The lookups answer with no row instead of an error.
    EXPECT_EQ(list(R"(SELECT name FROM "ADM_GetAccInfo"(1, 1104))"), "");
    EXPECT_EQ(list(R"(SELECT name FROM "GetName_Acc"(1104))"), "");
    EXPECT_EQ(list(R"(SELECT name || '/' || id_business FROM "GetName_Acc"(1102))"), "Счет В/101");

    // A new account only inside a group the limited user sees.
    EXPECT_EQ(failure(R"(SELECT "Acc_Edit"(-1, 'Новый', NULL, 101, NULL, NULL, NULL, NULL, false, true, -1, false))"),
        "Вы можете создавать счета только в доступных вам группах.");
    // An existing group of the same business is refused too when no permit covers it.
    EXPECT_EQ(failure(R"(SELECT "Acc_Edit"(-1, 'Новый', NULL, 101, NULL, NULL, NULL, NULL, false, true, 1004, false))"),
        "Вы можете создавать счета только в доступных вам группах.");
    // Group 1003 is allowed because it lies below 1001, which the permit names.
    EXPECT_NE(
        scalar(R"(SELECT "Acc_Edit"(-1, 'Новый', NULL, 101, NULL, NULL, NULL, NULL, false, true, 1003, false))"), "");

    // The permits remain in the table, but without the flag they no longer limit the user.
    PQclear(exec("UPDATE users SET isppp = false WHERE id_user = 201"));
    EXPECT_EQ(accounts("101", "-1"), "Резерв");
}

// One function adds (id -1: the new id) and changes (1) an account; group -1 means
// none, a tree node or a group that does not exist is refused, and bank codes keep
// their leading zeros.
TEST_F(AccountTest, EditAddsAndChanges)
{
    // The bank code is passed with eight digits, 44525225, and must come back with nine, as
    // 044525225.
    const std::string id = scalar(R"(SELECT "Acc_Edit"(-1, 'Депозит', 'Банк', 101, '40702810', NULL, '7701234567',
                                                      '44525225', false, true, -1, false))");
    EXPECT_EQ(scalar("SELECT name FROM acc WHERE id_acc = $1::int", {id.c_str()}), "Депозит");
    EXPECT_EQ(
        list(R"(SELECT coalesce(groupname, '-') || '/' || bik || '/' || needsend FROM "ADM_GetAccInfo"(1, $1::int))",
            {id.c_str()}),
        "-/044525225/true");
    // Changes the same account: it moves to group 1002 and both flags are reversed. The result is
    // 1 here and not the id.
    EXPECT_EQ(scalar(R"(SELECT "Acc_Edit"($1::int, 'Депозит', 'Банк', 101, '40702810', NULL, NULL, NULL, false, false,
                                          1002, true))",
                  {id.c_str()}),
        "1");
    EXPECT_EQ(list(R"(SELECT groupname || '/' || needsend || '/' || showinroot FROM "ADM_GetAccInfo"(1, $1::int))",
                  {id.c_str()}),
        "Рубли/false/true");

    // The name differs only in letter case, and the existing account now lies in group 1002 while
    // the new one asks for no group. It is still refused, so names are compared without case and
    // across groups.
    EXPECT_EQ(failure(R"(SELECT "Acc_Edit"(-1, 'ДЕПОЗИТ', NULL, 101, NULL, NULL, NULL, NULL, false, true, -1, false))"),
        "Счет с таким названием уже существует");
    EXPECT_EQ(
        failure(R"(SELECT "Acc_Edit"(-1, 'Другой', NULL, 101, NULL, NULL, NULL, NULL, false, true, 1005, false))"),
        "Группа принадлежит другому бизнесу");
    EXPECT_EQ(failure(R"(SELECT "Acc_Edit"(-1, 'Другой', NULL, 101, NULL, NULL, NULL, NULL, false, true, -2, false))"),
        "Выбранный узел не является группой");
    EXPECT_EQ(failure(R"(SELECT "Acc_Edit"(-1, 'Другой', NULL, 101, NULL, NULL, NULL, NULL, false, true, 0, false))"),
        "Группа не найдена");
    // The selector -13 works for lists but names no single business to which an account could be
    // added.
    EXPECT_EQ(failure(R"(SELECT "Acc_Edit"(-1, 'Другой', NULL, -13, NULL, NULL, NULL, NULL, false, true, -1, false))"),
        "Не задан бизнес");

    // User 202 has no rights at all. Only a part of the message is compared, and the session must
    // go back to 201 before the real deletion.
    actAs("202");
    EXPECT_NE(failure(R"(SELECT "Acc_Del"($1::int))", {id.c_str()}).find("нет прав"), std::string::npos);
    actAs("201");
    PQclear(exec(R"(SELECT "Acc_Del"($1::int))", {id.c_str()}));
    EXPECT_EQ(accounts("101", "1002"), "Счет Р");
}

// Group names are unique among the children of one parent, groups cannot form a loop or cross into
// another business, and only empty groups can be deleted.
TEST_F(AccountTest, GroupFamilyKeepsATreePerBusiness)
{
    const std::string top = scalar(R"(SELECT "Acc_Group_Add_v2"(101, 'Депозиты', false))");
    EXPECT_EQ(scalar("SELECT pid IS NULL FROM acc_group WHERE id_acc_group = $1::int", {top.c_str()}), "t");
    EXPECT_EQ(
        failure(R"(SELECT "Acc_Group_Add_v2"(101, 'рубли', false, 1001))"), "Группа с таким названием уже существует");
    // The same name is accepted under another parent. This also gives group 1004 a nested group,
    // on which the last deletion attempt below depends.
    EXPECT_NE(scalar(R"(SELECT "Acc_Group_Add_v2"(101, 'рубли', false, 1004))"), "");
    // The third argument leaves one group out of the check, so a group does not clash with its own
    // name: 1 match without it, 0 when 1002 is left out. At the top level there is no Рубли, hence
    // 0.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_AccGroup_v2"(101, 'РУБЛИ', NULL, 1001))"), "1");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_AccGroup_v2"(101, 'РУБЛИ', 1002, 1001))"), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_AccGroup_v2"(101, 'Рубли', NULL, NULL))"), "0");

    // 1002 is a child of 1001, so this move would close a loop.
    EXPECT_EQ(failure(R"(SELECT "Acc_Group_Edit_v2"(1001, 'Банк', false, 1002))"),
        "Нельзя перенести группу внутрь нее самой");
    EXPECT_EQ(failure(R"(SELECT "Acc_Group_Add_v2"(101, 'Чужая', false, 1005))"),
        "Родительская группа принадлежит другому бизнесу");
    // A parent of -1 moves the group to the top level. Рубли stays under Банк, which is why
    // deleting Банк is refused below.
    EXPECT_EQ(scalar(R"(SELECT "Acc_Group_Edit_v2"(1003, 'Валюта', true, -1))"), "1");
    EXPECT_EQ(scalar("SELECT coalesce(pid::text, '-') || '/' || showinroot FROM acc_group WHERE id_acc_group = 1003"),
        "-/true");

    EXPECT_EQ(failure(R"(SELECT "Acc_Group_Del_v2"(1001))"), "В группе есть вложенные группы, удаление невозможно");
    // Group 1004 holds both an account and a nested group at this point, and the message about the
    // account comes first.
    EXPECT_EQ(failure(R"(SELECT "Acc_Group_Del_v2"(1004))"), "Группа не пуста, удаление невозможно");
    PQclear(exec(R"(SELECT "Acc_SetGrp"(1103, -1))"));
    EXPECT_EQ(accounts("101", "-1"), "Касса,Резерв");
    EXPECT_EQ(failure(R"(SELECT "Acc_SetGrp"(1103, -2))"), "Выбранный узел не является группой");
    EXPECT_EQ(failure(R"(SELECT "Acc_SetGrp"(1103, 1005))"), "Группа принадлежит другому бизнесу");
    // With the account moved out, the nested group added above is what still blocks the deletion.
    EXPECT_EQ(failure(R"(SELECT "Acc_Group_Del_v2"(1004))"), "В группе есть вложенные группы, удаление невозможно");

    PQclear(exec(R"(SELECT "UN_ShowInRoot"(p_id_acc_group => 1002, p_showinroot => true))"));
    EXPECT_EQ(scalar("SELECT showinroot FROM acc_group WHERE id_acc_group = 1002"), "t");
    // An account and a warehouse are given together, which is refused because the call must name
    // exactly one object.
    EXPECT_EQ(failure(R"(SELECT "UN_ShowInRoot"(p_id_acc => 1101, p_id_warehouse => 1, p_showinroot => true))"),
        "Должен быть задан ровно один объект");
}

} // namespace
