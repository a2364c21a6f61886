/*
 * Checks the listening settings, fills the member registries, puts TQort::kProgId on the transport
 * and opens the port. startQortServer tests address and TLS before it registers anything, so a bad
 * setting leaves the registries untouched. Its lambda builds a QortObject and tells it the peer's
 * address.
 */
#include "QortAssembly.h"

#include "DocumentMembers.h"
#include "MaintenanceMembers.h"
#include "OperationMembers.h"
#include "PackedRecordMembers.h"
#include "ProviderEngine.h"
#include "RefDataMembers.h"
#include "RpcServer.h"
#include "svc_QortObject.h"

namespace qrt::server {

void registerFamilies()
{
    registerMaintenanceMembers();
    registerOperationMembers();
    registerRefDataMembers();
    registerPackedRecordMembers();
    registerDocumentMembers();
    registerProviderEngine();
}

bool startQortServer(RpcServer& server, const ServerSettings& settings, QString* error)
{
    QHostAddress address;
    // Takes a numeric address only; a host name such as localhost is not resolved and ends here.
    if (!address.setAddress(settings.listenHost)) {
        if (error)
            *error = QStringLiteral("Неверный адрес для приема соединений: %1").arg(settings.listenHost);
        return false;
    }
    if (!settings.tlsCertificate.isEmpty()) {
        if (!server.setTlsFiles(settings.tlsCertificate, settings.tlsKey, error))
            return false;
    } else if (!address.isLoopback()) {
        if (error)
            *error = QStringLiteral("Без сертификата TLS сервер принимает соединения только на адресе "
                                    "127.0.0.1; укажите TlsCertificate и TlsKey в %1")
                         .arg(QString::fromLatin1(ServerSettings::kConfFile));
        return false;
    }
    registerFamilies();
    server.setLimits(settings.limits);
    // Captured by value, so the factory does not need the caller's settings to live on.
    const ServerSettings copy = settings;
    server.registerClass(QString::fromLatin1(TQort::kProgId), [copy](const RpcPeer& peer) {
        auto object = std::make_unique<QortObject>(copy);
        object->rdm().setPeer(peer.address.toString());
        return object;
    });
    // Listening comes last, so a connection finds the families and the class already registered.
    if (!server.listen(address, settings.listenPort)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть порт %1:%2: %3")
                         .arg(settings.listenHost)
                         .arg(settings.listenPort)
                         .arg(server.errorString());
        return false;
    }
    return true;
}

} // namespace qrt::server
