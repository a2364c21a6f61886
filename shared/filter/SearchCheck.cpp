/*
 * Checks a search request against the model and turns it into structures with resolved relations,
 * properties and typed values. CheckStructure covers the root, levels, aggregates and node;
 * CheckSearch runs it first and then puts each condition through CheckCond. The first rule broken
 * here ends the work with a FilterError whose text names the member concerned where there is one.
 * RelChain supplies the path from the root that the reachability checks walk.
 */
#include "SearchCheck.h"

#include "FltCondKinds.h"
#include "QrtValue.h"
#include "SearchRequest.h"
#include "UnivFilter.h"

#include <limits>

namespace qrt::filter {

namespace {

// Being noreturn, it lets callers use a pointer right after the null test that leads here.
[[noreturn]] void refuse(const QString& message)
{
    throw FilterError(message);
}

const TObjData* relOf(int relId, const TTaskMasterClass& model)
{
    const TObjData* rel = model.FindRel(relId);
    if (!rel)
        refuse(QStringLiteral("Связь %1 не найдена в модели поиска").arg(relId));
    return rel;
}

const TPropData* propOf(int propId, const TObjData* rel, const TTaskMasterClass& model)
{
    const TPropData* prop = model.FindProp(propId, rel->ID_Rel);
    if (!prop)
        refuse(QStringLiteral("Свойство %1 связи «%2» не найдено в модели поиска")
                   .arg(QString::number(propId), rel->Name));
    return prop;
}

// Every relation above rel must be joinable: no detail relation, no
// external parameter.
void checkReachable(const TObjData* rel, const TTaskMasterClass& model)
{
    const QList<const TObjData*> chain = RelChain(rel, model);
    // The loop stops before the last element, so rel itself may be a detail relation or an
    // external parameter; the callers decide about that.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        if (chain[i]->isDetail || chain[i]->isExtParam)
            refuse(QStringLiteral("Связь «%1» недоступна для поиска").arg(rel->Name));
}

// ---- values ----------------------------------------------------------------

QString unreadable(const QString& member, const QString& value, const char* what)
{
    return QStringLiteral("Условие «%1»: значение «%2» не является %3").arg(member, value, QString::fromUtf8(what));
}

// Digits with an optional sign, within the range of the kind.
qint64 readInteger(const QString& text, const QString& member, qint64 limit, const char* what)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // toLongLong catches overflow and IsPlainNumber holds the form to digits and a sign. The lower
    // bound is -limit - 1, so a limit of 2147483647 admits -2147483648, and the qint64 limit does
    // not overflow.
    if (!ok || !IsPlainNumber(t, false) || v > limit || v < -limit - 1)
        refuse(unreadable(member, text, what));
    return v;
}

// The variant's type follows the kind: int for an object code, qint64 for an integer, a decimal
// for a float. Text is returned untrimmed, so its outer blanks take part in the comparison.
QVariant readValue(int kind, const QString& text, const QString& member, bool& anyTime)
{
    const QString t = text.trimmed();
    switch (kind) {
    case KindObject:
        return int(readInteger(text, member, std::numeric_limits<qint32>::max(), "кодом объекта"));
    case KindInt:
        return readInteger(text, member, std::numeric_limits<qint64>::max(), "целым числом");
    case KindFloat: {
        const auto d = Decimal::fromString(t);
        if (!d)
            refuse(unreadable(member, text, "числом"));
        return decimalValue(*d);
    }
    case KindDate: {
        const auto days = ReadNumberStrict(t);
        const QDateTime dt = days ? DaysToDateTime(*days) : QDateTime();
        if (!days || !dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            refuse(unreadable(member, text, "датой"));
        // The flag only ever turns on, so one value with a time marks the whole condition,
        // including lists and ranges.
        anyTime = anyTime || HasTimeOfDay(*days);
        return dt;
    }
    default:
        return text;
    }
}

// A value is bound as text, which ends at a character 0: such a value is
// refused, never cut.
void checkText(const QString& member, const QString& value)
{
    // The size counts UTF-16 units, so a character outside the basic plane uses two.
    if (value.size() > kMaxValueLength)
        refuse(
            QStringLiteral("Условие «%1»: значение длиннее %2 символов").arg(member, QString::number(kMaxValueLength)));
    if (value.contains(QChar(0)))
        refuse(QStringLiteral("Условие «%1»: значение содержит символ с кодом 0").arg(member));
}

QString condName(const TObjData* rel, const TPropData* prop)
{
    return prop ? prop->GetFullName() : rel->GetFullName();
}

// Codes that need no first value leave values empty. Completeness is tested before reading, so a
// missing value is reported as missing and not as unreadable.
void readValues(CheckedCond& c, const SearchCond& cond, const QString& member)
{
    if (!CondNeedsPar1(c.code))
        return;
    if (!CondComplete(c.code, cond.par1, cond.par2))
        refuse(QStringLiteral("Условие «%1»: введены не все данные").arg(member));
    // Only list codes split at ";". For the others a ";" stays part of the single value, as text
    // may contain one.
    const QStringList items = CondIsList(c.code) ? SplitListValue(cond.par1) : QStringList{cond.par1};
    for (const QString& item : items)
        c.values.append(readValue(c.kind, item, member, c.anyTime));
    if (CondNeedsPar2(c.code))
        c.upper = readValue(c.kind, cond.par2, member, c.anyTime);
}

// ---- levels, aggregates, node ----------------------------------------------

// The relation of a level or an aggregate: joined in the summary, so never
// an external parameter. refusal names it with %1.
const TObjData* summaryRel(int relId, const TTaskMasterClass& model, const QString& refusal)
{
    const TObjData* rel = relOf(relId, model);
    if (rel->isExtParam)
        refuse(refusal.arg(rel->Name));
    checkReachable(rel, model);
    return rel;
}

CheckedLevel checkLevel(const SearchLevel& level, const TTaskMasterClass& model)
{
    CheckedLevel l;
    l.rel = summaryRel(level.relId, model, QStringLiteral("По связи «%1» нельзя группировать"));
    // An operation has any number of rows of a detail relation: grouped by
    // them, one operation would stand in several nodes and count in each.
    if (l.rel->isDetail)
        refuse(QStringLiteral("По связи «%1» нельзя группировать: у операции может быть несколько её строк")
                   .arg(l.rel->Name));
    if (level.propId) {
        l.prop = propOf(*level.propId, l.rel, model);
        l.kind = l.prop->Kind;
    } else {
        // Without a property the level groups by the relation's name column, so that field must
        // exist; its values count as text.
        if (isNullish(l.rel->NameField) || l.rel->NameField.toString().isEmpty())
            refuse(QStringLiteral("У связи «%1» нет поля наименования для группировки").arg(l.rel->Name));
        l.kind = KindStr;
    }
    return l;
}

CheckedAgg checkAgg(const SearchAgg& agg, const TTaskMasterClass& model)
{
    CheckedAgg a;
    a.rel = summaryRel(agg.relId, model, QStringLiteral("По связи «%1» нельзя подводить итоги"));
    a.prop = propOf(agg.propId, a.rel, model);
    a.aggCode = agg.aggCode;
    if (agg.aggCode < AggSum || agg.aggCode > AggMin)
        refuse(QStringLiteral("Неизвестная функция итога: %1").arg(agg.aggCode));
    const bool additive = agg.aggCode == AggSum || agg.aggCode == AggAvg;
    const int kind = a.prop->Kind;
    // Dates are caught before the general number test to get a message listing the functions they
    // do allow. Count, maximum and minimum pass for any kind.
    if (additive && kind == KindDate)
        refuse(QStringLiteral("Итог «%1»: для дат доступны только минимум, максимум и количество")
                   .arg(a.prop->GetFullName()));
    if (additive && kind != KindInt && kind != KindFloat)
        refuse(QStringLiteral("Итог «%1»: сумма и среднее доступны только для чисел").arg(a.prop->GetFullName()));
    return a;
}

// Null fits every kind, since a group may stand for rows without a value. Whole numbers also fit a
// float level, but a double or decimal does not fit an integer one.
bool nodeValueFits(int kind, const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Null:
        return true;
    case ValueKind::Text:
        return kind == KindStr && v.toString().size() <= kMaxValueLength && !v.toString().contains(QChar(0));
    case ValueKind::Bool:
        return kind == KindBit;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return kind == KindInt || kind == KindFloat;
    case ValueKind::Double:
    case ValueKind::Decimal:
        return kind == KindFloat;
    case ValueKind::DateTime:
    case ValueKind::Date:
        return kind == KindDate;
    default:
        return false;
    }
}

// The node refers to a level by index, so levels must already hold the checked levels of the same
// request.
CheckedNode checkNode(const NodeCond& node, const QList<CheckedLevel>& levels)
{
    if (node.level < 0 || node.level >= levels.size())
        refuse(QStringLiteral("Неверный уровень группировки: %1").arg(node.level));
    const CheckedLevel& l = levels[node.level];
    if (!nodeValueFits(l.kind, node.value))
        refuse(QStringLiteral("Значение уровня «%1» не подходит к его типу")
                   .arg(l.prop ? l.prop->GetFullName() : l.rel->GetFullName()));
    return {node.level, isNullish(node.value) ? nullValue() : node.value};
}

} // namespace

