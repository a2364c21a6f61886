/*
 * Checks how a workbook template is filled from data and handed to the user. Most tests open the
 * same sample book, pass rows of data to a fill function, then look at cells, merges and row
 * heights, either in the book in memory or after saving it and opening it again. The expected row
 * and column numbers therefore depend on the layout of the sample: header markers in rows 1 to 7
 * and a table pattern in row 10. Other tests check value conversion, text measuring and code
 * padding without a book. Tests that replace the dialog handler, spreadsheet probe, workbook
 * opener or environment variable put something back afterwards, because those settings outlive a
 * single test.
 */
#include "ExcelTemplate.h"
#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "XlsxDesktop.h"
#include "XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

QString samplePath()
{
    // The path starts from the location of this source file as the build saw it, so the source
    // tree must still be there when the tests run.
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .absoluteFilePath(QStringLiteral("../../docs_templ/TemplateSample.xlsx"));
}

// Decimals shown with a comma, as the editors' fields show them.
class RowsData : public ValueRowsData {
public:
    RowsData()
    {
        // A decimal 18.50 is displayed as "18,50", which matches the text expected by the
        // formatted VAT case in FieldToExcelValueTest. Values of other kinds use their plain
        // string form.
        display = [](const QVariant& v, const TemplateField&) {
            return valueKind(v) == ValueKind::Decimal
                ? v.value<Decimal>().toString().replace(QLatin1Char('.'), QLatin1Char(','))
                : v.toString();
        };
    }
};

// The text must be a valid decimal with a point, since the parse result is dereferenced without a
// check.
QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}

class ExcelTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion returns from SetUp here, so the sample is not opened without a
        // temporary folder to save into.
        ASSERT_TRUE(dir.isValid());
        book = XlsxWorkbook::open(samplePath());
    }
    // Saves and reads the book back, as the user's program would see it.
    XlsxWorkbook reread()
    {
        // Saving goes to the temporary folder under a fixed name, so the sample itself stays
        // unchanged and a second call replaces the first result.
        const QString path = dir.filePath(QStringLiteral("out.xlsx"));
        book.save(path);
        return XlsxWorkbook::open(path);
    }
    QTemporaryDir dir;
    XlsxWorkbook book;
};

// One record whose values match the fields by position, so a new field needs a value at the same
// place in the row. The values are edge cases: a text that looks like a formula, a bank code short
// of its zeros, a zero VAT and a Null date.
RowsData headerData()
{
    RowsData d;
    d.fields = {{"Num", FieldType::String}, {"DocDate", FieldType::DateTime}, {"OrgName", FieldType::String},
        {"BIK", FieldType::Bcd, 0}, {"VAT", FieldType::Bcd, 2}, {"Person", FieldType::String},
        {"Signer", FieldType::String}, {"Paid", FieldType::Boolean}, {"PayDate", FieldType::DateTime}};
    d.rows = {{QStringLiteral("15"), dateTimeValue(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("=1+2 ООО"),
        dec("44525"), dec("0.00"), QStringLiteral("Иванов"), QStringLiteral("Петров"), true, nullValue()}};
    return d;
}

// Builds one record per name, numbered from 1, with quantity 2.5 times the number and a constant
// sum. Three names give quantities 2.5, 5 and 7.5; an empty list gives the fields with no rows.
RowsData linesData(const QStringList& names)
{
    RowsData d;
    d.fields = {{"Numb", FieldType::Integer}, {"WareName", FieldType::String}, {"Qty", FieldType::Float},
        {"Summ", FieldType::Bcd, 2}};
    int n = 0;
    for (const QString& name : names) {
        ++n;
        d.rows << QVariantList{n, name, 2.5 * n, dec("100.50")};
    }
    return d;
}

} // namespace

