// Goods movement and shipment reports on the generated group (QRT_BENCH_OPS_DB,
// made by scripts/gen-operations through scripts/bench): "dsMovGoods" of the
// busiest warehouse of the business with the most operations for its last
// full month, and "dsCA_W" of that business over its last twelve months, each
// through svc_Qort to an open client data set against the same rows written
// by hand over libpq; and "dsMovGoods" for a month early in the history
// against the last one (its cost must not grow with history; the early month
// is the first that holds as many goods items as the last). The generated
// group has every row these reports read (sales and purchases with
// representatives, their costs, the running stock): nothing is added.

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

// The movement of one warehouse by hand: per goods item of the business the
// running stock before the period and its rows in it, goods rows without any
// left out, categories summing their goods, reservations at the warehouse.
std::string handMovement(int business, int warehouse, const std::string& from, const std::string& to)
{
    const std::string b = std::to_string(business), w = std::to_string(warehouse);
    // Each goods item enters m once, with its opening stock taken from the newest op_stock_run row
    // before the period, and is dropped if every figure stays below 0.005. The recursive up then
    // pairs the item with its category and each parent above: goods in category 5 under category 2
    // gives (item, 5) and (item, 2), so its sums count in both category rows. UNION without ALL
    // discards repeated pairs. Goods rows carry -1 as their own category and the real one in the
    // parent column. An opening 10 for 100, plus 5 for 65, less 3 for 33, leaves 12 for 132 at an
    // average price of 11.
    return "WITH RECURSIVE g AS (SELECT x.id_goods, x.id_ctg_goods, x.name, x.id_measure FROM goods x "
           "JOIN ctg_goods c ON c.id_ctg_goods = x.id_ctg_goods WHERE c.id_business = "
        + b
        + "), "
          "m AS (SELECT g.*, coalesce(o.qty_after, 0) AS q0, coalesce(o.val_after, 0) AS s0, p.* FROM g "
          "LEFT JOIN LATERAL (SELECT s.qty_after, s.val_after FROM op_stock_run s WHERE s.id_warehouse = "
        + w + " AND s.id_goods = g.id_goods AND s.datecreate < " + from
        + " ORDER BY s.datecreate DESC, s.id_oper DESC LIMIT 1) o ON true "
          "CROSS JOIN LATERAL (SELECT count(*) AS n, coalesce(sum(s.qty) FILTER (WHERE s.qty > 0), 0) AS qi, "
          "coalesce(sum(s.val) FILTER (WHERE s.qty > 0), 0) AS si, coalesce(-sum(s.qty) FILTER (WHERE s.qty < 0), 0) "
          "AS qo, coalesce(-sum(s.val) FILTER (WHERE s.qty < 0), 0) AS so FROM op_stock_run s WHERE s.id_warehouse = "
        + w + " AND s.id_goods = g.id_goods AND s.datecreate >= " + from + " AND s.datecreate <= " + to
        + ") p WHERE (p.n > 0 OR o.qty_after IS NOT NULL) "
          "AND greatest(abs(coalesce(o.qty_after, 0)), abs(coalesce(o.val_after, 0)), p.qi, p.si, p.qo, p.so) >= "
          "0.005), "
          "up AS (SELECT m.id_goods, m.id_ctg_goods AS id_ctg FROM m UNION SELECT up.id_goods, c.id_basectg_goods "
          "FROM up JOIN ctg_goods c ON c.id_ctg_goods = up.id_ctg WHERE c.id_basectg_goods IS NOT NULL), "
          "rz AS (SELECT x.id_goods, sum(x.amountoper * x.realkoef) AS q FROM oper r JOIN oper_ware x "
          "ON x.id_oper = r.id_oper WHERE r.id_warehouse = "
        + w
        + " AND r.opervid = 201 AND NOT r.deleted AND NOT r.pending GROUP BY 1), "
          "bc AS (SELECT b.id_currency, cu.name FROM business b LEFT JOIN currency cu ON cu.id_currency = "
          "b.id_currency WHERE b.id_business = "
        + b
        + ") "
          "SELECT up.id_ctg AS id_ctg_goods, c.id_basectg_goods, NULL::int AS id_goods, c.name, NULL::varchar AS "
          "measurename, (SELECT id_currency FROM bc) AS id_currency, NULL::int AS id_measure, (SELECT name FROM bc) "
          "AS currencyname, NULL::float8 AS totalamountold, sum(m.s0)::float8 AS totalsumold, NULL::float8 AS "
          "totalamountout, sum(m.so)::float8 AS totalsumout, NULL::float8 AS totalamountin, sum(m.si)::float8 AS "
          "totalsumin, NULL::float8 AS totalamount, sum(m.s0 + m.si - m.so)::float8 AS totalsum, NULL::float8 AS "
          "avgprice, NULL::float8 AS totalamountrez, NULL::float8 AS totalsumrez, NULL::float8 AS amountdelta "
          "FROM up JOIN m ON m.id_goods = up.id_goods JOIN ctg_goods c ON c.id_ctg_goods = up.id_ctg "
          "GROUP BY up.id_ctg, c.id_basectg_goods, c.name "
          "UNION ALL SELECT -1, m.id_ctg_goods, m.id_goods, m.name, me.shortname, (SELECT id_currency FROM bc), "
          "m.id_measure, (SELECT name FROM bc), m.q0::float8, m.s0::float8, m.qo::float8, m.so::float8, "
          "m.qi::float8, m.si::float8, (m.q0 + m.qi - m.qo)::float8, (m.s0 + m.si - m.so)::float8, "
          "CASE WHEN m.q0 + m.qi - m.qo > 0 THEN ((m.s0 + m.si - m.so) / (m.q0 + m.qi - m.qo))::float8 END, "
          "rz.q::float8, NULL, rz.q::float8 FROM m LEFT JOIN measure me ON me.id_measure = m.id_measure "
          "LEFT JOIN rz ON rz.id_goods = m.id_goods ORDER BY 4, 3 NULLS FIRST";
}

