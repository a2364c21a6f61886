// svc_Qort on a thread of its own for a benchmark: listens on a free loopback
// port over the private cluster's database db; stopped when it goes out of scope.
#pragma once

#include "BenchServerThread.h"
#include "ServerSettings.h"
#include "svc_QortObject.h"

#include <QByteArray>

namespace qrt::bench {

inline server::ServerSettings benchServerSettings(const QByteArray& db)
{
    server::ServerSettings settings;
    settings.install.dbServer = qEnvironmentVariable("QRT_PGHOST") + u',' + qEnvironmentVariable("QRT_PGPORT");
    settings.install.catalog = QString::fromLatin1(db);
    settings.install.login = qEnvironmentVariable("QRT_PGUSER");
    settings.install.password = QStringLiteral("x");
    settings.listenHost = QStringLiteral("127.0.0.1");
    settings.listenPort = 0;
    return settings;
}

class QortServerThread : public ServerThread {
public:
    explicit QortServerThread(const QByteArray& db)
        : ServerThread([settings = benchServerSettings(db)](RpcServer& server, QString* error) {
            return server::startQortServer(server, settings, error);
        })
    {
    }
};

} // namespace qrt::bench
