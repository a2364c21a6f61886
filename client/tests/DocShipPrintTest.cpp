// The shipping documents' books filled from small fixtures and read back by
// openpyxl and printed by LibreOffice: the waybill, the delivery note and
// the warehouse request, with the requisites lines, the gross mass in words,
// the page-break words and the request's print date, forwarder and comment.

#include "DocShipPrint.h"
#include "NumTools.h"
#include "SheetReadBack.h"
#include "XlsxWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace qrt;
using namespace qrt::client;

namespace {

QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}

// Takes the same way as a field's value, Decimal in a variant and then DocMoney, and needs text
// that parses.
DocMoney money(const char* text)
{
    return *DocMoney::fromVariant(dec(text));
}

// One record of the fields given as "name=value" (a value "#n" is a decimal,
// "@yyyy-mm-dd" a date, anything else a text).
ValueRowsData record(const QStringList& pairs)
{
    ValueRowsData d;
    QVariantList row;
    // Only the first "=" splits the pair, so a value may itself contain one. The first character
    // of the value chooses the type, so a text that starts with "#" or "@" cannot be given.
    for (const QString& pair : pairs) {
        const QString name = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (value.startsWith(u'#')) {
            d.fields << TemplateField(name, FieldType::Bcd, 4);
            // The text after "#" must be a number. A code written this way loses its leading
            // zeros: the payer's BIK is 47003608 here and expected as 047003608 in print.
            row << dec(value.mid(1).toLatin1().constData());
        } else if (value.startsWith(u'@')) {
            d.fields << TemplateField(name, FieldType::DateTime);
            row << dateTimeValue(QDate::fromString(value.mid(1), Qt::ISODate), QTime(0, 0));
        } else {
            d.fields << TemplateField(name, FieldType::String);
            row << value;
        }
    }
    // The row was filled in step with the fields, so value i belongs to field i.
    d.rows << row;
    return d;
}

// n goods lines of the fields given, each field's value the text with the
// line number for "%1" (decimals: "#" and a number).
ValueRowsData goods(int n, const QStringList& pairs)
{
    ValueRowsData d;
    // Numbers start at 1, so with twelve lines the last name is "Кабель 12". With n = 0 neither
    // fields nor rows would be set.
    for (int i = 1; i <= n; ++i) {
        // The replacement edits a list in place, hence the copy of pairs. It runs before the types
        // are read, so "Numb=#%1" turns into "Numb=#7" and becomes the decimal 7.
        const ValueRowsData one = record(QStringList(pairs).replaceInStrings(QStringLiteral("%1"), QString::number(i)));
        // Each pass sets the same fields again, as the pairs differ only in their values.
        d.fields = one.fields;
        d.rows << one.rows.first();
    }
    return d;
}

// The key is kept beside the text so that a failure shows the cell; only a "^" at the very start
// of a text counts.
QStringList markersLeft(const QJsonObject& cells)
{
    QStringList left;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toString().startsWith(u'^'))
            left << it.key() + u'=' + it.value().toString();
    return left;
}

// The texts of the cells in the order of their rows, then columns.
QStringList texts(const QJsonObject& cells)
{
    // The keys are texts such as "10,1", which would sort before "2,1". Row and column are turned
    // into numbers so that the list follows the sheet from top to bottom and left to right.
    QList<std::pair<std::pair<int, int>, QString>> sorted;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        sorted.append(
            {{it.key().section(u',', 0, 0).toInt(), it.key().section(u',', 1).toInt()}, it.value().toString()});
    std::sort(sorted.begin(), sorted.end());
    QStringList out;
    for (const auto& [pos, text] : sorted)
        out << text;
    return out;
}

