/*
 * Checks the database functions that list, edit, group and delete warehouses and production units,
 * and some of those for representatives. The tests call them as SQL through the helpers of
 * DatabaseTest and compare rows joined by commas, single values or the text of a refusal. All of
 * them start from kFixture, which makes user 201 the current one; the test of rights switches to
 * user 202 with actAs. The later checks of a test rely on the rows its earlier calls created or
 * moved, so the order of statements matters.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Two businesses of user 201 with warehouses, production units and representative
// groups, in and out of groups.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2'), (103, 'Чужой');
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'g1'), (302, 'g2');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func) VALUES
    (301, 101, 10), (301, 102, 10), (302, 101, 1), (302, 103, 10);
INSERT INTO warehouse_group (id_warehouse_group, id_business, name) VALUES (1201, 101, 'Основные'), (1202, 102, 'Прочие');
INSERT INTO warehouse (id_warehouse, id_business, name, id_warehouse_group, disabled) VALUES
    (1301, 101, 'Центральный', 1201, false), (1302, 101, 'Магазин', 1201, true),
    (1303, 101, 'Транзит', NULL, false), (1304, 102, 'Удаленный', 1202, false);
INSERT INTO manufact_group (id_manufact_group, id_business, name) VALUES (1401, 101, 'Цеха');
INSERT INTO manufact (id_manufact, id_business, name, id_manufact_group) VALUES
    (1501, 101, 'Цех 1', 1401), (1502, 101, 'Участок', NULL), (1503, 102, 'Цех Б2', NULL);
INSERT INTO repr_group (id_repr_group, id_business, name) VALUES (1601, 101, 'Розница');
INSERT INTO repr (id_repr, id_business, name, id_repr_group) VALUES (1701, 101, 'Частник', 1601), (1702, 101, 'Гость', NULL);
SELECT set_config('qrt.id_user', '201', false);
)sql";

// User 201 holds right 10 in businesses 101 and 102. User 202 has right 1 in 101 and right 10 in
// 103, so a refusal can be told apart from a missing user.
class WarehouseTest : public DatabaseTest {
protected:
    WarehouseTest() { fixture = kFixture; }
};

TEST_F(WarehouseTest, ListGroupSelectors)
{
    // A nullptr group is sent as SQL NULL. The cases show how the group is chosen: NULL and -2
    // give all groups, -1 the objects outside a group, another number that group. As a business,
    // -13 covers 101 and 102 together.
    struct Case {
        const char* sql;
        const char* business;
        const char* group;
        const char* expected;
    };
    const char* wh = R"(SELECT name FROM "WH_GetList"($1::int, $2::int))";
    const char* mn = R"(SELECT name FROM "MN_GetList"($1::int, $2::int))";
    const Case cases[] = {
        {wh, "101", nullptr, "Магазин,Транзит,Центральный"},
        {wh, "101", "-2", "Магазин,Транзит,Центральный"},
        {wh, "101", "-1", "Транзит"},
        {wh, "101", "1201", "Магазин,Центральный"},
        {wh, "-13", "-1", "Транзит"},
        {wh, "-13", nullptr, "Магазин,Транзит,Удаленный,Центральный"},
        {wh, "103", nullptr, ""},
        {mn, "101", "-1", "Участок"},
        {mn, "-13", "-1", "Участок,Цех Б2"},
        {mn, "101", "1401", "Цех 1"},
        {mn, "101", "-13", ""},
    };
    // The group is replaced by a word in the message, because a null char pointer must not be
    // streamed.
    for (const auto& c : cases)
        EXPECT_EQ(list(c.sql, {c.business, c.group}), c.expected)
            << c.business << " / " << (c.group ? c.group : "NULL");

    // The count of 2 includes warehouse 1302, although it is disabled.
    EXPECT_EQ(list(R"(SELECT name || ':' || cnt FROM "WH_Group_GetList_v2"(-13))"), "Основные:2,Прочие:1");
    EXPECT_EQ(list(R"(SELECT name || ':' || cnt FROM "MN_Group_GetList_v2"(101))"), "Цеха:1");
    EXPECT_EQ(list(R"(SELECT name || ':' || cnt FROM "CA_Repr_Group_GetList_v2"(101))"), "Розница:1");
    EXPECT_EQ(list(R"(SELECT name FROM "CA_ReprGetList"(-13, NULL, 101, -1, NULL))"), "Гость");
    EXPECT_EQ(list(R"(SELECT name FROM "CA_ReprGetList_v2"(-13, NULL, 101, 1601))"), "Частник");
    EXPECT_EQ(list(R"(SELECT groupname || '/' || businessname FROM "ADM_GetWhouseInfo"(1301))"), "Основные/Бизнес 1");
    EXPECT_EQ(list(R"(SELECT coalesce(groupname, '-') || '/' || businessname FROM "ADM_GetManufactInfo"(1502))"),
        "-/Бизнес 1");
}

// One function adds (id -1: the new id) and changes (1) a warehouse or a production
// unit; names are unique in the business without letter case.
TEST_F(WarehouseTest, EditAddsAndChanges)
{
    // The address is given with spaces around it and read back without them; group -1 stores no
    // group, which the query shows as "-".
    const std::string wh
        = scalar(R"(SELECT "WH_Edit"(-1, 'Новый склад', 101, ' ул. Складская ', false, true, -1, false))");
    EXPECT_EQ(scalar("SELECT name FROM warehouse WHERE id_warehouse = $1::int", {wh.c_str()}), "Новый склад");
    EXPECT_EQ(
        list(R"(SELECT addr || '/' || coalesce(groupname, '-') || '/' || needsend FROM "ADM_GetWhouseInfo"($1::int))",
            {wh.c_str()}),
        "ул. Складская/-/true");
    EXPECT_EQ(
        scalar(R"(SELECT "WH_Edit"($1::int, 'Новый склад', 101, NULL, true, false, 1201, true))", {wh.c_str()}), "1");
    EXPECT_EQ(list(R"(SELECT groupname || '/' || disabled || '/' || showinroot FROM "ADM_GetWhouseInfo"($1::int))",
                  {wh.c_str()}),
        "Основные/true/true");
    // Differs from warehouse 1303 in letter case alone. The next call uses the same name in
    // business 102 and gets an id, so the rule holds within one business.
    EXPECT_EQ(failure(R"(SELECT "WH_Edit"(-1, 'ТРАНЗИТ', 101, NULL, false, true, NULL, false))"),
        "Склад с таким названием уже существует");
    EXPECT_NE(scalar(R"(SELECT "WH_Edit"(-1, 'Транзит', 102, NULL, false, true, NULL, false))"), "");

    const std::string mn = scalar(R"(SELECT "MN_Edit"(-1, 'Цех 2', 101, NULL, false, true, 1401, false))");
    EXPECT_EQ(list(R"(SELECT name FROM "MN_GetList"(101, 1401))"), "Цех 1,Цех 2");
    // A change is checked like an addition: renaming the new unit would collide with unit 1501.
    EXPECT_EQ(failure(R"(SELECT "MN_Edit"($1::int, 'цех 1', 101, NULL, false, true, 1401, false))", {mn.c_str()}),
        "Производство с таким названием уже существует");
    PQclear(exec(R"(SELECT "MN_Del"($1::int))", {mn.c_str()}));
    PQclear(exec(R"(SELECT "WH_Del"($1::int))", {wh.c_str()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM warehouse WHERE id_warehouse = $1::int", {wh.c_str()}), "0");
}

// Changes need right 10 in the object's business, and in the target business too
// when the object moves.
TEST_F(WarehouseTest, ChangesNeedTheReferenceRight)
{
    actAs("202");
    // Right 1 in business 101 is not enough to add a warehouse there.
    EXPECT_NE(failure(R"(SELECT "WH_Edit"(-1, 'Склад', 101, NULL, false, true, NULL, false))").find("нет прав"),
        std::string::npos);
    // Here user 202 holds right 10 in the target, business 103, but not in 101, where the
    // warehouse is now; one of the two is not enough.
    EXPECT_NE(failure(R"(SELECT "WH_Edit"(1301, 'Центральный', 103, NULL, false, true, NULL, false))").find("нет прав"),
        std::string::npos);
    EXPECT_NE(failure(R"(SELECT "WH_Group_Add_v2"(101, 'Новая', false))").find("нет прав"), std::string::npos);
    EXPECT_NE(failure(R"(SELECT "Mn_SetGrp"(1502, 1401))").find("нет прав"), std::string::npos);
    // The counterpart of the refusals: the same user may add a warehouse in 103, so it was the
    // business that decided.
    EXPECT_NE(scalar(R"(SELECT "WH_Edit"(-1, 'Склад', 103, NULL, false, true, NULL, false))"), "");
    actAs("");
    EXPECT_NE(failure(R"(SELECT "WH_Del"(1303))").find("нет прав"), std::string::npos);
}

// Flat group kinds: a change keeps the parent, a move with -1 takes the object out of
// its group, and a non-empty group is not deleted.
TEST_F(WarehouseTest, GroupFamilyForFlatKinds)
{
    const std::string g = scalar(R"(SELECT "WH_Group_Add_v2"(101, 'Резервные', true))");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_WHGroup_v2"(101, 'резервные', NULL))"), "1");
    // The third argument leaves one group out of the search, so a group does not collide with its
    // own name when it is saved again.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_WHGroup_v2"(101, 'резервные', $1::int))", {g.c_str()}), "0");
    EXPECT_EQ(
        failure(R"(SELECT "WH_Group_Edit_v2"(1201, 'РЕЗЕРВНЫЕ', false))"), "Группа с таким названием уже существует");
    // Both the name and the flag change: the group was added with true and is listed with false.
    EXPECT_EQ(scalar(R"(SELECT "WH_Group_Edit_v2"($1::int, 'Резерв', false))", {g.c_str()}), "1");
    EXPECT_EQ(
        list(R"(SELECT name || ':' || showinroot FROM "WH_Group_GetList_v2"(101))"), "Основные:false,Резерв:false");

    PQclear(exec(R"(SELECT "WH_SetGrp"(1301, $1::int))", {g.c_str()}));
    EXPECT_EQ(failure(R"(SELECT "WH_Group_Del_v2"($1::int))", {g.c_str()}), "Группа не пуста, удаление невозможно");
    // Taking the warehouse out empties the group, and the deletion refused just before then goes
    // through.
    PQclear(exec(R"(SELECT "WH_SetGrp"(1301, -1))"));
    EXPECT_EQ(list(R"(SELECT name FROM "WH_GetList"(101, -1))"), "Транзит,Центральный");
    PQclear(exec(R"(SELECT "WH_Group_Del_v2"($1::int))", {g.c_str()}));

    PQclear(exec(R"(SELECT "CA_Repr_SetGrp"(1702, 1601))"));
    EXPECT_EQ(list(R"(SELECT name || ':' || cnt FROM "CA_Repr_Group_GetList_v2"(101))"), "Розница:2");
    EXPECT_EQ(failure(R"(SELECT "CA_Repr_Group_Del_v2"(1601))"), "Группа не пуста, удаление невозможно");
    // The name is compared without outer spaces and letter case, so it matches the existing group.
    EXPECT_EQ(failure(R"(SELECT "MN_Group_Add_v2"(101, ' цеха ', false))"), "Группа с таким названием уже существует");
    // User 201 has the right in both businesses, so the refusal comes from the unit being in 102
    // and the group in 101.
    EXPECT_EQ(failure(R"(SELECT "Mn_SetGrp"(1503, 1401))"), "Группа принадлежит другому бизнесу");
}

} // namespace
