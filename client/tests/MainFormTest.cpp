// The main window: actions by rights, simple mode, status texts, the accrual
// timer and the close question.

#include "LoginFakeServerTest.h"

#include "DialogService.h"
#include "RegistrySettings.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "uDM.h"
#include "uMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::fakeState;

namespace {

// Builds the real main window on a TDM connected to fake servers on the loopback address and
// checks what it shows and does. SetUp moves the registry to a temporary file, resets the switches
// and collects dialogs as "caption | text" in boxes, while answer decides what those dialogs
// return. Rights, switches and configuration are set before TMainForm is constructed, and actions
// are then looked up by object name. The registry file, switches, dialog handler and catalogue are
// shared by the whole process, so leftovers would reach the next test.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFile(dir.filePath("reg.ini"));
        Switches() = OptionSwitches();
        Switches().FOpenDay = false;
        // The handler reads answer at the moment of each dialog, so a test can change it between
        // two steps. It captures the fixture, which is why TearDown has to take it away before the
        // fixture dies.
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + " | " + r.text;
            return answer;
        });
        dm.config.HostName = QStringLiteral("127.0.0.1");
        dm.config.Port = QString::number(servers.port());
        dm.rsCA().connect(dm.connectOptions(QString::fromLatin1(TDM::kServerClass)));
        dm.id_User = 7;
        dm.FIO = QStringLiteral("Иванов Иван Иванович");
    }
    void TearDown() override
    {
        DialogService::setHandler({});
        SetRegistryFile({});
        // Openers and services registered by the tests capture local variables by reference; left
        // in place they would dangle once the test body has returned.
        Catalogue().clear();
    }
    bool visible(TMainForm& f, const char* name)
    {
        QAction* a = f.action(QString::fromLatin1(name));
        // A missing action fails the test under its name here, so a misspelt name cannot pass as a
        // hidden action in EXPECT_FALSE(visible(...)).
        EXPECT_NE(a, nullptr) << name;
        return a && a->isVisible();
    }
    QStringList visibleCaptions(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                out << a->text();
        return out;
    }

    QTemporaryDir dir;
    qrt::test::FakeServers servers;
    TDM dm;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(MainFormTest, ActionsFollowRights)
{
    fakeState().rights = {2, 1002, 15, 26};
    dm.config.DBName = QStringLiteral("jmv_mbase"); // differs in letter case only
    TMainForm f(dm);
    EXPECT_FALSE(visible(f, "aNewWH"));
    EXPECT_FALSE(visible(f, "aNewCorHW"));
    EXPECT_FALSE(f.createMenu()->actions().value(0)->isVisible()); // the same action in the drop-down
    EXPECT_TRUE(visible(f, "aNewFin"));
    EXPECT_TRUE(visible(f, "aNewCorFin"));
    EXPECT_FALSE(visible(f, "aNewZac"));
    EXPECT_TRUE(visible(f, "miInv")); // 1002 without 1001
    EXPECT_FALSE(visible(f, "miAG"));
    EXPECT_TRUE(visible(f, "aShowBlnBsn"));
    EXPECT_TRUE(visible(f, "aShowBalanceArc"));
    EXPECT_FALSE(visible(f, "aShowBlnBsn_EX"));
    EXPECT_TRUE(visible(f, "aShowDocList"));
    EXPECT_FALSE(visible(f, "aShowBJList"));
    EXPECT_FALSE(visible(f, "aShowCAPrfLoss"));
    EXPECT_FALSE(f.action("miCur")->isEnabled()); // right 9
    EXPECT_FALSE(visible(f, "aMes")); // hidden items stay hidden
    EXPECT_FALSE(visible(f, "aShowDelOperList"));
    // Операции → Создать offers the wizards of the tool bar's list too.
    auto* create = f.action("miCreate")->menu();
    ASSERT_NE(create, nullptr);
    QStringList wizards;
    for (QAction* a : create->actions())
        if (a->objectName().startsWith(QStringLiteral("aShowWiz")))
            wizards << a->objectName();
    EXPECT_EQ(wizards, QStringList({"aShowWizNoDeptCA", "aShowWizNoDeptAcc", "aShowWizReplaceWare"}));
    // Actions of subsystems not yet in the client are there but disabled.
    EXPECT_FALSE(f.action("aNewFin")->isEnabled());
    EXPECT_TRUE(f.action("Ds1")->isEnabled());

    // The rights stay the same and only the spelling changes, so aShowBlnBsn_EX depends on a
    // case-sensitive match of the name.
    dm.config.DBName = QStringLiteral("JMV_MBase");
    TMainForm exact(dm);
    EXPECT_TRUE(visible(exact, "aShowBlnBsn_EX"));
}

