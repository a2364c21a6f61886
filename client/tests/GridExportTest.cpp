/*
 * Exports grids to Excel workbooks, reads the files back and compares their cells, and checks the
 * sum and text taken from a grid's selection. The export fixture replaces the spreadsheet probe,
 * the message boxes and the workbook opener with hooks, so a test needs no Excel and can see which
 * boxes and files came up. Data comes from a real DataGrid or from a source filled by hand, which
 * can also be made to fail. The selection tests work first on a plain QTableView and then on the
 * real grid, through adapters with the same two functions.
 */
#include "GridExport.h"
#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "XlsxDesktop.h"
#include "XlsxWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// The text must be a valid number, since the parsed result is dereferenced unchecked. Starting
// from text keeps 10.10 an exact decimal instead of a rounded double.
QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}

class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // On Unix, Qt takes its temporary directory from TMPDIR, so books written there go into
        // the fixture's directory and are deleted with it.
        qputenv("TMPDIR", dir.path().toUtf8());
        // Exports run as if a spreadsheet program were installed, whatever the machine has. One
        // test switches this to false.
        SetSpreadsheetProbe([] { return true; });
        // Records the text and answers at once, so no box waits for a user.
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.text;
            return QMessageBox::Ok;
        });
        SetWorkbookOpener([this](const QString& p) {
            opened = p;
            return opens;
        });
    }
    // The hooks are global, and two of them hold this fixture's pointer. They have to be removed
    // before the object goes, or a later call would reach a dead fixture.
    void TearDown() override
    {
        SetSpreadsheetProbe(nullptr);
        SetWorkbookOpener(nullptr);
        DialogService::setHandler(nullptr);
    }
    QTemporaryDir dir;
    QStringList boxes;
    QString opened;
    // The answer of the opener: false plays a book that was written but could not be opened.
    bool opens = true;
};

// Columns and rows given directly.
class FakeSource : public ExportSource {
public:
    QList<ExportColumn> cols;
    QList<QVariantList> rows;
    QList<QStringList> footers;
    bool failOnValue = false;
    bool isOpen() const override { return true; }
    QList<ExportColumn> columns() const override { return cols; }
    int rowCount() const override { return int(rows.size()); }
    // Throwing here imitates a connection lost while rows are being read, after the columns and
    // row count were already given.
    QVariant value(int r, int c) const override
    {
        if (failOnValue)
            throw UserError(QStringLiteral("нет связи"));
        return rows[r][c];
    }
    QString displayText(int r, int c) const override { return rows[r][c].toString(); }
    int footerRowCount() const override { return int(footers.size()); }
    QString footerText(int f, int c) const override { return footers[f][c]; }
};

// Field names are plain Latin, while titles are Cyrillic and so are decoded as UTF-8.
GridColumn gridCol(const char* field, const char* title, bool sum = false, bool visible = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.visible = visible;
    if (sum)
        c.footers = {FooterCell::aggregate(FooterKind::Sum)};
    return c;
}

// The sum flag only marks the column; the total itself comes from the footer texts of the source.
ExportColumn col(const QString& title, const QString& field, FieldType type, bool sum = false)
{
    ExportColumn c;
    c.title = title;
    c.fieldName = field;
    c.type = type;
    c.footerIsSum = sum;
    return c;
}

} // namespace

