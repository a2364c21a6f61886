#pragma once

// The two searches of the filter server in the safe form: the client sends
// one structured parameter "@Search" (bytes, SearchRequest); the server
// checks it against its own model of the operations and builds the SQL with
// the shared builder (every value a typed parameter). The found rows are read
// in a read-only transaction under the search role, with the search's
// time-out and row cap, from the businesses where the user holds the archive
// right; the journal rows of the found rows then come through the journal's
// own function.

#include "MervixSettings.h"

#include <QByteArray>
#include <QVariant>

#include <memory>

namespace qrt::filter {
class TTaskMasterClass;
struct SafeSql;
struct SearchRequest;
struct SearchOptions;
} // namespace qrt::filter

namespace qrt::server {
class TQort;
class ProviderEngine;
struct ResultSet;
} // namespace qrt::server

namespace qrt::filtersrv {

// The search model: model 1, the operations.
inline constexpr int kOperationsModel = 1;

class FilterSearch {
public:
    // engine serves the model's providers ("dsGetObj", "dsGetUnivPropList").
    FilterSearch(server::TQort& rdm, server::ProviderEngine& engine, const SearchLimits& limits);
    ~FilterSearch();

    // "dsGetData2": the journal rows of the operations found, as a packet.
    QByteArray list(const QVariant& business, const QVariant& search, int count);
    // "dsGetDataTree": the summary rows (levels L0.., aggregates F0..).
    QByteArray tree(const QVariant& business, const QVariant& search, int count);

private:
    const filter::TTaskMasterClass& model();
    QList<int> businesses(const QVariant& business);
    // Runs a built statement read-only under the search role; more rows than
    // the cap are refused.
    server::ResultSet runCapped(const filter::SafeSql& sql);
    // The request the bytes of "@Search" hold; refused when absent or malformed.
    static filter::SearchRequest decodeSearch(const QVariant& search);
    // The search's scope: the businesses, and for a user limited to permits
    // the counterparties and accounts he may see.
    filter::SearchOptions searchOptions(const QList<int>& businesses);
    QList<int> readIds(const char* sql, const QVariantList& params);

    server::TQort& m_rdm;
    server::ProviderEngine& m_engine;
    SearchLimits m_limits;
    std::unique_ptr<filter::TTaskMasterClass> m_model;
    std::unique_ptr<server::ProviderEngine> m_found;
};

} // namespace qrt::filtersrv
