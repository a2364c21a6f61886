// svc_Qort on a thread of its own for a benchmark: listens on a free loopback
// port over the private cluster's database db; stopped when it goes out of scope.
#pragma once

#include "QortServerThread.h"
#include "ServerSettings.h"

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

class QortServerThread : public test::QortServerThread {
public:
    explicit QortServerThread(const QByteArray& db)
        : test::QortServerThread(benchServerSettings(db))
    {
    }
};

} // namespace qrt::bench
