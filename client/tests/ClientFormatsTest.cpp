// The client's one look per kind of value and the forms of a noun after a
// number: the helpers themselves, and a grid that shows its columns by
// their kinds (a sum, an amount, a date, a date-time, a flag, an id) with
// no format of its own.

#include "Clock.h"
#include "DataGrid.h"
#include "Numerals.h"
#include "ValueFormats.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// Pins the exact texts the client shows for counted nouns, dates, numbers and flags. Tables of
// values with their expected texts run through NumeralText, DayText and FormatLook one by one. The
// last test then sends similar values the whole way, from a packet through a data set into a grid,
// and reads them back from the grid's model, so a column that lost its look on that way would show
// up there. The expected texts hold Cyrillic and "✓", so they are decoded as UTF-8.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(Numerals, TheFormOfANounAfterANumber)
{
    // The last two digits decide first: 11 to 14 take the third form, so 111 gives "товаров".
    // Otherwise the last digit decides: 1 the first form, 2 to 4 the second, the rest and 0 the
    // third, so 121 gives "товар". The sign does not count: -1 goes like 1.
    struct Case {
        qint64 n;
        const char* text;
    } cases[]
        = {{1, "1 товар"}, {2, "2 товара"}, {4, "4 товара"}, {5, "5 товаров"}, {0, "0 товаров"}, {11, "11 товаров"},
            {12, "12 товаров"}, {14, "14 товаров"}, {21, "21 товар"}, {22, "22 товара"}, {25, "25 товаров"},
            {101, "101 товар"}, {111, "111 товаров"}, {112, "112 товаров"}, {121, "121 товар"}, {-1, "-1 товар"}};
    for (const Case& c : cases)
        EXPECT_EQ(NumeralText(c.n, s("%1 товар"), s("%1 товара"), s("%1 товаров")), s(c.text)) << c.n;
    // 3 picks the second form, which comes back unchanged because it has no %1 to fill.
    EXPECT_EQ(NumeralText(3, s("рубль"), s("рубля"), s("рублей")), s("рубля")) << "a text without the number";
}

TEST(ValueFormats, ADaysTextIsTheDateLibrarysOwn)
{
    // The days sit where a hand-made format could differ from Qt's: years of fewer than four
    // digits, a fifth digit, a year before our era and a leap day. A failure prints the Julian
    // day, which does not depend on the formatting under test.
    for (const QDate& d : {QDate(2026, 3, 5), QDate(1, 1, 1), QDate(999, 12, 31), QDate(9999, 12, 31),
             QDate(2024, 2, 29), QDate(-44, 3, 15), QDate(10000, 1, 1)})
        EXPECT_EQ(qrt::client::DayText(d), d.toString(QStringLiteral("dd.MM.yyyy"))) << d.toJulianDay();
    EXPECT_TRUE(qrt::client::DayText(QDate()).isEmpty());
}

