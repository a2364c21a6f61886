// The document windows on the real servers over the demo data: an
// organisation with two banks, a VAT rate and a cashier made in the
// dictionary (a refused save keeps the card open and writes nothing), a bank
// added in the bank picker stored at once, and documents saved through the
// members found in the documents window by operation and by period, several
// deleted at once and a refused one named.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "DetailPage.h"
#include "Documents.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "frDocOrg.h"
#include "uBankData.h"
#include "uDocDict.h"
#include "uDocList.h"
#include "uDocOrg.h"
#include "uFrmInputBoxDigit_Def.h"
#include "uFrmInputBoxStr_Def.h"
#include "uMeCrpt.h"
#include "uSelectorDocOrg.h"
#include "uSelectorDocOrgBank.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class Documents : public ClientServerTest {
protected:
    // Returns a bool because a fatal assertion inside a helper ends only that helper. The caller
    // wraps the call in ASSERT_TRUE to stop the test itself.
    bool open(TDM& dm)
    {
        if (!startClient())
            return false;
        // The document windows are entered in the catalogue before the login, and the tests later
        // open them through it.
        SetupDocuments(Catalogue());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // login() gives no result to test, so its failed assertions are picked up here, before the
        // query relies on the connection.
        if (HasFatalFailure())
            return false;
        // The demo data must hold this business, since stoi throws on empty text.
        business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        return true;
    }

    void TearDown() override
    {
        // The hooks are static and may refer to locals of the test body. Clearing them here also
        // covers a test that left early at a failed ASSERT.
        ExecHook<TBankData>::hook = {};
        ExecHook<TFrmInputBoxDigit_Def>::hook = {};
        ExecHook<TFrmInputBoxStr_Def>::hook = {};
        ExecHook<TSelectorDocOrgBank>::hook = {};
        ClientServerTest::TearDown();
    }

    std::string sql(const QString& text) { return scalar(text.toUtf8().constData()); }

    // Zero until open() has succeeded.
    int business = 0;
};

