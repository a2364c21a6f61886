// The document editors on the real servers over the demo data: a sale's
// transfer document made from its operation (lines, buyer, seller and rate
// from the server, sums checked against the operation's lines), saved with
// its lines in one go, reopened read-only and printed, the workbook read back
// by openpyxl; a refused save keeps the window open, and a close after it
// saves nothing.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "DocMoney.h"
#include "Documents.h"
#include "ExecModal.h"
#include "InputDialogs.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SheetReadBack.h"
#include "UserError.h"
#include "WindowMessages.h"
#include "uAF.h"
#include "uDAcc.h"
#include "uFrmInputBoxDigit_Def.h"
#include "uUPD.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// The window the editors report their saves to.
class Receiver : public QWidget {
public:
    // Operation ids in order of arrival, repeats included, so a test can tell one save from two
    // and see that a refused or read-only one sent nothing.
    QList<qint64> changed;

protected:
    bool event(QEvent* e) override
    {
        if (isWindowMessage(e, WM_OPERCHANGED))
            changed << static_cast<WindowMessageEvent*>(e)->wParam;
        return QWidget::event(e);
    }
};

// Finds the editor by its type among the top-level windows, since the tests get no pointer from
// the call that opens it. Hidden windows are passed over, so an editor that is closed but not yet
// deleted is not returned; null means that none is showing.
template <class Editor = TUPD> Editor* openUpd()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<Editor*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletions need this explicit call because the test body runs outside an event loop.
    // Without it a closed editor could live on, and the checks that its QPointer has become null
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shared ground for the editor tests: open() brings up the client and logs in, saleWithSeller()
// prepares the data and the expected sums, and closeEditors() must run before the test's data
// module is destroyed.
class DocEditors : public ClientServerTest {
protected:
    // Returns false at the first stage that fails, so callers wrap it in an assertion. It must
    // come before saleWithSeller(), which needs the connection and the business id set here.
    bool open(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupDocuments(Catalogue());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A fatal failure inside login() returns only from login() itself, so it has to be asked
        // for here.
        if (HasFatalFailure())
            return false;
        business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        // The template folder is found from this source file's own path, two levels above its
        // directory, so the working directory of the run doesn't matter.
        qputenv("QRT_DOCS_TEMPL",
            QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs_templ")).toUtf8());
        return true;
    }

    // Frees the editors, which go before the data module they read through.
    static void closeEditors()
    {
        // The windows are collected first and held by QPointer: if deleting one editor also
        // destroys another, that entry becomes null and deleting it does nothing.
        QList<QPointer<QWidget>> editors;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TDocEditor*>(w))
                editors << w;
        qDeleteAll(editors);
    }

    void TearDown() override
    {
        qunsetenv("QRT_DOCS_TEMPL");
        ClientServerTest::TearDown();
    }

    std::string sql(const QString& text) { return scalar(text.toUtf8().constData()); }

