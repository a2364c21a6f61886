// Client data set over 100,000 rows of 20 columns: opening from a packet,
// sorting by two fields (against std::stable_sort of the same keys),
// filtering, locating and reading the grid model end to end.

#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "PacketCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace qrt;
using namespace qrt::client;

namespace {

// The texts of the two reports name 100,000 rows themselves and do not follow this constant.
constexpr int kRows = 100000;

// Built on the first call and shared by reference afterwards, so generating the rows costs no
// benchmark more than once. The fixed seed gives the same rows in every run, which keeps results
// comparable.
const DataPacket& packet()
{
    static const DataPacket p = [] {
        DataPacket p;
        const char* const notation[] = {"id I", "id_Grp I", "Qty I", "Num SI", "Code I", "Price F", "Amount F",
            "Rate F", "Weight F", "Koef F", "Name S100", "Comment S255", "Code2 S20", "City S50", "Sum BCD19.4",
            "Vat BCD19.2", "Made DT", "Day D", "Ok B", "Disabled B"};
        // The order here sets the field numbers used further down: 5 Price, 6 Amount, 10 Name, 11
        // Comment. The result is dereferenced unchecked, so every notation has to parse.
        for (const char* n : notation)
            p.fields.append(*FieldDef::fromNotation(QString::fromLatin1(n)));
        std::mt19937 rng(42);
        const QStringList cities = {QStringLiteral("Москва"), QStringLiteral("Тверь"), QStringLiteral("Омск"),
            QStringLiteral("Казань"), QStringLiteral("Пермь")};
        p.rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // One random number feeds all columns except id and Comment. For r = 123456 the group
            // is 6, Qty 456, Price 34.56, City the second in the list and Code2 K-156.
            const int r = int(rng() % 1000000);
            Row row;
            row.reserve(20);
            // Values are appended in the order of the notation list; a column moved there has to
            // move here as well.
            row << i << (r % 50) << (r % 1000) << QVariant::fromValue(qint16(r % 300)) << r;
            row << (r % 10000) / 100.0 << r / 7.0 << 1.0 + (r % 13) / 10.0 << (r % 77) * 0.5 << (r % 3) * 0.25;
            // The letter is one of 32 and the number one of 5,000, but both come from r and repeat
            // together after 20,000 values. So 100,000 rows hold at most 20,000 different names,
            // and a sort by Name often has to go on to Amount. Comment carries i and is unique.
            row << QStringLiteral("Товар %1 %2").arg(QChar(u'А' + r % 32)).arg(r % 5000)
                << QStringLiteral("Комментарий к строке %1").arg(i) << QStringLiteral("K-%1").arg(r % 900)
                << cities[r % cities.size()];
            row << decimalValue(Decimal(Int128(r) * 37, 4)) << decimalValue(Decimal(Int128(r % 10000), 2));
            row << dateTimeValue(QDate(2024, 1, 1).addDays(r % 365), QTime(r % 24, r % 60))
                << QVariant(QDate(2024, 1, 1).addDays(r % 365)) << QVariant(r % 2 == 0) << QVariant(r % 17 == 0);
            p.rows.append(row);
        }
        return p;
    }();
    return p;
}

