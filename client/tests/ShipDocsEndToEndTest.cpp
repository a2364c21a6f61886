// The shipping documents on the real servers over the demo data: a sale's
// delivery note and waybill made from the operation (parties, seller, its
// default bank and rate, lines checked against the operation's), saved with
// their lines, listed among the operation's documents, reopened read-only
// and printed, the books read back by openpyxl; a warehouse request refused
// without its shipment date, then saved.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "DocMoney.h"
#include "Documents.h"
#include "NumTools.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SheetReadBack.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "uDoc_WHOrd.h"
#include "uFrmInputBoxDigit_Def.h"
#include "uInv.h"
#include "uWBill.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Stands in for the window that opens the editors. It notes the operation id carried by each
// WM_OPERCHANGED, so a test can count the notices as well as check whom they concern, and then
// passes the event on to QWidget.
class Receiver : public QWidget {
public:
    QList<qint64> changed;

protected:
    bool event(QEvent* e) override
    {
        if (isWindowMessage(e, WM_OPERCHANGED))
            changed << static_cast<WindowMessageEvent*>(e)->wParam;
        return QWidget::event(e);
    }
};

// The calls that open an editor are not asked for a pointer here, so the window is looked up among
// the top-level widgets by its class. Hidden ones are skipped, which leaves out an editor that is
// closed but not yet deleted. The result is null when no such window is open.
template <class Editor> Editor* shown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<Editor*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// Lets a closed editor really go away. Outside an event loop the first call does not carry out
// deleteLater requests, so the second asks for them by type; without it the tests' QPointers would
// not turn null after a save.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps the cell values and drops their positions. The order is that of the JSON keys, not of the
// sheet, so callers should search or count texts and not rely on an index. Reading is strict: a
// warning from openpyxl fails the test.
QStringList cellTexts(const QString& path)
{
    const QJsonObject cells = SheetReadBack(path);
    QStringList out;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        out << it.value().toString();
    return out;
}

