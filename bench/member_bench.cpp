// A member call through svc_Qort (transport, data module, member table,
// libpq) against the same function called directly with libpq, side by side:
// rounds of 300 calls each way, the median of the rounds' ratios.
// Needs the private cluster: QRT_PGHOST, QRT_PGPORT, QRT_PGUSER and a
// template database with the schema in QRT_BENCH_TEMPLATE (scripts/bench).

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ProcessMemory.h"
#include "RpcConnection.h"

#include <QCoreApplication>
#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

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

// Processor seconds the process spends in fn.
double processorSeconds(const std::function<void()>& fn)
{
    auto now = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double start = now();
    fn();
    return now() - start;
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
    keepFreedMemory();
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
            bench::loginBench(c, port, 60000);
            callServer(c, 200);
            callDirect(direct, 200);
            // The process's processor time of each side (the client, and for
            // svc_Qort its connection thread; the database's not counted).
            double oursCpu = 0, theirsCpu = 0;
            const bench::RatioResult r = bench::sideBySide(
                kRounds, [&] { oursCpu += processorSeconds([&] { callServer(c, kCalls); }); },
                [&] { theirsCpu += processorSeconds([&] { callDirect(direct, kCalls); }); });
            const double calls = double(kRounds) * kCalls;
            char note[200];
            std::snprintf(note, sizeof note, "svc_Qort %.1f us/call (processor %.1f us), libpq %.1f us/call (%.1f us)",
                r.ours * 1e6 / kCalls, oursCpu * 1e6 / calls, r.theirs * 1e6 / kCalls, theirsCpu * 1e6 / calls);
            bench::reportRatio("member call Rights_GetFuncName: svc_Qort vs libpq", 1.3, r, note);
        }
    }
    PQfinish(direct);
    execute(admin, ("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)").toStdString());
    PQfinish(admin);
    return status;
}
