/*
 * Builds row filters as shared, immutable expression trees and turns them into predicates that can
 * be run on rows. A tree comes either from code, through where, predicate and the combinators, or
 * from a title filter cell, where parseTitleFilter splits the text into conditions and reads each
 * value according to the field's type. compile then walks the tree once, resolves field names to
 * indexes and converts the compared values up front, so that testing a row only fetches its value
 * and compares. A null node stands throughout for the filter that passes every row.
 */
#include "DataSetFilter.h"

#include "DataSetSort.h"

#include <cmath>

namespace qrt::client {

// kind decides which of the other members count: cond for Cond, pred for Pred, parts for the rest.
// Not holds one part, And and Or hold two or more. Once wrapped in a FilterExpr a node is const,
// so copies of an expression can share it.
struct FilterExpr::Node {
    enum Kind { Cond, Pred, And, Or, Not } kind = Cond;
    FilterCondition cond;
    RowPredicate pred;
    QList<FilterExpr> parts;
};

FilterExpr::FilterExpr() = default;

FilterExpr::FilterExpr(std::shared_ptr<const Node> node)
    : m_node(std::move(node))
{
}

FilterExpr FilterExpr::where(FilterCondition condition)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Cond;
    n->cond = std::move(condition);
    return FilterExpr(std::move(n));
}

// In and NotIn expect a list in value; one that does not convert to a list leaves values empty,
// and such a condition matches no row. The two null tests ignore value.
FilterExpr FilterExpr::where(const QString& field, FilterOp op, const QVariant& value)
{
    FilterCondition c;
    c.field = field;
    c.op = op;
    if (op == FilterOp::In || op == FilterOp::NotIn)
        c.values = value.toList();
    else if (op != FilterOp::IsNull && op != FilterOp::IsNotNull)
        c.values = {value};
    return where(std::move(c));
}

FilterExpr FilterExpr::predicate(RowPredicate fn)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Pred;
    n->pred = std::move(fn);
    return FilterExpr(std::move(n));
}

// Drops pass-all parts, since they do not change a conjunction, and returns a single survivor
// unwrapped: allOf of a pass-all filter and A is A itself. If no part is left, nothing restricts
// the rows and the result passes them all.
FilterExpr FilterExpr::allOf(const QList<FilterExpr>& parts)
{
    QList<FilterExpr> kept;
    for (const auto& p : parts)
        if (!p.isTrue())
            kept.append(p);
    if (kept.isEmpty())
        return FilterExpr();
    if (kept.size() == 1)
        return kept.first();
    auto n = std::make_shared<Node>();
    n->kind = Node::And;
    n->parts = kept;
    return FilterExpr(std::move(n));
}

// One pass-all part decides the whole disjunction. An empty list also gives the pass-all filter,
// not one that rejects every row, so a caller for which "no alternatives" is an error must check
// first, as listCondition does.
FilterExpr FilterExpr::anyOf(const QList<FilterExpr>& parts)
{
    if (parts.isEmpty())
        return FilterExpr();
    for (const auto& p : parts)
        if (p.isTrue())
            return FilterExpr();
    if (parts.size() == 1)
        return parts.first();
    auto n = std::make_shared<Node>();
    n->kind = Node::Or;
    n->parts = parts;
    return FilterExpr(std::move(n));
}

// Negating the pass-all filter gives a real Not node around a null one, which rejects every row.
// Negation flips the result for the row, so it lets null cells through: the negation of "f Equal
// 5" passes a null cell, while "f NotEqual 5" does not.
FilterExpr FilterExpr::operator!() const
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Not;
    n->parts = {*this};
    return FilterExpr(std::move(n));
}

// Looks at the structure only: a predicate that happens to accept every row is not recognised as
// pass-all.
bool FilterExpr::isTrue() const
{
    return !m_node;
}

// Names come in tree order and may repeat. Fields that a predicate reads cannot be known here and
// are not reported.
QStringList FilterExpr::fields() const
{
    QStringList out;
    if (!m_node)
        return out;
    if (m_node->kind == Node::Cond)
        out.append(m_node->cond.field);
    for (const auto& p : m_node->parts)
        out += p.fields();
    return out;
}

