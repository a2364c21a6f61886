// svc_Qort.Qort through the transport: a client connection, the login
// members, a member interpreted from the table, refusals before login.

#include "BindingCall.h"
#include "FrameCodec.h"
#include "QortAssembly.h"
#include "QortServerThread.h"
#include "RpcConnection.h"
#include "RpcMessage.h"
#include "RpcServer.h"
#include "TestDatabase.h"

#include "LoginThrottle.h"

#include <QMutex>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <limits>
#include <optional>
#include <thread>

#include <ostream>

// These tests run the Qort class behind a listening server and call it by member name over TCP, so
// framing, dispatch, login state and the transport of errors are exercised together. The base
// fixture fills a database and the server settings. The edge fixture adds a running server, a
// captured event log and one connected client, and takes them down in reverse order. A test then
// checks either the result of a call or the RpcError that came back. The event logger and the
// login throttle are global, so what one test leaves there reaches the next in the same process.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;
using qrt::test::QortServerThread;

namespace {

// Prepares the database and the settings but starts no server, so each test constructs its own
// from finished settings.
class QortServerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Without a database the statements below have nothing to run on and db->name() would
        // dereference an empty pointer.
        if (!db)
            return;
        // The password is stored as a bcrypt hash, so DoLogin has to verify against it rather than
        // compare text. The three name parts give the FIO the tests expect, in the order last,
        // first, middle.
        PQclear(exec("INSERT INTO users (login, password, lastname, firstname, middlename, id_uadm) VALUES "
                     "('admin', crypt('Пароль', gen_salt('bf')), 'Админов', 'Адам', 'Ильич', true)"));
        settings.configDir = dir.path();
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.appUser; // the servers' least-privilege role
        // Must not be empty: an empty password makes the module use its integrated login settings,
        // which this fixture does not fill.
        settings.install.password = "x";
        settings.listenHost = "127.0.0.1";
        // Port 0 lets the operating system pick a free port, so the real one has to be read from
        // server.port().
        settings.listenPort = 0;
    }

    // Turns a refusal into its text for one-line comparisons. A call that succeeds yields "<no
    // error>", so an expected refusal that does not happen shows up as a readable mismatch.
    QString errorOf(RpcConnection& c, const QString& member, const QVariantList& args = {})
    {
        try {
            c.call(member, args);
        } catch (const RpcError& e) {
            return e.message();
        }
        return "<no error>";
    }

    QTemporaryDir dir;
    ServerSettings settings;
};

TEST_F(QortServerTest, LoginAndMembersOverTheTransport)
{
    QortServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});

    // Before a login: the login members answer, everything else is refused.
    EXPECT_TRUE(isNull(c.call("id_User").result));
    // This member answers with a value where the two below raise, so the missing login shows only
    // as 0.
    EXPECT_EQ(c.call("Rights_GetUserRights", {-13, -1, 1}).result.toInt(), 0); // its failure value
    EXPECT_EQ(errorOf(c, "BeginTruns"), "Вход в систему не выполнен");
    EXPECT_EQ(errorOf(c, "isPPP"), "Вход в систему не выполнен");
    EXPECT_TRUE(errorOf(c, "NoSuchMember").contains("NoSuchMember"));

    EXPECT_NE(c.call("DoLogin", {"admin", "неверный"}).result.toInt(), 1);
    c.call("LC_SetBaseName", {db->name()});
    // If this were obeyed, the login below would go to a server named "elsewhere"; its success
    // shows that the call changed nothing.
    c.call("SetBaseName", {"elsewhere", "sa", ""}); // ignored by default
    EXPECT_EQ(c.call("DoLogin", {"ADMIN", "Пароль"}).result.toInt(), 1);
    EXPECT_EQ(c.call("FIO").result.toString(), "Админов Адам Ильич");
    EXPECT_FALSE(c.call("isPPP").result.toBool());
    // The acting user is the login's, whatever the client sends.
    EXPECT_EQ(c.call("Rights_GetUserRights", {-13, -1, 12345}).result.toInt(), 1);
    // Both refusals leave the connection usable. The second one also leaves the open transaction
    // alone, since the rollback at the end has to succeed or its RpcError would fail the test.
    EXPECT_EQ(errorOf(c, "CommitTrans"), "Нет активной транзакции");
    c.call("BeginTruns");
    EXPECT_EQ(errorOf(c, "BeginTruns"), "Транзакция уже начата");
    c.call("RollbackTrans");
}

