/*
 * Fills the Excel templates of the transfer document, the VAT invoice and the invoice for payment
 * from small fixtures, then reads the saved books back and compares cell texts. The header and
 * lines builders supply the data, totalsOf the matching totals, and a job ties them to a template
 * by pointer, so the fixtures must outlive the filling. The fixture class points QRT_DOCS_TEMPL at
 * the source tree's templates and gives each test its own directory. The last test walks a table
 * of templates and compares the counted pages with those of a PDF made by LibreOffice.
 */
#include "DocPrint.h"
#include "SheetReadBack.h"
#include "UserError.h"
#include "XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// Rates shown as the editors show them ("0%").
class Rows : public ValueRowsData {
public:
    Rows()
    {
        // The field is ignored: any Decimal gets the percent sign, so 20 reads "20%" and 0 reads
        // "0%". Other kinds of value fall back to their plain text.
        display = [](const QVariant& v, const TemplateField&) {
            return valueKind(v) == ValueKind::Decimal ? QString::number(v.value<Decimal>().toDouble()) + u'%'
                                                      : v.toString();
        };
    }
};

// The text must be a valid decimal, as the parsed result is dereferenced without a check.
QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}

QVariant date(int y, int m, int d)
{
    return dateTimeValue(QDate(y, m, d), QTime(0, 0));
}

// Builds a single header record. Seller name and rate are parameters because the tests vary them:
// the name decides whether a legal form is spelt out, and the rate "0" leads to the "без НДС"
// texts.
Rows header(const char* orgName, const char* rate)
{
    Rows h;
    const auto text
        = [&h](const char* name) { h.fields << TemplateField(QString::fromLatin1(name), FieldType::String); };
    const auto code = [&h](const char* name) { h.fields << TemplateField(QString::fromLatin1(name), FieldType::Bcd); };
    for (const char* name : {"Doc_Num", "OrgName", "Address", "Sender_Name", "Sender_Address2", "RC_Name",
             "RC_Address2", "ExtDocNum", "Bayer_Name", "Bayer_Address", "Chif", "Buh", "customer", "Payer", "Bank",
             "Acc1", "Acc2", "DocCurName", "DocCurPartName", "PBUL"})
        text(name);
    // These codes are decimals and so cannot hold a leading zero. INN 772012345 has nine digits
    // here and is expected in print as 0772012345; KPP and BIK are likewise padded to nine digits.
    for (const char* name : {"INN", "KPP", "Bayer_INN", "Bayer_KPP", "BIK"})
        code(name);
    h.fields << TemplateField(QStringLiteral("Doc_Date"), FieldType::DateTime)
             << TemplateField(QStringLiteral("ExtDocDate"), FieldType::DateTime)
             << TemplateField(QStringLiteral("VAT"), FieldType::Bcd, 2, QStringLiteral("0%"));
    // Values are matched to fields by position only: twenty texts, five codes, two dates and the
    // rate, in the order they were added above. A new field needs its value at the same place in
    // this list.
    h.rows << QVariantList{QStringLiteral("17"), QString::fromUtf8(orgName), QStringLiteral("Москва, ул. Тверская, 1"),
        QStringLiteral("ООО Склад"), QStringLiteral("Химки"), QStringLiteral("ИП Петров"), QStringLiteral("Тула"),
        QStringLiteral("П-5"), QStringLiteral("ИП Петров"), QStringLiteral("Тула, ул. Ленина, 2"),
        QStringLiteral("Иванов И. И."), QStringLiteral("Сидорова А. А."), QStringLiteral("ИП Петров"),
        QStringLiteral("ИП Петров"), QStringLiteral("ПАО Банк"), QStringLiteral("40702810000000000001"),
        QStringLiteral("30101810400000000225"), QStringLiteral("руб"), QStringLiteral("коп"), QString(),
        dec("772012345"), dec("77201001"), dec("7100123456"), dec("710001001"), dec("44525225"), date(2026, 5, 7),
        date(2026, 3, 2), dec(rate)};
    return h;
}

