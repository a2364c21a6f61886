// The warehouse editor on the real servers: a receipt of two goods lines
// from a representative created from the main window, saved and approved,
// the stock moved in the database; a shipment of more than the stock kept
// without a visa with the refusal's text; the approved receipt read-only.
// Then 50 pairs of gloves received at 100 and 3 packs of 10 shipped: the
// goods list's stock and average price and the counterparty's balance; and a
// warehouse opening balance from the main window; and the goods of an
// operation received into stock.

#include "ClientServerTest.h"
#include "OperWindowLookup.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "Operations.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frCurSelector.h"
#include "frOperWare.h"
#include "frOperWare_FFF.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uMain.h"
#include "uOperMesSelector.h"
#include "uOperWare.h"
#include "uOperWare_FFF.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QToolBar>

namespace qrt::client::test {
namespace {

// Drives the main window and the warehouse editors against running servers and checks the outcome
// through SQL and server calls. start() brings the servers up, registers the editors, reads the
// ids of the demo objects into the fixture's fields and logs in; fillHeader(), addLine(), stock()
// and listed() depend on those fields. A test opens an editor, fills it, presses OK and makes sure
// no editor is left on screen before it queries the database. Expected stock and balances are
// built on figures read beforehand, because the demo data already holds operations. Texts of
// message boxes gather in boxes and explain a failed step.
TOperWare* shownWareEditor()
{
    return qrt::test::shownEditorOf<TOperWare>();
}

// A test calls start() first and returns when it gives false, because the helpers here work with
// ids that are still empty until then.
class OperWareEndToEnd : public ClientServerTest {
protected:
    // Fills a new editor: the type, the central warehouse, the representative
    // and the settlement currency of the business.
    void fillHeader(TfOperWare* f, int type)
    {
        // Index 0 makes a receipt and 1 a shipment: the first test saves index 0 and reads
        // opertypein back as true.
        f->cbOperTypeIn->setCurrentIndex(type);
        TSelectedObj own;
        own.id_business = QString::fromStdString(td).toInt();
        own.BsnName = QStringLiteral("Торговый дом");
        own.ObjID = QString::fromStdString(wh).toInt();
        own.ObjName = QStringLiteral("Центральный склад");
        own.ObjType = ObjWarehouse;
        // The choice is handed over as a filled TSelectedObj, so no picker dialog opens that would
        // need an answer.
        f->applyOwnObject(own);
        TSelectedObj other;
        other.ObjID = QString::fromStdString(repr).toInt();
        other.ObjName = QString::fromStdString(reprName);
        other.CAName = QString::fromStdString(caName);
        other.ObjType = ObjRepr;
        f->applyOtherObject(other);
        // This is the business's own currency, the same one the balance is later asked in, so the
        // operation's sum and the balance can be compared without a rate.
        f->fCurSelector1->SelectCur(QString::fromStdString(currency).toInt());
    }

    // Relies on addGoodsLine() leaving the new line current, since edit() works on the current
    // record. post() ends the editing, so the save that follows finds a finished line with its
    // quantity and price.
    void addLine(TfOperWare* f, const std::string& goods, const QString& name, double amount, double price)
    {
        f->addGoodsLine(QString::fromStdString(goods).toInt(), name);
        ClientDataSet* lines = f->lines();
        lines->edit();
        lines->setValue(u"AmountOper", amount);
        lines->setValue(u"PriceOper", price);
        lines->post();
    }

    // Adds up the movements of one goods item at the central warehouse. Without movements sum() is
    // null and coalesce makes it 0. The cast to float8 drops trailing zeros, so a whole stock
    // reads "50" and can be compared with std::to_string(50).
    std::string stock(const std::string& goods)
    {
        return q("SELECT coalesce(sum(qty), 0)::float8 FROM op_stock_move WHERE id_goods = $1::int AND "
                 "id_warehouse = $2::int",
            goods, wh);
    }

    // The goods list's stock and average price of the goods at the warehouse.
    std::pair<double, double> listed(const std::string& goods)
    {
        ClientDataSet ds;
        ds.setSource(ServerProviders());
        ds.setProviderName(QStringLiteral("dsPriceList_G"));
        ds.setParam(u"@id_Goods", QString::fromStdString(goods).toInt());
        ds.open();
        // The provider is asked about the goods alone and may answer for several warehouses, so
        // the row of the central one is searched for. findRow() counts from 0 with a negative
        // result for no match, while setRecNo() counts from 1, hence the + 1 below.
        const int row = ds.findRow({QStringLiteral("ID_Warehouse")}, {QString::fromStdString(wh).toInt()});
        // Goods not listed at the warehouse count as no stock at price 0, which also suits the
        // weighted average later: (0 * 0 + 5000) / 50 = 100.
        if (row < 0)
            return {0, 0};
        ds.setRecNo(row + 1);
        return {ds.asFloat(u"TotalAmount"), ds.asFloat(u"Price")};
    }

