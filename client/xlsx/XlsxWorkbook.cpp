/*
 * Reads an .xlsx package, lets one of its sheets be edited in memory and writes the package back
 * with the rest carried over. Opening loads the zip parts, then the workbook, shared strings,
 * styles and sheet in that order, since later steps use paths and tables filled by earlier ones.
 * The sheet becomes a map of rows and cells between two pieces of raw XML, prefix and suffix,
 * while styles and original strings stay as text that is only added to. Edits change the maps;
 * saving turns them into XML again and compresses the rewritten parts anew.
 */
#include "XlsxWorkbook.h"

#include "QrtValue.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace qrt::client {

namespace {

// An attribute kept as read, so that those the code gives no meaning to survive a save. The value
// is held unescaped and is escaped again when written.
struct Attr {
    QString name;
    QString value;
};

// One cell of the sheet. kind says which fields count: number for Number and Bool, text for Text
// and Error, the formula fields with the cached result for Formula. A Blank cell still exists for
// the sake of its style.
struct Cell {
    enum Kind { Blank, Number, Text, Bool, Error, Formula };
    Kind kind = Blank;
    int style = 0;
    double number = 0;
    QString text; // Text: the content; Error: the code
    // While this is set the cell is saved by its index, which keeps the rich formatting of the
    // original item; changing text alone would not reach the saved book.
    int sst = -1; // index of the original shared string, -1 when new
    QString formula;
    QList<Attr> formulaAttrs;
    QString cachedType; // t of a formula cell
    QString cachedValue;
};

// height is empty when the row uses the sheet's default. The cells are in an ordered map because
// they have to be written from left to right.
struct Row {
    QList<Attr> attrs; // other attributes, kept
    std::optional<double> height;
    bool customHeight = false;
    std::map<int, Cell> cells;
};

struct Font {
    XlsxFont font;
};

// A cell format; its place in the list is the style id that cells carry. raw is the whole element,
// so a copy keeps the borders, fills and alignment that are not parsed here.
struct Xf {
    QString raw;
    int fontId = 0;
    int numFmtId = 0;
};

// One width for the columns min to max, both included and counted from 1.
struct ColDef {
    int min = 0;
    int max = 0;
    double width = 0;
};

bool xmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool wordChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The value of the attribute name="..." in the element, the name standing
// as a word of its own; "" when it has none.
QString attrOf(const QString& element, const QString& name)
{
    const qsizetype size = element.size();
    for (qsizetype at = element.indexOf(name); at >= 0; at = element.indexOf(name, at + 1)) {
        // A hit inside a longer name does not count: a search for "ref" passes over the end of
        // "href".
        if (at > 0 && wordChar(element.at(at - 1)))
            continue;
        qsizetype i = at + name.size();
        while (i < size && xmlSpace(element.at(i)))
            ++i;
        if (i >= size || element.at(i) != u'=')
            continue;
        ++i;
        while (i < size && xmlSpace(element.at(i)))
            ++i;
        if (i >= size || element.at(i) != u'"')
            continue;
        const qsizetype close = element.indexOf(u'"', i + 1);
        if (close < 0)
            return QString();
        // The value comes back still escaped; callers that need plain text pass it through
        // unescapeXml.
        return element.mid(i + 1, close - i - 1);
    }
    return QString();
}

// The ampersand goes last. Replaced first, it would turn "&amp;lt;" into "&lt;" and then into a
// bracket, although the text meant is "&lt;".
QString unescapeXml(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Where the first element <tag ...> at or after `from` opens; -1 when none.
qsizetype openingOf(const QString& xml, const QString& tag, qsizetype from = 0)
{
    const QString open = u'<' + tag;
    for (qsizetype at = xml.indexOf(open, from); at >= 0; at = xml.indexOf(open, at + 1)) {
        // The character after the name must end it, or a search for "legacyDrawing" would stop at
        // "legacyDrawingHF".
        const qsizetype next = at + open.size();
        if (next < xml.size() && (xmlSpace(xml.at(next)) || xml.at(next) == u'/' || xml.at(next) == u'>'))
            return at;
    }
    return -1;
}

// The part between <tag ...> and </tag> (or an empty self-closed tag);
// start and end give the span of the whole element in the text.
bool findElement(const QString& xml, const QString& tag, qsizetype& start, qsizetype& end, qsizetype from = 0)
{
    start = openingOf(xml, tag, from);
    if (start < 0)
        return false;
    const qsizetype gt = xml.indexOf(QLatin1Char('>'), start);
    if (gt < 0)
        return false;
    // A self-closed element has no closing tag; looking for one could run on into a later element
    // of the same name.
    if (xml.at(gt - 1) == QLatin1Char('/')) {
        end = gt + 1;
        return true;
    }
    // The first closing tag ends the element, so the tags asked for must not nest within
    // themselves.
    const QString close = QStringLiteral("</%1>").arg(tag);
    const qsizetype c = xml.indexOf(close, gt);
    if (c < 0)
        return false;
    end = c + close.size();
    return true;
}

// Format ids whose meaning is fixed by the file format. A book need not define a code for them, so
// codeIsDate alone would miss a plain 14.
bool builtinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Decides by the letters left once quoted text and bracketed parts are taken out. "dd.mm.yyyy" is
// a date, while "[Red]0.00" is not, though "Red" holds a d. An empty code, which is what an id
// without a definition gives, is not a date either.
bool codeIsDate(const QString& code)
{
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (QChar ch : code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            ++bracket;
        else if (!quoted && ch == QLatin1Char(']'))
            --bracket;
        else if (!quoted && bracket == 0)
            plain += ch.toLower();
    }
    if (plain.contains(QLatin1String("general")))
        return false;
    for (QChar ch : plain)
        if (ch == QLatin1Char('d') || ch == QLatin1Char('m') || ch == QLatin1Char('y') || ch == QLatin1Char('h')
            || ch == QLatin1Char('s'))
            return true;
    return false;
}

// The shortest digits that read back as the same double, independent of the locale: 0.1 stays
// "0.1".
QString numberText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Gives every cell reference outside string literals the row `moved` returns
// for its row and whether that row is absolute ("$").
template <typename Move> QString mapFormulaRows(const QString& formula, Move moved)
{
    // The part after the digits keeps function names out: in "LOG10(" the bracket forbids a match
    // on LOG10, and the digit class forbids falling back to LOG1.
    static const QRegularExpression ref(QStringLiteral("(\\$?[A-Z]{1,3})(\\$?)(\\d+)(?![\\d(A-Za-z_])"));
    QString out;
    qsizetype last = 0;
    bool inString = false;
    auto it = ref.globalMatch(formula);
    while (it.hasNext()) {
        const auto m = it.next();
        for (qsizetype i = last; i < m.capturedStart(); ++i)
            if (formula.at(i) == QLatin1Char('"'))
                inString = !inString;
        // The pattern takes at most three letters and can therefore start inside a longer name: in
        // "TOTAL5" it finds "TAL5", and the O before it rules that out.
        if (m.capturedStart() > 0) {
            const QChar before = formula.at(m.capturedStart() - 1);
            if (before.isLetterOrNumber() || before == QLatin1Char('_'))
                continue;
        }
        out += formula.mid(last, m.capturedStart() - last);
        int row = m.captured(3).toInt();
        if (!inString)
            row = moved(row, !m.captured(2).isEmpty());
        out += m.captured(1) + m.captured(2) + QString::number(row);
        last = m.capturedEnd();
    }
    out += formula.mid(last);
    return out;
}

// Shifts the row of every reference at or below `at` by `by`.
QString shiftFormula(const QString& formula, int at, int by)
{
    // Absolute rows move too, because the cells themselves have moved; the dollar sign matters
    // only when a formula is copied. With at 10 and by 3, "SUM(A5:$A$12)" becomes "SUM(A5:$A$15)".
    return mapFormulaRows(formula, [at, by](int row, bool) { return row >= at ? row + by : row; });
}

// Replaces every match of the pattern by what `with` gives for it.
template <typename With> QString replaceEach(const QString& text, const QRegularExpression& re, With with)
{
    // Matches are looked for in the original text, so what one replacement inserts is not matched
    // again.
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last) + with(m);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// Shifts whole-row ranges ("$13:$14") at or below `at` by `by`.
QString shiftRowRanges(const QString& text, int at, int by)
{
    // Both ends must be bare row numbers. With at 10 and by 2, "$13:$14" becomes "$15:$16", while
    // "$1:$2" stays as it is.
    static const QRegularExpression rows(QStringLiteral("(?<![A-Za-z0-9_$])(\\$?)(\\d+):(\\$?)(\\d+)(?!\\d)"));
    const auto moved
        = [at, by](const QString& row) { return QString::number(row.toInt() >= at ? row.toInt() + by : row.toInt()); };
    return replaceEach(text, rows, [&](const QRegularExpressionMatch& m) {
        return m.captured(1) + moved(m.captured(2)) + u':' + m.captured(3) + moved(m.captured(4));
    });
}

// The parts of a sheet after its cells that name rows: the areas and
// formulas of conditional formats and validations, and the manual row
// breaks (a break after row n moves with row n).
QString shiftSheetTail(const QString& tail, int at, int by)
{
    if (!tail.contains(QLatin1String("sqref=")) && !tail.contains(QLatin1String("<brk")))
        return tail;
    // An area list such as "B5:B9 D12" can go through shiftFormula like a formula, since the
    // references in it are moved one by one.
    static const QRegularExpression sqref(QStringLiteral("(\\bsqref=\")([^\"]*)(\")"));
    static const QRegularExpression formula(QStringLiteral("(<formula[12]?>)([^<]*)(</formula[12]?>)"));
    static const QRegularExpression brk(QStringLiteral("(<brk\\b[^>]*?\\bid=\")(\\d+)(\")"));
    const auto shifted = [at, by](const QRegularExpressionMatch& m) {
        return m.captured(1) + shiftFormula(m.captured(2), at, by) + m.captured(3);
    };
    QString out = replaceEach(tail, sqref, shifted);
    out = replaceEach(out, formula, shifted);
    return replaceEach(out, brk, [at, by](const QRegularExpressionMatch& m) {
        const int row = m.captured(2).toInt();
        return m.captured(1) + QString::number(row >= at ? row + by : row) + m.captured(3);
    });
}

// The workbook's defined names of the sheet (print area, print titles) with
// their rows at or below `at` moved by `by`.
QByteArray shiftDefinedNames(const QByteArray& workbookXml, const QString& sheetName, int at, int by)
{
    static const QRegularExpression name(QStringLiteral("(<definedName\\b[^>]*>)([^<]*)(</definedName>)"));
    const QString xml = QString::fromUtf8(workbookXml);
    const QString quoted = QLatin1Char('\'') + sheetName + QStringLiteral("'!");
    const QString plain = sheetName + QLatin1Char('!');
    return replaceEach(xml, name, [&](const QRegularExpressionMatch& m) {
        const QString text = m.captured(2);
        if (!text.contains(quoted) && !text.contains(plain))
            return m.captured(0);
        // Cell references need letters and whole-row ranges have none, so the two passes touch
        // different references and no row is moved twice.
        return m.captured(1) + shiftRowRanges(shiftFormula(text, at, by), at, by) + m.captured(3);
    }).toUtf8();
}

// Moves the relative row references by `delta`, as copying a formula does.
QString offsetFormula(const QString& formula, int delta)
{
    // A formula "C5*$D$2" copied from row 5 to row 8 becomes "C8*$D$2". The lower limit of 1 holds
    // a reference that would climb off the top of the sheet at its first row.
    return mapFormulaRows(
        formula, [delta](int row, bool absolute) { return absolute ? row : std::max(1, row + delta); });
}

QString cellRef(int row, int col)
{
    return XlsxColumnLetters(col) + QString::number(row);
}

// Reads "B7" or "$AB$12" (row 12, column 28), ignoring the dollar signs. Rows and columns count
// from 1; a missing or unreadable half gives false.
bool parseCellRef(QStringView ref, int& row, int& col)
{
    qsizetype i = 0;
    while (i < ref.size() && (ref[i].isLetter() || ref[i] == QLatin1Char('$')))
        ++i;
    QString letters = ref.left(i).toString();
    letters.remove(QLatin1Char('$'));
    QStringView digits = ref.mid(i);
    if (!digits.isEmpty() && digits[0] == QLatin1Char('$'))
        digits = digits.mid(1);
    bool ok = false;
    row = digits.toInt(&ok);
    col = XlsxColumnNumber(letters);
    return ok && row > 0 && col > 0;
}

} // namespace

// ---------------------------------------------------------------------------

QString XlsxRange::ref() const
{
    const QString a = cellRef(row1, col1);
    return isSingleCell() ? a : a + QLatin1Char(':') + cellRef(row2, col2);
}

// Takes "A1" as a range of one cell and "A1:C3" as two corners. The corners are stored as written,
// without sorting, and one unreadable end rejects the whole range.
std::optional<XlsxRange> XlsxRange::fromRef(QStringView ref)
{
    XlsxRange r;
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        if (!parseCellRef(ref, r.row1, r.col1))
            return std::nullopt;
        r.row2 = r.row1;
        r.col2 = r.col1;
        return r;
    }
    if (!parseCellRef(ref.left(colon), r.row1, r.col1) || !parseCellRef(ref.mid(colon + 1), r.row2, r.col2))
        return std::nullopt;
    return r;
}

