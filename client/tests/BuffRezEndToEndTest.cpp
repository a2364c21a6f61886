// Operation buffers and reservations on the real servers: the buffer picker
// with the temporary buffer first and a buffer added from it, the buffer
// window's file written and read back (a malformed file refused whole, no
// operation twice in the temporary buffer); a reservation made in the
// warehouse editor, listed in "Резервирования" without moving stock, shipped
// in part from the list, the rest still outstanding; a failed first read of
// the list shown to the user, the window not left open.

#include "ClientServerTest.h"

#include "DataGrid.h"
#include "InputDialogs.h"
#include "Journal.h"
#include "ListWindow.h"
#include "OperBuffers.h"
#include "Operations.h"
#include "RefData.h"
#include "SelectedObj.h"
#include "UserError.h"
#include "frArc.h"
#include "frBuffSelector.h"
#include "frCurSelector.h"
#include "frOperWare.h"
#include "frRepRez.h"
#include "uArc201.h"
#include "uBuffSelector.h"
#include "uMain.h"
#include "uOperBuff.h"
#include "uOperWare.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace qrt::client::test {
namespace {

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<none>");
}

class BuffRezEndToEnd : public ClientServerTest {
protected:
    void TearDown() override
    {
        ExecHook<TBuffSelector>::hook = {};
        ExecHook<TFrmInputBoxStr>::hook = {};
        ExecHook<TBsnSelector>::hook = {};
        form.reset();
        dm.reset();
        ClientServerTest::TearDown();
    }
    // Both servers, the subsystems' windows in the catalogue and the main
    // window of admin; false when the test is skipped or has failed.
    bool openAsAdmin()
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        SetupJournal(Catalogue());
        dm = std::make_unique<TDM>();
        login(*dm, "admin", QString::fromUtf8(kAdminPassword));
        if (HasFatalFailure())
            return false;
        form = std::make_unique<TMainForm>(*dm);
        form->show();
        return true;
    }
    // "Резервирования" opened from the main window for the business.
    void showReservations(const std::string& business)
    {
        ExecHook<TBsnSelector>::hook = [business](TBsnSelector& d) {
            d.dataSet()->locate(QStringLiteral("id_business"), std::stoi(business));
            return int(QDialog::Accepted);
        };
        form->action(QStringLiteral("aShowArc201"))->trigger();
    }
    std::string q(const char* sql, const std::string& a = {})
    {
        return a.empty() ? scalar(sql) : scalar(sql, {a.c_str()});
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainForm> form;
};

