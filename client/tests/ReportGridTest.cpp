/*
 * Checks the report grid and banded tree, and above all the Excel workbooks made from them.
 * Helpers build a sample grid or tree, the export writes a workbook into a temporary folder, and a
 * Python script using openpyxl reads it back as JSON, so the file is judged by an independent
 * reader. The fixture replaces the spreadsheet check, the opening of workbooks and the message
 * boxes, so no desktop program is started. Other tests work on the grid in memory: sums of
 * selected cells, merges, row groups, resizing and batched updates.
 */
#include "ReportGrid.h"
#include "ActionGuard.h"
#include "BandedTree.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "ReportGridTools.h"
#include "XlsxDesktop.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// What openpyxl reads of the workbook's first sheet: cells (value, bold,
// fill colour, number format), merges, row heights and column widths.
QJsonObject readBack(const QString& path)
{
    // Cells are keyed "row,column", both counted from 1. A cell without a value is still listed if
    // it is bold or filled, since the tests check header styling too; other blank cells are left
    // out. Heights and widths appear only where the sheet sets them.
    static const char* const script = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.font.b and c.fill.fill_type is None:
            continue
        fill = c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else ''
        cells['%d,%d' % (c.row, c.column)] = {'v': c.value, 'b': bool(c.font.b), 'sz': c.font.sz,
            'fill': fill if isinstance(fill, str) else '', 'fmt': c.number_format}
merges = [[m.min_row, m.min_col, m.max_row, m.max_col] for m in ws.merged_cells.ranges]
heights = {str(r): d.height for r, d in ws.row_dimensions.items() if d.height}
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
print(json.dumps({'cells': cells, 'merges': merges, 'heights': heights, 'widths': widths, 'maxRow': ws.max_row}))
)PY";
    QProcess p;
    // The script and the path go as separate arguments without a shell, so spaces or quotes in
    // them need no escaping. The machine needs this interpreter with openpyxl installed.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    p.waitForFinished(30000);
    const QByteArray out = p.readAllStandardOutput();
    // A script failure is recorded with its error text but does not stop the test; the caller then
    // gets whatever object the output parses to, possibly an empty one.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

// A cell that was not listed gives an empty object. Indexing that temporary inserts a null value
// under the requested name, so isNull() holds for a missing cell as well as for a listed one
// without a value.
QJsonObject cellOf(const QJsonObject& book, int row, int col)
{
    return book[QStringLiteral("cells")].toObject()[QStringLiteral("%1,%2").arg(row).arg(col)].toObject();
}

class ReportGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Qt takes its temporary folder from this variable, so generated workbooks land in the
        // fixture's folder and are removed with it.
        qputenv("TMPDIR", dir.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        SetSpreadsheetProbe([] { return true; });
        // Keeps the path and reports success, which lets a test compare the workbook opened with
        // the one returned.
        SetWorkbookOpener([this](const QString& p) {
            opened = p;
            return true;
        });
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetSpreadsheetProbe(nullptr);
        SetWorkbookOpener(nullptr);
        DialogService::setHandler(nullptr);
    }
    void select(TReportGrid& g, const QList<QPoint>& cells)
    {
        // A point is (column, row), the reverse of the row-first grid calls. The Select flag adds
        // to the selection, so cells picked earlier stay selected.
        for (const QPoint& c : cells)
            g.selectionModel()->select(g.model()->index(c.y(), c.x()), QItemSelectionModel::Select);
    }
    QTemporaryDir dir;
    QString opened;
    QStringList boxes;
};

