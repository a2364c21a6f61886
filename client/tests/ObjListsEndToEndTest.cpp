// Accounts, warehouses and production units with their group trees on the
// real servers and the demo data: groups made, renamed, filled by a drop or
// the group picker and deleted once empty; the lists' selection by group,
// their name filter and drawing; the account tree's nesting and its parent
// picker; rights refused by the client and by the server.

#include "ClientServerTest.h"

#include "DataGrid.h"
#include "ExecModal.h"
#include "GroupedObjList.h"
#include "ListWindow.h"
#include "RefData.h"
#include "frAccGroup.h"
#include "frEForm.h"
#include "frMNGroup.h"
#include "frWHGroup.h"
#include "uAccDetails.h"
#include "uAccsFrame.h"
#include "uInputQuery_AccGrp.h"
#include "uInputQuery_Grp.h"
#include "uMain.h"
#include "uManufactFrame.h"
#include "uObjDetail.h"
#include "uUnGroupSelect.h"
#include "uWareHouseFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;
using EndToEnd = ClientServerTest;

class ObjLists : public EndToEnd {
protected:
    void TearDown() override
    {
        ExecHook<TFrmuInputQuery_Grp>::hook = {};
        ExecHook<TAccGrp>::hook = {};
        ExecHook<TUnGroupSelect>::hook = {};
        EndToEnd::TearDown();
    }

    // The servers, the client's settings and an administrator's login; false when skipped.
    bool start(TDM& dm, const char* login = "admin", const QString& password = QString::fromUtf8(kAdminPassword))
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue()); // the windows reach each other through the catalogue
        this->login(dm, QString::fromLatin1(login), password);
        return !HasFatalFailure();
    }

    int business(const char* name)
    {
        return std::stoi(scalar("SELECT id_business FROM business WHERE name = $1", {name}));
    }

    // The group name dialog answered with a name.
    static void answerGroupName(const QString& name)
    {
        ExecHook<TFrmuInputQuery_Grp>::hook = [name](TFrmuInputQuery_Grp& d) {
            d.edName->setText(name);
            d.btnOk->click();
            return d.result();
        };
    }

    // Texts of the tree's nodes in tree order, children indented by "  ".
    static QStringList nodeTexts(const TGroupTreeFrame& tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(tree.tree()); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out << QString(depth * 2, u' ') + (*it)->text(0);
        }
        return out;
    }

    static QTreeWidgetItem* node(const TGroupTreeFrame& tree, const QString& text)
    {
        const auto found = tree.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Text typed into the filter edit.
    static void typeFilter(TGroupedObjList& list, const QString& text)
    {
        list.edFilter->setText(text);
        emit list.edFilter->textEdited(text);
    }

    static QStringList names(TGroupedObjList& list)
    {
        QStringList out;
        ClientDataSet* ds = list.dataSet();
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->asString(u"Name");
        return out;
    }
};

// The flat trees of warehouses and production units share their rules.
struct FlatKindCase {
    const char* business;
    const char* groupName; // a demo group holding two objects
    const char* object; // an ungrouped demo object of the business
    const char* objectTable;
    const char* objectKey;
    const char* groupColumn;
};