TEST_F(MainFormTest, SimpleModeKeepsTheShortMenu)
{
    fakeState().rights = {1, 2, 4, 25, 11, 15, 9, 26, 110, 2009, 1001, 2003, 2006, 2007};
    Switches().FIsSimple = true;
    dm.config.DBName = QStringLiteral("JMV_MBase");
    TMainForm f(dm);
    QStringList tops;
    for (QAction* a : f.menuBar()->actions())
        if (a->isVisible())
            tops << a->text();
    EXPECT_EQ(tops, QStringList({"&Данные", "О&перации", "О&тчеты", "&Администрирование", "&Окна", "Настройки"}));
    EXPECT_TRUE(visible(f, "miCreate"));
    EXPECT_TRUE(visible(f, "aEditOperService_FFF")); // hidden otherwise, named by the short set
    EXPECT_FALSE(visible(f, "aNewEmpty"));
    EXPECT_EQ(visibleCaptions(f.reportsMenu()),
        QStringList({"Баланс", "Взаиморасчеты", "Карточка счета", "Движение по складу"}));
    // The form has not been shown, so isVisible() would be false for any child; isVisibleTo tells
    // whether the button would appear with the form.
    EXPECT_TRUE(f.reportsButton()->isVisibleTo(&f));
}

TEST_F(MainFormTest, SimpleModeKeepsRightsHidden)
{
    // With no rights at all the short set must not bring back actions that rights hide;
    // aShowBalance_V2 shows that an action can be visible without any right.
    fakeState().rights = {};
    Switches().FIsSimple = true;
    TMainForm f(dm);
    EXPECT_FALSE(visible(f, "aNewWH"));
    EXPECT_FALSE(visible(f, "aShowBlnBsn"));
    EXPECT_TRUE(visible(f, "aShowBalance_V2"));
}

// A subsystem's registered opener enables its action; an error of the opener
// reaches the user instead of leaving the slot.
TEST_F(MainFormTest, RegisteredOpenersEnableTheirActions)
{
    int opened = 0;
    Catalogue().addOpener(QStringLiteral("aShowCurrencyList"), [&] {
        // Counted before the throw, so opened == 1 proves that the opener ran, and the single box
        // proves that its error was caught and shown.
        ++opened;
        throw UserError(QStringLiteral("сбой окна"));
    });
    TMainForm f(dm);
    EXPECT_TRUE(f.action("aShowCurrencyList")->isEnabled());
    EXPECT_FALSE(f.action("aShowURLList")->isEnabled());
    f.action("aShowCurrencyList")->trigger();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains("сбой окна"));
}

