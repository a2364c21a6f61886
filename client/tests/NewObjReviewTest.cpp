// Review of new objects: marks and approval in list order, deletion,
// relinking through the dialog with the members called as (old, new), the
// name filter, and the small pickers (lookup selector, dictionary values).

#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "RefServerFake.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "frEForm.h"
#include "frNewObj.h"
#include "uLookUpSelector.h"
#include "uNewObj.h"
#include "uReLink.h"
#include "uSelectMes.h"
#include "uUnivSelector.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::FakeCatalogueList;
using qrt::test::FakeServer;

namespace {

// Checks the review frame for new objects, its window and two small pickers by the calls that
// reach a fake server and by the rows left in the list. loadedFrame gives a frame with the three
// test rows and an empty call log; a test moves to a row with standOn, triggers an action and
// compares server.take(). Dialogs are answered by ExecHook: its hook gets the dialog, works its
// controls and returns the dialog's result. The hooks and the catalogue outlive a test while they
// may refer to its local variables, so TearDown has to clear them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Each row of dsNewObj gives its values in this order. ObjID is the kind of the object and ID its
// number within that kind.
const char* const kNewObjFields = "ObjID I;ObjName S50;ID I;id_business I;Name S255;ShortName S100;ExtInfo S255";

class NewObjReviewTest : public qrt::test::RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        server.tables.insert(s("dsNewObj"),
            {s("@id_business"), s(kNewObjFields),
                {{8, s("Товар"), 17, 1, s("Гвозди"), s("гв"), s("Не используется")},
                    {12, s("Категория"), 5, 1, s("Крепёж"), QVariant(), s("Не используется")},
                    {4, s("Склад"), 30, 1, s("Склад у реки"), QVariant(), s("Используется: операции (2)")}}});
        server.tables.insert(s("dsGoods"),
            {s("@id_Ctg_Goods;@Disabled;@id_business"), s("id_Goods I;Name S255"),
                {{17, s("Гвозди")}, {21, s("Гвозди 100 мм")}}});
    }
    void TearDown() override
    {
        ExecHook<TReLink>::hook = nullptr;
        ExecHook<TUnivSelector>::hook = {};
        Catalogue().clear();
        ExecHook<TLookUpSelector>::hook = {};
        ExecHook<TSelectMes>::hook = {};
        RefWindowTest::TearDown();
    }
    // A review frame on business 1, loaded.
    std::unique_ptr<TfNewObj> loadedFrame()
    {
        auto frame = std::make_unique<TfNewObj>();
        // The business comes before refresh, which leaves the list closed without one. take() then
        // discards the load's own call, so a test's log begins empty.
        frame->bsnSelector()->SetBsnID(1);
        frame->refresh();
        server.take();
        return frame;
    }
    bool standOn(TfNewObj& frame, int objId, int id)
    {
        // The result tells whether the row is still in the list, which is how the tests check that
        // it was dropped or kept.
        return frame.dataSet()->locate(QStringList{s("ObjID"), s("ID")}, QVariantList{objId, id});
    }
};