TEST_F(ObjLists, WarehouseAndProductionGroupsThroughTheTrees)
{
    TDM dm;
    if (!start(dm))
        return;
    const FlatKindCase cases[] = {
        {"Торговый дом", "Основные склады", "Транзитный склад", "warehouse", "id_warehouse", "id_warehouse_group"},
        {"Производство", "Цеха", "Цех №3", "manufact", "id_manufact", "id_manufact_group"},
    };
    PQclear(exec("INSERT INTO manufact (id_business, name) SELECT id_business, 'Цех №3' FROM business "
                 "WHERE name = 'Производство'"));
    for (const FlatKindCase& c : cases) {
        SCOPED_TRACE(c.objectTable);
        const bool warehouses = std::string(c.objectTable) == "warehouse";
        std::unique_ptr<TGroupedObjList> list;
        if (warehouses) {
            auto* f = new TWareHouseFrame;
            list.reset(f);
            f->InitWareHouses(QVariant(), business(c.business), false, true);
        } else {
            // The production unit of the other business: the frame moves to its business.
            auto* f = new TManufactFrame;
            list.reset(f);
            const std::string id = scalar("SELECT id_manufact FROM manufact WHERE name = 'Цех №1 (раскрой)'");
            f->InitManufacts(std::stoi(id), -1, false, true);
            EXPECT_EQ(f->business(), business("Производство"));
            EXPECT_EQ(f->groupTree()->GetSelectedGroupName(), "Цеха");
            EXPECT_EQ(list->dataSet()->asString(u"Name"), "Цех №1 (раскрой)");
        }
        auto* tree = static_cast<TfObjGroup*>(list->groupTree());
        const QString group = QString::fromUtf8(c.groupName) + " (2)";
        EXPECT_EQ(nodeTexts(*tree), (QStringList{"Без группы", group, "Полный список"}));

        // A group holding objects shows its count and cannot be deleted.
        tree->tree()->setCurrentItem(node(*tree, group));
        EXPECT_EQ(names(*list).size(), 2);
        EXPECT_FALSE(tree->aDelete->isEnabled());
        tree->tree()->setCurrentItem(node(*tree, "Без группы"));
        const int ungrouped = list->dataSet()->recordCount();

        // A new group is selected after the refresh; the same name again in
        // other letter case is refused; renaming to its own name passes.
        answerGroupName("Новая группа");
        tree->aNew->trigger();
        ASSERT_EQ(tree->GetSelectedGroupName(), "Новая группа") << boxes.join(" / ").toStdString();
        const int newGroup = tree->GetSelectedGroupID().toInt();
        boxes.clear();
        answerGroupName("НОВАЯ ГРУППА");
        tree->aNew->trigger();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].endsWith("Группа с таким название уже существует")) << boxes[0].toStdString();
        answerGroupName("Новая группа");
        tree->aProperty->trigger();
        EXPECT_EQ(tree->GetSelectedGroupID().toInt(), newGroup);

        // The ungrouped object dropped onto the group moves into it.
        tree->tree()->setCurrentItem(node(*tree, "Без группы"));
        ASSERT_TRUE(list->dataSet()->locate("Name", QString::fromUtf8(c.object)));
        QTreeWidgetItem* target = node(*tree, "Новая группа");
        EXPECT_FALSE(tree->canDropOn(node(*tree, "Полный список"), list->grid()->view()));
        EXPECT_FALSE(tree->canDropOn(target, tree)) << "only rows of its list grid";
        ASSERT_TRUE(tree->canDropOn(target, list->grid()->view()));
        tree->dropOn(target);
        const std::string movedGroup = std::string("SELECT coalesce(") + c.groupColumn + "::text, '-') FROM "
            + c.objectTable + " WHERE name = $1";
        EXPECT_EQ(scalar(movedGroup.c_str(), {c.object}), std::to_string(newGroup));
        EXPECT_TRUE(node(*tree, "Новая группа (1)")) << nodeTexts(*tree).join(", ").toStdString();

        // The group picker takes it back out ("Без группы"); the empty group is deleted.
        tree->SelectGroup(newGroup);
        ExecHook<TUnGroupSelect>::hook = [](TUnGroupSelect& d) {
            d.frame()->SelectGroup(-1);
            EXPECT_FALSE(nodeTexts(*d.frame()).contains("Полный список"));
            return d.okButton()->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        list->aSetGrp->trigger();
        EXPECT_EQ(scalar(movedGroup.c_str(), {c.object}), "-");
        tree->tree()->setCurrentItem(node(*tree, "Без группы"));
        EXPECT_EQ(list->dataSet()->recordCount(), ungrouped);
        tree->SelectGroup(newGroup);
        ASSERT_TRUE(tree->aDelete->isEnabled());
        boxes.clear();
        tree->aDelete->trigger();
        EXPECT_EQ(boxes, QStringList{"Подтвердите удаление | Удалить группу \"Новая группа\"?"});
        EXPECT_EQ(node(*tree, "Новая группа"), nullptr);

        // The card: an empty name is listed and refused with the card kept open; a new name is saved.
        tree->tree()->setCurrentItem(node(*tree, "Без группы"));
        ASSERT_TRUE(list->dataSet()->locate("Name", QString::fromUtf8(c.object)));
        boxes.clear();
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
            auto* card = static_cast<TObjDetailFrame*>(d.card());
            EXPECT_EQ(d.windowTitle(), warehouses ? "Редактирование склада" : "Редактирование цеха");
            EXPECT_EQ(card->edName->text(), QString::fromUtf8(c.object));
            EXPECT_FALSE(card->edBusiness->isEnabled());
            card->edName->clear();
            d.okButton()->click();
            EXPECT_NE(d.result(), int(QDialog::Accepted));
            card->edName->setText(QString::fromUtf8(c.object) + " 2");
            d.okButton()->click();
            return d.result();
        };
        list->aEdit->trigger();
        ExecHook<TCardDialog>::hook = {};
        EXPECT_TRUE(boxes.value(0).endsWith(" | Не заполнены следующие поля: \r\n\"Наименование\""))
            << boxes.join(" / ").toStdString();
        EXPECT_EQ(list->dataSet()->asString(u"Name"), QString::fromUtf8(c.object) + " 2");

        // A new object through the card counts in its group at once, and a deleted one no more.
        tree->tree()->setCurrentItem(node(*tree, group));
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
            static_cast<TObjDetailFrame*>(d.card())->edName->setText(QString::fromUtf8(c.object) + " 3");
            d.okButton()->click();
            return d.result();
        };
        list->aAdd->trigger();
        ExecHook<TCardDialog>::hook = {};
        const QString three = QString::fromUtf8(c.groupName) + " (3)";
        EXPECT_TRUE(node(*tree, three)) << nodeTexts(*tree).join(", ").toStdString();
        EXPECT_EQ(tree->GetSelectedGroupName(), QString::fromUtf8(c.groupName));
        ASSERT_EQ(list->dataSet()->asString(u"Name"), QString::fromUtf8(c.object) + " 3");
        list->aDel->trigger();
        EXPECT_TRUE(node(*tree, group)) << nodeTexts(*tree).join(", ").toStdString();
    }
}

