// A member call through svc_Qort (transport, data module, member table,
// libpq) against the same function called directly with libpq, side by side:
// rounds of 300 calls each way, the median of the rounds' ratios.
// Needs the private cluster: QRT_PGHOST, QRT_PGPORT, QRT_PGUSER and a
// template database with the schema in QRT_BENCH_TEMPLATE (scripts/bench).

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "RpcConnection.h"

#include <QCoreApplication>
#include <libpq-fe.h>

#include <cstdio>

using namespace qrt;
using namespace qrt::server;

namespace {

constexpr int kCalls = 300; // per side and round
constexpr int kRounds = 21;

using bench::connectTo;
using bench::execute;

void callDirect(PGconn* c, int calls)
{
    const char* sql = "SELECT * FROM \"Rights_GetFuncName\"(p_id_func => $1::integer)";
    const char* params[] = {"1"};
    for (int i = 0; i < calls; ++i)
        PQclear(PQexecParams(c, sql, 1, nullptr, params, nullptr, nullptr, 0));
}

void callServer(RpcConnection& c, int calls)
{
    for (int i = 0; i < calls; ++i)
        c.call(QStringLiteral("Rights_GetFuncName"), {1});
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    QCoreApplication app(argc, argv);
    const QByteArray templ = qgetenv("QRT_BENCH_TEMPLATE");
    if (qgetenv("QRT_PGHOST").isEmpty() || templ.isEmpty()) {
        std::printf("member_bench: skipped (run through scripts/bench)\n");
        return 0;
    }
    const QByteArray db = "qrt_bench_member_" + QByteArray::number(QCoreApplication::applicationPid());
    PGconn* admin = connectTo("postgres");
    if (!execute(admin, ("CREATE DATABASE " + db + " TEMPLATE " + templ).toStdString()))
        return 1;
    PGconn* direct = connectTo(db);
    execute(direct,
        "INSERT INTO users (login, password, lastname, firstname, middlename, id_uadm) VALUES "
        "('bench', crypt('bench', gen_salt('bf', 4)), 'Б', 'Е', 'Н', true)");

    int status = 0;
    {
        bench::QortServerThread qort(db);
        const quint16 port = qort.port();

        if (port == 0) {
            std::fprintf(stderr, "member_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            RpcConnection c;
            c.connect({QStringLiteral("127.0.0.1"), port, QStringLiteral("svc_Qort.Qort"), {}, 5000, 60000,
                kDefaultMaxFrameSize});
            c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
            callServer(c, 200);
            callDirect(direct, 200);
            const bench::RatioResult r = bench::sideBySide(
                kRounds, [&] { callServer(c, kCalls); }, [&] { callDirect(direct, kCalls); });
            char note[160];
            std::snprintf(note, sizeof note, "svc_Qort %.1f us/call, libpq %.1f us/call", r.ours * 1e6 / kCalls,
                r.theirs * 1e6 / kCalls);
            bench::reportRatio("member call Rights_GetFuncName: svc_Qort vs libpq", 1.3, r, note);
        }
    }
    PQfinish(direct);
    execute(admin, ("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)").toStdString());
    PQfinish(admin);
    return status;
}
