// The host: command line, service-mode decision, unit install and removal,
// the class registration record, the live list and the host window.

#include "ServiceHost.h"
#include "ServerInfo.h"
#include "tstSvcForm.h"
#include "uRDM.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

// Inline because the settings tests define the same function; linked into one program, the two
// definitions must stay identical.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt::server;

namespace {

TEST(HostCommandLine, InstallSwitches)
{
    // install and uninstall are the host's own reading of the switches; fwInstall and fwUninstall
    // tell whether the framework acts on them and the unit file is touched. The two readings
    // accept different prefixes, so they are checked apart.
    struct Case {
        QStringList args;
        bool install, uninstall, fwInstall, fwUninstall, silent;
    };
    // Letter case never matters in these rows, the prefix does: "-" and "/" set both readings, a
    // backslash only the host's. Install and uninstall may be set together, neither cancels the
    // other.
    const std::vector<Case> cases = {
        {{"-INSTALL"}, true, false, true, false, false},
        {{"/install", "/Silent"}, true, false, true, false, true},
        {{"\\Install"}, true, false, false, false, false}, // the host sees it, the unit is not written
        {{"\\UNINSTALL", "\\SILENT"}, false, true, false, false, false},
        {{"-install", "-uninstall"}, true, true, true, true, false},
        {{"INSTALL", "--install"}, false, false, false, false, false}, // no prefix / a long option
        {{"-REGSERVER", "/Automation", "-Embedding"}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const HostSwitches s = parseCommandLine(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(s.install, c.install) << what;
        EXPECT_EQ(s.uninstall, c.uninstall) << what;
        EXPECT_EQ(s.frameworkInstall, c.fwInstall) << what;
        EXPECT_EQ(s.frameworkUninstall, c.fwUninstall) << what;
        EXPECT_EQ(s.silent, c.silent) << what;
        // Follows the host's reading, so "\Install" counts as an install run although
        // frameworkInstall stays false.
        EXPECT_EQ(HasInstallSwitch(s), c.install || c.uninstall) << what;
    }
    // The options before the faulty one still take effect; a value missing at the end adds one
    // entry to errors and does not stop the parsing.
    const HostSwitches o
        = parseCommandLine({"--config", "/etc/x", "--listen", "0.0.0.0:2211", "--desktop", "--unit-dir"});
    EXPECT_EQ(o.configDir, "/etc/x");
    EXPECT_EQ(o.listen, "0.0.0.0:2211");
    EXPECT_TRUE(o.forceDesktop);
    EXPECT_EQ(o.errors.size(), 1); // --unit-dir without a value
}

// A temporary directory stands in for the unit directory, so installing and removing never touches
// the units of the machine that runs the tests.
class UnitTest : public ::testing::Test {
protected:
    void writeUnit(const QString& serviceSection)
    {
        QFile f(QDir(dir.path()).filePath(kUnitFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The User=nobody under [Unit] is a decoy: only a User= in the [Service] section may name
        // the start account.
        f.write(("[Unit]\nUser=nobody\n[Service]\n" + serviceSection + "\n[Install]\n").toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(UnitTest, ServiceModeDecision)
{
    EXPECT_FALSE(IsRunningAsService(dir.path(), "root")); // no unit installed: desktop
    struct Case {
        const char* serviceSection;
        const char* processUser;
        bool service;
    };
    // The start account from the unit is compared with the user of the process as a whole name.
    // "User=Bob" matches "bob" because letter case is ignored, but ".\bob" is not cut down to
    // "bob" and so means desktop mode.
    const std::vector<Case> cases = {
        {"ExecStart=/x", "root", true}, // no User=: root
        {"ExecStart=/x", "bob", false},
        {"User=LocalSystem", "ROOT", true}, // the system account, any letter case
        {"User=system", "root", true},
        {"User=Bob", "bob", true}, // started by hand as the start account
        {"User=.\\bob", "bob", false}, // a prefixed name never matches
        {"User=DOMAIN\\bob", "bob", false},
        {"User=bob", "alice", false},
    };
    for (const auto& c : cases) {
        writeUnit(QString::fromUtf8(c.serviceSection));
        EXPECT_EQ(IsRunningAsService(dir.path(), c.processUser), c.service)
            << c.serviceSection << " / " << c.processUser;
    }

    // The switches pile up on one object from here on. forceDesktop beats the matching account
    // "bob"; install, set while forceDesktop is still on, beats both it and the foreign account
    // "alice".
    writeUnit("User=bob");
    HostSwitches s;
    EXPECT_TRUE(serviceModeChosen(s, dir.path(), "bob"));
    EXPECT_FALSE(serviceModeChosen(s, dir.path(), "alice"));
    s.forceDesktop = true;
    EXPECT_FALSE(serviceModeChosen(s, dir.path(), "bob"));
    s.install = true; // an install run is always the service path
    EXPECT_TRUE(serviceModeChosen(s, dir.path(), "alice"));
}

TEST_F(UnitTest, InstallAndUninstallTheUnit)
{
    const UnitOptions o{"/opt/qrt/svc_Qort", "/etc/svc_Qort", {}};
    QString error;
    ASSERT_TRUE(InstallService(dir.path(), o, &error)) << error.toStdString();
    QFile f(QDir(dir.path()).filePath(kUnitFileName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("ExecStart=/opt/qrt/svc_Qort --service --config /etc/svc_Qort\n"));
    EXPECT_TRUE(text.contains("Description=Сервис Xylon Управленческий учет"));
    // Without a User= line systemd runs a system service as root, and serviceStartAccount() must
    // report the same.
    EXPECT_FALSE(text.contains("User="));
    EXPECT_EQ(serviceStartAccount(dir.path()), "root");

    ASSERT_TRUE(UninstallService(dir.path(), &error));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(kUnitFileName)));
    EXPECT_FALSE(UninstallService(dir.path(), &error)); // nothing left to remove
    EXPECT_TRUE(error.contains("Vexlor_Server"));
    // The target directory is not created on the way; installing into a missing one fails.
    EXPECT_FALSE(InstallService(QDir(dir.path()).filePath("missing/dir"), o, &error));
}

TEST_F(UnitTest, ClassRegistration)
{
    const QUuid id("{7e775a58-2b9e-4860-9369-4b56c6816258}");
    // The text form has braces and capital letters. The key names below are built from it, so a
    // change in its form would miss records already written.
    EXPECT_EQ(GUIDToText(id), "{7E775A58-2B9E-4860-9369-4B56C6816258}");
    ClassRegistry reg(QDir(dir.path()).filePath(kRegistryFile));
    // The class record and the application record are written by separate calls, yet the AppID
    // value checked below sits under the class key and links the two.
    reg.UpdateRegistry(true, id, TQort::kProgId);
    reg.RegisterAppID(id, kServiceName);
    const QString cls = "CLSID\\" + GUIDToText(id);
    EXPECT_EQ(reg.value(cls, "ProgID"), "svc_Qort.Qort");
    EXPECT_EQ(reg.value(cls, "sockets"), "1");
    EXPECT_EQ(reg.value(cls, "Web"), "1");
    EXPECT_EQ(reg.value(cls, "AppID"), GUIDToText(id));
    EXPECT_EQ(reg.value("AppID\\" + GUIDToText(id), "LocalService"), "Vexlor_Server");

    // Both switches: registered, then removed again at once.
    reg.UnregisterAppID(id);
    reg.UpdateRegistry(false, id, TQort::kProgId);
    EXPECT_FALSE(reg.hasKey(cls));
    EXPECT_FALSE(reg.hasKey("AppID\\" + GUIDToText(id)));
    EXPECT_FALSE(reg.hasKey("svc_Qort.Qort\\CLSID"));

    // The parent directory does not exist, so the registry file cannot be written and the first
    // write must throw.
    ClassRegistry unwritable(QDir(dir.path()).filePath("missing/registry.ini"));
    try {
        unwritable.RegWriteClassesRoot("CLSID", "x", "y");
        FAIL();
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Ошибка Error");
    }
}

TEST(LiveList, ModulesJoinAndLeaveFromManyThreads)
{
    LiveModules list;
    ServerSettings settings;
    // The constructor of each module reads its connection settings; a directory without files
    // keeps the test independent of the machine's own configuration.
    settings.configDir = QDir::tempPath() + "/qrt-no-such-config";
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(QThread::create([&] {
            for (int k = 0; k < 20; ++k) {
                // The constructor joins the list and the destructor leaves it, which makes 160
                // joins and departures over the eight threads. While q lives the count is at least
                // 1, whatever the other threads do.
                TQort q(settings, &list);
                EXPECT_GE(list.count(), 1);
            }
        }));
        threads.back()->start();
    }
    TQort mine(settings, &list);
    // All threads must end before the exact count is checked, as their modules come and go until
    // then. A QThread must not be destroyed while it still runs either.
    for (auto& t : threads)
        t->wait();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.snapshot()[0].threadId, mine.threadId());
    // Removing a module that is not in the list leaves the others in place.
    list.RemoveRDM(nullptr); // unknown: nothing
    EXPECT_EQ(list.count(), 1);
}

TEST(HostWindow, ServiceModeHidesExitAndTheListShowsModules)
{
    LiveModules list;
    ServerSettings settings;
    settings.configDir = QDir::tempPath() + "/qrt-no-such-config";
    TSvcForm form(list);
    EXPECT_EQ(form.windowTitle(), "ОЛЬМАРСК. Xylon Управленческий учет");
    EXPECT_EQ(form.PopupMenu->defaultAction(), form.miProperties);
    // isVisible() of an action reports its own flag, not whether the menu is on screen, so the
    // checks work without opening the menu.
    form.SetServiceMode(true); // no tray offscreen: logged, goes on
    EXPECT_FALSE(form.miClose->isVisible());
    EXPECT_FALSE(form.N1->isVisible());
    form.SetServiceMode(false);
    EXPECT_TRUE(form.miClose->isVisible());

    TQort a(settings, &list);
    TQort b(settings, &list);
    // Called directly because the window is never shown here; otherwise showEvent fills the list.
    // Rows follow the order of joining, so row 0 belongs to a.
    form.RefreshList();
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
    EXPECT_TRUE(form.ListView1->topLevelItem(0)->text(2).contains(QString::number(a.threadId())));
}

} // namespace
