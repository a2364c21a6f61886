#pragma once

// The object the transport serves for one "svc_Qort.Qort" connection: a
// TQort and the interpreter of the member table. Members whose binding is
// marked as own code are served by the handlers their families register
// (MemberRegistry).

#include "QortInterface.h"
#include "QortMembers.h"
#include "RpcObject.h"
#include "uRDM.h"

#include <QString>

#include <memory>

namespace qrt::server {

class QortObject : public RpcObject {
public:
    explicit QortObject(
        const ServerSettings& settings, RdmHost* host = &liveModules(), TEventLogger& logger = eventLogger());
    ~QortObject() override;

    CallOutcome call(const QString& member, QVariantList& args) override;
    ProviderOutcome provider(const ProviderRequest& request) override;
    bool authenticated() const override { return m_rdm.loggedIn(); }

    TQort& rdm() { return m_rdm; }

private:
    CallOutcome dispatch(const QString& member, QVariantList& args);
    QVariant callBinding(const MemberDecl& decl, const MemberBinding& b, QVariantList& args);

    TQort m_rdm;
    std::unique_ptr<ProviderBackend> m_backend;
    ProviderSession m_providers;
};

} // namespace qrt::server
