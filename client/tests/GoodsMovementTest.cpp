// The goods movement, stock and shipment windows over the stand-in server:
// the frames' row filters and reserve figures, the month bands, the
// debounced journal read, the re-read that finds its row again, the stock
// grid's layout, and what the windows refuse without a business or a
// warehouse.

#include "RefServerFake.h"

#include "DataTree.h"
#include "MonthBands.h"
#include "ReportGrid.h"
#include "frAvg_Goods.h"
#include "frMov_Goods.h"
#include "frMov_WareUn.h"
#include "uCAByDateLastBay.h"
#include "uCA_W.h"
#include "uMovWH.h"
#include "uMovWH_Adv.h"
#include "uPL_RR.h"
#include "uWHAvg.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QTreeView>

using namespace qrt;
using namespace qrt::client;
using qrt::test::RefWindowTest;

namespace {

// The order is a contract with movRow(), which fills these twenty fields by position. Out comes
// before in, as in its parameters.
const QString kMovFields = QStringLiteral(
    "id_Ctg_Goods I;id_BaseCtg_Goods I;id_Goods I;Name S255;MeasureName S50;Id_Currency I;id_Measure I;"
    "CurrencyName S30;TotalAmountOld F;TotalSumOld F;TotalAmountOut F;TotalSumOut F;TotalAmountIn F;TotalSumIn F;"
    "TotalAmount F;TotalSum F;AvgPrice F;TotalAmountRez F;TotalSumRez F;AmountDelta F");

// A movement row: category, parent, goods, name, out and in (quantity and
// sum alike), closing quantity and sum, reserved, issued, difference.
QVariantList movRow(const QVariant& ctg, const QVariant& parent, const QVariant& goods, const QString& name, double out,
    double in, double closing, double rez = 0, double issued = 0, const QVariant& delta = QVariant())
{
    // One figure fills both quantity and sum for out, in and closing. The reserve pair differs:
    // rez goes to TotalAmountRez and issued to TotalSumRez. Opening figures and the average price
    // stay zero.
    return {ctg, parent, goods, name, QStringLiteral("шт"), 1, 1, QStringLiteral("руб"), 0.0, 0.0, out, out, in, in,
        closing, closing, 0.0, rez, issued, delta};
}

// Splits a semicolon list into field definitions. Each piece is dereferenced unchecked, so a stray
// semicolon or an unknown type has no fallback here.
QList<FieldDef> fieldsOf(const QString& notation)
{
    QList<FieldDef> defs;
    for (const QString& f : notation.split(u';'))
        defs.append(*FieldDef::fromNotation(f));
    return defs;
}

// Runs the event loop for the full time, whatever happens. It serves to show that nothing more
// arrives, where pumpUntil() stops at the first success.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Runs the event loop until the condition holds, at most five seconds.
void pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    // A timeout returns without a word, so callers have to test the condition again afterwards.
    while (!done() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// The names of the nodes in tree order, children indented by a blank.
QStringList treeNames(const TDataTree& tree)
{
    QStringList out;
    for (const QModelIndex& n : TreeNodes(*tree.treeModel())) {
        // Depth is the number of parents: Мука under Сырье gets one blank, Перец under Специи gets
        // two.
        int depth = 0;
        for (QModelIndex p = n.parent(); p.isValid(); p = p.parent())
            ++depth;
        out << QString(depth, u' ') + n.data().toString();
    }
    return out;
}

// Returns the first match in tree order, or an invalid index when no node has the name, so names
// in the test data need to be unique.
QModelIndex nodeNamed(const TDataTree& tree, const QString& name)
{
    for (const QModelIndex& n : TreeNodes(*tree.treeModel()))
        if (n.data().toString() == name)
            return n;
    return {};
}

// Provides one goods tree and one journal for the frame and window tests. Category rows carry
// their own id and no goods; goods rows carry -1 as category and hang under the category in the
// parent field. Сырье (10) holds three goods and the category Специи (11), which holds two more.
class GoodsMovementTest : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        // A table is its parameter list, its fields and its rows. Соль and Перец sit on either
        // side of two rules: reserved 7 against issued 5 and the reverse, and a difference of
        // -50.01 against exactly -50. The three rows of the Специи branch have no movement, which
        // gives the movement filter something to hide.
        server.tables[QStringLiteral("dsMovGoods")]
            = {QStringLiteral("@ID_Warehouse;@ShowNull;@DateFrom;@DateTo"), kMovFields,
                {movRow(10, QVariant(), QVariant(), QStringLiteral("Сырье"), 3, 5, 12),
                    movRow(-1, 10, 101, QStringLiteral("Мука"), 1, 2, 4),
                    movRow(-1, 10, 102, QStringLiteral("Сахар"), 1, 1, 3),
                    movRow(-1, 10, 103, QStringLiteral("Соль"), 1, 2, 5, 7, 5, -50.01),
                    movRow(11, 10, QVariant(), QStringLiteral("Специи"), 0, 0, 0),
                    movRow(-1, 11, 104, QStringLiteral("Перец"), 0, 0, 0, 5, 7, -50),
                    movRow(-1, 11, 105, QStringLiteral("Корица"), 0, 0, 0)}};
        // One row is enough, because the tests look at the parameters of the call and at whether
        // the journal is open, not at its contents.
        server.tables[QStringLiteral("dsArcWare")]
            = {QStringLiteral("@ID_Warehouse;@HasViza;@DateFrom;@DateTo;@id_Goods"),
                QStringLiteral("id_Oper I;OperVid I;id_Goods I;WareName S255;AmountOper F"),
                {{7, 1, 101, QStringLiteral("Мука"), 2.0}}};
    }
};