    // The order matters: the business comes first, the currency, warehouse and representative are
    // looked up by it, and the two names by the representative.
    void setUpGroup()
    {
        td = q("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        currency = q("SELECT id_currency FROM business WHERE id_business = $1::int", td);
        wh = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Центральный склад'", td);
        // The join leaves out representatives without a counterparty, whose operations could not
        // be approved, and min() makes the choice the same on each run over the same data.
        repr = q("SELECT min(r.id_repr) FROM repr r JOIN contragent c ON c.id_contragent = r.id_contragent "
                 "WHERE r.id_business = $1::int",
            td);
        reprName = q("SELECT name FROM repr WHERE id_repr = $1::int", repr);
        caName = q("SELECT c.name FROM repr r JOIN contragent c ON c.id_contragent = r.id_contragent "
                   "WHERE r.id_repr = $1::int",
            repr);
        sugar = q("SELECT id_goods FROM goods WHERE name = 'Сахар-песок'");
        rice = q("SELECT id_goods FROM goods WHERE name = 'Рис круглозерный'");
    }

    // The servers, the editors and the group's objects, the administrator
    // logged in; false when skipped or failed.
    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        // The editors have to be registered before a test triggers a main window action that opens
        // one.
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        setUpGroup();
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A fatal assertion inside a helper ends that helper alone, so the failure is asked for
        // here to stop the test as well.
        return !HasFatalFailure();
    }

    void TearDown() override
    {
        // The hook is static and outlives the test; left in place it would answer the measure
        // picker of a later test.
        ExecHook<TOperMesSelector>::hook = nullptr;
        ClientServerTest::TearDown();
    }

    // Kept as the text q() returns, so that they go straight into further queries, where SQL casts
    // them with ::int; the editor gets them through toInt().
    std::string td, wh, repr, reprName, caName, currency, sugar, rice;
};

TEST_F(OperWareEndToEnd, AReceiptApprovedMovesStockAndAShipmentBeyondItIsRefused)
{
    TDM dm;
    if (!start(dm))
        return;
    // The demo's own operations leave some stock.
    const int sugarBefore = std::stoi(stock(sugar));
    // std::stoi keeps the whole part, so the text comparisons below count on the demo leaving
    // stock in whole units.
    const int riceBefore = std::stoi(stock(rice));
    TMainForm form(dm);
    form.show();

    // A receipt of 50 sugar at 100 and 10 rice at 90, saved and approved on OK.
    form.action("aNewWH")->trigger();
    TOperWare* w = shownWareEditor();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), "Создание складской операции");
    fillHeader(w->fOperWare1, 0);
    EXPECT_TRUE(w->fOperWare1->isPriced());
    addLine(w->fOperWare1, sugar, QStringLiteral("Сахар-песок"), 50, 100);
    addLine(w->fOperWare1, rice, QStringLiteral("Рис круглозерный"), 10, 90);
    // 50 * 100 + 10 * 90 = 5900, taken from the editor before anything is saved; the same total is
    // read from the database afterwards.
    EXPECT_DOUBLE_EQ(w->fOperWare1->GetLinesSum().toDouble(), 5900);
    // Emptied before the click, so that a failure message quotes the boxes of this save and not
    // earlier ones.
    boxes.clear();
    w->btnOk->click();
    // An editor still on screen means the save did not go through. The test stops here, because
    // max(id_oper) below would then pick up an older operation.
    ASSERT_EQ(shownWareEditor(), nullptr) << boxes.join(" / ").toStdString();
    const std::string id = q("SELECT max(id_oper) FROM oper WHERE opervid = 1 AND id_warehouse = $1::int", wh);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(q("SELECT count(*) || '|' || sum(amountoper * priceoper)::float8 FROM oper_ware WHERE id_oper = "
                "$1::int",
                  id),
        "2|5900");
    // A boolean joined to text with || reads "true", whereas a boolean column selected by itself
    // comes back as "t".
    EXPECT_EQ(q("SELECT (checkdate IS NOT NULL) || '|' || opertypein || '|' || id_repr FROM oper WHERE id_oper = "
                "$1::int",
                  id),
        "true|true|" + repr);
    EXPECT_EQ(stock(sugar), std::to_string(sugarBefore + 50));
    EXPECT_EQ(stock(rice), std::to_string(riceBefore + 10));