TEST_F(ReportGridTest, SumOfSelectedCellsReadsTheShownNumbers)
{
    struct Case {
        QStringList texts;
        const char* sum;
    } cases[] = {
        {{QStringLiteral("1 234,50"), QStringLiteral("слово"), QStringLiteral("10")}, "1244.5"},
        {{QStringLiteral("abc"), QString(), QStringLiteral("12.03.2024")}, "0"},
        {{QStringLiteral("-0,01"), QStringLiteral("0.01"), QString::fromUtf8("1\u00a0000")}, "1000"},
        {{QStringLiteral("0,10"), QStringLiteral("0,20"), QStringLiteral("0,70")}, "1"},
    };
    // Text that is not a number adds nothing, and a date is not read as one: "1 234,50", a word
    // and "10" give 1244.5. Comma and point both work as the decimal sign, and a no-break space
    // may group thousands. The comparison is between decimals, so no rounding tolerance is
    // involved.
    for (const Case& c : cases) {
        TReportGrid g;
        g.setColumnCount(3);
        g.setRowCount(1);
        for (int i = 0; i < c.texts.size(); ++i)
            g.setCell(0, i, c.texts[i]);
        select(g, {{0, 0}, {1, 0}, {2, 0}});
        EXPECT_EQ(SumSelectedCells(g), *Decimal::fromString(QString::fromLatin1(c.sum)))
            << c.texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ReportGridTest, SumOfSelectedCellsTakesMergedCellsByTheirBase)
{
    TReportGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    g.setCell(0, 0, QStringLiteral("5"));
    // The arguments are row, column, row span and column span: cell (0, 0) now also covers (0, 1).
    g.mergeCells(0, 0, 1, 2);
    g.setCell(1, 2, QStringLiteral("2,5"));
    // Selects row 0, column 1, which is covered by the merge and counts as its base value 5, and
    // row 1, column 2 with 2.5. The sum is 7.5.
    select(g, {{1, 0}, {2, 1}});
    EXPECT_DOUBLE_EQ(SumSelectedCells(g).toDouble(), 7.5);
    EXPECT_EQ(SelectedSumText(g), QStringLiteral("7,5"));
    EXPECT_EQ(g.baseCell(0, 1), QPoint(0, 0));
    EXPECT_TRUE(g.inHorizontalMerge(0, 1));
    EXPECT_FALSE(g.inVerticalMerge(0, 1));
}

TEST_F(ReportGridTest, CellValuesForTheWorkbook)
{
    const QString fmt = QStringLiteral("0.##");
    struct Case {
        QVariant in;
        QVariant out;
    } cases[] = {
        {QStringLiteral(" 12,5 "), 12.5},
        {QStringLiteral("1 234,50"), 1234.5},
        {QStringLiteral("12.03.2024"), QStringLiteral("12.03.2024")},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("a\rb"), QStringLiteral("a b")},
        {QStringLiteral("Счет 12"), QStringLiteral("Счет 12")},
        {true, QStringLiteral("Да")},
        {false, QStringLiteral("Нет")},
        {12.345, 12.35},
        {qint64(7), 7.0},
        {decimalValue(*Decimal::fromString(u"-3.333")), -3.33},
    };
    // Numbers and numeric texts become doubles, other texts stay texts, a carriage return turns
    // into a space and Booleans become words. The format "0.##" also rounds the value itself, so
    // -3.333 is exported as -3.33.
    for (const Case& c : cases) {
        const QVariant v = GridCellToExcelValue(c.in, fmt);
        // The type is compared separately because variants of different numeric types can compare
        // equal: the integer 7 would pass for 7.0.
        EXPECT_EQ(v.typeId(), c.out.typeId()) << c.in.toString().toStdString();
        EXPECT_EQ(v, c.out) << c.in.toString().toStdString();
    }
}

// A grid as the cards build it: three header rows with vertical and
// horizontal merges, a tag-1 row, a tall row, a hidden row, a long text.
void fillCard(TReportGrid& g)
{
    // Rows 0 to 2 are the header and rows 3 to 6 the body. Header cells carry tag 4, while tag 1
    // marks the opening balance in row 3 and the turnover in row 6. The tests address sheet cells
    // by position, so moving a row or column here shifts their expectations.
    g.setColumnCount(5);
    g.setRowCount(7);
    g.setFixedRows(3);
    g.mergeCells(0, 0, 3, 1);
    g.setCell(0, 1, QStringLiteral("Номер"), 4);
    g.mergeCells(0, 1, 3, 1);
    g.setCell(0, 2, QStringLiteral("Движение"), 4);
    g.mergeCells(0, 2, 1, 3);
    g.setCell(1, 2, QStringLiteral("USD"), 4);
    g.mergeCells(1, 2, 1, 2);
    g.setCell(2, 2, QStringLiteral("Приход"), 4);
    g.setCell(2, 3, QStringLiteral("Расход"), 4);
    g.setCell(2, 4, QStringLiteral("Баланс"), 4);
    g.setCell(3, 1, QStringLiteral("Входящий остаток на 01.01.2025    1 000,00 USD"), 1);
    g.mergeCells(3, 1, 1, 4);
    g.setCell(4, 1, QStringLiteral("12-3"));
    g.setCell(4, 2, QStringLiteral("1 500,25"));
    // Far longer than any sensible column, to push the exported width to its limit.
    g.setCell(4, 4, QString(300, QLatin1Char('x')));
    // Three heights for three cases: 40 is carried into the sheet, 24 is not, and 0 hides the row
    // in the grid.
    g.setGridRowHeight(4, 40);
    g.setCell(5, 1, QStringLiteral("12-4"));
    g.setCell(5, 3, QStringLiteral("0,5"));
    g.setGridRowHeight(5, 24);
    g.setCell(6, 1, QStringLiteral("Оборот"), 1);
    g.setGridRowHeight(6, 0);
}

