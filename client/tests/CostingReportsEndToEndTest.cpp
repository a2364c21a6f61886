// The costing reports on the real servers over the demo data: the cost
// comparison opened from the main window shows an approved order's losses,
// filters them and withdraws its fact visa (refused once the fact is sent);
// the loss report sums the same order; the month's plan and fact opens the
// order window on a double click.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "Clock.h"
#include "Costing.h"
#include "DataGrid.h"
#include "Reports.h"
#include "WindowCatalogue.h"
#include "uDM.h"
#include "uInvMain.h"
#include "uInvRep.h"
#include "uInvRepList.h"
#include "uInv_Prft.h"
#include "uMain.h"
#include "uRepPrevF.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTreeView>

namespace qrt::client::test {
namespace {

template <class W> W* openWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && x->isVisible())
            return x;
    return nullptr;
}

void closeAll()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TInvRepList*>(w) || qobject_cast<TInvRep*>(w) || qobject_cast<TRepPrevF*>(w)
            || qobject_cast<TInvMain*>(w) || qobject_cast<TInv_Prft*>(w))
            windows << w;
    qDeleteAll(windows);
}

class CostingReportsEndToEnd : public ClientServerTest { };

TEST_F(CostingReportsEndToEnd, ComparisonWithdrawsTheFactVisa)
{
    if (!startClient())
        return;
    SetupCosting(Catalogue());
    SetupReports(Catalogue());
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    const auto windows = qScopeGuard([] { closeAll(); });
    TMainForm form(dm);
    form.show();

    // Two approved orders of today as the order window stores them: 777 the
    // base order (a loss of 2.68 a unit over 1200, cliché 100), 778 with its
    // fact already sent.
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE id_uadm), false)"));
    const char* add = R"(SELECT "Inv_ProjectAdd"(p_name => 'Пакет', p_prjnum => $1::int, p_prjdate => localtimestamp(0),
        p_amount2 => 1200, p_inv_prev => 9100.0 / 1200 + 0.52, p_inv_real => 12940.0 / 1200, p_kl_prev => 1000,
        p_kl_real => 1100))";
    const std::string order = scalar(add, {"777"});
    const std::string sent = scalar(add, {"778"});
    for (const std::string& id : {order, sent}) {
        PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDate"($1::int, localtimestamp(0)))", {id.c_str()}));
        PQclear(exec(R"(SELECT "Inv_ProjectSetCheckDateFact"($1::int, localtimestamp(0)))", {id.c_str()}));
    }
    PQclear(exec("UPDATE inv_project SET sendfact = localtimestamp(0) WHERE id_project = $1::int", {sent.c_str()}));

    form.action(QStringLiteral("aInvShowInvRepList"))->trigger();
    TInvRepList* w = openWindow<TInvRepList>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->dtFrom->date(), Clock::today().addDays(-30));
    EXPECT_TRUE(w->aEdit->isVisible());
    ClientDataSet& rows = w->cdsRep;
    ASSERT_TRUE(rows.locate(QStringLiteral("id_Project"), std::stoi(order)));
    EXPECT_EQ(QString::number(rows.value(u"INV_Delta").toDouble(), 'f', 2), QStringLiteral("-2.68"));
    EXPECT_EQ(QString::number(rows.value(u"INV_DeltaVal").toDouble(), 'f', 2), QStringLiteral("-3216.00"));
    EXPECT_EQ(QString::number(rows.value(u"KL_Delta").toDouble(), 'f', 2), QStringLiteral("-100.00"));
    w->cbFilter->setCurrentIndex(1);
    EXPECT_TRUE(rows.locate(QStringLiteral("id_Project"), std::stoi(order)));
    w->cbFilter->setCurrentIndex(0);

    // "Развизировать": No keeps the visa, Yes takes it back and stays on the order.
    ASSERT_TRUE(rows.locate(QStringLiteral("id_Project"), std::stoi(order)));
    boxes.clear();
    answer = QMessageBox::No;
    w->aUnVisa->trigger();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Подтвердите визирование | Снять визирование?")});
    const char* fact = "SELECT checkdatefact IS NOT NULL FROM inv_project WHERE id_project = $1::int";
    EXPECT_EQ(scalar(fact, {order.c_str()}), "t");
    answer = QMessageBox::Yes;
    w->aUnVisa->trigger();
    EXPECT_EQ(scalar(fact, {order.c_str()}), "f") << boxes.join(" / ").toStdString();
    EXPECT_EQ(rows.value(u"id_Project").toInt(), std::stoi(order));
    EXPECT_EQ(rows.value(u"xxx").toInt(), 0);

    // Out of order: the sent fact keeps its visa and the user is told.
    ASSERT_TRUE(rows.locate(QStringLiteral("id_Project"), std::stoi(sent)));
    boxes.clear();
    w->aUnVisa->trigger();
    EXPECT_EQ(scalar(fact, {sent.c_str()}), "t");
    ASSERT_EQ(boxes.size(), 2) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("778"))) << boxes[1].toStdString();

    // The loss report of the same days counts both orders (the demo has no other) on both counts.
    form.action(QStringLiteral("aInvShowInvRep"))->trigger();
    TInvRep* losses = openWindow<TInvRep>();
    ASSERT_NE(losses, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(losses->edFilm->text(), QStringLiteral("-6432.00"));
    EXPECT_EQ(losses->edKlishe->text(), QStringLiteral("-200.00"));
    EXPECT_EQ(losses->edTotal->text(), QStringLiteral("-6632.00"));

    // The month's plan and fact lists the order; a double click opens it.
    form.action(QStringLiteral("aShowRepPrevF"))->trigger();
    TRepPrevF* month = openWindow<TRepPrevF>();
    ASSERT_NE(month, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(month->windowTitle(), QStringLiteral("Планируемая фактическая прибыль - все линии"));
    ASSERT_TRUE(month->cdsPrevFact.locate(QStringLiteral("id_Project"), std::stoi(order)));
    month->ShowDetail();
    TInvMain* main = openWindow<TInvMain>();
    ASSERT_NE(main, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(main->orderId(), std::stoi(order));
    month->cbM->setCurrentIndex(-1);
    boxes.clear();
    month->btReread->click();
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Не выбран месяц"))) << boxes.join(" / ").toStdString();
}

// A user who may compare costs but not edit orders (1002 without 1001) reads
// the comparison; its menu offers neither the order nor the withdrawal, and a
// double click opens nothing.
TEST_F(CostingReportsEndToEnd, ComparisonWithoutOrderRightHidesOrderActions)
{
    if (!startClient())
        return;
    SetupCosting(Catalogue());
    const auto windows = qScopeGuard([] { closeAll(); });
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE id_uadm), false)"));
    PQclear(exec(R"(SELECT "Inv_ProjectAdd"(p_name => 'Пакет', p_prjnum => 777, p_prjdate => localtimestamp(0),
        p_amount2 => 1200, p_inv_prev => 8, p_inv_real => 9))"));
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) SELECT g.id_group, b.id_business, 1002 "
                 "FROM user_group g, business b WHERE g.name = 'Менеджеры' AND b.name = 'Торговый дом'"));
    TDM dm;
    loginAsManager(dm);
    if (HasFatalFailure())
        return;

    ShowInvRepList(-1, Clock::today().addDays(-30), Clock::today());
    TInvRepList* w = openWindow<TInvRepList>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    ASSERT_EQ(w->cdsRep.recordCount(), 1);
    QStringList offered;
    for (QAction* a : w->pmGrid->actions())
        if (a->isVisible() && !a->isSeparator())
            offered << a->text();
    EXPECT_EQ(offered, QStringList()) << offered.join(", ").toStdString();
    emit w->grid->rowActivated(0);
    EXPECT_EQ(openWindow<TInvMain>(), nullptr);
    EXPECT_EQ(boxes, QStringList()) << boxes.join(" / ").toStdString();
}

