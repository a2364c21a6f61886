/*
 * Checks the database functions behind the administration screens: permits, users, measures,
 * replicators, businesses and the demo data. SetUp inserts a small set of rows and keeps their ids
 * as text, so a test can pass them straight on as query parameters. A test then adds rows of its
 * own, picks the current user with actAs where rights matter, calls a function through SQL and
 * compares the text that comes back. Refusals are checked by their error text, and for permits
 * also by counting the rows that remain.
 */
#include "TestDatabase.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// One business, a group "g" with user "u" (no rights to administer), and an
// administrator "adm".
class AdminTest : public DatabaseTest {
protected:
    // Rows go in by order of reference: the business, users and group come before the membership,
    // right, account and counterparty rows that carry their ids.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        bsn = scalar("INSERT INTO business (name) VALUES ('Бизнес') RETURNING id_business");
        // This user gets a real password hash, so an empty password in a provider's answer proves
        // that it was held back and not merely absent.
        u = scalar("INSERT INTO users (login, lastname, firstname, password, pspnumber) "
                   "VALUES ('u', 'Иванов', 'Иван', crypt('p', gen_salt('bf')), '123456') RETURNING id_user");
        // The administrator belongs to no group, so what he may do comes from the flag and not
        // from group_right.
        adm = scalar("INSERT INTO users (login, lastname, id_uadm) VALUES ('adm', 'Админов', true) RETURNING id_user");
        g = scalar("INSERT INTO user_group (name) VALUES ('g') RETURNING id_group");
        PQclear(exec("INSERT INTO user_group_member VALUES ($1, $2)", {g.c_str(), u.c_str()}));
        PQclear(exec("INSERT INTO group_right VALUES ($1, $2, 1)", {g.c_str(), bsn.c_str()}));
        acc = scalar("INSERT INTO acc (id_business, name) VALUES ($1, 'Касса') RETURNING id_acc", {bsn.c_str()});
        accGroup = scalar(
            "INSERT INTO acc_group (id_business, name) VALUES ($1, 'Банки') RETURNING id_acc_group", {bsn.c_str()});
        ca = scalar("INSERT INTO contragent (id_business, name) VALUES ($1, 'ООО Ромашка') RETURNING id_contragent",
            {bsn.c_str()});
    }

    std::string bsn, u, adm, g, acc, accGroup, ca;
};

