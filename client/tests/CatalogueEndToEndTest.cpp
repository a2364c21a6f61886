// The catalogue, the object picker and the review of new objects on the real
// servers over the demo data.

#include "ClientServerTest.h"

#include "BsnSelector.h"
#include "CardFrame.h"
#include "CatalogueList.h"
#include "ClientDataSet.h"
#include "ExecModal.h"
#include "GroupedObjList.h"
#include "ListWindow.h"
#include "RefData.h"
#include "SelectedObj.h"
#include "WindowCatalogue.h"
#include "frEForm.h"
#include "frNewObj.h"
#include "frWare.h"
#include "uDM.h"
#include "uMain.h"
#include "uNewObj.h"
#include "uObjDetail.h"
#include "uReLink.h"
#include "uUnivSelector.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// Runs the real windows but answers their modal dialogs through ExecHook, whose functions are
// static and so outlast a single test.
class Catalogue : public ClientServerTest {
protected:
    // The hooks hold lambdas that refer to a finished test's locals, so they are cleared before
    // the base class takes the client down.
    void TearDown() override
    {
        ExecHook<TNewObj>::hook = nullptr;
        ExecHook<TReLink>::hook = nullptr;
        ExecHook<TUnivSelector>::hook = {};
        ClientServerTest::TearDown();
    }

    // The servers, the client's settings and the administrator's login; false when skipped.
    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupRefData(WindowCatalogue::instance());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        // A fatal assertion inside login only leaves login itself; asking here turns it into
        // false, so the test stops too.
        return !HasFatalFailure();
    }

    // std::stoi throws on text without digits, so a lookup that finds no number ends the test
    // instead of going on with a wrong id.
    int number(const char* sql) { return std::stoi(scalar(sql)); }
};