TEST_F(ReportGridTest, GridWorkbookWithTitle)
{
    TReportGrid g;
    fillCard(g);
    // The title goes to sheet row 2 and the grid starts at row 3, which fixes the row numbers in
    // the checks below.
    const QString path = ExportGridToExcel(g, QStringLiteral("Движение по счету"), QStringLiteral("0.##"));
    ASSERT_EQ(opened, path);
    const QJsonObject book = readBack(path);

    EXPECT_EQ(cellOf(book, 2, 1)[QStringLiteral("v")].toString(), QStringLiteral("Движение по счету"));
    EXPECT_TRUE(cellOf(book, 2, 1)[QStringLiteral("b")].toBool());
    EXPECT_EQ(cellOf(book, 2, 1)[QStringLiteral("sz")].toDouble(), 14);
    // Grid row r, column c at (3 + r, c + 1).
    EXPECT_EQ(cellOf(book, 3, 2)[QStringLiteral("v")].toString(), QStringLiteral("Номер"));
    // This is grid cell (1, 1), covered in the grid by the three-row merge of the number caption.
    // It is blank in the sheet but still listed because header cells are bold and filled.
    EXPECT_TRUE(cellOf(book, 4, 2)[QStringLiteral("v")].isNull()) << "vertical merges are not kept";
    // Grid cell (4, 2): the text "1 500,25" arrives as a number with a format of its own, while
    // "12-3" beside it stays text.
    EXPECT_EQ(cellOf(book, 7, 3)[QStringLiteral("v")].toDouble(), 1500.25);
    EXPECT_EQ(cellOf(book, 7, 3)[QStringLiteral("fmt")].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cellOf(book, 7, 2)[QStringLiteral("v")].toString(), QStringLiteral("12-3"));

    for (const QJsonValue& m : book[QStringLiteral("merges")].toArray()) {
        const QJsonArray a = m.toArray();
        EXPECT_EQ(a[0].toInt(), a[2].toInt()) << "only horizontal merges";
    }
    // The opening balance, grid row 3 from column 1 over four columns, becomes sheet row 6,
    // columns 2 to 5. The next line is the movement caption: grid row 0 from column 2 over three
    // columns.
    EXPECT_TRUE(book[QStringLiteral("merges")].toArray().contains(QJsonArray{6, 2, 6, 5}));
    EXPECT_TRUE(book[QStringLiteral("merges")].toArray().contains(QJsonArray{3, 3, 3, 5}));

    // Tag-1 rows and the fixed rows grey and bold; data rows not.
    for (const auto& [row, col, grey] :
        {std::tuple{6, 2, true}, {9, 2, true}, {3, 2, true}, {5, 4, true}, {7, 2, false}, {8, 4, false}}) {
        const QJsonObject c = cellOf(book, row, col);
        // The colour is read with an alpha part in front, so just the last six digits are
        // compared.
        EXPECT_EQ(c[QStringLiteral("fill")].toString().right(6) == QStringLiteral("C0C0C0"), grey) << row;
        EXPECT_EQ(c[QStringLiteral("b")].toBool(), grey) << row;
    }
    // Row heights: 40 kept; 24, the default and 0 not.
    const QJsonObject heights = book[QStringLiteral("heights")].toObject();
    // Sheet rows 7, 8 and 9 are grid rows 4, 5 and 6, with heights 40, 24 and 0.
    EXPECT_EQ(heights[QStringLiteral("7")].toDouble(), 40);
    EXPECT_FALSE(heights.contains(QStringLiteral("8")));
    EXPECT_FALSE(heights.contains(QStringLiteral("9")));
    for (const QJsonValue& w : book[QStringLiteral("widths")].toObject())
        EXPECT_LE(w.toDouble(), 100.0);
    // Sheet column E is grid column 4, whose 300 characters would need more than the cap of 100.
    EXPECT_EQ(book[QStringLiteral("widths")].toObject()[QStringLiteral("E")].toDouble(), 100.0);
}

