/*
 * Checks XlsxWorkbook by round trips: a small book is written by hand or by XlsxNewBook, then
 * opened, changed, saved and opened again, and the assertions mostly read the reopened copy, not
 * the object that was edited. handMadeBook supplies sheets whose XML is known exactly, while
 * SheetReadBack and packagePart look at the saved file by another route than XlsxWorkbook's own
 * reader. Rows and columns are counted from 1. Tests that need files work in a temporary folder of
 * their own, so no book passes from one test to the next.
 */
#include "XlsxWorkbook.h"
#include "SheetReadBack.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// A package written by hand around the sheet's content: inline strings, no
// styles and no shared strings (openpyxl reads it).
QString handMadeBook(const QString& path, const QByteArray& sheetContent)
{
    // sheetContent is pasted in as raw XML right after the worksheet's opening tag, so the caller
    // supplies sheetData and its neighbours and escapes characters such as & and < itself.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The parts point to one another by name: the root relationships lead to xl/workbook.xml, the
    // sheet's rId1 is looked up in the workbook's relationships, and that entry leads to
    // sheet1.xml. Renaming a part means changing its content type override and the target that
    // names it as well. The margins written after the content, 0.7 and 0.75 inch, are what the
    // page counts further down are worked out from.
    XlsxWritePackage(path,
        {{"[Content_Types].xml",
             head
                 + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Default Extension=\"rels\" "
                   "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                   "<Override PartName=\"/xl/workbook.xml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                   "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                   "</Types>"},
            {"_rels/.rels",
                head
                    + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\""
                    + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml",
                head + "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel
                    + "\"><sheets>"
                      "<sheet name=\"Данные\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
                head
                    + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\""
                    + rel
                    + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "</Relationships>"},
            {"xl/worksheets/sheet1.xml",
                head + "<worksheet xmlns=\"" + ns + "\">" + sheetContent
                    + "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                      "footer=\"0.3\"/>"
                      "</worksheet>"}});
    // The path comes back so that the call can stand directly inside XlsxWorkbook::open.
    return path;
}

// Inline strings, a formula, merges.
QString handMadeBook(const QString& path)
{
    // A5 mixes relative references with an absolute one, and B5 has the letters A2 inside a quoted
    // string next to a real reference to B1, so the sample holds both what a row shift must move
    // and what it must leave.
    return handMadeBook(path,
        "<dimension ref=\"A1:B5\"/><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>верх</t></is></c></row>"
        "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>2</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
        "<row r=\"5\"><c r=\"A5\"><f>SUM(A1:A3)+$A$2</f><v>8</v></c>"
        "<c r=\"B5\" t=\"str\"><f>\"A2\"&amp;B1</f><v>A2верх</v></c></row>"
        "</sheetData><mergeCells count=\"2\"><mergeCell ref=\"B1:B3\"/><mergeCell "
        "ref=\"C2:D2\"/></mergeCells>");
}

} // namespace

