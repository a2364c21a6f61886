// The catalogue's tree of businesses and kinds, its pages built from the
// registered lists, positioning on an object of each kind, the object picker's
// returned record, and the object list's remembered choice.

#include "CatalogueLists.h"
#include "RefServerFake.h"
#include "ServerAccess.h"
#include "frEForm.h"
#include "frObjList.h"
#include "frWare.h"
#include "uEForm.h"
#include "uUnivSelector.h"

#include "CatalogueList.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "RegistrySettings.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::FakeCatalogueList;
using qrt::test::FakeServer;
using K = ObjKind;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Walks the tree depth first, so a parent comes right before its children, and indents an item
// that has a parent by two spaces. The indent does not grow with depth, which is enough for the
// two levels used here. The const_cast is needed because the iterator takes a non-const tree.
QStringList treeTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        out << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
    return out;
}

// Puts fake lists in the catalogue's registry. Each factory keeps the list it made in lists under
// its kind number and hands it loads, where the fakes write one entry per load. The pointers in
// lists own nothing, and one is replaced when the factory for its kind runs again.
class CatalogueTest : public qrt::test::RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        // Production units get no factory here, and
        // PagesReloadOnlyForAnotherBusinessAndCheckRights relies on that to reach pgNoList.
        for (int kind : {2, 3, 5, 8, 9})
            Catalogue().addCatalogueList(ObjKind(kind), [this, kind](QWidget* parent) {
                auto* list = new FakeCatalogueList(kind, parent, loads);
                lists[kind] = list;
                return list;
            });
    }
    void TearDown() override
    {
        // The hook captures a test's locals by reference and the factories capture this fixture,
        // so both are dropped before the fixture goes. Left in place, they could be called later
        // with dangling references.
        ExecHook<TUnivSelector>::hook = {};
        Catalogue().clear();
        RefWindowTest::TearDown();
    }
    QStringList loads;
    QHash<int, FakeCatalogueList*> lists;
};

TEST_F(CatalogueTest, TreeHoldsKindNodesPerBusinessInTheFixedOrder)
{
    struct Case {
        const char* name;
        QList<TBsnObj> businesses;
        QVariant business;
        ObjKinds kinds;
        QStringList tree;
    };
    // Business nodes appear when more than one business remains. With -13 both of the second
    // case's businesses stay, giving two headings with two kinds each, six lines in all. Asking
    // for business 2 leaves one, so its kinds move up to the root. ReprInCA shows as the
    // counterparty node.
    const Case cases[] = {
        {"one business: kinds at the root", {TBsnObj(1, s("Главный"))}, -13, kCatalogueKinds,
            {s("Счета"), s("Склады"), s("Производство"), s("Контрагенты"), s("Товар")}},
        {"several businesses", {TBsnObj(1, s("Главный")), TBsnObj(2, s("Филиал"))}, -13, ObjKinds{K::Account, K::Goods},
            {s("Бизнес: Главный"), s("  Счета"), s("  Товар"), s("Бизнес: Филиал"), s("  Счета"), s("  Товар")}},
        {"one business asked for", {TBsnObj(1, s("Главный")), TBsnObj(2, s("Филиал"))}, 2,
            ObjKinds{K::ReprInCA, K::Repr}, {s("Контрагенты"), s("Представители")}},
    };
    for (const Case& c : cases) {
        server.businessList = c.businesses;
        TfEForm frame;
        frame.InitInBsn(TSelectedObj(), c.business, c.kinds);
        EXPECT_EQ(treeTexts(frame.TreeView1), c.tree) << c.name;
        // With an empty object and several nodes to choose from nothing is selected, so the frame
        // waits on its empty page instead of loading a list.
        EXPECT_EQ(frame.pages->currentWidget(), frame.pgEmpty) << c.name;
    }
}

