// The return and stock transfer wizards on the real servers, each against
// figures computed by hand on a fresh goods item: 10 received at 100 and 10
// at 200 (20 at 150).
// - Returning 4 of the second receipt to the supplier: the return leaves at
//   200, the 16 left are revalued to 137.5 with another representative, and
//   the difference of 200 is offset with it, whose settlement stays where it
//   was; the opener gets the offset's id. A return of goods no longer in
//   stock is refused with the stock's text and writes nothing.
// - Shipping 6 at 300 and taking 2 back: they come in at the average price,
//   the customer's debt falls by 600, the opener gets the return's id.
// - Transferring the chosen goods to the shop: one approved operation with
//   the whole stock at the average price; a goods item without stock is
//   skipped.
// - All four in sequence on goods and counterparties of their own: the
//   stock, the average price and every balance after each wizard equal the
//   figures worked out by hand, and the written-off supplier ends at zero.

#include "WizEndToEnd.h"

#include "ActionGuard.h"
#include "SharedRecords.h"
#include "frWizBackFromCA.h"
#include "frWizBackToCA.h"
#include "uFormApi_Oper.h"
#include "uWizBackFromCA.h"
#include "uWizBackToCA.h"
#include "uWizNoDeptCA.h"
#include "uWizReVal.h"
#include "uWizReplaceWare.h"

#include <QPushButton>

namespace qrt::client::test {
namespace {

class WizardsEndToEnd : public WizServerTest {
protected:
    bool start()
    {
        if (!startWizards())
            return false;
        supplier = q("SELECT min(id_repr) FROM repr WHERE id_business = $1::int AND id_contragent IS NOT NULL", td);
        other = q("SELECT min(id_repr) FROM repr WHERE id_business = $1::int AND id_contragent IS NOT NULL AND "
                  "id_contragent <> (SELECT id_contragent FROM repr WHERE id_repr = $2::int)",
            td, supplier);
        goods = newGoods("Фонарь");
        idle = newGoods("Батарейка");
        // 10 at 100 and 10 at 200 from the supplier.
        receipt(10, 100);
        second = receipt(10, 200);
        return !HasFatalFailure();
    }

    using WizServerTest::stock;
    using WizServerTest::wareOper;
    int wareOper(bool in, double amount, double price)
    {
        return WizServerTest::wareOper(goods, supplier, wh, in, amount, price);
    }
    int receipt(double amount, double price) { return wareOper(true, amount, price); }
    std::pair<double, double> stock(const std::string& warehouse) { return WizServerTest::stock(warehouse, goods); }

    std::string supplier, other, goods, idle;
    int second = -1;
};

TEST_F(WizardsEndToEnd, ReturnToTheSupplierRevaluesTheRestAndOffsetsTheDifference)
{
    if (!start())
        return;
    ASSERT_EQ(stock(wh), std::make_pair(20.0, 3000.0));
    const double supplierBefore = balance(supplier);
    const double otherBefore = balance(other);
    const std::string last = q("SELECT max(id_oper) FROM oper");

    Opener opener;
    ShowWizBackToCA(&opener, second);
    TWizBackToCA* w = shownWindow<TWizBackToCA>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfWizBackToCA* f = w->fWizBackToCA1;
    ClientDataSet* lines = f->lines();
    ASSERT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(lines->asFloat(u"BackAmount"), 10) << "every line starts with its full quantity";
    typeIntoGrid(f->gbWare, 0, QStringLiteral("BackAmount"), 4.0);
    EXPECT_EQ(lines->asFloat(u"BackAmount"), 4);
    EXPECT_DOUBLE_EQ(lines->asFloat(u"BackSumm"), 800);
    const TSelectedObj repr = chosen(n(other), QStringLiteral("Представитель"));
    f->setRevaluationRepr(repr);
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TWizBackToCA>(), nullptr) << boxes.join(" / ").toStdString();

