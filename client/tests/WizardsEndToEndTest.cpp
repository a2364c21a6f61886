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

#include "ClientServerTest.h"

#include "Operations.h"
#include "QrtValue.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "WindowMessages.h"
#include "WizOpers.h"
#include "frWizBackFromCA.h"
#include "frWizBackToCA.h"
#include "uFormApi_Oper.h"
#include "uWizBackFromCA.h"
#include "uWizBackToCA.h"
#include "uWizReplaceWare.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace qrt::client::test {
namespace {

// The opener of a wizard: keeps the change messages it receives.
class Opener : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (isWindowMessage(e, WM_OPERCHANGED))
            changed << static_cast<WindowMessageEvent*>(e)->wParam;
        return QObject::event(e);
    }
    QList<qint64> changed;
};

class WizardsEndToEnd : public ClientServerTest {
protected:
    void TearDown() override
    {
        // Deleting one window may delete another of the list: guard each.
        QList<QPointer<QWidget>> wizards;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("qrt::client::TWizWindow"))
                wizards << w;
        qDeleteAll(wizards);
        dm.reset();
        ClientServerTest::TearDown();
    }

    template <class... Args> std::string q(const char* sql, const Args&... args)
    {
        return scalar(sql, {args.c_str()...});
    }
    int n(const std::string& s) { return QString::fromStdString(s).toInt(); }

    bool start()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        td = q("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        currency = q("SELECT id_currency FROM business WHERE id_business = $1::int", td);
        wh = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Центральный склад'", td);
        shop = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Склад магазина'", td);
        supplier = q("SELECT min(id_repr) FROM repr WHERE id_business = $1::int AND id_contragent IS NOT NULL", td);
        other = q("SELECT min(id_repr) FROM repr WHERE id_business = $1::int AND id_contragent IS NOT NULL AND "
                  "id_contragent <> (SELECT id_contragent FROM repr WHERE id_repr = $2::int)",
            td, supplier);
        const std::string category = q("SELECT min(id_ctg_goods) FROM ctg_goods WHERE id_business = $1::int", td);
        goods = q("INSERT INTO goods (id_ctg_goods, name, id_measure) SELECT $1::int, 'Фонарь', g.id_measure "
                  "FROM goods g WHERE g.name = 'Сахар-песок' RETURNING id_goods",
            category);
        idle = q("INSERT INTO goods (id_ctg_goods, name, id_measure) SELECT $1::int, 'Батарейка', g.id_measure "
                 "FROM goods g WHERE g.name = 'Сахар-песок' RETURNING id_goods",
            category);
        dm = std::make_unique<TDM>();
        login(*dm, "admin", QString::fromUtf8(kAdminPassword));
        if (HasFatalFailure())
            return false;
        // 10 at 100 and 10 at 200 from the supplier.
        receipt(10, 100);
        second = receipt(10, 200);
        return !HasFatalFailure();
    }

    // An approved warehouse operation of the goods with the supplier.
    int wareOper(bool in, double amount, double price)
    {
        WizOperHeader h;
        h.business = n(td);
        h.typeIn = in;
        h.currencyOper = n(currency);
        h.repr = n(supplier);
        h.warehouse = n(wh);
        int id = -1;
        RunWizTrans([&] {
            id = CreateWizOper(h, QStringLiteral("header"));
            AddWizLine(id, n(goods), QVariant(), amount, price, QVariant(), false, QStringLiteral("line"));
            ApproveWizOper(id, QStringLiteral("visa"));
        });
        return id;
    }
    int receipt(double amount, double price) { return wareOper(true, amount, price); }

    // Stock and value of the goods at a warehouse.
    std::pair<double, double> stock(const std::string& warehouse, const std::string& item = {})
    {
        const QStringList s = QString::fromStdString(
            q("SELECT qty::float8 || '|' || val::float8 FROM op_stock_at($1::int, $2::int, NULL)", warehouse,
                item.empty() ? goods : item))
                                  .split('|');
        return {s.value(0).toDouble(), s.value(1).toDouble()};
    }
    double balance(const std::string& repr)
    {
        return VarAsFloat(CallServer(QStringLiteral("GetCASumm"),
            {n(currency), n(q("SELECT id_contragent FROM repr WHERE id_repr = $1::int", repr))}));
    }
    std::string operCount() { return q("SELECT count(*) FROM oper"); }

    std::unique_ptr<TDM> dm;
    std::string td, currency, wh, shop, supplier, other, goods, idle;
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
    lines->edit();
    lines->setValue(u"BackAmount", 4.0);
    lines->post();
    EXPECT_DOUBLE_EQ(lines->asFloat(u"BackSumm"), 800);
    TSelectedObj repr;
    repr.ObjID = n(other);
    repr.ObjName = QStringLiteral("Представитель");
    repr.CAName = QStringLiteral("Контрагент");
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
    lines->edit();
    lines->setValue(u"BackAmount", 2.0);
    lines->post();
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TWizBackFromCA>(), nullptr) << boxes.join(" / ").toStdString();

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
    w->fBsnSelector1->SetBsnID(n(td));
    TSelectedObj from;
    from.ObjID = n(wh);
    from.ObjName = QStringLiteral("Центральный склад");
    from.ObjType = ObjWarehouse;
    w->setSource(from);
    TSelectedObj to = from;
    to.ObjID = n(shop);
    to.ObjName = QStringLiteral("Склад магазина");
    w->setDestination(to);
    w->AddChosenWare(n(goods), QStringLiteral("Фонарь"));
    w->AddChosenWare(n(idle), QStringLiteral("Батарейка"));
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TWizReplaceWare>(), nullptr) << boxes.join(" / ").toStdString();
    const QString shownBoxes = boxes.join(" / ");
    EXPECT_TRUE(shownBoxes.contains(QStringLiteral("Сгенерировать операции по 2 товарам?"))
        && shownBoxes.endsWith(QStringLiteral("Переведено 1 товаров")))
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

} // namespace
} // namespace qrt::client::test
