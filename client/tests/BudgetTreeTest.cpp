// The budget tree's commands and the budgets window's rules: which commands
// a row and the rights enable (keeping "Удалить" of a menu apart from the
// tool bar's), the opening value taken from a balance, the ordering moves,
// the item dialog's fields, and the tree over a stand-in server: positions,
// refresh and the row that takes the focus after a delete.

#include "DialogService.h"
#include "KeyParentModel.h"
#include "RefServerFake.h"
#include "frBJItemProp.h"
#include "frBJList.h"
#include "frBJTree.h"
#include "uBJSort.h"
#include "uBalanceSel.h"
#include "uMultiSelectCA.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace qrt::test {
namespace {

// Command flags as letters: g group, m marks, a adds, d delete, e edit,
// t detail, c account card, s settlements.
QString menuFlags(const BJMenuEnabling& e)
{
    QString out;
    for (auto [on, letter] : {std::pair{e.group, 'g'}, {e.marks, 'm'}, {e.adds, 'a'}, {e.remove, 'd'}, {e.edit, 'e'},
             {e.detail, 't'}, {e.accountCard, 'c'}, {e.settlements, 's'}})
        if (on)
            out += QChar::fromLatin1(letter);
    return out;
}

TEST(BudgetTreeRules, MenuAndRowChange)
{
    const BJTreeRow section{true, 12, -2, false};
    const BJTreeRow fixedSection{true, 12, -2, true};
    const BJTreeRow item{true, -2, 57, false};
    const BJTreeRow account{true, -2, 58, false, true};
    const BJTreeRow counterparty{true, -2, 59, false, false, true};
    const BJTreeRow none{};
    const struct {
        const char* name;
        BJTreeRow row;
        BJTreeRights rights;
        const char* menu;
        const char* toolBar; // e edit, d delete, o order
    } cases[] = {
        {"section, all rights", section, {true, true, true}, "gmade", "edo"},
        {"section, 104 alone: the menu deletes, the tool bar not", section, {true, false, false}, "gad", ""},
        {"section, 103 alone", section, {false, false, true}, "e", "e"},
        {"fixed section", fixedSection, {true, true, true}, "", ""},
        {"plain item", item, {true, true, false}, "det", "edo"},
        {"account item", account, {true, false, true}, "detc", "ed"},
        {"counterparty item, no rights", counterparty, {}, "ts", ""},
        {"no row", none, {true, true, true}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuFlags(BJMenuRules(c.row, c.rights)), QString::fromLatin1(c.menu));
        const BJRowEnabling r = BJRowChangeRules(c.row, c.rights);
        QString bar;
        for (auto [on, letter] : {std::pair{r.edit, 'e'}, {r.remove, 'd'}, {r.order, 'o'}})
            if (on)
                bar += QChar::fromLatin1(letter);
        EXPECT_EQ(bar, QString::fromLatin1(c.toolBar));
        EXPECT_EQ(BJMenuRules(c.row, c.rights).baseGroups, c.rights.r104);
    }
}

TEST(BudgetTreeRules, OpeningValueFromBalance)
{
    EXPECT_DOUBLE_EQ(BJOpeningFromBalance(2, -1500.0), 1500.0); // a creditor
    EXPECT_DOUBLE_EQ(BJOpeningFromBalance(1, 300.0), 300.0); // a debtor
    EXPECT_DOUBLE_EQ(BJOpeningFromBalance(4, -200.0), -200.0); // cash keeps its sign
}

TEST(BudgetTreeRules, OrderingMoves)
{
    const auto make = [](std::initializer_list<bool> selected) {
        BJSortList l;
        for (const char* n : {"B", "a", "C"})
            l.entries.append({-1, 1, QString::fromLatin1(n)});
        l.selected = selected;
        return l;
    };
    const struct {
        const char* name;
        BJSortList list;
        std::function<void(BJSortList&)> move;
        const char* order;
    } cases[] = {
        {"up with the second and third selected", make({false, true, true}), &BJSortList::moveUp, "a,C,B"},
        {"down with the first two selected", make({true, true, false}), &BJSortList::moveDown, "C,B,a"},
        {"up with the first alone stays", make({true, false, false}), &BJSortList::moveUp, "B,a,C"},
        {"by name without case", make({false, false, false}), &BJSortList::sortByName, "a,B,C"},
        {"drop the last onto the first", make({false, false, true}), [](BJSortList& l) { l.dropOnto(0); }, "C,B,a"},
    };
    for (auto c : cases) {
        c.move(c.list);
        EXPECT_EQ(c.list.names().join(u','), QString::fromLatin1(c.order)) << c.name;
    }
}

TEST(BudgetListRules, Enabling)
{
    const auto flags = [](const BJListState& s) {
        const BJListEnabling e = BJListRules(s);
        return QStringLiteral("%1%2%3%4%5%6")
            .arg(e.add ? "a" : "", e.edit ? "e" : "", e.copy ? "c" : "", e.remove ? "d" : "", e.writeOff ? "w" : "",
                e.cancelWriteOff ? "u" : "");
    };
    EXPECT_EQ(flags({false, false, false, true, true, true}), "");
    EXPECT_EQ(flags({true, false, true, true, true, true}), "aecdw");
    EXPECT_EQ(flags({true, true, true, true, true, true}), "aecdu");
    EXPECT_EQ(flags({true, false, true, false, false, true}), "ew");
}

TEST(BudgetItemRules, FieldsAndAmounts)
{
    EXPECT_TRUE(BJItemRules(true, false, false).structure);
    EXPECT_FALSE(BJItemRules(false, false, true).structure);
    EXPECT_TRUE(BJItemRules(false, false, true).correction);
    EXPECT_TRUE(BJItemRules(false, true, false).structure);
    EXPECT_FALSE(BJItemRules(false, false, false).correction);
    EXPECT_TRUE(isNullish(*BJParseAmount(QStringLiteral("  "))));
    EXPECT_EQ(BJParseAmount(QStringLiteral("1 234,5"))->value<Decimal>().toString(), "1234.50");
    EXPECT_FALSE(BJParseAmount(QStringLiteral("12a")).has_value());
}

// Sections 11 > 12 with items 57 and 60 under 12, account item 58 under 11.
class TreeServer : public FakeServer {
public:
    TreeServer()
    {
        tables.insert(QStringLiteral("dsBJTree"),
            {QStringLiteral("@id_BJ_Obj;@isDeb;@Mode;@id_Oper;@DateRep"),
                QStringLiteral("OrderNum I;isDeb B;Name S255;id_Acc I;id_ContrAgent I;id_BJ_Tree I;PID I;id_BJ_Item I;"
                               "ExtID I;PlanIn F;PlanDelta F;PlanCorrect F;APlan F;ALevel I;S_Pay F;S_Off F;Trez F;"
                               "isInState B"),
                {{0, true, "Доходы", {}, {}, 11, {}, {}, {}, {}, {}, {}, 10.0, 0, {}, {}, 10.0, {}},
                    {0, true, "Основные", {}, {}, 12, 11, {}, {}, {}, {}, {}, {}, 1, {}, {}, {}, {}},
                    {0, true, "Аренда", {}, {}, {}, 12, 57, {}, {}, {}, {}, {}, 2, {}, {}, {}, {}},
                    {0, true, "Связь", {}, {}, {}, 12, 60, {}, {}, {}, {}, {}, 2, {}, {}, {}, {}},
                    {0, true, "Касса", 1101, {}, {}, 11, 58, {}, {}, {}, {}, {}, 1, {}, {}, {}, {}}}});
        rights = {{104, 3}, {110, 0}};
    }
};

class BudgetTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetServerAccess(&server);
        DialogService::setHandler([](const DialogRequest&) { return QMessageBox::Yes; });
    }
    void TearDown() override
    {
        DialogService::setHandler(nullptr);
        SetServerAccess(nullptr);
    }
    TreeServer server;
};