    // A shipment of 10 more than the stock is saved but not approved: the stock check refuses.
    const int inStock = sugarBefore + 50;
    form.action("aNewWH")->trigger();
    w = shownWareEditor();
    ASSERT_NE(w, nullptr);
    fillHeader(w->fOperWare1, 1);
    // If the demo left 20, the receipt made it 70 and this line asks for 80, so the shipment
    // exceeds the stock by 10 whatever the demo holds.
    addLine(w->fOperWare1, sugar, QStringLiteral("Сахар-песок"), inStock + 10, 120);
    QString refusal;
    // Asked directly, the check returns its text through the pointer; OK then runs into the same
    // shortage and its text is looked for among the boxes.
    EXPECT_FALSE(w->fOperWare1->CheckAmount(&refusal));
    EXPECT_TRUE(refusal.startsWith("Нельзя списать больше, чем остаток на складе.")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("\"Сахар-песок\" %1 кг").arg(inStock))) << refusal.toStdString();
    boxes.clear();
    w->btnOk->click();
    // The editor closes even though the approval was refused: the operation is stored, just
    // without a visa.
    ASSERT_EQ(shownWareEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Вы хотите списать %1 кг").arg(inStock + 10)))
        << boxes.join(" / ").toStdString();
    // The receipt's id is the lower bound, so the shipment alone is counted. count(checkdate)
    // skips nulls, which makes "1|0" one new operation and no approval.
    EXPECT_EQ(q("SELECT count(*) || '|' || count(checkdate) FROM oper WHERE id_oper > $1::int", id), "1|0");
    EXPECT_EQ(stock(sugar), std::to_string(sugarBefore + 50));

    // The approved receipt opens read-only.
    TOperParamz p;
    // Initialised before the id is set, so that the initial values cannot overwrite it.
    InitOperParamz(p);
    p.id_Oper = QString::fromStdString(id).toInt();
    ShowOperWare(&form, p);
    w = shownWareEditor();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->fOperWare1->lines()->recordCount(), 2);
    EXPECT_FALSE(w->fOperWare1->ToolBar3->isEnabled());
    EXPECT_FALSE(w->fOperWare1->BitBtn1->isEnabled());
    // Loading a stored operation must not count as a change by the user.
    EXPECT_FALSE(w->fOperWare1->HasChanges());
    delete w;
}