// The letters are digits of base 26 that run from A = 1 to Z = 26: "AB" is 1 * 26 + 2 = 28. The
// result 0 means that it is no column; the limit of three letters also rules out an overflow.
int XlsxColumnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n;
}

QString XlsxColumnLetters(int col)
{
    QString s;
    while (col > 0) {
        // One is taken off before dividing because no letter stands for zero. For 52, 51 % 26 = 25
        // gives Z and 51 / 26 = 1 then gives A, hence "AZ".
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

QString XlsxDateFormat(const QDateTime& dt)
{
    // A time of exactly midnight counts as a date without a time.
    return dt.time() == QTime(0, 0) ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("dd.mm.yyyy hh:mm:ss");
}

QString XlsxEscapeText(const QString& text)
{
    // A text that already looks like an escape, such as "_x0041_", gets its first underscore
    // written as a code, giving "_x005F_x0041_"; readers would otherwise show it as "A".
    static const QRegularExpression lookAlike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString out = text;
    if (out.contains(QLatin1String("_x")))
        out.replace(lookAlike, QStringLiteral("_x005F_\\1"));
    // This comes second, since the code put in here would itself look like an escape to the step
    // above. A carriage return needs a code because XML parsers turn a bare one into a line feed.
    out.replace(QLatin1Char('\r'), QLatin1String("_x000D_"));
    return out;
}

QString XlsxUnescapeText(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression code(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = code.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // A code stands for one UTF-16 unit. The search goes on behind the code just read, so
        // "_x005F_x0041_" yields "_x0041_" and not "A".
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

double XlsxDateSerial(const QDateTime& dt)
{
    // Day 0 is 30 December 1899, which makes 1 March 1900 day 61, as Excel counts it. The fraction
    // is the part of the day gone by: noon on 1 January 2024 is 45292.5. Date and time are taken
    // as the value states them, without a zone conversion.
    static const QDate base(1899, 12, 30);
    const double days = double(base.daysTo(dt.date()));
    const double ms = double(dt.time().msecsSinceStartOfDay());
    return days + ms / 86400000.0;
}

QDateTime XlsxDateFromSerial(double serial)
{
    static const QDate base(1899, 12, 30);
    // floor keeps the fraction at 0 or above for negative serials too. Rounding to whole
    // milliseconds absorbs the error of the double: 45292.75 gives 18:00 exactly.
    const double whole = std::floor(serial);
    const qint64 ms = qint64(std::llround((serial - whole) * 86400000.0));
    // UTC has no clock changes, so adding the milliseconds cannot land an hour off, as it could in
    // local time.
    QDateTime dt(base.addDays(qint64(whole)), QTime(0, 0), Qt::UTC);
    return dt.addMSecs(ms);
}

// ---------------------------------------------------------------------------

namespace {

// A part of a package: its content and, as read, its compressed bytes, so
// that a part left unchanged is written back without deflating it again.
struct PackagePart {
    QString name;
    QByteArray data;
    QByteArray raw; // empty: deflate data
    // These four describe the part as it was read and are written along with raw. Whoever changes
    // data must clear raw, or the old bytes are saved.
    quint32 crc = 0;
    quint64 size = 0;
    int method = 0;
    int level = 0;
};

// A part to be deflated.
PackagePart newPart(const QString& name, QByteArray data)
{
    PackagePart part;
    part.name = name;
    part.data = std::move(data);
    return part;
}

} // namespace

struct XlsxWorkbook::Impl {
    // The package, in its order.
    QStringList entryNames;
    // The parts by name; entryNames beside it holds their order, which a hash does not keep.
    QHash<QString, PackagePart> entries;

    QStringList sheetNames;
    QString sheetName;
    QString sheetPath;
    QString sstPath; // empty when the package has no shared strings
    QString stylesPath;

    // Shared strings: the original items kept verbatim, their plain texts.
    QStringList sstRaw;
    // Entry i of this list and of sstRaw is shared string i of the book, the number cells carry in
    // sst. Neither list changes after loading, which keeps those numbers valid.
    QStringList sstText;
    QString sstHead; // text before the first <si>

    // Styles.
    QString stylesXml;
    QList<Font> fonts;
    QList<Xf> xfs;
    QHash<int, QString> numFmts;
    std::map<std::pair<int, QString>, int> dateStyleOf; // (style, date format) -> its dated copy
    // Ids of formats that numFmts already holds but stylesXml does not.
    QList<int> addedNumFmts;
    // Formats added after loading. Their ids go on from xfs: with 20 original formats, the first
    // one here is style 20.
    QList<Xf> addedXfs;
    mutable QStringList sstExtra; // texts new to the shared strings, filled while writing

    // The sheet: raw text around sheetData, its rows, merges, columns.
    QString prefix;
    // Held without its mergeCells element: the areas live in merges and writeSheet puts them back.
    QString suffix;
    std::map<int, Row> rows;
    QList<XlsxRange> merges;
    QList<ColDef> cols;
    double defaultRowHeight = 15;
    double defaultColWidth = 8.43;

    QByteArray entry(const QString& name) const
    {
        const auto it = entries.constFind(name);
        return it == entries.constEnd() ? QByteArray() : it->data;
    }

    void readPackage(const QString& path);
    void readWorkbook(const QString& wanted);
    void readSharedStrings();
    void readStyles();
    void readSheet();
    void readSheetData(const QString& xml);

    // Null when the cell is not stored; looking one up does not create it. The pointer survives
    // the adding of other cells, as the nodes of a map stay put.
    Cell* cellPtr(int row, int col)
    {
        auto r = rows.find(row);
        if (r == rows.end())
            return nullptr;
        auto c = r->second.cells.find(col);
        return c == r->second.cells.end() ? nullptr : &c->second;
    }
    const Cell* cellPtr(int row, int col) const { return const_cast<Impl*>(this)->cellPtr(row, col); }
    // Creates the row and a blank cell of style 0 when they are missing, so merely reading through
    // it would leave empty cells in the saved sheet.
    Cell& cellRefMut(int row, int col) { return rows[row].cells[col]; }

    // Looks the id up among the original formats first and then among the added ones; null for an
    // id beyond both.
    const Xf* xf(int style) const
    {
        if (style >= 0 && style < xfs.size())
            return &xfs[style];
        const int k = style - int(xfs.size());
        if (k >= 0 && k < addedXfs.size())
            return &addedXfs[k];
        return nullptr;
    }
    QString formatCode(int style) const;
    // A copy of the style showing dates in the format code, unless it shows dates already.
    int datedStyle(int style, const QString& code);
    int numFmtIdOf(const QString& code);

    QByteArray writeSheet() const;
    // The range of the stored cells (A1 when there are none).
    XlsxRange cellRange() const;
    QByteArray writeSharedStrings(const QStringList& extra) const;
    QString writeStyles() const;
    QString addNumFmts(QString xml) const;
};

void XlsxWorkbook::Impl::readPackage(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw XlsxError(QStringLiteral("Не удалось открыть книгу \"%1\"").arg(path));
    const QString failed = QStringLiteral("Не удалось прочитать книгу \"%1\"").arg(path);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        PackagePart part;
        part.name = zip.getCurrentFileName();
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw XlsxError(failed);
        part.crc = info.crc;
        part.size = info.uncompressedSize;
        {
            // First the bytes as they lie in the zip, still compressed, with their method and
            // level. The block closes this handle before the entry is opened again for its plain
            // content, as a QuaZip works on one open entry at a time.
            QuaZipFile raw(&zip);
            if (!raw.open(QIODevice::ReadOnly, &part.method, &part.level, true))
                throw XlsxError(failed);
            part.raw = raw.readAll();
        }
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly))
            throw XlsxError(failed);
        part.data = f.readAll();
        f.close();
        // A short or damaged part stops the load here instead of turning up later as broken XML.
        if (f.getZipError() != 0 || quint64(part.data.size()) != part.size)
            throw XlsxError(failed);
        entryNames << part.name;
        entries.insert(part.name, std::move(part));
    }
    zip.close();
    // Any zip archive gets this far; the workbook part is what tells a book from the others.
    if (!entries.contains(QStringLiteral("xl/workbook.xml")))
        throw XlsxError(QStringLiteral("Файл \"%1\" не является книгой Excel").arg(path));
}

void XlsxWorkbook::Impl::readWorkbook(const QString& wanted)
{
    // Relationship id -> target, and the package's shared strings and styles.
    QHash<QString, QString> targets;
    // Targets are relative to the xl folder unless they start with a slash:
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml", the form in which the zip names its entries.
    auto resolve = [](QString t) {
        if (t.startsWith(QLatin1Char('/')))
            return t.mid(1);
        return QStringLiteral("xl/") + t;
    };
    QXmlStreamReader rels(entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            const auto a = rels.attributes();
            const QString target = resolve(a.value(QLatin1String("Target")).toString());
            const QString type = a.value(QLatin1String("Type")).toString();
            targets.insert(a.value(QLatin1String("Id")).toString(), target);
            // Only the end of the type is compared, because the address before it differs between
            // the transitional and the strict form of the format.
            if (type.endsWith(QLatin1String("/sharedStrings")))
                sstPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
        }
    }
    QXmlStreamReader wb(entry(QStringLiteral("xl/workbook.xml")));
    QString firstPath;
    while (!wb.atEnd()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet")) {
            const auto a = wb.attributes();
            const QString name = a.value(QLatin1String("name")).toString();
            QString rid;
            // The relationship id is matched by its local name, so the prefix a file chooses for
            // that namespace does not matter; sheetId is a different name and is not caught.
            for (const auto& at : a)
                if (at.name() == QLatin1String("id"))
                    rid = at.value().toString();
            const QString target = targets.value(rid);
            sheetNames << name;
            // The first sheet with a known target is the fallback, taken when no name was asked
            // for and also when none matched: an unknown sheet name is not an error.
            if (firstPath.isEmpty()) {
                firstPath = target;
                sheetName = name;
            }
            if (!wanted.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0) {
                sheetPath = target;
                sheetName = name;
            }
        }
    }
    if (sheetPath.isEmpty())
        sheetPath = firstPath;
    if (sheetPath.isEmpty() || !entries.contains(sheetPath))
        throw XlsxError(QStringLiteral("В книге нет листа"));
    // A relationship whose part is missing counts as no shared strings, and new texts are then
    // written inline.
    if (!sstPath.isEmpty() && !entries.contains(sstPath))
        sstPath.clear();
}