TEST_F(ReportGridTest, GridWorkbookWithoutTitleStartsAtRowOne)
{
    TReportGrid g;
    fillCard(g);
    // A title of blanks counts as no title. Grid row r then lands at sheet row r + 1, so the
    // 1500.25 of grid row 4 is in row 5.
    const QJsonObject book = readBack(ExportGridToExcel(g, QStringLiteral("  "), QStringLiteral("0.##")));
    EXPECT_EQ(cellOf(book, 1, 2)[QStringLiteral("v")].toString(), QStringLiteral("Номер"));
    EXPECT_EQ(cellOf(book, 5, 3)[QStringLiteral("v")].toDouble(), 1500.25);
}

TEST_F(ReportGridTest, GridExportFailureNamesTheReason)
{
    TReportGrid g;
    fillCard(g);
    // The folder of generated books is a file: nothing can be written.
    QFile blocker(dir.filePath(QStringLiteral("Vexlor_QRT")));
    // A plain file takes the name of the export folder, so the folder cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        ExportGridToExcel(g, QStringLiteral("Т"), QStringLiteral("0.##"));
        FAIL() << "no error";
    } catch (const UserError& e) {
        // Only the fixed first line is compared; the reason after the line break depends on the
        // system.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Произошла ошибка при выгрузке данных в Excel\n")))
            << e.text().toStdString();
    }
}

TEST_F(ReportGridTest, RowGroupsFoldUnderTheirHead)
{
    TReportGrid g;
    g.setColumnCount(2);
    g.setRowCount(6);
    g.setFixedRows(1);
    // Row 1 is the head and rows 2 to 3 are the body. Folding hides the body and leaves the head
    // in view, so the group can be opened again.
    g.addRowGroup(1, 3);
    g.collapseAll();
    EXPECT_TRUE(g.isRowHidden(2));
    EXPECT_TRUE(g.isRowHidden(3));
    EXPECT_FALSE(g.isRowHidden(1));
    EXPECT_TRUE(g.inGroupBody(2));
    g.setGroupExpanded(1, true);
    EXPECT_FALSE(g.isRowHidden(3));
    // Row 5 lies outside the group. Height 0 hides it independently of folding, so expanding
    // everything must not bring it back.
    g.setGridRowHeight(5, 0);
    g.expandAll();
    EXPECT_TRUE(g.isRowHidden(5)) << "a row of height 0 stays hidden";
}

TEST_F(ReportGridTest, ResizingKeepsCellsAndObjectsInsideAndDropsThoseOutside)
{
    TReportGrid g;
    g.setColumnCount(3);
    g.setRowCount(3);
    g.setCell(1, 2, QStringLiteral("b"), 3);
    g.setObject(1, 0, 7);
    g.setObject(2, 2, 9);
    // Growing keeps texts, tags and objects at their row and column, and new cells start without
    // an object.
    g.setRowCount(5);
    g.setColumnCount(4);
    EXPECT_EQ(g.cellText(1, 2), QStringLiteral("b"));
    EXPECT_EQ(g.tag(1, 2), 3);
    EXPECT_EQ(g.object(1, 0).toInt(), 7);
    EXPECT_FALSE(g.object(4, 0).isValid());
    g.setColumnCount(2);
    EXPECT_FALSE(g.object(2, 2).isValid());
    // Widening again must not revive the object that was at (2, 2) when the column was cut off.
    // The row test below checks the same for texts and objects.
    g.setColumnCount(3);
    EXPECT_FALSE(g.object(2, 2).isValid()) << "a column dropped takes its objects";
    g.setRowCount(1);
    g.setRowCount(3);
    EXPECT_TRUE(g.cellText(1, 2).isEmpty());
    EXPECT_FALSE(g.object(1, 0).isValid()) << "a row dropped takes its objects";
    g.setObject(0, 1, 5);
    // Clearing removes attached objects along with the cells, while the grid keeps its size.
    g.clearCells();
    EXPECT_FALSE(g.object(0, 1).isValid());
}