// What the lists show: rows by the selected node, the name filter typed in
// any case, blocked rows struck out and own records bold, the status count.
TEST_F(ObjLists, ListsFollowTheTreeAndTheFilter)
{
    TDM dm;
    if (!start(dm))
        return;
    TMainForm form(dm);
    PQclear(exec("UPDATE warehouse SET disabled = true WHERE name = 'Склад магазина'"));
    PQclear(exec("UPDATE warehouse SET id_main = id_warehouse WHERE name = 'Центральный склад'"));
    TWareHouseFrame list;
    list.InitWareHouses(QVariant(), business("Торговый дом"), false, true);
    TfWHGroup* tree = list.fWHGroup;

    struct Case {
        const char* node;
        const char* filter;
        QStringList rows;
    };
    const Case cases[] = {
        {"Полный список", "", {"Склад магазина", "Склад центральный", "Транзитный склад", "Центральный склад"}},
        {"Без группы", "", {"Склад центральный", "Транзитный склад"}},
        {"Основные склады (2)", "", {"Склад магазина", "Центральный склад"}},
        {"Полный список", "склад м", {"Склад магазина"}},
        {"Полный список", "  ЦЕНТР ", {"Склад центральный", "Центральный склад"}},
        {"Основные склады (2)", "транзит", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node + std::string(" / ") + c.filter);
        list.edFilter->clear();
        tree->tree()->setCurrentItem(node(*tree, c.node));
        typeFilter(list, QString::fromUtf8(c.filter));
        EXPECT_EQ(list.edFilter->text(), QString::fromUtf8(c.filter).toUpper());
        EXPECT_EQ(names(list), c.rows);
        EXPECT_EQ(form.statusText(1), "Всего складов: " + QString::number(c.rows.size()));
        EXPECT_EQ(list.aEdit->isEnabled(), !c.rows.isEmpty());
    }

    // Grey struck-out blocked rows, bold own records (no main record).
    list.edFilter->clear();
    tree->tree()->setCurrentItem(node(*tree, "Полный список"));
    const auto font = [&](int row) { return list.grid()->model()->index(row, 0).data(Qt::FontRole).value<QFont>(); };
    EXPECT_TRUE(font(0).strikeOut());
    EXPECT_TRUE(font(0).bold());
    EXPECT_FALSE(font(3).bold()) << "a record with a main record";
    EXPECT_FALSE(font(1).strikeOut());

    // Read-only: nothing changes; a business node leaves the list empty.
    TWareHouseFrame readOnly;
    readOnly.InitWareHouses(QVariant(), -13, true, true);
    QTreeWidgetItem* td = node(*readOnly.groupTree(), "Торговый дом");
    ASSERT_TRUE(td);
    readOnly.groupTree()->tree()->setCurrentItem(td->child(td->childCount() - 1));
    EXPECT_GT(readOnly.dataSet()->recordCount(), 0);
    for (QAction* a : {readOnly.aAdd, readOnly.aEdit, readOnly.aDel, readOnly.aSetGrp})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    readOnly.groupTree()->tree()->setCurrentItem(node(*readOnly.groupTree(), "Торговый дом"));
    EXPECT_FALSE(readOnly.dataSet()->isActive());
    EXPECT_EQ(form.statusText(1), "Всего складов: 0");
}