// Follows the goods' stock, average price and balance through both directions. Starting from
// nothing, 50 pairs at 100 give stock 50, price 100 and balance +5000; shipping 30 pairs for 4500
// leaves 20 pairs, still at 100, and a balance of +500.
TEST_F(OperWareEndToEnd, FiftyInThirtyOutInPacksThenAnOpeningBalance)
{
    TDM dm;
    if (!start(dm))
        return;
    const std::string gloves = q("SELECT id_goods FROM goods WHERE name = 'Перчатки рабочие'");
    TMainForm form(dm);
    form.show();
    // The operation names a representative, but the balance is asked for the counterparty behind
    // it, so the id is translated first. It is a lambda because the figure is needed before,
    // between and after the two operations.
    const auto caBalance = [&] {
        return VarAsFloat(CallServer(QStringLiteral("GetCASumm"),
            {QString::fromStdString(currency).toInt(),
                QString::fromStdString(q("SELECT id_contragent FROM repr WHERE id_repr = $1::int", repr)).toInt()}));
    };
    const auto [stockBefore, priceBefore] = listed(gloves);
    const double caBefore = caBalance();

    // 50 pairs received at 100.
    form.action("aNewWH")->trigger();
    TOperWare* w = shownWareEditor();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    fillHeader(w->fOperWare1, 0);
    addLine(w->fOperWare1, gloves, QStringLiteral("Перчатки рабочие"), 50, 100);
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWareEditor(), nullptr) << boxes.join(" / ").toStdString();
    const auto [stockIn, priceIn] = listed(gloves);
    EXPECT_DOUBLE_EQ(stockIn, stockBefore + 50);
    // The new price weighs the old stock with the new goods. With 10 pairs at 70 before, it is
    // (700 + 5000) / 60 = 95; the tolerance allows for rounding to hundredths.
    EXPECT_NEAR(priceIn, (stockBefore * priceBefore + 5000) / (stockBefore + 50), 0.01);
    EXPECT_DOUBLE_EQ(caBalance(), caBefore + 5000) << "the business owes the supplier";

    // 3 packs of 10 shipped at 1 500 a pack: 30 pairs leave at the average price.
    form.action("aNewWH")->trigger();
    w = shownWareEditor();
    ASSERT_NE(w, nullptr);
    fillHeader(w->fOperWare1, 1);
    // addLine() does not fit here, since the measure has to be changed between adding the goods
    // and typing the quantity.
    w->fOperWare1->addGoodsLine(QString::fromStdString(gloves).toInt(), QStringLiteral("Перчатки рабочие"));
    // Answers the measure picker in place of the user: the pack is made the current row of the
    // picker's own list and the dialog counts as accepted.
    ExecHook<TOperMesSelector>::hook = [](TOperMesSelector& picker) {
        EXPECT_TRUE(picker.cdsMeasureGetList.locate(QStringLiteral("ShortName"), QStringLiteral("уп")));
        return int(QDialog::Accepted);
    };
    w->fOperWare1->ChangeMeasure();
    ClientDataSet* lines = w->fOperWare1->lines();
    EXPECT_EQ(lines->asString(u"MeasureName"), "уп");
    lines->edit();
    // Quantity and price are in the line's measure, now the pack: 3 packs of 10 take 30 pairs from
    // stock and bring 3 * 1500 = 4500.
    lines->setValue(u"AmountOper", 3.0);
    lines->setValue(u"PriceOper", 1500.0);
    lines->post();
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWareEditor(), nullptr) << boxes.join(" / ").toStdString();
    const auto [stockOut, priceOut] = listed(gloves);
    EXPECT_DOUBLE_EQ(stockOut, stockIn - 30);
    EXPECT_NEAR(priceOut, priceIn, 0.01) << "a sale keeps the average price";
    EXPECT_DOUBLE_EQ(caBalance(), caBefore + 5000 - 4500);

    // A warehouse opening balance of 5 pairs at 80, created from the main window and saved.
    const std::string lastOper = q("SELECT max(id_oper) FROM oper");
    // Triggering a disabled action does nothing, so its state is checked first to tell that case
    // from an editor that failed to open.
    ASSERT_TRUE(form.action("aEditOperWare_FFF")->isEnabled());
    form.action("aEditOperWare_FFF")->trigger();
    // Carries out pending deleteLater() calls, so that windows already closed are gone before the
    // top-level widgets are searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TOperWare_FFF* opening = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare_FFF*>(top); e && e->isVisible())
            opening = e;
    ASSERT_NE(opening, nullptr) << boxes.join(" / ").toStdString();
    TSelectedObj own;
    own.id_business = QString::fromStdString(td).toInt();
    own.BsnName = QStringLiteral("Торговый дом");
    own.ObjID = QString::fromStdString(wh).toInt();
    own.ObjName = QStringLiteral("Центральный склад");
    own.ObjType = ObjWarehouse;
    opening->fOperWare1->applyWarehouse(own);
    // The currency is chosen after the warehouse, because this editor has no currency before a
    // warehouse is applied.
    opening->fOperWare1->fCurSelector1->SelectCur(QString::fromStdString(currency).toInt());
    opening->fOperWare1->addGoodsLine(QString::fromStdString(gloves).toInt(), QStringLiteral("Перчатки рабочие"));
    lines = opening->fOperWare1->lines();
    lines->edit();
    lines->setValue(u"AmountOper", 5.0);
    lines->setValue(u"PriceOper", 80.0);
    lines->post();
    boxes.clear();
    // Declines the approval asked for on saving. The answer is set back to Yes right after the
    // click, as later questions of the test read the same field.
    answer = QMessageBox::No; // no visa now
    opening->btnOk->click();
    answer = QMessageBox::Yes;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The count runs over lines, so 1 proves a single operation with a single line, and the min()
    // values are then that line's own 5 and 80. The bound lastOper keeps earlier opening balances
    // out.
    EXPECT_EQ(q("SELECT count(*) || '|' || min(w.amountoper)::float8 || '|' || min(w.priceoper)::float8 || '|' || "
                "bool_and(o.opertypein) FROM oper o JOIN oper_ware w USING (id_oper) WHERE o.opervid = 101 AND "
                "o.id_warehouse = $1::int AND o.id_oper > $2::int",
                  wh, lastOper),
        "1|5|80|true")
        << boxes.join(" / ").toStdString();
}

