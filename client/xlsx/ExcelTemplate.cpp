/*
 * Fills workbook templates with the records of a data set. A cell whose text is "^" and a field
 * name is a marker: fieldCells finds the markers, FieldToExcelValue turns the field into what a
 * cell should hold, and replaceAt writes it and, when given a canvas, raises the row so that
 * wrapped text fits. FillExcelTableRows first multiplies a pattern row, one row a record, and then
 * fills each by the same path. ExcelCanvas does the measuring and keeps fonts, widths and results
 * between calls, since tables repeat them. FinishTemplateWorkbook comes last: it saves the book,
 * then prints or opens it.
 */
#include "ExcelTemplate.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "XlsxDesktop.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QScreen>
#include <QTextLayout>

#include <cmath>

namespace qrt::client {

// --- data set adapter ----------------------------------------------------------

int DataSetTemplateData::fieldCount() const
{
    return m_ds.fieldCount();
}

TemplateField DataSetTemplateData::field(int index) const
{
    const FieldInfo& f = m_ds.field(index);
    return TemplateField(f.def.name, f.def.type, f.def.scale, f.displayFormat);
}

int DataSetTemplateData::recordCount() const
{
    // A closed data set counts as empty, so a table filled from it takes the path for no records.
    return m_ds.isActive() ? m_ds.recordCount() : 0;
}

int DataSetTemplateData::currentRow() const
{
    return m_ds.isActive() ? m_ds.currentRow() : -1;
}

QVariant DataSetTemplateData::value(int row, int field) const
{
    // A negative row stands for no record and reads as Null in each field; FillExcelTableRows
    // relies on it to clear the markers of an empty table.
    return row < 0 ? nullValue() : m_ds.valueAt(row, field);
}

QString DataSetTemplateData::displayText(int row, int field) const
{
    return row < 0 ? QString() : m_ds.displayTextAt(row, field);
}

// --- canvas ---------------------------------------------------------------------

struct ExcelCanvas::Metrics {
    explicit Metrics(const QFont& font)
        : font(font)
        , fm(font)
        , maxWidth(fm.maxWidth())
        , leading(QFontMetricsF(font).leading())
    {
    }
    // The members are initialised in this order, so fm has to stay in front of maxWidth, which is
    // read from it. leading is kept as a fraction because wrappedHeight rounds after adding it.
    QFont font;
    QFontMetrics fm;
    int maxWidth;
    qreal leading;
};

// What has been measured for one cell font at one width in pixels. A column of a table repeats
// both, so its texts share an entry.
struct ExcelCanvas::Column {
    XlsxFont cellFont;
    int width = 0;
    QFont font;
    // Borrowed from m_metrics, which owns it; the object is allocated on its own, so the pointer
    // holds when that table grows.
    const Metrics* metrics = nullptr;
    int letterHeight = -1; // not measured yet
    QHash<QString, double> rowHeights; // by text
};

ExcelCanvas::ExcelCanvas()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        m_ppi = qRound(s->logicalDotsPerInchY());
    // Without a screen, or with one that reports no usable resolution, the measuring goes on at 96
    // pixels per inch.
    if (m_ppi <= 0)
        m_ppi = 96;
}

ExcelCanvas::~ExcelCanvas()
{
    qDeleteAll(m_metrics);
    qDeleteAll(m_columns);
}

QFont ExcelCanvas::canvasFont(const QFont& font) const
{
    QFont f = font;
    // Point sizes become pixels at this canvas's resolution.
    f.setPixelSize(std::max(1, qRound(font.pointSizeF() * m_ppi / 72.0)));
    return f;
}

const ExcelCanvas::Metrics& ExcelCanvas::metricsOf(const QFont& font) const
{
    // The key is the font as given, in points; the pixel font is made once, when the entry is
    // still empty.
    Metrics*& m = m_metrics[font];
    if (!m)
        m = new Metrics(canvasFont(font));
    return *m;
}

int ExcelCanvas::textHeight(const QFont& font, int width, const QString& text) const
{
    // The height of 10 does not limit the result: the bounding rectangle grows downwards with the
    // wrapped lines. The width is at least 1, so a hidden column still gives a valid rectangle.
    return metricsOf(font).fm.boundingRect(QRect(0, 0, std::max(1, width), 10), Qt::TextWordWrap, text).height();
}

