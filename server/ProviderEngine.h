#pragma once

// The provider side of a data module: the 201 providers of the catalogue
// read through their functions on the data module's connection, and changes
// written back through the SQL update provider.

#include "MtUPDPrv.h"
#include "PgSession.h"
#include "ProviderCatalog.h"
#include "RpcObject.h"
#include "uEventLogger.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qrt::server {

class ProviderEngine : public ProviderBackend {
public:
    using UserSource = std::function<QVariant()>;

    // user gives the data module's logged-in user (Null before a login).
    ProviderEngine(PgSession& session, UserSource user, TEventLogger& logger = eventLogger());
    // Serves the given providers in place of the catalogue.
    ProviderEngine(
        PgSession& session, UserSource user, QList<ProviderDecl> providers, TEventLogger& logger = eventLogger());
    ~ProviderEngine() override;

    QStringList providerNames() override;
    std::optional<ParamList> declaredParams(const QString& provider) override;
    DataPacket readProvider(const QString& provider, const QVariantList& args, int count, int options) override;
    // The packet encoded straight from the function's result.
    QByteArray readProviderEncoded(const QString& provider, const QVariantList& args, int count, int options) override;
    ApplyResult applyProvider(
        const QString& provider, const ChangePacket& changes, int maxErrors, const QVariantList& args) override;

    // The provider of that name (letter case ignored); nullptr when none.
    const ProviderDecl* find(const QString& provider) const;

    // The values a read passes: the client's values coerced to the declared
    // types, left-out values in the middle as Null, "@id_User" the session's
    // user (negated when the client sent a negative id: a form some lists
    // ask for). Throws RpcError for more values than declared or a bad value.
    QVariantList readArguments(const ProviderDecl& decl, const QVariantList& args) const;

    // The largest packet a read answers with (default: what fits one frame
    // of the transport); a read past it stops at once with a Server error.
    void setReplyLimit(qint64 bytes) { m_replyLimit = bytes; }

private:
    const ProviderDecl& require(const QString& provider) const;
    QByteArray streamPacket(const ProviderDecl& decl, const QVariantList& values, int count);
    // Logs a failure whose detail the client does not see (time-outs aside),
    // or a refused value.
    void logHidden(const ProviderDecl& decl, const DbError& e) const;
    void index();

    PgSession& m_session;
    UserSource m_user;
    TEventLogger& m_logger;
    std::optional<QList<ProviderDecl>> m_own;
    const QList<ProviderDecl>* m_providers = nullptr;
    QHash<QString, const ProviderDecl*> m_byName; // case-folded name
    QHash<QString, std::shared_ptr<TSQLUpdateDSProvider>> m_updaters;
    qint64 m_replyLimit;
};

// Gives every data module an engine over its own connection and user;
// called once at start-up.
void registerProviderEngine();

} // namespace qrt::server
