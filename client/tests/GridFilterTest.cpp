/*
 * Checks a filter strip that narrows a grid's data set from the column, operator and value chosen
 * in it, and a window listing the distinct values of one field. The fixture opens five rows in a
 * data set, shows them in a grid and binds the strip to that grid. The filter tests then set the
 * strip's widgets and read the surviving record ids straight from the data set, so no apply step
 * stands between an edit and its effect. The value list test stands apart with a data set of its
 * own.
 */
#include "GridFilter.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "uValueList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// The result is dereferenced unchecked, so the notation passed in must be one that parses.
FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

GridColumn col(const char* field, const char* title)
{
    GridColumn c;
    c.field = s(field);
    c.title = s(title);
    return c;
}

// A moment in May 2024, UTC, on the full hour; h has to stay within 0 to 23 for the time to be
// valid.
QDateTime at(int d, int h = 0)
{
    return QDateTime(QDate(2024, 5, d), QTime(h, 0), Qt::UTC);
}

// Members are destroyed in reverse order, so the strip goes before the grid it is bound to, and
// the grid before its data set.
struct Strip : ::testing::Test {
    ClientDataSet ds;
    DataGrid grid;
    TEhGridFilter strip;

    void SetUp() override
    {
        DataPacket p;
        p.fields
            = {fd("id I"), fd("Name S50"), fd("Summ F"), fd("Dt DT"), fd("Day D"), fd("Ok B"), fd("Exact BCD19.2")};
        // The rows sit on the edges the tests probe: sums just inside and outside half a cent of
        // 100, times at 23:00 on the 9th, midnight and 15:00 on the 10th and midnight on the 11th.
        // Row 3 has no Ok value, and row 5 has neither name nor dates.
        p.rows = {
            {1, s("Болт"), 99.994, at(9, 23), QDate(2024, 5, 9), true, nullValue()},
            {2, s("болт М8"), 99.995, at(10, 0), QDate(2024, 5, 10), false, nullValue()},
            {3, s("Гайка О'Нил"), 100.0, at(10, 15), QDate(2024, 5, 10), nullValue(), nullValue()},
            {4, s("Шайба"), 100.005, at(11, 0), QDate(2024, 5, 11), true, nullValue()},
            {5, nullValue(), 250.0, nullValue(), nullValue(), false, nullValue()},
        };
        ds.open(p);
        grid.setDataSet(&ds);
        // It shifts the others by one, so Name is grid column 1, Summ 2 and Dt 3, and it must not
        // appear in the strip's menu.
        GridColumn rowNo; // a first column without a field
        rowNo.title = s("№");
        grid.setColumns({rowNo, col("Name", "Товар|Название"), col("Summ", "Сумма"), col("Dt", "Дата"),
            col("Day", "День"), col("Ok", "Отм"), col("Exact", "Точно")});
        strip.SetDBGrid(&grid);
    }

    // Reads field 0 of the records the data set currently exposes, so the list reflects the active
    // filter as well as the record order.
    QList<int> ids()
    {
        QList<int> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.valueAt(r, 0).toInt());
        return out;
    }
    void setOperator(const char* op) { strip.operatorList()->setCurrentText(s(op)); }
};

} // namespace

// Menu positions and column numbers happen to agree here: the item that shows everything takes
// position 0, as the fieldless column does in the grid. Action 2 therefore selects column 2, Summ.
TEST_F(Strip, MenuListsFieldColumnsWithBandsAndEachItemSelectsItsOwnColumn)
{
    EXPECT_EQ(strip.Caption(), s("Фильтр"));
    EXPECT_EQ(strip.menuCaptions(),
        (QStringList{
            s("Показывать все"), s("Товар|Название"), s("Сумма"), s("Дата"), s("День"), s("Отм"), s("Точно")}));
    // The part of the title before the bar becomes a submenu, while the caption list still gives
    // the full title with the bar.
    QAction* band = strip.columnMenu()->actions().at(1);
    ASSERT_NE(band->menu(), nullptr);
    EXPECT_EQ(band->text(), s("Товар"));
    QAction* sum = strip.columnMenu()->actions().at(2);
    sum->trigger();
    EXPECT_EQ(strip.selectedColumn(), 2);
    EXPECT_EQ(strip.currentEditor(), strip.numberEditor());
    EXPECT_FALSE(strip.operatorList()->isHidden());
    // 70 is the width left when no editor is shown, as the last check confirms; each visible
    // widget adds its own width plus one pixel.
    EXPECT_EQ(strip.width(), 70 + strip.operatorList()->width() + 1 + strip.numberEditor()->width() + 1);

    // A text column has no choice of operator, so the operator list disappears along with the
    // number editor.
    band->menu()->actions().at(0)->trigger();
    EXPECT_EQ(strip.currentEditor(), strip.textEditor());
    EXPECT_TRUE(strip.operatorList()->isHidden());

    strip.SelectColumn(s("Точно"));
    EXPECT_EQ(strip.currentEditor(), nullptr) << "no editor for a BCD column";
    EXPECT_EQ(strip.width(), 70);
}

