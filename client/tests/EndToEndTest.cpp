// The client's start-up against the real application server and filter
// server, on a scratch database with the demo data.

#include "ClientServerTest.h"
#include "FixtureHttpServer.h"

#include "BsnSelector.h"
#include "CardFrame.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "GridExport.h"
#include "ListWindow.h"
#include "RefData.h"
#include "RegistrySettings.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "WindowCatalogue.h"
#include "XlsxDesktop.h"
#include "XlsxWorkbook.h"
#include "frCurProp.h"
#include "frCurSelector.h"
#include "frCurrencyList.h"
#include "frURLList.h"
#include "uCurRateUpdater.h"
#include "uDM.h"
#include "uHtmlTableGrid.h"
#include "uLogIn.h"
#include "uMain.h"
#include "uRateHist.h"
#include "uURLWizard.h"
#include "uWebPage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class EndToEnd : public ClientServerTest {
protected:
    void TearDown() override
    {
        ExecHook<TURLWizard>::hook = {};
        ExecHook<TCurRateUpdater>::hook = {};
        ClientServerTest::TearDown();
    }

    // How far the drawing in a row's first cell lies from the cell's centre,
    // across the row (pixels); a large number when nothing is drawn.
    static int checkBoxOffset(QTableWidget& grid, int row)
    {
        grid.resizeColumnToContents(0);
        grid.setColumnWidth(0, 60);
        const QRect cell = grid.visualItemRect(grid.item(row, 0));
        const QImage image = grid.viewport()->grab(cell).toImage();
        const QRgb background = image.pixel(1, 1);
        int left = image.width(), right = -1;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if (image.pixel(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? 1000 : std::abs((left + right) - (image.width() - 1)) / 2;
    }

    // Opens a list window through the main window's action: its frame, or
    // nullptr when no window of that name opened.
    template <class Frame> Frame* openList(TMainForm& form, const char* action, const char* windowName)
    {
        if (!form.action(QString::fromLatin1(action))->isEnabled())
            return nullptr;
        form.action(QString::fromLatin1(action))->trigger();
        TListWindow* window = TListWindow::bringForward(QString::fromLatin1(windowName));
        return window ? qobject_cast<Frame*>(window->frame()) : nullptr;
    }
};

TEST_F(EndToEnd, AdministratorLogsInAndSeesTheMainWindow)
{
    if (!db)
        return; // skipped (or failed) by the fixture
    startServers();
    if (HasFatalFailure() || IsSkipped())
        return;

    prepareClient();
    QStringList boxes;
    DialogService::setHandler([&](const DialogRequest& r) {
        boxes << r.text;
        return QMessageBox::Yes;
    });
    int attempts = 0;
    ExecHook<TLogInForm>::hook = [&](TLogInForm& f) {
        ++attempts;
        if (attempts > 2)
            return false;
        f.edName->setText("admin");
        f.edPassword->setText(attempts == 1 ? "неверный" : QString::fromUtf8(kAdminPassword));
        return true;
    };

    TDM dm;
    dm.DataModuleCreate();
    ASSERT_FALSE(dm.loginFailed()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(boxes, QStringList{"Неверное имя или пароль"});
    EXPECT_FALSE(dm.FIO.trimmed().isEmpty());
    EXPECT_GT(dm.id_User.toInt(), 0);
    EXPECT_FALSE(dm.bsnList().isEmpty());

    TMainForm form(dm);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.statusText(0), "Пользователь: " + dm.FIO);
    for (const char* name : {"aNewWH", "aNewFin", "aNewZac", "aNewRez", "aReVal", "aEditOperFin_FFF", "aShowBlnBsn",
             "aShowDocList", "aShowBJList", "miInv"}) {
        QAction* a = form.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isVisible()) << name;
    }
    EXPECT_TRUE(form.action("miCur")->isEnabled());
    EXPECT_TRUE(form.close());
}

