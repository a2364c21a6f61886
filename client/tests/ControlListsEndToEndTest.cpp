// The control lists on the real servers: each opened from the main window's
// action for the business it kept, listing the rows the database gives for
// the same filter and period; without a business the empty list; a failed
// first reading leaves no window and shows the error.

#include "ClientServerTest.h"

#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "Journal.h"
#include "RefData.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "frArc.h"
#include "frRptFrame.h"
#include "uDM.h"
#include "uMain.h"
#include "uOperList.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QScopeGuard>

#include <map>

namespace qrt::client::test {
namespace {

QList<TOperList*> openLists()
{
    QList<TOperList*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<TOperList*>(w))
            out << list;
    return out;
}

// The window the action opened: the one not open before.
TOperList* opened(const QList<TOperList*>& before)
{
    for (TOperList* w : openLists())
        if (!before.contains(w))
            return w;
    return nullptr;
}

void closeLists()
{
    QList<QPointer<TOperList>> windows;
    for (TOperList* w : openLists())
        windows << w;
    qDeleteAll(windows);
}

class ControlListsEndToEnd : public ClientServerTest { };

TEST_F(ControlListsEndToEnd, EachListFromTheMainWindow)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupJournal(Catalogue());
    const std::string td = scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const std::string admin = scalar("SELECT id_user FROM users WHERE login = 'admin'");
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    const auto windows = qScopeGuard([] { closeLists(); });
    TMainForm form(dm);
    form.show();
    // Today's operations: an empty one and its deleted twin.
    const auto emptyOper = [&] {
        return CallServer(QStringLiteral("OP_EmptyAdd"),
            {dm.userId(), false, QVariant(), QVariant(), QStringLiteral("Проверка"), std::stoi(td), QVariant(),
                QVariant()})
            .toInt();
    };
    const int empty = emptyOper();
    const int deleted = emptyOper();
    ASSERT_GT(deleted, 0) << boxes.join(" / ").toStdString();
    CallServer(QStringLiteral("OP_OperDel"), {deleted});

    // The same call in the database, as the user, for today.
    const std::string today = "p_datefrom => current_date, p_dateto => current_date + time '23:59:59.999'";
    const std::string ownDays = "p_datefrom => current_date, p_dateto => current_date + 1";
    const std::map<ControlList, std::string> sameCall = {
        {ControlList::Del, "\"UN_ArcBy_Old\"(" + td + ", " + today + ", p_deleted => true)"},
        {ControlList::Corr, "\"UN_ArcBy_Old\"(" + td + ", " + today + ", p_deleted => false, p_correct => true)"},
        {ControlList::Empty, "\"UN_ArcBy_Old\"(" + td + ", " + today + ", p_deleted => false, p_opervid => 0)"},
        {ControlList::HasViza, "\"UN_ArcBy_Old\"(" + td + ", true, " + today + ", p_deleted => false)"},
        {ControlList::NotHasViza, "\"UN_ArcBy_Old\"(" + td + ", false, " + today + ", p_deleted => false)"},
        {ControlList::Zatrata, "\"UN_ArcBy_Old\"(" + td + ", " + today + ", p_deleted => false, p_koeff => -1)"},
        {ControlList::Rate, "\"UN_ArcBy_Old\"(" + td + ", " + today + ", p_deleted => false, p_opervid => -1)"},
        {ControlList::Minus, "\"UN_ArcMinusOper\"(" + td + ", true, " + ownDays + ")"},
        {ControlList::Foget, "\"UN_ArcFogetOper\"(" + td + ", " + ownDays + ")"},
        {ControlList::Self, "\"UN_ArcSelfOper\"(" + td + ", " + ownDays + ")"},
    };
    actAs(admin);
    for (const ControlListDef& def : ControlListDefs()) {
        SCOPED_TRACE(def.caption);
        SaveRegValue(std::stoi(td), QString::fromLatin1(kRegRoot) + def.componentName, QStringLiteral("id_Bsn"));
        const QList<TOperList*> before = openLists();
        form.action(QString::fromLatin1(def.actionName))->trigger();
        TOperList* w = opened(before);
        ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(def.caption));
        EXPECT_TRUE(w->isWindow() && !w->parentWidget());
        ClientDataSet* rows = w->fRptFrame1->fArc1->dataSet();
        ASSERT_TRUE(rows->isActive());
        ClientDataSet& users = w->fRptFrame1->cdsUser;
        const RecordRef all = users.recordAt(users.recordCount() - 1);
        EXPECT_EQ(all.asString(u"FIO"), "Все операции");
        EXPECT_EQ(
            std::to_string(all.asInteger(u"Cnt")), scalar(("SELECT count(*) FROM " + sameCall.at(def.list)).c_str()));
        // Lists re-read after the user list show every row, today's empty operation among them.
        if (def.list == ControlList::Empty || def.list == ControlList::NotHasViza || def.list == ControlList::Foget) {
            EXPECT_GE(rows->findRow({QStringLiteral("id_Oper")}, {empty}), 0);
        }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();

    // Opened twice: two windows. Without a kept business: the empty list, nothing asked.
    const QList<TOperList*> before = openLists();
    SaveRegValue(-1, QString::fromLatin1(kRegRoot) + "OperList_Self", QStringLiteral("id_Bsn"));
    form.action(QStringLiteral("aShowSelfOperList"))->trigger();
    TOperList* noBusiness = opened(before);
    ASSERT_NE(noBusiness, nullptr);
    EXPECT_EQ(openLists().size(), before.size() + 1);
    EXPECT_FALSE(noBusiness->cdsMinus.isActive());
    EXPECT_EQ(noBusiness->fRptFrame1->cdsUser.recordCount(), 1);
    EXPECT_EQ(noBusiness->fRptFrame1->cdsUser.asInteger(u"Cnt"), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();

    // The server gone: no window, the error shown.
    qort.kill();
    qort.waitForFinished(5000);
    const QList<TOperList*> stillOpen = openLists();
    form.action(QStringLiteral("aShowCorrOperList"))->trigger();
    EXPECT_EQ(opened(stillOpen), nullptr);
    EXPECT_FALSE(boxes.isEmpty());
}

} // namespace
} // namespace qrt::client::test
