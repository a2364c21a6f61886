// A provider read of 100,000 rows x 20 columns through the provider engine
// and the transport (in-process server, loopback connection), against libpq
// fetching the same rows directly. Needs the private cluster (QRT_PG*).

#include "PgSession.h"
#include "ProviderEngine.h"
#include "RpcConnection.h"
#include "RpcServer.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace qrt;
using namespace qrt::server;

namespace {

constexpr int kRows = 100000;
constexpr const char* kClass = "Bench.Providers";

struct Cluster {
    QString host = qEnvironmentVariable("QRT_PGHOST");
    QString port = qEnvironmentVariable("QRT_PGPORT");
    QString user = qEnvironmentVariable("QRT_PGUSER");
    QString dbname = QStringLiteral("bench_provider_%1").arg(::getpid());

    bool available() const { return !host.isEmpty() && !port.isEmpty(); }
    PgConnectParams params(const QString& db) const { return {host, port, db, user, {}, QStringLiteral("bench"), 15}; }
};

Cluster& cluster()
{
    static Cluster c;
    return c;
}

PGconn* connectRaw(const QString& db)
{
    const Cluster& c = cluster();
    const QByteArray h = c.host.toUtf8(), p = c.port.toUtf8(), u = c.user.toUtf8(), d = db.toUtf8();
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[]
        = {h.constData(), p.constData(), u.isEmpty() ? nullptr : u.constData(), d.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

bool run(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", PQerrorMessage(conn));
    PQclear(r);
    return ok;
}

// The scratch database with its table and function; false when there is no cluster.
bool prepare()
{
    static const bool ready = [] {
        if (!cluster().available())
            return false;
        PGconn* admin = connectRaw(QStringLiteral("postgres"));
        bool ok = PQstatus(admin) == CONNECTION_OK
            && run(admin, ("CREATE DATABASE " + cluster().dbname.toStdString()).c_str());
        PQfinish(admin);
        if (!ok)
            return false;
        PGconn* conn = connectRaw(cluster().dbname);
        ok = PQstatus(conn) == CONNECTION_OK
            && run(conn,
                "CREATE TABLE b_row AS SELECT g AS id, 'Товар номер ' || g AS name, 'Т' || g AS short, "
                "g * 1.25::float8 AS price, (g * 1.2345)::numeric(19,4) AS summ, (g % 100 + 0.5)::float8 AS amount, "
                "(g % 1000)::smallint AS cnt, g % 2 = 0 AS flag, "
                "timestamp '2024-01-01' + g * interval '1 minute' AS dt, (date '2024-01-01' + g % 365) AS d, "
                "g % 50 AS id_a, CASE WHEN g % 3 = 0 THEN NULL ELSE g END AS id_b, 'Описание'::varchar AS descr, "
                "1.0::float8 / (g + 1) AS rate, (g / 100.0)::numeric(19,4) AS total, 'RUB'::char(3) AS code, "
                "false AS disabled, g::bigint << 20 AS ver, CASE WHEN g % 5 = 0 THEN NULL ELSE '' END AS note, "
                "g % 7 AS id_c FROM generate_series(1, 100000) g")
            && run(conn,
                "CREATE FUNCTION \"B_Rows\"(p_lim integer DEFAULT NULL) RETURNS TABLE (id integer, name text, "
                "short text, price float8, summ numeric, amount float8, cnt smallint, flag boolean, "
                "dt timestamp(3), d date, id_a integer, id_b integer, descr varchar, rate float8, total numeric, "
                "code char(3), disabled boolean, lastupdated bigint, note text, id_c integer) LANGUAGE sql STABLE "
                "AS $$ SELECT * FROM b_row ORDER BY 1 LIMIT p_lim $$");
        PQfinish(conn);
        return ok;
    }();
    return ready;
}

void dropScratch()
{
    if (!cluster().available())
        return;
    PGconn* admin = connectRaw(QStringLiteral("postgres"));
    if (PQstatus(admin) == CONNECTION_OK)
        run(admin, ("DROP DATABASE IF EXISTS " + cluster().dbname.toStdString() + " WITH (FORCE)").c_str());
    PQfinish(admin);
}

ProviderDecl benchProvider()
{
    ProviderDecl d;
    d.name = QStringLiteral("dsBench");
    d.procedure = QStringLiteral("B_Rows");
    d.params.append({QStringLiteral("@Lim"), *FieldDef::fromNotation(u"Lim I")});
    d.declaresFields = true;
    const char* fields = "id AI, Name S255, Short S50, Price F, Summ BCD19.4, Amount F, Cnt SI, Flag B, Dt DT, D D, "
                         "id_a I, id_b I, Descr S200, Rate F, Total BCD19.4, Code S3!, Disabled B, LastUpdated BY8, "
                         "Note S50, id_c I";
    for (const QString& f : QString::fromLatin1(fields).split(u','))
        d.fields << *FieldDef::fromNotation(f.trimmed());
    return d;
}

// The served object: a data module's connection, its engine and its lists.
class BenchObject : public RpcObject {
public:
    BenchObject()
        : m_engine(
            m_session, [] { return QVariant(1); }, QList<ProviderDecl>{benchProvider()})
    {
        m_session.connect(cluster().params(cluster().dbname));
    }
    CallOutcome call(const QString& member, QVariantList&) override { rpc::unknownMember(member); }
    ProviderOutcome provider(const ProviderRequest& request) override { return m_lists.handle(request, m_engine); }

private:
    PgSession m_session;
    ProviderEngine m_engine;
    ProviderSession m_lists;
};

double directSeconds = 0;

// libpq alone: the rows fetched and every value visited.
void BM_LibpqDirect(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database cluster (QRT_PGHOST/QRT_PGPORT): skipped");
        return;
    }
    PGconn* conn = connectRaw(cluster().dbname);
    qint64 bytes = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PGresult* r = PQexec(conn, "SELECT * FROM \"B_Rows\"()");
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < cols; ++c)
                bytes += PQgetlength(r, i, c);
        PQclear(r);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(bytes);
    PQfinish(conn);
    directSeconds = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["rows_per_s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibpqDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The libpq layer alone: the rows as values of the convention, no packet.
void BM_SessionCall(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database cluster (QRT_PGHOST/QRT_PGPORT): skipped");
        return;
    }
    PgSession session;
    session.connect(cluster().params(cluster().dbname));
    for (auto _ : state)
        benchmark::DoNotOptimize(session.callPositional(QStringLiteral("B_Rows"), {}).rows.size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SessionCall)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The engine alone, in process: the function's rows as a typed packet.
void BM_EngineRead(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database cluster (QRT_PGHOST/QRT_PGPORT): skipped");
        return;
    }
    PgSession session;
    session.connect(cluster().params(cluster().dbname));
    ProviderEngine engine(
        session, [] { return QVariant(1); }, QList<ProviderDecl>{benchProvider()});
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.readProvider(QStringLiteral("dsBench"), {}, -1, 0).rows.size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EngineRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same rows as a provider read: engine, packet coding and loopback transport.
void BM_ProviderRead(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database cluster (QRT_PGHOST/QRT_PGPORT): skipped");
        return;
    }
    QThread serverThread;
    auto* context = new QObject;
    context->moveToThread(&serverThread);
    serverThread.start();
    RpcServer* server = nullptr;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        context,
        [&] {
            server = new RpcServer;
            server->registerClass(
                QString::fromLatin1(kClass), [](const RpcPeer&) { return std::make_unique<BenchObject>(); });
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    {
        RpcConnection c;
        RpcConnectOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = port;
        o.className = QString::fromLatin1(kClass);
        c.connect(o);
        qint64 rows = 0;
        double total = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const DataPacket p = c.getRecords(QStringLiteral("dsBench"));
            rows += p.rows.size();
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (rows != qint64(state.iterations()) * kRows)
            state.SkipWithError("wrong row count");
        const double seconds = total / double(state.iterations());
        state.SetItemsProcessed(state.iterations() * kRows);
        state.counters["rows_per_s"]
            = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
        if (directSeconds > 0)
            state.counters["ratio_to_libpq"] = seconds / directSeconds; // aim: 2 or less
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
}
BENCHMARK(BM_ProviderRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!cluster().available())
        std::fprintf(stderr, "provider_bench: no database cluster (QRT_PGHOST/QRT_PGPORT); the reads are skipped\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropScratch();
    return 0;
}
