// The goods windows on the real servers over the demo data: the category
// tree with its card and picker, the goods card, the bulk creation, the
// finder and the goods list from the main window.

#include "ClientServerTest.h"

#include "DataGrid.h"
#include "ExecModal.h"
#include "RefData.h"
#include "RegistrySettings.h"
#include "frTreeChItem.h"
#include "frWare.h"
#include "frWareCtgProp.h"
#include "frWareCtgTree.h"
#include "frWareFinder.h"
#include "frWareProp.h"
#include "uMain.h"
#include "uMeasureSelector.h"
#include "uWareCtgProp.h"
#include "uWareCtgSelector.h"
#include "uWareFinder.h"
#include "uWareList.h"
#include "uWareMemo.h"
#include "uWareProp.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace qrt;
using namespace qrt::client;
using namespace qrt::client::test;

namespace {

TEST(GoodsCode, GeneratedCodesAndTheIdsTheyStandFor)
{
    EXPECT_EQ(GoodsCode("12", 345), "12-1-00345");
    EXPECT_EQ(GoodsCode("", 7), "-1-00007");
    EXPECT_EQ(GoodsCode("3", 123456), "3-1-123456");
    const std::pair<const char*, int> cases[]
        = {{"12-1-00345", 345}, {"3-1-123456", 123456}, // the digits after the last "-", past five too
            {"4600000012345", 12345}, // a long code without "-": its last five characters
            {"12345678", -1}, // 8 characters or fewer: no id
            {"12-1-0034x", -1}, {"ABCDEFGHIJ", -1}};
    for (const auto& [code, id] : cases)
        EXPECT_EQ(GoodsIdFromCode(code), id) << code;
}

class GoodsWindows : public ClientServerTest {
protected:
    void TearDown() override
    {
        ExecHook<TWareCtgSelector>::hook = {};
        ExecHook<TMeasureSelector>::hook = {};
        ExecHook<TWareMemo>::hook = {};
        ActionGuard::setErrorHandler({});
        ClientServerTest::TearDown();
    }

    // Both servers, the client's settings and boxes and errors recorded; false when skipped.
    bool start()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue()); // the windows reach each other through the catalogue
        recordErrors();
        td = number("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        return true;
    }

    void recordErrors()
    {
        ActionGuard::setErrorHandler([this](const std::exception& e) { errors << ActionGuard::errorText(e); });
    }

    int number(const std::string& sql) { return std::stoi(scalar(sql.c_str())); }
    int ctgId(const char* name)
    {
        return number(std::string("SELECT id_ctg_goods FROM ctg_goods WHERE name = '") + name + "'");
    }
    int goodsId(const char* name)
    {
        return number(std::string("SELECT id_goods FROM goods WHERE name = '") + name + "'");
    }

    // The card hook: fills the card, presses OK and answers with the dialog's result.
    template <class Card> void onCard(std::function<void(Card&)> fill)
    {
        ExecHook<TCardDialog>::hook = [fill](TCardDialog& d) {
            fill(*static_cast<Card*>(d.card()));
            d.okButton()->click();
            return d.result();
        };
    }

    QStringList texts(QTreeWidget* tree, QTreeWidgetItem* under = nullptr)
    {
        QStringList out;
        const int n = under ? under->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (under ? under->child(i) : tree->topLevelItem(i))->text(0);
        return out;
    }

    QStringList errors;
    int td = 0;
};

