// The filter editor on the real filter server over the demo data: which
// edits mark the filter changed and make closing ask, a file written by
// another version of the model, and refusals of the server that leave the
// editor as it was.

#include "ClientServerTest.h"

#include "FdsFile.h"
#include "FltServer.h"
#include "SearchRequest.h"
#include "UnivFilter.h"
#include "frUFFrame.h"
#include "frUFTree.h"
#include "uDM.h"
#include "uFltPropSelector.h"
#include "uShowFlt.h"
#include "uUFForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using namespace qrt::filter;

namespace {

using namespace qrt::client::test;

// Model 1: the root relation, its properties, and the counterparty relation.
constexpr int kRoot = 1;
// Property numbers are separate from relation numbers: 1 is the date here and the root relation
// above.
constexpr int kDate = 1;
constexpr int kNumber = 2;
constexpr int kSum = 4;
// Used both as the relation and as the object when the counterparty is added as a level.
constexpr int kContrAgent = 2;

class FilterEditor : public ClientServerTest {
protected:
    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A fatal assertion in login ends only login, so the failure has to be caught here before
        // the business is looked up.
        if (HasFatalFailure())
            return false;
        td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        // The condition window adds a number condition to whatever it edits.
        ExecHook<TfShowFlt>::hook = [](TfShowFlt& d) {
            TUFFrame& f = *d.UFFrame1;
            // The member is selected through the model, without going through the visible tree,
            // and AddCond then works on that selection.
            f.UFTree1->selectMember(f.UFTree1->task()->FindProp(kNumber, kRoot));
            f.AddCond();
            f.SetCondCode(CondBegins);
            // The value is written straight into the condition just added, which is the current
            // one, so the editors of the window are not involved.
            f.task()->GetCond(f.currentIndex())->Par1 = QStringLiteral("А");
            return int(QDialog::Accepted);
        };
        return true;
    }

    void TearDown() override
    {
        // Hooks are shared by all tests of the program, so they are cleared before the base class
        // takes the client down.
        ExecHook<TfShowFlt>::hook = {};
        ExecHook<TFltPropSelector>::hook = {};
        ClientServerTest::TearDown();
    }

    std::unique_ptr<TUFForm> newEditor(TDM& dm, int filterId)
    {
        // Init supplies the model and user before any filter is loaded. An id of -1 gives a new,
        // unsaved filter.
        auto form = std::make_unique<TUFForm>(dm.rsFlt());
        form->Init(1, dm.id_User, nullptr, {});
        form->LoadFilter(filterId);
        return form;
    }

    // A saved filter: a general condition, two groups, two levels, an average.
    int savedFilter(TDM& dm)
    {
        auto form = newEditor(dm, -1);
        form->ChangeBusiness(td);
        form->edName->setText(QStringLiteral("Продажи на А"));
        AddCond(form->mainTask(), kSum, kRoot, QString(), QStringLiteral("100"), CondGreater, kRoot);
        // Each call opens the condition window, where the hook adds one condition, so the two
        // calls give two groups of one condition each.
        form->EditCondGroup(true, false);
        form->EditCondGroup(true, false);
        // A null property groups by the counterparty itself, while the next level groups by the
        // date property of the root.
        form->AddGrpMember(kContrAgent, kContrAgent, QVariant());
        form->AddGrpMember(kRoot, kRoot, kDate);
        form->AddAggMember(kRoot, kSum);
        // The cases below rely on this content: adding the date level again or choosing the
        // average again must count as no change.
        form->SetAggCode(0, AggAvg);
        EXPECT_TRUE(form->SaveFilter()) << boxes.join(" / ").toStdString();
        // Saving must reset the changed mark, or closing right after it would ask again.
        EXPECT_FALSE(form->modified());
        return form->filterId();
    }

    int filterRows(const QString& name)
    {
        return std::stoi(scalar(
            QStringLiteral("SELECT count(*) FROM flt_filter WHERE name = '%1'").arg(name).toStdString().c_str()));
    }

    int td = 0;
};