TEST_F(CatalogueTest, SingleNodeOpensItsListAtOnceWithoutTheTree)
{
    server.businessList = {TBsnObj(1, s("Главный"))};
    TfEForm frame;
    frame.InitInBsn(TSelectedObj(), -13, ObjKinds{K::Goods});
    // A load entry is list kind, business, object and preset joined by colons, so 8:1:: is the
    // goods list of business 1 with no object and no preset.
    EXPECT_EQ(loads, QStringList({s("8:1::")}));
    EXPECT_EQ(frame.pages->currentWidget(), lists[8]->widget());
    EXPECT_FALSE(frame.aTreeToggle->isChecked());
    EXPECT_FALSE(frame.aNewBsn->isEnabled());
}

// The tree comes back with "Дерево" at the width it had, also after a frame
// that never showed it (the picker of one kind) or a kept width of zero.
TEST_F(CatalogueTest, TheTreeNeverReopensAtZeroWidth)
{
    server.businessList = {TBsnObj(1, s("Главный"))};
    const QString key = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TfEForm");
    {
        TfEForm picker;
        picker.InitInBsn(TSelectedObj(), -13, ObjKinds{K::Goods});
        EXPECT_FALSE(picker.aTreeToggle->isChecked());
    }
    // Written after the picker's scope has closed, so that zero is what the next frame finds,
    // whatever the picker left behind.
    RegKey(key).setInteger(QStringLiteral("TreeView1Width"), 0);
    // The first round starts from the stored zero, the second from whatever the first frame left
    // when it went, so both reading and saving of the width are covered.
    for (int round = 0; round < 2; ++round) {
        TfEForm frame;
        frame.resize(1000, 600);
        frame.InitInBsn(TSelectedObj(), -13, ObjKinds{K::Account, K::Goods});
        frame.show();
        // The layout is worked out while events are processed; without this the width read below
        // would not yet be the one the tree gets on screen.
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.aTreeToggle->isChecked());
        EXPECT_GE(frame.TreeView1->width(), 120) << round;
        frame.aTreeToggle->trigger();
        EXPECT_FALSE(frame.TreeView1->isVisible());
        frame.aTreeToggle->trigger();
        QCoreApplication::processEvents();
        EXPECT_GE(frame.TreeView1->width(), 120) << round;
    }
}

TEST_F(CatalogueTest, PagesReloadOnlyForAnotherBusinessAndCheckRights)
{
    // Each pair is a right and then a business: right 2 in businesses 1 and 2, right 1 in business
    // 1 alone. That opens accounts in both businesses but warehouses just in the first.
    server.rights = {{2, 1}, {1, 1}, {2, 2}};
    TfEForm frame;
    frame.InitInBsn(TSelectedObj(), -13, ObjKinds{K::Account, K::Warehouse, K::Manufact});
    const auto select = [&](int row, int child) {
        frame.TreeView1->setCurrentItem(frame.TreeView1->topLevelItem(row)->child(child));
    };
    select(0, 0);
    select(0, 1);
    select(0, 0);
    select(1, 0);
    // Four selections give three loads. Going back to the accounts of business 1 reuses the page,
    // while the same kind under business 2 loads again because its business changed.
    EXPECT_EQ(loads, QStringList({s("2:1::"), s("3:1::"), s("2:2::")}));
    select(1, 1);
    EXPECT_EQ(frame.pages->currentWidget(), frame.pgNoRights) << "no right 1, 6 or 25 for warehouses there";
    select(0, 2);
    EXPECT_EQ(frame.pages->currentWidget(), frame.pgNoList) << "no list registered for production units";
    frame.TreeView1->setCurrentItem(frame.TreeView1->topLevelItem(1));
    EXPECT_EQ(frame.pages->currentWidget(), frame.pgBusiness);
    EXPECT_EQ(frame.lbBsnKinds->count(), 3);
}

