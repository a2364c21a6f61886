// The yearly budgets window on the real servers over the demo data: opened
// from the main window, a budget made in the header editor, an income section
// and a plain item with monthly plans; one payment tied through the server,
// another from the light journal while the window is open; the months, their
// quarter and the year against the payments, the quarter's detail, a
// deletion, and a counterparty of the light journal put into a section.

#include "ClientServerTest.h"

#include "Budgets.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Journal.h"
#include "JournalBalances.h"
#include "KeyParentModel.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "frArcLite.h"
#include "frBJItemProp_v2.h"
#include "frBJList_v2.h"
#include "frBJTree.h"
#include "frBJTreeProp.h"
#include "frBJTree_v2.h"
#include "uBJItemProp_v2.h"
#include "uBJTreeEdit_v2.h"
#include "uBJTreeProp1.h"
#include "uBJTreeSel.h"
#include "uBJdet.h"
#include "uDM.h"
#include "uMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Runs one scenario in which each stage works on rows made by earlier ones, so a fatal assertion
// ends it early. Modal dialogs are answered by ExecHook callbacks that fill the fields and return
// the outcome of save(), while message boxes are gathered in boxes, whose text explains a failure.
// Keys read from the current tree row (budget, section, item) drive the later steps and the SQL
// queries that check the stored result. The light journal is given no budget: it depends on the
// yearly window being open, which the last checks prove by closing it.
class BudgetYearWindow : public ClientServerTest {
protected:
    // The hooks are static and several capture locals of the test by reference, so they must be
    // emptied before another test could call them with dead references.
    void TearDown() override
    {
        ExecHook<TBJTreeEdit_v2>::hook = {};
        ExecHook<TBJTreeProp1>::hook = {};
        ExecHook<TBJItemProp_v2>::hook = {};
        ExecHook<TBJTreeSel>::hook = {};
        // The windows are collected first and deleted after the loop, so the cast never touches a
        // destroyed widget. QPointer turns null if deleting one window takes another with it, and
        // deleting null does nothing.
        QList<QPointer<TBJdet>> details;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TBJdet*>(w))
                details << d;
        qDeleteAll(details);
        ClientServerTest::TearDown();
    }

    // A figure of the tree's item row.
    static double figure(TfBJTree_v2* tree, int item, const QString& field)
    {
        TKeyParentModel* m = tree->model();
        // Items are looked for by key and not by position, so the helper does not depend on the
        // current row or on the order of the tree.
        const int n = m->findNode([&](const TKeyParentModel::Node& node) {
            return m->value(node, QStringLiteral("id_BJ_Item")).toInt() == item;
        });
        // A row that is not found and a null cell both give 0, so callers can compare plain
        // numbers.
        const QVariant v = n < 0 ? QVariant() : m->value(m->indexOfNode(n), field);
        return isNullish(v) ? 0.0 : v.toDouble();
    }

    // Focuses the tree's column of the field on the current row.
    static void focusColumn(TfBJTree_v2* tree, const QString& field)
    {
        // Needs a current row: siblingAtColumn keeps the row and changes only the column, and with
        // no current index it yields an invalid one. Callers run LocateRow first.
        for (int c = 0; c < tree->model()->columnCount(); ++c)
            if (tree->fieldOf(c) == field)
                tree->tree->setCurrentIndex(tree->tree->currentIndex().siblingAtColumn(c));
    }
};