TEST_F(BudgetTreeTest, PositionsRefreshAndDelete)
{
    TfBJTree tree;
    tree.OpenBudget(12, 1, 501, false, QVariant(), 3);
    EXPECT_EQ(tree.GetSectionKey(), 12);
    EXPECT_TRUE(tree.tree->isExpanded(tree.tree->currentIndex().parent())) << "its ancestors open";
    tree.OpenBudget(-57, 1, 501, false, QVariant(), 3);
    EXPECT_EQ(tree.GetItemKey(), 57);
    EXPECT_EQ(tree.GetRowKind(), BJItem);
    tree.OpenBudget(-1, 1, 501, false, QVariant(), 3);
    EXPECT_EQ(tree.GetRowKind(), BJNoRow);

    // The date box off sends no date; the operation number "12-345" goes as 345.
    tree.edOper->setText(QStringLiteral("12-345"));
    server.calls.clear();
    tree.OpenBudget(-58, 1, 501, false, QVariant(), 3);
    EXPECT_TRUE(server.calls.join(u' ').contains(QStringLiteral("@id_Oper=345,@DateRep=)")))
        << server.calls.join(u' ').toStdString();
    EXPECT_EQ(tree.GetRowKind(), BJAccItem);
    tree.Refresh();
    EXPECT_EQ(tree.GetItemKey(), 58) << "a refresh keeps the item";

    // With 104 alone the tool bar's "Удалить" waits for a menu to open.
    tree.LocateRow(kBJNoKey, 12);
    tree.applyRowRules();
    EXPECT_FALSE(tree.aDel->isEnabled());
    tree.applyMenuRules();
    EXPECT_TRUE(tree.aDel->isEnabled());

    // Deleting the last child focuses the one before it; an only child its parent.
    tree.LocateRow(60, kBJNoKey);
    tree.applyMenuRules();
    tree.aDel->trigger();
    EXPECT_EQ(tree.GetItemKey(), 57);
    tree.applyMenuRules();
    tree.aDel->trigger();
    EXPECT_EQ(tree.GetSectionKey(), 12);
    EXPECT_TRUE(server.calls.contains(QStringLiteral("BJ_ItemDel(60)")));
}

