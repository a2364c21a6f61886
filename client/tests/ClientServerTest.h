#pragma once

// The real application server and filter server on free loopback ports over
// a scratch database with the demo data, and a data module logged in to
// them: the fixture of the client tests that run through both servers.

#include "TestDatabase.h"

#include "BsnSelector.h"
#include "CardFrame.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ListWindow.h"
#include "RegistrySettings.h"
#include "Shell.h"
#include "WindowCatalogue.h"
#include "uDM.h"
#include "uLogIn.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <vector>

namespace qrt::client::test {

inline const char* const kAdminPassword = "Демо-пароль 1";

// The first port of the system's ephemeral range: ports below it are never
// handed to outgoing connections.
inline int ephemeralStart()
{
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (f.open(QIODevice::ReadOnly))
        if (const int start = QString::fromLatin1(f.readAll()).simplified().section(u' ', 0, 0).toInt(); start > 12000)
            return start;
    return 32768;
}

// A free loopback port below the ephemeral range, leased to this test by a
// lock file so that tests running in parallel never pick the same one.
inline quint16 leasePort(std::vector<std::unique_ptr<QLockFile>>& leases)
{
    const int high = ephemeralStart();
    const int low = high - 10000;
    const int start = QRandomGenerator::global()->bounded(low, high);
    for (int i = 0; i < high - low; ++i) {
        const auto port = quint16(low + (start - low + i) % (high - low));
        auto lock
            = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("qrt-test-port-%1.lock").arg(port)));
        if (!lock->tryLock(0))
            continue;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port))
            continue;
        leases.push_back(std::move(lock));
        return port;
    }
    return 0;
}