// The chosen column's title is red while it is chosen; another choice, a
// cleared editor or "Показывать все" gives it its own colour back.
TEST_F(Strip, ChosenColumnTitleTurnsRedAndBack)
{
    auto titleColour = [&](int column) { return grid.model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole); };
    // Dt gets a colour of its own and Summ has none, which separates the two ways back: blue must
    // return for Dt, and an invalid variant for Summ.
    grid.model()->column(3).titleColor = QColor(Qt::blue);
    strip.SetField(s("Summ"));
    EXPECT_EQ(titleColour(2), QVariant(QColor(Qt::red)));
    strip.SetField(s("Dt"));
    EXPECT_FALSE(titleColour(2).isValid());
    EXPECT_EQ(titleColour(3), QVariant(QColor(Qt::red)));
    strip.ClearFilterEditor();
    EXPECT_EQ(titleColour(3), QVariant(QColor(Qt::blue)));
    strip.SetField(s("Summ"));
    strip.columnMenu()->actions().at(0)->trigger();
    EXPECT_FALSE(titleColour(2).isValid());
}

// The field is found as "name" although it is declared "Name". The value matches anywhere in the
// text: "о'н" finds "Гайка О'Нил", so the apostrophe neither ends the value nor breaks the
// condition. Blanks alone count as no condition.
TEST_F(Strip, TextFilterIgnoresCaseAndTakesApostrophesLiterally)
{
    strip.SetField(s("name"));
    strip.textEditor()->setText(s("БОЛТ"));
    EXPECT_EQ(ids(), (QList<int>{1, 2}));
    EXPECT_TRUE(strip.hasCondition());
    EXPECT_EQ(strip.button()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    strip.textEditor()->setText(s("о'н"));
    EXPECT_EQ(ids(), (QList<int>{3}));
    strip.textEditor()->setText(s("  "));
    EXPECT_EQ(ids().size(), 5);
    EXPECT_FALSE(strip.hasCondition());
}

// Only "=" has the tolerance. Against 100, 99.995 and 100.005 are 0.005 away and match, while
// 99.994 is 0.006 away and does not. With ">=" 99.995 drops out, and "<>" leaves out nothing but
// the exact 100.0.
TEST_F(Strip, AmountsEqualWithinHalfACentOtherwiseExact)
{
    strip.SetField(s("Summ"));
    strip.numberEditor()->setText(s("100"));
    EXPECT_EQ(ids(), (QList<int>{2, 3, 4}));
    setOperator(">=");
    EXPECT_EQ(ids(), (QList<int>{3, 4, 5}));
    setOperator("<>");
    EXPECT_EQ(ids(), (QList<int>{1, 2, 4, 5}));
    strip.numberEditor()->setText(s("0")); // shows as empty: no condition
    EXPECT_EQ(ids().size(), 5);
}

TEST_F(Strip, DatesCoverTheChosenDay)
{
    struct Case {
        const char* field;
        const char* op;
        QList<int> ids;
    };
    // For Dt, "=" takes in 15:00 on the 10th but not midnight on the 11th, and "<=" ends at the
    // same point. "<>" drops only row 2, which holds midnight of the chosen day, and keeps row 3
    // at 15:00. Row 5 has no date and matches no case.
    const Case cases[] = {
        {"Dt", "=", {2, 3}}, {"Dt", "<=", {1, 2, 3}}, {"Dt", ">=", {2, 3, 4}}, {"Dt", "<>", {1, 3, 4}},
        {"Day", "=", {2, 3}}, {"Day", "<=", {1, 2, 3}}, // the next day is not taken in
    };
    for (const Case& c : cases) {
        strip.SetField(s(c.field));
        setOperator(c.op);
        strip.dateEditor()->setDate(QDate(2024, 5, 10));
        EXPECT_EQ(ids(), c.ids) << c.field << " " << c.op;
    }
}

TEST_F(Strip, BooleansShowAllDefFilterStaysAndRebindingKeepsTheColumn)
{
    // The default filter is joined with the strip's own condition. Row 5 has Ok false, yet
    // choosing false gives only row 2, because id <= 4 still applies.
    strip.setDefFilter(FilterExpr::where(s("id"), FilterOp::LessEqual, 4));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
    strip.SetField(s("Ok"));
    // Index 2 selects true and index 1 false; row 3, whose Ok is null, matches neither.
    strip.boolEditor()->setCurrentIndex(2);
    EXPECT_EQ(ids(), (QList<int>{1, 4}));
    strip.boolEditor()->setCurrentIndex(1);
    EXPECT_EQ(ids(), (QList<int>{2}));

    strip.columnMenu()->actions().at(0)->trigger(); // "Показывать все"
    EXPECT_EQ(strip.selectedColumn(), -1);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(strip.hasCondition());

    strip.SetField(s("Summ"));
    DataGrid other;
    other.setDataSet(&ds);
    other.setColumns({col("Summ", "Сумма")});
    // The column is found again by field, not by position: Summ was column 2 in the first grid and
    // is column 0 here. A grid without that field leaves nothing selected.
    strip.SetDBGrid(&other);
    EXPECT_EQ(strip.selectedColumn(), 0) << "the column of the same field is chosen again";
    DataGrid third;
    third.setDataSet(&ds);
    third.setColumns({col("Name", "Название")});
    strip.SetDBGrid(&third);
    EXPECT_EQ(strip.selectedColumn(), -1);
    EXPECT_EQ(strip.currentEditor(), nullptr);
    // The strip belongs to the fixture and outlives the local grids, so it lets go of the last one
    // before they are destroyed.
    strip.SetDBGrid(nullptr);
}

TEST(ValueList, DistinctValuesWithoutCaseEmptyAndRoundedFloats)
{
    ClientDataSet ds;
    DataPacket p;
    p.fields = {fd("Name S50"), fd("Price F"), fd("Qty F")};
    // "Болт" and "болт" differ only in case and merge into one entry. 1.004 and 1.001 are stored
    // in both Price and Qty, so that only the display format makes the difference.
    p.rows = {
        {s("Болт"), 1.004, 1.004},
        {s("Бол"), 1.001, 1.001},
        {s("болт"), nullValue(), 2.0},
        {nullValue(), 2.5, 2.0},
    };
    ds.open(p);
    ds.setDisplayFormat(s("Price"), s("0.00"));
    // Listing the values has to walk the source records; the position set here must be the same
    // afterwards.
    ds.setRecNo(3);

    // The window comes back without a parent, so the caller has to delete it, by hand here and
    // through unique_ptr below.
    TfValueList* names = ShowColumnValues(&ds, s("Name"), s("Названия"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->windowTitle(), s("Названия"));
    EXPECT_EQ(names->parentWidget(), nullptr);
    QStringList texts;
    for (int r = 0; r < names->dataSet()->recordCount(); ++r)
        texts.append(names->dataSet()->valueAt(r, 0).toString());
    EXPECT_EQ(texts, (QStringList{s("Бол"), s("Болт"), s("пусто")}));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(names->filter()->DBGrid(), names->grid());
    names->filter()->SetField(s("Name"));
    names->filter()->textEditor()->setText(s("болт"));
    EXPECT_EQ(names->dataSet()->recordCount(), 1);
    delete names;

    std::unique_ptr<TfValueList> prices(ShowColumnValues(&ds, s("Price"), s("Цены")));
    // Four records give three entries: the null, 1.00 for both 1.001 and 1.004, and 2.5. The null
    // sorts first among the numbers, although "пусто" comes last among the names.
    ASSERT_EQ(prices->dataSet()->recordCount(), 3);
    EXPECT_DOUBLE_EQ(prices->dataSet()->valueAt(1, 0).toDouble(), 1.0) << "both round to 1.00";
    EXPECT_EQ(prices->dataSet()->displayTextAt(0, 0), s("пусто"));

    std::unique_ptr<TfValueList> qty(ShowColumnValues(&ds, s("Qty"), s("Количество")));
    ASSERT_EQ(qty->dataSet()->recordCount(), 3) << "without a display format values stay as they are";
    EXPECT_DOUBLE_EQ(qty->dataSet()->valueAt(0, 0).toDouble(), 1.001);
    EXPECT_EQ(qty->dataSet()->displayTextAt(0, 0), s("1,00")) << "shown in the list's number format";

    EXPECT_EQ(ShowColumnValues(&ds, s("Nope"), s("x")), nullptr);
}
