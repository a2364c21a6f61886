// The client's start-up against the real application server and filter
// server, on a scratch database with the demo data.

#include "TestDatabase.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "RegistrySettings.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "XlsxDesktop.h"
#include "XlsxWorkbook.h"
#include "uDM.h"
#include "uLogIn.h"
#include "uMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

const char* const kAdminPassword = "Демо-пароль 1";

quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool waitForPort(quint16 port, QProcess& process)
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
QDir buildRoot()
{
    QDir d(QCoreApplication::applicationDirPath());
    d.cdUp();
    d.cdUp();
    return d;
}

QString sourceRoot()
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

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(text.toUtf8());
}

class EndToEnd : public qrt::test::DatabaseTest {
protected:
    void TearDown() override
    {
        TLogInForm::setExecHook({});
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

        // Both servers on free loopback ports, each with its own settings folder.
        qortPort = freePort();
        mervixPort = freePort();
        const QString qortDir = dir.filePath("qort");
        const QString mervixDir = dir.filePath("mervix");
        QDir().mkpath(qortDir);
        QDir().mkpath(mervixDir);
        writeFile(qortDir + "/svc_Qort.conf",
            QStringLiteral("[Server]\nListen=127.0.0.1:%1\n[Install]\nDefaultServer=%2,%3\nCatalog=%4\nLogin=%5\n"
                           "DefaultPassword=x\n")
                .arg(qortPort)
                .arg(cluster.host, cluster.port, db->name(), cluster.user));
        writeFile(mervixDir + "/svc_Mervix.ini",
            QStringLiteral("[Database]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                .arg(cluster.host, cluster.port, db->name(), cluster.user));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path());
        for (QProcess* p : {&qort, &mervix}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
        }
        qort.start(
            qortPath, {"--service", "--config", qortDir, "--listen", QStringLiteral("127.0.0.1:%1").arg(qortPort)});
        mervix.start(mervixPath, {"--config", mervixDir, "--listen", QStringLiteral("127.0.0.1:%1").arg(mervixPort)});
        ASSERT_TRUE(waitForPort(qortPort, qort)) << "svc_Qort does not serve";
        ASSERT_TRUE(waitForPort(mervixPort, mervix)) << "svc_Mervix does not serve";
    }

    quint16 qortPort = 0;
    quint16 mervixPort = 0;
    QTemporaryDir dir;
    QProcess qort;
    QProcess mervix;
};

TEST_F(EndToEnd, AdministratorLogsInAndSeesTheMainWindow)
{
    if (!db)
        return; // skipped (or failed) by the fixture
    startServers();
    if (HasFatalFailure() || IsSkipped())
        return;

    // The client: its INI names both servers; the answers are injected.
    SetRegistryFile(dir.filePath("reg.ini"));
    SetClientIniPath(dir.filePath("Vexlor_QRT.ini"));
    writeFile(dir.filePath("Vexlor_QRT.ini"),
        QStringLiteral("[AppServer]\nHostName=127.0.0.1\nPort=%1\nFilterPort=%2\nDBName=%3\n")
            .arg(qortPort)
            .arg(mervixPort)
            .arg(db->name()));
    {
        RegKey key(QString::fromLatin1(kRegRoot));
        key.setInteger("ShowSplash", 0);
        key.setInteger("FOpenDay", 0);
    }
    QStringList boxes;
    DialogService::setHandler([&](const DialogRequest& r) {
        boxes << r.text;
        return QMessageBox::Yes;
    });
    int attempts = 0;
    TLogInForm::setExecHook([&](TLogInForm& f) {
        ++attempts;
        if (attempts > 2)
            return false;
        f.edName->setText("admin");
        f.edPassword->setText(attempts == 1 ? "неверный" : QString::fromUtf8(kAdminPassword));
        return true;
    });

    TDM dm;
    dm.DataModuleCreate();
    ASSERT_FALSE(dm.loginFailed()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(boxes, QStringList{"Неверное имя или пароль"});
    EXPECT_FALSE(dm.FIO.trimmed().isEmpty());
    EXPECT_GT(dm.id_User.toInt(), 0);
    EXPECT_FALSE(dm.bsnList().isEmpty());

    TMainForm form(dm);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.statusText(0), "Пользователь: " + dm.FIO);
    for (const char* name : {"aNewWH", "aNewFin", "aNewZac", "aNewRez", "aReVal", "aEditOperFin_FFF", "aShowBlnBsn",
             "aShowDocList", "aShowBJList", "miInv"}) {
        QAction* a = form.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isVisible()) << name;
    }
    EXPECT_TRUE(form.action("miCur")->isEnabled());
    EXPECT_TRUE(form.close());
}

// The client kit on a real provider: open the contacts of a demo
// counterparty, sort and filter them by title, add and change rows, apply
// them back through the server, and export the grid to a workbook.
TEST_F(EndToEnd, ContactListThroughTheKit)
{
    if (!db)
        return;
    startServers();
    if (HasFatalFailure() || IsSkipped())
        return;
    RpcConnection c;
    c.connect({"127.0.0.1", qortPort, "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    c.call("LC_SetBaseName", {db->name()});
    ASSERT_EQ(c.call("DoLogin", {"admin", QString::fromUtf8(kAdminPassword)}).result.toInt(), 1);
    const int idCa = std::stoi(scalar("SELECT min(id_contragent) FROM ca_contact WHERE id_contragent IS NOT NULL"));

    RpcProviderSource source(c);
    ClientDataSet ds;
    ds.setSource(&source);
    ds.setProviderName("dsCAContact");
    ds.setParam(u"@id_ContrAgent", idCa);
    ds.open();
    const int before = ds.recordCount();
    ASSERT_GT(before, 0);

    DataGrid grid;
    grid.setDataSet(&ds);
    auto column = [](const char* field, const char* title, int width) {
        GridColumn col;
        col.field = QString::fromLatin1(field);
        col.title = QString::fromUtf8(title);
        col.width = width;
        return col;
    };
    grid.setColumns(
        {column("FIO", "Контакт|ФИО", 150), column("Post", "Контакт|Должность", 120), column("Phone", "Телефон", 100)});
    grid.setDataSet(&ds);

    // Two new contacts and a changed one, applied back in one transaction.
    for (const char* fio : {"Яковлев Яков", "Аксенов Аким"}) {
        ds.append();
        ds.setValue(u"id_ContrAgent", idCa);
        ds.setValue(u"FIO", QString::fromUtf8(fio));
        ds.setValue(u"Post", QStringLiteral("менеджер"));
        ds.setValue(u"Phone", QStringLiteral("+7 111 111-11-11"));
        ds.post();
    }
    ASSERT_TRUE(ds.locate("FIO", QString::fromUtf8("Яковлев Яков")));
    ds.edit();
    ds.setValue(u"Phone", QStringLiteral("+7 900 000-00-00"));
    ds.post();
    c.call("BeginTruns");
    const ApplyResult applied = ds.applyUpdates(0);
    ASSERT_EQ(applied.errorCount, 0) << (applied.errors.isEmpty() ? "" : applied.errors[0].message.toStdString());
    c.call("CommitTrans");
    EXPECT_EQ(scalar("SELECT phone FROM ca_contact WHERE fio = 'Яковлев Яков'"), "+7 900 000-00-00");

    // Read back, sorted by the name column: "Аксенов" first, "Яковлев" last.
    ds.reopenKeepPosition({"id_Contact"});
    EXPECT_EQ(ds.recordCount(), before + 2);
    grid.sortByColumn(0);
    ds.first();
    EXPECT_EQ(ds.value(u"FIO").toString(), QString::fromUtf8("Аксенов Аким"));
    ds.last();
    EXPECT_EQ(ds.value(u"FIO").toString(), QString::fromUtf8("Яковлев Яков"));

    // A title filter on the post leaves the two new contacts.
    grid.setColumnFilterText(1, QStringLiteral("менеджер"));
    grid.applyTitleFilters();
    EXPECT_EQ(ds.recordCount(), 2);

    // The filtered grid in a workbook, read back cell by cell.
    SetSpreadsheetProbe([] { return true; });
    SetWorkbookOpener([](const QString&) {});
    const QString file = GridEhToExcel(grid, QString());
    SetSpreadsheetProbe({});
    SetWorkbookOpener({});
    ASSERT_FALSE(file.isEmpty());
    const XlsxWorkbook book = XlsxWorkbook::open(file);
    // Rows and columns count from 1 as in the sheet: two title rows, then the data.
    EXPECT_EQ(book.text(1, 1), QStringLiteral("Контакт"));
    EXPECT_EQ(book.text(2, 1), QStringLiteral("ФИО"));
    EXPECT_EQ(book.text(1, 3), QStringLiteral("Телефон"));
    EXPECT_EQ(book.text(3, 1), QString::fromUtf8("Аксенов Аким"));
    EXPECT_EQ(book.text(4, 3), QStringLiteral("+7 900 000-00-00"));
}

} // namespace