TEST_F(ReportGridTest, GroupsMadeInAnUpdateFoldAtItsEnd)
{
    TReportGrid g;
    g.setColumnCount(2);
    {
        // The update lasts as long as this object. Folding and the zero height are only noted
        // inside the block and take effect when it is destroyed, so the same rows are checked
        // before and after the closing brace.
        const TReportGrid::UpdateBlock batch(g);
        g.setRowCount(6);
        g.addRowGroup(1, 3);
        g.setGridRowHeight(5, 0);
        g.collapseAll();
        EXPECT_FALSE(g.isRowHidden(2)) << "nothing is hidden until the update ends";
    }
    EXPECT_TRUE(g.isRowHidden(2));
    EXPECT_TRUE(g.isRowHidden(3));
    // Row 4 is the first one after the group and must stay visible, between the folded body and
    // the zero-height row 5.
    EXPECT_FALSE(g.isRowHidden(4));
    EXPECT_TRUE(g.isRowHidden(5));
    // A folded head shows a plus sign in the first column.
    EXPECT_EQ(g.cellText(1, 0), QStringLiteral("+"));
}

// Two top-level nodes, a child branch that is collapsed under the first.
void fillTree(TBandedTree& t)
{
    t.setBands({{QStringLiteral("Объект"), true}, {QStringLiteral("Суммы"), true}});
    // The number after a caption is the index of its band, and the flag after it says whether the
    // column is shown. The last column is hidden, so the second band has one visible column.
    t.setColumns(
        {{QStringLiteral("Название"), 0, true, false, false}, {QStringLiteral("Комментарий"), 0, true, false, false},
            {QStringLiteral("Сумма"), 1, true, true, true}, {QStringLiteral("Скрытая"), 1, false, false, false}});
    t.setShowBands(true);
    t.setShowFooter(true);
    const auto d = [](const char* v) { return decimalValue(*Decimal::fromString(QString::fromLatin1(v))); };
    // A row is its id, its parent's id and its cells; a null parent makes it top-level. The rows
    // with id -1 are leaves that no other row names as parent. Parent amounts already include
    // their children: 60.25 + 40.25 = 100.5.
    t.setFlatRows({
        {1, nullValue(), {QStringLiteral("Товары"), QString(), d("100.5"), 1}},
        {2, 1, {QStringLiteral("Сырье"), QStringLiteral("x"), d("60.25"), 1}},
        {-1, 2, {QStringLiteral("Мука"), QString(), d("60.25"), 1}},
        {-1, 1, {QStringLiteral("Сахар"), QString(), d("40.25"), 1}},
        {3, nullValue(), {QStringLiteral("Услуги"), QString(), d("9.5"), 1}},
    });
    // Opens just the first top-level node. The branch inside it stays closed, so its child is not
    // among the shown rows.
    t.view()->expand(t.treeModel()->index(0, 0));
}

TEST_F(ReportGridTest, TreeWorkbookWithBandsFooterAndCollapsedBranch)
{
    TBandedTree t;
    fillTree(t);
    ASSERT_EQ(t.topLevelCount(), 2);
    // With a title the bands are in sheet row 3, the captions in row 4 and the data starts in row
    // 5.
    const QJsonObject book = readBack(ExportTreeListToExcel(t, QStringLiteral("Отчет"), {}, QStringLiteral("Итого")));

    EXPECT_EQ(cellOf(book, 1, 1)[QStringLiteral("v")].toString(), QStringLiteral("Отчет"));
    EXPECT_EQ(cellOf(book, 1, 1)[QStringLiteral("sz")].toDouble(), 14);
    EXPECT_EQ(cellOf(book, 3, 1)[QStringLiteral("v")].toString(), QStringLiteral("Объект"));
    EXPECT_EQ(cellOf(book, 3, 3)[QStringLiteral("v")].toString(), QStringLiteral("Суммы"));
    // The first band spans its two visible columns.
    EXPECT_TRUE(book[QStringLiteral("merges")].toArray().contains(QJsonArray{3, 1, 3, 2}));
    EXPECT_EQ(cellOf(book, 4, 3)[QStringLiteral("v")].toString(), QStringLiteral("Сумма"));
    EXPECT_TRUE(cellOf(book, 4, 4)[QStringLiteral("v")].isNull()) << "the hidden column is left out";
    EXPECT_EQ(cellOf(book, 4, 1)[QStringLiteral("fill")].toString().right(6), QStringLiteral("C0C0C0"));

    // Товары (top), its two children (the collapsed "Сырье" as one row), Услуги, then the footer.
    EXPECT_EQ(cellOf(book, 5, 1)[QStringLiteral("v")].toString(), QStringLiteral("Товары"));
    EXPECT_EQ(cellOf(book, 5, 1)[QStringLiteral("fill")].toString().right(6), QStringLiteral("CCFFFF"));
    EXPECT_TRUE(cellOf(book, 5, 1)[QStringLiteral("b")].toBool());
    EXPECT_TRUE(
        cellOf(book, 5, 2)[QStringLiteral("v")].isNull() || cellOf(book, 5, 2)[QStringLiteral("v")] == QString())
        << "an empty text stays empty";
    // Each level below the top adds four spaces in front of the name.
    EXPECT_EQ(cellOf(book, 6, 1)[QStringLiteral("v")].toString(), QStringLiteral("    Сырье"));
    EXPECT_FALSE(cellOf(book, 6, 1)[QStringLiteral("b")].toBool());
    EXPECT_EQ(cellOf(book, 7, 1)[QStringLiteral("v")].toString(), QStringLiteral("    Сахар"));
    EXPECT_EQ(cellOf(book, 8, 1)[QStringLiteral("v")].toString(), QStringLiteral("Услуги"));
    EXPECT_EQ(cellOf(book, 8, 3)[QStringLiteral("v")].toDouble(), 9.5);
    EXPECT_EQ(cellOf(book, 8, 3)[QStringLiteral("fmt")].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cellOf(book, 9, 1)[QStringLiteral("v")].toString(), QStringLiteral("Итого"));
    // The footer adds the top-level rows only: 100.5 + 9.5 = 110. Adding every row would count the
    // children again and give 270.75.
    EXPECT_EQ(cellOf(book, 9, 3)[QStringLiteral("v")].toDouble(), 110.0);
    // One title row, bands, captions, four data rows and the footer end at row 9. A larger number
    // would mean the closed branch was written out too.
    EXPECT_EQ(book[QStringLiteral("maxRow")].toInt(), 9);
    for (const QJsonValue& w : book[QStringLiteral("widths")].toObject())
        EXPECT_LE(w.toDouble(), 100.0);
}