bool ExcelCanvas::fitsOneLine(const QFont& font, int width, const QString& text) const
{
    if (text.contains(QLatin1Char('\n')))
        return false;
    const Metrics& m = metricsOf(font);
    // A text no wider than its length in the font's widest letters fits unmeasured.
    if (qint64(m.maxWidth) * text.size() <= width)
        return true;
    return m.fm.horizontalAdvance(text) <= width;
}

int ExcelCanvas::letterHeight(const QFont& font, int width) const
{
    // The width belongs to the key because the letter is measured with wrapping into that width.
    const QString key = font.key() + u'/' + QString::number(width);
    if (const auto it = m_letterHeights.constFind(key); it != m_letterHeights.cend())
        return *it;
    const int h = textHeight(font, width, QStringLiteral("W"));
    m_letterHeights.insert(key, h);
    return h;
}

int ExcelCanvas::wrappedTextHeight(const QFont& font, int width, const QString& text) const
{
    return wrappedHeight(metricsOf(font), width, text);
}

// Gives the height in pixels of the text wrapped into the width, or 0 when it stands on one line.
// The cheap tests come first, and the layout is made for the texts they cannot settle.
int ExcelCanvas::wrappedHeight(const Metrics& m, int width, const QString& text) const
{
    const bool breaks = text.contains(QLatin1Char('\n'));
    // A text no wider than its length in the font's widest letters fits unmeasured.
    if (!breaks && qint64(m.maxWidth) * text.size() <= width)
        return 0;
    if (text.contains(QChar(0x9C))) { // length variants: left to the metrics
        if (!breaks && m.fm.horizontalAdvance(text) <= width)
            return 0;
        return m.fm.boundingRect(QRect(0, 0, std::max(1, width), 10), Qt::TextWordWrap, text).height();
    }

    // One layout shapes the text once: its lines wrapped into the width,
    // stacked on whole pixels as the metrics' word-wrapped bounding
    // rectangle stacks them.
    QString shown = text;
    // QTextLayout starts a new line at a line separator and not at a line feed, so the breaks are
    // translated; returns and tabs count as blanks.
    for (QChar& c : shown) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    QTextLayout layout(shown, m.font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // Starting at minus the leading puts the first line at 0. With a leading of 0.5 and lines of
    // 14.5, the first ends at 14.5, the second starts at ceil(15) = 15 and ends at 29.5, and the
    // result is 30.
    qreal height = -m.leading;
    qreal advance = 0; // at most the text's width on one line
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        height = std::ceil(height + m.leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        advance += std::min(line.naturalTextWidth(), line.horizontalAdvance());
        ++lines;
    }
    layout.endLayout();
    if (lines == 1)
        return 0;
    // A last letter's overhang may wrap a text whose advance fits: it stands
    // on one line, as fitsOneLine says.
    if (!breaks && advance <= width + 0.5 && m.fm.horizontalAdvance(text) <= width)
        return 0;
    return int(std::ceil(height));
}

ExcelCanvas::Column& ExcelCanvas::columnOf(const XlsxFont& xf, int width) const
{
    // Size, weight and name are what the measuring font is built from, so other properties of the
    // cell font do not split the entries.
    const auto same = [&](const Column& c) {
        return c.width == width && c.cellFont.size == xf.size && c.cellFont.bold == xf.bold
            && c.cellFont.name == xf.name;
    };
    // The entry used last is tried before the list is searched.
    if (m_lastColumn && same(*m_lastColumn))
        return *m_lastColumn;
    for (Column* c : m_columns)
        if (same(*c))
            return *(m_lastColumn = c);
    auto* c = new Column;
    c->cellFont = xf;
    c->width = width;
    // A cell font without a name or a positive size is measured as Calibri, 11 points.
    c->font = QFont(xf.name.isEmpty() ? QStringLiteral("Calibri") : xf.name);
    c->font.setPointSizeF(xf.size > 0 ? xf.size : 11);
    c->font.setBold(xf.bold);
    // The font is the key of the metrics, so name, size and weight must all be set by now.
    c->metrics = &metricsOf(c->font);
    m_columns.push_back(c);
    return *(m_lastColumn = c);
}

double ExcelCanvas::wrappedRowHeight(const XlsxFont& xf, int width, const QString& text) const
{
    Column& column = columnOf(xf, width);
    if (const auto it = column.rowHeights.constFind(text); it != column.rowHeights.cend())
        return *it;
    // Zero tells fitRowHeight to leave the row alone. It is remembered like any other result, so
    // short texts are not measured again either.
    double wanted = 0;
    if (const int textH = wrappedHeight(*column.metrics, width, text); textH > 0) {
        if (column.letterHeight < 0)
            column.letterHeight = letterHeight(column.font, width);
        const int letterH = column.letterHeight;
        // Pixels become points by taking one line as 12.75: a text 45 pixels high with a letter
        // height of 15 asks for 45 * 12.75 / 15 = 38.25. A text as high as one letter needs no
        // change.
        if (textH != letterH && letterH > 0)
            wanted = textH * 12.75 / letterH;
    }
    column.rowHeights.insert(text, wanted);
    return wanted;
}

// --- routines -------------------------------------------------------------------

void RequireExcel()
{
    if (SpreadsheetAppAvailable())
        return;
    DialogService::error(QString(), QStringLiteral("Excel не установлен!"), QApplication::activeWindow());
    // The user has seen the message by now; the exception just ends the operation.
    throw SilentAbort();
}

QString PadRequisiteCode(const QString& fieldName, const QString& text)
{
    // "Bayer_INN", "INN2", "RC_BIK": the part after the last "_", numbers dropped.
    QString kind = fieldName.toUpper();
    // Digits go first and the prefix after, so "RC_BIK2" gives "BIK". Without an underscore
    // lastIndexOf gives -1 and the whole name is kept.
    while (!kind.isEmpty() && kind.back().isDigit())
        kind.chop(1);
    kind = kind.mid(kind.lastIndexOf(QLatin1Char('_')) + 1);
    int width = 0;
    // Up to 10 digits are filled up to 10 and longer ones to 12: nine digits get one zero in
    // front, and so do eleven.
    if (kind == QLatin1String("INN"))
        width = text.size() <= 10 ? 10 : 12;
    else if (kind == QLatin1String("KPP") || kind == QLatin1String("BIK"))
        width = 9;
    bool digits = !text.isEmpty();
    for (const QChar c : text)
        digits = digits && c.isDigit();
    // Other fields keep a width of 0, so their text is returned as it is, like one that holds
    // anything but digits.
    if (!digits || text.size() >= width)
        return text;
    return text.rightJustified(width, QLatin1Char('0'));
}

QVariant FieldToExcelValue(const TemplateData& data, int row, int field)
{
    const TemplateField f = data.field(field);
    const QVariant v = data.value(row, field);
    switch (f.type) {
    case FieldType::Bcd: {
        const QString upper = f.name.toUpper();
        // A Null decimal leaves the cell blank.
        if (isNullish(v))
            return QVariant(QString());
        // The value is brought to the field's own number of places first, so the test for zero
        // sees what the field would hold. A value that cannot be converted counts as zero.
        const Decimal d = coerceToField(FieldDef{f.name, f.type, 38, f.scale}, v)
                              .value_or(decimalValue(Decimal()))
                              .value<Decimal>();
        const bool zero = d.units() == 0;
        if (upper == QLatin1String("VAT")) {
            if (zero)
                return QStringLiteral("без НДС");
            // A negative rate, or one without a display format, passes on to the general rule
            // below.
            if (d.units() > 0 && !f.displayFormat.isEmpty())
                return QStringLiteral("  ") + data.displayText(row, field);
        } else if (upper == QLatin1String("VATVAL") && zero) {
            return QStringLiteral("без НДС");
        }
        if (f.scale > 0)
            return decimalValue(d);
        // Without places: kept as text, codes with their leading zeros.
        return PadRequisiteCode(f.name, d.toString());
    }
    case FieldType::String:
        // Null becomes an empty string, which replaceAt takes as the order to blank the cell;
        // dates below do the same.
        return isNullish(v) ? QString() : v.toString();
    case FieldType::DateTime:
    case FieldType::Date:
        return isNullish(v) ? QVariant(QString()) : v;
    default:
        return v;
    }
}

namespace {

QString valueText(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Decimal:
        return v.value<Decimal>().toString();
    case ValueKind::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case ValueKind::DateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    case ValueKind::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return QString();
    default:
        return v.toString();
    }
}

void fitRowHeight(XlsxWorkbook& book, int row, int col, const QVariant& value, bool widen, const ExcelCanvas& canvas)
{
    // Numbers and dates do not wrap.
    switch (valueKind(value)) {
    case ValueKind::Text:
    case ValueKind::Empty:
    case ValueKind::Null:
        break;
    default:
        return;
    }
    int width = 0;
    if (const auto area = book.mergeAreaAt(row, col)) {
        int points = 0;
        // The sum is cut to whole points after each column: two columns of 48.75 give 48, then 96,
        // not 97.5. At 96 pixels per inch that makes a width of 128.
        for (int c = area->col1; c <= area->col2; ++c)
            points = int(points + book.columnWidthPoints(c));
        width = points * canvas.pixelsPerInch() / 72;
    } else {
        width = int(book.columnWidthPoints(col)) * canvas.pixelsPerInch() / 72;
    }
    QString text = valueText(value);
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        text = text.trimmed();
    // The two extra characters are measured but not written: they make a text that just fits wrap,
    // which leaves room where the spreadsheet program draws it wider.
    if (widen && text.size() > 10)
        text += QStringLiteral(" .");
    // A text on one line keeps the row's height.
    if (text.isEmpty())
        return;
    const double wanted = canvas.wrappedRowHeight(book.font(row, col), width, text);
    // Rows are raised and not lowered, so the tallest cell of a row decides whatever the order of
    // filling.
    if (wanted > 0 && book.rowHeight(row) < wanted)
        book.setRowHeight(row, wanted);
}

} // namespace