// n goods lines of the transfer document's fields, long Cyrillic names.
Rows lines(int n, const char* rate)
{
    // The values further down follow the order in which the fields are added here, so the two must
    // be changed together.
    Rows l;
    for (const char* name : {"WareCode", "WareName", "MesName_Code", "MesName_calc", "Akz", "Country_code",
             "Country_calc", "GTD", "MesName"})
        l.fields << TemplateField(QString::fromLatin1(name), FieldType::String);
    l.fields << TemplateField(QStringLiteral("Numb"), FieldType::Integer)
             << TemplateField(QStringLiteral("Amount"), FieldType::Float);
    // The VAT sum is held under two spellings that differ only in case, which is why the value
    // list below gives it twice.
    for (const char* name : {"Price", "woVAT", "VatVal", "VATVal", "SummWare"})
        l.fields << TemplateField(QString::fromLatin1(name), FieldType::Bcd, 4);
    l.fields << TemplateField(QStringLiteral("VAT"), FieldType::Bcd, 2, QStringLiteral("0%"));
    // Only the exact text "0" counts as no VAT; any other rate gets the sums of 20%: 2 * 100 =
    // 200, plus 40, is 240. Without VAT the total stays 240 and all of it is the sum without VAT,
    // so totalsOf needs no other total.
    const bool noVat = QByteArray(rate) == "0";
    for (int i = 1; i <= n; ++i)
        l.rows << QVariantList{QStringLiteral("A-%1").arg(i),
            QStringLiteral("Кабель силовой медный с изоляцией из поливинилхлоридного пластиката, позиция %1").arg(i),
            QStringLiteral("796"), QStringLiteral("шт"), QStringLiteral("без акциза"), QStringLiteral("643"),
            QStringLiteral("Россия"), QStringLiteral("10130010/010126/0000001"), QStringLiteral("шт (796)"), i, 2.0,
            dec("100"), dec(noVat ? "240" : "200"), dec(noVat ? "0" : "40"), dec(noVat ? "0" : "40"), dec("240"),
            dec(rate)};
    return l;
}

// Gives "row,column=text" for each cell that still starts with a marker's "^", so a failed check
// names the places. A "^" further inside a text is not noticed.
QStringList markersLeft(const QJsonObject& cells)
{
    QStringList left;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toString().startsWith(u'^'))
            left << it.key() + u'=' + it.value().toString();
    return left;
}

// Returns the first match in the order of the keys, which sort as text ("10,1" before "2,1"). The
// prefix should therefore fit one cell only. Without a match the result is empty and the caller's
// comparison fails.
QString cellWith(const QJsonObject& cells, const QString& prefix)
{
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toString().startsWith(prefix))
            return it.value().toString();
    return QString();
}

// Counts cells, not rows: a row with two matching cells adds two, which the zero-rate check of the
// VAT invoice relies on.
int rowsHolding(const QJsonObject& cells, const QString& prefix)
{
    int n = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        n += it.value().toString().startsWith(prefix) ? 1 : 0;
    return n;
}

class DocPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path is built from this source file's own location, so the tests need the source
        // tree at hand but not a particular working directory.
        qputenv("QRT_DOCS_TEMPL",
            QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs_templ")).toUtf8());
    }
    // The variable belongs to the whole process, so it is removed again and does not reach tests
    // that run later.
    void TearDown() override { qunsetenv("QRT_DOCS_TEMPL"); }
    // Saves under the template's own name, so that a test can open the same book again. A second
    // print of that template in one test overwrites the first.
    QJsonObject print(const DocPrintJob& job)
    {
        const QString path = dir.filePath(job.templateFile);
        FillDocTemplate(job).save(path);
        return SheetReadBack(path);
    }
    QTemporaryDir dir;
};

// Must agree with what lines() builds: 240 a line in total and 40 of VAT, or 0 at the rate "0".
// For 60 lines at 20% that is 14400 and 2400.
DocTotals totalsOf(int n, const char* rate)
{
    const bool noVat = QByteArray(rate) == "0";
    return {DocMoney::fromInt(240 * n), DocMoney::fromInt(noVat ? 0 : 40 * n), n};
}

} // namespace

