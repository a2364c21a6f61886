// The money editors on the real servers: a supplier paid from an account, a
// payment settled in another currency, a rate difference, an opening balance
// and a payment tied to a budget item, each saved, approved or reread, and
// read back through the server's figures.

#include "ClientServerTest.h"

#include "Budgets.h"
#include "ExecModal.h"
#include "Operations.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frBJByOper.h"
#include "frBJTree.h"
#include "frCurSelector.h"
#include "frOperCrnCh.h"
#include "frOperFin.h"
#include "frOperFin_FFF.h"
#include "uBJTreeSel.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uMain.h"
#include "uOperCrnCh.h"
#include "uOperFin.h"
#include "uOperFin_FFF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qrt::client::test {
namespace {

template <class Editor> Editor* shown()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<Editor*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

class OperMoneyEndToEnd : public ClientServerTest {
protected:
    // The windows and the session go before the servers do.
    void TearDown() override
    {
        ExecHook<TBJTreeSel>::hook = {};
        freeWindows();
        form.reset();
        dm.reset();
        ClientServerTest::TearDown();
    }
    static void freeWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<IOper*>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString id(const char* sql, std::initializer_list<const char*> params = {})
    {
        return QString::fromStdString(scalar(sql, params));
    }

    // The servers, the demo's objects, the administrator logged in and the
    // main window shown; false when the test is skipped or has failed.
    bool open()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        SetupBudgets(Catalogue());
        td = id("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        acc = id("SELECT id_acc FROM acc WHERE name = 'Расчетный счет в Первом банке'");
        repr = id("SELECT id_repr FROM repr WHERE name = 'ООО \"Северная фабрика\"'");
        ca = id("SELECT id_contragent FROM repr WHERE name = 'ООО \"Северная фабрика\"'");
        rub = id("SELECT id_currency FROM business WHERE name = 'Торговый дом'");
        usd = id(
            "SELECT id_currency FROM currency WHERE id_bsn = $1::int AND isocode = 'USD'", {td.toStdString().c_str()});
        EXPECT_FALSE(acc.isEmpty() || repr.isEmpty() || rub.isEmpty() || usd.isEmpty());
        dm = std::make_unique<TDM>();
        login(*dm, "admin", QString::fromUtf8(kAdminPassword));
        if (HasFailure())
            return false;
        form = std::make_unique<TMainForm>(*dm);
        form->show();
        return true;
    }

    double accBalance(const QString& currency)
    {
        return VarAsFloat(CallServer(QStringLiteral("UN_AccSummByCur"), {acc.toInt(), QVariant(), currency.toInt()}));
    }
    double caBalance(const QString& currency)
    {
        return VarAsFloat(CallServer(QStringLiteral("GetCASumm"), {currency.toInt(), ca.toInt()}));
    }

    // A new payment of the supplier from the bank account, filled as the
    // pickers fill it (the account's business reopens the budget rows).
    TOperFin* newPayment(const QString& sum, const QString& currency)
    {
        form->action("aNewFin")->trigger();
        TOperFin* w = shown<TOperFin>();
        if (!w)
            return nullptr;
        TfOperFin* f = w->fOperFin1;
        ClientDataSet& h = *f->header();
        h.edit();
        h.setValue(u"id_business", td.toInt());
        h.setValue(u"BusinessName", QStringLiteral("Торговый дом"));
        h.setValue(u"id_Acc", acc.toInt());
        h.setValue(u"SrcName", QStringLiteral("Расчетный счет в Первом банке"));
        h.setValue(u"id_Repr", repr.toInt());
        h.setValue(u"id_ContrAgent", ca.toInt());
        h.setValue(u"ReprName", QStringLiteral("ООО \"Северная фабрика\""));
        h.setValue(u"ContrAgentName", QStringLiteral("ООО \"Северная фабрика\""));
        h.post();
        if (f->fBJByOper1)
            f->fBJByOper1->OpenBJByOper(-1, td.toInt(), -1);
        f->DBEdit1->setText("Расчетный счет в Первом банке");
        f->edReprName->setText("ООО \"Северная фабрика\"");
        f->cbOperTypeIn->setCurrentIndex(1);
        f->DBEdit2->setText(sum);
        f->fCurSelector1->LoadCurrencies(td.toInt(), true, false);
        f->fCurSelector1->SelectCur(currency.toInt());
        f->cbKoef->setCurrentIndex(0);
        return w;
    }