// Categories of one business in Russian order with the special nodes last;
// the card refuses a blank, a "/" and a duplicate in another letter case; a
// move through the parent picker, which greys the category itself and every
// category with goods; a category with goods is not deleted, an empty one is,
// and its parent loses its expand button.
TEST_F(GoodsWindows, CategoryTreeCardAndPicker)
{
    if (!start())
        return;
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;

    for (const char* name : {"вишня", "Абрикосы", "Яблоки", "бананы"}) {
        onCard<TfWareCtgProp>([name](TfWareCtgProp& card) { card.DBEdit1->setText(QString::fromUtf8(name)); });
        QVariant id = -1;
        ASSERT_TRUE(EditWareCtg(id, td, QVariant())) << name << boxes.join(" / ").toStdString();
        EXPECT_EQ(id.toInt(), ctgId(name));
    }
    TfWareCtgTree tree;
    tree.LoadTree(QVariant(), td, false, false, QVariant());
    QStringList top = texts(tree.TreeView1);
    ASSERT_GE(top.size(), 2);
    EXPECT_EQ(top.mid(top.size() - 2), (QStringList{"Не проверенные", "Все товары"}));
    QStringList mine;
    for (const QString& t : top)
        if (QStringList{"вишня", "Абрикосы", "Яблоки", "бананы"}.contains(t))
            mine << t;
    EXPECT_EQ(mine, (QStringList{"Абрикосы", "бананы", "вишня", "Яблоки"}));

    // Refused names keep the card open and the tree unchanged.
    struct Refusal {
        const char* name;
        const char* box;
    };
    const Refusal refusals[] = {{"   ", "Введены не все данные | Не выбрано наименование"},
        {"Сливы/груши",
            "Ошибка в названии | В названиях категорий недопустимо использовать символ \"/\" - знак "
            "деления. Замените его на другой символ."},
        {"ВИШНЯ", "Такое название категории уже существует | Такое название категории уже существует. Измените его"}};
    for (const Refusal& r : refusals) {
        boxes.clear();
        int selectedAt = -2;
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
            auto& card = *static_cast<TfWareCtgProp*>(d.card());
            card.DBEdit1->setText(QString::fromUtf8(r.name));
            d.okButton()->click();
            selectedAt = card.DBEdit1->selectionStart();
            return d.result();
        };
        QVariant id = -1;
        EXPECT_FALSE(EditWareCtg(id, td, QVariant())) << r.name;
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(r.box)});
        if (QString::fromUtf8(r.name).contains('/')) {
            EXPECT_EQ(selectedAt, 5);
        }
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM ctg_goods WHERE lower(name) = 'вишня'"), "1");

    // Moving "вишня" below "Абрикосы" through the picker.
    ASSERT_TRUE(tree.SelectCategory(ctgId("вишня")));
    QStringList greyed;
    ExecHook<TWareCtgSelector>::hook = [&](TWareCtgSelector& picker) {
        QTreeWidget* t = picker.fWareCtgTree1->TreeView1;
        picker.fWareCtgTree1->SelectCategory(ctgId("Бакалея")); // reads the sub-categories too
        for (QTreeWidgetItem* node : t->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
            if (!picker.canChoose(TfWareCtgTree::nodeObject(node)))
                greyed << node->text(0);
        picker.fWareCtgTree1->SelectCategory(ctgId("Абрикосы"));
        EXPECT_TRUE(picker.okButton()->isEnabled());
        return int(QDialog::Accepted);
    };
    onCard<TfWareCtgProp>([](TfWareCtgProp& card) { card.ChooseParent(); });
    tree.aProp->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" / ").toStdString();
    for (const char* grey : {"вишня", "Бакалея", "Напитки", "Хозтовары", "Не проверенные", "Все товары"})
        EXPECT_TRUE(greyed.contains(QString::fromUtf8(grey))) << grey;
    for (const char* free : {"Абрикосы", "Продукты", "Яблоки"})
        EXPECT_FALSE(greyed.contains(QString::fromUtf8(free))) << free;
    EXPECT_EQ(scalar("SELECT p.name FROM ctg_goods c JOIN ctg_goods p ON p.id_ctg_goods = c.id_basectg_goods "
                     "WHERE c.name = 'вишня'"),
        "Абрикосы");
    ASSERT_TRUE(tree.SelectCategory(ctgId("вишня")));
    EXPECT_EQ(tree.TreeView1->currentItem()->parent()->text(0), "Абрикосы");

    // Which actions a node allows.
    struct Rule {
        QVariant id;
        bool newChild, prop, del;
    };
    scalar("UPDATE ctg_goods SET disabled = true WHERE name = 'Яблоки' RETURNING 1");
    tree.aRefreshe->trigger();
    const Rule rules[] = {{ctgId("Бакалея"), false, true, true}, {ctgId("Абрикосы"), true, true, true},
        {ctgId("Яблоки"), true, true, false}, {-13, false, false, false}};
    for (const Rule& r : rules) {
        ASSERT_TRUE(tree.SelectCategory(r.id)) << r.id.toInt();
        EXPECT_EQ(tree.aNewChild->isEnabled(), r.newChild) << r.id.toInt();
        EXPECT_EQ(tree.aProp->isEnabled(), r.prop) << r.id.toInt();
        EXPECT_EQ(tree.aDel->isEnabled(), r.del) << r.id.toInt();
    }

    // A category with goods stays; the empty child goes and its parent loses the expand button.
    ASSERT_TRUE(tree.SelectCategory(ctgId("Бакалея")));
    errors.clear();
    tree.aDel->trigger();
    EXPECT_EQ(errors, QStringList{"В этой группе есть товар, удаление невозможно. Сначала удалите товары."});
    ASSERT_TRUE(tree.SelectCategory(ctgId("вишня")));
    boxes.clear();
    tree.aDel->trigger();
    EXPECT_EQ(boxes, QStringList{"Подтвердите удаление | Удалить категорию?"});
    EXPECT_EQ(scalar("SELECT count(*) FROM ctg_goods WHERE name = 'вишня'"), "0");
    QTreeWidgetItem* apricots = tree.TreeView1->currentItem();
    ASSERT_NE(apricots, nullptr);
    EXPECT_EQ(apricots->text(0), "Абрикосы");
    EXPECT_EQ(TfWareCtgTree::nodeCategory(apricots)->CldCnt, 0);
    EXPECT_EQ(apricots->childCount(), 0);
    EXPECT_NE(apricots->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // The picker started on a category shows it selected with OK off; "Отцепить" gives Null.
    ExecHook<TWareCtgSelector>::hook = [&](TWareCtgSelector& picker) {
        EXPECT_EQ(picker.fWareCtgTree1->TreeView1->currentItem()->text(0), "Абрикосы");
        EXPECT_FALSE(picker.okButton()->isEnabled());
        return int(TWareCtgSelector::Cleared);
    };
    QVariant picked = ctgId("Абрикосы");
    QString pickedName = "x";
    EXPECT_TRUE(SelectWareCtg(td, picked, pickedName, false, false, -1, false));
    EXPECT_TRUE(picked.isNull());
    EXPECT_TRUE(pickedName.isEmpty());
}

