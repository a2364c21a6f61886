/*
 * Turns page text into a flat list of tags and text runs and reads one table of it into rows of
 * cell texts. Parse walks the characters once; as each item closes, it either splits the tag into
 * name and parameters or decodes the entities of the text. Extraction makes two passes over the
 * items: the first finds the bounds and size of the table and refuses nested or uneven ones, the
 * second fills a grid of that size.
 */
#include "uHyperParse.h"

#include <algorithm>
#include <array>

namespace qrt::client {

namespace {

// The Latin-1 entities of HTML 4, codes 160 to 255 in order.
constexpr std::array<const char*, 96> kLatin1Entities
    = {"nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not",
        "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil", "sup1",
        "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring",
        "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde",
        "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute",
        "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute",
        "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde",
        "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};

// The code of a named entity written with "&" and ";"; -1 when not listed.
int namedEntityCode(QStringView entity)
{
    if (entity.size() < 3 || !entity.startsWith(u'&') || !entity.endsWith(u';'))
        return -1;
    const QStringView name = entity.mid(1, entity.size() - 2);
    static const std::array<std::pair<const char*, int>, 4> markup
        = {{{"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}}};
    for (const auto& [n, code] : markup)
        if (name == QLatin1StringView(n))
            return code;
    // The position in the list gives the code, so the order must not change: "copy" is at index 9
    // and gives 169. Names compare by case, as "Agrave" is 192 and "agrave" 224.
    for (size_t i = 0; i < kLatin1Entities.size(); ++i)
        if (name == QLatin1StringView(kLatin1Entities[i]))
            return 160 + int(i);
    return -1;
}

// The number of a numeric reference ("65", "x41"): at most three
// characters; -1 when it is no number.
int referenceNumber(QStringView number)
{
    // The limit counts the "x" too, so the largest values are 999 and xFF, and the cast to
    // char16_t in referenceChar loses nothing.
    if (number.isEmpty() || number.size() > 3)
        return -1;
    const bool hex = number.front() == u'x' || number.front() == u'X';
    const QStringView digits = hex ? number.mid(1) : number;
    if (digits.isEmpty())
        return -1;
    for (QChar ch : digits) {
        const char16_t c = ch.unicode();
        const bool decimal = c >= u'0' && c <= u'9';
        if (!decimal && !(hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))))
            return -1;
    }
    return digits.toInt(nullptr, hex ? 16 : 10);
}

// Codes below 32 and the non-breaking space read as a space.
QChar referenceChar(int code)
{
    return code < 32 || code == 160 ? QChar(u' ') : QChar(char16_t(code));
}

// Returns the next token and moves pos behind it; an empty result means that only blanks were
// left, which ends the loop in finishTag. Only the blank separates tokens, as Parse has already
// turned tabs and line breaks inside a tag into blanks. In WIDTH="10 %" ALIGN=left the first token
// is WIDTH="10 %", since a quoted value runs to its closing quote, or to the end of the tag
// without one.
QString readTagToken(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    const qsizetype start = pos;
    while (pos < text.size() && text[pos] != u'=' && text[pos] != u' ')
        ++pos;
    if (pos < text.size() && text[pos] == u'=') {
        ++pos;
        if (pos < text.size() && text[pos] == u'"') {
            const qsizetype close = text.indexOf(u'"', pos + 1);
            pos = close < 0 ? text.size() : close + 1;
        } else {
            while (pos < text.size() && text[pos] != u' ')
                ++pos;
        }
    }
    return text.mid(start, pos - start);
}

// The inner text of a comment: after "!--" and its spaces, without the
// tag text's last character, trailing spaces and dashes removed.
QString commentText(const QString& tagText)
{
    qsizetype start = tagText.indexOf(QLatin1StringView("!--")) + 3;
    while (start < tagText.size() && tagText[start] == u' ')
        ++start;
    // "!-- rates --" has 12 characters and start 4, so mid takes 7, "rates -", and the loop below
    // leaves "rates".
    QString inner = tagText.mid(start, std::max<qsizetype>(0, tagText.size() - 1 - start));
    while (!inner.isEmpty() && (inner.back() == u' ' || inner.back() == u'-'))
        inner.chop(1);
    return inner;
}

// Splits the raw tag text when the tag closes. The first token becomes the name; in a comment it
// may have text stuck to it, as in "!--note--", so the name is set to "!--" and the inner text
// becomes the only parameter.
void finishTag(THtmlInfo& item)
{
    qsizetype pos = 0;
    item.TagName = readTagToken(item.Text, pos).toUpper();
    if (item.TagName.size() > 2 && item.TagName.startsWith(QLatin1StringView("!--"))) {
        const QString inner = commentText(item.Text);
        item.TagName = QStringLiteral("!--");
        item.Params.append({inner, inner, QString()});
        return;
    }
    for (QString token = readTagToken(item.Text, pos); !token.isEmpty(); token = readTagToken(item.Text, pos)) {
        const qsizetype eq = token.indexOf(u'=');
        THtmlParameter p;
        p.Raw = token;
        p.Name = eq < 0 ? token : token.left(eq);
        p.Value = eq < 0 ? QString() : token.mid(eq + 1).remove(u'"');
        item.Params.append(p);
    }
}

} // namespace

// Goes through the "&" signs from left to right and changes s in place. A named entity is first
// rewritten as a numeric reference at the same position, and the step past a decoded character
// keeps the result from being decoded again: "&amp;lt;" becomes "&#38;lt;", then "&lt;", and stays
// so.
QString DecodeHtmlEntities(const QString& text)
{
    QString s = text;
    qsizetype i = 0;
    while ((i = s.indexOf(u'&', i)) >= 0) {
        qsizetype end = i + 1;
        while (end < s.size() && s[end] != u';' && s[end] != u' ')
            ++end;
        if (end >= s.size())
            break; // no terminator: no entity from here on
        const QStringView entity = QStringView(s).mid(i, end - i + 1);
        if (entity.size() > 2 && entity[1] == u'#') {
            const int code = referenceNumber(entity.mid(2, entity.size() - 3));
            if (code >= 0)
                s.replace(i, entity.size(), referenceChar(code));
            ++i;
            continue;
        }
        const int code = namedEntityCode(entity);
        if (code < 0) {
            ++i;
            continue;
        }
        // The listed codes end at 255, so they fit the three characters that referenceNumber
        // accepts; i stays where it is.
        s.replace(i, entity.size(), QStringLiteral("&#%1;").arg(code)); // decoded by the next round
    }
    return s;
}

// A character walk with an inside-a-tag flag. Control characters are
// dropped, except that inside a tag tabs and line breaks separate like a
// blank. A text run starting with a blank or "!" does not keep that
// character.
void THyperParse::Parse(const QString& text)
{
    m_items.clear();
    std::optional<THtmlInfo> current;
    bool inTag = false;
    const auto finish = [&] {
        if (!current)
            return;
        if (current->IsTag)
            finishTag(*current);
        else
            current->Text = DecodeHtmlEntities(current->Text);
        m_items.push_back(std::move(*current));
        current.reset();
    };
    for (QChar ch : text) {
        if (inTag && (ch == u'\t' || ch == u'\n' || ch == u'\r'))
            ch = u' ';
        const char16_t code = ch.unicode();
        if (ch == u'<') {
            if (inTag)
                continue;
            finish();
            current.emplace();
            current->IsTag = true;
            inTag = true;
        } else if (ch == u'>') {
            finish();
            inTag = false;
        } else if (!current && !inTag && code >= 21) {
            current.emplace();
            if (code > 33)
                current->Text.append(ch);
        } else if (current && code >= 32) {
            current->Text.append(ch);
        }
    }
    // A tag or text still open at the end of the page becomes an item too.
    finish();
}

namespace {

struct TableBounds {
    int first = -1; // the TABLE item
    int last = -1; // its /TABLE item
    int rows = 0;
    int columns = 0;
};

// The counting pass: where table n starts and ends and its size; nullopt
// for a nested table or rows of unequal cell counts.
std::optional<TableBounds> countTable(int n, const THyperParse& parse)
{
    TableBounds b;
    int tables = 0;
    int cells = 0;
    bool inRow = false;
    bool firstRow = true;
    for (int i = 0; i < parse.Count(); ++i) {
        const THtmlInfo& item = parse.Items(i);
        if (!item.IsTag)
            continue;
        const QString name = item.TagName.trimmed();
        // A second TABLE before the end tag of table n means nesting. An inner table can still be
        // taken by its own number, since this check begins after its own start tag.
        if (name == u"TABLE" && tables == n)
            return std::nullopt;
        if (name == u"TR" && tables == n) {
            ++b.rows;
            cells = 0;
            inRow = true;
        } else if (name == u"/TR" && inRow) {
            // The first row sets the width as its TD tags come in; a later row is compared when
            // its /TR arrives, so 3 cells followed by 2 refuse the table.
            if (!firstRow && cells != b.columns)
                return std::nullopt;
            inRow = false;
            firstRow = false;
        } else if (name == u"TD" && inRow) {
            ++cells;
            if (firstRow)
                ++b.columns;
        } else if (name == u"TABLE") {
            if (++tables == n)
                b.first = i;
        } else if (name == u"/TABLE" && tables == n) {
            b.last = i;
            break;
        }
    }
    if (b.first < 0)
        return std::nullopt;
    return b;
}

} // namespace

std::optional<THtmlTable> ExtractHtmlTable(int n, const THyperParse& parse)
{
    const auto bounds = countTable(n, parse);
    if (!bounds)
        return std::nullopt;
    THtmlTable table(bounds->rows, QStringList(bounds->columns));
    if (bounds->last < 0)
        return table;
    int row = -1;
    int column = -1;
    bool open = false;
    for (int i = bounds->first; i <= bounds->last; ++i) {
        const THtmlInfo& item = parse.Items(i);
        const QString name = item.IsTag ? item.TagName.trimmed() : QString();
        if (name == u"TR") {
            ++row;
            column = -1;
        } else if (name == u"TD") {
            ++column;
            open = true;
        } else if (name == u"/TD") {
            open = false;
        } else if (!item.IsTag && open) {
            // countTable compares cells only at /TR and counts no TD outside a row, so a row
            // without its end tag or a stray TD could point beyond the grid here.
            if (row < 0 || row >= table.size() || column < 0 || column >= bounds->columns)
                return std::nullopt;
            // A cell's text may come in several runs, split by tags such as B; each is trimmed and
            // added without a blank, so "1 " and "USD" give "1USD".
            table[row][column].append(item.Text.trimmed());
        }
    }
    return table;
}

std::optional<THtmlTable> ExtractHtmlTable(int n, const QStringList& lines)
{
    THyperParse parse;
    parse.Parse(lines.join(u'\n'));
    return ExtractHtmlTable(n, parse);
}

// Counts by the same test as countTable, so the result is the highest number that n can take.
int CountHtmlTables(const THyperParse& parse)
{
    int count = 0;
    for (int i = 0; i < parse.Count(); ++i)
        if (parse.Items(i).IsTag && parse.Items(i).TagName.trimmed() == u"TABLE")
            ++count;
    return count;
}

int CountHtmlTables(const QStringList& lines)
{
    THyperParse parse;
    parse.Parse(lines.join(u'\n'));
    return CountHtmlTables(parse);
}

} // namespace qrt::client
