/*
 * Writes a search as readable SQL with its values as literals: one query for each condition group
 * and, for a grouped run, a summary query. BuildSearchDisplay turns relations of the model into
 * flat entries, which BuildFromSQL, BuildWhereSQL and BuildTreeSQL render as lines. Aliases come
 * from relation ids, so fragments built separately agree on them. Entries must come parent first,
 * because joins keep the order of the list. A condition on an external parameter gives no WHERE
 * test and goes to a separate text.
 */
#include "FltSqlText.h"

#include "FltCondKinds.h"
#include "QrtValue.h"
#include "SearchCheck.h"
#include "SearchRequest.h"
#include "UnivFilter.h"

#include <QSet>

#include <cmath>

namespace qrt::filter {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A null id becomes empty text, and the builders below take an empty parent id as the mark of the
// root relation.
QString idText(const QVariant& v)
{
    return isNullish(v) ? QString() : v.toString();
}

QString tableText(const TTableList& e)
{
    return QStringLiteral("%1 T%2 (NOLOCK)").arg(e.TableName, QString::number(e.RelID));
}

// "ON T<parent>.<RelField> = T<rel>.<KeyField>"
QString joinOn(const TTableList& e)
{
    return QStringLiteral("T%1.%2 = T%3.%4")
        .arg(idText(e.id_RelParent), e.RelField, QString::number(e.RelID), e.KeyField);
}

// Whole values below 1e15 go through qint64, so 5.0 gives "5". A fraction gets ten decimals and
// loses the trailing zeros: 45000.5 becomes "45000.5000000000", then "45000.5".
QString numberText(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString t = QString::number(v, 'f', 10);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    return t;
}

// One value with a time is enough, so a list mixing whole days and a moment is compared with the
// time kept.
bool anyTimeOfDay(const TFltList& e, int code)
{
    QStringList values = CondIsList(code) ? SplitListValue(e.Par1) : QStringList{e.Par1};
    values.append(e.Par2);
    for (const QString& v : values)
        if (!v.isEmpty() && HasTimeOfDay(ParseNumberText(v)))
            return true;
    return false;
}

// Items that do not read as an int are dropped without an error: "5; x;7" gives 5 and 7.
QList<int> listIds(const QString& par1)
{
    QList<int> ids;
    for (const QString& item : par1.split(QLatin1Char(';'))) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QString joinIds(const QList<int>& ids)
{
    QStringList items;
    for (int id : ids)
        items.append(QString::number(id));
    return items.join(QLatin1Char(','));
}

} // namespace

// The comma is put on the previous line only when another item follows, so the newest item has
// none.
void AppendListItem(QStringList& lines, const QString& item)
{
    if (!lines.isEmpty())
        lines.last() += QStringLiteral(", ");
    lines.append(item);
}

QString JoinLines(const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + kCrLf;
    return text;
}

void BuildFromSQL(const QList<TTableList>& entries, QStringList& lines)
{
    // Several conditions may bring in the same relation; joining it twice would repeat its alias,
    // so the first entry for an id counts.
    QSet<int> seen;
    QString root, key;
    QStringList joins;
    for (const TTableList& e : entries) {
        if (seen.contains(e.RelID))
            continue;
        seen.insert(e.RelID);
        // CondSQL tests detail relations inside EXISTS, and a join here would repeat the root row
        // for each detail row.
        if (e.isDetail || e.isExtParam)
            continue;
        if (!idText(e.id_RelParent).isEmpty()) {
            joins.append(QStringLiteral("LEFT JOIN %1 ON %2").arg(tableText(e), joinOn(e)));
        } else {
            root = tableText(e);
            key = QStringLiteral(" T%1.%2").arg(QString::number(e.RelID), e.KeyField);
        }
    }
    lines.append(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM "));
    lines.append(root);
    lines += joins;
}

// A quote inside text is doubled, so it's becomes it''s. Pattern text comes back without outer
// quotes, because CondValueSQL sets it between its own quotes and percent signs.
QString SQLLiteral(const QString& value, bool upperBound, int kind, int code)
{
    switch (kind) {
    case KindStr: {
        const QString doubled = QString(value).replace(QLatin1Char('\''), QLatin1String("''"));
        return CondIsPattern(code) ? doubled : QLatin1Char('\'') + doubled + QLatin1Char('\'');
    }
    case KindInt:
    case KindFloat:
        return numberText(ParseNumberText(value));
    case KindDate: {
        double days = ParseNumberText(value);
        // An upper bound given as a whole day has to include that day, so it moves to its last
        // second: 45000 becomes 15 March 2023, 23:59:59. A bound with a time is kept as given.
        if (upperBound && !HasTimeOfDay(days))
            days += 1.0 - 1.0 / 86400.0;
        return QLatin1Char('\'') + FormatDays(days, QStringLiteral("yyyy.MM.dd"), QStringLiteral("hh:mm:ss"))
            + QLatin1Char('\'');
    }
    default:
        return {};
    }
}

// The result goes directly after a column, which is why the word operators start with a blank. The
// compare table is indexed from CondEqual: CondGreaterEq gives 6 - 3 = 3, which is ">=".
QString CondValueSQL(int kind, int code, const QString& par1, const QString& par2)
{
    static const char* const compare[] = {"=", "<>", ">", ">=", "<", "<="};
    const auto a = [&] { return SQLLiteral(par1, false, kind, code); };
    switch (code) {
    case CondYes:
        return QStringLiteral("=1");
    case CondNo:
        return QStringLiteral("=0");
    case CondBetween:
    case CondNotBetween:
        // One arg call fills both markers in a single pass, so a "%2" typed inside the first value
        // stays text.
        return QStringLiteral("%1 AND %2")
            .arg(QLatin1String(code == CondBetween ? " BETWEEN " : " NOT BETWEEN ") + a(),
                SQLLiteral(par2, true, kind, code));
    case CondEmpty:
        return QStringLiteral(" IS NULL");
    case CondNotEmpty:
        return QStringLiteral(" IS NOT NULL");
    case CondContains:
        return QStringLiteral(" LIKE '%") + a() + QStringLiteral("%'");
    case CondNotContains:
        return QStringLiteral(" NOT LIKE '%") + a() + QStringLiteral("%'");
    case CondBegins:
        return QStringLiteral(" LIKE '") + a() + QStringLiteral("%'");
    case CondNotBegins:
        return QStringLiteral(" NOT LIKE '") + a() + QStringLiteral("%'");
    case CondEnds:
        return QStringLiteral(" LIKE '%") + a() + QStringLiteral("'");
    case CondNotEnds:
        return QStringLiteral(" NOT LIKE '%") + a() + QStringLiteral("'");
    case CondInList:
    case CondNotInList: {
        QStringList items;
        for (const QString& item : SplitListValue(par1))
            items.append(SQLLiteral(item, false, kind, code));
        return QLatin1String(code == CondInList ? " IN (" : " NOT IN (") + items.join(QLatin1Char(','))
            + QLatin1Char(')');
    }
    default:
        if (code >= CondEqual && code <= CondLessEq)
            return QLatin1String(compare[code - CondEqual]) + a();
        return {};
    }
}

// Equality uses the first readable id, so "5;7" gives "=5", while CondInList gives " IN (5,7)".
QString CondListSQL(int code, const QString& par1)
{
    const QList<int> ids = listIds(par1);
    switch (code) {
    case CondEqual:
    case CondNotEqual:
        return QLatin1String(code == CondEqual ? "=" : "<>")
            + (ids.isEmpty() ? QString() : QString::number(ids.first()));
    case CondEmpty:
        return QStringLiteral(" IS NULL");
    case CondNotEmpty:
        return QStringLiteral(" IS NOT NULL");
    case CondInList:
        return QStringLiteral(" IN (") + joinIds(ids) + QLatin1Char(')');
    case CondNotInList:
        return QStringLiteral(" NOT IN (") + joinIds(ids) + QLatin1Char(')');
    default:
        return {};
    }
}

QString CondSQL(const TFltList& e)
{
    if (isNullish(e.CondCode) || e.isExtParam)
        return {};
    const int code = e.CondCode.toInt();
    const bool onObjects = isNullish(e.id_Prop);
    // Without a property the test reads the parent's reference column, so the relation itself need
    // not be joined. With one it reads the relation's own column, or its key if no field name is
    // set.
    QString col = onObjects
        ? QStringLiteral("T%1.%2").arg(idText(e.id_RelParent), e.RelField)
        : QStringLiteral("T%1.%2").arg(QString::number(e.RelID), e.FieldName.isEmpty() ? e.KeyField : e.FieldName);
    const int kind = e.Kind != 0 ? e.Kind : FieldKindOf(e.FieldType);
    // NULL text is compared as '', so rows without a value also pass "not equal" and "not
    // contains". The emptiness codes need the bare column, since IS NULL could not hold after
    // ISNULL.
    if (kind == KindStr && code != CondEmpty && code != CondNotEmpty)
        col = QStringLiteral("ISNULL(%1,'')").arg(col);
    const bool dayCodes = (code >= CondEqual && code <= CondLessEq) || CondIsList(code);
    // With whole-day values the column loses its time too, so equality with 45000 also finds a row
    // of 15:30 that day. The between codes are left out because SQLLiteral stretches their upper
    // bound instead.
    if (kind == KindDate && dayCodes && !anyTimeOfDay(e, code))
        col = QStringLiteral("CAST(CONVERT(VARCHAR, %1, 1) AS DATETIME)").arg(col);
    int testCode = code;
    QString prefix;
    // On a detail relation these negations speak of all rows, so the positive test goes under NOT
    // EXISTS. With rows 5 and 7, "not equal 5" then fails, whereas EXISTS with <>5 would succeed
    // through row 7.
    if (e.isDetail && (code == CondNotEqual || code == CondNotContains || code == CondNotInList)) {
        testCode = code == CondNotEqual ? CondEqual : code == CondNotContains ? CondContains : CondInList;
        prefix = QStringLiteral("NOT ");
    }
    const QString test
        = col + (onObjects ? CondListSQL(testCode, e.Par1) : CondValueSQL(kind, testCode, e.Par1, e.Par2));
    if (!e.isDetail)
        return test;
    return prefix + QStringLiteral(" EXISTS(SELECT * FROM %1 WHERE %2 AND %3)").arg(tableText(e), joinOn(e), test);
}

// A line holds the key field, a flag and the id test: CondInList with "5;7" on key K gives
// "K</>0</> IN (5,7)". Both emptiness codes carry flag 1, like the negated ones.
void BuildExtParamLines(const QList<TFltList>& entries, QStringList& lines)
{
    for (const TFltList& e : entries) {
        if (!e.isExtParam || isNullish(e.CondCode))
            continue;
        const int code = e.CondCode.toInt();
        const bool negated = code == CondNotEqual || code == CondEmpty || code == CondNotEmpty || code == CondNotInList;
        lines.append(
            QStringLiteral("%1</>%2</>%3</>")
                .arg(e.KeyField, negated ? QStringLiteral("1") : QStringLiteral("0"), CondListSQL(code, e.Par1)));
    }
}

// whereLines is appended to, while extLines is cleared first, so callers pass an empty whereLines.
void BuildWhereSQL(const QList<TFltList>& entries, QStringList& whereLines, QStringList& extLines)
{
    QStringList tests;
    for (const TFltList& e : entries) {
        const QString t = CondSQL(e);
        if (!t.isEmpty())
            tests.append(t);
    }
    if (!tests.isEmpty())
        whereLines.append(tests.join(QStringLiteral(" AND") + kCrLf).trimmed());
    // The caller has already written WHERE, so a group without tests still needs a condition that
    // holds.
    if (whereLines.isEmpty())
        whereLines.append(QStringLiteral("1=1"));
    extLines.clear();
    BuildExtParamLines(entries, extLines);
}

// The table is indexed by the code itself, so its order must follow the codes from AggSum to
// AggMin.
QString AggSQL(const TAggList& entry)
{
    static const char* const functions[] = {"SUM", "AVG", "COUNT", "MAX", "MIN"};
    if (entry.AggCode < AggSum || entry.AggCode > AggMin)
        return {};
    return QStringLiteral("%1(T%2.%3)")
        .arg(QLatin1String(functions[entry.AggCode]), QString::number(entry.RelID), entry.FieldName);
}

// The first entry that is not JoinOnly is level 0, the root, which gives no column. ORDER BY uses
// column positions; they equal the level numbers because aggregates are selected last: with two
// levels and one total, the levels are columns 1 and 2 and F0 is column 3.
void BuildTreeSQLLists(const QList<TFltList>& levels, const QList<TAggList>& aggs, QStringList& selectItems,
    QStringList& orderItems, QStringList& fromLines, QStringList& groupItems)
{
    selectItems.clear();
    orderItems.clear();
    fromLines.clear();
    groupItems.clear();
    QSet<int> seen;
    QString root;
    int level = 0;
    for (const TFltList& e : levels) {
        if (!e.JoinOnly) {
            const QString name = isNullish(e.id_Prop) ? idText(e.NameField) : e.FieldName;
            const QString col = QStringLiteral(" T%1.%2").arg(QString::number(e.RelID), name);
            if (level > 0) {
                AppendListItem(selectItems, col);
                AppendListItem(groupItems, col);
                AppendListItem(orderItems, QString::number(level));
            }
            ++level;
        }
        if (seen.contains(e.RelID))
            continue;
        seen.insert(e.RelID);
        if (!idText(e.id_RelParent).isEmpty())
            fromLines.append(QStringLiteral("LEFT JOIN %1 ON %2").arg(tableText(e), joinOn(e)));
        else
            root = tableText(e);
    }
    fromLines.prepend(root);
    for (qsizetype j = 0; j < aggs.size(); ++j)
        AppendListItem(selectItems, QStringLiteral("F%1=%2").arg(QString::number(j), AggSQL(aggs[j])));
}

// The first entry must be the root, whose alias is joined to #Tmp2. A #Tmp2 row with a null
// id_OperWare takes in all root rows with its ID_Oper and is_Mirr. Without grouping columns the
// aggregates give a single total row.
QString BuildTreeSQL(const QList<TFltList>& levels, const QList<TAggList>& aggs)
{
    QStringList select, order, from, group;
    BuildTreeSQLLists(levels, aggs, select, order, from, group);
    const QString r = levels.isEmpty() ? QString() : QString::number(levels.first().RelID);
    QStringList lines{QStringLiteral("SELECT")};
    lines += select;
    lines.append(QStringLiteral("FROM"));
    lines += from;
    lines.append(QStringLiteral("JOIN #Tmp2 T ON T%1.ID_Oper = T.ID_Oper AND T%1.is_Mirr = T.is_Mirr"
                                " AND (T.id_OperWare IS NULL OR T%1.id_OperWare = T.id_OperWare)")
                     .arg(r));
    if (!group.isEmpty()) {
        lines.append(QStringLiteral("GROUP BY"));
        lines += group;
        lines.append(QStringLiteral("ORDER BY"));
        lines += order;
    }
    return JoinLines(lines);
}

// ---- a whole request ---------------------------------------------------------

namespace {

TFltList relEntry(const TObjData* rel)
{
    TFltList e;
    e.RelID = rel->ID_Rel.toInt();
    e.id_RelParent = rel->id_RelParent;
    e.TableName = rel->TableName;
    e.RelField = rel->GetRelField();
    e.KeyField = rel->KeyField;
    e.isDetail = rel->isDetail;
    e.isExtParam = rel->isExtParam;
    e.NameField = rel->NameField;
    e.id_Prop = nullValue();
    return e;
}

// The relations above rel (and rel itself when withItself), root first.
void addChain(QList<TTableList>& tables, const TObjData* rel, bool withItself, const TTaskMasterClass& model)
{
    QList<const TObjData*> chain = RelChain(rel, model);
    // An object test reads a column of the parent, so the joins may stop there.
    if (!withItself)
        chain.removeLast();
    for (const TObjData* r : chain)
        tables.append(relEntry(r));
}

TFltList condEntry(const SearchCond& c, const TTaskMasterClass& model)
{
    const TObjData* rel = model.FindRel(c.relId);
    if (!rel)
        throw FilterError(QStringLiteral("Связь %1 не найдена в модели поиска").arg(c.relId));
    TFltList e = relEntry(rel);
    e.Kind = KindObject;
    if (c.propId) {
        const TPropData* prop = model.FindProp(*c.propId, rel->ID_Rel);
        if (!prop)
            throw FilterError(QStringLiteral("Свойство %1 не найдено в модели поиска").arg(*c.propId));
        e.id_Prop = prop->ID;
        e.FieldName = prop->FieldName;
        e.Kind = prop->Kind;
    }
    e.CondCode = c.code;
    e.Par1 = c.par1;
    // anyTimeOfDay reads Par2 whatever the code, so a leftover second value with a time would
    // switch off the whole-day comparison.
    e.Par2 = CondNeedsPar2(c.code) ? c.par2 : QString();
    return e;
}

// A level as a grouping entry: the property's column or the relation's name.
TFltList levelEntry(const CheckedLevel& l)
{
    TFltList e = relEntry(l.rel);
    if (l.prop) {
        e.id_Prop = l.prop->ID;
        e.FieldName = l.prop->FieldName;
    }
    return e;
}

// The drill-down test of one level, as the tree's node gives it.
TFltList nodeEntry(const CheckedLevel& l, const QVariant& value)
{
    TFltList e = levelEntry(l);
    e.isDetail = false;
    if (!l.prop) {
        e.FieldName = idText(l.rel->NameField);
        // A non-null id makes CondSQL read the relation's own name column; with null it would test
        // the parent's reference column.
        e.id_Prop = -1;
    }
    const int k = l.prop ? l.prop->Kind : int(KindStr);
    e.Kind = k == KindInt || k == KindFloat ? int(KindFloat) : k == KindDate || k == KindBit ? k : int(KindStr);
    e.CondCode = isNullish(value) ? CondEmpty : CondEqual;
    // The date travels as a day number in text. Ten decimals of a day are about 0.00001 second, so
    // the seconds survive.
    if (valueKind(value) == ValueKind::DateTime || valueKind(value) == ValueKind::Date)
        e.Par1 = numberText(DateTimeToDays(value.toDateTime()));
    else if (valueKind(value) == ValueKind::Decimal)
        e.Par1 = value.value<Decimal>().toString();
    else if (!isNullish(value))
        e.Par1 = value.toString();
    return e;
}

} // namespace

SearchDisplay BuildSearchDisplay(const SearchRequest& request, const TTaskMasterClass& model)
{
    const TObjData* root = model.GetRootObj();
    if (!root)
        throw FilterError(QStringLiteral("В модели поиска нет корневой связи"));
    // This checks levels, aggregates and node, but not the conditions. It also guarantees that
    // n.level below is a valid index.
    const CheckedSearch checked = CheckStructure(request, model);
    SearchDisplay display;
    for (const QList<SearchCond>& query : request.queries()) {
        QList<TTableList> tables{relEntry(root)};
        QList<TFltList> conds;
        for (const SearchCond& c : query) {
            // condEntry throws for an unknown relation, so it runs before addChain, which needs a
            // non-null one.
            conds.append(condEntry(c, model));
            addChain(tables, model.FindRel(c.relId), c.propId.has_value(), model);
        }
        for (const CheckedNode& n : checked.node) {
            const CheckedLevel& l = checked.levels[n.level];
            addChain(tables, l.rel, true, model);
            tables.last().isDetail = false;
            conds.append(nodeEntry(l, n.value));
        }
        QStringList lines, where, ext;
        BuildFromSQL(tables, lines);
        lines.append(QStringLiteral("WHERE"));
        BuildWhereSQL(conds, where, ext);
        lines += where;
        display.groupQueries.append(JoinLines(lines));
        // An entry is added even when it is empty, so both lists keep the same index for the same
        // query.
        display.groupExtParams.append(JoinLines(ext).trimmed());
    }
    if (checked.grouped) {
        QList<TFltList> tree{relEntry(root)};
        const auto addJoins = [&](const TObjData* rel) {
            for (const TObjData* r : RelChain(rel, model)) {
                tree.append(relEntry(r));
                tree.last().JoinOnly = true;
            }
        };
        for (const CheckedLevel& l : checked.levels) {
            addJoins(l.rel);
            // The chain ends with the level's own relation as JoinOnly; the entry that counts as a
            // level takes its place.
            tree.removeLast();
            tree.append(levelEntry(l));
        }
        QList<TAggList> aggs;
        for (const CheckedAgg& a : checked.aggs) {
            // These entries stay JoinOnly, so an aggregate's relation is joined without shifting
            // the level positions.
            addJoins(a.rel);
            aggs.append(TAggList{{a.rel->ID_Rel.toInt()}, a.prop->FieldName, a.aggCode});
        }
        display.treeQuery = BuildTreeSQL(tree, aggs);
    }
    return display;
}

} // namespace qrt::filter
