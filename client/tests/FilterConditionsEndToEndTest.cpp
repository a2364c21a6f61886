// The search condition windows on the real filter server over the demo data:
// the model tree and the property picker, the condition window editing a
// copy of a task, and the object value picker.

#include "ClientServerTest.h"

#include "FltServer.h"
#include "QrtValue.h"
#include "UnivFilter.h"
#include "frUFFrame.h"
#include "frUFTree.h"
#include "uDM.h"
#include "uFltPropSelector.h"
#include "uInputBoxObj.h"
#include "uShowFlt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using namespace qrt::filter;

namespace {

using namespace qrt::client::test;

// The node reached by the texts from the top.
QTreeWidgetItem* nodeAt(QTreeWidget* tree, const QStringList& path)
{
    // The search starts above the top level, so the first text of a path names a top-level node. A
    // missing step gives null, and the first of several equal texts wins.
    QTreeWidgetItem* item = tree->invisibleRootItem();
    for (const QString& text : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == text)
                next = item->child(i);
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// Text typed into an edit, as its change signal reports it.
void typeInto(QLineEdit* edit, const QString& text)
{
    // QLineEdit emits textEdited only for typing by the user, not for setText, so the signal is
    // sent by hand to let the frame take over the value.
    edit->setText(text);
    emit edit->textEdited(text);
}

QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

class FilterConditions : public ClientServerTest {
protected:
    bool start(TDM& dm)
    {
        // When this returns false the tests just return, so a run that cannot start its client
        // ends there instead of failing on later steps.
        if (!startClient())
            return false;
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A fatal assertion inside login leaves only that function, so it has to be checked here
        // before the connection is used.
        if (HasFatalFailure())
            return false;
        // The filter server is built over the data module's connection, so it can only be made
        // after the login.
        server = std::make_unique<FltServer>(dm.rsFlt());
        td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        return true;
    }

    void TearDown() override
    {
        // The hooks capture local variables of the test body by reference, and these are gone by
        // now, so no hook may survive into another test.
        ExecHook<TfShowFlt>::hook = {};
        ExecHook<TFltPropSelector>::hook = {};
        ExecHook<TFrmInputBoxObj>::hook = {};
        server.reset();
        ClientServerTest::TearDown();
    }

    // Adds a condition on the member at the path and gives it the kind.
    static void addCond(TUFFrame& frame, const QStringList& path, int code)
    {
        // A failed assertion here returns from this helper only, and the calling hook goes on, so
        // the path in the message is what shows which condition was not added.
        QTreeWidgetItem* node = nodeAt(frame.UFTree1->ObjView, path);
        ASSERT_NE(node, nullptr) << path.join("/").toStdString();
        frame.UFTree1->ObjView->setCurrentItem(node);
        ASSERT_TRUE(frame.aAdd->isEnabled()) << path.join("/").toStdString();
        frame.aAdd->trigger();
        // The kind is checked against those offered for this member before it is set, so a test
        // cannot set a kind that the user could not choose.
        ASSERT_TRUE(frame.offeredCodes().contains(code)) << code;
        frame.SetCondCode(code);
    }

    std::unique_ptr<FltServer> server;
    int td = 0;
};

TEST_F(FilterConditions, ModelTreeAndPropertyPicker)
{
    TDM dm;
    if (!start(dm))
        return;
    TUFTree tree;
    tree.Init(*server, 1, td, dm.id_User);
    QTreeWidget* view = tree.ObjView;
    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem* root = view->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Операции"));
    EXPECT_TRUE(root->isExpanded());

    // Sorted without letter case; two relations of one kind, each with its own properties.
    const QStringList texts = childTexts(root);
    // The server's own texts are sorted again and compared, so the test fixes the order without
    // listing the members of the model.
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(texts, sorted);
    for (const QString& rel : {QStringLiteral("Счет"), QStringLiteral("Счет получателя")})
        EXPECT_NE(nodeAt(view, {"Операции", rel, "Название"}), nullptr) << rel.toStdString();
    EXPECT_NE(nodeAt(view, {"Операции", "Товар", "Категория товара"}), nullptr);

    // OK of the property picker, by what is allowed.
    const FltPropKinds datesAndNumbers{false, false, true, true};
    // With these flags the date and the sum can be chosen, while the text property "Номер" and the
    // object "Контрагент" cannot.
    const FltPropKinds everything{true, true, true, true};
    struct Case {
        QStringList path;
        FltPropKinds kinds;
        bool choosable;
    };
    // "Контрагент" appears twice to show that the allowed kinds decide, not the node. The
    // operation lines and their quantity stay closed even when all kinds are allowed.
    const QList<Case> cases = {
        {{"Операции", "Дата"}, datesAndNumbers, true},
        {{"Операции", "Сумма"}, datesAndNumbers, true},
        {{"Операции", "Номер"}, datesAndNumbers, false},
        {{"Операции", "Контрагент"}, datesAndNumbers, false},
        {{"Операции", "Контрагент"}, everything, true},
        {{"Операции", "Строки операции"}, everything, false},
        {{"Операции", "Строки операции", "Количество"}, everything, false},
    };
    for (const Case& c : cases) {
        // Stays -1 when the hook did not run or the node was not found, which matches neither
        // expected value, so a wrong path fails instead of passing as "not choosable".
        int seen = -1;
        FltPropChoice choice;
        ExecHook<TFltPropSelector>::hook = [&](TFltPropSelector& d) {
            QTreeWidgetItem* node = nodeAt(d.UFTree1->ObjView, c.path);
            if (!node)
                return int(QDialog::Rejected);
            d.UFTree1->ObjView->setCurrentItem(node);
            // Selecting the node is what updates the button, so its state is read only afterwards.
            seen = d.btnOk->isEnabled();
            return seen ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        const bool chosen = SelectFltProp(*server, 1, dm.id_User, c.kinds, nullptr, td, choice);
        EXPECT_EQ(seen, int(c.choosable)) << c.path.join("/").toStdString();
        EXPECT_EQ(chosen, c.choosable) << c.path.join("/").toStdString();
        // Choosing the object itself, not one of its properties, gives a relation and an object
        // but a null property.
        if (chosen && c.path.last() == "Контрагент") {
            EXPECT_EQ(choice.relId.toInt(), 2);
            EXPECT_EQ(choice.objId.toInt(), 2);
            EXPECT_TRUE(choice.propId.isNull());
        }
    }
}

TEST_F(FilterConditions, TheWindowEditsACopyOfTheTask)
{
    TDM dm;
    if (!start(dm))
        return;
    auto task = server->newTask(1, td);

    // The checks run inside the hook, in place of the modal loop, on the live window and its own
    // copy of the task.
    ExecHook<TfShowFlt>::hook = [&](TfShowFlt& d) {
        TUFFrame& f = *d.UFFrame1;
        EXPECT_EQ(f.CondGrid->rowCount(), 0);
        // With no condition there is nothing whose kind could be changed.
        EXPECT_FALSE(f.TypeCondBox->isEnabled());

        // A text value goes with "Содержит" and stays with "Входит в список".
        addCond(f, {"Операции", "Номер"}, CondEqual);
        EXPECT_NE(f.edValue1, nullptr);
        typeInto(f.edValue1, "A-1");
        EXPECT_EQ(f.task()->GetCond(0)->Par1, "A-1");
        // Going from equality to "contains" empties the value, so A-1 is lost and a new one has to
        // be typed.
        f.SetCondCode(CondContains);
        EXPECT_EQ(f.task()->GetCond(0)->Par1, "");
        typeInto(f.edValue1, "B-2");
        // Going on to the list kind keeps B-2, which becomes the first item of the list.
        f.SetCondCode(CondInList);
        EXPECT_EQ(f.task()->GetCond(0)->Par1, "B-2");
        EXPECT_EQ(f.lbList->count(), 1);
        EXPECT_EQ(f.lbList->item(0)->text(), "B-2");

        // An empty number shows 0 and is complete.
        addCond(f, {"Операции", "Сумма"}, CondGreater);
        // The 0 is stored in the condition and not only displayed, which is why the completeness
        // check below passes without any typing.
        EXPECT_EQ(f.task()->GetCond(1)->Par1, "0");
        EXPECT_TRUE(CondComplete(CondGreater, f.task()->GetCond(1)->Par1, ""));

        // A date without its time is whole days; ticking the time adds it.
        addCond(f, {"Операции", "Дата"}, CondEqual);
        f.deValue1->setDate(QDate(2026, 3, 14));
        EXPECT_FALSE(f.cbTime1->isChecked());
        // An invalid QTime makes the date-time start at midnight, so the expected value is a whole
        // number of days without a fraction.
        EXPECT_EQ(f.task()->GetCond(2)->Par1, QString::number(DateTimeToDays(QDateTime(QDate(2026, 3, 14), QTime()))));
        // The time is set while its box is still unticked, so the value has to include noon, half
        // a day, once the box is ticked.
        f.teValue1->setTime(QTime(12, 0));
        f.cbTime1->setChecked(true);
        EXPECT_DOUBLE_EQ(
            ParseNumberText(f.task()->GetCond(2)->Par1), DateTimeToDays(QDateTime(QDate(2026, 3, 14), QTime(12, 0))));

        // An incomplete condition keeps the window open.
        addCond(f, {"Операции", "Комментарий"}, CondEqual);
        // The text condition has no value yet, so OK must not accept. The result stays Rejected
        // and the faulty condition, index 3, becomes the current one.
        d.btnOk->click();
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(f.currentIndex(), 3);
        EXPECT_TRUE(boxes.last().endsWith("Не задано условие фильтра")) << boxes.join(" / ").toStdString();
        // "Not empty" needs no value, so changing the kind alone completes the condition and the
        // next OK goes through.
        f.SetCondCode(CondNotEmpty);
        d.btnOk->click();
        return d.result();
    };
    // Only an accepted window carries its copy back, so the four conditions appear in the task
    // here and not during the editing.
    ASSERT_TRUE(EditConditions(*server, 1, dm.id_User, td, {}, nullptr, *task, false));
    ASSERT_EQ(task->CondCount(), 4);
    EXPECT_EQ(task->GetCond(0)->CondCode, CondInList);
    EXPECT_EQ(task->GetCond(0)->Par1, "B-2");
    EXPECT_EQ(task->GetCond(3)->CondCode, CondNotEmpty);

    // Closing after edits leaves the task as it was.
    ExecHook<TfShowFlt>::hook = [&](TfShowFlt& d) {
        EXPECT_EQ(d.UFFrame1->CondGrid->rowCount(), 4);
        // Emptying the window's task and then rejecting must not touch the caller's task, which
        // still has four conditions below.
        d.UFFrame1->task()->ClearConds();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(EditConditions(*server, 1, dm.id_User, td, {}, nullptr, *task, false));
    EXPECT_EQ(task->CondCount(), 4);

    // A condition group cannot be left empty.
    auto group = server->newTask(1, td);
    ExecHook<TfShowFlt>::hook = [&](TfShowFlt& d) {
        d.btnOk->click();
        return d.result();
    };
    // The final true asks for a group. OK with no conditions is refused with a message, so the
    // window ends as rejected.
    EXPECT_FALSE(EditConditions(*server, 1, dm.id_User, td, {}, nullptr, *group, true));
    EXPECT_TRUE(boxes.last().endsWith("Не заданы условия поиска")) << boxes.join(" / ").toStdString();
}

TEST_F(FilterConditions, ObjectsComeFromTheMainPickerOrTheValuePicker)
{
    TDM dm;
    if (!start(dm))
        return;
    // The name is looked up within one business, as the same counterparty name may occur in
    // others.
    const int romashka = std::stoi(scalar(
        QStringLiteral("SELECT id_contragent FROM contragent WHERE name = 'ООО \"Ромашка\"' AND id_business = %1")
            .arg(td)
            .toStdString()
            .c_str()));
    QList<int> askedKinds;
    const FilterValuePicker picker = [&](QWidget*, int& id, QString& name, bool& notHandled, bool& picked,
                                         const QVariant& kindCode, const QVariant& business) {
        askedKinds << kindCode.toInt();
        EXPECT_EQ(business.toInt(), td);
        // For other kinds the out parameters stay as the caller set them, and that sends the
        // choice on to the value picker.
        if (kindCode.toInt() != 9)
            return;
        notHandled = false;
        picked = true;
        id = romashka;
        name = QStringLiteral("ООО \"Ромашка\"");
    };
    // Kinds the main picker leaves, and categories of goods that have none, go to the value picker.
    int listed = 0;
    ExecHook<TFrmInputBoxObj>::hook = [&](TFrmInputBoxObj& d) {
        // Each opening overwrites the count, so after the test it belongs to the last one, the
        // goods categories.
        listed = d.cdsObj.recordCount();
        // The first row stands for the user's choice. An empty list is rejected, which would leave
        // its condition without a value and make OK fail.
        d.cdsObj.first();
        return listed > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };

    auto task = server->newTask(1, td);
    ExecHook<TfShowFlt>::hook = [&](TfShowFlt& d) {
        TUFFrame& f = *d.UFFrame1;
        addCond(f, {"Операции", "Контрагент"}, CondInList);
        // An index of -1 adds a new item instead of changing an existing one, so the empty list
        // has one item afterwards.
        f.EditListItem(-1);
        EXPECT_EQ(f.lbList->count(), 1);
        EXPECT_EQ(f.lbList->item(0)->text(), QStringLiteral("ООО \"Ромашка\""));
        addCond(f, {"Операции", "Счет"}, CondEqual);
        f.PickSingleObject();
        addCond(f, {"Операции", "Товар", "Категория товара"}, CondEqual);
        f.PickSingleObject();
        d.btnOk->click();
        return d.result();
    };
    ASSERT_TRUE(EditConditions(*server, 1, dm.id_User, td, picker, nullptr, *task, false))
        << boxes.join(" / ").toStdString();
    // Three conditions but two questions: the counterparty is kind 9, the account kind 1, and the
    // goods category has no such kind, so the main picker is not asked about it.
    EXPECT_EQ(askedKinds, (QList<int>{9, 1}));
    EXPECT_GT(listed, 0);
    ASSERT_EQ(task->CondCount(), 3);
    // The condition stores the id, not the name. The text shown for it finds the name through the
    // server.
    EXPECT_EQ(task->GetCond(0)->Par1, QString::number(romashka));
    EXPECT_TRUE(CondText(*task->GetCond(0), server.get()).contains("Ромашка"));
    for (int i : {1, 2})
        EXPECT_TRUE(CondComplete(CondEqual, task->GetCond(i)->Par1, "")) << i;
}

TEST_F(FilterConditions, ValuePickerSearchesAndNarrows)
{
    TDM dm;
    if (!start(dm))
        return;
    // A large kind: nothing until three letters are searched.
    {
        // The second argument is the least number of letters for a search, and 0 further down
        // means the whole kind is listed at once.
        TFrmInputBoxObj d(*server, 3, td, nullptr);
        // An id of -1 means there is no value yet, so the list stays closed and OK disabled until
        // a search.
        d.start(2, -1);
        EXPECT_FALSE(d.cdsObj.isActive());
        EXPECT_FALSE(d.okButton()->isEnabled());
        EXPECT_EQ(d.Label1->text(), "Введите не менее 3 букв");
        // Four characters, but the blanks around them do not count, so this is one letter short of
        // the limit.
        d.FilterEdit->setText(" Ро ");
        try {
            d.search();
            ADD_FAILURE() << "two letters searched";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "Введите не менее 3 букв");
        }
        d.FilterEdit->setText("ромаш");
        d.search();
        ASSERT_TRUE(d.cdsObj.isActive());
        EXPECT_GT(d.cdsObj.recordCount(), 0);
        for (int i = 0; i < d.cdsObj.recordCount(); ++i) {
            const RecordRef r = d.cdsObj.recordAt(i);
            // The search ignores letter case: the lower-case "ромаш" finds "Ромашка". Each row
            // found must also belong to the business.
            EXPECT_TRUE(r.asString(u"Name").contains("омашка", Qt::CaseInsensitive));
            EXPECT_EQ(r.asInteger(u"id_bsn"), td);
        }
        EXPECT_EQ(d.lbCount->text(), QStringLiteral("Всего найдено %1").arg(d.cdsObj.recordCount()));
    }
    // An existing value of a large kind: that one object.
    const int romashka = std::stoi(scalar(
        QStringLiteral("SELECT id_contragent FROM contragent WHERE name = 'ООО \"Ромашка\"' AND id_business = %1")
            .arg(td)
            .toStdString()
            .c_str()));
    {
        TFrmInputBoxObj d(*server, 3, td, nullptr);
        // With an existing id the limit of three letters does not apply: its one object is loaded
        // without a search.
        d.start(2, romashka);
        ASSERT_EQ(d.cdsObj.recordCount(), 1);
        EXPECT_EQ(d.cdsObj.asInteger(u"ID"), romashka);
    }
    // A whole kind narrowed on the client; the business narrowing stays with an empty text.
    {
        TFrmInputBoxObj d(*server, 0, td, nullptr);
        d.start(2, -1);
        // Rows with no business count as fitting each business, so a null id_bsn does not break
        // the check.
        const auto allOfBusiness = [&] {
            bool all = true;
            for (int i = 0; i < d.cdsObj.recordCount(); ++i) {
                const QVariant b = d.cdsObj.recordAt(i).value(u"id_bsn");
                all = all && (isNullish(b) || b.toInt() == td);
            }
            return all;
        };
        const int whole = d.cdsObj.recordCount();
        EXPECT_GT(whole, 1);
        EXPECT_TRUE(allOfBusiness());
        // No search() follows: the change of text alone narrows the loaded rows, again without
        // regard to letter case.
        d.FilterEdit->setText("РОМАШКА");
        EXPECT_LT(d.cdsObj.recordCount(), whole);
        EXPECT_GT(d.cdsObj.recordCount(), 0);
        d.FilterEdit->setText("");
        // Clearing the text must restore the count from before and not more. A larger one would
        // mean that the business narrowing went away with the text.
        EXPECT_EQ(d.cdsObj.recordCount(), whole);
        EXPECT_TRUE(allOfBusiness());
    }
}

} // namespace
