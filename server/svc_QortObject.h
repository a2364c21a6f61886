#pragma once

// The object the transport serves for one "svc_Qort.Qort" connection: a
// TQort and the interpreter of the member table. Members whose binding is
// marked as own code are served by handlers that their families register.

#include "QortInterface.h"
#include "QortMembers.h"
#include "RpcObject.h"
#include "uRDM.h"

#include <QString>

#include <functional>
#include <memory>

namespace qrt {
class RpcServer;
}

namespace qrt::server {

// A member with a course of its own. args are padded to the declaration.
using OwnMemberHandler = std::function<QVariant(TQort& rdm, const MemberDecl& decl, QVariantList& args)>;
// Registers a handler (before the server starts listening).
void registerOwnMember(const QString& member, OwnMemberHandler handler);

// The provider side of a data module, created with it; none: providers refused.
using ProviderBackendFactory = std::function<std::unique_ptr<ProviderBackend>(TQort& rdm)>;
void setProviderBackendFactory(ProviderBackendFactory factory);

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

// A call interpreted from the table: the function chosen (add or change of a
// pair), the parameter values, the result and failure rules. Exposed for tests.
CallSpec buildCallSpec(
    const MemberDecl& decl, const MemberBinding& b, const QVariantList& args, const MemberCall& call);
// A result value in the member's declared result type.
QVariant asResult(const MemberDecl& decl, const QVariant& v);

// Registers "svc_Qort.Qort" on the transport and listens as the settings say.
// Without TLS only a loopback address is served. false with a Russian message.
bool startQortServer(RpcServer& server, const ServerSettings& settings, QString* error);

} // namespace qrt::server