// The chosen list of a picker keeps an object once; "OK" waits for one.
TEST(BudgetPickers, ChosenListAndOk)
{
    TMultiSelectCA picker;
    EXPECT_FALSE(picker.btOk->isEnabled());
    picker.addChosen(41, QStringLiteral("Альфа"));
    picker.addChosen(41, QStringLiteral("Альфа"));
    EXPECT_EQ(picker.chosen().size(), 1);
    EXPECT_TRUE(picker.btOk->isEnabled());
    picker.removeAll();
    EXPECT_FALSE(picker.btOk->isEnabled());
}

// Creditors 1 > suppliers 2 > Альфа, Бета; Гамма under 1; a total row.
class BalanceServer : public FakeServer {
public:
    BalanceServer()
    {
        tables.insert(QStringLiteral("dsBal_v2"),
            {QStringLiteral("@id_business;@Date;@TechMode"),
                QStringLiteral("ID AI;id_Rr I;RowName S255;OrdNum I;OperSummSysCur F;id_Acc I;id_ContrAgent I;"
                               "id_CAGroup I"),
                {{1, {}, "Кредиторы", 0, -1810.0, {}, {}, {}}, {2, 1, "Поставщики", 0, -1800.0, {}, {}, 7},
                    {3, 2, "Альфа", 0, -1500.0, {}, 41, 7}, {4, 2, "Бета", 0, -300.0, {}, 42, 7},
                    {5, 1, "Гамма", 0, -10.0, {}, 43, {}}, {6, {}, "Итого", 110, 0.0, {}, {}, {}}}});
    }
};

// Only rows naming a counterparty go to the caller, with their signed
// amounts; a deleted group takes its rows with it.
TEST_F(BudgetTreeTest, BalancePickerHandsObjectRows)
{
    BalanceServer balance;
    SetServerAccess(&balance);
    TBalanceSel picker;
    picker.load(3, QVariant(), 2);
    const auto handed = [&] {
        QStringList out;
        for (const TBalanceSel::Handed& h : picker.handedRows())
            out << h.name + u':' + QString::number(h.amount);
        return out.join(u',');
    };
    EXPECT_EQ(handed(), "Альфа:-1500,Бета:-300,Гамма:-10");
    TKeyParentModel* m = picker.model();
    picker.tree->setCurrentIndex(m->index(0, 0, m->index(0, 0)));
    picker.deleteRow();
    EXPECT_EQ(handed(), "Гамма:-10");
    SetServerAccess(&server);
}

} // namespace
} // namespace qrt::test
