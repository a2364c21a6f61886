/*
 * Drives the grid widget, its item model, the frozen-column overlay and the saved layout against
 * small in-memory data sets. Most tests share a fixture that opens four goods rows, binds them to
 * the grid and then sets four columns. Checks run in both directions: a test changes the data set
 * and reads the model or view, or works through the model, view or filter row and reads the data
 * set's cursor, filter, sort or change count. Row and column indexes given to the model start at
 * 0, while record numbers of the data set start at 1.
 */
#include "DataGrid.h"
#include "GridFrozenColumns.h"
#include "GridLayout.h"
#include "RegistrySettings.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// The parse result is dereferenced without a check, so the notation passed in must be well formed.
FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}
// Builds the decimal from text and not from a double, so that a value such as 99.995 keeps its
// exact digits. The text must parse, because the result is dereferenced at once.
QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromUtf8(text)));
}
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The rows are picked so that each filter, sort and footer gives a distinct answer. The sums are
// 1000.5, 99.995, Null and 100; record 3 has Null in both Summ and Ok; record 2 alone is Disabled;
// records 1 and 4 begin with the same word in different letter case. Changing a value here shifts
// expected results in many tests.
DataPacket goods()
{
    DataPacket p;
    p.fields = {fd("id_Goods I"), fd("Name S50"), fd("Summ BCD19.2"), fd("Ok B"), fd("Disabled B")};
    p.rows = {
        {1, s("Болт"), dec("1000.5"), true, false},
        {2, s("Гайка"), dec("99.995"), false, true},
        {3, s("Шайба"), nullValue(), nullValue(), false},
        {4, s("болт длинный"), dec("100"), true, false},
    };
    return p;
}

// A bar in a title separates the band from the column's own title, so Name and Summ sit under one
// common band. Two footers on each of these columns give the grid two footer rows; the other two
// columns have none and show empty footer cells.
QList<GridColumn> goodsColumns()
{
    GridColumn name;
    name.field = QStringLiteral("Name");
    name.title = s("Товар|Наименование");
    name.footers = {FooterCell::label(s("Итого")), FooterCell::aggregate(FooterKind::Count)};
    GridColumn sum;
    sum.field = QStringLiteral("Summ");
    sum.title = s("Товар|Сумма");
    sum.displayFormat = QStringLiteral("### ### ##0.00");
    sum.footers = {FooterCell::aggregate(FooterKind::Sum), FooterCell::aggregate(FooterKind::Max)};
    GridColumn ok;
    ok.field = QStringLiteral("Ok");
    ok.title = s("Отметка");
    GridColumn num;
    num.title = s("№№");
    // The row passed in is zero-based, so 1 is added and the first row shows 1. Having no field
    // also means this column cannot be edited or sorted.
    num.text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    // This order fixes the column numbers used throughout the tests: 0 row number, 1 Name, 2 Summ,
    // 3 Ok.
    return {num, name, sum, ok};
}

// The data set is declared before the grid and is therefore destroyed after it, so the grid does
// not outlive the data it is bound to.
struct GridFixture : ::testing::Test {
    ClientDataSet ds;
    DataGrid grid;
    void SetUp() override
    {
        ds.open(goods());
        grid.setDataSet(&ds);
        grid.setColumns(goodsColumns());
        grid.resize(600, 300);
    }
    // Lists the keys in the order the data set presents its records, so one comparison checks both
    // which rows pass the filter and how they are sorted. Field 0 must be the key.
    QList<int> ids()
    {
        QList<int> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.valueAt(r, 0).toInt());
        return out;
    }
};

} // namespace