TEST_F(ExcelTemplateTest, HeaderMarkersTakeConvertedValuesAndRepeats)
{
    const RowsData d = headerData();
    FillExcelFieldTags(d, book, std::nullopt);
    const XlsxWorkbook r = reread();

    EXPECT_EQ(r.value(1, 2), QVariant(QStringLiteral("15")));
    EXPECT_EQ(r.value(1, 4).toDateTime().date(), QDate(2024, 3, 5));
    // Texts stay texts, whatever they start with.
    EXPECT_EQ(r.value(2, 2), QVariant(QStringLiteral("=1+2 ООО")));
    EXPECT_FALSE(r.isFormula(2, 2));
    // A range is given as top row, left column, bottom row, right column. Filling the marker must
    // leave the merge of columns 2 to 4 in place exactly once.
    EXPECT_EQ(r.merges().count(XlsxRange{2, 2, 2, 4}), 1);
    // A bank code keeps its leading zeros as text, without an apostrophe.
    EXPECT_EQ(r.value(3, 2), QVariant(QStringLiteral("000044525")));
    EXPECT_EQ(r.value(3, 4), QVariant(QStringLiteral("без НДС")));
    // Repeated places: unnumbered, 2 and 3; a missing 2 stops the search.
    for (int col : {2, 3, 4})
        EXPECT_EQ(r.value(4, col), QVariant(QStringLiteral("Иванов"))) << col;
    EXPECT_EQ(r.value(5, 2), QVariant(QStringLiteral("Петров")));
    EXPECT_EQ(r.value(5, 4), QVariant(QStringLiteral("^Signer3")));
    // The word appears only in the filled sheet: in the Flag case of the next test
    // FieldToExcelValue returns a Boolean false unchanged.
    EXPECT_EQ(r.value(6, 2), QVariant(QStringLiteral("Да")));
    // A marker inside a longer text is not a marker.
    EXPECT_EQ(r.value(7, 1), QVariant(QStringLiteral("Текст ^OrgName")));
    // A Null date-time blanks its cell.
    EXPECT_FALSE(r.value(7, 4).isValid());
}

TEST(FieldToExcelValueTest, ConversionsByFieldKind)
{
    struct Case {
        TemplateField field;
        QVariant value;
        QVariant expected;
    };
    // Both the field's name and its kind decide the result. 44525 becomes nine digits under "bik"
    // but stays "44525" under "Code", while a field with two decimals stays a number. A zero VAT
    // turns into words with or without a display format; 18.50 becomes padded text only when the
    // field has a format. Null gives an empty string.
    const Case cases[] = {
        {{"Summa", FieldType::Bcd, 2}, dec("12.30"), dec("12.30")},
        {{"bik", FieldType::Bcd, 0}, dec("44525"), QStringLiteral("000044525")},
        {{"Code", FieldType::Bcd, 0}, dec("44525"), QStringLiteral("44525")},
        {{"VAT", FieldType::Bcd, 2, "0.00"}, dec("0"), QStringLiteral("без НДС")},
        {{"VAT", FieldType::Bcd, 2, "0.00"}, dec("18.50"), QStringLiteral("  18,50")},
        {{"VAT", FieldType::Bcd, 2}, dec("18.5"), dec("18.50")},
        {{"VatVal", FieldType::Bcd, 2}, dec("0"), QStringLiteral("без НДС")},
        {{"Summa", FieldType::Bcd, 2}, nullValue(), QString()},
        {{"Name", FieldType::String}, QStringLiteral("'x"), QStringLiteral("'x")},
        {{"D", FieldType::DateTime}, nullValue(), QString()},
        {{"Flag", FieldType::Boolean}, false, false},
        {{"Cnt", FieldType::Integer}, 7, 7},
    };
    for (const Case& c : cases) {
        // Each case gets its own data of one field and one record, which is why both indexes
        // passed to the conversion are 0.
        RowsData d;
        d.fields = {c.field};
        d.rows = {{c.value}};
        const QVariant got = FieldToExcelValue(d, 0, 0);
        EXPECT_TRUE(sameValue(got, c.expected)) << qPrintable(c.field.name) << " " << qPrintable(debugText(got))
                                                << " != " << qPrintable(debugText(c.expected));
    }
}

