// Balances read from operations against the best hand-written SQL over the
// same tables, the value invariants over a sample against independent SQL, an
// operation save with 20 goods lines through svc_Qort, the visa of a 20-line
// shipment on the large group against the same visa on a group of 1,000
// operations, and a back-dated visa (later costs recomputed) against one after
// the history; on databases filled by scripts/gen-operations
// (QRT_BENCH_OPS_DB, QRT_BENCH_OPS operations, 1,000,000 unless told otherwise;
// QRT_BENCH_OPS_SMALL_DB, 1,000 operations).

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ProcessMemory.h"
#include "QortInterface.h"
#include "RpcConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <libpq-fe.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qrt;
using namespace qrt::server;
using bench::connectTo;
using bench::scalar;

namespace {

// This is the number of statements in one call of millis. main divides by it too, because
// sideBySide times the whole call and not one statement.
constexpr int kRounds = 40;

// Milliseconds per run of a statement over a list of ids (round robin).
double millis(PGconn* c, const char* sql, const std::vector<std::vector<std::string>>& ids)
{
    // The clock covers building the parameters and freeing the result as well, equally for both
    // statements compared.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRounds; ++i) {
        // With 50 id rows a call uses the first 40, and with 20 rows it uses each twice. The list
        // must not be empty, since its size is the divisor.
        const auto& p = ids[size_t(i) % ids.size()];
        std::vector<const char*> values;
        // libpq gets borrowed pointers into the strings of ids, which outlive the call. The values
        // go as text, and the casts in the statements, such as $1::int, give them their type.
        for (const std::string& s : p)
            values.push_back(s.c_str());
        PGresult* r = PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        // A failed statement is reported and the loop goes on, so its time still enters the mean.
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
    }
    return t.nsecsElapsed() / 1e6 / kRounds;
}

// Reads a whole result into strings. A null comes out as an empty string, and a failed query gives
// no rows rather than an error, so callers that index the first row need a query that is sure to
// return one.
std::vector<std::vector<std::string>> rows(PGconn* c, const char* sql)
{
    std::vector<std::vector<std::string>> out;
    PGresult* r = PQexec(c, sql);
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < PQnfields(r); ++j)
            row.emplace_back(PQgetvalue(r, i, j));
        out.push_back(row);
    }
    PQclear(r);
    return out;
}

// Two statements meant to answer the same question, with a query for the parameters to try them
// on. kPairs uses it to compare times and kChecks to compare answers, so in kChecks both texts
// must also format their value in the same way, down to the rounding.
struct Pair {
    // Names the pair in the printed results.
    const char* what;
    const char* function;
    // Takes the same parameters as the function, in the same order.
    const char* handWritten;
    // Each row is one parameter set, and its columns become $1, $2 in order. The order is random,
    // so the query is run once and its rows are given to both statements.
    const char* ids;
};