// The client kit on a real provider: open the contacts of a demo
// counterparty, sort and filter them by title, add and change rows, apply
// them back through the server, and export the grid to a workbook.
TEST_F(EndToEnd, ContactListThroughTheKit)
{
    if (!db)
        return;
    startServers();
    if (HasFatalFailure() || IsSkipped())
        return;
    RpcConnection c;
    c.connect({"127.0.0.1", qortPort, "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    c.call("LC_SetBaseName", {db->name()});
    ASSERT_EQ(c.call("DoLogin", {"admin", QString::fromUtf8(kAdminPassword)}).result.toInt(), 1);
    const int idCa = std::stoi(scalar("SELECT min(id_contragent) FROM ca_contact WHERE id_contragent IS NOT NULL"));

    RpcProviderSource source(c);
    ClientDataSet ds;
    ds.setSource(&source);
    ds.setProviderName("dsCAContact");
    ds.setParam(u"@id_ContrAgent", idCa);
    ds.open();
    const int before = ds.recordCount();
    ASSERT_GT(before, 0);

    DataGrid grid;
    grid.setDataSet(&ds);
    auto column = [](const char* field, const char* title, int width) {
        GridColumn col;
        col.field = QString::fromLatin1(field);
        col.title = QString::fromUtf8(title);
        col.width = width;
        return col;
    };
    grid.setColumns(
        {column("FIO", "Контакт|ФИО", 150), column("Post", "Контакт|Должность", 120), column("Phone", "Телефон", 100)});
    grid.setDataSet(&ds);

    // Two new contacts and a changed one, applied back in one transaction.
    for (const char* fio : {"Яковлев Яков", "Аксенов Аким"}) {
        ds.append();
        ds.setValue(u"id_ContrAgent", idCa);
        ds.setValue(u"FIO", QString::fromUtf8(fio));
        ds.setValue(u"Post", QStringLiteral("менеджер"));
        ds.setValue(u"Phone", QStringLiteral("+7 111 111-11-11"));
        ds.post();
    }
    ASSERT_TRUE(ds.locate("FIO", QString::fromUtf8("Яковлев Яков")));
    ds.edit();
    ds.setValue(u"Phone", QStringLiteral("+7 900 000-00-00"));
    ds.post();
    c.call("BeginTruns");
    const ApplyResult applied = ds.applyUpdates(0);
    ASSERT_EQ(applied.errorCount, 0) << (applied.errors.isEmpty() ? "" : applied.errors[0].message.toStdString());
    c.call("CommitTrans");
    EXPECT_EQ(scalar("SELECT phone FROM ca_contact WHERE fio = 'Яковлев Яков'"), "+7 900 000-00-00");

    // Read back, sorted by the name column: "Аксенов" first, "Яковлев" last.
    ds.reopenKeepPosition({"id_Contact"});
    EXPECT_EQ(ds.recordCount(), before + 2);
    grid.sortByColumn(0);
    ds.first();
    EXPECT_EQ(ds.value(u"FIO").toString(), QString::fromUtf8("Аксенов Аким"));
    ds.last();
    EXPECT_EQ(ds.value(u"FIO").toString(), QString::fromUtf8("Яковлев Яков"));

    // A title filter on the post leaves the two new contacts.
    grid.setColumnFilterText(1, QStringLiteral("менеджер"));
    grid.applyTitleFilters();
    EXPECT_EQ(ds.recordCount(), 2);

    // The filtered grid in a workbook, read back cell by cell.
    SetSpreadsheetProbe([] { return true; });
    SetWorkbookOpener([](const QString&) { return true; });
    const QString file = GridEhToExcel(grid, QString());
    SetSpreadsheetProbe({});
    SetWorkbookOpener({});
    ASSERT_FALSE(file.isEmpty());
    const XlsxWorkbook book = XlsxWorkbook::open(file);
    // Rows and columns count from 1 as in the sheet: two title rows, then the data.
    EXPECT_EQ(book.text(1, 1), QStringLiteral("Контакт"));
    EXPECT_EQ(book.text(2, 1), QStringLiteral("ФИО"));
    EXPECT_EQ(book.text(1, 3), QStringLiteral("Телефон"));
    EXPECT_EQ(book.text(3, 1), QString::fromUtf8("Аксенов Аким"));
    EXPECT_EQ(book.text(4, 3), QStringLiteral("+7 900 000-00-00"));
}

// The currency windows on the real servers: the list opens from the main
// window, the card adds a currency and changes a rate, a duplicate name is
// refused with the server's reason while the card stays open, and a user
// without right 9 is refused by the client and by the server.
TEST_F(EndToEnd, CurrencyListAndCardThroughTheServers)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    const QString td = QString::fromStdString(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));

    {
        TDM dm;
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        if (HasFatalFailure())
            return;
        TMainForm form(dm);
        form.show();
        ASSERT_TRUE(form.action("aShowCurrencyList")->isEnabled());
        form.action("aShowCurrencyList")->trigger();
        TListWindow* window = TListWindow::bringForward("TCurrencyList");
        ASSERT_NE(window, nullptr) << boxes.join(" / ").toStdString();
        auto* list = qobject_cast<TfCurrencyList*>(window->frame());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(form.mdiArea()->subWindowList().size(), 1);
        // Several businesses and none chosen: the list waits for a business (the same
        // currencies of several businesses could not be told apart), and so does adding.
        EXPECT_FALSE(list->dataSet()->isActive());
        EXPECT_FALSE(list->aNewCurrency->isEnabled());
        list->aRefresh->trigger();
        EXPECT_FALSE(list->dataSet()->isActive());

        ExecHook<TBsnSelector>::hook = [&](TBsnSelector& s) {
            s.dataSet()->locate("id_business", td.toInt());
            return int(QDialog::Accepted);
        };
        list->bsnSelector()->Button1Click();
        EXPECT_EQ(list->selectedBusiness(), td.toInt());
        EXPECT_TRUE(list->aNewCurrency->isEnabled());
        const int inBusiness = list->dataSet()->recordCount();

        // A new currency through the card: the list stands on it afterwards.
        auto fillCard = [](TCardDialog& d, const char* name) {
            auto* card = static_cast<TfCurProp*>(d.card());
            EXPECT_EQ(d.windowTitle(), "Новая валюта");
            card->edName->setText(QString::fromUtf8(name));
            card->edShortName->setText("фунт");
            card->edISOCode->setText("GBP");
            card->edNumberCode->setText("826");
            card->edValue->setText("1");
            card->edRate->setText("115,25");
            d.okButton()->click();
            return d.result();
        };
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) { return fillCard(d, "Фунт стерлингов"); };
        list->aNewCurrency->trigger();
        ASSERT_EQ(list->dataSet()->recordCount(), inBusiness + 1) << boxes.join(" / ").toStdString();
        EXPECT_EQ(list->dataSet()->asString(u"Name"), "Фунт стерлингов");
        const QString gbp = list->dataSet()->asString(u"Id_Currency");
        EXPECT_EQ(scalar("SELECT id_bsn || ' ' || rate || ' ' || fastaccess || ' ' || avforpay FROM currency "
                         "WHERE id_currency = $1::int",
                      {gbp.toStdString().c_str()}),
            td.toStdString() + " 115.25 true true");

        // A changed rate is confirmed with its change line and saved.
        boxes.clear();
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Валюта - Фунт стерлингов");
            static_cast<TfCurProp*>(d.card())->edRate->setText("120");
            d.okButton()->click();
            return d.result();
        };
        list->aEditCurrency->trigger();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("Подтвердите изменения | Были изменены следующие данные:"));
        EXPECT_TRUE(boxes[0].contains("курс")) << boxes[0].toStdString();
        EXPECT_EQ(scalar("SELECT rate FROM currency WHERE id_currency = $1::int", {gbp.toStdString().c_str()}), "120");
        EXPECT_EQ(list->dataSet()->asString(u"Id_Currency"), gbp);

        // Currencies with a rate source save; the source is named in the change lines only when it changed.
        struct SourceEdit {
            const char* currency;
            bool chooseSource; // pick "ЦБ РФ (…)" in the card
            const char* rate;
            bool sourceLine;
            const char* stored; // rate and source name
        };
        for (const SourceEdit& e : {SourceEdit{"Доллар США", false, "91,5", false, "91.5 ЦБ РФ"},
                 SourceEdit{"Фунт стерлингов", true, "120", true, "120 ЦБ РФ"}}) {
            ASSERT_TRUE(list->dataSet()->locate("Name", QString::fromUtf8(e.currency))) << e.currency;
            const QString id = list->dataSet()->asString(u"Id_Currency");
            boxes.clear();
            ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
                auto* card = static_cast<TfCurProp*>(d.card());
                if (e.chooseSource)
                    card->cbURL->setCurrentIndex(card->cbURL->findText("ЦБ РФ (", Qt::MatchStartsWith));
                EXPECT_TRUE(card->cbURL->currentText().startsWith("ЦБ РФ (")) << e.currency;
                card->edRate->setText(QString::fromUtf8(e.rate));
                d.okButton()->click();
                return d.result();
            };
            list->aEditCurrency->trigger();
            ASSERT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
            EXPECT_TRUE(boxes[0].startsWith("Подтвердите изменения | ")) << boxes[0].toStdString();
            EXPECT_EQ(boxes[0].contains("Обновлять с сайта"), e.sourceLine) << boxes[0].toStdString();
            EXPECT_EQ(scalar("SELECT c.rate || ' ' || u.name FROM currency c JOIN currency_url u USING (id_url) "
                             "WHERE c.id_currency = $1::int",
                          {id.toStdString().c_str()}),
                e.stored);
        }

        // The same name again: the server's reason, the card stays open, nothing is written.
        boxes.clear();
        bool stayedOpen = false;
        ExecHook<TCardDialog>::hook = [&](TCardDialog& d) {
            fillCard(d, "фунт стерлингов");
            stayedOpen = d.result() != QDialog::Accepted;
            return int(QDialog::Rejected);
        };
        list->aNewCurrency->trigger();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("Ошибка сохранения | ")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("уже есть")) << boxes[0].toStdString();
        EXPECT_EQ(list->dataSet()->recordCount(), inBusiness + 1);

        // The selector offers the quick-access currencies; another one comes from the
        // server once, with its rate per unit, and is found in the list afterwards.
        const std::string yen = scalar("INSERT INTO currency (id_bsn, name, shortname, fastaccess, value, rate, "
                                       "avforpay) VALUES ($1::int, 'Иена', 'иена', false, 100, 250, true) "
                                       "RETURNING id_currency",
            {td.toStdString().c_str()});
        TfCurSelector selector;
        selector.LoadCurrencies(td.toInt(), true, false);
        EXPECT_EQ(selector.cbCur->itemText(0), "Выбрать...");
        EXPECT_TRUE(selector.GetCurID().isNull());
        selector.SelectCur(gbp);
        EXPECT_EQ(selector.GetCurName(), "фунт");
        EXPECT_DOUBLE_EQ(selector.GetCurRate(), 120.0);
        const int items = selector.cbCur->count();
        selector.SelectCur(QString::fromStdString(yen).toInt());
        EXPECT_EQ(selector.cbCur->count(), items + 1);
        EXPECT_EQ(selector.cbCur->currentIndex(), 1);
        EXPECT_EQ(selector.GetCurName(), "иена");
        EXPECT_DOUBLE_EQ(selector.GetCurRate(), 2.5);
        selector.SelectCur(QString::fromStdString(yen).toInt());
        EXPECT_EQ(selector.cbCur->count(), items + 1);

        // Opening again brings the same window forward.
        form.action("aShowCurrencyList")->trigger();
        EXPECT_EQ(form.mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(list->selectedBusiness(), td.toInt());
        form.mdiArea()->closeAllSubWindows();
    }

    // A manager without right 9: the client refuses the list, the server the write.
    PQclear(exec("INSERT INTO users (login, password, lastname, firstname) "
                 "VALUES ('manager', crypt('Пароль менеджера', gen_salt('bf')), 'Менеджер', 'Тест')"));
    PQclear(exec("INSERT INTO user_group_member (id_group, id_user) SELECT g.id_group, u.id_user "
                 "FROM user_group g, users u WHERE g.name = 'Менеджеры' AND u.login = 'manager'"));
    boxes.clear();
    TDM dm;
    login(dm, "manager", QStringLiteral("Пароль менеджера"));
    if (HasFatalFailure())
        return;
    for (const ActionOpener& opener : Catalogue().openers())
        if (opener.actionName == "aShowCurrencyList")
            ActionGuard::run(opener.open);
    EXPECT_EQ(TListWindow::bringForward("TCurrencyList"), nullptr);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith("Нет прав!!! | ")) << boxes.last().toStdString();
    try {
        dm.call(
            "CurrencyAdd_2", {"Франк", "фр", "CHF", "756", true, 1, 80.0, true, QVariant(), td.toInt(), QVariant()});
        ADD_FAILURE() << "the server wrote a currency for a user without the right";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("нет прав")) << e.what();
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM currency WHERE name = 'Франк'"), "0");
}