TEST(XlsxWorkbookTest, InsertedRowCopyShiftsRowsMergesHeightsAndFormulas)
{
    QTemporaryDir dir;
    XlsxWorkbook book = XlsxWorkbook::open(handMadeBook(dir.filePath("in.xlsx")));
    EXPECT_EQ(book.sheetName(), QStringLiteral("Данные"));
    EXPECT_EQ(book.value(1, 2), QVariant(QStringLiteral("верх")));
    EXPECT_DOUBLE_EQ(book.value(5, 1).toDouble(), 8);

    // Row 2 is copied in at row 2, so the old row 2 becomes row 3 and the rows below it move down
    // by one: the 2 of A2 is read at (3, 1) and the formula of A5 at (6, 1). Copy and pattern both
    // carry the height of 30.
    book.insertRowCopy(2, 2);
    // setText must not make a formula of a leading equals sign; the reopened book confirms it by
    // the value and by isFormula.
    book.setText(2, 1, QStringLiteral("=A1"));
    const QString out = dir.filePath("out.xlsx");
    book.save(out);
    const XlsxWorkbook r = XlsxWorkbook::open(out);

    EXPECT_EQ(r.value(2, 1), QVariant(QStringLiteral("=A1")));
    EXPECT_FALSE(r.isFormula(2, 1));
    EXPECT_DOUBLE_EQ(r.value(3, 1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(r.rowHeight(2), 30);
    EXPECT_DOUBLE_EQ(r.rowHeight(3), 30);
    EXPECT_TRUE(r.isFormula(6, 1));
    // The area across the new row grows; the one-row area is copied.
    EXPECT_TRUE(r.merges().contains(XlsxRange{1, 2, 4, 2}));
    // A range reads first row, first column, last row, last column. C2:D2 now exists twice: in row
    // 2 for the copy and in row 3 for the pattern that moved down.
    EXPECT_TRUE(r.merges().contains(XlsxRange{2, 3, 2, 4}));
    EXPECT_TRUE(r.merges().contains(XlsxRange{3, 3, 3, 4}));
    EXPECT_EQ(r.usedRange().row2, 6);
    // References at and below the new row move; texts inside quotes stay.
    XlsxWorkbook again = XlsxWorkbook::open(out);
    // The text formula of B5 went to B6 with the first insertion and goes to B7 with this one.
    // text gives the result stored with the formula.
    again.insertRowCopy(1, 1);
    again.save(out);
    EXPECT_EQ(XlsxWorkbook::open(out).text(7, 2), QStringLiteral("A2верх"));
}

TEST(XlsxWorkbookTest, DatesGetADateFormatAndTextsStayTexts)
{
    QTemporaryDir dir;
    XlsxNewBook nb;
    nb.setText(1, 1, QStringLiteral("x"));
    nb.setNumber(1, 2, 1.5);
    // style hands out a reference, so the format is set in place before the save.
    nb.style(1, 2).numFormat = QStringLiteral("0.00");
    const QString path = dir.filePath("nb.xlsx");
    nb.save(path);

    XlsxWorkbook book = XlsxWorkbook::open(path);
    // Given in UTC because QDateTime compares moments: a value read back as local time would
    // differ wherever the local zone is not UTC. The afternoon hour checks the fraction of the day
    // along with the date.
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 30), Qt::UTC);
    book.setValue(2, 1, when);
    // A string that begins with an equals sign goes in as a text here too, and the Boolean below
    // is stored as the word "Да".
    book.setValue(2, 2, QStringLiteral("=SUM(A1:A2)"));
    book.setValue(2, 3, true);
    book.setValue(1, 2, QVariant()); // blank, style kept
    book.setValue(2, 4, QDate(2024, 3, 5));
    // The save goes over the very file the book was opened from.
    book.save(path);
    const XlsxWorkbook r = XlsxWorkbook::open(path);
    EXPECT_EQ(r.value(2, 1).toDateTime(), when);
    EXPECT_TRUE(r.isDateStyle(r.styleId(2, 1)));
    // Explicit formats, not the reader's locale: the time stays in sight.
    EXPECT_EQ(r.numberFormat(2, 1), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    EXPECT_EQ(r.value(2, 2), QVariant(QStringLiteral("=SUM(A1:A2)")));
    EXPECT_FALSE(r.isFormula(2, 2));
    EXPECT_EQ(r.value(2, 3), QVariant(QStringLiteral("Да")));
    EXPECT_FALSE(r.value(1, 2).isValid());
    EXPECT_EQ(r.numberFormat(1, 2), QStringLiteral("0.00"));
    // The cell holds a small x: find takes no notice of case.
    EXPECT_EQ(r.find(QStringLiteral("X")), (XlsxCellPos{1, 1}));
    EXPECT_EQ(r.value(2, 4).toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(r.numberFormat(2, 4), QStringLiteral("dd.mm.yyyy"));
}

TEST(XlsxWorkbookTest, PatternRowFormulasStayOnTheirOwnRows)
{
    QTemporaryDir dir;
    const QString path = handMadeBook(dir.filePath("t.xlsx"),
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>10</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f>A2*2</f><v>2</v></c>"
        "<c r=\"C2\"><f>A2*$A$1</f><v>10</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><f>SUM(B1:B2)</f><v>2</v></c></row></sheetData>");
    XlsxWorkbook book = XlsxWorkbook::open(path);
    // Three lines, as template filling makes them: the pattern moves down twice.
    book.insertRowCopy(2, 2);
    book.insertRowCopy(3, 3);
    book.save(path);
    const XlsxWorkbook r = XlsxWorkbook::open(path);
    // Rows 2 and 3 are the copies and row 4 is the pattern after two moves. Each must point to its
    // own row, so A2*2 has become A3*2 and A4*2 further down, while $A$1 is the same in all three.
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(r.formula(row, 2), QStringLiteral("A%1*2").arg(row)) << row;
        EXPECT_EQ(r.formula(row, 3), QStringLiteral("A%1*$A$1").arg(row)) << row;
    }
    // The total stood in row 3 over B1:B2. Two rows came in above the end of that range, so it now
    // stands in row 5 and reaches B4, taking in all three lines.
    EXPECT_EQ(r.formula(5, 2), QStringLiteral("SUM(B1:B4)"));
}

TEST(XlsxWorkbookTest, CarriageReturnsAndEscapeLookAlikesSurvive)
{
    QTemporaryDir dir;
    // An XML parser turns a raw carriage return into a line feed, so returns have to be written
    // escaped. The last two texts look like such escapes without being any, and must come back
    // letter for letter.
    const QString texts[] = {QStringLiteral("строка 1\r\nстрока 2"), QStringLiteral("a\rb"),
        QStringLiteral("код _x000D_ как текст"), QStringLiteral("_x005F_")};
    XlsxNewBook nb;
    for (int i = 0; i < 4; ++i)
        nb.setText(i + 1, 1, texts[i]);
    const QString path = dir.filePath("cr.xlsx");
    nb.save(path);
    XlsxWorkbook book = XlsxWorkbook::open(path);
    // Each text passes through both writers: XlsxNewBook wrote column 1, and the opened book
    // writes column 2 from the same strings. Checking column 1 here tells a loss in the first
    // writer from one in the second.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(book.text(i + 1, 1), texts[i]) << i;
        book.setText(i + 1, 2, texts[i]);
    }
    book.save(path);
    const XlsxWorkbook r = XlsxWorkbook::open(path);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.text(i + 1, 2), texts[i]) << i;
}