TEST(ValueFormats, OneLookPerKind)
{
    // The 33 seconds must vanish without rounding the minute up: 20:41:33 shows as 20:41.
    const QDateTime evening(QDate(2026, 12, 17), QTime(20, 41, 33));
    // Auto leaves out a time of midnight, while the DateTime look keeps it as 00:00.
    const QDateTime midnight(QDate(2026, 12, 17), QTime(0, 0));
    // Auto goes by the field's type; another look overrides it, so the integer 1 is "1" by type
    // but "✓" as a Flag. Sum has two decimals (-1812.2 gives "-1 812,20"), Quantity just those the
    // value needs (10.0 gives "10"). Plain integers get no digit grouping. A null is empty even as
    // a Sum, where 0.0 is "0,00".
    struct Case {
        QVariant value;
        ValueLook look;
        FieldType type;
        const char* text;
    } cases[] = {
        {33622.89, ValueLook::Auto, FieldType::Float, "33 622,89"},
        {238429.15, ValueLook::Sum, FieldType::Float, "238 429,15"},
        {73.9640963, ValueLook::Sum, FieldType::Float, "73,96"},
        {-1812.2, ValueLook::Sum, FieldType::Float, "-1 812,20"},
        {0.0, ValueLook::Sum, FieldType::Float, "0,00"},
        {1812.2, ValueLook::Quantity, FieldType::Float, "1 812,2"},
        {0.236, ValueLook::Quantity, FieldType::Float, "0,236"},
        {10.0, ValueLook::Quantity, FieldType::Float, "10"},
        {evening, ValueLook::Auto, FieldType::DateTime, "17.12.2026 20:41"},
        {midnight, ValueLook::Auto, FieldType::DateTime, "17.12.2026"},
        {midnight, ValueLook::DateTime, FieldType::DateTime, "17.12.2026 00:00"},
        {evening, ValueLook::Date, FieldType::DateTime, "17.12.2026"},
        {QDate(2026, 12, 17), ValueLook::Auto, FieldType::Date, "17.12.2026"},
        {true, ValueLook::Auto, FieldType::Boolean, "✓"},
        {false, ValueLook::Auto, FieldType::Boolean, ""},
        {1, ValueLook::Flag, FieldType::Integer, "✓"},
        {0, ValueLook::Flag, FieldType::Integer, ""},
        {123456, ValueLook::Auto, FieldType::Integer, "123456"},
        {nullValue(), ValueLook::Sum, FieldType::Float, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLook(c.value, c.look, c.type), s(c.text)) << c.text;
    EXPECT_EQ(FormatSum(33622.89), s("33 622,89"));
    EXPECT_EQ(FormatDateTime(evening), s("17.12.2026 20:41"));
}

// A grid without formats of its own: each column shows its kind's look, the
// footer's sum too.
TEST(ValueFormats, TheGridShowsEachColumnInItsKindsLook)
{
    // Declared before the grid, so it is destroyed after the grid that points to it.
    ClientDataSet ds;
    DataPacket p;
    for (const char* f : {"id_Oper I", "Summ F", "Amount F", "DateCreate DT", "HasViza B", "OperState I"})
        p.fields << *FieldDef::fromNotation(s(f));
    p.rows = {{12345, 238429.15, 1812.2, QDateTime(QDate(2026, 12, 17), QTime(20, 41, 5)), true, 1},
        {7, 297669.67, 0.236, QDateTime(QDate(2026, 8, 20), QTime(10, 0)), false, 0}};
    ds.open(p);
    DataGrid grid;
    grid.setDataSet(&ds);
    QList<GridColumn> columns;
    for (const char* f : {"id_Oper", "Summ", "Amount", "DateCreate", "HasViza", "OperState"}) {
        GridColumn c;
        c.field = s(f);
        c.title = c.field;
        columns << c;
    }
    // The footer has no look of its own and must take the column's: 238429.15 + 297669.67 =
    // 536098.82.
    columns[1].footers << FooterCell::aggregate(FooterKind::Sum);
    // As a quantity, 0.236 keeps its third decimal, which a sum would lose.
    columns[2].look = ValueLook::Quantity;
    columns[4].checkBox = false;
    // The field is an integer, so nothing but this look turns its 1 into "✓" and its 0 into an
    // empty cell.
    columns[5].look = ValueLook::Flag;
    grid.setColumns(columns);
    // The separators keep empty cells visible: the second row ends in "||" because both its flags
    // are off.
    const auto row = [&](int r) {
        QStringList texts;
        for (int c = 0; c < columns.size(); ++c)
            texts << grid.model()->data(grid.model()->index(r, c)).toString();
        return texts.join(u'|');
    };
    EXPECT_EQ(row(0), s("12345|238 429,15|1 812,2|17.12.2026 20:41|✓|✓"));
    EXPECT_EQ(row(1), s("7|297 669,67|0,236|20.08.2026 10:00||"));
    EXPECT_EQ(grid.model()->footerText(1, 0), s("536 098,82"));
}

} // namespace