// clang-format off
const Pair kPairs[] = {
    {"stock and average price of one goods item at one warehouse",
     R"(SELECT * FROM "PL_GetDefPriceGoods"($1::int, $2::int))",
     R"(SELECT sum(q), sum(v) / nullif(sum(q), 0) FROM (
            SELECT CASE WHEN o.opertypein THEN w.amountoper * w.realkoef ELSE -w.amountoper * w.realkoef END q,
                   CASE WHEN NOT o.opertypein THEN -w.costsum ELSE round(w.amountoper * w.priceoper, 2) END v
            FROM oper_ware w JOIN oper o ON o.id_oper = w.id_oper
            WHERE w.id_goods = $1::int AND o.id_warehouse = $2::int AND o.checkdate IS NOT NULL
              AND NOT o.deleted AND NOT o.pending AND o.opervid IN (1, 101)
            UNION ALL
            SELECT CASE WHEN o.opertypein THEN -w.amountoper * w.realkoef ELSE w.amountoper * w.realkoef END,
                   CASE WHEN o.opertypein THEN -w.costsum ELSE w.costsum END
            FROM oper_ware w JOIN oper o ON o.id_oper = w.id_oper
            WHERE w.id_goods = $1::int AND o.id_warehouse_ext = $2::int AND o.checkdate IS NOT NULL
              AND NOT o.deleted AND NOT o.pending AND o.opervid IN (1, 101)) m)",
     "SELECT g.id_goods, w.id_warehouse FROM goods g JOIN ctg_goods c USING (id_ctg_goods) "
     "JOIN warehouse w ON w.id_business = c.id_business ORDER BY random() LIMIT 50"},
    {"UN_AccSumm of one account",
     R"(SELECT * FROM "UN_AccSumm"($1::int))",
     R"(SELECT id_currencyoper, sum(s) FROM (
            SELECT o.id_currencyoper, CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END s
            FROM oper o WHERE o.id_acc = $1::int AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
              AND o.opervid <> 201
            UNION ALL
            SELECT o.id_currencyoper, CASE WHEN o.opertypein THEN -o.priceoper ELSE o.priceoper END
            FROM oper o WHERE o.id_acc_ext = $1::int AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
              AND o.opervid <> 201) m GROUP BY 1)",
     "SELECT id_acc FROM acc ORDER BY random() LIMIT 50"},
    {"UN_CASumm of one counterparty",
     R"(SELECT * FROM "UN_CASumm"($1::int))",
     R"(SELECT coalesce(o.id_currencysys, o.id_currencyoper),
               sum(CASE WHEN o.opertypein THEN 1 ELSE -1 END
                   * CASE WHEN o.id_currencysys IS NULL THEN o.priceoper ELSE o.summsys END)
        FROM repr r JOIN oper o ON o.id_repr = r.id_repr
        WHERE r.id_contragent = $1::int AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
          AND o.opervid NOT IN (201, -1) GROUP BY 1)",
     "SELECT id_contragent FROM contragent ORDER BY random() LIMIT 50"},
};

// The value invariants over a sample of the large group: each function's
// figures against an independent statement written here (the group is in one
// currency, the business's).
const Pair kChecks[] = {
    {"stock and average price",
     R"(SELECT round(totalamount::numeric, 4) || '/' || round(price::numeric, 2)
        FROM "PL_GetDefPriceGoods"($1::int, $2::int))",
     R"(SELECT round(sum(q), 4) || '/'
               || round(CASE WHEN sum(q) > 0 THEN sum(v) / sum(q)
                             ELSE (SELECT g.price FROM goods g WHERE g.id_goods = $1::int)::numeric END, 2)
        FROM (SELECT CASE WHEN o.opertypein THEN 1 ELSE -1 END * w.amountoper * w.realkoef q,
                     CASE WHEN NOT o.opertypein THEN -w.costsum
                          WHEN o.id_warehouse_ext IS NOT NULL THEN w.costsum
                          ELSE round(w.amountoper * w.priceoper, 2) END v
              FROM oper_ware w JOIN oper o ON o.id_oper = w.id_oper
              WHERE w.id_goods = $1::int AND o.id_warehouse = $2::int AND o.checkdate IS NOT NULL
                AND NOT o.deleted AND NOT o.pending AND o.opervid IN (1, 101)
              UNION ALL
              SELECT CASE WHEN o.opertypein THEN -1 ELSE 1 END * w.amountoper * w.realkoef,
                     CASE WHEN o.opertypein THEN -w.costsum ELSE w.costsum END
              FROM oper_ware w JOIN oper o ON o.id_oper = w.id_oper
              WHERE w.id_goods = $1::int AND o.id_warehouse_ext = $2::int AND o.checkdate IS NOT NULL
                AND NOT o.deleted AND NOT o.pending AND o.opervid IN (1, 101)
              UNION ALL SELECT 0, 0) m)",
     "SELECT g.id_goods, w.id_warehouse FROM goods g JOIN ctg_goods c USING (id_ctg_goods) "
     "JOIN warehouse w ON w.id_business = c.id_business ORDER BY random() LIMIT 50"},
    {"settlement of a counterparty per currency",
     R"(SELECT coalesce(string_agg(id_currencyoper || ':' || round(opersumm::numeric, 2), ';'
                                   ORDER BY id_currencyoper), '')
        FROM "UN_CASumm"($1::int))",
     R"(SELECT coalesce(string_agg(c || ':' || round(s, 2), ';' ORDER BY c), '')
        FROM (SELECT o.id_currencyoper c, sum(CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END) s
              FROM oper o
              WHERE o.id_repr IN (SELECT r.id_repr FROM repr r WHERE r.id_contragent = $1::int)
                AND o.checkdate IS NOT NULL AND NOT o.deleted AND o.opervid IN (1, 2, 4)
              GROUP BY 1) x)",
     "SELECT id_contragent FROM contragent ORDER BY random() LIMIT 50"},
};
// clang-format on