// Every kind of cell written back (numbers, Booleans, errors, blanks, inline
// texts with characters XML escapes, formulas with cached texts, rows with
// their own attributes and heights) reads back the same, here and in openpyxl.
TEST(XlsxWorkbookTest, EveryKindOfCellSurvivesTheSave)
{
    QTemporaryDir dir;
    // Row 1 carries attributes of its own and an empty D1, row 2 has a height but no cells, and in
    // row 3 AB3 is listed before B3, so the reader meets cells out of column order.
    const QString path = handMadeBook(dir.filePath("kinds.xlsx"),
        "<sheetData>"
        "<row r=\"1\" spans=\"1:4\" outlineLevel=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
        "<c r=\"C1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"D1\"/></row>"
        "<row r=\"2\" ht=\"30\" customHeight=\"1\"/>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>a &lt;b&gt; &amp; \"c\"</t></is></c>"
        "<c r=\"AB3\"><f>A1*2</f><v>3</v></c><c r=\"B3\" t=\"str\"><f>\"x\"&amp;\"&lt;\"</f><v>x&lt;</v></c></row>"
        "</sheetData>");
    XlsxWorkbook book = XlsxWorkbook::open(path);
    // The file has no row 4; setting a cell creates it.
    book.setNumber(4, 2, -0.25);
    book.setText(4, 3, QStringLiteral("Кабель <ВВГ> & \"медь\""));
    book.save(path);

    const XlsxWorkbook r = XlsxWorkbook::open(path);
    EXPECT_EQ(r.value(1, 1), QVariant(1.5));
    EXPECT_EQ(r.value(1, 2), QVariant(true));
    EXPECT_EQ(r.text(1, 3), QStringLiteral("#DIV/0!"));
    // D1 has no value, yet it must still exist as a cell after the save.
    EXPECT_TRUE(r.hasCell(1, 4));
    EXPECT_DOUBLE_EQ(r.rowHeight(2), 30);
    EXPECT_TRUE(r.hasCustomHeight(2));
    EXPECT_EQ(r.text(3, 1), QStringLiteral("a <b> & \"c\""));
    // AB is column 28: 26 for the A in front, plus 2 for the B.
    EXPECT_EQ(r.formula(3, 28), QStringLiteral("A1*2"));
    EXPECT_EQ(r.formula(3, 2), QStringLiteral("\"x\"&\"<\""));
    EXPECT_EQ(r.text(3, 2), QStringLiteral("x<"));
    EXPECT_EQ(r.value(4, 2), QVariant(-0.25));
    EXPECT_EQ(r.text(4, 3), QStringLiteral("Кабель <ВВГ> & \"медь\""));

    // The keys are "row,column" and the values are compared as strings. Formulas come back from
    // this call as their source with a leading equals sign, not as the stored 3, and the Boolean
    // reads True.
    const QJsonObject cells = SheetReadBack(path, false);
    EXPECT_EQ(cells.value("1,1").toString(), QStringLiteral("1.5"));
    EXPECT_EQ(cells.value("1,2").toString(), QStringLiteral("True"));
    EXPECT_EQ(cells.value("1,3").toString(), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(cells.value("3,1").toString(), QStringLiteral("a <b> & \"c\""));
    EXPECT_EQ(cells.value("3,28").toString(), QStringLiteral("=A1*2"));
    EXPECT_EQ(cells.value("4,2").toString(), QStringLiteral("-0.25"));
    EXPECT_EQ(cells.value("4,3").toString(), QStringLiteral("Кабель <ВВГ> & \"медь\""));
}

TEST(XlsxWorkbookTest, RussianNumberFormatsBecomeInvariant)
{
    // The decimal comma becomes a point and the grouping space a comma. In the last case the space
    // stands inside quotes and belongs to the literal text, so it must stay a space.
    const std::pair<const char*, const char*> cases[]
        = {{"0,00", "0.00"}, {"# ##0,00", "#,##0.00"}, {"0", "0"}, {"0,00\" р.\"", "0.00\" р.\""}};
    for (const auto& [ru, inv] : cases)
        EXPECT_EQ(XlsxInvariantFormat(QString::fromUtf8(ru)), QString::fromUtf8(inv)) << ru;
}

TEST(XlsxWorkbookTest, BrokenFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xlsx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    // Closed first, so that the bytes have left QFile's buffer when the book is opened.
    f.close();
    // Content that is no archive and a path without a file must both end in XlsxError, so a caller
    // can catch one type.
    EXPECT_THROW(XlsxWorkbook::open(path), XlsxError);
    EXPECT_THROW(XlsxWorkbook::open(dir.filePath("missing.xlsx")), XlsxError);
}

namespace {

// The text of a part of the saved package, as an independent reader sees it.
QString packagePart(const QString& path, const QString& part)
{
    QProcess p;
    // With -c, Python hands the program its arguments from sys.argv[1] on: the package first, then
    // the part's name. A part that does not exist raises an error there, which shows as a non-zero
    // exit code with the traceback in the failure text.
    p.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sys,zipfile\nsys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
                           ".decode('utf-8'))"),
            path, part});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString templatePath(const char* name)
{
    // The path starts from this source file's folder and goes two levels up to docs_templ, so
    // moving the file to another depth breaks it.
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .absoluteFilePath(QStringLiteral("../../docs_templ/") + QLatin1String(name));
}

} // namespace

