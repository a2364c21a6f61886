// A member call through svc_Qort (transport, data module, member table,
// libpq) against the same function called directly with libpq.
// Needs the private cluster: QRT_PGHOST, QRT_PGPORT, QRT_PGUSER and a
// template database with the schema in QRT_BENCH_TEMPLATE (scripts/bench).

#include "RpcConnection.h"
#include "RpcServer.h"
#include "svc_QortObject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <libpq-fe.h>

#include <cstdio>

using namespace qrt;
using namespace qrt::server;

namespace {

constexpr int kCalls = 3000;

PGconn* connectTo(const QByteArray& db)
{
    const QByteArray host = qgetenv("QRT_PGHOST"), port = qgetenv("QRT_PGPORT"), user = qgetenv("QRT_PGUSER");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), db.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

bool run(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

double directMicros(PGconn* c)
{
    const char* sql = "SELECT * FROM \"Rights_GetFuncName\"(p_id_func => $1::integer)";
    const char* params[] = {"1"};
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kCalls; ++i)
        PQclear(PQexecParams(c, sql, 1, nullptr, params, nullptr, nullptr, 0));
    return t.nsecsElapsed() / 1000.0 / kCalls;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray templ = qgetenv("QRT_BENCH_TEMPLATE");
    if (qgetenv("QRT_PGHOST").isEmpty() || templ.isEmpty()) {
        std::printf("member_bench: skipped (run through scripts/bench)\n");
        return 0;
    }
    const QByteArray db = "qrt_bench_member_" + QByteArray::number(QCoreApplication::applicationPid());
    PGconn* admin = connectTo("postgres");
    if (!run(admin, "CREATE DATABASE " + db + " TEMPLATE " + templ))
        return 1;
    PGconn* direct = connectTo(db);
    run(direct,
        "INSERT INTO users (login, password, lastname, firstname, middlename, id_uadm) VALUES "
        "('bench', crypt('bench', gen_salt('bf', 4)), 'Б', 'Е', 'Н', true)");

    ServerSettings settings;
    settings.install.dbServer = qEnvironmentVariable("QRT_PGHOST") + u',' + qEnvironmentVariable("QRT_PGPORT");
    settings.install.catalog = QString::fromLatin1(db);
    settings.install.login = qEnvironmentVariable("QRT_PGUSER");
    settings.install.password = QStringLiteral("x");
    settings.listenHost = QStringLiteral("127.0.0.1");
    settings.listenPort = 0;

    QThread serverThread;
    serverThread.start();
    auto* context = new QObject;
    context->moveToThread(&serverThread);
    RpcServer* server = nullptr;
    quint16 port = 0;
    QString error;
    QMetaObject::invokeMethod(
        context,
        [&] {
            server = new RpcServer;
            if (startQortServer(*server, settings, &error))
                port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);

    int status = 0;
    if (port == 0) {
        std::fprintf(stderr, "member_bench: %s\n", qPrintable(error));
        status = 1;
    } else {
        RpcConnection c;
        c.connect({QStringLiteral("127.0.0.1"), port, QStringLiteral("svc_Qort.Qort"), {}, 5000, 60000,
            kDefaultMaxFrameSize});
        c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
        for (int i = 0; i < 200; ++i)
            c.call(QStringLiteral("Rights_GetFuncName"), {1});
        directMicros(direct);

        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kCalls; ++i)
            c.call(QStringLiteral("Rights_GetFuncName"), {1});
        const double viaServer = t.nsecsElapsed() / 1000.0 / kCalls;
        const double viaLibpq = directMicros(direct);
        std::printf("member_bench: Rights_GetFuncName through svc_Qort %.1f us/call, libpq directly %.1f us/call, "
                    "ratio %.2f (aim <= 1.30)\n",
            viaServer, viaLibpq, viaServer / viaLibpq);
    }

    QMetaObject::invokeMethod(
        context,
        [&] {
            delete server;
            delete context;
        },
        Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    PQfinish(direct);
    run(admin, "DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
    PQfinish(admin);
    return status;
}
