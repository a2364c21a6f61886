// svc_Qort.Qort through the transport: a client connection, the login
// members, a member interpreted from the table, refusals before login.

#include "RpcConnection.h"
#include "RpcServer.h"
#include "TestDatabase.h"
#include "svc_QortObject.h"

#include <QTemporaryDir>
#include <QThread>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;

namespace {

// The server on a thread of its own, so the test may block on calls.
class ServerThread {
public:
    explicit ServerThread(const ServerSettings& settings)
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context,
            [&] {
                m_server = new RpcServer;
                m_ok = startQortServer(*m_server, settings, &m_error);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            m_context,
            [&] {
                delete m_server;
                delete m_context;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject* m_context = nullptr;
    RpcServer* m_server = nullptr;
    bool m_ok = false;
    QString m_error;
    quint16 m_port = 0;
};

class QortServerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!db)
            return;
        PQclear(exec("INSERT INTO users (login, password, lastname, firstname, middlename, id_uadm) VALUES "
                     "('admin', crypt('Пароль', gen_salt('bf')), 'Админов', 'Адам', 'Ильич', true)"));
        settings.configDir = dir.path();
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.user;
        settings.install.password = "x";
        settings.listenHost = "127.0.0.1";
        settings.listenPort = 0;
    }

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
    ServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});

    // Before a login: the login members answer, everything else is refused.
    EXPECT_TRUE(isNull(c.call("id_User").result));
    EXPECT_EQ(c.call("Rights_GetUserRights", {-13, -1, 1}).result.toInt(), 0); // its failure value
    EXPECT_EQ(errorOf(c, "BeginTruns"), "Вход в систему не выполнен");
    EXPECT_EQ(errorOf(c, "isPPP"), "Вход в систему не выполнен");
    EXPECT_TRUE(errorOf(c, "NoSuchMember").contains("NoSuchMember"));

    EXPECT_NE(c.call("DoLogin", {"admin", "неверный"}).result.toInt(), 1);
    c.call("LC_SetBaseName", {db->name()});
    c.call("SetBaseName", {"elsewhere", "sa", ""}); // ignored by default
    EXPECT_EQ(c.call("DoLogin", {"ADMIN", "Пароль"}).result.toInt(), 1);
    EXPECT_EQ(c.call("FIO").result.toString(), "Админов Адам Ильич");
    EXPECT_FALSE(c.call("isPPP").result.toBool());
    // The acting user is the login's, whatever the client sends.
    EXPECT_EQ(c.call("Rights_GetUserRights", {-13, -1, 12345}).result.toInt(), 1);
    EXPECT_EQ(errorOf(c, "CommitTrans"), "Нет активной транзакции");
    c.call("BeginTruns");
    EXPECT_EQ(errorOf(c, "BeginTruns"), "Транзакция уже начата");
    c.call("RollbackTrans");
}

TEST(MemberTable, PairChoosesTheAddOrChangeFunctionByTheKey)
{
    const MemberDecl* decl = findMember(std::string_view("Doc_Pay_InEdit"));
    const MemberBinding* b = findBinding("Doc_Pay_InEdit");
    ASSERT_TRUE(decl && b);
    PgSession session;
    TEventLogger logger("test");
    MemberCall call(
        session, [] { return QVariant(3); }, [] { return true; }, logger);
    auto paramOf = [](const CallSpec& c, const char* name) -> const CallParam* {
        for (const auto& p : c.params)
            if (p.param.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return &p;
        return nullptr;
    };
    QVariantList args;
    for (const ArgDecl& a : decl->args)
        args << (a.type == ArgType::Int32 ? QVariant(7) : QVariant());
    args[0] = -1;
    args[decl->argIndex("id_Doc_Org")] = 0;
    const CallSpec add = buildCallSpec(*decl, *b, args, call);
    EXPECT_EQ(add.procedure, "Doc_Pay_InAdd");
    EXPECT_EQ(add.result, CallResult::ReturnValue);
    EXPECT_EQ(paramOf(add, "@id_Pay_In"), nullptr); // the key goes only to the change function
    ASSERT_NE(paramOf(add, "@id_Doc_Org"), nullptr);
    EXPECT_TRUE(isNull(paramOf(add, "@id_Doc_Org")->value)); // 0 or less is Null
    EXPECT_EQ(add.failure, FailureRule::LogRaise);

    args[0] = 5;
    const CallSpec change = buildCallSpec(*decl, *b, args, call);
    EXPECT_EQ(change.procedure, "Doc_Pay_InEdit");
    EXPECT_EQ(change.result, CallResult::One);
    ASSERT_NE(paramOf(change, "@id_Pay_In"), nullptr);
    EXPECT_EQ(paramOf(change, "@id_Pay_In")->value.toInt(), 5);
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
