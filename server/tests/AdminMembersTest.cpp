// Administration members through the data module: rights of the session user,
// business lookups, the detail members' odd codes, the failure rules, and
// table maintenance.

#include "MaintenanceMembers.h"
#include "MemberTestBase.h"

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Administrator 201; user 202 holds right 10 in business 101 only.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name, num) VALUES (101, 'Бизнес 1', '001'), (102, 'Бизнес 2', NULL);
INSERT INTO currency (id_currency, id_bsn, name) VALUES (11, NULL, 'Рубль');
INSERT INTO users (id_user, login, password, id_uadm) VALUES
    (201, 'admin', crypt('Пароль-1', gen_salt('bf')), true),
    (202, 'user', crypt('Пароль-2', gen_salt('bf')), false);
INSERT INTO user_group (id_group, name) VALUES (301, 'Менеджеры'), (302, 'Бухгалтерия');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 202), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10);
)sql";

// Runs members by name as a logged-in user over the rows of kFixture. Tests look at the answer, at
// last for the arguments after the call, and at entries for what was logged.
class AdminMembersTest : public MemberTestBase {
protected:
    AdminMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        if (!ready())
            return;
        // Must precede the calls: dispatch finds own-code handlers by name and refuses a member
        // that has none.
        registerMaintenanceMembers();
    }
};

// Sent in an output argument to tell apart an output that was filled, one that was emptied and one
// that was left alone.
const QVariant kKept = QVariant(QStringLiteral("как было"));