// 200 connections from one address that name the class and never log in,
// with the default limits: a fresh login still succeeds once they have had
// their grace, and then twenty users behind that address logging in at once
// all get in.
TEST_F(QortServerTest, ConnectionsThatNeverLogInDoNotLockUsersOut)
{
    QortServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // A QTcpSocket closes its connection when destroyed, so the vector keeps all 200 open until
    // the test ends.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 200; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(held.back()->waitForConnected(5000)) << i;
        held.back()->write(encodeFrame(rpc::encodeHello("svc_Qort.Qort")));
        // No event loop runs in this loop, so write() alone could leave the frame in Qt's buffer
        // and the server would not see the class name.
        held.back()->flush();
    }
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    EXPECT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);
    EXPECT_EQ(c.call("FIO").result.toString(), "Админов Адам Ильич");

    // Sized before the threads start: each thread writes to its own element by reference, and a
    // reallocation would leave those references dangling.
    std::vector<QString> users(20);
    std::vector<std::thread> logins;
    for (QString& fio : users)
        logins.emplace_back([&server, &fio] {
            // An exception that leaves a thread function ends the process, so a failure is stored
            // in place of the name and reported by the comparison after the joins.
            try {
                RpcConnection u;
                u.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
                u.call("DoLogin", {"admin", "Пароль"});
                fio = u.call("FIO").result.toString();
            } catch (const RpcError& e) {
                fio = e.message();
            }
        });
    // The names may be read only after the joins, which also keep users and server alive for as
    // long as the threads refer to them.
    for (std::thread& t : logins)
        t.join();
    for (const QString& fio : users)
        EXPECT_EQ(fio, "Админов Адам Ильич");
}

