// The cost report by custom sections on the generated group (QRT_BENCH_OPS_DB,
// made by scripts/gen-operations through scripts/bench), for the business with
// the most money operations over its last full year: "dsCRep" of report 2 through
// svc_Qort to an open client data set against the same section figures
// computed by hand over the operations with libpq. The first run makes the
// busiest business the custom-report business and gives report 2 its
// sections: one per leading counterparty, each with a nested section for its
// main account, and one for every operation without a formal
// distribution of its own ("<>").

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
using bench::execute;
using bench::scalar;
using bench::sqlTime;

namespace {

// Report 2's sections, made once for the business.
bool addSections(PGconn* c, int business)
{
    const std::string b = std::to_string(business);
    // Runs every time, even when the sections exist already, so the setting follows the business
    // chosen in this run. The upsert covers both a missing and an existing row.
    if (!execute(c,
            "INSERT INTO qrt_setting (name, value) VALUES ('CustRepBsn', '" + b
                + "') ON CONFLICT (name) DO UPDATE SET value = excluded.value"))
        return false;
    // Any section of report 2 counts as done and is left as it is. scalar returns text, hence the
    // comparison with "0".
    if (scalar(c, "SELECT count(*) FROM custrep_cat WHERE id_rep = 2") != "0")
        return true;
    // && stops at the first failure, and the order counts: the second insert hangs a section under
    // each one of the first, with the account most used for that counterparty. The lateral join is
    // an inner one, so a counterparty whose operations name no account gets no nested section. The
    // last insert needs the formal_distrib row of the third and stores its id negated, which
    // handCosts reads as "any but this one": -5 takes operations whose distribution is not 5, or
    // is missing.
    return execute(c,
               "INSERT INTO custrep_cat (id_rep, name, f_id_contragent, ordnum, aplan) "
               "SELECT 2, left(c.name, 200), c.id_contragent::text, row_number() OVER (ORDER BY x.n DESC), 100000 "
               "FROM (SELECT r.id_contragent, count(*) AS n FROM oper o JOIN repr r ON r.id_repr = o.id_repr "
               "WHERE o.id_business = "
                   + b
                   + " AND o.opervid = 2 GROUP BY 1 ORDER BY 2 DESC LIMIT 8) x "
                     "JOIN contragent c ON c.id_contragent = x.id_contragent")
        && execute(c,
            "INSERT INTO custrep_cat (id_rep, name, pid, f_id_contragent, id_acc, ordnum) "
            "SELECT 2, 'Счет ' || a.id_acc, p.id_cat, p.f_id_contragent, a.id_acc, 1 FROM custrep_cat p "
            "CROSS JOIN LATERAL (SELECT o.id_acc FROM oper o JOIN repr r ON r.id_repr = o.id_repr "
            "WHERE o.id_business = "
                + b
                + " AND o.opervid = 2 AND r.id_contragent = p.f_id_contragent::integer AND o.id_acc IS NOT NULL "
                  "GROUP BY 1 ORDER BY count(*) DESC LIMIT 1) a WHERE p.id_rep = 2")
        && execute(c, "INSERT INTO formal_distrib (id_bsn, name) VALUES (" + b + ", 'Замер') ON CONFLICT DO NOTHING")
        && execute(c,
            "INSERT INTO custrep_cat (id_rep, name, id_formaldistrib, ordnum) "
            "SELECT 2, 'Не ' || f.name, -f.id_formaldistrib, 100 FROM formal_distrib f WHERE f.id_bsn = "
                + b + " AND f.name = 'Замер'");
}

// Each operation in the section of most conditions it meets (ties by tree
// order), summed per section with its subsections.
std::string handCosts(int business, const QDateTime& from, const QDateTime& to)
{
    // A parent's path is the start of its children's, so sorting by path walks the tree; a missing
    // ordnum becomes 2147483647 and goes last. anc pairs a section with itself and its ancestors,
    // which carries sums upward. DISTINCT ON keeps one section per operation: with counterparty 7
    // and account 3, the section for 7 meets one condition and the nested one for 7 with 3 meets
    // two, so the nested one takes it and the parent still counts it through anc. IS DISTINCT FROM
    // lets a negated id match operations with no distribution, where <> would give NULL.
    return "WITH RECURSIVE c AS (SELECT * FROM custrep_cat WHERE id_rep = 2), "
           "t AS (SELECT id_cat, ARRAY[0, coalesce(ordnum, 2147483647), id_cat] AS path FROM c WHERE pid IS NULL "
           "UNION ALL SELECT c.id_cat, t.path || ARRAY[0, coalesce(c.ordnum, 2147483647), c.id_cat] "
           "FROM c JOIN t ON c.pid = t.id_cat), "
           "anc AS (SELECT id_cat, id_cat AS up FROM c UNION ALL SELECT a.id_cat, c.pid FROM anc a "
           "JOIN c ON c.id_cat = a.up WHERE c.pid IS NOT NULL), "
           "o AS (SELECT o.id_oper, o.opertypein, o.id_acc, r.id_contragent AS ca, o.id_formaldistrib AS fd, "
           "o.id_funcdistrib AS fu, round(op_value_bsn(o.priceoper, o.id_currencyoper, b.id_currency, "
           "o.datecreate, o.ratebsn), 2) AS v FROM oper o JOIN business b ON b.id_business = o.id_business "
           "LEFT JOIN repr r ON r.id_repr = o.id_repr WHERE o.id_business = "
        + std::to_string(business) + " AND o.datecreate >= " + sqlTime(from) + " AND o.datecreate <= " + sqlTime(to)
        + " AND o.opervid = 2 AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending), "
          "m AS (SELECT DISTINCT ON (o.id_oper) o.*, c.id_cat FROM o JOIN c ON "
          "(c.f_id_contragent IS NULL OR c.f_id_contragent::integer = o.ca) "
          "AND (c.id_acc IS NULL OR c.id_acc = o.id_acc) "
          "AND (c.id_formaldistrib IS NULL OR CASE WHEN c.id_formaldistrib > 0 THEN o.fd = c.id_formaldistrib "
          "ELSE o.fd IS DISTINCT FROM -c.id_formaldistrib END) "
          "AND (c.id_funcdistrib IS NULL OR CASE WHEN c.id_funcdistrib > 0 THEN o.fu = c.id_funcdistrib "
          "ELSE o.fu IS DISTINCT FROM -c.id_funcdistrib END) "
          "JOIN t ON t.id_cat = c.id_cat "
          "WHERE num_nonnulls(c.f_id_contragent, c.id_acc, c.id_formaldistrib, c.id_funcdistrib) > 0 "
          "ORDER BY o.id_oper, num_nonnulls(c.f_id_contragent, c.id_acc, c.id_formaldistrib, c.id_funcdistrib) DESC, "
          "t.path) "
          "SELECT t.id_cat, c.name, "
          "(SELECT coalesce(sum(m.v) FILTER (WHERE m.opertypein), 0) FROM m JOIN anc a ON a.id_cat = m.id_cat "
          "WHERE a.up = t.id_cat), "
          "(SELECT coalesce(sum(m.v) FILTER (WHERE NOT m.opertypein), 0) FROM m JOIN anc a ON a.id_cat = m.id_cat "
          "WHERE a.up = t.id_cat), "
          "(SELECT coalesce(sum(x.aplan), 0) FROM c x JOIN anc a ON a.id_cat = x.id_cat WHERE a.up = t.id_cat) "
          "FROM t JOIN c ON c.id_cat = t.id_cat ORDER BY t.path";
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("cust_reports_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // The business with the most money operations (the report reads them) and
    // its last full year.
    const int business = std::stoi(
        scalar(direct, "SELECT id_business FROM oper WHERE opervid = 2 GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    // The end of the month before the latest operation, so that a month still in progress cannot
    // pass for a full one.
    const QDate last = QDate::fromString(QString::fromStdString(scalar(direct,
                                             "SELECT (date_trunc('month', max(datecreate)) - interval '1 day')::date "
                                             "FROM oper WHERE id_business = "
                                                 + std::to_string(business))),
        Qt::ISODate);
    // The year of that day counts as full only if the day lies in December: 2025-12-31 gives 2025,
    // while 2025-08-31 gives 2024. The period is thus a calendar year, not the last twelve months.
    const int year = last.month() == 12 ? last.year() : last.year() - 1;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(year, 12, 31), QTime(23, 59, 59, 999));
    // Writes the setting and sections, so it comes before the direct connection takes on the bench
    // user and before the server starts.
    if (!addSections(direct, business)) {
        PQfinish(direct);
        return 1;
    }
    bench::actAsBenchUser(direct);

    int status = 0;
    bench::QortServerThread qort(db);
    if (qort.port() == 0) {
        std::fprintf(stderr, "cust_reports_bench: %s\n", qPrintable(qort.error()));
        status = 1;
    } else {
        // The connection, source and data set are declared in order of use and destroyed in
        // reverse, so the source that the data set points to outlives it, and all three go before
        // the server thread.
        RpcConnection c;
        bench::loginBench(c, qort.port());
        client::RpcProviderSource source(c);
        client::ClientDataSet ds;
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("dsCRep"));
        // The parameters are set once and serve all the opens below; they must match the period
        // and report number that handCosts uses.
        ds.setParamIfExists(u"@DateFrom", from);
        ds.setParamIfExists(u"@DateTo", to);
        ds.setParamIfExists(u"@id_Rep", 2);
        ds.setParamIfExists(u"@V", 2);
        ds.setParamIfExists(u"@id_X", -1);
        const std::string sql = handCosts(business, from, to);
        const std::string opers = scalar(direct,
            "SELECT count(*) FROM oper WHERE id_business = " + std::to_string(business) + " AND opervid = 2 "
                + "AND checkdate IS NOT NULL AND NOT deleted AND datecreate >= " + sqlTime(from)
                + " AND datecreate <= " + sqlTime(to));
        // Untimed first read, whose row count is checked against the hand SQL before any timing.
        ds.open();
        const int hand = bench::rowsOf(direct, sql);
        // Compares the number of sections, not their sums. A difference makes the exit code 1, yet
        // the timing still runs and is reported.
        if (ds.recordCount() != hand) {
            std::fprintf(stderr, "cust_reports_bench: %d sections against %d by hand\n", ds.recordCount(), hand);
            status = 1;
        }
        // The close is passed apart from the open, so that a later open starts from a closed data
        // set and reads the report again.
        const bench::RatioResult r = bench::sideBySide(
            7, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { ds.close(); });
        char note[240];
        std::snprintf(note, sizeof note,
            "%s operations, %d sections: svc_Qort to an open data set %.0f ms, libpq %.0f ms", opers.c_str(),
            ds.recordCount(), r.ours * 1e3, r.theirs * 1e3);
        bench::reportRatio(
            "dsCRep report 2, business of most money operations, last full year: svc_Qort to data set vs hand SQL "
            "over libpq",
            2.0, r, note);
    }
    PQfinish(direct);
    return status;
}