// The user id sent as the third argument differs from the session user in the calls before the
// database function is replaced, so an answer that followed the argument would show.
TEST_F(AdminMembersTest, RightsAnswerForTheSessionUserOnly)
{
    login("admin", "Пароль-1");
    // User 202 has no right -13, so the 1 can come only from the session's administrator.
    EXPECT_EQ(call("Rights_GetUserRights", {-13, -1, 202}).toInt(), 1);

    login("user", "Пароль-2");
    EXPECT_EQ(call("Rights_GetUserRights", {10, 101, 201}).toInt(), 1);
    // Group 301 gives right 10 in business 101 alone; the same question about 102 answers 0.
    EXPECT_EQ(call("Rights_GetUserRights", {10, 102, 201}).toInt(), 0);
    EXPECT_EQ(call("Rights_GetUserRights", {-13, -1, 201}).toInt(), 0); // the administrator is named, not logged in
    EXPECT_EQ(call("Rights_GetFuncName", {10}).toString(), "Справочники");
    // An unknown function code answers an empty string and, as the next check shows, logs nothing.
    EXPECT_EQ(call("Rights_GetFuncName", {12345}), QVariant(QString()));
    EXPECT_TRUE(entries.empty());

    // The same name and argument types make this replace the real function, so the next call meets
    // a database error.
    PQclear(exec("CREATE OR REPLACE FUNCTION \"Rights_GetUserRights\"(p_id_func integer DEFAULT NULL, "
                 "p_id_business integer DEFAULT NULL, p_id_user integer DEFAULT NULL) RETURNS integer "
                 "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Сбой базы'; END $$"));
    // For this session right 10 in 101 answered 1 above. The 0 now comes from the failure, and the
    // log entry is what tells it from a plain refusal.
    EXPECT_EQ(call("Rights_GetUserRights", {10, 101, 202}).toInt(), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Rights_GetUserRights Сбой базы");
}

TEST_F(AdminMembersTest, BusinessNameAndNumber)
{
    login("user", "Пароль-2");
    EXPECT_EQ(call("BsnByID", {101, kKept}).toInt(), 1);
    EXPECT_EQ(last[1].toString(), "Бизнес 1");
    // No business 999 exists: the return code reports that, while the second argument shows how
    // the member treats its output.
    EXPECT_EQ(call("BsnByID", {999, kKept}).toInt(), -1);
    EXPECT_EQ(last[1], QVariant(QString())); // emptied before the call
    EXPECT_EQ(call("BsnNumByID", {101, kKept}).toInt(), 1);
    EXPECT_EQ(last[1].toString(), "001");
    EXPECT_EQ(call("BsnNumByID", {999, kKept}).toInt(), -1);
    // Unlike BsnByID, this member does not empty its output first, so the caller's value survives
    // a miss.
    EXPECT_EQ(last[1], kKept);
}

// After an add each detail member answers the new id; otherwise its own code.
TEST_F(AdminMembersTest, DetailMembersAnswerTheirOwnCodes)
{
    login("admin", "Пароль-1");
    const QVariant n = nullValue();
    // The first argument picks the action: 0 adds, with -1 as the id, 1 changes and 2 deletes. The
    // id answered by the add feeds the later calls.
    const int group = call("SetGroupDetail", {0, -1, "Склад", false}).toInt();
    EXPECT_EQ(
        scalar("SELECT name FROM user_group WHERE id_group = $1", {QByteArray::number(group).constData()}), "Склад");
    EXPECT_EQ(call("SetGroupDetail", {1, group, "Склад 2", false}).toInt(), 10);
    // A delete needs the action and the id; the remaining positions are sent as nulls.
    EXPECT_EQ(call("SetGroupDetail", {2, group, n, n}).toInt(), 10);
    EXPECT_EQ(
        scalar("SELECT count(*) FROM user_group WHERE id_group = $1", {QByteArray::number(group).constData()}), "0");

    const int bsn = call("SetBusinessDetail", {0, -1, "Новый", "НВ", 11, "004", false}).toInt();
    EXPECT_EQ(scalar("SELECT id_business FROM business WHERE name = 'Новый'"), std::to_string(bsn));
    EXPECT_EQ(call("SetBusinessDetail", {1, bsn, "Новый 2", "НВ", 11, "004", false}).toInt(), 1);
    EXPECT_EQ(call("SetBusinessDetail", {2, bsn, n, n, n, n, n}).toInt(), 1);

    const int unit = call("SetMeasureDetail", {0, -1, "Ящик", "ящ", n, 101, 1.0, false, "812"}).toInt();
    // The row just added has the highest id, so the maximum must equal the answer.
    EXPECT_EQ(scalar("SELECT max(id_measure) FROM measure"), std::to_string(unit));
    EXPECT_EQ(call("SetMeasureDetail", {1, unit, "Ящик", "ящ", n, 101, 1.0, true, "812"}).toInt(), 1);

    const int repl = call("SetReplicatorDetail", {0, -1, "Филиал", "ФЛ", "repl", "секрет", 30, false}).toInt();
    EXPECT_EQ(scalar("SELECT max(id_replicator) FROM replicator"), std::to_string(repl));
    EXPECT_EQ(call("SetReplicatorDetail", {1, repl, "Филиал", "ФЛ", "repl", n, 30, false}).toInt(), 1);

    // Arguments go by position, 20 in all: 0 is the action, 1 the id, 5 the login and 6 the
    // password. The list is reused below for the change.
    QVariantList user{0, -1, "Петр", "Петрович", "Петров", "petrov", "Пароль-3", n, n, n, n, n, n, n, n, n, false,
        false, false, false};
    const int id = call("SetUserDetail_2", user).toInt();
    EXPECT_EQ(scalar("SELECT id_user FROM users WHERE login = 'petrov'"), std::to_string(id));
    user[0] = 1;
    user[1] = id;
    // The change is sent with an empty password and still answers this member's success code, 0.
    user[6] = QString();
    EXPECT_EQ(call("SetUserDetail_2", user).toInt(), 0);
    EXPECT_TRUE(entries.empty());
}

// Each member follows its own failure rule: log and -1, log and raise, or raise
// without a log entry.
TEST_F(AdminMembersTest, FailureRules)
{
    login("admin", "Пароль-1");
    const QVariant n = nullValue();

    // The fixture has this name with a capital letter, so the uniqueness check ignores case.
    EXPECT_EQ(call("SetGroupDetail", {0, -1, "менеджеры", false}).toInt(), -1); // name taken
    ASSERT_EQ(entries.size(), 1u);
    // The entry starts with the database procedure's name, not with the member that was called.
    EXPECT_EQ(entries[0].text, "ADM_SetGroupInfo Группа \"менеджеры\" уже существует");

    // Entries pile up over calls; clearing them makes the next count cover one failure.
    entries.clear();
    EXPECT_EQ(errorOf("SetMeasureDetail", {0, -1, "", "", n, 101, 1.0, false, n}),
        "Не указано наименование единицы измерения");
    EXPECT_EQ(entries.size(), 1u);

    entries.clear();
    // Login "USER" collides with the fixture's "user", again without regard to case.
    QVariantList user{0, -1, "Иван", n, "Иванов", "USER", "x", n, n, n, n, n, n, n, n, n, false, false, false, false};
    EXPECT_EQ(errorOf("SetUserDetail_2", user), "Пользователь с логином \"USER\" уже существует");
    EXPECT_TRUE(entries.empty());

    // The id list goes as sent; "," clears the groups; a refusal is raised.
    EXPECT_TRUE(isEmpty(call("SetUserGroups", {202, ","})));
    // User 202 started in two groups, so 0 shows that both memberships were removed.
    EXPECT_EQ(scalar("SELECT count(*) FROM user_group_member WHERE id_user = 202"), "0");
    EXPECT_EQ(errorOf("SetUserGroups", {202, "1;DELETE"}), "Неверный список кодов: 1;DELETE");
    // The accepted "," call logged nothing; the one entry belongs to the refused list.
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(AdminMembersTest, ErasingAndBlockingABusinessNeedTheRight)
{
    // This user's right 10 in business 101 is not the one that erasing asks for.
    login("user", "Пароль-2");
    EXPECT_EQ(errorOf("Bsn_DellAll", {101}),
        "У вас нет прав на операцию \"Стирание бизнеса, администрирование\" в "
        "бизнесе \"Бизнес 1\"");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].text.startsWith("Bsn_DellAll У вас нет прав"));
    entries.clear();
    // The same missing right follows another failure rule here: an entry and -1 instead of an
    // error.
    EXPECT_EQ(call("Bsn_BlockBusiness", {101, true}).toInt(), -1);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(call("SetBusinessDetail", {1, 102, "Захват", nullValue(), 11, "9", false}).toInt(), -1);
    // The code alone would not prove that nothing was written, so the stored name is checked as
    // well.
    EXPECT_EQ(scalar("SELECT name FROM business WHERE id_business = 102"), "Бизнес 2");

    login("admin", "Пароль-1");
    EXPECT_EQ(call("Bsn_BlockBusiness", {101, true}).toInt(), 1);
    EXPECT_EQ(call("Bsn_DellAll", {102}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM business WHERE id_business = 102"), "0");
}

TEST_F(AdminMembersTest, TableMaintenance)
{
    login("admin", "Пароль-1");
    const QVariant d = call("SHOWCONTIG", {"Acc_Acc"});
    EXPECT_EQ(d.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(d.toDouble(), 100.0);
    EXPECT_EQ(call("DBREINDEX", {"Acc_Acc"}).toInt(), 1);
    EXPECT_TRUE(entries.empty());

    // A name outside the list: SHOWCONTIG raises unlogged, DBREINDEX logs and answers -1.
    EXPECT_EQ(errorOf("SHOWCONTIG", {"acc\"; DROP TABLE acc; --"}), "Таблица \"acc\"; DROP TABLE acc; --\" не найдена");
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(call("DBREINDEX", {"pg_authid"}).toInt(), -1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "qrt_table_reindex Таблица \"pg_authid\" не найдена");

    // Never inside a client transaction.
    entries.clear();
    // Opens the client transaction that DBREINDEX must refuse to run in; the same call answered 1
    // outside one.
    call("BeginTruns");
    EXPECT_EQ(call("DBREINDEX", {"Acc_Acc"}).toInt(), -1);
    ASSERT_EQ(entries.size(), 1u);
    // Compared by its end, since the entry puts a name before the message.
    EXPECT_TRUE(entries[0].text.endsWith(QString::fromUtf8(kReindexInTransactionText)));
    call("RollbackTrans");
    // to_regclass gives null for a missing table, so "t" shows that the SQL inside the name sent
    // above did not drop acc.
    EXPECT_EQ(scalar("SELECT to_regclass('acc') IS NOT NULL"), "t");

    // Without the administration right the two members differ as they do for a bad name:
    // SHOWCONTIG raises, DBREINDEX answers -1.
    login("user", "Пароль-2");
    EXPECT_EQ(errorOf("SHOWCONTIG", {"Acc_Acc"}), "У вас нет прав на операцию \"Администрирование\"");
    EXPECT_EQ(call("DBREINDEX", {"Acc_Acc"}).toInt(), -1);
}

} // namespace