TEST_F(NewObjReviewTest, ApproveCallsTheMarkedRowsInListOrderAndReloadsStandingOnTheRow)
{
    auto frame = loadedFrame();
    ASSERT_EQ(frame->dataSet()->recordCount(), 3);
    standOn(*frame, 4, 30);
    // Object 30 is marked before object 17, yet the calls go out as 17 and then 30, in the order
    // of the list. The arguments are ID first, then ObjID.
    frame->aSelOne->trigger();
    frame->aSelOne->trigger(); // marking a marked row keeps it marked
    standOn(*frame, 8, 17);
    frame->setMarked(true);
    standOn(*frame, 12, 5);
    frame->aSave->trigger();
    EXPECT_EQ(
        server.take(), QStringList({s("CH_Checked(17,8)"), s("CH_Checked(30,4)"), s("dsNewObj(@id_business=1)")}));
    EXPECT_EQ(frame->markedCount(), 0) << "marks live until the reload";
    EXPECT_EQ(frame->dataSet()->asInteger(u"ID"), 5);
    EXPECT_TRUE(frame->isEnabled());

    frame->aSave->trigger();
    EXPECT_EQ(server.take(), QStringList({s("dsNewObj(@id_business=1)")})) << "nothing marked: only the reload";

    frame->aSelAll->trigger();
    // Object 5 is second in the list: 17 is approved, the call for 5 is logged and then refused,
    // and 30 is never sent.
    server.answer = [](const QString&, QVariantList& a) -> QVariant {
        if (a[0].toInt() == 5)
            throw UserError(QStringLiteral("Нет прав на визирование"));
        return 1;
    };
    frame->aSave->trigger();
    EXPECT_EQ(server.take(), QStringList({s("CH_Checked(17,8)"), s("CH_Checked(5,12)"), s("dsNewObj(@id_business=1)")}))
        << "an error stops the loop and the list is reloaded anyway";
    EXPECT_EQ(errors, QStringList({s("Нет прав на визирование")}));
    EXPECT_TRUE(frame->isEnabled());
}

// The picker opens on the old object's list, limited to its relink kind
// (a review warehouse, kind 4, is picked as kind 3).
TEST_F(NewObjReviewTest, RelinkCallsTheKindsMemberWithOldThenNewAndDropsTheRow)
{
    struct Case {
        const char* name;
        int objId, id;
        std::optional<int> chosen; // the picker's pick; none: "..." not used
        bool ok;
        bool serverAnswer;
        QStringList calls;
        bool rowKept;
    };
    const QString goodsBsn = s("UNSel_PL_GoodsInf(17)");
    // A pick equal to the old object sends no LNK_ call. The UNSel_ call comes with the use of the
    // picker, so it appears for a cancelled dialog too but not when nothing was picked. For kind
    // 12 no dialog opens.
    const Case cases[] = {
        {"goods relinked", 8, 17, 21, true, true, {goodsBsn, s("LNK_Goods(17,21)")}, false},
        {"warehouse relinked", 4, 30, 31, true, true, {s("UNSel_WHBsn(30,,)"), s("LNK_Warehouse(30,31)")}, false},
        {"same object chosen", 8, 17, 17, true, true, {goodsBsn}, true},
        {"confirmed without choosing", 8, 17, std::nullopt, true, true, {}, true},
        {"cancelled", 8, 17, 21, false, true, {goodsBsn}, true},
        {"server refuses", 8, 17, 21, true, false, {goodsBsn, s("LNK_Goods(17,21)")}, true},
        {"category is not relinked", 12, 5, 21, true, true, {}, true},
    };
    // The factories store the list they made last for each kind, so the picker's hook can reach
    // it. They run after the loop below has ended, hence kind is captured by value.
    QHash<int, FakeCatalogueList*> lists;
    QStringList loads;
    for (int kind : {3, 8})
        Catalogue().addCatalogueList(ObjKind(kind),
            [&, kind](QWidget* parent) { return lists[kind] = new FakeCatalogueList(kind, parent, loads); });
    for (const Case& c : cases) {
        auto frame = loadedFrame();
        standOn(*frame, c.objId, c.id);
        bool dialogShown = false;
        // Runs inside the relink dialog's hook, through the click on BitBtn3. That click happens
        // only with a pick, so *c.chosen has a value here.
        ExecHook<TUnivSelector>::hook = [&](TUnivSelector& picker) {
            const int kind = c.objId == 4 ? 3 : c.objId;
            EXPECT_EQ(picker.lbPrompt->text(), kind == 3 ? s("Выберите склад") : s("Выберите товар")) << c.name;
            EXPECT_EQ(picker.frame()->currentKind(), kind) << c.name;
            EXPECT_EQ(lists[kind]->currentId().toInt(), c.id) << "stands on the old object: " << c.name;
            lists[kind]->current = *c.chosen;
            return int(QDialog::Accepted);
        };
        ExecHook<TReLink>::hook = [&](TReLink& dialog) {
            dialogShown = true;
            EXPECT_EQ(dialog.Edit2->text(), frame->dataSet()->asString(u"Name"));
            if (c.chosen)
                dialog.BitBtn3->click();
            return int(c.ok ? QDialog::Accepted : QDialog::Rejected);
        };
        server.answer = [&](const QString& member, QVariantList& args) {
            // UNSel_WHBsn has three arguments and gets its second one filled in; UNSel_PL_GoodsInf
            // has one, so the size must be checked first. LNK_ calls get the case's answer.
            if (member.startsWith(u"UNSel_")) {
                if (args.size() > 1)
                    args[1] = 1;
                return QVariant(1);
            }
            return QVariant(c.serverAnswer);
        };
        frame->aReLink->trigger();
        EXPECT_EQ(server.take(), c.calls) << c.name;
        EXPECT_EQ(standOn(*frame, c.objId, c.id), c.rowKept) << c.name;
        EXPECT_EQ(dialogShown, c.objId != 12) << c.name;
    }
}

