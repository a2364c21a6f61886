#pragma once

// The one composition of a search run on the filter server, shared by the
// saved filter's result window and the editor's runs, so that both return the
// same rows for the same filter: the "@Search" request from the filter's
// general conditions, condition groups, grouping levels, aggregates and
// drill-down, and the parameters of "dsGetData2" and "dsGetDataTree".

#include "SearchRequest.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::filter {
class TTaskMasterClass;
}

namespace qrt::client {

class ClientDataSet;
class ProviderSource;

// The filter server's search providers: the operations found and the summary.
inline constexpr const char* kSearchListProvider = "dsGetData2";
inline constexpr const char* kSearchTreeProvider = "dsGetDataTree";

// What a run lists: the operations found, or the summary of a grouped filter.
enum class SearchRun { List, Tree };

// The editor's filter: the main task (the general conditions), the additional
// groups in order, the grouping levels and the aggregates.
struct SearchTasks {
    const filter::TTaskMasterClass* main = nullptr;
    QList<const filter::TTaskMasterClass*> groups;
    QList<filter::SearchLevel> levels;
    QList<filter::SearchAgg> aggs;
};

// The editor's request. A list run carries the levels only together with a
// drill-down (node conditions index them); a tree run carries the levels and
// aggregates and no drill-down. Refuses a run without conditions (see
// RequireConditions).
filter::SearchRequest ComposeTaskSearch(
    const SearchTasks& tasks, SearchRun run, const QList<filter::NodeCond>& node = {});

// A saved filter's list request from the rows of "dsSQLStr" (a row with a
// CondCode is a condition; CondNum Null or -1 general, k of group k) and the
// groups in the order of the rows of "dsCondList". The general group is never
// a query of its own while other groups exist.
filter::SearchRequest ComposeSavedSearch(const ClientDataSet& sqlStr, const ClientDataSet& condList);

// Grouping levels and aggregates from rows with id_Rel, id_Prop (and AggCode).
QList<filter::SearchLevel> SearchLevelsOf(const ClientDataSet& levels);
QList<filter::SearchAgg> SearchAggsOf(const ClientDataSet& aggs);

// "Не заданы условия поиска" CR LF "Введены не все данные" when a query that
// the request runs has no condition.
void RequireConditions(const filter::SearchRequest& request);

// Makes ds a data set of the run's provider on the filter server's providers
// (its parameters fetched once), sets every parameter to Null and then
// "@id_user", "@id_business" (Null unless above 0) and "@Search", and opens it.
void OpenSearch(ClientDataSet& ds, ProviderSource& filterServer, SearchRun run, const filter::SearchRequest& request,
    const QVariant& business, const QVariant& user);

// Makes ds a data set of a saved filter's provider ("dsSQLStr", "dsCondList")
// and opens it for the filter.
void OpenFilterRows(ClientDataSet& ds, ProviderSource& filterServer, const QString& provider, int filterId);

} // namespace qrt::client