namespace {

// Decides both whether text given for a field is parsed as a number and whether a typed value gets
// the 0.005 tolerance.
bool isNumericType(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

// Decimal is a custom type, which QVariant's own toString cannot render unless a converter is
// registered, so it is turned into text explicitly.
QString plainText(const QVariant& v)
{
    if (valueKind(v) == ValueKind::Decimal)
        return v.value<Decimal>().toString();
    return v.toString();
}

// A condition with its values converted once.
struct Prepared {
    FilterCondition c;
    FieldType type = FieldType::String;
    // nums and texts run parallel to c.values, so one index i serves all three. An entry of nums
    // stays empty when the value is no number; the comparison then goes by text or by
    // compareValues.
    QList<std::optional<double>> nums;
    QStringList texts;

    Prepared(const FilterCondition& cond, FieldType t)
        : c(cond)
        , type(t)
    {
        for (const QVariant& v : c.values) {
            auto n = numericValue(v);
            // Text such as "12,5" given for a numeric field becomes 12.5 here, so that it compares
            // as a number.
            if (!n && valueKind(v) == ValueKind::Text && isNumericType(type))
                n = parseTypedNumber(v.toString());
            nums.append(n);
            texts.append(prepText(plainText(v)));
        }
    }

    // Applied to the stored values and to the cell alike; if one side skipped it, folded text
    // would be compared with raw text. With both options on, "D'Or" and "DOR" become equal.
    QString prepText(QString s) const
    {
        if (c.ignoreApostrophes)
            s.remove(QLatin1Char('\''));
        return c.caseInsensitive ? foldText(s) : s;
    }

    bool contains(const QString& hay, int i) const { return hay.contains(texts[i]); }

    // Searches the pieces one by one, so a value cannot match across a separator: "b" is found in
    // the cell "a; b", but "a; b" is not.
    bool multiContains(const QString& hay, int i) const
    {
        for (const QString& part : hay.split(QLatin1Char(';'))) {
            if (part.trimmed().contains(texts[i]))
                return true;
        }
        return false;
    }

    // Picks the comparison in a fixed order: multi-valued cells by fragment, then numbers within
    // the tolerance, then prepared texts, then compareValues for what is left. Bools skip the
    // numeric branch, so the tolerance does not apply to them.
    bool equalOne(const QVariant& v, const QString& hay, int i) const
    {
        if (c.multiValued)
            return multiContains(hay, i);
        const auto x = numericValue(v);
        // The extra 1e-9 absorbs binary rounding, so that a difference meant to be exactly the
        // tolerance still counts as equal.
        if (x && nums[i] && valueKind(v) != ValueKind::Bool)
            return std::fabs(*x - *nums[i]) <= c.tolerance + 1e-9;
        if (valueKind(v) == ValueKind::Text)
            return hay == texts[i];
        return compareValues(v, c.values[i], c.caseInsensitive) == 0;
    }

    // Near-equal numbers give 0, which shifts the bounds of the range operators: against 10 with
    // tolerance 0.005, a cell of 9.996 is not Less but is LessEqual.
    int order(const QVariant& v) const
    {
        // <0, 0, >0 against the first value, with the tolerance on numbers.
        const auto x = numericValue(v);
        if (x && !nums.isEmpty() && nums[0]) {
            const double d = *x - *nums[0];
            if (std::fabs(d) <= c.tolerance + 1e-9)
                return 0;
            return d < 0 ? -1 : 1;
        }
        if (valueKind(v) == ValueKind::Text && !texts.isEmpty())
            return prepText(v.toString()).compare(texts[0]);
        return c.values.isEmpty() ? 1 : compareValues(v, c.values[0], c.caseInsensitive);
    }

    bool matches(const QVariant& v) const
    {
        if (c.op == FilterOp::IsNull)
            return isNullish(v);
        if (c.op == FilterOp::IsNotNull)
            return !isNullish(v);
        // Null cells fail every operator except the null tests above, the negative ones included:
        // NotEqual, NotIn and NotContains do not match them. Leaving on empty values also keeps
        // index 0 valid in the cases below.
        if (isNullish(v) || c.values.isEmpty())
            return false;
        const QString hay = prepText(plainText(v));
        switch (c.op) {
        case FilterOp::Equal:
            return equalOne(v, hay, 0);
        case FilterOp::NotEqual:
            return !equalOne(v, hay, 0);
        case FilterOp::In:
        case FilterOp::NotIn: {
            bool any = false;
            for (int i = 0; i < c.values.size() && !any; ++i)
                any = equalOne(v, hay, i);
            return c.op == FilterOp::In ? any : !any;
        }
        case FilterOp::Contains:
            return c.multiValued ? multiContains(hay, 0) : contains(hay, 0);
        case FilterOp::NotContains:
            return !(c.multiValued ? multiContains(hay, 0) : contains(hay, 0));
        case FilterOp::StartsWith:
            return hay.startsWith(texts[0]);
        case FilterOp::Less:
            return order(v) < 0;
        case FilterOp::LessEqual:
            return order(v) <= 0;
        case FilterOp::Greater:
            return order(v) > 0;
        case FilterOp::GreaterEqual:
            return order(v) >= 0;
        default:
            return false;
        }
    }
};

} // namespace

// Converts the condition's values anew on each call; for many rows, a compiled expression does
// that work once.
bool conditionMatches(const FilterCondition& c, FieldType type, const QVariant& value)
{
    return Prepared(c, type).matches(value);
}

// The returned predicate keeps copies or shared pieces of what it needs, so neither the expression
// nor the fields struct has to outlive it. Whatever the value callback itself refers to must still
// exist when rows are tested.
RowPredicate FilterExpr::compile(const FilterFields& fields) const
{
    if (!m_node)
        return [](const RecordRef&) { return true; };
    switch (m_node->kind) {
    case Node::Cond: {
        const int idx = fields.index(m_node->cond.field);
        // Held by shared_ptr because copying a std::function copies its captures; this way copies
        // of the predicate use one set of converted values.
        auto p = std::make_shared<Prepared>(m_node->cond, fields.type(idx));
        return [p, idx, value = fields.value](const RecordRef& r) { return p->matches(value(r, idx)); };
    }
    case Node::Pred:
        return m_node->pred;
    case Node::Not: {
        auto inner = m_node->parts.first().compile(fields);
        return [inner](const RecordRef& r) { return !inner(r); };
    }
    // Parts are tested in their given order and testing stops at the first one that settles the
    // result, so an early part can spare the later ones.
    case Node::And:
    case Node::Or: {
        std::vector<RowPredicate> parts;
        for (const auto& p : m_node->parts)
            parts.push_back(p.compile(fields));
        if (m_node->kind == Node::And)
            return [parts](const RecordRef& r) {
                for (const auto& p : parts)
                    if (!p(r))
                        return false;
                return true;
            };
        return [parts](const RecordRef& r) {
            for (const auto& p : parts)
                if (p(r))
                    return true;
            return false;
        };
    }
    }
    return [](const RecordRef&) { return true; };
}

// Every comma becomes a point, so commas do not work as grouping: "1 234,50" gives 1234.5, "1,234"
// gives 1.234, and "1,234.50" ends up with two points and is refused.
std::optional<double> parseTypedNumber(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---- title filter grammar -------------------------------------------------

namespace {

// Carries a message for the user from deep inside the parser to parseTitleFilter, which catches
// it.
struct Fail {
    QString text;
};

// The keyword must be followed by a blank, a "(" or the end of the text, so "INFO" is not taken
// for IN while "IN(1;2)" is. rest is written only on success.
bool startsWithWord(const QString& s, const QString& word, QString* rest)
{
    if (!s.startsWith(word, Qt::CaseInsensitive))
        return false;
    const QString r = s.mid(word.size());
    if (!r.isEmpty() && !r.front().isSpace() && r.front() != u'(')
        return false;
    *rest = r.trimmed();
    return true;
}

// Strips quotes only when the same one stands at both ends of at least two characters, so a lone
// quote stays part of the text.
QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'\'' || v.front() == u'"') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// Splits at ";" outside quotes.
QStringList splitList(const QString& s)
{
    QStringList out;
    QString cur;
    // Null while outside quotes, otherwise the quote character that must close; the other kind is
    // plain text until then. Quotes stay in cur and are stripped by unquote at the end, so the
    // input a; "b;c" gives the items a and b;c.
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.append(cur);
    // Blank items are dropped, so a trailing ";" adds no value to the list.
    QStringList kept;
    for (const QString& x : out)
        if (!x.trimmed().isEmpty())
            kept.append(unquote(x));
    return kept;
}

// Splits the cell into conditions joined by AND / OR outside quotes.
void splitJoin(const QString& s, QStringList* parts, QList<bool>* orJoins)
{
    // Appends one part more than joins, so there is a part even for empty text. Parts may be
    // blank: "a AND" gives "a" and "", and parseCondition refuses the second.
    QString cur;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
            continue;
        }
        if (c == u'&' || c == u'|') {
            parts->append(cur);
            orJoins->append(c == u'|');
            cur.clear();
            continue;
        }
        // A word joins only with a blank before it and a blank or the end after it, so "BRAND" and
        // "a ANDY" stay whole. The signs & and | split without blanks, and must be quoted to be
        // searched for.
        if (c.isSpace()) {
            const QString tail = s.mid(i + 1);
            for (const auto& [word, isOr] : {std::pair{QStringLiteral("AND"), false}, {QStringLiteral("OR"), true}}) {
                if (tail.startsWith(word, Qt::CaseInsensitive)
                    && (tail.size() == word.size() || tail[word.size()].isSpace())) {
                    parts->append(cur);
                    orJoins->append(isOr);
                    cur.clear();
                    // Moves to the word's last letter; the loop's own step then reaches what
                    // follows, and the jump avoids adding the blank to the new part.
                    i += int(word.size());
                    goto next;
                }
            }
        }
        cur += c;
    next:;
    }
    parts->append(cur);
}