inline bool waitForPort(quint16 port, QProcess& process)
{
    for (int i = 0; i < 100; ++i) {
        if (process.state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The build folder's root and the sources' root (from CMakeCache.txt).
inline QDir buildRoot()
{
    QDir d(QCoreApplication::applicationDirPath());
    d.cdUp();
    d.cdUp();
    return d;
}

inline QString sourceRoot()
{
    QFile cache(buildRoot().filePath("CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QRegularExpression re(QStringLiteral("^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$"));
    while (!cache.atEnd()) {
        const auto m = re.match(QString::fromUtf8(cache.readLine()).trimmed());
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

inline void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(text.toUtf8());
}

// The visible top-level window of the class, after the deferred deletes ran; nullptr when none.
template <class Window> Window* shownWindow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<Window*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

class ClientServerTest : public qrt::test::DatabaseTest {
protected:
    // One value read from the database, its parameters as texts.
    template <class... Args> std::string q(const char* sql, const Args&... args)
    {
        return scalar(sql, {args.c_str()...});
    }

    void TearDown() override
    {
        ExecHook<TLogInForm>::hook = {};
        ExecHook<TBsnSelector>::hook = {};
        ExecHook<TCardDialog>::hook = {};
        Catalogue().clear();
        DialogService::setHandler({});
        SetRegistryFile({});
        SetClientIniPath({});
        for (QProcess* p : {&qort, &mervix})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        DatabaseTest::TearDown();
    }

    // Missing pieces skip, or fail when the database is required.
    void missing(const QString& what)
    {
        if (cluster.required)
            FAIL() << what.toStdString();
        GTEST_SKIP() << what.toStdString();
    }

    void loadDemoData(const QString& root)
    {
        const QByteArray pw(kAdminPassword);
        const char* params[] = {pw.constData()};
        PGresult* r = PQexecParams(
            conn, "SELECT set_config('qrt.demo_admin_password', $1, false)", 1, nullptr, params, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
        QDir demo(QDir(root).filePath("db/demo"));
        const QStringList files = demo.entryList({"*.sql"}, QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty());
        for (const QString& name : files) {
            QFile f(demo.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            PQclear(PQexec(conn, "SET client_min_messages = warning"));
            r = PQexec(conn, f.readAll().constData());
            const auto status = PQresultStatus(r);
            EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
                << name.toStdString() << ": " << PQresultErrorMessage(r);
            PQclear(r);
        }
    }

    // The demo data and both servers on free loopback ports, each with its own settings folder.
    void startServers()
    {
        const QString qortPath = buildRoot().filePath("server/svc_Qort");
        const QString mervixPath = buildRoot().filePath("filtersrv/svc_Mervix");
        const QString root = sourceRoot();
        if (!QFile::exists(qortPath) || !QFile::exists(mervixPath) || root.isEmpty())
            return missing("svc_Qort, svc_Mervix or the sources are missing");
        loadDemoData(root);
        ASSERT_FALSE(HasFatalFailure());

        // Both servers on leased loopback ports, each with its own settings folder.
        const QString qortDir = dir.filePath("qort");
        const QString mervixDir = dir.filePath("mervix");
        QDir().mkpath(qortDir);
        QDir().mkpath(mervixDir);
        writeFile(qortDir + "/svc_Qort.conf",
            QStringLiteral("[Install]\nDefaultServer=%1,%2\nCatalog=%3\nLogin=%4\nDefaultPassword=x\n")
                .arg(cluster.host, cluster.port, db->name(), cluster.appUser));
        writeFile(mervixDir + "/svc_Mervix.ini",
            QStringLiteral("[Database]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                .arg(cluster.host, cluster.port, db->name(), cluster.appUser));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path());
        for (QProcess* p : {&qort, &mervix}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            // A test that crashes takes its servers with it: they share its
            // output, and the test runner waits until that closes.
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        }
        qortPort = serve(qort, qortPath, {"--service", "--config", qortDir});
        ASSERT_NE(qortPort, 0) << "svc_Qort does not serve";
        mervixPort = serve(mervix, mervixPath, {"--config", mervixDir});
        ASSERT_NE(mervixPort, 0) << "svc_Mervix does not serve";
    }

    // Starts a server on a leased port, on another one when the port was taken
    // meanwhile; the port it serves on, 0 when it never does.
    quint16 serve(QProcess& process, const QString& path, const QStringList& args)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const quint16 port = leasePort(leases);
            if (port == 0)
                return 0;
            process.start(path, args + QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(port)});
            if (process.waitForStarted(10000) && waitForPort(port, process))
                return port;
            process.kill();
            process.waitForFinished(2000);
        }
        return 0;
    }

    // The client's INI names both servers; the splash and the day reminder are off.
    void prepareClient()
    {
        InstallSessionDialogs();
        SetRegistryFile(dir.filePath("reg.ini"));
        SetClientIniPath(dir.filePath("Vexlor_QRT.ini"));
        writeFile(dir.filePath("Vexlor_QRT.ini"),
            QStringLiteral("[AppServer]\nHostName=127.0.0.1\nPort=%1\nFilterPort=%2\nDBName=%3\n")
                .arg(qortPort)
                .arg(mervixPort)
                .arg(db->name()));
        RegKey key(QString::fromLatin1(kRegRoot));
        key.setInteger("ShowSplash", 0);
        key.setInteger("FOpenDay", 0);
    }

    // Both servers and the client's settings, message boxes recorded in boxes
    // ("caption | text") and answered with answer; false when the test is
    // skipped or has failed.
    bool startClient()
    {
        if (!db)
            return false;
        startServers();
        if (HasFatalFailure() || IsSkipped())
            return false;
        prepareClient();
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + " | " + r.text;
            return answer;
        });
        return true;
    }

    // Closes the list windows, which go before the data module they read through.
    static void closeListWindows()
    {
        QList<QPointer<TListWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TListWindow*>(w))
                windows << window;
        qDeleteAll(windows);
    }

    // Logs the data module in with the name and password.
    void login(TDM& dm, const QString& name, const QString& password)
    {
        int attempts = 0;
        ExecHook<TLogInForm>::hook = [&](TLogInForm& f) {
            if (++attempts > 1)
                return false;
            f.edName->setText(name);
            f.edPassword->setText(password);
            return true;
        };
        dm.DataModuleCreate();
        ASSERT_FALSE(dm.loginFailed()) << name.toStdString();
    }

    // A new user "manager" in the demo group "Менеджеры" (no right 10), logged in.
    void loginAsManager(TDM& dm)
    {
        PQclear(exec("INSERT INTO users (login, password, lastname, firstname) "
                     "VALUES ('manager', crypt('Пароль менеджера', gen_salt('bf')), 'Менеджер', 'Тест')"));
        PQclear(exec("INSERT INTO user_group_member (id_group, id_user) SELECT g.id_group, u.id_user "
                     "FROM user_group g, users u WHERE g.name = 'Менеджеры' AND u.login = 'manager'"));
        login(dm, QStringLiteral("manager"), QStringLiteral("Пароль менеджера"));
    }

    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    quint16 qortPort = 0;
    quint16 mervixPort = 0;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QLockFile>> leases;
    QProcess qort;
    QProcess mervix;
};

} // namespace qrt::client::test