TEST_F(CatalogueTest, PositionsOnAnObjectOfEachKindThroughItsLookup)
{
    struct Case {
        int kind;
        const char* call;
        int listKind;
        const char* preset; // the counterparty page learns whether the object is a representative
    };
    // Each row gives the server call expected for object 31, the list that opens and its preset.
    // The two representative kinds make the same call but part afterwards: ObjReprInCA opens the
    // counterparty list with preset 7, ObjRepr opens list 9 without one.
    const Case cases[] = {
        {ObjAccount, "UNSel_AccBsn(31,,)", 2, ""},
        {ObjWarehouse, "UNSel_WHBsn(31,,)", 3, ""},
        {ObjContrAgent, "UNSel_CABsn(31,,)", 5, ""},
        {ObjReprInCA, "UNSel_ReprBsn(31,false,,)", 5, "7"},
        {ObjGoods, "UNSel_PL_GoodsInf(31)", 8, ""},
        {ObjRepr, "UNSel_ReprBsn(31,false,,)", 9, ""},
    };
    // The lookups report the business in two ways. Those for accounts and warehouses write it into
    // their second argument and return 1, the others return it as the result. Both ways give
    // business 2 here, so a frame that read the wrong place would not land under the second
    // business.
    server.answer = [](const QString& member, QVariantList& args) -> QVariant {
        if (member == u"UNSel_AccBsn" || member == u"UNSel_WHBsn") {
            args[1] = 2;
            return 1;
        }
        return 2;
    };
    for (const Case& c : cases) {
        loads.clear();
        TfEForm frame;
        // Drops the calls made while the frame was built, so that the check below sees just what
        // InitInBsn sent.
        server.take();
        TSelectedObj obj;
        obj.ObjID = 31;
        obj.ObjType = quint8(c.kind);
        frame.InitInBsn(obj, -13, ObjKinds{K::Account, K::Warehouse, K::ContrAgent, K::ReprInCA, K::Goods, K::Repr});
        EXPECT_EQ(server.take(), QStringList({s(c.call)})) << c.kind;
        EXPECT_EQ(loads, QStringList({QStringLiteral("%1:2:31:%2").arg(c.listKind).arg(c.preset)})) << c.kind;
        EXPECT_EQ(frame.TreeView1->currentItem()->parent()->text(0), s("Бизнес: Филиал")) << c.kind;
    }
}

