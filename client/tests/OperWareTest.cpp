// The warehouse editors on the stand-in server: what Initialize shows for
// each opening of a warehouse operation, the opening-balance editor's
// warehouse, lines and checks, and the other-party picker.

#include "ChildOperPage.h"
#include "DataGrid.h"
#include "InputDialogs.h"
#include "OperTestSupport.h"
#include "WareLinesGrid.h"
#include "WindowCatalogue.h"
#include "frCurSelector.h"
#include "frExtDataVal.h"
#include "frOperWare.h"
#include "frOperWare_FFF.h"
#include "frRepSelector.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uOperMesSelector.h"
#include "uOperWare.h"
#include "uOperWare_FFF.h"
#include "uRepSelector.h"
#include "uWareFinder.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace qrt::test {
namespace {

// Runs the warehouse editors against a server held in the test: server.tables supplies the rows of
// dataset reads, server.answer replies to calls, and server.take() hands over the log of both and
// empties it. SetUp() serves a stored shipment of two lines; a test replaces the rows it cares
// about before Initialize() or ShowOperWare() reads them. It then works the editor through widgets
// and methods and compares the header, the lines, the boxes and the log. Pickers are answered
// through static hooks, which must be cleared afterwards so that they don't reach the next test.
const char* kLineFields = "id_OperWare I;id_Oper I;AmountOper F;id_Measure I;PriceOper F;SummSys F;PriceInv F;"
                          "id_Goods I;MeasureName S10;RealKoef F;AmountOperBaseMS F;WareName S255;WareID_Main I";

// A stored shipment of two goods from the main warehouse to a representative.
const QHash<QString, QVariant> kShipment
    = {{"id_Oper", 7}, {"OperVid", 1}, {"id_business", 1}, {"BusinessName", "Главный"}, {"id_Warehouse", 41},
        {"SrcName", "Основной склад"}, {"SrcID_Main", 41}, {"id_Repr", 21}, {"ReprName", "Петров"}, {"ReprID_Main", 21},
        {"ContrAgentName", "ООО Ромашка"}, {"OperTypeIn", false}, {"Id_CurrencyOper", 1}, {"Koeff", 0},
        {"Correct", false}, {"OperNum", "С-7"}, {"CreatorFIO", "Сидоров"}, {"HasViza", false}, {"OperState", 0}};

// Values stand in the order of kLineFields: the first row is 10 of goods 51 in measure 5 at 12.5,
// with coefficient 1 and so 10 in the base measure too. The lines sum to 10 * 12.5 + 5 * 40 = 325,
// the figure several tests start from.
const QList<QVariantList> kLines = {{1, 7, 10.0, 5, 12.5, QVariant(), QVariant(), 51, "кг", 1.0, 10.0, "Сахар", 51},
    {2, 7, 5.0, 5, 40.0, QVariant(), QVariant(), 52, "кг", 1.0, 5.0, "Рис", 52}};

// The same lines with two more amounts, reserved and shipped. Sugar has 10 - 4 = 6 left to ship,
// and rice 5 - 5 = 0, so a shipment made from the reservation has a line for sugar alone.
const QList<QVariantList> kReserved
    = {{1, 7, 10.0, 5, 12.5, QVariant(), QVariant(), 51, "кг", 1.0, 10.0, "Сахар", 51, 10.0, 4.0},
        {2, 7, 5.0, 5, 40.0, QVariant(), QVariant(), 52, "кг", 1.0, 5.0, "Рис", 52, 5.0, 5.0}};

class OperWareTest : public OperWindowTest {
protected:
    void SetUp() override
    {
        OperWindowTest::SetUp();
        RegisterOperEditor(OperEditorKind::Ware, [] { return new TOperWare; });
        RegisterOperEditor(OperEditorKind::Ware_FFF, [] { return new TOperWare_FFF; });
        serveHeader(kShipment);
        serveLines(kLines);
        // A reservation of the same goods: 4 of the sugar and all the rice shipped.
        server.tables.insert(QStringLiteral("dsOperWare201"),
            {QStringLiteral("@id_Oper;@Mode"),
                QString::fromLatin1(kLineFields) + QStringLiteral(";AmountOperBaseMS_2 F;AmountOperBaseMS_1 F"),
                kReserved});
        // A single currency with quick access: the opening-balance test counts on it being chosen
        // by itself once a warehouse is applied.
        server.tables.insert(QStringLiteral("dsCur2"),
            {QStringLiteral("@FastAccess;@AvForPay;@id_Bsn"),
                QStringLiteral("Id_Currency I;Name S30;ShortName S10;FastAccess B;Value I;Rate F;AvForPay B;Base B"),
                {{1, "Рубль", "руб", true, 1, 1.0, true, true}}});
        // Each entry pairs a table with the name of its id field, split at the colon. Both lists
        // start empty; the test of adding a distribution fills them.
        for (const char* list : {"dsFormal:id_FormalDistrib", "dsFunc:id_FuncDistrib"}) {
            const QStringList parts = QString::fromLatin1(list).split(u':');
            server.tables.insert(parts[0], {QStringLiteral("@id_Bsn"), parts[1] + QStringLiteral(" I;Name S50"), {}});
        }
        server.tables.insert(QStringLiteral("dsExtData_v2"),
            {QStringLiteral("@id_Oper;@id_business"),
                QStringLiteral("id_Oper_ExtData I;id_Oper I;Type I;NumPrm I;ParName S100;Visible B;DigVal F;"
                               "StrVal S100;DateVal DT"),
                {}});
        // The bag has coefficient 1, which lets a test change the measure without changing the
        // coefficient. Tests that pick with last() depend on the order of these rows.
        server.tables.insert(QStringLiteral("dsWMes"),
            {QStringLiteral("@id_Goods"),
                QStringLiteral("id_Measure I;Name S50;ShortName S10;id_BaseMeasure I;Koef F;Disabled B"),
                {{5, "Килограмм", "кг", QVariant(), 1.0, false}, {6, "Мешок", "меш", 5, 1.0, false}}});
        // Results beyond the return value go back through args, which comes by reference. Calls
        // not named here get true, so they succeed; a test that sets its own answer loses these
        // replies and must give again those it needs.
        server.answer = [](const QString& member, QVariantList& args) -> QVariant {
            if (member == u"GetBsnCur")
                return 1;
            if (member == u"PL_WareMeasureGet") {
                args[1] = 5;
                args[2] = QStringLiteral("кг");
                return 1;
            }
            if (member == u"PL_GetDefPriceGoods") {
                args[2] = 11.0;
                args[4] = 100.0;
                return 1;
            }
            return true;
        };
    }

