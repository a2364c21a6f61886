/*
 * Builds one worksheet in memory and writes it as an .xlsx package. The setters reduce each value
 * to a text, a double, a date with time or a blank, stored in a map sorted by row and then column,
 * next to a style that can still change. Measuring column widths reads the cells, styles and
 * merges as they stand, so it belongs after they are filled in. Saving walks the cells once to
 * write the rows and collect the distinct styles and texts, then writes the style and string parts
 * from those lists. The order of each list matters, because cells refer to its entries by
 * position.
 */
#include "XlsxWriter.h"

#include "QrtValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <limits>

namespace qrt::client {

// Works in one pass, so a point made from a comma is never converted again: "# ##0,00" becomes
// "#,##0.00". Text between double quotes is literal and keeps its commas and spaces. After an
// unpaired quote the rest is copied unchanged. The no-break space counts as a group separator like
// the plain one.
QString XlsxInvariantFormat(const QString& russian)
{
    QString out;
    bool quoted = false;
    for (QChar ch : russian) {
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            out += ch;
        } else if (quoted) {
            out += ch;
        } else if (ch == QLatin1Char(',')) {
            out += QLatin1Char('.');
        } else if (ch == QLatin1Char(' ') || ch == QChar(0x00A0)) {
            out += QLatin1Char(',');
        } else {
            out += ch;
        }
    }
    return out;
}

XlsxNewBook::XlsxNewBook(const QString& sheetName)
    : m_sheetName(sheetName)
{
}

// Replaces the value only; a style set earlier on the cell stays. The same holds for the other
// setters.
void XlsxNewBook::setText(int row, int col, const QString& text)
{
    m_cells[{row, col}].value = text;
}

void XlsxNewBook::setNumber(int row, int col, double value)
{
    m_cells[{row, col}].value = value;
}

// The date format is filled in only when the cell has none, so a format chosen beforehand wins. A
// second date put in the same cell keeps the format of the first.
void XlsxNewBook::setDate(int row, int col, const QDateTime& value)
{
    auto& c = m_cells[{row, col}];
    c.value = value;
    if (c.style.numFormat.isEmpty())
        c.style.numFormat = XlsxDateFormat(value);
}

