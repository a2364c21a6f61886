// The counterparty and representative windows on the real servers and the
// demo database: which rows each node of the navigator shows, the group
// trees, the cards' saves, rows dragged onto groups, and the whole path from
// the main window.

#include "ClientServerTest.h"

#include "DataGrid.h"
#include "ExecModal.h"
#include "ListWindow.h"
#include "RefData.h"
#include "Rights.h"
#include "SelectedObj.h"
#include "frCAGroupList.h"
#include "frCaNavigator.h"
#include "frCntrAgentList.h"
#include "frCntrAgentProp.h"
#include "frEForm.h"
#include "frReprGroup.h"
#include "frReprList.h"
#include "frReprProp.h"
#include "uCAContact.h"
#include "uCAGroupSelect.h"
#include "uCntrAgentProp.h"
#include "uComment.h"
#include "uInputQuery_Grp.h"
#include "uMain.h"
#include "uReprProp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

using namespace qrt;
using namespace qrt::client;
using namespace qrt::client::test;

namespace {

// Answers the next modal dialog of the type once it runs.
template <class D> void answerModal(std::function<void(D&)> fn)
{
    QTimer::singleShot(0, [fn] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        fn(*d);
    });
}

// The text of every node of a tree in tree order.
QStringList nodeTexts(const TGroupTreeFrame& tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree.tree()); *it; ++it)
        out << (*it)->text(0);
    return out;
}

// The first group-level node with the id (of the business, when given).
QTreeWidgetItem* findNode(const TGroupTreeFrame& tree, int nodeId, const QVariant& business = QVariant())
{
    for (QTreeWidgetItemIterator it(tree.tree()); *it; ++it) {
        const TNodeObj* n = TGroupTreeFrame::nodeOf(*it);
        if (n && n->id.toInt() == nodeId && (isNullish(business) || n->business.toInt() == business.toInt()))
            return *it;
    }
    return nullptr;
}

// Drops the current row of the grid whose view is the source onto the node;
// answers whether the tree accepted the drop.
bool dropOnNode(TGroupTreeFrame& tree, const QObject* source, int nodeId, const QVariant& business = QVariant())
{
    QTreeWidgetItem* target = findNode(tree, nodeId, business);
    if (!target || !tree.canDropOn(target, source))
        return false;
    tree.dropOn(target);
    return true;
}

class CounterpartyWindows : public ClientServerTest {
protected:
    // The servers, the client's settings and a logged-in data module.
    bool start(TDM& dm, const QString& user = QStringLiteral("admin"),
        const QString& password = QString::fromUtf8(kAdminPassword))
    {
        if (!startClient())
            return false;
        login(dm, user, password);
        if (HasFatalFailure())
            return false;
        td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
        pr = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Производство'"));
        return true;
    }
    int id(const char* sql) { return std::stoi(scalar(sql)); }
    int count(const std::string& sql) { return std::stoi(scalar(sql.c_str())); }

    int td = 0;
    int pr = 0;
};

