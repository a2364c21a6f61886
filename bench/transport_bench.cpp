// Transport speed: data packet encode/decode against a plain CBOR walk of
// the same bytes, and many connections calling at once on loopback.

#include "PacketCodec.h"
#include "ProcessMemory.h"
#include "RpcConnection.h"
#include "RpcServer.h"
#include "ServerThread.h"

#include <QCborStreamReader>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qrt;

namespace {

constexpr int kRows = 100000;
// Has to equal the number of notations and of values put into each row.
constexpr int kColumns = 20;

DataPacket bigPacket()
{
    // The order here is the order of the values in each row below. Every notation must parse,
    // since the result is dereferenced unchecked.
    const char* notations[kColumns] = {"id AI", "Name S255", "Short S50", "Price F", "Sum BCD19.4", "Amount F",
        "Cnt SI", "Flag B", "When DT", "Day D", "id_a I", "id_b I", "Descr S200", "Rate F", "Total BCD19.4", "Big LI",
        "Code S3!", "Disabled B", "Ver BY8", "Note S50"};
    DataPacket p;
    for (const char* n : notations)
        p.fields.append(*FieldDef::fromNotation(QString::fromLatin1(n)));
    p.rows.reserve(kRows);
    // A fixed UTC start keeps the data the same from run to run and free of the local time zone.
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int r = 0; r < kRows; ++r) {
        // The values depend only on r. id_b is null in every third row and Note in every fifth,
        // otherwise an empty string, so row 15 has both nulls and row 7 neither. Big is widened
        // before the shift, because r << 20 would overflow an int from r = 2048 on.
        Row row;
        row.reserve(kColumns);
        row << QVariant(r) << QVariant(QStringLiteral("Товар номер %1").arg(r))
            << QVariant(QStringLiteral("Т%1").arg(r)) << QVariant(r * 1.25)
            << decimalValue(Decimal(Int128(r) * 12345, 4)) << QVariant(r % 100 + 0.5)
            << QVariant::fromValue(qint16(r % 1000)) << QVariant(r % 2 == 0) << QVariant(base.addSecs(r * 60))
            << QVariant(base.date().addDays(r % 365)) << QVariant(r % 50) << (r % 3 ? QVariant(r) : nullValue())
            << QVariant(QStringLiteral("Описание")) << QVariant(1.0 / (r + 1)) << decimalValue(Decimal(r, 2))
            << QVariant(qint64(r) << 20) << QVariant(QStringLiteral("RUB")) << QVariant(false)
            << QVariant(QByteArray(8, char(r))) << (r % 5 ? QVariant(QString()) : nullValue());
        p.rows.append(row);
    }
    return p;
}

const DataPacket& packet()
{
    // Built on the first call and then shared. The benchmarks call this ahead of their timed
    // loops, so building the rows is not measured.
    static const DataPacket p = bigPacket();
    return p;
}

// Visits every item of a CBOR buffer as a generic reader would.
qint64 walk(QCborStreamReader& r)
{
    // The caller must have entered the container already. The loop runs until nothing is left in
    // it, which leaveContainer requires. Entered on [1, [2, 3]] it returns 4: the 1, the inner
    // array and its two numbers.
    qint64 items = 0;
    while (r.isValid() && r.hasNext()) {
        ++items;
        if (r.isContainer()) {
            r.enterContainer();
            items += walk(r);
            r.leaveContainer();
        } else if (r.isString()) {
            // A string may come in several chunks. Reading has to go on past the last Ok one,
            // because only the end-of-string result moves the reader to the next item.
            auto c = r.readString();
            while (c.status == QCborStreamReader::Ok)
                c = r.readString();
        } else if (r.isByteArray()) {
            auto c = r.readByteArray();
            while (c.status == QCborStreamReader::Ok)
                c = r.readByteArray();
        } else {
            r.next();
        }
    }
    return items;
}

qint64 walkAll(const QByteArray& bytes)
{
    QCborStreamReader r(bytes);
    qint64 items = 0;
    while (r.isValid()) {
        ++items;
        // A tag is a step of its own: it is counted, and the item it marks comes on the next turn.
        if (r.isTag()) {
            r.next();
            continue;
        }
        if (!r.isContainer()) {
            r.next();
            continue;
        }
        r.enterContainer();
        items += walk(r);
        r.leaveContainer();
    }
    return items;
}

