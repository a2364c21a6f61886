/*
 * Checks sorting a grid by its titles, saving and restoring its layout, and applying the standard
 * look. The fixture points the registry at a file in a temporary directory, so each test starts
 * with an empty store and SaveGridEhLayout or SaveGridLayout has to run before a load finds
 * anything. Sort order lives in the data set, while widths, visibility and positions live in the
 * grid's view, and a saved layout carries both.
 */
#include "GridLayout.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "RegistrySettings.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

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

struct GridLayoutTest : ::testing::Test {
    QTemporaryDir dir;
    ClientDataSet ds;
    DataGrid grid;
    // The layout tests save to and load from this one key, so a later save in a test has to deal
    // with the values of an earlier one.
    const QString key = s("\\SOFTWARE\\QJ\\Vxlr_QRT\\TTest\\grdList");

    void SetUp() override
    {
        SetRegistryFile(dir.filePath(s("reg.ini")));
        // Twice exists only in the data set, computed from Sum, and is not in the packet. The
        // tests use it as the field that can be shown but not indexed.
        ds.addCalculatedField(fd("Twice F"), [](const RecordRef& r) { return r.asFloat(u"Sum") * 2; });
        DataPacket p;
        p.fields = {fd("id I"), fd("Name S50"), fd("Sum F")};
        // Each ordering gives a different id sequence: by name 2, 1, 3, by sum 3, 1, 2, and
        // unsorted 1, 2, 3, so ids() tells which sort is active.
        p.rows = {{1, s("бета"), 2.0}, {2, s("Альфа"), 3.0}, {3, s("гамма"), 1.0}};
        ds.open(p);
        grid.setDataSet(&ds);
        grid.setColumns({col("id", "Код"), col("Name", "Товар|Название"), col("Sum", "Сумма"), col("Twice", "Дважды")});
        grid.resize(600, 300);
    }
    // The setting is global, so it is reset before the temporary directory is removed.
    void TearDown() override { SetRegistryFile({}); }

    QList<int> ids()
    {
        QList<int> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.valueAt(r, 0).toInt());
        return out;
    }
};

} // namespace

// The sort state is 0 for none, 2 for ascending and 1 for descending. Clicks on one title go 2, 1,
// 2 and never back to 0. Field names are matched without case, as "name" shows.
TEST_F(GridLayoutTest, TitleClicksToggleAndCalculatedColumnsGetNoIndex)
{
    ds.setRecNo(3); // id 3
    SortGridEhColumn(&grid, 1, s("id"));
    EXPECT_EQ(GetCDSSortState(ds, s("name")), 2);
    EXPECT_EQ(ds.indexName(), s("ixName"));
    EXPECT_EQ(ids(), (QList<int>{2, 1, 3}));
    EXPECT_EQ(ds.asInteger(u"id"), 3) << "the current record stays";
    SortGridEhColumn(&grid, 1, s("id"));
    EXPECT_EQ(GetCDSSortState(ds, s("Name")), 1);
    EXPECT_EQ(ids(), (QList<int>{3, 1, 2}));
    SortGridEhColumn(&grid, 1, s("id"));
    EXPECT_EQ(GetFieldSortState(ds, s("Name")), 2);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, DataSetModel::SortStateRole).toInt(), 2);

    // A calculated column drops the current index and gets none.
    SortGridEhColumn(&grid, 3, s("id"));
    EXPECT_TRUE(ds.sort().isEmpty());
    EXPECT_EQ(GetCDSSortState(ds, s("Twice")), 0);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));

    // An unknown field is passed over without an error and creates no index.
    SortByField(ds, s("NoSuchField"));
    EXPECT_TRUE(ds.sort().isEmpty());
}

