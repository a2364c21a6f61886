// The operations journal on the generated group (QRT_BENCH_OPS_DB, made by
// scripts/gen-operations through scripts/bench): "dsArc2" for one business end
// to end (svc_Qort, transport, client data set) against libpq reading a plain
// SELECT of the same rows and columns, for one month and for a period of about
// 20,000 rows; every journal provider of one business and month; the journal
// frame (TfArc, offscreen) opened on both periods until its first paint, a
// single operation's refresh, the client filter and re-sorts per key; the bulk
// visa of 1,000 operations; a year narrowed to one counterparty and to a word
// of the comment, each against the same work over libpq. With
// QRT_JOURNAL_KEYS_ONLY=n only the client keys run, n rounds (for a profiler);
// QRT_JOURNAL_FRAME_ONLY=n only the frame opened on the month, n times;
// QRT_JOURNAL_NARROWED_ONLY=1 only the year narrowed to a counterparty and to a word.

#include "ArcBulk.h"
#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchVsLibpq.h"
#include "ClientConfig.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "ProcessMemory.h"
#include "ProviderCatalog.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "SharedRecords.h"
#include "frArc.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qrt;
using namespace qrt::client;
using bench::columnsOf;
using bench::rowsOf;
using bench::scalar;
using bench::sqlTime;