// Which rows each node of the navigator shows, and how they are drawn.
TEST_F(CounterpartyWindows, NavigatorRowsByNodeBusinessAndFlags)
{
    if (!db)
        return;
    TDM dm;
    if (!start(dm))
        return;
    const std::string inTd = " WHERE id_business = " + std::to_string(td);
    TfCaNavigator nav;
    nav.InitNavigator(QVariant(), td, QVariant(), QVariant(), false, true, Right::None, true);
    EXPECT_EQ(nodeTexts(*nav.fCAGroupList1),
        QStringList({"Без группы", "Банки (1)", "Покупатели (3)", "Поставщики (2)", "Полный список контрагентов",
            "Все представители", "Контрагент не определен"}));
    EXPECT_EQ(nav.fCAGroupList1->GetGroupID().toInt(), -1) << "a business above 0 selects the position";

    struct Case {
        int node; // group id, or a special node
        std::string caRows; // counted in SQL; "" when the counterparty list is hidden
        std::string reprRows; // representatives shown below (of the first counterparty)
    };
    const int buyers = id("SELECT id_cagroup FROM ca_group WHERE name = 'Покупатели'");
    const Case cases[] = {
        {-1, "SELECT count(*) FROM contragent" + inTd + " AND id_cagroup IS NULL", ""},
        {-2, "SELECT count(*) FROM contragent" + inTd, ""},
        {buyers, "SELECT count(*) FROM contragent WHERE id_cagroup = " + std::to_string(buyers), ""},
        {-3, "", "SELECT count(*) FROM repr" + inTd},
        {-13, "", "SELECT count(*) FROM repr" + inTd + " AND id_contragent IS NULL"},
    };
    for (const Case& c : cases) {
        nav.fCAGroupList1->SelectGroup(c.node);
        ASSERT_EQ(nav.fCAGroupList1->GetGroupID().toInt(), c.node);
        if (c.caRows.empty()) {
            EXPECT_TRUE(isNullish(nav.GetCAID())) << c.node;
            EXPECT_TRUE(nav.fCntrAgentList1->isHidden()) << c.node;
            EXPECT_EQ(nav.fReprList1->cdsPepr()->recordCount(), count(c.reprRows)) << c.node;
            EXPECT_FALSE(nav.fReprList1->aNew->isEnabled()) << "no counterparty to add to, node " << c.node;
        } else {
            EXPECT_FALSE(nav.fCntrAgentList1->isHidden()) << c.node;
            EXPECT_EQ(nav.fCntrAgentList1->cdsCAgent()->recordCount(), count(c.caRows)) << c.node;
            EXPECT_TRUE(nav.fCntrAgentList1->aNew->isEnabled()) << c.node;
        }
    }

    // A counterparty's representatives follow the current row; those without a main id are bold.
    nav.fCAGroupList1->SelectGroup(buyers);
    const int romashka = id(
        ("SELECT id_contragent FROM contragent WHERE name = 'ООО \"Ромашка\"' AND id_business = " + std::to_string(td))
            .c_str());
    nav.LocateCA(romashka);
    EXPECT_EQ(nav.GetCAID().toInt(), romashka);
    EXPECT_EQ(nav.fReprList1->cdsPepr()->recordCount(), 2);
    EXPECT_TRUE(nav.fReprList1->aNew->isEnabled());
    const QModelIndex repr = nav.fReprList1->grid()->model()->index(0, 0);
    EXPECT_TRUE(repr.data(Qt::FontRole).value<QFont>().bold());

    ClientDataSet* cas = nav.fCntrAgentList1->cdsCAgent();
    // The name filter: a fragment without letter case; blanks only switch it off.
    nav.fCAGroupList1->SelectGroup(-2);
    nav.fCntrAgentList1->nameFilterEdit()->setText(QStringLiteral(" ромАШ "));
    EXPECT_EQ(cas->recordCount(), count("SELECT count(*) FROM contragent" + inTd + " AND name ILIKE '%ромаш%'"));
    nav.fCntrAgentList1->nameFilterEdit()->setText(QStringLiteral("   "));
    EXPECT_EQ(cas->recordCount(), count("SELECT count(*) FROM contragent" + inTd));

    // Blocked rows: shown grey and struck through, and "Удалить" is off on them;
    // the Disabled filter false leaves them out.
    nav.fCAGroupList1->SelectGroup(-1);
    ASSERT_TRUE(cas->locate("Name", QStringLiteral("Разовый покупатель")));
    const QModelIndex blocked = nav.fCntrAgentList1->grid()->model()->index(cas->currentRow(), 0);
    EXPECT_TRUE(blocked.data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(nav.fCntrAgentList1->aDelete->isEnabled());
    nav.InitNavigator(QVariant(), td, false, true, false, true, Right::None, true);
    EXPECT_EQ(cas->recordCount(), 1) << "own counterparties in no group, blocked ones left out";

    // A counterparty of another business opens on its own business and group.
    const int metal = id("SELECT id_contragent FROM contragent WHERE name = 'ООО \"Металлпром\"'");
    nav.InitNavigator(metal, td, QVariant(), QVariant(), false, true, Right::None, false);
    EXPECT_EQ(nav.GetBusinessID().toInt(), pr);
    EXPECT_EQ(nav.fCAGroupList1->GetGroupName(), "Поставщики сырья");
    EXPECT_EQ(nav.GetCAID().toInt(), metal);
    EXPECT_FALSE(nodeTexts(*nav.fCAGroupList1).contains("Все представители"));

    // All businesses: one root each, nothing selected, no counterparties.
    nav.InitNavigator(-1, -13, QVariant(), QVariant(), false, true, Right::None, true);
    EXPECT_EQ(nav.fCAGroupList1->tree()->topLevelItemCount(), int(dm.bsnList().size()));
    EXPECT_EQ(nav.fCAGroupList1->selectedNode(), nullptr);
    EXPECT_EQ(cas->recordCount(), 0);
    EXPECT_FALSE(nav.fCntrAgentList1->aNew->isEnabled());

    // A representative without a counterparty: "Контрагент не определен", the list hidden.
    const int ivanov = id("SELECT id_repr FROM repr WHERE name = 'Иванов Петр Сергеевич'");
    nav.InitForRepr(ivanov, false, true, -1, true);
    EXPECT_EQ(nav.fCAGroupList1->GetGroupID().toInt(), -13);
    EXPECT_TRUE(nav.fCntrAgentList1->isHidden());
    EXPECT_EQ(nav.GetReprID().toInt(), ivanov);
}

// The counterparty and representative group trees: counts in the names,
// create, rename, duplicate names, what may be deleted, and "Обновить".
TEST_F(CounterpartyWindows, GroupTreesCreateRenameAndDelete)
{
    if (!db)
        return;
    TDM dm;
    if (!start(dm))
        return;
    TfCAGroupList tree;
    tree.LoadGroups(QVariant(), td, QVariant(), false, true, false, true, false, -1, false);
    EXPECT_EQ(nodeTexts(tree), QStringList({"Без группы", "Банки (1)", "Покупатели (3)", "Поставщики (2)"}));

    // Special nodes and groups holding counterparties cannot be changed or deleted.
    tree.SelectGroup(-1);
    EXPECT_FALSE(tree.aProperty->isEnabled());
    EXPECT_FALSE(tree.aDelete->isEnabled());
    EXPECT_TRUE(tree.aNew->isEnabled());
    const int buyers = id("SELECT id_cagroup FROM ca_group WHERE name = 'Покупатели'");
    tree.SelectGroup(buyers);
    EXPECT_TRUE(tree.aProperty->isEnabled());
    EXPECT_FALSE(tree.aDelete->isEnabled());

    // A new group, then the same name in other letter case refused.
    const auto createGroup = [&](const QString& name) {
        answerModal<TFrmuInputQuery_Grp>([name](TFrmuInputQuery_Grp& d) {
            d.edName->setText(name);
            d.cbShowInRoot->setChecked(true);
            d.accept();
        });
        tree.aNew->trigger();
    };
    createGroup(QStringLiteral("Дилеры"));
    EXPECT_EQ(tree.GetGroupName(), "Дилеры");
    EXPECT_EQ(scalar("SELECT showinroot FROM ca_group WHERE name = 'Дилеры'"), "t");
    EXPECT_EQ(nodeTexts(tree).size(), 8) << "after \"Обновить\" all four special nodes show";
    boxes.clear();
    createGroup(QStringLiteral("ДИЛЕРЫ"));
    EXPECT_EQ(boxes.join('/').count("Группа с таким название уже существует"), 1) << boxes.join('/').toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM ca_group WHERE lower(name) = 'дилеры'"), 1);

    // Renaming a group with counterparties keeps its count in the text.
    tree.SelectGroup(buyers);
    answerModal<TFrmuInputQuery_Grp>([](TFrmuInputQuery_Grp& d) {
        EXPECT_EQ(d.edName->text(), "Покупатели");
        d.edName->setText(QStringLiteral("Клиенты"));
        d.accept();
    });
    tree.aProperty->trigger();
    EXPECT_TRUE(nodeTexts(tree).contains("Клиенты (3)"));

    // The empty group goes after a confirmation with No as the default.
    const int dealers = id("SELECT id_cagroup FROM ca_group WHERE name = 'Дилеры'");
    tree.SelectGroup(dealers);
    boxes.clear();
    tree.aDelete->trigger();
    EXPECT_EQ(boxes, QStringList{"Подтвердите удаление | Удалить группу \"Дилеры\"?"});
    EXPECT_FALSE(nodeTexts(tree).contains("Дилеры"));
    EXPECT_EQ(count("SELECT count(*) FROM ca_group WHERE name = 'Дилеры'"), 0);

    // Representative groups: the group family, the name in a plain input box.
    TfReprGroup reprTree;
    reprTree.LoadGroups(nullptr, QVariant(), td, false, true, true, true, -1);
    EXPECT_EQ(nodeTexts(reprTree), QStringList({"Без группы", "Частные лица (1)", "Полный список"}));
    reprTree.SelectGroup(-2);
    answerModal<QDialog>([](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Курьеры"));
        d.accept();
    });
    reprTree.aNew->trigger();
    EXPECT_EQ(reprTree.GetGroupName(), "Курьеры");
    EXPECT_EQ(
        count("SELECT count(*) FROM repr_group WHERE name = 'Курьеры' AND id_business = " + std::to_string(td)), 1);
    const int privat = id("SELECT id_repr_group FROM repr_group WHERE name = 'Частные лица'");
    reprTree.SelectGroup(privat);
    EXPECT_FALSE(reprTree.aDelete->isEnabled()) << "a group holding representatives";
    // Loading the same business again only moves the selection.
    reprTree.LoadGroups(nullptr, -1, td, false, true, false, false, -1);
    EXPECT_EQ(reprTree.GetGroupID().toInt(), -1);
    EXPECT_EQ(nodeTexts(reprTree).size(), 4);
}

// The counterparty card saved through the server: new, changed, a duplicate
// name in the same business refused with the card kept open, the same name
// in another business allowed; its contacts and comments go with it.
TEST_F(CounterpartyWindows, CounterpartyCardSaves)
{
    if (!db)
        return;
    TDM dm;
    if (!start(dm))
        return;
    const int buyers = id("SELECT id_cagroup FROM ca_group WHERE name = 'Покупатели'");
    struct Case {
        const char* title;
        int business;
        bool existing; // edits the counterparty saved by the first case
        const char* name;
        bool saved;
        const char* box; // part of the message shown, "" for none
    };
    const Case cases[] = {
        {"new", td, false, "Альфа", true, ""},
        {"changed", td, true, "Альфа-Бета", true, "изменено Наименование: \"Альфа\" -> \"Альфа-Бета\""},
        {"duplicate without letter case", td, false, "альфа-бета", false,
            "Такое название категории уже существует | Контрагент с таким названием уже существует. Измените его"},
        {"same name in another business", pr, false, "Альфа-Бета", true, ""},
        {"blank name", td, false, "  ", false, "Введены не все данные | Не введено наименование"},
    };
    int alpha = -1;
    for (const Case& c : cases) {
        boxes.clear();
        bool stayedOpen = false;
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
            auto* card = static_cast<TfCntrAgentProp*>(d.card());
            card->edName->setText(QString::fromUtf8(c.name));
            if (!c.existing) {
                EXPECT_TRUE(d.windowTitle().startsWith("Новый контрагент - бизнес \""))
                    << d.windowTitle().toStdString();
                answerModal<TCAContact>([](TCAContact& dlg) {
                    dlg.fCAContact->edFIO->setText(QStringLiteral("Петров Петр"));
                    dlg.fCAContact->edEmail->setText(QStringLiteral("petrov@example.org"));
                    dlg.accept();
                });
                card->pgContact->aNew->trigger();
                answerModal<TComment>([](TComment& dlg) {
                    dlg.rbBad->setChecked(true);
                    dlg.mmComment->setPlainText(QStringLiteral("Долго платит"));
                    dlg.accept();
                });
                card->pgComment->aNew->trigger();
            }
            d.okButton()->click();
            stayedOpen = d.result() != QDialog::Accepted;
            return stayedOpen ? int(QDialog::Rejected) : d.result();
        };
        int caId = c.existing ? alpha : -1;
        int business = c.business;
        const bool saved = EditContrAgent(caId, business, false, c.business == td ? QVariant(buyers) : QVariant());
        EXPECT_EQ(saved, c.saved) << c.title << ": " << boxes.join(" / ").toStdString();
        EXPECT_EQ(stayedOpen, !c.saved) << c.title;
        if (*c.box) {
            EXPECT_TRUE(boxes.join(" / ").contains(QString::fromUtf8(c.box)))
                << c.title << ": " << boxes.join(" / ").toStdString();
        }
        if (!c.saved)
            continue;
        EXPECT_EQ(business, c.business) << c.title;
        const std::string where = " WHERE id_contragent = " + std::to_string(caId);
        EXPECT_EQ(scalar(("SELECT name || ' ' || id_business FROM contragent" + where).c_str()),
            std::string(c.name) + " " + std::to_string(c.business))
            << c.title;
        if (!c.existing) {
            EXPECT_EQ(scalar(("SELECT commenttype || ' ' || comment || ' ' || (id_user = " + std::to_string(dm.userId())
                          + ") FROM ca_comment" + where)
                                 .c_str()),
                "-1 Долго платит true");
            EXPECT_EQ(scalar(("SELECT fio || ' ' || email FROM ca_contact" + where).c_str()),
                "Петров Петр petrov@example.org");
        }
        if (alpha == -1)
            alpha = caId;
    }
    EXPECT_EQ(scalar(("SELECT id_cagroup FROM contragent WHERE id_contragent = " + std::to_string(alpha)).c_str()),
        std::to_string(buyers));
    ExecHook<TCardDialog>::hook = {};
}

