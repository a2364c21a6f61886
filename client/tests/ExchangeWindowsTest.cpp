// The exchange windows without a server: the register page read as one
// table, the operations the journal's re-dating takes, the copy's time text
// and the re-index dialog over a stand-in server.

#include "ArcBulk.h"
#include "DialogService.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uBsnImp.h"
#include "uOperImpImpex.h"
#include "uTableReIndex.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// A cell line as the register pages write them.
QString cell(const QString& text, bool nowrap = true)
{
    // Both forms close with "</SPAN></TD>" and differ in what opens the text: the nowrap form has
    // no "<SPAN>", so its text starts right after nowrap">.
    return nowrap ? QStringLiteral("<TD CLASS=R2C1 nowrap\">") + text + QStringLiteral("</SPAN></TD>")
                  : QStringLiteral("<TD CLASS=R2C1><SPAN>") + text + QStringLiteral("</SPAN></TD>");
}

TEST(ImpexCell, TextOfOneLine)
{
    struct Case {
        QString line;
        QString text;
    };
    // Entities are decoded once: "&amp;nbsp;" becomes the literal text "&nbsp;" and not a blank,
    // and an unknown entity stays as written. Tag and entity names match in either letter case,
    // and a line break tag becomes one blank.
    const Case cases[] = {
        {cell(QStringLiteral("Аванс")), QStringLiteral("Аванс")},
        {cell(QStringLiteral("Аванс"), false), QStringLiteral("Аванс")},
        {cell(QStringLiteral("Сумма&nbsp;за<br>май&NBSP;и<BR>июнь")), QStringLiteral("Сумма за май и июнь")},
        {cell(QStringLiteral("ООО &quot;Альфа&quot; &amp; &#171;Бета&#x00BB;")),
            QStringLiteral("ООО \"Альфа\" & «Бета»")},
        {cell(QStringLiteral("&unknown; &amp;nbsp;")), QStringLiteral("&unknown; &nbsp;")},
        // The nowrap marker wins over an earlier "<SPAN>"; without "</SPAN>" nothing.
        {QStringLiteral("<SPAN>a nowrap\">b</SPAN>"), QStringLiteral("b")},
        {QStringLiteral("<TD nowrap\">открыта"), QString()},
        {QStringLiteral("<TD>без маркеров</TD>"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractImpexCellText(c.line), c.text) << c.line.toStdString();
}

// A register page: a heading table before the marker, then two operations.
QByteArray registerPage(const QString& firstDate = QStringLiteral("05/03/2024"))
{
    // Cells count from 1, and the cell of class R1C0 is cell 1 of the first operation, so the
    // "Дата" heading above it must not become a row. Row 2 ends after four cells, which leaves its
    // other fields empty, and the last "<TR>" has no cells and must not add a third row.
    QStringList lines{QStringLiteral("<HTML><BODY><TABLE>"), QStringLiteral("<TR>"),
        QStringLiteral("<TD CLASS=R0C0><SPAN>Дата</SPAN></TD>"), QStringLiteral("<TR>"),
        // Row 1: income 0, expense 150,50; cells 9 and 12 are not read.
        QStringLiteral("<TD CLASS=R1C0 nowrap\">1</SPAN></TD>"), cell(firstDate), cell(QStringLiteral("0")),
        cell(QStringLiteral("150,50")), cell(QStringLiteral("Оплата&nbsp;счета<BR>12")),
        cell(QStringLiteral(" ООО &quot;Альфа&quot; ")), cell(QStringLiteral("Расход")), cell(QStringLiteral("17")),
        cell(QStringLiteral("лишнее")), cell(QStringLiteral("Касса")), cell(QStringLiteral("п/п 9")),
        cell(QStringLiteral("лишнее")), QStringLiteral("</TR>"), QStringLiteral("<TR>"),
        // Row 2: both sums filled: the income stays.
        cell(QStringLiteral("2")), cell(QStringLiteral("6.3.2024")), cell(QStringLiteral("1 200")),
        cell(QStringLiteral("99")), QStringLiteral("</TR>"), QStringLiteral("<TR>"), QStringLiteral("</TABLE>")};
    // This page uses CRLF line ends while LastCellOfARow joins with a bare line feed, so the two
    // tests together cover both.
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

QString rowText(ClientDataSet& rows, int row)
{
    // Dates get a fixed format here so that the comparison does not depend on how a date-time is
    // turned into text by default.
    QStringList out;
    for (int f = 0; f < rows.fieldCount(); ++f) {
        const QVariant v = rows.valueAt(row, f);
        out << (v.userType() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                                     : valueAsString(v));
    }
    // Empty fields keep their separators: row 2 of the page ends in six bars for its six empty
    // fields, so a value that slips into the wrong field changes the text.
    return out.join(u'|');
}

TEST(ImpexPage, CellsAsOneTable)
{
    ClientDataSet rows;
    // The two sum cells become one signed field: income 0 with expense 150,50 gives -150.50. Cells
    // 2, 3 with 4, 5 to 8, 10 and 11 make the eight fields.
    ParseImpexText(registerPage(), rows);
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(
        rowText(rows, 0), QStringLiteral("05.03.2024|-150.50|Оплата счета 12| ООО \"Альфа\" |Расход|17|Касса|п/п 9"));
    // Income "1 200" loses its blank and wins over the expense 99, and the date "6.3.2024" is read
    // although it has dots and no leading zeros, unlike "05/03/2024" in row 1.
    EXPECT_EQ(rowText(rows, 1), QStringLiteral("06.03.2024|1200.00||||||"));
}

// The last cell of a row, right before its "</TR>", is read too.
TEST(ImpexPage, LastCellOfARow)
{
    QStringList lines{
        QStringLiteral("<TABLE>"), QStringLiteral("<TR>"), QStringLiteral("<TD CLASS=R1C0 nowrap\">1</SPAN></TD>")};
    // Cell 11 is the last one here, with no cell 12 between it and "</TR>". The texts carry their
    // cell number, so the expected row shows directly that к9 is skipped and к11 is kept.
    for (int c = 2; c <= 11; ++c)
        lines << cell(c == 2 ? QStringLiteral("04/02/2025")
                : c <= 4     ? QStringLiteral("0")
                             : QStringLiteral("к%1").arg(c));
    lines << QStringLiteral("</TR>") << QStringLiteral("</TABLE>") << QString();
    ClientDataSet rows;
    ParseImpexText(lines.join(u'\n').toUtf8(), rows);
    ASSERT_EQ(rows.recordCount(), 1);
    // Two zero sums still make a row, with 0.00 as its sum.
    EXPECT_EQ(rowText(rows, 0), QStringLiteral("04.02.2025|0.00|к5|к6|к7|к8|к10|к11"));
}

TEST(ImpexPage, PagesThatGiveNoRowsOrStop)
{
    ClientDataSet rows;
    // The set is filled first, so the zero count after the next call also proves that a page
    // without the marker clears the rows of the page before.
    ParseImpexText(registerPage(), rows);
    // Renaming the class removes the only R1C0 cell. The result is an empty table and no
    // exception.
    ParseImpexText(registerPage().replace("R1C0", "R1C1"), rows);
    EXPECT_EQ(rows.recordCount(), 0) << "no marker";
    QByteArray cut = registerPage();
    // 0xD0 starts a two-byte UTF-8 sequence, so alone at the end it makes the whole page invalid,
    // although everything before it is well formed.
    cut.append("\xD0");
    ParseImpexText(cut, rows);
    EXPECT_EQ(rows.recordCount(), 0) << "not UTF-8";
    try {
        // The text has the shape of a date but February has no day 31. This stops the reading with
        // a UserError that names the row, counted from 1, and quotes the cell.
        ParseImpexText(registerPage(QStringLiteral("31/02/2024")), rows);
        ADD_FAILURE() << "an impossible date was read";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Строка 1: \"31/02/2024\" не является датой"));
    }
}

TEST(OperRepl, OperationsTaken)
{
    // This current row has both flags set, yet its id 7 is expected in the results: the reasons
    // that leave out a selected row do not apply to the current one.
    const ArcRowState current{7, 1, true, true};
    struct Case {
        const char* what;
        std::optional<ArcRowState> current;
        QList<ArcRowState> selected;
        QList<int> ids;
    };
    // The expected ids start with the current row, then follow the order of the selection without
    // repeats. In the second case 8 drops out for its -1 and 9 for its first flag, 10 stays, and
    // the selected 7 is already there, which gives 7, 10.
    const Case cases[] = {
        {"current only", current, {}, {7}},
        {"blocked or negative selected rows left out, the current kept", current,
            {{8, -1, false, true}, {9, 2, true, false}, {10, 2, false, false}, {7, 1, true, true}}, {7, 10}},
        {"two lines of one operation once", ArcRowState{3, 1, false, false},
            {{4, 1, false, false}, {4, 1, false, false}, {3, 1, false, false}}, {3, 4}},
        {"no rows", std::nullopt, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplOperIds(c.current, c.selected), c.ids) << c.what;
}

TEST(BsnImp, ElapsedText)
{
    // The argument is in milliseconds: 90'400 is 90.4 seconds, shown as 01:30 without the
    // fraction.
    EXPECT_EQ(TBsnImp::elapsedText(90'400), QStringLiteral("01:30"));
    EXPECT_EQ(TBsnImp::elapsedText(1'800'000), QStringLiteral("30:00"));
    // Minutes do not roll over into hours: 6'000'000 ms is 100 minutes and takes three digits.
    EXPECT_EQ(TBsnImp::elapsedText(6'000'000), QStringLiteral("100:00"));
}

// The server's half of the re-index dialog: densities by table, calls recorded.
class ReIndexServer : public ServerAccess {
public:
    QVariant callArgs(const QString& member, QVariantList& args) override
    {
        // The call is written down as "MEMBER(first argument)" before it is answered, and the
        // tests filter and cut this text, so its form matters to them.
        calls << member + u'(' + args.value(0).toString() + u')';
        // A table without a set density counts as fully dense, 100.0, so a test names only the
        // tables that should look fragmented. Other calls get 1.
        if (member == QStringLiteral("SHOWCONTIG"))
            return density.value(args.value(0).toString(), 100.0);
        return 1;
    }
    QHash<QString, double> density;
    QStringList calls;
};

class TableReIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog reaches the server through this global access, so it has to be set before a
        // test creates the dialog.
        SetServerAccess(&server);
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The server and the handler's captured fixture end with the test, so neither may stay
        // registered globally.
        SetServerAccess(nullptr);
        DialogService::setHandler({});
    }
    QStringList marked(TTableReIndex& dialog)
    {
        QStringList out;
        for (int row = 0; row < dialog.rows()->recordCount(); ++row) {
            // The decimal comma is turned into a point, so the expected numbers hold whichever of
            // the two the display text uses.
            const RecordRef r = dialog.rows()->recordAt(row);
            if (r.asBoolean(u"Check"))
                out << r.asString(u"TableName") + u'=' + dialog.rows()->displayTextAt(row, 2).replace(u',', u'.');
        }
        return out;
    }
    ReIndexServer server;
    QStringList boxes;
};

TEST_F(TableReIndexTest, MeasuresMarksAndRebuildsOnlyTheMarked)
{
    // The dialog shows what is missing to 100: density 60.12 gives 39.88 and 97.5 gives 2.50.
    server.density = {{QStringLiteral("CA_Repr"), 97.5}, {QStringLiteral("op_Oper2"), 60.12}};
    TTableReIndex dialog;
    dialog.measure();
    EXPECT_EQ(server.calls.size(), 9);
    // The rows keep the dialog's own table order, so op_Oper2 comes first although CA_Repr was
    // given first. Only tables below full density are marked by measure().
    EXPECT_EQ(marked(dialog), QStringList({QStringLiteral("op_Oper2=39.88"), QStringLiteral("CA_Repr=2.50")}));
    EXPECT_EQ(dialog.rows()->displayTextAt(2, 2).replace(u',', u'.'), QStringLiteral("0.00"));

    // The user unmarks the first row; only the second is rebuilt, then all are measured again.
    dialog.rows()->first();
    // toggleMark works on the current row, which the step before set to op_Oper2.
    dialog.toggleMark();
    // The calls of the first measuring are dropped, so the counts below belong to reindexClick
    // alone.
    server.calls.clear();
    dialog.reindexClick();
    EXPECT_EQ(server.calls.filter(QStringLiteral("DBREINDEX")), QStringList{QStringLiteral("DBREINDEX(CA_Repr)")});
    EXPECT_EQ(server.calls.filter(QStringLiteral("SHOWCONTIG")).size(), 9);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Переиндексация таблиц завершена")});

    // With no mark nothing is rebuilt; every name sent is one of the nine.
    server.density.clear();
    // With no densities set each table measures 100, so this measuring leaves no row marked.
    dialog.measure();
    server.calls.clear();
    dialog.reindexClick();
    EXPECT_TRUE(server.calls.filter(QStringLiteral("DBREINDEX")).isEmpty());
    const QStringList nine{QStringLiteral("op_Oper2"), QStringLiteral("op_OperWare"), QStringLiteral("PL_Goods"),
        QStringLiteral("PL_ctg_Goods"), QStringLiteral("CA_Repr"), QStringLiteral("CA_ContrAgent"),
        QStringLiteral("Acc_Acc"), QStringLiteral("WH_WareHouse"), QStringLiteral("MN_Manufact")};
    QStringList sent;
    // From "SHOWCONTIG(op_Oper2)" the part after the bracket is "op_Oper2)", and chopping one
    // character leaves the table name.
    for (const QString& c : server.calls)
        sent << c.section(u'(', 1).chopped(1);
    EXPECT_EQ(sent, nine);
}

} // namespace