TEST(DocPrint, LegalFormOfTheSeller)
{
    // ООО is spelt out with either flag and in either letter case, while ЗАО is spelt out only
    // when the flag is true. The name as typed follows in brackets, "ооо" staying in small
    // letters. ИП is left as it is.
    EXPECT_EQ(OrgNameWithLegalForm(QStringLiteral("ООО Ромашка"), true),
        QStringLiteral("Общество с ограниченной ответственностью Ромашка (ООО Ромашка)"));
    EXPECT_EQ(OrgNameWithLegalForm(QStringLiteral("ооо Ромашка"), false),
        QStringLiteral("Общество с ограниченной ответственностью Ромашка (ооо Ромашка)"));
    EXPECT_EQ(OrgNameWithLegalForm(QStringLiteral("ЗАО Лютик"), true),
        QStringLiteral("Закрытое акционерное общество Лютик (ЗАО Лютик)"));
    EXPECT_EQ(OrgNameWithLegalForm(QStringLiteral("ЗАО Лютик"), false), QStringLiteral("ЗАО Лютик"));
    EXPECT_EQ(OrgNameWithLegalForm(QStringLiteral("ИП Петров"), true), QStringLiteral("ИП Петров"));
}

TEST_F(DocPrintTest, TransferDocumentWithOneAndSixtyLines)
{
    // One line keeps the document on a single page and sixty carry it over to more, so both
    // outcomes of the page count are met.
    for (const int n : {1, 60}) {
        const Rows h = header("ООО Ромашка", "20");
        const Rows l = lines(n, "20");
        const QJsonObject cells = print({QStringLiteral("UPD.xlsx"), UpdMarkers(h, totalsOf(n, "20")), &h, &l,
            QStringLiteral("^Numb"), true, true});
        EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();
        // The page count stands beside "Страница" and agrees with the saved book.
        const int pages = XlsxWorkbook::open(dir.filePath(QStringLiteral("UPD.xlsx"))).printedPageCount();
        // Row 2, column 12 is the cell of the page count; it has to equal the count of the book
        // opened again from disk.
        EXPECT_EQ(cells.value(QStringLiteral("2,12")).toString(), QString::number(pages));
        EXPECT_EQ(pages > 1, n == 60);
        EXPECT_EQ(
            cellWith(cells, QStringLiteral("Счет-фактура №")), QStringLiteral("Счет-фактура №17 от 07 Мая 2026 г."));
        EXPECT_EQ(cellWith(cells, QStringLiteral("Общество")),
            QStringLiteral("Общество с ограниченной ответственностью Ромашка (ООО Ромашка), ООО Ромашка"));
        EXPECT_EQ(cellWith(cells, QStringLiteral("0772012345")), QStringLiteral("0772012345/077201001"));
        // "ИП Петров" is the name in several header fields, so the prefix runs on into the INN to
        // pick out the right cell.
        EXPECT_EQ(cellWith(cells, QStringLiteral("ИП Петров, 71")), QStringLiteral("ИП Петров, 7100123456/710001001"));
        EXPECT_EQ(cellWith(cells, QStringLiteral("К платежно")),
            QStringLiteral("К платежно-расчетному документу № П-5/02 Марта 2026 г."));
        EXPECT_EQ(rowsHolding(cells, QStringLiteral("Кабель силовой")), n);
        // The two leading spaces belong to the match; a cell with a bare "20%" would not be
        // counted.
        EXPECT_EQ(rowsHolding(cells, QStringLiteral("  20%")), n);
    }
}