TEST_F(BudgetYearWindow, MonthsQuarterYearDetailAndTheLightJournal)
{
    TDM dm;
    // Declared after dm, so it runs before dm is destroyed and the list windows close while the
    // data module still exists.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!startClient())
        return;
    SetupRefData(WindowCatalogue::instance());
    SetupJournal(WindowCatalogue::instance());
    SetupBudgets(WindowCatalogue::instance());
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    // A fatal assertion inside login() returns only from login(), so the test has to look for it
    // here and stop.
    ASSERT_FALSE(HasFatalFailure());
    // The standing reply to message boxes; assigning an item to operations asks for a confirmation
    // further down.
    answer = QMessageBox::Yes;
    const int business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    const std::string bsn = std::to_string(business);

    // Two approved incoming payments in the business currency, in two months
    // of one quarter of one year.
    const QStringList found = QString::fromStdString(
        scalar("SELECT string_agg(id_oper || ':' || y || ':' || m || ':' || priceoper, ',' ORDER BY y, m) FROM ("
               "SELECT DISTINCT ON (y, m) o.id_oper, extract(year FROM o.datecreate)::int y, "
               "extract(month FROM o.datecreate)::int m, o.priceoper FROM oper o JOIN business b USING "
               "(id_business) WHERE o.id_business = $1::int AND o.opervid = 2 AND o.opertypein AND o.checkdate "
               "IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.id_currencyoper = b.id_currency "
               "ORDER BY y, m, o.id_oper) x",
            {bsn.c_str()}))
                                  .split(u',', Qt::SkipEmptyParts);
    // One "id:year:month:price" entry of the query. An oper of 0 means no payment has been chosen
    // yet.
    struct Pay {
        int oper = 0, year = 0, month = 0;
        double sum = 0;
    };
    QList<Pay> pays;
    for (const QString& f : found) {
        const QStringList p = f.split(u':');
        pays.append({p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toDouble()});
    }
    Pay first, second;
    // Comparing neighbours is enough, because the query gives one payment per month, sorted by
    // year and month. Months 2 and 3 both give (m - 1) / 3 = 0 and match; months 3 and 4 give 0
    // and 1 and do not. The loop stops at the first pair, since first.oper is then no longer 0,
    // and first holds the earlier month.
    for (int i = 1; i < pays.size() && !first.oper; ++i)
        if (pays[i].year == pays[i - 1].year && (pays[i].month - 1) / 3 == (pays[i - 1].month - 1) / 3) {
            first = pays[i - 1];
            second = pays[i];
        }
    ASSERT_GT(first.oper, 0) << "the demo data need incoming payments in two months of one quarter";
    const int year = first.year;
    // Month 5 gives (5 - 1) / 3 + 1 = 2, and q becomes "Q2", the suffix of the quarter's fields in
    // the tree.
    const int quarter = (first.month - 1) / 3 + 1;
    const QString q = QStringLiteral("Q%1").arg(quarter);

    // The main window's action opens the window.
    TMainForm form(dm);
    form.show();
    ASSERT_TRUE(form.action(QStringLiteral("aShowBJList_v2"))->isEnabled());
    form.action(QStringLiteral("aShowBJList_v2"))->trigger();
    TListWindow* window = TListWindow::bringForward(QStringLiteral("TBJList_v2"));
    ASSERT_NE(window, nullptr) << boxes.join(" / ").toStdString();
    auto* list = qobject_cast<TfBJList_v2*>(window->content());
    ASSERT_NE(list, nullptr);
    list->chooseBusiness(business);
    // A combo box that is not editable ignores text missing from its items, so the check of year()
    // proves that the year was really taken.
    list->cbYear->setCurrentText(QString::number(year));
    ASSERT_EQ(list->year(), year);
    ASSERT_TRUE(list->aAdd->isEnabled());

    // Installed before the action is triggered, because the dialog is answered while trigger()
    // runs. A refused save() returns Rejected, and the check of the budget key then fails with the
    // collected messages.
    ExecHook<TBJTreeEdit_v2>::hook = [&](TBJTreeEdit_v2& d) {
        d.edName->setText(QStringLiteral("План года"));
        d.seYear->setValue(year);
        return d.save() ? QDialog::Accepted : QDialog::Rejected;
    };
    list->aAdd->trigger();
    const int budget = list->currentBudget();
    ASSERT_GT(budget, 0) << boxes.join(" / ").toStdString();
    // The dialog was given only a year; the stored period must span it from 1 January to 31
    // December.
    EXPECT_EQ(scalar("SELECT startdate::date || ' ' || stopdate::date FROM bj_obj WHERE id_bj_obj = $1::int",
                  {std::to_string(budget).c_str()}),
        std::to_string(year) + "-01-01 " + std::to_string(year) + "-12-31");
    TfBJTree_v2* tree = list->fBJTree1;
    ASSERT_EQ(tree->budget(), budget);

    // A base income section, then a plain item in it with the plans of both months.
    ExecHook<TBJTreeProp1>::hook = [](TBJTreeProp1& d) {
        d.frame->edName->setText(QStringLiteral("Поступления"));
        return d.frame->save() ? QDialog::Accepted : QDialog::Rejected;
    };
    // The enabled states and captions of the menu are worked out by this call, so it comes before
    // they are read, and again after the current row has changed.
    tree->applyMenuRules();
    ASSERT_TRUE(tree->aNewBaseIn->isEnabled());
    EXPECT_FALSE(tree->aAddItem->isEnabled()) << "no section yet";
    tree->aNewBaseIn->trigger();
    // The new section becomes the current row, which is how its key is learned. It is kept for the
    // check after the deletion and for the counterparty at the end.
    const int section = tree->currentValue(QStringLiteral("id_BJ_Tree")).toInt();
    ASSERT_GT(section, 0) << boxes.join(" / ").toStdString();
    tree->applyMenuRules();
    ASSERT_TRUE(tree->aAddItem->isEnabled());
    EXPECT_EQ(tree->aAddItem->text(), QStringLiteral("Добавить статью в группу \"Поступления\""));
    ExecHook<TBJItemProp_v2>::hook = [&](TBJItemProp_v2& d) {
        d.frame->edName->setText(QStringLiteral("Выручка"));
        // The third argument adjusts the plan: 1000 with -100 makes a total of 900, while the null
        // one leaves 2000 as it is. The quarter's plan is therefore 2900.
        d.frame->setMonth(first.month, 1000, -100);
        d.frame->setMonth(second.month, 2000, QVariant());
        return d.frame->save() ? QDialog::Accepted : QDialog::Rejected;
    };
    tree->aAddItem->trigger();
    const int item = tree->currentValue(QStringLiteral("id_BJ_Item")).toInt();
    ASSERT_GT(item, 0) << boxes.join(" / ").toStdString();
    EXPECT_EQ(tree->currentValue(QStringLiteral("Name")).toString(), QStringLiteral("Выручка"));

    // The first payment tied through the server, the second from the light
    // journal on the budget of the open window, with the picker's item.
    CallServer(QStringLiteral("BJ_OperRelEDIT"), {budget, item, first.oper});
    ExecHook<TBJTreeSel>::hook = [&](TBJTreeSel& d) {
        // LocateRow takes the item key first and the section key second, with kBJNoKey in place of
        // the one that is not searched for.
        d.fBJTree1->LocateRow(item, kBJNoKey);
        return QDialog::Accepted;
    };
    TfArcLite lite;
    TBlnDetailData days;
    InitBlnDetailData(days);
    days.id_business = business;
    // The journal is loaded for the second payment's month alone. The end is the first day plus a
    // month minus a day, which gives the right last day for any month length, such as 30 April.
    days.DateFrom = QDateTime(QDate(year, second.month, 1), QTime(0, 0));
    days.DateTo = QDateTime(QDate(year, second.month, 1).addMonths(1).addDays(-1), QTime(0, 0));
    lite.LoadBlnDetail(days);
    // locate() also makes the payment the current row, the one the action then works on.
    ASSERT_TRUE(lite.dataSet()->locate(QStringLiteral("id_Oper"), second.oper)) << boxes.join(" / ").toStdString();
    ASSERT_TRUE(lite.aSetBJItem->isEnabled());
    lite.aSetBJItem->trigger();
    EXPECT_TRUE(
        boxes.contains(QStringLiteral("Подтвердите действие | Назначить финансовым операциям статью \"Выручка\"?")))
        << boxes.join(" / ").toStdString();
    // Read from the database, so the check does not rely on what either window shows.
    EXPECT_EQ(scalar("SELECT id_bj_item FROM bj_oper_rel WHERE id_oper = $1::int AND id_bj_obj = $2::int",
                  {std::to_string(second.oper).c_str(), std::to_string(budget).c_str()}),
        std::to_string(item));

    // Months, their quarter and the year.
    tree->Refresh();
    // Field names are a prefix plus a period: S_Pay5 for May, S_PayQ2 for its quarter, S_PayYear
    // for the year.
    const QString m1 = QString::number(first.month);
    const QString m2 = QString::number(second.month);
    EXPECT_NEAR(figure(tree, item, QStringLiteral("PlanTotal") + m1), 900, 0.005);
    EXPECT_NEAR(figure(tree, item, QStringLiteral("S_Pay") + m1), first.sum, 0.005);
    EXPECT_NEAR(figure(tree, item, QStringLiteral("S_Pay") + m2), second.sum, 0.005);
    // Delta is plan minus payments, so it goes below zero when more was paid than the 2000
    // planned.
    EXPECT_NEAR(figure(tree, item, QStringLiteral("Delta") + m2), 2000 - second.sum, 0.005);
    EXPECT_NEAR(figure(tree, item, QStringLiteral("PlanTotal") + q), 2900, 0.005);
    EXPECT_NEAR(figure(tree, item, QStringLiteral("S_Pay") + q), first.sum + second.sum, 0.005);
    EXPECT_NEAR(figure(tree, item, QStringLiteral("S_PayYear")), first.sum + second.sum, 0.005);
    // PRC is the paid share of the plan in percent: payments of 1450 against 2900 would give 50.
    EXPECT_NEAR(figure(tree, item, QStringLiteral("PRC") + q), (first.sum + second.sum) / 2900 * 100, 0.005);

    // The quarter's detail: the quarter's days, both payments, their sum.
    tree->LocateRow(item, kBJNoKey);
    // The period of the detail follows from the focused column, so a cell of the quarter must be
    // current before the menu rules run.
    focusColumn(tree, QStringLiteral("S_Pay") + q);
    // The numbers fit an order of three months followed by their quarter: the first quarter is
    // band 4, the second band 8.
    EXPECT_EQ(tree->focusedBand(), quarter * 4);
    // For quarter 2 the months run from 2 * 3 - 2 = 4 to 2 * 3 = 6, so the pair is 1 April and 30
    // June.
    EXPECT_EQ(tree->BandPeriod(),
        std::make_pair(QDate(year, quarter * 3 - 2, 1), QDate(year, quarter * 3, 1).addMonths(1).addDays(-1)));
    tree->applyMenuRules();
    ASSERT_TRUE(tree->aDetail->isEnabled());
    EXPECT_EQ(tree->aDetail->text(), QStringLiteral("Детализация, %1 кв. %2").arg(quarter).arg(year));
    tree->aDetail->trigger();
    // The action returns no window, so the detail is found among the top-level widgets.
    TBJdet* detail = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TBJdet*>(w))
            detail = d;
    ASSERT_NE(detail, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        detail->windowTitle(), QStringLiteral("Детализация, %1 кв. %2 по статье \"Выручка\"").arg(quarter).arg(year));
    // The yearly budget's operations are read from cdsBJDet2, whereas the test of the ordinary
    // budgets reads cdsBJDet.
    ClientDataSet* ops = detail->cdsBJDet2;
    ASSERT_EQ(ops->recordCount(), 2);
    double sum = 0;
    for (int r = 0; r < ops->recordCount(); ++r)
        sum += ops->recordAt(r).value(u"S_Pay").toDouble();
    EXPECT_NEAR(sum, first.sum + second.sum, 0.005);
    // Closed before its item is deleted; TearDown takes care of it only when an assertion above
    // ends the test early.
    delete detail;

    // Deleting the only item leaves its section current; the light journal's
    // actions wait for an open yearly budget.
    tree->LocateRow(item, kBJNoKey);
    // The state of aDel is read after the row rules, not the menu rules used for the other
    // actions.
    tree->applyRowRules();
    ASSERT_TRUE(tree->aDel->isEnabled());
    tree->aDel->trigger();
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_item WHERE id_bj_item = $1::int", {std::to_string(item).c_str()}), "0");
    EXPECT_EQ(tree->currentValue(QStringLiteral("id_BJ_Tree")).toInt(), section);

    // A counterparty of the light journal goes into the section picked on the open budget.
    ExecHook<TBJTreeSel>::hook = [&](TBJTreeSel& d) {
        d.fBJTree1->LocateRow(kBJNoKey, section);
        return QDialog::Accepted;
    };
    ClientDataSet* rows = lite.dataSet();
    // withCA is a record number counted from 1, while recordAt counts from 0. The search goes back
    // from the end: with 5 rows and the last counterparty at index 3 it stops at 4, and with none
    // it reaches 0.
    int withCA = rows->recordCount();
    while (withCA > 0 && isNullish(rows->recordAt(withCA - 1).value(u"id_ContrAgent")))
        --withCA;
    ASSERT_GT(withCA, 0) << "the month needs an operation with a counterparty";
    rows->setRecNo(withCA);
    // Taken before the action runs, so the queries below look for the counterparty that was
    // current at that moment.
    const std::string counterparty = rows->value(u"id_ContrAgent").toString().toStdString();
    ASSERT_TRUE(lite.aSelBJGrp->isEnabled());
    lite.aSelBJGrp->trigger();
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_item WHERE id_bj_tree = $1::int AND id_contragent = $2::int",
                  {std::to_string(section).c_str(), counterparty.c_str()}),
        "1")
        << boxes.join(" / ").toStdString();
    lite.aSelBJGrp->trigger(); // a second time: no second item
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_item WHERE id_bj_tree = $1::int AND id_contragent = $2::int",
                  {std::to_string(section).c_str(), counterparty.c_str()}),
        "1");
    // Entries of boxes have the form "title | text"; this message has a blank title, hence the
    // leading bar.
    EXPECT_TRUE(boxes.contains(QStringLiteral(" | Контрагент уже есть в группе \"Поступления\"")))
        << boxes.join(" / ").toStdString();

    // The service reports the budget of the open yearly window and -1 once that window is gone.
    EXPECT_EQ(Catalogue().services.currentYearBudget().budget, budget);
    delete window;
    EXPECT_EQ(Catalogue().services.currentYearBudget().budget, -1);
    // Moving to the last row and back gives the journal row changes on which to work out its
    // actions again, now without a budget.
    lite.dataSet()->last();
    lite.dataSet()->first();
    EXPECT_FALSE(lite.aSetBJItem->isEnabled());
    EXPECT_FALSE(lite.aSelBJGrp->isEnabled());
}

} // namespace