// The goods card against the server: new with a measure, a change confirmed
// line by line, a duplicate name in another letter case, another item's bar
// code, a missing measure, an unchanged save that sends nothing, the
// generated code, and a user without right 10.
TEST_F(GoodsWindows, GoodsCardSaves)
{
    if (!start())
        return;
    const int grocery = ctgId("Бакалея");
    const int sugar = goodsId("Сахар-песок");
    {
        TDM dm;
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        if (HasFatalFailure())
            return;
        ExecHook<TMeasureSelector>::hook = [](TMeasureSelector& m) {
            m.dataSet()->locate(QStringLiteral("ShortName"), QStringLiteral("кг"));
            return int(QDialog::Accepted);
        };
        struct Case {
            const char* what;
            QVariant id; // -1 new, else the name of an item to open
            const char* name;
            const char* code;
            bool measure;
            const char* box; // nullptr: saved without a box
            bool saved;
        };
        const Case cases[] = {
            {"new", -1, "Соль поваренная", "SALT-1", true, nullptr, true},
            {"change", "Соль поваренная", "Соль каменная", "SALT-1", false,
                "Подтвердите изменения | Были изменены следующие данные:\nизменено Название: \"Соль поваренная\" -> "
                "\"Соль каменная\"",
                true},
            {"unchanged", "Соль каменная", "Соль каменная", "SALT-1", false, nullptr, true},
            {"duplicate", -1, "сахар-ПЕСОК", "", true,
                "Такое название уже существует | Такое название уже существует. Измените его", false},
            {"taken code", -1, "Мука", "4600000000011", true,
                "Код должен быть уникальным | Код 4600000000011 уже используется! Введите уникальный код.", false},
            {"no measure", -1, "Мука", "", false, "Введены не все данные | Не выбрана единица измерения", false},
        };
        for (const Case& c : cases) {
            boxes.clear();
            onCard<TfWareProp>([&](TfWareProp& card) {
                card.edName->setText(QString::fromUtf8(c.name));
                card.edBarCode->setText(QString::fromUtf8(c.code));
                if (c.measure)
                    card.ChooseMeasure();
            });
            QVariant id
                = c.id.typeId() == QMetaType::QString ? QVariant(goodsId(c.id.toString().toUtf8().constData())) : c.id;
            const std::string before = scalar("SELECT max(last_updated) FROM goods");
            EXPECT_EQ(EditWare(grocery, id, td), c.saved) << c.what;
            EXPECT_EQ(boxes.join(" / "), c.box ? QString::fromUtf8(c.box) : QString()) << c.what;
            if (QLatin1String(c.what) == QLatin1String("unchanged")) {
                EXPECT_EQ(scalar("SELECT max(last_updated) FROM goods"), before);
            }
        }
        EXPECT_EQ(scalar("SELECT m.shortname FROM goods g JOIN measure m ON m.id_measure = g.id_measure "
                         "WHERE g.name = 'Соль каменная' AND g.barcode = 'SALT-1'"),
            "кг");

        // "Код" on an existing item.
        TWareProp card(nullptr);
        const int salt = goodsId("Соль каменная");
        card.Load(grocery, salt, td);
        EXPECT_TRUE(card.btnBarCode->isEnabled());
        EXPECT_EQ(card.windowTitle(), "Товар: Соль каменная");
        card.fWareProp()->GenerateBarCode();
        EXPECT_EQ(card.fWareProp()->edBarCode->text(), GoodsCode(dm.GetBsnNum(td), salt));
        TWareProp fresh(nullptr);
        fresh.Load(-13, -1, td);
        EXPECT_FALSE(fresh.btnBarCode->isEnabled());
        EXPECT_EQ(fresh.windowTitle(), "Новый товар");
        EXPECT_TRUE(fresh.fWareProp()->edCatName->text().isEmpty());
        EXPECT_TRUE(fresh.fWareProp()->category().isNull());
        EXPECT_NE(sugar, salt);

        // With the price option the card writes through WareUnEdit, price included.
        Switches().FUsePrice = true;
        onCard<TfWareProp>([](TfWareProp& card) {
            card.edName->setText("Мука ржаная");
            card.edUsePrice->setText("57,5");
            card.ChooseMeasure();
        });
        QVariant rye = -1;
        const bool saved = EditWare(grocery, rye, td);
        Switches().FUsePrice = false;
        EXPECT_TRUE(saved) << boxes.join(" / ").toStdString();
        EXPECT_EQ(rye.toInt(), goodsId("Мука ржаная"));
        EXPECT_EQ(scalar("SELECT price FROM goods WHERE name = 'Мука ржаная'"), "57.5");
    }

    // A manager without right 10: the card does not open, the server writes nothing.
    TDM dm;
    loginAsManager(dm);
    if (HasFatalFailure())
        return;
    boxes.clear();
    bool opened = false;
    ExecHook<TCardDialog>::hook = [&](TCardDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    };
    QVariant id = -1;
    EXPECT_FALSE(ActionGuard::run([&] { EditWare(grocery, id, td); }));
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Нет прав!!! | ")) << boxes[0].toStdString();
    EXPECT_EQ(dm.call("WareAdd",
                    {0, grocery, "Мука", QVariant(), QVariant(), false, QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant(), QVariant()})
                  .result.toInt(),
        -1);
    EXPECT_EQ(scalar("SELECT count(*) FROM goods WHERE name = 'Мука'"), "0");
}

