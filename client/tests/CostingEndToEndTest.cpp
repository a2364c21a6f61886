// The order window on the real servers over the demo data: a new order with
// its planned materials saved while another connection inserts an order of its
// own; issues posted under its number; "Затраты" computes the fact; the plan
// visa asks for a missing price; under the fact visa the order is read-only.

#include "ClientServerTest.h"

#include "Budgets.h"
#include "ClientDataSet.h"
#include "Costing.h"
#include "DataGrid.h"
#include "ObjKind.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frKomp.h"
#include "uBJdet.h"
#include "uDM.h"
#include "uInvDet.h"
#include "uInvMain.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Takes one order through its whole life, from an empty window to an approved fact, a copy and a
// refused batch save, checking the window and the database along the way. The window works through
// the real servers, while scalar, exec and post use the test's own connection and so play the
// warehouse and another user. ShowInvMain opens a window and openWindow finds it again as the
// first visible one, so just one order window may be open at a time. Deferred deletes are run by
// hand after a save or a close, since the test runs no event loop of its own. The posted amounts
// feed the figures checked later, so changing one changes several expectations.
TInvMain* openWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TInvMain*>(w); m && m->isVisible())
            return m;
    return nullptr;
}

// Adds to the servers' fixture the lookups by name, the posting of warehouse operations and the
// removal of the windows this test can leave open.
class CostingWindow : public ClientServerTest {
protected:
    // Runs after an early return from a failed ASSERT too, so no window passes into the next test.
    // The windows go first, as the base class stops the servers and resets the client's settings.
    void TearDown() override
    {
        // Guarded pointers, because deleting one window may delete another in the list; that entry
        // then becomes null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TInvMain*>(w) || qobject_cast<TBJdet*>(w) || qobject_cast<TInvDet*>(w))
                windows << w;
        qDeleteAll(windows);
        ClientServerTest::TearDown();
    }

    // Ids stay texts, as they are joined into SQL or bound as text parameters; std::stoi converts
    // them where the client wants a number. The name must match the demo data exactly.
    std::string goods(const char* name) { return scalar("SELECT id_goods FROM goods WHERE name = $1", {name}); }
    std::string setting(const char* name) { return scalar("SELECT value FROM qrt_setting WHERE name = $1", {name}); }

    // An approved warehouse operation of the line business at its raw
    // warehouse: 'R' a receipt from the supplier, 'I' an issue to a unit, 'B'
    // a receipt from a unit; lines "goods:amount:price".
    void post(char kind, const std::string& other, const std::string& comment,
        const std::vector<std::tuple<std::string, double, double>>& lines)
    {
        // Kinds 'R' and 'B' both bring goods in, and 'I' takes them out. The other side is a
        // supplier for 'R' alone; for 'I' and 'B' it is a production unit, passed in a different
        // parameter.
        const std::string in = kind == 'I' ? "false" : "true";
        const std::string side = kind == 'R' ? "p_id_repr => " + other : "p_id_manufact_ext => " + other;
        const std::string sql = "SELECT \"OP_OperAdd_v2\"(p_opervid => 1, p_id_business => " + bsn
            + ", p_opertypein => " + in
            + ", p_id_currencyoper => (SELECT id_currency FROM business WHERE id_business = " + bsn
            + "), p_id_warehouse => " + warehouse + ", " + side + ", p_opcomment => $1)";
        // The comment is bound as a parameter and reaches the database with its spaces intact,
        // which the order number " 777 " below relies on.
        const std::string oper = scalar(sql.c_str(), {comment.c_str()});
        for (const auto& [g, amount, price] : lines) {
            const std::string a = std::to_string(amount), p = std::to_string(price);
            PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, $2::int, NULL, $3::float8, $4::float8, NULL, NULL))",
                {oper.c_str(), g.c_str(), a.c_str(), p.c_str()}));
        }
        // The check date approves the operation, and is set once all its lines are in.
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int))", {oper.c_str()}));
    }

    // Both must be filled before the first post, which joins them into its SQL text; an empty one
    // would break the statement.
    std::string bsn, warehouse;
};

