// Accruals on the real servers over the demo data: a rule due on the 1st
// with a fixed line of 100 and a line of 2.5 %, written by the two dialogs;
// opening the day in the day window runs the accruals: a missing amount is
// refused, 2.5 % of 10 000 gives 250, "Создать" makes two approved automatic
// operations and stamps the rule once; closing the day refuses new
// operations dated on it. The main window's four actions open their windows.

#include "ClientServerTest.h"

#include "Accruals.h"
#include "ExecModal.h"
#include "IOper.h"
#include "ListWindow.h"
#include "OperDataSets.h"
#include "Operations.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "frAPNList.h"
#include "uAPNItem.h"
#include "uAPNOper.h"
#include "uAPNProp.h"
#include "uDM.h"
#include "uFormalDict.h"
#include "uFuncDict.h"
#include "uMain.h"
#include "uOperDay.h"
#include "uUnivOper_v2.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Adds to the client and server fixture the clean-up of what this test leaves in process-wide
// state: the modal hooks and the operation windows.
class AccrualsEndToEnd : public ClientServerTest {
protected:
    void TearDown() override
    {
        // The hooks are static and outlive the test, while the lambda stored in one captures the
        // test's locals by reference. Left in place, it would be called with dead references.
        ExecHook<TAPNOper>::hook = nullptr;
        ExecHook<TOperDay>::hook = nullptr;
        // Operation windows are recognised by their interface, not their class. deleteLater only
        // marks them, so the list can be walked without widgets vanishing from under it; the
        // posted deletions are then carried out by hand, as no event loop runs here, and before
        // the base fixture takes down what they may use.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<IOper*>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClientServerTest::TearDown();
    }

    // The result stays text, so callers that need a number add toInt().
    QString id(const char* sql) { return QString::fromStdString(scalar(sql)); }
    // Takes the message off the list, so what remains in boxes is what no check has read yet. With
    // no message it returns an empty string, and the comparison fails instead of the test
    // crashing.
    QString lastBox() { return boxes.isEmpty() ? QString() : boxes.takeLast(); }
};

