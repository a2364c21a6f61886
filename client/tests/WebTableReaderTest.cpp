// The web table reader: date placeholders, entities, the tokeniser's table
// numbering and extraction, the grid display, decoding, and reading pages
// from a fixture HTTP server and from local files.

#include "FixtureHttpServer.h"

#include "AppErrorLog.h"
#include "uHtmlTableGrid.h"
#include "uHyperParse.h"
#include "uPageProgress.h"
#include "uURLParser.h"
#include "uWebPage.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qrt::client;
using qrt::test::FixtureHttpServer;

namespace {

// Follows a web page through the reader: the address gets its date, the bytes are loaded and
// decoded, the text is split into tags and text runs, and a numbered table is cut out and shown in
// a grid. The first tests feed strings straight to each step. Those on the PageLoading fixture
// fetch pages from a local HTTP server or from files and check the text, the tables or the Russian
// reason for a failure. Most extraction checks share one sample page, encoded here as Windows-1251
// or by the caller as UTF-8.
QByteArray cp1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// A central bank's daily page: a menu table, the rates table (a header row,
// a rate per 100 units, decimal commas, an entity, a name over two lines),
// a table with a TH row, and a table holding a nested one.
QString dailyPage(const QString& charset)
{
    // The charset goes into the meta tag and nowhere else; the caller must encode the returned
    // text to match, or the page will decode wrongly.
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">"
                          "<title>Курсы валют</title></head><body>\n"
                          "<table class=\"menu\"><tr><td>Главная</td><td>Курсы</td></tr></table>\n"
                          "<!-- rates -->\n<table class=\"data\">\n"
                          "<tr><td>Цифр. код</td><td>Букв. код</td><td>Единиц</td><td>Валюта</td><td>Курс</td></tr>\n"
                          "<tr><td>840</td><td>USD</td><td>1</td><td>Доллар США</td><td>91,2345</td></tr>\n"
                          "<tr><td>978</td><td>EUR</td><td>1</td><td>Евро</td><td>99,5</td></tr>\n"
                          "<tr><td>392</td><td>JPY</td><td>100</td><td>Японских\n иен</td><td>60,12</td></tr>\n"
                          "<tr><td>156</td><td> CNY </td><td>10</td><td>Китайский&nbsp;юань </td><td>12,5</td></tr>\n"
                          "</table>\n"
                          "<table><tr><th>Код</th><th>Курс</th></tr><tr><td>1</td><td>2</td></tr></table>\n"
                          "<table><tr><td>x<table><tr><td>y</td></tr></table></td></tr></table>\n"
                          "</body></html>")
        .arg(charset);
}

std::optional<THtmlTable> table(int n, const QString& html)
{
    // Tables count from 1, and the whole page is passed as a single line of the list.
    return ExtractHtmlTable(n, QStringList{html});
}

