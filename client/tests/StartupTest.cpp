// Start-up: the INI file, the option switches, the settings dialog and the splash.

#include "ClientConfig.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "RegistrySettings.h"
#include "Shell.h"
#include "uDM.h"
#include "uLogIn.h"
#include "uSettings.h"
#include "uSplash.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// Runs the client's start-up code against a temporary folder, with its dialogs answered by hooks
// instead of a user. SetUp points the registry file and the INI path into that folder, puts the
// global switches back to their defaults, records message boxes in boxes and makes the login
// dialog count as cancelled. A test then writes an INI or registry values, creates the data module
// or calls the reader directly, and checks what was shown and stored. TearDown undoes the global
// settings, because the hooks hold pointers into the fixture or into a test's locals.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSessionDialogs();
        SetRegistryFile(dir.filePath("reg.ini"));
        SetClientIniPath(ini());
        Switches() = OptionSwitches();
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + " | " + r.text;
            return QMessageBox::Ok;
        });
        ExecHook<TLogInForm>::hook = [this](TLogInForm&) {
            ++loginShown;
            return false;
        };
    }
    void TearDown() override
    {
        ExecHook<TLogInForm>::hook = {};
        ExecHook<TSettings>::hook = {};
        DialogService::setHandler({});
        SetRegistryFile({});
        SetClientIniPath({});
    }
    QString ini() const { return dir.filePath("Vexlor_QRT.ini"); }
    void writeIni(const QByteArray& text)
    {
        QFile f(ini());
        // ASSERT_TRUE returns from writeIni alone: after a failed open the calling test still goes
        // on, with the failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readIni()
    {
        QFile f(ini());
        // A file that cannot be opened reads as empty bytes, so a comparison with the expected
        // text fails instead of stopping the run.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QStringList boxes;
    int loginShown = 0;
};

TEST_F(StartupTest, FirstStartAsksForTheServerAndStoresIt)
{
    bool presetOk = false;
    // The hook runs in place of the dialog, so the preset fields have to be checked here, while
    // the form exists. The result leaves through presetOk, and returning true stands for OK.
    ExecHook<TSettings>::hook = [&](TSettings& s) {
        presetOk = s.connectionMode() && s.host() == "localhost" && s.port() == "211" && !s.pnlChecks->isVisibleTo(&s);
        return true;
    };
    TDM dm;
    dm.DataModuleCreate();
    EXPECT_TRUE(presetOk);
    EXPECT_EQ(loginShown, 1); // then the login dialog (cancelled here)
    EXPECT_TRUE(dm.loginFailed());
    EXPECT_TRUE(boxes.isEmpty());
    const AppServerConfig c = ReadAppServerConfig(ini());
    EXPECT_EQ(c.HostName, "localhost");
    EXPECT_EQ(c.Port, "211");
    // The switches were loaded before the dialog stored them: the defaults hold.
    RegKey key(QString::fromLatin1(kRegRoot));
    EXPECT_EQ(key.value("FVatIn").toInt(), 1);
    EXPECT_EQ(key.value("ShowSplash").toInt(), 1);
    EXPECT_EQ(key.value("FUsePrice").toInt(), 0);
}

TEST_F(StartupTest, CancelledFirstStartEndsWithoutLogin)
{
    ExecHook<TSettings>::hook = [](TSettings&) { return false; };
    TDM dm;
    dm.DataModuleCreate();
    EXPECT_EQ(boxes,
        QStringList{"Необходимо ввести параметры сервера | Не введены параметры сервера. Программа будет "
                    "закрыта"});
    EXPECT_EQ(loginShown, 0);
    EXPECT_TRUE(dm.loginFailed());
    // Cancelling must leave no INI behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(StartupTest, IniValuesAndDefaults)
{
    struct Case {
        const char* ini;
        std::function<void(const AppServerConfig&)> check;
    };
    // The first INI has the section but almost no keys, so the defaults show. The second checks
    // the parsing: section and key names match in any case, blanks around "=" are dropped,
    // HostName under [other] is ignored, and a value runs from the first "=" on, so "SAP=p=w"
    // gives "p=w".
    const Case cases[] = {
        {"[AppServer]\nDBName=Demo\n",
            [](const AppServerConfig& c) {
                EXPECT_EQ(c.HostName, "localhost");
                EXPECT_EQ(c.Port, "211");
                EXPECT_EQ(c.SAName, "SA");
                EXPECT_TRUE(c.Capt.isEmpty());
                EXPECT_TRUE(c.FFF201);
                EXPECT_EQ(c.DefB_APN, -1);
            }},
        {"[other]\nHostName=wrong\n[appserver]\nhostname = srv\nPORT=2211\nCapt=\nPIN=abc\nFFF201=0\nShowComm=5\n"
         "DefB=x\nDefB_APN=3\nSAP=p=w\n",
            [](const AppServerConfig& c) {
                EXPECT_EQ(c.HostName, "srv");
                EXPECT_EQ(c.Port, "2211");
                EXPECT_TRUE(c.Capt.isEmpty());
                EXPECT_FALSE(c.PIN); // not an integer: the default
                EXPECT_FALSE(c.FFF201);
                EXPECT_TRUE(c.ShowComm); // any integer but 0
                EXPECT_EQ(c.DefB, -1);
                EXPECT_EQ(c.DefB_APN, 3);
                EXPECT_EQ(c.SAP, "p=w");
            }},
    };
    for (const Case& c : cases) {
        // Adds the INI text to a failure message, since the checks inside the lambdas would not
        // tell which case they belong to.
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        c.check(ReadAppServerConfig(ini()));
    }
}

TEST_F(StartupTest, CaptionFromIniBecomesTheTitle)
{
    // The INI already names a server, so no TSettings hook is set here: start-up is expected to go
    // straight to the login.
    writeIni("[AppServer]\nHostName=127.0.0.1\nPort=1\nCapt=Филиал\n");
    TDM dm;
    dm.DataModuleCreate();
    EXPECT_EQ(dm.appTitle(), "Филиал");
    EXPECT_EQ(loginShown, 1);
}

TEST_F(StartupTest, WritingTheAddressKeepsEverythingElse)
{
    writeIni("; comment\n[AppServer]\nCapt=X\nhostname=old\n\n[Other]\nPort=7\n");
    ASSERT_TRUE(WriteServerAddress(ini(), "new", "2211", nullptr));
    // The old hostname line is replaced where it stands and takes the spelling HostName. Port is
    // missing from [AppServer], so it is added at the end of that section, before the blank line;
    // the Port=7 of [Other] must not be mistaken for it.
    EXPECT_EQ(readIni(), "; comment\n[AppServer]\nCapt=X\nHostName=new\nPort=2211\n\n[Other]\nPort=7\n");
    // A folder that cannot be made: a false answer with the reason.
    QFile blocker(dir.filePath("blocker"));
    // blocker is a plain file, so no folder can be made under that name, whatever rights the test
    // runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(WriteServerAddress(dir.filePath("blocker/Vexlor_QRT.ini"), "h", "1", &error));
    EXPECT_TRUE(error.startsWith("Не удалось сохранить настройки")) << error.toStdString();
}

TEST_F(StartupTest, SwitchesLoadWithTheirRules)
{
    {
        // The inner block ends the key's life before LoadSwitches reads the values back.
        RegKey key(QString::fromLatin1(kRegRoot));
        key.setInteger("ReadOneObj", 1);
        key.setInteger("FVatIn", 0);
        key.setInteger("FStayHere_Copy", 1);
        key.setInteger("FIsMegaFlt", 1);
        key.setText("UserID", "petr");
    }
    // The return value is the stored UserID; the switches themselves arrive in the global
    // Switches().
    EXPECT_EQ(LoadSwitches(), "petr");
    const OptionSwitches& s = Switches();
    EXPECT_FALSE(s.ReadOneObj); // off at every start
    EXPECT_FALSE(s.FVatIn);
    EXPECT_TRUE(s.FStayHere_Copy);
    EXPECT_FALSE(s.FIsMegaFlt); // stored, never loaded
    EXPECT_TRUE(s.FOpenDay); // missing value: its default
}

TEST_F(StartupTest, SettingsDialogModes)
{
    AppServerConfig c;
    OptionSwitches s;
    s.FUsePrice = true;
    s.HideCA = true;
    TSettings full(c, s, false);
    // isVisibleTo asks whether the panel would show once the dialog does; isVisible would be false
    // here because the dialog is never opened.
    EXPECT_TRUE(full.pnlChecks->isVisibleTo(&full));
    EXPECT_TRUE(full.cbHideCA->isChecked());
    EXPECT_FALSE(full.cbUsePrice->isVisibleTo(&full));
    full.cbIsSimple->setChecked(true);
    const OptionSwitches taken = full.takeSwitches(s);
    EXPECT_TRUE(taken.FIsSimple);
    EXPECT_FALSE(taken.FUsePrice); // OK always turns the price list off

    // The last argument true gives the connection-only form: the check boxes go, and the height
    // shrinks to the server and button panels plus a fixed margin.
    TSettings conn(c, s, true);
    EXPECT_FALSE(conn.pnlChecks->isVisibleTo(&conn));
    EXPECT_EQ(conn.height(), conn.pnlServer->sizeHint().height() + conn.pnlButtons->sizeHint().height() + 27);
    conn.edPort->clear();
    conn.edPort->setFocus();
    // setText bypasses the validator, so the loop asks it before each key, as typing would. "2" is
    // taken, "2." refused, "22" taken, "22," refused and "221" taken.
    for (const char* typed : {"2", ".", "2", ",", "1"}) {
        QString text = conn.edPort->text() + QString::fromLatin1(typed);
        int pos = int(text.size());
        if (conn.edPort->validator()->validate(text, pos) != QValidator::Invalid)
            conn.edPort->setText(text);
    }
    EXPECT_EQ(conn.port(), "221");
}

TEST_F(StartupTest, SplashShowsOnceAndHides)
{
    ShowSplashForm();
    TSplashForm* first = TSplashForm::shown();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Timer1->interval(), TSplashForm::kLifetimeMs);
    ShowSplashForm();
    // A second call keeps the window already up instead of making another.
    EXPECT_EQ(TSplashForm::shown(), first);
    HideSplashForm(1000);
    // A delay above zero leaves the splash up and gives its timer the new interval; zero takes it
    // down at once.
    EXPECT_EQ(first->Timer1->interval(), 1000);
    EXPECT_TRUE(first->Timer1->isActive());
    HideSplashForm(0);
    EXPECT_EQ(TSplashForm::shown(), nullptr);
    HideSplashForm(0); // nothing shown: nothing happens
}

} // namespace
