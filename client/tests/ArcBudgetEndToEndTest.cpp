// The journal's budget item and report actions on the real servers over the
// demo data: an item picked on the business's budget goes to the selected
// financial operations and the current one, a warehouse operation keeps none;
// the report actions hand the row's object and day to the report service.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Journal.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RefData.h"
#include "ServerAccess.h"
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

// Triggers the journal's own actions while lambdas in Catalogue().services take the place of the
// budget item window and the report. openArchive starts the client, logs in and loads the rows;
// rowsOfKind chooses the operations to work on; budgetItemOf reads a saved tie back through a data
// set other than the journal's.
class ArcBudget : public ClientServerTest {
protected:
    // The archive of "Торговый дом" over the last 150 days.
    TfArc* openArchive(TDM& dm)
    {
        if (!startClient())
            return nullptr;
        SetupRefData(WindowCatalogue::instance());
        SetupJournal(WindowCatalogue::instance());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A failed login ends login alone, so it is turned into a null result here, which the
        // tests assert on.
        if (HasFatalFailure())
            return nullptr;
        business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_business = business;
        TArc* arc = ShowArc(p);
        if (!arc)
            return nullptr;
        arc->fArc1->dtFrom->setDate(Clock::today().addDays(-150));
        arc->fArc1->ApplyOperFilter(-1);
        return arc->fArc1;
    }

    // Rows of distinct unblocked operations of the kind, at most count.
    static QList<int> rowsOfKind(ClientDataSet* ds, int kind, int count)
    {
        // One operation can take several journal rows, so ids are remembered and just the first
        // row of each counts. With count 2 and rows of operations 5, 5 and 8, the result is rows 0
        // and 2. Fewer rows than asked for come back when the data runs out, so callers check the
        // size.
        QList<int> rows;
        QList<qint64> ids;
        for (int r = 0; r < ds->recordCount() && rows.size() < count; ++r) {
            const RecordRef rec = ds->recordAt(r);
            if (rec.asInteger(u"OperVid") == kind && !rec.asBoolean(u"Blocked")
                && !ids.contains(rec.asInteger(u"id_Oper"))) {
                rows << r;
                ids << rec.asInteger(u"id_Oper");
            }
        }
        return rows;
    }

    int business = 0;
};

// The item of the operation's tie to the budget, read back as the editors read it; Null when none.
QVariant budgetItemOf(int oper, int budget)
{
    // This data set belongs to the data module and is shared, so it is closed before its
    // parameters change and closed again by the guard after the value is read.
    ClientDataSet* ds = DM().cdsBJ_ByOper;
    ds->close();
    ds->setParam(u"@id_Oper", oper);
    ds->setParam(u"@id_business", QVariant());
    ds->setParam(u"@id_Oper_OLD", -1);
    ds->open();
    const auto close = qScopeGuard([ds] { ds->close(); });
    // An empty result has two sources, no tie to this budget and a tie without an item. That is
    // why the detach check further down queries the table instead.
    return ds->locate(QStringLiteral("id_BJ_Obj"), budget) ? ds->value(u"id_BJ_Item") : QVariant();
}

// The two halves depend on each other: detaching shows something only because the first run tied
// the same operations to the budget.
TEST_F(ArcBudget, ItemGoesToTheFinancialOperationsOnly)
{
    TDM dm;
    // Declared after dm, so it runs before dm is destroyed, also when an ASSERT leaves the test
    // early.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    int pickedBudget = 0;
    int item = 0;
    bool detach = false;
    // The locals are captured by reference, so item can be filled in after the login and detach
    // can be switched between the two runs without a new function.
    Catalogue().services.selectBudgetItem
        = [&](QVariant& position, QString& name, int budget, const QVariant&, int, bool offerDetach, int mode) {
              EXPECT_EQ(position, QVariant(-1));
              EXPECT_TRUE(offerDetach);
              EXPECT_EQ(mode, 10);
              pickedBudget = budget;
              // An empty position together with a true result means "detach"; it is a confirmed
              // answer, not a cancelled pick.
              position = detach ? QVariant() : QVariant(item);
              name = detach ? QString() : QStringLiteral("Аренда");
              return true;
          };
    TfArc* journal = openArchive(dm);
    ASSERT_NE(journal, nullptr) << boxes.join(" / ").toStdString();
    const int budget = std::stoi(
        scalar("SELECT o.id_bj_obj FROM bj_obj o JOIN business b USING (id_business) WHERE b.name = 'Торговый дом'"));
    // Item names are looked up within this budget's tree, as another budget may have an item of
    // the same name.
    item = std::stoi(
        scalar(("SELECT i.id_bj_item FROM bj_item i JOIN bj_tree t USING (id_bj_tree) WHERE i.name = 'Аренда' AND "
                "t.id_bj_obj = "
            + std::to_string(budget))
                   .c_str()));

    ClientDataSet* ds = journal->dataSet();
    const QList<int> money = rowsOfKind(ds, 2, 2);
    const QList<int> ware = rowsOfKind(ds, 1, 1);
    ASSERT_EQ(money.size(), 2) << "the demo period needs two money operations";
    ASSERT_EQ(ware.size(), 1) << "the demo period needs a warehouse operation";
    // Rows are kept as indexes and turned into ids at each call, so the checks after the action
    // count on the journal keeping its row order.
    const auto idAt = [ds](int row) { return int(ds->recordAt(row).asInteger(u"id_Oper")); };

    // The warehouse row is current, the money rows are selected.
    DataGrid* grid = journal->grid();
    ASSERT_TRUE(ds->locate(QStringLiteral("id_Oper"), idAt(ware[0])));
    for (int row : money)
        grid->model()->setMarked(row, true);
    QAction* assign = journal->action(QStringLiteral("aSetBJItem"));
    ASSERT_TRUE(assign->isEnabled());
    assign->trigger();

    EXPECT_EQ(pickedBudget, budget);
    EXPECT_TRUE(
        boxes.contains(QStringLiteral("Подтвердите действие | Назначить финансовым операциям статью \"Аренда\"?")))
        << boxes.join(" / ").toStdString();
    for (int row : money)
        EXPECT_EQ(budgetItemOf(idAt(row), budget), QVariant(item)) << idAt(row) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(budgetItemOf(idAt(ware[0]), budget).isNull());
    // A busy journal drops messages about changed operations, so the flag has to be down again
    // once the action ends.
    EXPECT_FALSE(journal->FBusy);

    // "Отцепить" (a Null item) takes the operations out of the budget it was picked on.
    detach = true;
    // Nothing is marked again: this run works on the marks left from the first one.
    assign->trigger();
    for (int row : money) {
        // Detaching keeps the row in bj_oper_rel, with notuse set and the item cleared. The two
        // columns are joined into one string, so "true" and "-" give "true-".
        const std::string tie = scalar(("SELECT notuse::text || coalesce(id_bj_item::text, '-') FROM bj_oper_rel "
                                        "WHERE id_oper = "
            + std::to_string(idAt(row)) + " AND id_bj_obj = " + std::to_string(budget))
                                           .c_str());
        EXPECT_EQ(tie, "true-") << idAt(row) << boxes.join(" / ").toStdString();
    }
}