TEST_F(GridLayoutTest, EhLayoutRoundTripAndPositionBeyondColumnsIgnored)
{
    grid.view()->setColumnWidth(1, 170);
    grid.view()->setColumnHidden(0, true);
    QHeaderView* h = grid.view()->horizontalHeader();
    // Moving a section changes only its visual place; the logical number of Сумма stays 2, and the
    // checks after loading rely on that.
    h->moveSection(h->visualIndex(2), 0); // Сумма first
    SortCDSByField(ds, s("Sum"));
    SortCDSByField(ds, s("Sum")); // descending
    SaveGridEhLayout(&grid, key);

    // This layout builds its value names from column titles, band included, whereas the plain
    // layout uses field names such as Column_Sum.
    RegKey k(key);
    EXPECT_EQ(k.value(s("Column_Товар|Название")).toInt(), 170);
    EXPECT_EQ(k.value(s("IndexColumn_Сумма")).toInt(), 0);
    EXPECT_FALSE(k.value(s("VisibleColumn_Код")).toBool());
    EXPECT_EQ(k.value(s("IndexDefs_Fields0")).toString(), s("Sum"));
    // Valid positions run from 0 to 3, so 4 is the first one outside.
    k.setInteger(s("IndexColumn_Дважды"), 4); // beyond the four columns

    ClientDataSet ds2;
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S50"), fd("Sum F")};
    p.rows = {{1, s("б"), 2.0}, {2, s("а"), 3.0}};
    ds2.open(p);
    DataGrid g2;
    g2.setDataSet(&ds2);
    // The last column keeps the title "Дважды" but shows Sum, because this data set has no Twice.
    // The stored values still apply to it, since the title is what identifies a column.
    g2.setColumns({col("id", "Код"), col("Name", "Товар|Название"), col("Sum", "Сумма"), col("Sum", "Дважды")});
    LoadGridEhLayout(&g2, key);
    QHeaderView* h2 = g2.view()->horizontalHeader();
    EXPECT_EQ(h2->logicalIndex(0), 2);
    EXPECT_EQ(h2->visualIndex(3), 3) << "a stored position beyond the columns is ignored";
    EXPECT_EQ(g2.view()->columnWidth(1), 170);
    EXPECT_TRUE(g2.view()->isColumnHidden(0));
    // The descending sort on Sum comes back with the layout, so the record with 3.0, id 2, is
    // first.
    EXPECT_EQ(GetCDSSortState(ds2, s("Sum")), 1);
    EXPECT_EQ(ds2.valueAt(0, 0).toInt(), 2);

    // A missing key changes nothing.
    DataGrid g3;
    g3.setDataSet(&ds2);
    g3.setColumns({col("id", "Код")});
    const int width = g3.view()->columnWidth(0);
    LoadGridEhLayout(&g3, s("TNowhere"));
    EXPECT_EQ(g3.view()->columnWidth(0), width);
}

TEST_F(GridLayoutTest, PlainLayoutByFieldNameAndClearedSortStaysCleared)
{
    grid.view()->setColumnWidth(2, 77);
    SortCDSByField(ds, s("Name"));
    SaveGridLayout(&grid, key);
    EXPECT_EQ(RegKey(key).value(s("Column_Sum")).toInt(), 77);

    ds.clearSort();
    grid.view()->setColumnWidth(2, 50);
    LoadGridLayout(&grid, key);
    EXPECT_EQ(grid.view()->columnWidth(2), 77);
    EXPECT_EQ(GetCDSSortState(ds, s("Name")), 2);

    // Saving with no sort has to remove the index stored under the same key by the earlier save,
    // otherwise this load would sort by Name again.
    ds.clearSort();
    SaveGridLayout(&grid, key);
    LoadGridLayout(&grid, key);
    EXPECT_TRUE(ds.sort().isEmpty());

    // An index on a field the data set lacks, or a calculated one, is skipped.
    RegKey k(key);
    k.setText(s("IndexDefs_Fields0"), s("Twice"));
    k.setText(s("IndexDefs_Fields1"), s("Gone"));
    LoadGridLayout(&grid, key);
    EXPECT_TRUE(ds.sort().isEmpty());
}

// The standard look over a whole grid: number fields take the format of
// their column's look to show and "0" to edit, texts keep theirs; the flags
// switch the title buttons, the ellipsis and the filter row.
TEST_F(GridLayoutTest, SetupGridEhAppliesFormatsOverTheWholeGrid)
{
    // A format that differs from the standard one, to show that the setup replaces what a number
    // field already has.
    ds.setDisplayFormat(s("Sum"), s("0.#"));
    SetupGridEh(&grid, true, false, true);
    EXPECT_EQ(ds.field(ds.fieldIndex(u"Sum")).displayFormat, QString::fromLatin1(kSumFormat));
    EXPECT_EQ(ds.field(ds.fieldIndex(u"id")).editFormat, s("0"));
    EXPECT_TRUE(ds.field(ds.fieldIndex(u"id")).displayFormat.isEmpty()) << "an integer stays plain";
    EXPECT_TRUE(ds.field(ds.fieldIndex(u"Name")).displayFormat.isEmpty());
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 2)).toString(), s("2,00"));
    EXPECT_TRUE(grid.titleFilterVisible());
    EXPECT_EQ(grid.view()->textElideMode(), Qt::ElideRight);
    // The second call reverses all three flags, which shows that the setup also switches off what
    // an earlier call switched on.
    SetupGridEh(&grid, false, true, false);
    EXPECT_FALSE(grid.titleFilterVisible());
    EXPECT_EQ(grid.view()->textElideMode(), Qt::ElideNone);
}