TEST_F(FilterEditor, WhatMarksTheFilterChangedAndMakesClosingAsk)
{
    TDM dm;
    if (!start(dm))
        return;
    const int id = savedFilter(dm);
    ASSERT_GT(id, 0);
    const QString fds = dir.filePath("same.fds");
    // The file is written from the saved filter without changes, so the "file read" case loads the
    // same content back.
    newEditor(dm, id)->SaveToFile(fds);

    struct Case {
        const char* edit;
        std::function<void(TUFForm&)> run;
        bool modified;
    };
    // Sets the button that the next message box will return. Inside the lambda, this->answer is
    // the fixture's member, which the lambda's own name hides.
    const auto answer = [this](QMessageBox::StandardButton a) { this->answer = a; };
    // Both outcomes of an action are covered where there are two: confirmed or refused, new or
    // already present. Only an edit that really alters the content may set the mark.
    const QList<Case> cases = {
        {"nothing", [](TUFForm&) {}, false},
        {"general conditions edited", [](TUFForm& f) { f.EditMainConds(); }, true},
        {"general conditions window closed",
            [](TUFForm& f) {
                // This case replaces the shared hook to close the window without accepting. The
                // loop below puts the old one back.
                ExecHook<TfShowFlt>::hook = [](TfShowFlt&) { return int(QDialog::Rejected); };
                f.EditMainConds();
            },
            false},
        {"general conditions cleared",
            [&](TUFForm& f) {
                answer(QMessageBox::Yes);
                f.ClearMainConds();
            },
            true},
        {"clearing refused",
            [&](TUFForm& f) {
                answer(QMessageBox::No);
                f.ClearMainConds();
            },
            false},
        {"group added", [](TUFForm& f) { f.EditCondGroup(true, false); }, true},
        {"group edited", [](TUFForm& f) { f.EditCondGroup(false, false); }, true},
        {"group copied", [](TUFForm& f) { f.EditCondGroup(false, true); }, true},
        {"group deleted",
            [&](TUFForm& f) {
                // Deletion applies to the current group, which the loop sets to the first one
                // before the edit runs.
                answer(QMessageBox::Yes);
                f.DeleteCondGroup();
            },
            true},
        {"level added", [](TUFForm& f) { f.AddGrpMember(kRoot, kRoot, kSum); }, true},
        {"same level again", [](TUFForm& f) { f.AddGrpMember(kRoot, kRoot, kDate); }, false},
        {"level moved",
            [](TUFForm& f) {
                // Moving up needs a level above, so the second row is made current. A move by -1
                // then swaps it with the first.
                f.DBGrid1->setCurrentCell(1, 0);
                f.MoveGrp(-1);
            },
            true},
        {"level deleted",
            [&](TUFForm& f) {
                answer(QMessageBox::Yes);
                f.DBGrid1->setCurrentCell(0, 0);
                f.DeleteGrp();
            },
            true},
        {"aggregate added", [](TUFForm& f) { f.AddAggMember(kRoot, kDate); }, true},
        {"aggregate function changed", [](TUFForm& f) { f.SetAggCode(0, AggMax); }, true},
        {"same function chosen", [](TUFForm& f) { f.SetAggCode(0, AggAvg); }, false},
        {"aggregate deleted",
            [&](TUFForm& f) {
                answer(QMessageBox::Yes);
                f.DBGrid2->setCurrentCell(0, 0);
                f.DeleteAgg();
            },
            true},
        {"file read", [&](TUFForm& f) { f.LoadFromFile(fds); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        auto form = newEditor(dm, id);
        // Each case opens the saved filter afresh. Two groups each time show that no earlier case
        // wrote its edit to the server.
        ASSERT_EQ(form->groupCount(), 2);
        form->setCurrentGroup(0);
        // Kept and put back because a case may install its own hook, which would otherwise answer
        // for the cases after it.
        const auto hook = ExecHook<TfShowFlt>::hook;
        c.run(*form);
        ExecHook<TfShowFlt>::hook = hook;
        EXPECT_EQ(form->modified(), c.modified);

        // Closing asks exactly when something changed; Cancel keeps the window.
        boxes.clear();
        answer(QMessageBox::Cancel);
        // An unchanged filter closes without a question. A changed one asks once, and Cancel makes
        // CanClose return false.
        EXPECT_EQ(form->CanClose(), !c.modified);
        EXPECT_EQ(boxes.size(), c.modified ? 1 : 0);
        if (c.modified) {
            EXPECT_EQ(boxes.value(0), "Данные не были сохранены | Сохранить фильтр?");
        }
    }

    // A changed name alone makes closing ask too, and Yes saves it.
    auto form = newEditor(dm, id);
    form->edName->setText(QStringLiteral("Продажи на Б"));
    // The name is not part of the modified() mark, so CanClose has to notice the changed name by
    // itself.
    EXPECT_FALSE(form->modified());
    answer(QMessageBox::Yes);
    boxes.clear();
    EXPECT_TRUE(form->CanClose()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(filterRows(QStringLiteral("Продажи на Б")), 1);
    // Saving on close keeps the rest of the filter: loaded again, it still has its two levels.
    EXPECT_EQ(newEditor(dm, id)->levels().size(), 2);
}

TEST_F(FilterEditor, AFileOfAnotherModelVersionNamesWhatItLeavesOut)
{
    TDM dm;
    if (!start(dm))
        return;
    FdsContent content;
    content.business = td;
    // The second text is the property: 4 is the sum, which the model knows, while 77 is unknown to
    // it, so one of the two general conditions remains.
    content.general = {{"1", "4", "1", CondGreater, "100", ""}, {"1", "77", "1", CondEqual, "5", ""}};
    // The first group holds nothing but an unknown relation with no property, and the second holds
    // a known condition.
    content.groups = {{{"99", "", "99", CondEqual, "3", ""}}, {{"1", "2", "1", CondBegins, "А", ""}}};
    const QString path = dir.filePath("other.fds");
    SaveFdsFile(path, content);

    auto form = newEditor(dm, -1);
    boxes.clear();
    form->LoadFromFile(path);
    EXPECT_EQ(form->business().toInt(), td);
    ASSERT_EQ(form->mainTask().CondCount(), 1);
    EXPECT_EQ(form->mainTask().GetCond(0)->Par1, "100");
    // The group of unknown conditions alone is left out; the next one stays.
    ASSERT_EQ(form->groupCount(), 1);
    // The file's second group becomes group 0 of the editor, so positions shift when a group is
    // left out.
    EXPECT_EQ(form->groupTask(0).GetCond(0)->Par1, "А");
    // Leaving out conditions does not count as an edit, so closing after such a load does not ask.
    EXPECT_FALSE(form->modified());
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Загрузка фильтра | Условия, которых нет в модели поиска, пропущены:"));
    EXPECT_TRUE(boxes[0].contains("общие условия: связь 1, объект 1, свойство 77")) << boxes[0].toStdString();
    // The number in the message counts the groups as they stand in the file, from 1, including
    // those left out. A missing property is written as "нет".
    EXPECT_TRUE(boxes[0].contains("группа 1: связь 99, объект 99, свойство нет")) << boxes[0].toStdString();
}

TEST_F(FilterEditor, RefusalsOfTheServerLeaveTheEditorAsItWas)
{
    TDM dm;
    if (!start(dm))
        return;
    auto form = newEditor(dm, -1);
    form->ChangeBusiness(td);
    form->edName->setText(QStringLiteral("Длинный"));
    form->EditCondGroup(true, false);
    form->AddGrpMember(kContrAgent, kContrAgent, QVariant());
    // 1001 characters is one over the limit, so everything else in this filter is acceptable and
    // only this value causes the refusal.
    AddCond(form->mainTask(), kNumber, kRoot, QString(), QString(1001, QLatin1Char('x')), CondEqual, kRoot);

    // The value over 1000 characters is refused after the filter was added: nothing stays.
    boxes.clear();
    EXPECT_FALSE(form->SaveFilter());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("1000")) << boxes[0].toStdString();
    // The id must stay -1. If the id of the undone filter were kept, the next save would try to
    // change a filter that does not exist.
    EXPECT_EQ(form->filterId(), -1);
    EXPECT_TRUE(form->modified());
    EXPECT_EQ(form->edName->text(), "Длинный");
    EXPECT_EQ(form->groupCount(), 1);
    EXPECT_EQ(form->levels().size(), 1);
    EXPECT_EQ(form->mainTask().CondCount(), 1);
    // The count shows that the filter row, added before the value was refused, was undone together
    // with the rest.
    EXPECT_EQ(filterRows(QStringLiteral("Длинный")), 0);

    // A search the server refuses shows its reason and keeps the conditions.
    form->mainTask().GetCond(0)->Par1 = QStringLiteral("А");
    // The sum needs a number, and "сто" is a word, so the search itself is refused by the server
    // and not by an empty value.
    AddCond(form->mainTask(), kSum, kRoot, QString(), QStringLiteral("сто"), CondGreater, kRoot);
    boxes.clear();
    // Run under the guard, the refusal must arrive as one message box and not as an exception that
    // ends the test.
    ActionGuard::run([&] { form->RunSearch(false); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("сто")) << boxes[0].toStdString();
    EXPECT_EQ(form->mainTask().CondCount(), 2);
    // Index 1 is the condition with the word. Without it, and with the long value replaced above,
    // the filter can be saved.
    form->mainTask().DeleteCond(1);

    // Saved again, the filter is added anew.
    EXPECT_TRUE(form->SaveFilter()) << boxes.join(" / ").toStdString();
    EXPECT_GT(form->filterId(), 0);
    EXPECT_FALSE(form->modified());
    // Exactly one row: the refused attempt left none behind, and the second save added the filter
    // once.
    EXPECT_EQ(filterRows(QStringLiteral("Длинный")), 1);
}

} // namespace