// Reduces the many kinds of value to the few that shownText and save tell apart. Integers and
// decimals become doubles, so whole numbers beyond 2^53 may lose their last digits.
void XlsxNewBook::setValue(int row, int col, const QVariant& value)
{
    switch (valueKind(value)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        // The cell stays in the map with its style, so a blank cell inside a bordered block still
        // gets its border in the file.
        m_cells[{row, col}].value = QVariant();
        return;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Double:
        setNumber(row, col, value.toDouble());
        return;
    case ValueKind::Decimal:
        setNumber(row, col, value.value<Decimal>().toDouble());
        return;
    case ValueKind::Bool:
        setText(row, col, value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
        return;
    case ValueKind::DateTime:
        setDate(row, col, value.toDateTime());
        return;
    case ValueKind::Date:
        // A pure date becomes midnight, which shownText takes as a date without time. UTC has no
        // daylight saving shift, so midnight exists on every day.
        setDate(row, col, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
        return;
    default:
        setText(row, col, value.toString());
        return;
    }
}

// Looks up with find, because operator[] would create the cell. A missing cell and a blank one
// both give an invalid QVariant.
QVariant XlsxNewBook::value(int row, int col) const
{
    const auto it = m_cells.find({row, col});
    return it == m_cells.end() ? QVariant() : it->second.value;
}

// The reference stays valid while other cells are added, since std::map does not move its
// elements. A cell created here is written out and widens the used range even if it never gets a
// value.
XlsxCellStyle& XlsxNewBook::style(int row, int col)
{
    return m_cells[{row, col}].style;
}

// A stored area goes when both its corners lie in the new range: A1:B1 disappears once A1:C2 is
// merged. Merging the same range twice therefore leaves one entry.
void XlsxNewBook::merge(const XlsxRange& range)
{
    if (range.isSingleCell())
        return;
    // A wider merge takes in the areas it covers.
    m_merges.removeIf(
        [&](const XlsxRange& m) { return range.contains(m.row1, m.col1) && range.contains(m.row2, m.col2); });
    m_merges << range;
}

void XlsxNewBook::setColumnWidth(int col, double chars)
{
    m_widths[col] = chars;
}

// The fallback is only reported to the caller; save writes no width for a column that has none
// stored.
double XlsxNewBook::columnWidth(int col) const
{
    const auto it = m_widths.find(col);
    return it == m_widths.end() ? 8.43 : it->second;
}

namespace {

// The text a cell shows, for measuring.
QString shownText(const QVariant& v, const XlsxCellStyle& style)
{
    if (v.typeId() == QMetaType::Double) {
        // Counts the 0 and # signs right after the point: "0.00" gives 2 places, "0.0#" also 2,
        // and "0" none. Optional places count in full, so the measured text has the greatest
        // number of decimals.
        const int point = int(style.numFormat.indexOf(QLatin1Char('.')));
        int places = 0;
        if (point >= 0)
            for (qsizetype i = point + 1; i < style.numFormat.size()
                 && (style.numFormat[i] == QLatin1Char('0') || style.numFormat[i] == QLatin1Char('#'));
                 ++i)
                ++places;
        // Without a format, 11 significant digits are enough: 0.1 + 0.2 is measured as "0.3" and
        // not with its long binary tail.
        if (style.numFormat.isEmpty())
            return QString::number(v.toDouble(), 'g', 11);
        // "#,##0.00" groups thousands.
        const bool grouped = style.numFormat.indexOf(QLatin1Char(',')) >= 0
            && (point < 0 || style.numFormat.indexOf(QLatin1Char(',')) < point);
        return grouped ? QLocale::c().toString(v.toDouble(), 'f', places) : QString::number(v.toDouble(), 'f', places);
    }
    // A fixed pattern stands in for the date, whatever its number format: 10 characters at
    // midnight, 19 when there is a time of day.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time() == QTime(0, 0) ? QStringLiteral("00.00.0000")
                                                    : QStringLiteral("00.00.0000 00:00:00");
    return v.toString();
}

} // namespace

void XlsxNewBook::setRowHeight(int row, double points)
{
    m_heights[row] = points;
}

// Zero means that no height was set for the row.
double XlsxNewBook::rowHeight(int row) const
{
    const auto it = m_heights.find(row);
    return it == m_heights.end() ? 0 : it->second;
}

// Font metrics need a running QGuiApplication. Widths set by hand are overwritten for each column
// with a measured cell, and kept for the others.
void XlsxNewBook::autoFitColumns(double maxWidth)
{
    const QFont standard(QStringLiteral("Calibri"), 11);
    // The lower bound keeps the later division from failing or blowing up when the font reports no
    // width for the digit.
    const double digit = std::max(1.0, QFontMetricsF(standard).horizontalAdvance(QLatin1Char('0')));
    std::map<int, double> widest;
    for (const auto& [pos, cell] : m_cells) {
        const auto [row, col] = pos;
        bool merged = false;
        // Only merges across several columns are left out, since their text has more room than one
        // column. A cell of A1:A3 is still measured, because that merge is one column wide.
        for (const auto& m : m_merges)
            if (m.contains(row, col) && m.col1 != m.col2)
                merged = true;
        if (merged || !cell.value.isValid())
            continue;
        QFont f(QStringLiteral("Calibri"), 11);
        f.setPointSizeF(cell.style.fontSize);
        f.setBold(cell.style.bold);
        const QFontMetricsF fm(f);
        double px = 0;
        // Turned text takes up about one line height across the column, so its length does not
        // matter. Any angle other than 0 is treated this way.
        if (cell.style.rotation != 0) {
            px = fm.height();
        } else {
            // A text with line breaks needs only the width of its longest line.
            for (const QString& line : shownText(cell.value, cell.style).split(QLatin1Char('\n')))
                px = std::max(px, fm.horizontalAdvance(line));
        }
        // Converts pixels to widths of the digit 0 and adds one character of padding: ten zeros in
        // the plain 11 point font give 10 + 1 = 11.
        const double chars = px / digit + 1.0;
        widest[col] = std::max(widest[col], chars);
    }
    // The upper limit is applied last and so wins over the minimum of 2. With the default limit,
    // 1.0 becomes 2 and 130 becomes 100.
    for (const auto& [col, w] : widest)
        m_widths[col] = std::min(maxWidth, std::max(w, 2.0));
}

namespace {

// Serves both element text and attribute values, which is why the double quote is escaped too. It
// must run once per text, or the ampersands of the first run would be escaped again.
QString xmlEscape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        switch (ch.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Characters XML cannot carry are dropped.
            if (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\t') && ch != QLatin1Char('\r'))
                break;
            out += ch;
        }
    }
    return out;
}

const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

} // namespace

// The sheet is built first because writing its cells fills the style and string lists that the
// later parts are made from. The book itself is not changed, so it can be edited further and saved
// again.
void XlsxNewBook::save(const QString& path) const
{
    // Styles: fonts, borders, number formats and cell formats in use.
    QList<QPair<bool, double>> fonts{{false, 11}};
    QStringList numFmts;
    // The default style holds index 0, so a cell that was never styled gets 0 and needs no s
    // attribute.
    QList<XlsxCellStyle> xfs{XlsxCellStyle{}};
    // Returns the position of the style, adding it when it is new. That position is the s
    // attribute of the cell, so the list may only grow at its end.
    auto xfOf = [&](const XlsxCellStyle& st) {
        qsizetype i = xfs.indexOf(st);
        if (i < 0) {
            xfs << st;
            i = xfs.size() - 1;
        }
        return int(i);
    };
    // The list keeps the order in which the texts are written, and the hash finds the position of
    // a known text quickly. A text used in many cells is stored once.
    QStringList strings;
    QHash<QString, int> stringIndex;
    auto stringOf = [&](const QString& t) {
        const auto it = stringIndex.constFind(t);
        if (it != stringIndex.constEnd())
            return *it;
        strings << t;
        stringIndex.insert(t, int(strings.size() - 1));
        return int(strings.size() - 1);
    };

    // The sheet.
    QString rowsXml;
    QString currentRow;
    // Rows count from 1, so 0 means that no row has been started and flushRow has nothing to
    // write.
    int rowNo = 0;
    auto rowOpen = [&](int row) {
        const auto h = m_heights.find(row);
        if (h == m_heights.end())
            return QStringLiteral("<row r=\"%1\">").arg(row);
        return QStringLiteral("<row r=\"%1\" ht=\"%2\" customHeight=\"1\">")
            .arg(row)
            .arg(QString::number(h->second, 'f', 2));
    };
    auto flushRow = [&] {
        if (rowNo > 0)
            rowsXml += rowOpen(rowNo) + currentRow + QStringLiteral("</row>");
        currentRow.clear();
    };
    // A book without cells reports A1 as its used range.
    XlsxRange used{1, 1, 1, 1};
    bool any = false;
    auto heightIt = m_heights.begin();
    // Writes the rows that have a height but no cells, in ascending order among the others. With
    // cells in rows 1 and 5 and heights on 3 and 5, reaching row 5 writes an empty row 3 and
    // stops. Row 5 gets its height from flushRow and is skipped here later, because it equals
    // rowNo.
    auto emptyRowsBefore = [&](int row) {
        for (; heightIt != m_heights.end() && heightIt->first < row; ++heightIt)
            if (heightIt->first != rowNo)
                rowsXml += rowOpen(heightIt->first) + QStringLiteral("</row>");
    };
    // The map yields cells by row and then by column, which is the order the sheet needs.
    for (const auto& [pos, cell] : m_cells) {
        const auto [row, col] = pos;
        if (row != rowNo) {
            // The order matters: the finished row goes out first, then the empty rows after it,
            // and only then does rowNo move on. Were rowNo changed earlier, a finished row with a
            // height would be written a second time.
            flushRow();
            emptyRowsBefore(row);
            rowNo = row;
        }
        if (!any) {
            used = {row, col, row, col};
            any = true;
        }
        // The first row needs no update, since the rows arrive in ascending order.
        used.row2 = std::max(used.row2, row);
        used.col1 = std::min(used.col1, col);
        used.col2 = std::max(used.col2, col);
        const QString ref = XlsxColumnLetters(col) + QString::number(row);
        const int xf = xfOf(cell.style);
        const QString s = xf ? QStringLiteral(" s=\"%1\"").arg(xf) : QString();
        const QVariant& v = cell.value;
        // Numbers are written with the fewest digits that read back as the same double, so 0.1
        // stays "0.1".
        if (v.typeId() == QMetaType::Double)
            currentRow += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>")
                              .arg(ref, s, QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
        else if (v.typeId() == QMetaType::QDateTime)
            currentRow += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>")
                              .arg(ref, s, QString::number(XlsxDateSerial(v.toDateTime()), 'g', 17));
        else if (v.typeId() == QMetaType::QString && !v.toString().isEmpty())
            currentRow += QStringLiteral("<c r=\"%1\"%2 t=\"s\"><v>%3</v></c>").arg(ref, s).arg(stringOf(v.toString()));
        else
            currentRow += QStringLiteral("<c r=\"%1\"%2/>").arg(ref, s);
    }
    flushRow();
    // Writes the rows with a height that lie below the last cell.
    emptyRowsBefore(std::numeric_limits<int>::max());

    QString colsXml;
    for (const auto& [col, w] : m_widths)
        colsXml += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(col)
                       .arg(QString::number(w, 'f', 2));
    // The worksheet schema fixes the order of these elements: cols before sheetData, then
    // mergeCells, pageMargins and pageSetup. A new element has to go in its place in that
    // sequence.
    QString sheet = QString::fromLatin1(kXmlHead)
        + QStringLiteral("<worksheet xmlns=\"%1\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
              .arg(QLatin1String(kMainNs))
        + QStringLiteral("<dimension ref=\"%1\"/>").arg(used.ref())
        + QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>")
        + QStringLiteral("<sheetFormatPr defaultRowHeight=\"15\"/>");
    // The list is left out when empty, because the schema wants at least one col in it. The same
    // goes for mergeCells.
    if (!colsXml.isEmpty())
        sheet += QStringLiteral("<cols>") + colsXml + QStringLiteral("</cols>");
    sheet += QStringLiteral("<sheetData>") + rowsXml + QStringLiteral("</sheetData>");
    if (!m_merges.isEmpty()) {
        sheet += QStringLiteral("<mergeCells count=\"%1\">").arg(m_merges.size());
        for (const auto& m : m_merges)
            sheet += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(m.ref());
        sheet += QStringLiteral("</mergeCells>");
    }
    sheet += QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                            "footer=\"0.3\"/>");
    if (m_landscape)
        sheet += QStringLiteral("<pageSetup orientation=\"landscape\"/>");
    sheet += QStringLiteral("</worksheet>");

    // Styles of the cell formats collected above.
    QString fontsXml;
    QString xfsXml;
    QList<QRgb> fills; // after the two every book starts with
    // Goes through the styles in list order, so that the n-th xf written is the one the cells call
    // n. The loop also fills the lists of fonts, fills and number formats, which therefore have to
    // be written after it.
    for (const XlsxCellStyle& st : xfs) {
        int fillId = 0;
        if (st.fill.isValid()) {
            qsizetype i = fills.indexOf(st.fill.rgb());
            if (i < 0) {
                fills << st.fill.rgb();
                i = fills.size() - 1;
            }
            // Fills 0 and 1 are the two fixed ones, so the first colour gets 2 and the next 3.
            fillId = 2 + int(i);
        }
        const QPair<bool, double> f{st.bold, st.fontSize};
        qsizetype fontId = fonts.indexOf(f);
        if (fontId < 0) {
            fonts << f;
            fontId = fonts.size() - 1;
        }
        int numFmtId = 0;
        if (!st.numFormat.isEmpty()) {
            qsizetype i = numFmts.indexOf(st.numFormat);
            if (i < 0) {
                numFmts << st.numFormat;
                i = numFmts.size() - 1;
            }
            // Ids below 164 are kept for built-in formats. The first format of the book gets 164
            // and the second 165, and the numFmts list below must count from the same base.
            numFmtId = 164 + int(i);
        }
        QString align;
        // Both arrays are indexed by the enum values, so their order must follow the enums in the
        // header. A null entry is the default alignment, which needs no attribute.
        static const char* const h[] = {nullptr, "left", "center", "right"};
        static const char* const vv[] = {nullptr, "top", "center"};
        if (h[st.hAlign])
            align += QStringLiteral(" horizontal=\"%1\"").arg(QLatin1String(h[st.hAlign]));
        if (vv[st.vAlign])
            align += QStringLiteral(" vertical=\"%1\"").arg(QLatin1String(vv[st.vAlign]));
        if (st.rotation)
            align += QStringLiteral(" textRotation=\"%1\"").arg(st.rotation);
        // Each arg call fills the lowest placeholder still left, so the arguments follow the
        // numbers and not their places in the text. The seventh argument closes the element and
        // therefore stands last in the template, though the fill values are passed after it.
        xfsXml += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%8\" borderId=\"%3\" xfId=\"0\"%4%5%6%9%7")
                      .arg(numFmtId)
                      .arg(fontId)
                      .arg(st.border ? 1 : 0)
                      .arg(numFmtId ? QStringLiteral(" applyNumberFormat=\"1\"") : QString())
                      .arg(fontId ? QStringLiteral(" applyFont=\"1\"") : QString())
                      .arg(st.border ? QStringLiteral(" applyBorder=\"1\"") : QString())
                      .arg(align.isEmpty() ? QStringLiteral("/>")
                                           : QStringLiteral(" applyAlignment=\"1\"><alignment%1/></xf>").arg(align))
                      .arg(fillId)
                      .arg(fillId ? QStringLiteral(" applyFill=\"1\"") : QString());
    }
    for (const auto& f : fonts)
        fontsXml += QStringLiteral("<font>%1<sz val=\"%2\"/><name val=\"Calibri\"/><family val=\"2\"/></font>")
                        .arg(f.first ? QStringLiteral("<b/>") : QString())
                        .arg(f.second);
    QString fillsXml;
    // The alpha byte is cut off and the rest padded to six digits: pure blue gives "ff", then
    // "0000FF", and "FF0000FF" with the opaque alpha in front.
    for (QRgb rgb : fills)
        fillsXml += QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF%1\"/>"
                                   "<bgColor indexed=\"64\"/></patternFill></fill>")
                        .arg(QString::number(rgb & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper());
    QString numFmtsXml;
    if (!numFmts.isEmpty()) {
        numFmtsXml = QStringLiteral("<numFmts count=\"%1\">").arg(numFmts.size());
        // Literal text in a format stands in double quotes, which would end the attribute if they
        // were not escaped.
        for (int i = 0; i < numFmts.size(); ++i)
            numFmtsXml += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                              .arg(164 + i)
                              .arg(xmlEscape(numFmts[i]));
        numFmtsXml += QStringLiteral("</numFmts>");
    }
    const QString styles = QString::fromLatin1(kXmlHead)
        + QStringLiteral("<styleSheet xmlns=\"%1\">").arg(QLatin1String(kMainNs)) + numFmtsXml
        + QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(fonts.size()).arg(fontsXml)
        + QStringLiteral("<fills count=\"%1\"><fill><patternFill patternType=\"none\"/></fill>"
                         "<fill><patternFill patternType=\"gray125\"/></fill>%2</fills>")
              .arg(fills.size() + 2)
              .arg(fillsXml)
        + QStringLiteral("<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
                         "<border><left style=\"thin\"><color indexed=\"64\"/></left><right style=\"thin\"><color "
                         "indexed=\"64\"/></right><top style=\"thin\"><color indexed=\"64\"/></top><bottom "
                         "style=\"thin\"><color indexed=\"64\"/></bottom><diagonal/></border></borders>")
        + QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                         "borderId=\"0\"/></cellStyleXfs>")
        + QStringLiteral("<cellXfs count=\"%1\">%2</cellXfs>").arg(xfs.size()).arg(xfsXml)
        + QStringLiteral("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                         "</styleSheet>");

    QString sst = QString::fromLatin1(kXmlHead)
        + QStringLiteral("<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">")
              .arg(QLatin1String(kMainNs))
              .arg(strings.size());
    // The preserve attribute keeps spaces at the ends of a text. The text is the last thing filled
    // in, so a "%1" inside it is not taken for a placeholder.
    for (const QString& t : strings)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xmlEscape(XlsxEscapeText(t)));
    sst += QStringLiteral("</sst>");

    // Both values are filled in by a single arg call, so a percent sign in the sheet name is not
    // read as a placeholder. The rId1 here must match the worksheet entry in the relations below.
    const QString workbook = QString::fromLatin1(kXmlHead)
        + QStringLiteral("<workbook xmlns=\"%1\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<bookViews><workbookView/></bookViews><sheets><sheet name=\"%2\" sheetId=\"1\" "
                         "r:id=\"rId1\"/></sheets></workbook>")
              .arg(QLatin1String(kMainNs), xmlEscape(m_sheetName));
    // Targets are relative to the folder of the workbook, xl.
    const QString rels = QString::fromLatin1(kXmlHead)
        + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                         "Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"rId2\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                         "Target=\"styles.xml\"/>"
                         "<Relationship Id=\"rId3\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                         "Target=\"sharedStrings.xml\"/></Relationships>");
    const QString rootRels = QString::fromLatin1(kXmlHead)
        + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                         "Target=\"xl/workbook.xml\"/></Relationships>");
    // Every xml part needs its own type here, under the same path as in the package below. A part
    // added there needs an entry here too.
    const QString types = QString::fromLatin1(kXmlHead)
        + QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>");

    // All parts are encoded as UTF-8, as their XML heads declare.
    XlsxWritePackage(path,
        {{QStringLiteral("[Content_Types].xml"), types.toUtf8()}, {QStringLiteral("_rels/.rels"), rootRels.toUtf8()},
            {QStringLiteral("xl/workbook.xml"), workbook.toUtf8()},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()},
            {QStringLiteral("xl/styles.xml"), styles.toUtf8()}, {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()}});
}

} // namespace qrt::client