void XlsxWorkbook::Impl::readSharedStrings()
{
    if (sstPath.isEmpty())
        return;
    const QString xml = QString::fromUtf8(entry(sstPath));
    const qsizetype first = xml.indexOf(QRegularExpression(QStringLiteral("<si[\\s>/]")));
    sstHead = first < 0 ? QString() : xml.left(first);
    qsizetype pos = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    while (findElement(xml, QStringLiteral("si"), start, end, pos)) {
        const QString raw = xml.mid(start, end - start);
        sstRaw << raw;
        // The plain text: every <t> outside phonetic runs.
        QString plain;
        QXmlStreamReader r(raw);
        // An item is a fragment cut from its root, without the namespace declarations made there,
        // so a prefixed name would be an error if namespaces were processed.
        r.setNamespaceProcessing(false);
        int inPhonetic = 0;
        while (!r.atEnd()) {
            const auto tok = r.readNext();
            if (tok == QXmlStreamReader::StartElement) {
                if (r.name() == QLatin1String("rPh"))
                    ++inPhonetic;
                else if (r.name() == QLatin1String("t") && !inPhonetic)
                    plain += XlsxUnescapeText(r.readElementText());
            } else if (tok == QXmlStreamReader::EndElement && r.name() == QLatin1String("rPh")) {
                --inPhonetic;
            }
        }
        // An item without text still adds an entry, or the numbers of the items after it would no
        // longer fit.
        sstText << plain;
        pos = end;
    }
}

void XlsxWorkbook::Impl::readStyles()
{
    if (stylesPath.isEmpty() || !entries.contains(stylesPath))
        return;
    stylesXml = QString::fromUtf8(entry(stylesPath));
    qsizetype s = 0;
    qsizetype e = 0;
    // The search stays inside this block because the differential formats further on can hold
    // number formats of their own.
    if (findElement(stylesXml, QStringLiteral("numFmts"), s, e)) {
        static const QRegularExpression re(QStringLiteral("<numFmt\\b[^>]*>"));
        auto it = re.globalMatch(stylesXml.mid(s, e - s));
        while (it.hasNext()) {
            const QString el = it.next().captured(0);
            numFmts.insert(
                attrOf(el, QStringLiteral("numFmtId")).toInt(), unescapeXml(attrOf(el, QStringLiteral("formatCode"))));
        }
    }
    // A font's position in this block is the id that formats refer to, so a font without a name or
    // size still takes its place, with defaults for what is missing.
    if (findElement(stylesXml, QStringLiteral("fonts"), s, e)) {
        static const QRegularExpression re(
            QStringLiteral("<font\\b[^>]*?(/>|>.*?</font>)"), QRegularExpression::DotMatchesEverythingOption);
        auto it = re.globalMatch(stylesXml.mid(s, e - s));
        while (it.hasNext()) {
            const QString el = it.next().captured(0);
            Font f;
            // Bold is the bare element or one with a true value; a value of 0 switches it off and
            // does not match.
            static const QRegularExpression bold(QStringLiteral("<b(\\s+val=\"(1|true)\")?\\s*/>"));
            f.font.bold = bold.match(el).hasMatch();
            static const QRegularExpression sz(QStringLiteral("<sz\\s+val=\"([^\"]+)\""));
            if (const auto m = sz.match(el); m.hasMatch())
                f.font.size = m.captured(1).toDouble();
            static const QRegularExpression nm(QStringLiteral("<name\\s+val=\"([^\"]+)\""));
            if (const auto m = nm.match(el); m.hasMatch())
                f.font.name = unescapeXml(m.captured(1));
            fonts << f;
        }
    }
    // This is the list in which a cell's style number counts; cellStyleXfs holds the named styles
    // and has a numbering of its own.
    if (findElement(stylesXml, QStringLiteral("cellXfs"), s, e)) {
        static const QRegularExpression re(
            QStringLiteral("<xf\\b[^>]*?(/>|>.*?</xf>)"), QRegularExpression::DotMatchesEverythingOption);
        auto it = re.globalMatch(stylesXml.mid(s, e - s));
        while (it.hasNext()) {
            Xf x;
            x.raw = it.next().captured(0);
            // Only the opening tag is searched, so that attributes of child elements are not taken
            // for the format's own.
            const QString head = x.raw.left(x.raw.indexOf(QLatin1Char('>')) + 1);
            x.fontId = attrOf(head, QStringLiteral("fontId")).toInt();
            x.numFmtId = attrOf(head, QStringLiteral("numFmtId")).toInt();
            xfs << x;
        }
    }
}