    // A sale with two lines or more, the business's default seller with a
    // default rate of 20, and the sums a new document's lines take
    // (recomputed here from the operation's lines and VAT flag).
    struct SaleLines {
        // Stays 0 when no suitable sale was found; the tests assert that it is positive before
        // going on.
        int oper = 0;
        // The operation's own line sums as text, in the order of id_operware; their number is also
        // the number of lines a saved document must have.
        QStringList sums;
        // The same sums with VAT, rounded to 2 places and in the same order, ready to compare with
        // lineSums().
        QStringList expected;
        // Shared, so the open dataset lives on when this struct is returned or copied.
        std::shared_ptr<ClientDataSet> props;
    };
    // Picks a sale, gives its business a seller with two VAT rates, then reads the operation's
    // properties and lines to work out the expected sums. The seller has to exist before an editor
    // is opened, because a new document takes its seller and rate from the server.
    SaleLines saleWithSeller()
    {
        SaleLines sale;
        const QString bsn = QString::number(business);
        // The sale must have a buyer and at least two lines with a quantity above zero. Ordering
        // by id makes the choice the same on each run over the same data.
        const std::string found = sql("SELECT o.id_oper FROM oper o WHERE o.id_business = " + bsn
            + " AND o.id_repr IS NOT NULL AND (SELECT count(*) FROM oper_ware w WHERE w.id_oper = o.id_oper "
              "AND w.amountoper > 0) >= 2 ORDER BY o.id_oper LIMIT 1");
        EXPECT_FALSE(found.empty());
        // A fatal assertion can't be used in a function that returns a value, so the expectation
        // is followed by an explicit return.
        if (found.empty())
            return sale;
        // The INN and KPP both begin with a zero, which would be lost if either were handled as a
        // number on its way to the edits.
        const QVariant orgId = CallServer(QStringLiteral("Doc_OrgEdit"),
            {-1, QStringLiteral("г. Ольмарск"), QStringLiteral("Бухгалтер"), QStringLiteral("Директор"), true, false,
                business, QStringLiteral("0274062111"), QStringLiteral("010501001"), QVariant(), QVariant(),
                QStringLiteral("ООО Ромашка"), QVariant()});
        EXPECT_GT(orgId.toInt(), 0) << boxes.join(" / ").toStdString();
        const std::string org = std::to_string(orgId.toInt());
        // The rate of 10 is there as a decoy: an editor that shows 20 has followed the default
        // flag and not simply taken the first row.
        PQclear(exec(("INSERT INTO doc_orgdet (id_doc_org, val, dt, defdet) VALUES (" + org + ", '10', 1, false), ("
            + org + ", '20', 1, true)")
                         .c_str()));
        sale.oper = std::stoi(found);
        sale.props = std::make_shared<ClientDataSet>();
        sale.props->setSource(ServerProviders());
        sale.props->setProviderName(QStringLiteral("dsOperProp_v2"));
        sale.props->setParam(u"@id_Oper", sale.oper);
        sale.props->open();
        const bool vatIn = sale.props->asBoolean(u"VatIn");
        // The explicit order matters, as these sums are later compared with the editor's lines
        // position by position.
        sale.sums = QString::fromStdString(sql("SELECT string_agg(w.summsys::text, ';' ORDER BY w.id_operware) "
                                               "FROM oper_ware w WHERE w.amountoper > 0 AND w.id_oper = "
                                               + QString::number(sale.oper)))
                        .split(u';');
        for (const QString& s : std::as_const(sale.sums)) {
            DocMoney m = *DocMoney::fromVariant(s);
            // Sums that already include VAT are only rounded. Otherwise 20% is added: a line of
            // 37.5 becomes 37.5 × 120 / 100 = 45.
            if (!vatIn)
                m = m * DocMoney::fromInt(120) / DocMoney::fromInt(100);
            sale.expected << PlainDecimalText(m.rounded(2).toDecimal(2));
        }
        return sale;
    }

    // Reads the sums record by record, without moving the dataset's current record, and formats
    // them the way SaleLines::expected is formatted, so the two lists compare as text.
    static QStringList lineSums(const ClientDataSet& lines)
    {
        QStringList shown;
        for (int r = 0; r < lines.recordCount(); ++r)
            shown << PlainDecimalText(lines.recordAt(r).value(u"SummWare").value<Decimal>());
        return shown;
    }

    // Returns the text of each cell that still starts with "^", so a failed check can name the
    // markers that were not filled. A "^" further inside a cell is not noticed.
    static QStringList markersLeft(const QJsonObject& cells)
    {
        QStringList left;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value().toString().startsWith(u'^'))
                left << it.value().toString();
        return left;
    }

    // Id of the demo business, set by open() and used to choose the sale and to own the new
    // seller.
    int business = 0;
};