TEST_F(ReportGridTest, TreeBranchExportWritesTheBranchOnly)
{
    TBandedTree t;
    fillTree(t);
    // The branch is opened so that its child is among the rows to export.
    t.view()->expand(t.treeModel()->index(0, 0, t.treeModel()->index(0, 0)));
    const QModelIndex branch = t.treeModel()->index(0, 0, t.treeModel()->index(0, 0));
    const QJsonObject book = readBack(ExportTreeListToExcel(t, QString(), branch));
    // No title: bands at row 1, captions at 2, the branch from 3.
    EXPECT_EQ(cellOf(book, 2, 1)[QStringLiteral("v")].toString(), QStringLiteral("Название"));
    // Indents follow the depth in the whole tree, so the branch itself keeps its four spaces and
    // its child gets eight.
    EXPECT_EQ(cellOf(book, 3, 1)[QStringLiteral("v")].toString(), QStringLiteral("    Сырье"));
    EXPECT_EQ(cellOf(book, 4, 1)[QStringLiteral("v")].toString(), QStringLiteral("        Мука"));
    EXPECT_EQ(cellOf(book, 5, 1)[QStringLiteral("v")].toString(), QString()) << "the footer's empty caption";
    // The footer still totals the whole tree, 110, rather than the 60.25 of the exported branch.
    EXPECT_EQ(cellOf(book, 5, 3)[QStringLiteral("v")].toDouble(), 110.0);
}

TEST_F(ReportGridTest, PlainTreeViewExportsItsShownColumns)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    auto* top = new QStandardItem(QStringLiteral("Корень"));
    auto* num = new QStandardItem(QStringLiteral("1 234,50"));
    // The cell carries its number under the export role next to the formatted text it shows.
    num->setData(1234.5, kTreeExportRole);
    // The model takes ownership of the items, so the test does not delete them.
    model.appendRow({top, num});
    top->appendRow({new QStandardItem(QStringLiteral("Лист")), new QStandardItem(QString())});
    QTreeView view;
    view.setModel(&model);
    // The view is never expanded, so captions in row 1 and the root in row 2 are all that is
    // written.
    const QJsonObject book = readBack(ExportTreeListToExcel(view, QString()));
    EXPECT_EQ(cellOf(book, 1, 1)[QStringLiteral("v")].toString(), QStringLiteral("A"));
    EXPECT_EQ(cellOf(book, 2, 2)[QStringLiteral("v")].toDouble(), 1234.5);
    EXPECT_EQ(book[QStringLiteral("maxRow")].toInt(), 2) << "the collapsed root's child is not written";
}

} // namespace