TEST_F(Documents, OrganisationWithBanksRateAndCashierMadeInTheDictionary)
{
    TDM dm;
    // Declared after dm, so the guard runs first and the list windows close while the data module
    // still exists.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    ShowDocDict();
    auto* dict = qobject_cast<TDocDict*>(TListWindow::bringForward(QStringLiteral("TDocDict")));
    ASSERT_NE(dict, nullptr);
    TfDocOrg* list = dict->fDocOrg;
    list->SetBusiness(business);
    ASSERT_TRUE(list->aAdd->isEnabled());

    // Two banks (the first one offered as the default, the second taking it),
    // a rate typed with three decimals after a refused 100, one cashier.
    QList<TDocBank> banks{{QStringLiteral("Первый банк"), QStringLiteral("44525225"),
                              QStringLiteral("40702810000000000001"), QStringLiteral("30101810400000000225"), true},
        {QStringLiteral("Второй банк"), QStringLiteral("044525999"), QStringLiteral("40702810000000000002"),
            QStringLiteral("30101810400000000999"), true}};
    QList<bool> bankPresets;
    // Each new bank row takes the next entry, so the list must hold as many banks as rows are
    // added. Clicking OK, instead of returning Accepted, runs the dialog's own handling of the
    // input.
    ExecHook<TBankData>::hook = [&](TBankData& d) {
        bankPresets << d.cbDef->isChecked();
        d.setBank(banks.takeFirst());
        d.btnOk->click();
        return d.result();
    };
    // Both attempts happen in one dialog: 100 leaves it open, then 18,125 is accepted and rounded
    // to 18.13.
    ExecHook<TFrmInputBoxDigit_Def>::hook = [&](TFrmInputBoxDigit_Def& d) {
        d.RxCalcEdit1->setText(QStringLiteral("100"));
        d.btnOk->click();
        EXPECT_NE(d.result(), int(QDialog::Accepted)) << "100 is refused";
        d.RxCalcEdit1->setText(QStringLiteral("18,125"));
        d.btnOk->click();
        return d.result();
    };
    ExecHook<TFrmInputBoxStr_Def>::hook = [&](TFrmInputBoxStr_Def& d) {
        d.Edit1->setText(QStringLiteral("Кассир Иванова"));
        d.btnOk->click();
        return d.result();
    };

    bool keptInput = false;
    // Runs the whole life of the card inside the single trigger of aAdd below. Each newRow() opens
    // a nested dialog, which is answered by its own hook.
    ExecHook<TCardDialog>::hook = [&](TCardDialog& dlg) {
        auto* card = static_cast<TDocOrg*>(dlg.card());
        card->edOrgName->setText(QStringLiteral("ООО Ромашка"));
        card->edINN->setText(QStringLiteral("274062111"));
        card->edKPP->setText(QStringLiteral("10501001"));
        card->cbDefOrg->setChecked(true);
        card->pgBank->newRow();
        card->pgBank->newRow();
        card->pgVAT->newRow();
        card->pgCasser->newRow();

        // A rate the server refuses: the save is rolled back whole and the card stays.
        card->cdsVAT.append();
        // Written straight into the data set, because the number dialog would already refuse 150.
        // This way the rate gets as far as the server.
        card->cdsVAT.setValue(u"Val", QStringLiteral("150"));
        card->cdsVAT.setValue(u"DT", kDetVAT);
        card->cdsVAT.setValue(u"DefDet", false);
        card->cdsVAT.post();
        dlg.okButton()->click();
        EXPECT_NE(dlg.result(), int(QDialog::Accepted));
        // The organisation itself must be missing too, although only one of its detail rows was
        // bad.
        EXPECT_EQ(sql("SELECT count(*) FROM doc_org WHERE orgname = 'ООО Ромашка'"), "0");
        // Rolling back on the server must not empty the card: the name and both banks are still
        // there for a second attempt.
        keptInput = card->edOrgName->text() == "ООО Ромашка" && card->cdsBank.recordCount() == 2;
        // The rejected rate is still the current record, so this removes it and leaves 18.13 for
        // the second save.
        card->cdsVAT.deleteRecord();
        dlg.okButton()->click();
        return dlg.result();
    };
    list->aAdd->trigger();
    EXPECT_TRUE(keptInput);
    EXPECT_TRUE(boxes.filter("Ошибка сохранения").size() == 1) << boxes.join(" / ").toStdString();
    // The first bank was offered as default, the second not, since a default existed by then.
    EXPECT_EQ(bankPresets, (QList<bool>{true, false}));

    const std::string org = sql("SELECT id_doc_org FROM doc_org WHERE orgname = 'ООО Ромашка'");
    ASSERT_FALSE(org.empty()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(list->currentValue(u"OrgName").toString(), "ООО Ромашка") << "the list stands on the new one";
    // Leading zeros are restored on saving: 274062111 becomes 0274062111 with ten digits, and
    // 10501001 becomes 010501001 with nine.
    EXPECT_EQ(
        sql("SELECT inn || '/' || kpp || '/' || deforg FROM doc_org WHERE id_doc_org = " + QString::fromStdString(org)),
        "0274062111/010501001/true");
    // Both banks were entered as default, yet only the later one keeps the mark. The BIK typed
    // with eight digits is stored with nine, 44525225 as 044525225.
    EXPECT_EQ(sql("SELECT string_agg(bank || ':' || bik || ':' || defbank, ', ' ORDER BY bank) FROM doc_orgbank "
                  "WHERE id_doc_org = "
                  + QString::fromStdString(org)),
        "Второй банк:044525999:true, Первый банк:044525225:false");
    // Rates and cashiers share one table and are told apart by dt. Each kind has its own default,
    // so both rows are marked, and the refused 150 is absent.
    EXPECT_EQ(sql("SELECT string_agg(dt || ':' || val || ':' || defdet, ', ' ORDER BY dt) FROM doc_orgdet "
                  "WHERE id_doc_org = "
                  + QString::fromStdString(org)),
        "1:18.13:true, 2:Кассир Иванова:true");

    // The card shows the INN with its leading zero again.
    QString shownINN;
    // Replaces the filling hook, so that opening the card for editing only reads a field and
    // cancels.
    ExecHook<TCardDialog>::hook = [&](TCardDialog& dlg) {
        shownINN = static_cast<TDocOrg*>(dlg.card())->edINN->text();
        return int(QDialog::Rejected);
    };
    list->aEdit->trigger();
    EXPECT_EQ(shownINN, "0274062111");

    // The organisation picker hands back the chosen one's requisites.
    ExecHook<TSelectorDocOrg>::hook = [](TSelectorDocOrg& d) {
        EXPECT_TRUE(d.okButton()->isEnabled());
        d.choose();
        return d.result();
    };
    TDocOrgData picked;
    EXPECT_TRUE(SelectDocOrg(business, picked));
    ExecHook<TSelectorDocOrg>::hook = {};
    EXPECT_EQ(picked.id.toString().toStdString(), org);
    EXPECT_EQ(picked.OrgName + u'/' + picked.INN + u'/' + picked.KPP, "ООО Ромашка/0274062111/010501001");

    // A bank added in the bank picker is kept though the picker is cancelled.
    banks = {{QStringLiteral("Третий банк"), QStringLiteral("44525333"), QString(), QString(), false}};
    // The bank hook set earlier is still active and refers to banks, so the list just reassigned
    // supplies this new row.
    ExecHook<TSelectorDocOrgBank>::hook = [&](TSelectorDocOrgBank& d) {
        EXPECT_EQ(d.cdsBank.recordCount(), 2);
        d.pgBank->newRow();
        EXPECT_EQ(d.cdsBank.recordCount(), 3);
        return int(QDialog::Rejected);
    };
    TDocBank chosen;
    // Cancelling gives false and chooses nothing, but the row was already stored when it was
    // added, as the query below confirms.
    EXPECT_FALSE(SelectDocOrgBank(std::stoi(org), chosen));
    EXPECT_EQ(
        sql("SELECT bik FROM doc_orgbank WHERE bank = 'Третий банк' AND id_doc_org = " + QString::fromStdString(org)),
        "044525333");
}

// Rows of the documents window as "kind:number", in the list's order.
QStringList shownDocs(TDocList* list)
{
    QStringList rows;
    ClientDataSet* ds = list->dataSet();
    for (int r = 0; r < ds->recordCount(); ++r)
        rows << QStringLiteral("%1:%2")
                    .arg(ds->recordAt(r).asInteger(u"Type"))
                    .arg(ds->recordAt(r).asString(u"Doc_Num"));
    // Sorted as text, so comparisons do not depend on row order. The digit 0 sorts before the
    // colon, which puts "10:102" ahead of "1:103".
    rows.sort();
    return rows;
}

TDocList* openDocList(const QVariant& oper, const QVariant& business)
{
    // An open window would keep its old parameters, so it is deleted first; deleting null is
    // harmless. A pointer from an earlier call is invalid after this.
    delete TListWindow::bringForward(QStringLiteral("TDocList"));
    Catalogue().services.showDocList(oper, business);
    TListWindow* w = TListWindow::bringForward(QStringLiteral("TDocList"));
    // The list is the content of the window, not the window itself. Null comes back when no window
    // opened or it holds something else.
    return w ? qobject_cast<TDocList*>(w->content()) : nullptr;
}

TEST_F(Documents, SavedDocumentsFoundByOperationAndPeriodAndDeleted)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeListWindows(); });
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const QString bsn = QString::number(business);
    // Two operations are needed to show that one's documents stay out of the other's list. Minimum
    // and maximum come as one text, "12,40" for example.
    const std::string opers = sql("SELECT min(id_oper) || ',' || max(id_oper) FROM oper WHERE opervid IN (1, 2) "
                                  "AND id_business = "
        + bsn);
    // Takes one currency, either the business's own or a common one without a business.
    const std::string currency = sql("SELECT id_currency FROM currency WHERE id_bsn = " + bsn
        + " OR id_bsn IS NULL ORDER BY base DESC, id_bsn NULLS LAST, id_currency LIMIT 1");
    ASSERT_FALSE(opers.empty() || currency.empty()) << opers << " " << currency;
    // stoi stops at the comma, so "12,40" gives 12 here, and the part after the comma gives 40
    // below.
    const int operA = std::stoi(opers);
    const int operB = std::stoi(opers.substr(opers.find(',') + 1));
    // A single matching operation would be both minimum and maximum, and the test would prove
    // nothing.
    ASSERT_NE(operA, operB);
    const int cur = std::stoi(currency);
    // An ID of -1 asks for a new record, and the reply is its ID; the saves below work the same
    // way.
    const QVariant org = CallServer(QStringLiteral("Doc_OrgEdit"),
        {-1, QStringLiteral("г. Ольмарск"), QStringLiteral("Бухгалтер"), QStringLiteral("Директор"), true, false,
            business, QStringLiteral("0274062111"), QStringLiteral("010501001"), QVariant(), QVariant(),
            QStringLiteral("ООО Ромашка"), QVariant()});
    ASSERT_GT(org.toInt(), 0);

    // A receipt order and a transfer document of A in March (the last at the
    // end of its last day), an invoice of B on the first of April.
    const QVariant payIn = CallServer(QStringLiteral("Doc_Pay_InEdit"),
        {-1, operA, QStringLiteral("101"), dateTimeValue(QDate(2026, 3, 2), QTime(10, 0)), QVariant(), 1000, 20,
            QStringLiteral("Оплата"), QStringLiteral("ООО Покупатель"), QVariant(), QVariant(), QVariant(),
            QStringLiteral("ООО Ромашка"), QVariant(), cur, org});
    V_UPD upd;
    upd.id_DocCur = cur;
    upd.id_Oper = operA;
    // Half past eleven in the evening falls outside a period that ends at midnight at the start of
    // its last day, so this document tests the upper bound.
    upd.Doc_Date = dateTimeValue(QDate(2026, 3, 31), QTime(23, 30));
    upd.Doc_Num = QStringLiteral("102");
    upd.OrgName = QStringLiteral("ООО Ромашка");
    const QVariant transfer = CallServer(QStringLiteral("Doc_UPDUnEdit"), {-1, PackUPD(upd), org});
    const QVariant invoice = CallServer(QStringLiteral("Doc_AccountEdit"),
        {-1, operB, QStringLiteral("103"), dateTimeValue(QDate(2026, 4, 1), QTime(0, 0)), QVariant(), QVariant(),
            QVariant(), QStringLiteral("ООО Покупатель"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
            QVariant(), QStringLiteral("ООО Ромашка"), QVariant(), QVariant(), cur, org, 20});
    for (const QVariant& id : {payIn, transfer, invoice})
        ASSERT_GT(id.toInt(), 0) << boxes.join(" / ").toStdString();

    // By operation: all its kinds, no dates.
    TDocList* list = openDocList(operA, QVariant());
    ASSERT_NE(list, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(list->pnDates->isHidden());
    // Kind 10 is the transfer document and kind 6 the receipt order; the invoice belongs to the
    // other operation.
    EXPECT_EQ(shownDocs(list), (QStringList{"10:102", "6:101"}));

    // By period: the whole last day; one kind; a wider period.
    list = openDocList(QVariant(), business);
    ASSERT_NE(list, nullptr);
    list->dtFrom->setDate(QDate(2026, 3, 1));
    list->dtTo->setDate(QDate(2026, 3, 31));
    list->LoadList();
    // The document of 31 March 23:30 is in, the one of 1 April 00:00 is out.
    EXPECT_EQ(shownDocs(list), (QStringList{"10:102", "6:101"}));
    list->selectKind(10);
    list->LoadList();
    EXPECT_EQ(shownDocs(list), QStringList{"10:102"});
    // Kind 0 lifts the restriction to one kind, so moving the end by a day brings in the invoice
    // as well.
    list->selectKind(0);
    list->dtTo->setDate(QDate(2026, 4, 1));
    list->aRefresh->trigger();
    EXPECT_EQ(shownDocs(list), (QStringList{"10:102", "1:103", "6:101"}));

    // Two at once.
    ClientDataSet* ds = list->dataSet();
    // Marks every row except the invoice, which is kind 1 and must survive the deletion.
    for (int r = 0; r < ds->recordCount(); ++r)
        list->grid()->model()->setMarked(r, ds->recordAt(r).asInteger(u"Type") != 1);
    list->aDelete->trigger();
    EXPECT_TRUE(boxes.contains("Подтвердите удаление | Удалить 2 документов?")) << boxes.join(" / ").toStdString();
    EXPECT_EQ(shownDocs(list), QStringList{"1:103"});
    EXPECT_EQ(sql("SELECT (SELECT count(*) FROM doc_pay_in) + (SELECT count(*) FROM doc_upd)"), "0");

    // One gone meanwhile: the server refuses it and the list names it.
    PQclear(exec(("DELETE FROM doc_account WHERE id_account = " + std::to_string(invoice.toInt())).c_str()));
    boxes.clear();
    // No row is marked after the new read, so the current one is deleted and the question is in
    // the singular.
    list->aDelete->trigger();
    EXPECT_TRUE(boxes.contains("Подтвердите удаление | Удалить документ?"));
    // The list is read again after a refusal too, so the stale row disappears, while the message
    // still gives its number and date.
    EXPECT_TRUE(shownDocs(list).isEmpty());
    EXPECT_TRUE(boxes.filter("Не удалены документы:\nСчет № 103 от 01.04.2026").size() == 1)
        << boxes.join(" / ").toStdString();
}

} // namespace