TEST_F(AccrualsEndToEnd, OpeningTheDayAccruesEachLineOnce)
{
    // Declared before the other locals, so it runs after they are destroyed, and also when an
    // ASSERT leaves the test early.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    SetupAccruals(Catalogue());
    const int td = id("SELECT id_business FROM business WHERE name = 'Торговый дом'").toInt();
    const int acc = id("SELECT id_acc FROM acc WHERE name = 'Расчетный счет в Первом банке'").toInt();
    const int rub = id("SELECT id_currency FROM business WHERE name = 'Торговый дом'").toInt();
    const QString rubName = id("SELECT c.shortname FROM business b JOIN currency c USING (id_currency) "
                               "WHERE b.name = 'Торговый дом'");
    // With no day on record the window must say just "День закрыт" below, without a last closed
    // day.
    PQclear(exec("DELETE FROM business_day"));
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFailure());
    TMainForm form(dm);
    answer = QMessageBox::Yes;

    // The main window's actions open the rules and both dictionaries.
    form.action("aANP")->trigger();
    TListWindow* rulesWindow = TListWindow::bringForward(QStringLiteral("TAPNList"));
    ASSERT_NE(rulesWindow, nullptr) << boxes.join(" / ").toStdString();
    auto* rules = qobject_cast<TfAPNList*>(rulesWindow->content());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->aAccrueAll->text(), QStringLiteral("Начислить по времени"));
    form.action("aShowFormalDict")->trigger();
    TListWindow* formalWindow = TListWindow::bringForward(QStringLiteral("TFormalDict"));
    ASSERT_NE(formalWindow, nullptr);
    auto* formal = qobject_cast<TFormalDict*>(formalWindow->content());
    ASSERT_NE(formal, nullptr);
    EXPECT_FALSE(formal->aAdd->isEnabled()) << "no business chosen";
    // The row goes straight into the table before SetBusiness, so finding it afterwards shows that
    // choosing a business loads its rows.
    PQclear(exec("INSERT INTO formal_distrib (id_bsn, name) VALUES ($1::int, 'Накладные расходы')",
        {std::to_string(td).c_str()}));
    formal->SetBusiness(td);
    EXPECT_TRUE(formal->aAdd->isEnabled());
    EXPECT_EQ(formal->dataSet()
                  ->lookup(QStringLiteral("Name"), {QStringLiteral("Накладные расходы")}, QStringLiteral("Name"))
                  .toString(),
        QStringLiteral("Накладные расходы"));
    form.action("aShowFuncDict")->trigger();
    EXPECT_NE(TListWindow::bringForward(QStringLiteral("TFuncDict")), nullptr);

    // The rule and its two lines, through the dialogs.
    TAPNProp prop;
    // The id -1 starts a new rule. The name alone is not enough: the first Save is refused because
    // no day of the month is chosen, and its message is taken off the list before the second try.
    prop.LoadData(-1, td, false);
    prop.edName->setText(QStringLiteral("Проценты банка"));
    EXPECT_FALSE(prop.Save());
    EXPECT_EQ(lastBox(), QStringLiteral("Введены не все данные | Не выбрано число"));
    prop.cbDayNum->setCurrentIndex(prop.cbDayNum->findData(1));
    ASSERT_TRUE(prop.Save()) << boxes.join(" / ").toStdString();
    const int rule = prop.ruleId();
    ASSERT_GT(rule, 0);
    // Writes one line of the rule. The kind decides which edit gets the value, and only a fixed
    // line gets a currency; for the percentage line it is supplied later, in the accrual window,
    // as Id_Currency2.
    const auto addLine = [&](bool percent, const QString& value) {
        TAPNItem item;
        item.LoadData(-1, rule, td, false);
        item.setAccount(acc, QStringLiteral("Расчетный счет"));
        item.cbKind->setCurrentIndex(percent ? 1 : 0);
        (percent ? item.edPrc : item.edSumm)->setText(value);
        if (!percent)
            item.cbCurrency->setCurrentIndex(item.cbCurrency->findData(rub));
        return item.Save();
    };
    ASSERT_TRUE(addLine(false, QStringLiteral("100"))) << boxes.join(" / ").toStdString();
    ASSERT_TRUE(addLine(true, QStringLiteral("2,5"))) << boxes.join(" / ").toStdString();
    rules->SetBusiness(td);
    EXPECT_EQ(rules->lines()->dataSet()->recordCount(), 2);

    // Opening the day runs the accruals: the amount of the percentage line
    // is asked for first, then both lines are created.
    int shown = 0;
    // Plays the user in the accrual window: it receives the window, works on its rows and returns
    // the result that the caller would get from a modal run.
    ExecHook<TAPNOper>::hook = [&](TAPNOper& w) {
        ++shown;
        ClientDataSet& rows = *w.rows();
        EXPECT_EQ(rows.recordCount(), 2);
        // The percentage line has no base amount yet. The refusal covers the whole run: the fixed
        // line of 100 is complete, yet no automatic operation is written.
        w.createOperations();
        EXPECT_EQ(lastBox(), QStringLiteral("Ошибка!!! | Не введена сумма"));
        EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE autogen"), "0");
        for (int row = 0; row < rows.recordCount(); ++row) {
            // Record numbers start at 1, the loop at 0. A null APrc marks the fixed line, which
            // needs no input.
            rows.setRecNo(row + 1);
            if (rows.isNull(u"APrc"))
                continue;
            rows.edit();
            // The base amount: 10000 * 2.5 / 100 = 250, which AR shows once the row is posted.
            rows.setValue(u"APPP", 10000);
            rows.setValue(u"Id_Currency2", rub);
            rows.setValue(
                u"CName2", rows.value(u"CRNName").isNull() ? QStringLiteral("руб") : rows.asString(u"CRNName"));
            rows.post();
            EXPECT_DOUBLE_EQ(rows.asFloat(u"AR"), 250.0);
        }
        w.createOperations();
        return w.result();
    };
    TOperDay day;
    day.fBsnSelector->SetBsnID(td);
    day.RefreshData();
    EXPECT_EQ(day.lbState->text(), QStringLiteral("День закрыт"));
    ASSERT_TRUE(day.btnOpen->isEnabled());
    day.openDay();
    EXPECT_EQ(shown, 1) << boxes.join(" / ").toStdString();
    EXPECT_EQ(day.lbState->text(),
        QStringLiteral("День открыт. Текущий день ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    // Each operation becomes one text of amount, kind, approval and comment, sorted by amount so
    // that the order of creation does not matter. A boolean joined to text reads "true" in
    // PostgreSQL.
    EXPECT_EQ(scalar("SELECT string_agg(priceoper || ' ' || opervid || ' ' || (checkdate IS NOT NULL) || ' ' || "
                     "opcomment, ', ' ORDER BY priceoper) FROM oper WHERE autogen"),
        "100.00 102 true автоначисление, 250.00 102 true автоначисление")
        << boxes.join(" / ").toStdString();
    // A boolean selected by itself arrives as "t", unlike the joined one above.
    EXPECT_EQ(scalar("SELECT wdate::date = current_date FROM apn_obj"), "t");

    // A second run finds nothing due and shows no window.
    RunAccrualGeneration(nullptr, -1, td);
    // The hook counts windows, so another one would have made this 2.
    EXPECT_EQ(shown, 1);

    // Closing the day: new operations dated on it are refused.
    day.closeDay();
    EXPECT_EQ(day.lbState->text(),
        QStringLiteral("День закрыт. Последний закрытый день ")
            + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    // The last closed day is the limit: the day before it is refused, while that day itself is
    // still accepted here, although an operation on it is not.
    EXPECT_FALSE(day.acceptsDate(QDate::currentDate().addDays(-1)));
    EXPECT_TRUE(day.acceptsDate(QDate::currentDate()));
    QVariantHash v{{QStringLiteral("OperVid"), 102}, {QStringLiteral("id_business"), td},
        {QStringLiteral("OperTypeIn"), true}, {QStringLiteral("Correct"), false},
        {QStringLiteral("Id_CurrencyOper"), rub}, {QStringLiteral("PriceFinOper"), 1.0},
        {QStringLiteral("RateOper"), 0.0}, {QStringLiteral("id_Acc"), acc}, {QStringLiteral("Koeff"), 0},
        {QStringLiteral("OperState"), 0}, {QStringLiteral("VatIn"), true}, {QStringLiteral("AutoGen"), false}};
    // Stays empty if CallOperAdd does not throw, and then the check for "не открыт" fails, so a
    // silently accepted operation cannot pass.
    QString refusal;
    try {
        CallOperAdd(OperAddValues(v));
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("не открыт"))) << refusal.toStdString();
}

} // namespace