TEST_F(AdminTest, PermitStatementsKeepExactlyOneObject)
{
    actAs(adm);
    // The four arguments after group and business are the object slots: account, account group,
    // counterparty, counterparty group.
    const auto pAcc
        = scalar("SELECT \"RRR_PermitAdd\"($1, $2, $3, NULL, NULL, NULL)", {g.c_str(), bsn.c_str(), acc.c_str()});
    // Selector ids (below 0) count as no object.
    const auto pCa = scalar("SELECT \"RRR_PermitAdd\"($1, $2, -1, NULL, $3, -2)", {g.c_str(), bsn.c_str(), ca.c_str()});
    // The comparison depends on order. The two calls below show what the flags do: the first lets
    // counterparty permits through, the second account permits.
    EXPECT_EQ(column("SELECT name FROM \"RRR_PermitGetList\"($1, $2, true, true)", {g.c_str(), bsn.c_str()}),
        (std::vector<std::string>{"Касса", "ООО Ромашка"}));
    EXPECT_EQ(column("SELECT id_permit FROM \"RRR_PermitGetList\"($1, $2, true, false)", {g.c_str(), bsn.c_str()}),
        std::vector<std::string>{pCa});
    EXPECT_EQ(column("SELECT id_permit FROM \"RRR_PermitGetList\"($1, $2, false, true)", {g.c_str(), bsn.c_str()}),
        std::vector<std::string>{pAcc});

    // Two objects and no object are refused with the same text. In the second call -13 sits in the
    // account slot and, being below 0, leaves the permit with nothing to point to.
    const char* exactlyOne = "Допуск должен указывать ровно один счет, группу счетов, контрагента или группу "
                             "контрагентов";
    EXPECT_EQ(failureOf("SELECT \"RRR_PermitAdd\"($1, $2, $3, $4, NULL, NULL)",
                  {g.c_str(), bsn.c_str(), acc.c_str(), accGroup.c_str()}),
        exactlyOne);
    EXPECT_EQ(
        failureOf("SELECT \"RRR_PermitAdd\"($1, $2, -13, NULL, NULL, NULL)", {g.c_str(), bsn.c_str()}), exactlyOne);
    // A valid account doesn't help when the group is missing; that case has its own text.
    EXPECT_EQ(failureOf("SELECT \"RRR_PermitAdd\"(NULL, $1, $2, NULL, NULL, NULL)", {bsn.c_str(), acc.c_str()}),
        "Для допуска не указаны группа или бизнес");

    // The edit takes the business before the group, the reverse of the add. Passing NULL for the
    // account while naming an account group moves the permit from one to the other.
    EXPECT_EQ(scalar("SELECT \"RRR_PermitEdit\"($1, $2, $3, NULL, $4, NULL, NULL)",
                  {pAcc.c_str(), bsn.c_str(), g.c_str(), accGroup.c_str()}),
        "1");
    // concat_ws skips NULLs, so the result equals the account group's id only if the account was
    // cleared. With account 5 still set and group 7 it would be "5,7" and the comparison false.
    EXPECT_EQ(scalar("SELECT concat_ws(',', id_acc, id_acc_group) = $2 FROM permit WHERE id_permit = $1",
                  {pAcc.c_str(), accGroup.c_str()}),
        "t");
    EXPECT_EQ(scalar("SELECT \"RRR_PermitDel\"($1)", {pCa.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM permit"), "1");

    // The refused delete must also leave the row in place, hence the second count.
    actAs(u);
    EXPECT_EQ(failureOf("SELECT \"RRR_PermitDel\"($1)", {pAcc.c_str()}),
        "У вас нет прав на операцию \"Пользователи и группы\" в бизнесе \"Бизнес\"");
    EXPECT_EQ(scalar("SELECT count(*) FROM permit"), "1");
}

TEST_F(AdminTest, LimitedUserSeesThePermitsOfHisEnabledGroups)
{
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_contragent) VALUES ($1, $2, $3)",
        {g.c_str(), bsn.c_str(), ca.c_str()}));
    actAs(u);
    // Having a permit through a group doesn't limit a user; the isppp flag on his own row does.
    EXPECT_EQ(scalar("SELECT qrt_user_limited()"), "f");
    PQclear(exec("UPDATE users SET isppp = true WHERE id_user = $1", {u.c_str()}));
    EXPECT_EQ(scalar("SELECT qrt_user_limited()"), "t");
    EXPECT_EQ(column("SELECT id_contragent FROM qrt_user_permits($1)", {bsn.c_str()}), std::vector<std::string>{ca});
    // The permit and the membership both stay in their tables, so the empty result comes from the
    // disabled group alone.
    PQclear(exec("UPDATE user_group SET disabled = true"));
    EXPECT_EQ(column("SELECT id_contragent FROM qrt_user_permits($1)", {bsn.c_str()}).size(), 0u);
}

TEST_F(AdminTest, UserProvidersNeverDeliverPasswords)
{
    actAs(adm);
    // Without coalesce a NULL password would turn the whole concatenated string into NULL. The
    // administrator has no first name, and his fio carries no trailing space.
    EXPECT_EQ(column("SELECT login || ':' || coalesce(password, '') || ':' || fio FROM \"ADM_GetUsers\"(1, NULL)"),
        (std::vector<std::string>{"adm::Админов", "u::Иванов Иван"}));
    EXPECT_EQ(column("SELECT login FROM \"ADM_GetUsers\"(2, $1)", {g.c_str()}), std::vector<std::string>{"u"});
    EXPECT_EQ(column("SELECT pspnumber || ':' || coalesce(password, '') FROM \"ADM_GetUserInfo\"($1, 1)", {u.c_str()}),
        std::vector<std::string>{"123456:"});
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetUserInfo\"($1, 2)", {u.c_str()}), std::vector<std::string>{"g"});
    // Group "h" has no members, which separates kind 2, the user's own groups, from kind 3, which
    // also lists groups he isn't in.
    PQclear(exec("INSERT INTO user_group (name) VALUES ('h')"));
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetUserInfo\"($1, 3)", {u.c_str()}), (std::vector<std::string>{"g", "h"}));

    // Somebody else's card (passport data) needs right 13 or the flag.
    actAs(u);
    // A user may read his own card without any administrative right.
    EXPECT_EQ(column("SELECT login FROM \"ADM_GetUserInfo\"($1, 1)", {u.c_str()}), std::vector<std::string>{"u"});
    EXPECT_NE(failureOf("SELECT * FROM \"ADM_GetUserInfo\"($1, 1)", {adm.c_str()}), "");
}

