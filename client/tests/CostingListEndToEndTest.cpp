// The orders list and the coefficients dialog on the real servers over the
// demo data: the list creates an order through the order window and stands on
// it, stamps and withdraws visas in their order, refuses what is out of order
// and deletes; the coefficients are written together, kept unrounded and used
// by the next fact computation.

#include "ClientServerTest.h"

#include "ClientDataSet.h"
#include "Costing.h"
#include "DataGrid.h"
#include "ObjKind.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uDM.h"
#include "uInvDict.h"
#include "uInvList.h"
#include "uInvMain.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class CostingLists : public ClientServerTest {
protected:
    void TearDown() override
    {
        ExecHook<TInvDict>::hook = {};
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TInvMain*>(w))
                windows << w;
        qDeleteAll(windows);
        closeListWindows();
        ClientServerTest::TearDown();
    }

    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupCosting(Catalogue());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        return !HasFatalFailure();
    }

    std::string setting(const char* name) { return scalar("SELECT value FROM qrt_setting WHERE name = $1", {name}); }
    std::string coefficients() { return list("SELECT id_form || '=' || price FROM inv_form ORDER BY id_form"); }
    std::string order(const char* num, const char* what)
    {
        return scalar(("SELECT " + std::string(what) + " FROM inv_project WHERE prjnum = $1::int").c_str(), {num});
    }
};

TInvList* openList()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TListWindow*>(w))
            if (auto* list = qobject_cast<TInvList*>(window->content()))
                return list;
    return nullptr;
}

QString cellText(TInvList* list, const QString& field, int column)
{
    ClientDataSet* ds = list->dataSet();
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->recordAt(row).asString(u"SPrjNum") == field)
            return list->grid()->model()->index(row, column).data().toString();
    return QStringLiteral("(none)");
}

TEST_F(CostingLists, CoefficientsSavedTogetherAndUsedByTheFact)
{
    TDM dm;
    if (!start(dm))
        return;
    const int business = std::stoi(setting("InvCostBsn"));
    const std::string before = coefficients();

    // Cancel writes nothing, whatever was typed.
    ExecHook<TInvDict>::hook = [](TInvDict& d) {
        d.edit(1)->setText(QStringLiteral("999"));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(EditInvDict(business));
    EXPECT_EQ(coefficients(), before);

    // A text that is no number: a message, nothing written, the dialog stays;
    // then the values go together, the untouched ones as they were.
    ExecHook<TInvDict>::hook = [this, &before](TInvDict& d) {
        EXPECT_EQ(d.edit(1)->text(), QStringLiteral("500,00"));
        EXPECT_EQ(d.edit(10)->text(), QStringLiteral("0,5"));
        EXPECT_EQ(d.edit(-13)->text(), QStringLiteral("0,52"));
        d.edit(1)->setText(QStringLiteral("1 650,5"));
        d.edit(11)->setText(QStringLiteral("0,2,5"));
        boxes.clear();
        d.btOk->click();
        EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Значение \"Ленты\" должно быть числом")))
            << boxes.join(" / ").toStdString();
        EXPECT_EQ(coefficients(), before);
        d.edit(11)->setText(QStringLiteral("0.25"));
        d.edit(10)->setText(QStringLiteral("0,000125"));
        d.btOk->click();
        return d.result();
    };
    EXPECT_TRUE(EditInvDict(business));
    EXPECT_EQ(coefficients(), "-13=0.52,1=1650.5,10=0.000125,11=0.25,1000=0,1001=0,1002=0,1003=0");
    ExecHook<TInvDict>::hook = [](TInvDict& d) {
        EXPECT_EQ(d.edit(10)->text(), QStringLiteral("0,000125"));
        return int(QDialog::Rejected);
    };
    EditInvDict(business);

    // The next fact computation takes the printing expense for site 2.
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE id_uadm), false)"));
    const std::string bsn = setting("InvLineBsn");
    const std::string warehouse = scalar("SELECT id_warehouse FROM warehouse WHERE name = 'Склад сырья'");
    const std::string supplier
        = scalar("SELECT id_repr FROM repr WHERE id_business = $1::int ORDER BY id_repr LIMIT 1", {bsn.c_str()});
    const std::string ink = scalar("SELECT id_goods FROM goods WHERE name = 'Краска флексо'");
    const auto post = [&](const std::string& side, const char* comment, bool in) {
        const std::string oper
            = scalar(("SELECT \"OP_OperAdd_v2\"(p_opervid => 1, p_id_business => $1::int, "
                      "p_opertypein => "
                         + std::string(in ? "true" : "false")
                         + ", p_id_currencyoper => (SELECT id_currency FROM business WHERE id_business = $1::int), "
                           "p_id_warehouse => $2::int, "
                         + side + ", p_opcomment => $3)")
                         .c_str(),
                {bsn.c_str(), warehouse.c_str(), comment});
        PQclear(exec(
            R"(SELECT "OP_OperWareAdd"($1::int, $2::int, NULL, 10, 40, NULL, NULL))", {oper.c_str(), ink.c_str()}));
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int))", {oper.c_str()}));
    };
    post("p_id_repr => " + supplier, "поставка", true);
    post("p_id_manufact_ext => " + setting("InvMnPrint"), "601", false);
    PQclear(exec("INSERT INTO inv_project (prjnum, name, prjdate, amount1) VALUES (601, 'Пакет', now(), 100)"));
    ShowInvMain(nullptr, std::stoi(order("601", "id_project")), false, false);
    TInvMain* w = shownWindow<TInvMain>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    w->CalcFact();
    ASSERT_TRUE(w->fact().LineAt(1).StatSumm.has_value());
    EXPECT_DOUBLE_EQ(*w->fact().LineAt(1).StatSumm, 1650.5);
    w->close();

    // A dictionary that cannot be read is shown, and no dialog opens.
    PQclear(exec(R"(ALTER FUNCTION "GetINV_Form"(integer, integer) RENAME TO "GetINV_Form_gone")"));
    ExecHook<TInvDict>::hook = [](TInvDict&) {
        ADD_FAILURE() << "the dialog opened";
        return int(QDialog::Rejected);
    };
    try {
        EditInvDict(business);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Не удалось прочитать справочник: "))) << e.what();
    }
    PQclear(exec(R"(ALTER FUNCTION "GetINV_Form_gone"(integer, integer) RENAME TO "GetINV_Form")"));
    EXPECT_EQ(coefficients(), "-13=0.52,1=1650.5,10=0.000125,11=0.25,1000=0,1001=0,1002=0,1003=0");
}