    void TearDown() override
    {
        // Both hooks are static, and the lambdas tests put there may capture locals of the
        // finished test, so they are dropped before the base class cleans up.
        ExecHook<TOperMesSelector>::hook = nullptr;
        ExecHook<TRepSelector>::hook = nullptr;
        OperWindowTest::TearDown();
    }

    // Replaces the header served before. One row is served even for an empty hash, which is how
    // tests give a new operation its blank header.
    void serveHeader(const QHash<QString, QVariant>& values)
    {
        server.tables.insert(QStringLiteral("dsOperProp_v2"),
            {QStringLiteral("@id_Oper;@is_Mirr"), QString::fromLatin1(kHeaderFields), {headerRow(values)}});
    }

    void serveLines(const QList<QVariantList>& rows)
    {
        // A copy reopens its lines for no operation.
        server.tables.insert(QStringLiteral("dsOperWare"),
            {QStringLiteral("@id_Oper"), QString::fromLatin1(kLineFields), rows, QStringLiteral("@id_Oper=-1")});
    }

    // An id of -1 opens a new operation. The initialisation comes before the id so that it cannot
    // reset it.
    static TOperParamz params(int id)
    {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = id;
        return p;
    }

    // Business 1 carries the name used in kShipment; another number gives a second business, for
    // tests where the warehouse changes hands.
    static TSelectedObj warehouse(int business, int id, const char* name)
    {
        TSelectedObj sel;
        sel.id_business = business;
        sel.BsnName = business == 1 ? QStringLiteral("Главный") : QStringLiteral("Филиал");
        sel.ObjID = id;
        sel.ObjName = QString::fromUtf8(name);
        sel.ObjType = ObjWarehouse;
        return sel;
    }
};

// Runs one editor per table row and compares title, buttons, lines and editability, so that a
// change to one way of opening shows its effect on the others.
TEST_F(OperWareTest, InitializeOfTheWarehouseEditor)
{
    const QVariant visa = QDateTime(QDate(2026, 4, 4), QTime(9, 0));
    // Copy, Correction and Reservation set a flag of TOperParamz. Shipment sets none: it is a
    // stored reservation, OperVid 201, opened without IsRez, and the editor turns it into a new
    // shipment.
    enum Opening { New, Existing, Copy, Correction, Reservation, Shipment };
    struct Case {
        const char* name;
        Opening opening;
        bool readOnlyRights;
        QVariant checkDate;
        QString caption, buttons;
        int id, operVid;
        QStringList lines; // goods:amount
        bool linesEditable;
        QString correct, comment;
    };
    // In the expected lines "51:10" is goods 51 with quantity 10. The shipment expects "51:6", the
    // 10 reserved less the 4 shipped, and no rice line because nothing is left of it.
    const QList<Case> cases = {
        {"new", New, false, {}, "Создание складской операции", "OK Завизировать", -1, 1, {}, true, "Нет", ""},
        {"existing", Existing, false, {}, "Складская операция №7", "OK Завизировать", 7, 1, {"51:10", "52:5"}, true,
            "Нет", ""},
        {"approved", Existing, false, visa, "Складская операция №7", "(OK) -", 7, 1, {"51:10", "52:5"}, false, "Нет",
            ""},
        {"without the editing right", Existing, true, {}, "Складская операция №7, только чтение", "(OK) -", 7, 1,
            {"51:10", "52:5"}, false, "Нет", ""},
        {"copy of an approved one", Copy, false, visa, "Создание складской операции", "OK Завизировать", -1, 1,
            {"51:10", "52:5"}, true, "Нет", ""},
        {"correction", Correction, false, {}, "Создание складской операции", "OK Завизировать", -1, 1,
            {"51:10", "52:5"}, true, "Да", "Коррекция операции №С-7"},
        {"new reservation", Reservation, false, {}, "Новое резервирование", "OK Отгрузить", -1, 201, {}, true, "Нет",
            ""},
        {"shipment of a reservation: what is left of it", Shipment, false, {}, "Создание складской операции",
            "OK Завизировать", -1, 1, {"51:6"}, true, "Нет", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, QVariant> row = kShipment;
        row.insert("CheckDate", c.checkDate);
        // Derived from the date, so that the header cannot claim a visa without a date or the
        // reverse.
        row.insert("HasViza", !c.checkDate.isNull());
        if (c.opening == Shipment)
            row.insert("OperVid", 201);
        // An operation not stored yet has neither header values nor lines on the server, and its
        // id is passed as -1 below.
        const bool fresh = c.opening == New || c.opening == Reservation;
        serveHeader(fresh ? QHash<QString, QVariant>{} : row);
        serveLines(fresh ? QList<QVariantList>{} : kLines);
        server.tables[QStringLiteral("dsOperWare201")].rows = fresh ? QList<QVariantList>{} : kReserved;
        // Leaving right 1 out is what makes the window read-only in the row without the editing
        // right.
        server.rights = {{7, 0}, {17, 1}};
        if (!c.readOnlyRights)
            server.rights.insert({1, 0});
        TOperWare w;
        TOperParamz p = params(fresh ? -1 : 7);
        p.IsCopy = c.opening == Copy;
        p.IsCorrect = c.opening == Correction;
        p.IsRez = c.opening == Reservation;
        w.Initialize(&owner, p);
        TfOperWare* f = w.fOperWare1;
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(editorButtons(w), c.buttons);
        EXPECT_EQ(w.GetID_Oper(), c.id);
        EXPECT_EQ(f->header()->asInteger(u"OperVid"), c.operVid);
        QStringList lines;
        f->lines()->forEachRow([&](const RecordRef& r) {
            lines << QStringLiteral("%1:%2").arg(r.asInteger(u"id_Goods")).arg(r.asFloat(u"AmountOper"));
        });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(f->ToolBar3->isEnabled(), c.linesEditable);
        // isHidden() is used because the window is not shown in this test: isVisible() would be
        // false for the toolbar in either case.
        EXPECT_EQ(!f->fExtDataVal1->ToolBar1->isHidden(), c.linesEditable) << "extra values typed in vain";
        EXPECT_EQ(f->edCorrect->text(), c.correct);
        EXPECT_EQ(f->DBMemo1->toPlainText(), c.comment);
        // This matters for the copy of an approved operation: the served header has a date and a
        // visa, and neither may pass to the new one.
        if (c.id == -1) {
            EXPECT_TRUE(f->header()->isNull(u"CheckDate"));
            EXPECT_FALSE(f->header()->asBoolean(u"HasViza"));
        }
        // The parent id ties the shipment to its reservation.
        if (c.opening == Shipment) {
            EXPECT_EQ(f->header()->asInteger(u"id_OperParent"), 7);
        }
    }
}

// "Завизировать" of the editor and "Визировать" of the journal (the
// immediate approval, on a window never shown) run the same checks;
// "Отгрузить" of a reservation opens its shipment and approves nothing.
TEST_F(OperWareTest, TheVisaOfAWarehouseOperation)
{
    // More than the 10 and 5 of the two lines, so the stock check passes wherever this list is
    // used.
    const QList<QVariantList> enough = {{51, 100.0}, {52, 100.0}};
    // A box is recorded as title, bar and text. This one starts with the bar because its title is
    // empty.
    const QString overStock = QStringLiteral("|Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара "
                                             "\"Сахар\" 4 кг\r\nВы хотите списать 10 кг");
    const QString noCounterparty = QStringLiteral("Визирование невозможно|У представителя не выбран контрагент");
    struct Case {
        const char* name;
        bool fromJournal;
        QHash<QString, QVariant> changes;
        QList<QVariantList> stock;
        bool approved;
        QString box;
        QStringList posted;
        bool shipment;
    };
    // Refusals differ in what reaches the owner: a missing counterparty found by the editor's
    // button posts nothing, the same refusal from the journal posts 1038:7, and a shortage of
    // stock posts 1038:7 from the button too. The last row posts 1037:7 although nothing is
    // approved.
    const QList<Case> cases = {
        {"the editor's button", false, {}, enough, true, {}, {"1037:7"}, false},
        {"the journal's visa", true, {}, enough, true, {}, {"1037:7"}, false},
        {"no counterparty", false, {{"ContrAgentName", QVariant()}}, enough, false, noCounterparty, {}, false},
        {"no counterparty, from the journal", true, {{"ContrAgentName", QVariant()}}, enough, false, noCounterparty,
            {"1038:7"}, false},
        {"more than the stock", false, {}, {{51, 4.0}, {52, 100.0}}, false, overStock, {"1038:7"}, false},
        {"a reservation ships", false, {{"OperVid", 201}}, enough, false, {}, {"1037:7"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, QVariant> row = kShipment;
        row.insert("CurrencyOperShortName", "руб"); // as the currency selector names it: no change to confirm
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            row.insert(it.key(), it.value());
        serveHeader(row);
        // The shortage case serves 4 of goods 51 against a line of 10, the two numbers quoted in
        // its refusal.
        server.tables.insert(QStringLiteral("dsStockGoods"),
            {QStringLiteral("@id_Warehouse;@GoodsList"), QStringLiteral("id_Goods I;TotalAmount F"), c.stock});
        // Boxes and log are emptied just before opening, so that what is compared below belongs to
        // this case.
        boxes.clear();
        server.take();
        TOperParamz p = params(7);
        p.IsRez = c.shipment;
        p.IsVisaNow = c.fromJournal;
        // With IsVisaNow the approval runs inside this call, so there is no button to press
        // afterwards; otherwise the window opens and waits for the click.
        ShowOperWare(&owner, p);
        if (!c.fromJournal) {
            TOperWare* w = shownEditorOf<TOperWare>();
            ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
            EXPECT_EQ(w->btnVisa->text(), c.shipment ? "Отгрузить" : "Завизировать");
            w->btnVisa->click();
        }
        // Taken once into a variable, since take() empties the log.
        const QStringList calls = server.take();
        EXPECT_EQ(calls.contains("OP_OperSetCheckDate_v2(7,)"), c.approved) << calls.join(u'\n').toStdString();
        EXPECT_EQ(boxes.join(" / "), c.box);
        EXPECT_EQ(owner.take(), c.posted);
        // Looked up again instead of reusing w: the click may have closed that window, and for a
        // reservation the one now shown is the new shipment.
        TOperWare* shown = shownEditorOf<TOperWare>();
        if (c.shipment) {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), "Создание складской операции");
            EXPECT_EQ(shown->fOperWare1->header()->asInteger(u"id_OperParent"), 7);
        } else {
            // A refusal keeps the editor open with what was typed.
            EXPECT_EQ(shown != nullptr, !c.approved);
        }
        // An editor left over would be found by shownEditorOf() in the next case.
        freeEditors();
    }
}

// A larger measure chosen for a line without a quantity, the price
// recalculated: the question lets the grid post the line meanwhile, and the
// line still takes the measure and the price.
TEST_F(OperWareTest, ALargerMeasureWithThePriceRecalculated)
{
    serveLines({{1, 7, QVariant(), 5, 12.5, QVariant(), QVariant(), 51, "кг", 1.0, QVariant(), "Сахар", 51}});
    // A box of 10 base units, put last in the list so that last() in the picker lands on it.
    server.tables[QStringLiteral("dsWMes")].rows << QVariantList{7, "Ящик", "ящ", 5, 10.0, false};
    TOperWare w;
    w.Initialize(&owner, params(7));
    w.show();
    ExecHook<TOperMesSelector>::hook = [](TOperMesSelector& picker) {
        picker.cdsMeasureGetList.last();
        return int(QDialog::Accepted);
    };
    QStringList asked;
    // The test's own handler takes the question, so its text is found in asked and not in boxes.
    DialogService::setHandler([&](const DialogRequest& r) {
        asked << r.text;
        QCoreApplication::processEvents(); // as the modal question does
        return QMessageBox::Yes;
    });
    w.fOperWare1->ChangeMeasure();
    EXPECT_EQ(asked, QStringList("Вы изменили единицу измерения. Пересчитать \"Цену за единицу\"?"));
    EXPECT_EQ(errors, QStringList());
    const ClientDataSet& line = *w.fOperWare1->lines();
    // Browse shows that the change of measure was posted and the line is not left in edit state.
    EXPECT_EQ(line.state(), DataSetState::Browse);
    EXPECT_EQ(line.asString(u"MeasureName"), "ящ");
    EXPECT_DOUBLE_EQ(line.asFloat(u"RealKoef"), 10);
    // The price per kilogram times the new coefficient: 12.5 * 10 = 125 per box.
    EXPECT_DOUBLE_EQ(line.asFloat(u"PriceOper"), 125);
    // An empty quantity has nothing to convert and must stay empty, not become 0.
    EXPECT_TRUE(line.isNull(u"AmountOper"));
}

TEST_F(OperWareTest, ATypedQuantityUpdatesTheSumsWithoutReadingTheLines)
{
    TOperWare w;
    w.Initialize(&owner, params(7));
    TfOperWare* f = w.fOperWare1;
    EXPECT_DOUBLE_EQ(f->GetLinesSum().toDouble(), 325);
    // The reading counter is noted after Initialize(), whose own reads are expected.
    const int reads = server.reads;
    server.take();
    QAbstractItemModel* model = f->DBGridEh1->model();
    const int column = f->DBGridEh1->model()->columnOfField(QStringLiteral("AmountOper"));
    // Goes through the grid's model, the way a value typed into a cell is stored.
    ASSERT_TRUE(model->setData(model->index(0, column), 20.0, Qt::EditRole));
    QCoreApplication::processEvents();
    // 20 * 12.5 + 5 * 40 = 450. Events are processed first, so that an update put off to the event
    // loop is done before the sum and the reads are compared.
    EXPECT_DOUBLE_EQ(f->GetLinesSum().toDouble(), 450);
    EXPECT_EQ(server.reads, reads);
    EXPECT_EQ(server.take(), QStringList());
}

// What a typed quantity repaints of the shown grid: its own row, no other.
TEST_F(OperWareTest, ATypedQuantityRepaintsItsRowOnly)
{
    TOperWare w;
    w.resize(1000, 700);
    w.Initialize(&owner, params(7));
    w.show();
    QCoreApplication::processEvents();
    TfOperWare* f = w.fOperWare1;
    QTableView* view = f->DBGridEh1->view();
    // Gathers the regions of the viewport's paint events. Returning false lets the events go on,
    // so the grid still paints itself.
    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    QAbstractItemModel* model = view->model();
    const int column = f->DBGridEh1->model()->columnOfField(QStringLiteral("AmountOper"));
    // The row is made current and its repaint is let through before the filter is installed;
    // otherwise moving off the first row would be counted as well.
    view->setCurrentIndex(model->index(1, column));
    QCoreApplication::processEvents();
    view->viewport()->installEventFilter(&painted);
    ASSERT_TRUE(model->setData(model->index(1, column), 7.0, Qt::EditRole));
    // The second round catches a repaint that handlers of the first round asked for.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // 10 * 12.5 + 7 * 40 = 405.
    EXPECT_DOUBLE_EQ(f->GetLinesSum().toDouble(), 405);
    // Makes sure a repaint took place at all, without which the comparison of regions would prove
    // nothing.
    ASSERT_FALSE(painted.region.isEmpty());
    // The row with its grid lines.
    const QRect row
        = QRect(0, view->rowViewportPosition(1), view->viewport()->width(), view->rowHeight(1)).adjusted(0, -1, 0, 1);
    // The bounding rectangle spans everything painted, so a single spot in another row would
    // stretch it beyond this one.
    EXPECT_TRUE(row.contains(painted.region.boundingRect()))
        << "painted " << painted.region.boundingRect().y() << "+" << painted.region.boundingRect().height();
}

// Enter on the lines posts a line being edited, otherwise enters the next
// shown column, from the last the first; a "." or "," typed into a number
// is the locale's decimal separator.
TEST_F(OperWareTest, KeyboardEntryOfTheLines)
{
    TOperWare w;
    w.resize(1000, 700);
    w.Initialize(&owner, params(7));
    w.show();
    TfOperWare* f = w.fOperWare1;
    DataGrid* grid = f->DBGridEh1;
    QTableView* view = grid->view();
    // Sent straight to the view, so the test does not depend on which widget has the focus.
    const auto enter = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &key);
    };
    const auto column = [&](const char* field) { return grid->model()->columnOfField(QString::fromLatin1(field)); };
    view->setCurrentIndex(grid->model()->index(0, column("AmountOper")));
    enter();
    EXPECT_EQ(view->currentIndex().column(), column("MeasureName"));
    // Columns can be hidden, so the last one on screen is searched for from the end; from there
    // Enter is expected to wrap to column 0.
    int last = grid->model()->columnCount() - 1;
    while (view->isColumnHidden(last))
        --last;
    view->setCurrentIndex(grid->model()->index(0, last));
    enter();
    EXPECT_EQ(view->currentIndex().column(), 0);