// Rates from a fixture page through the servers: the demo source, whose page
// moved, is set up again with the wizard from the list window; the updater
// reads it for a demo business and saves the chosen rates, a currency only
// the page lists included; the rate history shows the new rate. Both windows
// are answered through their ExecModal hooks.
TEST_F(EndToEnd, RatesFromAFixturePageThroughTheWizardAndTheUpdater)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    const QString td = QString::fromStdString(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    const std::string usd = scalar(
        "SELECT id_currency FROM currency WHERE id_bsn = $1::int AND isocode = 'USD'", {td.toStdString().c_str()});

    qrt::test::FixtureHttpServer web;
    QStringEncoder cp1251("windows-1251");
    web.setPage("/daily?d=05.03.2024",
        {200, "text/html",
            cp1251.encode(QStringLiteral("<html><body><table><tr><td>Меню</td></tr></table><table>"
                                         "<tr><td>Цифр. код<td>Букв. код<td>Единиц<td>Валюта<td>Курс</tr>"
                                         "<tr><td>840<td>USD<td>1<td>Доллар США<td>91,2345</tr>"
                                         "<tr><td>978<td>EUR<td>1<td>Евро<td>99,5</tr>"
                                         "<tr><td>392<td>JPY<td>100<td>Японских иен<td>60,12</tr>"
                                         "</table></body></html>"))});
    SetPageDate(QDate(2024, 3, 5));
    PQclear(exec("UPDATE currency_url SET url = $1 WHERE name = 'ЦБ РФ'", {web.url("/moved").toStdString().c_str()}));

    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    TMainForm form(dm);
    form.show();
    auto* list = openList<TfURLList>(form, "aShowURLList", "TURLList");
    ASSERT_NE(list, nullptr) << boxes.join(" / ").toStdString();
    ASSERT_TRUE(list->dataSet()->locate("Name", QStringLiteral("ЦБ РФ")));
    const QVariant cbr = list->dataSet()->value(u"Id_URL");

    // The wizard opens on the moved page with the reason; the user gives the
    // new address, parses it, chooses table 2 and its columns.
    ExecHook<TURLWizard>::hook = [&](TURLWizard& w) {
        EXPECT_EQ(w.page(), 0);
        EXPECT_TRUE(w.lbPageError->text().startsWith("Невозможно прочитать страницу с адресом " + web.url("/moved")))
            << w.lbPageError->text().toStdString();
        w.edURL->setText(web.url("/daily?d=*dd.*mm.*yyyy"));
        w.NextClick();
        w.btnParse->click();
        EXPECT_EQ(w.tableCount(), 2);
        w.ShowTableNo(2);
        w.UseClick();
        w.NextClick();
        EXPECT_EQ(w.page(), 2);
        const int columns[] = {3, 1, 0, 2, 4}; // name, letter code, digit code, units, rate
        for (int p = 0; p < TURLWizard::ParamCount; ++p)
            w.cbColumns[p]->setCurrentIndex(columns[p]);
        w.btnOk->click();
        return w.result();
    };
    list->aEdit->trigger();
    EXPECT_TRUE(boxes.contains("Внимание | Данные успешно сохранены")) << boxes.join(" / ").toStdString();
    EXPECT_EQ(scalar("SELECT concat_ws('|', url, usetable, colname, coliso, colcode, colrate, colpieces) "
                     "FROM currency_url WHERE name = 'ЦБ РФ'"),
        web.url("/daily?d=*dd.*mm.*yyyy").toStdString() + "|2|4|2|1|5|3");
    EXPECT_EQ(list->dataSet()->value(u"Id_URL"), cbr);
    EXPECT_EQ(list->dataSet()->asInteger(u"UseTable"), 2);

    // A source nobody follows is deleted from the list.
    PQclear(exec("INSERT INTO currency_url (name, url) VALUES ('Лишний', 'https://example.org/')"));
    list->Refresh->trigger();
    ASSERT_TRUE(list->dataSet()->locate("Name", QStringLiteral("Лишний")));
    answer = QMessageBox::Ok;
    list->aDel->trigger();
    answer = QMessageBox::Yes;
    EXPECT_TRUE(boxes.contains("Внимание | Удалить данное значение?"));
    EXPECT_FALSE(list->dataSet()->locate("Name", QStringLiteral("Лишний")));
    EXPECT_EQ(scalar("SELECT count(*) FROM currency_url WHERE name = 'Лишний'"), "0");

    // The updater reads the source for the business and saves every changed row.
    boxes.clear();
    ExecHook<TBsnSelector>::hook = [&](TBsnSelector& s) {
        s.dataSet()->locate("id_business", td.toInt());
        return int(QDialog::Accepted);
    };
    ExecHook<TCurRateUpdater>::hook = [&](TCurRateUpdater& u) {
        u.show();
        u.fBsnSelector->Button1Click();
        u.aReadSites->trigger();
        EXPECT_TRUE(boxes.contains("Ок | Курсы валют успешно прочитаны.")) << boxes.join(" / ").toStdString();
        EXPECT_EQ(u.StringGridRates->Cells(TCurRateUpdater::FirstSourceCol, 0), "ЦБ РФ");
        int jpyRow = -1;
        for (int row = 1; row < u.StringGridRates->RowCount(); ++row)
            if (u.StringGridRates->Cells(TCurRateUpdater::ColISO, row) == "JPY")
                jpyRow = row;
        EXPECT_GT(jpyRow, 0);
        if (jpyRow > 0) {
            EXPECT_TRUE(u.RateAt(jpyRow)->CurrencyId.isNull()) << "a currency only the page lists";
            EXPECT_EQ(u.StringGridRates->item(u.StringGridRates->bodyRow(jpyRow), 1)->foreground().color(), Qt::gray);
        }
        EXPECT_FALSE(u.btnOk->isEnabled());
        // One mark however it is set: a click on the box, Space, "Выделить все".
        int changedRow = -1;
        for (int row = 1; row < u.StringGridRates->RowCount() && changedRow < 0; ++row)
            if (u.RateAt(row)->changed())
                changedRow = row;
        if (changedRow < 0) {
            ADD_FAILURE() << "no rate changed by the reading";
            return int(QDialog::Rejected);
        }
        QTableWidgetItem* box = u.StringGridRates->item(u.StringGridRates->bodyRow(changedRow), 0);
        auto clickBox = [&] {
            const QPoint at = u.StringGridRates->visualItemRect(box).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, u.StringGridRates->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(u.StringGridRates->viewport(), &e);
            }
        };
        auto pressSpace = [&] {
            u.StringGridRates->setCurrentItem(box);
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(u.StringGridRates, &e);
        };
        for (auto toggle : {std::function<void()>(clickBox), std::function<void()>(clickBox),
                 std::function<void()>(pressSpace), std::function<void()>(pressSpace)}) {
            toggle();
            const bool marked = u.RateAt(changedRow)->Selected;
            EXPECT_EQ(box->checkState() == Qt::Checked, marked);
            EXPECT_EQ(u.btnOk->isEnabled(), marked);
        }
        EXPECT_FALSE(u.RateAt(changedRow)->Selected);
        u.aSelectAll->trigger();
        EXPECT_TRUE(u.btnOk->isEnabled());
        EXPECT_LE(checkBoxOffset(*u.StringGridRates, 0), 1) << "the check box is centred in its cell";
        u.btnOk->click();
        return u.result();
    };
    form.action("aShowRateUpdater")->trigger();
    EXPECT_TRUE(boxes.contains("Сохранить данные? | Сохранить новые курсы валют?"));
    EXPECT_TRUE(boxes.contains("Курсы сохранены | Новые курсы валют успешно сохранены"))
        << boxes.join(" / ").toStdString();
    EXPECT_EQ(scalar("SELECT string_agg(isocode || ' ' || rate || ' ' || value || ' ' || avforpay, ', ' "
                     "ORDER BY isocode) FROM currency WHERE id_bsn = $1::int",
                  {td.toStdString().c_str()}),
        "EUR 99.5 1 true, JPY 60.12 100 true, USD 91.2345 1 true");

    // The rate history read through the server.
    ClientDataSet history;
    history.setSource(&dm.caSource());
    history.setProviderName("dsRateHist");
    history.setParam(u"@Id_Currency", QString::fromStdString(usd).toInt());
    history.setParam(u"@Id_business", td.toInt());
    history.setParam(u"@DateFrom", QDateTime(QDate::currentDate(), QTime(0, 0)));
    history.open();
    ASSERT_GT(history.recordCount(), 0);
    history.last();
    EXPECT_DOUBLE_EQ(history.asFloat(u"RealRate"), 91.2345);

    // The rate history window shows the stored rate on today's row of the business.
    TRateHist* window = ShowRateHist();
    ASSERT_TRUE(window);
    window->lcCrn->setCurrentIndex(window->lcCrn->findText(
        QString::fromStdString(scalar("SELECT name FROM currency WHERE id_currency = $1::int", {usd.c_str()}))));
    window->LoadRates();
    const QTableWidget* table = window->AdvStringGrid1;
    int column = -1;
    for (int c = 2; c < table->columnCount(); ++c)
        if (table->item(0, c) && table->item(0, c)->text() == QStringLiteral("Торговый дом"))
            column = c;
    ASSERT_GT(column, 0);
    const int today = table->rowCount() - 1;
    EXPECT_EQ(table->item(today, 1)->text(), QDate::currentDate().toString(u"dd.MM.yyyy"));
    EXPECT_EQ(table->item(today, column)->text(), QStringLiteral("91,2345"));
    window->close();
    SetPageDate({});
    form.mdiArea()->closeAllSubWindows();
}

} // namespace