TEST_F(BuffRezEndToEnd, BuffersThroughThePickerAndTheBufferFile)
{
    if (!openAsAdmin())
        return;
    // Three demo operations in the order the buffer lists them.
    const QStringList ids = QString::fromStdString(
        q("SELECT string_agg(id_oper::text, ',' ORDER BY datecreate, id_oper) FROM "
          "(SELECT id_oper, datecreate FROM oper WHERE NOT deleted AND opervid = 2 ORDER BY id_oper LIMIT 3) o"))
                                .split(',');
    ASSERT_EQ(ids.size(), 3);
    const QString line = QLatin1Char(',') + ids.join(QLatin1Char(','));

    // The picker starts on the temporary buffer; "Добавить" makes a buffer and stands on it; OK takes it.
    ExecHook<TFrmInputBoxStr>::hook = [](TFrmInputBoxStr& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Новый буфер"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("Название буфера"));
        d.Edit1->setText(QStringLiteral("Отгрузки"));
        return int(QDialog::Accepted);
    };
    ExecHook<TBuffSelector>::hook = [](TBuffSelector& d) {
        TfBuffSelector* list = d.fBuffSelector1;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор буфера"));
        EXPECT_EQ(list->currentName(), QStringLiteral("Временный буфер"));
        EXPECT_EQ(list->currentCode(), TOperBuffers::kLocalBuffer);
        EXPECT_FALSE(list->findChild<QAction*>(QStringLiteral("aEdit"))->isEnabled());
        EXPECT_FALSE(list->findChild<QAction*>(QStringLiteral("aDel"))->isEnabled());
        list->findChild<QAction*>(QStringLiteral("aAdd"))->trigger();
        EXPECT_EQ(list->currentName(), QStringLiteral("Отгрузки"));
        EXPECT_TRUE(d.okButton()->isEnabled());
        return int(QDialog::Accepted);
    };
    form->action(QStringLiteral("aShowOperBuff"))->trigger();
    TListWindow* window = TListWindow::bringForward(QStringLiteral("TOperBuff"));
    ASSERT_NE(window, nullptr) << boxes.join(" / ").toStdString();
    auto* buff = qobject_cast<TOperBuff*>(window->content());
    ASSERT_NE(buff, nullptr);
    EXPECT_EQ(buff->edBuff->text(), QStringLiteral("Временный буфер"));
    EXPECT_FALSE(buff->aSave->isEnabled());
    buff->findChild<QPushButton*>(QStringLiteral("btnBuff"))->click(); // "..."
    EXPECT_EQ(buff->edBuff->text(), QStringLiteral("Отгрузки"));
    const std::string stored = q("SELECT id_buff FROM oper_buff WHERE name = 'Отгрузки'");
    EXPECT_EQ(buff->bufferCode(), std::stoi(stored));

    // A file of the three operations fills the stored buffer at once; written back it is the same line.
    const QString file = dir.filePath(QStringLiteral("ops.bds"));
    writeFile(file, line);
    buff->loadFromFile(file);
    EXPECT_EQ(q("SELECT string_agg(id_oper::text, ',' ORDER BY id_buffitem) FROM oper_buff_item WHERE id_buff = "
                "$1::int",
                  stored),
        ids.join(QLatin1Char(',')).toStdString());
    EXPECT_EQ(buff->shownRows()->recordCount(), 3);
    EXPECT_TRUE(buff->aSave->isEnabled());
    const QString back = dir.filePath(QStringLiteral("back.bds"));
    buff->saveToFile(back);
    EXPECT_EQ(readFile(back), line);

    // A malformed line is refused whole before anything is added; "Нет" keeps the buffer's rows.
    writeFile(file, line + QStringLiteral(",12a"));
    answer = QMessageBox::No;
    EXPECT_THROW(buff->loadFromFile(file), UserError);
    EXPECT_EQ(buff->shownRows()->recordCount(), 3);

    // The temporary buffer takes each operation once, however often the file is read.
    buff->showBuffer(TOperBuffers::kLocalBuffer, QStringLiteral("Временный буфер"));
    writeFile(file, line);
    buff->loadFromFile(file);
    buff->loadFromFile(file);
    EXPECT_EQ(BufferFileLine(*buff->shownRows()), line);
    // "Да" empties it first.
    answer = QMessageBox::Yes;
    writeFile(file, QLatin1Char(',') + ids.at(1));
    buff->loadFromFile(file);
    EXPECT_EQ(BufferFileLine(*buff->shownRows()), QLatin1Char(',') + ids.at(1));
    delete window;
}