// Tries the formats with a time first, then the plain dates. hasTime is written only when a format
// fits.
std::optional<QDateTime> parseTypedDate(const QString& text, bool* hasTime)
{
    static const char* const dateTimeFormats[]
        = {"dd.MM.yyyy hh:mm:ss", "d.M.yyyy h:mm:ss", "dd.MM.yyyy hh:mm", "d.M.yyyy h:mm"};
    static const char* const dateFormats[] = {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy", "yyyy-MM-dd"};
    const QString t = text.trimmed();
    for (const char* f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            *hasTime = true;
            // Keeps the typed clock time and labels it UTC; no time zone conversion takes place.
            return QDateTime(dt.date(), dt.time(), Qt::UTC);
        }
    }
    for (const char* f : dateFormats) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx, so years before 1950 move up a century:
            // "05.03.24" becomes 2024, while "05.03.75" stays 1975. Four-digit formats are
            // excluded, so a typed 1940 remains 1940.
            if (QLatin1String(f).endsWith(QLatin1String("yy")) && !QLatin1String(f).endsWith(QLatin1String("yyyy"))
                && d.year() < 1950)
                d = d.addYears(100);
            *hasTime = false;
            return QDateTime(d, QTime(0, 0), Qt::UTC);
        }
    }
    return std::nullopt;
}