    QString lastOper(int kind)
    {
        return id("SELECT max(id_oper)::text FROM oper WHERE opervid = $1::int", {std::to_string(kind).c_str()});
    }

    TOperParamz params(const QString& oper)
    {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = oper.toInt();
        return p;
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainForm> form;
    QString td, acc, repr, ca, rub, usd;
};

// A supplier paid 1 500,25 from the bank account through "Создать
// финансовую операцию", approved through its visa button: the account's and
// the supplier's balances both fall by that sum; approved, it opens read-only.
TEST_F(OperMoneyEndToEnd, ASupplierPaidFromAnAccountMovesBothBalancesBySameSum)
{
    if (!open())
        return;
    const double accBefore = accBalance(rub);
    const double caBefore = caBalance(rub);
    ASSERT_TRUE(form->action("aNewFin")->isEnabled());
    TOperFin* w = newPayment("1 500,25", rub);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    answer = QMessageBox::No; // no visa offered now
    w->btnOk->click();
    ASSERT_EQ(shown<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    const QString oper = lastOper(2);
    ASSERT_FALSE(oper.isEmpty());
    EXPECT_EQ(scalar("SELECT id_acc || '|' || id_repr || '|' || opertypein || '|' || priceoper || '|' || koeff || '|' "
                     "|| (checkdate IS NULL) FROM oper WHERE id_oper = $1::int",
                  {oper.toStdString().c_str()}),
        (acc + u'|' + repr + QStringLiteral("|false|1500.25|0|true")).toStdString());
    EXPECT_DOUBLE_EQ(accBalance(rub), accBefore); // not yet approved

    // Approved through the visa button; a sum above the balance is let through.
    ShowOperFin(form.get(), params(oper));
    w = shown<TOperFin>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Финансовая операция №" + oper);
    boxes.clear();
    w->btnVisa->click();
    ASSERT_EQ(shown<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        scalar("SELECT (checkdate IS NOT NULL)::text FROM oper WHERE id_oper = $1::int", {oper.toStdString().c_str()}),
        "true");
    EXPECT_NEAR(accBalance(rub), accBefore - 1500.25, 0.001);
    EXPECT_NEAR(caBalance(rub), caBefore - 1500.25, 0.001);

    // Approved: opened read-only, no visa button.
    ShowOperFin(form.get(), params(oper));
    w = shown<TOperFin>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->btnVisa->isHidden());
    EXPECT_FALSE(w->btnOk->isEnabled());
    EXPECT_TRUE(w->fOperFin1->DBEdit2->isReadOnly());
    w->close();
}

// 100 dollars paid from the account and settled as 9 050 roubles ("Зачесть в
// другой валюте"): after the visa the account's dollars fall by 100 and the
// supplier's roubles by 9 050.
TEST_F(OperMoneyEndToEnd, APaymentSettledInAnotherCurrency)
{
    if (!open())
        return;
    const double usdBefore = accBalance(usd);
    const double rubBefore = caBalance(rub);
    TOperFin* w = newPayment("100", usd);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfOperFin* f = w->fOperFin1;
    f->CheckBox1->setChecked(true);
    f->fCurSelector2->SelectCur(rub.toInt());
    f->DBEdit4->setText("9 050");
    answer = QMessageBox::No; // no visa now, no sum correction
    w->btnOk->click();
    ASSERT_EQ(shown<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    const QString oper = lastOper(2);
    EXPECT_EQ(scalar("SELECT id_currencyoper || '|' || priceoper || '|' || id_currencysys || '|' || summsys "
                     "FROM oper WHERE id_oper = $1::int",
                  {oper.toStdString().c_str()}),
        (usd + QStringLiteral("|100.00|") + rub + QStringLiteral("|9050.00")).toStdString());

    ShowOperFin(form.get(), params(oper));
    w = shown<TOperFin>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->fOperFin1->CheckBox1->isChecked());
    w->btnVisa->click();
    ASSERT_EQ(shown<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_NEAR(accBalance(usd), usdBefore - 100, 0.001);
    EXPECT_NEAR(caBalance(rub), rubBefore - 9050, 0.001);
}

// A rate difference booked by the system opens in its editor: only the
// comment is typed, the visa approves it, and the supplier's settlement is
// left as it was (a difference revalues without settling).
TEST_F(OperMoneyEndToEnd, ARateDifference)
{
    if (!open())
        return;
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT id_user FROM users WHERE login = 'admin')::text, false)"));
    const QString oper = id(R"(SELECT "OP_OperAdd_v2"(p_opervid => -1, p_id_business => $1::int, p_opertypein => true,
                                   p_id_currencyoper => $2::int, p_pricefinoper => 123.45, p_id_repr => $3::int))",
        {td.toStdString().c_str(), rub.toStdString().c_str(), repr.toStdString().c_str()});
    ASSERT_FALSE(oper.isEmpty());
    const double before = caBalance(rub);

    ShowOperCrnCh(form.get(), params(oper));
    auto* w = shown<TOperCrnCh>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfOperCrnCh* f = w->fOperCrnCh1;
    EXPECT_TRUE(f->DBEdit2->isReadOnly());
    EXPECT_EQ(f->edContrAgent->text(), "ООО \"Северная фабрика\"");
    f->DBMemo1->setPlainText(QStringLiteral("Курсовая разница за декабрь"));
    answer = QMessageBox::Yes;
    w->btnOk->click();
    ASSERT_EQ(shown<TOperCrnCh>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        scalar("SELECT opcomment || '|' || priceoper FROM oper WHERE id_oper = $1::int", {oper.toStdString().c_str()}),
        "Курсовая разница за декабрь|123.45");

    ShowOperCrnCh(form.get(), params(oper));
    w = shown<TOperCrnCh>();
    ASSERT_NE(w, nullptr);
    w->btnVisa->click();
    ASSERT_EQ(shown<TOperCrnCh>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        scalar("SELECT (checkdate IS NOT NULL)::text FROM oper WHERE id_oper = $1::int", {oper.toStdString().c_str()}),
        "true");
    EXPECT_NEAR(caBalance(rub), before, 0.001);
}