// The representative card: a private individual checked under his surname,
// codes of digits only kept with their leading zeros, a counterparty needed.
TEST_F(CounterpartyWindows, RepresentativeCardSaves)
{
    if (!db)
        return;
    TDM dm;
    if (!start(dm))
        return;
    const int romashka = id(
        ("SELECT id_contragent FROM contragent WHERE name = 'ООО \"Ромашка\"' AND id_business = " + std::to_string(td))
            .c_str());
    ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
        auto* card = static_cast<TfReprProp*>(d.card());
        EXPECT_EQ(d.windowTitle(), "Новый представитель");
        EXPECT_EQ(card->edCAName->text(), "ООО \"Ромашка\"");
        card->cbType->setCurrentIndex(1);
        EXPECT_FALSE(card->edName->isEnabled());
        EXPECT_TRUE(card->edLastName->isEnabled());
        card->edLastName->setText(QStringLiteral("Сидоров"));
        card->edINN->setText(QStringLiteral("0012345678"));
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(card->edINN, &letter);
        EXPECT_EQ(card->edINN->text(), "0012345678");
        card->edBIK->setText(QStringLiteral("004525225"));
        d.okButton()->click();
        return d.result();
    };
    QVariant reprId = -1;
    QVariant ca = romashka;
    ASSERT_TRUE(EditRepr(reprId, ca, QVariant())) << boxes.join(" / ").toStdString();
    const std::string where = " WHERE id_repr = " + std::to_string(reprId.toInt());
    EXPECT_EQ(scalar(("SELECT lastname || ' ' || inn || ' ' || bik || ' ' || "
                      "id_contragent FROM repr"
                  + where)
                         .c_str()),
        "Сидоров 0012345678 004525225 " + std::to_string(romashka));

    // The same surname again for the same counterparty is refused; a card
    // without a counterparty asks for one.
    boxes.clear();
    ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
        auto* card = static_cast<TfReprProp*>(d.card());
        card->cbType->setCurrentIndex(1);
        card->edLastName->setText(QStringLiteral("сидоров"));
        d.okButton()->click();
        return int(QDialog::Rejected);
    };
    QVariant again = -1;
    EXPECT_FALSE(EditRepr(again, ca, QVariant()));
    EXPECT_EQ(boxes,
        QStringList{"Такое название категории уже существует | Представитель с таким названием у "
                    "контрагента \"ООО \"Ромашка\"\" уже существует. Измените его"});
    boxes.clear();
    QVariant none;
    again = -1;
    EXPECT_FALSE(EditRepr(again, none, td));
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Не введено название контрагента."});
    ExecHook<TCardDialog>::hook = {};
}