// Bulk creation: the confirmation counts blank lines, names taken in the
// category are skipped once, the first id is the first item created; one
// refused line rolls back every line of the run.
TEST_F(GoodsWindows, BulkCreationIsAllOrNothing)
{
    if (!start())
        return;
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    const int grocery = ctgId("Бакалея");
    ExecHook<TMeasureSelector>::hook = [](TMeasureSelector& m) {
        m.dataSet()->locate(QStringLiteral("ShortName"), QStringLiteral("кг"));
        return int(QDialog::Accepted);
    };

    TWareMemo memo(td, grocery);
    EXPECT_FALSE(memo.CreateWares());
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Не выбрана единица измерения"});
    memo.ChooseMeasure();
    boxes.clear();
    EXPECT_FALSE(memo.CreateWares());
    EXPECT_EQ(boxes, QStringList{"Введены не все данные | Не введены названия товаров"});

    memo.Memo1->setPlainText(QString::fromUtf8("\nсахар-ПЕСОК\nМука\n\nМука\n  Крупа манная \n"));
    boxes.clear();
    ASSERT_TRUE(memo.CreateWares()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(boxes, QStringList{"Подтвердите оптовое создание товаров | Добавить 6 товаров в категорию Бакалея?"});
    EXPECT_EQ(memo.firstId(), goodsId("Мука"));
    EXPECT_EQ(scalar("SELECT count(*) FROM goods WHERE lower(name) IN ('мука', 'крупа манная', 'сахар-песок')"), "3");

    // One name too long for its column: nothing of the run stays.
    TWareMemo bad(td, grocery);
    bad.ChooseMeasure();
    bad.Memo1->setPlainText(QStringLiteral("Пшено\n") + QString(300, QChar(u'Ж')) + QStringLiteral("\nПерловка"));
    boxes.clear();
    EXPECT_FALSE(bad.CreateWares());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "Ошибка сохранения | Ошибка при сохранении свойств");
    EXPECT_EQ(scalar("SELECT count(*) FROM goods WHERE name IN ('Пшено', 'Перловка')"), "0");

    // Only blank lines: accepted, nothing created.
    TWareMemo blank(td, grocery);
    blank.ChooseMeasure();
    blank.Memo1->setPlainText(QStringLiteral("\n  \n"));
    EXPECT_TRUE(blank.CreateWares());
    EXPECT_EQ(blank.firstId(), -1);

    // Through BulkCreateWares.
    ExecHook<TWareMemo>::hook = [](TWareMemo& d) {
        d.ChooseMeasure();
        d.Memo1->setPlainText(QStringLiteral("Пшено"));
        d.btnOk->click();
        return d.result();
    };
    int first = -1;
    EXPECT_TRUE(BulkCreateWares(td, grocery, first));
    EXPECT_EQ(first, goodsId("Пшено"));
}