// Besides the spellings in the documented grammar, this reads "+" and "-" and the Russian words
// for marked and unmarked rows.
std::optional<bool> parseTypedBool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("да") || t == QStringLiteral("1") || t == QStringLiteral("true") || t == QStringLiteral("+")
        || t == QStringLiteral("отмеченные"))
        return true;
    if (t == QStringLiteral("нет") || t == QStringLiteral("0") || t == QStringLiteral("false")
        || t == QStringLiteral("-") || t == QStringLiteral("не отмеченные"))
        return false;
    return std::nullopt;
}

FilterExpr cond(const FieldDef& f, FilterOp op, QVariantList values, bool multi)
{
    FilterCondition c;
    c.field = f.name;
    c.op = op;
    c.values = std::move(values);
    c.multiValued = multi;
    c.ignoreApostrophes = f.type == FieldType::String;
    if (isNumericType(f.type))
        c.tolerance = 0.005;
    return FilterExpr::where(std::move(c));
}

// One typed value against the field, with the operator.
FilterExpr valueCondition(const FieldDef& f, FilterOp op, const QString& raw, bool multi)
{
    const QString text = unquote(raw);
    // Quoted emptiness is refused too, because an empty fragment would be found in every non-null
    // text.
    if (text.isEmpty())
        throw Fail{QStringLiteral("Не задано значение")};
    if (isNumericType(f.type)) {
        const auto n = parseTypedNumber(text);
        if (!n)
            throw Fail{QStringLiteral("\"%1\" не число").arg(text)};
        // Fragment operators search the number's text, so "~12" also finds 3125. The input must
        // still parse as a number to get this far.
        if (op == FilterOp::Contains || op == FilterOp::NotContains || op == FilterOp::StartsWith)
            return cond(f, op, {text}, multi);
        return cond(f, op, {*n}, multi);
    }
    if (f.type == FieldType::Boolean) {
        const auto b = parseTypedBool(text);
        if (!b)
            throw Fail{QStringLiteral("\"%1\" не логическое значение").arg(text)};
        return cond(f, op == FilterOp::NotEqual ? FilterOp::NotEqual : FilterOp::Equal, {*b}, multi);
    }
    if (f.type == FieldType::Date || f.type == FieldType::DateTime) {
        bool hasTime = false;
        const auto dt = parseTypedDate(text, &hasTime);
        if (!dt)
            throw Fail{QStringLiteral("\"%1\" не дата").arg(text)};
        // A Date field keeps only the day of the typed value, so a typed time is dropped there.
        if (hasTime || f.type == FieldType::Date) {
            const QVariant v = f.type == FieldType::Date ? QVariant(dt->date()) : QVariant(*dt);
            return cond(f, op, {v}, multi);
        }
        // A date against a date-time field means the whole day.
        const QVariant day = QVariant(*dt);
        const QVariant nextDay = QVariant(dt->addDays(1));
        // The day runs from its midnight up to, but not including, the next one. "= 05.03.2024"
        // becomes at least 05.03. 00:00 and before 06.03. 00:00, and "> 05.03.2024" starts at
        // 06.03. 00:00, so a row from 14:30 on the 5th is not matched by it. Less and GreaterEqual
        // already need just the start of the day.
        switch (op) {
        case FilterOp::Equal:
            return cond(f, FilterOp::GreaterEqual, {day}, multi) && cond(f, FilterOp::Less, {nextDay}, multi);
        case FilterOp::NotEqual:
            return cond(f, FilterOp::Less, {day}, multi) || cond(f, FilterOp::GreaterEqual, {nextDay}, multi);
        case FilterOp::Less:
        case FilterOp::GreaterEqual:
            return cond(f, op, {day}, multi);
        case FilterOp::LessEqual:
            return cond(f, FilterOp::Less, {nextDay}, multi);
        case FilterOp::Greater:
            return cond(f, FilterOp::GreaterEqual, {nextDay}, multi);
        default:
            return cond(f, op, {day}, multi);
        }
    }
    // Selects the same rows as Equal would, since equalOne also searches the pieces of a
    // multi-valued cell by fragment.
    if (multi && op == FilterOp::Equal)
        op = FilterOp::Contains;
    return cond(f, op, {text}, multi);
}

