// svc_Mervix: the filter server. Usage: svc_Mervix [--listen HOST:PORT] [--config DIR]
// The folder holds svc_Mervix.ini with the database as libpq keywords in [Database],
// the connection limits in [Server] and the limits of a search in [Search].

#include "MervixObject.h"
#include "ProcessMemory.h"
#include "RpcServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace qrt;

namespace {

// A signal handler may portably write only a volatile sig_atomic_t or a lock-free atomic, so the
// handler leaves a flag and the event loop acts on it.
volatile std::sig_atomic_t g_stop = 0;

void onStop(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    QString listen = QStringLiteral("127.0.0.1:212");
    QString configDir = QStringLiteral("/etc/svc_Mervix");
    const QStringList args = app.arguments();
    // An option given last without its value falls through to the refusal. Exit code 2 means a bad
    // command line, 1 a failed configuration or port.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--listen") && i + 1 < args.size())
            listen = args[++i];
        else if (args[i] == QLatin1String("--config") && i + 1 < args.size())
            configDir = args[++i];
        else {
            std::fprintf(stderr, "Неизвестный параметр: %s\n", args[i].toLocal8Bit().constData());
            return 2;
        }
    }
    filtersrv::MervixSettings settings;
    QString error;
    if (!filtersrv::ReadMervixSettings(configDir, settings, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The last colon splits the text, so "::1:212" gives host "::1" and port 212. With no colon,
    // as in "300", the whole text is the port and the host stays 127.0.0.1.
    const qsizetype colon = listen.lastIndexOf(u':');
    const QHostAddress host(colon > 0 ? listen.left(colon) : QStringLiteral("127.0.0.1"));
    const quint16 port = quint16(listen.mid(colon + 1).toUInt());

    RpcServer server;
    server.setLimits(settings.limits);
    // The lambda keeps its own copy of the settings and makes a new TMervix for the peer it is
    // given.
    server.registerClass(QString::fromLatin1(filtersrv::TMervix::kClassName),
        [settings](const RpcPeer& peer) { return std::make_unique<filtersrv::TMervix>(settings, peer); });
    if (!server.listen(host, port)) {
        std::fprintf(stderr, "Не удалось открыть порт %s: %s\n", listen.toLocal8Bit().constData(),
            server.errorString().toLocal8Bit().constData());
        return 1;
    }
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    QTimer stopCheck;
    // quit() is not safe to call from a signal handler, so this timer polls the flag; a stop is
    // noticed within about 200 ms.
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(200);
    const int rc = app.exec();
    // Closed explicitly once the event loop has ended, before the local objects are destroyed.
    server.close();
    return rc;
}
