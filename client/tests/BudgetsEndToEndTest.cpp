// The budgets window on the real servers over the demo data: a budget made in
// the header dialog, an income section, account items from the account
// picker, a plain item carried on copies; a money operation tied to the plain
// item executes it, and the detail of the row adds up to its figure; then a
// copy (the constant item's plan carried), a write-off, its cancel, and the
// deletion.

#include "ClientServerTest.h"

#include "Budgets.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "KeyParentModel.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "TwoListPicker.h"
#include "frBJItemProp.h"
#include "frBJList.h"
#include "frBJTree.h"
#include "frBJTreeProp.h"
#include "uBJItemProp.h"
#include "uBJTreeEdit.h"
#include "uBJTreeProp1.h"
#include "uBJdet.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Takes one budget through its life in the list window and its tree, checking each stage by SQL.
// Dialogs are answered by ExecHook callbacks, and the keys of the budget, section and item are
// read from the row that is current after each action. The stages build on each other: the payment
// needs the plain item, and the copy needs the filled budget. After the copy the list stands on
// the copy, so write-off, cancel and deletion act on it and must leave the original alone.
class BudgetsWindow : public ClientServerTest {
protected:
    // Empties the static hooks, one of which refers to locals of the test, and deletes detail
    // windows left by an early exit before the base class tears down.
    void TearDown() override
    {
        ExecHook<TBJTreeEdit>::hook = {};
        ExecHook<TBJTreeProp1>::hook = {};
        ExecHook<TBJItemProp>::hook = {};
        ExecHook<TTwoListPicker>::hook = {};
        QList<QPointer<TBJdet>> details;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TBJdet*>(w))
                details << d;
        qDeleteAll(details);
        ClientServerTest::TearDown();
    }

    // The figure of a tree row whose field equals the value.
    static QVariant figure(TfBJTree* tree, const char* keyField, int key, const char* field)
    {
        TKeyParentModel* m = tree->model();
        const int n = m->findNode([&](const TKeyParentModel::Node& node) {
            return m->value(node, QString::fromLatin1(keyField)).toInt() == key;
        });
        // Returns the raw variant, so a caller can tell a missing row or an empty figure from a
        // real zero.
        return n < 0 ? QVariant() : m->value(m->indexOfNode(n), QString::fromLatin1(field));
    }
};

