#pragma once

// The filter server's providers: the rows of its catalogue (each a database
// function with declared parameters and fields) served by the application
// server's provider engine, and the two search providers, which take one
// structured parameter "@Search" (FilterSearch).

#include "MervixSettings.h"
#include "ProviderCatalog.h"
#include "RpcObject.h"

#include <memory>
#include <span>

namespace qrt::server {
class TQort;
class ProviderEngine;
} // namespace qrt::server

namespace qrt::filtersrv {

class FilterSearch;

// The catalogue rows, in the order providerNames lists them.
std::span<const server::ProviderRow> filterProviderRows();
// The search providers: "dsGetData2" (journal rows) and "dsGetDataTree" (the summary).
inline constexpr const char* kSearchList = "dsGetData2";
inline constexpr const char* kSearchTree = "dsGetDataTree";

class FilterProviders : public ProviderBackend {
public:
    FilterProviders(server::TQort& rdm, const SearchLimits& limits);
    ~FilterProviders() override;

    QStringList providerNames() override;
    std::optional<ParamList> declaredParams(const QString& provider) override;
    DataPacket readProvider(const QString& provider, const QVariantList& args, int count, int options) override;
    QByteArray readProviderEncoded(const QString& provider, const QVariantList& args, int count, int options) override;
    ApplyResult applyProvider(
        const QString& provider, const ChangePacket& changes, int maxErrors, const QVariantList& args) override;

private:
    std::unique_ptr<server::ProviderEngine> m_engine;
    std::unique_ptr<FilterSearch> m_search;
};

} // namespace qrt::filtersrv