// Each report action is enabled on a row with its object once the reports
// are in the client, and hands the report its opener, filter and mode.
TEST_F(ArcBudget, ReportActionsHandTheRowToTheReport)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeListWindows(); });
    TfArc* journal = openArchive(dm);
    ASSERT_NE(journal, nullptr) << boxes.join(" / ").toStdString();
    ClientDataSet* ds = journal->dataSet();

    // mode starts at -1, a value none of the cases expects, so the first case cannot pass without
    // a call.
    struct Shown {
        QString report;
        TParamBlnc filter;
        int mode = -1;
    } shown;
    struct Case {
        const char* action;
        const char* object;
        // A pointer to member lets one loop check a different filter field for each action.
        QVariant TParamBlnc::*target;
        const char* report;
        int mode;
        bool movement; // business and goods too
    };
    const Case cases[] = {
        {"aA2", "id_Acc", &TParamBlnc::id_Acc, "ShowAccCard_v2", 0, false},
        {"aB2", "id_ContrAgent", &TParamBlnc::id_ContrAgent, "ShowBalance_v2", 0, false},
        {"aWHRep", "id_Warehouse", &TParamBlnc::id_Warehouse, "ShowMovWH", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QString object = QString::fromLatin1(c.object);
        int row = -1;
        for (int i = 0; i < ds->recordCount() && row < 0; ++i)
            if (!isNullish(ds->recordAt(i).value(object)))
                row = i;
        ASSERT_GE(row, 0);
        // Emptied in each round, since the previous case left its function in place and the
        // disabled state has to be seen again.
        Catalogue().services.showReport = {};
        // Record numbers start at 1 while recordAt starts at 0, so index 0 is record 1.
        ds->setRecNo(row + 1);
        QAction* a = journal->action(QString::fromLatin1(c.action));
        EXPECT_FALSE(a->isEnabled()) << "no reports in the client";
        Catalogue().services.showReport = [&](const QString& report, const TParamBlnc& filter, int mode) {
            shown = {report, filter, mode};
        };
        // The business stays the same; the call makes the journal work out its actions again now
        // that the report function is set.
        journal->SetBusiness(journal->FBusiness);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();

        const RecordRef rec = ds->recordAt(row);
        EXPECT_EQ(shown.report, QString::fromLatin1(c.report));
        EXPECT_EQ(shown.mode, c.mode);
        EXPECT_EQ(shown.filter.*c.target, rec.value(object));
        // Both ends of the period are the row's own date, so an operation of 3 March asks for 3
        // March to 3 March.
        EXPECT_EQ(shown.filter.DateFrom, rec.value(u"DateCreate"));
        EXPECT_EQ(shown.filter.DateTo, rec.value(u"DateCreate"));
        if (c.movement) {
            EXPECT_EQ(shown.filter.id_business, rec.value(u"id_business"));
            EXPECT_EQ(shown.filter.id_Goods, rec.value(u"id_Goods"));
        } else {
            // The account and counterparty reports must not be narrowed to the row's business or
            // goods.
            EXPECT_TRUE(isNullish(shown.filter.id_business));
            EXPECT_TRUE(isNullish(shown.filter.id_Goods));
        }
    }
}

} // namespace