namespace {

struct Period {
    int business;
    QDateTime from;
    QDateTime to; // the last day, 23:59:59.999
    QString ids; // operations of the period for "dsArcBy_Ones"
};

// A client data set on a provider of the journal, its period set.
struct JournalClient {
    JournalClient(RpcConnection& c, const char* provider)
        : source(c)
    {
        dataSet.setSource(&source);
        dataSet.setProviderName(QString::fromLatin1(provider));
    }
    int open(const Period& p)
    {
        dataSet.close();
        dataSet.setParamIfExists(u"@id_business", p.business);
        dataSet.setParamIfExists(u"@DateFrom", p.from);
        dataSet.setParamIfExists(u"@DateTo", p.to);
        dataSet.setParamIfExists(u"@id_OperList", p.ids);
        dataSet.open();
        return dataSet.recordCount();
    }
    client::RpcProviderSource source;
    client::ClientDataSet dataSet;
};

// libpq alone: the provider's rows and columns read from the tables through
// the row view, with the business, period and narrowing as constants.
std::string directSql(const char* provider, const Period& p, const std::string& narrowing = {})
{
    return "SELECT " + columnsOf(provider) + " FROM op_journal WHERE id_business = " + std::to_string(p.business)
        + " AND NOT deleted AND datecreate >= " + sqlTime(p.from) + " AND datecreate <= " + sqlTime(p.to) + narrowing
        + " ORDER BY datecreate, id_oper, is_mirr, id_operware";
}

void compare(RpcConnection& c, PGconn* direct, const Period& p, const char* path)
{
    JournalClient client(c, "dsArc2");
    const int rows = client.open(p);
    const std::string sql = directSql("dsArc2", p);
    bench::fetchAllValues(direct, sql);
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { client.dataSet.open(); }, [&] { bench::fetchAllValues(direct, sql); },
        [&] { client.dataSet.close(); });
    char note[200];
    std::snprintf(note, sizeof note, "%d rows x %d fields: svc_Qort to an open data set %.0f ms, libpq %.0f ms", rows,
        int(client.dataSet.fieldCount()), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio(path, 2.0, r, note);
}

// The period of the frame's date edits (whole days) as the user picks it.
int openFrame(TfArc& frame, const Period& p)
{
    TParamBlnc params;
    InitParamBlnc(params);
    params.id_business = p.business;
    params.DateFrom = p.from.date();
    params.DateTo = p.to.date();
    frame.SetParams(params);
    frame.ApplyOperFilter();
    frame.grab();
    return frame.dataSet()->recordCount();
}

// The frame opened on a period until its first paint (provider read, data
// set, model, grid, footer sums) against libpq reading the same rows.
void compareFrame(TfArc& frame, PGconn* direct, const Period& p, const char* path)
{
    int rows = 0;
    bench::reportVsLibpq(
        path, direct, directSql("dsArc2", p), 7, "frame to first paint", [&] { rows = openFrame(frame, p); },
        [&] { return rows; });
}

// One operation's rows re-read into the open frame against libpq reading them.
void compareRefresh(TfArc& frame, PGconn* direct, int id)
{
    Switches().FArcOptim = true;
    const std::string sql = "SELECT " + columnsOf("dsArcBy_Ones")
        + " FROM op_journal WHERE id_oper = " + std::to_string(id) + " ORDER BY is_mirr, id_operware";
    const bench::RatioResult r = bench::sideBySide(
        15, [&] { frame.RefreshRows(id, false); }, [&] { bench::fetchAllValues(direct, sql); });
    char note[200];
    std::snprintf(note, sizeof note, "operation %d, %d rows, in a month of %d rows: %.2f ms, libpq %.2f ms", id,
        rowsOf(direct, sql), frame.dataSet()->recordCount(), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio("journal frame: single-operation refresh vs libpq reading its rows", 2.0, r, note);
}

double maxOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Whether the grid's footer shows the column: not hidden and in sight, the
// only footers its paint reads.
bool footerInSight(DataGrid& grid, int column)
{
    const QHeaderView* h = grid.view()->horizontalHeader();
    if (h->isSectionHidden(column))
        return false;
    const int left = h->sectionViewportPosition(column);
    return left + h->sectionSize(column) >= 0 && left <= grid.view()->viewport()->width();
}

// One key or title click in its phases: the change itself with the
// controls held back (rows matched or sorted, the view rebuilt), the grid
// told (model and view), the footer sums in sight, the paint. The footers
// out of sight (hidden or scrolled away) are read after, untimed in the
// total, as the grid reads them only when they come into sight; their time
// goes to the detail.
struct Phases {
    std::vector<double> totals;
    std::array<double, 4> slowest{}; // the phases of the slowest
    double outOfSight = 0; // the longest read of the footers out of sight
    void time(TfArc& frame, const std::function<void()>& change)
    {
        ClientDataSet* ds = frame.dataSet();
        DataGrid* grid = frame.grid();
        DataSetModel* model = grid->model();
        std::array<double, 4> phase{};
        phase[0] = bench::seconds([&] {
            ds->disableControls();
            change();
        });
        phase[1] = bench::seconds([&] { ds->enableControls(); });
        phase[2] = bench::seconds([&] {
            for (int c = 0; c < model->columnCount(); ++c)
                if (footerInSight(*grid, c))
                    model->footerValue(c, 0);
        });
        phase[3] = bench::seconds([&] { frame.grab(); });
        outOfSight = std::max(outOfSight, bench::seconds([&] {
            for (int c = 0; c < model->columnCount(); ++c)
                if (!footerInSight(*grid, c))
                    model->footerValue(c, 0);
        }));
        totals.push_back(phase[0] + phase[1] + phase[2] + phase[3]);
        if (totals.back() >= *std::max_element(totals.begin(), totals.end()))
            slowest = phase;
    }
};

// The text filter typed key by key and re-sorts by title, each with its
// paint; the phases of the slowest go with the figure.
void clientKeys(TfArc& frame)
{
    const int rows = frame.dataSet()->recordCount();
    Phases filter;
    for (const char* typed : {"с", "ср", "сро", "сроч", "срочн", "срочно", "срочн", "сроч", "сро", "ср", "с", ""}) {
        frame.edFlt->setText(QString::fromUtf8(typed));
        filter.time(frame, [&] { frame.applyTextFilter(); });
    }
    Phases sort;
    const QList<GridColumn> columns = frame.grid()->model()->columns();
    for (const char* field : {"DateCreate", "SummSys", "ContrAgentName", "WareName", "OperNum", "id_Oper"})
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).field.compare(QString::fromLatin1(field), Qt::CaseInsensitive) == 0)
                for (int twice = 0; twice < 2; ++twice)
                    sort.time(frame, [&] { frame.grid()->sortByColumn(c); });
    char note[400];
    std::snprintf(note, sizeof note,
        "%d rows, %zu keys typed and cleared, median %.1f ms a key; slowest: match %.1f, grid told %.1f, footers "
        "in sight %.1f, paint %.1f ms; footers out of sight (untimed) at most %.1f ms",
        rows, filter.totals.size(), bench::median(filter.totals) * 1e3, filter.slowest[0] * 1e3,
        filter.slowest[1] * 1e3, filter.slowest[2] * 1e3, filter.slowest[3] * 1e3, filter.outOfSight * 1e3);
    bench::reportBound("journal frame: client text filter, slowest key", "ms", 16, maxOf(filter.totals) * 1e3, note);
    std::snprintf(note, sizeof note,
        "%d rows, %zu title clicks over 6 columns, median %.1f ms a click; slowest: sort %.1f, grid told %.1f, "
        "footers in sight %.1f, paint %.1f ms",
        rows, sort.totals.size(), bench::median(sort.totals) * 1e3, sort.slowest[0] * 1e3, sort.slowest[1] * 1e3,
        sort.slowest[2] * 1e3, sort.slowest[3] * 1e3);
    bench::reportBound("journal frame: re-sort by a title, slowest click", "ms", 16, maxOf(sort.totals) * 1e3, note);
}

