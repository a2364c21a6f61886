#pragma once

// svc_Qort on a thread of its own (ServerThread), assembled and listening as
// the settings say.

#include "QortAssembly.h"
#include "ServerThread.h"

namespace qrt::test {

class QortServerThread : public ServerThread {
public:
    explicit QortServerThread(const server::ServerSettings& settings)
        : ServerThread(
            [settings](RpcServer& server, QString* error) { return server::startQortServer(server, settings, error); })
    {
    }
};

} // namespace qrt::test
