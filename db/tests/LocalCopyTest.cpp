/*
 * Checks the LC_ and OP_LC_ functions, which keep local copies of operations and local accounts,
 * warehouses and production units, by calling them in SQL and comparing the rows or refusals they
 * give. The tests share one fixture, begin as user 201 and pass the id returned by a first call on
 * to later ones, so the statements inside a test depend on their order. Switching to user 202
 * shows what viewing alone permits. Refusals are compared by their full text, so rewording one in
 * the database breaks a test here.
 */
#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 with two warehouses and a goods item counted in pieces or packs
// of 10. User 201 holds the warehouse rights, viewing and right 10; 202 only
// viewing, so he reads copies but changes nothing. Business 102 is no one's.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, lastname, pspnumber) VALUES (201, 'u1', 'Иванов', '123'), (202, 'u2', 'Петров', '456');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'view');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 7, 10, 13, 17]) f UNION ALL SELECT 302, 101, 7;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO measure (id_measure, name, shortname, id_basemeasure, koef) VALUES (7002, 'Упаковка', 'уп', 7001, 10);
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6101, 6001, 'Гвозди', 7001);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class LocalCopyTest : public DatabaseTest {
protected:
    // The fixture's last statement sets qrt.id_user to 201 for the session, so a test acts as him
    // until it calls actAs.
    LocalCopyTest() { fixture = kFixture; }
};

// A transfer copy with its lines: read from both sides, approved it is locked
// until the visa comes off, deleted with its lines.
TEST_F(LocalCopyTest, CopyLifecycle)
{
    const std::string id = scalar(R"(SELECT "LC_OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101,
        p_opertypein => false, p_id_warehouse => 2101, p_id_warehouse_ext => 2102, p_pricefinoper => 12.345,
        p_str15 => 'последняя', p_date15 => '2026-03-01', p_id_lc_oper_ext => 77, p_koeff => -1))");
    // Two packs (measure 7002, koef 10) make 2 * 10 = 20 in the base measure, while the measure
    // name read back stays that of the pack.
    const std::string line = scalar(R"(SELECT "LC_OP_OperWareAdd"($1::int, 6101, 7002, 2, 30, 60))", {id.c_str()});
    EXPECT_EQ(
        scalar(R"(SELECT amountoperbasems || ' ' || measurename || ' ' || warename FROM "LC_OP_OperWareGet"($1::int))",
            {id.c_str()}),
        "20 уп Гвозди");
    // Read with true, the copy is seen from the receiving side: the direction turns from false to
    // true and the warehouses change places. The sum 12.345 comes back rounded to 12.35. Joined
    // with ||, a boolean reads "true", not the "t" of a bare column.
    EXPECT_EQ(scalar(R"(SELECT opertypein || ' ' || id_warehouse || ' ' || id_warehouse_ext || ' ' || priceoper
                               || ' ' || str15 || ' ' || id_lc_oper_ext || ' ' || koeffname || ' ' || is_mirr
                        FROM "LC_OP_OperGetProp_v2"($1::int, true))",
                  {id.c_str()}),
        "true 2102 2101 12.35 последняя 77 Затраты true");
    EXPECT_EQ(
        scalar(R"(SELECT opertypein || ' ' || id_warehouse FROM "LC_OP_OperGetProp_v2"($1::int, false))", {id.c_str()}),
        "false 2101");
    // One row for the one line, with no mirror half, which would make the count 2. The quantity is
    // negative because the copy is outgoing, and it counts packs: -2, not -20.
    EXPECT_EQ(
        scalar(
            R"(SELECT count(*) || ' ' || sum(amountoper2) FROM "LC_OP_OperGetList"(101, '2000-01-01', now()::timestamp))"),
        "1 -2");
    EXPECT_EQ(scalar(R"(SELECT "LC_OperExtDataEdit_v2"($1::int, 2, 3, NULL, 'текст', NULL))", {id.c_str()}), "1");
    EXPECT_EQ(scalar(R"(SELECT strval FROM "LC_OperExtDataGet_v2"($1::int, 101) WHERE type = 2 AND numprm = 3)",
                  {id.c_str()}),
        "текст");

    EXPECT_EQ(scalar(R"(SELECT "OP_LC_OperSetCheckDate"($1::int))", {id.c_str()}), "1");
    // The line is passed by its own id, so the lock has to be found through the copy it belongs
    // to.
    EXPECT_EQ(failureOf(R"(SELECT "LC_OP_OperWareEdit"($1::int, 6101, NULL, 1, 1, 1))", {line.c_str()}),
        "Локальная копия операции завизирована");
    EXPECT_EQ(failureOf(R"(SELECT "LC_OP_OperDel"($1::int))", {id.c_str()}), "Локальная копия операции завизирована");
    EXPECT_EQ(scalar(R"(SELECT "OP_LC_OperDeltCheckDate"($1::int))", {id.c_str()}), "1");
    // An edit replaces the whole header: the second warehouse and str15, not passed here, are NULL
    // afterwards. A caller must send again every value it wants to keep.
    EXPECT_EQ(scalar(R"(SELECT "LC_OP_OperEdit_v2"(p_id_lc_oper => $1::int, p_opervid => 1, p_id_business => 101,
                        p_opertypein => true, p_id_warehouse => 2102))",
                  {id.c_str()}),
        "1");
    EXPECT_EQ(
        scalar(
            "SELECT opertypein || ' ' || id_warehouse || ' ' || (id_warehouse_ext IS NULL) || ' ' || (str15 IS NULL) "
            "FROM lc_oper"),
        "true 2102 true true");
    EXPECT_EQ(scalar(R"(SELECT "LC_OP_OperDel"($1::int))", {id.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM lc_oper_ware"), "0");
}

// Empty copies, rights, and copies of other businesses.
TEST_F(LocalCopyTest, EmptyCopiesAndRights)
{
    const std::string id
        = scalar(R"(SELECT "LC_OP_EmptyOperAdd"(NULL, true, 'основание', NULL, NULL, 'договор', NULL, 101))");
    EXPECT_EQ(scalar(R"(SELECT opervid || ' ' || creatorfio || ' ' || contract FROM "LC_OP_EmptyOperGetProp"($1::int))",
                  {id.c_str()}),
        "0 Иванов договор");
    EXPECT_EQ(
        scalar(R"(SELECT "LC_OP_EmptyOperEdit"($1::int, 201, NULL, NULL, NULL, 'другой', NULL, 101))", {id.c_str()}),
        "1");
    // The edit changes the contract and leaves the direction given at creation.
    EXPECT_EQ(scalar("SELECT contract || ' ' || opertypein FROM lc_oper"), "другой true");
    // Kind 2 needs a right that is not among the five of user 201, though he may add kind 1.
    EXPECT_EQ(failureOf(R"(SELECT "LC_OP_OperAdd_v2"(p_opervid => 2, p_id_business => 101))"),
        "У вас нет прав на операцию \"Финансовые операции\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(
        failureOf(R"(SELECT "LC_OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101, p_str1 => repeat('я', 101)))"),
        "Текст поля \"Str1\" длиннее 100 символов");
    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "LC_OP_EmptyOperGetProp"($1::int))", {id.c_str()}), "1");
    // The copy has kind 0, yet deleting it is refused under the name of the warehouse operations.
    EXPECT_EQ(failureOf(R"(SELECT "LC_OP_OperDel"($1::int))", {id.c_str()}),
        "У вас нет прав на операцию \"Складские операции\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(
        failureOf(R"(SELECT "OP_LC_OperSetCheckDate"($1::int))", {id.c_str()}), "Нет прав на визирование операции");
    // Back to the user with the rights, so the refusal below comes from the copy's business alone.
    // It says "not found" instead of naming a missing right, and reading gives no row.
    actAs("201");
    PQclear(exec("UPDATE lc_oper SET id_business = 102"));
    EXPECT_EQ(failureOf(R"(SELECT "LC_OP_OperDel"($1::int))", {id.c_str()}), "Локальная копия операции не найдена");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "LC_OP_EmptyOperGetProp"($1::int))", {id.c_str()}), "0");
}