TEST(XlsxWorkbookTest, ColumnsWiderThanThePaperPrintOnPagesAcross)
{
    QTemporaryDir dir;
    // A4 portrait, 0.7" side margins: 494.2 points across; columns of 80
    // characters (420 points) each take a page, and every row band prints on both.
    const QString path = handMadeBook(dir.filePath(QStringLiteral("wide.xlsx")),
        "<cols><col min=\"1\" max=\"2\" width=\"80\" customWidth=\"1\"/></cols>"
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row></sheetData>"
        "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"1\" max=\"16383\" man=\"1\"/></rowBreaks>");
    // The two columns need 840 points against 494.2, so they print on two pages across, and the
    // break after row 1 makes two row bands: 2 x 2 = 4. B2 is blank, yet its page counts.
    EXPECT_EQ(XlsxWorkbook::open(path).printedPageCount(), 4);
}

TEST(XlsxWorkbookTest, InsertedRowsMoveBreaksFormatsValidationsAndPrintTitles)
{
    QTemporaryDir dir;
    const QString path = handMadeBook(dir.filePath(QStringLiteral("marks.xlsx")),
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
        "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row></sheetData>"
        "<conditionalFormatting sqref=\"A3:B3\"><cfRule type=\"expression\" priority=\"1\"><formula>$A3&gt;1</formula>"
        "</cfRule></conditionalFormatting><dataValidations count=\"1\"><dataValidation type=\"whole\" sqref=\"A3 "
        "A1\"><formula1>1</formula1></dataValidation></dataValidations>"
        "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"16383\" man=\"1\"/></rowBreaks>");
    XlsxWorkbook book = XlsxWorkbook::open(path);
    for (int r = 1; r <= 5; ++r)
        book.setRowHeight(r, 100);
    // A4 portrait, 0.75" margins: 734 points a page; the manual break after row 3 makes two.
    EXPECT_EQ(book.printedPageCount(), 2);
    // One row comes in at 2, so what is tied to row 3 moves to row 4: the format's area and
    // formula, one of the validation's two areas, and the break.
    book.insertRowCopy(2, 2);
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    book.save(saved);
    const QString sheet = packagePart(saved, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("sqref=\"A4:B4\""))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<formula>$A4&gt;1</formula>"))) << sheet.toStdString();
    // The areas in the list are shifted one by one: A3 goes to A4, A1 lies above the new row and
    // stays, and their order is kept.
    EXPECT_TRUE(sheet.contains(QStringLiteral("sqref=\"A4 A1\""))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<brk id=\"4\""))) << sheet.toStdString();
    // From here on the heights change in the open book alone; printedPageCount works from them
    // without a save.
    for (int r = 1; r <= 6; ++r)
        book.setRowHeight(r, 300);
    // Two rows of 300 points a page, and a new page after row 4: rows 1-2, 3-4, 5-6.
    EXPECT_EQ(book.printedPageCount(), 3);
    // 300 + 300 + 100 is 700 points, within the 734 of a page, while row 4 would bring it to 1000.
    // The total stays at three although the first page now ends one row later.
    book.setRowHeight(3, 100);
    // Rows 1-3 on the first page now, row 4 alone before the break.
    EXPECT_EQ(book.printedPageCount(), 3);

    // The transfer document's title row moves with a row inserted above it, not with one below.
    XlsxWorkbook upd = XlsxWorkbook::open(templatePath("UPD.xlsx"));
    // The title row expected at 14 in the end started at 13: the insertion at 14 lies below it and
    // leaves it alone, and the one at 5 pushes it down by one. Had both moved it, it would stand
    // at 15.
    upd.insertRowCopy(14, 14);
    upd.insertRowCopy(5, 5);
    const QString updPath = dir.filePath(QStringLiteral("upd.xlsx"));
    upd.save(updPath);
    EXPECT_TRUE(packagePart(updPath, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("!$14:$14")));
}

