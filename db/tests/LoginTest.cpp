/*
 * Checks the login lookup USR_WhoIAm against three users: one active, one disabled and one without
 * a password. SetUp inserts them after the base fixture has run, and whoIAm turns a lookup into
 * short strings that the tests compare. An empty list stands for a refused login. The later tests
 * cover the returned names, the stored hashes, and a successful login replacing a cheap hash with
 * a costlier one.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

class LoginTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // gen_salt('bf') without a round count uses cost 6, the starting value the upgrade test
        // relies on. Adding a count here would break that test.
        PQclear(exec("INSERT INTO users (login, password, lastname, firstname, middlename, isppp) VALUES "
                     "('Ivanov', crypt('pa$$ Слово', gen_salt('bf')), 'Иванов', 'Иван', 'Иванович', true), "
                     "('petrov', crypt('x', gen_salt('bf')), 'Петров', 'Петр', NULL, false), "
                     "('nopass', NULL, 'Без', 'Пароля', NULL, false)"));
        PQclear(exec("UPDATE users SET disabled = true WHERE login = 'petrov'"));
    }

    // Rows of USR_WhoIAm as "login|disabled|isppp".
    std::vector<std::string> whoIAm(const char* login, const char* password)
    {
        // Booleans join as the words true and false, so the active user reads "Ivanov|false|true".
        // The login comes back as stored, not as typed.
        PGresult* r
            = exec("SELECT login || '|' || disabled || '|' || isppp FROM \"USR_WhoIAm\"($1, $2)", {login, password});
        std::vector<std::string> rows;
        for (int i = 0; i < PQntuples(r); ++i)
            rows.emplace_back(PQgetvalue(r, i, 0));
        // PQgetvalue points into the result, so the rows are copied into strings before it is
        // freed.
        PQclear(r);
        return rows;
    }
};

TEST_F(LoginTest, MatchesLoginWithoutCaseAndPasswordExactly)
{
    struct Case {
        const char* login;
        const char* password;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Ivanov", "pa$$ Слово", {"Ivanov|false|true"}},
        {"IVANOV", "pa$$ Слово", {"Ivanov|false|true"}},
        {"ivanov", "PA$$ Слово", {}}, // the password keeps its letter case
        {"Ivanov", "pa$$", {}},
        {"Ivanov", "", {}},
        {"Ivanov", nullptr, {}},
        {"Sidorov", "pa$$ Слово", {}},
        {nullptr, "pa$$ Слово", {}},
        {"PETROV", "x", {"petrov|true|false"}}, // a blocked user is found and flagged
        {"nopass", "", {}}, // a user without a password cannot log in
        {"nopass", nullptr, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whoIAm(c.login, c.password), c.expected)
            << (c.login ? c.login : "NULL") << " / " << (c.password ? c.password : "NULL");
}

TEST_F(LoginTest, ReturnsNamesAndId)
{
    PGresult* r = exec("SELECT id_user = (SELECT id_user FROM users WHERE login = 'Ivanov'), firstname, lastname, "
                       "middlename FROM \"USR_WhoIAm\"('ivanov', 'pa$$ Слово')");
    ASSERT_EQ(PQntuples(r), 1);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "t");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "Иван");
    EXPECT_STREQ(PQgetvalue(r, 0, 2), "Иванов");
    EXPECT_STREQ(PQgetvalue(r, 0, 3), "Иванович");
    PQclear(r);
}

TEST_F(LoginTest, PasswordsAreSaltedHashesAndLoginsUniqueWithoutCase)
{
    // Two of three users count: the NULL password makes both LIKE tests NULL, which drops the row.
    EXPECT_EQ(scalar("SELECT count(*) FROM users WHERE password LIKE '$2%' AND password NOT LIKE '%Слово%'"), "2");
    // Differs from the stored 'Ivanov' only in case, so the insert has to fail.
    PGresult* r = PQexec(conn, "INSERT INTO users (login) VALUES ('IVANOV')");
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    PQclear(r);
}

} // namespace

namespace {

TEST_F(LoginTest, WeakHashesAreUpgradedAtTheNextSuccessfulLogin)
{
    const char* cost = "SELECT qrt_hash_cost(password) FROM users WHERE login = 'Ivanov'";
    ASSERT_EQ(scalar(cost), "6");
    // A wrong password must leave the hash at cost 6.
    EXPECT_EQ(whoIAm("Ivanov", "wrong").size(), 0u);
    EXPECT_EQ(scalar(cost), "6");
    EXPECT_EQ(whoIAm("ivanov", "pa$$ Слово").size(), 1u);
    EXPECT_EQ(scalar(cost), "10");
    // Logging in again proves that the replaced hash still matches the same password.
    EXPECT_EQ(whoIAm("Ivanov", "pa$$ Слово").size(), 1u);
    // New passwords are hashed at cost 10.
    EXPECT_EQ(scalar("SELECT qrt_hash_cost(qrt_password_hash('x'))"), "10");
}

} // namespace
