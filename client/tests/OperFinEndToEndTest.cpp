// The money editor on the real servers: a supplier paid from an account
// through "Создать финансовую операцию", approved through its visa button,
// and the account's and the supplier's balances read back through the
// server's settlement figures.

#include "ClientServerTest.h"

#include "Operations.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frCurSelector.h"
#include "frOperFin.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uMain.h"
#include "uOperFin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client::test {
namespace {

// Returns the first visible money editor among the top-level windows, or null when none is open.
// The test uses both answers: a pointer proves that an action opened the editor, null proves that
// a button accepted the data and closed it.
TOperFin* shownFinEditor()
{
    // Windows queued by deleteLater are destroyed before the scan, so an editor closed a moment
    // ago is not still walked over as a live widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperFin*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

class OperFinEndToEnd : public ClientServerTest {
protected:
    QString id(const char* sql) { return QString::fromStdString(scalar(sql)); }
};

// Follows one expense of 1500.25 through its life: saved without a visa the account balance stays
// put, approved it lowers the account's and the supplier's balances by the same sum, and reopened
// it can't be edited.
TEST_F(OperFinEndToEnd, ASupplierPaidFromAnAccountMovesBothBalancesBySameSum)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    const QString td = id("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const QString acc = id("SELECT id_acc FROM acc WHERE name = 'Расчетный счет в Первом банке'");
    const QString repr = id("SELECT id_repr FROM repr WHERE name = 'ООО \"Северная фабрика\"'");
    const QString ca = id("SELECT id_contragent FROM repr WHERE name = 'ООО \"Северная фабрика\"'");
    const QString rub = id("SELECT id_currency FROM business WHERE name = 'Торговый дом'");
    ASSERT_FALSE(acc.isEmpty() || repr.isEmpty() || rub.isEmpty());
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    // A fatal assertion inside login ends only that helper, so the test must look for it here and
    // stop before using a session that isn't there.
    if (HasFatalFailure())
        return;
    TMainForm form(dm);
    form.show();
    const auto accBalance = [&] {
        return VarAsFloat(CallServer(QStringLiteral("UN_AccSummByCur"), {acc.toInt(), QVariant(), rub.toInt()}));
    };
    const auto caBalance = [&] {
        return VarAsFloat(CallServer(QStringLiteral("GetCASumm"), {rub.toInt(), ca.toInt()}));
    };
    // Both balances are taken before the operation exists, and later checks compare differences,
    // so the test doesn't depend on the amounts already in the database.
    const double accBefore = accBalance();
    const double caBefore = caBalance();

    // Created from the main window: an expense from the account to the supplier.
    ASSERT_TRUE(form.action("aNewFin")->isEnabled());
    form.action("aNewFin")->trigger();
    TOperFin* w = shownFinEditor();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfOperFin* f = w->fOperFin1;
    ClientDataSet& h = *f->header();
    // The header takes the ids together with the names shown for them, in place of choosing the
    // objects in pickers. The values count once post() closes the edit.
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
    f->DBEdit1->setText("Расчетный счет в Первом банке");
    f->edReprName->setText("ООО \"Северная фабрика\"");
    // Index 1 is the expense: it is stored as opertypein = false, which the query below expects.
    f->cbOperTypeIn->setCurrentIndex(1);
    // Typed with a space between thousands and a decimal comma; the row must hold 1500.25.
    f->DBEdit2->setText("1 500,25");
    // The list for this business has to be loaded before a currency can be selected from it by id.
    f->fCurSelector1->LoadCurrencies(td.toInt(), true, false);
    f->fCurSelector1->SelectCur(rub.toInt());
    f->cbKoef->setCurrentIndex(0);
    // Saving offers a visa in a message box. Declining it keeps checkdate empty, so approval can
    // be tested as a step of its own.
    answer = QMessageBox::No; // no visa offered now
    w->btnOk->click();
    ASSERT_EQ(shownFinEditor(), nullptr) << boxes.join(" / ").toStdString();
    // The highest id of kind 2 is taken as the operation just saved, which holds while ids grow
    // and nobody else adds such operations during the test.
    const QString oper = id("SELECT max(id_oper) FROM oper WHERE opervid = 2");
    ASSERT_FALSE(oper.isEmpty());
    // The fields are joined into one string so a single comparison covers them. A null in one of
    // them would make the whole string null and fail the check.
    EXPECT_EQ(scalar("SELECT id_acc || '|' || id_repr || '|' || opertypein || '|' || priceoper || '|' || koeff || '|' "
                     "|| (checkdate IS NULL) FROM oper WHERE id_oper = $1",
                  {oper.toStdString().c_str()}),
        (acc + u'|' + repr + QStringLiteral("|false|1500.25|0|true")).toStdString());
    EXPECT_DOUBLE_EQ(accBalance(), accBefore); // not yet approved

    // Approved through the visa button; a sum above the balance is let through.
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = oper.toInt();
    ShowOperFin(&form, p);
    w = shownFinEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Финансовая операция №" + oper);
    boxes.clear();
    // The boxes were emptied just before, so a failure message lists what this click raised and
    // nothing from the save.
    w->btnVisa->click();
    ASSERT_EQ(shownFinEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        scalar("SELECT (checkdate IS NOT NULL)::text FROM oper WHERE id_oper = $1", {oper.toStdString().c_str()}), "true");
    // A tolerance is used because the expected value comes from subtracting doubles.
    EXPECT_NEAR(accBalance(), accBefore - 1500.25, 0.001);
    EXPECT_NEAR(caBalance(), caBefore - 1500.25, 0.001);

    // Approved: opened read-only, no visa button.
    ShowOperFin(&form, p);
    // The same parameters open the operation again; the difference in the window comes from the
    // approval now stored on the server.
    w = shownFinEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->btnVisa->isHidden());
    EXPECT_FALSE(w->btnOk->isEnabled());
    EXPECT_TRUE(w->fOperFin1->DBEdit2->isReadOnly());
    w->close();
}

} // namespace
} // namespace qrt::client::test