    // With the line in edit state Enter has a different effect: it posts the line and the cursor
    // stays in its column.
    f->lines()->edit();
    f->lines()->setValue(u"PriceOper", 13.0);
    view->setCurrentIndex(grid->model()->index(0, column("PriceOper")));
    enter();
    EXPECT_EQ(f->lines()->state(), DataSetState::Browse);
    EXPECT_EQ(view->currentIndex().column(), column("PriceOper"));

    for (const char* separator : {".", ","}) {
        SCOPED_TRACE(separator);
        // A default-constructed QLocale holds the current default, which is put back at the end of
        // the pass. Russian writes decimals with a comma, so the typed point is the one that needs
        // translating.
        const QLocale keep;
        QLocale::setDefault(QLocale(QLocale::Russian));
        view->setCurrentIndex(grid->model()->index(1, column("AmountOper")));
        view->edit(view->currentIndex());
        // The cell editor is a child of the viewport, and it exists from the moment edit() is
        // called.
        auto* editor = view->viewport()->findChild<QAbstractSpinBox*>();
        ASSERT_NE(editor, nullptr);
        // The old quantity is selected so that the first typed character replaces it.
        editor->selectAll();
        for (const QString& typed : {QStringLiteral("2"), QString::fromLatin1(separator), QStringLiteral("5")}) {
            // The character travels as the event's text with an unknown key code, so the editor
            // has to go by the text.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(editor, &key);
        }
        QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &commit);
        QCoreApplication::processEvents();
        QLocale::setDefault(keep);
        EXPECT_DOUBLE_EQ(f->lines()->asFloat(u"AmountOper"), 2.5);
    }
}

