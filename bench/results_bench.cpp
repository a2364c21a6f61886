// The result by counterparty on the generated group (QRT_BENCH_OPS_DB, made
// by scripts/gen-operations through scripts/bench), for the business with the
// most operations over the twelve months up to its last full month:
// "dsCAPrfLoss" through svc_Qort to an open client data set against the same
// figures summed by hand over the row view with libpq (each line's result by
// nature, summed per counterparty, per group and in total).

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "ProcessMemory.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <string>

using namespace qrt;
using bench::scalar;
using bench::sqlTime;

namespace {

// Each approved stored line's result by nature, summed per counterparty,
// group and in total.
std::string handResults(int business, const QDateTime& from, const QDateTime& to)
{
    // A line counts as sold when it is outgoing and has both an invoice sum and a representative.
    // s.d is the signed delta and s.k the plain amount: a sold line with a delta of -30 and no k
    // gives proff 0 and loss 30, while an incoming line with k 50 gives proff 50. greatest skips a
    // null delta, so such a line adds 0. The CASEs have no ELSE, so a column without matching
    // lines sums to NULL, not 0. The grouping sets add a subtotal row per id_cagroup and one grand
    // total row, with NULL in the columns rolled up.
    return "SELECT j.id_cagroup, j.id_contragent, "
           "sum(CASE WHEN j.opervid IN (1, 3) THEN p.proff END), sum(CASE WHEN j.opervid IN (1, 3) THEN p.loss END), "
           "sum(CASE WHEN j.opervid = 2 THEN p.proff END), sum(CASE WHEN j.opervid = 2 THEN p.loss END), "
           "sum(CASE WHEN j.opervid = 4 THEN p.proff END), sum(CASE WHEN j.opervid = 4 THEN p.loss END), "
           "sum(CASE WHEN j.opervid = -1 THEN p.proff END), sum(CASE WHEN j.opervid = -1 THEN p.loss END), "
           "sum(CASE WHEN x.sold THEN j.crn_opersum_inv END), sum(CASE WHEN x.sold THEN j.operdeltacrn END) "
           "FROM op_journal j "
           "CROSS JOIN LATERAL (SELECT j.crn_opersum_inv IS NOT NULL AND j.id_repr IS NOT NULL AND NOT j.opertypein "
           "AS sold) x "
           "CROSS JOIN LATERAL (SELECT CASE WHEN j.opervid = -1 THEN j.operratedeltacrn WHEN x.sold THEN "
           "j.operdeltacrn "
           "ELSE 0 END AS d, CASE WHEN j.koeff IN (1, -1) AND j.opervid <> -1 AND NOT (j.opervid = 1 AND "
           "j.id_manufact_ext IS NOT NULL) THEN coalesce(j.opersummsys, 0) ELSE 0 END AS k) s "
           "CROSS JOIN LATERAL (SELECT greatest(s.d, 0) + CASE WHEN j.opertypein THEN s.k ELSE 0 END AS proff, "
           "greatest(-s.d, 0) + CASE WHEN j.opertypein THEN 0 ELSE s.k END AS loss) p "
           "WHERE j.id_business = "
        + std::to_string(business) + " AND j.hasviza AND NOT j.deleted AND NOT j.is_mirr "
        + "AND j.opervid IN (1, 2, 3, 4, -1) AND j.datecreate >= " + sqlTime(from)
        + " AND j.datecreate <= " + sqlTime(to) + " GROUP BY GROUPING SETS ((1, 2), (1), ()) ORDER BY 1, 2";
}

} // namespace

int main(int argc, char** argv)
{
    // Runs before the application object is made, because its constructor already sets up the main
    // thread's event dispatcher.
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("results_bench");
    // Without a database there is nothing to measure, and the run ends with 0 so that it does not
    // count as a failure.
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    // The day is added before the year is taken off: 28 February 2025 gives 1 March 2025, then 1
    // March 2024. The other way round would give 29 February 2024, a day too early.
    const QDateTime from(last.addDays(1).addYears(-1), QTime(0, 0));
    const QDateTime to(last, QTime(23, 59, 59, 999));
    bench::actAsBenchUser(direct);

    int status = 0;
    bench::QortServerThread qort(db);
    if (qort.port() == 0) {
        std::fprintf(stderr, "results_bench: %s\n", qPrintable(qort.error()));
        status = 1;
    } else {
        // The source refers to the connection and the data set to the source, so they are declared
        // in this order and destroyed in reverse.
        RpcConnection c;
        bench::loginBench(c, qort.port());
        client::RpcProviderSource source(c);
        client::ClientDataSet ds;
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("dsCAPrfLoss"));
        ds.setParamIfExists(u"@id_business", business);
        ds.setParamIfExists(u"@DateFrom", from);
        ds.setParamIfExists(u"@DateTo", to);
        ds.setParamIfExists(u"@OnlyNotZerro", true);
        const std::string sql = handResults(business, from, to);
        // This call gets midnight of the day after the period, one millisecond past `to`. The
        // count goes only into the note.
        const std::string lines = scalar(direct,
            "SELECT count(*) FROM op_result_lines(" + std::to_string(business) + ", " + sqlTime(from) + ", "
                + sqlTime(to.addMSecs(1)) + ")");
        // Both sides run once untimed, so that neither pays for a first run within the comparison.
        ds.open();
        bench::fetchAllValues(direct, sql);
        // Closing the data set is passed as a step of its own, outside the two compared bodies.
        const bench::RatioResult r = bench::sideBySide(
            7, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { ds.close(); });
        char note[240];
        std::snprintf(note, sizeof note, "%s lines, %d rows: svc_Qort to an open data set %.0f ms, libpq %.0f ms",
            lines.c_str(), ds.recordCount(), r.ours * 1e3, r.theirs * 1e3);
        bench::reportRatio(
            "dsCAPrfLoss busiest business, one year: svc_Qort to data set vs hand SQL over libpq", 2.0, r, note);
    }
    PQfinish(direct);
    return status;
}
