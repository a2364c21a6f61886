// The cash receipt order, the offset act, the power of attorney and the
// acceptance act on the real servers over the demo data: the order and the
// offset act made from their operation editor's "Распечатать" (sum, payer or
// counterparty and organisation from the operation and the server), refused
// while a required field is empty, saved, found in the operation's
// documents, reopened read-only and printed, the book read back by openpyxl;
// the power of attorney and the act made from a sale and saved with their
// lines.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "DocLineCalc.h"
#include "DocMoney.h"
#include "DocTexts.h"
#include "Documents.h"
#include "OperRecords.h"
#include "Operations.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SheetReadBack.h"
#include "uActCL.h"
#include "uDocList.h"
#include "uFinalAct.h"
#include "uFormApi_Oper.h"
#include "uOperFin.h"
#include "uOperOffset.h"
#include "uPayIn.h"
#include "uWarrant.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Finds the window an action has just opened: the first visible top-level widget of type W, or
// null when there is none, which the tests assert on before using it.
template <class W> W* shownWindow()
{
    // A window closed through deleteLater stays among the top-level widgets until this event is
    // delivered, so an earlier one of the same type could otherwise be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<W*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// Lets a click take full effect without an event loop. The plain call can leave deferred deletions
// pending, so they are asked for by type, and second, to catch those the first call brings about.
// After this a QPointer to a deleted window reads null.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test calls open() first, takes an operation of the demo data from operOf(), opens a
// document for it and checks the saved result through sql(). Windows are looked up with
// shownWindow() and, once OK has been pressed, watched through a QPointer.
class SettleDocs : public ClientServerTest {
protected:
    // Brings up the client, logs in and gives the business an organisation. It returns false as
    // soon as a step fails, and the tests assert on that, since operOf() needs the business id set
    // here.
    bool open(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupOperations(Catalogue());
        SetupDocuments(Catalogue());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A fatal assertion inside a helper leaves just that helper, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return false;
        business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        // The templates are located from the path of this source file, two levels up and then
        // docs_templ. The variable holds for the whole process, so TearDown removes it again.
        qputenv("QRT_DOCS_TEMPL",
            QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs_templ")).toUtf8());
        // The business's default organisation with its OKPO, rates 0 and 20 (default) and a cashier.
        const QVariant org = CallServer(QStringLiteral("Doc_OrgEdit"),
            {-1, QStringLiteral("г. Ольмарск"), QStringLiteral("Сидорова А. А."), QStringLiteral("Иванов И. И."), true,
                false, business, QStringLiteral("0274062111"), QStringLiteral("010501001"), QVariant(),
                QStringLiteral("12345678"), QStringLiteral("ООО Ромашка"), QVariant()});
        EXPECT_GT(org.toInt(), 0) << boxes.join(" / ").toStdString();
        const std::string id = std::to_string(org.toInt());
        // The last column marks the default: the rate 20 and the cashier have it, which is why new
        // documents open with both already chosen. The result that exec returns is freed by
        // PQclear.
        PQclear(exec(("INSERT INTO doc_orgdet (id_doc_org, val, dt, defdet) VALUES (" + id + ", '0', 1, false), (" + id
            + ", '20', 1, true), (" + id + ", 'Кузнецова Е. В.', 2, true)")
                         .c_str()));
        // Counts non-fatal failures too, so an organisation that was not created makes open() fail
        // although the check above lets the code run on.
        return !HasFailure();
    }

    void TearDown() override
    {
        // Editors are still open when a test stops at an assertion. deleteLater keeps the pointers
        // of this list valid during the walk, even where one editor owns another; the call after
        // the loop then does the deleting, ahead of the base fixture's TearDown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TDocEditor*>(w) || qobject_cast<IOper*>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeListWindows();
        qunsetenv("QRT_DOCS_TEMPL");
        ClientServerTest::TearDown();
    }

    // The UTF-8 bytes are a temporary that lives until scalar() returns, so the pointer passed
    // here must not be kept.
    std::string sql(const QString& text) { return scalar(text.toUtf8().constData()); }

    // An operation of the kind with a counterparty (a receipt for money) and
    // the sum a new document takes from it: in the system currency when it
    // has one, raised by the default rate when its prices exclude VAT.
    struct Oper {
        // Stays 0 when no operation was found; the tests check for that before they open a window.
        int id = 0;
        QString reprName;
        // The sum as the operation stores it. Raising it by the VAT rate is left to the test,
        // which looks at vatIn.
        DocMoney sum;
        bool vatIn = true;
    };
    // Picks the operation with the lowest id, so repeated runs over the same data use the same
    // one. The extra text goes into the WHERE clause as it stands, so it must be empty or start
    // with AND.
    Oper operOf(int vid, const char* extra)
    {
        Oper o;
        const std::string found = sql(QStringLiteral("SELECT id_oper FROM oper WHERE opervid = %1 AND id_business = %2 "
                                                     "AND id_repr IS NOT NULL %3 ORDER BY id_oper LIMIT 1")
                                          .arg(vid)
                                          .arg(business)
                                          .arg(QString::fromLatin1(extra)));
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the empty Oper is returned just below.
        EXPECT_FALSE(found.empty()) << "no operation of kind " << vid;
        if (found.empty())
            return o;
        o.id = std::stoi(found);
        ClientDataSet props;
        props.setSource(ServerProviders());
        props.setProviderName(QStringLiteral("dsOperProp_v2"));
        props.setParam(u"@id_Oper", o.id);
        props.open();
        o.reprName = props.asString(u"ReprName");
        // Without a VATIn field the prices count as including VAT.
        o.vatIn = !props.hasField(u"VATIn") || props.asBoolean(u"VATIn");
        o.sum = *DocMoney::fromVariant(QString::fromStdString(
            sql("SELECT CASE WHEN id_currencysys IS NULL THEN priceoper ELSE summsys END FROM oper WHERE id_oper = "
                + QString::number(o.id))));
        return o;
    }

    // Keeps the values and drops the cell addresses, so the tests ask what is printed and how
    // often, not where. A value that is not a JSON string comes out as an empty text.
    static QStringList cellTexts(const QString& path)
    {
        QStringList out;
        const QJsonObject cells = SheetReadBack(path);
        for (auto it = cells.begin(); it != cells.end(); ++it)
            out << it.value().toString();
        return out;
    }

    // The operation's documents as the documents window lists them ("kind:number").
    static QStringList listed(int oper)
    {
        // Removes a documents window left from an earlier call, so the rows come from one opened
        // for this operation. Deleting null does nothing.
        delete TListWindow::bringForward(QStringLiteral("TDocList"));
        Catalogue().services.showDocList(oper, QVariant());
        TListWindow* w = TListWindow::bringForward(QStringLiteral("TDocList"));
        auto* list = w ? qobject_cast<TDocList*>(w->content()) : nullptr;
        QStringList rows;
        // With no window the list is empty, and the caller's contains() check reports the failure.
        if (!list)
            return rows;
        for (int r = 0; r < list->dataSet()->recordCount(); ++r)
            rows << QStringLiteral("%1:%2")
                        .arg(list->dataSet()->recordAt(r).asInteger(u"Type"))
                        .arg(list->dataSet()->recordAt(r).asString(u"Doc_Num"));
        return rows;
    }

    // The defaults are filled in first and the id is set after them; the other way round they
    // could overwrite it.
    TOperParamz operParams(int oper)
    {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = oper;
        return p;
    }

    int business = 0;
    // Handed to the windows as their owner. Being a fixture member, it is still alive when
    // TearDown deletes the editors.
    QWidget owner;
};

TEST_F(SettleDocs, ReceiptsCashOrderFromItsPrintButtonSavedListedAndPrinted)
{
    TDM dm;
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const Oper receipt = operOf(2, "AND opertypein");
    ASSERT_GT(receipt.id, 0);
    // When the prices exclude VAT, the order has to carry the sum with VAT added: 100 becomes 100
    // * 120 / 100 = 120.
    const DocMoney sum
        = receipt.vatIn ? receipt.sum : StoredSumm(receipt.sum * DocMoney::fromInt(120) / DocMoney::fromInt(100));
    // The VAT contained in a sum that includes it: 120 * 20 / 120 = 20, which leaves 100 for
    // woVAT. The rate is the organisation's default, 20.
    const DocMoney vat = StoredSumm(sum * DocMoney::fromInt(20) / DocMoney::fromInt(120));

    dm.config.PIN = true; // presets the basis and the attachment
    ShowOperFin(&owner, operParams(receipt.id));
    TOperFin* fin = shownWindow<TOperFin>();
    ASSERT_NE(fin, nullptr) << boxes.join(" / ").toStdString();
    // click() does nothing on a disabled button, so this is checked first; otherwise the failure
    // would show up later as a missing order.
    ASSERT_TRUE(fin->sbDocForm->isEnabled());
    fin->sbDocForm->click();
    QPointer<TPayIn> order = shownWindow<TPayIn>();
    ASSERT_NE(order, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(order->windowTitle(), QStringLiteral("Новый приходный кассовый ордер"));
    // A reference into the order window, valid as long as that window is open. It must not be read
    // after the OK that saves and closes it.
    const ClientDataSet& h = order->cdsDoc;
    EXPECT_EQ(DocMoney::fromVariant(h.value(u"Summ")), sum);
    EXPECT_EQ(DocMoney::fromVariant(h.value(u"VatVal")), vat);
    EXPECT_EQ(DocMoney::fromVariant(h.value(u"woVAT")), sum - vat);
    EXPECT_EQ(h.asString(u"Payer"), receipt.reprName);
    EXPECT_EQ(h.asString(u"OrgName"), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(h.asString(u"OKPO"), QStringLiteral("12345678"));
    EXPECT_EQ(h.asString(u"Buh"), QStringLiteral("Сидорова А. А."));
    EXPECT_EQ(h.asString(u"BasePM"), QStringLiteral("реализация товара (выручка)"));
    EXPECT_EQ(h.asString(u"ExtInfo"), QStringLiteral("чек № от"));
    EXPECT_EQ(order->cbVAT->currentText(), QStringLiteral("20"));
    EXPECT_EQ(order->cbCasser->currentText(), QStringLiteral("Кузнецова Е. В."));
    // Copied, because the number is needed for the documents list and the printed texts after this
    // window has gone.
    const QString num = h.asString(u"Doc_Num");
    EXPECT_FALSE(num.isEmpty());

    // Without a cashier OK stops there.
    order->cbCasser->setEditText(QString());
    boxes.clear();
    order->btnOk->click();
    settle();
    // The refused OK must leave the order open, since the same window is filled in and saved next.
    ASSERT_FALSE(order.isNull());
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Введены не все данные. Заполните все неоходимые поля"});
    order->cbCasser->setEditText(QStringLiteral("Кузнецова Е. В."));
    // Replaces the preset basis; this text is looked for again in the printed book.
    order->findChild<QLineEdit*>(QStringLiteral("edBasePM"))->setText(QStringLiteral("Оплата по счету № 5"));

    boxes.clear();
    order->btnOk->click();
    settle();
    EXPECT_TRUE(order.isNull()) << boxes.join(" / ").toStdString();
    // The columns are joined into one text to be compared at once. In SQL a null in any of them
    // makes the whole result null, so a column left unfilled shows as well.
    const std::string saved
        = sql("SELECT id_pay_in || '|' || summ || '|' || okpo || '|' || casser FROM doc_pay_in WHERE id_oper = "
            + QString::number(receipt.id));
    ASSERT_FALSE(saved.empty()) << boxes.join(" / ").toStdString();
    // stoi stops at the first bar, so "17|1200.00|..." gives 17. The check below compares what
    // follows that bar.
    const int docId = std::stoi(saved);
    EXPECT_EQ(saved.substr(saved.find('|') + 1),
        (sum.toString(2) + QStringLiteral("|12345678|Кузнецова Е. В.")).toStdString());
    EXPECT_TRUE(listed(receipt.id).contains(QStringLiteral("6:") + num));

    // Reopened read-only and printed: the order's and the receipt's texts.
    TDocParamz params;
    InitIDPair(params);
    params.id_Doc = docId;
    params.ReadOnly = true;
    // Kind 6 is the cash order, the same number that precedes the colon in the documents list
    // above.
    ShowDocEditor(&owner, 6, params);
    order = shownWindow<TPayIn>();
    ASSERT_NE(order, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(
        order->windowTitle(), QStringLiteral("Приходного кассового ордер №") + num + QStringLiteral(", только чтение"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payin.xlsx"));
    order->FillBook().save(path);
    const QStringList cells = cellTexts(path);
    // The pattern matches a literal caret at the start of a cell; none may be left in the printed
    // book.
    EXPECT_TRUE(cells.filter(QRegularExpression(QStringLiteral("^\\^"))).isEmpty()) << cells.join(u'|').toStdString();
    const QString money = DocMoneyText(decimalValue(vat.toDecimal(2)), order->cdsDoc.asString(u"DocCurName"),
        order->cdsDoc.asString(u"DocCurPartName"));
    // The basis and the VAT line are expected twice, on the order and on its receipt, while the
    // heading that refers to the order is expected once.
    EXPECT_EQ(cells.filter(QStringLiteral("Основание: Оплата по счету № 5")).size(), 2);
    EXPECT_EQ(cells.filter(QStringLiteral("в том числе НДС: ") + money).size(), 2) << cells.join(u'|').toStdString();
    EXPECT_EQ(
        cells.filter(QStringLiteral("К приходному кассовому ордеру\n№") + num + QStringLiteral(" от ")).size(), 1);
    EXPECT_TRUE(cells.contains(QStringLiteral("12345678")));
}

TEST_F(SettleDocs, OffsetActFromItsPrintButtonRefusedUntilFilledThenSavedListedAndPrinted)
{
    TDM dm;
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const Oper offset = operOf(4, "");
    ASSERT_GT(offset.id, 0);

    ShowOperOffset(&owner, operParams(offset.id));
    TOperOffset* editor = shownWindow<TOperOffset>();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    ASSERT_TRUE(editor->sbDocForm->isEnabled());
    editor->sbDocForm->click();
    QPointer<TActCL> act = shownWindow<TActCL>();
    ASSERT_NE(act, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(act->windowTitle(), QStringLiteral("Новый акт взимозачета"));
    // The stored sum is compared as it is: unlike the cash order, the act is not raised by the VAT
    // rate.
    EXPECT_EQ(DocMoney::fromVariant(act->cdsDoc.value(u"Summ")), offset.sum);
    EXPECT_EQ(act->cdsDoc.asString(u"OrgName2"), offset.reprName);
    EXPECT_EQ(act->cdsDoc.asString(u"OrgName1"), QStringLiteral("ООО Ромашка"));
    const QString num = act->cdsDoc.asString(u"Doc_Num");

    // Each empty required field in turn stops OK and takes the focus.
    const auto edit = [&](const char* name) { return act->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    // Presses OK and expects a refusal: the act stays open, one message appears and the focus
    // lands in the named field. These are EXPECT checks, so a failed one does not end the test.
    const auto stopsAt = [&](const char* name) {
        boxes.clear();
        act->btnOk->click();
        settle();
        EXPECT_FALSE(act.isNull());
        EXPECT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
        EXPECT_EQ(act->focusWidget(), edit(name)) << name;
    };
    // Nothing has been typed yet, so the first required field stops OK. The lines below then fill
    // all but edName2, which has to be the next one to stop it.
    stopsAt("edSumm1");
    edit("edSumm1")->setText(QStringLiteral("1500"));
    edit("edDoc1")->setText(QStringLiteral("Договор поставки № 12"));
    edit("edPost1")->setText(QStringLiteral("Директор"));
    edit("edName1")->setText(QStringLiteral("Иванов И. И."));
    // Typed with a decimal comma. It is expected back as 700.25 from the database and as 700 and
    // 25, each before its currency unit, in the printed act.
    edit("edSumm2")->setText(QStringLiteral("700,25"));
    edit("edDoc2")->setText(QStringLiteral("Договор услуг № 5"));
    edit("edPost2")->setText(QStringLiteral("Директор"));
    stopsAt("edName2");
    edit("edName2")->setText(QStringLiteral("Смирнов С. С."));

    boxes.clear();
    act->btnOk->click();
    settle();
    EXPECT_TRUE(act.isNull()) << boxes.join(" / ").toStdString();
    const std::string saved = sql("SELECT id_actcl || '|' || summ1 || '|' || summ2 || '|' || name2 FROM doc_actcl "
                                  "WHERE id_oper = "
        + QString::number(offset.id));
    ASSERT_FALSE(saved.empty()) << boxes.join(" / ").toStdString();
    // The id before the first bar varies between runs and is cut off; 1500 typed without decimals
    // comes back as 1500.00.
    EXPECT_EQ(saved.substr(saved.find('|') + 1), "1500.00|700.25|Смирнов С. С.");
    EXPECT_TRUE(listed(offset.id).contains(QStringLiteral("2:") + num));

    TDocParamz params;
    InitIDPair(params);
    params.id_Doc = std::stoi(saved);
    params.ReadOnly = true;
    ShowDocEditor(&owner, 2, params);
    act = shownWindow<TActCL>();
    ASSERT_NE(act, nullptr) << boxes.join(" / ").toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("offset.xlsx"));
    act->FillBook().save(path);
    const QStringList cells = cellTexts(path);
    const QString cur = act->cdsDoc.asString(u"DocCurName");
    const QString part = act->cdsDoc.asString(u"DocCurPartName");
    EXPECT_TRUE(cells.filter(QRegularExpression(QStringLiteral("^\\^"))).isEmpty()) << cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("Акт взаимозачета №") + num));
    // Besides the heading, the number has to stand in a cell of its own.
    EXPECT_TRUE(cells.contains(num));
    // The two sentences mirror each other: the first has the organisation owing summ1 to the
    // counterparty, the second the counterparty owing summ2 to the organisation. Exchanged names
    // or sums would fail here.
    EXPECT_TRUE(cells.contains(QStringLiteral("Задолженность ООО Ромашка перед ") + offset.reprName
        + QStringLiteral(" составляет 1500 ") + cur + QStringLiteral(". 00 ") + part
        + QStringLiteral(" по следующим договорам:")))
        << cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("Задолженность ") + offset.reprName
        + QStringLiteral(" перед ООО Ромашка составляет 700 ") + cur + QStringLiteral(". 25 ") + part
        + QStringLiteral(" по следующим договорам:")));
}

// A sale's power of attorney from lines the caller gives (a reservation's,
// one of them without quantity): every line with its whole quantity, the
// organisation also as the consumer until the user types another one.
TEST_F(SettleDocs, PowerOfAttorneyKeepsWholeQuantitiesAndATypedConsumer)
{
    TDM dm;
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const Oper sale = operOf(1, "AND NOT opertypein");
    ASSERT_GT(sale.id, 0);
    ClientDataSet lines;
    lines.createDataSet({*FieldDef::fromNotation(u"WareName S255"), *FieldDef::fromNotation(u"AmountOper F"),
        *FieldDef::fromNotation(u"AmountOperBaseMS_1 F"), *FieldDef::fromNotation(u"MeasureName S10"),
        *FieldDef::fromNotation(u"SummSys F"), *FieldDef::fromNotation(u"PriceOper F")});
    // The two amounts of the first line differ on purpose: the document has to show 5, the
    // AmountOper, and not 2. The second line has no quantity and must still be kept.
    for (const auto& [name, amount, shipped] :
        {std::tuple{"Кабель медный", 5.0, 2.0}, std::tuple{"Коробка", 0.0, 0.0}}) {
        lines.append();
        lines.setValue(u"WareName", QString::fromUtf8(name));
        lines.setValue(u"AmountOper", amount);
        lines.setValue(u"AmountOperBaseMS_1", shipped);
        lines.setValue(u"MeasureName", QStringLiteral("шт (796)"));
        lines.setValue(u"SummSys", 100.0);
        lines.post();
    }
    TDocParamz params;
    InitIDPair(params);
    params.id_Oper = sale.id;
    ShowDocWarrant(&owner, params, nullptr, &lines);
    QPointer<TWarrant> w = shownWindow<TWarrant>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Новая доверенность"));
    const auto edit = [&](const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    EXPECT_EQ(edit("edOrgName2")->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(edit("edAddress2")->text(), QStringLiteral("г. Ольмарск"));
    EXPECT_EQ(edit("edINN2")->text(), QStringLiteral("0274062111"));
    EXPECT_EQ(edit("edOKPO")->text(), QStringLiteral("12345678"));
    EXPECT_EQ(edit("edcustomer")->text(), sale.reprName);
    EXPECT_TRUE(edit("edBank")->text().isEmpty()); // the organisation has no bank
    ASSERT_EQ(w->cdsDocWare.recordCount(), 2);
    EXPECT_DOUBLE_EQ(w->cdsDocWare.recordAt(0).asFloat(u"Amount"), 5.0);
    EXPECT_DOUBLE_EQ(w->cdsDocWare.recordAt(1).asFloat(u"Amount"), 0.0);
    // The measure was given as "шт (796)"; the document keeps the name without the bracketed code.
    EXPECT_EQ(w->cdsDocWare.recordAt(0).asString(u"MesName"), QStringLiteral("шт"));
    // The lines came with a SummSys of 100, yet the power of attorney carries no sum for them.
    EXPECT_TRUE(isNullish(w->cdsDocWare.recordAt(0).value(u"SummWare")));

    // Another organisation: the untouched consumer follows; a typed one stays.
    TDM::DefOrg other;
    // The organisation's id stays the same and just its texts change, so the document still refers
    // to an organisation the database has.
    other.id_Doc_Org = w->cdsDoc.value(u"id_Doc_Org");
    other.OrgName = QStringLiteral("ООО Василек");
    other.Address = QStringLiteral("г. Тула");
    other.INN = QStringLiteral("7100123456");
    w->takeOrg(other);
    EXPECT_EQ(edit("edOrgName2")->text(), QStringLiteral("ООО Василек"));
    EXPECT_EQ(edit("edINN2")->text(), QStringLiteral("7100123456"));
    // Setting the text by code stands for typing here: from now on the consumer's name no longer
    // follows the organisation, as the second takeOrg shows.
    edit("edOrgName2")->setText(QStringLiteral("ООО Лютик"));
    other.OrgName = QStringLiteral("ООО Ромашка");
    w->takeOrg(other);
    EXPECT_EQ(edit("edOrgName")->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(edit("edOrgName2")->text(), QStringLiteral("ООО Лютик"));

    // All filled but the passport's issuer: OK stops there.
    for (const auto& [name, text] :
        {std::pair{"edFIO", "Петров Петр Петрович"}, std::pair{"edPost", "экспедитор"}, std::pair{"edPspSer", "4510"},
            std::pair{"edPspNum", "123456"}, std::pair{"edBank", "ПАО Банк"}, std::pair{"edBIK", "044525225"},
            std::pair{"edAcc", "40702810000000000001"}, std::pair{"edCorAcc", "30101810400000000225"},
            std::pair{"edChif", "Иванов И. И."}, std::pair{"edBuh", "Сидорова А. А."}})
        edit(name)->setText(QString::fromUtf8(text));
    // The date fields are QDateEdit widgets, so they cannot go through the line-edit loop above.
    for (const char* name : {"deDateTo", "dePspDate"})
        w->findChild<QDateEdit*>(QString::fromLatin1(name))->setDate(QDate(2026, 6, 1));
    boxes.clear();
    w->btnOk->click();
    settle();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Введены не все данные. Заполните все неоходимые поля"});
    // The passport's issuer was left out of the list above, so it is the field that has to take
    // the focus.
    EXPECT_EQ(w->focusWidget(), edit("edPspOwner"));
    edit("edPspOwner")->setText(QStringLiteral("ОВД Тверского района"));
    boxes.clear();
    w->btnOk->click();
    settle();
    EXPECT_TRUE(w.isNull()) << boxes.join(" / ").toStdString();
    // The typed consumer is saved together with the INN that came from takeOrg. The amounts are
    // joined in the order of their ids, so 5 and then 0 give "5,0", and a dropped or cut line
    // would change that text.
    EXPECT_EQ(
        sql("SELECT h.orgname2 || '|' || h.inn2 || '|' || h.bik || '|' || h.post || '|' || h.pspowner || '|' || "
            "string_agg(w.amount::text, ',' ORDER BY w.id_warrantware) FROM doc_warrant h JOIN doc_warrant_ware w "
            "USING (id_warrant) WHERE h.id_oper = "
            + QString::number(sale.id) + " GROUP BY h.id_warrant"),
        "ООО Лютик|7100123456|044525225|экспедитор|ОВД Тверского района|5,0");
}

// A sale's acceptance act: the lines' sums as the operation has them, the
// representatives typed, saved with its lines and its rate.
TEST_F(SettleDocs, AcceptanceActOfASaleSavedWithItsLines)
{
    TDM dm;
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const Oper sale = operOf(1, "AND NOT opertypein");
    ASSERT_GT(sale.id, 0);
    // The act is opened through the document's name and not from an editor's button, with null for
    // the last two arguments.
    ShowOperDocument(&owner, QStringLiteral("ShowDocFinalAct"), sale.id, false, nullptr, nullptr);
    QPointer<TFinalAct> act = shownWindow<TFinalAct>();
    ASSERT_NE(act, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(act->windowTitle(), QStringLiteral("Новый акт приемки"));
    EXPECT_EQ(act->cbVAT->currentText(), QStringLiteral("20"));
    EXPECT_EQ(act->cdsDoc.asString(u"customer"), sale.reprName);
    // The operation's own line count, kept as text because it is compared twice: with the lines of
    // the new act and, at the end, with those saved.
    const std::string lines = sql("SELECT count(*) FROM oper_ware WHERE id_oper = " + QString::number(sale.id));
    EXPECT_EQ(std::to_string(act->cdsDocWare.recordCount()), lines);
    act->findChild<QLineEdit*>(QStringLiteral("edperformer"))->setText(QStringLiteral("Иванов И. И."));
    act->findChild<QLineEdit*>(QStringLiteral("edCusPerson"))->setText(QStringLiteral("Смирнов С. С."));
    boxes.clear();
    act->btnOk->click();
    settle();
    EXPECT_TRUE(act.isNull()) << boxes.join(" / ").toStdString();
    // The inner join gives no row for an act saved without lines, so that case fails as well. The
    // rate 20 comes back as 20.00, and the address is the one open() gave the organisation.
    EXPECT_EQ(sql("SELECT h.performer || '|' || h.cusperson || '|' || h.vat || '|' || h.address || '|' || count(w.*) "
                  "FROM doc_finalact h JOIN doc_finalact_ware w USING (id_finalact) WHERE h.id_oper = "
                  + QString::number(sale.id) + " GROUP BY h.id_finalact"),
        "Иванов И. И.|Смирнов С. С.|20.00|г. Ольмарск|" + lines);
}

} // namespace