TEST(XlsxWorkbookTest, CopiesInsertedAtOnceMatchCopiesInsertedOneByOne)
{
    // Formulas, a one-row area on the pattern row, an area across it, a
    // conditional format, a validation and a break below it.
    QTemporaryDir dir;
    const QString path = handMadeBook(dir.filePath(QStringLiteral("p.xlsx")),
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>10</v></c></row>"
        "<row r=\"2\" ht=\"20\" customHeight=\"1\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f>A2*$A$1</f><v>10</v></c>"
        "</row><row r=\"3\"><c r=\"B3\"><f>SUM(B1:B2)</f><v>10</v></c></row></sheetData>"
        "<mergeCells count=\"2\"><mergeCell ref=\"C2:D2\"/><mergeCell ref=\"E1:E3\"/></mergeCells>"
        "<conditionalFormatting sqref=\"A3:B3\"><cfRule type=\"expression\" priority=\"1\"><formula>$A3&gt;1</formula>"
        "</cfRule></conditionalFormatting><dataValidations count=\"1\"><dataValidation type=\"whole\" sqref=\"B3\">"
        "<formula1>1</formula1></dataValidation></dataValidations>"
        "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"16383\" man=\"1\"/></rowBreaks>");
    struct Case {
        // src is the row to copy, at the row where the first copy goes in, and count the number of
        // copies.
        const char* book;
        int src, at, count;
    };
    // The first and last cases copy a row in at its own place, so the pattern moves down. In the
    // other two the copies go in below the pattern, directly under it or with a row between, and
    // it stays where it is.
    const Case cases[] = {{"p", 2, 2, 4}, {"p", 2, 3, 3}, {"p", 1, 3, 2}, {"UPD", 14, 14, 5}};
    for (const Case& c : cases) {
        const QString source = QLatin1String(c.book) == QLatin1String("p") ? path : templatePath("UPD.xlsx");
        XlsxWorkbook once = XlsxWorkbook::open(source);
        XlsxWorkbook each = XlsxWorkbook::open(source);
        once.insertRowCopies(c.src, c.at, c.count);
        // One at a time, as a pattern row that moves down below its copies.
        int src = c.src;
        // In the first case the copies go in at 2, 3, 4 and 5, and src follows the pattern from 2
        // to 6. In the second they go in at 3, 4 and 5, below src, which stays 2.
        for (int i = 0; i < c.count; ++i) {
            each.insertRowCopy(src, c.at + i);
            if (src >= c.at + i)
                ++src;
        }
        const QString a = dir.filePath(QStringLiteral("once.xlsx"));
        const QString b = dir.filePath(QStringLiteral("each.xlsx"));
        once.save(a);
        each.save(b);
        // Comparing the raw XML character by character covers more than a list of accessors would:
        // attributes, the order of elements, and what the workbook part says about rows.
        for (const char* part : {"xl/worksheets/sheet1.xml", "xl/workbook.xml"})
            EXPECT_EQ(packagePart(a, QLatin1String(part)), packagePart(b, QLatin1String(part)))
                << c.book << " " << c.src << " at " << c.at << " x" << c.count << " " << part;
    }
    XlsxWorkbook r = XlsxWorkbook::open(path);
    // The copies take rows 2 to 4 and the pattern ends at 5, so the total moves to row 6 and its
    // range grows to B5. E1:E3 lies across the new rows and becomes E1:E6.
    r.insertRowCopies(2, 2, 3);
    EXPECT_EQ(r.formula(4, 2), QStringLiteral("A4*$A$1"));
    EXPECT_EQ(r.formula(6, 2), QStringLiteral("SUM(B1:B5)"));
    EXPECT_TRUE(r.merges().contains(XlsxRange{1, 5, 6, 5}));
    EXPECT_TRUE(r.merges().contains(XlsxRange{3, 3, 3, 4}));
    EXPECT_DOUBLE_EQ(r.rowHeight(4), 20);
}