// Cuts the sheet's XML into prefix, rows and suffix. Only the middle is turned into cells; the
// ends stay text that is searched for the few settings needed, which lets elements unknown to this
// code survive a save.
void XlsxWorkbook::Impl::readSheet()
{
    const QString xml = QString::fromUtf8(entry(sheetPath));
    qsizetype s = 0;
    qsizetype e = 0;
    if (!findElement(xml, QStringLiteral("sheetData"), s, e))
        throw XlsxError(QStringLiteral("Лист книги повреждён"));
    prefix = xml.left(s);
    suffix = xml.mid(e);
    readSheetData(xml.mid(s, e - s));

    qsizetype ms = 0;
    qsizetype me = 0;
    // The areas are taken out of the suffix because inserted rows move them and addMerge adds to
    // them; left in, the old list would be written beside the new one.
    if (findElement(suffix, QStringLiteral("mergeCells"), ms, me)) {
        static const QRegularExpression re(QStringLiteral("<mergeCell\\b[^>]*>"));
        auto it = re.globalMatch(suffix.mid(ms, me - ms));
        while (it.hasNext())
            if (const auto r = XlsxRange::fromRef(attrOf(it.next().captured(0), QStringLiteral("ref"))))
                merges << *r;
        suffix.remove(ms, me - ms);
    }
    if (findElement(prefix, QStringLiteral("sheetFormatPr"), ms, me)) {
        const QString el = prefix.mid(ms, me - ms);
        bool ok = false;
        const double h = attrOf(el, QStringLiteral("defaultRowHeight")).toDouble(&ok);
        if (ok && h > 0)
            defaultRowHeight = h;
        // A default width is used as given, or else worked out from the base width in characters:
        // 8 gives 8.71. With neither, the initial 8.43 stays.
        const double w = attrOf(el, QStringLiteral("defaultColWidth")).toDouble(&ok);
        if (ok && w > 0) {
            defaultColWidth = w;
        } else {
            const int base = attrOf(el, QStringLiteral("baseColWidth")).toInt(&ok);
            if (ok && base > 0)
                defaultColWidth = base + 0.71;
        }
    }
    if (findElement(prefix, QStringLiteral("cols"), ms, me)) {
        static const QRegularExpression re(QStringLiteral("<col\\b[^>]*>"));
        auto it = re.globalMatch(prefix.mid(ms, me - ms));
        while (it.hasNext()) {
            const QString el = it.next().captured(0);
            ColDef c;
            c.min = attrOf(el, QStringLiteral("min")).toInt();
            c.max = attrOf(el, QStringLiteral("max")).toInt();
            c.width = attrOf(el, QStringLiteral("width")).toDouble();
            cols << c;
        }
    }
}

// Fills rows in one pass over the XML. Rows and cells may leave out their position and then follow
// the one before: after row 4 comes row 5, after column C comes D. A syntax error is reported only
// at the end, as the reader simply stops at it.
void XlsxWorkbook::Impl::readSheetData(const QString& xml)
{
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    int rowNo = 0;
    int nextCol = 1;
    Row* row = nullptr;
    while (!r.atEnd()) {
        const auto tok = r.readNext();
        if (tok != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("row")) {
            const auto a = r.attributes();
            const int n = a.value(QLatin1String("r")).toInt();
            rowNo = n > 0 ? n : rowNo + 1;
            nextCol = 1;
            // The nodes of a map do not move, so the pointer stays good while further rows are
            // added.
            row = &rows[rowNo];
            for (const auto& at : a) {
                // Height has fields of its own. The spans attribute is dropped: it is an optional
                // hint of the columns in use, which edits would make false.
                const QString name = at.qualifiedName().toString();
                if (name == QLatin1String("ht"))
                    row->height = at.value().toDouble();
                else if (name == QLatin1String("customHeight"))
                    row->customHeight = at.value() == QLatin1String("1") || at.value() == QLatin1String("true");
                else if (name != QLatin1String("r") && name != QLatin1String("spans"))
                    row->attrs << Attr{name, at.value().toString()};
            }
        } else if (r.name() == QLatin1String("c") && row) {
            const auto a = r.attributes();
            int cr = rowNo;
            int cc = nextCol;
            if (a.hasAttribute(QLatin1String("r")))
                parseCellRef(a.value(QLatin1String("r")), cr, cc);
            nextCol = cc + 1;
            Cell cell;
            cell.style = a.value(QLatin1String("s")).toInt();
            const QString t = a.value(QLatin1String("t")).toString();
            QString v;
            bool hasV = false;
            QString inlineText;
            // Reads up to the cell's own end tag, so that the outer loop does not come across the
            // elements inside.
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (!r.isStartElement())
                    continue;
                if (r.name() == QLatin1String("v")) {
                    v = r.readElementText();
                    hasV = true;
                } else if (r.name() == QLatin1String("f")) {
                    // The attributes have to be read first: readElementText moves the reader past
                    // the start tag that holds them.
                    for (const auto& at : r.attributes())
                        cell.formulaAttrs << Attr{at.qualifiedName().toString(), at.value().toString()};
                    cell.formula = r.readElementText();
                    cell.kind = Cell::Formula;
                } else if (r.name() == QLatin1String("t")) {
                    inlineText += r.readElementText();
                }
            }
            // The last result is kept as text with its type. Nothing here calculates, so it is
            // returned and saved as it was read.
            if (cell.kind == Cell::Formula) {
                cell.cachedType = t;
                cell.cachedValue = v;
            } else if (t == QLatin1String("s")) {
                // The value is a position in the shared strings; one beyond the list gives an
                // empty text.
                const int i = v.toInt();
                cell.kind = Cell::Text;
                cell.sst = i;
                cell.text = sstText.value(i);
            } else if (t == QLatin1String("inlineStr") || t == QLatin1String("str")) {
                cell.kind = Cell::Text;
                cell.text = t == QLatin1String("str") ? v : inlineText;
            } else if (t == QLatin1String("b")) {
                cell.kind = Cell::Bool;
                cell.number = v.toInt();
            } else if (t == QLatin1String("e")) {
                cell.kind = Cell::Error;
                cell.text = v;
            } else if (t == QLatin1String("d")) {
                cell.kind = Cell::Number;
                // An ISO date becomes a serial number and is saved as a plain number, without its
                // date type.
                cell.number = XlsxDateSerial(QDateTime::fromString(v, Qt::ISODateWithMs));
            } else if (hasV) {
                // A cell with neither type nor value falls through all branches and stays Blank.
                cell.kind = Cell::Number;
                cell.number = v.toDouble();
            }
            rows[cr].cells[cc] = cell;
        }
    }
    if (r.hasError())
        throw XlsxError(QStringLiteral("Лист книги повреждён: %1").arg(r.errorString()));
}

QString XlsxWorkbook::Impl::formatCode(int style) const
{
    const Xf* x = xf(style);
    if (!x)
        return QStringLiteral("General");
    // The book's own definitions come first, then the ids with a fixed meaning. Dates among the
    // fixed ids are given as dd.mm.yyyy whatever their exact form, and ids unknown here as
    // General.
    if (numFmts.contains(x->numFmtId))
        return numFmts.value(x->numFmtId);
    switch (x->numFmtId) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 14:
        return QStringLiteral("dd.mm.yyyy");
    case 49:
        return QStringLiteral("@");
    default:
        return builtinDateFormat(x->numFmtId) ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("General");
    }
}

int XlsxWorkbook::Impl::datedStyle(int style, const QString& code)
{
    if (const Xf* x = xf(style); x && (builtinDateFormat(x->numFmtId) || codeIsDate(numFmts.value(x->numFmtId))))
        return style;
    // Without a style sheet there is nothing to copy from; the cell keeps its style, and the date
    // shows as its number.
    if (xfs.isEmpty() || stylesXml.isEmpty())
        return style;
    // One copy for each pair of style and format: a column of a thousand dates in one style adds
    // one format, not a thousand.
    const auto key = std::make_pair(style, code);
    if (const auto it = dateStyleOf.find(key); it != dateStyleOf.end())
        return it->second;
    const int fmtId = numFmtIdOf(code);
    const Xf* base = xf(style);
    Xf copy = base ? *base : xfs.first();
    QString head = copy.raw.left(copy.raw.indexOf(QLatin1Char('>')) + 1);
    const QString rest = copy.raw.mid(head.size());
    static const QRegularExpression numId(QStringLiteral("\\bnumFmtId\\s*=\\s*\"[^\"]*\""));
    static const QRegularExpression apply(QStringLiteral("\\bapplyNumberFormat\\s*=\\s*\"[^\"]*\""));
    // The old attributes go before the new ones are put in, as XML does not allow an attribute
    // twice in one tag.
    head.remove(numId);
    head.remove(apply);
    head.replace(QRegularExpression(QStringLiteral("^<xf\\b")),
        QStringLiteral("<xf numFmtId=\"%1\" applyNumberFormat=\"1\"").arg(fmtId));
    copy.raw = head + rest;
    copy.numFmtId = fmtId;
    addedXfs << copy;
    // Counted after adding, hence the 1 taken off: 20 original formats and one added give 20 + 1 -
    // 1 = 20. writeStyles appends the formats in this same order, which makes the id hold in the
    // saved book.
    const int id = int(xfs.size() + addedXfs.size() - 1);
    dateStyleOf.emplace(key, id);
    return id;
}

// The id of a format code, an existing one where there is one. A new id goes one above the highest
// in use: with 164 and 170 taken it is 171, and without custom formats 164. The code is stored at
// once, so the next request for it finds it.
int XlsxWorkbook::Impl::numFmtIdOf(const QString& code)
{
    for (auto it = numFmts.constBegin(); it != numFmts.constEnd(); ++it)
        if (it.value() == code)
            return it.key();
    int id = 163; // custom formats start at 164
    for (auto it = numFmts.constBegin(); it != numFmts.constEnd(); ++it)
        id = std::max(id, it.key());
    ++id;
    numFmts.insert(id, code);
    addedNumFmts << id;
    return id;
}

namespace {

// A UTF-8 text written through a pointer into room grown by doubling: a
// sheet is many short pieces, each appended without a call into the array.
class XmlOut {
public:
    // room is an estimate of the final size; a good one saves the copying that growth brings.
    explicit XmlOut(qsizetype room) { grow(room); }

