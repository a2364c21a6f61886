/*
 * Checks how far administrative rights reach: which users, groups, businesses and functions a
 * holder of right 13 may touch, and what the administrator flag adds. The fixture gives three
 * users different reach, and the tests switch between them with actAs and repeat the same calls.
 * An empty string from failureOf means that the call went through, otherwise it holds the refusal.
 * Checks of the stored rows follow many refusals, to show that nothing was changed.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Businesses A and B (and a hidden C); "kadr" holds right 13 and function 1 in
// A only (group "Кадры"); "plain" holds function 1 in A (group "Склад");
// group "Все" holds -13, 1 and 13 in A and B; "adm" has the administrator flag.
class AdminScopeTest : public DatabaseTest {
protected:
    // Businesses, users and groups come first because the memberships and rights below use their
    // ids. No session user is chosen here, so each test calls actAs before the functions it
    // checks.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        a = scalar("INSERT INTO business (name) VALUES ('Бизнес А') RETURNING id_business");
        b = scalar("INSERT INTO business (name) VALUES ('Бизнес Б') RETURNING id_business");
        c = scalar("INSERT INTO business (name, disabled) VALUES ('Скрытый', true) RETURNING id_business");
        // The password is stored as a bcrypt hash, so that a test can sign in as adm and see
        // whether a refused change left it alone.
        adm = scalar("INSERT INTO users (login, password, id_uadm) VALUES ('adm', crypt('Адм', gen_salt('bf')), true) "
                     "RETURNING id_user");
        kadr = scalar("INSERT INTO users (login, lastname) VALUES ('kadr', 'Кадров') RETURNING id_user");
        plain = scalar(
            "INSERT INTO users (login, lastname, id_uadm) VALUES ('plain', 'Простов', false) RETURNING id_user");
        staff = scalar("INSERT INTO user_group (name) VALUES ('Кадры') RETURNING id_group");
        store = scalar("INSERT INTO user_group (name) VALUES ('Склад') RETURNING id_group");
        all = scalar("INSERT INTO user_group (name) VALUES ('Все') RETURNING id_group");
        // Nobody joins the group "Все" at first. Its rights matter only when a test adds a member
        // or tries to change the group.
        PQclear(exec("INSERT INTO user_group_member VALUES ($1, $2), ($3, $4)",
            {staff.c_str(), kadr.c_str(), store.c_str(), plain.c_str()}));
        PQclear(exec("INSERT INTO group_right VALUES ($1, $2, 13), ($1, $2, 1), ($3, $2, 1)",
            {staff.c_str(), a.c_str(), store.c_str()}));
        // The two value lists are crossed: 2 businesses times 3 functions give 6 rights.
        PQclear(exec("INSERT INTO group_right SELECT $1, x.b, f.f FROM (VALUES ($2::int), ($3::int)) x(b), "
                     "(VALUES (-13), (1), (13)) f(f)",
            {all.c_str(), a.c_str(), b.c_str()}));
    }

    // Returns the refusal, or an empty string when the change was made. Only the fields these
    // tests vary are sent.
    std::string setUser(
        const char* act, const std::string& id, const char* login, const char* password, const char* disabled = "false")
    {
        return failureOf("SELECT \"ADM_SetUserInfo\"(p_act => $1::int, p_id => $2::int, p_login => $3, "
                         "p_password => $4, p_disabled => $5::boolean)",
            {act, id.c_str(), login, password, disabled});
    }

    std::string a, b, c, adm, kadr, plain, staff, store, all;
};

// Right 13 covers ordinary users only. It must not let its holder take over a stronger account by
// giving it a new password.
TEST_F(AdminScopeTest, OnlyAnAdministratorChangesAnAdministrator)
{
    actAs(kadr);
    // One call tries both a new password and disabling the account; the sign-in checks below show
    // that neither happened.
    EXPECT_EQ(setUser("1", adm, "adm", "захват", "true"), "Изменить администратора может только администратор");
    EXPECT_EQ(setUser("2", adm, nullptr, nullptr), "Удалить администратора может только администратор");
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserGroups\"($1, ',')", {adm.c_str()}),
        "Изменить администратора может только администратор");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"USR_WhoIAm\"('adm', 'Адм')"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"USR_WhoIAm\"('adm', 'захват')"), "0");
    // A user of a group with rights beyond kadr's is out of his reach too.
    PQclear(exec("INSERT INTO user_group_member VALUES ($1, $2)", {all.c_str(), plain.c_str()}));
    // The group "Все" gives plain function -13 in A and rights in B, none of which kadr holds.
    // Setting his password would hand those rights to kadr.
    EXPECT_EQ(setUser("1", plain, "plain", "захват"), "Пользователь состоит в группах с правами, которых у вас нет");
    PQclear(exec("DELETE FROM user_group_member WHERE id_group = $1", {all.c_str()}));
    // Back in "Склад" alone, plain has just function 1 in A. kadr holds that too, so the same
    // change is allowed.
    EXPECT_EQ(setUser("1", plain, "plain", "новый"), "");

    actAs(adm);
    EXPECT_EQ(setUser("1", kadr, "kadr", "x"), "");
}

// A function can be granted or taken away only in a business where the user holds right 13, and
// only if he holds that function there himself.
TEST_F(AdminScopeTest, RightThirteenActsOnlyInItsBusinessAndOnlyForHeldFunctions)
{
    actAs(kadr);
    const std::string noGrant = "У вас нет прав выдавать функцию";
    struct Case {
        std::string business;
        const char* func;
        bool allowed;
    };
    // kadr holds 13 and 1 in A and nothing in B. Only the first row meets both conditions; the
    // next two fail on the function, the last two on the business.
    const std::vector<Case> grants = {
        {a, "1", true},
        {a, "-13", false}, // erasing a business: kadr does not hold it
        {a, "2", false},
        {b, "1", false}, // no right 13 in B
        {b, "13", false},
    };
    // Each case is tried as a grant to "Склад" and as a removal from "Все", because both must
    // follow the same rule.
    for (const Case& k : grants) {
        const std::string add
            = failureOf("SELECT \"ADM_GroupFuncsAdd\"($1, $2, $3)", {store.c_str(), k.business.c_str(), k.func});
        EXPECT_EQ(add.empty(), k.allowed) << k.business << " " << k.func << ": " << add;
        // rfind with position 0 tests whether the message starts with this text; what follows it
        // is left open.
        if (!k.allowed) {
            EXPECT_EQ(add.rfind(noGrant, 0), 0u) << add;
        }
        const std::string del
            = failureOf("SELECT \"ADM_GroupFuncsDel\"($1, $2, $3)", {all.c_str(), k.business.c_str(), k.func});
        EXPECT_EQ(del.empty(), k.allowed) << k.business << " " << k.func << ": " << del;
    }
    // The one allowed grant repeats the right "Склад" had from the start, so the count stays 1: no
    // duplicate and no trace of the refused grants.
    EXPECT_EQ(scalar("SELECT count(*) FROM group_right WHERE id_group = $1", {store.c_str()}), "1");

    // Permits only in A.
    const auto caA
        = scalar("INSERT INTO contragent (id_business, name) VALUES ($1, 'А1') RETURNING id_contragent", {a.c_str()});
    const auto caB
        = scalar("INSERT INTO contragent (id_business, name) VALUES ($1, 'Б1') RETURNING id_contragent", {b.c_str()});
    const char* add = "SELECT \"RRR_PermitAdd\"($1, $2, NULL, NULL, $3)";
    EXPECT_EQ(failureOf(add, {store.c_str(), a.c_str(), caA.c_str()}), "");
    EXPECT_NE(failureOf(add, {store.c_str(), b.c_str(), caB.c_str()}), "");
    actAs(adm);
    // The administrator creates a permit in B, so that kadr has an existing one to try to delete
    // and edit.
    const auto inB = scalar(add, {store.c_str(), b.c_str(), caB.c_str()});
    actAs(kadr);
    EXPECT_NE(failureOf("SELECT \"RRR_PermitDel\"($1)", {inB.c_str()}), "");
    // The edit names business A, where kadr has the right, but the stored permit belongs to B.
    // Checking only the new business would let him pull it over.
    EXPECT_NE(failureOf("SELECT \"RRR_PermitEdit\"($1, $2, $3, NULL, NULL, $4)",
                  {inB.c_str(), a.c_str(), store.c_str(), caA.c_str()}),
        "");
    // The permit made by adm is still the only one in B, so the refused add, delete and edit left
    // no mark.
    EXPECT_EQ(scalar("SELECT count(*) FROM permit WHERE id_business = $1", {b.c_str()}), "1");

    // Joining a group with more rights, or renaming it, is escalation too.
    EXPECT_EQ(
        failureOf("SELECT \"ADM_SetUserGroups\"($1, $2)", {kadr.c_str(), (',' + staff + ',' + all + ',').c_str()}),
        "Группа дает права, которых у вас нет");
    // Renaming is refused for the same reason as joining: the group holds rights that kadr lacks.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetGroupInfo\"(NULL, 1, $1, 'Мои')", {all.c_str()}),
        "Группа дает права, которых у вас нет");
    // "Склад" gives only function 1 in A, which kadr holds, so he may assign it.
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserGroups\"($1, $2)", {plain.c_str(), (',' + store + ',').c_str()}), "");
}

TEST_F(AdminScopeTest, AdministratorGetsEveryBusinessThroughTheSession)
{
    // The provider engine always sends the session user as @id_User.
    actAs(adm);
    // adm is in no group, yet he gets every business, the hidden one included, because of his
    // flag.
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"($1, NULL)", {adm.c_str()}),
        (std::vector<std::string>{"Бизнес А", "Бизнес Б", "Скрытый"}));
    actAs(kadr);
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"($1, NULL)", {kadr.c_str()}),
        std::vector<std::string>{"Бизнес А"});
    // Without a user id the function answers for the session user, so the result is the same as
    // with kadr's own id.
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"(NULL, NULL)"), std::vector<std::string>{"Бизнес А"});
}

// Some lists refuse a caller without the right, while others only shorten the result or blank out
// columns. The checks below keep the two kinds apart.
TEST_F(AdminScopeTest, AdministrativeListsNeedTheirRight)
{
    actAs(plain);
    // Names for filters, but no logins or flags.
    EXPECT_EQ(column("SELECT coalesce(login, '-') || ':' || coalesce(id_uadm::text, '-') || ':' || fio "
                     "FROM \"ADM_GetUsers\"(1, NULL) WHERE id_user = $1",
                  {adm.c_str()}),
        std::vector<std::string>{"-:-:"});
    EXPECT_EQ(column("SELECT fio FROM \"ADM_GetUsers\"(1, NULL) WHERE id_user = $1", {kadr.c_str()}),
        std::vector<std::string>{"Кадров"});
    for (const char* sql : {"SELECT * FROM \"Rights_GetGroupRights\"($1, $2, NULL)",
             "SELECT * FROM \"RRR_PermitGetList\"($1, $2, NULL, NULL)"})
        EXPECT_EQ(failureOf(sql, {store.c_str(), a.c_str()}).rfind("У вас нет прав на операцию", 0), 0u) << sql;
    EXPECT_NE(failureOf("SELECT * FROM \"ADM_GetReplicators\"(NULL)"), "");
    EXPECT_NE(failureOf("SELECT * FROM \"ADM_GetReplicatorInfo\"(1, 3)"), "");
    // plain sees A because his group has a right there. Asking for the card of B directly gives no
    // rows instead of an error.
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetBusinesses\"()"), std::vector<std::string>{"Бизнес А"});
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetBusinessesInfo\"($1)", {b.c_str()}), std::vector<std::string>{});

    actAs(kadr);
    // With right 13 the same list shows the login that was hidden from plain.
    EXPECT_EQ(column("SELECT login FROM \"ADM_GetUsers\"(1, NULL) WHERE id_user = $1", {adm.c_str()}),
        std::vector<std::string>{"adm"});
    EXPECT_EQ(failureOf("SELECT * FROM \"Rights_GetGroupRights\"($1, $2, NULL)", {store.c_str(), a.c_str()}), "");
    // Right 13 in A does not open the group's rights in B.
    EXPECT_NE(failureOf("SELECT * FROM \"Rights_GetGroupRights\"($1, $2, NULL)", {store.c_str(), b.c_str()}), "");
    EXPECT_NE(failureOf("SELECT * FROM \"ADM_GetReplicators\"(NULL)"), ""); // that needs 14

    actAs(adm);
    // All three businesses are listed for the administrator, the hidden one too.
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetBusinesses\"()").size(), 3u);
    EXPECT_EQ(failureOf("SELECT * FROM \"ADM_GetReplicators\"(NULL)"), "");
}

// A missing list and an empty list must stay distinct. If NULL counted as empty, a caller that
// forgot the parameter would wipe all links.
TEST_F(AdminScopeTest, NullIdListIsRefusedAndCommaEmptiesTheLinks)
{
    actAs(adm);
    const auto measure
        = scalar("INSERT INTO measure (name, id_business) VALUES ('шт', $1) RETURNING id_measure", {a.c_str()});
    const auto repl = scalar("INSERT INTO replicator (name) VALUES ('Р') RETURNING id_replicator");
    PQclear(exec("INSERT INTO measure_business VALUES ($1, $2)", {measure.c_str(), a.c_str()}));
    PQclear(exec("INSERT INTO replicator_business VALUES ($1, $2)", {repl.c_str(), a.c_str()}));
    const std::string refused = "Не передан список кодов (пустой список - \",\")";
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserGroups\"($1, NULL)", {kadr.c_str()}), refused);
    EXPECT_EQ(failureOf("SELECT \"ADM_SetMeasureBus\"($1, NULL)", {measure.c_str()}), refused);
    EXPECT_EQ(failureOf("SELECT \"ADM_SetReplBus\"($1, NULL)", {repl.c_str()}), refused);
    // One group membership of kadr, one measure link and one replicator link add up to 3, so the
    // refused calls removed nothing. Members are filtered by user because plain has a membership
    // as well.
    EXPECT_EQ(scalar("SELECT (SELECT count(*) FROM user_group_member WHERE id_user = $1) + "
                     "(SELECT count(*) FROM measure_business) + (SELECT count(*) FROM replicator_business)",
                  {kadr.c_str()}),
        "3");
    EXPECT_EQ(failureOf("SELECT \"ADM_SetUserGroups\"($1, ',')", {kadr.c_str()}), "");
    EXPECT_EQ(failureOf("SELECT \"ADM_SetMeasureBus\"($1, ',')", {measure.c_str()}), "");
    EXPECT_EQ(failureOf("SELECT \"ADM_SetReplBus\"($1, ',')", {repl.c_str()}), "");
    // The lone comma has cleared all three kinds of link, so the same sum is now 0.
    EXPECT_EQ(scalar("SELECT (SELECT count(*) FROM user_group_member WHERE id_user = $1) + "
                     "(SELECT count(*) FROM measure_business) + (SELECT count(*) FROM replicator_business)",
                  {kadr.c_str()}),
        "0");
}

} // namespace