TEST_F(CatalogueTest, PickerReturnsTheChosenObjectPerKind)
{
    struct Case {
        int node; // kind node to select
        QVariant repr;
        int kind;
        QVariant caName;
        QVariant caId;
        qint32 category;
    };
    // The fourth case starts from the same node as the third, but the list also has representative
    // 55. The result then changes kind: ObjID becomes 55 instead of the current 12, and the
    // counterparty's name and id 77 are filled in. The category is expected for goods alone.
    const Case cases[] = {
        {ObjAccount, {}, ObjAccount, {}, {}, 0},
        {ObjGoods, {}, ObjGoods, {}, {}, 40},
        {ObjContrAgent, {}, ObjContrAgent, {}, {}, 0},
        {ObjContrAgent, 55, ObjReprInCA, s("ООО Ромашка"), 77, 0},
        {ObjRepr, {}, ObjRepr, {}, {}, 0},
    };
    server.businessList = {TBsnObj(1, s("Главный"))};
    for (const Case& c : cases) {
        // Takes the place of running the dialog, so the test can work on the live picker and
        // decide its result. It captures c by reference and is set anew for each case.
        ExecHook<TUnivSelector>::hook = [&](TUnivSelector& picker) {
            QTreeWidget* tree = picker.frame()->TreeView1;
            // With one business the kind nodes are at the root, each with its kind number in
            // UserRole. Selecting a node makes the factory run, so lists[c.node] may be used just
            // after this loop.
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == c.node)
                    tree->setCurrentItem(tree->topLevelItem(i));
            EXPECT_FALSE(picker.okButton()->isEnabled()) << "nothing is current yet";
            lists[c.node]->current = 12;
            lists[c.node]->repr = c.repr;
            // The fields above are set directly and nothing announces the change, so the picker
            // has to be told to look at its list again before OK is enabled.
            picker.updateState();
            EXPECT_TRUE(picker.okButton()->isEnabled());
            EXPECT_EQ(picker.windowTitle(), s("Объекты бизнеса: Главный"));
            return int(QDialog::Accepted);
        };
        TSelectedObj sel;
        ASSERT_TRUE(SelectSysObjInBsn(
            nullptr, 1, sel, 0, ObjKinds{K::Account, K::ContrAgent, K::ReprInCA, K::Goods, K::Repr}, 1, -1))
            << c.kind;
        EXPECT_EQ(sel.ObjType, c.kind);
        EXPECT_EQ(sel.ObjID.toInt(), c.kind == ObjReprInCA ? 55 : 12);
        EXPECT_EQ(sel.ObjName, c.kind == ObjReprInCA ? s("Петров") : s("Объект 12"));
        EXPECT_EQ(sel.CAName, c.caName);
        EXPECT_EQ(sel.id_ContrAgent, c.caId);
        EXPECT_EQ(sel.id_Ctg_Goods, c.category);
        EXPECT_EQ(sel.id_business.toInt(), 1);
        EXPECT_EQ(sel.BsnName, s("Главный"));
        // Forgets this case's lists. If a later selection opened no list, the lookup in the hook
        // would then give a null pointer and not one left from here.
        lists.clear();
    }

    // A cancelled picker returns false and must leave the caller's record alone, so the id 3 set
    // beforehand has to survive.
    ExecHook<TUnivSelector>::hook = [](TUnivSelector&) { return int(QDialog::Rejected); };
    TSelectedObj kept;
    kept.ObjID = 3;
    EXPECT_FALSE(SelectSysObjByRight(nullptr, 5, kept, 0, ObjKinds{K::Goods}, 1));
    EXPECT_EQ(kept.ObjID.toInt(), 3);
}

TEST(SysObjPrompt, JoinsTheKindWords)
{
    // The words are joined with commas and with "или" before the last one. Kinds that share a
    // wording, such as ReprInCA with Repr further down, are named once.
    EXPECT_EQ(SysObjPrompt(ObjKinds{K::Warehouse, K::Manufact}), s("Выберите склад или производство"));
    EXPECT_EQ(
        SysObjPrompt(ObjKinds{K::Account, K::Warehouse, K::ContrAgent}), s("Выберите счет, склад или контрагента"));
    EXPECT_EQ(SysObjPrompt(ObjKinds{K::Goods}), s("Выберите товар"));
    // The money editor's other party and the offset's: representatives of the list.
    EXPECT_EQ(SysObjPrompt(ObjKinds{K::Account, K::Repr}), s("Выберите счет или представителя контрагента"));
    EXPECT_EQ(SysObjPrompt(ObjKinds{K::Repr}), s("Выберите представителя контрагента"));
    EXPECT_EQ(SysObjPrompt(ObjKinds{K::ReprInCA, K::Repr}), s("Выберите представителя контрагента"));
    EXPECT_EQ(SysObjStatus(ObjNone, s("x")), s("Ничего не выбрано"));
    EXPECT_EQ(SysObjStatus(ObjManufact, s("Цех")), s("Выбрано производство Цех"));
}