    void put(const char* s, qsizetype n)
    {
        reserve(n);
        std::memcpy(m_end, s, size_t(n));
        m_end += n;
    }
    // For string literals: N counts the closing zero, which must not end up in the XML.
    template <size_t N> void put(const char (&s)[N]) { put(s, qsizetype(N - 1)); }
    void put(char c)
    {
        reserve(1);
        *m_end++ = c;
    }
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    void putNumber(qint64 n)
    {
        // Enough for the longest 64-bit number, which has 20 characters with its sign.
        reserve(24);
        m_end = std::to_chars(m_end, m_end + 24, n).ptr;
    }
    // As numberText writes it: the shortest text that reads back the same.
    void putNumber(double v)
    {
        const double a = std::fabs(v);
        // From 0.0001 up to 1e15 fixed notation stays well under 48 characters, as the shortest
        // form of a double has at most 17 significant digits. Very small, very large and
        // non-finite values take the slower way through a string, where an exponent keeps them
        // short.
        if (std::isfinite(v) && (a == 0 || (a >= 1e-4 && a < 1e15))) {
            reserve(48);
            m_end = std::to_chars(m_end, m_end + 48, v, std::chars_format::fixed).ptr;
            return;
        }
        put(numberText(v).toUtf8());
    }
    // "A1" references.
    void putCellRef(int row, int col)
    {
        char letters[4];
        int n = 0;
        // The letters come out last first and are then written in reverse: 28 gives B and then A,
        // hence "AB".
        for (int c = col; c > 0 && n < 4; c = (c - 1) / 26)
            letters[n++] = char('A' + (c - 1) % 26);
        while (n > 0)
            put(letters[--n]);
        putNumber(qint64(row));
    }
    // Character data or an attribute's value, escaped as the stream writer
    // escapes it; attributes keep their tabs and line feeds too.
    void putEscaped(const QString& text, bool attribute)
    {
        const QByteArray utf8 = text.toUtf8();
        const char* from = utf8.constData();
        const char* const end = from + utf8.size();
        // The characters escaped are all ASCII, and no byte of a longer UTF-8 sequence is, so
        // going byte by byte cannot cut a character. The stretches between them are copied whole.
        for (const char* p = from; p != end; ++p) {
            const char* with = nullptr;
            switch (*p) {
            case '<':
                with = "&lt;";
                break;
            case '>':
                with = "&gt;";
                break;
            case '&':
                with = "&amp;";
                break;
            case '"':
                with = "&quot;";
                break;
            case '\t':
                with = attribute ? "&#9;" : nullptr;
                break;
            case '\n':
                with = attribute ? "&#10;" : nullptr;
                break;
            case '\r':
                with = attribute ? "&#13;" : nullptr;
                break;
            default:
                break;
            }
            if (!with)
                continue;
            put(from, p - from);
            put(with, qsizetype(std::strlen(with)));
            from = p + 1;
        }
        put(from, end - from);
    }

    // Takes back the last n bytes, which must have been written before.
    void chop(qsizetype n) { m_end -= n; }

    // Hands the array over, cut to what was written. The object is spent afterwards, as its
    // pointers no longer belong to its array.
    QByteArray take()
    {
        m_data.resize(m_end - m_data.data());
        return std::move(m_data);
    }

private:
    void reserve(qsizetype n)
    {
        if (m_cap - m_end < n)
            grow(n);
    }
    void grow(qsizetype n)
    {
        // resize may move the array, so the write position is carried over as an offset and both
        // pointers are set anew. The size more than doubles: with 9,990 of 10,000 bytes used, a
        // request for 50 gives 24,096, the greater of 10,040 and 2 * 10,000 + 4,096.
        const qsizetype used = m_data.isEmpty() ? 0 : m_end - m_data.data();
        m_data.resize(std::max(used + n, 2 * m_data.size() + 4096));
        m_end = m_data.data() + used;
        m_cap = m_data.data() + m_data.size();
    }

    QByteArray m_data;
    char* m_end = nullptr;
    char* m_cap = nullptr;
};

} // namespace

XlsxRange XlsxWorkbook::Impl::cellRange() const
{
    XlsxRange used;
    bool any = false;
    for (const auto& [rn, row] : rows)
        for (const auto& [cn, c] : row.cells) {
            // The first cell sets all four limits; starting from A1 would stretch the range to the
            // sheet's corner.
            if (!any) {
                used = {rn, cn, rn, cn};
                any = true;
            }
            used.row1 = std::min(used.row1, rn);
            used.row2 = std::max(used.row2, rn);
            used.col1 = std::min(used.col1, cn);
            used.col2 = std::max(used.col2, cn);
        }
    return used;
}

// Builds the sheet part from prefix, rows, merges and suffix. On the way it fills sstExtra with
// the texts that have no shared item yet, so the indexes it writes are right only together with a
// shared strings part written right after it.
QByteArray XlsxWorkbook::Impl::writeSheet() const
{
    // The used range in <dimension>.
    QString pre = prefix;
    qsizetype ds = 0;
    qsizetype de = 0;
    if (findElement(pre, QStringLiteral("dimension"), ds, de)) {
        pre.replace(ds, de - ds, QStringLiteral("<dimension ref=\"%1\"/>").arg(cellRange().ref()));
    }

    // The cells of the common kinds are written straight as UTF-8; the rare
    // ones (errors, inline texts, formulas) through the stream writer.
    qsizetype cells = 0;
    for (const auto& [rn, row] : rows)
        cells += qsizetype(row.cells.size());
    const QByteArray head = pre.toUtf8();
    XmlOut out(head.size() + cells * 48 + qsizetype(rows.size()) * 64 + qsizetype(merges.size()) * 32 + 4096);
    out.put(head);
    out.put("<sheetData>");
    bool anyRow = false;
    sstExtra.clear();
    QHash<QString, int> extraIndex; // text -> its place in sstExtra
    const auto cellOpen = [&out](int rn, int cn, const Cell& c, const char* type) {
        out.put("<c r=\"");
        out.putCellRef(rn, cn);
        out.put('"');
        if (c.style != 0) {
            out.put(" s=\"");
            out.putNumber(qint64(c.style));
            out.put('"');
        }
        if (type) {
            out.put(" t=\"");
            out.put(type, qsizetype(std::strlen(type)));
            out.put('"');
        }
    };
    for (const auto& [rn, row] : rows) {
        // Such a row says nothing and is left out. A row with a height or attributes but no cells
        // is still written.
        if (row.cells.empty() && !row.height && row.attrs.isEmpty())
            continue;
        anyRow = true;
        out.put("<row r=\"");
        out.putNumber(qint64(rn));
        out.put('"');
        for (const auto& a : row.attrs) {
            out.put(' ');
            out.put(a.name.toUtf8());
            out.put("=\"");
            out.putEscaped(a.value, true);
            out.put('"');
        }
        if (row.height) {
            out.put(" ht=\"");
            out.putNumber(*row.height);
            out.put('"');
            if (row.customHeight)
                out.put(" customHeight=\"1\"");
        }
        if (row.cells.empty()) {
            out.put("/>");
            continue;
        }
        out.put('>');
        for (const auto& [cn, c] : row.cells) {
            // Kinds finished inside the switch go on to the next cell with continue; break leads
            // to the stream writer below.
            switch (c.kind) {
            case Cell::Blank:
                cellOpen(rn, cn, c, nullptr);
                out.put("/>");
                continue;
            case Cell::Number:
                cellOpen(rn, cn, c, nullptr);
                out.put("><v>");
                out.putNumber(c.number);
                out.put("</v></c>");
                continue;
            case Cell::Bool:
                cellOpen(rn, cn, c, "b");
                out.put("><v>");
                out.putNumber(qint64(c.number));
                out.put("</v></c>");
                continue;
            case Cell::Text:
                // With a shared strings part, texts are written as positions in it: an original
                // item by its own index, a new text by its place behind the originals. With 120
                // originals the third new text gets 120 + 2 = 122, and equal new texts share one
                // item.
                if (c.sst >= 0 || !sstPath.isEmpty()) {
                    int idx = c.sst;
                    if (idx < 0) {
                        auto at = extraIndex.constFind(c.text);
                        if (at == extraIndex.constEnd()) {
                            at = extraIndex.insert(c.text, int(sstExtra.size()));
                            sstExtra << c.text;
                        }
                        idx = int(sstRaw.size()) + *at;
                    }
                    cellOpen(rn, cn, c, "s");
                    out.put("><v>");
                    out.putNumber(qint64(idx));
                    out.put("</v></c>");
                    continue;
                }
                break;
            case Cell::Error:
            case Cell::Formula:
                break;
            }
            QString element;
            QXmlStreamWriter w(&element);
            w.writeStartElement(QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), cellRef(rn, cn));
            if (c.style != 0)
                w.writeAttribute(QStringLiteral("s"), QString::number(c.style));
            if (c.kind == Cell::Error) {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("e"));
                w.writeTextElement(QStringLiteral("v"), c.text);
            } else if (c.kind == Cell::Text) {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                w.writeStartElement(QStringLiteral("is"));
                w.writeStartElement(QStringLiteral("t"));
                // Asks the reader to keep blanks at the ends of the text, which it may otherwise
                // drop.
                w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                w.writeCharacters(c.text);
                w.writeEndElement();
                w.writeEndElement();
            } else {
                if (!c.cachedType.isEmpty())
                    w.writeAttribute(QStringLiteral("t"), c.cachedType);
                w.writeStartElement(QStringLiteral("f"));
                for (const auto& a : c.formulaAttrs)
                    w.writeAttribute(a.name, a.value);
                w.writeCharacters(c.formula);
                w.writeEndElement();
                // The result goes back as it was read, so that a program which does not
                // recalculate still has something to show.
                if (!c.cachedValue.isEmpty())
                    w.writeTextElement(QStringLiteral("v"), c.cachedValue);
            }
            w.writeEndElement();
            out.put(element.toUtf8());
        }
        out.put("</row>");
    }
    if (anyRow) {
        out.put("</sheetData>");
    } else {
        // Takes back the closing bracket of the opening tag, so that the element of an empty sheet
        // closes in itself.
        out.chop(1);
        out.put("/>");
    }

    // mergeCells goes before the first element that must follow it.
    const QString& post = suffix;
    qsizetype mergesAt = 0;
    if (!merges.isEmpty()) {
        // The format fixes the order of a sheet's elements, and Excel reports a sheet with them
        // out of order as damaged. These are the ones that follow the merges; the earliest of
        // them, or else the end of the sheet, is the place to insert.
        static const char* const after[] = {"phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks",
            "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties",
            "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture",
            "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
        qsizetype at = post.indexOf(QLatin1String("</worksheet>"));
        for (const char* tag : after) {
            const qsizetype opens = openingOf(post, QString::fromLatin1(tag));
            if (opens >= 0 && (at < 0 || opens < at))
                at = opens;
        }
        mergesAt = std::max<qsizetype>(at, 0);
        out.put(post.left(mergesAt).toUtf8());
        out.put("<mergeCells count=\"");
        out.putNumber(qint64(merges.size()));
        out.put("\">");
        for (const auto& r : merges) {
            out.put("<mergeCell ref=\"");
            out.putCellRef(r.row1, r.col1);
            if (!r.isSingleCell()) {
                out.put(':');
                out.putCellRef(r.row2, r.col2);
            }
            out.put("\"/>");
        }
        out.put("</mergeCells>");
    }
    // Without merges mergesAt is still 0, and the whole suffix goes out here.
    out.put(post.mid(mergesAt).toUtf8());
    return out.take();
}

