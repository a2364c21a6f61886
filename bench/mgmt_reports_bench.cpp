// The cost report 300 on the generated group (QRT_BENCH_OPS_DB, made by
// scripts/gen-operations through scripts/bench), for the business with the
// most operations and its last full year: "dsRPT_NewRepTree" through svc_Qort
// to an open client data set against the same cells computed by hand over the
// row view with libpq (each cost line's loss, its first matching item,
// summed per item, month and cash). The generated group has neither costs nor
// report definitions: the first run adds report 300's groups (the business's
// accounts, counterparties by offsets, a distribution item) and 3,000
// approved costs of that business in that year (money from its accounts, a
// quarter to the distribution item, one in ten an offset with a counterparty).

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "ProcessMemory.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <string>

using namespace qrt;
using bench::scalar;

namespace {

// This text goes into opcomment of the costs that addFixture inserts, and a later run counts the
// operations carrying it to learn that they are already there. With a changed text the next run
// would insert a second set beside the first.
constexpr const char* kMark = "Замер затрат";

// Report 300's definitions and the business's costs of the year, once.
void addFixture(PGconn* c, int business, int year)
{
    const std::string b = std::to_string(business);
    const std::string y = std::to_string(year);
    // The definitions are made only while report 300 has no groups at all, so the conditions keep
    // naming the accounts, counterparties and distribution item of the business chosen on that
    // run.
    if (scalar(c, "SELECT count(*) FROM rpt_grp WHERE id_rep = 300") == "0") {
        scalar(c,
            "INSERT INTO formal_distrib (id_bsn, name) SELECT " + b
                + ", 'Замер' WHERE NOT EXISTS (SELECT 1 FROM formal_distrib WHERE id_bsn = " + b
                + " AND name = 'Замер')");
        // The fororder values decide which group wins when a cost meets conditions in several,
        // because handCells takes the lowest first. Cost i = 5 has both an account and the
        // distribution item, so it counts in group 1 and not in group 2.
        scalar(c,
            "INSERT INTO rpt_grp (id_rep, name, fororder) VALUES (300, 'Распределенные', 1), "
            "(300, 'Счета', 2), (300, 'Зачеты', 3)");
        // The inserted item's generated id is returned to the same statement, which hangs the
        // condition on it. The condition leaves nature unset, which handCells reads as matching
        // every nature.
        scalar(c,
            "WITH i AS (INSERT INTO rpt_item (id_grp, name) SELECT g.id_grp, 'Замер' FROM rpt_grp g "
            "WHERE g.id_rep = 300 AND g.name = 'Распределенные' RETURNING id_item) "
            "INSERT INTO rpt_cond (id_item, id_formaldistrib) SELECT i.id_item, f.id_formaldistrib "
            "FROM i, formal_distrib f WHERE f.id_bsn = "
                + b + " AND f.name = 'Замер'");
        // One item is made per account. RETURNING gives only columns of rpt_item, so the account
        // is found again by its name; this relies on account names being distinct within the
        // business.
        scalar(c,
            "WITH i AS (INSERT INTO rpt_item (id_grp, name, fororder) SELECT g.id_grp, a.name, a.id_acc "
            "FROM rpt_grp g, acc a WHERE g.id_rep = 300 AND g.name = 'Счета' AND a.id_business = "
                + b
                + " RETURNING id_item, name) INSERT INTO rpt_cond (id_item, nature, id_acc) "
                  "SELECT i.id_item, 'Fin', a.id_acc FROM i JOIN acc a ON a.name = i.name AND a.id_business = "
                + b);
        // Only the first 20 counterparties get an item, while the offsets below draw on
        // representatives at offsets 0, 10 and 20. With one representative per counterparty,
        // offset 20 is the 21st counterparty, and its costs meet no item of this group.
        scalar(c,
            "WITH i AS (INSERT INTO rpt_item (id_grp, name, fororder) SELECT g.id_grp, ca.name, ca.id_contragent "
            "FROM rpt_grp g, (SELECT * FROM contragent WHERE id_business = "
                + b
                + " ORDER BY id_contragent LIMIT 20) ca WHERE g.id_rep = 300 AND g.name = 'Зачеты' "
                  "RETURNING id_item, name) INSERT INTO rpt_cond (id_item, nature, id_contragent) "
                  "SELECT i.id_item, 'Off', ca.id_contragent FROM i JOIN contragent ca ON ca.name = i.name "
                  "AND ca.id_business = "
                + b);
    }
    if (scalar(c, "SELECT count(*) FROM oper WHERE id_business = " + b + " AND opcomment = '" + kMark + "'") != "0")
        return;
    // The times start at 9:00 on 1 January and step by 2.9 hours: row 3,000 falls 8,700 hours, or
    // 362.5 days, later, still inside the year. Offsets are the rows with i % 10 = 0, which are
    // even, and the distribution item goes to rows with i % 4 = 1, which are odd, so no offset has
    // one. The lateral joins are inner joins: a row whose account or representative offset lies
    // past the end of the list is dropped.
    scalar(c,
        "INSERT INTO oper (datecreate, datelocal, realdatacreate, opervid, id_usercreator, id_business, "
        "opertypein, id_currencyoper, priceoper, id_acc, id_repr, id_formaldistrib, koeff, checkdate, "
        "id_userchecker, opcomment) "
        "SELECT t.at, t.at, t.at, CASE WHEN i % 10 = 0 THEN 4 ELSE 2 END, u.id_user, "
            + b
            + ", false, bs.id_currency, 100 + i % 900, CASE WHEN i % 10 <> 0 THEN a.id_acc END, "
              "CASE WHEN i % 10 = 0 THEN r.id_repr END, CASE WHEN i % 4 = 1 THEN f.id_formaldistrib END, -1, "
              "t.at + interval '1 hour', u.id_user, '"
            + kMark
            + "' FROM generate_series(1, 3000) i "
              "CROSS JOIN LATERAL (SELECT make_timestamp("
            + y
            + ", 1, 1, 9, 0, 0) + (i * interval '1 hour' * 2.9) AS at) t "
              "CROSS JOIN (SELECT min(id_user) AS id_user FROM users) u "
              "JOIN business bs ON bs.id_business = "
            + b + " JOIN LATERAL (SELECT id_acc FROM acc WHERE id_business = " + b
            + " ORDER BY id_acc OFFSET i % 6 LIMIT 1) a ON true "
              "JOIN LATERAL (SELECT r.id_repr FROM repr r JOIN contragent ca ON ca.id_contragent = r.id_contragent "
              "WHERE ca.id_business = "
            + b
            + " ORDER BY ca.id_contragent OFFSET i % 30 LIMIT 1) r ON true "
              "LEFT JOIN formal_distrib f ON f.id_bsn = "
            + b + " AND f.name = 'Замер'");
    // The planner's statistics are refreshed after the bulk insert, so that the timed queries are
    // planned with the new rows counted.
    scalar(c, "ANALYZE oper");
}

// The cells by hand: each approved stored cost line of the year (nature costs,
// its loss as the result rule counts it), the first item of report 300 whose
// condition it meets, summed per item, month and cash.
std::string handCells(int business, int year)
{
    const std::string b = std::to_string(business);
    // The CTE l holds the cost lines with their amounts, k the conditions with their group and
    // item order, and hit the one item chosen per line. A null column in a condition matches
    // anything. DISTINCT ON keeps the first row of the sort, so the ORDER BY must start with the
    // line's two ids and go on with group and item order. The year is a half-open range: 2024 runs
    // up to, but not including, 1 January 2025. The last LEFT JOIN keeps items without costs, with
    // null month, cash and sum.
    return "WITH l AS (SELECT j.id_oper, j.id_operware, extract(month FROM j.datecreate) AS m, "
           "CASE WHEN j.opervid IN (1, 3) THEN 'Ware' WHEN j.opervid = 2 THEN 'Fin' ELSE 'Off' END AS nature, "
           "j.id_formaldistrib, j.id_funcdistrib, j.id_acc, j.id_contragent, "
           "j.id_acc IS NOT NULL AND coalesce(btrim(a.bank), '') = '' AS cash, "
           "greatest(-CASE WHEN j.crn_opersum_inv IS NOT NULL AND j.id_repr IS NOT NULL AND NOT j.opertypein "
           "THEN j.operdeltacrn ELSE 0 END, 0) + CASE WHEN NOT j.opertypein AND NOT (j.opervid = 1 AND "
           "j.id_manufact_ext IS NOT NULL) THEN coalesce(j.opersummsys, 0) ELSE 0 END AS amount "
           "FROM op_journal j LEFT JOIN acc a ON a.id_acc = j.id_acc "
           "WHERE j.id_business = "
        + b
        + " AND j.hasviza AND NOT j.deleted AND NOT j.is_mirr AND j.koeff = -1 AND j.opervid IN (1, 2, 3, 4) "
          "AND j.datecreate >= make_timestamp("
        + std::to_string(year) + ", 1, 1, 0, 0, 0) AND j.datecreate < make_timestamp(" + std::to_string(year + 1)
        + ", 1, 1, 0, 0, 0)), "
          "k AS (SELECT c.*, g.fororder AS gf, g.id_grp, i.fororder AS itf FROM rpt_grp g "
          "JOIN rpt_item i ON i.id_grp = g.id_grp JOIN rpt_cond c ON c.id_item = i.id_item WHERE g.id_rep = 300), "
          "hit AS (SELECT DISTINCT ON (l.id_oper, l.id_operware) l.m, l.cash, l.amount, k.id_item FROM l "
          "JOIN k ON (k.nature IS NULL OR k.nature = l.nature) "
          "AND (k.id_formaldistrib IS NULL OR k.id_formaldistrib = l.id_formaldistrib) "
          "AND (k.id_funcdistrib IS NULL OR k.id_funcdistrib = l.id_funcdistrib) "
          "AND (k.id_acc IS NULL OR k.id_acc = l.id_acc) "
          "AND (k.id_contragent IS NULL OR k.id_contragent = l.id_contragent) "
          "WHERE l.amount <> 0 ORDER BY l.id_oper, l.id_operware, k.gf, k.id_grp, k.itf, k.id_item) "
          "SELECT i.id_grp, i.id_item, i.name, h.m, h.cash, sum(h.amount) FROM rpt_item i "
          "JOIN rpt_grp g ON g.id_grp = i.id_grp AND g.id_rep = 300 LEFT JOIN hit h ON h.id_item = i.id_item "
          "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 4, 5";
}

} // namespace