// Runs one statement with text parameters and answers its first value.
std::string first(PGconn* c, const char* sql, const std::vector<std::string>& params)
{
    std::vector<const char*> values;
    for (const std::string& s : params)
        values.push_back(s.c_str());
    PGresult* r = PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    // The value is copied before PQclear frees it. A failed statement answers its error text
    // instead, so a failure on one side appears as a mismatch with its reason. A statement that
    // succeeds without rows answers an empty string.
    std::string out
        = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
    PQclear(r);
    return out;
}

// The sample's mismatches between each function and its independent statement.
int checkInvariants(PGconn* c)
{
    // Both statements run one after the other on the same connection for each sampled id row, and
    // their texts are compared exactly. main turns a total other than zero into a failing exit
    // code.
    int mismatches = 0;
    for (const Pair& p : kChecks) {
        int wrong = 0;
        for (const auto& ids : rows(c, p.ids)) {
            const std::string fn = first(c, p.function, ids), independent = first(c, p.handWritten, ids);
            // The counter rises on each difference, but only the first three are printed: with
            // five mismatches, three lines appear and five are counted.
            if (fn != independent && ++wrong <= 3)
                std::fprintf(stderr, "operation_bench: %s of %s: %s, independently %s\n", p.what, ids[0].c_str(),
                    fn.c_str(), independent.c_str());
        }
        std::printf("operation_bench: invariant %s over a sample of 50: %d mismatches\n", p.what, wrong);
        mismatches += wrong;
    }
    return mismatches;
}

// One warehouse operation with 20 lines saved as the client saves it: a
// transaction, the header member, the lines, the commit.
double saveMillis(RpcConnection& c, int business, int warehouse, int repr, const std::vector<int>& goods)
{
    constexpr int kSaves = 30;
    // Argument positions are looked up by name, so the call does not depend on the order in which
    // the member declares them. Arguments not set below are sent as empty variants.
    const MemberDecl* add = findMember(std::string_view("OP_OperAdd_v2"));
    QElapsedTimer t;
    t.start();
    for (int s = 0; s < kSaves; ++s) {
        QVariantList args(qsizetype(add->args.size()));
        args[add->argIndex("OperVid")] = 1;
        args[add->argIndex("id_business")] = business;
        args[add->argIndex("OperTypeIn")] = true;
        args[add->argIndex("id_Warehouse")] = warehouse;
        args[add->argIndex("id_Repr")] = repr;
        args[add->argIndex("OperState")] = 0;
        args[add->argIndex("VatIn")] = true;
        c.call(QStringLiteral("BeginTruns"));
        // The header's result is the id of the new operation, which the lines need, so the header
        // has to be saved first.
        const int id = c.call(QStringLiteral("OP_OperAdd_v2"), args).result.toInt();
        // The index wraps, so there are 20 lines even when fewer goods were found; the list must
        // have at least one. The amounts agree: 5 at 100.0 makes 500.0.
        for (int i = 0; i < 20; ++i)
            c.call(QStringLiteral("OP_OperWareAdd_BackToCA"),
                {id, goods[size_t(i) % goods.size()], QVariant(), 5, 100.0, 500.0, false});
        // The saves are committed and stay in the database until main deletes them. One save makes
        // 23 calls: begin, header, 20 lines and commit.
        c.call(QStringLiteral("CommitTrans"));
    }
    // The mean over all 30 saves, so one slow save raises it, unlike the medians used in the other
    // comparisons.
    return t.nsecsElapsed() / 1e6 / kSaves;
}