// Works on the declaration and binding tables alone. buildCallSpec only describes the call, so the
// session is never connected.
TEST(MemberTable, PairChoosesTheAddOrChangeFunctionByTheKey)
{
    const MemberDecl* decl = findMember(std::string_view("Doc_Pay_InEdit"));
    const MemberBinding* b = findBinding("Doc_Pay_InEdit");
    ASSERT_TRUE(decl && b);
    PgSession session;
    TEventLogger logger("test");
    MemberCall call(
        session, [] { return QVariant(3); }, [] { return true; }, logger);
    // Returns null when the call does not pass the parameter at all, which is different from
    // passing it with a Null value. The pointer refers into the given specification.
    auto paramOf = [](const CallSpec& c, const char* name) -> const CallParam* {
        for (const auto& p : c.params)
            if (p.param.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return &p;
        return nullptr;
    };
    // One value for each declared argument, in declaration order: 7 for an Int32, an empty
    // QVariant otherwise. The positions have to match decl->args because buildCallSpec receives no
    // names.
    QVariantList args;
    for (const ArgDecl& a : decl->args)
        args << (a.type == ArgType::Int32 ? QVariant(7) : QVariant());
    // The first argument is the key: -1 selects Doc_Pay_InAdd here, and 5 selects Doc_Pay_InEdit
    // further down.
    args[0] = -1;
    args[decl->argIndex("id_Doc_Org")] = 0;
    const CallSpec add = buildCallSpec(*decl, *b, args, call);
    EXPECT_EQ(add.procedure, "Doc_Pay_InAdd");
    EXPECT_EQ(add.result, CallResult::ReturnValue);
    EXPECT_EQ(paramOf(add, "@id_Pay_In"), nullptr); // the key goes only to the change function
    ASSERT_NE(paramOf(add, "@id_Doc_Org"), nullptr);
    EXPECT_TRUE(isNull(paramOf(add, "@id_Doc_Org")->value)); // 0 or less is Null
    EXPECT_EQ(add.failure, FailureRule::LogRaise);

    // Only the key differs from the first call, so the other function, the other result rule and
    // the added @id_Pay_In all follow from it.
    args[0] = 5;
    const CallSpec change = buildCallSpec(*decl, *b, args, call);
    EXPECT_EQ(change.procedure, "Doc_Pay_InEdit");
    EXPECT_EQ(change.result, CallResult::One);
    ASSERT_NE(paramOf(change, "@id_Pay_In"), nullptr);
    EXPECT_EQ(paramOf(change, "@id_Pay_In")->value.toInt(), 5);
}

// The server's event log captured for a test.
class CapturedLog {
public:
    // Replaces the logger's sink and remembers the old one. The sink holds a pointer to this
    // object, so the object has to stay in place until its destructor restores the old sink.
    CapturedLog()
    {
        m_old = eventLogger().setSink([this](const LogEntry& e) {
            QMutexLocker lock(&m_mutex);
            m_entries << e.text;
        });
    }
    ~CapturedLog() { eventLogger().setSink(m_old); }
    // Returns a copy taken under the lock, so a test can go through it while the server adds
    // further entries.
    QStringList texts()
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
    TEventLogger::Sink m_old;
};

// Counterparties 8 and 9 in a business of the administrator's group; the
// server, a connection to it and the captured event log.
class QortEdgeTest : public QortServerTest {
protected:
    void SetUp() override
    {
        QortServerTest::SetUp();
        if (!db)
            return;
        // The administrator is linked to the counterparties step by step: member of group 301,
        // which holds right 10 in business 101, which owns 8 and 9.
        PQclear(exec("INSERT INTO business (id_business, name) VALUES (101, 'Бизнес')"));
        PQclear(exec("INSERT INTO user_group (id_group, name) VALUES (301, 'Все')"));
        PQclear(exec("INSERT INTO user_group_member SELECT 301, id_user FROM users WHERE login = 'admin'"));
        PQclear(exec("INSERT INTO group_right VALUES (301, 101, 10)"));
        PQclear(exec("INSERT INTO contragent (id_contragent, id_business, name) VALUES (8, 101, 'Восьмой'), "
                     "(9, 101, 'Девятый')"));
        server.emplace(settings);
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        // Captured once the server is up, so entries written during the start are not in texts().
        log.emplace();
        c.connect({"127.0.0.1", server->port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    }
    void TearDown() override
    {
        // The client goes first and the server last, before the base cleans up. Resetting an empty
        // optional does nothing, so this also works when SetUp returned early.
        c.close();
        log.reset();
        server.reset();
        QortServerTest::TearDown();
    }

    // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void loginAdmin() { ASSERT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1); }

    // Keeps the whole error where errorOf keeps the text, so a test can tell a server error from a
    // lost connection.
    RpcError failure(const QString& member, const QVariantList& args = {})
    {
        try {
            c.call(member, args);
        } catch (const RpcError& e) {
            return e;
        }
        return RpcError(RpcError::Kind::Server, "<no error>");
    }

    std::optional<QortServerThread> server;
    std::optional<CapturedLog> log;
    RpcConnection c;
};

TEST_F(QortEdgeTest, TextsWithNulAreRefusedNeverCut)
{
    const QString nul(QChar(0));
    // The NUL stands once in the login and once in the password. In both cases the part before it
    // is valid, so a text cut at the NUL would log in as admin.
    for (const auto& [login, password] :
        {std::pair{"admin" + nul + "zzz", QString("Пароль")}, std::pair{QString("admin"), "Пароль" + nul + "zzz"}}) {
        const RpcError e = failure("DoLogin", {login, password});
        EXPECT_EQ(e.kind(), RpcError::Kind::Server);
        EXPECT_TRUE(e.message().contains("символ с кодом 0")) << e.message().toStdString();
        EXPECT_TRUE(isNull(c.call("id_User").result));
    }
    EXPECT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);
    // Reading "8" and dropping the rest would find counterparty 8 and return its name; this member
    // answers a bad argument with an empty name.
    EXPECT_EQ(c.call("GetCAName", {QVariant(QString("8") + nul)}).result.toString(), "");
    for (const QString& text : log->texts())
        EXPECT_FALSE(text.contains("Пароль")) << text.toStdString();
}

TEST_F(QortEdgeTest, RefusedLoginsAreLoggedAndSlowedWithoutThePassword)
{
    for (int i = 0; i < LoginThrottle::kFreeFailures + 1; ++i)
        EXPECT_EQ(c.call("DoLogin", {"admin", "Угадываю"}).result.toInt(), 0);
    EXPECT_EQ(c.call("DoLogin", {"nobody", "Угадываю"}).result.toInt(), 0); // the address counts too
    // The right password is delayed but not refused, even with the failures already counted.
    EXPECT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);
    const QStringList texts = log->texts();
    // All failures are counted here: kFreeFailures + 1 for admin and one for nobody. The next
    // check leaves out nobody and so expects one less.
    EXPECT_EQ(texts.filter("Отказано во входе").size(), LoginThrottle::kFreeFailures + 2);
    EXPECT_EQ(texts.filter("логин \"admin\", адрес 127.0.0.1").size(), LoginThrottle::kFreeFailures + 1);
    // The count of the address sets both delays. It stands at kFreeFailures + 1 when nobody tries,
    // which costs 250 ms, and at kFreeFailures + 2 when admin returns, which costs 500 ms.
    EXPECT_EQ(texts.filter("Вход с логином \"nobody\" с адреса 127.0.0.1 задержан на 250 мс").size(), 1);
    EXPECT_EQ(texts.filter("Вход с логином \"admin\" с адреса 127.0.0.1 задержан на 500 мс").size(), 1);
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains("Угадываю") || text.contains("Пароль")) << text.toStdString();
    // A success clears the counts.
    EXPECT_EQ(LoginThrottle::global().delayFor("admin", "127.0.0.1").count(), 0);
}

