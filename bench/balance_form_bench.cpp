// The business balance on the generated group (QRT_BENCH_OPS_DB), for the
// business with the most operations: "dsBal_v2" now through svc_Qort to a
// client data set against hand-written SQL of the same first-level figures
// (money at today's rates, stock, debts, opening balances and the result)
// over libpq; and "dsBalDet" of the profit row over the last full quarter
// against libpq reading the same journal rows (a year of the busiest business
// holds about 100,000 profit rows, past the reply's 64 MiB limit).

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
using bench::sqlTime;

namespace {

// The first-level figures of the balance now, written by hand over the
// tables: money and settlements per currency at today's rates, the stock's
// last running rows, the opening balances' money and stock, and the result
// of sales (value less cost) and of costs paid out.
std::string handFigures(int business)
{
    const std::string b = std::to_string(business);
    const std::string listed = "o.id_business = " + b
        + " AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.opervid <> 201";
    return "WITH bc AS (SELECT id_currency FROM business WHERE id_business = " + b
        + "), "
          "money AS (SELECT x.cur, sum(x.s) AS s FROM (SELECT o.id_currencyoper AS cur, CASE WHEN o.opertypein "
          "THEN o.priceoper ELSE -o.priceoper END * CASE WHEN a.side THEN 1 ELSE -1 END AS s FROM oper o "
          "CROSS JOIN LATERAL (VALUES (true, o.id_acc), (false, o.id_acc_ext)) a(side, acc) WHERE "
        + listed
        + " AND o.opervid <> -1 AND a.acc IS NOT NULL) x GROUP BY 1), "
          "settle AS (SELECT r.id_contragent, coalesce(o.id_currencysys, o.id_currencyoper) AS cur, "
          "sum(CASE WHEN o.opertypein THEN 1 ELSE -1 END * CASE WHEN o.id_currencysys IS NULL THEN o.priceoper "
          "ELSE o.summsys END) AS s FROM oper o JOIN repr r ON r.id_repr = o.id_repr WHERE "
        + listed
        + " AND o.opervid <> -1 AND r.id_contragent IS NOT NULL GROUP BY 1, 2), "
          "ca AS (SELECT id_contragent, sum(op_convert(s, cur, (SELECT id_currency FROM bc), localtimestamp)) AS v "
          "FROM settle GROUP BY 1), "
          "stock AS (SELECT sum(l.val_after) AS v FROM (SELECT DISTINCT ON (r.id_warehouse, r.id_goods) r.val_after "
          "FROM warehouse w JOIN op_stock_run r ON r.id_warehouse = w.id_warehouse WHERE w.id_business = "
        + b
        + " ORDER BY r.id_warehouse, r.id_goods, r.datecreate DESC, r.id_oper DESC) l), "
          "sales AS (SELECT sum(op_value_bsn(round(w.amountoper * w.priceoper, 2), o.id_currencyoper, "
          "(SELECT id_currency FROM bc), o.datecreate, o.ratebsn) - w.costsum) AS v FROM oper o JOIN oper_ware w ON "
          "w.id_oper = o.id_oper WHERE "
        + listed
        + " AND NOT o.opertypein AND o.id_repr IS NOT NULL AND w.costsum IS NOT NULL), "
          "costs AS (SELECT sum(op_value_bsn(o.priceoper, o.id_currencyoper, (SELECT id_currency FROM bc), "
          "o.datecreate, o.ratebsn)) AS v FROM oper o WHERE "
        + listed
        + " AND o.koeff = -1 AND NOT o.opertypein AND o.opervid = 2), "
          "opening AS (SELECT sum(op_value_bsn(o.priceoper, o.id_currencyoper, (SELECT id_currency FROM bc), "
          "o.datecreate, o.ratebsn)) AS v FROM oper o WHERE "
        + listed
        + " AND o.opervid IN (101, 102) AND o.opertypein) "
          "SELECT (SELECT sum(op_convert(s, cur, (SELECT id_currency FROM bc), localtimestamp)) FROM money), "
          "(SELECT v FROM stock), (SELECT sum(greatest(-v, 0)) FROM ca), (SELECT sum(greatest(v, 0)) FROM ca), "
          "(SELECT v FROM opening), (SELECT v FROM sales), (SELECT v FROM costs)";
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("balance_form_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const QDateTime quarterFrom(last.addDays(1).addMonths(-3), QTime(0, 0));
    const QDateTime to(last, QTime(23, 59, 59, 999));
    bench::actAsBenchUser(direct);
    const std::string figures = handFigures(business);
    // The profit row's journal rows of the quarter, from the row view: lines
    // sold at a gain, and incoming lines of the nature profit or costs (but
    // goods from a production unit) with their settlement value.
    const std::string profitRows
        = "SELECT CASE WHEN j.opertypein THEN j.opersummsys ELSE j.operdeltacrn END AS worksum, j.* "
          "FROM op_journal j WHERE j.id_business = "
        + std::to_string(business)
        + " AND j.hasviza AND NOT j.deleted AND NOT j.is_mirr AND j.opervid IN (1, 2, 3, 4) "
          "AND ((NOT j.opertypein AND j.id_repr IS NOT NULL AND j.crn_opersum_inv IS NOT NULL "
          "AND j.operdeltacrn > 0) OR (j.opertypein AND j.koeff IN (1, -1) "
          "AND NOT (j.opervid = 1 AND j.id_manufact_ext IS NOT NULL) AND j.opersummsys <> 0)) AND j.datecreate > "
        + sqlTime(quarterFrom) + " AND j.datecreate <= " + sqlTime(to)
        + " ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware";

    int status = 0;
    bench::QortServerThread qort(db);
    if (qort.port() == 0) {
        std::fprintf(stderr, "balance_form_bench: %s\n", qPrintable(qort.error()));
        PQfinish(direct);
        return 1;
    }
    RpcConnection c;
    bench::loginBench(c, qort.port());
    client::RpcProviderSource source(c);
    char note[240];
    {
        client::ClientDataSet ds;
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("dsBal_v2"));
        ds.setParamIfExists(u"@id_business", business);
        ds.setParamIfExists(u"@Date", QVariant());
        ds.setParamIfExists(u"@MinCA", 0);
        ds.open();
        bench::fetchAllValues(direct, figures);
        const bench::RatioResult r = bench::sideBySide(
            5, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, figures); }, [&] { ds.close(); });
        std::snprintf(note, sizeof note, "%d balance rows: svc_Qort to an open data set %.0f ms, hand SQL %.0f ms",
            ds.recordCount(), r.ours * 1e3, r.theirs * 1e3);
        bench::reportRatio("dsBal_v2 busiest business now: svc_Qort to data set vs hand SQL of the first-level "
                           "figures over libpq",
            2.0, r, note);
    }
    {
        client::ClientDataSet ds;
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("dsBalDet"));
        ds.setParamIfExists(u"@id_business", business);
        ds.setParamIfExists(u"@Date", to);
        ds.setParamIfExists(u"@DateFrom", quarterFrom);
        ds.setParamIfExists(u"@OrdNum", 163);
        ds.open();
        bench::fetchAllValues(direct, profitRows);
        const bench::RatioResult r = bench::sideBySide(
            5, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, profitRows); }, [&] { ds.close(); });
        std::snprintf(note, sizeof note, "%d rows (libpq %d): svc_Qort to an open data set %.0f ms, libpq %.0f ms",
            ds.recordCount(), bench::rowsOf(direct, profitRows), r.ours * 1e3, r.theirs * 1e3);
        bench::reportRatio(
            "dsBalDet profit row, busiest business, one quarter: svc_Qort to data set vs libpq", 2.0, r, note);
    }
    PQfinish(direct);
    return status;
}
