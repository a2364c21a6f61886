// Operations made as a user makes them, on the real servers over the demo
// data: a receipt, a shipment in a larger measure with its price
// recalculated and a payment to a representative picked with "...", each
// approved from the archive's journal; a reservation shipped with
// "Отгрузить"; a copy saved again after its over-stock visa was refused; the
// journal's footer of these rows. Then a payment and two offsets between two
// counterparties, each saved and approved, and their balances afterwards.

#include "ClientServerTest.h"
#include "OperWindowLookup.h"

#include "ArcColumns.h"
#include "CatalogueList.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Journal.h"
#include "Operations.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frArc.h"
#include "frCurSelector.h"
#include "frEForm.h"
#include "frOperFin.h"
#include "frOperOffset.h"
#include "frOperWare.h"
#include "frReprList.h"
#include "uArc.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uMain.h"
#include "uOperFin.h"
#include "uOperMesSelector.h"
#include "uOperOffset.h"
#include "uOperWare.h"
#include "uUnivSelector.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <cmath>

namespace qrt::client::test {
namespace {

using qrt::test::shownEditorOf;

class JournalVisaEndToEnd : public ClientServerTest {
protected:
    void TearDown() override
    {
        ExecHook<TOperMesSelector>::hook = nullptr;
        ExecHook<TUnivSelector>::hook = {};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<IOper*>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeListWindows();
        form.reset();
        dm.reset();
        ClientServerTest::TearDown();
    }

    // The servers, the demo's objects, the administrator logged in, the main
    // window and the archive of "Торговый дом" open; false when skipped or failed.
    bool start()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        SetupJournal(Catalogue());
        td = number("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        rub = number("SELECT id_currency FROM business WHERE name = 'Торговый дом'");
        wh = number("SELECT id_warehouse FROM warehouse WHERE name = 'Центральный склад'");
        acc = number("SELECT id_acc FROM acc WHERE name = 'Расчетный счет в Первом банке'");
        gloves = number("SELECT id_goods FROM goods WHERE name = 'Перчатки рабочие'");
        supplier = number("SELECT id_repr FROM repr WHERE name = 'ООО \"Северная фабрика\"'");
        buyer = number("SELECT min(r.id_repr) FROM repr r JOIN repr s ON s.id_repr = $1::int "
                       "WHERE r.id_business = s.id_business AND r.id_contragent <> s.id_contragent",
            supplier);
        dm = std::make_unique<TDM>();
        login(*dm, "admin", QString::fromUtf8(kAdminPassword));
        if (HasFailure())
            return false;
        form = std::make_unique<TMainForm>(*dm);
        form->show();
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_business = td;
        TArc* arc = ShowArc(p);
        if (!arc)
            return false;
        journal = arc->fArc1;
        return !HasFailure();
    }

    int number(const char* sql, int param = 0)
    {
        const std::string text = std::to_string(param);
        const std::string v = param ? scalar(sql, {text.c_str()}) : scalar(sql);
        return v.empty() ? 0 : std::stoi(v);
    }
    std::string ofOper(const char* sql, int oper)
    {
        const std::string id = std::to_string(oper);
        return scalar(sql, {id.c_str()});
    }
    int lastOper(int kind) { return number("SELECT max(id_oper) FROM oper WHERE opervid = $1::int", kind); }
    double caBalance(int repr)
    {
        const int ca = number("SELECT id_contragent FROM repr WHERE id_repr = $1::int", repr);
        return VarAsFloat(CallServer(QStringLiteral("GetCASumm"), {rub, ca}));
    }

    // "Визировать" on the operation's row of the journal.
    void approveFromJournal(int oper)
    {
        journal->RefreshArc(oper, false);
        ASSERT_EQ(journal->dataSet()->asInteger(u"id_Oper"), oper);
        boxes.clear();
        answer = QMessageBox::Yes;
        journal->action(QStringLiteral("aSetViza"))->trigger();
        EXPECT_EQ(ofOper("SELECT (checkdate IS NOT NULL)::text FROM oper WHERE id_oper = $1::int", oper), "true")
            << boxes.join(" / ").toStdString();
    }