// Shared ground for the document tests. A test calls open first, then prepareSale, which needs the
// login and the business found by open and leaves the operation, its properties and the expected
// line sums in the fields below.
class ShipDocs : public ClientServerTest {
protected:
    void TearDown() override
    {
        // A test stopped by an ASSERT can leave its editor open. The windows are gathered first
        // and held by QPointer, so one that disappears along with another becomes null, and
        // deleting null does nothing. They go before the base class tears down its part.
        QList<QPointer<QWidget>> editors;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TDocEditor*>(w))
                editors << w;
        qDeleteAll(editors);
        qunsetenv("QRT_DOCS_TEMPL");
        ClientServerTest::TearDown();
    }

    bool open(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupDocuments(Catalogue());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // An ASSERT that fails inside login returns only from login, so its failure has to be
        // asked for here.
        if (HasFatalFailure())
            return false;
        // The id differs between databases, so it is looked up by name; prepareSale and listed
        // both depend on it.
        business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        // The template folder is found relative to this source file, so the working directory of
        // the run does not matter as long as the compiler recorded a full path.
        qputenv("QRT_DOCS_TEMPL",
            QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs_templ")).toUtf8());
        return true;
    }

    std::string sql(const QString& text) { return scalar(text.toUtf8().constData()); }

    // A sale of two lines or more to a representative; the business's
    // default seller "ООО Ромашка" with its codes, a default bank and the
    // default rate 20; the sums a new document's lines take (recomputed here).
    // The lines' sums are set here: the demo's lines carry none.
    void prepareSale()
    {
        // Taking the lowest matching id makes every run on the same data pick the same sale.
        const QString bsn = QString::number(business);
        const std::string found = sql("SELECT o.id_oper FROM oper o WHERE o.id_business = " + bsn
            + " AND o.id_repr IS NOT NULL AND (SELECT count(*) FROM oper_ware w WHERE w.id_oper = o.id_oper "
              "AND w.amountoper > 0) >= 2 ORDER BY o.id_oper LIMIT 1");
        ASSERT_FALSE(found.empty());
        // Set only once a sale is found. The ASSERT above leaves just this function, so the tests
        // check oper > 0 after the call to stop themselves.
        oper = std::stoi(found);
        // Its lines carry their sums in the system currency.
        PQclear(exec(("UPDATE oper_ware SET summsys = round((amountoper * priceoper)::numeric, 2) WHERE id_oper = "
            + std::to_string(oper))
                         .c_str()));
        const QVariant orgId = CallServer(QStringLiteral("Doc_OrgEdit"),
            {-1, QStringLiteral("г. Ольмарск"), QStringLiteral("Бухгалтер"), QStringLiteral("Директор"), true, false,
                business, QStringLiteral("0274062111"), QStringLiteral("010501001"), QVariant(), QVariant(),
                QStringLiteral("ООО Ромашка"), QVariant()});
        ASSERT_GT(orgId.toInt(), 0) << boxes.join(" / ").toStdString();
        // The id returned by the server ties the two direct inserts below to the new seller.
        const std::string org = std::to_string(orgId.toInt());
        // Rate 10 goes in first but the flag is on 20, so a document that took the first row
        // instead of the default one would show the wrong rate.
        PQclear(exec(("INSERT INTO doc_orgdet (id_doc_org, val, dt, defdet) VALUES (" + org + ", '10', 1, false), ("
            + org + ", '20', 1, true)")
                         .c_str()));
        PQclear(exec(("INSERT INTO doc_orgbank (id_doc_org, bank, bik, acc, coracc, defbank) VALUES (" + org
            + ", 'Банк Ольмарска', '044525225', '40702810000000000001', '30101810400000000225', true)")
                         .c_str()));
        props.setSource(ServerProviders());
        props.setProviderName(QStringLiteral("dsOperProp_v2"));
        props.setParam(u"@id_Oper", oper);
        props.open();
        // Tells whether the operation's sums already include VAT, which decides how the expected
        // sums are worked out below.
        const bool vatIn = props.asBoolean(u"VatIn");
        // Ordered by line id because the sums are later compared with the document's lines
        // position by position. Lines with no positive amount are left out.
        const QStringList sums = QString::fromStdString(sql("SELECT string_agg(w.summsys::text, ';' ORDER BY "
                                                            "w.id_operware) FROM oper_ware w WHERE w.amountoper > 0 "
                                                            "AND w.id_oper = "
                                                            + QString::number(oper)))
                                     .split(u';');
        for (const QString& s : sums) {
            // The arithmetic stays in DocMoney so no binary fraction creeps in. With VAT not
            // included, a line of 50.00 becomes 50.00 * 120 / 100 = 60.00; with VAT included it
            // stays 50.00.
            DocMoney m = *DocMoney::fromVariant(s);
            if (!vatIn)
                m = m * DocMoney::fromInt(120) / DocMoney::fromInt(100);
            expected << PlainDecimalText(m.rounded(2).toDecimal(2));
        }
    }

    // Reads by record number, so the dataset's current record, which the tests edit, does not
    // move. The texts have the same form as those in expected.
    static QStringList lineSums(const ClientDataSet& lines)
    {
        QStringList shown;
        for (int r = 0; r < lines.recordCount(); ++r)
            shown << PlainDecimalText(lines.recordAt(r).value(u"SummWare").value<Decimal>());
        return shown;
    }

    // The operation's documents as the document list reads them: kind:number.
    QStringList listed()
    {
        ClientDataSet ds;
        ds.setSource(ServerProviders());
        ds.setProviderName(QStringLiteral("dsDocByOper"));
        // Each document kind has its own flag parameter, and all are switched on so that no kind
        // is left out of the answer.
        for (const TDocKind& k : DocKinds())
            ds.setParam(k.flag, true);
        ds.setParam(u"@id_Oper", oper);
        ds.setParam(u"@id_business", business);
        ds.setParam(u"@DateFrom", QVariant());
        ds.setParam(u"@DateTo", QVariant());
        ds.open();
        QStringList out;
        // An entry reads like "5:12" for kind 5 with number 12.
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.asString(u"Type") + u':' + ds.asString(u"Doc_Num");
        return out;
    }

    // The saved document reopened read-only, its book filled and read back.
    template <class Editor> QStringList printed(int kind, int docId, Receiver& receiver)
    {
        TDocParamz params;
        // Must come before the two assignments, since it resets the ids and flags of the whole
        // record.
        InitIDPair(params);
        params.id_Doc = docId;
        params.ReadOnly = true;
        ShowDocEditor(&receiver, kind, params);
        QPointer<Editor> editor = shown<Editor>();
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the early return keeps the null editor from being used.
        EXPECT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
        if (!editor)
            return {};
        EXPECT_TRUE(editor->windowTitle().endsWith(QStringLiteral(", только чтение")));
        // Named after the kind, so the two books printed by one test, 5.xlsx and 8.xlsx, do not
        // overwrite each other.
        const QString path = dir.filePath(QString::number(kind) + QStringLiteral(".xlsx"));
        editor->FillBook().save(path);
        // The editor has to be gone before the next lookup, or shown could find this window again.
        editor->close();
        settle();
        return cellTexts(path);
    }

    int business = 0;
    // Zero until prepareSale finds a sale.
    int oper = 0;
    ClientDataSet props;
    // Line sums with VAT at 20 percent, as plain text in line order.
    QStringList expected;
    QTemporaryDir dir;
};

