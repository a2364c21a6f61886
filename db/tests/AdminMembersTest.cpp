/*
 * Checks the SQL functions that save users, groups, businesses, measures and replicators, and the
 * one that erases a business. Each test calls a function as a chosen session user, then compares
 * its result, its refusal text or the rows it left in the tables. The fixture starts a test as the
 * administrator; actAs switches to a weaker user, so one call can be tried with and without a
 * right. In the calls that take an action code, 0 adds, 1 edits and 2 deletes, or hides in the
 * case of a business.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// A business, an administrator "adm", and "keeper" who holds right 13 (users
// and groups) and 10 (reference data) through group "Кадры" but no flag.
class AdminMembersTest : public DatabaseTest {
protected:
    // The base class is set up before the first query. The business, users and group come before
    // the membership and rights, which need their ids. It ends as adm, so a test that wants
    // refusals for lack of rights must call actAs itself.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        bsn = scalar("INSERT INTO business (name) VALUES ('Бизнес') RETURNING id_business");
        adm = scalar("INSERT INTO users (login, id_uadm) VALUES ('adm', true) RETURNING id_user");
        keeper = scalar("INSERT INTO users (login) VALUES ('keeper') RETURNING id_user");
        staff = scalar("INSERT INTO user_group (name) VALUES ('Кадры') RETURNING id_group");
        PQclear(exec("INSERT INTO user_group_member VALUES ($1, $2)", {staff.c_str(), keeper.c_str()}));
        // Rights are rows of group, business and function, so keeper holds 13 and 10 in this one
        // business only. A business added later by a test is outside his rights.
        PQclear(exec("INSERT INTO group_right VALUES ($1, $2, 13), ($1, $2, 10)", {staff.c_str(), bsn.c_str()}));
        actAs(adm);
    }

    // ADM_SetUserInfo with the fields a test varies; the rest as the card sends them.
    std::string setUser(
        const char* act, const char* id, const char* login, const char* password, const char* uadm = "false")
    {
        // The arguments are named, so each test value is tied to its parameter whatever the order
        // in the function. An add returns the new id and an edit returns "0". The fixed '42' and
        // p_isppp => true are read back by the first test.
        return scalar("SELECT \"ADM_SetUserInfo\"(p_act => $1::int, p_id => $2::int, p_firstname => 'Иван', "
                      "p_middlename => NULL, p_lastname => 'Иванов', p_login => $3, p_password => $4, "
                      "p_pspseries => NULL, p_pspnumber => '42', p_pspplace => NULL, p_pspdate => NULL, "
                      "p_pspaddr => NULL, p_addrreal => NULL, p_phones => '+7 900', p_emails => NULL, "
                      "p_orgpost => NULL, p_disabled => false, p_isrelp => false, p_isppp => true, "
                      "p_id_uadm => $5::boolean)",
            {act, id, login, password, uadm});
    }

    // Returns "1" when the login and password match a user and "0" when they do not. Password
    // checks go through this sign-in, so they hold whatever hash is stored.
    std::string who(const char* login, const char* password)
    {
        return scalar("SELECT count(*) FROM \"USR_WhoIAm\"($1, $2)", {login, password});
    }

    // Ids stay in text form, as scalar returns them, because query parameters are passed as C
    // strings.
    std::string bsn, adm, keeper, staff;
};

// Editing a user without giving a password must not lock him out, while a new password must
// replace the old one completely.
TEST_F(AdminMembersTest, UserCardKeepsOrReplacesThePasswordHash)
{
    // The id -1 stands for a user that does not exist yet; the later edits use the returned id.
    const auto id = setUser("0", "-1", "Petrov", "Пароль-1");
    ASSERT_NE(id, "");
    // The login was saved as "Petrov" and is found as "petrov", so letter case does not matter at
    // sign-in.
    EXPECT_EQ(who("petrov", "Пароль-1"), "1");
    // The cast turns the boolean into "true", and joining the passport number 42 gives "true42".
    EXPECT_EQ(scalar("SELECT isppp::text || pspnumber FROM users WHERE id_user = $1", {id.c_str()}), "true42");

    // NULL and the empty string both mean that the password stays as it was. The cast gives both
    // list elements one type; a bare nullptr beside a literal would not compile here.
    for (const char* unchanged : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(setUser("1", id.c_str(), "Petrov", unchanged), "0");
        EXPECT_EQ(who("Petrov", "Пароль-1"), "1");
    }
    // Longer than the edit's 20 characters: kept whole, never cut.
    EXPECT_EQ(setUser("1", id.c_str(), "Petrov", "новый пароль длиннее двадцати"), "0");
    EXPECT_EQ(who("Petrov", "Пароль-1"), "0");
    EXPECT_EQ(who("Petrov", "новый пароль длиннее двадцати"), "1");
    // This is exactly the first 20 characters of the new password. It would sign in if the
    // password were cut to 20 when saved, so the expected "0" proves that the tail counts.
    EXPECT_EQ(who("Petrov", "новый пароль длиннее"), "0");
}

// Refusals come back as the message text, so each check also pins the wording the user reads.
TEST_F(AdminMembersTest, UserCardRefusals)
{
    setUser("0", "-1", "Petrov", "x");
    // "PETROV" collides with the stored "Petrov": logins are unique regardless of case, and the
    // message repeats the login as typed.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserInfo\"(p_act => 0, p_login => 'PETROV')"),
        "Пользователь с логином \"PETROV\" уже существует");
    // A login of spaces alone counts as missing.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserInfo\"(p_act => 0, p_login => '  ')"), "Не указан логин пользователя");
    // adm is the session user here, so even the administrator flag does not let him delete
    // himself.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserInfo\"(p_act => 2, p_id => $1::int)", {adm.c_str()}),
        "Нельзя удалить пользователя, под которым выполнен вход");

    // This user has neither a group nor the flag, so he has no right that could let the add
    // through.
    const auto plain = scalar("INSERT INTO users (login) VALUES ('plain') RETURNING id_user");
    actAs(plain);
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserInfo\"(p_act => 0, p_login => 'new')"),
        "У вас нет прав на операцию \"Пользователи и группы\"");
    EXPECT_EQ(scalar("SELECT count(*) FROM users WHERE login = 'new'"), "0");
}

// Only an administrator sets or clears the flag; a right-13 holder keeps it as stored.
TEST_F(AdminMembersTest, AdministratorFlagChangesOnlyByAnAdministrator)
{
    const auto id = setUser("0", "-1", "boss", "x", "true");
    // A boolean column read without a cast arrives as "t" or "f", not as "true" or "false".
    EXPECT_EQ(scalar("SELECT id_uadm FROM users WHERE id_user = $1", {id.c_str()}), "t");

    actAs(keeper);
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserInfo\"(p_act => 1, p_id => $1::int, p_login => 'boss', "
                        "p_id_uadm => false)",
                  {id.c_str()}),
        "Изменить администратора может только администратор");
    EXPECT_EQ(scalar("SELECT id_uadm FROM users WHERE id_user = $1", {id.c_str()}), "t");
    // An add that asks for the flag is not refused when keeper makes it: the user is created and
    // the flag is stored as false.
    const auto other = setUser("0", "-1", "clerk", "x", "true");
    EXPECT_EQ(scalar("SELECT id_uadm FROM users WHERE id_user = $1", {other.c_str()}), "f");
    EXPECT_NE(failureOf("SELECT \"ADM_SetUserInfo\"(p_act => 2, p_id => $1::int)", {id.c_str()}), "");

    actAs(adm);
    EXPECT_EQ(setUser("1", id.c_str(), "boss", nullptr, "false"), "0");
    EXPECT_EQ(scalar("SELECT id_uadm FROM users WHERE id_user = $1", {id.c_str()}), "f");
}

TEST_F(AdminMembersTest, GroupsAndMemberships)
{
    // The name is stored without its outer spaces, and the 5 passed as p_new_id does not become
    // the id; callers must use the returned one.
    const auto g = scalar("SELECT \"ADM_SetGroupInfo\"(p_new_id => 5, p_act => 0, p_id => -1, p_name => ' Склад ', "
                          "p_disabled => false)");
    EXPECT_NE(g, "5");
    EXPECT_EQ(scalar("SELECT name FROM user_group WHERE id_group = $1::int", {g.c_str()}), "Склад");
    // An edit of a group returns the group's id, unlike an edit of a user, which returns "0".
    EXPECT_EQ(scalar("SELECT \"ADM_SetGroupInfo\"(5, 1, $1::int, 'Склад 2', true)", {g.c_str()}), g);
    EXPECT_EQ(
        failureOf("SELECT \"ADM_SetGroupInfo\"(5, 0, -1, 'склад 2', false)"), "Группа \"склад 2\" уже существует");

    // Id lists are text with a comma before, between and after the ids: groups 7 and 3 would give
    // ",7,3,".
    const auto list = "," + g + "," + staff + ",";
    // The result is "1" for success, not the number of groups; two were passed, and the next check
    // counts both.
    EXPECT_EQ(scalar("SELECT \"ADM_SetUserGroups\"($1::int, $2)", {adm.c_str(), list.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM user_group_member WHERE id_user = $1::int", {adm.c_str()}), "2");
    // The group still has adm as a member, so it cannot be deleted. The same call succeeds below,
    // once his memberships are cleared.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetGroupInfo\"(5, 2, $1::int, '', true)", {g.c_str()}),
        "В группе существуют неудаленные пользователи. Группу можно удалить только после их удаления!");
    // A list element that is not a number makes the call fail.
    EXPECT_NE(failureOf("SELECT \"ADM_SetUserGroups\"($1::int, ',1;DROP TABLE users,')", {adm.c_str()}), "");
    // A lone comma is the empty list and removes all memberships of the user.
    EXPECT_EQ(scalar("SELECT \"ADM_SetUserGroups\"($1::int, ',')", {adm.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM user_group_member WHERE id_user = $1::int", {adm.c_str()}), "0");
    EXPECT_EQ(scalar("SELECT \"ADM_SetGroupInfo\"(5, 2, $1::int, '', true)", {g.c_str()}), g);
    EXPECT_EQ(scalar("SELECT count(*) FROM user_group WHERE id_group = $1::int", {g.c_str()}), "0");
}

// Hiding and restoring only switch the disabled flag; the row itself stays. Action 3, which
// restores, exists for the business card.
TEST_F(AdminMembersTest, BusinessCardHideRestoreAndBlock)
{
    const auto rub
        = scalar("INSERT INTO currency (name, base) VALUES ('Российский рубль', true) RETURNING id_currency");
    EXPECT_EQ(
        failureOf("SELECT \"ADM_SetBusinessesInfo\"(5, 0, -1, 'Новый', 'Н', NULL, '7', false)"), "Не выбран валюта");
    const auto id
        = scalar("SELECT \"ADM_SetBusinessesInfo\"(5, 0, -1, 'Новый', 'Н', $1::int, '7', false)", {rub.c_str()});
    // A currency of 0 in an edit keeps the stored one. The row read next still has the rouble
    // beside the new name and number.
    EXPECT_EQ(
        scalar("SELECT \"ADM_SetBusinessesInfo\"(5, 1, $1::int, 'Новый бизнес', 'НБ', 0, '8', false)", {id.c_str()}),
        id);
    EXPECT_EQ(scalar("SELECT name || ' ' || num || ' ' || (id_currency = $2::int) FROM business "
                     "WHERE id_business = $1::int",
                  {id.c_str(), rub.c_str()}),
        "Новый бизнес 8 true");
    scalar("SELECT \"ADM_SetBusinessesInfo\"(5, 2, $1::int, NULL, NULL, NULL, NULL, NULL)", {id.c_str()});
    EXPECT_EQ(scalar("SELECT disabled FROM business WHERE id_business = $1::int", {id.c_str()}), "t");
    scalar("SELECT \"ADM_SetBusinessesInfo\"(5, 3, $1::int, NULL, NULL, NULL, NULL, NULL)", {id.c_str()});
    EXPECT_EQ(scalar("SELECT disabled FROM business WHERE id_business = $1::int", {id.c_str()}), "f");

    actAs(keeper); // right 10 in "Бизнес" only; blocking needs -13 there
    // The hidden or restored business here is the new one, where keeper has no rights at all.
    EXPECT_NE(
        failureOf("SELECT \"ADM_SetBusinessesInfo\"(5, 2, $1::int, NULL, NULL, NULL, NULL, NULL)", {id.c_str()}), "");
    EXPECT_EQ(failureOf("SELECT \"Bsn_BlockBusiness\"($1::int, true)", {bsn.c_str()}),
        "У вас нет прав на операцию \"Стирание бизнеса, администрирование\" в бизнесе \"Бизнес\"");
    actAs(adm);
    // adm belongs to no group, so it is the flag alone that lets him block the business.
    EXPECT_EQ(scalar("SELECT \"Bsn_BlockBusiness\"($1::int, true)", {bsn.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT blocked FROM business WHERE id_business = $1::int", {bsn.c_str()}), "t");
}

TEST_F(AdminMembersTest, MeasuresAndReplicators)
{
    // With -1 as the base unit, the kilogram becomes a base unit itself: no base id is stored, the
    // coefficient 0 turns into 1 and the empty code into NULL, which reads back as "1 - true".
    const auto kg = scalar(
        "SELECT \"ADM_SetMeasureInfo\"(5, 0, -1, 'Килограмм', 'кг', -1, $1::int, 0, false, '')", {bsn.c_str()});
    EXPECT_EQ(scalar("SELECT koef || ' ' || coalesce(okei, '-') || ' ' || (id_basemeasure IS NULL) FROM measure "
                     "WHERE id_measure = $1::int",
                  {kg.c_str()}),
        "1 - true");
    // The same coefficient 0 is refused once a base unit is given, since the tonne then needs a
    // real ratio to the kilogram.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetMeasureInfo\"(5, 0, -1, 'Тонна', 'т', $1::int, $2::int, 0, false, '168')",
                  {kg.c_str(), bsn.c_str()}),
        "Коэффициент единицы измерения должен быть больше нуля");
    const auto list = "," + bsn + ",";
    EXPECT_EQ(scalar("SELECT \"ADM_SetMeasureBus\"($1::int, $2)", {kg.c_str(), list.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"ADM_GetMeasures\"($1::int, -1)", {bsn.c_str()}), "1");

    const auto r = scalar("SELECT \"ADM_SetReplicatorInfo\"(5, 0, -1, 'Филиал', 'ФЛ', 'repl', 'секрет', 30, false)");
    // Bcrypt hashes begin with "$2", so this shows that the password was hashed and not stored as
    // typed.
    EXPECT_EQ(scalar("SELECT password LIKE '$2%' AND password <> 'секрет' FROM replicator WHERE id_replicator = "
                     "$1::int",
                  {r.c_str()}),
        "t");
    const auto hash = scalar("SELECT password FROM replicator WHERE id_replicator = $1::int", {r.c_str()});
    scalar("SELECT \"ADM_SetReplicatorInfo\"(5, 1, $1::int, 'Филиал', 'ФЛ', 'repl', '', 31, false)", {r.c_str()});
    // An empty password leaves the hash untouched to the last character. Hashing again with a new
    // salt would change the text even for the same password.
    EXPECT_EQ(scalar("SELECT password FROM replicator WHERE id_replicator = $1::int", {r.c_str()}), hash);
    // The values lie just below and just above the range, are not whole, or are missing. The list
    // type is spelled out so that nullptr can stand among the literals, and the message prints
    // "NULL" because a null pointer must not be streamed.
    for (const char* bad : std::initializer_list<const char*>{"-1", "1000001", "1.5", nullptr})
        EXPECT_EQ(failureOf("SELECT \"ADM_SetReplicatorInfo\"(5, 1, $1::int, 'Филиал', 'ФЛ', 'repl', '', $2, false)",
                      {r.c_str(), bad}),
            "Период очистки базы должен быть целым числом дней от 0 до 1000000")
            << (bad ? bad : "NULL");
    EXPECT_EQ(scalar("SELECT \"ADM_SetReplBus\"($1::int, $2)", {r.c_str(), list.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"ADM_GetReplicators\"($1::int)", {bsn.c_str()}), "1");

    actAs(keeper); // no right 14
    EXPECT_NE(failureOf("SELECT \"ADM_SetReplBus\"($1::int, ',')", {r.c_str()}), "");
}

// Erasing leaves no row of the business anywhere and touches no other business.
TEST_F(AdminMembersTest, EraseBusinessRemovesAllItsDataAndNeedsRightMinus13)
{
    const auto other = scalar("INSERT INTO business (name) VALUES ('Другой') RETURNING id_business");
    // Both businesses get the same linked rows: a unit based on another, goods that use a category
    // and a unit, and a permit for a contragent. The erase must cope with these links, and the
    // second business shows whether it went too far.
    for (const auto& b : {bsn, other}) {
        const char* p = b.c_str();
        PQclear(exec("INSERT INTO currency (id_bsn, name, isocode, rate) VALUES ($1::int, 'Доллар', 'USD', 90)", {p}));
        const auto kg
            = scalar("INSERT INTO measure (id_business, name) VALUES ($1::int, 'кг') RETURNING id_measure", {p});
        PQclear(
            exec("INSERT INTO measure (id_business, name, id_basemeasure, koef) VALUES ($1::int, 'т', $2::int, 1000)",
                {p, kg.c_str()}));
        const auto ctg = scalar("INSERT INTO ctg_goods (id_business, name) VALUES ($1::int, 'Товары') "
                                "RETURNING id_ctg_goods",
            {p});
        PQclear(exec("INSERT INTO goods (id_ctg_goods, name, id_measure) VALUES ($1::int, 'Гвозди', $2::int)",
            {ctg.c_str(), kg.c_str()}));
        const auto ca
            = scalar("INSERT INTO contragent (id_business, name) VALUES ($1::int, 'ООО') RETURNING id_contragent", {p});
        PQclear(exec("INSERT INTO permit (id_group, id_business, id_contragent) VALUES ($1::int, $2::int, $3::int)",
            {staff.c_str(), p, ca.c_str()}));
    }
    // The sum is zero only if every one of these tables has no row for the business, since counts
    // cannot be negative. Goods have no business column in this fixture and are counted
    // separately.
    const char* counts = "SELECT (SELECT count(*) FROM currency WHERE id_bsn = $1::int) + "
                         "(SELECT count(*) FROM currency_rate WHERE id_business = $1::int) + "
                         "(SELECT count(*) FROM measure WHERE id_business = $1::int) + "
                         "(SELECT count(*) FROM ctg_goods WHERE id_business = $1::int) + "
                         "(SELECT count(*) FROM contragent WHERE id_business = $1::int) + "
                         "(SELECT count(*) FROM permit WHERE id_business = $1::int) + "
                         "(SELECT count(*) FROM group_right WHERE id_business = $1::int) + "
                         "(SELECT count(*) FROM business WHERE id_business = $1::int)";
    const auto otherBefore = scalar(counts, {other.c_str()});

    actAs(keeper);
    // keeper holds 13 and 10 in this very business, yet neither replaces -13.
    EXPECT_EQ(failureOf("SELECT \"Bsn_DellAll\"($1::int, NULL)", {bsn.c_str()}),
        "У вас нет прав на операцию \"Стирание бизнеса, администрирование\" в бизнесе \"Бизнес\"");
    actAs(adm);
    EXPECT_EQ(scalar("SELECT \"Bsn_DellAll\"($1::int, NULL)", {bsn.c_str()}), "1");
    EXPECT_EQ(scalar(counts, {bsn.c_str()}), "0");
    // One of the two goods rows and two of the four units must survive, namely those of the other
    // business.
    EXPECT_EQ(scalar("SELECT count(*) FROM goods"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM measure"), "2");
    EXPECT_EQ(scalar(counts, {other.c_str()}), otherBefore);
}

} // namespace