// Counterparty rows dragged onto the group tree move to the group of their
// own business; "Без группы" takes them out of any, other special nodes refuse them.
TEST_F(CounterpartyWindows, DraggedCounterpartiesMoveToGroups)
{
    if (!db)
        return;
    TDM dm;
    if (!start(dm))
        return;
    const int romashka = id(
        ("SELECT id_contragent FROM contragent WHERE name = 'ООО \"Ромашка\"' AND id_business = " + std::to_string(td))
            .c_str());
    const int suppliers = id("SELECT id_cagroup FROM ca_group WHERE name = 'Поставщики'");
    const int customers = id("SELECT id_cagroup FROM ca_group WHERE name = 'Заказчики'");
    TfCntrAgentList list;
    list.LoadContrAgents(romashka, td, QVariant(), QVariant(), QVariant(), false, true);
    ASSERT_EQ(list.currentId().toInt(), romashka);
    TfCAGroupList tree;
    tree.setListGrid(list.grid());
    tree.LoadGroups(QVariant(), -13, QVariant(), false, true, true, true, true, -1, true);
    const QObject* row = list.grid()->view();
    const std::string group = "SELECT coalesce(id_cagroup::text, '<null>') FROM contragent WHERE id_contragent = "
        + std::to_string(romashka);
    struct Case {
        int node;
        QVariant business;
        bool accepted;
        std::string groupAfter;
    };
    const Case cases[] = {
        {suppliers, td, true, std::to_string(suppliers)},
        {customers, pr, false, std::to_string(suppliers)}, // another business
        {-2, td, false, std::to_string(suppliers)}, {-13, td, false, std::to_string(suppliers)},
        {-1, td, true, "<null>"}, {suppliers, td, true, std::to_string(suppliers)},
        {-3, td, false, std::to_string(suppliers)}, // a special node is no group
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dropOnNode(tree, row, c.node, c.business), c.accepted) << c.node;
        EXPECT_EQ(scalar(group.c_str()), c.groupAfter) << c.node;
    }
    // Rows of another grid are not taken.
    TfReprList reprs;
    EXPECT_FALSE(dropOnNode(tree, reprs.grid()->view(), suppliers, td));
}