// Bulk visa of 1,000 operations through svc_Qort (the frame's call) against
// the same function over libpq in one transaction, rolled back; the visas are
// removed before each side (not timed) and left in place at the end.
void compareBulkVisa(PGconn* direct, int business)
{
    const std::string ids = scalar(direct,
        "SELECT string_agg(id_oper::text, ',') FROM (SELECT id_oper FROM oper WHERE id_business = "
            + std::to_string(business)
            + " AND NOT deleted AND checkdate IS NOT NULL AND opervid IN (1, 2) AND NOT (opervid = 1 AND "
              "opertypein) ORDER BY datecreate DESC LIMIT 1000) x");
    QList<int> list;
    for (const QString& id : QString::fromStdString(ids).split(u','))
        list << id.toInt();
    bench::actAsBenchUser(direct);
    const std::string unvisa = "SELECT \"OP_OperListDelCheckDate\"('" + ids + "')";
    const std::string visa = "SELECT \"OP_OperListSetCheckDate\"('" + ids + "')";
    std::vector<double> ours, theirs, ratios;
    qsizetype refusedOurs = 0, refusedTheirs = 0;
    for (int round = 0; round < 5; ++round) {
        scalar(direct, unvisa);
        ours.push_back(bench::seconds([&] { refusedOurs += RunBulkAction(ArcBulkAction::Visa, list).size(); }));
        bench::execute(direct, "BEGIN");
        scalar(direct, unvisa);
        theirs.push_back(bench::seconds([&] {
            const std::string refused = scalar(direct, visa);
            refusedTheirs += refused.empty() ? 0 : std::count(refused.begin(), refused.end(), '\n') + 1;
        }));
        bench::execute(direct, "ROLLBACK");
        ratios.push_back(ours.back() / theirs.back());
    }
    const bench::RatioResult r{bench::median(ratios), bench::median(ours), bench::median(theirs)};
    char note[200];
    std::snprintf(note, sizeof note,
        "%lld operations (sales and money): svc_Qort %.0f ms, libpq %.0f ms; refused %lld / %lld",
        (long long)list.size(), r.ours * 1e3, r.theirs * 1e3, (long long)refusedOurs, (long long)refusedTheirs);
    bench::reportRatio("bulk visa of 1,000 operations: svc_Qort vs libpq, one transaction", 2.0, r, note);
    // The visas leave dead row versions at the end of the date index, which the
    // planner walks when it probes the newest dates: the next run starts clean.
    bench::execute(direct, "VACUUM oper");
}

// A year of the business narrowed by one provider parameter, end to end,
// against the hand-written statement over libpq.
void compareNarrowed(RpcConnection& c, PGconn* direct, const Period& year, const char* provider, QStringView param,
    const QVariant& value, const std::string& narrowing, const char* path)
{
    JournalClient client(c, provider);
    client.dataSet.setParamIfExists(param, value);
    const int rows = client.open(year);
    const std::string sql = directSql(provider, year, narrowing);
    bench::fetchAllValues(direct, sql);
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { client.dataSet.open(); }, [&] { bench::fetchAllValues(direct, sql); },
        [&] { client.dataSet.close(); });
    char note[200];
    std::snprintf(note, sizeof note, "%d rows (libpq %d): svc_Qort to an open data set %.1f ms, libpq %.1f ms", rows,
        rowsOf(direct, sql), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio(path, 2.0, r, note);
}