TEST_F(GridExportTest, BandedTitlesRowsAndTotalsOfADataGrid)
{
    ClientDataSet ds;
    ds.createDataSet({*FieldDef::fromNotation(u"Name S50"), *FieldDef::fromNotation(u"Hidden F"),
        *FieldDef::fromNotation(u"Inc F"), *FieldDef::fromNotation(u"Exp BCD19.2"),
        *FieldDef::fromNotation(u"WorkSum F"), *FieldDef::fromNotation(u"Done B")});
    // The values are chosen for their conversions: a line break in a text, more decimals than the
    // sheet keeps, an exact decimal and a boolean. The next record has a text that starts like a
    // formula.
    ds.appendRecord({QStringLiteral("Гвозди\nкрупные"), 100.0, 2.5678, dec("10.10"), 1.123456789, true});
    ds.appendRecord({QStringLiteral("=HYPERLINK(\"x\")"), 200.0, 1.0, dec("5.00"), 2.0, false});
    DataGrid grid;
    grid.setDataSet(&ds);
    // The bar in a title separates the band from the column's own title, so the two neighbouring
    // "Сумма" columns share one band. Hidden has a sum as well, to show that neither its cells nor
    // its total shift the others.
    grid.setColumns(
        {gridCol("Name", "Название"), gridCol("Hidden", "Скрыто", true, false), gridCol("Inc", "Сумма|Приход", true),
            gridCol("Exp", "Сумма|Расход", true), gridCol("WorkSum", "Трудоемкость"), gridCol("Done", "Готово")});
    grid.setFooterVisible(true);

    const QString path = GridEhToExcel(grid, QStringLiteral("Отчет"));
    ASSERT_EQ(opened, path);
    const XlsxWorkbook r = XlsxWorkbook::open(path);

    // Sheet rows and columns count from 1. Without Hidden, the sheet columns are Name 1, Inc 2,
    // Exp 3, WorkSum 4 and Done 5.
    EXPECT_EQ(r.value(1, 1), QVariant(QStringLiteral("Отчет")));
    EXPECT_TRUE(r.font(1, 1).bold);
    EXPECT_EQ(r.font(1, 1).size, 14);
    // Header: rows 3-4; the band "Сумма" over two cells, single titles over both rows.
    EXPECT_EQ(r.value(3, 1), QVariant(QStringLiteral("Название")));
    EXPECT_EQ(r.value(3, 2), QVariant(QStringLiteral("Сумма")));
    EXPECT_EQ(r.value(4, 2), QVariant(QStringLiteral("Приход")));
    EXPECT_EQ(r.value(4, 3), QVariant(QStringLiteral("Расход")));
    EXPECT_EQ(r.value(3, 4), QVariant(QStringLiteral("Трудоемкость")));
    const QList<XlsxRange> merges = r.merges();
    // A range is given as first row, first column, last row, last column: this one is row 3,
    // columns 2 to 3.
    EXPECT_TRUE(merges.contains(XlsxRange{3, 2, 3, 3}));
    EXPECT_TRUE(merges.contains(XlsxRange{3, 1, 4, 1}));
    EXPECT_TRUE(merges.contains(XlsxRange{3, 4, 4, 4}));
    EXPECT_TRUE(r.font(4, 3).bold);
    // Rows: texts as text with line breaks joined, floats through "0.##", worksum with eight places.
    EXPECT_EQ(r.value(5, 1), QVariant(QStringLiteral("Гвозди; крупные")));
    EXPECT_EQ(r.value(6, 1), QVariant(QStringLiteral("=HYPERLINK(\"x\")")));
    EXPECT_FALSE(r.isFormula(6, 1));
    EXPECT_DOUBLE_EQ(r.value(5, 2).toDouble(), 2.57);
    EXPECT_DOUBLE_EQ(r.value(5, 3).toDouble(), 10.1);
    // The cell holds 1.123456789 rounded to eight places, while its number format shows only two.
    EXPECT_DOUBLE_EQ(r.value(5, 4).toDouble(), 1.12345679);
    EXPECT_EQ(r.numberFormat(5, 4), QStringLiteral("0.00"));
    EXPECT_EQ(r.value(5, 5), QVariant(QStringLiteral("Да")));
    EXPECT_EQ(r.value(6, 5), QVariant(QStringLiteral("Нет")));
    // Totals under the summed columns themselves (the hidden one is not exported).
    EXPECT_EQ(r.value(7, 1), QVariant(QStringLiteral("Итого")));
    EXPECT_TRUE(r.font(7, 1).bold);
    // The exact sum is 2.5678 + 1.0 = 3.5678. The tolerance also admits 3.57, a total rounded to
    // two places.
    EXPECT_NEAR(r.value(7, 2).toDouble(), 3.5678, 0.01);
    EXPECT_NEAR(r.value(7, 3).toDouble(), 15.1, 0.001);
    EXPECT_EQ(r.numberFormat(7, 3), QStringLiteral("#,##0.00"));
    // WorkSum has no footer, so its cell in the totals row stays empty.
    EXPECT_FALSE(r.value(7, 4).isValid());
    EXPECT_LE(r.columnWidth(1), 100);
}