// An opening balance of 5 000 roubles on the account, entered in its editor
// and approved, raises the account's balance by that sum.
TEST_F(OperMoneyEndToEnd, AnOpeningBalance)
{
    if (!open())
        return;
    const double before = accBalance(rub);
    TOperParamz p = params("-1");
    ShowOperFin_FFF(form.get(), p);
    auto* w = shown<TOperFin_FFF>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfOperFin_FFF* f = w->fOperFin_FFF1;
    ClientDataSet& h = *f->header();
    h.edit();
    h.setValue(u"id_business", td.toInt());
    h.setValue(u"BusinessName", QStringLiteral("Торговый дом"));
    h.setValue(u"id_Acc", acc.toInt());
    h.setValue(u"ReprName", QStringLiteral("Расчетный счет в Первом банке"));
    h.post();
    f->DBEdit1->setText("Расчетный счет в Первом банке");
    f->cbOperTypeIn->setCurrentIndex(0);
    f->DBEdit2->setText("5 000");
    f->fCurSelector1->LoadCurrencies(td.toInt(), true, false);
    f->fCurSelector1->SelectCur(rub.toInt());
    answer = QMessageBox::Yes; // approved at once
    w->btnOk->click();
    ASSERT_EQ(shown<TOperFin_FFF>(), nullptr) << boxes.join(" / ").toStdString();
    const QString oper = lastOper(102);
    ASSERT_FALSE(oper.isEmpty());
    if (scalar("SELECT (checkdate IS NULL)::text FROM oper WHERE id_oper = $1::int", {oper.toStdString().c_str()})
        == "true") {
        ShowOperFin_FFF(form.get(), params(oper));
        w = shown<TOperFin_FFF>();
        ASSERT_NE(w, nullptr);
        w->btnVisa->click();
        ASSERT_EQ(shown<TOperFin_FFF>(), nullptr) << boxes.join(" / ").toStdString();
    }
    EXPECT_NEAR(accBalance(rub), before + 5000, 0.001);
}