// Local accounts, warehouses and production units: names unique per kind and
// business without letter case, right 10; the user list shows logins and
// personal data only to a holder of right 13, never a password.
TEST_F(LocalCopyTest, ObjectsAndUsers)
{
    const std::string acc = scalar(R"(SELECT "LC_Acc_Add"('Касса', 101, NULL))");
    // The same name passes for a warehouse because uniqueness is kept per kind; as a second
    // account it is refused below, even in capitals.
    EXPECT_NE(scalar(R"(SELECT "LC_WH_Add"('касса', 101, -1))"), "");
    EXPECT_EQ(failureOf(R"(SELECT "LC_Acc_Add"('КАССА', 101, NULL))"), "Наименование \"КАССА\" уже занято");
    EXPECT_EQ(scalar(R"(SELECT "LC_Acc_Edit"($1::int, 'Банк', 5))", {acc.c_str()}), "1");
    EXPECT_EQ(scalar(R"(SELECT name || ' ' || id_group FROM "LC_ACC_AccGetList"(101, NULL, NULL, 5))"), "Банк 5");
    // No business has the id -13, yet the warehouse of 101 is found: the value does not select a
    // single business.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "LC_WH_WHGetList"(-13, NULL, NULL, -1))"), "1");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "LC_MN_ManufactGetList"(101))"), "0");
    // The id belongs to an account, so it is not accepted as a production unit's.
    EXPECT_EQ(failureOf(R"(SELECT "LC_MN_Edit"($1::int, 'Цех', NULL))", {acc.c_str()}), "Локальный объект не найден");
    // A NULL login or number would turn that user's joined text into NULL, and string_agg would
    // drop him from the result.
    EXPECT_EQ(scalar(R"(SELECT string_agg(login || ' ' || pspnumber || ' ' || (password IS NULL), ',' ORDER BY id_user)
                        FROM "LC_GetUserList"(101))"),
        "u1 123 true,u2 456 true");
    actAs("202");
    EXPECT_EQ(failureOf(R"(SELECT "LC_MN_Add"('Цех', 101, NULL))"),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 1\"");
    // count(column) skips NULLs, so "2 0 0" means both users are listed with login and number
    // blanked, his own included.
    EXPECT_EQ(scalar(R"(SELECT count(*) || ' ' || count(login) || ' ' || count(pspnumber) FROM "LC_GetUserList"(101))"),
        "2 0 0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "LC_GetUserList"(102))"), "0");
}

} // namespace
