// The data module: login, properties, settings members and client transactions.

#include "QrtValue.h"
#include "TestDatabase.h"
#include "uRDM.h"

#include <QTemporaryDir>

#include <ostream>

// These tests drive TQort objects directly, without a server or transport, against a PostgreSQL
// test database. The fixture creates an active and a disabled user, a table whose primary key
// makes a repeated insert fail on demand, and a logger whose entries are collected. A test adjusts
// the settings first and then constructs its modules; on each module the catalog is chosen before
// DoLogin, and calls and transactions follow the login. Results are checked both through the
// module and through the fixture's own connection, which sees only committed rows.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;

namespace {

class RdmTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!db)
            return;
        PQclear(exec("INSERT INTO users (login, password, lastname, firstname, middlename, isppp) VALUES "
                     "('ivanov', crypt('Секрет-1', gen_salt('bf')), 'Иванов', 'Иван', 'Иванович', true), "
                     "('petrov', crypt('Секрет-2', gen_salt('bf')), 'Петров', 'Петр', 'Петрович', false)"));
        PQclear(exec("UPDATE users SET disabled = true WHERE login = 'petrov'"));
        PQclear(exec("CREATE TABLE t_log (v integer PRIMARY KEY)"));
        PQclear(exec("CREATE FUNCTION t_add(p_v integer) RETURNS integer LANGUAGE sql AS "
                     "$$ INSERT INTO t_log VALUES (p_v) RETURNING v $$"));
        // Reads the user from the database session, so it shows that the login reached the
        // database and not just the module.
        PQclear(exec("CREATE FUNCTION t_me() RETURNS integer LANGUAGE sql AS $$ SELECT qrt_session_user() $$"));
        ivanovId = scalar("SELECT id_user FROM users WHERE login = 'ivanov'");

        settings.configDir = dir.path();
        const QString server = cluster.host + u',' + cluster.port;
        settings.install.dbServer = server;
        settings.install.catalog = db->name();
        settings.install.login = cluster.user;
        settings.install.password = QStringLiteral("db-password"); // the socket trusts; never logged
        // The integrated settings lead to the same database, so a login works by either route and
        // a test can break one to see which is used.
        settings.install.integratedServer = server;
        settings.install.integratedCatalog = db->name();
        settings.install.integratedUser = cluster.user;
        old = logger.setSink([this](const LogEntry& e) { entries.push_back(e); });
    }

    std::string count() { return scalar("SELECT count(*) FROM t_log"); }

    // Inserts v through the module's own call path. "@v" reaches the function's p_v, and a failed
    // insert comes back as -1 instead of an exception.
    QVariant add(TQort& q, int v)
    {
        CallSpec c;
        c.procedure = "t_add";
        c.params = {{"@v", QVariant(v)}};
        c.result = CallResult::ReturnValue;
        QVariantList args;
        return q.call().run(c, args);
    }

    QTemporaryDir dir;
    ServerSettings settings;
    // Counts the modules alive: a TQort given this host is added when constructed and leaves when
    // destroyed.
    LiveModules host;
    TEventLogger logger{"test"};
    TEventLogger::Sink old;
    std::vector<LogEntry> entries;
    std::string ivanovId;
};

TEST_F(RdmTest, LoginSucceedsAndTheDatabaseKnowsTheUser)
{
    TQort q(settings, &host, logger);
    EXPECT_EQ(host.count(), 1);
    EXPECT_TRUE(isNull(q.id_User()));
    EXPECT_EQ(q.FIO().toString(), "");

    EXPECT_EQ(q.DoLogin(QVariant("IVANOV"), QVariant("Секрет-1")), 1); // letter case decided by the database
    EXPECT_EQ(q.id_User().toString().toStdString(), ivanovId);
    EXPECT_EQ(q.FIO().toString(), "Иванов Иван Иванович");
    EXPECT_TRUE(q.isPPP());
    QVariantList args;
    CallSpec me;
    me.procedure = "t_me";
    me.result = CallResult::ReturnValue;
    EXPECT_EQ(q.call().run(me, args).toString().toStdString(), ivanovId);
    EXPECT_TRUE(entries.empty());

    // A second login that fails clears the user and closes the connection.
    EXPECT_NE(q.DoLogin(QVariant("ivanov"), QVariant("wrong")), 1);
    EXPECT_TRUE(isNull(q.id_User()));
    EXPECT_EQ(q.FIO().toString(), "");
    EXPECT_FALSE(q.session().isConnected());
    // A refused login is logged, without the password.
    ASSERT_EQ(entries.size(), 1u);
    // The address at the end is empty because this module was constructed without a client
    // connection.
    EXPECT_EQ(entries[0].text, "Отказано во входе: неверный логин или пароль, логин \"ivanov\", адрес ");
    EXPECT_EQ(entries[0].category, 1);
    entries.clear();
    // The same missing login shows in two ways: a call run through call() answers -1, while isPPP
    // and BeginTruns throw.
    EXPECT_EQ(add(q, 1).toInt(), -1); // refused, follows the member's rule
    EXPECT_THROW(q.isPPP(), RpcError);
    EXPECT_THROW(q.BeginTruns(), RpcError);
    EXPECT_EQ(count(), "0");
}