// Header record shared by the waybill and the delivery note. The parties are filled unevenly on
// purpose of the requisites lines: RC has only a name and a bank, giving "ИП Петров в ПАО Банк",
// while Payer has address, account, bank and BIK but no correspondent account.
const QStringList kParties{QStringLiteral("OrgName=ООО Ромашка"), QStringLiteral("RC_Name=ИП Петров"),
    QStringLiteral("RC_Bank=ПАО Банк"), QStringLiteral("Payer_Name=ЗАО Лютик"), QStringLiteral("Payer_Address=Тула"),
    QStringLiteral("Payer_Acc=40702810000000000001"), QStringLiteral("Payer_Bank=Банк Тулы"),
    QStringLiteral("Payer_BIK=#47003608"), QStringLiteral("Doc_Num=17"), QStringLiteral("Doc_Date=@2026-05-07"),
    QStringLiteral("DocCurName=руб"), QStringLiteral("DocCurPartName=коп"), QStringLiteral("OKPO=01234567"),
    QStringLiteral("OKPD=51.19"), QStringLiteral("Dept=Склад 2"), QStringLiteral("Base=Договор"),
    QStringLiteral("Base_Num=Д-1"), QStringLiteral("Base_Date=@2026-01-12"), QStringLiteral("Buh=Сидорова А. А."),
    QStringLiteral("Chif_Post=Директор"), QStringLiteral("Chif_FIO=Иванов И. И."),
    QStringLiteral("Checker_post=Директор"), QStringLiteral("Checker_Name=Иванов И. И."),
    QStringLiteral("Puter_post=Кладовщик"), QStringLiteral("Puter_Name=Петров П. П."),
    QStringLiteral("Puter_Date=@2026-05-07")};

class DocShipPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Built from this file's location, so the working directory does not matter, but the
        // source tree has to be there.
        qputenv("QRT_DOCS_TEMPL",
            QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs_templ")).toUtf8());
    }
    // The setting is process-wide and would otherwise stay in force for tests outside this class.
    void TearDown() override { qunsetenv("QRT_DOCS_TEMPL"); }
    QTemporaryDir dir;
};

// A book of the table: its template and markers, the texts it must show (each the whole text
// of a cell, in the order of the sheet) and its pages.
struct Book {
    // Names the case in failure messages and also the saved file, so it has to differ between
    // books.
    const char* what;
    QString file;
    QList<DocMarker> markers;
    QStringList shown;
    // Compared twice: with our own count and, where the tools are installed, with the pages of the
    // PDF.
    int pages;
    // The book owns its data, and the print job later points into it.
    ValueRowsData header, lines;
};

} // namespace