TEST_F(ExcelTemplateTest, TableGrowsFromThePatternRowWithMergesAndRowsBelowShifted)
{
    const RowsData d = linesData({QStringLiteral("Гвозди"), QStringLiteral("Шурупы"), QStringLiteral("Болты")});
    // The marker "^Numb" identifies the pattern row, which is row 10 in the sample. Three records
    // fill rows 10 to 12, so two rows are inserted and the total line moves from row 11 to row 13.
    FillExcelTableRows(d, book, std::nullopt, QStringLiteral("^Numb"), false);
    const XlsxWorkbook r = reread();

    for (int i = 0; i < 3; ++i) {
        const int row = 10 + i;
        EXPECT_EQ(r.value(row, 1).toInt(), i + 1);
        EXPECT_EQ(r.value(row, 2).toString(), d.rows[i][1].toString());
        EXPECT_DOUBLE_EQ(r.value(row, 4).toDouble(), 2.5 * (i + 1));
        EXPECT_DOUBLE_EQ(r.value(row, 5).toDouble(), 100.5);
        // Format, font, height and merge are checked on every row, because the added rows must
        // take them from the pattern and not only its values.
        EXPECT_EQ(r.numberFormat(row, 5), QStringLiteral("#,##0.00"));
        EXPECT_EQ(r.font(row, 1).name, QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(r.rowHeight(row), 12.75);
        EXPECT_EQ(r.merges().count(XlsxRange{row, 2, row, 3}), 1) << row;
    }
    // What lay below the pattern moved down by two rows, merges and heights too.
    EXPECT_EQ(r.value(13, 4), QVariant(QStringLiteral("Итого")));
    EXPECT_EQ(r.value(15, 1), QVariant(QStringLiteral("Руководитель ____________")));
    EXPECT_EQ(r.merges().count(XlsxRange{15, 1, 15, 3}), 1);
    EXPECT_DOUBLE_EQ(r.rowHeight(15), 20);
    // The merge in row 9 lies above the pattern and must not move with the rows below.
    EXPECT_EQ(r.merges().count(XlsxRange{9, 2, 9, 3}), 1);
    EXPECT_FALSE(r.find(QStringLiteral("^Numb")).has_value());
}

// With no records the pattern row is kept but emptied, so nothing below it moves: the total stays
// in row 11. Its "^Total" marker survives because the line data has no such field.
TEST_F(ExcelTemplateTest, EmptyDataBlanksThePatternRow)
{
    const RowsData d = linesData({});
    FillExcelTableRows(d, book, std::nullopt, QStringLiteral("^Numb"), false);
    const XlsxWorkbook r = reread();
    for (int col = 1; col <= 5; ++col)
        EXPECT_FALSE(r.value(10, col).isValid()) << col;
    EXPECT_EQ(r.value(11, 4), QVariant(QStringLiteral("Итого")));
    EXPECT_EQ(r.value(11, 5), QVariant(QStringLiteral("^Total")));
}

TEST_F(ExcelTemplateTest, LongTextInMergedCellRaisesItsRowByWholeLines)
{
    const QString longName = QStringLiteral("Очень длинное наименование товара, которое не помещается в одну строку "
                                            "объединённой ячейки и переносится на следующие строки таблицы");
    const RowsData d = linesData({QStringLiteral("Кнопка"), longName});
    // The last argument is true here and false in the other table tests; with it, rows grow to fit
    // their text. The short name in row 10 keeps the pattern height of 12.75.
    FillExcelTableRows(d, book, std::nullopt, QStringLiteral("^Numb"), true);
    EXPECT_DOUBLE_EQ(book.rowHeight(10), 12.75);
    const double h = book.rowHeight(11);
    EXPECT_GT(h, 12.75);
    // Growth must be in whole lines of the pattern height: 25.5 or 38.25 leaves no remainder,
    // while 30 would leave 4.5.
    EXPECT_NEAR(std::fmod(h, 12.75), 0.0, 1e-9);

    // Rows never shrink: a short value leaves a high row as it is.
    book.setRowHeight(1, 40);
    // This call uses up the marker without a canvas. The marker is then written back so that the
    // call with a canvas has something to replace; otherwise it could not return true.
    ReplaceExcelTag(book, std::nullopt, QStringLiteral("^Num"), QStringLiteral("1"), false, nullptr);
    ExcelCanvas canvas(96);
    book.setText(1, 2, QStringLiteral("^Num"));
    EXPECT_TRUE(ReplaceExcelTag(book, std::nullopt, QStringLiteral("^Num"), longName + longName, false, &canvas));
    EXPECT_GE(book.rowHeight(1), 40);
}

// The one-layout measure agrees with the metrics' own answers: a text on one
// line (or one line high) keeps its row, any other takes the word-wrapped
// height. The widths include those where a last letter's overhang wraps a
// text whose advance fits.
TEST(ExcelCanvasTest, OneLayoutMeasureAgreesWithTheMetrics)
{
    const ExcelCanvas canvas(96);
    const QStringList texts{
        QStringLiteral("Кабель силовой медный с изоляцией из поливинилхлоридного пластиката, позиция 17 ."),
        QStringLiteral("Очень длинное наименование т"), QStringLiteral("Очень длинное наименование товара, кот"),
        QStringLiteral("Первая строка\nвторая строка"), QStringLiteral("Слово\tтаб  и  пробелы"),
        QStringLiteral("ОченьДлинноеСловоБезПробеловКотороеНеПереносится"), QStringLiteral("10130010/010126/0000001"),
        QStringLiteral("ООО Ромашка & К°, 0772012345/077201001")};
    for (const char* family : {"Arial", "Times New Roman"})
        for (const double points : {8.0, 10.0, 12.0}) {
            QFont font(QString::fromLatin1(family));
            font.setPointSizeF(points);
            // Bold applies to sizes 10 and 12 only, so both weights are measured.
            font.setBold(points > 9);
            for (const int width : {40, 150, 186, 187, 233, 247, 354, 425, 800}) {
                const int letter = canvas.letterHeight(font, width);
                // A height of exactly one line counts as 0, meaning the row is kept. With a letter
                // height of 15, a result of 15 becomes 0 and 30 stays 30, so the two measures can
                // be compared even if one reports a single line as 0 and the other as its height.
                const auto kept = [letter](int height) { return height == letter ? 0 : height; };
                for (const QString& text : texts) {
                    // The reference answer takes two steps: a text that fits on one line gives 0
                    // at once, and only the others are measured with wrapping.
                    const int metrics
                        = canvas.fitsOneLine(font, width, text) ? 0 : kept(canvas.textHeight(font, width, text));
                    EXPECT_EQ(kept(canvas.wrappedTextHeight(font, width, text)), metrics)
                        << family << ' ' << points << ' ' << width << ' ' << qPrintable(text);
                }
            }
        }
}

TEST_F(ExcelTemplateTest, DataSetRecordsFillTheTable)
{
    ClientDataSet ds;
    ds.createDataSet({*FieldDef::fromNotation(u"Numb I"), *FieldDef::fromNotation(u"WareName S100"),
        *FieldDef::fromNotation(u"Summ BCD19.2")});
    ds.appendRecord({1, QStringLiteral("Доска"), dec("10.00")});
    ds.appendRecord({2, QStringLiteral("Брус"), dec("20.25")});
    // The adapter lets the same table filling read from a data set instead of a list of rows. Its
    // fields are matched to markers by name, so leaving out Qty also tests a marker without data.
    const DataSetTemplateData d(ds);
    FillExcelTableRows(d, book, std::nullopt, QStringLiteral("^Numb"), false);
    EXPECT_EQ(book.value(10, 2), QVariant(QStringLiteral("Доска")));
    EXPECT_DOUBLE_EQ(book.value(11, 5).toDouble(), 20.25);
    // ^Qty has no field: it stays as it was.
    EXPECT_EQ(book.value(11, 4), QVariant(QStringLiteral("^Qty")));
}

TEST(RequireExcelTest, WithoutASpreadsheetProgramTellsAndAbortsSilently)
{
    std::vector<DialogRequest> seen;
    DialogService::setHandler([&](const DialogRequest& r) {
        seen.push_back(r);
        return QMessageBox::Ok;
    });
    SetSpreadsheetProbe([] { return true; });
    EXPECT_NO_THROW(RequireExcel());
    EXPECT_TRUE(seen.empty());
    SetSpreadsheetProbe([] { return false; });
    // The user is told once through the dialog handler, and the exception then ends the action.
    // The single recorded request shows that the earlier successful call displayed nothing.
    EXPECT_THROW(RequireExcel(), SilentAbort);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Excel не установлен!"));
    EXPECT_TRUE(seen[0].caption.isEmpty());
    SetSpreadsheetProbe(nullptr);
    // The handler holds a reference to the local list of requests, so it must be removed before
    // that list is destroyed.
    DialogService::setHandler(nullptr);
}

// Books go to a folder of the user's own under the runtime folder, closed to
// others (one left open is closed); a link planted in its place is refused.
TEST_F(ExcelTemplateTest, FinishedBookIsSavedAndOpenedForTheUser)
{
    QString opened;
    // The replacement opener records the path and reports success, so no spreadsheet program is
    // started.
    SetWorkbookOpener([&](const QString& p) {
        opened = p;
        return true;
    });
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The guard also runs when an assertion leaves the test early, so the opener does not keep its
    // reference to a destroyed string and later tests do not use this runtime folder.
    const auto restore = qScopeGuard([&] {
        SetWorkbookOpener(nullptr);
        qputenv("XDG_RUNTIME_DIR", runtime);
    });
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const QString folder = dir.filePath(QStringLiteral("Vexlor_QRT"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The folder exists beforehand and is readable by others, so the call below has to tighten an
    // existing folder and not merely create a private one.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);

    const QString path = FinishTemplateWorkbook(book, QStringLiteral("Счет"), false);
    EXPECT_EQ(opened, path);
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
    EXPECT_TRUE(path.endsWith(QLatin1String(".xlsx")));
    EXPECT_EQ(XlsxWorkbook::open(path).value(1, 1), QVariant(QStringLiteral("Счет №")));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The mask covers all group and other rights, so a zero result means that only the owner's
    // rights remain.
    EXPECT_EQ(int(QFile::permissions(folder) & others), 0);

    QTemporaryDir elsewhere;
    // The real folder has to go first, since a link cannot be created over an existing name. The
    // link leads to a valid directory, so the refusal is due to the link and not to a missing
    // target.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    EXPECT_THROW(NewWorkbookPath(QStringLiteral("Счет")), UserError);
}

// The width depends on the field name, also when it has a prefix or a trailing digit. An INN of 9
// digits is padded to 10 and one of 11 to 12, while 10 digits are already complete; KPP and BIK go
// from 8 to 9. Empty text, text with other characters such as "12-34", and fields without a known
// width such as OKPO come back unchanged.
TEST(ExcelRequisites, CodesKeepTheirLeadingZeros)
{
    struct Case {
        const char* field;
        const char* text;
        const char* printed;
    } cases[] = {
        {"INN", "772012345", "0772012345"},
        {"Bayer_INN", "12345678901", "012345678901"},
        {"INN2", "7720123456", "7720123456"},
        {"KPP", "77201001", "077201001"},
        {"Bayer_KPP", "772001001", "772001001"},
        {"BIK", "44525225", "044525225"},
        {"RC_BIK", "44525225", "044525225"},
        {"Payer_BIK", "", ""},
        {"OKPO", "123", "123"},
        {"INN", "12-34", "12-34"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            PadRequisiteCode(QString::fromLatin1(c.field), QString::fromLatin1(c.text)), QString::fromLatin1(c.printed))
            << c.field << " " << c.text;
}