    // The representative picked with "..." on the page "Представители".
    void pickRepresentative(int repr)
    {
        ExecHook<TUnivSelector>::hook = [this, repr](TUnivSelector& picker) {
            if (!picker.frame()->selectKindNode(ObjRepr, td)) {
                ADD_FAILURE() << "no representatives page";
                return int(QDialog::Rejected);
            }
            CatalogueList* list = picker.frame()->currentList();
            auto* reprs = list ? qobject_cast<TfReprList*>(list->widget()) : nullptr;
            if (!reprs || !reprs->LocateRepr(repr)) {
                ADD_FAILURE() << "the representative is not listed";
                return int(QDialog::Rejected);
            }
            picker.updateState();
            return int(QDialog::Accepted);
        };
    }

    // A new warehouse operation from the journal: the type, the central
    // warehouse, the supplier and the business currency.
    TOperWare* newWare(const char* action, int type)
    {
        journal->action(QString::fromLatin1(action))->trigger();
        TOperWare* w = shownEditorOf<TOperWare>();
        if (!w)
            return nullptr;
        TfOperWare* f = w->fOperWare1;
        f->cbOperTypeIn->setCurrentIndex(type);
        TSelectedObj own;
        own.id_business = td;
        own.BsnName = QStringLiteral("Торговый дом");
        own.ObjID = wh;
        own.ObjName = QStringLiteral("Центральный склад");
        own.ObjType = ObjWarehouse;
        f->applyOwnObject(own);
        TSelectedObj other;
        other.ObjID = supplier;
        other.ObjName = QStringLiteral("ООО \"Северная фабрика\"");
        other.CAName = QStringLiteral("ООО \"Северная фабрика\"");
        other.ObjType = ObjRepr;
        f->applyOtherObject(other);
        f->fCurSelector1->SelectCur(rub);
        return w;
    }

    void setLine(TfOperWare* f, const QVariant& amount, const QVariant& price)
    {
        ClientDataSet* lines = f->lines();
        lines->edit();
        lines->setValue(u"AmountOper", amount);
        lines->setValue(u"PriceOper", price);
        lines->post();
    }