// Writes the original items unchanged and the new ones behind them, so that no index already given
// to a cell moves.
QByteArray XlsxWorkbook::Impl::writeSharedStrings(const QStringList& extra) const
{
    const int count = int(sstRaw.size() + extra.size());
    QString head = sstHead;
    if (head.isEmpty() || !head.contains(QLatin1String("<sst")))
        head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    static const QRegularExpression cnt(QStringLiteral("\\s(count|uniqueCount)=\"\\d*\""));
    // The old counts go first, or the tag would hold the attributes twice.
    head.remove(cnt);
    head.replace(QRegularExpression(QStringLiteral("<sst\\b")),
        QStringLiteral("<sst count=\"%1\" uniqueCount=\"%1\"").arg(count));
    if (head.trimmed().endsWith(QLatin1String("/>"))) {
        // An empty <sst/> element: open it.
        head = head.trimmed();
        head.chop(2);
        head += QLatin1Char('>');
    }
    // One UTF-16 unit takes at most three bytes in UTF-8, so the original items fit without
    // growth; escaping may still lengthen the new ones.
    qsizetype room = head.size() * 3 + 64;
    for (const QString& raw : sstRaw)
        room += raw.size() * 3;
    for (const QString& t : extra)
        room += t.size() * 3 + 40;
    XmlOut out(room);
    out.put(head.toUtf8());
    for (const QString& raw : sstRaw)
        out.put(raw.toUtf8());
    for (const QString& t : extra) {
        out.put("<si><t xml:space=\"preserve\">");
        // Two layers: first the format's own codes, such as the one for a carriage return, then
        // the entities of XML.
        out.putEscaped(XlsxEscapeText(t), false);
        out.put("</t></si>");
    }
    out.put("</sst>");
    return out.take();
}

QString XlsxWorkbook::Impl::writeStyles() const
{
    if (addedXfs.isEmpty())
        return stylesXml;
    QString xml = stylesXml;
    qsizetype s = 0;
    qsizetype e = 0;
    if (!findElement(xml, QStringLiteral("cellXfs"), s, e))
        return xml;
    QString block = xml.mid(s, e - s);
    QString added;
    for (const Xf& x : addedXfs)
        added += x.raw;
    // New formats go behind the originals in the order of their ids; anywhere else they would
    // change the look of existing cells.
    block.insert(block.lastIndexOf(QLatin1String("</cellXfs>")), added);
    static const QRegularExpression cnt(QStringLiteral("^<cellXfs\\s+count=\"\\d+\""));
    block.replace(cnt, QStringLiteral("<cellXfs count=\"%1\"").arg(xfs.size() + addedXfs.size()));
    xml.replace(s, e - s, block);
    return addNumFmts(xml);
}

QString XlsxWorkbook::Impl::addNumFmts(QString xml) const
{
    if (addedNumFmts.isEmpty())
        return xml;
    QString added;
    // The code is filled in by the last arg, so a percent sign with a digit in it is not taken for
    // a placeholder.
    for (int id : addedNumFmts)
        added += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                     .arg(id)
                     .arg(numFmts.value(id).toHtmlEscaped());
    qsizetype s = 0;
    qsizetype e = 0;
    if (findElement(xml, QStringLiteral("numFmts"), s, e)) {
        QString block = xml.mid(s, e - s);
        // An empty self-closed block is opened first, so that it can take the formats.
        if (block.endsWith(QLatin1String("/>"))) {
            block.chop(2);
            block += QStringLiteral(">") + added + QStringLiteral("</numFmts>");
        } else {
            block.insert(block.lastIndexOf(QLatin1String("</numFmts>")), added);
        }
        static const QRegularExpression cnt(QStringLiteral("\\scount=\"\\d*\""));
        block.remove(cnt);
        // numFmts already includes the added formats, so its size is the new total.
        block.replace(QRegularExpression(QStringLiteral("^<numFmts\\b")),
            QStringLiteral("<numFmts count=\"%1\"").arg(numFmts.size()));
        xml.replace(s, e - s, block);
        return xml;
    }
    // No formats yet: they come first in the style sheet.
    static const QRegularExpression sheetOpen(QStringLiteral("<styleSheet\\b[^>]*>"));
    const auto m = sheetOpen.match(xml);
    if (m.hasMatch())
        xml.insert(m.capturedEnd(),
            QStringLiteral("<numFmts count=\"%1\">").arg(addedNumFmts.size()) + added + QStringLiteral("</numFmts>"));
    return xml;
}

// ---------------------------------------------------------------------------

namespace {

// Writes the parts, in order, as a zip package at the path: parts with
// their compressed bytes as they are, the others deflated.
void writePackage(const QString& path, const QList<PackagePart>& parts)
{
    const QString failed = QStringLiteral("Не удалось записать книгу \"%1\"").arg(path);
    // The package is built in memory first, so a failure while packing touches no file.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            throw XlsxError(failed);
        for (const PackagePart& part : parts) {
            QuaZipFile f(&zip);
            QuaZipNewInfo info(part.name);
            const bool raw = !part.raw.isEmpty();
            if (raw) {
                // Raw bytes pass through without being inflated, so the library cannot work out
                // their plain size and CRC; both come from the entry as it was read.
                info.uncompressedSize = ulong(part.size);
                if (!f.open(QIODevice::WriteOnly, info, nullptr, part.crc, part.method, part.level, true))
                    throw XlsxError(failed);
                f.write(part.raw);
            } else {
                if (!f.open(QIODevice::WriteOnly, info))
                    throw XlsxError(failed);
                f.write(part.data);
            }
            f.close();
            if (f.getZipError() != 0)
                throw XlsxError(failed);
        }
        zip.close();
        if (zip.getZipError() != 0)
            throw XlsxError(failed);
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an earlier book at the path as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw XlsxError(QStringLiteral("Не удалось сохранить книгу \"%1\": %2").arg(path, out.errorString()));
}

} // namespace

// Packs parts made by the caller. Their names, order and content are taken as given, so a complete
// and consistent package is up to the caller.
void XlsxWritePackage(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    QList<PackagePart> packed;
    packed.reserve(parts.size());
    for (const auto& [name, data] : parts)
        packed.append(newPart(name, data));
    writePackage(path, packed);
}

XlsxWorkbook::XlsxWorkbook()
    : d(std::make_unique<Impl>())
{
}
XlsxWorkbook::~XlsxWorkbook() = default;
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&&) noexcept = default;
XlsxWorkbook& XlsxWorkbook::operator=(XlsxWorkbook&&) noexcept = default;

XlsxWorkbook XlsxWorkbook::open(const QString& path, const QString& sheetName)
{
    if (!QFile::exists(path))
        throw XlsxError(QStringLiteral("Не найден файл \"%1\"").arg(path));
    // If a step below throws, the half-read book is destroyed with it and no caller sees it.
    XlsxWorkbook wb;
    wb.d->readPackage(path);
    wb.d->readWorkbook(sheetName);
    wb.d->readSharedStrings();
    wb.d->readStyles();
    wb.d->readSheet();
    return wb;
}

void XlsxWorkbook::save(const QString& path) const
{
    QHash<QString, QByteArray> changed;
    // The sheet has to be written first, because that gathers the new texts which the shared
    // strings then append. The list is built afresh at the next save, so the book can be edited
    // further and saved again.
    changed.insert(d->sheetPath, d->writeSheet());
    if (!d->sstPath.isEmpty())
        changed.insert(d->sstPath, d->writeSharedStrings(d->sstExtra));
    if (!d->addedXfs.isEmpty())
        changed.insert(d->stylesPath, d->writeStyles().toUtf8());

    QList<PackagePart> parts;
    parts.reserve(d->entryNames.size());
    // The parts keep the order of the original package. Those not rewritten still have their
    // compressed bytes and are copied; the workbook part has lost them if insertRowCopies changed
    // its defined names, and is deflated again.
    for (const QString& name : d->entryNames) {
        if (const auto it = changed.find(name); it != changed.end())
            parts.append(newPart(name, std::move(*it)));
        else
            parts.append(d->entries.value(name));
    }
    writePackage(path, parts);
}