// "Найти товар": goods picked in the goods finder become lines as the
// picker's choice does, a goods item already there after the question.
TEST_F(OperWareTest, GoodsTakenFromTheFinder)
{
    // One goods item that is not yet among the lines and one, 51, that is: the two outcomes of a
    // pick.
    server.tables.insert(QStringLiteral("dsFindGoods"),
        {QStringLiteral("@id_business;@id_Ctg;@Name"), QStringLiteral("ID I;Name S255;ShortName S100;BarCode S20"),
            {{53, "Соль", "", ""}, {51, "Сахар", "", ""}}});
    TOperWare w;
    w.Initialize(&owner, params(7));
    TfOperWare* f = w.fOperWare1;
    f->gbWare->aFindWare->trigger();
    TWareFinder* finder = TWareFinder::instance();
    ASSERT_NE(finder, nullptr) << boxes.join(" / ").toStdString();
    // Pointed at the test's server before the search, which is what reads the list.
    finder->fWareFinder->cdsFindGoods.setSource(&server);
    finder->fWareFinder->SearchGoods(QStringLiteral("С"));
    // Picks the current row, the first one, which is 53.
    finder->fWareFinder->Pick();
    ASSERT_EQ(f->lines()->recordCount(), 3) << boxes.join(" / ").toStdString();
    EXPECT_EQ(f->lines()->asString(u"WareName"), "Соль");
    EXPECT_EQ(f->lines()->asString(u"MeasureName"), "кг");
    EXPECT_TRUE(finder->isVisible()) << "the finder stays for the next goods";

    boxes.clear();
    // Declines the question about repeated goods, so the number of lines must stay at 3.
    answerYes = false;
    // Record numbers start at 1, so 2 is the sugar.
    finder->fWareFinder->cdsFindGoods.setRecNo(2);
    finder->fWareFinder->Pick();
    EXPECT_EQ(f->lines()->recordCount(), 3);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.value(0).startsWith("Этот товар уже выбран|")) << boxes.join(" / ").toStdString();
    // The finder stays open after a pick and is reached through instance(), so it is deleted here
    // and does not outlive the editor it was opened from.
    delete finder;
}

