// The journal's "Назначить" on the real servers over the demo data: the
// users list picks another user, who then holds the operation; a user
// without right 13 in the operation's business is refused and the operation
// stays unassigned.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "Clock.h"
#include "Journal.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RefData.h"
#include "SharedRecords.h"
#include "frArc.h"
#include "uArc.h"
#include "uDM.h"

#include <QAction>
#include <QDateEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Runs the assign action in two sessions over one database: the administrator gives an operation
// to another user, then a manager is refused when choosing the administrator and takes the
// operation himself. openArchive fills the journal, freeOperation finds a row the action can take,
// and checkerOf reads the outcome from the oper table, so a change made just in the client would
// not pass.
class ArcAssign : public ClientServerTest {
protected:
    // The archive of "Торговый дом" over the last 150 days.
    TfArc* openArchive()
    {
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_business = std::stoi(q("SELECT id_business::text FROM business WHERE name = 'Торговый дом'"));
        TArc* arc = ShowArc(p);
        if (!arc)
            return nullptr;
        arc->fArc1->dtFrom->setDate(Clock::today().addDays(-150));
        // The start date goes in first, so that the filter is applied to the wider period.
        arc->fArc1->ApplyOperFilter(-1);
        return arc->fArc1;
    }

    // The first unapproved, unassigned, unblocked warehouse operation other than skip; -1 when none.
    static int freeOperation(ClientDataSet* ds, int skip = -1)
    {
        // Reading by index does not choose the current row: callers locate the returned id before
        // they trigger the action, which works on the current row.
        for (int r = 0; r < ds->recordCount(); ++r) {
            const RecordRef rec = ds->recordAt(r);
            const int id = int(rec.asInteger(u"id_Oper"));
            if (id != skip && rec.asInteger(u"OperVid") == 1 && isNullish(rec.value(u"CheckDate"))
                && isNullish(rec.value(u"id_UserChecker")) && !rec.asBoolean(u"Blocked"))
                return id;
        }
        return -1;
    }

    // Gives the user's id as text, or "-" for an unassigned operation, so that both outcomes
    // compare as plain strings.
    std::string checkerOf(int oper)
    {
        return q("SELECT coalesce(id_userchecker::text, '-') FROM oper WHERE id_oper = $1::int", std::to_string(oper));
    }
};

TEST_F(ArcAssign, ChosenUserTakesTheOperation)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupJournal(Catalogue());
    const std::string manager
        = q("INSERT INTO users (login, password, lastname, firstname) VALUES ('manager', "
            "crypt('Пароль менеджера', gen_salt('bf')), 'Менеджер', 'Тест') RETURNING id_user::text");
    q("INSERT INTO user_group_member (id_group, id_user) SELECT id_group, $1::int FROM user_group "
      "WHERE name = 'Менеджеры' RETURNING 1",
        manager);
    const std::string admin = q("SELECT id_user::text FROM users WHERE login = 'admin'");
    // A value that is not nullish: if the pick were skipped, the later isNullish check would fail
    // instead of passing unnoticed.
    QVariant offered = QStringLiteral("not asked");
    std::string chosen = manager;
    // The same reference brings in the row's user and takes out the choice, so the old value is
    // saved before it is overwritten. chosen is read at each call, which lets the second session
    // answer with another user through the same function.
    Catalogue().services.pickUser = [&](QVariant& id, QString& name) {
        offered = id;
        id = std::stoi(chosen);
        name = QStringLiteral("Менеджер Тест");
        return true;
    };

    auto dm = std::make_unique<TDM>();
    login(*dm, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
    // A fatal failure inside login returns from login alone, so the test has to stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    TfArc* journal = openArchive();
    ASSERT_NE(journal, nullptr) << boxes.join(" / ").toStdString();
    ClientDataSet* ds = journal->dataSet();
    const int first = freeOperation(ds);
    ASSERT_GT(first, 0) << "the demo's last days need an unapproved warehouse operation";
    ASSERT_TRUE(ds->locate(QStringLiteral("id_Oper"), first));
    QAction* assign = journal->action(QStringLiteral("aSetUser"));
    ASSERT_TRUE(assign->isEnabled());
    assign->trigger();
    EXPECT_TRUE(isNullish(offered)) << "the pick starts from the row's unassigned user";
    EXPECT_EQ(checkerOf(first), manager) << boxes.join(" / ").toStdString();
    // The re-read can move the current row, and the two checks below need this one.
    ASSERT_TRUE(ds->locate(QStringLiteral("id_Oper"), first));
    EXPECT_EQ(ds->value(u"id_UserChecker").toString().toStdString(), manager) << "the journal was re-read";
    EXPECT_FALSE(assign->isEnabled()) << "an assigned row is not assigned again";
    // The windows are closed while the data module still exists, and it is destroyed before the
    // next session creates its own.
    closeListWindows();
    dm.reset();

    // The manager holds no right 13 in the business: choosing the
    // administrator is refused and the operation stays free.
    dm = std::make_unique<TDM>();
    login(*dm, QStringLiteral("manager"), QStringLiteral("Пароль менеджера"));
    ASSERT_FALSE(HasFatalFailure());
    journal = openArchive();
    ASSERT_NE(journal, nullptr) << boxes.join(" / ").toStdString();
    ds = journal->dataSet();
    const int second = freeOperation(ds, first);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(ds->locate(QStringLiteral("id_Oper"), second));
    // Emptied so that the single box expected below comes from this attempt.
    boxes.clear();
    chosen = admin;
    assign = journal->action(QStringLiteral("aSetUser"));
    ASSERT_TRUE(assign->isEnabled());
    assign->trigger();
    EXPECT_EQ(checkerOf(second), "-");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Ошибка!"))) << boxes[0].toStdString();
    // Taking it for himself stays open to him.
    chosen = manager;
    // No locate here: the refused attempt has to leave the same row current and its action usable.
    assign->trigger();
    EXPECT_EQ(checkerOf(second), manager) << boxes.join(" / ").toStdString();
    closeListWindows();
}

} // namespace