TEST(DocShipPrint, RequisitesLineNamesOnlyTheFilledParts)
{
    // The cases show how separators follow the parts: the bank is joined by "в" and the others by
    // commas, and a part that is empty or only a space goes together with its label. A BIK of
    // eight digits is padded to nine, one that has nine stays as it is.
    struct Case {
        const char *name, *address, *acc, *bank, *bik, *corAcc, *line;
    } cases[] = {
        {"ООО Ромашка", "", "", "", "", "", "ООО Ромашка"},
        {"ООО Ромашка", "", "", "ПАО Банк", "", "", "ООО Ромашка в ПАО Банк"},
        {"ООО Ромашка", "Тула", "407", "ПАО Банк", "44525225", "301",
            "ООО Ромашка, Тула, р/с 407 в ПАО Банк, БИК 044525225, корр/с 301"},
        {"ООО Ромашка", " ", "407", "", "044525225", " ", "ООО Ромашка, р/с 407, БИК 044525225"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocRequisitesLine(QString::fromUtf8(c.name), QString::fromUtf8(c.address), QString::fromUtf8(c.acc),
                      QString::fromUtf8(c.bank), QString::fromUtf8(c.bik), QString::fromUtf8(c.corAcc)),
            QString::fromUtf8(c.line));
}

TEST(DocShipPrint, GrossMassInTonnesAndKilograms)
{
    // Whole tonnes are written in words and the kilograms as three digits, so 1.005 ends in "005".
    // Rounding to the kilogram comes before the split: 0.9996 is 999.6 kg, which rounds to 1000
    // and carries over to "Один 000". 21.0304 drops its 0.4 kg and ends in "030".
    struct Case {
        const char *tonnes, *words;
    } cases[] = {
        {"1.25", "Один 250"},
        {"1.005", "Один 005"},
        {"0.9996", "Один 000"},
        {"0", "Ноль 000"},
        {"21.0304", "Двадцать один 030"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocBruttoWords(money(c.tonnes)), QString::fromUtf8(c.words)) << c.tonnes;
}

TEST_F(DocShipPrintTest, BooksFilledReadBackAndPrinted)
{
    // Here the price includes VAT, 2 * 120 = 240, while the delivery note's lines below give it
    // without: 2 * 100 = 200, plus 40. Both come to 240 a line, so one set of totals serves both.
    const QStringList wbillLine{QStringLiteral("Code=К-%1"), QStringLiteral("PRCNum=П-%1"),
        QStringLiteral("Articul=А-%1"), QStringLiteral("Amount=#2"), QStringLiteral("Price=#120"),
        QStringLiteral("WareName=Кабель силовой медный с изоляцией из поливинилхлоридного пластиката, позиция %1"),
        QStringLiteral("MesName=шт"), QStringLiteral("PackType=ящик"), QStringLiteral("PalaceCount=#1"),
        QStringLiteral("Brutto=#0.25"), QStringLiteral("SummWare=#240"), QStringLiteral("CardNum=%1")};
    const QStringList invLine{QStringLiteral("Numb=#%1"), QStringLiteral("WareName=Кабель %1"),
        QStringLiteral("MesName=шт"), QStringLiteral("MesCode=796"), QStringLiteral("Amount=#2"),
        QStringLiteral("Price=#100"), QStringLiteral("woVAT=#200"), QStringLiteral("VAT=#20"),
        QStringLiteral("VATVal=#40"), QStringLiteral("SummWare=#240"), QStringLiteral("PackType=ящик"),
        QStringLiteral("AmountInPalace=#2"), QStringLiteral("PalaceCount=#1"), QStringLiteral("Brutto=#0.25")};
    // Totals for n of the lines above: 240 in money, quantity 2 and one package each, then the
    // number of lines. The gross mass is passed in as text and has to be worked out by hand: 5
    // lines of 0.25 are 1.25, and 30 are 7.5.
    const auto shipTotals = [](int n, const char* brutto) {
        return DocShipTotals{
            DocMoney::fromInt(240 * n), DocMoney::fromInt(2 * n), money(brutto), DocMoney::fromInt(n), n};
    };
    // Five lines of 240 make 1200.
    const QString words5 = QStringLiteral("Всего отпущено на сумму Одна тысяча двести рублей 00 копеек");
    // A day before the request's Doc_Date, so the two dates cannot be mixed up unnoticed: the
    // title must show 7 May, the shipping date 8 May.
    const QDateTime printed(QDate(2026, 5, 7), QTime(16, 30));

    std::vector<Book> books;
    books.push_back(
        {"waybill of 5 lines", QStringLiteral("WayBill.xlsx"), {}, {}, 1, record(kParties), goods(5, wbillLine)});
    // The markers are made from the header already stored in the book, which is why they are
    // filled in after the push.
    books.back().markers = WBillMarkers(books.back().header, shipTotals(5, "1.25"));
    // A text listed twice must stand in two cells, because the search below goes on after each
    // hit. "Один 250" is the mass of 1.25 tonnes.
    books.back().shown = {QStringLiteral("ООО Ромашка"), QStringLiteral("ИП Петров в ПАО Банк"),
        QStringLiteral("ЗАО Лютик, Тула, р/с 40702810000000000001 в Банк Тулы, БИК 047003608"),
        QStringLiteral("Цена, руб. коп"), QStringLiteral("-----------"), QStringLiteral("Пять"), QStringLiteral("Пять"),
        QStringLiteral("Один 250"), QStringLiteral("Один 250"), words5, QStringLiteral("07 Мая 2026 г.")};
    // Long lines spread the waybill over three pages: two breaks.
    books.push_back({"waybill over three pages", QStringLiteral("WayBill.xlsx"), {}, {}, 3, record(kParties),
        goods(30, wbillLine)});
    books.back().markers = WBillMarkers(books.back().header, shipTotals(30, "7.5"));
    // "Два" is the number of page breaks in words and "Семь 500" the mass of 7.5 tonnes.
    books.back().shown = {QStringLiteral("Два"), QStringLiteral("Семь 500")};

    books.push_back({"delivery note of 4 lines", QStringLiteral("Inv.xlsx"), {}, {}, 1,
        record(kParties + QStringList{QStringLiteral("VAT=#20")}), goods(4, invLine)});
    books.back().markers = InvMarkers(books.back().header, shipTotals(4, "0"));
    // The footer numbers are sums over four lines: 4 * 40 = 160 of VAT and 4 * 240 = 960 in total.
    books.back().shown = {QStringLiteral("ООО Ромашка"), QStringLiteral("ИП Петров в ПАО Банк"),
        QStringLiteral("ООО Ромашка"), QStringLiteral("Сумма без учета НДС, руб"), QStringLiteral("Кабель 4"),
        QStringLiteral("160"), QStringLiteral("960"), QStringLiteral("-----------"), QStringLiteral("Четыре"),
        QStringLiteral("Всего отпущено на сумму Девятьсот шестьдесят рублей 00 копеек")};

    books.push_back({"warehouse request of 12 lines", QStringLiteral("WHOrd.xlsx"), {}, {}, 1,
        record({QStringLiteral("Doc_Num=5"), QStringLiteral("Doc_Date=@2026-05-08"), QStringLiteral("Payer=ИП Петров"),
            QStringLiteral("OpComment=Въезд со двора\r\nЗвонить за час\r\nПропуск на охране\r\nГрузить аккуратно")}),
        goods(12,
            {QStringLiteral("Numb=#%1"), QStringLiteral("WareName=Кабель %1"), QStringLiteral("MesName=шт"),
                QStringLiteral("Amount=#3")})});
    books.back().markers = WHOrdMarkers(books.back().header, 12, printed, QStringLiteral("Иванов И. И."));
    // The record names no forwarder, so a line of 47 underscores is expected in its place. The
    // comment went in with "\r\n" breaks and must come back with "\n" alone, below its caption.
    books.back().shown = {QStringLiteral("Заявка на склад №5 от 07 Мая 2026 г."),
        QStringLiteral("Получатель: ИП Петров"), QStringLiteral("Дата отгрузки: 08 Мая 2026 г., пятница"),
        QStringLiteral("Экспедитор:") + QString(47, u'_'), QStringLiteral("Менеджер: Иванов И. И."),
        QStringLiteral("Кабель 12"), QStringLiteral("Всего наименований: 12"),
        QStringLiteral("Комментарий: \nВъезд со двора\nЗвонить за час\nПропуск на охране\nГрузить аккуратно")};

    // Either program may be absent; the loop then still checks the filled books and leaves out the
    // PDF part.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    for (Book& b : books) {
        SCOPED_TRACE(b.what);
        const bool request = b.file.startsWith(u"WHOrd");
        // The job holds pointers into b, which stay good because no book is added once this loop
        // has begun. The anchor names the marker of the goods table: "^Code" in the waybill,
        // "^Numb" in the two others.
        DocPrintJob job{b.file, b.markers, &b.header, &b.lines,
            b.file.startsWith(u"WayBill") ? QStringLiteral("^Code") : QStringLiteral("^Numb")};
        // The words that count page breaks are asked for in the waybill and the delivery note, not
        // in the request.
        job.breakWords = !request;
        const XlsxWorkbook book = FillDocTemplate(job);
        EXPECT_EQ(book.printedPageCount(), b.pages);
        // Two books share the waybill template, so the file is named after the case:
        // "waybill_of_5_lines.xlsx".
        const QString path = dir.filePath(QString::fromLatin1(b.what).replace(u' ', u'_') + QStringLiteral(".xlsx"));
        book.save(path);
        const QJsonObject cells = SheetReadBack(path);
        EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();
        // The texts stand in the sheet in this order.
        const QStringList all = texts(cells);
        // Marks where the next search starts. It moves past each hit, which enforces the order and
        // stops one cell from serving two expected texts.
        qsizetype from = 0;
        for (const QString& text : std::as_const(b.shown)) {
            const qsizetype at = all.indexOf(text, from);
            EXPECT_GE(at, 0) << "missing after " << from << ": " << text.toStdString();
            // A missing text leaves the position where it was, so the texts after it are still
            // searched for and reported on their own.
            from = at < 0 ? from : at + 1;
        }
        if (request) {
            // The comment's row grows to its four lines.
            for (auto it = cells.begin(); it != cells.end(); ++it)
                if (it.value().toString().startsWith(QStringLiteral("Комментарий")))
                    EXPECT_GT(book.rowHeight(it.key().section(u',', 0, 0).toInt()), 40);
        }
        if (office.isEmpty() || pdfinfo.isEmpty())
            continue;
        // The office suite prints it on the pages counted.
        QProcess convert;
        // Runs once a book and is waited for before the next one starts, so the shared profile
        // directory is not in use by two office processes at once.
        convert.start(office,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                QStringLiteral("--outdir"), dir.path(), path});
        ASSERT_TRUE(convert.waitForFinished(180000));
        QProcess info;
        // replace changes the string it is called on, so a copy of the path is turned into the
        // PDF's name.
        info.start(pdfinfo, {QString(path).replace(QStringLiteral(".xlsx"), QStringLiteral(".pdf"))});
        ASSERT_TRUE(info.waitForFinished(30000));
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                               .match(QString::fromUtf8(info.readAllStandardOutput()));
        // Stops the test before the capture is read: without a match it would be empty and turn
        // into 0 pages.
        ASSERT_TRUE(pages.hasMatch());
        EXPECT_EQ(pages.captured(1).toInt(), b.pages);
    }
}