// Takes one document through its whole life. The stages depend on each other: the saved id is what
// gets reopened, and the number read there is looked for in the printed book.
TEST_F(DocEditors, TransferDocumentOfASaleSavedReopenedAndPrinted)
{
    TDM dm;
    // Declared after the data module, so it runs before the module is destroyed, also when an
    // assertion leaves the test early.
    const auto editors = qScopeGuard([] { closeEditors(); });
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const SaleLines sale = saleWithSeller();
    ASSERT_GT(sale.oper, 0);
    const int oper = sale.oper;
    const QStringList& sums = sale.sums;
    const QStringList& expected = sale.expected;
    ClientDataSet& operProps = *sale.props;

    // Every line's goods codes, read for all lines at once.
    PQclear(exec(("UPDATE goods SET gtd = 'ГТД-' || id_goods, docnomcode = 'К-' || id_goods, country = '643' "
                  "WHERE id_goods IN (SELECT id_goods FROM oper_ware WHERE id_oper = "
        + std::to_string(oper) + ")")
                     .c_str()));
    // Builds the expected text in the same order as the lines; goods 7 would give "К-7/ГТД-7".
    const QStringList codes
        = QString::fromStdString(sql("SELECT string_agg('К-' || w.id_goods || '/ГТД-' || w.id_goods, "
                                     "';' ORDER BY w.id_operware) FROM oper_ware w WHERE "
                                     "w.amountoper > 0 AND w.id_oper = "
                                     + QString::number(oper)))
              .split(u';');

    Receiver receiver;
    ShowOperDocument(&receiver, QStringLiteral("ShowDocUPD"), oper, false, nullptr, nullptr);
    QPointer<TUPD> editor = openUpd();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Новый универсальный передаточный документ"));
    EXPECT_TRUE(editor->btnOk->isEnabled());
    EXPECT_EQ(editor->cdsDoc.asString(u"OrgName"), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(editor->cdsDoc.asString(u"Sender_Name"), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(editor->cdsDoc.asString(u"Bayer_Name"), operProps.asString(u"ReprName"));
    EXPECT_EQ(editor->cbVAT->currentText(), QStringLiteral("20"));
    // The number is already filled in while the document is still unsaved.
    EXPECT_FALSE(editor->cdsDoc.asString(u"Doc_Num").isEmpty());
    // The seller's INN keeps its leading zero in the edit.
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("edINN"))->text(), QStringLiteral("0274062111"));
    EXPECT_EQ(lineSums(editor->cdsDocWare), expected);
    QStringList shownCodes;
    for (int r = 0; r < editor->cdsDocWare.recordCount(); ++r) {
        const RecordRef line = editor->cdsDocWare.recordAt(r);
        shownCodes << line.asString(u"WareCode") + u'/' + line.asString(u"GTD");
    }
    EXPECT_EQ(shownCodes, codes);
    const RecordRef first = editor->cdsDocWare.recordAt(0);
    EXPECT_EQ(first.asInteger(u"Numb"), 1);
    EXPECT_EQ(first.asString(u"VatStr"), QStringLiteral("20%"));

    // The footer: the lines' total, its VAT at 20% and the rest.
    DataGrid* grid = editor->DBGridEh1;
    // Gives the column's position by field name, or -1 if the grid has no such column.
    const auto columnOf = [grid](const char* field) {
        const QList<GridColumn>& columns = grid->model()->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].field == QLatin1String(field))
                return i;
        return -1;
    };
    DocMoney total;
    for (const QString& e : expected)
        total = total + *DocMoney::fromVariant(e);
    // The total includes VAT, so the tax is 20/120 of it: 120 holds 20 of VAT and leaves 100.
    const DocMoney vat = (total * DocMoney::fromInt(20) / DocMoney::fromInt(120)).rounded(2);
    const auto footer = [&](const char* field) {
        return PlainDecimalText(grid->model()->footerValue(columnOf(field), 0).value<Decimal>());
    };
    EXPECT_EQ(footer("SummWare"), PlainDecimalText(total.rounded(2).toDecimal(2)));
    EXPECT_EQ(footer("VatVal"), PlainDecimalText(vat.toDecimal(2)));
    // The net footer is the rounded total less the rounded VAT, so the three footers add up to the
    // cent.
    EXPECT_EQ(footer("woVAT"), PlainDecimalText((total.rounded(2) - vat).toDecimal(2)));

    // "Рассчитать...": only on a numeric column the user may edit; the number
    // asked for goes into the line, captioned with the column and the goods.
    QTableView* view = grid->view();
    // VatVal is numeric but not open to editing, and WareName is text, so each fails the rule in
    // its own way; SummWare meets both conditions.
    view->setCurrentIndex(grid->model()->index(0, columnOf("VatVal")));
    EXPECT_FALSE(editor->aCalcAmount->isEnabled());
    view->setCurrentIndex(grid->model()->index(0, columnOf("WareName")));
    EXPECT_FALSE(editor->aCalcAmount->isEnabled());
    view->setCurrentIndex(grid->model()->index(0, columnOf("SummWare")));
    // A disabled action ignores trigger(), and the dialog hook below would then never run.
    ASSERT_TRUE(editor->aCalcAmount->isEnabled());
    QString asked;
    // Stands in for the modal dialog, which would otherwise wait for a user: it notes the caption,
    // types a number with a decimal comma and accepts.
    ExecHook<TFrmInputBoxDigit>::hook = [&asked](TFrmInputBoxDigit& dlg) {
        asked = dlg.windowTitle();
        dlg.RxCalcEdit1->setText(QStringLiteral("1234,5"));
        return int(QDialog::Accepted);
    };
    // The hook is static and captures a local by reference, so it must be cleared however the test
    // ends.
    const auto unhook = qScopeGuard([] { ExecHook<TFrmInputBoxDigit>::hook = nullptr; });
    editor->aCalcAmount->trigger();
    EXPECT_EQ(asked,
        QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав с налогом - всего \"")
            + editor->cdsDocWare.recordAt(0).asString(u"WareName") + u'"');
    EXPECT_EQ(
        PlainDecimalText(editor->cdsDocWare.recordAt(0).value(u"SummWare").value<Decimal>()), QStringLiteral("1234.5"));
    // The VAT follows the new sum: 1234.5 × 20 / 120 = 205.75.
    EXPECT_EQ(
        PlainDecimalText(editor->cdsDocWare.recordAt(0).value(u"VatVal").value<Decimal>()), QStringLiteral("205.75"));
    // Enter in the grid moves to the next column, from the last to the first.
    const int last = grid->model()->columnCount() - 1;
    view->setCurrentIndex(grid->model()->index(0, last));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(view->currentIndex().column(), 0);
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(view->currentIndex().column(), 1);
    editor->cdsDocWare.edit();
    // Puts the first line's original sum back and leaves the record in edit state for the next
    // check.
    editor->cdsDocWare.setValue(u"SummWare", decimalValue(*Decimal::fromString(expected.first())));
    // With an edit pending, Enter posts it and stays in column 1 instead of moving on.
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(editor->cdsDocWare.state(), DataSetState::Browse);
    EXPECT_EQ(view->currentIndex().column(), 1);

    // OK saves header and lines and tells the caller of the operation.
    editor->btnOk->click();
    settle();
    // A successful save closes and deletes the window, which turns the QPointer null.
    EXPECT_TRUE(editor.isNull()) << boxes.join(" / ").toStdString();
    const std::string saved = sql("SELECT id_upd FROM doc_upd WHERE id_oper = " + QString::number(oper));
    ASSERT_FALSE(saved.empty()) << boxes.join(" / ").toStdString();
    const int docId = std::stoi(saved);
    EXPECT_EQ(
        sql("SELECT count(*) FROM doc_upd_ware WHERE id_upd = " + QString::number(docId)), std::to_string(sums.size()));
    // Exactly one message, carrying the id of the operation and not of the document.
    EXPECT_EQ(receiver.changed, QList<qint64>{oper});

    // Reopened read-only from the list: the number in the caption; OK saves nothing.
    TDocParamz params;
    InitIDPair(params);
    params.id_Doc = docId;
    params.ReadOnly = true;
    ShowDocEditor(&receiver, 10, params);
    editor = openUpd();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    // Kept in a variable because the printed title is checked against it further down.
    const QString num = editor->cdsDoc.asString(u"Doc_Num");
    EXPECT_EQ(editor->windowTitle(),
        QStringLiteral("Универсальный передаточный документ №") + num + QStringLiteral(", только чтение"));
    EXPECT_EQ(editor->cdsDocWare.recordCount(), sums.size());

    // Printed: openpyxl reads the filled book; no marker is left.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upd.xlsx"));
    editor->FillBook().save(path);
    const QJsonObject cells = SheetReadBack(path);
    EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();
    bool titled = false;
    // Looks through all cells, so the check doesn't depend on where the template places the title.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        titled |= it.value().toString().startsWith(QStringLiteral("Счет-фактура №") + num + QStringLiteral(" от "));
    EXPECT_TRUE(titled);
    editor->btnOk->click();
    settle();
    EXPECT_TRUE(editor.isNull());
    // Still only the message from the first save, so OK in a read-only editor reported nothing.
    EXPECT_EQ(receiver.changed.size(), 1);

    // A refused save keeps the window and the input; closing it then saves nothing.
    params.ReadOnly = false;
    ShowDocEditor(&receiver, 10, params);
    editor = openUpd();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit*>(QStringLiteral("edDoc_Num"))->setText(QStringLiteral("Н-77"));
    // Removes the document underneath the open editor, so the server has nothing to update and
    // refuses the save.
    PQclear(exec(("DELETE FROM doc_upd WHERE id_upd = " + std::to_string(docId)).c_str()));
    // Drops earlier messages so that the counts below cover this save alone.
    boxes.clear();
    editor->btnOk->click();
    settle();
    ASSERT_FALSE(editor.isNull()) << boxes.join(" / ").toStdString();
    // Two boxes are expected: the question whether to save the changes, then the server's refusal.
    EXPECT_TRUE(boxes.filter(QStringLiteral("Подтвердите изменения")).size() == 1) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("Документ не найден")).size() == 1) << boxes.join(" / ").toStdString();
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("edDoc_Num"))->text(), QStringLiteral("Н-77"));
    // The editor still refers to the same document after the refusal.
    EXPECT_EQ(editor->params().id_Doc, docId);
    boxes.clear();
    editor->close();
    settle();
    EXPECT_TRUE(editor.isNull());
    // Closing brings up no second question, although the typed number was never saved.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(receiver.changed.size(), 1);
}

