// Posting rules on the real servers over the demo data: a rule "incoming
// money of 1000 or more on the bank account" written by the rule editor, a
// template of 2 % written by the template editor; a payment of 1500 saved;
// "Генерировать" proposes 30.00, the user makes it 31.50, "Создать" makes a
// child operation marked automatic and offers it for its visa; a second run
// proposes nothing. The main window's two actions open their windows.

#include "ClientServerTest.h"

#include "IOper.h"
#include "ListWindow.h"
#include "Operations.h"
#include "PostingRules.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "frAPCond.h"
#include "frAPList.h"
#include "frAPOper.h"
#include "uAPList.h"
#include "uAPOperList.h"
#include "uCnstItem.h"
#include "uDM.h"
#include "uMain.h"
#include "uUnivOper_v2.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class PostingRulesEndToEnd : public ClientServerTest {
protected:
    // The windows a test opens are top-level, so this fixture removes them itself, before the base
    // class takes down its own part.
    void TearDown() override
    {
        // deleteLater keeps every pointer in the returned list valid while the loop runs; deleting
        // at once could destroy a window that the loop has still to visit.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<IOper*>(w) || qobject_cast<TAPOperList*>(w))
                w->deleteLater();
        // deleteLater only queues a deletion. No event loop runs at this point, so the queue is
        // delivered by hand; the null receiver means the queued deletions of all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClientServerTest::TearDown();
    }

    QString id(const char* sql) { return QString::fromStdString(scalar(sql)); }

    // Takes the first visible window and skips hidden ones, so a window closed by an earlier step
    // is not mistaken for the new one even if it still exists. The result is unambiguous only
    // while a single generation window is open.
    TAPOperList* generationWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* g = qobject_cast<TAPOperList*>(w); g && g->isVisible())
                return g;
        return nullptr;
    }
};