// A payment tied to the demo budget's item "Аренда" through the item
// selector: the tie is saved with the operation and shown again when it is
// reopened. A tie the server refuses (the item was deleted meanwhile) rolls
// the whole save back: the comment typed with it is not saved either.
TEST_F(OperMoneyEndToEnd, ABudgetItemSavedAndReread)
{
    if (!open())
        return;
    const QString budget = id("SELECT id_bj_obj FROM bj_obj WHERE name LIKE 'Демо: %'");
    const QString rent = id("SELECT id_bj_item FROM bj_item WHERE name = 'Аренда'");
    ASSERT_FALSE(budget.isEmpty() || rent.isEmpty());
    ExecHook<TBJTreeSel>::hook = [&](TBJTreeSel& d) {
        d.fBJTree1->LocateRow(rent.toInt(), kBJNoKey);
        d.OkClick();
        return d.result();
    };
    TOperFin* w = newPayment("700", rub);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    auto* links = qobject_cast<TfBJByOper*>(w->fOperFin1->fBJByOper1);
    ASSERT_NE(links, nullptr);
    ASSERT_TRUE(links->cdsBJ.locate(QStringLiteral("id_BJ_Obj"), budget.toInt()));
    links->ChooseItem();
    EXPECT_EQ(links->cdsBJ.asString(u"Name"), "Аренда");
    answer = QMessageBox::No;
    w->btnOk->click();
    ASSERT_EQ(shown<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    const QString oper = lastOper(2);
    EXPECT_EQ(scalar("SELECT id_bj_item || '|' || notuse FROM bj_oper_rel WHERE id_oper = $1::int AND id_bj_obj = "
                     "$2::int",
                  {oper.toStdString().c_str(), budget.toStdString().c_str()}),
        (rent + QStringLiteral("|false")).toStdString());

    ShowOperFin(form.get(), params(oper));
    w = shown<TOperFin>();
    ASSERT_NE(w, nullptr);
    links = qobject_cast<TfBJByOper*>(w->fOperFin1->fBJByOper1);
    ASSERT_NE(links, nullptr);
    ASSERT_TRUE(links->cdsBJ.locate(QStringLiteral("id_BJ_Obj"), budget.toInt()));
    EXPECT_EQ(links->cdsBJ.asString(u"Name"), "Аренда");

    // Tied to "Закупки", which disappears before the save.
    const QString purchases = id("SELECT id_bj_item FROM bj_item WHERE name = 'Закупки'");
    ExecHook<TBJTreeSel>::hook = [&](TBJTreeSel& d) {
        d.fBJTree1->LocateRow(purchases.toInt(), kBJNoKey);
        d.OkClick();
        return d.result();
    };
    links->ChooseItem();
    w->fOperFin1->DBMemo1->setPlainText(QStringLiteral("Не сохранится"));
    PQclear(exec("DELETE FROM bj_item WHERE id_bj_item = $1::int", {purchases.toStdString().c_str()}));
    boxes.clear();
    answer = QMessageBox::Yes; // the changes confirmed
    w->btnOk->click();
    EXPECT_NE(shown<TOperFin>(), nullptr) << "the refused save keeps the window open";
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Ошибка при сохранении привязки к бюджету")))
        << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Статья бюджета ") + purchases + " не найдена"))
        << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        scalar("SELECT coalesce(opcomment, '') FROM oper WHERE id_oper = $1::int", {oper.toStdString().c_str()}), "");
    EXPECT_EQ(scalar("SELECT id_bj_item FROM bj_oper_rel WHERE id_oper = $1::int AND id_bj_obj = $2::int",
                  {oper.toStdString().c_str(), budget.toStdString().c_str()}),
        rent.toStdString());
    answer = QMessageBox::No;
    w->btnCancel->click();
}

// Another user saves the operation while it is open: this window's save is
// refused with the server's text, writes nothing and keeps what was typed.
TEST_F(OperMoneyEndToEnd, ASaveOverAnotherUsersChangeIsRefusedAndKeepsTheInput)
{
    if (!open())
        return;
    TOperFin* w = newPayment("100", rub);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    answer = QMessageBox::No;
    w->btnOk->click();
    ASSERT_EQ(shown<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    const QString oper = lastOper(2);

    ShowOperFin(form.get(), params(oper));
    w = shown<TOperFin>();
    ASSERT_NE(w, nullptr);
    PQclear(exec(
        "UPDATE oper SET opcomment = 'Другой пользователь' WHERE id_oper = $1::int", {oper.toStdString().c_str()}));
    w->fOperFin1->DBMemo1->setPlainText(QStringLiteral("Мой комментарий"));
    boxes.clear();
    answer = QMessageBox::Yes; // the changes confirmed
    w->btnOk->click();
    ASSERT_EQ(shown<TOperFin>(), w) << "the refused save keeps the window open";
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Операция изменена другим пользователем. Перечитайте её.")))
        << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->fOperFin1->DBMemo1->toPlainText(), QStringLiteral("Мой комментарий"));
    EXPECT_EQ(scalar("SELECT opcomment FROM oper WHERE id_oper = $1::int", {oper.toStdString().c_str()}),
        "Другой пользователь");
    answer = QMessageBox::No;
    w->btnCancel->click();
}

} // namespace
} // namespace qrt::client::test