namespace {

void replaceAt(XlsxWorkbook& book, XlsxCellPos pos, const QVariant& value, bool widen, const ExcelCanvas* canvas)
{
    QVariant v = value;
    if (valueKind(v) == ValueKind::Bool)
        v = v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    // An empty string blanks the cell instead of being stored as a text of no length.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        book.setBlank(pos.row, pos.col);
    else
        book.setValue(pos.row, pos.col, v);
    if (canvas)
        fitRowHeight(book, pos.row, pos.col, v, widen, *canvas);
}

} // namespace

bool ReplaceExcelTag(XlsxWorkbook& book, const std::optional<XlsxRange>& range, const QString& tag,
    const QVariant& value, bool widen, const ExcelCanvas* canvas)
{
    const auto pos = book.find(tag, range);
    if (!pos)
        return false;
    // The value replaces the whole content of the cell found, not just the tag in it.
    replaceAt(book, *pos, value, widen, canvas);
    return true;
}

namespace {

// The cells of the range each field fills, by the field's index: the first
// cell of its marker and of its numbered copies ("^Name2", "^Name3" ...) up
// to the first number missing, the range's markers read in one pass.
QList<std::pair<int, XlsxCellPos>> fieldCells(
    const TemplateData& data, const XlsxWorkbook& book, const std::optional<XlsxRange>& range)
{
    QList<std::pair<int, XlsxCellPos>> cells;
    QHash<QString, QList<XlsxCellPos>> markers;
    for (const auto& [pos, text] : book.textsStartingWith(u'^', range))
        markers[text.toLower()].append(pos);
    if (markers.isEmpty())
        return cells;
    // Takes the cell out of the list, so a marker cell is filled once. With fields Name and Name2,
    // in that order, and both markers present, "^Name2" goes to Name as its second copy.
    const auto take = [&markers](const QString& tag) -> std::optional<XlsxCellPos> {
        const auto it = markers.find(tag.toLower());
        if (it == markers.end() || it->isEmpty())
            return std::nullopt;
        return it->takeFirst();
    };
    for (int i = 0; i < data.fieldCount(); ++i) {
        const QString tag = QLatin1Char('^') + data.field(i).name;
        auto pos = take(tag);
        for (int n = 2; pos; ++n) {
            // The cells of one field are added one after another; fillCells counts on that to
            // convert each value once.
            cells.append({i, *pos});
            pos = take(tag + QString::number(n));
        }
    }
    return cells;
}

// Fills the cells of the record, on the row given (-1: the cells' own rows).
void fillCells(const TemplateData& data, int record, const QList<std::pair<int, XlsxCellPos>>& cells, int row,
    XlsxWorkbook& book, const ExcelCanvas* canvas, bool widen)
{
    // -1 is no field index, so the first cell makes the first conversion.
    int field = -1;
    QVariant value;
    for (const auto& [i, pos] : cells) {
        if (i != field) {
            field = i;
            value = FieldToExcelValue(data, record, i);
        }
        replaceAt(book, XlsxCellPos{row < 0 ? pos.row : row, pos.col}, value, widen, canvas);
    }
}

} // namespace