// Returns the path from the root down to rel, with both ends included, so the result is never
// empty. rel must not be null.
QList<const TObjData*> RelChain(const TObjData* rel, const TTaskMasterClass& model)
{
    QList<const TObjData*> chain{rel};
    while (!isNullish(chain.first()->id_RelParent)) {
        const TObjData* parent = model.FindRel(chain.first()->id_RelParent.toInt());
        // The size test ends a loop of parents: with an ObjCount of 3, a cycle grows the chain to
        // 4 elements and is then refused.
        if (!parent || chain.size() > model.ObjCount())
            refuse(QStringLiteral("Связь «%1» не связана с корнем модели поиска").arg(rel->Name));
        chain.prepend(parent);
    }
    // A relation without a parent may still not be the model's root, and a query starting at the
    // root could not join it.
    if (chain.first() != model.GetRootObj())
        refuse(QStringLiteral("Связь «%1» не связана с корнем модели поиска").arg(rel->Name));
    return chain;
}

CheckedCond CheckCond(const SearchCond& cond, const TTaskMasterClass& model)
{
    CheckedCond c;
    c.rel = relOf(cond.relId, model);
    if (cond.propId)
        c.prop = propOf(*cond.propId, c.rel, model);
    const QString member = condName(c.rel, c.prop);
    // Both values are checked even if the code uses neither, and before anything tries to read
    // them.
    checkText(member, cond.par1);
    checkText(member, cond.par2);
    if (c.prop && c.rel->isExtParam)
        refuse(QStringLiteral("Условие «%1»: у внешнего параметра проверяется только сам объект").arg(member));
    // An object test compares the parent's reference column, so it needs both a parent and the
    // name of that column.
    if (!c.prop && (isNullish(c.rel->id_RelParent) || c.rel->GetRelField().isEmpty()))
        refuse(QStringLiteral("Условие «%1»: у этой связи проверяются только её свойства").arg(member));
    checkReachable(c.rel, model);
    c.kind = c.prop ? c.prop->Kind : int(KindObject);
    c.code = cond.code;
    // CondNone means no kind was chosen, so it is reported as missing data before the test for
    // offered kinds can call it invalid.
    if (c.code == CondNone)
        refuse(QStringLiteral("Условие «%1»: введены не все данные").arg(member));
    if (!CondKindOffered(c.kind, c.code, c.rel->isDetail, c.rel->isExtParam))
        refuse(QStringLiteral("Условие «%1»: вид условия %2 недопустим").arg(member, QString::number(c.code)));
    // Equality takes a single object code, so "5;7" is refused here; several codes belong to the
    // list conditions.
    if (c.kind == KindObject && (c.code == CondEqual || c.code == CondNotEqual) && cond.par1.contains(QLatin1Char(';')))
        refuse(unreadable(member, cond.par1, "кодом объекта"));
    readValues(c, cond, member);
    return c;
}

