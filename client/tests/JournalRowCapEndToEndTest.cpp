// The journal's row cap on the real servers over the demo data: a period with
// more rows than the cap is refused with the server's text in the user's box,
// the journal stays usable, and the same period reads again once it fits.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "Clock.h"
#include "Journal.h"
#include "ListWindow.h"
#include "RefData.h"
#include "SharedRecords.h"
#include "frArc.h"
#include "uArc.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class JournalRowCap : public ClientServerTest {
protected:
    static void closeWindows()
    {
        // The windows are collected first and held by QPointer, because deleting one may destroy
        // another; such an entry turns null, and deleting null does nothing.
        QList<QPointer<TListWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TListWindow*>(w))
                windows << window;
        qDeleteAll(windows);
    }

    void setCap(int rows)
    {
        // The cap is changed directly in the database while the servers run. The result of exec
        // has to be released with PQclear.
        PQclear(exec(
            ("UPDATE qrt_setting SET value = '" + std::to_string(rows) + "' WHERE name = 'journal_row_cap'").c_str()));
    }
};

TEST_F(JournalRowCap, RefusalReachesTheUserAndTheJournalReadsAgainOnceItFits)
{
    TDM dm;
    // Declared after dm, the guard runs first on the way out, so the windows are gone before the
    // data module they were opened with.
    const auto windows = qScopeGuard([] { closeWindows(); });
    if (!startClient())
        return;
    SetupRefData(WindowCatalogue::instance());
    SetupJournal(WindowCatalogue::instance());
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    // A fatal failure inside login ends just that helper, so the test has to check for it and stop
    // itself.
    if (HasFatalFailure())
        return;

    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    TfArc* journal = arc->fArc1;
    journal->dtFrom->setDate(Clock::today().addDays(-150));
    QAction* refresh = journal->action(QStringLiteral("aRefreshe"));
    refresh->trigger();
    const int rows = journal->dataSet()->recordCount();
    // More than one row is needed so that a cap of rows - 1 is still positive.
    ASSERT_GT(rows, 1) << boxes.join(" / ").toStdString();

    // One row below the count is the smallest excess: with 20 rows the cap is 19, and the refusal
    // has to name 19.
    setCap(rows - 1);
    boxes.clear();
    refresh->trigger();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().endsWith(
        QStringLiteral(" | Слишком много операций за период: больше %1 строк. Сузьте период или условия отбора.")
            .arg(rows - 1)))
        << boxes.first().toStdString();
    EXPECT_TRUE(journal->isEnabled());

    // A cap equal to the row count must pass, which fixes the boundary: only more rows than the
    // cap are refused. The same window and period are used, with no new login.
    setCap(rows);
    boxes.clear();
    refresh->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(journal->dataSet()->recordCount(), rows);
}

} // namespace