// Nested account groups: a child group under its parent, the parent picker
// without the group itself and its subtree, an account dropped on "Без
// группы", three accounts deleted at once, the card adding into a group.
TEST_F(ObjLists, AccountGroupsNestAndAccountsMove)
{
    TDM dm;
    if (!start(dm))
        return;
    TAccsFrame list;
    const std::string cash = scalar("SELECT id_acc FROM acc WHERE name = 'Касса офиса'");
    list.InitAccs(std::stoi(cash), QVariant(), false, true);
    TfAccGroup* tree = list.fAccGroup1;
    EXPECT_EQ(tree->GetSelectedGroupName(), "Кассы");
    EXPECT_EQ(list.dataSet()->asString(u"Name"), "Касса офиса");
    EXPECT_EQ(nodeTexts(*tree),
        (QStringList{"Без группы", "Банковские счета", "  Валютные", "  Рублевые", "Кассы", "Полный список"}));

    // A child group of "Банковские счета" is shown under it and selected.
    tree->tree()->setCurrentItem(node(*tree, "Банковские счета"));
    // A group with sub-groups may be asked to go: the server's refusal is what the user reads.
    ASSERT_TRUE(tree->aDelete->isEnabled());
    boxes.clear();
    tree->aDelete->trigger();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(" / ").toStdString();
    EXPECT_EQ(boxes[0], "Подтвердите удаление | Удалить группу \"Банковские счета\"?");
    EXPECT_TRUE(boxes[1].contains("В группе есть вложенные группы, удаление невозможно")) << boxes[1].toStdString();
    ASSERT_NE(node(*tree, "Банковские счета"), nullptr);
    tree->tree()->setCurrentItem(node(*tree, "Банковские счета"));
    ExecHook<TAccGrp>::hook = [](TAccGrp& d) {
        EXPECT_EQ(d.edParent->text(), "Банковские счета");
        d.edName->setText("Депозитные");
        d.btnOk->click();
        return d.result();
    };
    tree->aNewCh->trigger();
    ASSERT_EQ(tree->GetSelectedGroupName(), "Депозитные") << boxes.join(" / ").toStdString();
    EXPECT_EQ(node(*tree, "Депозитные")->parent(), node(*tree, "Банковские счета"));

    // Editing "Банковские счета": its subtree is grey in the parent picker and cannot be chosen.
    tree->tree()->setCurrentItem(node(*tree, "Банковские счета"));
    ExecHook<TAccGrp>::hook = [](TAccGrp& d) {
        ExecHook<TUnGroupSelect>::hook = [](TUnGroupSelect& picker) {
            for (const char* blocked : {"Банковские счета", "Депозитные", "Рублевые"}) {
                picker.frame()->tree()->setCurrentItem(node(*picker.frame(), blocked));
                EXPECT_FALSE(picker.okButton()->isEnabled()) << blocked;
            }
            picker.frame()->tree()->setCurrentItem(node(*picker.frame(), "Кассы"));
            EXPECT_TRUE(picker.okButton()->isEnabled());
            return int(QDialog::Accepted);
        };
        d.pickParent();
        EXPECT_EQ(d.edParent->text(), "Кассы");
        d.btnOk->click();
        return d.result();
    };
    tree->aProperty->trigger();
    EXPECT_EQ(nodeTexts(*tree),
        (QStringList{"Без группы", "Кассы", "  Банковские счета", "    Валютные", "    Депозитные", "    Рублевые",
            "Полный список"}));

    // "Касса магазина" dropped on "Без группы" leaves its group.
    tree->tree()->setCurrentItem(node(*tree, "Кассы"));
    ASSERT_TRUE(list.dataSet()->locate("Name", QStringLiteral("Касса магазина")));
    tree->dropOn(node(*tree, "Без группы"));
    EXPECT_EQ(scalar("SELECT coalesce(id_acc_group::text, '-') FROM acc WHERE name = 'Касса магазина'"), "-");

    // A new account from the card lands in the selected group.
    tree->tree()->setCurrentItem(node(*tree, "Депозитные"));
    ExecHook<TCardDialog>::hook = [](TCardDialog& d) {
        auto* card = static_cast<TAccDetailsForm*>(d.card());
        EXPECT_EQ(card->edGroup->text(), "Депозитные");
        card->edName->setText("Депозит 1");
        d.okButton()->click();
        return d.result();
    };
    list.aAdd->trigger();
    ASSERT_EQ(names(list), QStringList{"Депозит 1"}) << boxes.join(" / ").toStdString();

    // Three marked accounts deleted after one question.
    PQclear(exec("INSERT INTO acc (id_business, name) SELECT id_business, n FROM business, "
                 "(VALUES ('Лишний 1'), ('Лишний 2'), ('Лишний 3')) v(n) WHERE name = 'Торговый дом'"));
    tree->tree()->setCurrentItem(node(*tree, "Без группы"));
    const int before = list.dataSet()->recordCount();
    list.edFilter->setText("ЛИШНИЙ");
    ASSERT_EQ(list.dataSet()->recordCount(), 3);
    list.aSelAll->trigger();
    boxes.clear();
    list.aDel->trigger();
    EXPECT_EQ(boxes, QStringList{"Подтвердите удаление | Удалить 3 счета?"});
    list.edFilter->clear();
    EXPECT_EQ(list.dataSet()->recordCount(), before - 3);
}

