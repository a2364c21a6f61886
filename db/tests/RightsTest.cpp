/*
 * Checks through SQL calls that a right is answered for the session user chosen with actAs,
 * whatever user id is passed as an argument. A right reaches a user through membership of an
 * enabled group that holds the function in a business, while the administrator flag is checked
 * separately and stands in for no group. The fixture inserts its own rows and leaves nobody logged
 * in, so each test picks its user with actAs before it expects a grant. Later tests disable rows
 * or edit group rights and ask again in the same session.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Businesses A and B; group "Склад" holds function 1 in A and 7 in B; a blocked
// group holds function 2 in A; user "u" is in both; "adm" has the
// administrator flag and no group.
class RightsTest : public DatabaseTest {
protected:
    // Ids come from RETURNING, so the inserts run in dependency order: memberships and rights need
    // the ids of businesses, users and groups.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        a = scalar("INSERT INTO business (name, num) VALUES ('Бизнес А', '1') RETURNING id_business");
        b = scalar("INSERT INTO business (name, num) VALUES ('Бизнес Б', '2') RETURNING id_business");
        u = scalar("INSERT INTO users (login, lastname) VALUES ('u', 'Пользователь') RETURNING id_user");
        adm = scalar("INSERT INTO users (login, id_uadm) VALUES ('adm', true) RETURNING id_user");
        g = scalar("INSERT INTO user_group (name) VALUES ('Склад') RETURNING id_group");
        off = scalar("INSERT INTO user_group (name, disabled) VALUES ('Выключена', true) RETURNING id_group");
        PQclear(exec("INSERT INTO user_group_member VALUES ($1, $3), ($2, $3)", {g.c_str(), off.c_str(), u.c_str()}));
        // The rows read group, business, function: g gets 1 in a and 7 in b, off gets 2 in a. No
        // columns are named, so the values depend on the table's column order.
        PQclear(exec("INSERT INTO group_right VALUES ($1, $3, 1), ($1, $4, 7), ($2, $3, 2)",
            {g.c_str(), off.c_str(), a.c_str(), b.c_str()}));
    }

    // Rights_GetUserRights for a function and a business ("" for NULL); the
    // user argument names somebody else on purpose.
    std::string right(int func, const std::string& business)
    {
        const std::string f = std::to_string(func);
        // An empty string becomes a null pointer, which is sent as SQL NULL.
        return scalar("SELECT \"Rights_GetUserRights\"($1::int, $2::int, $3::int)",
            {f.c_str(), business.empty() ? nullptr : business.c_str(), adm.c_str()});
    }

    // Ids stay text because they are passed back as statement parameters.
    std::string a, b, u, adm, g, off;
};

TEST_F(RightsTest, GrantsPerBusinessToTheSessionUser)
{
    actAs(u);
    struct Case {
        int func;
        std::string business;
        const char* expected;
    };
    // The pairs 1 in b and 7 in a show that a grant does not carry over to the other business,
    // although the same group holds both.
    const std::vector<Case> cases = {
        {1, a, "1"},
        {1, b, "0"},
        {1, "", "1"}, // NULL business: any business
        {7, b, "1"},
        {7, a, "0"},
        {2, a, "0"}, // held only by a blocked group
        {2, "", "0"},
        {1, "-13", "0"},
        {1, "-1", "0"}, // selectors are no business
        {-13, "-1", "0"},
        {99999, "", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(right(c.func, c.business), c.expected) << c.func << " in '" << c.business << "'";
}

TEST_F(RightsTest, AdministratorFlagAnswersOnlyFunctionMinus13InBusinessMinus1)
{
    actAs(adm);
    EXPECT_EQ(right(-13, "-1"), "1");
    EXPECT_EQ(right(-13, a), "0");
    EXPECT_EQ(right(1, a), "0");
    // The session stays as it was, so the flag must be read together with the user's current state
    // at each call.
    PQclear(exec("UPDATE users SET disabled = true WHERE id_user = $1", {adm.c_str()}));
    EXPECT_EQ(right(-13, "-1"), "0");
}

TEST_F(RightsTest, BlockedUserHiddenBusinessOrNoSessionGrantNothing)
{
    // Must come before actAs, which would set a session user.
    EXPECT_EQ(right(1, a), "0"); // nobody logged in
    actAs(u);
    PQclear(exec("UPDATE business SET disabled = true WHERE id_business = $1", {a.c_str()}));
    EXPECT_EQ(right(1, a), "0");
    // With a hidden, function 7 in b still satisfies the any-business question.
    EXPECT_EQ(right(7, ""), "1");
    PQclear(exec("UPDATE users SET disabled = true WHERE id_user = $1", {u.c_str()}));
    // Business b and the group are still enabled here, so only the blocked user can explain the 0.
    EXPECT_EQ(right(7, b), "0");
}

TEST_F(RightsTest, FunctionDictionaryNamesEveryRightTheClientAsks)
{
    // Counts the ids that have no row with a non-empty name, so 0 means each listed id is named.
    EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT generate_series(1, 26) UNION SELECT generate_series(100, 110) "
                     "UNION VALUES (1001), (1002), (1941), (1945), (5000), (-13) "
                     "UNION SELECT generate_series(2001, 2010)) ids(id) "
                     "WHERE NOT EXISTS (SELECT 1 FROM \"Rights_GetFuncName\"(ids.id) WHERE name <> '')"),
        "0");
    EXPECT_EQ(scalar("SELECT name FROM \"Rights_GetFuncName\"(1)"), "Складские операции");
    // An unknown id yields no row at all, not a row with an empty name.
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Rights_GetFuncName\"(424242)"), "0");
}

TEST_F(RightsTest, BusinessListsFollowTheSessionUser)
{
    actAs(u);
    // The argument is adm, who has no group, yet the list is that of u.
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsn\"($1)", {adm.c_str()}),
        (std::vector<std::string>{"Бизнес А", "Бизнес Б"}));
    EXPECT_EQ(
        column("SELECT name FROM \"USR_UserGetBsnByFunc\"($1, 1)", {u.c_str()}), std::vector<std::string>{"Бизнес А"});
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"($1, 2)", {u.c_str()}), std::vector<std::string>{});
    // Every business (NULL right) is for administrators only: others get theirs.
    const auto hidden = scalar("INSERT INTO business (name, disabled) VALUES ('Скрытый', true) RETURNING id_business");
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"(NULL, NULL)").size(), 2u);
    actAs(adm);
    // With no group membership, adm gets these three through the flag alone, the disabled business
    // included.
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"(NULL, NULL)"),
        (std::vector<std::string>{"Бизнес А", "Бизнес Б", "Скрытый"}));
    // The provider sends the session user: the administrator still gets them all.
    EXPECT_EQ(column("SELECT name FROM \"USR_UserGetBsnByFunc\"($1, NULL)", {adm.c_str()}).size(), 3u);
    (void)hidden;
}

TEST_F(RightsTest, GroupRightsStatementsNeedAnAdministrator)
{
    actAs(u);
    EXPECT_NE(failureOf("SELECT \"ADM_GroupFuncsAdd\"($1, $2, 9)", {g.c_str(), a.c_str()}), "");
    EXPECT_NE(failureOf("SELECT \"ADM_GroupFuncsDel\"($1, $2, 1)", {g.c_str(), a.c_str()}), "");
    // The refused delete must have left the grant in place.
    EXPECT_EQ(right(1, a), "1");

    actAs(adm);
    EXPECT_EQ(scalar("SELECT \"ADM_GroupFuncsAdd\"($1, $2, 9)", {g.c_str(), a.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT \"ADM_GroupFuncsAdd\"($1, $2, 9)", {g.c_str(), a.c_str()}), "1"); // again: no change
    EXPECT_EQ(scalar("SELECT \"ADM_GroupFuncsDel\"($1, $2, 1)", {g.c_str(), a.c_str()}), "1");
    // Function 1 is gone, and the repeated add left a single row for 9.
    EXPECT_EQ(column("SELECT id_func FROM \"Rights_GetGroupRights\"($1, $2, true) ORDER BY 1", {g.c_str(), a.c_str()}),
        std::vector<std::string>{"9"});
    // With false the list also holds functions the group lacks, marked has = 0. Only 9 is held in
    // a by now, hence the whole dictionary less one.
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Rights_GetGroupRights\"($1, $2, false) WHERE has = 0 AND id_func <> 9 "
                     "AND id_business = $2 AND id_group = $1",
                  {g.c_str(), a.c_str()}),
        scalar("SELECT count(*) - 1 FROM func"));
    // Back to the group's member, to see both edits take effect through the rights check itself.
    actAs(u);
    EXPECT_EQ(right(9, a), "1");
    EXPECT_EQ(right(1, a), "0");
}

} // namespace