// Conditions are left out, so a caller can use the structure of a request whose conditions are
// unfinished.
CheckedSearch CheckStructure(const SearchRequest& request, const TTaskMasterClass& model)
{
    CheckSearchLimits(request);
    CheckedSearch s;
    s.root = model.GetRootObj();
    if (!s.root || s.root->KeyField.isEmpty() || s.root->TableName.isEmpty())
        refuse(QStringLiteral("В модели поиска нет корневой связи"));
    for (const SearchLevel& l : request.levels)
        s.levels.append(checkLevel(l, model));
    for (const SearchAgg& a : request.aggs)
        s.aggs.append(checkAgg(a, model));
    // Node checks come after the levels because each one looks up its level in s.levels.
    for (const NodeCond& n : request.node)
        s.node.append(checkNode(n, s.levels));
    s.grouped = request.grouped();
    return s;
}

CheckedSearch CheckSearch(const SearchRequest& request, const TTaskMasterClass& model)
{
    CheckedSearch s = CheckStructure(request, model);
    // A request lacking conditions is refused here and not in CheckStructure, so only a full check
    // insists on them.
    if (request.lacksConditions())
        refuse(QStringLiteral("Не заданы условия поиска\r\nВведены не все данные"));
    for (const QList<SearchCond>& query : request.queries()) {
        QList<CheckedCond> conds;
        for (const SearchCond& c : query)
            conds.append(CheckCond(c, model));
        s.queries.append(conds);
    }
    return s;
}

} // namespace qrt::filter