// The finder's matching rules as a table: a fragment anywhere in the name,
// short name or code, without letter case, wildcards taken literally, blanks
// sent as typed; a blank text is refused and keeps the last results.
TEST_F(GoodsWindows, FinderMatchingRules)
{
    if (!start())
        return;
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    QList<std::pair<int, int>> picks;
    TfWareFinder finder;
    finder.InitFinder(QVariant(), td, false, [&](int goods, int ctg) { picks.append({goods, ctg}); });
    EXPECT_EQ(finder.pcFind->tabText(0), "Поиск товара");

    struct Case {
        const char* text;
        QStringList names;
    };
    const Case cases[] = {
        {"сах", {"Сахар-песок"}}, {"САХАР", {"Сахар-песок"}}, {"Сок ябл.", {"Сок яблочный 1 л"}}, // the short name
        {"00000042", {"Вода минеральная 0,5 л"}}, // the bar code
        {" л", {"Ведро пластиковое 10 л", "Вода минеральная 0,5 л", "Сок яблочный 1 л"}}, {"%", {}}, {"_", {}},
        {"Стеллаж", {}}, // another business
    };
    for (const Case& c : cases) {
        finder.SearchGoods(QString::fromUtf8(c.text));
        QStringList found;
        for (finder.cdsFindGoods.first(); !finder.cdsFindGoods.eof(); finder.cdsFindGoods.next())
            found << finder.cdsFindGoods.asString(u"Name");
        EXPECT_EQ(found, c.names) << c.text;
        EXPECT_EQ(finder.lbStatus->text(), "Всего найдено " + QString::number(c.names.size()));
    }
    finder.SearchGoods("сах");
    EXPECT_FALSE(ActionGuard::run([&] { finder.SearchGoods("   "); }));
    EXPECT_EQ(errors, QStringList{"Не задано название"});
    EXPECT_EQ(finder.cdsFindGoods.recordCount(), 1);

    finder.Pick();
    finder.pcFind->setCurrentWidget(finder.tsCat);
    finder.SearchCategories("нап");
    finder.Pick();
    EXPECT_EQ(picks, (QList<std::pair<int, int>>{{goodsId("Сахар-песок"), -13}, {-13, ctgId("Напитки")}}));

    // The eleventh text pushes the oldest out.
    for (int i = 0; i < 11; ++i)
        finder.SearchGoods(QStringLiteral("поиск %1").arg(i));
    EXPECT_EQ(finder.edFilter->count(), 10);
    EXPECT_EQ(finder.edFilter->itemText(0), "поиск 10");
    EXPECT_EQ(finder.edFilter->findText("поиск 0"), -1);

    // One finder window: a second call switches it to the new handler and keeps its results.
    int firstHandler = 0;
    int secondHandler = 0;
    ShowWareFinder(
        QVariant(), td, nullptr, [&](int, int) { ++firstHandler; }, true);
    TWareFinder* window = TWareFinder::instance();
    ASSERT_NE(window, nullptr);
    window->fWareFinder->SearchGoods("рис");
    ShowWareFinder(
        QVariant(), td, nullptr, [&](int, int) { ++secondHandler; }, true);
    EXPECT_EQ(TWareFinder::instance(), window);
    EXPECT_EQ(window->fWareFinder->cdsFindGoods.recordCount(), 1);
    window->fWareFinder->Pick();
    EXPECT_EQ(firstHandler, 0);
    EXPECT_EQ(secondHandler, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TWareFinder::instance(), nullptr); // closed after the pick
}

