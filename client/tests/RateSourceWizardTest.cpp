// The rate-source wizard on a fixture page: table paging, the choice of the
// table, the column lists and the checks of "Далее" and "OK".

#include "FixtureHttpServer.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "uHtmlTableGrid.h"
#include "uURLWizard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qrt::client;
using qrt::test::FixtureHttpServer;

namespace {

// Three tables: rates (name, code, units, rate), one with rows of unequal length, a menu.
const char* const kPage = "<html><body>"
                          "<table><tr><td>Валюта<td>Код<td>Единиц<td>Курс</tr>"
                          "<tr><td>Доллар<td>USD<td>1<td>91,2</tr><tr><td>Иена<td>JPY<td>100<td>60,1</tr></table>"
                          "<table><tr><td>a<td>b</tr><tr><td>c</tr></table>"
                          "<table><tr><td>Меню</td></tr></table></body></html>";

class RateSourceWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture page is served at /rates alone; the last test asks for /gone, which gets a
        // 404.
        web.setPage("/rates", {200, "text/html; charset=utf-8", QByteArray(kPage)});
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + " | " + r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { DialogService::setHandler({}); }

    // Tables and columns are numbered from 1, and 0 means none chosen, so open(0) is a new source.
    // The column order is name, ISO code, number code, units, rate.
    void open(int table, int name = 0, int iso = 0, int code = 0, int pieces = 0, int rate = 0)
    {
        w.OpenRateSource(QStringLiteral("ЦБ"), web.url("/rates"), table, name, iso, code, pieces, rate);
    }
    // Takes the message out of the list, so whatever remains in boxes is a message that no check
    // has expected.
    QString lastBox() { return boxes.isEmpty() ? QString() : boxes.takeLast(); }

    FixtureHttpServer web;
    TURLWizard w;
    QStringList boxes;
};

TEST_F(RateSourceWizard, PagingChoosingAndLeavingTheTablePage)
{
    open(0);
    EXPECT_EQ(w.tableCount(), 3);
    EXPECT_EQ(w.shownTable(), 0);
    EXPECT_EQ(w.lbTable->text(), "Таблица 0 из 3");
    // The button is enabled when the shown table differs from the chosen one; here both are 0.
    EXPECT_FALSE(w.btnUse->isEnabled()) << "table 0 shown and chosen";
    EXPECT_TRUE(w.browser->toPlainText().contains("<table>")) << "the page as text";

    w.ShowTableNo(1);
    EXPECT_FALSE(w.btnPrev->isEnabled());
    EXPECT_TRUE(w.btnNextTable->isEnabled());
    // Two clicks lead from table 1 to table 3, the last, where only the way back stays open.
    w.btnNextTable->click();
    w.btnNextTable->click();
    EXPECT_EQ(w.lbTable->text(), "Таблица 3 из 3");
    EXPECT_FALSE(w.btnNextTable->isEnabled());
    EXPECT_TRUE(w.btnPrev->isEnabled());

    // Table 2 has a row of two cells and a row of one. It can be paged to, but the grid shows a
    // notice instead of cells and the table cannot be chosen.
    w.btnPrev->click(); // the table that cannot be read
    EXPECT_EQ(w.grid->Cells(0, 0), "Разбор невозможен");
    w.UseClick();
    EXPECT_EQ(lastBox(), "Ошибка | Данная таблица не поддается разбору и не может быть использована");

    // Pages are counted from 0: 1 is the choice of the table and 2 is what the title calls step 3
    // of 3.
    w.setPage(1);
    w.ShowTableNo(1);
    w.NextClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не выбрана таблица с курсами");
    EXPECT_EQ(w.page(), 1);
    w.UseClick();
    EXPECT_EQ(w.chosenTable(), 1);
    EXPECT_FALSE(w.btnUse->isEnabled());
    w.btnNextTable->click();
    EXPECT_TRUE(w.btnUse->isEnabled()) << "another table shown";
    // Table 2 is shown while table 1 is the chosen one, so Next refuses. Paging back to table 1
    // does not restore the choice; UseClick is needed again.
    w.NextClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не выбрана таблица с курсами");
    w.btnPrev->click();
    w.NextClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не выбрана таблица с курсами") << "\"Использовать\" not pressed again";
    w.UseClick();
    w.NextClick();
    EXPECT_EQ(w.page(), 2);
    // Every refusal above was taken out by lastBox(), so this proves that the last NextClick
    // raised no message.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w.windowTitle(), "Настройка загрузки курсов валют - Настройка (шаг 3 из 3)");
    EXPECT_EQ(w.cbColumns[TURLWizard::PRate]->count(), 4);
    // List items count from 0, so item 3 is the fourth column, named after its header cell.
    EXPECT_EQ(w.cbColumns[TURLWizard::PRate]->itemText(3), "Курс");
}