// Monthly shipments by counterparty by hand: sales to representatives less
// returns, per counterparty and month (18 months from the first), the whole
// history up to the last day for the totals, one row over all of them (the
// generated counterparties are in no group).
std::string handShipments(int business, const QDate& first, const std::string& from, const std::string& to)
{
    const std::string b = std::to_string(business);
    std::string months, pivot;
    // Each pass adds the eight columns of one month, m1_amount to m1_rent and so on up to m18. The
    // column set is fixed at eighteen whatever the period, so a twelve-month report leaves m13 to
    // m18 NULL.
    for (int k = 1; k <= 18; ++k) {
        const std::string n = std::to_string(k);
        // The f part of the query holds one row per level, key and month, so max() merely picks
        // that row's value and adds nothing up. The amount and its measure are given only when mc
        // = 1, since quantities in different units cannot be summed; a mixed month still has its
        // money columns. With v = 150 and c = 100 the profit is 50 and the last column 50 percent;
        // a zero cost gives NULL there instead of a division error.
        pivot += ", max(q) FILTER (WHERE n = " + n + " AND mc = 1)::float8 AS m" + n
            + "_amount, max(ms) FILTER (WHERE n = " + n + ") AS m" + n + "_msname, max(mc) FILTER (WHERE n = " + n
            + ") AS m" + n + "_mscnt, max(mm) FILTER (WHERE n = " + n + " AND mc = 1) AS m" + n
            + "_id_measure, max(v) FILTER (WHERE n = " + n + ")::float8 AS m" + n
            + "_crn_opersum, max(c) FILTER (WHERE n = " + n + ")::float8 AS m" + n
            + "_invsumm, max(v - c) FILTER (WHERE n = " + n + ")::float8 AS m" + n
            + "_wareproff, max(CASE WHEN c <> 0 THEN (v - c) / c * 100 END) FILTER (WHERE n = " + n + ")::float8 AS m"
            + n + "_rent";
    }
    // Year and month of the first day anchor the month numbers in the query. With a start in
    // October 2023, a sale in February 2024 gets (2024 - 2023) * 12 + 2 - 10 + 1 = 5. Rows before
    // the start get 0, so they reach the totals over all history but no monthly column.
    const std::string y = std::to_string(first.year()), mo = std::to_string(first.month());
    // Returns enter with negative quantity and value, and with the negated value as cost, so they
    // add nothing to the profit: 2 pieces returned at 50 give v = -100, c = -100 and v - c = 0.
    // The k part lists every line twice, once under its counterparty (level 1) and once under key
    // 0 (level 0), which yields the row over all. A counterparty with no line inside the period is
    // dropped by r.moved, yet its history still counts in that row.
    return "WITH l AS (SELECT r.id_contragent AS ca, o.datecreate AS at, g.id_measure, "
           "CASE WHEN o.opertypein THEN -1 ELSE 1 END * x.amountoper * x.realkoef AS q, "
           "CASE WHEN o.opertypein THEN -1 ELSE 1 END * round(x.amountoper * x.priceoper, 2) AS v, "
           "CASE WHEN o.opertypein THEN -round(x.amountoper * x.priceoper, 2) ELSE coalesce(x.costsum, 0) END AS c, "
           "CASE WHEN o.datecreate < "
        + from + " THEN 0 ELSE (extract(year FROM o.datecreate)::int - " + y
        + ") * 12 + extract(month FROM o.datecreate)::int - " + mo
        + " + 1 END AS n, o.opertypein AS ret "
          "FROM oper o JOIN repr r ON r.id_repr = o.id_repr JOIN oper_ware x ON x.id_oper = o.id_oper "
          "JOIN goods g ON g.id_goods = x.id_goods WHERE o.id_business = "
        + b + " AND o.datecreate <= " + to
        + " AND o.opervid = 1 AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending "
          "AND (NOT o.opertypein OR o.correct)), "
          "k AS (SELECT 1 AS lvl, ca AS key, l.* FROM l UNION ALL SELECT 0, 0, l.* FROM l), "
          "f AS (SELECT k.lvl, k.key, k.n, sum(k.q) AS q, count(DISTINCT k.id_measure)::int AS mc, "
          "min(k.id_measure) AS mm, min(me.shortname)::varchar AS ms, round(sum(k.v), 2) AS v, "
          "round(sum(k.c), 2) AS c, min(k.at) FILTER (WHERE NOT k.ret) AS first "
          "FROM k LEFT JOIN measure me ON me.id_measure = k.id_measure GROUP BY k.lvl, k.key, k.n), "
          "r AS (SELECT lvl, key, min(first) AS first, sum(q) AS st, sum(q) FILTER (WHERE n > 0) AS sp, "
          "bool_or(n > 0) AS moved"
        + pivot
        + " FROM f GROUP BY lvl, key) "
          "SELECT row_number() OVER (ORDER BY r.lvl, coalesce(ca.name, 'Без группы'), r.key) AS id, "
          "coalesce(ca.name, 'Без группы') AS name, CASE WHEN r.lvl = 1 THEN r.key END AS id_contragent, "
          "CASE WHEN r.lvl = 1 THEN 1 END AS id_cagroup, NULL::int AS id_cagroup2, r.first AS datefirstoper, "
          "r.st::float8 AS s_total, r.sp::float8 AS s_byperiod, (r.sp / 12)::float8 AS avgtotal, "
          "(r.st / ((extract(year FROM "
        + to + "::timestamp)::int - extract(year FROM r.first)::int) * 12 + extract(month FROM " + to
        + "::timestamp)::int - extract(month FROM r.first)::int + 1))::float8 AS avgyear, r.* "
          "FROM r LEFT JOIN contragent ca ON r.lvl = 1 AND ca.id_contragent = r.key WHERE r.moved ORDER BY 1";
}