// --- row rules -------------------------------------------------------------------------

TEST(GoodsMovementRules, FiltersHideBelowTheirThresholds)
{
    ClientDataSet ds;
    ds.createDataSet(fieldsOf(kMovFields));
    // The value in move is used for both out and in. The filter's flags are, in order, movement,
    // closing stock and reserve. The last two fields are the verdicts expected from the two frames
    // on the same row.
    struct Case {
        const char* name;
        double move;
        double closing;
        double rez;
        MovFilter filter;
        bool goodsHidden; // the one-warehouse frame: below 0.005
        bool unHidden; // the lists' frame: exact zeros only
    };
    // The pair 0.004 and -0.004 shows that size counts and not sign, and 0.005 shows that the
    // limit itself stays visible. With two boxes ticked, one match hides the row: a moved item
    // with closing zero goes.
    const Case cases[] = {
        {"movement 0.004 each", 0.004, 9, 0, {true, false, false}, true, false},
        {"movement -0.004 each", -0.004, 9, 0, {true, false, false}, true, false},
        {"movement 0.005", 0.005, 9, 0, {true, false, false}, false, false},
        {"no movement", 0, 9, 0, {true, false, false}, true, true},
        {"closing 0.004", 1, 0.004, 0, {false, true, false}, true, false},
        {"closing zero", 1, 0, 0, {false, true, false}, true, true},
        {"reserve 0.004", 1, 1, 0.004, {false, false, true}, true, false},
        {"moved, closing zero, both ticked", 1, 0, 0, {true, true, false}, true, true},
        {"nothing ticked", 0, 0, 0, {}, false, false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that record 0 is the row just added.
        ds.emptyDataSet();
        ds.appendRecord(movRow(-1, 10, 1, QStringLiteral("x"), c.move, c.move, c.closing, c.rez, c.rez));
        const RecordRef r = ds.recordAt(0);
        EXPECT_EQ(MovGoodsRowHidden(r, c.filter), c.goodsHidden) << c.name;
        MovFilter un = c.filter;
        un.rez = false;
        // The reserve case is checked against the one-warehouse rule alone; its unHidden value is
        // not read.
        if (!c.filter.rez)
            EXPECT_EQ(MovWareUnRowHidden(r, un), c.unHidden) << c.name;
    }
}

// DeltaRez is reserved minus issued: 7 - 5 = 2, and equal figures give a zero, not an empty value.
// Issuing more than was reserved gives null. A row turns red strictly below -50, and an empty
// difference leaves it uncoloured.
TEST(GoodsMovementRules, ReserveLeftAndRedRows)
{
    EXPECT_TRUE(isNullish(DeltaRez(5, 7)));
    EXPECT_DOUBLE_EQ(DeltaRez(7, 5).toDouble(), 2);
    EXPECT_DOUBLE_EQ(DeltaRez(5, 5).toDouble(), 0);
    EXPECT_FALSE(MovRowRed(-50));
    EXPECT_TRUE(MovRowRed(-50.01));
    EXPECT_FALSE(MovRowRed(QVariant()));
}

// The list has a fixed length of 18 bands starting at the month of the first date; the period
// decides which of them are visible. Days within the month play no part.
TEST(GoodsMovementRules, MonthBandsFromTheFirstMonthAtMostEighteen)
{
    const auto shown = [](const QList<MonthBand>& bands) {
        QStringList out;
        for (const MonthBand& b : bands)
            if (b.visible)
                out << b.month.toString(QStringLiteral("MM.yyyy"));
        return out;
    };
    const QList<MonthBand> three = MonthBands(QDate(2026, 1, 15), QDate(2026, 3, 10));
    EXPECT_EQ(three.size(), 18);
    EXPECT_EQ(shown(three), (QStringList{"01.2026", "02.2026", "03.2026"}));
    // The hidden bands carry months too: January 2026 plus 17 months is June 2027.
    EXPECT_EQ(three[17].month, QDate(2027, 6, 1));
    // May 2025 to December 2026 spans 20 months; the last two are cut off, leaving October 2026 at
    // the end.
    const QStringList twenty = shown(MonthBands(QDate(2025, 5, 20), QDate(2026, 12, 3)));
    EXPECT_EQ(twenty.size(), 18);
    EXPECT_EQ(twenty.first(), QStringLiteral("05.2025"));
    EXPECT_EQ(twenty.last(), QStringLiteral("10.2026"));
}

// The shortfall is AvgTotal less Avg_Amount, 10 - 4 = 6, and its sum is 6 * 2.5 = 15. The second
// row lacks nothing and the third is a category with the same figures as the first; both give
// null.
TEST(GoodsMovementRules, ConsumablesShortfallOnGoodsRowsOnly)
{
    ClientDataSet ds;
    ds.createDataSet(fieldsOf(QStringLiteral("id_Ctg_Goods I;AvgTotal F;Avg_Amount F;Avg_Price F")));
    ds.appendRecord({-1, 10.0, 4.0, 2.5});
    ds.appendRecord({-1, 10.0, 10.0, 2.5});
    ds.appendRecord({12, 10.0, 4.0, 2.5});
    const RRShortfall short0 = RRShortfallOf(ds.recordAt(0));
    EXPECT_DOUBLE_EQ(short0.amount.toDouble(), 6);
    EXPECT_DOUBLE_EQ(short0.sum.toDouble(), 15);
    EXPECT_TRUE(isNullish(RRShortfallOf(ds.recordAt(1)).amount));
    EXPECT_TRUE(isNullish(RRShortfallOf(ds.recordAt(2)).sum));
}

// --- the frames ------------------------------------------------------------------------

TEST_F(GoodsMovementTest, GoodsRowsHangUnderTheirCategoryKeyedByGoods)
{
    // Siblings stand in ascending order of closing sum: Специи 0, Сахар 3, Мука 4, Соль 5. Перец
    // and Корица tie at zero and keep the order in which they were read.
    QWidget host;
    host.setObjectName(QStringLiteral("MovWH"));
    TfMov_Goods frame(&host, QStringLiteral("TMovWH"));
    frame.LoadTree(1, 1, false);
    frame.dxDBTreeList1->view()->expandAll();
    // Siblings by closing sum, as the frame opens.
    EXPECT_EQ(treeNames(*frame.dxDBTreeList1),
        (QStringList{"Сырье", " Специи", "  Перец", "  Корица", " Сахар", " Мука", " Соль"}));
    const QModelIndex salt = nodeNamed(*frame.dxDBTreeList1, QStringLiteral("Соль"));
    const QModelIndex pepper = nodeNamed(*frame.dxDBTreeList1, QStringLiteral("Перец"));
    // DeltaRez is not among the fields read, so the frame works it out: 7 - 5 shows "2,00" for
    // Соль, while 5 - 7 for Перец leaves the cell blank.
    const int delta = frame.dxDBTreeList1->columnOf(QStringLiteral("DeltaRez"));
    EXPECT_EQ(salt.siblingAtColumn(delta).data().toString(), QStringLiteral("2,00"));
    EXPECT_EQ(pepper.siblingAtColumn(delta).data().toString(), QString());
    // The colour follows AmountDelta although it is painted on the price cell: -50.01 for Соль is
    // red, -50 for Перец has no background at all.
    const int price = frame.dxDBTreeList1->columnOf(QStringLiteral("AvgPrice"));
    EXPECT_EQ(salt.siblingAtColumn(price).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(pepper.siblingAtColumn(price).data(Qt::BackgroundRole).isValid());
    // No warehouse: nothing read, an empty tree.
    const int reads = server.reads;
    // The read counter must stand still while the old rows disappear, so clearing the tree cannot
    // depend on an answer from the server.
    frame.LoadTree(QVariant(), 1, false);
    EXPECT_EQ(server.reads, reads);
    EXPECT_EQ(frame.dxDBTreeList1->topLevelCount(), 0);
}

// Checks that moving the focus starts a timer instead of a read, and that the timer's read uses
// the node focused last.
TEST_F(GoodsMovementTest, FastNodeChangesReadTheJournalOnceForTheLast)
{
    QWidget host;
    host.setObjectName(QStringLiteral("MovWH"));
    TfMov_Goods frame(&host, QStringLiteral("TMovWH"));
    frame.LoadTree(1, 1, false);
    frame.dxDBTreeList1->view()->expandAll();
    // Drops the calls made by loading, so the later counts cover the journal alone.
    server.take();
    // Five changes well within half a second: only events pass between them.
    for (const char* name : {"Мука", "Сахар", "Соль", "Перец", "Мука"}) {
        frame.dxDBTreeList1->setCurrent(nodeNamed(*frame.dxDBTreeList1, QString::fromUtf8(name)));
        // Lets the change be handled without waiting, so the timer has no chance to run out
        // between two nodes.
        QCoreApplication::processEvents();
    }
    // Looks at the calls without taking them; a read sent too early would still be counted below.
    EXPECT_TRUE(server.calls.filter(QStringLiteral("dsArcWare")).isEmpty());
    EXPECT_TRUE(frame.Timer1->isActive());
    pumpUntil([&frame] { return frame.cdsArcWare.isActive(); });
    // The journal opens with the first read. The extra wait gives a second one time to show up.
    pump(100);
    const QStringList reads = server.take().filter(QStringLiteral("dsArcWare"));
    ASSERT_EQ(reads.size(), 1);
    // 101 is Мука, the last name in the list; 102 to 104 would mean that an earlier node was read.
    EXPECT_TRUE(reads[0].contains(QStringLiteral("@id_Goods=101"))) << reads[0].toStdString();
    EXPECT_TRUE(reads[0].contains(QStringLiteral("@HasViza=true"))) << reads[0].toStdString();
    EXPECT_TRUE(frame.aExportOps->isEnabled());
    // A category leaves the journal empty and the export off.
    frame.dxDBTreeList1->setCurrent(nodeNamed(*frame.dxDBTreeList1, QStringLiteral("Специи")));
    // A category has no goods id, so its journal is closed without asking the server, and the wait
    // is for the closing.
    pumpUntil([&frame] { return !frame.cdsArcWare.isActive(); });
    EXPECT_TRUE(server.take().filter(QStringLiteral("dsArcWare")).isEmpty());
    EXPECT_FALSE(frame.cdsArcWare.isActive());
    EXPECT_FALSE(frame.aExportOps->isEnabled());
}

// Follows the focus on Соль through a fresh read, a filter that removes other rows and the removal
// of that filter. The node is rebuilt at these steps, so it has to be found again by its goods.
TEST_F(GoodsMovementTest, RefreshAndFiltersKeepTheFocusedGoods)
{
    QWidget host;
    host.setObjectName(QStringLiteral("MovWH"));
    TfMov_Goods frame(&host, QStringLiteral("TMovWH"));
    frame.LoadTree(1, 1, false);
    frame.LocateNode(103, -13);
    EXPECT_EQ(frame.dxDBTreeList1->current().data().toString(), QStringLiteral("Соль"));
    frame.BitBtn2Click();
    EXPECT_EQ(frame.dxDBTreeList1->current().data().toString(), QStringLiteral("Соль"));
    frame.cbMove->click();
    // Специи, Перец and Корица have neither in nor out and disappear; Сырье stays with the three
    // goods that moved.
    EXPECT_EQ(treeNames(*frame.dxDBTreeList1), (QStringList{"Сырье", " Сахар", " Мука", " Соль"}));
    EXPECT_EQ(frame.dxDBTreeList1->current().data().toString(), QStringLiteral("Соль"));
    frame.cbMove->click();
    // All seven nodes are back under the single root, so filtering hides rows without losing them
    // from the data.
    EXPECT_EQ(frame.dxDBTreeList1->treeModel()->rowCount(), 1);
    EXPECT_EQ(TreeNodes(*frame.dxDBTreeList1->treeModel()).size(), 7);
}

// Checks the two steps of finding a place again: first the same object by its own id, then, if it
// is gone, the first child of its former parent.
TEST_F(GoodsMovementTest, RereadFindsTheObjectBeforeItsSiblings)
{
    ClientDataSet ds;
    ds.createDataSet(fieldsOf(QStringLiteral("ID I;id_CAGroup I;id_ContrAgent I;Name S50")));
    ds.appendRecord({1, QVariant(), QVariant(), QStringLiteral("Оптовики")});
    ds.appendRecord({2, 1, 10, QStringLiteral("Альфа")});
    ds.appendRecord({3, 1, 11, QStringLiteral("Бета")});
    TDataTree tree;
    tree.bind(&ds, QStringLiteral("ID"), QStringLiteral("id_CAGroup"), QString());
    tree.setDataColumns({{QString()}}, {{QStringLiteral("Name"), QStringLiteral("Название"), 0}});
    tree.rebuild();
    tree.view()->expandAll();
    tree.setCurrent(nodeNamed(tree, QStringLiteral("Бета")));
    // The spot is taken before the rebuild, because model indexes do not outlive it. The same spot
    // serves both searches below.
    const TreeSpot spot = tree.spot(QStringLiteral("id_ContrAgent"), QStringLiteral("id_CAGroup"));
    tree.rebuild();
    ASSERT_TRUE(tree.locate(spot, QStringLiteral("id_ContrAgent"), QStringLiteral("id_CAGroup")));
    EXPECT_EQ(tree.current().data().toString(), QStringLiteral("Бета"));
    // Gone: its parent's first child stands in.
    ds.last();
    // Бета was appended last, so this deletes the focused counterparty. Its parent, Оптовики,
    // still has Альфа.
    ds.deleteRecord();
    tree.rebuild();
    ASSERT_TRUE(tree.locate(spot, QStringLiteral("id_ContrAgent"), QStringLiteral("id_CAGroup")));
    EXPECT_EQ(tree.current().data().toString(), QStringLiteral("Альфа"));
}

TEST_F(GoodsMovementTest, ListsFrameSendsTheSuppliedListsAndOffersNoRevaluation)
{
    // The same twenty fields under other key names, so movRow() still fits. The replacements work
    // on a copy, since replace() changes the string in place.
    server.tables[QStringLiteral("dsCAWare_Mov")]
        = {QStringLiteral("@ID;@id_business;@IDContrAgentList;@IDContrAgentGroupList;@IDGoodsList;@IDGoodsGroupList;"
                          "@ShowNull;@DateFrom;@DateTo"),
            QString(kMovFields)
                .replace(QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_Ctg"))
                .replace(QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_BaseCtg"))
                .replace(QStringLiteral("id_Goods"), QStringLiteral("id_Ware")),
            {movRow(10, QVariant(), QVariant(), QStringLiteral("Сырье"), 0.004, 0.004, 1),
                movRow(-1, 10, 101, QStringLiteral("Мука"), 0.004, 0.004, 1)}};
    QWidget host;
    host.setObjectName(QStringLiteral("MovCA"));
    TfMov_WareUn frame(&host, QStringLiteral("TMovCA"));
    // Reading is disabled until Initialize() supplies what the request needs.
    EXPECT_FALSE(frame.BitBtn2->isEnabled());
    EXPECT_FALSE(frame.aReVal->isVisible());
    MovSuppliers s;
    // One supplier is set and the others are left empty, to see both kinds of list in one request.
    s.counterparties = [] { return QVariant(QStringLiteral("5")); };
    frame.Initialize(201, 1, s);
    server.take();
    frame.LoadTree();
    const QStringList calls = server.take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("@ID=201"))) << calls[0].toStdString();
    // The comma after the value belongs to the match: it pins the list to exactly "5". For the
    // goods list, which has no supplier, nothing may stand between the equals sign and the comma.
    EXPECT_TRUE(calls[0].contains(QStringLiteral("@IDContrAgentList=5,"))) << calls[0].toStdString();
    EXPECT_TRUE(calls[0].contains(QStringLiteral("@IDGoodsList=,"))) << calls[0].toStdString();
    // 0.004 is movement here: only zeros hide.
    frame.cbMove->click();
    frame.dxDBTreeList1->view()->expandAll();
    EXPECT_EQ(treeNames(*frame.dxDBTreeList1), (QStringList{"Сырье", " Мука"}));
}

// --- the windows -------------------------------------------------------------------------

TEST_F(GoodsMovementTest, AverageStockRefusesWithoutABusinessAndSendsNullLists)
{
    // One goods row without a parent, so a successful read shows up as one top-level node.
    server.tables[QStringLiteral("dsWHAvg")] = {
        QStringLiteral("@id_business;@ShowNull;@DateFrom;@DateTo;@IDWHList;@IDWHGroupList;"
                       "@IDGoodsList;@IDGoodsGroupList"),
        QStringLiteral("id_Ctg_Goods I;id_BaseCtg_Goods I;id_Goods I;Name S255;TotalSumOld F;Id_Currency I;"
                       "TotalAmountOld F;id_Measure I;MeasureName S50;CurrencyName S30"),
        {{-1, QVariant(), 101, QStringLiteral("Мука"), 50.0, 1, 5.0, 1, QStringLiteral("кг"), QStringLiteral("руб")}}};
    TWHAvg w;
    EXPECT_FALSE(w.fAvg_Goods1->aReVal->isVisible());
    server.take();
    w.fAvg_Goods1BitBtn2Click();
    // The refusal has to show its message and stop before the request is sent.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Выберите бизнес|Не выбран бизнес")});
    EXPECT_TRUE(server.take().filter(QStringLiteral("dsWHAvg")).isEmpty());

    TParamBlnc p;
    // The parameter block is initialised before the window gets it; the business is then chosen
    // through the selector, as a user would.
    InitParamBlnc(p);
    w.Initialize(p, true);
    w.fBsnSelector1->SetBsnID(1);
    // Both dates are the same day on purpose. The request has to stretch it from 00:00:00.000 to
    // 23:59:59.999, or the day's operations would fall outside the period.
    w.fAvg_Goods1->dtFrom->setDate(QDate(2026, 3, 4));
    w.fAvg_Goods1->dtTo->setDate(QDate(2026, 3, 4));
    w.fAvg_Goods1BitBtn2Click();
    const QStringList reads = server.take().filter(QStringLiteral("dsWHAvg"));
    ASSERT_EQ(reads.size(), 1);
    // An unset list leaves nothing after the equals sign. The goods group list is the last
    // parameter, so it ends with the bracket instead of a comma.
    for (const char* list : {"@IDWHList=,", "@IDWHGroupList=,", "@IDGoodsList=,", "@IDGoodsGroupList=)"})
        EXPECT_TRUE(reads[0].contains(QString::fromLatin1(list))) << list << " in " << reads[0].toStdString();
    EXPECT_TRUE(reads[0].contains(QStringLiteral("@DateFrom=2026-03-04T00:00:00.000")));
    EXPECT_TRUE(reads[0].contains(QStringLiteral("@DateTo=2026-03-04T23:59:59.999")));
    EXPECT_EQ(w.fAvg_Goods1->dxDBTreeList1->topLevelCount(), 1);
}

// Lays out a flat record set as blocks: F = 0 for sums, F = 1 for quantities. Title and warehouse
// lines span the row, which is why their text comes back from all four columns.
TEST_F(GoodsMovementTest, StockGridBlocksWarehouseHeadersAndTotals)
{
    ClientDataSet ds;
    ds.createDataSet(fieldsOf(QStringLiteral(
        "F I;Id_Currency I;ID_Measure I;MesName S50;Total F;AvgPrice F;CrnName S30;WHName S50;ID_Warehouse I")));
    TReportGrid grid;
    // Without records the grid still has a row to show, with the word for empty in it.
    LayoutWareState(grid, ds);
    EXPECT_EQ(grid.displayText(0, 1), QStringLiteral("пусто"));
    EXPECT_EQ(grid.displayText(0, 4), QStringLiteral("пусто"));

    ds.appendRecord(
        {0, 1, QVariant(), QVariant(), 4567.5, QVariant(), QStringLiteral("руб"), QStringLiteral("Склад А"), 1});
    ds.appendRecord(
        {0, 1, QVariant(), QVariant(), 100.0, QVariant(), QStringLiteral("руб"), QStringLiteral("Склад Б"), 2});
    // A record without a warehouse is the total, 4567.5 + 100 = 4667.5; it gets no warehouse line
    // above it.
    ds.appendRecord({0, 1, QVariant(), QVariant(), 4667.5, QVariant(), QStringLiteral("руб"), QVariant(), QVariant()});
    ds.appendRecord({1, 1, 1, QStringLiteral("кг"), 3.0, 2.5, QStringLiteral("руб"), QStringLiteral("Склад Б"), 2});
    LayoutWareState(grid, ds);
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(
                        grid.displayText(r, 1), grid.displayText(r, 2), grid.displayText(r, 3), grid.displayText(r, 4));
    EXPECT_EQ(rows,
        (QStringList{"Сумма остатков|Сумма остатков|Сумма остатков|Сумма остатков", "Сумма|Валюта|Валюта|Валюта",
            "Склад: Склад А|Склад: Склад А|Склад: Склад А|Склад: Склад А", "4 567,50|руб|руб|руб",
            "Склад: Склад Б|Склад: Склад Б|Склад: Склад Б|Склад: Склад Б", "100,00|руб|руб|руб", "4 667,50|руб|руб|руб",
            "Количество остатков|Количество остатков|Количество остатков|Количество остатков",
            "Кол-во|Ед. измерения|Ср. цена|Валюта", "3,00|кг|2,50|руб"}));
    // Rows count from the block title at 0: row 5 is the 100,00 of Склад Б and row 6 the total.
    // The tag tells a total from an ordinary row.
    EXPECT_EQ(grid.tag(6, 1), 3);
    EXPECT_EQ(grid.tag(5, 1), 0);
}

// Switching column settings has to change the layout alone. The read counter is kept from before
// the switches and compared after them.
TEST_F(GoodsMovementTest, ShipmentSettingsRebuildMonthsWithoutReading)
{
    TCA_W w;
    w.dtFrom->setDate(QDate(2026, 1, 15));
    w.dtTo->setDate(QDate(2026, 3, 10));
    w.buildMonthColumns();
    const auto shownPerMonth = [&w] {
        QStringList out;
        const TDataTree& t = *w.dxDBTreeList1;
        // Starts at 1, because band 0 is not one of the months. For the visible bands it counts
        // the visible columns, giving entries such as "01.2026:6".
        for (int band = 1; band < t.bands().size(); ++band) {
            if (!t.bands()[band].visible)
                continue;
            int n = 0;
            for (int c = 0; c < t.dataColumns().size(); ++c)
                n += t.dataColumns()[c].band == band && t.dataColumns()[c].visible ? 1 : 0;
            out << t.bands()[band].caption + u':' + QString::number(n);
        }
        return out;
    };
    EXPECT_EQ(shownPerMonth(), (QStringList{"01.2026:6", "02.2026:6", "03.2026:6"}));
    const int reads = server.reads;
    // The two settings together take two columns from each month, 6 to 4, while the months
    // themselves stay.
    for (const char* item : {"miMS", "miRent"})
        w.pmSett->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    EXPECT_EQ(shownPerMonth(), (QStringList{"01.2026:4", "02.2026:4", "03.2026:4"}));
    EXPECT_EQ(server.reads, reads);
}

// Initialize() with a warehouse and a goods id loads the tree and focuses the item; repeating it
// with the same parameters must not read again.
TEST_F(GoodsMovementTest, WarehouseWindowLoadsAWarehouseOnce)
{
    server.answer = [](const QString& member, QVariantList& args) -> QVariant {
        // Calls other than GetWH just succeed. GetWH answers through its arguments: the warehouse
        // name in args[1] and its group in args[2], which the window joins as "Главный/Склад".
        if (member != QStringLiteral("GetWH"))
            return true;
        args[1] = QStringLiteral("Склад");
        args[2] = QStringLiteral("Главный");
        args[3] = 1;
        return 1;
    };
    TMovWH w;
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Warehouse = 5;
    // 103 is Соль, so the window has to focus it after the tree is loaded.
    p.id_Goods = 103;
    w.Initialize(p);
    EXPECT_EQ(w.edWH->text(), QStringLiteral("Главный/Склад"));
    EXPECT_EQ(w.fMov_Goods1->dxDBTreeList1->current().data().toString(), QStringLiteral("Соль"));
    const int reads = server.reads;
    w.Initialize(p);
    EXPECT_EQ(server.reads, reads);
}

// Two ways to read with no business chosen: LoadLastBay() given a null sends nothing, while the
// button sends its request with -1 in place of the id.
TEST_F(GoodsMovementTest, LastShipmentsReadOnlyWithABusinessAndSendMinusOne)
{
    // No rows are needed, as the test looks at the calls alone.
    server.tables[QStringLiteral("dsCAByDateLastBay")] = {QStringLiteral("@id_business;@DateFrom;@DateTo;@id_User"),
        QStringLiteral("ID I;id_ContrAgent I;id_CAGroup I;id_CAGroup2 I;Name S255;LastDate DT;HasCH I"), {}};
    TCAByDateLastBay w;
    // Drops whatever the window's construction asked for, so the empty list below speaks for
    // LoadLastBay().
    server.take();
    w.LoadLastBay(QVariant());
    EXPECT_TRUE(server.take().isEmpty());
    w.Button1->click();
    const QStringList calls = server.take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("dsCAByDateLastBay(@id_business=-1,"))) << calls[0].toStdString();
}

} // namespace
