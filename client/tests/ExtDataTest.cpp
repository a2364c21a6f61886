// The dictionary of additional operation parameters: labels, editing one
// parameter, and the ordering dialog with its transaction.

#include "ExecModal.h"
#include "RefServerFake.h"
#include "ServerAccess.h"
#include "frExtData.h"
#include "uExtDataEditor.h"
#include "uExtDataSort.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "RegistrySettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::FakeServer;

namespace {

// The literals are UTF-8, so Cyrillic text has to be decoded as such for the comparisons to hold.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The order of these fields is the order of the values in each row below: in the first row 11 is
// the id, 12 the NumPrm and the final 0 the OrdNum.
const char* const kDictFields
    = "id_Oper_ExtDataNames I;id_business I;Type I;NumPrm I;ParName S100;Visible B;NeedSend B;OrdNum I";

class ExtDataTest : public qrt::test::RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        // The rows are deliberately not in label order, and only row 13 is not visible, which
        // gives the counts 4 and 3 in the tests.
        server.tables.insert(s("dsExtDataDict"),
            {s("@id_business;@Visible"), s(kDictFields),
                {{11, 1, 1, 12, s("Вес"), true, false, 0}, {12, 1, 2, 3, s("Договор"), true, true, 1},
                    {13, 1, 1, 2, s("Объём"), false, false, 5}, {14, 1, 3, 1, s("Срок"), true, false, 2}}});
    }
    void TearDown() override
    {
        // The hooks are static per dialog type and outlive the test, so a hook left set would
        // answer the dialogs of the next one.
        ExecHook<TExtDataEditor>::hook = nullptr;
        ExecHook<TExtDataSort>::hook = nullptr;
        RefWindowTest::TearDown();
    }
};

TEST(ExtDataLabel, PadsOneDigitNumbersWithTwoBlanks)
{
    // The number takes three places after the type name: "  3" for 3 and " 12" for 12.
    EXPECT_EQ(ExtDataLabel(2, 3), s("Строка   3"));
    EXPECT_EQ(ExtDataLabel(1, 12), s("Число  12"));
    EXPECT_EQ(ExtDataLabel(3, 9), s("Дата   9"));
    // Type 7 has no name, so the label is just the padded number.
    EXPECT_EQ(ExtDataLabel(7, 1), s("  1"));
}

TEST_F(ExtDataTest, ListIsOrderedByLabelAndFiltersTheVisible)
{
    TfExtData frame;
    frame.LoadParams(1);
    // @Visible is sent empty, so hidden parameters are loaded too and the visible-only view can be
    // made on the client.
    EXPECT_EQ(server.take(), QStringList({s("dsExtDataDict(@id_business=1,@Visible=)")}));
    QStringList labels;
    for (int row = 0; row < frame.dataSet()->recordCount(); ++row)
        labels << frame.dataSet()->recordAt(row).asString(u"qqq");
    // Labels sort as text, and the padding makes that agree with the numbers: "Число   2" comes
    // before "Число  12" because a blank sorts before "1".
    EXPECT_EQ(labels, QStringList({s("Дата   1"), s("Строка   3"), s("Число   2"), s("Число  12")}));
    frame.miOnlyVisible->trigger();
    EXPECT_EQ(frame.dataSet()->recordCount(), 3);
    // Loading again goes back to showing all, so the filter chosen before does not carry over.
    frame.LoadParams(1);
    EXPECT_TRUE(frame.miShowAll->isChecked());
    EXPECT_EQ(frame.dataSet()->recordCount(), 4);
}

