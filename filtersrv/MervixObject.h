#pragma once

// The filter server's object "Mervane.Mervix" for one connection: the login
// of the application server (its data module: the same users, password
// hashes and throttling), client transactions, the members of FilterMembers
// and the providers of FilterProviders.

#include "MervixSettings.h"
#include "RpcObject.h"
#include "uRDM.h"

#include <QString>

#include <memory>

namespace qrt::filtersrv {

class TMervix : public RpcObject {
public:
    static constexpr const char* kClassName = "Mervane.Mervix";

    TMervix(const MervixSettings& settings, const RpcPeer& peer);
    ~TMervix() override;

    CallOutcome call(const QString& member, QVariantList& args) override;
    ProviderOutcome provider(const ProviderRequest& request) override;
    bool authenticated() const override { return m_rdm.loggedIn(); }

    server::TQort& rdm() { return m_rdm; }

private:
    server::TQort m_rdm;
    std::unique_ptr<ProviderBackend> m_providers;
    ProviderSession m_session;
};

} // namespace qrt::filtersrv