// Where the visa benchmark writes in a generated group: the first warehouse,
// its business, a representative, 20 goods items of the business, and a
// moment after every operation of the group (the generated history ignores
// stock, so a moment among it may be short of goods).
struct Place {
    // Ids and moment are kept as text because saveAndVisa splices them straight into its SQL.
    std::string business, warehouse, repr, moment;
    std::vector<std::string> goods;
};

// Needs a group with at least one warehouse, whose business has a representative and goods. The
// goods are taken in id order, so repeated calls on unchanged data give the same place.
Place placeIn(PGconn* c)
{
    Place p;
    const auto w = rows(c,
        "SELECT w.id_business, w.id_warehouse, (SELECT min(id_repr) FROM repr r WHERE r.id_business = w.id_business) "
        "FROM warehouse w ORDER BY w.id_warehouse LIMIT 1");
    p.business = w[0][0];
    p.warehouse = w[0][1];
    p.repr = w[0][2];
    // If the latest operation is from 10 March 14:00, the moment is 11 March 14:00.
    p.moment = scalar(c, "SELECT max(datecreate) + interval '1 day' FROM oper");
    for (const auto& g : rows(c,
             ("SELECT g.id_goods FROM goods g JOIN ctg_goods c USING (id_ctg_goods) WHERE c.id_business = " + p.business
                 + " ORDER BY g.id_goods LIMIT 20")
                 .c_str()))
        p.goods.push_back(g[0]);
    return p;
}

struct SaveAndVisa {
    double save = 0; // milliseconds: header and 20 lines of a shipment
    double visa = 0; // milliseconds: its visa
};

// In a transaction rolled back afterwards: a receipt of the 20 goods items
// approved (untimed), a shipment of them saved, then approved; both dated at
// the place's moment.
SaveAndVisa saveAndVisa(PGconn* c, const Place& p)
{
    // Everything up to the ROLLBACK is undone, so each round meets the same history and the
    // receipts do not pile up from round to round.
    bench::execute(c, "BEGIN");
    // The text stops just before the direction: adding "true)" makes the receipt, "false)" the
    // shipment.
    const std::string head = "SELECT \"OP_OperAdd_v2\"(p_opervid => 1, p_id_business => " + p.business
        + ", p_id_warehouse => " + p.warehouse + ", p_id_repr => " + p.repr + ", p_opertypein => ";
    // Dating is a separate update, called outside both timed sections so that it adds to neither
    // figure.
    const auto dateIt = [&](const std::string& id) {
        bench::execute(c, "UPDATE oper SET datecreate = '" + p.moment + "' WHERE id_oper = " + id);
    };
    const std::string in = scalar(c, head + "true)");
    dateIt(in);
    // The receipt brings 100000 of each item at 100, hence the sum 10000000, far more than the
    // single unit shipped.
    for (const std::string& g : p.goods)
        bench::execute(c, "SELECT \"OP_OperWareAdd\"(" + in + ", " + g + ", NULL, 100000, 100, 10000000, NULL)");
    // The receipt has to be approved before the shipment's visa, so that its stock is there for
    // the shipment to draw on.
    bench::execute(c, "SELECT \"OP_OperSetCheckDate_v2\"(" + in + ", NULL)");
    SaveAndVisa r;
    std::string out;
    // out is declared outside the lambda because the visa below needs the id created inside it.
    // The factor 1e3 turns seconds into milliseconds.
    r.save = bench::seconds([&] {
        out = scalar(c, head + "false)");
        for (const std::string& g : p.goods)
            bench::execute(c, "SELECT \"OP_OperWareAdd\"(" + out + ", " + g + ", NULL, 1, 120, 120, NULL)");
    }) * 1e3;
    dateIt(out);
    r.visa = bench::seconds([&] { bench::execute(c, "SELECT \"OP_OperSetCheckDate_v2\"(" + out + ", NULL)"); }) * 1e3;
    bench::execute(c, "ROLLBACK");
    return r;
}