// The goods list window "Товары": categories with
// sub-categories show them, goods with their stock, the name filter, the
// search by bar code and by generated code, and the deletes.
TEST_F(GoodsWindows, GoodsListFromTheMainWindow)
{
    if (!start())
        return;
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    TMainForm form(dm);
    form.show();
    recordErrors(); // the main window installed its own handler
    ASSERT_TRUE(form.action("aCat")->isEnabled());
    ShowWareList();
    TWareList* window = TWareList::instance();
    ASSERT_NE(window, nullptr) << errors.join(" / ").toStdString();
    TfWare& ware = *window->fWare;

    // A category with sub-categories lists them; a double click opens one.
    ASSERT_TRUE(ware.fWareCtgTree1->SelectCategory(ctgId("Продукты")));
    EXPECT_EQ(ware.pcCldObj->currentWidget(), ware.tsCtg);
    QTreeWidget* children = ware.fTreeChItem1->tvChild;
    EXPECT_EQ(texts(children), (QStringList{"Бакалея", "Напитки"}));
    children->setCurrentItem(children->topLevelItem(1));
    ware.fTreeChItem1->tvChildDblClick();
    EXPECT_EQ(ware.fWareCtgTree1->GetCtgID().toInt(), ctgId("Напитки"));
    EXPECT_EQ(ware.pcCldObj->currentWidget(), ware.tsWare);
    EXPECT_EQ(ware.dataSet()->recordCount(), 2);
    EXPECT_TRUE(ware.aNewWare->isEnabled());
    EXPECT_EQ(form.statusText(1), "Всего товаров: 2");

    // The special nodes list goods but create none.
    for (const QVariant& special : {QVariant(-13), QVariant()}) {
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItem* n : ware.fWareCtgTree1->TreeView1->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
            if (TfWareCtgTree::nodeCategory(n) && SameId(TfWareCtgTree::nodeCategory(n)->ID, special)
                && TfWareCtgTree::nodeCategory(n)->Business.toInt() == td) {
                node = n;
                break;
            }
        ASSERT_NE(node, nullptr);
        ware.fWareCtgTree1->TreeView1->setCurrentItem(node);
        const int listed = ware.dataSet()->recordCount();
        EXPECT_GT(listed, 0);
        EXPECT_FALSE(ware.aNewWare->isEnabled());
        EXPECT_FALSE(ware.aNewWareMM->isEnabled());
        // A card saved from the node leaves the node's goods listed.
        const int item = ware.GetGoodsID().toInt();
        onCard<TfWareProp>([](TfWareProp&) {});
        ware.aPropWare->trigger();
        EXPECT_EQ(ware.dataSet()->recordCount(), listed) << errors.join(" / ").toStdString();
        EXPECT_EQ(ware.GetGoodsID().toInt(), item);
        EXPECT_EQ(form.statusText(1), QStringLiteral("Всего товаров: %1").arg(listed));
    }

    // The name filter ignores letter case.
    ASSERT_TRUE(ware.LocateGoods(goodsId("Рис круглозерный")));
    EXPECT_EQ(ware.GetGoodsName(), "Рис круглозерный");
    ware.nameFilterEdit()->setText(" САХ ");
    EXPECT_EQ(ware.dataSet()->recordCount(), 1);
    ware.nameFilterEdit()->clear();
    EXPECT_EQ(ware.dataSet()->recordCount(), 3);

    // Bar code, generated code, and nothing found.
    ASSERT_TRUE(ware.SearchByCode("4600000000059"));
    EXPECT_EQ(ware.GetGoodsName(), "Сок яблочный 1 л");
    const int rice = goodsId("Рис круглозерный");
    ASSERT_TRUE(ware.SearchByCode(GoodsCode(dm.GetBsnNum(td), rice)));
    EXPECT_EQ(ware.GetGoodsID().toInt(), rice);
    boxes.clear();
    ware.edFilter->setEditText("нет такого");
    ware.SearchCodeEnter();
    EXPECT_EQ(boxes, QStringList{" | Ничего не найдено"});
    ware.edFilter->setEditText(" ");
    errors.clear();
    EXPECT_FALSE(ActionGuard::run([&] { ware.SearchCodeClick(); }));
    EXPECT_EQ(errors, QStringList{"Не введен код"});

    // Stock per warehouse: a goods item with stock is not deleted.
    const std::string stockedSql = "SELECT g.name FROM op_stock_move m JOIN goods g ON g.id_goods = m.id_goods "
                                   "JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods WHERE c.id_business = "
        + std::to_string(td) + " GROUP BY g.name, g.id_goods HAVING abs(sum(m.qty)) > 0.01 ORDER BY g.id_goods LIMIT 1";
    const std::string stocked = scalar(stockedSql.c_str());
    ASSERT_TRUE(ware.LocateGoods(goodsId(stocked.c_str())));
    ware.LoadStock();
    EXPECT_GT(ware.cdsPriceList_G.recordCount(), 0);
    boxes.clear();
    ware.aDelWare->trigger();
    EXPECT_EQ(boxes, QStringList{"Удаление невозможно | Остаток товара не равен нулю. Товар удалить нельзя"});

    // A new item without stock goes after the confirmation.
    ASSERT_TRUE(ware.fWareCtgTree1->SelectCategory(ctgId("Бакалея")));
    onCard<TfWareProp>([](TfWareProp& card) {
        card.edName->setText("Перец черный");
        card.ChooseMeasure();
    });
    ExecHook<TMeasureSelector>::hook = [](TMeasureSelector& m) {
        m.dataSet()->locate(QStringLiteral("ShortName"), QStringLiteral("кг"));
        return int(QDialog::Accepted);
    };
    ware.aNewWare->trigger();
    ASSERT_EQ(ware.GetGoodsName(), "Перец черный") << errors.join(" / ").toStdString();
    boxes.clear();
    ware.aDelWare->trigger();
    EXPECT_EQ(boxes, QStringList{"Подтвердите удаление | Удалить?"});
    EXPECT_EQ(scalar("SELECT count(*) FROM goods WHERE name = 'Перец черный'"), "0");
    EXPECT_EQ(ware.dataSet()->recordCount(), 3);

    // Started again with sizes larger than the window: every pane keeps some room.
    const QString key = ware.stateKey();
    ASSERT_FALSE(key.isEmpty());
    form.mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(TWareList::instance(), nullptr);
    {
        RegKey reg(key);
        reg.setInteger(QStringLiteral("RxDBGrid1Height"), 100000);
        reg.setInteger(QStringLiteral("TreeView1Width"), 100000);
    }
    ShowWareList();
    ASSERT_NE(TWareList::instance(), nullptr);
    TfWare& again = *TWareList::instance()->fWare;
    ASSERT_TRUE(again.fWareCtgTree1->SelectCategory(ctgId("Напитки")));
    QCoreApplication::processEvents();
    EXPECT_EQ(again.dataSet()->recordCount(), 2);
    EXPECT_GT(again.grid()->height(), 0);
    EXPECT_GT(again.pnAmount->height(), 0);
    EXPECT_LT(again.fWareCtgTree1->width(), again.width());
    form.mdiArea()->closeAllSubWindows();
}

} // namespace