// Builds one Equal condition per item instead of a single In, so that each item is read by
// valueCondition and a date on a date-time field still covers its whole day. The negated form is a
// Not around the alternatives and therefore passes null cells.
FilterExpr listCondition(const FieldDef& f, bool negate, const QString& rest, bool multi)
{
    QString body = rest.trimmed();
    if (body.startsWith(u'(') && body.endsWith(u')'))
        body = body.mid(1, body.size() - 2);
    const QStringList items = splitList(body);
    // Must stop here: anyOf of no parts passes every row, and its negation would reject every row.
    if (items.isEmpty())
        throw Fail{QStringLiteral("Пустой список значений")};
    QList<FilterExpr> parts;
    for (const QString& item : items)
        parts.append(valueCondition(f, FilterOp::Equal, item, multi));
    const FilterExpr any = FilterExpr::anyOf(parts);
    return negate ? !any : any;
}

FilterExpr parseCondition(const FieldDef& f, const QString& rawCond, bool multi)
{
    const QString s = rawCond.trimmed();
    if (s.isEmpty())
        throw Fail{QStringLiteral("Пустое условие")};
    // Collapses runs of blanks so that "NOT   IN" is recognised as the keyword. A quoted "NULL"
    // does not match these comparisons and is searched for as ordinary text.
    const QString simplified = s.simplified();
    if (simplified.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0
        || simplified.compare(QStringLiteral("IS NULL"), Qt::CaseInsensitive) == 0)
        return cond(f, FilterOp::IsNull, {}, multi);
    if (simplified.compare(QStringLiteral("NOT NULL"), Qt::CaseInsensitive) == 0
        || simplified.compare(QStringLiteral("IS NOT NULL"), Qt::CaseInsensitive) == 0)
        return cond(f, FilterOp::IsNotNull, {}, multi);
    QString rest;
    if (startsWithWord(simplified, QStringLiteral("NOT IN"), &rest))
        return listCondition(f, true, rest, multi);
    if (startsWithWord(simplified, QStringLiteral("IN"), &rest))
        return listCondition(f, false, rest, multi);
    if (startsWithWord(simplified, QStringLiteral("NOT LIKE"), &rest))
        return valueCondition(f, FilterOp::NotContains, rest, multi);
    if (startsWithWord(simplified, QStringLiteral("LIKE"), &rest))
        return valueCondition(f, FilterOp::Contains, rest, multi);
    // Two-character signs come before their one-character beginnings; with ">" tried first, ">=5"
    // would leave "=5" as the value.
    static const std::pair<const char*, FilterOp> ops[] = {
        {">=", FilterOp::GreaterEqual},
        {"<=", FilterOp::LessEqual},
        {"<>", FilterOp::NotEqual},
        {"!=", FilterOp::NotEqual},
        {"!~", FilterOp::NotContains},
        {"=", FilterOp::Equal},
        {">", FilterOp::Greater},
        {"<", FilterOp::Less},
        {"~", FilterOp::Contains},
    };
    for (const auto& [sym, op] : ops) {
        if (s.startsWith(QLatin1String(sym)))
            return valueCondition(f, op, s.mid(int(qstrlen(sym))), multi);
    }
    // No operator: alternatives after ";", text fragments, other fields equality.
    const QStringList items = splitList(s);
    if (items.size() > 1) {
        QList<FilterExpr> parts;
        for (const QString& item : items)
            parts.append(
                valueCondition(f, f.type == FieldType::String ? FilterOp::Contains : FilterOp::Equal, item, multi));
        return FilterExpr::anyOf(parts);
    }
    return valueCondition(f, f.type == FieldType::String ? FilterOp::Contains : FilterOp::Equal, s, multi);
}

} // namespace

std::optional<FilterExpr> parseTitleFilter(
    const QString& text, const FieldDef& field, bool multiValued, QString* errorText)
{
    if (text.trimmed().isEmpty())
        return FilterExpr();
    QStringList parts;
    QList<bool> orJoins;
    splitJoin(text, &parts, &orJoins);
    try {
        // With at most one join, no precedence between AND and OR has to be settled.
        if (parts.size() > 2)
            throw Fail{QStringLiteral("Не больше двух условий")};
        FilterExpr e = parseCondition(field, parts.first(), multiValued);
        if (parts.size() == 2) {
            const FilterExpr second = parseCondition(field, parts[1], multiValued);
            e = orJoins.first() ? (e || second) : (e && second);
        }
        return e;
    } catch (const Fail& f) {
        // errorText is optional and is left untouched when parsing succeeds.
        if (errorText)
            *errorText = f.text;
        return std::nullopt;
    }
}

} // namespace qrt::client