TEST_F(GridExportTest, TwoFooterRowsGiveNoTotalsAndEmptyDataGivesTheHeaderAlone)
{
    FakeSource s;
    s.cols = {col("Имя", "Name", FieldType::String), col("Сумма", "Summ", FieldType::Float, true)};
    s.footers = {{"", "10"}, {"", "20"}};
    // With no report title the header moves up to row 1, where a titled sheet has it in row 3. The
    // last used row is also 1, so there is no totals row even though the second column is marked
    // as a sum.
    const XlsxWorkbook r = XlsxWorkbook::open(GridEhToExcel(s, QString()));
    EXPECT_EQ(r.value(1, 1), QVariant(QStringLiteral("Имя")));
    EXPECT_EQ(r.value(1, 2), QVariant(QStringLiteral("Сумма")));
    EXPECT_EQ(r.usedRange().row2, 1);
}

TEST_F(GridExportTest, FailuresNameTheExportAndTheReason)
{
    FakeSource s;
    s.cols = {col("Имя", "Name", FieldType::String)};
    s.rows = {{QStringLiteral("x")}};
    s.failOnValue = true;
    // The plus sign turns each lambda into a plain function pointer. Two lambdas have different
    // types and could not otherwise share one list.
    for (auto run :
        {+[](FakeSource& f) { GridEhToExcel(f, QString()); }, +[](FakeSource& f) { ExportToExcel(f, QString()); }}) {
        try {
            run(s);
            // An export that returns normally would skip the catch block and pass unnoticed
            // without this line.
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Произошла ошибка при выгрузке данных в Excel\nнет связи"));
        }
    }
    // The opener was not called, so a failed export does not show a partly filled book.
    EXPECT_TRUE(opened.isEmpty());
    SetSpreadsheetProbe([] { return false; });
    // The source still fails on reading, yet SilentAbort comes instead of UserError, so the probe
    // is asked before any value is read.
    EXPECT_THROW(GridEhToExcel(s, QString()), SilentAbort);
    // Exactly one box in the whole test: the two failures above were reported by exception alone.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Excel не установлен!")});
}

TEST_F(GridExportTest, PlainExportUsesDisplayFormatsAndLeavesUntitledColumnsEmpty)
{
    FakeSource s;
    ExportColumn price = col("Цена", "Price", FieldType::Float);
    // Three decimals in the format turn 1.23456 into 1.235 in the cell, so the format shapes the
    // stored value too.
    price.displayFormat = QStringLiteral("### ##0.000");
    s.cols = {col("Имя", "Name", FieldType::String), price, col("", "Code", FieldType::Integer),
        col("Дата", "D", FieldType::DateTime)};
    s.rows = {{QStringLiteral("Ключ"), 1.23456, 5, dateTimeValue(QDate(2024, 1, 31), QTime(0, 0))}};
    const XlsxWorkbook r = XlsxWorkbook::open(ExportToExcel(s, QStringLiteral("Список")));
    EXPECT_EQ(r.value(3, 1), QVariant(QStringLiteral("Имя")));
    EXPECT_TRUE(r.font(3, 1).bold);
    EXPECT_EQ(r.value(4, 1), QVariant(QStringLiteral("Ключ")));
    EXPECT_DOUBLE_EQ(r.value(4, 2).toDouble(), 1.235);
    // The untitled column loses its value 5 but keeps its place, which is why the date is still in
    // column 4.
    EXPECT_FALSE(r.value(4, 3).isValid());
    EXPECT_EQ(r.value(4, 4).toDateTime().date(), QDate(2024, 1, 31));
}