TEST_F(BuffRezEndToEnd, AReservationShippedInPartStaysOutstanding)
{
    if (!openAsAdmin())
        return;
    const std::string td = q("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const std::string wh
        = q("SELECT id_warehouse FROM warehouse WHERE id_business = $1::int AND name = 'Центральный склад'", td);
    const std::string repr = q("SELECT min(r.id_repr) FROM repr r JOIN contragent c ON c.id_contragent = "
                               "r.id_contragent WHERE r.id_business = $1::int",
        td);
    const std::string sugar = q("SELECT id_goods FROM goods WHERE name = 'Сахар-песок'");
    const auto stock = [&] {
        return scalar("SELECT coalesce(sum(qty), 0)::float8 FROM op_stock_move WHERE id_goods = $1::int AND "
                      "id_warehouse = $2::int",
            {sugar.c_str(), wh.c_str()});
    };
    const std::string stockBefore = stock();
    ASSERT_GE(std::stod(stockBefore), 10);

    // A reservation of 10 sugar from the main window.
    form->action(QStringLiteral("aNewRez"))->trigger();
    TOperWare* w = shownWindow<TOperWare>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    TfOperWare* f = w->fOperWare1;
    TSelectedObj own;
    own.id_business = QString::fromStdString(td).toInt();
    own.ObjID = QString::fromStdString(wh).toInt();
    own.ObjName = QStringLiteral("Центральный склад");
    own.ObjType = ObjWarehouse;
    f->applyOwnObject(own);
    TSelectedObj other;
    other.ObjID = QString::fromStdString(repr).toInt();
    other.ObjName = QString::fromStdString(q("SELECT name FROM repr WHERE id_repr = $1::int", repr));
    other.CAName = QString::fromStdString(
        q("SELECT c.name FROM repr r JOIN contragent c ON c.id_contragent = r.id_contragent WHERE r.id_repr = $1::int",
            repr));
    other.ObjType = ObjRepr;
    f->applyOtherObject(other);
    f->fCurSelector1->SelectCur(QString::fromStdString(q("SELECT id_currency FROM business WHERE id_business = "
                                                         "$1::int",
                                                           td))
                                    .toInt());
    f->addGoodsLine(QString::fromStdString(sugar).toInt(), QStringLiteral("Сахар-песок"));
    f->lines()->edit();
    f->lines()->setValue(u"AmountOper", 10);
    f->lines()->setValue(u"PriceOper", 120);
    f->lines()->post();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    const std::string rez = q("SELECT max(id_oper) FROM oper WHERE opervid = 201");
    EXPECT_EQ(stock(), stockBefore);

    // "Резервирования" for the business lists it, 10 still to ship.
    showReservations(td);
    TArc201* arc = TArc201::instance();
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    ClientDataSet& rows = *arc->fRepRez1->dataSet();
    const auto outstanding = [&] {
        if (!rows.locate(QStringLiteral("id_Oper"), QString::fromStdString(rez).toInt()))
            return QStringLiteral("<not listed>");
        return QStringLiteral("%1/%2/%3/%4")
            .arg(rows.value(u"AmountOper").toDouble())
            .arg(rows.value(u"Sended").toDouble())
            .arg(rows.value(u"WareDept").toDouble())
            .arg(rows.asBoolean(u"HasDept") ? 1 : 0);
    };
    EXPECT_EQ(outstanding(), QStringLiteral("10/0/10/1"));

    // "Отгрузить" opens the shipment of what is left; 4 of it approved on OK.
    arc->fRepRez1->findChild<QAction*>(QStringLiteral("aSend"))->trigger();
    w = shownWindow<TOperWare>();
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    ClientDataSet* lines = w->fOperWare1->lines();
    ASSERT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(lines->value(u"AmountOper").toDouble(), 10);
    lines->edit();
    lines->setValue(u"AmountOper", 4);
    lines->post();
    w->btnOk->click();
    ASSERT_EQ(shownWindow<TOperWare>(), nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(q("SELECT count(*) || '|' || count(checkdate) FROM oper WHERE id_operparent = $1::int", rez), "1|1");
    EXPECT_EQ(std::stod(stock()), std::stod(stockBefore) - 4);
    // The editor's change message re-read the list with the window's filters.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(outstanding(), QStringLiteral("10/4/6/1"));

    // With "Показывать операции" the shipment is listed under the reservation.
    arc->setShowOperations(true);
    auto* children = qobject_cast<TfArc*>(arc->childJournal.frame);
    ASSERT_NE(children, nullptr);
    arc->aXXXRExecute();
    outstanding(); // stands on the reservation
    ASSERT_TRUE(children->dataSet()->isActive());
    EXPECT_EQ(children->dataSet()->recordCount(), 1);
    EXPECT_EQ(children->dataSet()->value(u"id_OperParent").toString().toStdString(), rez);
    delete TListWindow::bringForward(QStringLiteral("TArc201"));
    EXPECT_EQ(TArc201::instance(), nullptr);
}

TEST_F(BuffRezEndToEnd, AFailedFirstLoadOfReservationsIsShown)
{
    if (!openAsAdmin())
        return;
    PQclear(exec(R"(ALTER FUNCTION "UN_ArcBy_201" RENAME TO "UN_ArcBy_201_gone")"));
    boxes.clear();
    showReservations(q("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    EXPECT_EQ(TArc201::instance(), nullptr);
    EXPECT_EQ(TListWindow::bringForward(QStringLiteral("TArc201")), nullptr);
    EXPECT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
    PQclear(exec(R"(ALTER FUNCTION "UN_ArcBy_201_gone" RENAME TO "UN_ArcBy_201")"));
}

} // namespace
} // namespace qrt::client::test
