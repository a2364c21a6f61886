// A provider read of 100,000 rows x 20 columns through the provider engine,
// the transport (in-process server, loopback connection) and into a client
// data set, against libpq fetching the same rows directly; and the peak
// memory of a client process holding the set. Needs the private cluster
// (QRT_PG*).

#include "BenchPg.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "PgSession.h"
#include "ProcessMemory.h"
#include "ProviderEngine.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "RpcServer.h"
#include "ServerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    return bench::connectTo(db.toUtf8());
}

using bench::execute;

// The scratch database with its table and function; false when there is no cluster.
bool prepare()
{
    static const bool ready = [] {
        if (!cluster().available())
            return false;
        PGconn* admin = connectRaw(QStringLiteral("postgres"));
        bool ok
            = PQstatus(admin) == CONNECTION_OK && execute(admin, "CREATE DATABASE " + cluster().dbname.toStdString());
        PQfinish(admin);
        if (!ok)
            return false;
        PGconn* conn = connectRaw(cluster().dbname);
        ok = PQstatus(conn) == CONNECTION_OK
            && execute(conn,
                "CREATE TABLE b_row AS SELECT g AS id, 'Товар номер ' || g AS name, 'Т' || g AS short, "
                "g * 1.25::float8 AS price, (g * 1.2345)::numeric(19,4) AS summ, (g % 100 + 0.5)::float8 AS amount, "
                "(g % 1000)::smallint AS cnt, g % 2 = 0 AS flag, "
                "timestamp '2024-01-01' + g * interval '1 minute' AS dt, (date '2024-01-01' + g % 365) AS d, "
                "g % 50 AS id_a, CASE WHEN g % 3 = 0 THEN NULL ELSE g END AS id_b, 'Описание'::varchar AS descr, "
                "1.0::float8 / (g + 1) AS rate, (g / 100.0)::numeric(19,4) AS total, 'RUB'::char(3) AS code, "
                "false AS disabled, g::bigint << 20 AS ver, CASE WHEN g % 5 = 0 THEN NULL ELSE '' END AS note, "
                "g % 7 AS id_c FROM generate_series(1, 100000) g")
            && execute(conn,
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
        execute(admin, "DROP DATABASE IF EXISTS " + cluster().dbname.toStdString() + " WITH (FORCE)");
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

// libpq alone: the rows fetched and every value visited.
qint64 fetchDirect(PGconn* conn)
{
    return bench::fetchAllValues(conn, "SELECT * FROM \"B_Rows\"()");
}

void BM_LibpqDirect(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database cluster (QRT_PGHOST/QRT_PGPORT): skipped");
        return;
    }
    PGconn* conn = connectRaw(cluster().dbname);
    for (auto _ : state)
        benchmark::DoNotOptimize(fetchDirect(conn));
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations() * kRows);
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

// The engine alone, in process: the function's rows as an encoded packet.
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
        benchmark::DoNotOptimize(engine.readProviderEncoded(QStringLiteral("dsBench"), {}, -1, 0).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EngineRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// An in-process server on its own thread serving BenchObject.
bool serveBenchObject(RpcServer& server, QString*)
{
    server.registerClass(QString::fromLatin1(kClass), [](const RpcPeer&) { return std::make_unique<BenchObject>(); });
    return server.listen(QHostAddress::LocalHost, 0);
}

// A client: the connection, the provider source and the data set.
struct BenchClient {
    explicit BenchClient(quint16 port)
    {
        RpcConnectOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = port;
        o.className = QString::fromLatin1(kClass);
        connection.connect(o);
        dataSet.setSource(&source);
        dataSet.setProviderName(QStringLiteral("dsBench"));
    }
    int open()
    {
        dataSet.close();
        dataSet.open();
        return dataSet.recordCount();
    }
    RpcConnection connection;
    client::RpcProviderSource source{connection};
    client::ClientDataSet dataSet;
};

// The same rows as a provider read end to end: engine, packet, loopback
// transport and the client data set opened on them.
void BM_ProviderRead(benchmark::State& state)
{
    if (!prepare()) {
        state.SkipWithError("no database cluster (QRT_PGHOST/QRT_PGPORT): skipped");
        return;
    }
    test::ServerThread server(serveBenchObject);
    BenchClient client(server.port());
    for (auto _ : state)
        if (client.open() != kRows)
            state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ProviderRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Peak memory of a client process that opens the set: this program run again
// as a client only, its high-water mark of resident memory before and after.
void reportClientMemory(quint16 port)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--client-memory"), QString::number(port)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::printf("provider_bench: client memory not measured: %s\n", child.readAllStandardError().constData());
        return;
    }
    std::printf("%s", child.readAllStandardOutput().constData());
}

// The high-water mark of this process's resident memory, in kB.
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

int clientMemoryRun(quint16 port)
{
    BenchClient client(port);
    const long before = peakResidentKb();
    const int rows = client.open();
    const long after = peakResidentKb();
    std::printf("provider_bench: client data set of %d rows x 20: peak resident memory %.1f MB "
                "(%.1f MB before the read)\n",
        rows, after / 1024.0, before / 1024.0);
    return rows == kRows ? 0 : 1;
}

// The ratio of the aim: a provider read end to end against libpq
// fetching the same rows, side by side, median of the rounds.
void reportRatio()
{
    if (!prepare())
        return;
    test::ServerThread server(serveBenchObject);
    BenchClient client(server.port());
    PGconn* conn = connectRaw(cluster().dbname);
    client.open();
    fetchDirect(conn);
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { client.dataSet.open(); }, [&] { benchmark::DoNotOptimize(fetchDirect(conn)); },
        [&] { client.dataSet.close(); });
    PQfinish(conn);
    char note[160];
    std::snprintf(
        note, sizeof note, "svc_Qort to an open data set %.0f ms, libpq %.0f ms", r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio("provider read 100,000 x 20: svc_Qort to data set vs libpq", 2.0, r, note);
    reportClientMemory(server.port());
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--client-memory") == 0)
        return clientMemoryRun(quint16(std::atoi(argv[2])));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!cluster().available())
        std::fprintf(stderr, "provider_bench: no database cluster (QRT_PGHOST/QRT_PGPORT); the reads are skipped\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportRatio();
    dropScratch();
    return 0;
}