TEST_F(RateSourceWizard, AStoredSourceShowsItsTableAndColumns)
{
    // The ISO code and the number code both point at column 2. Next lets that pass, and it is what
    // the check for equal columns on OK finds.
    open(1, 1, 2, 2, 3, 4);
    EXPECT_EQ(w.shownTable(), 1);
    EXPECT_FALSE(w.btnUse->isEnabled());
    w.setPage(1);
    // A stored table counts as chosen, so Next goes on without UseClick.
    w.NextClick();
    EXPECT_EQ(w.page(), 2) << lastBox().toStdString();
    EXPECT_EQ(w.cbColumns[TURLWizard::PPieces]->currentText(), "Единиц");
    EXPECT_EQ(w.cbColumns[TURLWizard::PRate]->currentText(), "Курс");
    QStringList cells;
    for (int i = 0; i < w.lbColumns[TURLWizard::PRate]->count(); ++i)
        cells << w.lbColumns[TURLWizard::PRate]->item(i)->text();
    // The header cell is not among the values; the two data rows are followed by one empty entry.
    EXPECT_EQ(cells, QStringList({"91,2", "60,1", ""}));

    // OK's checks in order: name, each list, then equal columns.
    w.edName->setText("  ");
    w.FinishClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не указано название ресурса");
    w.edName->setText("ЦБ");
    w.FinishClick();
    EXPECT_EQ(lastBox(), "Ошибка | Выбраны одинаковые столбцы для разных параметров");
    // Clearing the number code shows the order of the checks: a list without a choice is reported
    // before columns are compared. The list of sample values empties too.
    w.cbColumns[TURLWizard::PCode]->setCurrentIndex(-1);
    w.FinishClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не выбран столбец для параметра");
    EXPECT_EQ(w.column(TURLWizard::PCode), 2) << "no choice keeps the remembered column";
    EXPECT_TRUE(w.lbColumns[TURLWizard::PCode]->count() == 0);

    // A changed address that was not parsed again is not the one saved.
    w.edURL->setText(web.url("/other"));
    EXPECT_EQ(w.openedAddress(), web.url("/rates"));
}

TEST_F(RateSourceWizard, ANewSourceHasEmptyListsUntilATableIsChosen)
{
    open(0);
    w.setPage(1);
    // Nothing is shown and nothing is chosen, both 0, and Next lets that pass; the first test is
    // refused because it shows table 1 without choosing it.
    w.NextClick();
    EXPECT_EQ(w.page(), 2);
    EXPECT_EQ(w.cbColumns[TURLWizard::PName]->count(), 0);
    // open() has filled in a name, so OK gets past the name check and stops at the first empty
    // list.
    w.FinishClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не выбран столбец для параметра");
}

TEST_F(RateSourceWizard, AnUnreadablePageIsRefusedWithItsAddress)
{
    // The inner catch checks the text and throws again, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                w.OpenRateSource("ЦБ", web.url("/gone"), 1, 1, 2, 3, 4, 5);
            } catch (const UserError& e) {
                EXPECT_EQ(e.text(),
                    "Невозможно прочитать страницу с адресом " + web.url("/gone")
                        + "\nСервер ответил кодом 404 Fixture");
                throw;
            }
        },
        UserError);
    // After the failed opening the wizard holds no tables but can still be used: the checks below
    // run on its first page.
    EXPECT_EQ(w.tableCount(), 0);
    w.setPage(0);
    w.edURL->clear();
    w.NextClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не указан адрес");
    // Next and Browse both refuse an empty address, each with its own wording.
    w.BrowseClick();
    EXPECT_EQ(lastBox(), "Ошибка | Не указан URL");
}

} // namespace