TEST_F(BudgetsWindow, BudgetFromCreationToDeletion)
{
    TDM dm;
    // Runs before dm is destroyed, because locals are destroyed in reverse order of declaration.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!startClient())
        return;
    SetupRefData(WindowCatalogue::instance());
    SetupBudgets(WindowCatalogue::instance());
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    // Stops the test if login() failed, as its own fatal assertions end only login() itself.
    ASSERT_FALSE(HasFatalFailure());
    answer = QMessageBox::Yes;
    const int business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    const QDate today = Clock::today();

    ShowBJList();
    TListWindow* window = TListWindow::bringForward(QStringLiteral("TBJList"));
    ASSERT_NE(window, nullptr) << boxes.join(" / ").toStdString();
    auto* list = qobject_cast<TfBJList*>(window->content());
    ASSERT_NE(list, nullptr);
    // A budget belongs to a business, so adding must stay disabled until one is chosen.
    EXPECT_FALSE(list->aAdd->isEnabled()) << "no business chosen yet";
    list->chooseBusiness(business);
    ASSERT_TRUE(list->aAdd->isEnabled());

    // The header dialog makes the budget over the last year.
    QString name = QStringLiteral("Проверка");
    // name is captured by reference: changing the variable later changes what this same hook types
    // for the copy, with no second hook.
    ExecHook<TBJTreeEdit>::hook = [&](TBJTreeEdit& d) {
        d.edName->setText(name);
        // The budget starts 365 days back, while the payment is searched for within 360 days, so
        // its date cannot fall before the period.
        d.deFrom->setDate(today.addDays(-365));
        d.deTo->setDate(today);
        return d.save() ? QDialog::Accepted : QDialog::Rejected;
    };
    list->aAdd->trigger();
    const int budget = list->currentBudget();
    ASSERT_EQ(scalar("SELECT name FROM bj_obj WHERE id_bj_obj = $1::int", {std::to_string(budget).c_str()}), "Проверка")
        << boxes.join(" / ").toStdString();
    TfBJTree* tree = list->fBJTree1;
    ASSERT_EQ(tree->budget(), budget);

    // An income section, two accounts from the picker, a constant plain item.
    ExecHook<TBJTreeProp1>::hook = [](TBJTreeProp1& d) {
        d.frame->edName->setText(QStringLiteral("Поступления"));
        return d.frame->save() ? QDialog::Accepted : QDialog::Rejected;
    };
    tree->aNewBaseIn->trigger();
    // Adding the section leaves it current, so its key can be read straight from the tree.
    const int section = tree->GetSectionKey();
    ASSERT_GT(section, 0) << boxes.join(" / ").toStdString();
    // Up to two accounts with the lowest keys, joined as "3,8" for the picker hook to split.
    const std::string accounts = scalar(
        "SELECT string_agg(id_acc::text, ',' ORDER BY id_acc) FROM (SELECT id_acc FROM acc WHERE id_business = $1::int "
        "ORDER BY id_acc LIMIT 2) a",
        {std::to_string(business).c_str()});
    // Stands in for the user moving accounts to the chosen side; the count checked below shows
    // that both keys became items.
    ExecHook<TTwoListPicker>::hook = [&](TTwoListPicker& p) {
        for (const QString& id : QString::fromStdString(accounts).split(u','))
            p.addChosen(id.toInt(), QStringLiteral("счет ") + id);
        return QDialog::Accepted;
    };
    tree->applyMenuRules();
    ASSERT_TRUE(tree->aAddAcc->isEnabled());
    tree->aAddAcc->trigger();
    // Account items are stored with id_acc and a null name. The check of the copy relies on this
    // to leave them out.
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_item WHERE id_bj_tree = $1::int AND id_acc IS NOT NULL AND name IS NULL",
                  {std::to_string(section).c_str()}),
        "2")
        << boxes.join(" / ").toStdString();
    // Adding accounts may have moved the current row, so the section is made current again before
    // the plain item is added to it.
    tree->LocateRow(kBJNoKey, section);
    ExecHook<TBJItemProp>::hook = [](TBJItemProp& d) {
        d.frame->edName->setText(QStringLiteral("Прочие поступления"));
        // This 1000 is the plan that the copied budget is later expected to hold.
        d.frame->edPlanDelta->setText(QStringLiteral("1000"));
        d.frame->cbDirect->setChecked(true);
        return d.frame->save() ? QDialog::Accepted : QDialog::Rejected;
    };
    tree->applyMenuRules();
    tree->aAddItem->trigger();
    const int item = tree->GetItemKey();
    ASSERT_GT(item, 0) << boxes.join(" / ").toStdString();

    // An approved incoming money operation of the year tied to the plain item executes it.
    const std::string oper = scalar("SELECT min(id_oper) FROM oper WHERE id_business = $1::int AND opervid = 2 AND "
                                    "opertypein AND checkdate IS NOT NULL AND NOT deleted AND NOT pending AND "
                                    "datecreate >= now() - interval '360 days'",
        {std::to_string(business).c_str()});
    // min() over no rows is null, so this check comes before std::stoi, which throws on an empty
    // string.
    ASSERT_FALSE(oper.empty()) << "the demo data need an approved incoming money operation";
    // The arguments are budget, item and operation. The call goes past the window, so the tree
    // shows the payment only after Refresh().
    CallServer(QStringLiteral("BJ_OperRelEDIT"), {budget, item, std::stoi(oper)});
    tree->Refresh();
    const QVariant pay = figure(tree, "id_BJ_Item", item, "S_Pay");
    // An empty figure would mean that the tie has not reached the tree; the comparison with the
    // detail would then prove nothing.
    ASSERT_FALSE(isNullish(pay)) << boxes.join(" / ").toStdString();
    // Opened by a direct call for this budget and item, with null variants for the other
    // arguments.
    ShowBJDetail(QStringLiteral("Детализация"), business, budget, QVariant(), QVariant(), item, QVariant(), QVariant());
    TBJdet* detail = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TBJdet*>(w))
            detail = d;
    ASSERT_NE(detail, nullptr);
    double sum = 0;
    for (int r = 0; r < detail->cdsBJDet->recordCount(); ++r)
        sum += detail->cdsBJDet->recordAt(r).value(u"S_Pay").toDouble();
    // The figure is calculated for the tree and the rows are read for the detail, so equal sums
    // show that both count the same operations. With a single tie there must be exactly one row.
    EXPECT_NEAR(sum, pay.toDouble(), 0.005);
    EXPECT_EQ(detail->cdsBJDet->recordCount(), 1);
    delete detail;

    // A copy carries the constant item's plan and no ties.
    name = QStringLiteral("Копия");
    // The action copies the current budget, which is still the original, and the list then stands
    // on the new one.
    list->aCopy->trigger();
    const int copy = list->currentBudget();
    ASSERT_NE(copy, budget) << boxes.join(" / ").toStdString();
    // Only named items are compared, which leaves out the two account items. The plan is printed
    // as text with four decimals, hence 1000.0000 for the 1000 typed in.
    EXPECT_EQ(
        scalar("SELECT string_agg(coalesce(bj_item_name(i.id_bj_item), '-') || ':' || "
               "coalesce(i.plandelta::text, '-'), ',' ORDER BY i.name NULLS FIRST, i.id_acc) "
               "FROM bj_item i JOIN bj_tree t USING (id_bj_tree) WHERE t.id_bj_obj = $1::int AND i.name IS NOT NULL",
            {std::to_string(copy).c_str()}),
        "Прочие поступления:1000.0000");
    EXPECT_EQ(
        scalar("SELECT count(*) FROM bj_oper_rel WHERE id_bj_obj = $1::int", {std::to_string(copy).c_str()}), "0");

    // Write-off and its cancel, then the deletion.
    ASSERT_TRUE(list->aWriteOff->isEnabled());
    // A written-off budget is one with datecheck filled in. Cancelling empties it again, and both
    // queries return "t", the text form of true in PostgreSQL.
    list->aWriteOff->trigger();
    EXPECT_EQ(
        scalar("SELECT (datecheck IS NOT NULL) FROM bj_obj WHERE id_bj_obj = $1::int", {std::to_string(copy).c_str()}),
        "t");
    EXPECT_TRUE(list->aCancelWriteOff->isEnabled());
    list->aCancelWriteOff->trigger();
    EXPECT_EQ(
        scalar("SELECT (datecheck IS NULL) FROM bj_obj WHERE id_bj_obj = $1::int", {std::to_string(copy).c_str()}),
        "t");
    // Done after the cancel, so the budget being deleted is no longer written off.
    list->aDel->trigger();
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_obj WHERE id_bj_obj = $1::int", {std::to_string(copy).c_str()}), "0");
    // The original must survive the deletion of its copy.
    EXPECT_EQ(scalar("SELECT count(*) FROM bj_obj WHERE id_bj_obj = $1::int", {std::to_string(budget).c_str()}), "1");
}

} // namespace