TEST_F(GridFixture, ModelRolesFooterAndCheckBoxes)
{
    DataSetModel* m = grid.model();
    ASSERT_EQ(m->rowCount(), 4);
    ASSERT_EQ(m->columnCount(), 4);
    EXPECT_EQ(m->data(m->index(2, 0)).toString(), QStringLiteral("3"));
    // The display format pads 1000.5 to two places and groups the thousands; the result has a
    // blank as group separator and a decimal comma.
    EXPECT_EQ(m->data(m->index(0, 2)).toString(), s("1 000,50"));
    EXPECT_EQ(m->data(m->index(2, 2)).toString(), QString());
    EXPECT_EQ(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // Booleans: a check state and no text; Null counts as unchecked.
    EXPECT_FALSE(m->data(m->index(0, 3)).isValid());
    EXPECT_EQ(m->data(m->index(0, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(m->index(1, 3), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m->data(m->index(2, 3), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::CheckStateRole).isValid());

    // Footers: two rows, formatted with the column's format, following the filter.
    EXPECT_EQ(m->footerRowCount(), 2);
    EXPECT_EQ(m->footerText(1, 0), s("Итого"));
    EXPECT_EQ(m->footerText(1, 1), QStringLiteral("4"));
    // The arguments are the column and then the footer row. The raw sum is 1000.5 + 99.995 + 100 =
    // 1200.495, the Null adding nothing; the footer text rounds it to 1 200,50 only for display.
    EXPECT_EQ(m->footerValue(2, 0).value<Decimal>(), *Decimal::fromString(u"1200.495"));
    EXPECT_EQ(m->footerText(2, 0), s("1 200,50"));
    EXPECT_EQ(m->footerText(2, 1), s("1 000,50"));
    EXPECT_EQ(m->footerText(3, 0), QString());
    // Ok equal to true keeps records 1 and 4 and drops the Null as well as the false one, so the
    // sum becomes 1000.5 + 100 = 1100.5 and the count 2.
    ds.setFilter(FilterExpr::where(QStringLiteral("Ok"), FilterOp::Equal, true));
    ds.setFiltered(true);
    EXPECT_EQ(m->footerText(2, 0), s("1 100,50"));
    EXPECT_EQ(m->footerText(1, 1), QStringLiteral("2"));

    EXPECT_EQ(m->titleLevels(), 2);
    EXPECT_EQ(m->titleParts(2), (QStringList{s("Товар"), s("Сумма")}));
}

// A cell read at once for drawing shows what the roles give, also after the
// data set is opened again on fields in another order.
TEST_F(GridFixture, CellViewAgreesWithTheRolesAcrossAReopen)
{
    DataSetModel* m = grid.model();
    // Colours one column so that the background comparison below has a set colour to compare as
    // well as unset ones.
    grid.setCellStyleHook([](const CellInfo& c, CellStyle& st) {
        if (c.column == 2)
            st.background = QColor(Qt::yellow);
    });
    // Reads the row and column counts afresh on each call, so the same check can run again after
    // the data set has been reopened with fewer rows.
    const auto agrees = [m] {
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                const CellView cell = m->cellView(i);
                SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r).arg(c).toStdString());
                EXPECT_EQ(cell.text, m->data(i).toString());
                EXPECT_EQ(int(cell.alignment), m->data(i, Qt::TextAlignmentRole).toInt());
                EXPECT_EQ(cell.checkBox, m->data(i, Qt::CheckStateRole).isValid());
                if (cell.checkBox) {
                    EXPECT_EQ(cell.checked, m->data(i, Qt::CheckStateRole).toInt() == Qt::Checked);
                }
                EXPECT_EQ(cell.style.font.has_value(), m->data(i, Qt::FontRole).isValid());
                // A role without a value converts to a default QColor, so an unset colour in the
                // cell view has to be a default QColor too for the two to compare equal.
                EXPECT_EQ(cell.style.foreground, m->data(i, Qt::ForegroundRole).value<QColor>());
                EXPECT_EQ(cell.style.background, m->data(i, Qt::BackgroundRole).value<QColor>());
            }
    };
    agrees();
    // Row 1 is the Disabled record, which is what gives it a font of its own; rows without one
    // leave the optional empty.
    EXPECT_TRUE(m->cellView(m->index(1, 1)).style.font->strikeOut());

    // The fields come in reverse order and Disabled is gone. Name moves from field 1 to 2, Summ
    // from 2 to 1 and Ok from 3 to 0, so a field number remembered from the first opening would
    // show the wrong value.
    DataPacket moved;
    moved.fields = {fd("Ok B"), fd("Summ BCD19.2"), fd("Name S50"), fd("id_Goods I")};
    moved.rows = {{false, dec("7"), s("Винт"), 9}, {true, dec("8"), s("Шуруп"), 10}};
    ds.close();
    ds.open(moved);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->cellView(m->index(0, 1)).text, s("Винт"));
    EXPECT_EQ(m->cellView(m->index(1, 2)).text, s("8,00"));
    EXPECT_TRUE(m->cellView(m->index(1, 3)).checked);
    EXPECT_FALSE(m->cellView(m->index(0, 1)).style.font.has_value()); // no blocked field any more
    agrees();
}