TEST_F(CostingLists, ListCreatesOrdersAndStampsVisasInOrder)
{
    TDM dm;
    if (!start(dm))
        return;
    answer = QMessageBox::Yes;
    const std::string bsn = setting("InvLineBsn");
    // An order of the week on the old line, one of two months ago.
    PQclear(exec("INSERT INTO inv_project (prjnum, name, prjdate, linenum) VALUES (510, 'Старый', "
                 "now() - interval '2 days', 1), (511, 'Давний', now() - interval '60 days', NULL)"));
    // A customer whose counterparty has another name.
    const std::string counterparty
        = scalar("INSERT INTO contragent (id_business, name) VALUES ($1::int, 'ООО Упаковка') RETURNING id_contragent",
            {bsn.c_str()});
    const std::string customer
        = scalar("INSERT INTO repr (id_contragent, id_business, name) VALUES ($1::int, $2::int, 'Иванов И.') "
                 "RETURNING id_repr",
            {counterparty.c_str(), bsn.c_str()});
    Catalogue().addPicker(ObjKind::Repr, [&customer](QWidget*, const QVariant&, QVariant& id, QString& name) {
        id = std::stoi(customer);
        name = QStringLiteral("Иванов И.");
        return true;
    });

    ShowInvList();
    TInvList* list = openList();
    ASSERT_NE(list, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(list->dataSet()->recordCount(), 1);
    EXPECT_EQ(cellText(list, QStringLiteral("510"), 1), QStringLiteral("Старая"));

    // "Создать" opens the order window; its save re-reads the list on the new order.
    list->aCreate->trigger();
    TInvMain* w = shownWindow<TInvMain>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    w->edPrjNum->setText(QStringLiteral("512"));
    w->edDate->setDate(QDate::currentDate());
    w->edName->setText(QStringLiteral("Пакет"));
    w->edAmount1->setText(QStringLiteral("1000"));
    w->findChild<QToolButton*>(QStringLiteral("btOwner"))->click();
    EXPECT_EQ(w->edOwnName->text(), QStringLiteral("Иванов И. (ООО Упаковка)"));
    w->okClick();
    QCoreApplication::sendPostedEvents();
    const int id = std::stoi(order("512", "id_project"));
    EXPECT_EQ(list->dataSet()->recordCount(), 2);
    EXPECT_EQ(list->currentOrder(), id);
    EXPECT_EQ(order("512", "ownname"), "Иванов И. (ООО Упаковка)");
    // No line: "Неопр"; no plan visa: bold.
    EXPECT_EQ(cellText(list, QStringLiteral("512"), 1), QStringLiteral("Неопр"));
    EXPECT_TRUE(
        list->grid()->model()->index(list->dataSet()->recNo() - 1, 10).data(Qt::FontRole).value<QFont>().bold());

    const auto enabled = [list] {
        QString s;
        for (QAction* a : {list->aDelete, list->aVisaPlan, list->aUnVisaPlan, list->aVisaFact, list->aUnVisaFact})
            s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s.toStdString();
    };
    EXPECT_EQ(enabled(), "01000");
    boxes.clear();
    list->aVisaPlan->trigger();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Подтвердите визирование | Завизировать?")});
    // The visa stamps the date alone: the order is not recomputed.
    EXPECT_EQ(order("512", "concat_ws('|', checkdate IS NOT NULL, id_checker IS NOT NULL, inv_prev, kl_real)"), "t|t");
    EXPECT_EQ(list->currentOrder(), id);
    EXPECT_EQ(enabled(), "10110");
    list->aVisaFact->trigger();
    EXPECT_EQ(enabled(), "10101");

    // Out of order: the plan visa under the fact one, deleting a fact-approved order.
    boxes.clear();
    list->aUnVisaPlan->trigger();
    list->aDelete->trigger();
    EXPECT_TRUE(
        boxes.join(" / ").contains(QStringLiteral("Заказ № 512 завизирован по факту: сначала снимите визу факта")))
        << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes.join(" / ").contains(QStringLiteral("Заказ № 512 завизирован по факту и не может быть удален")));
    EXPECT_EQ(order("512", "concat_ws('|', checkdate IS NOT NULL, checkdatefact IS NOT NULL, disabled)"), "t|t|f");
    // A sent fact keeps its visa.
    PQclear(exec("UPDATE inv_project SET sendfact = now() WHERE prjnum = 512"));
    list->Refresh();
    EXPECT_EQ(enabled(), "10100");
    PQclear(exec("UPDATE inv_project SET sendfact = NULL WHERE prjnum = 512"));
    list->Refresh();

    list->aUnVisaFact->trigger();
    list->aUnVisaPlan->trigger();
    EXPECT_EQ(order("512", "concat_ws('|', checkdate, checkdatefact)"), "");
    EXPECT_EQ(enabled(), "01000");
    list->aVisaPlan->trigger();
    boxes.clear();
    list->aDelete->trigger();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Подтвердите удаление | Удалить заказ?")});
    EXPECT_EQ(order("512", "disabled"), "t");
    EXPECT_EQ(list->dataSet()->recordCount(), 1);

    // A period that ends before it starts reads nothing.
    list->dtFrom->setDate(QDate::currentDate().addDays(1));
    EXPECT_THROW(list->Refresh(), UserError);
    EXPECT_FALSE(list->dataSet()->isActive());
}