TEST_F(GridExportTest, WorkbookShowsWhatTheGridShows)
{
    FakeSource s;
    s.cols = {col("Когда", "D", FieldType::DateTime), col("Примечание", "Memo", FieldType::String),
        col("Сумма", "Summ", FieldType::Float, true)};
    // QDateTime compares points in time, so the expected value names UTC explicitly and does not
    // depend on the machine's time zone.
    const QDateTime when(QDate(2024, 3, 5), QTime(13, 45, 30), Qt::UTC);
    s.rows = {{dateTimeValue(when.date(), when.time()), QStringLiteral("строка 1\r\nстрока 2"), 1.5}};
    // The total is given as display text with spaces and a decimal comma, and has to arrive in the
    // sheet as the number 1234567.89.
    s.footers = {{"", "", "1 234 567,89"}};

    // The grid export: a date-time keeps its time; totals fit their column.
    XlsxWorkbook r = XlsxWorkbook::open(GridEhToExcel(s, QString()));
    EXPECT_EQ(r.value(2, 1).toDateTime(), when);
    EXPECT_EQ(r.numberFormat(2, 1), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    // Header, one record, total: the total is in row 3. The record holds only 1.5, so the width
    // checked next must come from the total.
    EXPECT_NEAR(r.value(3, 3).toDouble(), 1234567.89, 1e-6);
    EXPECT_GE(r.columnWidth(3), 10.0) << "room for nine digits and their separators";

    // The plain export keeps CR LF and the time as well.
    r = XlsxWorkbook::open(ExportToExcel(s, QString()));
    // The grid export joins the lines of a text with "; ", whereas this one leaves the line break
    // as it is.
    EXPECT_EQ(r.text(2, 2), QStringLiteral("строка 1\r\nстрока 2"));
    EXPECT_EQ(r.numberFormat(2, 1), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
}

TEST_F(GridExportTest, BookNobodyOpensIsNamedWithItsPlace)
{
    FakeSource s;
    s.cols = {col("Имя", "Name", FieldType::String)};
    s.rows = {{QStringLiteral("x")}};
    opens = false;
    // The path is returned although opening failed, and the file stays on disk for the user to
    // find.
    const QString path = ExportToExcel(s, QStringLiteral("Список"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // Stops the test here if no box came up, since the next lines read the first entry.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Книга записана в файл:"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(path)));
}

// Four rows with easy sums: the first column holds 1 to 4, the second 10 to 40, the third a text.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Имя")});
        for (int r = 0; r < 4; ++r) {
            QList<QStandardItem*> items;
            for (double v : {double(r + 1), 10.0 * (r + 1)}) {
                auto* it = new QStandardItem;
                // Stored as a double and not as text, so the cell counts as a number when summed.
                it->setData(v, Qt::EditRole);
                items << it;
            }
            items << new QStandardItem(QStringLiteral("строка %1").arg(r + 1));
            model.appendRow(items);
        }
        view.setModel(&model);
    }
    // Replaces the previous selection, so consecutive calls do not add up.
    void select(int top, int left, int bottom, int right)
    {
        view.selectionModel()->select(
            QItemSelection(model.index(top, left), model.index(bottom, right)), QItemSelectionModel::ClearAndSelect);
    }
    QStandardItemModel model;
    QTableView view;
};

TEST_F(SelectionTest, SumOverRectangleAndCurrentCell)
{
    // Built once on the view and used throughout: later changes of selection and hidden columns
    // show through it.
    const TableViewSelection grid(view);
    select(0, 0, 2, 0);
    EXPECT_EQ(GetSelectionSum(grid, false), QVariant(6.0));
    // The rectangle now includes the text column. With false a text spoils the whole sum and gives
    // null; with true texts are skipped, leaving 6 + 60 = 66.
    select(0, 0, 2, 2);
    EXPECT_TRUE(isNull(GetSelectionSum(grid, false)));
    EXPECT_EQ(GetSelectionSum(grid, true), QVariant(66.0));
    // A hidden column does not count.
    view.setColumnHidden(1, true);
    EXPECT_EQ(GetSelectionSum(grid, true), QVariant(6.0));
    view.setColumnHidden(1, false);
    view.selectionModel()->clear();
    view.setCurrentIndex(model.index(1, 1));
    // Setting the current index also selects the cell. Clearing only the selection leaves a
    // current cell with nothing selected, and that cell's value, 20, is then the sum.
    view.selectionModel()->clearSelection();
    EXPECT_EQ(GetSelectionSum(grid, false), QVariant(20.0));
    view.setCurrentIndex(model.index(1, 2));
    view.selectionModel()->clearSelection();
    EXPECT_TRUE(isNull(GetSelectionSum(grid, false)));
    // Whole rows sum to nothing.
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.selectRow(0);
    EXPECT_TRUE(isNull(GetSelectionSum(grid, true)));
}

TEST_F(SelectionTest, TextByKindOfSelection)
{
    const TableViewSelection grid(view);
    view.setCurrentIndex(model.index(2, 2));
    view.selectionModel()->clearSelection();
    EXPECT_EQ(GetSelectionText(grid), QStringLiteral("строка 3"));
    select(0, 1, 1, 2);
    // In a rectangle, tabs separate cells and line breaks separate rows, with none at the end.
    // Whole rows and whole columns below do end with one.
    EXPECT_EQ(GetSelectionText(grid), QStringLiteral("10\tстрока 1\n20\tстрока 2"));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.selectRow(1);
    EXPECT_EQ(GetSelectionText(grid), QStringLiteral("2\t20\tстрока 2\n"));
    view.setSelectionBehavior(QAbstractItemView::SelectColumns);
    view.selectColumn(2);
    // Whole columns put the header first, which neither rows nor rectangles do.
    EXPECT_EQ(GetSelectionText(grid), QStringLiteral("Имя\nстрока 1\nстрока 2\nстрока 3\nстрока 4\n"));
}

namespace {

// The real grid: the cursor's row is not a selection; the current cell and a
// dragged rectangle are, and marked rows stay whole rows.
TEST(DataGridSelectionTest, CurrentCellRectangleAndMarkedRows)
{
    ClientDataSet ds;
    ds.createDataSet(
        {*FieldDef::fromNotation(u"Name S20"), *FieldDef::fromNotation(u"Qty F"), *FieldDef::fromNotation(u"Price F")});
    for (int r = 1; r <= 3; ++r)
        ds.appendRecord({QStringLiteral("товар %1").arg(r), double(r), 10.0 * r});
    DataGrid grid;
    GridColumn qty = gridCol("Qty", "Кол-во");
    // With this look 2 is shown as "2", while the price column shows two decimals. The copied text
    // follows what the grid displays.
    qty.look = ValueLook::Quantity;
    grid.setColumns({gridCol("Name", "Товар"), qty, gridCol("Price", "Цена")});
    grid.setDataSet(&ds);
    const DataGridSelection selection(grid);
    // Record numbers start from 1 and model rows from 0, so record 2 and row 1 are the same line.
    ds.setRecNo(2);
    grid.view()->setCurrentIndex(grid.model()->index(1, 1));
    EXPECT_EQ(GetSelectionText(selection), QStringLiteral("2"));
    EXPECT_EQ(GetSelectionSum(selection, false), QVariant(2.0));

    grid.view()->selectionModel()->select(
        QItemSelection(grid.model()->index(0, 1), grid.model()->index(2, 2)), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(GetSelectionText(selection), QStringLiteral("1\t10,00\n2\t20,00\n3\t30,00"));
    // Quantities and prices together: 1 + 2 + 3 + 10 + 20 + 30 = 66.
    EXPECT_EQ(GetSelectionSum(selection, false), QVariant(66.0));

    // The rectangle has not been cleared, yet the marked row takes precedence: the text is the
    // whole first row with a closing line break, and the sum is null as for any whole rows.
    grid.model()->toggleMark(0);
    EXPECT_EQ(GetSelectionText(selection), QStringLiteral("товар 1\t1\t10,00\n"));
    EXPECT_TRUE(isNull(GetSelectionSum(selection, true)));
}

} // namespace