// Cell texts that begin with a caret. The first caret in the pattern is the anchor, the second the
// character itself. The tests expect none in a filled book.
QStringList markers(const QStringList& texts)
{
    return texts.filter(QRegularExpression(QStringLiteral("^\\^")));
}

} // namespace

TEST_F(ShipDocs, DeliveryNoteAndWaybillOfASaleSavedListedAndPrinted)
{
    TDM dm;
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    prepareSale();
    ASSERT_GT(oper, 0);
    const QString repr = props.asString(u"ReprName");
    Receiver receiver;

    // The delivery note: the seller named with its codes, both parties the
    // representative, the default bank and rate, the lines' sums with VAT.
    // Its first line's measure carries the code.
    PQclear(exec(("UPDATE measure SET shortname = 'шт (796)' WHERE id_measure = (SELECT coalesce(w.id_measure, "
                  "g.id_measure) FROM oper_ware w JOIN goods g USING (id_goods) WHERE w.amountoper > 0 AND "
                  "w.id_oper = "
        + std::to_string(oper) + " ORDER BY w.id_operware LIMIT 1)")
                     .c_str()));
    ShowOperDocument(&receiver, QStringLiteral("ShowDocInv"), oper, false, nullptr, nullptr);
    QPointer<TInv> inv = shown<TInv>();
    ASSERT_NE(inv, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(inv->windowTitle(), QStringLiteral("Новая накладная"));
    EXPECT_EQ(inv->cdsDoc.asString(u"OrgName"), QStringLiteral("ООО Ромашка, ИНН 0274062111, КПП 010501001"));
    EXPECT_EQ(inv->cdsDoc.asString(u"Bank"), QStringLiteral("Банк Ольмарска"));
    EXPECT_EQ(inv->findChild<QLineEdit*>(QStringLiteral("edBIK"))->text(), QStringLiteral("044525225"));
    // Only the beginning is compared, as the payer's text in this document may go on after the
    // name; the waybill below must hold the name alone.
    EXPECT_TRUE(inv->cdsDoc.asString(u"Payer_Name").startsWith(repr));
    EXPECT_EQ(inv->cdsDoc.asString(u"RC_Name"), inv->cdsDoc.asString(u"Payer_Name"));
    EXPECT_EQ(inv->cbVAT->currentText(), QStringLiteral("20"));
    EXPECT_EQ(lineSums(inv->cdsDocWare), expected);
    // The first line's measure "шт (796)" split once into the name and the code.
    ClientDataSet& lines = inv->cdsDocWare;
    // Puts the cursor on the first record. The checks and the edit that follow all work on the
    // current record, so this position matters down to the change of rate.
    lines.first();
    EXPECT_EQ(lines.asString(u"MesName"), QStringLiteral("шт"));
    EXPECT_EQ(lines.asString(u"MesCode"), QStringLiteral("796"));
    // A quantity doubled doubles the sum; the price without VAT stays.
    const DocMoney summ = *DocMoney::fromVariant(lines.value(u"SummWare"));
    const DocMoney price = *DocMoney::fromVariant(lines.value(u"Price"));
    lines.edit();
    lines.setValue(u"Amount", lines.value(u"Amount").toDouble() * 2);
    lines.post();
    // Say the amount was 3 and the sum 60.00: the amount becomes 6 and the sum must be 120.00,
    // recalculated by the time post returns.
    EXPECT_EQ(DocMoney::fromVariant(lines.value(u"SummWare")), (summ * DocMoney::fromInt(2)).rounded(2));
    EXPECT_EQ(DocMoney::fromVariant(lines.value(u"Price"))->rounded(2), price.rounded(2));
    // The rate changed in the header goes into every line.
    inv->cbVAT->setCurrentText(QStringLiteral("10"));
    // The cursor is still on the first line, so looking at the last one shows that the new rate
    // went beyond the current record.
    EXPECT_EQ(DocMoney::fromVariant(lines.recordAt(lines.recordCount() - 1).value(u"VAT")), DocMoney::fromInt(10));
    // Taken before the click, because lines refers to a dataset inside the editor and is gone once
    // the editor is deleted.
    const QStringList saving = lineSums(lines);
    inv->btnOk->click();
    settle();
    // A save that succeeds closes and deletes the window. If the editor is still there, the save
    // was refused, and the collected message boxes say why.
    ASSERT_TRUE(inv.isNull()) << boxes.join(" / ").toStdString();
    const std::string invId = sql("SELECT id_invoice FROM doc_invoice WHERE id_oper = " + QString::number(oper));
    ASSERT_FALSE(invId.empty());
    // One query checks the header and the line count together: the changed rate 10.00, the bank's
    // code and as many lines as the sale has.
    EXPECT_EQ(sql("SELECT vat || ':' || bik || ':' || (SELECT count(*) FROM doc_invoice_ware w WHERE w.id_invoice = "
                  "h.id_invoice) FROM doc_invoice h WHERE h.id_invoice = "
                  + QString::fromStdString(invId)),
        "10.00:044525225:" + std::to_string(expected.size()));
    // trim_scale drops trailing zeros so the stored sums read like the editor's texts; ordering by
    // line id keeps the two lists in step.
    EXPECT_EQ(
        QString::fromStdString(sql("SELECT string_agg(trim_scale(summware)::text, ';' ORDER BY id_invoiceware) FROM "
                                   "doc_invoice_ware WHERE id_invoice = "
            + QString::fromStdString(invId))),
        saving.join(u';'));

    // The waybill: the seller by its name, the representative as consignee and payer.
    ShowOperDocument(&receiver, QStringLiteral("ShowDocWBill"), oper, false, nullptr, nullptr);
    QPointer<TWBill> wbill = shown<TWBill>();
    ASSERT_NE(wbill, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(wbill->windowTitle(), QStringLiteral("Новая товарно-транспортная накладная"));
    EXPECT_EQ(wbill->cdsDoc.asString(u"OrgName"), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(wbill->cdsDoc.asString(u"RC_Name"), repr);
    EXPECT_EQ(wbill->cdsDoc.asString(u"Payer_Name"), repr);
    // The waybill's header has no rate of its own, though each line still takes one, as the check
    // on the first line shows.
    EXPECT_TRUE(wbill->cdsDoc.isNull(u"VAT"));
    // These are the sums of the operation, not the ones changed in the delivery note: the edits
    // made there must not reach the sale.
    EXPECT_EQ(lineSums(wbill->cdsDocWare), expected);
    EXPECT_EQ(DocMoney::fromVariant(wbill->cdsDocWare.recordAt(0).value(u"VAT")), DocMoney::fromInt(20));
    wbill->btnOk->click();
    settle();
    ASSERT_TRUE(wbill.isNull()) << boxes.join(" / ").toStdString();
    // One notice for each of the two saves, both carrying the operation's id.
    EXPECT_EQ(receiver.changed, (QList<qint64>{oper, oper}));
    const std::string wbillId = sql("SELECT id_wbill FROM doc_wbill WHERE id_oper = " + QString::number(oper));
    ASSERT_FALSE(wbillId.empty());

    // Both listed among the operation's documents.
    const QStringList docs = listed();
    // The anchor keeps a kind such as 15 from matching, and the dot after the colon requires a
    // number that is not empty.
    EXPECT_EQ(docs.filter(QRegularExpression(QStringLiteral("^5:."))).size(), 1) << docs.join(u' ').toStdString();
    EXPECT_EQ(docs.filter(QRegularExpression(QStringLiteral("^8:."))).size(), 1) << docs.join(u' ').toStdString();

    // Printed from the saved documents and read back.
    const QString count = NumToWords(QString::number(expected.size()));
    const QStringList invBook = printed<TInv>(5, std::stoi(invId), receiver);
    EXPECT_TRUE(markers(invBook).isEmpty()) << markers(invBook).join(u' ').toStdString();
    EXPECT_TRUE(invBook.contains(QStringLiteral(
        "ООО Ромашка, ИНН 0274062111, КПП 010501001, г. Ольмарск, р/с 40702810000000000001 в Банк Ольмарска, БИК "
        "044525225, корр/с 30101810400000000225")))
        << invBook.join(u'|').toStdString();
    EXPECT_TRUE(invBook.contains(count)) << invBook.join(u'|').toStdString();
    EXPECT_TRUE(invBook.contains(QStringLiteral("-----------")));
    EXPECT_EQ(invBook.filter(QStringLiteral("Всего отпущено на сумму ")).size(), 1);
    const QStringList wbillBook = printed<TWBill>(8, std::stoi(wbillId), receiver);
    EXPECT_TRUE(markers(wbillBook).isEmpty()) << markers(wbillBook).join(u' ').toStdString();
    // The pattern is anchored at both ends, so only cells holding nothing but the count are found,
    // and the waybill must have two of them.
    EXPECT_EQ(wbillBook.filter(QRegularExpression(QStringLiteral("^") + count + QStringLiteral("$"))).size(), 2);
    EXPECT_EQ(wbillBook.filter(QStringLiteral("Всего отпущено на сумму ")).size(), 1);
    // Still two: opening the saved documents read-only, printing and closing them sends no further
    // notice.
    EXPECT_EQ(receiver.changed.size(), 2);
}

TEST_F(ShipDocs, WarehouseRequestRefusedWithoutShipmentDateThenSaved)
{
    TDM dm;
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    prepareSale();
    ASSERT_GT(oper, 0);
    Receiver receiver;
    ShowOperDocument(&receiver, QStringLiteral("ShowDocWHOrd"), oper, false, nullptr, nullptr);
    QPointer<TDoc_WHOrd> whord = shown<TDoc_WHOrd>();
    ASSERT_NE(whord, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(whord->windowTitle(), QStringLiteral("Новая заявка на склад"));
    EXPECT_EQ(whord->cdsDoc.asString(u"Payer"), props.asString(u"ReprName"));
    EXPECT_EQ(whord->cdsDocWare.recordCount(), expected.size());
    // The measure's name must arrive without a code in brackets.
    EXPECT_FALSE(whord->cdsDocWare.recordAt(0).asString(u"MesName").contains(u'('));

    // No shipment date: its own message and nothing else; then an empty recipient.
    whord->deDoc_Date->setDate(whord->deDoc_Date->minimumDate());
    // Cleared before each click, so the comparison that follows sees only the messages of that
    // attempt. The date was just put at the widget's minimum, which counts as not entered because
    // a QDateEdit cannot be empty.
    boxes.clear();
    whord->btnOk->click();
    settle();
    ASSERT_FALSE(whord.isNull());
    // The entry is the box's title and text joined by a bar, and the title is empty here.
    // Comparing the whole list also proves that no second message followed.
    EXPECT_EQ(boxes, QStringList{" | Не введена дата отгрузки"});
    // With the date now valid, the empty recipient is the only thing left to refuse. The date is a
    // Friday, which the printed text checked below spells out.
    whord->deDoc_Date->setDate(QDate(2026, 5, 8));
    whord->findChild<QLineEdit*>(QStringLiteral("edPayer"))->clear();
    boxes.clear();
    whord->btnOk->click();
    settle();
    ASSERT_FALSE(whord.isNull());
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Введены не все данные. Заполните все неоходимые поля"});
    whord->findChild<QLineEdit*>(QStringLiteral("edPayer"))->setText(QStringLiteral("ИП Петров"));
    whord->mmOpComment->setPlainText(QStringLiteral("Звонить за час"));

    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("whord.xlsx"));
    // Printed from the editor before anything is saved, so the book must take what was just typed.
    // It has to happen before the last click, which deletes the window.
    whord->FillBook().save(path);
    const QStringList book = cellTexts(path);
    EXPECT_TRUE(markers(book).isEmpty()) << markers(book).join(u' ').toStdString();
    EXPECT_TRUE(book.contains(QStringLiteral("Дата отгрузки: 08 Мая 2026 г., пятница")))
        << book.join(u'|').toStdString();
    EXPECT_TRUE(book.contains(QStringLiteral("Менеджер: ") + dm.FIO)) << book.join(u'|').toStdString();

    boxes.clear();
    whord->btnOk->click();
    settle();
    ASSERT_TRUE(whord.isNull()) << boxes.join(" / ").toStdString();
    // In SQL a null in any joined part would make the whole text null, so a match also shows that
    // payer and comment were stored. The test for a missing seller turns into the word true.
    EXPECT_EQ(sql("SELECT payer || ':' || opcomment || ':' || (id_doc_org IS NULL) || ':' || (SELECT count(*) FROM "
                  "doc_whord_ware w WHERE w.id_whord = h.id_whord) FROM doc_whord h WHERE h.id_oper = "
                  + QString::number(oper)),
        "ИП Петров:Звонить за час:true:" + std::to_string(expected.size()));
    // Exactly one notice, so the two refused attempts sent none.
    EXPECT_EQ(receiver.changed, QList<qint64>{oper});
}