// One long chain: each stage uses the rows the stages before it saved. The window pointers are
// therefore checked with ASSERT, as nothing after a missing window could run.
TEST_F(CostingWindow, OrderPlannedApprovedAndComputed)
{
    TDM dm;
    if (!startClient())
        return;
    SetupBudgets(WindowCatalogue::instance());
    SetupCosting(WindowCatalogue::instance());
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFatalFailure());
    // The dialog handler reads this member at the moment a box is shown, so setting it after
    // startClient still takes effect.
    answer = QMessageBox::No;
    bsn = setting("InvLineBsn");
    warehouse = scalar("SELECT id_warehouse FROM warehouse WHERE name = 'Склад сырья'");
    // These settings hold the ids of the four production units, which post takes as the other side
    // of an operation.
    const std::string form = setting("InvMnForm"), print = setting("InvMnPrint"), lam = setting("InvMnLam"),
                      cut = setting("InvMnCut");
    const std::string film = goods("Пленка OPP 20 мкм"), ink = goods("Краска флексо"),
                      glue = goods("Клей полиуретановый"), plate = goods("Клише фотополимерное"),
                      printed = goods("Пленка печатная"), laminated = goods("Пленка ламинированная"),
                      bag = goods("Пакет фасовочный");
    // A missing item would otherwise surface further down as an exception from std::stoi on an
    // empty text.
    ASSERT_FALSE(plate.empty());

    // The goods picker answers the next goods item of the list.
    QStringList picks;
    // Stands in for the selection window, which would wait for a user. Each id is used once, and
    // with the list empty the picker reports that nothing was chosen. It holds a reference to
    // picks, so it must not be called after the test body ends.
    WindowCatalogue::instance().addPicker(
        ObjKind::Goods, [&picks](QWidget*, const QVariant&, QVariant& id, QString& name) {
            if (picks.isEmpty())
                return false;
            id = picks.takeFirst().toInt();
            name = QStringLiteral("товар ") + id.toString();
            return true;
        });

    ShowInvMain(nullptr, -1, false, false);
    TInvMain* w = openWindow();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Новый заказ"));
    // The input checks in their order, each stopping the save.
    const struct {
        QLineEdit* edit;
        const char* text;
        const char* missing;
    } inputs[] = {{w->edPrjNum, "777", "Не введен номер заказа"}, {nullptr, nullptr, "Не введена дата"},
        {w->edName, "Пакет", "Не введено название заказа"}, {w->edAmount1, "1200", "Не введено количество"}};
    // Each round meets the first input still empty, then fills it so that the next save gets one
    // check further: with "777" in, the date is what is missing. The null edit stands for the
    // date, which has its own widget. Clearing boxes first makes the comparison prove that a
    // single message was shown.
    for (const auto& input : inputs) {
        boxes.clear();
        EXPECT_THROW(w->okClick(), SilentAbort);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Не введены данные | ") + QString::fromUtf8(input.missing)});
        if (input.edit)
            input.edit->setText(QString::fromUtf8(input.text));
        else
            w->edDate->setDate(QDate::currentDate());
    }
    // The demo data has no orders, so zero means that none of the four refused saves left a row
    // behind.
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_project"), "0");
    // The composition: layer 2 opens with layer 1's material and thickness;
    // a text reads back into the lists.
    TfKomp* komp = w->fKomp;
    // Kind 0 is the material, 1 the thickness and 2 the finish. A text not in the list gives index
    // -1, which clears the choice, so a misspelt one shows up in the composed text.
    const auto choose = [komp](int layer, int kind, const char* text) {
        QComboBox* box = komp->list(layer, kind);
        box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
    };
    // A thickness alone must not open the next layer; the material chosen after it does.
    choose(0, 1, "20");
    EXPECT_FALSE(komp->layerEnabled(1));
    choose(0, 0, "OPP");
    EXPECT_TRUE(komp->layerEnabled(1));
    choose(0, 2, "мат");
    choose(1, 0, "PET");
    choose(1, 1, "12");
    EXPECT_EQ(komp->GetText(), QStringLiteral("OPP20мат/PET12"));
    // A different text goes in first, so that the lists really have to change both times. The last
    // one stays and is looked for in the saved order.
    komp->SetText(QStringLiteral("PE40бел/OPP20"));
    EXPECT_EQ(komp->GetText(), QStringLiteral("PE40бел/OPP20"));
    komp->SetText(QStringLiteral("OPP20мат/PET12"));
    const struct {
        int site;
        std::string goods;
        double amount, price;
    } rows[] = {{1, plate, 2, 500}, {1, ink, 10, 10}, {2, film, 700, 10}, {3, glue, 100, 10}};
    // The site is set before the pick so that the new row belongs to it. The pick adds the row,
    // and the plan is then typed into that current row.
    for (const auto& r : rows) {
        w->setSiteFilter(r.site);
        picks << QString::fromStdString(r.goods);
        w->PickMaterial(true);
        w->cdsWare->edit();
        w->cdsWare->setValue(u"AmountPlan", r.amount);
        w->cdsWare->setValue(u"PricePlan", r.price);
        w->cdsWare->post();
    }
    // Filter 0 shows the rows of all the sites again; under a site's filter the count would miss
    // the others.
    w->setSiteFilter(0);
    ASSERT_EQ(w->cdsWare->recordCount(), 4);
    // The plate's row refers to its own goods id in this field.
    EXPECT_EQ(w->cdsWare->lookup(QStringLiteral("id_Goods"), {std::stoi(plate)}, QStringLiteral("PLLid_Goods")).toInt(),
        std::stoi(plate));

    // Another connection's order, of a larger id, saved before ours.
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE id_uadm), false)"));
    // The user was set for the whole session, not for one transaction, so this call and the later
    // posts on the connection run as that user.
    const std::string otherOrder
        = scalar(R"(SELECT "Inv_ProjectAdd"(p_prjnum => 778, p_name => 'Чужой', p_amount1 => 1))");
    // The larger id is the trap: a save that took the highest id for its own new order would hang
    // the four material rows on 900000.
    PQclear(exec("UPDATE inv_project SET id_project = 900000 WHERE id_project = $1::int", {otherOrder.c_str()}));
    // A successful save closes the window, and the guard turns null once the deferred delete has
    // run. The raw pointer w must not be used after that until it is set anew.
    QPointer<TInvMain> guard(w);
    w->okClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(guard.isNull()) << boxes.join(" / ").toStdString();
    const std::string order = scalar("SELECT id_project FROM inv_project WHERE prjnum = 777");
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_ware WHERE id_project = $1::int", {order.c_str()}), "4");
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_ware WHERE id_project = 900000"), "0");
    EXPECT_EQ(scalar("SELECT komposit FROM inv_project WHERE id_project = $1::int", {order.c_str()}), "OPP20мат/PET12");

    // Issues under the number; a look-alike number and an unapproved issue do not count.
    const std::string supplier
        = scalar("SELECT id_repr FROM repr WHERE id_business = $1::int ORDER BY id_repr LIMIT 1", {bsn.c_str()});
    // The receipts come first and give the stock its prices; the issues below are posted with
    // price 0 and are still valued at these. The plate costs 550 here against a planned 500, so
    // plan and fact can be told apart.
    post('R', supplier, "поставка", {{film, 1000, 10}, {ink, 20, 10}, {glue, 400, 10}, {plate, 2, 550}});
    post('I', form, "777", {{plate, 2, 0}, {ink, 9, 0}});
    // The spaces around the number must not matter: these 740 of film at 10 make the 7400 expected
    // below. If the 50 issued under "7770" were counted as well, it would be 7900.
    post('I', print, " 777 ", {{film, 740, 0}});
    post('I', print, "7770", {{film, 50, 0}});
    // Each unit hands its output to the next: 1000 printed go to lamination, 1250 laminated to
    // cutting, and 1200 bags come out. These outputs are what the costs are divided by.
    post('B', print, "777", {{printed, 1000, 0}});
    post('I', lam, "777", {{printed, 1000, 0}, {glue, 295, 0}});
    post('B', lam, "777", {{laminated, 1250, 0}});
    post('I', cut, "777", {{laminated, 1250, 0}});
    post('B', cut, "777", {{bag, 1200, 0}});

    ShowInvMain(nullptr, std::stoi(order), false, false);
    w = openWindow();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    // No plan visa yet: the fact cannot be approved, nothing is saved.
    EXPECT_TRUE(w->aVisaPlan->isEnabled());
    EXPECT_FALSE(w->aVisaFact->isEnabled());
    EXPECT_TRUE(w->btVisa->isEnabled());
    // Called directly, past the disabled action, to show that the method itself refuses too.
    w->visaFact();
    EXPECT_EQ(scalar("SELECT concat_ws('|', checkdatefact IS NULL, inv_real IS NULL) FROM inv_project "
                     "WHERE id_project = $1::int",
                  {order.c_str()}),
        "t|t");
    w->CalcFact();
    const auto unit = [w](int site) {
        // A cost that could not be computed reads "empty", so a failure shows it apart from a
        // zero.
        const Var v = w->fact().LineAt(site).UnitCost();
        return v ? QString::number(*v, 'f', 4).toStdString() : std::string("empty");
    };
    // Each site carries the cost of the one before it. 7.9900 x 1000 printed is 7990; with 295 of
    // glue at 10 that is 10940, and over 1250 laminated 8.7520. The third figure, over 1200 bags,
    // comes to 12940 in all. The 7990 is 500 more than the film and ink, which are 7490.
    EXPECT_EQ(unit(1), "7.9900") << boxes.join(" / ").toStdString();
    EXPECT_EQ(unit(2), "8.7520");
    EXPECT_EQ(unit(3), "10.7833");
    EXPECT_EQ(w->sgFact->item(16, 5)->text(), QStringLiteral("10.78"));
    EXPECT_EQ(
        w->cdsWare->lookup(QStringLiteral("id_Goods"), {std::stoi(film)}, QStringLiteral("Summ")).toDouble(), 7400);
    // The 1200 bags received from cutting.
    EXPECT_EQ(w->edAmount2->text(), QStringLiteral("1200"));
    // Rows off their plan are bold, red above it and green below.
    const auto emphasis = [w](const std::string& goods) {
        // Film was planned at 700 and took 740, so it is red; ink was planned at 10 and took 9, so
        // it is green. The bold flag prints as 1.
        for (int row = 0; row < w->cdsWare->recordCount(); ++row)
            if (w->cdsWare->recordAt(row).asInteger(u"id_Goods") == std::stoi(goods)) {
                const QModelIndex cell = w->dbgWare->model()->index(row, 2);
                return QStringLiteral("%1 %2")
                    .arg(cell.data(Qt::FontRole).value<QFont>().bold())
                    .arg(cell.data(Qt::ForegroundRole).value<QColor>().name());
            }
        return QString();
    };
    EXPECT_EQ(emphasis(film), QStringLiteral("1 #ff0000"));
    EXPECT_EQ(emphasis(ink), QStringLiteral("1 #008000"));

    // The details list the lines behind the figures: site 2 its printing and
    // form units' raw materials, the printing unit its own.
    const auto topLevel = [](auto* none) {
        using T = std::remove_pointer_t<decltype(none)>;
        // The typed null argument names the class to look for, and is also what comes back when no
        // such window is open.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(top))
                return found;
        return none;
    };
    WindowCatalogue::instance().services.showInvCalcDetail(
        QStringLiteral("Детализация"), QStringLiteral("777"), std::stoi(bsn), 2);
    TBJdet* siteDetail = topLevel(static_cast<TBJdet*>(nullptr));
    ASSERT_NE(siteDetail, nullptr);
    // Film 740 x 10 and ink 9 x 10 give 7490. The plates, 2 x 550, are not in it; they appear as
    // the 1100 in kl_real. The sums are whole numbers, which a double holds exactly, so plain
    // equality is enough.
    double sum = 0;
    siteDetail->cdsInvCalc->forEachRow([&sum](const RecordRef& r) { sum += r.asFloat(u"WorkSum"); });
    EXPECT_EQ(sum, 7490);
    ShowInvDet(std::stoi(order), std::stoi(print), QStringLiteral("Детализация"), std::stoi(bsn));
    TInvDet* unitDetail = topLevel(static_cast<TInvDet*>(nullptr));
    ASSERT_NE(unitDetail, nullptr);
    // The ink went to the form unit, so the printing unit alone has just the film's 7400.
    sum = 0;
    unitDetail->cdsDet->forEachRow([&sum](const RecordRef& r) { sum += r.asFloat(u"SummOper126"); });
    EXPECT_EQ(sum, 7400);
    EXPECT_THROW(ShowInvDet(-1, std::stoi(print), QString(), std::stoi(bsn)), UserError);

    // The plan visa with a row of no price: asked, answered No, saved and approved.
    w->cdsWare->locate(QStringLiteral("id_Goods"), std::stoi(glue));
    w->cdsWare->edit();
    w->cdsWare->setValue(u"PricePlan", 0.0);
    w->cdsWare->post();
    guard = w;
    boxes.clear();
    w->visaPlan();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(
        boxes.contains(QStringLiteral("Не введена цена | Не введена плановая цена. \nХотите исправить цену???")))
        << boxes.join(" / ").toStdString();
    // The fact figures were still unsaved when the visa for them was refused; the plan visa stores
    // them along with the plan. concat_ws leaves out nulls, so a figure that was not saved would
    // shorten the text and fail the comparison.
    EXPECT_EQ(scalar("SELECT concat_ws('|', checkdate IS NOT NULL, round(inv_prev::numeric, 4), "
                     "round(inv_real::numeric, 4), kl_real, amount2) FROM inv_project WHERE id_project = $1::int",
                  {order.c_str()}),
        "t|7.2700|10.7833|1100|1200");

    // The fact visa, then the order opens read-only.
    ShowInvMain(nullptr, std::stoi(order), false, false);
    w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isReadOnly());
    // The reverse of the first opening: with the plan approved, the fact visa is the one on offer.
    EXPECT_FALSE(w->aVisaPlan->isEnabled());
    EXPECT_TRUE(w->aVisaFact->isEnabled());
    w->visaFact();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(
        scalar("SELECT checkdatefact IS NOT NULL FROM inv_project WHERE id_project = $1::int", {order.c_str()}), "t")
        << boxes.join(" / ").toStdString();
    ShowInvMain(nullptr, std::stoi(order), false, false);
    w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_TRUE(w->edPrjNum->isReadOnly());
    EXPECT_FALSE(w->aVisaPlan->isEnabled());
    EXPECT_FALSE(w->aVisaFact->isEnabled());
    // The old window has to go before the next one opens, or openWindow could return it instead.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A copy: a new order with the planned rows, no fact and no visas.
    ShowInvMain(nullptr, std::stoi(order), true, false);
    w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Новый заказ"));
    // -1 marks an order not yet saved, the same id that opened the empty window at the start.
    EXPECT_EQ(w->orderId(), -1);
    EXPECT_TRUE(w->edFIO->text().isEmpty());
    EXPECT_FALSE(w->isReadOnly());
    EXPECT_EQ(w->cdsWare->recordCount(), 4);
    // Collected over all the rows, so a single sum carried over from the original is enough to
    // fail.
    bool factLeft = false;
    w->cdsWare->forEachRow([&factLeft](const RecordRef& r) { factLeft = factLeft || r.asFloat(u"Summ") != 0; });
    EXPECT_FALSE(factLeft);
    EXPECT_EQ(w->fKomp->GetText(), QStringLiteral("OPP20мат/PET12"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A batch save of a copy under the same number is refused: nothing saved,
    // no visa, no window left.
    EXPECT_THROW(ShowInvMain(nullptr, std::stoi(order), true, true), UserError);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openWindow(), nullptr);
    // The original is still the only order numbered 777. The second count covers the whole table,
    // so it also catches material rows written for an order that was then refused.
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_project WHERE prjnum = 777"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM inv_ware"), "4");
}

} // namespace