    // A new payment from the bank account to the representative picked with "...".
    TOperFin* newPayment(int repr, const QString& sum)
    {
        journal->action(QStringLiteral("aNewFin"))->trigger();
        TOperFin* w = shownEditorOf<TOperFin>();
        if (!w)
            return nullptr;
        TfOperFin* f = w->fOperFin1;
        ClientDataSet& h = *f->header();
        h.edit();
        h.setValue(u"id_business", td);
        h.setValue(u"BusinessName", QStringLiteral("Торговый дом"));
        h.setValue(u"id_Acc", acc);
        h.setValue(u"SrcName", QStringLiteral("Расчетный счет в Первом банке"));
        h.post();
        f->DBEdit1->setText(QStringLiteral("Расчетный счет в Первом банке"));
        f->cbOperTypeIn->setCurrentIndex(1);
        pickRepresentative(repr);
        f->BitBtn4->click();
        f->DBEdit2->setText(sum);
        f->fCurSelector1->LoadCurrencies(td, true, false);
        f->fCurSelector1->SelectCur(rub);
        f->cbKoef->setCurrentIndex(0);
        return w;
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainForm> form;
    TfArc* journal = nullptr;
    int td = 0, rub = 0, wh = 0, acc = 0, gloves = 0, supplier = 0, buyer = 0;
};

TEST_F(JournalVisaEndToEnd, OperationsApprovedFromTheJournalAndAReservationShipped)
{
    if (!start())
        return;
    const std::string caName = scalar("SELECT c.name FROM repr r JOIN contragent c USING (id_contragent) "
                                      "WHERE r.id_repr = $1::int",
        {std::to_string(supplier).c_str()});

    // A receipt of 50 pairs of gloves at 100, saved without a visa, approved from the journal.
    TOperWare* w = newWare("aNewWH", 0);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    w->fOperWare1->addGoodsLine(gloves, QStringLiteral("Перчатки рабочие"));
    setLine(w->fOperWare1, 50.0, 100.0);
    answer = QMessageBox::No;
    w->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    const int receipt = lastOper(1);
    approveFromJournal(receipt);

    // A shipment: the price of a pair typed, then the measure changed to packs
    // of 10 before the quantity and the price recalculated; 3 packs leave.
    w = newWare("aNewWH", 1);
    ASSERT_NE(w, nullptr);
    TfOperWare* f = w->fOperWare1;
    f->addGoodsLine(gloves, QStringLiteral("Перчатки рабочие"));
    setLine(f, QVariant(), 150.0);
    ExecHook<TOperMesSelector>::hook = [](TOperMesSelector& picker) {
        EXPECT_TRUE(picker.cdsMeasureGetList.locate(QStringLiteral("ShortName"), QStringLiteral("уп")));
        return int(QDialog::Accepted);
    };
    answer = QMessageBox::Yes;
    boxes.clear();
    f->ChangeMeasure();
    EXPECT_TRUE(boxes.join(" / ").contains("Пересчитать \"Цену за единицу\"?")) << boxes.join(" / ").toStdString();
    EXPECT_EQ(f->lines()->asString(u"MeasureName"), "уп");
    EXPECT_DOUBLE_EQ(f->lines()->asFloat(u"PriceOper"), 1500);
    setLine(f, 3.0, 1500.0);
    answer = QMessageBox::No;
    w->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    const int shipment = lastOper(1);
    EXPECT_EQ(ofOper("SELECT w.amountoper::float8 || '|' || w.realkoef::float8 || '|' || w.priceoper::float8 "
                     "FROM oper_ware w WHERE w.id_oper = $1::int",
                  shipment),
        "3|10|1500");
    approveFromJournal(shipment);

    // A payment to the supplier's representative picked with "...": the
    // counterparty comes with it and the journal approves it.
    TOperFin* fin = newPayment(supplier, QStringLiteral("700"));
    ASSERT_NE(fin, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(fin->fOperFin1->edContrAgent->text().toStdString(), caName);
    answer = QMessageBox::No;
    fin->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    const int payment = lastOper(2);
    approveFromJournal(payment);

    // A reservation of 5 pairs, its "Отгрузить": the shipment opens under it, nothing is approved.
    w = newWare("aNewRez", 1);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    w->fOperWare1->addGoodsLine(gloves, QStringLiteral("Перчатки рабочие"));
    setLine(w->fOperWare1, 5.0, 130.0);
    w->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    const int reservation = lastOper(201);
    ASSERT_GT(reservation, payment) << "the journal's \"Создать резерв\" makes a reservation";
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = reservation;
    p.IsRez = true;
    ShowOperWare(journal, p);
    w = shownEditorOf<TOperWare>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->btnVisa->text(), "Отгрузить");
    boxes.clear();
    answer = QMessageBox::Yes;
    w->btnVisa->click();
    w = shownEditorOf<TOperWare>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), "Создание складской операции");
    EXPECT_EQ(w->fOperWare1->header()->asInteger(u"id_OperParent"), reservation);
    ASSERT_EQ(w->fOperWare1->lines()->recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->fOperWare1->lines()->asFloat(u"AmountOper"), 5);
    answer = QMessageBox::No;
    w->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(ofOper("SELECT count(*) FILTER (WHERE opervid = 1) || '|' || count(checkdate) FROM oper "
                     "WHERE id_operparent = $1::int OR id_oper = $1::int",
                  reservation),
        "1|0");

    // The shipment copied from the journal with more than the stock: the visa
    // is refused and the editor stays. Stored meanwhile (as when the server
    // refuses the visa after the save), lowered and saved again, it is the
    // same operation with its one line changed.
    journal->RefreshArc(shipment, false);
    journal->action(QStringLiteral("aNewCopyOper2"))->trigger();
    w = shownEditorOf<TOperWare>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    f = w->fOperWare1;
    ASSERT_EQ(f->lines()->recordCount(), 1);
    setLine(f, 1000.0, 1500.0);
    boxes.clear();
    w->btnVisa->click();
    EXPECT_TRUE(boxes.join(" / ").contains("Нельзя списать больше, чем остаток на складе."))
        << boxes.join(" / ").toStdString();
    EXPECT_EQ(boxes.size(), 1) << "the refusal is shown once";
    ASSERT_EQ(shownEditorOf<TOperWare>(), w);
    ASSERT_TRUE(w->SaveProp());
    const int copy = w->GetID_Oper();
    ASSERT_GT(copy, shipment);
    setLine(f, 1.0, 1500.0);
    answer = QMessageBox::Yes; // the changes confirmed, the visa taken
    w->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(lastOper(1), copy);
    EXPECT_EQ(ofOper("SELECT count(*) || '|' || min(amountoper)::float8 FROM oper_ware WHERE id_oper = $1::int", copy),
        "1|1");