// The order window keeps its layout: the cost tables' column widths and the
// material grid's, read again when it opens next.
TEST_F(CostingLists, OrderWindowKeepsItsLayout)
{
    TDM dm;
    if (!start(dm))
        return;
    ShowInvMain(nullptr, -1, false, false);
    TInvMain* w = shownWindow<TInvMain>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    // The fact table: input values light green, what sites 1 and 2 never
    // receive black, the totals grey or black where a row has none.
    const auto colour = [w](int row, int col) {
        const QBrush brush = w->sgFact->item(row, col)->background();
        return brush.style() == Qt::NoBrush ? QStringLiteral("none") : brush.color().name();
    };
    EXPECT_EQ(colour(4, 2), QStringLiteral("#dfffdf"));
    EXPECT_EQ(colour(1, 3), QStringLiteral("#000000"));
    EXPECT_EQ(colour(1, 4), QStringLiteral("none"));
    EXPECT_EQ(colour(1, 6), QStringLiteral("#000000"));
    EXPECT_EQ(colour(4, 6), QStringLiteral("#f3f2f1"));
    w->sgFact->setColumnWidth(2, 123);
    w->sgPlan->setColumnWidth(3, 77);
    w->dbgWare->view()->setColumnWidth(2, 311);
    w->setPlanFactFilter(1);
    w->close();
    ShowInvMain(nullptr, -1, false, false);
    w = shownWindow<TInvMain>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sgFact->columnWidth(2), 123);
    EXPECT_EQ(w->sgPlan->columnWidth(3), 77);
    EXPECT_EQ(w->dbgWare->view()->columnWidth(2), 311);
    // The columns the plan filter hid come back visible.
    for (int c = 0; c < w->dbgWare->model()->columnCount(); ++c)
        EXPECT_FALSE(w->dbgWare->view()->isColumnHidden(c)) << c;
}

} // namespace