QStringList XlsxWorkbook::sheetNames() const
{
    return d->sheetNames;
}

QString XlsxWorkbook::sheetName() const
{
    return d->sheetName;
}

bool XlsxWorkbook::hasCell(int row, int col) const
{
    return d->cellPtr(row, col) != nullptr;
}

// Numbers come as double, or as a QDateTime in UTC under a date style; errors as their code;
// formulas as their stored result, which is empty when there was none. A blank cell and a missing
// one both give an invalid QVariant.
QVariant XlsxWorkbook::value(int row, int col) const
{
    const Cell* c = d->cellPtr(row, col);
    if (!c)
        return QVariant();
    auto number = [&](double v) -> QVariant {
        if (isDateStyle(c->style))
            return XlsxDateFromSerial(v);
        return v;
    };
    switch (c->kind) {
    case Cell::Blank:
        return QVariant();
    case Cell::Number:
        return number(c->number);
    case Cell::Text:
    case Cell::Error:
        return c->text;
    case Cell::Bool:
        return c->number != 0;
    case Cell::Formula:
        if (c->cachedValue.isEmpty())
            return QVariant();
        if (c->cachedType == QLatin1String("str") || c->cachedType == QLatin1String("e"))
            return c->cachedValue;
        if (c->cachedType == QLatin1String("b"))
            return c->cachedValue == QLatin1String("1");
        return number(c->cachedValue.toDouble());
    }
    return QVariant();
}

// The value as plain text, not in the cell's number format: a date-time shows its day alone, and a
// number all of its digits.
QString XlsxWorkbook::text(int row, int col) const
{
    const QVariant v = value(row, col);
    switch (v.typeId()) {
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return v.toString();
    }
}

bool XlsxWorkbook::isFormula(int row, int col) const
{
    const Cell* c = d->cellPtr(row, col);
    return c && c->kind == Cell::Formula;
}

QString XlsxWorkbook::formula(int row, int col) const
{
    const Cell* c = d->cellPtr(row, col);
    return c && c->kind == Cell::Formula ? c->formula : QString();
}

int XlsxWorkbook::styleId(int row, int col) const
{
    const Cell* c = d->cellPtr(row, col);
    if (c)
        return c->style;
    // A missing cell takes the row's style when it has one.
    if (const auto r = d->rows.find(row); r != d->rows.end())
        for (const auto& a : r->second.attrs)
            if (a.name == QLatin1String("s"))
                return a.value.toInt();
    return 0;
}

XlsxFont XlsxWorkbook::font(int row, int col) const
{
    const Xf* x = d->xf(styleId(row, col));
    const int id = x ? x->fontId : 0;
    if (id >= 0 && id < d->fonts.size())
        return d->fonts[id].font;
    // Also reached when the book has no readable styles, so callers that measure text still get a
    // usable font.
    return XlsxFont{QStringLiteral("Calibri"), 11, false};
}

QString XlsxWorkbook::numberFormat(int row, int col) const
{
    return d->formatCode(styleId(row, col));
}

// The style is what tells a date from a number: both are stored as a serial, such as 45292 for 1
// January 2024.
bool XlsxWorkbook::isDateStyle(int styleId) const
{
    const Xf* x = d->xf(styleId);
    if (!x)
        return false;
    return builtinDateFormat(x->numFmtId) || codeIsDate(d->numFmts.value(x->numFmtId));
}

// Merged areas extend the range down and to the right, as the cells they cover need not be stored.
XlsxRange XlsxWorkbook::usedRange() const
{
    XlsxRange used = d->cellRange();
    for (const auto& m : d->merges) {
        used.row2 = std::max(used.row2, m.row2);
        used.col2 = std::max(used.col2, m.col2);
    }
    return used;
}

// The highest stored row, which may hold just a height or attributes and no cells; 0 for an empty
// sheet.
int XlsxWorkbook::lastRow() const
{
    return d->rows.empty() ? 0 : d->rows.rbegin()->first;
}

// Goes row by row and from left to right within a row, so the topmost match wins, and the leftmost
// within its row. The whole text has to match, without regard to case. The bounds limit the rows
// at once, while columns are checked cell by cell.
std::optional<XlsxCellPos> XlsxWorkbook::find(const QString& text, const std::optional<XlsxRange>& within) const
{
    const bool numeric = !text.isEmpty() && (text.at(0).isDigit() || text.at(0) == u'-' || text.at(0) == u'.');
    auto it = within ? d->rows.lower_bound(within->row1) : d->rows.begin();
    const auto end = within ? d->rows.upper_bound(within->row2) : d->rows.end();
    for (; it != end; ++it) {
        const int rn = it->first;
        for (const auto& [cn, c] : it->second.cells) {
            if (within && (cn < within->col1 || cn > within->col2))
                continue;
            if (c.kind == Cell::Blank)
                continue;
            // A text compares as it is; a number or date only with a text that starts like one.
            if (c.kind == Cell::Text) {
                if (c.text.compare(text, Qt::CaseInsensitive) == 0)
                    return XlsxCellPos{rn, cn};
                continue;
            }
            // Saves turning numbers into text for nothing: a marker such as "^Numb" cannot equal
            // one.
            if (c.kind == Cell::Number && !numeric)
                continue;
            if (this->text(rn, cn).compare(text, Qt::CaseInsensitive) == 0)
                return XlsxCellPos{rn, cn};
        }
    }
    return std::nullopt;
}

// Gathers the texts in one pass, in the order in which find goes. The result holds copies of
// positions and texts, so cells may be changed while it is walked through.
QList<std::pair<XlsxCellPos, QString>> XlsxWorkbook::textsStartingWith(
    QChar first, const std::optional<XlsxRange>& within) const
{
    QList<std::pair<XlsxCellPos, QString>> found;
    auto it = within ? d->rows.lower_bound(within->row1) : d->rows.begin();
    const auto end = within ? d->rows.upper_bound(within->row2) : d->rows.end();
    for (; it != end; ++it)
        for (const auto& [cn, c] : it->second.cells) {
            if (within && (cn < within->col1 || cn > within->col2))
                continue;
            // Other kinds give an empty text, which does not start with any character and is
            // passed over.
            const QString& shown = c.kind == Cell::Text                           ? c.text
                : c.kind == Cell::Formula && c.cachedType == QLatin1String("str") ? c.cachedValue
                                                                                  : QString();
            if (shown.startsWith(first))
                found.append({XlsxCellPos{it->first, cn}, shown});
        }
    return found;
}

QList<XlsxRange> XlsxWorkbook::merges() const
{
    return d->merges;
}

std::optional<XlsxRange> XlsxWorkbook::mergeAreaAt(int row, int col) const
{
    for (const auto& m : d->merges)
        if (m.contains(row, col))
            return m;
    return std::nullopt;
}

// Added without a look at the areas already there. Excel treats overlapping merged areas as
// damage, so the caller has to keep them apart.
void XlsxWorkbook::addMerge(const XlsxRange& range)
{
    d->merges << range;
}

double XlsxWorkbook::rowHeight(int row) const
{
    const auto r = d->rows.find(row);
    if (r != d->rows.end() && r->second.height)
        return *r->second.height;
    return d->defaultRowHeight;
}

bool XlsxWorkbook::hasCustomHeight(int row) const
{
    const auto r = d->rows.find(row);
    return r != d->rows.end() && r->second.customHeight;
}

double XlsxWorkbook::columnWidth(int col) const
{
    // The first definition that covers the column and has a usable width decides; otherwise the
    // sheet's default does.
    for (const auto& c : d->cols)
        if (col >= c.min && col <= c.max && c.width > 0)
            return c.width;
    return d->defaultColWidth;
}

double XlsxWorkbook::columnWidthPoints(int col) const
{
    // Widths count characters of the standard font's digit (7 pixels at 96 dpi).
    const double pixels = std::trunc(columnWidth(col) * 7.0 + 0.5);
    // An inch is 72 points or 96 pixels: a width of 10 makes 70 pixels and so 52.5 points.
    return pixels * 72.0 / 96.0;
}

void XlsxWorkbook::setNumber(int row, int col, double value)
{
    Cell& c = d->cellRefMut(row, col);
    c.style = styleId(row, col);
    c.kind = Cell::Number;
    c.number = value;
    c.sst = -1;
    c.formula.clear();
    c.formulaAttrs.clear();
}

void XlsxWorkbook::setText(int row, int col, const QString& value)
{
    // Read before the cell is created: a missing cell takes the style of its row, whereas a new
    // one would already answer with its own style 0.
    const int style = styleId(row, col);
    Cell& c = d->cellRefMut(row, col);
    // A fresh cell drops the formula and the shared string index; with the index left in place,
    // the old text would be saved.
    c = Cell{};
    c.style = style;
    c.kind = Cell::Text;
    c.text = value;
}

void XlsxWorkbook::setDate(int row, int col, const QDateTime& value)
{
    // The dated style is worked out first but set last, because setNumber puts a style of its own
    // on the cell.
    const int style = d->datedStyle(styleId(row, col), XlsxDateFormat(value));
    setNumber(row, col, XlsxDateSerial(value));
    d->cellRefMut(row, col).style = style;
}

// Clears the content and not the look: the cell stays stored with its style, so borders and fills
// remain.
void XlsxWorkbook::setBlank(int row, int col)
{
    const int style = styleId(row, col);
    Cell& c = d->cellRefMut(row, col);
    c = Cell{};
    c.style = style;
}

