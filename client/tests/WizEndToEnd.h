#pragma once

// What the wizards' end-to-end runs share: the real servers with the
// administrator logged in on the demo's trading house, fresh goods items and
// counterparties, approved warehouse operations made as a wizard makes them,
// stock and value at a warehouse, a counterparty's settlement, the opener
// that keeps the change messages, and the revaluation frame filled as the
// user fills it.

#include "ClientServerTest.h"

#include "DataGrid.h"
#include "Operations.h"
#include "QrtValue.h"
#include "RefData.h"
#include "SelectedObj.h"
#include "ServerAccess.h"
#include "WareLinesGrid.h"
#include "WindowMessages.h"
#include "WizOpers.h"
#include "frWizReVal.h"
#include "uDM.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qrt::client::test {

// The opener of a wizard: keeps the change messages it receives.
class Opener : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (isWindowMessage(e, WM_OPERCHANGED))
            changed << static_cast<WindowMessageEvent*>(e)->wParam;
        return QObject::event(e);
    }
    QList<qint64> changed;
};

class WizServerTest : public ClientServerTest {
protected:
    void TearDown() override
    {
        // Deleting one window may delete another of the list: guard each.
        QList<QPointer<QWidget>> wizards;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("qrt::client::TWizWindow"))
                wizards << w;
        qDeleteAll(wizards);
        dm.reset();
        ClientServerTest::TearDown();
    }

    static int n(const std::string& s) { return QString::fromStdString(s).toInt(); }

    // Both servers, the administrator logged in, the trading house with its
    // currency and its two warehouses.
    bool startWizards()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        td = q("SELECT id_business FROM business WHERE name = 'Торговый дом'");
        currency = q("SELECT id_currency FROM business WHERE id_business = $1::int", td);
        wh = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Центральный склад'", td);
        shop = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Склад магазина'", td);
        dm = std::make_unique<TDM>();
        login(*dm, "admin", QString::fromUtf8(kAdminPassword));
        return !HasFatalFailure();
    }

    // A goods item of the trading house that nothing has moved yet.
    std::string newGoods(const std::string& name)
    {
        return q("INSERT INTO goods (id_ctg_goods, name, id_measure) SELECT c.id_ctg_goods, $1, g.id_measure "
                 "FROM goods g, (SELECT min(id_ctg_goods) AS id_ctg_goods FROM ctg_goods WHERE id_business = "
                 "$2::int) c WHERE g.name = 'Сахар-песок' RETURNING id_goods",
            name, td);
    }
    // A counterparty of the trading house with one representative of the
    // same name; the representative's id.
    std::string newRepr(const std::string& name)
    {
        return q("WITH c AS (INSERT INTO contragent (id_business, name) VALUES ($1::int, $2) RETURNING id_contragent) "
                 "INSERT INTO repr (id_contragent, id_business, name) SELECT id_contragent, $1::int, $2 FROM c "
                 "RETURNING id_repr",
            td, name);
    }
    std::string contragentOf(const std::string& repr)
    {
        return q("SELECT id_contragent FROM repr WHERE id_repr = $1::int", repr);
    }

    // An approved warehouse operation of one line with the representative at
    // the warehouse, in the business currency.
    int wareOper(const std::string& item, const std::string& repr, const std::string& warehouse, bool in, double amount,
        double price)
    {
        WizOperHeader h;
        h.business = n(td);
        h.typeIn = in;
        h.currencyOper = n(currency);
        h.repr = n(repr);
        h.warehouse = n(warehouse);
        int id = -1;
        RunWizTrans([&] {
            id = CreateWizOper(h, QStringLiteral("header"));
            AddWizLine(id, n(item), QVariant(), amount, price, QVariant(), false, QStringLiteral("line"));
            ApproveWizOper(id, QStringLiteral("visa"));
        });
        return id;
    }

    // Stock and value of the goods item at a warehouse.
    std::pair<double, double> stock(const std::string& warehouse, const std::string& item)
    {
        const QStringList s = QString::fromStdString(
            q("SELECT qty::float8 || '|' || val::float8 FROM op_stock_at($1::int, $2::int, NULL)", warehouse, item))
                                  .split('|');
        return {s.value(0).toDouble(), s.value(1).toDouble()};
    }
    // The settlement of the representative's counterparty in the business currency.
    double balance(const std::string& repr)
    {
        return VarAsFloat(CallServer(QStringLiteral("GetCASumm"), {n(currency), n(contragentOf(repr))}));
    }
    std::string operCount() { return q("SELECT count(*) FROM oper"); }
    std::string lastOper() { return q("SELECT max(id_oper) FROM oper"); }

    std::unique_ptr<TDM> dm;
    std::string td, currency, wh, shop;
};

// A chosen object of the pickers.
inline TSelectedObj chosen(int id, const QString& name, int kind = 0)
{
    TSelectedObj s;
    s.ObjID = id;
    s.ObjName = name;
    s.CAName = name;
    s.ObjType = kind;
    return s;
}

// The revaluation frame on the warehouse with the goods listed (their stock
// and price read) and, when given, the representative chosen.
inline void prepareReVal(
    TfWizReVal& f, const QVariant& warehouse, const std::vector<std::string>& goods, const QVariant& repr)
{
    f.InitReVal(warehouse, std::stoi(goods.at(0)));
    for (size_t i = 1; i < goods.size(); ++i) {
        f.gbWare->putGoods(std::stoi(goods[i]), QStringLiteral("товар"), false);
        f.FillLineCost();
        f.lines()->post();
    }
    if (!repr.isNull())
        f.applyRepr(chosen(repr.toInt(), QStringLiteral("Представитель"), ObjRepr));
}

// Types a value into a field of the current row, as its grid cell does.
inline void typeInto(ClientDataSet* rows, QStringView field, double value)
{
    rows->edit();
    rows->setValue(field, value);
    rows->post();
}

// Types a value into a cell of the lines as the user does: F2 on the cell,
// the value into the editor that opens, Enter.
inline void typeIntoGrid(TWareLinesGrid* box, int line, const QString& field, double value)
{
    QTableView* view = box->DBGridEh1->view();
    const int column = box->DBGridEh1->model()->columnOfField(field);
    ASSERT_GE(column, 0) << field.toStdString();
    view->setCurrentIndex(view->model()->index(line, column));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &f2);
    auto* editor = view->viewport()->findChild<QDoubleSpinBox*>();
    ASSERT_NE(editor, nullptr) << "F2 opens no editor on " << field.toStdString();
    editor->setValue(value);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->viewport()->findChild<QDoubleSpinBox*>(), nullptr) << "Enter closes the editor";
}

// Types the new average price into a line of the revaluation (0 the first).
inline void setNewPrice(TfWizReVal& f, int line, double price)
{
    f.lines()->setRecNo(line + 1);
    typeInto(f.lines(), u"SSPrice", price);
}

} // namespace qrt::client::test
