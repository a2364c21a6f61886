// Balances on the generated group (QRT_BENCH_OPS_DB, made by
// scripts/gen-operations through scripts/bench), for the business with the
// most operations: the operation totals of its last full year ("UN_ArcSumm")
// against the same aggregate written by hand over the row view, both over
// libpq; and the light journal of its last full month ("dsBlnDetail" through
// svc_Qort to a client data set) against libpq reading the same rows.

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

// The totals' groups summed straight from the row view: the journal's rows
// of the business and period (both halves, deleted ones left out), each row's
// contributions by tab, group and currency.
std::string handTotals(int business, const QDateTime& from, const QDateTime& to)
{
    return "SELECT p.tab, p.grp, p.cur, sum(p.amt) FROM op_journal j "
           "CROSS JOIN LATERAL (SELECT CASE WHEN j.opervid IN (2, 102) THEN 1 WHEN j.opervid IN (1, 101) THEN 2 "
           "WHEN j.opervid = 3 THEN 3 WHEN j.opervid = 4 THEN 4 WHEN j.opervid = -1 THEN 5 END AS k, "
           "CASE WHEN j.opertypein THEN 1 ELSE -1 END AS sg) x "
           "CROSS JOIN LATERAL (VALUES "
           "(0, -1, j.id_currencybsn, CASE WHEN j.opertypein THEN j.opersum_offercalced END), "
           "(0, -2, j.id_currencybsn, CASE WHEN NOT j.opertypein THEN j.opersum_offercalced END), "
           "(0, -3, j.id_currencybsn, j.opersum_offercalced * x.sg), (0, -4, j.id_currencybsn, j.opertotaldeltacrn), "
           "(0, -5, j.id_currencybsn, j.operratedeltacrn), "
           "(x.k, -1, j.id_currencyoper, CASE WHEN j.opertypein THEN j.summoper END), "
           "(x.k, -2, j.id_currencyoper, CASE WHEN NOT j.opertypein THEN j.summoper END), "
           "(x.k, -3, CASE WHEN x.k IN (2, 3) THEN j.id_currencybsn ELSE j.id_currencyoper END, "
           "CASE WHEN x.k IN (2, 3) THEN CASE WHEN NOT j.opertypein THEN j.crn_opersum_inv END "
           "ELSE j.summoper * x.sg END), "
           "(x.k, -4, j.id_currencybsn, CASE WHEN x.k IN (1, 4) OR (x.k IN (2, 3) AND NOT j.opertypein) "
           "THEN j.opertotaldeltacrn END), "
           "(x.k, -5, j.id_currencybsn, CASE WHEN x.k IN (1, 2, 3) THEN j.operratedeltacrn END)) p(tab, grp, cur, amt) "
           "WHERE j.id_business = "
        + std::to_string(business) + " AND NOT j.deleted AND j.datecreate >= " + sqlTime(from)
        + " AND j.datecreate <= " + sqlTime(to)
        + " AND p.tab IS NOT NULL AND p.cur IS NOT NULL AND p.amt <> 0 GROUP BY 1, 2, 3 ORDER BY 1, 2 DESC, 3";
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("balances_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // The business with the most operations and its last full month.
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const QTime end(23, 59, 59, 999);
    const QDateTime yearFrom(last.addDays(1).addYears(-1), QTime(0, 0));
    const QDateTime monthFrom(QDate(last.year(), last.month(), 1), QTime(0, 0));
    const QDateTime to(last, end);
    bench::actAsBenchUser(direct);

    // Totals of a year: the function against the hand-written aggregate.
    const std::string ours = "SELECT * FROM \"UN_ArcSumm\"(" + std::to_string(business) + ", " + sqlTime(yearFrom)
        + ", " + sqlTime(to) + ")";
    const std::string theirs = handTotals(business, yearFrom, to);
    const std::string rows = scalar(direct,
        "SELECT count(*) FROM op_journal WHERE id_business = " + std::to_string(business)
            + " AND NOT deleted AND datecreate >= " + sqlTime(yearFrom) + " AND datecreate <= " + sqlTime(to));
    bench::fetchAllValues(direct, ours);
    bench::fetchAllValues(direct, theirs);
    const bench::RatioResult totals = bench::sideBySide(
        7, [&] { bench::fetchAllValues(direct, ours); }, [&] { bench::fetchAllValues(direct, theirs); }, [] {});
    char note[200];
    std::snprintf(note, sizeof note, "%s journal rows: UN_ArcSumm %.0f ms, by hand %.0f ms", rows.c_str(),
        totals.ours * 1e3, totals.theirs * 1e3);
    bench::reportRatio(
        "UN_ArcSumm busiest business, one year: function vs hand aggregate over libpq", 2.0, totals, note);

    int status = 0;
    {
        bench::QortServerThread qort(db);
        if (qort.port() == 0) {
            std::fprintf(stderr, "balances_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            RpcConnection c;
            bench::loginBench(c, qort.port());
            client::RpcProviderSource source(c);
            client::ClientDataSet ds;
            ds.setSource(&source);
            ds.setProviderName(QStringLiteral("dsBlnDetail"));
            ds.setParamIfExists(u"@id_business", business);
            ds.setParamIfExists(u"@DateFrom", monthFrom);
            ds.setParamIfExists(u"@DateTo", QDateTime(last.addDays(1), QTime(0, 0)));
            ds.open();
            // libpq alone: the approved stored halves of the month with their
            // settlement value signed by direction, from the row view.
            const std::string sql
                = "SELECT j.opersummsys * j.opertypesign AS worksum, j.* FROM op_journal j WHERE j.id_business = "
                + std::to_string(business) + " AND j.hasviza AND NOT j.deleted AND NOT j.is_mirr AND j.datecreate >= "
                + sqlTime(monthFrom) + " AND j.datecreate < " + sqlTime(QDateTime(last.addDays(1), QTime(0, 0)))
                + " ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware";
            bench::fetchAllValues(direct, sql);
            const bench::RatioResult r = bench::sideBySide(
                7, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { ds.close(); });
            std::snprintf(note, sizeof note, "%d rows x %d fields: svc_Qort to an open data set %.0f ms, libpq %.0f ms",
                ds.recordCount(), int(ds.fieldCount()), r.ours * 1e3, r.theirs * 1e3);
            bench::reportRatio("dsBlnDetail busiest business, one month: svc_Qort to data set vs libpq", 2.0, r, note);
        }
    }
    PQfinish(direct);
    return status;
}