TEST_F(DocEditors, VatInvoiceOfASaleWithAQuantityChangedSavedAndPrinted)
{
    TDM dm;
    const auto editors = qScopeGuard([] { closeEditors(); });
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const SaleLines sale = saleWithSeller();
    ASSERT_GT(sale.oper, 0);
    Receiver receiver;
    ShowOperDocument(&receiver, QStringLiteral("ShowDocAF"), sale.oper, false, nullptr, nullptr);
    QPointer<TAF> editor = openUpd<TAF>();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Новый счет-фактура"));
    EXPECT_EQ(editor->cdsDoc.asString(u"RC_Name"), sale.props->asString(u"ReprName"));
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("edKPP"))->text(), QStringLiteral("010501001"));
    EXPECT_EQ(lineSums(editor->cdsDocWare), sale.expected);

    // A quantity typed over the first line scales its sum; the price stays.
    // Typed into the grid with "." where the locale's separator is ",".
    ClientDataSet& lines = editor->cdsDocWare;
    // Makes the first line current, then keeps its values from before the edit as the baseline for
    // the checks below.
    lines.first();
    const DocMoney summ = *DocMoney::fromVariant(lines.value(u"SummWare"));
    const DocMoney price = *DocMoney::fromVariant(lines.value(u"Price"));
    const DocMoney amount = *DocMoney::fromVariant(lines.value(u"Amount"));
    {
        // The Russian locale applies only inside this block; the guard restores the former default
        // even if the assertion in it fails.
        const QLocale keep;
        QLocale::setDefault(QLocale(QLocale::Russian));
        const auto restore = qScopeGuard([keep] { QLocale::setDefault(keep); });
        QTableView* view = editor->DBGridEh1->view();
        view->setCurrentIndex(
            editor->DBGridEh1->model()->index(0, editor->DBGridEh1->model()->columnOfField(QStringLiteral("Amount"))));
        view->edit(view->currentIndex());
        // The in-place editor is a child of the view's viewport and exists only once edit() has
        // opened it.
        auto* number = view->viewport()->findChild<QAbstractSpinBox*>();
        ASSERT_NE(number, nullptr);
        number->selectAll();
        // QString::number writes a point whatever the locale, so a quantity of 3 is typed as
        // "6.0". One decimal is kept, so the doubled quantity must fit in that.
        for (const QChar c : QString::number(amount.toDouble() * 2, 'f', 1)) {
            // The key code carries no meaning here; the spin box takes the character from the
            // event's text.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(number, &key);
        }
        QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(number, &commit);
        // Handles whatever the commit left in the event queue, so the typed value reaches the
        // dataset before it is read.
        QCoreApplication::processEvents();
    }
    // Ends an edit still pending on the line, so the checks below see its final values.
    lines.checkBrowseMode();
    EXPECT_DOUBLE_EQ(lines.asFloat(u"Amount"), amount.toDouble() * 2);
    EXPECT_EQ(PlainDecimalText(lines.value(u"SummWare").value<Decimal>()),
        PlainDecimalText((summ * DocMoney::fromInt(2)).rounded(2).toDecimal(2)));
    // Compared at 2 places, so a difference in the further digits of the price doesn't count.
    EXPECT_EQ(DocMoney::fromVariant(lines.value(u"Price"))->rounded(2), price.rounded(2));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("af.xlsx"));
    // The book is filled from what the editor holds, as the document hasn't been saved yet.
    editor->FillBook().save(path);
    const QJsonObject cells = SheetReadBack(path);
    EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();

    editor->btnOk->click();
    settle();
    EXPECT_TRUE(editor.isNull()) << boxes.join(" / ").toStdString();
    // Counts lines through their header, so this proves both that the header is tied to the
    // operation and that all its lines were stored.
    EXPECT_EQ(sql("SELECT count(*) FROM doc_af_ware w JOIN doc_af h USING (id_af) WHERE h.id_oper = "
                  + QString::number(sale.oper)),
        std::to_string(sale.sums.size()));
    EXPECT_EQ(receiver.changed, QList<qint64>{sale.oper});
}