// "Каталоги" opens the catalogue with a node per business; a goods item is
// then picked through the picker in one business, standing on its category.
TEST_F(Catalogue, OpensFromTheMainWindowAndTheGoodsPickerReturnsTheItem)
{
    // Declared before the main window, so it is destroyed after it.
    TDM dm;
    if (!start(dm))
        return;
    const int td = number("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const int sugar = number("SELECT id_goods FROM goods WHERE name = 'Сахар-песок'");
    const int sugarCtg = number("SELECT id_ctg_goods FROM goods WHERE name = 'Сахар-песок'");
    TMainForm form(dm);
    form.show();
    ASSERT_TRUE(form.action("aCat")->isEnabled());
    form.action("aCat")->trigger();
    TListWindow* window = TListWindow::bringForward("TEForm");
    ASSERT_NE(window, nullptr) << boxes.join(" / ").toStdString();
    auto* catalogue = static_cast<TfEForm*>(window->content());
    const QString tdNode = QStringLiteral("Бизнес: ") + dm.GetBsnName(td);
    // Exactly one match is asked for, so a business listed twice fails as well as one left out.
    ASSERT_EQ(catalogue->TreeView1->findItems(tdNode, Qt::MatchExactly).size(), 1);
    ASSERT_TRUE(catalogue->selectKindNode(ObjGoods, td));
    EXPECT_NE(qobject_cast<TfWare*>(catalogue->pages->currentWidget()), nullptr);

    TSelectedObj sel;
    // Proves that the hook ran; without it the checks inside could be skipped unnoticed.
    bool shown = false;
    // Stands in for the user at the picker: it runs in place of the modal loop, and its return
    // value becomes the dialog's result.
    ExecHook<TUnivSelector>::hook = [&](TUnivSelector& picker) {
        shown = true;
        EXPECT_EQ(picker.lbPrompt->text(), "Выберите товар");
        EXPECT_FALSE(picker.frame()->aTreeToggle->isChecked()) << "one kind in one business: no tree";
        CatalogueList* list = picker.frame()->currentList();
        auto* ware = list ? qobject_cast<TfWare*>(list->widget()) : nullptr;
        if (!ware) {
            // The ASSERT macros return void and would not compile in a lambda that returns int, so
            // the failure is added by hand and the picker is rejected.
            ADD_FAILURE() << "the goods list is not shown";
            return int(QDialog::Rejected);
        }
        EXPECT_TRUE(ware->LocateGoods(sugar));
        picker.updateState();
        EXPECT_TRUE(picker.okButton()->isEnabled());
        EXPECT_EQ(picker.lbStatus->text(), "Выбран товар Сахар-песок");
        return int(QDialog::Accepted);
    };
    // The call returns only after the hook has accepted the picker, so the selection can be read
    // right below.
    ASSERT_TRUE(SelectSysObjInBsn(nullptr, td, sel, 0, ObjKinds{ObjKind::Goods}, 1, -1));
    EXPECT_TRUE(shown);
    EXPECT_EQ(sel.ObjType, ObjGoods);
    EXPECT_EQ(sel.ObjID.toInt(), sugar);
    EXPECT_EQ(sel.ObjName, "Сахар-песок");
    EXPECT_EQ(sel.id_Ctg_Goods, sugarCtg);
    EXPECT_EQ(sel.id_business.toInt(), td);
    EXPECT_EQ(sel.BsnName, "Торговый дом");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    // Closes the catalogue while the main window and the data module are still alive.
    form.mdiArea()->closeAllSubWindows();
}

// Review: the window opens from the main window on the chosen business, a
// new warehouse's card is changed, the warehouse is relinked through the
// picker to an existing one (the old one is gone), and a marked account is
// approved.
TEST_F(Catalogue, ReviewRelinksThroughThePickerAndApproves)
{
    TDM dm;
    if (!start(dm))
        return;
    const std::string td = scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const int kept = number("SELECT id_warehouse FROM warehouse WHERE name = 'Транзитный склад'");
    // The unchecked mark is what brings the new warehouse into the review list; the account below
    // gets the same mark.
    const std::string fresh = scalar("INSERT INTO warehouse (id_business, name, unchecked) "
                                     "VALUES ($1::int, 'Склад с импорта', true) RETURNING id_warehouse",
        {td.c_str()});
    const std::string acc = scalar(
        "UPDATE acc SET unchecked = true WHERE id_acc = (SELECT min(id_acc) FROM acc WHERE id_business = $1::int) "
        "RETURNING id_acc",
        {td.c_str()});

    TMainForm form(dm);
    ASSERT_TRUE(form.action("aShowNewObj")->isEnabled());
    bool shown = false;
    // The whole review happens inside this hook, while the action triggered near the end of the
    // test is still running. Each inner hook is set just before the step that opens its dialog.
    ExecHook<TNewObj>::hook = [&](TNewObj& window) {
        shown = true;
        TfNewObj* frame = window.frame();
        ExecHook<TBsnSelector>::hook = [&](TBsnSelector& s) {
            s.dataSet()->locate("id_business", std::stoi(td));
            return int(QDialog::Accepted);
        };
        frame->bsnSelector()->Button1Click();
        ClientDataSet* ds = frame->dataSet();
        // The starting count is kept because other objects may be listed too: relinking must leave
        // one fewer, and approving the account two fewer.
        const int listed = ds->recordCount();
        EXPECT_GE(listed, 2) << boxes.join(" / ").toStdString();
        // A row is found by kind and id together, since ids of different tables can coincide: 4
        // goes with the warehouse here, 2 with the account below.
        EXPECT_TRUE(ds->locate(QStringList{"ObjID", "ID"}, QVariantList{4, std::stoi(fresh)}));
        EXPECT_EQ(ds->asString(u"Name"), "Склад с импорта");
        ExecHook<TCardDialog>::hook = [](TCardDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Редактирование склада");
            auto* card = static_cast<TObjDetailFrame*>(d.card());
            card->edName->setText("Склад с импорта 2");
            d.okButton()->click();
            // Passes on the result the OK click produced, so a card that refused to save would not
            // be reported as accepted.
            return d.result();
        };
        frame->aEdit->trigger();
        EXPECT_EQ(ds->asString(u"Name"), "Склад с импорта 2") << "the saved card reloads the list on its row";
        // Set before the relink dialog opens, because that dialog's button brings up this picker
        // from within its own hook.
        ExecHook<TUnivSelector>::hook = [&](TUnivSelector& picker) {
            EXPECT_EQ(picker.frame()->currentKind(), ObjWarehouse);
            EXPECT_EQ(picker.frame()->currentName(), "Склад с импорта 2") << "stands on the old object";
            auto* list = qobject_cast<TGroupedObjList*>(picker.frame()->pages->currentWidget());
            EXPECT_TRUE(list && list->dataSet()->locate("id_WareHouse", kept));
            return int(QDialog::Accepted);
        };
        // The click runs the picker hook to its end, so the new name is already in the box on the
        // next line.
        ExecHook<TReLink>::hook = [](TReLink& dialog) {
            dialog.BitBtn3->click();
            EXPECT_EQ(dialog.edNew->text(), "Транзитный склад");
            return int(QDialog::Accepted);
        };
        frame->aReLink->trigger();
        EXPECT_EQ(ds->recordCount(), listed - 1) << boxes.join(" / ").toStdString();
        EXPECT_TRUE(ds->locate(QStringList{"ObjID", "ID"}, QVariantList{2, std::stoi(acc)}));
        // Marks the current row, so the account has to be located first; the save button then
        // approves what is marked.
        frame->aSelOne->trigger();
        window.btnSave->click();
        EXPECT_EQ(ds->recordCount(), listed - 2) << boxes.join(" / ").toStdString();
        // The approval was written by the save button, so closing the window as rejected does not
        // undo it.
        return int(QDialog::Rejected);
    };
    form.action("aShowNewObj")->trigger();
    EXPECT_TRUE(shown);
    // The database is asked directly, since a row missing from the list would not prove that the
    // old warehouse was deleted.
    EXPECT_EQ(scalar("SELECT count(*) FROM warehouse WHERE id_warehouse = $1::int", {fresh.c_str()}), "0");
    EXPECT_EQ(scalar("SELECT unchecked FROM acc WHERE id_acc = $1::int", {acc.c_str()}), "f");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
}

} // namespace