// "Отоварить": the goods of an operation received into stock as a new goods
// item. Opening and cancelling leaves no goods item behind; the save makes it
// in the business's receipt category and measure together with the receipt;
// a business without receipt settings refuses to open.
TEST_F(OperWareEndToEnd, ReceivingIntoStockMakesTheGoodsItemOnlyWithTheSave)
{
    TDM dm;
    if (!start(dm))
        return;
    TMainForm form(dm);
    form.show();
    // The source is written straight into the table: not a receipt, without warehouse or goods
    // lines. Its comment and its priceoper of 150 are what the received line later shows as name
    // and price.
    const std::string source = q("INSERT INTO oper (datecreate, datelocal, opervid, id_usercreator, id_business, "
                                 "opertypein, id_currencyoper, priceoper, id_repr, opcomment) SELECT "
                                 "localtimestamp(3), localtimestamp(3), 1, (SELECT min(id_user) FROM users), "
                                 "$1::int, false, id_currency, 150, $2::int, 'Витрина холодильная' FROM business "
                                 "WHERE id_business = $1::int RETURNING id_oper",
        td, repr);
    // IsCopy goes together with IsReceive, so the window holds a new operation and the source
    // stays as it is. Returns null when no editor appeared.
    const auto receive = [&](const std::string& id) {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = QString::fromStdString(id).toInt();
        p.IsCopy = true;
        p.IsReceive = true;
        ShowOperWare(&form, p);
        return shownWareEditor();
    };
    // Aggregates give one row even when no goods match, and coalesce keeps a null name from
    // turning the whole text null, so nothing made reads "0||".
    const auto madeGoods = [&] {
        return q("SELECT count(*) || '|' || coalesce(min(c.name), '') || '|' || coalesce(min(m.shortname), '') "
                 "FROM goods g JOIN ctg_goods c USING (id_ctg_goods) JOIN measure m ON m.id_measure = g.id_measure "
                 "WHERE g.name = 'Витрина холодильная'");
    };

    TOperWare* w = receive(source);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfOperWare* f = w->fOperWare1;
    EXPECT_EQ(f->GetID(), -1);
    // The source has opertypein false, yet the new operation is a receipt: receiving sets the
    // direction itself and does not copy it.
    EXPECT_EQ(f->cbOperTypeIn->currentIndex(), 0);
    EXPECT_EQ(f->DBEdit3->text(), "Центральный склад");
    // The source names no warehouse; this one comes from the business's receipt settings, as does
    // the measure of the line.
    EXPECT_EQ(f->header()->value(u"id_Warehouse").toString().toStdString(), wh);
    ClientDataSet* lines = f->lines();
    ASSERT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(lines->asString(u"WareName"), "Витрина холодильная");
    EXPECT_EQ(lines->asString(u"MeasureName"), "шт");
    EXPECT_DOUBLE_EQ(lines->asFloat(u"AmountOper"), 1);
    EXPECT_DOUBLE_EQ(lines->asFloat(u"PriceOper"), 150);
    EXPECT_EQ(madeGoods(), "0||") << "nothing is made on open";
    // Deleting the unsaved window plays the part of a cancel.
    delete w;
    EXPECT_EQ(madeGoods(), "0||") << "nor left by a cancel";

    w = receive(source);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    boxes.clear();
    w->btnOk->click();
    ASSERT_EQ(shownWareEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(madeGoods(), "1|Хозтовары|шт");
    // The bound on the id leaves the source out, and the join by name ties the new line to the
    // goods item just made.
    EXPECT_EQ(q("SELECT count(*) || '|' || min(w.amountoper)::float8 || '|' || min(w.priceoper)::float8 || '|' || "
                "bool_and(o.opertypein) || '|' || min(o.id_warehouse) FROM oper o JOIN oper_ware w USING (id_oper) "
                "JOIN goods g USING (id_goods) WHERE g.name = 'Витрина холодильная' AND o.id_oper > $1::int",
                  source),
        "1|1|150|true|" + wh);

    // The production business has no receipt settings.
    const std::string elsewhere = q("INSERT INTO oper (datecreate, datelocal, opervid, id_usercreator, "
                                    "id_business, opertypein, priceoper, opcomment) SELECT localtimestamp(3), "
                                    "localtimestamp(3), 1, (SELECT min(id_user) FROM users), id_business, false, 70, "
                                    "'Тара' FROM business WHERE name = 'Производство' RETURNING id_oper");
    boxes.clear();
    // The refusal arises while the window is being opened; run() reports it as false and the
    // reason is read from boxes.
    EXPECT_FALSE(ActionGuard::run([&] { receive(elsewhere); }));
    EXPECT_EQ(shownWareEditor(), nullptr);
    EXPECT_TRUE(boxes.join(" / ").contains(
        QStringLiteral("Для бизнеса \"Производство\" не заданы склад, категория и единица измерения")))
        << boxes.join(" / ").toStdString();
}

} // namespace
} // namespace qrt::client::test