// One provider through svc_Qort to an open data set against its rows by hand.
void compare(client::ClientDataSet& ds, PGconn* direct, const std::string& sql, const char* path, const char* what)
{
    // An untimed open comes first, because the row count is needed for the check below and for the
    // note.
    ds.open();
    const int rows = ds.recordCount();
    const int hand = bench::rowsOf(direct, sql);
    // Only the row counts are compared, not the values. A difference is printed and the
    // measurement goes on, leaving the exit code as it was.
    if (rows != hand)
        std::fprintf(stderr, "goods_reports_bench: %s: %d rows through svc_Qort, %d by hand\n", what, rows, hand);
    bench::fetchAllValues(direct, sql);
    // Closing is handed over as a separate callback, so the one standing for svc_Qort contains
    // nothing but the open.
    const bench::RatioResult r = bench::sideBySide(
        7, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { ds.close(); });
    char note[200];
    std::snprintf(note, sizeof note, "%s, %d rows x %d fields: svc_Qort to an open data set %.1f ms, libpq %.1f ms",
        what, rows, int(ds.fieldCount()), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio(path, 2.0, r, note);
}

// Points a dsMovGoods data set at one warehouse and a span of whole days. It can be called again
// on a data set already used for another month, as main does with mov.
void setMovement(client::ClientDataSet& ds, int warehouse, const QDate& first, const QDate& last)
{
    ds.close();
    ds.setParamIfExists(u"@ID_Warehouse", warehouse);
    // Goes with handMovement, which also leaves out goods that have nothing to show.
    ds.setParamIfExists(u"@ShowNull", false);
    ds.setParamIfExists(u"@DateFrom", QDateTime(first, QTime(0, 0)));
    // The end is inclusive, so the last day runs to its last millisecond, the same bound that main
    // passes to the hand-written query.
    ds.setParamIfExists(u"@DateTo", QDateTime(last, QTime(23, 59, 59, 999)));
}

} // namespace

