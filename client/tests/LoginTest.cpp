// The login loop against in-process stand-ins of both servers.

#include "LoginFakeServerTest.h"

#include "ClientConfig.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "RegistrySettings.h"
#include "Shell.h"
#include "uDM.h"
#include "uLogIn.h"
#include "uSettings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::fakeState;

namespace {

// One filling of the login dialog: the texts typed and the button that closes it.
struct Attempt {
    QString user;
    QString password;
    bool ok = true; // false: Отмена
};

// Gives each test its own servers, settings files and TDM. A test queues dialog answers with
// answer(), calls Connect() and then reads what the hooks and the message handler recorded.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSessionDialogs();
        SetRegistryFile(dir.filePath("reg.ini"));
        SetClientIniPath(dir.filePath("Vexlor_QRT.ini"));
        // The switches are global, so they go back to their defaults before the splash screen is
        // turned off; otherwise one test's setting could reach the next.
        Switches() = OptionSwitches();
        Switches().ShowSplash = false;
        // Message boxes are answered with OK at once, so no test waits for a person; texts and
        // captions are kept in the order shown.
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.text;
            captions << r.caption;
            return QMessageBox::Ok;
        });
        // Created only after the registry and ini paths point into the temporary directory, so
        // that it works with these and not the user's own settings.
        dm = std::make_unique<TDM>();
        dm->config.HostName = QStringLiteral("127.0.0.1");
        dm->config.Port = QString::number(servers.port());
        // The same port twice, because FakeServers registers both server classes on one listener.
        dm->config.FilterPort = dm->config.Port;
    }
    void TearDown() override
    {
        // The hooks and the message handler capture this fixture, so they must be gone before it
        // is destroyed.
        ExecHook<TLogInForm>::hook = {};
        ExecHook<TSettings>::hook = {};
        DialogService::setHandler({});
        // Destroyed while the settings still point into the temporary directory and the servers
        // are still running.
        dm.reset();
        SetRegistryFile({});
        SetClientIniPath({});
    }
    // Answers the dialog with the attempts in turn; Отмена when they run out.
    void answer(QList<Attempt> attempts)
    {
        // The hook owns a copy of the list and takes one attempt per showing. It notes the name
        // and password fields before overwriting them, so the tests can check what the dialog was
        // preset with.
        ExecHook<TLogInForm>::hook = [this, attempts](TLogInForm& f) mutable {
            shownNames << f.edName->text();
            passwordsOnShow << f.edPassword->text();
            // An empty list cancels the dialog, which ends the login loop; without this a refused
            // login would be asked for again without end.
            if (attempts.isEmpty())
                return false;
            const Attempt a = attempts.takeFirst();
            f.edName->setText(a.user);
            f.edPassword->setText(a.password);
            return a.ok;
        };
    }

    QTemporaryDir dir;
    qrt::test::FakeServers servers;
    std::unique_ptr<TDM> dm;
    QStringList boxes, captions, shownNames, passwordsOnShow;
};

