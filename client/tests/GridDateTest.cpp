/*
 * Checks a grid's column model: how it numbers columns, places currency columns, saves and loads
 * its layout, and takes changes from its modal settings dialog. The fixture points registry access
 * at an ini file in a temporary directory and fills the model with three visible columns. Dialog
 * tests queue their clicks before the dialog opens, because opening it blocks until it is closed;
 * the outcome is then read from the model.
 */
#include "GridDate.h"
#include "RegistrySettings.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TAccCard\\Grid");

class GridDateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The temporary directory belongs to one fixture object, so each test starts with no saved
        // layout.
        SetRegistryFile(dir.filePath(QStringLiteral("reg.ini")));
        for (const char* name : {"OpComment", "Repr", "Saldo"})
            model.AddColumn(
                -1, QString::fromLatin1(name) + QStringLiteral(" caption"), QString::fromLatin1(name), true);
    }
    // Registry access must stop pointing into the directory before the fixture is destroyed and
    // deletes it.
    void TearDown() override { SetRegistryFile({}); }

    // Runs the dialog, letting fn act on it before it closes.
    bool runDialog(const std::function<void(TfrmEditGridColumns&)>& fn)
    {
        // The zero timer fires only once an event loop runs, which is the dialog's own loop inside
        // EditGridColumns. Capturing by reference works because that call has not returned yet.
        // The function passed in has to close the dialog with OK or Cancel, or the test hangs.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TfrmEditGridColumns*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            fn(*dlg);
        });
        return EditGridColumns(model);
    }
    QStringList listed(const TfrmEditGridColumns& dlg)
    {
        // Entries show captions such as "Repr caption"; the part before the first space is the
        // column's name.
        QStringList out;
        for (int i = 0; i < dlg.lbColumns->count(); ++i)
            out << dlg.lbColumns->item(i)->text().section(QLatin1Char(' '), 0, 0);
        return out;
    }

    QTemporaryDir dir;
    TGridDate model;
};

} // namespace

TEST_F(GridDateTest, ColumnNumbersCurrencyColumnsAndVisibility)
{
    // AddColumn numbers from 1, so the third column has 3 and the next one 4. An accepted dialog
    // renumbers from 0, as the tests below show.
    EXPECT_EQ(model.GetColumn(2)->ColNum, 3);
    EXPECT_EQ(model.AddColumn(-1, QStringLiteral("Договор"), QStringLiteral("Contract"), false)->ColNum, 4);
    model.LastLeadCol = 3;
    model.AddCurrency(980, QStringLiteral("RUB"), {}, {}, {}, {});
    model.AddCurrency(840, QStringLiteral("USD"), {}, {}, {}, {});
    // Each currency takes two grid columns after LastLeadCol, and the flag true asks for the first
    // of them. With 3 lead columns, 980 starts at 4 and 840 at 6, so 840 without the flag is 7.
    EXPECT_EQ(model.GetCurrencyCol(840, false), 7);
    EXPECT_EQ(model.GetCurrencyCol(840, true), 6);
    EXPECT_EQ(model.GetCurrencyCol(980, true), 4);
    EXPECT_EQ(model.GetCurrencyCol(1, true), -1);
    // The last currency with a key counts.
    model.AddCurrency(980, QStringLiteral("RUB"), {}, {}, {}, {});
    // The repeated 980 is the third entry and takes columns 8 and 9; the lookup now gives 9 and no
    // longer the column of the first entry.
    EXPECT_EQ(model.GetCurrencyCol(980, false), 9);
    // Names are matched without regard to case, and an unknown name gives the same answer as a
    // hidden column.
    EXPECT_TRUE(model.IsColumnVisible(QStringLiteral("opcomment")));
    EXPECT_FALSE(model.IsColumnVisible(QStringLiteral("Contract")));
    EXPECT_FALSE(model.IsColumnVisible(QStringLiteral("Nothing")));
    // Contract was added as hidden, so four columns leave three visible.
    model.RebuildVisible();
    EXPECT_EQ(model.VisibleCount(), 3);
    // The repeated currency is counted again: three entries with two columns each make the 6.
    EXPECT_EQ(model.GetColCount(), 3 + 2 * 3);
}