TEST_F(RdmTest, DisabledUserAndConnectionFailureAreLoggedWithoutPassword)
{
    TQort q(settings, &host, logger);
    try {
        // The password is right, so only the disabled flag can cause the refusal. It is raised,
        // whereas a wrong password gives a result other than 1.
        q.DoLogin(QVariant("petrov"), QVariant("Секрет-2"));
        FAIL();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.message(), "Ошибка при подключени к базе " + db->name() + " Запрещен вход пользователю petrov");
    }
    ASSERT_EQ(entries.size(), 1u);
    // The log text also names the database role; the text sent to the caller above leaves it out.
    EXPECT_EQ(entries[0].text,
        "Ошибка при подключени к базе " + cluster.user + " " + db->name() + " Запрещен вход пользователю petrov");
    EXPECT_EQ(entries[0].category, 1);
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_TRUE(isNull(q.id_User()));

    // A catalog that does not exist: libpq's text, still no password.
    settings.allowedCatalogs = {db->name(), "qrt_no_such_db"};
    TQort q2(settings, &host, logger);
    q2.LC_SetBaseName(QVariant("qrt_no_such_db"));
    EXPECT_THROW(q2.DoLogin(QVariant("ivanov"), QVariant("Секрет-1")), RpcError);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[1].text.startsWith("Ошибка при подключени к базе " + cluster.user + " qrt_no_such_db "));
    for (const auto& e : entries) {
        EXPECT_FALSE(e.text.contains("Секрет"));
        EXPECT_FALSE(e.text.contains("db-password"));
    }
}

TEST_F(RdmTest, SettingsMembersFollowTheServerSettings)
{
    TQort q(settings, &host, logger);
    // Changing the database server is off by default: accepted and ignored.
    q.SetBaseName(QVariant("evil.example,5432"), QVariant("postgres"), QVariant("x"));
    EXPECT_EQ(q.connection().server, settings.install.dbServer);
    EXPECT_EQ(q.connection().login, settings.install.login);
    // Only allowed catalogs.
    try {
        q.LC_SetBaseName(QVariant("postgres"));
        FAIL();
    } catch (const RpcError& e) {
        EXPECT_TRUE(e.message().contains("postgres"));
    }
    q.LC_SetBaseName(QVariant(db->name()));
    EXPECT_EQ(q.DoLogin(QVariant("ivanov"), QVariant("Секрет-1")), 1);

    settings.allowClientServerChange = true;
    TQort q2(settings, &host, logger);
    // This module never logs in, so the host need not exist; only the stored connection values are
    // checked.
    q2.SetBaseName(QVariant("otherhost,6000"), QVariant("role"), QVariant("pw"));
    EXPECT_EQ(q2.connection().server, "otherhost,6000");
    EXPECT_EQ(q2.connection().login, "role");
    EXPECT_EQ(q2.connection().password, "pw");
}

TEST_F(RdmTest, EmptyPasswordUsesTheIntegratedLogin)
{
    // The ordinary server is made unreachable and the ordinary catalog is not the test database,
    // so the login can succeed only through the integrated settings.
    settings.install.password.clear();
    settings.install.dbServer = "127.0.0.1,1"; // unreachable: not used
    settings.install.catalog = "JMV_MBase";
    TQort q(settings, &host, logger);
    EXPECT_EQ(q.DoLogin(QVariant("ivanov"), QVariant("Секрет-1")), 1);
}

TEST_F(RdmTest, TwoModulesHaveIndependentSettingsAndTransactions)
{
    settings.allowedCatalogs = {db->name(), "other"};
    TQort a(settings, &host, logger);
    TQort b(settings, &host, logger);
    EXPECT_EQ(host.count(), 2);
    // Module b switches away and back while a keeps its catalog, although both were built from the
    // same settings object.
    b.LC_SetBaseName(QVariant("other"));
    EXPECT_EQ(a.connection().catalog, db->name());
    b.LC_SetBaseName(QVariant(db->name()));
    ASSERT_EQ(a.DoLogin(QVariant("ivanov"), QVariant("Секрет-1")), 1);
    ASSERT_EQ(b.DoLogin(QVariant("ivanov"), QVariant("Секрет-1")), 1);

    a.BeginTruns();
    EXPECT_EQ(add(a, 1).toInt(), 1);
    // A repeated 1 breaks the primary key. PostgreSQL would normally refuse everything after an
    // error until rollback, so the 3 added below shows that a failed call is undone on its own.
    EXPECT_EQ(add(a, 1).toInt(), -1); // fails inside the transaction ...
    EXPECT_EQ(add(b, 2).toInt(), 2); // b is outside a's transaction
    EXPECT_THROW(b.CommitTrans(), RpcError);
    EXPECT_EQ(add(a, 3).toInt(), 3); // ... without dooming it
    a.CommitTrans();
    // The rows are 1 and 3 from a, and 2 from b, which was stored outside the transaction.
    EXPECT_EQ(count(), "3");

    a.BeginTruns();
    EXPECT_EQ(add(a, 4).toInt(), 4);
    a.RollbackTrans();
    EXPECT_EQ(count(), "3");

    // A module destroyed inside a transaction commits nothing.
    {
        // The inner scope destroys c while its transaction is open. Row 5 must vanish with it, and
        // the host's count goes from 3 back to 2.
        TQort c(settings, &host, logger);
        ASSERT_EQ(c.DoLogin(QVariant("ivanov"), QVariant("Секрет-1")), 1);
        c.BeginTruns();
        EXPECT_EQ(add(c, 5).toInt(), 5);
        EXPECT_EQ(host.count(), 3);
    }
    EXPECT_EQ(host.count(), 2);
    EXPECT_EQ(count(), "3");
}

} // namespace