void BM_OpenFromPacket(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The packet is copied with the clock stopped because open() is given it by move; the
        // shared one must stay whole for the other benchmarks.
        DataPacket copy = packet();
        auto ds = std::make_unique<ClientDataSet>();
        state.ResumeTiming();
        ds->open(std::move(copy));
        benchmark::DoNotOptimize(ds->recordCount());
        // Freeing the data set is left out of the measured time too.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFromPacket)->Unit(benchmark::kMillisecond);

// A provider that hands over the encoded packet, as the transport does.
class EncodedSource : public ProviderSource {
public:
    // Encoded once, when the source is constructed, so no timed loop pays for the encoding.
    QByteArray bytes = PacketCodec::encode(packet());
    ParamList getParams(const QString&) override { return {}; }
    DataPacket getRecords(const QString&, const ParamList&) override { return PacketCodec::decode(bytes); }
    // Returns the bytes still encoded, which leaves the decoding to the data set. QByteArray
    // shares its data, so the return copies no packet.
    Records fetchRecords(const QString&, const ParamList&) override { return {{}, bytes}; }
    ApplyResult applyUpdates(const QString&, const ChangePacket&, int, const ParamList&) override { return {}; }
    ParamList execute(const QString&, const ParamList& params) override { return params; }
};

// Opening from the encoded packet: decoding straight into the storage.
void BM_OpenFromEncoded(benchmark::State& state)
{
    // Declared before the data set, which is given its address, so the source is destroyed after
    // it.
    EncodedSource source;
    ClientDataSet ds;
    ds.setSource(&source);
    ds.setProviderName(QStringLiteral("ds"));
    for (auto _ : state) {
        // Part of the measured time, unlike the clean-up in BM_OpenFromPacket: from the second
        // round on it closes the rows of the round before.
        ds.close();
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["packet_MB"] = double(source.bytes.size()) / 1e6;
}
BENCHMARK(BM_OpenFromEncoded)->Unit(benchmark::kMillisecond);

// Sorts by Name ascending (without letter case) and Amount descending; the
// counter "ratio" compares with std::stable_sort of the same prepared keys.
void BM_SortTwoFields(benchmark::State& state)
{
    ClientDataSet ds;
    ds.open(packet());
    struct Key {
        QString name;
        double amount;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(kRows);
    // The names are folded before any timing, so std::stable_sort is spared the folding and the
    // reading of values.
    for (int r = 0; r < kRows; ++r)
        keys.push_back({ds.valueAt(r, 10).toString().toCaseFolded(), ds.valueAt(r, 6).toDouble(), r});
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ds.setSort({{QStringLiteral("Name")}, {QStringLiteral("Amount"), true}});
        // Taken before PauseTiming(), so that the cost of that call stays out of the figure.
        const double a = t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        // Undoes the order, so the next round sorts from the packet's order again.
        ds.clearSort();
        // A fresh copy for each round, since keys already in order would be cheaper to sort.
        std::vector<Key> copy = keys;
        t.restart();
        std::stable_sort(copy.begin(), copy.end(), [](const Key& x, const Key& y) {
            const int c = x.name.compare(y.name);
            // Different names decide at once. Equal names fall through to the amount, larger
            // first, and a full tie returns false both ways, as a strict ordering requires.
            if (c != 0)
                return c < 0;
            return x.amount > y.amount;
        });
        theirs += t.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(copy.front().row);
        state.ResumeTiming();
        ours += a;
    }
    // Means for one iteration. The ratio is taken from the sums and stays 0 when nothing was
    // measured for std::stable_sort.
    state.counters["ours_ms"] = ours / double(state.iterations());
    state.counters["stable_sort_ms"] = theirs / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_SortTwoFields)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state)
{
    ClientDataSet ds;
    ds.open(packet());
    ds.setFiltered(true);
    // Here && joins two parsed conditions into one expression over Name and Price. Both texts must
    // parse, as the results are dereferenced unchecked.
    const FilterExpr a = *parseTitleFilter(QStringLiteral("товар б"), ds.field(10).def)
        && *parseTitleFilter(QStringLiteral(">= 50"), ds.field(5).def);
    const FilterExpr b = FilterExpr::where(QStringLiteral("City"), FilterOp::Equal, QStringLiteral("омск"));
    bool flip = false;
    for (auto _ : state) {
        // flip starts false, so the first round takes a, the next b, and so on. The filter thus
        // changes in every round, and the reported time is a mean over two different filters.
        ds.setFilter((flip = !flip) ? a : b);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_Locate(benchmark::State& state)
{
    ClientDataSet ds;
    ds.open(packet());
    // The comment of row 99,990 ends in its own number, so a search from the top passes nearly all
    // rows before it matches. Upper case makes the match depend on the case-insensitive option.
    const QString wanted = ds.valueAt(kRows - 10, 11).toString().toUpper();
    for (auto _ : state) {
        // Puts the cursor back at the start, since the search before left it near the end.
        ds.first();
        benchmark::DoNotOptimize(ds.locate(QStringLiteral("Comment"), wanted, LocateCaseInsensitive));
    }
}
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);

void BM_ScrollModel(benchmark::State& state)
{
    ClientDataSet ds;
    ds.open(packet());
    // Gives Amount a display format, so that formatting numbers is part of the cost of reading the
    // cells.
    ds.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("### ### ### ##0.00"));
    DataSetModel model(&ds);
    const int cols = model.columnCount();
    for (auto _ : state) {
        // The summed text lengths give the reads a result to hand to DoNotOptimize, so the
        // compiler cannot drop them. One iteration reads 2,000,000 cells.
        qsizetype chars = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < cols; ++c)
                chars += model.data(model.index(r, c)).toString().size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_ScrollModel)->Unit(benchmark::kMillisecond);

struct SortKey {
    QString name;
    double amount;
    int row;
};

// Our sort by Name (without letter case) and Amount descending against
// std::stable_sort of the same keys prepared beforehand, side by side.
void reportSortRatio()
{
    ClientDataSet ds;
    ds.open(packet());
    std::vector<SortKey> keys;
    keys.reserve(kRows);
    for (int r = 0; r < kRows; ++r)
        keys.push_back({ds.valueAt(r, 10).toString().toCaseFolded(), ds.valueAt(r, 6).toDouble(), r});
    // Empty at first: the third function below fills it, and the sort of the second relies on
    // that.
    std::vector<SortKey> copy;
    const bench::RatioResult r = bench::sideBySide(
        11,
        [&] {
            ds.setSort({{QStringLiteral("Name")}, {QStringLiteral("Amount"), true}});
        },
        [&] {
            std::stable_sort(copy.begin(), copy.end(), [](const SortKey& x, const SortKey& y) {
                const int c = x.name.compare(y.name);
                if (c != 0)
                    return c < 0;
                return x.amount > y.amount;
            });
        },
        [&] {
            // Restores the starting point of both sides: the data set in packet order and the keys
            // unsorted.
            ds.clearSort();
            copy = keys;
        });
    char note[160];
    std::snprintf(note, sizeof note, "data set %.1f ms, std::stable_sort %.1f ms", r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio("data set sort by two fields, 100,000 rows: vs std::stable_sort", 1.5, r, note);
}

// What a grid asks when the user scrolls: data() of the visible cells (40
// rows x 20 columns) at a place anywhere in the 100,000 rows; the median time
// of one such page against one frame of the screen (16 ms).
void reportScroll()
{
    ClientDataSet ds;
    ds.open(packet());
    ds.setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("### ### ### ##0.00"));
    DataSetModel model(&ds);
    const int cols = model.columnCount();
    // A fixed seed, so every run visits the same 200 places.
    std::mt19937 rng(7);
    std::vector<double> pages;
    for (int i = 0; i < 200; ++i) {
        // The highest top is 99,959, so the last row of a page is at most 99,998 and stays inside
        // the data.
        const int top = int(rng() % (kRows - 40));
        pages.push_back(bench::seconds([&] {
            qsizetype chars = 0;
            for (int r = top; r < top + 40; ++r)
                for (int c = 0; c < cols; ++c)
                    chars += model.data(model.index(r, c)).toString().size();
            benchmark::DoNotOptimize(chars);
        }));
    }
    // One pass over all cells, given in the note only and not held against the bound.
    const double whole = bench::seconds([&] {
        qsizetype chars = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < cols; ++c)
                chars += model.data(model.index(r, c)).toString().size();
        benchmark::DoNotOptimize(chars);
    });
    char note[160];
    std::snprintf(note, sizeof note, "every cell of every row once: %.2f s", whole);
    // The median page, turned from seconds into milliseconds; a few slow pages do not decide the
    // result.
    bench::reportBound("grid page of 40 rows at any place in 100,000 rows", "ms", 16, bench::median(pages) * 1e3, note);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv. A filter given there limits the
    // registered benchmarks only; the two reports below run in any case.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportSortRatio();
    reportScroll();
    return 0;
}