TEST_F(DocPrintTest, VatInvoiceGrowsFromItsWareNameRowAndPrintsZeroRates)
{
    for (const int n : {1, 60}) {
        const Rows h = header("ИП Сидоров", "0");
        const Rows l = lines(n, "0");
        const QJsonObject cells = print(
            {QStringLiteral("AF.xlsx"), AfMarkers(h, totalsOf(n, "0")), &h, &l, QStringLiteral("^WareName"), true});
        EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();
        // ИП has no long form to add, so the seller's name is printed unchanged.
        EXPECT_EQ(cellWith(cells, QStringLiteral("Продавец")), QStringLiteral("Продавец: ИП Сидоров"));
        EXPECT_EQ(cellWith(cells, QStringLiteral("Грузополучатель")),
            QStringLiteral("Грузополучатель и его адрес: ИП Петров/Тула"));
        EXPECT_EQ(rowsHolding(cells, QStringLiteral("Кабель силовой")), n);
        // Line rates and VAT sums of 0, and the header's rate, print as "без НДС".
        EXPECT_EQ(rowsHolding(cells, QStringLiteral("без НДС")), 2 * n);
    }
}

TEST_F(DocPrintTest, InvoiceForPaymentStatesItsTotalInWordsAndSumsItsRows)
{
    const int n = 60;
    const Rows h = header("ООО Ромашка", "20");
    const Rows l = lines(n, "20");
    const QString path = dir.filePath(QStringLiteral("DAcc.xlsx"));
    // The anchor and the flags after it are left at the job's defaults here.
    FillDocTemplate({QStringLiteral("DAcc.xlsx"), DAccMarkers(h, totalsOf(n, "20")), &h, &l}).save(path);
    const QJsonObject cells = SheetReadBack(path);
    EXPECT_TRUE(markersLeft(cells).isEmpty()) << markersLeft(cells).join(u' ').toStdString();
    EXPECT_EQ(cellWith(cells, QStringLiteral("Всего наименований")), QStringLiteral("Всего наименований: 60 на сумму"));
    // 60 lines of 240 make 14400, and the kopecks stay in digits even when they are 00.
    EXPECT_EQ(cellWith(cells, QStringLiteral("Четырнадцать")),
        QStringLiteral("Четырнадцать тысяч четыреста рублей 00 копеек"));
    EXPECT_EQ(cellWith(cells, QStringLiteral("КПП")), QStringLiteral("КПП: 077201001"));
    EXPECT_EQ(cellWith(cells, QStringLiteral("(Иванов")), QStringLiteral("(Иванов И. И.)"));
    // The range covers 61 rows, from 11 to 71, for sixty goods lines, so the formula must have
    // stretched along with the table.
    EXPECT_EQ(cellWith(cells, QStringLiteral("=SUM(I")), QStringLiteral("=SUM(I11:I71)"));
    EXPECT_EQ(cellWith(cells, QStringLiteral("0445")), QStringLiteral("044525225"));
}

