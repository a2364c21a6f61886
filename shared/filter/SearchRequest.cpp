/*
 * Turns a search request into a CBOR byte string and back, and keeps its size within fixed bounds.
 * Encoding and decoding walk the same item order, so a change to one side needs the same change in
 * the other. Decoding refuses a list as soon as it passes its bound; CheckSearchLimits tests the
 * same bounds on a request already in memory, plus the total of conditions over the groups. Reader
 * errors leave decoding as FilterError. A task's conditions can also be collected in request form.
 */
#include "SearchRequest.h"

#include "PacketCodec.h"
#include "UnivFilter.h"

#include <algorithm>

namespace qrt::filter {

namespace {

const char* const kMagic = "QRT-SR";
constexpr qint64 kVersion = 1;
// Magic, version, general conditions, groups, levels, aggregates and node: the size of the outer
// array readRequest expects.
constexpr qint64 kHeaderItems = 7;

// An absent id is written as null instead of being dropped, so the enclosing array keeps its fixed
// size.
void writeOptionalId(cbor::Writer& w, const std::optional<int>& id)
{
    if (id)
        w.append(qint64(*id));
    else
        w.appendNull();
}

// The five items follow the order in which readConds reads them.
void writeConds(cbor::Writer& w, const QList<SearchCond>& conds)
{
    w.startArray(quint64(conds.size()));
    for (const SearchCond& c : conds) {
        w.startArray(5);
        w.append(qint64(c.relId));
        writeOptionalId(w, c.propId);
        w.append(qint64(c.code));
        w.append(c.par1);
        w.append(c.par2);
    }
}

// Over a bound: "what" names the items in the genitive plural.
[[noreturn]] void refuseOverLimit(const char* what, int limit)
{
    throw FilterError(
        QStringLiteral("Поиск слишком сложен: %1 больше %2").arg(QString::fromUtf8(what), QString::number(limit)));
}

// Entering a list of at most limit items: a longer one declared is refused
// before its items are read.
void enterBounded(cbor::Reader& r, const char* what, int limit, const char* items)
{
    // An array without a declared length comes back as -1 and passes this test, so callers also
    // count the items as they read them.
    const qint64 n = r.enterArray(what);
    if (n > limit)
        refuseOverLimit(items, limit);
}

// An item read into a list of at most limit items.
void countBounded(qsizetype& count, int limit, const char* items)
{
    // Called before the item is read: with a limit of 10, the eleventh item raises the count to 11
    // and is refused unread.
    if (++count > limit)
        refuseOverLimit(items, limit);
}

// What each bound counts, as the refusal names it.
const char* const kGeneralItems = "общих условий";
const char* const kGroupCondItems = "условий в одной группе";
const char* const kGroupItems = "групп условий";
const char* const kLevelItems = "уровней группировки";
const char* const kAggItems = "итогов";
const char* const kNodeItems = "условий узла";

// Reads an array of at most limit items of a fixed size, each by readItem.
template <typename ReadItem>
void readList(cbor::Reader& r, const char* what, qint64 itemSize, int limit, const char* items, ReadItem readItem)
{
    enterBounded(r, what, limit, items);
    qsizetype count = 0;
    while (!r.atEnd()) {
        countBounded(count, limit, items);
        const qint64 n = r.enterArray(what);
        // A declared size must match exactly; -1, an undeclared one, goes on to readItem, which
        // reads the same fields either way.
        if (n != -1 && n != itemSize)
            r.fail(QStringLiteral("Неверное число элементов: %1").arg(QLatin1String(what)));
        readItem();
        r.leave(what);
    }
    r.leave(what);
}

std::optional<int> readOptionalId(cbor::Reader& r, const char* what)
{
    // The null has to be consumed, or the next read would meet it instead of its own item.
    if (r.isNull()) {
        r.skipNull();
        return std::nullopt;
    }
    return r.readInt32(what);
}

QList<SearchCond> readConds(cbor::Reader& r, const char* what, const char* items)
{
    QList<SearchCond> conds;
    readList(r, what, 5, kMaxGroupConds, items, [&] {
        SearchCond c;
        c.relId = r.readInt32("relation");
        c.propId = readOptionalId(r, "property");
        c.code = r.readInt32("condition code");
        c.par1 = r.readText("Par1");
        c.par2 = r.readText("Par2");
        conds.append(std::move(c));
    });
    return conds;
}

SearchRequest readRequest(cbor::Reader& r)
{
    r.expectTag(cbor::TagSelfDescribe, "header");
    const qint64 n = r.enterArray("header");
    // The end test stands before readText so that an empty header array is refused here.
    if ((n != -1 && n != kHeaderItems) || r.atEnd() || r.readText("magic") != QLatin1String(kMagic))
        r.fail(QStringLiteral("Неизвестный формат запроса поиска"));
    const qint64 version = r.readInt("version");
    if (version != kVersion)
        r.fail(QStringLiteral("Неизвестная версия запроса поиска: %1").arg(version));
    SearchRequest q;
    q.general = readConds(r, "general conditions", kGeneralItems);
    // Groups are read here and not through readList, because a group is itself a list of varying
    // length and has no fixed item size.
    enterBounded(r, "groups", kMaxGroups, kGroupItems);
    qsizetype groups = 0;
    while (!r.atEnd()) {
        countBounded(groups, kMaxGroups, kGroupItems);
        q.groups.append(readConds(r, "group", kGroupCondItems));
    }
    r.leave("groups");
    readList(r, "levels", 2, kMaxLevels, kLevelItems, [&] {
        SearchLevel l;
        l.relId = r.readInt32("level relation");
        l.propId = readOptionalId(r, "level property");
        q.levels.append(l);
    });
    readList(r, "aggregates", 3, kMaxAggs, kAggItems, [&] {
        SearchAgg a;
        a.relId = r.readInt32("aggregate relation");
        a.propId = r.readInt32("aggregate property");
        a.aggCode = r.readInt32("aggregate code");
        q.aggs.append(a);
    });
    readList(r, "node", 2, kMaxLevels, kNodeItems, [&] {
        NodeCond c;
        c.level = r.readInt32("node level");
        c.value = r.readValue();
        q.node.append(std::move(c));
    });
    r.leave("header");
    r.finish();
    return q;
}

} // namespace

bool operator==(const NodeCond& a, const NodeCond& b)
{
    return a.level == b.level && sameValue(a.value, b.value);
}

QList<QList<SearchCond>> SearchRequest::queries() const
{
    // Without groups there is still one query, even when the general conditions are empty.
    if (groups.isEmpty())
        return {general};
    // General {g} with groups {a} and {b} gives {a, g} and {b, g}.
    QList<QList<SearchCond>> list;
    for (const QList<SearchCond>& g : groups)
        list.append(g + general);
    return list;
}

bool SearchRequest::lacksConditions() const
{
    if (groups.isEmpty())
        return general.isEmpty();
    // General conditions do not make up for an empty group: groups {a} and {} give true whatever
    // general holds.
    return std::ranges::any_of(groups, [](const QList<SearchCond>& g) { return g.isEmpty(); });
}

void CheckSearchLimits(const SearchRequest& request)
{
    const auto bound = [](qsizetype count, int limit, const char* items) {
        if (count > limit)
            refuseOverLimit(items, limit);
    };
    bound(request.general.size(), kMaxGroupConds, kGeneralItems);
    bound(request.groups.size(), kMaxGroups, kGroupItems);
    // Without groups the general conditions run once and count once; with groups they count again
    // for each.
    qsizetype conds = request.groups.isEmpty() ? request.general.size() : 0;
    for (const QList<SearchCond>& g : request.groups) {
        bound(g.size(), kMaxGroupConds, kGroupCondItems);
        conds += g.size() + request.general.size();
    }
    bound(request.levels.size(), kMaxLevels, kLevelItems);
    bound(request.aggs.size(), kMaxAggs, kAggItems);
    bound(request.node.size(), kMaxLevels, kNodeItems);
    // Each list can be within its bound and the total still too large: 20 groups of 10 conditions
    // with 45 general ones make 20 × 55 = 1100, over 1000.
    if (conds > kMaxQueryConds)
        throw FilterError(QStringLiteral("Поиск слишком сложен: условий во всех группах вместе с общими %1, больше %2. "
                                         "Уменьшите число групп или общих условий")
                              .arg(QString::number(conds), QString::number(kMaxQueryConds)));
}

QByteArray EncodeSearchRequest(const SearchRequest& request)
{
    QByteArray out;
    cbor::Writer w(out);
    w.appendTag(cbor::TagSelfDescribe);
    w.startArray(kHeaderItems);
    w.append(QLatin1String(kMagic));
    w.append(kVersion);
    writeConds(w, request.general);
    w.startArray(quint64(request.groups.size()));
    for (const QList<SearchCond>& g : request.groups)
        writeConds(w, g);
    w.startArray(quint64(request.levels.size()));
    for (const SearchLevel& l : request.levels) {
        w.startArray(2);
        w.append(qint64(l.relId));
        writeOptionalId(w, l.propId);
    }
    w.startArray(quint64(request.aggs.size()));
    for (const SearchAgg& a : request.aggs) {
        w.startArray(3);
        w.append(qint64(a.relId));
        w.append(qint64(a.propId));
        w.append(qint64(a.aggCode));
    }
    w.startArray(quint64(request.node.size()));
    for (const NodeCond& c : request.node) {
        w.startArray(2);
        w.append(qint64(c.level));
        cbor::writeValue(w, c.value);
    }
    return out;
}

// The bounds on single lists apply while reading; the total over the groups is left to
// CheckSearchLimits.
SearchRequest DecodeSearchRequest(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        throw FilterError(QStringLiteral("Не задан запрос поиска"));
    try {
        cbor::Reader r(bytes);
        return readRequest(r);
    } catch (const CodecError& e) {
        throw FilterError(QStringLiteral("Неверный запрос поиска: %1").arg(e.message()));
    }
}

QList<SearchCond> SearchCondsOf(const TTaskMasterClass& task)
{
    QList<SearchCond> conds;
    for (int i = 0; i < task.CondCount(); ++i) {
        const TFilterData* f = task.GetCond(i);
        const TUFDBObj* m = f->GetMember();
        // A condition without a member is left out, so the result can be shorter than CondCount().
        if (!m)
            continue;
        SearchCond c;
        c.relId = m->GetRelID().toInt();
        // An object member gets no propId, which marks the condition as a test on the relation's
        // objects.
        if (!m->IsObject())
            c.propId = m->ID;
        c.code = f->CondCode;
        c.par1 = f->Par1;
        c.par2 = f->GetPar2();
        conds.append(std::move(c));
    }
    return conds;
}

} // namespace qrt::filter