// The journal frame's rows (QRT_JOURNAL_FRAME_ONLY / QRT_JOURNAL_KEYS_ONLY run one part); 1 when the client
// cannot log in.
int frameRows(quint16 port, PGconn* direct, const Period& month, const Period& large, int business, int frameRounds,
    int keyRounds)
{
    auto dm = std::make_unique<TDM>();
    if (!bench::loginClient(*dm, port)) {
        std::fprintf(stderr, "journal_bench: the client did not log in\n");
        return 1;
    }
    Switches().FIsMegaFlt = true; // the text filter shown
    TfArc frame;
    frame.resize(1400, 900);
    frame.show();
    if (frameRounds > 0) {
        std::vector<double> times;
        for (int i = 0; i < frameRounds; ++i)
            times.push_back(bench::seconds([&] { openFrame(frame, month); }));
        std::sort(times.begin(), times.end());
        std::printf("journal frame, one month, %d opens: median %.1f ms, fastest %.1f ms\n", frameRounds,
            times[times.size() / 2] * 1e3, times.front() * 1e3);
    } else if (keyRounds > 0) {
        openFrame(frame, large);
        for (int i = 0; i < keyRounds; ++i)
            clientKeys(frame);
    } else {
        compareFrame(frame, direct, month, "journal frame, one month, to first paint vs libpq");
        compareRefresh(frame, direct, month.ids.section(u',', 0, 0).toInt());
        compareFrame(frame, direct, large, "journal frame, about 20,000 rows, to first paint vs libpq");
        clientKeys(frame);
        compareBulkVisa(direct, business);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("journal_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // The business with the most operations and its last full month.
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const QTime end(23, 59, 59, 999);
    Period month{business, QDateTime(QDate(last.year(), last.month(), 1), QTime(0, 0)), QDateTime(last, end), {}};
    month.ids = QString::fromStdString(scalar(direct,
        "SELECT string_agg(id_oper::text, ',') FROM (SELECT id_oper FROM oper WHERE id_business = "
            + std::to_string(business) + " AND datecreate >= " + sqlTime(month.from)
            + " AND datecreate <= " + sqlTime(month.to) + " ORDER BY id_oper LIMIT 120) x"));
    // The shortest period back from that day that holds about 20,000 journal rows.
    const QDate first = QDate::fromString(
        QString::fromStdString(scalar(direct,
            "SELECT min(d)::date FROM (SELECT o.datecreate::date d, sum(greatest(1, (SELECT count(*) FROM oper_ware w "
            "WHERE w.id_oper = o.id_oper))) OVER (ORDER BY o.datecreate::date DESC) n FROM oper o WHERE "
            "o.id_business = "
                + std::to_string(business) + " AND NOT o.deleted AND o.datecreate <= '"
                + last.toString(Qt::ISODate).toStdString() + " 23:59:59.999') x WHERE n <= 20000")),
        Qt::ISODate);
    const Period large{business, QDateTime(first, QTime(0, 0)), QDateTime(last, end), {}};

    int status = 0;
    {
        bench::QortServerThread qort(db);
        if (qort.port() == 0) {
            std::fprintf(stderr, "journal_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            RpcConnection c;
            bench::loginBench(c, qort.port());
            // QRT_JOURNAL_KEYS_ONLY=n: only the client keys on about 20,000 rows, n rounds (for a profiler).
            const int keyRounds = qEnvironmentVariableIntValue("QRT_JOURNAL_KEYS_ONLY");
            const int frameRounds = qEnvironmentVariableIntValue("QRT_JOURNAL_FRAME_ONLY");
            // QRT_JOURNAL_NARROWED_ONLY=1: only the year narrowed to a counterparty and to a comment word.
            const bool narrowedOnly = qEnvironmentVariableIntValue("QRT_JOURNAL_NARROWED_ONLY") > 0;
            if (keyRounds == 0 && frameRounds == 0 && !narrowedOnly) {
                compare(c, direct, month, "dsArc2 one business, one month: svc_Qort to data set vs libpq");
                compare(c, direct, large, "dsArc2 one business, about 20,000 rows: svc_Qort to data set vs libpq");
                for (const char* provider : {"dsArc2", "dsA4", "dsArcOld", "dsArcBy_Ones", "dsMinus", "dsFoget",
                         "dsSelf", "dsArc201", "dsGoodsRez"}) {
                    JournalClient client(c, provider);
                    int rows = 0;
                    const double s = bench::seconds([&] { rows = client.open(month); });
                    char note[120];
                    std::snprintf(note, sizeof note, "%d rows", rows);
                    bench::reportBound(
                        (std::string(provider) + " one business, one month, end to end").c_str(), "s", 1.0, s, note);
                }
            }
            if (keyRounds == 0 && frameRounds == 0) {
                const Period year{
                    business, QDateTime(last.addYears(-1).addDays(1), QTime(0, 0)), QDateTime(last, end), {}};
                const int counterparty = std::stoi(scalar(direct,
                    "SELECT r.id_contragent FROM oper o JOIN repr r ON r.id_repr = o.id_repr WHERE o.id_business = "
                        + std::to_string(business) + " AND o.datecreate >= " + sqlTime(year.from)
                        + " AND o.datecreate <= " + sqlTime(year.to)
                        + " GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
                compareNarrowed(c, direct, year, "dsArc2", u"@id_ContrAgent", counterparty,
                    " AND id_repr = ANY ('"
                        + scalar(direct,
                            "SELECT array_agg(id_repr)::text FROM repr WHERE id_contragent = "
                                + std::to_string(counterparty))
                        + "')",
                    "dsArc2 one business, a year, one counterparty: svc_Qort to data set vs indexed SQL over libpq");
                compareNarrowed(c, direct, year, "dsA4", u"@OpComm", QStringLiteral("срочно"),
                    " AND opcomment ILIKE '%срочно%'",
                    "dsA4 one business, a year, a word of the comment: svc_Qort to data set vs indexed SQL over libpq");
            }
            if (!narrowedOnly)
                status = frameRows(qort.port(), direct, month, large, business, frameRounds, keyRounds);
        }
    }
    PQfinish(direct);
    return status;
}