// The save and the visa of a 20-line shipment on the large group against the
// same on the small one, in alternating rounds; the cost must not grow with
// history.
void compareWithSmallGroup(PGconn* large, const QByteArray& smallDb)
{
    PGconn* small = connectTo(smallDb);
    // main has already done this for the large connection; the small one is new and needs it here.
    for (PGconn* c : {large, small})
        bench::actAsBenchUser(c);
    const Place atLarge = placeIn(large), atSmall = placeIn(small);
    saveAndVisa(large, atLarge); // warm the caches
    saveAndVisa(small, atSmall);
    std::vector<double> saveRatios, visaRatios, saveL, saveS, visaL, visaS;
    for (int i = 0; i < 15; ++i) {
        // Both groups are measured in the same round, large first, so a slow spell of the machine
        // tends to touch both sides of one ratio.
        const SaveAndVisa l = saveAndVisa(large, atLarge), s = saveAndVisa(small, atSmall);
        saveL.push_back(l.save);
        saveS.push_back(s.save);
        visaL.push_back(l.visa);
        visaS.push_back(s.visa);
        // The ratio is taken within the round and the median over the ratios, which is not the
        // ratio of the medians. Times of 2, 9 and 4 against 1, 3 and 4 give ratios 2, 3 and 1 with
        // median 2, while the medians 4 and 3 would give 1.33.
        saveRatios.push_back(l.save / s.save);
        visaRatios.push_back(l.visa / s.visa);
    }
    const std::string groups = scalar(large, "SELECT count(*) FROM oper") + " against "
        + scalar(small, "SELECT count(*) FROM oper") + " operations";
    const auto report = [&](const char* path, const std::vector<double>& ratios, const std::vector<double>& a,
                            const std::vector<double>& b) {
        // The samples are in milliseconds and RatioResult holds seconds, hence the division: 12 ms
        // is stored as 0.012 and multiplied back for the note.
        const bench::RatioResult r{bench::median(ratios), bench::median(a) / 1e3, bench::median(b) / 1e3};
        char note[200];
        std::snprintf(note, sizeof note, "%.1f ms against %.1f ms, %s", r.ours * 1e3, r.theirs * 1e3, groups.c_str());
        bench::reportRatio(path, 2.0, r, note);
    };
    report("save of a 20-line shipment: large group vs 1,000 operations", saveRatios, saveL, saveS);
    report("visa of a 20-line shipment: large group vs 1,000 operations", visaRatios, visaL, visaS);
    PQfinish(small);
}

// The visa of a 20-line shipment dated before the last tenth of the large
// group's movements of its goods at its warehouse (every later row of those
// goods recomputed, their leaving lines costed again) against the same visa
// dated after every operation; alternating rounds in rolled-back transactions.
void compareBackDated(PGconn* large)
{
    const Place after = placeIn(large);
    // Only the moment is changed in this copy, so both visas handle the same goods at the same
    // warehouse and differ in their place in the history.
    Place before = after;
    std::string goods;
    // Builds the list for IN, such as 1,2,3. At least one item is needed, as empty parentheses are
    // not valid SQL.
    for (const std::string& g : after.goods)
        goods += (goods.empty() ? "" : ",") + g;
    // percentile_disc answers a date that occurs in the data: among 1,000 rows with different
    // dates it is the 900th.
    before.moment = scalar(large,
        "SELECT percentile_disc(0.9) WITHIN GROUP (ORDER BY s.datecreate) FROM op_stock_run s WHERE s.id_warehouse = "
            + after.warehouse + " AND s.id_goods IN (" + goods + ")");
    // The row at the chosen moment is included, so the same 1,000 rows would give 101. The count
    // is taken outside the rounds and holds for all of them, as they are rolled back.
    const std::string later = scalar(large,
        "SELECT count(*) FROM op_stock_run s WHERE s.id_warehouse = " + after.warehouse + " AND s.id_goods IN (" + goods
            + ") AND s.datecreate >= '" + before.moment + "'");
    saveAndVisa(large, before); // warm the caches
    saveAndVisa(large, after);
    std::vector<double> ratios, b, a;
    for (int i = 0; i < 15; ++i) {
        // x is the back-dated visa and y the one after the history. The save times of both are
        // left unused here.
        const SaveAndVisa x = saveAndVisa(large, before), y = saveAndVisa(large, after);
        b.push_back(x.visa);
        a.push_back(y.visa);
        ratios.push_back(x.visa / y.visa);
    }
    const bench::RatioResult r{bench::median(ratios), bench::median(b) / 1e3, bench::median(a) / 1e3};
    char note[200];
    std::snprintf(note, sizeof note, "%.1f ms against %.1f ms, %s later running rows of its 20 goods recomputed",
        r.ours * 1e3, r.theirs * 1e3, later.c_str());
    bench::reportRatio(
        "visa of a 20-line shipment dated before the last tenth of its goods' movements vs after them", 5.0, r, note);
}

} // namespace