TEST_F(QortEdgeTest, ArgumentsOfTheWrongKindFailTheCallAndAreLogged)
{
    ASSERT_NO_FATAL_FAILURE(loginAdmin());
    for (const QVariant& same : {QVariant(8), QVariant("8"), QVariant(8.0)})
        EXPECT_EQ(c.call("GetCAName", {same}).result.toString(), "Восьмой") << debugText(same).toStdString();
    // A fraction, a text without a number, raw bytes, a value beyond 32 bits and NaN. 2^40 matters
    // because its low 32 bits are zero, so plain narrowing would turn it into 0 unnoticed.
    for (const QVariant& bad : {QVariant(8.5), QVariant("abc"), QVariant(QByteArray("\x08", 1)),
             QVariant(qint64(1) << 40), QVariant(std::numeric_limits<double>::quiet_NaN())}) {
        EXPECT_EQ(c.call("GetCAName", {bad}).result.toString(), "") << debugText(bad).toStdString();
        // The log line names the database function, GetName_CA, and not the member GetCAName that
        // the client called.
        EXPECT_TRUE(log->texts().last().startsWith("GetName_CA Неверное значение параметра @id_contragent"))
            << log->texts().last().toStdString();
    }
}

TEST_F(QortEdgeTest, SystemErrorsReachTheClientPlainAndTheLogInFull)
{
    ASSERT_NO_FATAL_FAILURE(loginAdmin());
    // A message the function raises on purpose stays as it is.
    EXPECT_EQ(
        failure("SetUserGroups", {999999, nullValue()}).message(), "Не передан список кодов (пустой список - \",\")");
    // With the function gone, PostgreSQL itself reports the error and names the function. That
    // name may reach the log but not the client.
    PQclear(exec("DROP FUNCTION \"ADM_SetUserGroups\""));
    const RpcError e = failure("SetUserGroups", {999999, ","});
    EXPECT_EQ(e.kind(), RpcError::Kind::Server);
    EXPECT_FALSE(e.message().contains("ADM_SetUserGroups")) << e.message().toStdString();
    EXPECT_TRUE(log->texts().last().contains("ADM_SetUserGroups"));
}

TEST_F(QortEdgeTest, LostDatabaseConnectionIsReportedAndReopened)
{
    ASSERT_NO_FATAL_FAILURE(loginAdmin());
    // Limited to this database and to the server's application name, so the connection that runs
    // the statement is not terminated with the others.
    const std::string kill = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '"
        + db->name().toStdString() + "' AND application_name = 'Qort*4.0'";
    PQclear(exec(kill.c_str()));
    // The call that meets the dead connection fails and is not repeated. The next call opens a new
    // connection under the same login.
    RpcError e = failure("SetUserGroups", {999999, ","});
    EXPECT_EQ(e.kind(), RpcError::Kind::Connection);
    EXPECT_EQ(e.message(), "Соединение с базой данных потеряно");
    EXPECT_EQ(c.call("GetCAName", {8}).result.toString(), "Восьмой");
    EXPECT_EQ(c.call("Rights_GetUserRights", {-13, -1, 0}).result.toInt(), 1); // still the same user

    c.call("BeginTruns");
    PQclear(exec(kill.c_str()));
    EXPECT_EQ(failure("SetUserGroups", {999999, ","}).kind(), RpcError::Kind::Connection);
    // A new connection knows nothing of the work begun on the old one, so the commit has to fail
    // rather than report success for lost changes.
    e = failure("CommitTrans");
    EXPECT_EQ(e.kind(), RpcError::Kind::Connection);
    EXPECT_EQ(e.message(), "Соединение с базой данных было потеряно, начатая транзакция отменена");
    EXPECT_EQ(c.call("GetCAName", {8}).result.toString(), "Восьмой");
}

TEST(QortServerStart, PlainOnlyOnLoopback)
{
    ServerSettings s;
    s.listenHost = "0.0.0.0";
    s.listenPort = 0;
    RpcServer server;
    QString error;
    EXPECT_FALSE(startQortServer(server, s, &error));
    EXPECT_TRUE(error.contains("TLS"));
    EXPECT_FALSE(server.isListening());
}

} // namespace
