/*
 * Turns the editor's tasks or a saved filter's rows into a search request, and opens a data set
 * with it. Both composers refuse a request without conditions before returning it. OpenSearch
 * makes no such check itself, so its caller should pass a request that came from a composer.
 * Grouping levels and aggregates are converted separately and reach the request through
 * SearchTasks.
 */
#include "SearchCompose.h"

#include "ClientDataSet.h"
#include "ProviderSource.h"
#include "QrtValue.h"
#include "UnivFilter.h"
#include "UserError.h"

namespace qrt::client {

namespace {

using filter::SearchCond;
using filter::SearchRequest;

std::optional<int> optionalId(const QVariant& v)
{
    // Null has to stay apart from 0, which toInt would return for it.
    if (isNullish(v))
        return std::nullopt;
    return v.toInt();
}

bool isGeneralGroup(const QVariant& condNum)
{
    return isNullish(condNum) || condNum.toInt() == -1;
}

SearchCond condOfRow(const RecordRef& row)
{
    SearchCond c;
    c.relId = int(row.asInteger(u"id_Rel"));
    c.propId = optionalId(row.value(u"id_Prop"));
    c.code = int(row.asInteger(u"CondCode"));
    c.par1 = row.asString(u"Par1");
    c.par2 = row.asString(u"Par2");
    return c;
}

} // namespace

void RequireConditions(const SearchRequest& request)
{
    if (request.lacksConditions())
        throw UserError(QStringLiteral("Не заданы условия поиска\r\nВведены не все данные"));
}

SearchRequest ComposeTaskSearch(const SearchTasks& tasks, SearchRun run, const QList<filter::NodeCond>& node)
{
    SearchRequest r;
    // Without a main task the general conditions stay empty, and the check below decides whether
    // the groups are enough.
    if (tasks.main)
        r.general = filter::SearchCondsOf(*tasks.main);
    for (const filter::TTaskMasterClass* group : tasks.groups)
        r.groups.append(filter::SearchCondsOf(*group));
    RequireConditions(r);
    if (run == SearchRun::Tree) {
        r.levels = tasks.levels;
        r.aggs = tasks.aggs;
    } else if (!node.isEmpty()) {
        r.levels = tasks.levels;
        r.node = node;
    }
    return r;
}

SearchRequest ComposeSavedSearch(const ClientDataSet& sqlStr, const ClientDataSet& condList)
{
    SearchRequest r;
    // Position in this list is the group's index in the request, whatever its number. Rows with
    // CondNum Null, 3 and 1 give [3, 1], so a condition with CondNum 1 goes to groups[1].
    QList<int> groupNums;
    condList.forEachRow([&](const RecordRef& row) {
        const QVariant num = row.value(u"CondNum");
        if (!isGeneralGroup(num))
            groupNums.append(num.toInt());
    });
    // Sized before the conditions are read, as they are placed by index and may come in any order.
    // A group without conditions keeps its empty place.
    r.groups.resize(groupNums.size());
    sqlStr.forEachRow([&](const RecordRef& row) {
        if (isNullish(row.value(u"CondCode")))
            return;
        const QVariant num = row.value(u"CondNum");
        if (isGeneralGroup(num)) {
            r.general.append(condOfRow(row));
            return;
        }
        const qsizetype k = groupNums.indexOf(num.toInt());
        // A condition whose group number has no row in condList is left out of the request.
        if (k >= 0)
            r.groups[k].append(condOfRow(row));
    });
    RequireConditions(r);
    return r;
}

QList<filter::SearchLevel> SearchLevelsOf(const ClientDataSet& levels)
{
    QList<filter::SearchLevel> list;
    // Row order is kept, and it matters because node conditions refer to levels by index.
    levels.forEachRow([&](const RecordRef& row) {
        list.append({int(row.asInteger(u"id_Rel")), optionalId(row.value(u"id_Prop"))});
    });
    return list;
}

QList<filter::SearchAgg> SearchAggsOf(const ClientDataSet& aggs)
{
    QList<filter::SearchAgg> list;
    aggs.forEachRow([&](const RecordRef& row) {
        list.append({int(row.asInteger(u"id_Rel")), int(row.asInteger(u"id_Prop")), int(row.asInteger(u"AggCode"))});
    });
    return list;
}

namespace {

void useProvider(ClientDataSet& ds, ProviderSource& filterServer, const QString& provider)
{
    ds.close();
    // A data set already on this source keeps the provider name it has, so one data set should
    // serve one provider only. Skipping the assignment also keeps its parameters from being
    // fetched again.
    if (ds.source() != &filterServer || ds.providerName().isEmpty()) {
        ds.setSource(&filterServer);
        ds.setProviderName(provider);
    }
}

} // namespace

void OpenFilterRows(ClientDataSet& ds, ProviderSource& filterServer, const QString& provider, int filterId)
{
    useProvider(ds, filterServer, provider);
    ds.setParam(u"@id_Filter", filterId);
    ds.open();
}

void OpenSearch(ClientDataSet& ds, ProviderSource& filterServer, SearchRun run, const SearchRequest& request,
    const QVariant& business, const QVariant& user)
{
    useProvider(
        ds, filterServer, QString::fromLatin1(run == SearchRun::List ? kSearchListProvider : kSearchTreeProvider));
    // Clears what an earlier run left, so a parameter not set below cannot carry an old value into
    // this search.
    for (ProviderParam& p : ds.params())
        p.value = nullValue();
    ds.setParam(u"@id_user", user);
    // A business of 5 is passed on as it is, while 0, -1 and Null all go out as Null.
    const bool hasBusiness = !isNullish(business) && business.toInt() > 0;
    ds.setParam(u"@id_business", hasBusiness ? business : nullValue());
    ds.setParam(u"@Search", filter::EncodeSearchRequest(request));
    ds.open();
}

} // namespace qrt::client