// Without right 10 the client refuses group changes and drops, the server
// the write itself; "Каталоги" opens the catalogue once, its kind nodes
// showing these lists for the node's business.
TEST_F(ObjLists, RightsAndTheCatalogueLists)
{
    TDM admin;
    if (!start(admin))
        return;
    {
        TMainForm form(admin);
        ASSERT_TRUE(form.action("aCat")->isEnabled());
        form.action("aCat")->trigger();
        form.action("aCat")->trigger();
        EXPECT_EQ(form.mdiArea()->subWindowList().size(), 1);
        auto* window = TListWindow::bringForward("TEForm");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Объекты системы");
        auto* catalogue = static_cast<TfEForm*>(window->content());
        const QVariant td = business("Торговый дом");
        ASSERT_TRUE(catalogue->selectKindNode(ObjWarehouse, td));
        auto* warehouses = qobject_cast<TWareHouseFrame*>(catalogue->pages->currentWidget());
        ASSERT_NE(warehouses, nullptr);
        EXPECT_EQ(warehouses->business(), td.toInt());
        ASSERT_TRUE(warehouses->dataSet()->locate("Name", QStringLiteral("Транзитный склад")));
        EXPECT_EQ(catalogue->currentName(), "Транзитный склад");
        EXPECT_EQ(catalogue->currentBusiness().toInt(), td.toInt());
        for (int kind : {ObjAccount, ObjManufact}) {
            ASSERT_TRUE(catalogue->selectKindNode(kind, td));
            EXPECT_NE(qobject_cast<TGroupedObjList*>(catalogue->pages->currentWidget()), nullptr) << kind;
        }
        form.mdiArea()->closeAllSubWindows();
    }
    admin.closeConnections();

    TDM dm;
    loginAsManager(dm);
    if (HasFatalFailure())
        return;
    TWareHouseFrame list;
    list.InitWareHouses(QVariant(), business("Торговый дом"), false, true);
    TfWHGroup* tree = list.fWHGroup;
    tree->tree()->setCurrentItem(node(*tree, "Без группы"));
    ASSERT_GT(list.dataSet()->recordCount(), 0);
    boxes.clear();
    answerGroupName("Чужая");
    tree->aNew->trigger();
    tree->dropOn(node(*tree, "Основные склады (2)"));
    list.aDel->trigger();
    EXPECT_EQ(boxes.size(), 3);
    for (const QString& box : std::as_const(boxes))
        EXPECT_TRUE(box.startsWith("Нет прав!!! | ")) << box.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM warehouse_group WHERE name = 'Чужая'"), "0");
    try {
        dm.call("xxx_Group_Add_v2", {3, business("Торговый дом"), "Чужая", false});
        ADD_FAILURE() << "the server added a group without right 10";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("прав"), -1) << e.what();
    }
}

} // namespace