TEST_F(PostingRulesEndToEnd, ARuleProposesAChildThatIsCreatedOnce)
{
    // Runs on each way out, a failed ASSERT included, since that returns from the test body.
    // Declared first, it runs last, after the editors, the main form and dm are destroyed.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    SetupPostingRules(Catalogue());
    const int td = id("SELECT id_business FROM business WHERE name = 'Торговый дом'").toInt();
    const int acc = id("SELECT id_acc FROM acc WHERE name = 'Расчетный счет в Первом банке'").toInt();
    const int repr = id("SELECT id_repr FROM repr WHERE name = 'ООО \"Северная фабрика\"'").toInt();
    const int rub = id("SELECT id_currency FROM business WHERE name = 'Торговый дом'").toInt();
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    // A failed ASSERT inside a helper returns from the helper alone, so the test asks here for
    // failures so far before it builds the main form.
    ASSERT_FALSE(HasFailure());
    TMainForm form(dm);
    answer = QMessageBox::Yes;

    // The main window's actions open the rule list and the named constants.
    form.action("aShowAPList")->trigger();
    TListWindow* list = TListWindow::bringForward(QStringLiteral("TAPList"));
    ASSERT_NE(list, nullptr) << boxes.join(" / ").toStdString();
    form.action("aShowCnstItem")->trigger();
    TListWindow* constants = TListWindow::bringForward(QStringLiteral("TCnstItem"));
    ASSERT_NE(constants, nullptr);
    EXPECT_FALSE(qobject_cast<TCnstItem*>(constants->content())->aAdd->isEnabled()) << "no business chosen";

    // The rule: incoming money of 1000 or more on the bank account.
    TfAPCond rule;
    // -1 opens a rule that has no id yet; after SaveRule the test expects ruleId() to be above 0.
    rule.LoadRule(-1, td, false);
    rule.commitCell(3, 0, 2);
    rule.commitCell(2, 0, true);
    // The account is put straight into the rule, not through a grid cell as the values around it
    // are.
    rule.rule().own.acc = acc;
    rule.commitCell(17, 0, 5);
    rule.commitCell(17, 1, QStringLiteral("1 000,00"));
    rule.edName->setText(QStringLiteral("Поступления на счет"));
    ASSERT_TRUE(rule.SaveRule());
    ASSERT_GT(rule.ruleId(), 0);
    // The bound typed as "1 000,00" must be stored as plain 1000, without the group space and the
    // decimals. The middle 5 is the condition committed for row 17 above.
    EXPECT_EQ(scalar("SELECT extid || ' ' || apcond || ' ' || v_str FROM ap_cond WHERE id_ap_obj = $1::int",
                  {std::to_string(rule.ruleId()).c_str()}),
        "5 5 1000");

    // The template: an outgoing money operation of 2 % from the same places.
    TfAPOper tmpl;
    // The template is tied to its rule by id, so the rule has to be saved first.
    tmpl.LoadTemplate(-1, rule.ruleId(), false, td);
    tmpl.commitCell(TfAPOper::cKind, 0, 2);
    // The template makes an outgoing operation although the payment is incoming; the query on the
    // child expects opertypein to be false for this reason.
    tmpl.commitCell(TfAPOper::cTypeIn, 0, false);
    tmpl.commitCell(TfAPOper::cCorrect, 0, false);
    // These three cells take their values from the source operation. That is how the child gets
    // the payment's account, which the test reads back as id_acc.
    for (int code : {TfAPOper::cOwn, TfAPOper::cOther, TfAPOper::cKoeff})
        tmpl.commitCell(code, 0, int(ModeAsSource));
    tmpl.commitCell(TfAPOper::cSum, 0, int(ModeFixed));
    // The formula is written into the template's value directly. With k = 2.0 it reads "Сумм.
    // опер. * 2%" in the grid, and a payment of 1500 gives 1500 * 2 / 100 = 30.00.
    tmpl.value().sum.formula.kind = 2;
    tmpl.value().sum.formula.k = 2.0;
    tmpl.commitCell(TfAPOper::cCurOper, 0, int(ModeOperCurrency));
    tmpl.commitCell(TfAPOper::cSumSys, 0, int(ModeEmpty));
    tmpl.commitCell(TfAPOper::cCurSys, 0, int(ModeEmpty));
    tmpl.edName->setText(QStringLiteral("Комиссия 2%"));
    // Checked apart from the save, so that a refusal is reported with the message boxes it raised.
    ASSERT_TRUE(tmpl.CheckInput()) << boxes.join(" / ").toStdString();
    ASSERT_TRUE(tmpl.SaveTemplate());
    EXPECT_EQ(tmpl.grid->textOf(TfAPOper::cSum, 1), QStringLiteral("Сумм. опер. * 2%"));

    // The rule list shows the rule and its template.
    auto* rules = list->findChild<TfAPList*>();
    ASSERT_NE(rules, nullptr);
    // The list window was opened before the rule existed; choosing the business now must bring up
    // the newly saved rule.
    rules->SetBusiness(td);
    EXPECT_EQ(rules->dataSet()->recordCount(), 1);

    // A payment of 1500 received on the account.
    const auto create = [&](double sum) {
        // Both payments share every value but the sum, so the amount alone decides whether the
        // rule matches: 999.99 misses the bound of 1000 by 0.01, 1500 passes.
        QVariantHash v{{QStringLiteral("OperVid"), 2}, {QStringLiteral("id_business"), td},
            {QStringLiteral("OperTypeIn"), true}, {QStringLiteral("Correct"), false},
            {QStringLiteral("Id_CurrencyOper"), rub}, {QStringLiteral("PriceFinOper"), sum},
            {QStringLiteral("RateOper"), 0.0}, {QStringLiteral("id_Acc"), acc}, {QStringLiteral("id_Repr"), repr},
            {QStringLiteral("Koeff"), 0}, {QStringLiteral("OperState"), 0}, {QStringLiteral("VatIn"), false},
            {QStringLiteral("AutoGen"), false}};
        return CallOperAdd(OperAddValues(v));
    };
    const int small = create(999.99);
    ASSERT_GT(small, 0) << boxes.join(" / ").toStdString();
    // The window opens even when there is nothing to propose; it then has no rows and its create
    // action is disabled.
    Catalogue().services.runOperGeneration(&form, small);
    TAPOperList* gen = generationWindow();
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->rows()->recordCount(), 0) << "999.99 is below the rule's bound";
    EXPECT_FALSE(gen->aCreate->isEnabled());
    // Closed so that the next generationWindow() call cannot find this empty window in place of
    // the one for the second payment.
    gen->close();

    const int payment = create(1500);
    ASSERT_GT(payment, 0);
    Catalogue().services.runOperGeneration(&form, payment);
    gen = generationWindow();
    ASSERT_NE(gen, nullptr);
    // A reference into the window's own data, so it must not be used once createOperations() has
    // run and the queued deletions are delivered.
    ClientDataSet& rows = *gen->rows();
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.asFloat(u"SummOper_F"), 30.0);
    EXPECT_EQ(rows.asString(u"APName"), QStringLiteral("Поступления на счет"));
    // The change has to be posted before the operations are created. The 31.50 found in the
    // database later shows that the user's figure is used, not the computed 30.00.
    rows.edit();
    rows.setValue(u"SummOper_F", 31.5);
    rows.post();
    gen->createOperations();
    // Any deletion queued by the creation takes place here, before the test looks for a generation
    // window again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const std::string p = std::to_string(payment);
    EXPECT_EQ(scalar("SELECT priceoper || ' ' || autogen || ' ' || opertypein || ' ' || id_acc FROM oper "
                     "WHERE id_operparent = $1::int",
                  {p.c_str()}),
        "31.50 true false " + std::to_string(acc));
    // A count of exactly 1 proves two things at once: the child has its check date, and no second
    // child was made.
    EXPECT_EQ(
        scalar("SELECT count(*) FROM oper WHERE id_operparent = $1::int AND checkdate IS NOT NULL", {p.c_str()}), "1")
        << "offered for its visa: " << boxes.join(" / ").toStdString();

    // A second run proposes nothing.
    Catalogue().services.runOperGeneration(&form, payment);
    // The payment still meets the rule, but its child now exists, so the window opens without
    // rows.
    gen = generationWindow();
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->rows()->recordCount(), 0);
}

} // namespace