TEST_F(CatalogueTest, ObjectListRemembersItsChoicePerOwnerFrameAndBusiness)
{
    // Gives each object a name made of the lookup's member and the id, and an empty name for id
    // 99, which the list must then refuse.
    server.answer = [](const QString& member, QVariantList& args) -> QVariant {
        return args[0].toInt() == 99 ? QString() : member + u' ' + args[0].toString();
    };
    {
        QWidget owner;
        owner.setObjectName(s("MovWH_Adv"));
        auto* list = new TfObjList(&owner);
        list->setObjectName(s("fObjList1"));
        list->InitObjList(ObjKinds{K::Account, K::Warehouse, K::ContrAgent, K::ContrAgentGroup}, 124, -1, true);
        // The key is the owner's name, the frame's name and the business run together, so both
        // object names must be set before the choice is saved or loaded.
        EXPECT_EQ(list->choiceKey(), s("\\SOFTWARE\\QJ\\Vxlr_QRT\\MovWH_AdvfObjList1124"));
        list->AddObj(5, 12);
        list->AddObj(3, 7);
        list->AddObj(5, 5);
        list->AddObj(5, 12); // listed already
        list->AddObj(5, 99); // no name
        list->AddObj(8, 4); // goods have no name lookup
        // Six calls leave three rows: 12 and 5 of kind 5, and 7 of kind 3. Ids of one kind come
        // back in the order they were added, and a kind without rows gives Null, not an empty
        // text.
        EXPECT_EQ(list->GetObjCount(), 3);
        EXPECT_EQ(list->GetObjIDList(5).toString(), s("12,5"));
        EXPECT_TRUE(list->GetObjIDList(2).isNull());
        // Saving is an explicit step. The list goes at the end of this scope, so the second one
        // can know the rows just from the stored choice.
        list->SaveObjList();
    }
    QWidget owner;
    owner.setObjectName(s("MovWH_Adv"));
    auto* list = new TfObjList(&owner);
    list->setObjectName(s("fObjList1"));
    list->InitObjList(ObjKinds{K::Account, K::ContrAgent}, 124, 1, true);
    list->LoadObjList();
    // Two rows come back although the limit is now one. The limit does not cut a loaded choice; it
    // disables the add button. The warehouse is dropped because its kind is no longer accepted.
    EXPECT_EQ(list->GetObjIDList(5).toString(), s("12,5"));
    EXPECT_TRUE(list->GetObjIDList(3).isNull()) << "warehouses are no longer accepted";
    EXPECT_FALSE(list->RxSpeedButton1->isEnabled()) << "the maximum of one row is reached";
    list->InitObjList(ObjKinds{K::Account, K::ContrAgent}, 124, 1, true);
    EXPECT_EQ(list->GetObjCount(), 2) << "the same business and kinds keep the choice";
    list->aDel->trigger();
    EXPECT_EQ(list->GetObjCount(), 1);
}

// The goods page keeps its grid layout under the catalogue's own key, read
// after the goods list's key and written when the page goes.
TEST_F(CatalogueTest, GoodsPageKeepsItsGridLayoutUnderTheCataloguesKey)
{
    Catalogue().clear();
    RegisterCatalogueLists(Catalogue());
    // The width a new page shows; then the page is left at pageWidth, and
    // the goods list (which outlives the page) at listWidth.
    const auto widthOnNewPage = [](int pageWidth, int listWidth) {
        QWidget host;
        // The page is held by the pointer, its widget is a child the host keeps. That is why view
        // may still be used after page.reset() below.
        std::unique_ptr<CatalogueList> page(Catalogue().catalogueList(ObjKind::Goods)(&host));
        QTableView* view = qobject_cast<TfWare*>(page->widget())->grid()->view();
        const int shown = view->columnWidth(0);
        view->setColumnWidth(0, pageWidth);
        // Destroying the page saves its layout with pageWidth. The width set afterwards belongs to
        // the goods list alone, so the two keys end up with different values.
        page.reset();
        view->setColumnWidth(0, listWidth);
        return shown;
    };
    widthOnNewPage(133, 90);
    EXPECT_TRUE(RegKey(s("\\SOFTWARE\\QJ\\Vxlr_QRTfWare\\grdList")).exists());
    // The first call left 133 for the page and 90 for the goods list. Seeing 133 now shows that
    // the catalogue's key is read last and wins.
    EXPECT_EQ(widthOnNewPage(133, 90), 133);
}

} // namespace