TEST_F(MainFormTest, StatusTextsByMessage)
{
    TMainForm f(dm);
    EXPECT_EQ(f.statusText(0), "Пользователь: Иванов Иван Иванович");
    SetStatusText("Готово", 1);
    EXPECT_EQ(f.statusText(1), "Готово");
    // Long texts are shown whole: the panels widen for them.
    f.resize(1200, 600);
    // The panels get their final widths from the layout, which needs a shown form and a turn of
    // the event loop before they are measured.
    f.show();
    SetStatusText("Всего представителей: 1234567", 1);
    QCoreApplication::processEvents();
    for (QLabel* panel : f.statusBar()->findChildren<QLabel*>()) {
        if (!panel->text().isEmpty()) {
            EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()))
                << panel->text().toStdString();
        }
    }
    f.hide();
    // Panel number 4 is meant to lie past the last panel: the text must be dropped and not land in
    // an existing one.
    WindowMessageEvent beyond(WM_SETSTATUSTEXT, 0, 4, "лишнее");
    QCoreApplication::sendEvent(&f, &beyond);
    for (int i = 0; i < TMainForm::kStatusPanels; ++i)
        EXPECT_NE(f.statusText(i), "лишнее");
    int refreshed = 0;
    Catalogue().services.refreshArcOper = [&](int id) { refreshed = id; };
    // postEvent takes ownership of the event, hence new, and delivers it only in processEvents;
    // sendEvent above is immediate and works with an event on the stack.
    QCoreApplication::postEvent(&f, new WindowMessageEvent(WM_OPERCHANGED, 42));
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshed, 42);
}

TEST_F(MainFormTest, AccrualOnShowAndTimerNeedRight5000)
{
    struct Case {
        int business;
        bool right;
        int expectedRuns;
        bool timer;
    };
    // Right 5000 is granted in business 3 only. Business -1 therefore gives no run despite the
    // right, 3 without the right gives none either, and 3 with it gives one run on show and a
    // running timer.
    const Case cases[] = {{-1, true, 0, false}, {3, false, 0, false}, {3, true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        fakeState().rightsInBusiness.clear();
        if (c.right)
            fakeState().rightsInBusiness = {{5000, 3}};
        dm.forgetRights(); // the rights changed: not the answers remembered for the former case
        dm.config.DefB_APN = c.business;
        int runs = 0;
        Catalogue().services.runAccrual = [&](QWidget*, int, int) { ++runs; };
        TMainForm f(dm);
        f.show();
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_EQ(f.accrualTimer()->isActive(), c.timer);
        EXPECT_EQ(f.accrualTimer()->interval(), 1200000);
        if (c.timer) {
            // A failing run is ignored and the timer goes on.
            Catalogue().services.runAccrual = [&](QWidget*, int, int) {
                ++runs;
                throw UserError("сбой");
            };
            // Called directly instead of waiting 1200000 ms, that is 20 minutes: the run on show
            // made runs 1, this failing one makes it 2.
            f.RxTimerEvent1Timer();
            EXPECT_EQ(runs, 2);
            EXPECT_TRUE(f.accrualTimer()->isActive());
            EXPECT_TRUE(boxes.isEmpty());
        }
        // The form asks before it closes. Afterwards the default answer returns and the question
        // is removed from boxes, or the isEmpty check of a later case would see it.
        answer = QMessageBox::Yes;
        f.close();
        answer = QMessageBox::Ok;
        boxes.clear();
    }
}

TEST_F(MainFormTest, OpenDayReminderOnFirstShow)
{
    Switches().FOpenDay = true;
    fakeState().closedDays = {"Торговый дом"};
    TMainForm f(dm);
    f.show();
    EXPECT_EQ(boxes,
        QStringList{"Необходимо открыть день | Не открыт день в бизнесе \r\nТорговый дом\r\nВам "
                    "необходимо открыть день и задать курсы валют"});
    answer = QMessageBox::Yes;
    f.close();
}

TEST_F(MainFormTest, CloseAsksFirst)
{
    TMainForm f(dm);
    f.show();
    answer = QMessageBox::No;
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    // value(0) gives an empty string when no question came, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(boxes.value(0), dm.appTitle() + " | Завершать работу с программой?");
    answer = QMessageBox::Yes;
    EXPECT_TRUE(f.close());
}

} // namespace