// Picks the business and year, makes sure the fixture is there, then times the report through the
// server's data set against handCells on a direct connection. The exit code is 1 only when the
// server does not start; the measured ratio does not change it.
int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("mgmt_reports_bench");
    // Without a database to measure, the run ends with code 0, so it does not count as a failure.
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    // A year counts as full only when the last month is December: a history ending in December
    // 2024 gives 2024, one ending in July 2024 gives 2023.
    const int year = last.month() == 12 ? last.year() : last.year() - 1;
    // The fixture must be in place before the line count and the first report, which both read its
    // costs.
    addFixture(direct, business, year);
    bench::actAsBenchUser(direct);

    int status = 0;
    bench::QortServerThread qort(db);
    // Port 0 is the sign that the server did not start; its error text is then printed.
    if (qort.port() == 0) {
        std::fprintf(stderr, "mgmt_reports_bench: %s\n", qPrintable(qort.error()));
        status = 1;
    } else {
        // The data set uses the source, and the source uses the connection. Declared in this order
        // they are destroyed in reverse, so none outlives what it depends on.
        RpcConnection c;
        bench::loginBench(c, qort.port());
        client::RpcProviderSource source(c);
        client::ClientDataSet ds;
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("dsRPT_NewRepTree"));
        // The report takes the business number negated, while handCells and rpt_cost_lines below
        // take it as it is.
        ds.setParam(u"@Id_business", -business);
        ds.setParam(u"@RepNum", 300);
        ds.setParam(u"@Year", year);
        ds.setParam(u"@Str3", QVariant());
        ds.setParam(u"@Str4", QVariant());
        ds.setParam(u"@M", QVariant());
        const std::string sql = handCells(business, year);
        const std::string lines = scalar(direct,
            "SELECT count(*) FROM rpt_cost_lines(" + std::to_string(business) + ", " + std::to_string(year) + ")");
        // One untimed run of both sides warms the caches before the rounds.
        ds.open();
        bench::fetchAllValues(direct, sql);
        // The close is a callback of its own, apart from the open that stands for the server's
        // side.
        const bench::RatioResult r = bench::sideBySide(
            7, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { ds.close(); });
        char note[240];
        // The results are in seconds, so 0.25 is printed as 250 ms.
        std::snprintf(note, sizeof note,
            "%s cost lines of %d, %d rows: svc_Qort to an open data set %.0f ms, libpq %.0f ms", lines.c_str(), year,
            ds.recordCount(), r.ours * 1e3, r.theirs * 1e3);
        bench::reportRatio("dsRPT_NewRepTree report 300, busiest business, last full year: svc_Qort to data set vs "
                           "hand SQL over libpq",
            2.0, r, note);
    }
    // The fixture stays in the database for later runs.
    PQfinish(direct);
    return status;
}