TEST_F(NewObjReviewTest, DeleteAsksAndDropsTheRowOnlyWhenTheServerAnswersOne)
{
    struct Case {
        bool yes;
        int answer;
        QStringList calls;
        bool rowKept;
    };
    // In the last case the server would answer 1; the kept row and the empty log show that
    // refusing the question stops the deletion before any call.
    const Case cases[] = {
        {true, 1, {s("CH_Deleted(30,4)")}, false},
        {true, 0, {s("CH_Deleted(30,4)")}, true},
        {false, 1, {}, true},
    };
    for (const Case& c : cases) {
        auto frame = loadedFrame();
        standOn(*frame, 4, 30);
        answerYes = c.yes;
        boxes.clear();
        server.answer = [&](const QString&, QVariantList&) { return QVariant(c.answer); };
        frame->aDel->trigger();
        EXPECT_EQ(boxes, QStringList({s("Подтвердите удаление|Удалить \"Склад у реки\"?")}));
        EXPECT_EQ(server.take(), c.calls);
        EXPECT_EQ(standOn(*frame, 4, 30), c.rowKept);
    }
}

TEST_F(NewObjReviewTest, NameFilterUpperCasesTypingAndNoBusinessLeavesTheListClosed)
{
    auto frame = loadedFrame();
    frame->FilterEdit->setFocus();
    // setText would not emit textEdited, so the signal is raised by hand to stand for typing. The
    // capitals still match "Склад у реки": the filter ignores case.
    frame->FilterEdit->textEdited(s("скл"));
    EXPECT_EQ(frame->FilterEdit->text(), s("СКЛ"));
    EXPECT_EQ(frame->dataSet()->recordCount(), 1);
    frame->FilterEdit->setText(s("  "));
    EXPECT_EQ(frame->dataSet()->recordCount(), 3);
    frame->FilterEdit->setText(s("гвоз"));
    frame->refresh();
    EXPECT_EQ(frame->dataSet()->recordCount(), 1) << "the filter stays on after a reload";
    server.take();

    TfNewObj none;
    none.refresh();
    EXPECT_FALSE(none.dataSet()->isActive());
    EXPECT_FALSE(none.aEdit->isEnabled());
    EXPECT_TRUE(none.aSelAll->isEnabled());
    EXPECT_EQ(server.take(), QStringList());
}

TEST_F(NewObjReviewTest, TheWindowRemembersTheBusinessChosenAboveZero)
{
    {
        TNewObj window;
        window.frame()->bsnSelector()->SetBsnID(2);
        window.RefreshNewObj();
        EXPECT_EQ(server.take(), QStringList({s("dsNewObj(@id_business=2)")}));
    }
    // The first window is destroyed by now and nothing is selected in this one, so 2 can come only
    // from the remembered choice.
    TNewObj again;
    again.RefreshNewObj();
    EXPECT_EQ(server.take(), QStringList({s("dsNewObj(@id_business=2)")}));
}

