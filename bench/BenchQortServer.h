// svc_Qort on a thread of its own for a benchmark: listens on a free loopback
// port over the private cluster's database db; stopped when it goes out of scope.
#pragma once

#include "QortServerThread.h"
#include "RpcConnection.h"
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

// Connects c to svc_Qort on the port (the reply time-out in milliseconds) and
// logs in as the benchmark user.
inline void loginBench(RpcConnection& c, quint16 port, int replyTimeoutMs = 600000)
{
    c.connect({QStringLiteral("127.0.0.1"), port, QStringLiteral("svc_Qort.Qort"), {}, 5000, replyTimeoutMs,
        kDefaultMaxFrameSize});
    c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
}

} // namespace qrt::bench
