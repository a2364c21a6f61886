// The revaluation and write-off wizards on the real servers: the
// revaluation's checks, a revaluation whose average price comes out at the
// new price with the difference booked with the representative, a net
// difference of zero and a stock that changed since it was read both refused
// with nothing written; the debt write-off leaving a counterparty at zero in
// each currency; the account write-off leaving the account at zero.

#include "WizEndToEnd.h"

#include "ActionGuard.h"
#include "RpcConnection.h"
#include "SharedRecords.h"
#include "WareLinesGrid.h"
#include "uWizNoDeptAcc.h"
#include "uWizNoDeptCA.h"
#include "uWizReVal.h"

#include <QLineEdit>

#include <cmath>
#include <functional>

namespace qrt::client::test {
namespace {

// Drives the revaluation and write-off wizards against the server and judges them by what SQL
// reads back. Each test begins with start(), which sets up the fixture and picks the
// representative, and leaves at once if that fails. Tests read the figures they need before a
// wizard writes, because the expected results are computed from them. Dialogs collect in boxes,
// which is cleared just before the action whose boxes matter. A window closing itself is detected
// through a QPointer that turns null once deferred deletion has been run by hand.
class WizReValEndToEnd : public WizServerTest {
protected:
    // The query must return one integer: std::stoi throws on empty or non-numeric text, which ends
    // the test.
    int qi(const char* sql, std::initializer_list<const char*> params = {}) { return std::stoi(scalar(sql, params)); }

    // A fatal assertion inside a helper returns from that helper only, so callers must look at
    // this result and leave by themselves.
    bool start()
    {
        if (!startWizards())
            return false;
        // The balance queries reach the counterparty through the representative, so one without a
        // counterparty would be of no use here.
        repr = q("SELECT min(r.id_repr) FROM repr r WHERE r.id_business = $1::int AND r.id_contragent IS NOT NULL", td);
        return !HasFatalFailure();
    }

    // Goods of the business in stock at the warehouse, by stock.
    std::vector<std::string> stocked()
    {
        // Stock is the sum of the movements. More than 1 must be in stock because the stale-stock
        // case takes 1 off the line and still needs a positive amount. The larger stock comes
        // first and ties go by id, so the choice is repeatable and goods[0] is the item whose
        // price moves least in the zero-difference case.
        return column("SELECT m.id_goods FROM op_stock_move m WHERE m.id_warehouse = $1::int "
                      "GROUP BY m.id_goods HAVING sum(m.qty) > 1 ORDER BY sum(m.qty) DESC, m.id_goods LIMIT 2",
            {wh.c_str()});
    }
    int opers() { return qi("SELECT count(*) FROM oper"); }

    // Without withRepr the representative is passed as a null QVariant, which lets the check for a
    // missing one be reached.
    void prepare(TfWizReVal& f, const std::vector<std::string>& goods, bool withRepr = true)
    {
        prepareReVal(f, n(wh), goods, withRepr ? QVariant(n(repr)) : QVariant());
    }
    std::pair<double, double> stockAndPrice(const std::string& goods)
    {
        // Results come back in the argument list by position: the price at index 2, the stock at
        // 4. The pair returned is in the opposite order, stock first.
        const auto r = DM().call(QStringLiteral("PL_GetDefPriceGoods"),
            {std::stoi(goods), std::stoi(wh), QVariant(), QVariant(), QVariant()});
        return {r.args.value(4).toDouble(), r.args.value(2).toDouble()};
    }