TEST_F(NewObjReviewTest, LookUpSelectorPresetsConfirmsAndRefusesAnEmptyChoice)
{
    ClientDataSet kinds;
    DataPacket p;
    p.fields = {*FieldDef::fromNotation(u"ID I"), *FieldDef::fromNotation(u"Name S50")};
    p.rows = {{2, s("Счет")}, {3, s("Склад")}};
    kinds.open(p);
    struct Case {
        int id;
        int pick; // combo index to choose; -1 none
        bool cancel;
        bool result;
        int idAfter;
        QString presetText;
    };
    // Row 0 has ID 2 and row 1 has ID 3. The first case presets 3 and changes it to 2; 9 is not in
    // the list, so nothing is preset, a cancel leaves 9 and choosing row 1 gives 3.
    const Case cases[] = {
        {3, 0, false, true, 2, s("Склад")},
        {9, -1, true, false, 9, QString()},
        {9, 1, false, true, 3, QString()},
    };
    for (const Case& c : cases) {
        boxes.clear();
        ExecHook<TLookUpSelector>::hook = [&](TLookUpSelector& d) {
            EXPECT_EQ(d.cbLookUp->currentText(), c.presetText);
            EXPECT_EQ(d.windowTitle(), s("Вид объекта"));
            // The first OK tests the preset: with an empty box it is refused with a message. With
            // a preset it accepts at once, and the second OK below accepts the new pick.
            d.okButton()->click();
            if (c.presetText.isEmpty()) {
                EXPECT_EQ(boxes, QStringList({s("|Ничего не выбрано")})) << "OK without a choice";
                EXPECT_NE(d.result(), int(QDialog::Accepted));
            }
            if (c.cancel)
                return int(QDialog::Rejected);
            d.cbLookUp->setCurrentIndex(c.pick);
            d.okButton()->click();
            return d.result();
        };
        int id = c.id;
        EXPECT_EQ(LookUpSelect(kinds, s("Вид объекта"), s("ID"), id, s("Name")), c.result);
        EXPECT_EQ(id, c.idAfter);
    }
}

TEST_F(NewObjReviewTest, DictValuePickerShowsTheLastAskedPageAndAnswersItsValue)
{
    server.tables.insert(
        s("dsFunc"), {s("@id_Bsn"), s("id_FuncDistrib I;Name S50"), {{4, s("Сбыт")}, {6, s("Склад")}}});
    server.tables.insert(s("dsFormal"), {s("@id_Bsn"), s("id_FormalDistrib I;Name S50"), {{1, s("Аренда")}}});
    ExecHook<TSelectMes>::hook = [](TSelectMes& d) {
        EXPECT_EQ(d.windowTitle(), s("Выбор функционального распределения"));
        EXPECT_EQ(d.cbFunc->currentIndex(), -1) << "id 0 chooses nothing";
        return int(QDialog::Accepted);
    };
    // Accepting with nothing chosen returns true but sets id to null and empties name, so both
    // start with other values. Only dsFunc is read although two flags are set.
    QVariant id = 0;
    QString name = s("было");
    EXPECT_TRUE(SelectDictValue(false, true, true, false, 5, id, name));
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(server.take(), QStringList({s("dsFunc(@id_Bsn=5)")}));

    ExecHook<TSelectMes>::hook = [](TSelectMes& d) {
        EXPECT_EQ(d.cbFormal->currentText(), s("Аренда"));
        return int(QDialog::Accepted);
    };
    // With no flag set the values come from dsFormal; id 1 presets "Аренда", and accepting writes
    // its id and name back.
    id = 1;
    EXPECT_TRUE(SelectDictValue(false, false, false, false, 5, id, name));
    EXPECT_EQ(id.toInt(), 1);
    EXPECT_EQ(name, s("Аренда"));

    ExecHook<TSelectMes>::hook = [](TSelectMes& d) {
        // Index 1 is ID 6, but after a rejection the caller's id stays 1.
        d.cbFunc->setCurrentIndex(1);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(SelectDictValue(false, false, true, false, 5, id, name));
    EXPECT_EQ(id.toInt(), 1);
}

} // namespace