void BM_PacketEncodeDecode(benchmark::State& state)
{
    const DataPacket& p = packet();
    // Declared outside the loop, since its size and the walk below need the bytes of the last
    // iteration.
    QByteArray bytes;
    for (auto _ : state) {
        bytes = PacketCodec::encode(p);
        DataPacket back = PacketCodec::decode(bytes);
        benchmark::DoNotOptimize(back.rows.size());
    }
    // Items are rows here, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bytes_per_row"] = double(bytes.size()) / kRows;

    // The same bytes walked by Qt's reader alone, for the ratio.
    const auto start = std::chrono::steady_clock::now();
    // Timed by hand after the measured loop has ended, so the walks do not add to the benchmark's
    // own time.
    constexpr int walks = 5;
    qint64 items = 0;
    for (int i = 0; i < walks; ++i)
        items += walkAll(bytes);
    benchmark::DoNotOptimize(items);
    const double walkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / walks;
    const double walkRate = kRows / walkSeconds;
    state.counters["cbor_walk_rows_per_s"] = walkRate;
    // The value is the time the walk would need for all iterations; the flags divide it by the
    // elapsed time and invert that, giving elapsed time over walk time. With 10 iterations and
    // 0.05 s a walk it is 0.5 s, and 2 s elapsed show as 4.
    state.counters["time_vs_walk"] = benchmark::Counter(double(kRows) * double(state.iterations()) / walkRate,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall time is used because the walk is measured by a steady clock as well; CPU time would make
// the ratio compare two different things.
BENCHMARK(BM_PacketEncodeDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_PacketEncode(benchmark::State& state)
{
    const DataPacket& p = packet();
    for (auto _ : state)
        benchmark::DoNotOptimize(PacketCodec::encode(p).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PacketEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PacketDecode(benchmark::State& state)
{
    // Encoded once before the loop, so only decoding is timed.
    const QByteArray bytes = PacketCodec::encode(packet());
    for (auto _ : state) {
        DataPacket back = PacketCodec::decode(bytes);
        benchmark::DoNotOptimize(back.rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PacketDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CborStreamWalk(benchmark::State& state)
{
    const QByteArray bytes = PacketCodec::encode(packet());
    for (auto _ : state)
        benchmark::DoNotOptimize(walkAll(bytes));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CborStreamWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

class NoopObject : public RpcObject {
public:
    CallOutcome call(const QString& member, QVariantList&) override
    {
        if (rpc::sameName(member, u"Noop"))
            return {};
        // No return follows, so this relies on unknownMember not returning.
        rpc::unknownMember(member);
    }
};

// 200 connections open at once, each calling a no-op member in a loop.
void BM_ManyConnections(benchmark::State& state)
{
    const int connections = int(state.range(0));
    constexpr int callsEach = 200;
    // One server serves all iterations. Port 0 lets the system pick a free port, which is read
    // back below.
    test::ServerThread server([](RpcServer& s, QString*) {
        s.registerClass(QStringLiteral("Bench.Noop"), [](const RpcPeer&) { return std::make_unique<NoopObject>(); });
        return s.listen(QHostAddress::LocalHost, 0);
    });
    const quint16 port = server.port();

    // Shared by the client threads and summed over all iterations.
    std::atomic<qint64> errors{0}, calls{0};
    for (auto _ : state) {
        // The threads hold references to these two, which is sound because they are all joined
        // before the iteration ends.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> clients;
        for (int i = 0; i < connections; ++i) {
            clients.emplace_back([&] {
                RpcConnection c;
                try {
                    RpcConnectOptions o;
                    o.host = QStringLiteral("127.0.0.1");
                    o.port = port;
                    o.className = QStringLiteral("Bench.Noop");
                    c.connect(o);
                } catch (const RpcError&) {
                    ++errors;
                }
                // Counted after a failed connect too, or the main thread would wait for this
                // client forever.
                ++ready;
                while (!go)
                    std::this_thread::yield();
                // A client that never connected makes no calls, and one that loses its connection
                // stops; its remaining calls count neither as calls nor as errors.
                for (int k = 0; k < callsEach && c.isConnected(); ++k) {
                    try {
                        c.call(QStringLiteral("Noop"));
                        ++calls;
                    } catch (const RpcError&) {
                        ++errors;
                    }
                }
            });
        }
        while (ready < connections)
            std::this_thread::yield();
        // Taken before the gate opens, so that no call runs ahead of the clock. Starting threads
        // and connecting are left out of the time.
        const auto start = std::chrono::steady_clock::now();
        go = true;
        for (auto& t : clients)
            t.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Divided by the manually set time: 200 connections with 200 calls each over 3 iterations make
    // 120000 calls if none fails.
    state.counters["calls_per_s"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
    state.counters["errors"] = double(errors);
    state.counters["connections"] = connections;
}
BENCHMARK(BM_ManyConnections)->Arg(200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv, so whatever the next check finds is unknown and
    // ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