TEST_F(DocEditors, InvoiceForPaymentRefusedWithoutBankThenSavedAndPrintedInWords)
{
    TDM dm;
    const auto editors = qScopeGuard([] { closeEditors(); });
    ASSERT_TRUE(open(dm)) << boxes.join(" / ").toStdString();
    const SaleLines sale = saleWithSeller();
    ASSERT_GT(sale.oper, 0);
    Receiver receiver;
    ShowOperDocument(&receiver, QStringLiteral("ShowDocDAcc"), sale.oper, false, nullptr, nullptr);
    QPointer<TDAcc> editor = openUpd<TDAcc>();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Новый счет"));
    EXPECT_EQ(editor->cdsDoc.asString(u"Payer"), sale.props->asString(u"ReprName"));
    EXPECT_EQ(lineSums(editor->cdsDocWare), sale.expected);
    // Prices include VAT: the price is the sum over the quantity; the measure keeps its name part.
    const RecordRef first = editor->cdsDocWare.recordAt(0);
    // For example, a line of 45 with a quantity of 3 must show a price of 15.
    const DocMoney price
        = *DocMoney::fromVariant(first.value(u"SummWare")) / *DocMoney::fromVariant(first.value(u"Amount"));
    EXPECT_EQ(DocMoney::fromVariant(first.value(u"Price"))->rounded(2), price.rounded(2));
    // A measure such as "кг (166)" must arrive as "кг", without the bracketed code.
    EXPECT_FALSE(first.asString(u"MesName").contains(u'('));

    // The measure keeps at most the 10 characters the server stores; a longer one is refused, not cut.
    ClientDataSet& lines = editor->cdsDocWare;
    lines.first();
    lines.edit();
    lines.setValue(u"MesName", QStringLiteral("килограммов"));
    try {
        lines.post();
        // Reached only if post() didn't throw, which would mean the long measure was accepted.
        ADD_FAILURE() << "a measure of 11 characters was posted";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Ед. изм: не длиннее 10 знаков"));
    }
    // Drops the rejected edit, so the line returns to its own measure and can be saved later.
    lines.cancel();

    // The seller has no bank: OK stops at the first empty required field.
    boxes.clear();
    editor->btnOk->click();
    settle();
    ASSERT_FALSE(editor.isNull());
    // Comparing the whole list also proves that one box appeared, not one for each empty field.
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Введены не все данные. Заполните все неоходимые поля"});
    editor->findChild<QLineEdit*>(QStringLiteral("edBank"))->setText(QStringLiteral("Банк Ольмарска"));
    // Starts with a zero, and the query at the end of the test checks that the zero survives the
    // save.
    editor->findChild<QLineEdit*>(QStringLiteral("edBIK"))->setText(QStringLiteral("044525225"));
    editor->findChild<QLineEdit*>(QStringLiteral("edAcc1"))->setText(QStringLiteral("40702810000000000001"));
    editor->findChild<QLineEdit*>(QStringLiteral("edAcc2"))->setText(QStringLiteral("30101810400000000225"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dacc.xlsx"));
    editor->FillBook().save(path);
    const QJsonObject cells = SheetReadBack(path);
    EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();
    bool inWords = false;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        inWords |= it.value().toString().contains(QStringLiteral(" копе"));
    EXPECT_TRUE(inWords);

    editor->btnOk->click();
    settle();
    EXPECT_TRUE(editor.isNull()) << boxes.join(" / ").toStdString();
    // Reads the bank code and the number of lines as one string, so a single comparison covers
    // both header and lines.
    EXPECT_EQ(sql("SELECT bik || ':' || (SELECT count(*) FROM doc_account_ware w WHERE w.id_account = h.id_account) "
                  "FROM doc_account h WHERE h.id_oper = "
                  + QString::number(sale.oper)),
        "044525225:" + std::to_string(sale.sums.size()));
    // The refused attempt sent no message; only the successful save is in the list.
    EXPECT_EQ(receiver.changed, QList<qint64>{sale.oper});
}

} // namespace