TEST_F(OperWareTest, NumbersPastedIntoTheLines)
{
    // The shipment's lines: sugar 10 at 12.5, rice 5 at 40; "Ед. изм" between
    // "Кол-во" and "Цена" is skipped, "Зачтено" is closed without the offset.
    struct Case {
        const char* name;
        int row;
        const char* field;
        QString text;
        QStringList lines; // amount x price
        QString box;
    };
    // The title and bar with which these refusals are recorded in boxes.
    const QString misfit = QStringLiteral("Вставка из буфера обмена|");
    // Tabs separate cells and line ends separate rows; a line end after the last row adds no row,
    // so "3\t20\r\n4\t30\r\n" fills two lines. "1 234,5" is read as 1234.5. A paste is taken whole
    // or not at all: with "3\nабв" the valid 3 is not written either, and the first line keeps its
    // 10.
    const QList<Case> cases = {
        {"one quantity", 0, "AmountOper", "3", {"3x12.5", "5x40"}, {}},
        {"quantities and prices down the lines", 0, "AmountOper", "3\t20\r\n4\t30\r\n", {"3x20", "4x30"}, {}},
        {"an empty cell keeps the quantity", 1, "AmountOper", "\t7", {"10x12.5", "5x7"}, {}},
        {"a price with a comma", 1, "PriceOper", "1 234,5", {"10x12.5", "5x1234.5"}, {}},
        {"a word", 0, "AmountOper", "3\nабв", {"10x12.5", "5x40"}, misfit + "В буфере обмена не число: \"абв\"."},
        {"past the last line", 1, "AmountOper", "1\n2", {"10x12.5", "5x40"},
            misfit + "В буфере обмена строк: 2, а товаров от текущей строки до конца: 1. Ничего не вставлено."},
        {"past the last editable column", 0, "AmountOper", "1\t2\t3", {"10x12.5", "5x40"},
            misfit
                + "В буфере обмена столбцов: 3, а изменяемых числовых столбцов от текущего: 2. Ничего не вставлено."},
        {"into the goods name", 0, "WareName", "3", {"10x12.5", "5x40"},
            misfit + "Числа можно вставить только в изменяемый числовой столбец."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TOperWare w;
        w.Initialize(&owner, params(7));
        TfOperWare* f = w.fOperWare1;
        // Sets the cell the paste starts from; rows are filled downwards from it and columns to
        // the right.
        f->gbWare->focusLineColumn(c.row, QString::fromLatin1(c.field));
        f->gbWare->pasteNumbers(c.text);
        QStringList lines;
        double sum = 0;
        f->lines()->forEachRow([&](const RecordRef& r) {
            lines << QStringLiteral("%1x%2").arg(r.asFloat(u"AmountOper")).arg(r.asFloat(u"PriceOper"));
            sum += r.asFloat(u"AmountOper") * r.asFloat(u"PriceOper");
        });
        EXPECT_EQ(lines, c.lines);
        // The total is added up again from the lines, so the check holds for accepted and refused
        // pastes alike.
        EXPECT_DOUBLE_EQ(f->GetLinesSum().toDouble(), sum);
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
        // Writing several lines moves through the dataset, after which the current row must be
        // back where the paste began.
        EXPECT_EQ(f->lines()->currentRow(), c.row);
    }
}

TEST_F(OperWareTest, AnOutsideRepresentativeIsMatchedThroughTheOtherPartyPicker)
{
    // The operation has no representative of its own, just an outside id, 900, which is what the
    // picker is to be asked about.
    QHash<QString, QVariant> row = kShipment;
    row.insert("id_Repr", QVariant());
    row.insert("ReprName", QVariant());
    row.insert("ContrAgentName", QVariant());
    row.insert("id_Repr_Ex", 900);
    serveHeader(row);
    server.tables.insert(QStringLiteral("dsReprSelector"),
        {QStringLiteral("@id_Repr"),
            QStringLiteral("id_Repr I;id_ContrAgent I;isJur B;Disabled B;Name S255;CAName S255;id_Bsn I;BsnName S255"),
            {{21, 31, true, false, "Петров", "ООО Ромашка", 1, "Главный"},
                {22, 32, true, false, "Орлов", "ООО Лютик", 1, "Главный"}}});
    TOperWare w;
    w.Initialize(&owner, params(7));
    bool shown = false;
    // Stands for the user in the modal picker: checks what is offered, moves to the last proposal,
    // number 22, and accepts it.
    ExecHook<TRepSelector>::hook = [&](TRepSelector& dlg) {
        shown = true;
        EXPECT_EQ(dlg.windowTitle(), "Выбрать контрагента");
        EXPECT_TRUE(dlg.okButton()->isEnabled());
        EXPECT_FALSE(dlg.fRepSelector1->aNew->isVisible());
        dlg.fRepSelector1->cdsReprSelector()->last();
        return int(QDialog::Accepted);
    };
    server.take();
    w.fOperWare1->BitBtn4->click();
    EXPECT_TRUE(shown);
    // The outside id has to reach the server, since the proposals depend on it.
    EXPECT_TRUE(server.take().contains("dsReprSelector(@id_Repr=900)"));
    const ClientDataSet& h = *w.fOperWare1->header();
    EXPECT_EQ(h.asInteger(u"id_Repr"), 22);
    // Once matched, the outside id is cleared and the header refers to one representative, not
    // two.
    EXPECT_TRUE(h.isNull(u"id_Repr_Ex"));
    EXPECT_EQ(h.asString(u"ContrAgentName"), "ООО Лютик");
    EXPECT_EQ(w.fOperWare1->edReprName->text(), "Орлов");

    // An empty proposal cannot be taken; cancelling changes nothing.
    server.tables[QStringLiteral("dsReprSelector")].rows.clear();
    // The served table is emptied in place, so the next picker opens without proposals.
    TSelectedObj sel;
    sel.ObjID = 901;
    ExecHook<TRepSelector>::hook = [](TRepSelector& dlg) {
        EXPECT_FALSE(dlg.okButton()->isEnabled());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(SelectRepr(nullptr, QVariant(), 1, QVariant(), ObjKinds{ObjKind::Repr}, 0, sel));
    // The selection is written on acceptance; after a cancel the caller still has the 901 it
    // passed in.
    EXPECT_EQ(sel.ObjID, 901);
}

// Takes a blank opening balance through its checks one by one: warehouse, goods, then currency.
// Each failing check ends CheckInput(), so it adds one box, and supplying the missing value brings
// up the next.
TEST_F(OperWareTest, TheOpeningBalanceFromNewToSaveable)
{
    serveHeader({});
    serveLines({});
    TOperWare_FFF w;
    w.Initialize(&owner, params(-1));
    TfOperWare_FFF* f = w.fOperWare1;
    EXPECT_EQ(w.windowTitle(), "Создание складской операции");
    EXPECT_EQ(f->cbOperTypeIn->currentText(), "Приходная операция");
    EXPECT_FALSE(f->cbOperTypeIn->isEnabled());
    EXPECT_EQ(f->header()->asInteger(u"OperVid"), 101);
    EXPECT_TRUE(f->fCurSelector1->GetCurID().isNull()) << "no currency before the warehouse";
    EXPECT_FALSE(w.GetbtnVisaEnabled());
    double amount = 1;
    EXPECT_FALSE(w.CheckAmount(amount));

    // The checks in their order, each stopping at the first failure.
    EXPECT_FALSE(f->CheckInput());
    f->applyWarehouse(warehouse(1, 41, "Основной склад"));
    EXPECT_EQ(f->fCurSelector1->GetCurName().toString(), "руб") << "the one quick currency is chosen";
    EXPECT_FALSE(f->CheckInput());
    f->addGoodsLine(51, QStringLiteral("Сахар"));
    f->addGoodsLine(51, QStringLiteral("Сахар"));
    EXPECT_EQ(f->lines()->recordCount(), 1) << "the same goods twice is refused";
    // The first entry of the list is no currency, which brings the third check to failure although
    // the warehouse had filled it in.
    f->fCurSelector1->cbCur->setCurrentIndex(0);
    EXPECT_FALSE(f->CheckInput());
    f->fCurSelector1->SelectCur(1);
    EXPECT_TRUE(f->CheckInput()) << "lines without a price pass";
    // Four boxes in the order of the steps above; the successful check at the end adds none.
    EXPECT_EQ(boxes,
        QStringList({"Введены не все данные|Не введен чужой объект", "Введены не все данные|Не выбраны товары",
            "Этот товар уже выбран|Этот товар уже выбран. Вы можете изменить его количество",
            "Введены не все данные|Не выбрана валюта расчета"}));
    const ClientDataSet& line = *f->lines();
    // Measure 5 comes from the server's reply to PL_WareMeasureGet, not from the caller of
    // addGoodsLine().
    EXPECT_EQ(line.asInteger(u"id_Measure"), 5);
    // The server is ready to offer 11 as a price, so an empty one shows that this editor does not
    // take it.
    EXPECT_TRUE(line.isNull(u"PriceOper")) << "no automatic price";
    EXPECT_TRUE(f->gbWare->aInputSum->isEnabled());

    // A warehouse of another business drops the lines.
    f->applyWarehouse(warehouse(2, 42, "Склад филиала"));
    EXPECT_EQ(f->lines()->recordCount(), 0);
    EXPECT_EQ(f->edReprName->text(), "Склад филиала");
    EXPECT_EQ(f->DBEdit8->text(), "Филиал");
    EXPECT_FALSE(f->gbWare->aDelWare->isEnabled());
}

TEST_F(OperWareTest, TheOpeningBalanceAsksToConvertPricesOnAnyMeasureChange)
{
    // Unlike the common lines this one has PriceInv filled, because the question speaks of both
    // prices.
    serveLines({{1, 7, 10.0, 5, 12.5, QVariant(), 9.0, 51, "кг", 1.0, 10.0, "Сахар", 51}});
    QHash<QString, QVariant> row = kShipment;
    row.insert("OperVid", 101);
    row.insert("OperTypeIn", true);
    row.insert("id_Repr", QVariant());
    serveHeader(row);
    TOperWare_FFF w;
    w.Initialize(&owner, params(7));
    // The bag holds one base unit: the coefficient stays, the question is asked.
    ExecHook<TOperMesSelector>::hook = [](TOperMesSelector& picker) {
        // The last measure is the bag with coefficient 1, so both prices are multiplied by 1 and
        // keep 12.5 and 9.
        picker.cdsMeasureGetList.last();
        return int(QDialog::Accepted);
    };
    boxes.clear();
    w.fOperWare1->ChangeMeasure();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith("Изменена единица измерения|Вы изменили единицу измерения. Пересчитать "
                                         "\"Цену за единицу\" и \"Себестоимость единицы\"?"));
    const ClientDataSet& line = *w.fOperWare1->lines();
    EXPECT_EQ(line.asString(u"MeasureName"), "меш");
    EXPECT_DOUBLE_EQ(line.asFloat(u"PriceOper"), 12.5);
    EXPECT_DOUBLE_EQ(line.asFloat(u"PriceInv"), 9.0);
}

TEST_F(OperWareTest, ACopiedOpeningBalanceIsANewOneOfTheCurrentUser)
{
    QHash<QString, QVariant> row = kShipment;
    row.insert("OperVid", 101);
    row.insert("OperTypeIn", true);
    // The original is approved, so that the copy can be shown to drop the date and the visa.
    row.insert("CheckDate", QDateTime(QDate(2026, 4, 4), QTime(9, 0)));
    row.insert("HasViza", true);
    serveHeader(row);
    // The current user is set before the window opens; the copy takes its creator from here and
    // not the "Сидоров" stored in the header.
    TDM dm;
    dm.FIO = QStringLiteral("Кузнецов");
    dm.id_User = 3;
    TOperWare_FFF w;
    TOperParamz p = params(7);
    p.IsCopy = true;
    w.Initialize(&owner, p);
    const ClientDataSet& h = *w.fOperWare1->header();
    EXPECT_EQ(w.GetID_Oper(), -1);
    EXPECT_EQ(h.asInteger(u"OperVid"), 101);
    EXPECT_EQ(h.asString(u"CreatorFIO"), "Кузнецов");
    EXPECT_EQ(h.asInteger(u"id_UserCreator"), 3);
    EXPECT_TRUE(h.isNull(u"CheckDate"));
    EXPECT_FALSE(h.asBoolean(u"HasViza"));
    EXPECT_EQ(w.fOperWare1->lines()->recordCount(), 2);
    // The approval is offered on the copy even though the original already had it.
    EXPECT_FALSE(w.btnVisa->isHidden());
}

// "Доп. функции" in its order with the payments among the shared items, the
// windows of later subsystems offered once they register, the print menu,
// and the visa removed: the window reloads editable with one of each button.
TEST_F(OperWareTest, TheExtraAndPrintMenusOfTheWarehouseWindow)
{
    QHash<QString, QVariant> row = kShipment;
    row.insert("CheckDate", QDateTime(QDate(2026, 4, 4), QTime(9, 0)));
    row.insert("HasViza", true);
    row.insert("id_ContrAgent", 3);
    serveHeader(row);
    TOperWare w;
    w.Initialize(&owner, params(7));
    ASSERT_NE(w.btnAdvMenu, nullptr);
    QMenu* menu = w.btnAdvMenu->menu();
    // Renders a menu as text with disabled items in parentheses. aboutToShow is emitted first
    // because the items are brought up to date when the menu opens, not when the window does.
    const auto state = [](QMenu* m) {
        emit m->aboutToShow();
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isEnabled() ? a->text() : u'(' + a->text() + u')');
        return out.join(u", ");
    };
    // The amount in the title of the receipt item is the sum of the lines, 325.
    EXPECT_EQ(state(menu),
        "(Пометить), Снять визу, Копировать, Зачесть сумму тем днем, Создать платеж, Приходная операция 325 руб, "
        "(Создать платеж на сумму зачета), (Генерировать), (Взаиморасчеты с контрагентом), (Карточка счета)");
    QMenu* print = w.sbDocForm->menu();
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(w.sbDocForm->isEnabled());
    EXPECT_EQ(state(print),
        "Акт приемки, Доверенность, Заявка на склад, Приходный кассовый ордер, Счет, Счет-фактура, Товарная "
        "накладная, Товарно-транспортная накладная, Универсальный передаточный документ");

    QStringList opened;
    // The services are filled in after the window was opened, so the menus must look them up on
    // opening for the items to become enabled.
    Catalogue().services.showReport = [&](const QString& report, const TParamBlnc&, int) { opened << report; };
    Catalogue().services.runOperGeneration = [&](QWidget*, int id) { opened << QStringLiteral("gen %1").arg(id); };
    // Records whether the header passed is the editor's own dataset and how many lines came along:
    // "ShowDocInv 7 1 2" is document, id, same header, two lines.
    Catalogue().services.showOperDocument
        = [&](QWidget*, const QString& document, int id, bool, ClientDataSet* header, ClientDataSet* lines) {
              opened << QStringLiteral("%1 %2 %3 %4")
                            .arg(document)
                            .arg(id)
                            .arg(int(header == w.GetOperCDS()))
                            .arg(lines ? lines->recordCount() : -1);
          };
    // The catalogue is shared between tests and the lambdas hold references to locals, so the
    // guard clears them even when an assertion ends the test early.
    const auto forget = qScopeGuard([] {
        Catalogue().services.showReport = nullptr;
        Catalogue().services.runOperGeneration = nullptr;
        Catalogue().services.showOperDocument = nullptr;
    });
    EXPECT_TRUE(state(menu).endsWith("Генерировать, Взаиморасчеты с контрагентом, (Карточка счета)"));
    for (const char* name : {"advAPGen", "advBalance"})
        menu->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    print->findChild<QAction*>(QStringLiteral("ShowDocInv"))->trigger();
    EXPECT_EQ(opened, QStringList({"gen 7", "ShowBalance_v2", "ShowDocInv 7 1 2"}));

    // The visa removed on the server: the operation is read again, editable.
    row.insert("CheckDate", QVariant());
    row.insert("HasViza", false);
    // Served before the action is triggered, because the window reads the operation again as soon
    // as the server has removed the visa.
    serveHeader(row);
    // From here on the server agrees to the removal of the visa and answers false to other calls.
    server.answer = [](const QString& member, QVariantList&) { return QVariant(member == "OP_OperDelCheckDate_v2"); };
    server.take();
    menu->findChild<QAction*>(QStringLiteral("advUnViza"))->trigger();
    EXPECT_TRUE(server.take().contains("OP_OperDelCheckDate_v2(7)"));
    EXPECT_EQ(boxes.last(), "Подтвердите снятие визирования|Снять визирование?");
    EXPECT_EQ(editorButtons(w), "OK Завизировать");
    EXPECT_TRUE(w.fOperWare1->ToolBar3->isEnabled());
    // The reload must not leave the old buttons beside the new ones; a second child of the same
    // name would show that.
    EXPECT_EQ(w.findChildren<QPushButton*>(QStringLiteral("btnAdvMenu")).size(), 1);
    EXPECT_EQ(w.findChildren<QPushButton*>(QStringLiteral("sbDocForm")).size(), 1);
    EXPECT_TRUE(state(menu).startsWith("Пометить, (Снять визу)"));

    // Opened to delete: nothing to print.
    TOperWare toDelete;
    // Opening with IsDelete is checked on a second window, since the first has been reloaded as an
    // ordinary one.
    TOperParamz p = params(7);
    p.IsDelete = true;
    toDelete.Initialize(&owner, p);
    EXPECT_TRUE(toDelete.sbDocForm->isHidden());
}