TEST(WebTableReader, DatePlaceholdersTakeTheTrailingDigits)
{
    const QDate march5(2024, 3, 5);
    const QDate nov9(2024, 11, 9);
    struct Case {
        const char* address;
        QDate date;
        const char* expected;
    };
    // A placeholder takes as many trailing digits as it has letters: for 9 November 2024 "*y*m*d"
    // gives 4, 1 and 9, so "419", and "*yy-*m" gives "24-1". Letter case does not matter in a
    // placeholder, while the rest of the address keeps its own. The last case shows that a second
    // "*dd" stays as written.
    const Case cases[] = {
        {"http://x/?d=*dd.*mm.*yyyy", march5, "http://x/?d=05.03.2024"},
        {"http://x/*yyyy/*mm/*dd.htm", march5, "http://x/2024/03/05.htm"},
        {"http://x/*y*m*d", nov9, "http://x/419"},
        {"http://x/*yy-*m", nov9, "http://x/24-1"},
        {"http://x/*DD.*MM.*YYYY", march5, "http://x/05.03.2024"},
        {"http://X/Path/Daily.ASP", march5, "http://X/Path/Daily.ASP"},
        {"http://x/*dd/*dd", march5, "http://x/05/*dd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandDatePlaceholders(QString::fromLatin1(c.address), c.date), QString::fromLatin1(c.expected))
            << c.address;
}

TEST(WebTableReader, EntitiesOfTheTableAndShortNumericReferences)
{
    // Decoding makes one pass, so "&amp;lt;" ends as "&lt;" and not "<". Named entities need their
    // semicolon and exact case: "&Eacute;" decodes, "&EACUTE;" stays. A numeric reference may end
    // at a blank, which is swallowed ("&#65 x" gives "Ax"), but 1234 and hexadecimal 410 are left
    // as written.
    const std::pair<const char*, const char*> cases[] = {
        {"a&nbsp;b", "a b"},
        {"a&#160;b", "a b"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#1234;", "&#1234;"},
        {"&#x410;", "&#x410;"},
        {"&nbsp b", "&nbsp b"},
        {"&amp;lt;", "&lt;"},
        {"&lt;&gt;&quot;", "<>\""},
        {"&eacute;&yuml;", "éÿ"},
        {"&Eacute;&EACUTE;", "É&EACUTE;"},
        {"&euro; &foo; &#12x;", "&euro; &foo; &#12x;"},
        {"&#65 x", "Ax"},
        {"&#9;|", " |"},
        {"a & b", "a & b"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(DecodeHtmlEntities(QString::fromUtf8(given)), QString::fromUtf8(expected)) << given;
}

TEST(WebTableReader, TokeniserTagsParametersCommentsAndTextRuns)
{
    THyperParse p;
    // Six items are expected: the TABLE tag, its text, the comment, the TD tag, the text "x" and
    // the closing TR. Tag names come out in upper case, and the blank in "< /tr>" is skipped.
    p.Parse(QStringLiteral("<TABLE border=1 class=\"a b\" x>text &amp; more<!-- note -- ><td\nwidth=5>!x< /tr>"));
    ASSERT_EQ(p.Count(), 6);
    const THtmlInfo& t = p.Items(0);
    EXPECT_TRUE(t.IsTag);
    EXPECT_EQ(t.TagName, "TABLE");
    ASSERT_EQ(t.Params.size(), 3);
    EXPECT_EQ(t.Params[0].Raw, "border=1");
    // A blank inside quotes does not split a parameter; Raw keeps the quotes and Value drops them.
    EXPECT_EQ(t.Params[1].Raw, "class=\"a b\"");
    EXPECT_EQ(t.Params[1].Name, "class");
    EXPECT_EQ(t.Params[1].Value, "a b");
    EXPECT_EQ(t.Params[2].Name, "x");
    EXPECT_FALSE(p.Items(1).IsTag);
    EXPECT_EQ(p.Items(1).Text, "text & more");
    EXPECT_EQ(p.Items(2).TagName, "!--");
    // A comment is kept as a tag named "!--" whose words are its parameters; the closing "--" is
    // not counted among them.
    ASSERT_EQ(p.Items(2).Params.size(), 1);
    EXPECT_EQ(p.Items(2).Params[0].Raw, "note");
    // A line break inside a tag separates like a blank.
    EXPECT_EQ(p.Items(3).TagName, "TD");
    // value(0) yields an empty parameter when the list is empty, so a miss fails the check instead
    // of reading past the end.
    EXPECT_EQ(p.Items(3).Params.value(0).Value, "5");
    // A text run does not keep a leading "!".
    EXPECT_EQ(p.Items(4).Text, "x");
    EXPECT_EQ(p.Items(5).TagName, "/TR");
}

TEST(WebTableReader, TablesAreNumberedByStartTagsNestedOnesIncluded)
{
    const QString page = dailyPage(QStringLiteral("utf-8"));
    // The five are the menu, the rates, the TH table, the outer table and the one nested in it,
    // which therefore has number 5.
    EXPECT_EQ(CountHtmlTables(QStringList{page}), 5);
    const auto menu = table(1, page);
    ASSERT_TRUE(menu);
    EXPECT_EQ(*menu, THtmlTable({{"Главная", "Курсы"}}));

    const auto rates = table(2, page);
    ASSERT_TRUE(rates);
    ASSERT_EQ(rates->size(), 5);
    EXPECT_EQ(rates->at(0), QStringList({"Цифр. код", "Букв. код", "Единиц", "Валюта", "Курс"}));
    // The line break and the blank after it inside the cell become a single blank.
    EXPECT_EQ(rates->at(3), QStringList({"392", "JPY", "100", "Японских иен", "60,12"}));
    EXPECT_EQ(rates->at(4), QStringList({"156", "CNY", "10", "Китайский юань", "12,5"}));

    // TH cells are not counted, so the two rows have 0 and 2 cells, and rows of unequal length
    // give no table.
    EXPECT_FALSE(table(3, page)) << "a TH row has no TD cells";
    EXPECT_FALSE(table(4, page)) << "a table holding another one";
    EXPECT_TRUE(table(5, page)) << "the nested table itself";
    // Numbers past the last table and below 1 give an empty result, not an error.
    EXPECT_FALSE(table(6, page));
    EXPECT_FALSE(table(0, page));
}

TEST(WebTableReader, UnequalRowsGiveNothingAndAnUnclosedTableEmptyCells)
{
    // The cells have no closing tags: the next TD or the end of the row ends a cell.
    const QString row5 = QStringLiteral("<tr><td>1<td>2<td>3<td>4<td>5</tr>");
    EXPECT_FALSE(table(1, "<table>" + row5 + row5 + "<tr><td>1<td>2<td>3<td>4</tr></table>"));
    // Pieces of a cell are trimmed and joined without a separator.
    const auto joined = table(1, "<table>" + row5 + "<tr><td>1<td>2<td> 12 <b>,</b> 5 <td>4<td>5</tr></table>");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->at(1).at(2), "12,5");
    const auto unclosed = table(1, "<table>" + row5 + row5);
    ASSERT_TRUE(unclosed);
    // Without the closing table tag the shape is still right, two rows of five, but the cell texts
    // are empty.
    EXPECT_EQ(*unclosed, THtmlTable(2, QStringList(5)));
    const auto empty = table(1, QStringLiteral("<table></table>"));
    // A table without rows is a success with an empty value, which callers must tell apart from
    // the empty optional of a failure.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(WebTableReader, GridShowsTheFirstRowFixedAndAHiddenLastRow)
{
    TStringGrid grid;
    ASSERT_TRUE(ShowHtmlTable(QStringList{"<table><tr><td>Код<td>Курс</tr></table>"}, 1, &grid));
    EXPECT_TRUE(grid.hasFixedRow());
    EXPECT_EQ(grid.ColCount(), 2);
    // The source table has one row, which becomes the fixed header. The second row counted here is
    // a blank body row, kept hidden.
    EXPECT_EQ(grid.RowCount(), 2);
    // Cells takes the column first and then the row.
    EXPECT_EQ(grid.Cells(1, 0), "Курс");
    EXPECT_TRUE(grid.isRowHidden(grid.bodyRow(1)));
    EXPECT_GE(grid.columnWidth(0), QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance("Код"));

    // The same grid is reused, so a failed table must also undo the fixed row and the two columns
    // of the previous one, leaving one cell with the message.
    EXPECT_FALSE(ShowHtmlTable(QStringList{dailyPage("utf-8")}, 3, &grid));
    EXPECT_FALSE(grid.hasFixedRow());
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(0, 0), "Разбор невозможен");
    EXPECT_EQ(grid.columnWidth(0), 120);

    EXPECT_FALSE(ShowHtmlTable(QStringList{dailyPage("utf-8")}, 0, &grid));
    EXPECT_EQ(grid.Cells(0, 0), "Разбор невозможен") << "n below 1 leaves the grid";
}

TEST(WebTableReader, PagesDecodeByHeaderBomOrMetaElseWindows1251)
{
    const QString text = QStringLiteral("Доллар США");
    // With no header, byte order mark or meta tag to go by, the bytes are read as Windows-1251.
    EXPECT_EQ(DecodePage(cp1251(text)), text);
    EXPECT_EQ(DecodePage(text.toUtf8(), "text/html; charset=UTF-8"), text);
    EXPECT_EQ(DecodePage(cp1251(text), "text/html; charset=\"windows-1251\""), text);
    // The byte order mark selects UTF-8 and is dropped from the text, while a meta tag, as in the
    // next check, stays in it.
    EXPECT_EQ(DecodePage("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(DecodePage("<meta charset='utf-8'>" + text.toUtf8()), "<meta charset='utf-8'>" + text);
    // An unknown charset name is no error: decoding falls back to Windows-1251.
    EXPECT_EQ(DecodePage(cp1251(text), "text/html; charset=no-such-charset"), text);
}

// Google Test builds a new fixture for each test, so the pages set on the server and the requests
// it has counted do not carry over. The text of the latest load stays in text for the test to
// examine.
class PageLoading : public ::testing::Test {
protected:
    // Reads with the loader; the error text, empty on success.
    QString load(const QString& address, int timeoutMs = 2000, qint64 maxBytes = TPageLoader::kMaxBytes)
    {
        TPageLoader loader;
        loader.setTimeout(timeoutMs);
        loader.setMaxBytes(maxBytes);
        loader.start(address);
        // The loader lives inside this method, so the read must be over, and its text and error
        // copied, before the method returns.
        loader.waitForFinished();
        text = loader.text();
        return loader.error();
    }

    FixtureHttpServer web;
    QString text;
};

TEST_F(PageLoading, FixturePagesInBothCharsetsGiveTheSameTable)
{
    // The charset comes from a different place each time: the meta tag for the first and third
    // pages, the HTTP header for the second.
    web.setPage("/cbr1251", {200, "text/html", cp1251(dailyPage("windows-1251"))});
    web.setPage("/cbr-utf8", {200, "text/html; charset=utf-8", dailyPage("utf-8").toUtf8()});
    web.setPage("/meta-utf8", {200, "text/html", dailyPage("utf-8").toUtf8()});
    std::optional<THtmlTable> first;
    for (const char* path : {"/cbr1251", "/cbr-utf8", "/meta-utf8"}) {
        ASSERT_EQ(load(web.url(path)), "") << path;
        const auto rates = table(2, text);
        ASSERT_TRUE(rates) << path;
        EXPECT_EQ(rates->at(1).at(3), "Доллар США") << path;
        // Nothing is there to compare in the first round; later rounds compare with the round
        // before, so in the end all three tables must be equal.
        if (first) {
            EXPECT_EQ(*rates, *first) << path;
        }
        first = rates;
    }
}

TEST_F(PageLoading, FailuresSayWhy)
{
    // The fourth field makes the server accept the request and never answer; the fifth, used by
    // the next page, adds header lines.
    web.setPage("/silent", {200, "text/html", {}, true});
    web.setPage("/moved", {301, "text/html", {}, false, "Location: http://127.0.0.1/new\r\n"});
    web.setPage("/huge", {200, "text/html", QByteArray(4096, 'x')});
    EXPECT_EQ(load(web.url("/missing")), "Сервер ответил кодом 404 Fixture");
    // The 300 ms limit is reported in seconds with a decimal comma, hence "0,3".
    EXPECT_EQ(load(web.url("/silent"), 300), "Страница не ответила за 0,3 с");
    // A redirect is not followed: the load fails and names the new address.
    EXPECT_EQ(load(web.url("/moved")), "Страница перенесена по адресу http://127.0.0.1/new");
    EXPECT_EQ(load(web.url("/huge"), 2000, 1000), "Страница больше 1000 байт; чтение прервано");
    EXPECT_EQ(TPageLoader::kMaxBytes, 10 * 1024 * 1024);
    const QString scheme
        = QStringLiteral("Адрес страницы должен начинаться с http://, https:// или file: либо быть полным путем к "
                         "файлу: ");
    // The refused address is appended as given, so one message prefix serves all three cases.
    for (const char* address : {"ftp://x/r", "d:\\rates.htm", "rates.htm"})
        EXPECT_EQ(load(QString::fromLatin1(address)), scheme + QString::fromLatin1(address));
    EXPECT_EQ(load(QStringLiteral("  ")), "Не указан адрес страницы");
    EXPECT_EQ(web.requests.count("/silent"), 1) << "one GET, no retry";

    // A network failure in Russian; the technical text goes to the error log.
    QTemporaryDir logDir;
    ErrorLog::setPath(logDir.filePath("Error.log"));
    // Nothing is expected to listen on port 1 of the local machine, so the connection is refused
    // at once. The user's message names just the host; the full address goes to the log.
    EXPECT_EQ(load(QStringLiteral("http://127.0.0.1:1/rates")), "Ошибка сети: Сервер 127.0.0.1 отказал в соединении");
    QFile log(logDir.filePath("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("http://127.0.0.1:1/rates: "));
    ErrorLog::setPath({});
}

TEST_F(PageLoading, LocalFilesByPathOrFileUrl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rates.htm");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp1251(dailyPage("windows-1251")));
    // Closing flushes the page to disk before the loader opens the same file.
    f.close();
    for (const QString& address : {path, QUrl::fromLocalFile(path).toString()}) {
        ASSERT_EQ(load(address), "") << address.toStdString();
        EXPECT_TRUE(text.contains("Японских")) << address.toStdString();
    }
    EXPECT_EQ(load(dir.filePath("none.htm")), "Файл не найден: " + dir.filePath("none.htm"));
    // The size limit holds for local files as well as for HTTP.
    EXPECT_EQ(load(path, 2000, 100), "Страница больше 100 байт; чтение прервано");
}

// The parser expands the address for the page date, parses a page once and
// keeps the last page when a load fails.
TEST_F(PageLoading, UrlParserKeepsThePageOfTheLastGoodLoad)
{
    // The page is registered under the expanded address, so the load succeeds only if the date was
    // really put in; the unexpanded address would get a 404.
    web.setPage("/d?05.03.2024", {200, "text/html", cp1251(dailyPage("windows-1251"))});
    SetPageDate(QDate(2024, 3, 5));
    TURLParser parser;
    QString reason;
    EXPECT_TRUE(parser.Load(web.url("/d?*dd.*mm.*yyyy"), &reason)) << reason.toStdString();
    // Address returns the address as it was given, placeholders included.
    EXPECT_EQ(parser.Address(), web.url("/d?*dd.*mm.*yyyy"));
    // Row 0 is the header, so row 2 is the euro line and column 1 its letter code.
    EXPECT_EQ(parser.ExtractTable(2)->at(2).at(1), "EUR");
    EXPECT_FALSE(parser.Load(web.url("/gone"), &reason));
    EXPECT_EQ(reason, "Сервер ответил кодом 404 Fixture");
    // The failed load must leave both the old address and the old page, so table 2 can still be
    // extracted.
    EXPECT_EQ(parser.Address(), web.url("/d?*dd.*mm.*yyyy"));
    EXPECT_TRUE(parser.ExtractTable(2));
    // A table past the last one and one that cannot be read say why.
    EXPECT_FALSE(parser.ExtractTable(6, &reason));
    EXPECT_EQ(reason, "На странице таблиц: 5, а источник указывает таблицу 6");
    EXPECT_FALSE(parser.ExtractTable(3, &reason));
    EXPECT_EQ(reason, "Таблица 3 не поддается разбору");
    // The page date is global; a null date removes it so that later tests do not inherit 5 March.
    SetPageDate({});
}

// A page that does not answer shows the progress window; "Отмена" stops it.
TEST_F(PageLoading, ProgressWindowCancelsALongRead)
{
    web.setPage("/silent", {200, "text/html", {}, true});
    bool seen = false;
    // DownloadPage blocks until the read ends, so the click has to be queued beforehand. It comes
    // 200 ms after the window is due, which leaves time for it to appear.
    QTimer::singleShot(TPageProgress::kShowAfterMs + 200, [&] {
        // DownloadPage does not hand out its window, so it is looked up among the application's
        // top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPageProgress*>(w); p && p->isVisible()) {
                seen = true;
                p->btnCancel->click();
            }
    });
    QStringList lines;
    QString reason;
    EXPECT_FALSE(DownloadPage(web.url("/silent"), lines, &reason));
    EXPECT_TRUE(seen);
    // A cancelled read has a reason of its own, distinct from the timeout message.
    EXPECT_EQ(reason, "Чтение страницы отменено");
}

} // namespace