void FillExcelFieldTags(const TemplateData& data, int row, XlsxWorkbook& book, const std::optional<XlsxRange>& range,
    const ExcelCanvas* canvas, bool widen)
{
    fillCells(data, row, fieldCells(data, book, range), -1, book, canvas, widen);
}

void FillExcelFieldTags(const TemplateData& data, XlsxWorkbook& book, const std::optional<XlsxRange>& range,
    const ExcelCanvas* canvas, bool widen)
{
    FillExcelFieldTags(data, data.currentRow(), book, range, canvas, widen);
}

void FillExcelTableRows(
    const TemplateData& data, XlsxWorkbook& book, const std::optional<XlsxRange>& range, const QString& tag, bool widen)
{
    // Rows are fitted at a fixed 96 pixels per inch, whatever the screen.
    const ExcelCanvas canvas(96);
    const auto pos = book.find(tag, range);
    if (!pos)
        return;
    // The pattern's span: the marker cell and every following cell that is
    // merged or holds text.
    const int lastCol = book.usedRange().col2;
    // With the marker in C, a text in D, a merged E and an empty F, the span is 3: C to E. A gap
    // ends it, so markers to the right of an empty unmerged cell are not filled.
    int span = 1;
    while (pos->col + span <= lastCol
        && (book.mergeAreaAt(pos->row, pos->col + span) || !book.text(pos->row, pos->col + span).isEmpty()))
        ++span;
    auto spanOf = [&](int row) { return XlsxRange{row, pos->col, row, pos->col + span - 1}; };

    const int count = data.recordCount();
    if (count == 0) {
        // Row -1 makes the values Null, so the markers vanish and the pattern row stays as an
        // empty line; nothing is fitted.
        FillExcelFieldTags(data, -1, book, spanOf(pos->row), nullptr, false);
        return;
    }
    // The pattern row moves below its copies and is filled last; every copy
    // holds its markers in the same columns.
    const QList<std::pair<int, XlsxCellPos>> cells = fieldCells(data, book, spanOf(pos->row));
    // With three records and the marker in row 10, two copies go in at 10 and 11 and the pattern
    // ends at 12. The cells were read before this, so just their columns are used afterwards;
    // fillCells gets the row separately.
    book.insertRowCopies(pos->row, pos->row, count - 1);
    int row = pos->row;
    for (int i = 0; i < count; ++i, ++row) {
        // Set before the filling because fitRowHeight can only raise a row: the copies would
        // otherwise keep a pattern height larger than their text needs.
        book.setRowHeight(row, 12.75);
        fillCells(data, i, cells, row, book, &canvas, widen);
    }
}

QString FinishTemplateWorkbook(const XlsxWorkbook& book, const QString& baseName, bool print)
{
    const QString path = NewWorkbookPath(baseName);
    // Printing and opening both work from the path, so the file has to be written first.
    book.save(path);
    if (print)
        PrintWorkbook(path);
    else
        OpenWorkbookForUser(path);
    return path;
}

} // namespace qrt::client