    // 16 left worth 3000 - 800; the supplier is owed 800 less; the
    // revaluation's representative nets to nothing.
    const auto [qty, value] = stock(wh);
    EXPECT_DOUBLE_EQ(qty, 16);
    EXPECT_NEAR(value, 2200, 0.01);
    EXPECT_NEAR(balance(supplier), supplierBefore - 800, 0.01);
    EXPECT_NEAR(balance(other), otherBefore, 0.01);
    // The return, the revaluation pair and the incoming offset of 200, all approved.
    EXPECT_EQ(q("SELECT string_agg(opervid || ':' || correct || ':' || opertypein || ':' || priceoper::float8 || ':' "
                "|| (checkdate IS NOT NULL), ',' ORDER BY id_oper) FROM oper WHERE id_oper > $1::int",
                  last),
        "1:true:false:800:true,1:false:false:2400:true,1:false:true:2200:true,4:false:true:200:true");
    ASSERT_EQ(opener.changed.size(), 1);
    EXPECT_EQ(std::to_string(opener.changed[0]), q("SELECT max(id_oper) FROM oper")) << "the offset's id";

    // The rest shipped away: returning the first receipt's goods is refused
    // at the visa with the stock's text, and nothing is written.
    const int first
        = n(q("SELECT min(id_oper) FROM oper o JOIN oper_ware w USING (id_oper) WHERE w.id_goods = $1::int", goods));
    wareOper(false, 16, 150);
    const std::string count = operCount();
    ShowWizBackToCA(&opener, first);
    w = shownWindow<TWizBackToCA>();
    ASSERT_NE(w, nullptr);
    w->fWizBackToCA1->setRevaluationRepr(repr);
    boxes.clear();
    w->btnOk->click();
    EXPECT_EQ(shownWindow<TWizBackToCA>(), w) << "the window stays open with the input";
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Нельзя списать больше"))) << boxes.join(" / ").toStdString();
    EXPECT_EQ(operCount(), count);
    EXPECT_EQ(opener.changed.size(), 1);

    // A shipment is no receipt: the wizard does not open.
    boxes.clear();
    const int shipment = n(q("SELECT max(id_oper) FROM oper WHERE NOT opertypein AND opervid = 1"));
    EXPECT_THROW(ShowWizBackToCA(&opener, shipment), std::exception);
}

TEST_F(WizardsEndToEnd, ReturnFromTheCustomerComesBackAtTheAveragePrice)
{
    if (!start())
        return;
    const int shipment = wareOper(false, 6, 300);
    ASSERT_EQ(stock(wh), std::make_pair(14.0, 2100.0));
    const double before = balance(supplier);

    Opener opener;
    EXPECT_THROW(ShowWizBackFromCA(&opener, second), std::exception) << "a receipt is no shipment";
    ShowWizBackFromCA(&opener, shipment);
    TWizBackFromCA* w = shownWindow<TWizBackFromCA>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    ClientDataSet* lines = w->fWizBackFromCA1->lines();
    typeIntoGrid(w->fWizBackFromCA1->gbWare, 0, QStringLiteral("BackAmount"), 2.0);
    // What the window shows is what it creates: 2 back at the average cost
    // of 150, the customer's settlement of 2 at 300.
    const DataSetModel* shown = w->fWizBackFromCA1->gbWare->DBGridEh1->model();
    const auto footer = [&](const char* field) {
        return valueAsFloat(shown->footerValue(shown->columnOfField(QString::fromLatin1(field)), 0));
    };
    EXPECT_DOUBLE_EQ(lines->asFloat(u"BackPrice"), 150);
    EXPECT_DOUBLE_EQ(footer("BackCost"), 300);
    EXPECT_DOUBLE_EQ(footer("BackSumm"), 600);
    EXPECT_EQ(shown->titleParts(shown->columnOfField(QStringLiteral("BackCost"))).join('|'),
        QStringLiteral("Возврат|Сумма по себест."));
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TWizBackFromCA>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(q("SELECT sum(amountoper * priceoper)::float8 || ':' || sum(summsys)::float8 FROM oper_ware "
                "WHERE id_oper = (SELECT max(id_oper) FROM oper)"),
        "300:600");

    const auto [qty, value] = stock(wh);
    EXPECT_DOUBLE_EQ(qty, 16);
    EXPECT_NEAR(value, 2400, 0.01) << "back at 150, the average price stays";
    EXPECT_NEAR(balance(supplier), before + 600, 0.01) << "the customer owes 600 less";
    const std::string ret = q("SELECT max(id_oper) FROM oper");
    EXPECT_EQ(q("SELECT correct || ':' || opertypein || ':' || summsys::float8 || ':' || (checkdate IS NOT NULL) "
                "FROM oper WHERE id_oper = $1::int",
                  ret),
        "true:true:600:true");
    ASSERT_EQ(opener.changed.size(), 1);
    EXPECT_EQ(std::to_string(opener.changed[0]), ret);

    // More than was shipped, past the window's check: the server refuses
    // it with the goods item's figures and the run writes nothing.
    ShowWizBackFromCA(&opener, shipment);
    w = shownWindow<TWizBackFromCA>();
    ASSERT_NE(w, nullptr);
    lines = w->fWizBackFromCA1->lines();
    typeInto(lines, u"BackAmount", 7.0);
    const std::string count = operCount();
    try {
        w->fWizBackFromCA1->CreateBackFromCAOpers();
        ADD_FAILURE() << "a return beyond the shipment was written";
    } catch (const std::exception& e) {
        const QString text = ActionGuard::errorText(e);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Возвращаемое количество не может превышать количество "
                                                   "отгруженного: товар \"Фонарь\", возвращается 7 ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(", в операции 6 "))) << text.toStdString();
    }
    EXPECT_EQ(operCount(), count);
    EXPECT_EQ(w->fWizBackFromCA1->createdId(), -1);
}

TEST_F(WizardsEndToEnd, TransferMovesTheWholeStockAtTheAveragePrice)
{
    if (!start())
        return;
    const auto shopBefore = stock(shop);
    const std::string last = q("SELECT max(id_oper) FROM oper");
    ShowWizReplaceWare(TParamBlnc());
    TWizReplaceWare* w = shownWindow<TWizReplaceWare>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Перевод остатков на другой склад"));
    w->fBsnSelector1->SetBsnID(n(td));
    w->setSource(chosen(n(wh), QStringLiteral("Центральный склад"), ObjWarehouse));
    w->setDestination(chosen(n(shop), QStringLiteral("Склад магазина"), ObjWarehouse));
    w->AddChosenWare(n(goods), QStringLiteral("Фонарь"));
    w->AddChosenWare(n(idle), QStringLiteral("Батарейка"));
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TWizReplaceWare>(), nullptr) << boxes.join(" / ").toStdString();
    const QString shownBoxes = boxes.join(" / ");
    EXPECT_TRUE(shownBoxes.contains(QStringLiteral("Сгенерировать операции по 2 товарам?"))
        && shownBoxes.endsWith(QStringLiteral("Переведен 1 товар")))
        << shownBoxes.toStdString();