// The whole path from the main window on the demo database: the navigator
// on the catalogue's counterparty page, a group, a counterparty with a contact and a comment, a
// representative, the counterparty moved into the group and deleted.
TEST_F(CounterpartyWindows, EndToEndFromTheMainWindow)
{
    if (!db)
        return;
    TDM dm;
    if (!start(dm))
        return;
    SetupRefData(Catalogue());
    TMainForm form(dm);
    form.show();
    ASSERT_TRUE(form.action("aCat")->isEnabled());
    form.action("aCat")->trigger();
    TListWindow* window = TListWindow::bringForward("TEForm");
    ASSERT_NE(window, nullptr) << boxes.join(" / ").toStdString();
    auto* catalogue = static_cast<TfEForm*>(window->content());
    ASSERT_TRUE(catalogue->selectKindNode(ObjContrAgent, pr));
    auto* nav = qobject_cast<TfCaNavigator*>(catalogue->pages->currentWidget());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->GetBusinessID().toInt(), pr);

    // A group under the business "Производство".
    QTreeWidget* view = nav->fCAGroupList1->tree();
    ASSERT_NE(findNode(*nav->fCAGroupList1, -1, pr), nullptr);
    view->setCurrentItem(findNode(*nav->fCAGroupList1, -1, pr));
    ASSERT_EQ(nav->GetBusinessID().toInt(), pr);
    answerModal<TFrmuInputQuery_Grp>([](TFrmuInputQuery_Grp& d) {
        d.edName->setText(QStringLiteral("Новые клиенты"));
        d.accept();
    });
    nav->fCAGroupList1->aNew->trigger();
    ASSERT_EQ(nav->fCAGroupList1->GetGroupName(), "Новые клиенты") << boxes.join(" / ").toStdString();
    const int newGroup = nav->fCAGroupList1->GetGroupID().toInt();

    // A counterparty with a contact and a comment, in no group.
    view->setCurrentItem(findNode(*nav->fCAGroupList1, -1, pr));
    ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
        auto* card = static_cast<TfCntrAgentProp*>(d.card());
        card->edName->setText(QStringLiteral("ООО \"Вектор\""));
        answerModal<TCAContact>([](TCAContact& dlg) {
            dlg.fCAContact->edFIO->setText(QStringLiteral("Волков Иван"));
            dlg.fCAContact->edPhone->setText(QStringLiteral("+7 900 111-22-33"));
            dlg.accept();
        });
        card->pgContact->aNew->trigger();
        answerModal<TComment>([](TComment& dlg) {
            dlg.rbGood->setChecked(true);
            dlg.mmComment->setPlainText(QStringLiteral("Надежный клиент"));
            dlg.accept();
        });
        card->pgComment->aNew->trigger();
        d.okButton()->click();
        return d.result();
    };
    nav->fCntrAgentList1->aNew->trigger();
    ASSERT_EQ(nav->GetCAName(), "ООО \"Вектор\"") << boxes.join(" / ").toStdString();
    const int vector = nav->GetCAID().toInt();
    const std::string ofVector = " WHERE id_contragent = " + std::to_string(vector);
    EXPECT_EQ(count("SELECT count(*) FROM ca_contact" + ofVector), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ca_comment" + ofVector + " AND commenttype = 1"), 1);

    // A representative of it.
    ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
        auto* card = static_cast<TfReprProp*>(d.card());
        card->edName->setText(QStringLiteral("ООО \"Вектор\" (склад)"));
        d.okButton()->click();
        return d.result();
    };
    nav->fReprList1->aNew->trigger();
    EXPECT_EQ(nav->fReprList1->cdsPepr()->recordCount(), 1) << boxes.join(" / ").toStdString();
    EXPECT_EQ(nav->GetReprName(), "ООО \"Вектор\" (склад)");

    // The representatives page of a catalogue frame that shows them lists it too.
    {
        TfEForm reprCatalogue;
        reprCatalogue.InitInBsn(TSelectedObj(), pr, ObjKinds{ObjKind::Repr});
        ASSERT_TRUE(reprCatalogue.selectKindNode(ObjRepr, pr));
        auto* reprs = qobject_cast<TfReprList*>(reprCatalogue.pages->currentWidget());
        ASSERT_NE(reprs, nullptr);
        EXPECT_TRUE(reprs->LocateRepr(nav->GetReprID()));
        // Picked there, the representative carries its counterparty, as it
        // does from the counterparty page: every caller of the picker gets it.
        TSelectedObj picked;
        reprCatalogue.takeCurrent(picked);
        EXPECT_EQ(picked.ObjType, ObjRepr);
        EXPECT_EQ(picked.ObjID, nav->GetReprID());
        EXPECT_EQ(picked.CAName.toString(), "ООО \"Вектор\"");
        EXPECT_EQ(picked.id_ContrAgent.toInt(), vector);
    }

    // Moved into the new group with "Поместить в группу".
    answerModal<TCAGroupSelect>([newGroup](TCAGroupSelect& d) {
        d.fCAGroupList1->SelectGroup(-2);
        EXPECT_FALSE(d.okButton()->isEnabled()) << "the full list is not a group";
        d.fCAGroupList1->SelectGroup(newGroup);
        EXPECT_TRUE(d.okButton()->isEnabled());
        d.okButton()->click();
    });
    nav->fCntrAgentList1->aSetGrp->trigger();
    EXPECT_EQ(count("SELECT id_cagroup FROM contragent" + ofVector), newGroup) << boxes.join(" / ").toStdString();
    // The group's count follows its members.
    const auto groupText = [&] {
        QTreeWidgetItem* node = findNode(*nav->fCAGroupList1, newGroup);
        return node ? node->text(0) : QString();
    };
    EXPECT_EQ(groupText(), "Новые клиенты (1)");

    // Deleted with its representative, after the question.
    nav->fCAGroupList1->SelectGroup(newGroup);
    ASSERT_EQ(nav->fCAGroupList1->GetGroupID().toInt(), newGroup);
    ASSERT_EQ(nav->GetCAID().toInt(), vector);
    boxes.clear();
    nav->fCntrAgentList1->aDelete->trigger();
    EXPECT_EQ(boxes, QStringList{"Подтвердите удаление | Удалить контрагента?"});
    EXPECT_EQ(count("SELECT count(*) FROM contragent" + ofVector), 0);
    EXPECT_EQ(count("SELECT count(*) FROM repr" + ofVector), 0);
    EXPECT_EQ(groupText(), "Новые клиенты");
    EXPECT_EQ(nav->fCAGroupList1->GetGroupID().toInt(), newGroup);
    ExecHook<TCardDialog>::hook = {};
    form.mdiArea()->closeAllSubWindows();
}

// Without right 10 the client refuses the card, and the server the write.
TEST_F(CounterpartyWindows, WritesNeedRightTen)
{
    if (!db)
        return;
    {
        TDM admin;
        if (!start(admin))
            return;
    }
    TDM dm;
    loginAsManager(dm);
    if (HasFatalFailure())
        return;
    boxes.clear();
    int caId = -1;
    int business = td;
    EXPECT_FALSE(ActionGuard::run([&] { EditContrAgent(caId, business, false, QVariant()); }));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Нет прав!!! | ")) << boxes[0].toStdString();
    try {
        dm.call("ContrAgentAdd", {"Чужой", td, QVariant(), false, QVariant(), QVariant(), QVariant(), false});
        ADD_FAILURE() << "the server wrote a counterparty for a user without the right";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("нет прав")) << e.what();
    }
    EXPECT_EQ(count("SELECT count(*) FROM contragent WHERE name = 'Чужой'"), 0);
}

} // namespace