// Returns the text of the ConnectionFailure that Connect() throws. When nothing is thrown, whether
// the login succeeded or was cancelled, the marker comes back instead and fails the caller's
// comparison.
QString connectionErrorOf(TDM& dm)
{
    try {
        dm.Connect();
    } catch (const ConnectionFailure& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

TEST_F(LoginTest, WrongPasswordTwiceThenRightLogsInAndLoadsIdentity)
{
    dm->lastUser = QStringLiteral("petr");
    answer({{"ivan", "bad"}, {"ivan", "worse"}, {"ivan", "secret"}});
    ASSERT_TRUE(dm->Connect());
    EXPECT_EQ(boxes, QStringList({"Неверное имя или пароль", "Неверное имя или пароль"}));
    EXPECT_EQ(captions.value(0), dm->appTitle());
    EXPECT_EQ(shownNames.value(0), "petr"); // the last user is preset
    EXPECT_EQ(passwordsOnShow, QStringList({"", "", ""})); // cleared at every showing
    EXPECT_EQ(dm->FIO, "Иванов Иван Иванович");
    EXPECT_EQ(dm->id_User.toInt(), 7);
    EXPECT_FALSE(dm->isPPP);
    ASSERT_EQ(dm->bsnList().size(), 2);
    EXPECT_EQ(dm->bsnList()[1].Name, "Производство");
    EXPECT_EQ(LoadRegValue(QString::fromLatin1(kRegRoot), "UserID").toString(), "ivan");
    // The filter server is asked only after the application server accepted.
    const QStringList calls = fakeState().takeCalls();
    // The application server refuses the first two attempts, so three logins reach it and only the
    // third goes on to the filter server.
    EXPECT_EQ(calls.count("FLT:DoLogin"), 1);
    EXPECT_EQ(calls.count("CA:DoLogin"), 3);
}

// The servers close a connection left without a login; the user retyping a
// password after that still logs in.
TEST_F(LoginTest, ConnectionClosedWhileTheUserRetypesIsOpenedAgain)
{
    // A second server with a 150 ms login limit; the configuration is pointed at its port, away
    // from the fixture's, which has no limit.
    qrt::test::FakeServers closing(150);
    dm->config.Port = QString::number(closing.port());
    dm->config.FilterPort = dm->config.Port;
    QList<Attempt> attempts = {{"ivan", "bad"}, {"ivan", "secret"}};
    ExecHook<TLogInForm>::hook = [&](TLogInForm& f) {
        // One attempt left means the first was refused. Sleeping 600 ms, four times the limit,
        // lets the servers, on their own thread, close the connection while the dialog is still
        // open.
        if (attempts.size() == 1)
            QThread::msleep(600); // past the servers' login time-out
        if (attempts.isEmpty())
            return false;
        const Attempt a = attempts.takeFirst();
        f.edName->setText(a.user);
        f.edPassword->setText(a.password);
        return true;
    };
    ASSERT_TRUE(dm->Connect());
    // Only the wrong password is reported; the closed connection must be reopened without a
    // message of its own.
    EXPECT_EQ(boxes, QStringList({"Неверное имя или пароль"}));
    EXPECT_EQ(dm->FIO, "Иванов Иван Иванович");
}

TEST_F(LoginTest, RefusalsAndCancelEndWithoutConnectionError)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        QString expectedBox;
    };
    const QList<Case> cases = {
        {"filter answers 0", [] { fakeState().filterAnswer = 0; }, "Неверное имя или пароль"},
        // A raising login is a refusal that shows the server's own reason.
        {"application server raises", [] { fakeState().caLoginRaises = true; },
            "Ошибка при подключени к базе demo отказ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case before setup() changes the state, so that the filter's 0 does
        // not carry over into the raising login.
        fakeState().reset();
        boxes.clear();
        c.setup();
        // A single attempt: after the refusal the dialog is shown again, finds the list empty and
        // is cancelled, so Connect() returns false instead of throwing.
        answer({{"ivan", "secret"}});
        EXPECT_FALSE(dm->Connect());
        EXPECT_EQ(boxes, QStringList{c.expectedBox});
        EXPECT_FALSE(dm->rsCA().isConnected()); // cancel closes both connections
    }
}

TEST_F(LoginTest, FirstStartShowsTheSystemUserName)
{
    dm->lastUser.clear();
    // No attempts at all: the first showing is cancelled, after the hook has noted the preset
    // name.
    answer({});
    EXPECT_FALSE(dm->Connect());
    EXPECT_EQ(shownNames.value(0), TLogInForm::systemUserName());
    EXPECT_FALSE(shownNames.value(0).isEmpty());
}

TEST_F(LoginTest, UnreachableServerOrBadPortIsTheConnectionError)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it should be refused.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    dm->config.DBName = QStringLiteral("Demo");
    // One port with no listener and one that is not a number; both must end in the same kind of
    // error.
    for (const QString& port : {QString::number(closedPort), QStringLiteral("21x")}) {
        SCOPED_TRACE(port.toStdString());
        dm->config.Port = port;
        answer({{"ivan", "secret"}});
        const QString text = connectionErrorOf(*dm);
        // Only the start and the end are compared, because the reason between them differs from
        // case to case.
        EXPECT_TRUE(text.startsWith("Произошла ошибка при соединении с сервером. \r\n")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("\r\nhost=127.0.0.1 dbName=Demo\r\nПрограмма будет закрыта.")) << text.toStdString();
        // The failure reaches the caller as an exception; Connect() shows no box for it.
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(LoginTest, BaseNameCallsOnlyWhenConfigured)
{
    answer({{"ivan", "secret"}});
    ASSERT_TRUE(dm->Connect());
    for (const QString& c : fakeState().takeCalls())
        EXPECT_FALSE(c.contains("BaseName")) << c.toStdString();

    // Makes the second Connect() open new connections with the names set below. The loop above has
    // already emptied the log, so the first login's calls do not mix in.
    dm->closeConnections();
    dm->config.DBName = QStringLiteral("Demo");
    dm->config.SVCName = QStringLiteral("dbhost");
    dm->config.SAName = QStringLiteral("SA");
    dm->config.SAP = QStringLiteral("pw");
    answer({{"ivan", "secret"}});
    ASSERT_TRUE(dm->Connect());
    const QStringList calls = fakeState().takeCalls();
    QStringList base;
    for (const QString& c : calls)
        if (c.contains("BaseName"))
            base << c;
    // The order matters: the base name goes to both servers first, then the host, user and
    // password to both.
    EXPECT_EQ(base,
        QStringList({"CA:LC_SetBaseName(Demo)", "FLT:LC_SetBaseName(Demo)", "CA:SetBaseName(dbhost,SA,pw)",
            "FLT:SetBaseName(dbhost,SA,pw)"}));
}

TEST_F(LoginTest, SettingsFromTheDialogApplyToTheNextAttempt)
{
    dm->config.Port = QStringLiteral("1"); // nobody listens there
    const QString goodPort = QString::number(servers.port());
    // Runs inside the login dialog, when its settings button is clicked, and replaces the dead
    // port with the fixture's.
    ExecHook<TSettings>::hook = [&](TSettings& s) {
        EXPECT_TRUE(s.connectionMode());
        s.edPort->setText(goodPort);
        return true;
    };
    // The click returns once the settings are accepted, so the new port is in place before the
    // login dialog closes and the connection is tried.
    ExecHook<TLogInForm>::hook = [](TLogInForm& f) {
        f.btnSettings->click();
        f.edName->setText("ivan");
        f.edPassword->setText("secret");
        return true;
    };
    EXPECT_TRUE(dm->Connect());
    EXPECT_EQ(dm->config.Port, goodPort);
}

} // namespace
