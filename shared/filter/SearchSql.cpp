/*
 * Builds the PostgreSQL text of a search: a query that finds the rows of the root relation and,
 * for a grouped run, a second one that summarises them. The request is checked against the model
 * first; each condition list then becomes a set of joins and tests, and several lists are combined
 * with UNION. Condition values go into one shared Binds list and appear in the text only as
 * numbered placeholders. Both texts use the same numbering, so parameters must be added before the
 * list is copied into the result.
 */
#include "SearchSql.h"

#include "FltCondKinds.h"
#include "QrtValue.h"
#include "SearchCheck.h"
#include "SearchRequest.h"
#include "UnivFilter.h"

#include <QLocale>

#include <vector>

namespace qrt::filter {

namespace {

// ---- parameters ------------------------------------------------------------

QString scalarText(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Double:
        // The shortest digits that read back as the same double, so 0.1 stays 0.1.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ValueKind::Decimal:
        return v.value<Decimal>().toString();
    case ValueKind::DateTime:
        // No offset is printed, in line with the timestamp type, which has no time zone.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case ValueKind::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

// PostgreSQL's array input: every item in double quotes.
QString arrayText(const QVariantList& items)
{
    // The quotes keep a comma, a brace or the word NULL inside an item as plain text. An empty
    // list gives {}.
    QStringList quoted;
    for (const QVariant& item : items) {
        QString t = scalarText(item);
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslashes just added. The item a"b\c becomes "a\"b\\c".
        t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted.append(QLatin1Char('"') + t + QLatin1Char('"'));
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The parameters of both query texts in one list. A parameter's number is its position, counted
// from 1, so entries are only ever appended: removing or reordering one would break the
// placeholders already handed out.
class Binds {
public:
    // "$n::type" for a new parameter.
    QString add(const QString& pgType, const QVariant& value)
    {
        m_binds.append({pgType, value, scalarText(value)});
        return placeholder(pgType);
    }
    QString addArray(const QString& pgType, const QVariantList& values)
    {
        const QString type = pgType + QLatin1String("[]");
        m_binds.append({type, values, arrayText(values)});
        return placeholder(type);
    }
    const QList<SqlBind>& list() const { return m_binds; }

private:
    QString placeholder(const QString& type) const
    {
        // Relies on the caller having appended the value already, as the size is then its number:
        // a third parameter of type int4[] gives $3::int4[].
        return QStringLiteral("$%1::%2").arg(QString::number(m_binds.size()), type);
    }
    QList<SqlBind> m_binds;
};

// The types follow the way checked values are read: ids are 32 bits wide and integers 64. Kinds
// without a case of their own are compared as text.
QString pgTypeOf(int kind)
{
    switch (kind) {
    case KindObject:
        return QStringLiteral("int4");
    case KindInt:
        return QStringLiteral("int8");
    case KindFloat:
        return QStringLiteral("numeric");
    case KindDate:
        return QStringLiteral("timestamp");
    case KindBit:
        return QStringLiteral("bool");
    default:
        return QStringLiteral("text");
    }
}

// Drops the time of day, so that the values are bound and printed as plain dates for a comparison
// by day.
QVariantList toDates(const QVariantList& values)
{
    QVariantList dates;
    for (const QVariant& v : values)
        dates.append(v.toDateTime().date());
    return dates;
}

// ---- names -----------------------------------------------------------------

QString alias(const TObjData* rel)
{
    // A minus sign cannot stand in an unquoted name, so relation 12 becomes T12 and relation -5
    // becomes Tm5.
    return QStringLiteral("T%1").arg(rel->ID_Rel.toInt()).replace(QLatin1Char('-'), QLatin1Char('m'));
}

QString aliasOfId(const QVariant& relId)
{
    // Must spell the alias exactly as alias() does: a child names its parent by id alone, through
    // this function.
    return QStringLiteral("T%1").arg(relId.toInt()).replace(QLatin1Char('-'), QLatin1Char('m'));
}

QString column(const QString& tableAlias, const QString& name)
{
    return tableAlias + QLatin1Char('.') + QuoteIdent(name);
}

QString propColumn(const TObjData* rel, const TPropData* prop)
{
    // A property without a field of its own stands for the relation's key.
    return column(alias(rel), prop->FieldName.isEmpty() ? rel->KeyField : prop->FieldName);
}

QString joinLine(const TObjData* rel)
{
    // LEFT JOIN keeps the rows whose parent field is Null or points at nothing. The ON clause
    // names the parent's alias, so the parent has to be joined earlier in the text.
    return QStringLiteral("LEFT JOIN %1 %2 ON %3 = %4")
        .arg(QuoteIdent(rel->TableName), alias(rel), column(aliasOfId(rel->id_RelParent), rel->GetRelField()),
            column(alias(rel), rel->KeyField));
}

// The relations to join, parents before children, each once.
class Joins {
public:
    Joins(const TObjData* root, const TTaskMasterClass& model)
        : m_model(&model)
    {
        // The root takes the first place, which lines() skips because the root stands in FROM.
        m_rels.append(root);
    }
    // The chain down to rel, rel itself included or not.
    void reach(const TObjData* rel, bool withItself)
    {
        // The chain comes root first, so appending its missing members in order keeps each parent
        // ahead of its children. Relations reached before are not added again, which would repeat
        // their alias.
        QList<const TObjData*> chain = RelChain(rel, *m_model);
        if (!withItself)
            chain.removeLast();
        for (const TObjData* r : chain)
            if (!m_rels.contains(r))
                m_rels.append(r);
    }
    QStringList lines() const
    {
        QStringList out;
        // Starts after the root.
        for (qsizetype i = 1; i < m_rels.size(); ++i)
            out.append(joinLine(m_rels[i]));
        return out;
    }

private:
    const TTaskMasterClass* m_model;
    QList<const TObjData*> m_rels;
};

QString levelColumn(const CheckedLevel& l)
{
    return l.prop ? propColumn(l.rel, l.prop) : column(alias(l.rel), l.rel->NameField.toString());
}

// ---- one condition -----------------------------------------------------------

QString compareOp(int code)
{
    // Indexed by the distance from CondEqual, so the six comparison codes must be consecutive and
    // in this order: CondEqual + 2 gives " > ". Any other code must have been handled before the
    // call.
    static const char* const ops[] = {" = ", " <> ", " > ", " >= ", " < ", " <= "};
    return QLatin1String(ops[code - CondEqual]);
}

// Tests text without regard to case, and treats a Null column as an empty string. Except for
// lists, the first item of values is read, so there must be one.
QString textTest(const QString& col, const CheckedCond& c, int code, Binds& binds)
{
    if (CondIsPattern(code)) {
        // For a negated pattern Null must become '': NULL NOT ILIKE gives Null, and a row without
        // text would be dropped though it does not contain the value.
        const bool negated = code == CondNotContains || code == CondNotBegins || code == CondNotEnds;
        const QString value = c.values.first().toString();
        const QString pattern = binds.add(QStringLiteral("text"), LikePattern(code, value));
        // A value of one character or more never matches Null: the column
        // alone keeps the planner's estimate of the pattern.
        const QString tested = negated || value.isEmpty() ? QStringLiteral("COALESCE(%1, '')").arg(col) : col;
        // The escape character named here is the backslash that LikePattern puts before special
        // characters.
        return QStringLiteral("%1%2 %3 ESCAPE '\\'")
            .arg(tested, negated ? QStringLiteral(" NOT ILIKE") : QStringLiteral(" ILIKE"), pattern);
    }
    // A column that is Null compares as '', so "not equal to abc" also finds the rows without a
    // value.
    const QString lowered = QStringLiteral("lower(COALESCE(%1, ''))").arg(col);
    if (CondIsList(code)) {
        const QString list = binds.addArray(QStringLiteral("text"), c.values);
        // The items are lowered by the database, under the same rules as the column.
        return QStringLiteral("%1 %2(ARRAY(SELECT lower(v) FROM unnest(%3) v))")
            .arg(lowered, code == CondInList ? QStringLiteral("= ANY") : QStringLiteral("<> ALL"), list);
    }
    // The placeholder is lowered in the query as well, so Abc finds ABC.
    return lowered + compareOp(code)
        + QStringLiteral("lower(%1)").arg(binds.add(QStringLiteral("text"), c.values.first()));
}

bool hasTime(const QVariant& v)
{
    return v.toDateTime().time().msecsSinceStartOfDay() != 0;
}

// Codes 9 and 10 over dates: an upper bound without a time of day takes
// its whole day.
QString dateRangeTest(const QString& col, const CheckedCond& c, int code, Binds& binds)
{
    // An upper bound of 31 January without a time becomes "before 1 February", which includes
    // 15:30 on the 31st. With a time it is compared as it stands, inclusive. The parentheses
    // around the two comparisons let a leading NOT cover both.
    const QString type = QStringLiteral("timestamp");
    const QString from = binds.add(type, c.values.first());
    QString range;
    if (hasTime(c.upper))
        range = QStringLiteral("%1 BETWEEN %2 AND %3").arg(col, from, binds.add(type, c.upper));
    else
        range
            = QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(col, from, binds.add(type, c.upper.toDateTime().addDays(1)));
    return code == CondNotBetween ? QStringLiteral("NOT ") + range : range;
}

QString valueTest(const QString& col, const CheckedCond& c, int code, Binds& binds)
{
    // Codes that carry no value return first, since the branches below read values.first() or the
    // list.
    if (code == CondEmpty || code == CondNotEmpty)
        return col + (code == CondEmpty ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
    // A Null column satisfies neither test.
    if (code == CondYes || code == CondNo)
        return col + (code == CondYes ? QStringLiteral(" = TRUE") : QStringLiteral(" = FALSE"));
    if (c.kind == KindStr)
        return textTest(col, c, code, binds);
    // Date ranges leave here, so the day cut below never has to deal with an upper bound.
    if (c.kind == KindDate && CondNeedsPar2(code))
        return dateRangeTest(col, c, code, binds);
    // If no value has a time of day, the column is cut to its day: 5 March then equals a column
    // holding 5 March 14:20, and "greater" starts with 6 March. One value with a time makes the
    // whole test compare exact timestamps.
    const bool dayCut = c.kind == KindDate && !c.anyTime;
    const QString type = dayCut ? QStringLiteral("date") : pgTypeOf(c.kind);
    const QString target = dayCut ? col + QLatin1String("::date") : col;
    const QVariantList values = dayCut ? toDates(c.values) : c.values;
    if (CondIsList(code))
        return target + (code == CondInList ? QStringLiteral(" = ANY(") : QStringLiteral(" <> ALL("))
            + binds.addArray(type, values) + QLatin1Char(')');
    // The two calls to add may run in either order, as C++ leaves that open for arguments. Each
    // still returns the number of its own value, so the bounds cannot be swapped.
    if (CondNeedsPar2(code))
        return QStringLiteral("%1%2 BETWEEN %3 AND %4")
            .arg(target, code == CondNotBetween ? QStringLiteral(" NOT") : QString(), binds.add(type, values.first()),
                binds.add(type, c.upper));
    // Only the six comparison codes may reach this line.
    return target + compareOp(code) + binds.add(type, values.first());
}

// The positive code a detail relation tests inside NOT EXISTS.
int positiveCode(int code)
{
    // "Not equal to A" over detail rows has to mean that no row equals A. An operation with rows A
    // and B would pass a plain EXISTS with <> A because of B; NOT EXISTS with = A leaves it out.
    switch (code) {
    case CondNotEqual:
        return CondEqual;
    case CondNotContains:
        return CondContains;
    case CondNotInList:
        return CondInList;
    default:
        return code;
    }
}

QString condTest(const CheckedCond& c, Binds& binds)
{
    // A test on the relation's objects reads the linking field in the parent, so the relation
    // itself need not be joined for it.
    const QString col
        = c.prop ? propColumn(c.rel, c.prop) : column(aliasOfId(c.rel->id_RelParent), c.rel->GetRelField());
    if (!c.rel->isDetail)
        return valueTest(col, c, c.code, binds);
    // A code changed by positiveCode is also the sign that NOT has to stand before EXISTS.
    const int code = positiveCode(c.code);
    // The subquery uses the relation's usual alias, which hides a join of the same relation
    // outside it. Its link to the parent is by column, so the parent must be joined or be the
    // root.
    return QStringLiteral("%1EXISTS(SELECT 1 FROM %2 %3 WHERE %4 = %5 AND %6)")
        .arg(code != c.code ? QStringLiteral("NOT ") : QString(), QuoteIdent(c.rel->TableName), alias(c.rel),
            column(aliasOfId(c.rel->id_RelParent), c.rel->GetRelField()), column(alias(c.rel), c.rel->KeyField),
            valueTest(col, c, code, binds));
}

QString extParamTest(const CheckedCond& c, const TObjData* root, const SearchOptions& options, Binds& binds)
{
    // The predicate is SQL text supplied by the options under the relation's key field, and enters
    // the query as written. A relation without an entry is refused.
    const auto it = options.extParamPredicates.constFind(c.rel->KeyField);
    if (it == options.extParamPredicates.constEnd())
        throw FilterError(QStringLiteral("Внешний параметр «%1» не поддерживается").arg(c.rel->Name));
    QString predicate = *it;
    predicate.replace(QLatin1String("%ROOT%"), alias(root));
    // However often %IDS% occurs, the ids are bound once and the occurrences share one
    // placeholder.
    return predicate.replace(QLatin1String("%IDS%"), binds.addArray(QStringLiteral("int4"), c.values));
}

QString nodeTest(const CheckedNode& n, const QList<CheckedLevel>& levels, Binds& binds)
{
    // The index is used without a test here; it relies on the drill-down having been checked.
    const CheckedLevel& l = levels[n.level];
    const QString col = levelColumn(l);
    // A comparison with = would never be true for Null, so the empty node needs a test of its own.
    if (isNullish(n.value))
        return col + QLatin1String(" IS NULL");
    const ValueKind vk = valueKind(n.value);
    QString type = pgTypeOf(l.kind);
    // The value keeps the type the summary gave it, so a plain date is bound as a date and not as
    // a timestamp.
    if (vk == ValueKind::Date)
        type = QStringLiteral("date");
    if (l.kind == KindInt && (vk == ValueKind::Int16 || vk == ValueKind::Int32))
        type = QStringLiteral("int8");
    return col + QLatin1String(" = ") + binds.add(type, n.value);
}

// ---- queries ---------------------------------------------------------------

QStringList rowColumns(const TObjData* root, const SearchOptions& options)
{
    // UNION matches columns by position, so the queries all take their columns from here, in one
    // order. The root's alias keeps a name apart from the same name in a joined table.
    QStringList cols;
    for (const QString& c : options.rowKeyColumns)
        cols.append(column(alias(root), c));
    if (!options.rowLineColumn.isEmpty())
        cols.append(column(alias(root), options.rowLineColumn));
    return cols;
}

// One query's filter: the relations its tests reach and the tests, the
// business scope last.
struct Filtered {
    Joins joins;
    QStringList tests;
};

// The parameters every query tests: the businesses, then each list of
// visible objects.
struct Scope {
    QString businesses;
    QStringList visible; // in the order of options.visibleOnly
};

QVariantList idValues(const QList<int>& ids)
{
    QVariantList values;
    values.reserve(ids.size());
    for (int id : ids)
        values.append(id);
    return values;
}

// Runs before any condition adds a parameter: the businesses become $1 and the visible lists
// follow from $2. The queries of one search share these placeholders instead of binding the ids
// again. An empty list of businesses matches no row.
Scope scopeBinds(const SearchOptions& options, Binds& binds)
{
    Scope scope{binds.addArray(QStringLiteral("int4"), idValues(options.businesses)), {}};
    for (const SearchOptions::Visible& v : options.visibleOnly)
        scope.visible.append(binds.addArray(QStringLiteral("int4"), idValues(v.ids)));
    return scope;
}

QStringList scopeTests(const TObjData* root, const SearchOptions& options, const Scope& scope)
{
    QStringList tests;
    for (qsizetype i = 0; i < options.visibleOnly.size(); ++i)
        for (const QString& name : options.visibleOnly[i].columns) {
            const QString col = column(alias(root), name);
            // A row that names no object in this column passes; with an empty list only such rows
            // do.
            tests.append(QStringLiteral("(%1 IS NULL OR %1 = ANY(%2))").arg(col, scope.visible[i]));
        }
    // Null gets no exception here: a row without a business is not found.
    tests.append(column(alias(root), options.businessColumn) + QStringLiteral(" = ANY(%1)").arg(scope.businesses));
    return tests;
}

Filtered filtered(const CheckedSearch& s, const QList<CheckedCond>& conds, const TTaskMasterClass& model,
    const SearchOptions& options, const Scope& scope, Binds& binds)
{
    Filtered f{Joins(s.root, model), {}};
    for (const CheckedCond& c : conds) {
        // The predicate is tied to the root's alias alone, so no relation is joined for it.
        if (c.rel->isExtParam) {
            f.tests.append(extParamTest(c, s.root, options, binds));
            continue;
        }
        // Only a property of a relation that is not a detail needs the relation joined. An object
        // test reads the parent's field, and a detail is read inside EXISTS; for both the chain
        // stops at the parent.
        f.joins.reach(c.rel, c.prop && !c.rel->isDetail);
        f.tests.append(condTest(c, binds));
    }
    // The node's tests are repeated in each query, with their own parameters each time.
    for (const CheckedNode& n : s.node) {
        f.joins.reach(s.levels[n.level].rel, true);
        f.tests.append(nodeTest(n, s.levels, binds));
    }
    f.tests += scopeTests(s.root, options, scope);
    return f;
}

QString fromLine(const TObjData* root)
{
    return QStringLiteral("FROM %1 %2").arg(QuoteIdent(root->TableName), alias(root));
}

QString whereLine(const QStringList& tests)
{
    // The list is never empty, because scopeTests adds the business test to each query.
    return QStringLiteral("WHERE ") + tests.join(QStringLiteral("\n  AND "));
}

QString groupQuery(const CheckedSearch& s, const Filtered& f, const SearchOptions& options)
{
    QStringList lines{
        QStringLiteral("SELECT ") + rowColumns(s.root, options).join(QStringLiteral(", ")), fromLine(s.root)};
    lines += f.joins.lines();
    lines.append(whereLine(f.tests));
    return lines.join(QLatin1Char('\n'));
}

// function over the aggregate's column. A detail relation is not joined (its
// rows would repeat the operation's own rows and multiply their totals): it
// is read apart over the rows of the node's operations, each operation once.
QString aggText(const CheckedAgg& a, const QString& function)
{
    const QString col = propColumn(a.rel, a.prop);
    if (!a.rel->isDetail)
        return QStringLiteral("%1(%2)").arg(function, col);
    // The argument of array_agg comes from the outer query alone, so PostgreSQL computes it over
    // the outer group and not over the subquery's rows. DISTINCT matters when other joins repeat
    // an operation: one with detail amounts 10 and 20 adds 30, however many times it occurs.
    return QStringLiteral("(SELECT %1(%2) FROM %3 %4 WHERE %5 = ANY(array_agg(DISTINCT %6)))")
        .arg(function, col, QuoteIdent(a.rel->TableName), alias(a.rel), column(alias(a.rel), a.rel->KeyField),
            column(aliasOfId(a.rel->id_RelParent), a.rel->GetRelField()));
}

QString aggText(const CheckedAgg& a)
{
    // In the order of AggCodes, whose value is the index: 1 gives AVG.
    static const char* const functions[] = {"SUM", "AVG", "COUNT", "MAX", "MIN"};
    return aggText(a, QLatin1String(functions[a.aggCode]));
}

QString foundJoin(const TObjData* root, const SearchOptions& options)
{
    QStringList on;
    for (const QString& c : options.rowKeyColumns)
        on.append(column(alias(root), c) + QLatin1String(" = ") + column(QStringLiteral("F"), c));
    // A found row with a Null line joins by its key alone; otherwise the line has to match too.
    if (!options.rowLineColumn.isEmpty())
        on.append(
            QStringLiteral("(%1 IS NULL OR %2 = %1)")
                .arg(column(QStringLiteral("F"), options.rowLineColumn), column(alias(root), options.rowLineColumn)));
    return QStringLiteral("JOIN found F ON ") + on.join(QStringLiteral(" AND "));
}

// The summary's select list, grouping and ordering; the relations they read
// are added to joins.
struct Summary {
    QStringList select;
    QStringList positions;
};

Summary summary(const CheckedSearch& s, Joins& joins)
{
    Summary out;
    for (qsizetype i = 0; i < s.levels.size(); ++i) {
        joins.reach(s.levels[i].rel, true);
        out.select.append(QStringLiteral("%1 AS \"L%2\"").arg(levelColumn(s.levels[i]), QString::number(i)));
        // Levels come first in the select list, so level 0, named L0, is position 1 in GROUP BY
        // and ORDER BY. A column put before them would shift the grouping.
        out.positions.append(QString::number(i + 1));
    }
    for (qsizetype j = 0; j < s.aggs.size(); ++j) {
        // A detail is reached only as far as its parent, whose field aggText uses to link the
        // subquery.
        joins.reach(s.aggs[j].rel, !s.aggs[j].rel->isDetail);
        out.select.append(QStringLiteral("%1 AS \"F%2\"").arg(aggText(s.aggs[j]), QString::number(j)));
    }
    // An average also returns the number of values behind it, under the same index: F2 comes with
    // N2. The separate loop places these columns after all the F columns.
    for (qsizetype j = 0; j < s.aggs.size(); ++j)
        if (s.aggs[j].aggCode == AggAvg)
            out.select.append(
                QStringLiteral("%1 AS \"N%2\"").arg(aggText(s.aggs[j], QStringLiteral("COUNT")), QString::number(j)));
    return out;
}

// head: the lines from SELECT's list up to the joins, then the joins,
// rest, grouping and ordering.
QString summaryQuery(const Summary& sum, const QStringList& head, const Joins& joins, const QStringList& rest)
{
    QStringList lines{QStringLiteral("SELECT ") + sum.select.join(QStringLiteral(", "))};
    lines += head;
    lines += joins.lines();
    lines += rest;
    // Without levels there is nothing to group by, and the aggregates give a single total row.
    if (!sum.positions.isEmpty()) {
        lines.append(QStringLiteral("GROUP BY ") + sum.positions.join(QStringLiteral(", ")));
        lines.append(QStringLiteral("ORDER BY ") + sum.positions.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Several queries: the union of their rows, then the summary over them.
QString unionTree(
    const CheckedSearch& s, const TTaskMasterClass& model, const SearchOptions& options, const QString& found)
{
    // Starts with fresh joins: those needed by the conditions are inside the found text, and the
    // outer query adds only what levels and aggregates read.
    Joins joins(s.root, model);
    const Summary sum = summary(s, joins);
    return QStringLiteral("WITH found AS (\n%1\n)\n").arg(found)
        + summaryQuery(sum, {fromLine(s.root), foundJoin(s.root, options)}, joins, {});
}

// One query: the summary straight over its filtered join. The same rows as
// the union form, as a row of the root is named by its key and line.
QString singlePassTree(const CheckedSearch& s, Filtered f)
{
    // Must run before the text is put together, as it adds its relations to f.joins. The filter's
    // own joins are already there and are reused; f is a copy, so the caller's filter does not
    // change.
    const Summary sum = summary(s, f.joins);
    return summaryQuery(sum, {fromLine(s.root)}, f.joins, {whereLine(f.tests)});
}

} // namespace

QString QuoteIdent(const QString& name)
{
    // A dot separates parts that are quoted one by one: main.Doc becomes "main"."Doc". A quote
    // inside a part is doubled.
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = QLatin1Char('"') + QString(p).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

// Builds the ILIKE pattern: special characters are escaped so that they match literally, then % is
// added on the open sides. "Contains 50%" gives %50\%%, "begins with a_b" gives a\_b%.
QString LikePattern(int code, const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (QChar ch : value) {
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    const bool anyStart = code == CondContains || code == CondNotContains || code == CondEnds || code == CondNotEnds;
    const bool anyEnd = code == CondContains || code == CondNotContains || code == CondBegins || code == CondNotBegins;
    return (anyStart ? QStringLiteral("%") : QString()) + escaped + (anyEnd ? QStringLiteral("%") : QString());
}

SafeSearch BuildSafeSearch(const SearchRequest& request, const TTaskMasterClass& model, const SearchOptions& options)
{
    // Comes first, since the functions below index, dereference and cast on the strength of its
    // result.
    const CheckedSearch s = CheckSearch(request, model);
    Binds binds;
    const Scope scope = scopeBinds(options, binds);
    std::vector<Filtered> filters;
    QStringList queries;
    for (const QList<CheckedCond>& conds : s.queries) {
        // The filter is kept after its text is built, because a single query's joins and tests are
        // used again for the summary.
        filters.push_back(filtered(s, conds, model, options, scope, binds));
        queries.append(groupQuery(s, filters.back(), options));
    }
    SafeSearch result;
    // UNION also removes duplicates, so a row that satisfies two groups is found once.
    result.found.text = queries.join(QStringLiteral("\nUNION\n"));
    result.found.binds = binds.list();
    if (s.grouped) {
        result.tree.text = filters.size() == 1 ? singlePassTree(s, filters.front())
                                               : unionTree(s, model, options, result.found.text);
        // Building the summary adds no parameters, so the list is the same as for the found rows.
        // For a run that is not grouped, tree stays empty.
        result.tree.binds = binds.list();
    }
    return result;
}

} // namespace qrt::filter