    EXPECT_EQ(stock(wh), std::make_pair(0.0, 0.0));
    const auto [qty, value] = stock(shop);
    EXPECT_DOUBLE_EQ(qty, shopBefore.first + 20);
    EXPECT_NEAR(value, shopBefore.second + 3000, 0.01);
    EXPECT_EQ(q("SELECT count(*) || ':' || bool_and(o.checkdate IS NOT NULL) || ':' || min(w.amountoper)::float8 || "
                "':' || min(w.priceoper)::float8 || ':' || min(o.id_warehouse_ext) FROM oper o JOIN oper_ware w "
                "USING (id_oper) WHERE o.id_oper > $1::int",
                  last),
        "1:true:20:150:" + shop);
}

// A return to the supplier, a transfer, a revaluation and the supplier's
// debt write-off, driven through the wizards one after the other. The
// supplier delivers 10 at 100 and 10 at 200 to the central warehouse:
//   stock 20, value 1000 + 2000 = 3000, average 150; the supplier is owed 3000.
// Return 4 of the second delivery at 200 (800), appraised with the valuer:
//   the return takes 4 x 150 = 600 of value: 16 left worth 2400;
//   P' = 150 - (200 x 4 - 150 x 4) / 16 = 137.5; written off 16 x 150 = 2400,
//   taken in 16 x 137.5 = 2200, D = 2200 - 2400 = -200: an incoming offset of
//   200 with the valuer, whose balance -2400 + 2200 + 200 = 0;
//   the supplier is owed 3000 - 800 = 2200.
// Transfer the whole stock to the shop: 16 worth 2200 (at 137.5) moves,
//   the central warehouse holds 0; no balance moves.
// Revalue the shop's 16 to 150: written off 16 x 137.5 = 2200, taken in
//   16 x 150 = 2400, an outgoing offset of 200 with the valuer:
//   -2200 + 2400 - 200 = 0; the shop holds 16 worth 2400.
// Write the supplier's debt off: an outgoing offset of 2200 leaves it at 0.
TEST_F(WizardsEndToEnd, TheFourWizardsInSequenceKeepStockAndBalancesExact)
{
    if (!startWizards())
        return;
    const std::string item = newGoods("Фонарь");
    const std::string supplier = newRepr("Поставщик фонарей");
    const std::string valuer = newRepr("Оценщик");
    wareOper(item, supplier, wh, true, 10, 100);
    const int delivery = wareOper(item, supplier, wh, true, 10, 200);
    const auto expect
        = [&](const char* step, std::pair<double, double> central, std::pair<double, double> atShop, double owed) {
              SCOPED_TRACE(step);
              const auto near = [](std::pair<double, double> got, std::pair<double, double> want) {
                  EXPECT_NEAR(got.first, want.first, 1e-9);
                  EXPECT_NEAR(got.second, want.second, 0.005);
              };
              near(stock(wh, item), central);
              near(stock(shop, item), atShop);
              EXPECT_NEAR(balance(supplier), owed, 0.005);
              EXPECT_NEAR(balance(valuer), 0, 0.005);
          };
    expect("the deliveries", {20, 3000}, {0, 0}, 3000);

    Opener opener;
    ShowWizBackToCA(&opener, delivery);
    auto* back = shownWindow<TWizBackToCA>();
    ASSERT_NE(back, nullptr) << boxes.join(" / ").toStdString();
    typeIntoGrid(back->fWizBackToCA1->gbWare, 0, QStringLiteral("BackAmount"), 4.0);
    back->fWizBackToCA1->setRevaluationRepr(chosen(n(valuer), QStringLiteral("Оценщик")));
    back->btnOk->click();
    ASSERT_EQ(shownWindow<TWizBackToCA>(), nullptr) << boxes.join(" / ").toStdString();
    expect("the return", {16, 2200}, {0, 0}, 2200);
    EXPECT_NEAR(stock(wh, item).second / 16, 137.5, 1e-9);

    ShowWizReplaceWare(TParamBlnc());
    auto* transfer = shownWindow<TWizReplaceWare>();
    ASSERT_NE(transfer, nullptr);
    transfer->fBsnSelector1->SetBsnID(n(td));
    transfer->setSource(chosen(n(wh), QStringLiteral("Центральный склад"), ObjWarehouse));
    transfer->setDestination(chosen(n(shop), QStringLiteral("Склад магазина"), ObjWarehouse));
    transfer->AddChosenWare(n(item), QStringLiteral("Фонарь"));
    transfer->btnOk->click();
    ASSERT_EQ(shownWindow<TWizReplaceWare>(), nullptr) << boxes.join(" / ").toStdString();
    expect("the transfer", {0, 0}, {16, 2200}, 2200);

    QPointer<TWizReVal> reval = ShowReValWizard(&opener, n(shop), n(item));
    ASSERT_TRUE(reval);
    reval->fWizReVal1->applyRepr(chosen(n(valuer), QStringLiteral("Оценщик"), ObjRepr));
    ASSERT_NEAR(reval->fWizReVal1->lines()->asFloat(u"PriceOper"), 137.5, 1e-9);
    typeIntoGrid(reval->fWizReVal1->gbWare, 0, QStringLiteral("SSPrice"), 150);
    reval->btnOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(reval.isNull()) << boxes.join(" / ").toStdString();
    expect("the revaluation", {0, 0}, {16, 2400}, 2200);
    EXPECT_NEAR(stock(shop, item).second / 16, 150, 1e-9);

    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = n(td);
    p.id_ContrAgent = n(contragentOf(supplier));
    QPointer<TWizNoDeptCA> writeOff = new TWizNoDeptCA;
    writeOff->InitNoDeptCA(p, false);
    writeOff->btnOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(writeOff.isNull()) << boxes.join(" / ").toStdString();
    expect("the write-off", {0, 0}, {16, 2400}, 0);
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT id_user FROM users WHERE login = 'admin')::text, false)"));
    EXPECT_EQ(
        q("SELECT count(*) FROM \"UN_CASumm\"($1::int, NULL, NULL) WHERE opersumm <> 0", contragentOf(supplier)), "0")
        << "exactly zero in every currency";
    EXPECT_EQ(opener.changed.size(), 2) << "the return's offset and the revaluation's write-off";
}

} // namespace
} // namespace qrt::client::test