// Profitability from the main window: empty until a business is read; the
// tree holds the rows the database gives; the column settings survive the
// window.
TEST_F(CostingReportsEndToEnd, ProfitabilityReadsAndKeepsItsSettings)
{
    if (!startClient())
        return;
    SetupCosting(Catalogue());
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    const auto windows = qScopeGuard([] { closeAll(); });
    TMainForm form(dm);
    form.show();
    form.action(QStringLiteral("aShowInv_Prft"))->trigger();
    TInv_Prft* w = openWindow<TInv_Prft>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_FALSE(w->cdsPrft.isActive());

    const std::string bsn = scalar("SELECT id_business FROM oper GROUP BY 1 ORDER BY count(*) DESC LIMIT 1");
    w->dtFrom->setDate(QDate(2000, 1, 1));
    w->fBsnSelector1->SetBsnID(std::stoi(bsn));
    w->Reread();
    ASSERT_TRUE(w->cdsPrft.isActive()) << boxes.join(" / ").toStdString();
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE id_uadm), false)"));
    EXPECT_EQ(std::to_string(w->cdsPrft.recordCount()),
        scalar(
            R"(SELECT count(*) FROM "__RPT_WarePrft"($1::int, '2000-01-01', date_trunc('day', localtimestamp) + interval '1 day' - interval '1 millisecond', NULL, true, NULL, NULL))",
            {bsn.c_str()}));
    EXPECT_GT(w->cdsPrft.recordCount(), 0);

    const auto hidden = [](TInv_Prft* x, const char* field) {
        return x->tree->view()->isColumnHidden(x->tree->columnOf(QString::fromLatin1(field)));
    };
    EXPECT_FALSE(hidden(w, "Prj_WareProff"));
    w->aProff->setChecked(false);
    EXPECT_TRUE(hidden(w, "RealWareProff"));
    EXPECT_TRUE(hidden(w, "Prj_WareProff"));
    EXPECT_FALSE(hidden(w, "Prj_Inv"));
    delete w;
    form.action(QStringLiteral("aShowInv_Prft"))->trigger();
    w = openWindow<TInv_Prft>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->aProff->isChecked());
    EXPECT_TRUE(hidden(w, "Prj_WareProff"));
    EXPECT_TRUE(w->aRent->isChecked());
}

} // namespace
} // namespace qrt::client::test