// Runs the comparisons that leave the data unchanged first, then the invariants, and last the
// saves through the server, which commit. The exit code is 1 for an invariant mismatch or a server
// that does not start; the ratios do not affect it.
int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("operation_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = connectTo(db);
    bench::actAsBenchUser(direct);
    std::printf("operation_bench: %s operations, %s goods lines\n", scalar(direct, "SELECT count(*) FROM oper").c_str(),
        scalar(direct, "SELECT count(*) FROM oper_ware").c_str());
    for (const Pair& p : kPairs) {
        // The random sample is drawn once, so both statements and all rounds work on the same ids.
        const auto ids = rows(direct, p.ids);
        millis(direct, p.function, ids); // warm the cache
        const bench::RatioResult r = bench::sideBySide(
            9, [&] { millis(direct, p.function, ids); }, [&] { millis(direct, p.handWritten, ids); });
        char note[160];
        // A side's time covers 40 statements: 0.08 s gives 80 ms, or 2 ms a call.
        std::snprintf(
            note, sizeof note, "%.2f ms against %.2f ms a call", r.ours * 1e3 / kRounds, r.theirs * 1e3 / kRounds);
        bench::reportRatio((std::string(p.what) + ": function vs hand-written SQL").c_str(), 2.0, r, note);
    }

    const QByteArray smallDb = qgetenv("QRT_BENCH_OPS_SMALL_DB");
    // The small group is optional; without its name only this comparison is left out.
    if (!smallDb.isEmpty())
        compareWithSmallGroup(direct, smallDb);
    compareBackDated(direct);

    int status = checkInvariants(direct) == 0 ? 0 : 1;
    {
        // The inner block ends the client connection and then the server before the direct
        // connection is closed.
        bench::QortServerThread qort(db);
        const quint16 port = qort.port();
        if (port == 0) {
            std::fprintf(stderr, "operation_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            // The same choice as in placeIn, but made here because the member calls take numbers.
            // std::stoi throws on an empty text, so the business must have a representative.
            const auto place = rows(direct,
                "SELECT w.id_business, w.id_warehouse, (SELECT min(id_repr) FROM repr r WHERE r.id_business = "
                "w.id_business) FROM warehouse w ORDER BY w.id_warehouse LIMIT 1");
            std::vector<int> goods;
            for (const auto& g : rows(direct,
                     ("SELECT g.id_goods FROM goods g JOIN ctg_goods c USING (id_ctg_goods) WHERE c.id_business = "
                         + place[0][0] + " ORDER BY g.id_goods LIMIT 20")
                         .c_str()))
                goods.push_back(std::stoi(g[0]));
            RpcConnection c;
            bench::loginBench(c, port, 60000);
            const int business = std::stoi(place[0][0]), warehouse = std::stoi(place[0][1]),
                      repr = std::stoi(place[0][2]);
            // The highest id before the saves marks where the benchmark's own operations begin.
            const std::string before = scalar(direct, "SELECT max(id_oper) FROM oper");
            // The first 30 saves only warm up; their time is dropped.
            saveMillis(c, business, warehouse, repr, goods);
            bench::reportBound("operation save with 20 goods lines through svc_Qort", "ms", 50,
                saveMillis(c, business, warehouse, repr, goods), "mean of 30 saves");
            // Removes the 60 operations of both passes by their higher ids. It would also take
            // operations that anyone else added meanwhile, so the database must not be in other
            // use during the run.
            scalar(direct, ("DELETE FROM oper WHERE id_oper > " + before).c_str());
        }
    }
    PQfinish(direct);
    return status;
}