TEST_F(DocPrintTest, BrokenTemplateRaisesItsMessage)
{
    const QString broken = dir.filePath(QStringLiteral("Broken.xlsx"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .xlsx but the content is plain text, so the failure has to come from
    // reading the book and not from a missing file. The file is closed before the filling so that
    // the text is on disk.
    file.write("not a workbook");
    file.close();
    // Replaces the directory set in SetUp, so the broken file is the one found; TearDown clears it
    // as usual.
    qputenv("QRT_DOCS_TEMPL", dir.path().toUtf8());
    EXPECT_THROW(FillDocTemplate({QStringLiteral("Broken.xlsx"), {}, nullptr, nullptr}), UserError);
}

// Every document template as the editors fill it, with 1 and 60 goods lines
// of long Cyrillic names: openpyxl loads the book with its warnings as
// errors, no filled field's marker is left, every line is printed, and
// LibreOffice prints it on the pages we count. A kind adds its book as a row.
struct TemplateBook {
    // One row of the table below. It gives the job's settings and the functions that build its
    // data, so a template can be tested without code of its own.
    const char* file;
    const char* anchor; // "": no goods table
    bool margin;
    bool pageCount;
    // Goes to the header, the lines and the totals alike, as long as the shared builders are used;
    // a header or lines function of the row's own is not passed the rate.
    const char* rate;
    // The composed markers of the kind's print.
    QList<DocMarker> (*markers)(const TemplateData& header, const DocTotals& totals);
    // The header and lines; null: the shared ones above.
    Rows (*header)() = nullptr;
    Rows (*lines)(int n) = nullptr;
    const char* lineText = "Кабель силовой"; // counted once a line
};

const TemplateBook kTemplateBooks[] = {
    {"UPD.xlsx", "^Numb", true, true, "20", &UpdMarkers},
    {"AF.xlsx", "^WareName", true, false, "0", &AfMarkers},
    {"DAcc.xlsx", "^Numb", false, false, "20", &DAccMarkers},
};

QString officeProgram()
{
    // Tries "soffice" first and "libreoffice" second; the result is empty when neither is on the
    // path.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return office.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("libreoffice")) : office;
}

// Why LibreOffice cannot check the page counts here, or "".
QString officeMissing()
{
    if (officeProgram().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        return QStringLiteral("LibreOffice or pdfinfo is not installed");
    // Column widths count the digits of the book's font, Calibri: without it
    // or its metric twin Carlito the office suite lays the columns out wider.
    QProcess font;
    // fc-match prints the font that would really be used for Calibri. Any other family name means
    // a substitute with other widths; a fc-match that cannot start prints nothing, which also
    // counts as missing.
    font.start(QStringLiteral("fc-match"), {QStringLiteral("Calibri")});
    font.waitForFinished(10000);
    if (!QString::fromUtf8(font.readAllStandardOutput())
             .contains(QRegularExpression(QStringLiteral("Carlito|Calibri"))))
        return QStringLiteral("neither Calibri nor Carlito is installed (fonts-crosextra-carlito)");
    return {};
}

int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
    info.waitForFinished(30000);
    const auto pages
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    // -1 can never equal a counted number of pages, so output that cannot be read fails the
    // comparison.
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

TEST_F(DocPrintTest, EveryTemplateFilledReadBackAndPrintedOnTheCountedPages)
{
    // The two lists run side by side: counted[i] is the page count of books[i], so both must be
    // appended to in the same pass.
    QStringList books;
    QList<int> counted;
    for (const TemplateBook& t : kTemplateBooks) {
        for (const int n : {1, 60}) {
            const QString what = QStringLiteral("%1, %2 lines").arg(QLatin1String(t.file)).arg(n);
            const Rows h = t.header ? t.header() : header("ООО Ромашка", t.rate);
            const Rows l = t.lines ? t.lines(n) : lines(n, t.rate);
            // An empty anchor means the template has no goods table. The job then gets null for
            // the lines and the goods rows are not counted.
            const bool table = *t.anchor != 0;
            DocPrintJob job{QLatin1String(t.file), t.markers(h, totalsOf(n, t.rate)), &h, table ? &l : nullptr,
                QLatin1String(t.anchor), t.margin, t.pageCount};
            // The line count is part of the name, as in "60-UPD.xlsx". Otherwise the second book
            // of a template would replace the first, and their PDFs would clash too.
            const QString path = dir.filePath(QStringLiteral("%1-%2").arg(n).arg(QLatin1String(t.file)));
            const XlsxWorkbook book = FillDocTemplate(job);
            book.save(path);
            const QJsonObject cells = SheetReadBack(path);
            EXPECT_TRUE(markersLeft(cells).isEmpty())
                << what.toStdString() << ": " << markersLeft(cells).join(u' ').toStdString();
            if (table)
                EXPECT_EQ(rowsHolding(cells, QString::fromUtf8(t.lineText)), n) << what.toStdString();
            books << path;
            counted << book.printedPageCount();
        }
    }
    // Asked only after the books were filled and read back, so those checks run on machines
    // without the office suite. The skip leaves the test here and drops just the page comparison.
    const QString missing = officeMissing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // One office run prints every book.
    QProcess convert;
    // The office run gets a profile of its own in the test's directory, so it does not depend on
    // the user's settings or on an office already open.
    convert.start(officeProgram(),
        QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), dir.path()}
            + books);
    ASSERT_TRUE(convert.waitForFinished(600000));
    for (qsizetype i = 0; i < books.size(); ++i)
        EXPECT_EQ(pdfPages(QFileInfo(books[i]).dir().filePath(
                      QFileInfo(books[i]).completeBaseName() + QStringLiteral(".pdf"))),
            counted[i])
            << books[i].toStdString();
}