TEST_F(GridDateTest, HiddenColumnIsSavedAndLeftOutOnLoad)
{
    QStandardItemModel items(1, 6);
    QTableView view;
    view.setModel(&items);
    model.Grid = &view;
    // Grid columns 0 and 1 are lead columns, whose widths are stored by index. OpComment is tied
    // to grid column 2, so its width is stored under its name instead.
    model.LastLeadCol = 1;
    view.setColumnWidth(0, 55);
    view.setColumnWidth(1, 66);
    model.GetColumn(0)->GridColumn = 2;
    view.setColumnWidth(2, 140);

    ASSERT_TRUE(runDialog([](TfrmEditGridColumns& dlg) {
        dlg.lbColumns->item(1)->setCheckState(Qt::Unchecked);
        dlg.btnOk->click();
    }));
    model.SaveToRegistry(kKey);
    const RegKey key(kKey);
    EXPECT_EQ(key.value(QStringLiteral("Column_ReprColNum")).toLongLong(), 1);
    EXPECT_EQ(key.value(QStringLiteral("Column_ReprVisible")).toLongLong(), 0);
    EXPECT_EQ(key.value(QStringLiteral("Column_0")).toLongLong(), 55);
    EXPECT_EQ(key.value(QStringLiteral("Column_1")).toLongLong(), 66);
    EXPECT_EQ(key.value(QStringLiteral("Column_OpCommentWidth")).toLongLong(), 140);

    // The second model starts with all columns visible, so a hidden Repr can come only from what
    // was saved.
    TGridDate again;
    for (const char* name : {"OpComment", "Repr", "Saldo"})
        again.AddColumn(-1, QString::fromLatin1(name), QString::fromLatin1(name), true);
    QTableView view2;
    view2.setModel(&items);
    again.Grid = &view2;
    again.LastLeadCol = 1;
    // The link to the grid column is set before loading, as it was before saving, so the width of
    // 140 has a column to go to.
    again.GetColumn(0)->GridColumn = 2;
    EXPECT_TRUE(again.LoadFromRegistry(kKey));
    EXPECT_EQ(again.VisibleCount(), 2);
    EXPECT_EQ(again.GetVisibleColumn(0)->Name, QStringLiteral("OpComment"));
    EXPECT_EQ(again.GetVisibleColumn(1)->Name, QStringLiteral("Saldo"));
    // A newly added second column would have number 2; the 1 comes from the registry.
    EXPECT_EQ(again.GetColumn(1)->ColNum, 1);
    EXPECT_EQ(view2.columnWidth(1), 66);
    EXPECT_EQ(view2.columnWidth(2), 140);
}

TEST_F(GridDateTest, DialogMovesSelectedEntriesAndCancelChangesNothing)
{
    ASSERT_TRUE(runDialog([this](TfrmEditGridColumns& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройка"));
        dlg.lbColumns->item(0)->setSelected(true);
        // The first entry cannot move up, and click() on a disabled button does nothing, so the
        // order is unchanged before the move down.
        EXPECT_FALSE(dlg.btnUp->isEnabled());
        dlg.btnUp->click(); // at the edge: stays
        dlg.btnDown->click();
        EXPECT_EQ(listed(dlg), (QStringList{"Repr", "OpComment", "Saldo"}));
        // OpComment is still selected after its move. It has to be dropped so that only the last
        // entry decides whether Down is enabled.
        dlg.lbColumns->clearSelection();
        dlg.lbColumns->item(2)->setSelected(true);
        EXPECT_FALSE(dlg.btnDown->isEnabled());
        // Unchecking everything first makes the later check of Visible prove that Select all
        // really set the marks again.
        dlg.btnClearAll->click();
        dlg.btnSelectAll->click();
        dlg.btnOk->click();
    }));
    EXPECT_EQ(model.GetColumn(0)->Name, QStringLiteral("Repr"));
    EXPECT_EQ(model.GetColumn(0)->ColNum, 0);
    EXPECT_EQ(model.GetColumn(1)->ColNum, 1);
    EXPECT_TRUE(model.GetColumn(2)->Visible);

    // Marks and order are both changed before Cancel. The model must still hold what the first
    // dialog accepted, which shows that the edits reach it only through OK.
    EXPECT_FALSE(runDialog([](TfrmEditGridColumns& dlg) {
        dlg.btnClearAll->click();
        dlg.lbColumns->item(2)->setSelected(true);
        dlg.btnUp->click();
        dlg.btnCancel->click();
    }));
    EXPECT_EQ(model.GetColumn(2)->Name, QStringLiteral("Saldo"));
    EXPECT_EQ(model.GetColumn(2)->ColNum, 2);
    EXPECT_TRUE(model.GetColumn(2)->Visible);
}