TEST_F(ExtDataTest, EditSendsNullOrderAndKeepsTheRowWhenTheServerRefuses)
{
    TfExtData frame;
    frame.LoadParams(1);
    frame.dataSet()->locate(s("id_Oper_ExtDataNames"), 12);
    // Drops the recorded load, so the later take() shows the edit call alone.
    server.take();
    ExecHook<TExtDataEditor>::hook = [](TExtDataEditor& d) {
        EXPECT_EQ(d.edName->text(), s("Договор"));
        // A name of blanks counts as missing: OK reports it and does not accept, and the same
        // dialog can then be completed.
        d.edName->setText(s("  "));
        d.btnOk->click();
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        d.edName->setText(s("Номер договора"));
        d.cbNeedSend->setChecked(false);
        d.btnOk->click();
        return d.result();
    };
    frame.aEdit->trigger();
    EXPECT_EQ(boxes, QStringList({s("Не введены данные|Не введено название")}));
    // The last argument is empty although the row has OrdNum 1: an edit sends no position. The
    // single call also shows that the new values below reach the row without a reload.
    EXPECT_EQ(server.take(), QStringList({s("OP_Oper_ExtDataNamesEdit(12,1,2,3,Номер договора,true,false,)")}));
    EXPECT_EQ(frame.dataSet()->asString(u"ParName"), s("Номер договора"));
    EXPECT_FALSE(frame.dataSet()->asBoolean(u"NeedSend"));

    boxes.clear();
    ExecHook<TExtDataEditor>::hook = [](TExtDataEditor& d) {
        d.btnOk->click();
        return d.result();
    };
    // A negative result means refusal. The message is shown and the row keeps the name from the
    // first edit.
    server.answer = [](const QString&, QVariantList&) { return QVariant(-1); };
    frame.aEdit->trigger();
    EXPECT_EQ(boxes.size(), 1) << "a refused change is reported";
    EXPECT_EQ(frame.dataSet()->asString(u"ParName"), s("Номер договора"));
}

TEST_F(ExtDataTest, OrderingMovesSelectedItemsAndStoresPositionsInOneTransaction)
{
    // Index 2 is row 13, the hidden one, so three items remain in the order 11, 12, 14.
    server.tables[s("dsExtDataDict")].rows.removeAt(2); // the provider lists the visible ones
    ExecHook<TExtDataSort>::hook = [](TExtDataSort& d) {
        EXPECT_EQ(d.lbItems->count(), 3);
        d.lbItems->item(0)->setSelected(true);
        EXPECT_FALSE(d.btnUp->isEnabled()) << "the first item cannot go up";
        d.lbItems->clearSelection();
        d.lbItems->item(1)->setSelected(true);
        d.lbItems->item(2)->setSelected(true);
        // Items 12 and 14 move up together past 11, giving 12, 14, 11. The block is then at the
        // top, so only moving down remains possible.
        d.moveUp();
        EXPECT_FALSE(d.btnUp->isEnabled());
        EXPECT_TRUE(d.btnDown->isEnabled());
        return int(QDialog::Accepted);
    };
    server.answer = [](const QString&, QVariantList&) { return QVariant(1); };
    EXPECT_TRUE(SortExtDataNames(1));
    // Positions are numbered from 0 in the new order and stored between begin and commit, one call
    // for each item, with the other values passed through unchanged.
    EXPECT_EQ(server.take(),
        QStringList({s("dsExtDataDict(@id_business=1,@Visible=true)"), s("BeginTruns()"),
            s("OP_Oper_ExtDataNamesEdit(12,1,2,3,Договор,true,true,0)"),
            s("OP_Oper_ExtDataNamesEdit(14,1,3,1,Срок,true,false,1)"),
            s("OP_Oper_ExtDataNamesEdit(11,1,1,12,Вес,true,false,2)"), s("CommitTrans()")}));

    ExecHook<TExtDataSort>::hook = [](TExtDataSort&) { return int(QDialog::Accepted); };
    // Only the change of parameter 12 fails, so the transaction is already open when the refusal
    // comes and has to end in a rollback.
    server.answer = [](const QString& m, QVariantList& a) {
        return QVariant(m == u"OP_Oper_ExtDataNamesEdit" && a[0].toInt() == 12 ? -1 : 1);
    };
    EXPECT_FALSE(SortExtDataNames(1));
    const QStringList calls = server.take();
    EXPECT_EQ(calls.last(), s("RollbackTrans()"));
    EXPECT_EQ(errors.size(), 1) << "a failed ordering is shown";
}

} // namespace