// Chooses the business, warehouse and months over the direct connection, then starts the server
// and runs three measurements: the movement against libpq, the movement late against early, and
// the shipments against libpq. The exit code is 1 only when the server does not start; a differing
// row count or a high ratio does not change it here.
int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    // Without a database name the program ends with 0, so a machine lacking the generated group
    // skips this benchmark and does not fail it.
    const QByteArray db = bench::opsDatabase("goods_reports_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const std::string b = std::to_string(business);
    // Busiest means the most running stock rows, with the lowest id winning a tie. std::stoi
    // throws on text without a number, so the business needs at least one such row.
    const int warehouse = std::stoi(scalar(direct,
        "SELECT s.id_warehouse FROM op_stock_run s JOIN warehouse w ON w.id_warehouse = s.id_warehouse "
        "WHERE w.id_business = "
            + b + " GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    // last is the closing day of the month, so 31 May gives 1 May here.
    const QDate monthFirst(last.year(), last.month(), 1);
    // Early: the first month at whose start the warehouse already held every
    // goods item it holds at the start of the last one (the same rows).
    const std::string held = "(SELECT count(DISTINCT s.id_goods) FROM op_stock_run s WHERE s.id_warehouse = "
        + std::to_string(warehouse) + " AND s.datecreate < ";
    const std::string lastFirst = "'" + monthFirst.toString(Qt::ISODate).toStdString() + "'::timestamp";
    // held is left open on purpose of reuse: each use appends its own upper bound and the closing
    // bracket. The series starts at the month after the first operation, so a first operation on
    // 17 March makes 1 April the first candidate. The last month always meets its own count, so
    // when no earlier month qualifies the result is the last month itself.
    const QDate early = QDate::fromString(
        QString::fromStdString(scalar(direct,
            "SELECT min(m)::date FROM generate_series((SELECT date_trunc('month', min(datecreate)) + interval '1 "
            "month' "
            "FROM oper WHERE id_business = "
                + b + "), " + lastFirst + ", interval '1 month') m WHERE " + held + "m) >= " + held + lastFirst + ")")),
        Qt::ISODate);
    // Eleven months back, because the last month is itself one of the twelve: May 2024 gives June
    // 2023 to May 2024.
    const QDate yearFirst = monthFirst.addMonths(-11);
    const QDateTime to(last, QTime(23, 59, 59, 999));

    int status = 0;
    {
        // The server is declared first in this block and so is destroyed last, after the data
        // sets, the source and the connection that use it.
        bench::QortServerThread qort(db);
        // Port 0 means the server did not start. The failure is kept in status instead of
        // returning at once, so the direct connection is still closed below.
        if (qort.port() == 0) {
            std::fprintf(stderr, "goods_reports_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            RpcConnection c;
            bench::loginBench(c, qort.port());
            // The data sets keep a pointer to this source, so it must be declared before them and
            // outlive them.
            client::RpcProviderSource source(c);

            client::ClientDataSet mov;
            mov.setSource(&source);
            mov.setProviderName(QStringLiteral("dsMovGoods"));
            setMovement(mov, warehouse, monthFirst, last);
            compare(mov, direct,
                handMovement(business, warehouse, sqlTime(QDateTime(monthFirst, QTime(0, 0))), sqlTime(to)),
                "dsMovGoods busiest warehouse, last full month: svc_Qort to data set vs libpq", "last full month");

            // The same report early and late in the history.
            client::ClientDataSet late;
            // A second data set lets each month keep its own parameters, so the rounds can switch
            // between the two without setting them again.
            late.setSource(&source);
            late.setProviderName(QStringLiteral("dsMovGoods"));
            setMovement(late, warehouse, monthFirst, last);
            // The early month ends the day before the next one begins: 1 February 2024 plus a
            // month less a day is 29 February.
            setMovement(mov, warehouse, early, early.addMonths(1).addDays(-1));
            // Both are opened once before the rounds, so neither month carries the cost of a first
            // read alone.
            mov.open();
            late.open();
            // The late month takes the place of ours and the early one that of theirs, so the
            // ratio reads as late to early and grows if the report slows down with history.
            const bench::RatioResult r = bench::sideBySide(
                7, [&] { late.open(); }, [&] { mov.open(); },
                [&] {
                    late.close();
                    mov.close();
                });
            char note[200];
            // The strings behind qPrintable are temporaries that live until this call ends, so the
            // pointers must not be kept for later use.
            std::snprintf(note, sizeof note, "%s vs %s: late %.1f ms, early %.1f ms",
                qPrintable(monthFirst.toString(u"MM.yyyy")), qPrintable(early.toString(u"MM.yyyy")), r.ours * 1e3,
                r.theirs * 1e3);
            bench::reportRatio(
                "dsMovGoods busiest warehouse: last month vs a month early in the history", 1.5, r, note);

            client::ClientDataSet ca;
            ca.setSource(&source);
            ca.setProviderName(QStringLiteral("dsCA_W"));
            ca.setParamIfExists(u"@id_business", business);
            ca.setParamIfExists(u"@DateFrom", QDateTime(yearFirst, QTime(0, 0)));
            ca.setParamIfExists(u"@DateTo", to);
            // Pairs with the r.moved condition in handShipments, which keeps only counterparties
            // with lines inside the period.
            ca.setParamIfExists(u"@OnlyNotZerro", true);
            compare(ca, direct,
                handShipments(business, yearFirst, sqlTime(QDateTime(yearFirst, QTime(0, 0))), sqlTime(to)),
                "dsCA_W busiest business, 12 months: svc_Qort to data set vs libpq", "twelve months");
        }
    }
    // Reached whether or not the server started, and only after everything in the block above is
    // gone.
    PQfinish(direct);
    return status;
}