// The tabs of related operations: the journal made on the first press and
// read again on every press, for the operation as parent, with the switches
// of its list; the reservation's lines read again after a change unless
// they are being edited.
TEST_F(OperWareTest, TheRelatedOperationsTabs)
{
    server.tables.insert(QStringLiteral("dsArc2"),
        {QStringLiteral("@DateFrom;@DateTo;@id_OperParent;@OperWare;@OperFin;@OperOffset;@id_user"),
            QStringLiteral("id_Oper I;OperVid I"), {{12, 2}}});
    // Both bounds are counted from today, about ten years either way, so the expected text moves
    // with the day of the run.
    const QString from = QDate::currentDate().addDays(-3650).toString(Qt::ISODate);
    const QString to = QDate::currentDate().addDays(3650).toString(Qt::ISODate);
    struct Case {
        const char* name;
        bool reservation;
        const char* button;
        QString switches; // the kind switches of the read
    };
    // A switch that is off is sent as an empty value. An ordinary operation asks for money and
    // offset operations made from it, a reservation for the warehouse ones.
    const Case cases[] = {
        {"generated operations", false, "btnShowOper", "@OperWare=,@OperFin=true,@OperOffset=true"},
        {"a reservation's operations", true, "Button1", "@OperWare=true,@OperFin=,@OperOffset="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, QVariant> row = kShipment;
        row.insert("OperVid", c.reservation ? 201 : 1);
        serveHeader(row);
        TOperWare w;
        TOperParamz p = params(7);
        p.IsRez = c.reservation;
        w.Initialize(&owner, p);
        TfOperWare* f = w.fOperWare1;
        // The tab with the reservation's operations is shown for a reservation and hidden
        // otherwise.
        EXPECT_EQ(f->PageControl->isTabVisible(f->PageControl->indexOf(f->tsOperList)), c.reservation);
        auto* button = f->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        // Drops the reads of the opening, so that the click alone accounts for the one read
        // expected below.
        server.take();
        button->click();
        const QStringList reads = server.take();
        ASSERT_EQ(reads.size(), 1);
        EXPECT_TRUE(reads[0].startsWith(QStringLiteral("dsArc2(@DateFrom=") + from)) << reads[0].toStdString();
        EXPECT_TRUE(reads[0].contains(QStringLiteral("@DateTo=") + to));
        EXPECT_TRUE(
            reads[0].contains(QStringLiteral("@id_OperParent=7,") + c.switches + QStringLiteral(",@id_user=1)")))
            << reads[0].toStdString();
        TChildOperPage* page = c.reservation ? f->tsOperList : f->tsOperList_Off;
        QWidget* journal = page->fArc1;
        ASSERT_NE(journal, nullptr);
        button->click();
        // The second press keeps the journal widget already made and repeats the read, which the
        // log confirms with one more entry.
        EXPECT_EQ(page->fArc1, journal);
        EXPECT_EQ(page->cdsOpers.recordCount(), 1);
        EXPECT_EQ(server.take().size(), 1);
    }

    // The reservation's lines after a change in its operations.
    QHash<QString, QVariant> row = kShipment;
    row.insert("OperVid", 201);
    serveHeader(row);
    TOperWare w;
    TOperParamz p = params(7);
    p.IsRez = true;
    w.Initialize(&owner, p);
    TfOperWare* f = w.fOperWare1;
    server.take();
    // With no changes in the lines a reread is harmless, so it goes to the server.
    f->RereadReservationLines();
    EXPECT_TRUE(server.take().join(u' ').startsWith("dsOperWare201(@id_Oper=7,@Mode=0)"));
    f->lines()->edit();
    f->lines()->setValue(u"AmountOper", 8.0);
    // The line is posted but not saved. Reading again would bring back the stored quantity and
    // lose the 8, so the request must send nothing.
    f->lines()->post();
    f->RereadReservationLines();
    EXPECT_EQ(server.take(), QStringList());
    EXPECT_DOUBLE_EQ(f->lines()->asFloat(u"AmountOper"), 8.0);
}

// Esc in the nature combo picks "Расчет с контрагентом", stored as nature 0.
TEST_F(OperWareTest, EscInTheNatureComboPicksTheSettlement)
{
    TOperWare w;
    w.Initialize(&owner, params(7));
    TfOperWare* f = w.fOperWare1;
    // Starts from another entry, so that the key has a choice to change.
    f->cbKoef->setCurrentIndex(2);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f->cbKoef, &esc);
    EXPECT_EQ(f->cbKoef->currentText(), "Расчет с контрагентом");
    // The combo's choice reaches the header through StoreControls(), so it is called before Koeff
    // is read.
    f->StoreControls();
    EXPECT_EQ(f->header()->asInteger(u"Koeff"), 0);
}