TEST_F(GridFixture, BlockedRowsMarksAndTheDrawingHook)
{
    DataSetModel* m = grid.model();
    const QModelIndex blocked = m->index(1, 1);
    EXPECT_TRUE(m->data(blocked, Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(m->data(blocked, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::FontRole).isValid());

    // Marks are set by row index, here rows 0 and 3, which hold keys 1 and 4 before the sort.
    grid.model()->setMarked(0, true);
    grid.model()->setMarked(3, true);
    EXPECT_TRUE(m->data(m->index(3, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.markedCount(), 2);

    grid.setCellStyleHook([](const CellInfo& c, CellStyle& st) {
        // A Null value is itself a valid variant, so the validity test comes first and separates a
        // Null Summ from a record that gives no Summ at all.
        if (c.record.value(u"Summ").isValid() && isNull(c.record.value(u"Summ")))
            st.background = QColor(Qt::yellow);
        if (c.marked)
            st.foreground = QColor(Qt::blue);
    });
    // Row 2 holds the Null sum and turns yellow; row 3 is marked and turns blue. The two
    // conditions fall on different rows, so each colour shows its own branch of the hook.
    EXPECT_EQ(m->data(m->index(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(m->data(m->index(3, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Marks stay on their records across sorting; actions run on each marked row.
    ds.toggleSort(QStringLiteral("Name"));
    QList<int> visited;
    // Sorted by name the keys run 1, 4, 2, 3, so record 3 is key 2, which is not marked. The loop
    // over the marked rows must therefore bring the cursor back to a record it did not visit.
    ds.setRecNo(3);
    const int here = ds.value(u"id_Goods").toInt();
    grid.forEachMarkedOrCurrent([&] { visited.append(ds.value(u"id_Goods").toInt()); });
    // Sorted before comparing because the test fixes which records are visited, not the order of
    // the visits.
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (QList<int>{1, 4}));
    EXPECT_EQ(ds.value(u"id_Goods").toInt(), here);
    grid.clearMarks();
    visited.clear();
    // With no marks left the action runs once, on the current record.
    grid.forEachMarkedOrCurrent([&] { visited.append(ds.value(u"id_Goods").toInt()); });
    EXPECT_EQ(visited, QList<int>{here});
}

TEST_F(GridFixture, EditsThroughTheModel)
{
    grid.setReadOnly(false);
    DataSetModel* m = grid.model();
    QStringList rejected;
    QObject::connect(m, &DataSetModel::editRejected, [&](const QString& t) { rejected << t; });
    EXPECT_TRUE(m->flags(m->index(1, 3)) & Qt::ItemIsUserCheckable);
    // The row number is computed and has no field to write to, so it must not offer an editor.
    EXPECT_FALSE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);

    // Row 1 is not the current record. Writing to it has to move the cursor to record 2 and open
    // that record for editing before the value is set.
    EXPECT_TRUE(m->setData(m->index(1, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(m->data(m->index(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The text is accepted in display form, with a blank between thousands and a decimal comma,
    // and is stored as 1234.5.
    EXPECT_TRUE(m->setData(m->index(1, 2), s("1 234,5")));
    EXPECT_EQ(ds.value(u"Summ").value<Decimal>(), *Decimal::fromString(u"1234.5"));
    EXPECT_FALSE(m->setData(m->index(1, 2), s("много")));
    // The Name field holds 50 characters, so 51 are refused. Together with the text that is not a
    // number this makes the two rejections counted below.
    EXPECT_FALSE(m->setData(m->index(1, 1), QString(51, QLatin1Char('x'))));
    EXPECT_EQ(rejected.size(), 2);

    // Moving the grid's current row posts the record.
    grid.view()->setCurrentIndex(m->index(0, 1));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // The check box and the sum were both changed in the same record before it was posted, so they
    // count as one change.
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(GridFixture, GridAndCursorFollowEachOther)
{
    // Record number 3 corresponds to view row 2, since records count from 1 and rows from 0.
    ds.setRecNo(3);
    EXPECT_EQ(grid.view()->currentIndex().row(), 2);
    grid.view()->setCurrentIndex(grid.model()->index(0, 1));
    EXPECT_EQ(ds.recNo(), 1);
    // The cursor stands on key 1 before the sort. Reordering twice may move that record to another
    // row, but the data set and the grid must both still point at it.
    ds.toggleSort(QStringLiteral("Name"));
    ds.toggleSort(QStringLiteral("Name"));
    EXPECT_EQ(ds.value(u"id_Goods").toInt(), 1);
    EXPECT_EQ(grid.view()->currentIndex().row(), ds.currentRow()) << "after sorting the grid is on the same record";
}

TEST_F(GridFixture, TitleClicksSortAndMarkTheColumn)
{
    DataSetModel* m = grid.model();
    // The first click sorts ascending with the Null first: Null, 99.995, 100, 1000.5, which are
    // keys 3, 2, 4, 1.
    grid.sortByColumn(2);
    EXPECT_EQ(ids(), (QList<int>{3, 2, 4, 1}));
    // The sort state reads 2 while ascending and 1 once the second click has reversed the order.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, DataSetModel::SortStateRole).toInt(), 2);
    grid.sortByColumn(2);
    EXPECT_EQ(ids(), (QList<int>{1, 4, 2, 3}));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, DataSetModel::SortStateRole).toInt(), 1);

    grid.sortByColumn(3);
    // The second argument keeps the existing sort and adds this column to it; repeating the call
    // reverses the added column instead of adding it again, so the sort still has two entries.
    grid.sortByColumn(1, true);
    grid.sortByColumn(1, true);
    EXPECT_EQ(ds.sort().size(), 2);
    // Ok ascending gives Null (3), false (2), then true (1 and 4). Within the true rows the
    // descending name puts the longer one first, hence 4 before 1.
    EXPECT_EQ(ids(), (QList<int>{3, 2, 4, 1})) << "Ok ascending, then name descending";
    // The order role tells a column's place in a combined sort: Ok was clicked first, so Name is
    // second.
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, DataSetModel::SortOrderRole).toInt(), 2);

    grid.sortByColumn(0); // a column without a field does nothing
    EXPECT_EQ(ds.sort().size(), 2);
}

TEST_F(GridFixture, TitleFilterRowFiltersTheDataSet)
{
    grid.setTitleFilterVisible(true);
    grid.show();
    // Collects the record count at the moment of each signal, which shows that the filter is
    // already in force when the signal is sent.
    QList<int> applied;
    QObject::connect(&grid, &DataGrid::titleFiltersApplied, [&] { applied << ds.recordCount(); });

    // Keeps 99.995 as well as 100, because at the column's two places 99.995 also reads 100,00.
    // The sum 1000.5 does not match.
    grid.setColumnFilterText(2, QStringLiteral("100"));
    EXPECT_EQ(ids(), (QList<int>{2, 4}));
    // Case is ignored and the column filters combine: the name alone would keep keys 1 and 4, the
    // sum filter keeps 2 and 4, and both leave 4.
    grid.setColumnFilterText(1, s("БОЛТ"));
    EXPECT_EQ(ids(), (QList<int>{4}));
    EXPECT_EQ(applied, (QList<int>{2, 1}));

    // A cell that cannot be read is shown red and left out.
    const QList<QLineEdit*> edits = grid.findChildren<QLineEdit*>();
    ASSERT_GE(edits.size(), 3);
    grid.setColumnFilterText(2, s("сто"));
    // The unreadable text drops the condition on Summ alone; the name filter still holds and gives
    // keys 1 and 4.
    EXPECT_EQ(ids(), (QList<int>{1, 4}));

    // Typing in the editor filters at once.
    QLineEdit* nameEdit = nullptr;
    // The editor of the name column is recognised by the text set earlier, so this search has to
    // come before that text changes.
    for (QLineEdit* e : edits)
        if (e->text() == s("БОЛТ"))
            nameEdit = e;
    ASSERT_NE(nameEdit, nullptr);
    nameEdit->setText(s("гайка"));
    EXPECT_EQ(ids(), QList<int>{2});

    grid.clearTitleFilters();
    // Clearing the cells leaves the data set's filter switched on with nothing to reject, so a
    // check for active filtering must ask whether everything passes and not just whether the
    // filter is on.
    EXPECT_TRUE(ds.isFiltered());
    EXPECT_TRUE(ds.filterPassesAll());
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(GridFixture, ValueListUnderTheOtherFiltersWithProgress)
{
    // The list is sorted without regard to case; otherwise the lower-case entry would come after
    // the capitalised ones.
    EXPECT_EQ(grid.filterValueList(1), (QStringList{s("Болт"), s("болт длинный"), s("Гайка"), s("Шайба")}));
    grid.setColumnFilterText(3, s("да"));
    EXPECT_EQ(grid.filterValueList(1), (QStringList{s("Болт"), s("болт длинный")}));
    // The entries use the column's display format but are ordered by value: 100 comes before
    // 1000.5, although in plain character order the blank in "1 000,50" would put it first.
    EXPECT_EQ(grid.filterValueList(2), (QStringList{s("100,00"), s("1 000,50")}));

    ClientDataSet big;
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S10")};
    // The remainder by 7 gives seven different names, n0 to n6, over 120 records.
    for (int i = 0; i < 120; ++i)
        p.rows.append({i, QStringLiteral("n%1").arg(i % 7)});
    big.open(p);
    // No columns are set on this grid, so they come from the fields, and column 1 is Name.
    DataGrid g;
    g.setDataSet(&big);
    QList<int> positions;
    g.setProgressHook([&](const QString& text, int pos, int max) {
        positions << pos;
        // The closing call passes no maximum, so the text is checked just for the calls made while
        // reading.
        if (max) {
            EXPECT_TRUE(text.contains(QStringLiteral(" из 120...")));
        }
    });
    EXPECT_EQ(g.filterValueList(1).size(), 7);
    // Progress is reported every 50 records, so 120 records give 50 and 100, and a final 0 ends
    // the report.
    EXPECT_EQ(positions, (QList<int>{50, 100, 0}));
    positions.clear();
    g.filterValueList(1);
    EXPECT_TRUE(positions.isEmpty()) << "the list is cached while no filter is typed";
}

// The one layout mechanism: widths, hidden and moved columns and the sort
// go through the settings store to another grid over the same columns.
TEST_F(GridFixture, LayoutRoundTrip)
{
    QTemporaryDir dir;
    // Points the settings store at a file in the temporary directory, so the test neither reads
    // nor changes the user's settings. It has to happen before the layout is saved.
    SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
    QHeaderView* h = grid.view()->horizontalHeader();
    grid.view()->setColumnWidth(1, 222);
    grid.view()->setColumnHidden(3, true);
    // moveSection works with visual positions, so the place of logical column 2 is looked up
    // first.
    h->moveSection(h->visualIndex(2), 0);
    ds.setSort({{QStringLiteral("Name"), true}});
    SaveGridEhLayout(&grid, s("TLayout"));

    ClientDataSet ds2;
    // The second data set starts without a sort, so the descending sort found on it later can come
    // only from the stored layout.
    ds2.open(goods());
    DataGrid other;
    other.setDataSet(&ds2);
    other.setColumns(goodsColumns());
    LoadGridEhLayout(&other, s("TLayout"));
    QHeaderView* h2 = other.view()->horizontalHeader();
    EXPECT_EQ(h2->sectionSize(1), 222);
    EXPECT_TRUE(h2->isSectionHidden(3));
    // Read the other way round from the move: the first visual position must now hold logical
    // column 2.
    EXPECT_EQ(h2->logicalIndex(0), 2);
    ASSERT_EQ(ds2.sort().size(), 1);
    EXPECT_TRUE(ds2.sort().first().descending);
    // The store's file is a setting shared by the whole process; it is reset so that later tests
    // do not use a path in the directory removed at the end of this one.
    SetRegistryFile({});
}

// Columns set before the data set, or kept over a change of data set, stay.
TEST(DataGridColumns, SurviveTheDataSetComingLater)
{
    ClientDataSet first, second;
    first.open(goods());
    second.open(goods());
    DataGrid grid;
    grid.setColumns(goodsColumns());
    grid.setDataSet(&first);
    ASSERT_EQ(grid.model()->columnCount(), goodsColumns().size());
    EXPECT_EQ(grid.model()->fieldOfColumn(1), first.fieldIndex(goodsColumns()[1].field));
    // Binding another data set must keep the columns that were set explicitly, not rebuild them
    // from its fields.
    grid.setDataSet(&second);
    EXPECT_EQ(grid.model()->columnCount(), goodsColumns().size());
}

// A column is never narrower than its own title (a band's text spans its
// columns), whether the columns come before the data set or after it.
TEST(DataGridColumns, AtLeastAsWideAsTheirTitles)
{
    ClientDataSet ds;
    ds.open(goods());
    QList<GridColumn> columns = goodsColumns();
    // Ten pixels is less than the titles need, so a wider column can be explained by the minimum
    // taken from the title.
    for (GridColumn& c : columns)
        c.width = 10;
    columns[1].title = QStringLiteral("Единиц к обмену");
    columns[2].title = QStringLiteral("Очень длинная общая полоса|Код");
    DataGrid before;
    before.setColumns(columns);
    before.setDataSet(&ds);
    DataGrid after;
    after.setDataSet(&ds);
    after.setColumns(columns);
    for (DataGrid* grid : {&before, &after}) {
        const QFontMetrics fm = grid->view()->horizontalHeader()->fontMetrics();
        EXPECT_GE(grid->view()->columnWidth(1), fm.horizontalAdvance(QStringLiteral("Единиц к обмену")));
        EXPECT_GE(grid->view()->columnWidth(2), fm.horizontalAdvance(QStringLiteral("Код")));
        // The upper bound shows that a band's text is not charged to a column under it: only the
        // part after the bar sets the minimum width.
        EXPECT_LT(grid->view()->columnWidth(2), fm.horizontalAdvance(QStringLiteral("Очень длинная общая полоса")));
    }
}

// The frozen overlay shows the first visible columns in the grid's order at
// their widths, scrolls down with the grid, follows a changed data set and
// steps aside when it would cover the whole view.
TEST_F(GridFixture, FrozenColumnsStayInPlaceOverTheGrid)
{
    // Adds 30 records to the four, enough to overflow a view 300 pixels high, so that the vertical
    // scroll bars have a range to move in.
    for (int id = 10; id < 40; ++id)
        ds.appendRecord({id, s("Деталь"), dec("1"), true, false});
    grid.show();
    QCoreApplication::processEvents();
    GridFrozenColumns frozenColumns(&grid);
    frozenColumns.setCount(2);
    QTableView* frozen = frozenColumns.view();
    ASSERT_NE(frozen, nullptr);
    // Lists the logical columns the overlay shows, in visual order. Hidden ones are skipped
    // because the overlay keeps a section for them in its header.
    const auto shown = [&] {
        QList<int> columns;
        for (int v = 0; v < frozen->horizontalHeader()->count(); ++v)
            if (const int c = frozen->horizontalHeader()->logicalIndex(v); !frozen->isColumnHidden(c))
                columns << c;
        return columns;
    };
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(shown(), (QList<int>{0, 1}));
    EXPECT_EQ(frozen->width(), grid.view()->columnWidth(0) + grid.view()->columnWidth(1));

    grid.view()->setColumnHidden(0, true);
    // The visual order becomes 0, 3, 1, 2. Column 0 is hidden, so the first two visible columns
    // are 3 and 1.
    grid.view()->horizontalHeader()->moveSection(3, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), (QList<int>{3, 1})) << "hidden columns passed over, moved ones followed";

    // Scrolling is checked from each side in turn, since either view may be the one that moves.
    grid.view()->verticalScrollBar()->setValue(5);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 5);
    frozen->verticalScrollBar()->setValue(3);
    EXPECT_EQ(grid.view()->verticalScrollBar()->value(), 3);
    frozen->setCurrentIndex(grid.model()->index(4, 1));
    EXPECT_EQ(ds.recNo(), 5) << "a click in the frozen columns moves the grid's cursor";

    ClientDataSet other;
    other.open(goods());
    grid.setDataSet(&other);
    QCoreApplication::processEvents();
    // Both views must share the model and the selection model again after the change of data set;
    // with separate selections a click in the overlay would not move the grid's cursor.
    EXPECT_EQ(frozen->model(), grid.model());
    EXPECT_EQ(frozen->selectionModel(), grid.view()->selectionModel());

    // Leaves the grid barely wider than column 1, while the overlay needs the widths of columns 3
    // and 1 together.
    grid.resize(grid.view()->columnWidth(1) + 10, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frozen->isVisible()) << "nothing would be left to scroll";
    // The grid is widened again after the count is set to 0, so the overlay now stays hidden
    // because of the count and not for lack of room.
    frozenColumns.setCount(0);
    grid.resize(600, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frozen->isVisible());
}