TEST_F(AdminTest, MeasureProvidersFilterBaseUnitsAndBusinesses)
{
    const auto other = scalar("INSERT INTO business (name) VALUES ('Другой') RETURNING id_business");
    const auto kg = scalar("INSERT INTO measure (id_business, name, shortname) VALUES ($1, 'Килограмм', 'кг') "
                           "RETURNING id_measure",
        {bsn.c_str()});
    PQclear(exec("INSERT INTO measure (id_business, name, shortname, id_basemeasure, koef) VALUES "
                 "($1, 'Тонна', 'т', $2, 1000)",
        {bsn.c_str(), kg.c_str()}));
    PQclear(exec(
        "INSERT INTO measure (id_business, name, shortname, disabled) VALUES ($1, 'Ящик', 'ящ', true)", {bsn.c_str()}));
    // This unit belongs to the other business and reaches the first one only through
    // measure_business.
    const auto m = scalar("INSERT INTO measure (id_business, name, shortname) VALUES ($1, 'Метр', 'м') "
                          "RETURNING id_measure",
        {other.c_str()});
    PQclear(exec("INSERT INTO measure_business VALUES ($1, $2)", {m.c_str(), bsn.c_str()}));

    // The tonne is left out because it has a base unit, the box because it is disabled.
    EXPECT_EQ(column("SELECT shortname FROM \"Dic_MeasureGetListBase\"($1)", {bsn.c_str()}),
        (std::vector<std::string>{"кг", "м"}));
    // With -1 the base units come back, disabled ones included; with a unit's id, as in the next
    // call, the units derived from it.
    EXPECT_EQ(column("SELECT shortname FROM \"ADM_GetMeasures\"($1, -1)", {bsn.c_str()}),
        (std::vector<std::string>{"кг", "м", "ящ"}));
    EXPECT_EQ(column("SELECT shortname FROM \"ADM_GetMeasures\"($1, $2)", {bsn.c_str(), kg.c_str()}),
        std::vector<std::string>{"т"});
    EXPECT_EQ(column("SELECT shortname FROM \"ADM_GetMeasures\"(-333, -1)").size(), 0u);
    EXPECT_EQ(column("SELECT i.basename || ' ' || i.koef FROM (SELECT id_measure FROM measure WHERE shortname = 'т') t "
                     "CROSS JOIN LATERAL \"ADM_GetMeasureInfo\"(t.id_measure, 1) i"),
        std::vector<std::string>{"Килограмм 1000"});
    // Kind 2 lists the owning business together with the one the unit is shared with.
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetMeasureInfo\"($1, 2)", {m.c_str()}),
        (std::vector<std::string>{"Бизнес", "Другой"}));
}