    std::string repr;
};

// The refused runs come before the successful one, so a single operation count taken ahead of them
// serves both: it must be unchanged after the refusals and exactly 3 higher at the end.
TEST_F(WizReValEndToEnd, RevaluationChecksAndRuns)
{
    if (!start())
        return;
    const std::vector<std::string> goods = stocked();
    ASSERT_EQ(goods.size(), 2u);
    // Goods with no movement at all at this warehouse, so their stock there is zero, while they
    // still belong to the business.
    const std::string empty
        = q("SELECT g.id_goods FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods "
            "WHERE c.id_business = $1::int AND NOT EXISTS (SELECT 1 FROM op_stock_move m WHERE m.id_goods = g.id_goods "
            "AND m.id_warehouse = $2::int) ORDER BY g.id_goods LIMIT 1",
            td, wh);

    // Each check stops OK with its text, and the price of 0 is accepted.
    struct Case {
        const char* name;
        std::function<void(TfWizReVal&)> setUp;
        // Empty means the check must pass without a box, so this one field gives both the expected
        // result and the expected text.
        QString box;
    };
    const std::vector<Case> cases{
        {"no warehouse", [&](TfWizReVal& f) { f.InitReVal(QVariant(), std::stoi(goods[0])); },
            "Введены не все данные | Не выбран склад"},
        {"no representative", [&](TfWizReVal& f) { prepare(f, {goods[0]}, false); },
            "Введены не все данные | Не введен представитель"},
        {"no lines",
            [&](TfWizReVal& f) {
                // Prepared in full first, so warehouse and representative are present and the
                // emptied list is the only thing left to complain about.
                prepare(f, {goods[0]});
                f.lines()->deleteRecord();
            },
            "Ошибка в данных | Список товаров пуст!"},
        {"no stock", [&](TfWizReVal& f) { prepare(f, {empty}); },
            "Ошибка в данных | Остаток на складе должен быть больше нуля"},
        {"negative price", [&](TfWizReVal& f) { prepare(f, {goods[0]}), setNewPrice(f, 0, -1); },
            "Ошибка в данных | Новое значение средней цены должно быть больше или равно нулю"},
        {"price kept", [&](TfWizReVal& f) { prepare(f, {goods[0]}); }, "Ошибка в данных | Не изменена цена"},
        {"price 0", [&](TfWizReVal& f) { prepare(f, {goods[0]}), setNewPrice(f, 0, 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfWizReVal f;
        c.setUp(f);
        // Cleared after the set-up, so that only boxes shown by the check itself are compared.
        boxes.clear();
        EXPECT_EQ(f.CheckReVal(), c.box.isEmpty());
        EXPECT_EQ(boxes.join(u'\n'), c.box);
    }

    // Raised on one line and lowered on the other by the same value: nothing to book.
    const int before = opers();
    {
        TfWizReVal f;
        prepare(f, goods);
        const auto [q0, p0] = stockAndPrice(goods[0]);
        const auto [q1, p1] = stockAndPrice(goods[1]);
        setNewPrice(f, 1, p1 + 1);
        setNewPrice(f, 0, p0 - q1 / q0);
        ASSERT_TRUE(f.CheckReVal());
        try {
            f.CreateReValOpers();
            ADD_FAILURE() << "a revaluation of no value was saved";
        } catch (const std::exception& e) {
            EXPECT_EQ(ActionGuard::errorText(e), QStringLiteral("Ошибка при создании операций переоценки"));
        }
        EXPECT_EQ(f.createdId(), 0);
    }
    // A stock read before another movement: the write-off would leave some behind.
    {
        TfWizReVal f;
        prepare(f, {goods[0]});
        f.lines()->edit();
        // One less than the server holds, as if a unit had arrived after the wizard read the
        // stock. CreateReValOpers is called without the check, so its own comparison is what is
        // exercised.
        f.lines()->setValue(u"AmountOper", f.lines()->asFloat(u"AmountOper") - 1);
        f.lines()->setValue(u"SSPrice", 1.0);
        f.lines()->post();
        try {
            f.CreateReValOpers();
            ADD_FAILURE() << "a stale stock was revalued";
        } catch (const std::exception& e) {
            EXPECT_TRUE(ActionGuard::errorText(e).contains(QStringLiteral("изменился во время работы мастера")))
                << ActionGuard::errorText(e).toStdString();
        }
    }
    // One count covers both refused runs: a row left by either would show here.
    EXPECT_EQ(opers(), before);

    // The revaluation itself through the window: average at the new price,
    // the difference booked with the representative, the opener told.
    const auto [amount, price] = stockAndPrice(goods[0]);
    // Rounded to two decimals before the rise, so the new price has no smaller fraction: 150.333
    // gives 150.33 + 7.25 = 157.58. It is always above the old price, which fixes the offset below
    // as outgoing.
    const double newPrice = std::round(price * 100) / 100 + 7.25;
    // The balance as the administrator sees it.
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT id_user FROM users WHERE login = 'admin')::text, false)"));
    // The coalesce matters: with no rows the sum is NULL, and std::stod would throw on empty text.
    const double caBefore = std::stod(q("SELECT coalesce(sum(opersumm), 0) FROM \"UN_CASumm\"("
                                        "(SELECT id_contragent FROM repr WHERE id_repr = $1::int), NULL, "
                                        "(SELECT id_currency FROM business WHERE id_business = $2::int))",
        repr, td));
    Opener opener;
    QPointer<TWizReVal> window = ShowReValWizard(&opener, std::stoi(wh), std::stoi(goods[0]));
    ASSERT_TRUE(window);
    prepare(*window->fWizReVal1, {goods[0]});
    // Typed through the grid rather than set on the dataset, so the recalculation of the line and
    // of the footer is exercised too.
    typeIntoGrid(window->fWizReVal1->gbWare, 0, QStringLiteral("SSPrice"), newPrice);
    const DataSetModel* grid = window->fWizReVal1->gbWare->DBGridEh1->model();
    EXPECT_NEAR(window->fWizReVal1->lines()->asFloat(u"SSSumm"), amount * newPrice, 0.005);
    EXPECT_NEAR(
        valueAsFloat(grid->footerValue(grid->columnOfField(QStringLiteral("SSSumm")), 0)), amount * newPrice, 0.005)
        << "the new sum's footer";
    boxes.clear();
    window->pressOk();
    // No event loop is running here, so the window's deferred deletion and the events posted to
    // the opener are delivered by hand. Without this the pointer would not turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(&opener);
    EXPECT_TRUE(window.isNull()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(opener.changed.size(), 1);
    // The opener gets the first of the three operations, the write-off, so the queries below find
    // the others by ids from this one upwards.
    const std::string writeOff = std::to_string(opener.changed[0]);
    EXPECT_EQ(opers(), before + 3);
    EXPECT_EQ(q("SELECT string_agg(opervid || ':' || opertypein || ':' || (checkdate IS NOT NULL) || ':' || opcomment, "
                "', ' ORDER BY id_oper) FROM oper WHERE id_oper >= $1::int",
                  writeOff),
        "1:false:true:Переоценка - авт., 1:true:true:Переоценка - авт., 4:false:true:Возврат, взаимозачет - авт.");
    const auto [amountAfter, priceAfter] = stockAndPrice(goods[0]);
    EXPECT_NEAR(amountAfter, amount, 1e-9);
    // Half a kopeck of rounding in the total, spread over the units: for a stock of 20 the price
    // may be off by 0.00025.
    EXPECT_NEAR(priceAfter, newPrice, 0.005 / amount);
    // The gain on the whole stock to two decimals: 20 units going from 150 to 157.25 book 145.
    const double booked = std::round(amount * (newPrice - price) * 100) / 100;
    EXPECT_EQ(std::stod(q("SELECT priceoper FROM oper WHERE id_oper > $1::int AND opervid = 4", writeOff)), booked);
    // The pair is booked with the representative at the old and the new
    // price; the offset takes the difference back: the balance stays.
    EXPECT_NEAR(std::stod(q("SELECT coalesce(sum(opersumm), 0) FROM \"UN_CASumm\"("
                            "(SELECT id_contragent FROM repr WHERE id_repr = $1::int), NULL, "
                            "(SELECT id_currency FROM business WHERE id_business = $2::int))",
                    repr, td)),
        caBefore, 1e-9);
}

// The two payments load both the counterparty and the account, so the same data serves the
// counterparty write-off first and the account write-off after it.
TEST_F(WizReValEndToEnd, WriteOffsLeaveEachCurrencyAtZero)
{
    if (!start())
        return;
    const std::string ca = q("SELECT r.id_contragent FROM repr r WHERE r.id_repr = $1::int", repr);
    // Two currencies on the counterparty: 12.34 dollars paid to it, 100.50 roubles received.
    const std::string dollar = q("SELECT min(id_currency) FROM currency WHERE id_bsn = $1::int", td);
    ASSERT_FALSE(dollar.empty());
    const std::string acc = q("SELECT min(id_acc) FROM acc WHERE id_business = $1::int", td);
    const std::string other = q("SELECT max(id_acc) FROM acc WHERE id_business = $1::int", td);
    // Smallest and largest id coincide when the business has a single account, and the balance
    // needs a different one to move to.
    ASSERT_NE(acc, other);
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT id_user FROM users WHERE login = 'admin')::text, false)"));
    // Adding and approving happen in one statement: the inner call's result is the operation the
    // outer one approves.
    PQclear(exec("SELECT \"OP_OperSetCheckDate_v2\"(\"OP_OperAdd_v2\"(p_opervid => 2, p_id_business => $1::int, "
                 "p_opertypein => false, p_id_currencyoper => $2::int, p_pricefinoper => 12.34, p_id_acc => $3::int, "
                 "p_id_repr => $4::int), NULL)",
        {td.c_str(), dollar.c_str(), acc.c_str(), repr.c_str()}));
    PQclear(exec("SELECT \"OP_OperSetCheckDate_v2\"(\"OP_OperAdd_v2\"(p_opervid => 2, p_id_business => $1::int, "
                 "p_opertypein => true, p_id_currencyoper => (SELECT id_currency FROM business WHERE id_business = "
                 "$1::int), p_pricefinoper => 100.5, p_id_acc => $2::int, p_id_repr => $3::int), NULL)",
        {td.c_str(), acc.c_str(), repr.c_str()}));
    // Zero rows are filtered out, so empty text means settled in every currency.
    const auto balances = [&] {
        return list("SELECT opersumm FROM \"UN_CASumm\"($1::int, NULL, NULL) WHERE opersumm <> 0", {ca.c_str()});
    };
    // A comma means at least two non-zero balances. It guards the set-up: if both payments fell
    // into one currency, the write-off would prove less than intended.
    ASSERT_NE(balances().find(','), std::string::npos) << balances();

    // The checks: nothing chosen; no target.
    {
        // The first wizard has nothing chosen; the second has an account and so gets as far as the
        // missing target. The boxes of both are compared together, in order.
        TWizNoDeptCA w;
        boxes.clear();
        w.pressOk();
        TWizNoDeptAcc a;
        a.AddChosenObj(std::stoi(acc), QStringLiteral("Счет"));
        a.pressOk();
        EXPECT_EQ(boxes,
            QStringList(
                {"Введены не все данные | Не выбраны контрагенты", "Введены не все данные | Не выбрано куда списать"}));
    }

    TParamBlnc p;
    // Comes before the two ids are set, so the initialisation cannot overwrite them.
    InitParamBlnc(p);
    p.id_business = std::stoi(td);
    p.id_ContrAgent = std::stoi(ca);
    QPointer<TWizNoDeptCA> wizard = new TWizNoDeptCA;
    wizard->InitNoDeptCA(p, false);
    // One row for the counterparty although it has balances in two currencies.
    ASSERT_EQ(wizard->RxMemoryData1.recordCount(), 1);
    boxes.clear();
    answer = QMessageBox::Yes;
    wizard->pressOk();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull());
    // Fatal because both entries are indexed next: the question, then the result.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes[0], " | Сгенерировать зачетные операции по 1 контрагенту?");
    EXPECT_TRUE(boxes[1].startsWith(" | Создано ")) << boxes[1].toStdString();
    EXPECT_EQ(balances(), "");
    EXPECT_EQ(q("SELECT count(*) FROM \"UN_CASumm\"($1::int, NULL, NULL) WHERE opersumm <> 0", ca), "0");

    // The till's balances moved to the other account: the till at zero in each currency.
    QPointer<TWizNoDeptAcc> accWizard = new TWizNoDeptAcc;
    accWizard->fBsnSelector1->SetBsnID(std::stoi(td));
    accWizard->applyTarget(ObjAccount, std::stoi(other), QStringLiteral("Другой счет"));
    accWizard->AddChosenObj(std::stoi(acc), QStringLiteral("Счет"));
    // The target is among the chosen accounts as well, and the run must still complete.
    accWizard->AddChosenObj(std::stoi(other), QStringLiteral("Другой счет"));
    boxes.clear();
    accWizard->pressOk();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(accWizard.isNull()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(list("SELECT summ FROM lk_acc_movements($1::int, NULL) WHERE summ <> 0", {acc.c_str()}), "");
}

} // namespace
} // namespace qrt::client::test