    // The journal's footer: each currency's sum of its rows, in kopecks, in
    // the order the rows name the currencies; no sum of prices.
    journal->ApplyOperFilter(-1);
    ClientDataSet* rows = journal->dataSet();
    QStringList currencies;
    QHash<QString, qint64> kopecks;
    for (int r = 0; r < rows->recordCount(); ++r) {
        const RecordRef row = rows->recordAt(r);
        if (isNullish(row.value(u"SummOper")))
            continue;
        const QString currency = row.asString(u"CurrencyOperShortName").trimmed();
        if (!kopecks.contains(currency))
            currencies << currency;
        kopecks[currency] += qRound64(row.asFloat(u"SummOper") * 100);
    }
    ASSERT_FALSE(currencies.isEmpty());
    QStringList expected;
    for (const QString& currency : currencies)
        expected << formatNumber(QString::fromLatin1(kArcNumberFormat), kopecks.value(currency) / 100.0).trimmed()
                + (currencies.size() > 1 ? u' ' + currency : QString());
    DataSetModel* model = journal->grid()->model();
    EXPECT_EQ(model->footerText(model->columnOfField(QStringLiteral("SummOper")), 0).trimmed(),
        expected.join(QStringLiteral("; ")));
    EXPECT_EQ(model->footerText(model->columnOfField(QStringLiteral("PriceOper")), 0), QString());
}

// A payment to the supplier's representative picked with "...", then an
// offset of the supplier's whole balance ("=" fills it from the debt) and an
// incoming offset of 250 from a buyer, each saved and approved: the
// supplier's balance ends at zero and the buyer's rises by 250.
TEST_F(JournalVisaEndToEnd, APaymentAndOffsetsBetweenTwoCounterparties)
{
    if (!start())
        return;
    ASSERT_GT(buyer, 0);
    const double buyerBefore = caBalance(buyer);

    TOperFin* fin = newPayment(supplier, QStringLiteral("1 000"));
    ASSERT_NE(fin, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_FALSE(fin->fOperFin1->edContrAgent->text().isEmpty());
    answer = QMessageBox::Yes; // approved when saved
    fin->btnOk->click();
    ASSERT_EQ(shownEditorOf<TOperFin>(), nullptr) << boxes.join(" / ").toStdString();
    const int payment = lastOper(2);
    ASSERT_EQ(ofOper("SELECT (checkdate IS NOT NULL)::text FROM oper WHERE id_oper = $1::int", payment), "true")
        << boxes.join(" / ").toStdString();
    const double supplierDebt = caBalance(supplier);
    ASSERT_GT(std::abs(supplierDebt), 0.005) << "nothing to settle";

    const auto offset = [&](int repr, int type, const QString& sum) -> int {
        journal->action(QStringLiteral("aNewZac"))->trigger();
        TOperOffset* w = shownEditorOf<TOperOffset>();
        if (!w) {
            ADD_FAILURE() << boxes.join(" / ").toStdString();
            return 0;
        }
        TfOperOffset* f = w->fOperOffset1;
        pickRepresentative(repr);
        f->BitBtn4->click();
        EXPECT_FALSE(f->edContrAgent->text().isEmpty()) << "the counterparty comes with the representative";
        f->cbOperTypeIn->setCurrentIndex(type);
        f->fCurSelector1->SelectCur(rub);
        if (sum.isEmpty())
            f->sbConvert->click();
        else
            f->DBEdit2->setText(sum);
        boxes.clear();
        w->btnVisa->click();
        EXPECT_EQ(shownEditorOf<TOperOffset>(), nullptr) << boxes.join(" / ").toStdString();
        const int id = lastOper(4);
        EXPECT_EQ(ofOper("SELECT (checkdate IS NOT NULL)::text FROM oper WHERE id_oper = $1::int", id), "true")
            << boxes.join(" / ").toStdString();
        return id;
    };
    // Expense settles what the business owes, income what it is owed.
    const int settled = offset(supplier, supplierDebt > 0 ? 1 : 0, QString());
    EXPECT_NEAR(std::stod(ofOper("SELECT priceoper::float8 FROM oper WHERE id_oper = $1::int", settled)),
        std::abs(supplierDebt), 0.005);
    EXPECT_NEAR(caBalance(supplier), 0, 0.005);
    offset(buyer, 0, QStringLiteral("250"));
    EXPECT_NEAR(caBalance(buyer), buyerBefore + 250, 0.005);
}

} // namespace
} // namespace qrt::client::test