TEST_F(AdminTest, ReplicatorAndBusinessProviders)
{
    const auto r1 = scalar("INSERT INTO replicator (name, login, password) VALUES ('Р1', 'r1', 'hash') "
                           "RETURNING id_replicator");
    PQclear(exec("INSERT INTO replicator (name) VALUES ('Р2')"));
    PQclear(exec("INSERT INTO replicator_business VALUES ($1, $2)", {r1.c_str(), bsn.c_str()}));
    actAs(adm);
    // Here -1 means no filter by business, so the replicator without a link appears too.
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetReplicators\"(-1)"), (std::vector<std::string>{"Р1", "Р2"}));
    EXPECT_EQ(column("SELECT name FROM \"ADM_GetReplicators\"($1)", {bsn.c_str()}), std::vector<std::string>{"Р1"});
    EXPECT_EQ(
        column("SELECT login || ':' || coalesce(password, '') FROM \"ADM_GetReplicatorInfo\"($1, 1)", {r1.c_str()}),
        std::vector<std::string>{"r1:"});
    EXPECT_EQ(
        column("SELECT name FROM \"ADM_GetReplicatorInfo\"($1, 2)", {r1.c_str()}), std::vector<std::string>{"Бизнес"});

    PQclear(exec("INSERT INTO business (name, disabled) VALUES ('Скрытый', true)"));
    // False leaves out disabled businesses, while NULL applies no filter and returns both.
    EXPECT_EQ(column("SELECT name FROM \"Dic_businessGetList\"(false)"), std::vector<std::string>{"Бизнес"});
    EXPECT_EQ(column("SELECT name FROM \"Dic_businessGetList\"(NULL)").size(), 2u);
    EXPECT_EQ(scalar("SELECT name FROM \"Dict_GetBusinessesProp\"($1)", {bsn.c_str()}), "Бизнес");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"UN_BusinessGetNum\"(-5)"), "0");
}

// The demo file runs twice without duplicates; the administrator's password
// comes from the setting and stays when the setting is empty.
TEST_F(AdminTest, DemoDataLoadsTwiceAndTakesThePasswordFromTheSetting)
{
    // The path is built from this source file's own location, going from db/tests up to db and
    // down into demo, so the source tree must be present when the test runs.
    const auto file = std::filesystem::path(__FILE__).parent_path().parent_path() / "demo" / "010_admin.sql";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    const std::string sql = text.str();
    // Eight table counts are joined into one string, so a single comparison notices a duplicate in
    // any of these tables.
    const char* counts = "SELECT (SELECT count(*) FROM business) || ' ' || (SELECT count(*) FROM currency) || ' ' || "
                         "(SELECT count(*) FROM currency_rate) || ' ' || (SELECT count(*) FROM measure) || ' ' || "
                         "(SELECT count(*) FROM user_group) || ' ' || (SELECT count(*) FROM group_right) || ' ' || "
                         "(SELECT count(*) FROM users) || ' ' || (SELECT count(*) FROM measure_business)";

    // The last argument, false, keeps the setting for the session; with true it would be gone once
    // this statement's transaction ended.
    PQclear(exec("SELECT set_config('qrt.demo_admin_password', 'Первый пароль', false)"));
    // PQexec is used directly because it accepts several statements in one string, which
    // PQexecParams does not. It returns the result of the last statement run, and an error stops
    // the rest, so one status check covers the file.
    const auto runDemo = [&] {
        PGresult* r = PQexec(conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    };
    runDemo();
    const auto first = scalar(counts);
    PQclear(exec("SELECT set_config('qrt.demo_admin_password', '', false)"));
    runDemo();
    EXPECT_EQ(scalar(counts), first);
    // The login is stored as "admin" and asked for as "Admin", so this also shows that case is
    // ignored.
    EXPECT_EQ(scalar("SELECT count(*) FROM \"USR_WhoIAm\"('Admin', 'Первый пароль')"), "1");

    const auto admin = scalar("SELECT id_user FROM users WHERE login = 'admin'");
    actAs(admin);
    EXPECT_EQ(scalar("SELECT \"Rights_GetUserRights\"(-13, -1, NULL)"), "1");
    // The double negation counts the businesses in which no function is denied to the
    // administrator.
    EXPECT_EQ(scalar("SELECT count(*) FROM \"USR_UserGetBsn\"(NULL) b WHERE NOT EXISTS (SELECT 1 FROM func f "
                     "WHERE \"Rights_GetUserRights\"(f.id_func, b.id_business, NULL) = 0)"),
        "3");
    // The inner join drops a business without a currency, so a count of 3 means three businesses
    // are linked to the base rouble.
    EXPECT_EQ(scalar("SELECT count(*) FROM business b JOIN currency c ON c.id_currency = b.id_currency "
                     "WHERE c.base AND c.isocode = 'RUB' AND c.name = 'Российский рубль' AND c.shortname = 'руб.'"),
        "3");
}

} // namespace
