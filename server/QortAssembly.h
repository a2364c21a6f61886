#pragma once

// The server assembled: every family of members and the provider side
// registered with the dispatcher, "svc_Qort.Qort" on the transport.

#include "ServerSettings.h"

#include <QString>

namespace qrt {
class RpcServer;
}

namespace qrt::server {

// Registers every family's own members and the provider engine; the server
// calls it before it listens, tests that serve one family call that family's.
void registerFamilies();

// Registers the families, "svc_Qort.Qort" on the transport and listens as the
// settings say. Without TLS only a loopback address is served. false with a
// Russian message.
bool startQortServer(RpcServer& server, const ServerSettings& settings, QString* error);

} // namespace qrt::server
