// The warehouse editor's extra functions on the real servers: a formal
// distribution added from the editor, saved with the operation and read
// back; the mark set and taken off from "Доп. функции"; the visa removed with
// the window reloaded editable; an operation made from it listed in the tab
// "Сгенерированные операции".

#include "ClientServerTest.h"

#include "ChildOperPage.h"
#include "InputDialogs.h"
#include "Journal.h"
#include "OperWindowLookup.h"
#include "Operations.h"
#include "RefData.h"
#include "frCurSelector.h"
#include "frOperWare.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uMain.h"
#include "uOperWare.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace qrt::client::test {
namespace {

class OperWareExtrasEndToEnd : public ClientServerTest {
protected:
    static TOperWare* shownEditor() { return qrt::test::shownEditorOf<TOperWare>(); }

    TOperWare* open(TMainForm& form, const std::string& id)
    {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = std::stoi(id);
        ShowOperWare(&form, p);
        return shownEditor();
    }

    // Runs the named item of "Доп. функции" as the user opens the menu and picks it.
    static QAction* advItem(TOperWare* w, const char* name)
    {
        QMenu* menu = w->btnAdvMenu->menu();
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    }

    // A receipt of 5 sugar at 100 from the business's first representative.
    void fillReceipt(TfOperWare* f)
    {
        f->cbOperTypeIn->setCurrentIndex(0);
        TSelectedObj own;
        own.id_business = std::stoi(td);
        own.BsnName = QStringLiteral("Торговый дом");
        own.ObjID = std::stoi(wh);
        own.ObjName = QStringLiteral("Центральный склад");
        own.ObjType = ObjWarehouse;
        f->applyOwnObject(own);
        TSelectedObj other;
        other.ObjID = std::stoi(repr);
        other.ObjName = QStringLiteral("Поставщик");
        other.CAName = QStringLiteral("Контрагент");
        other.ObjType = ObjRepr;
        f->applyOtherObject(other);
        f->fCurSelector1->SelectCur(std::stoi(currency));
        f->addGoodsLine(std::stoi(sugar), QStringLiteral("Сахар-песок"));
        ClientDataSet* lines = f->lines();
        lines->edit();
        lines->setValue(u"AmountOper", 5.0);
        lines->setValue(u"PriceOper", 100.0);
        lines->post();
    }

    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        SetupJournal(Catalogue());
        td = q("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        currency = q("SELECT id_currency FROM business WHERE id_business = $1::int", td);
        wh = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Центральный склад'", td);
        repr = q("SELECT min(r.id_repr) FROM repr r JOIN contragent c ON c.id_contragent = r.id_contragent "
                 "WHERE r.id_business = $1::int",
            td);
        sugar = q("SELECT id_goods FROM goods WHERE name = 'Сахар-песок'");
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        return !HasFatalFailure();
    }

    void TearDown() override
    {
        ExecHook<TFrmInputBoxStr>::hook = nullptr;
        ClientServerTest::TearDown();
    }

    std::string td, wh, repr, currency, sugar;
};

TEST_F(OperWareExtrasEndToEnd, DistributionMarkVisaAndGeneratedOperations)
{
    TDM dm;
    if (!start(dm))
        return;
    TMainForm form(dm);
    form.show();

    // A new formal distribution from "+", saved with the receipt (not approved).
    form.action("aNewWH")->trigger();
    TOperWare* w = shownEditor();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    fillReceipt(w->fOperWare1);
    ExecHook<TFrmInputBoxStr>::hook = [](TFrmInputBoxStr& d) {
        d.Edit1->setText(QStringLiteral("Выставки"));
        return int(QDialog::Accepted);
    };
    w->fOperWare1->sbForm->click();
    EXPECT_EQ(w->fOperWare1->lcFormalDistrib->currentText(), "Выставки");
    answer = QMessageBox::No; // no visa now
    w->btnOk->click();
    answer = QMessageBox::Yes;
    ASSERT_EQ(shownEditor(), nullptr) << boxes.join(" / ").toStdString();
    const std::string id = q("SELECT max(id_oper) FROM oper WHERE opervid = 1 AND id_warehouse = $1::int", wh);
    EXPECT_EQ(q("SELECT f.name || '|' || (f.id_bsn = $2::int) || '|' || o.operstate || '|' || (o.checkdate IS NULL) "
                "FROM oper o JOIN formal_distrib f USING (id_formaldistrib) WHERE o.id_oper = $1::int",
                  id, td),
        "Выставки|true|0|true");

    // Read back, then marked and unmarked from the menu.
    w = open(form, id);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->fOperWare1->lcFormalDistrib->currentText(), "Выставки");
    advItem(w, "advMark")->trigger();
    ASSERT_EQ(shownEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(q("SELECT operstate FROM oper WHERE id_oper = $1::int", id), "-1");
    w = open(form, id);
    ASSERT_NE(w, nullptr);
    QAction* unmark = advItem(w, "advMark");
    EXPECT_EQ(unmark->text(), "Снять метку");
    unmark->trigger();
    ASSERT_EQ(shownEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(q("SELECT operstate FROM oper WHERE id_oper = $1::int", id), "0");

    // Approved, then the visa removed: the window stays, editable again.
    w = open(form, id);
    ASSERT_NE(w, nullptr);
    w->btnVisa->click();
    ASSERT_EQ(shownEditor(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(q("SELECT checkdate IS NOT NULL FROM oper WHERE id_oper = $1::int", id), "t");
    w = open(form, id);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->btnOk->isEnabled());
    advItem(w, "advUnViza")->trigger();
    EXPECT_EQ(q("SELECT checkdate IS NULL FROM oper WHERE id_oper = $1::int", id), "t");
    ASSERT_EQ(shownEditor(), w);
    EXPECT_TRUE(w->btnOk->isEnabled());
    EXPECT_TRUE(w->fOperWare1->BitBtn1->isEnabled());
    EXPECT_EQ(w->findChildren<QPushButton*>(QStringLiteral("btnAdvMenu")).size(), 1);

    // A money operation of the business made from it is listed in its tab.
    const std::string child = q("UPDATE oper SET id_operparent = $1::int WHERE id_oper = (SELECT min(id_oper) FROM "
                                "oper WHERE opervid = 2 AND id_business = $2::int) RETURNING id_oper",
        id, td);
    ASSERT_FALSE(child.empty());
    w->fOperWare1->tsOperList_Off->button->click();
    ClientDataSet& listed = w->fOperWare1->tsOperList_Off->cdsOpers;
    EXPECT_EQ(listed.recordCount(), 1) << boxes.join(" / ").toStdString();
    EXPECT_EQ(listed.value(u"id_Oper").toString().toStdString(), child);
    delete w;
}

} // namespace
} // namespace qrt::client::test