// Chooses the setter by the kind of value. Empty, Null and missing values blank the cell instead
// of writing an empty text, and Booleans become words, not Bool cells.
void XlsxWorkbook::setValue(int row, int col, const QVariant& value)
{
    switch (valueKind(value)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        setBlank(row, col);
        return;
    case ValueKind::Bool:
        setText(row, col, value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
        return;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Double:
        setNumber(row, col, value.toDouble());
        return;
    case ValueKind::Decimal:
        // Cells hold numbers as doubles, so a decimal with more than about 15 significant digits
        // is rounded here.
        setNumber(row, col, value.value<Decimal>().toDouble());
        return;
    case ValueKind::DateTime:
        setDate(row, col, value.toDateTime());
        return;
    case ValueKind::Date:
        // Midnight makes XlsxDateFormat choose the form without a time.
        setDate(row, col, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
        return;
    default:
        setText(row, col, value.toString());
        return;
    }
}

// Marks the height as custom, which keeps Excel from fitting the row to its content again.
void XlsxWorkbook::setRowHeight(int row, double points)
{
    Row& r = d->rows[row];
    r.height = points;
    r.customHeight = true;
}

void XlsxWorkbook::insertRowCopy(int src, int at)
{
    insertRowCopies(src, at, 1);
}

// src is counted before the insertion, and the copies take the rows from at to at + count - 1.
// With src 10, at 10 and count 3, row 10 moves to 13 and its copies fill 10, 11 and 12. One call
// for many copies shifts the sheet once, while single insertions would shift it every time.
void XlsxWorkbook::insertRowCopies(int src, int at, int count)
{
    if (count <= 0)
        return;
    // Shift the rows from `at` on, once for all copies.
    std::map<int, Row> shifted;
    // The shift keeps the rows in ascending order, so they can be put in at the end without a
    // search.
    for (auto& [rn, row] : d->rows)
        shifted.emplace_hint(shifted.end(), rn >= at ? rn + count : rn, std::move(row));
    d->rows = std::move(shifted);
    // Formulas above the insertion point are included, as they may refer to rows below it.
    for (auto& [rn, row] : d->rows)
        for (auto& [cn, c] : row.cells)
            if (c.kind == Cell::Formula)
                c.formula = shiftFormula(c.formula, at, count);
    // Where the source stands after the shift: it has moved only if it was at or below the
    // insertion point.
    const int from = src >= at ? src + count : src;
    d->suffix = shiftSheetTail(d->suffix, at, count);
    const QString workbookXml = QStringLiteral("xl/workbook.xml");
    if (const auto part = d->entries.find(workbookXml); part != d->entries.end()) {
        QByteArray shifted = shiftDefinedNames(part->data, d->sheetName, at, count);
        if (shifted != part->data) {
            part->data = std::move(shifted);
            // With raw left in place, the save would copy the old compressed bytes and lose the
            // new names.
            part->raw.clear();
        }
    }

    QList<XlsxRange> rowMerges;
    for (auto& m : d->merges) {
        // With at 10 and count 3, an area over rows 12 to 13 moves to 15 to 16, one over 8 to 11
        // grows to 8 to 14, and one that ends at 9 stays.
        if (m.row1 >= at) {
            m.row1 += count;
            m.row2 += count;
        } else if (m.row2 >= at) {
            m.row2 += count; // an area across the new rows grows
        }
        // Only areas lying wholly in the source row are repeated; copies of one reaching over
        // several rows would overlap.
        if (m.row1 == from && m.row2 == from)
            rowMerges << m;
    }
    d->merges.reserve(d->merges.size() + rowMerges.size() * count);
    for (int k = 0; k < count; ++k)
        for (const auto& m : rowMerges)
            d->merges << XlsxRange{at + k, m.col1, at + k, m.col2};

    // Each copy's relative references point at its own row, as in the source.
    const auto it = d->rows.find(from);
    // The iterator stays valid while rows are added to the map. The source's formulas were already
    // shifted above, so the offset counts from its new place: from row 13 to row 10 it is -3, and
    // C13 becomes C10. Height and attributes go along with the copy.
    for (int k = 0; k < count; ++k) {
        if (it == d->rows.end()) {
            d->rows.erase(at + k);
            continue;
        }
        Row copy = it->second;
        for (auto& [cn, c] : copy.cells)
            if (c.kind == Cell::Formula)
                c.formula = offsetFormula(c.formula, at + k - from);
        d->rows[at + k] = std::move(copy);
    }
}

namespace {

// A number from an element's opening tag. A missing element arrives as an empty text and gives the
// fallback, just as a missing or unreadable number does.
double attributeOf(const QString& element, const QString& name, double fallback)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"([-\\d.]+)\"").arg(name));
    const auto m = re.match(element);
    bool ok = false;
    const double v = m.hasMatch() ? m.captured(1).toDouble(&ok) : 0;
    return ok ? v : fallback;
}

QString elementOf(const QString& xml, const QString& tag)
{
    const QRegularExpression re(QStringLiteral("<%1\\b[^>]*>").arg(tag));
    return re.match(xml).captured(0);
}

} // namespace

// An estimate from paper size, margins, scale, row heights and column widths. Nothing is rendered,
// so the layout of the program that prints the book may come out differently.
int XlsxWorkbook::printedPageCount() const
{
    // Paper heights and widths in points, portrait; A4 when the book names none.
    struct Paper {
        int code;
        double width, height;
    };
    static const Paper papers[] = {{1, 612, 792}, {5, 612, 1008}, {8, 842, 1191}, {9, 595, 842}, {11, 420, 595}};
    const QString setup = elementOf(d->suffix, QStringLiteral("pageSetup"));
    const int code = int(attributeOf(setup, QStringLiteral("paperSize"), 9));
    // A paper code not in the table keeps A4 as well.
    Paper paper = papers[3];
    for (const Paper& p : papers)
        if (p.code == code)
            paper = p;
    const bool landscape = setup.contains(QLatin1String("orientation=\"landscape\""));
    const double scale = attributeOf(setup, QStringLiteral("scale"), 100) / 100.0;
    const QString margins = elementOf(d->suffix, QStringLiteral("pageMargins"));
    const double top = attributeOf(margins, QStringLiteral("top"), 0.75);
    const double bottom = attributeOf(margins, QStringLiteral("bottom"), 0.75);
    // Margins are in inches of 72 points. Upright A4 with margins of 0.75 leaves 842 - 108 = 734
    // points; a scale of 50 percent doubles that to 1468, as the rows are measured at full size.
    const double available = ((landscape ? paper.width : paper.height) - (top + bottom) * 72) / (scale > 0 ? scale : 1);

    QSet<int> breaks;
    static const QRegularExpression brk(QStringLiteral("<brk\\b[^>]*?\\bid=\"(\\d+)\""));
    for (auto it = brk.globalMatch(d->suffix); it.hasNext();)
        breaks.insert(it.next().captured(1).toInt());

    // Print titles repeat at the top of every page after the first.
    int titleFirst = 0;
    // The span from 0 to -1 is empty, so the loop below adds no height when the book has no print
    // titles.
    int titleLast = -1;
    static const QRegularExpression titles(
        QStringLiteral("<definedName\\b[^>]*name=\"_xlnm.Print_Titles\"[^>]*>[^<]*?!\\$(\\d+):\\$(\\d+)"));
    const auto t = titles.match(QString::fromUtf8(d->entry(QStringLiteral("xl/workbook.xml"))));
    if (t.hasMatch()) {
        titleFirst = t.captured(1).toInt();
        titleLast = t.captured(2).toInt();
    }
    double titleHeight = 0;
    for (int r = titleFirst; r <= titleLast; ++r)
        titleHeight += rowHeight(r);

    int pages = 1;
    double used = 0;
    bool pageHasRows = false;
    for (int r = 1; r <= lastRow(); ++r) {
        const double h = rowHeight(r);
        // The first row of a page is placed even if it is taller than the page, or an empty page
        // would be counted before it. The 0.01 point absorbs rounding in the sum.
        if (pageHasRows && used + h > available + 0.01) {
            ++pages;
            used = r > titleLast ? titleHeight : 0;
        }
        used += h;
        pageHasRows = true;
        // A break after the last row starts no page. The next row to be placed is r + 1, hence the
        // >= for the titles here, while the overflow case above is about to place r itself and
        // uses >.
        if (breaks.contains(r) && r < lastRow()) {
            ++pages;
            used = r >= titleLast ? titleHeight : 0;
            pageHasRows = false;
        }
    }

    // Columns wider than the paper print on further pages across, split
    // between whole columns; every band of rows prints on each of them.
    const double left = attributeOf(margins, QStringLiteral("left"), 0.7);
    const double right = attributeOf(margins, QStringLiteral("right"), 0.7);
    const double across = ((landscape ? paper.height : paper.width) - (left + right) * 72) / (scale > 0 ? scale : 1);
    int lastCol = 0;
    // Stored blank cells count too, as they may carry borders or fills that print.
    for (const auto& [rn, row] : d->rows)
        if (!row.cells.empty())
            lastCol = std::max(lastCol, row.cells.rbegin()->first);
    int columnPages = 1;
    double width = 0;
    for (int c = 1; c <= lastCol; ++c) {
        const double w = columnWidthPoints(c);
        // As with the rows, a column wider than the paper still gets a page, without an empty one
        // counted before it.
        if (width > 0 && width + w > across + 0.01) {
            ++columnPages;
            width = 0;
        }
        width += w;
    }
    // Three bands of rows over two pages across make 3 * 2 = 6 pages.
    return pages * columnPages;
}

} // namespace qrt::client