// "+" beside a distribution: refused without an own object, then the new
// item of the business chosen and written into the header, the other list
// keeping its choice; a -1 of the server is said.
TEST_F(OperWareTest, ADistributionAddedFromTheEditor)
{
    // The list already holds the item the server will claim to have added, because the editor can
    // choose it only if its list has id 9.
    server.tables[QStringLiteral("dsFormal")].rows = {{9, "Реклама"}};
    server.tables[QStringLiteral("dsFunc")].rows = {{4, "Склад"}};
    // Captured by reference in the answer, so that the test can later turn the reply into -1.
    QVariant added = 9;
    server.answer = [&](const QString& member, QVariantList&) -> QVariant {
        if (member == u"GetBsnCur")
            return 1;
        return member == u"OP_FormalDistribAdd" ? added : QVariant(true);
    };
    int asked = 0;
    ExecHook<TFrmInputBoxStr>::hook = [&](TFrmInputBoxStr& d) {
        ++asked;
        EXPECT_EQ(d.windowTitle(), "Новое формальное распределения");
        EXPECT_EQ(d.Edit1->maxLength(), 50);
        d.Edit1->setText(QStringLiteral("Реклама"));
        return int(QDialog::Accepted);
    };
    // TearDown() clears two other hooks but not this one, and the lambda refers to asked, so the
    // guard removes it here.
    const auto unhook = qScopeGuard([] { ExecHook<TFrmInputBoxStr>::hook = nullptr; });
    TOperWare w;
    w.Initialize(&owner, params(-1));
    TfOperWare* f = w.fOperWare1;
    EXPECT_FALSE(f->sbForm->isEnabled());
    // Called directly, because a click on the disabled button would do nothing and the refusal
    // would not be reached.
    f->AddDistribution(true);
    EXPECT_EQ(boxes.last(), "Сначала выберите склад|Не введен склад");
    EXPECT_EQ(asked, 0);

    f->applyOwnObject(warehouse(1, 41, "Основной склад"));
    EXPECT_TRUE(f->sbForm->isEnabled());
    EXPECT_TRUE(f->sbFunc->isEnabled());
    // Chosen beforehand, to show that adding to the formal list leaves the choice in the other one
    // alone.
    f->lcFuncDistrib->setCurrentIndex(f->lcFuncDistrib->findData(4));
    server.take();
    f->sbForm->click();
    EXPECT_EQ(asked, 1);
    // The name typed in the box goes to the server with the business of the chosen warehouse, 1.
    EXPECT_TRUE(server.take().contains("OP_FormalDistribAdd(Реклама,1)"));
    EXPECT_EQ(f->lcFormalDistrib->currentText(), "Реклама");
    EXPECT_EQ(f->header()->asInteger(u"id_FormalDistrib"), 9);
    EXPECT_EQ(f->header()->asString(u"FormalDistribName"), "Реклама");
    EXPECT_EQ(f->header()->asInteger(u"id_FuncDistrib"), 4);

    // A negative reply is not an id: it is reported as an error, and the header keeps the 9 chosen
    // before.
    added = -1;
    f->sbForm->click();
    EXPECT_EQ(errors.last(), "Распределение не добавлено");
    EXPECT_EQ(f->header()->asInteger(u"id_FormalDistrib"), 9);
}

} // namespace
} // namespace qrt::test
