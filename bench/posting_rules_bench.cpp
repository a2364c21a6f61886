// Posting rules on the generated groups: the proposals of a money operation
// of the busiest business ("AP_DoFilter_v2", 20 rules of 3 templates each)
// on the large group against the same call on the 1,000-operation group; and
// "Создать" of 10 proposals (one warehouse operation with 5 goods lines)
// through svc_Qort against the same calls over libpq, each in one
// transaction rolled back after the run. The first run adds the rules to
// every business of a group that has none.

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ProcessMemory.h"
#include "RpcConnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

using namespace qrt;
using bench::scalar;

namespace {

// 20 rules (money, the sum at least 100 · n) of 3 money templates (2 % of the
// sum, places and nature as in the source) for every business without them,
// and the bench user.
bool addRules(PGconn* c)
{
    // The count comes back as text, so it is compared with "0"; the user is created only when the
    // login is absent, and a failed creation ends the set-up before any rule is written.
    if (scalar(c, "SELECT count(*) FROM users WHERE login = 'bench'") == "0" && !bench::createBenchUser(c))
        return false;
    // The order follows the keys: conditions and items select from ap_obj, parameters and sums
    // from ap_objitem, so each insert needs the rows of an earlier one, and && stops at the first
    // failure. NOT EXISTS tests each parent row, so a repeated run adds only what is absent. The
    // condition's sum is read from the rule's name: "Правило " takes 8 characters, so the text
    // from position 9 of "Правило 7" is 7 and the condition holds 700. Changing the name means
    // changing that position. ANALYZE comes last so that the planner's statistics cover the new
    // rows.
    return bench::execute(c,
               "INSERT INTO ap_obj (id_business, opervid, name) SELECT b.id_business, 2, 'Правило ' || n "
               "FROM business b, generate_series(1, 20) n "
               "WHERE NOT EXISTS (SELECT 1 FROM ap_obj a WHERE a.id_business = b.id_business)")
        && bench::execute(c,
            "INSERT INTO ap_cond (id_ap_obj, extid, apcond, v_str) SELECT a.id_ap_obj, 5, 5, "
            "(substring(a.name FROM 9)::int * 100)::text FROM ap_obj a "
            "WHERE NOT EXISTS (SELECT 1 FROM ap_cond c WHERE c.id_ap_obj = a.id_ap_obj)")
        && bench::execute(c,
            "INSERT INTO ap_objitem (id_ap_obj, opervid, opertypein, correct, opname, ordernum) "
            "SELECT a.id_ap_obj, 2, false, false, 'Операция ' || k, k FROM ap_obj a, generate_series(1, 3) k "
            "WHERE NOT EXISTS (SELECT 1 FROM ap_objitem i WHERE i.id_ap_obj = a.id_ap_obj)")
        && bench::execute(c,
            "INSERT INTO ap_oper (id_objitem, paramtype, extid) SELECT i.id_objitem, 0, k "
            "FROM ap_objitem i, unnest(ARRAY[1, 2, 6, 7, 8, 9, 3, 4]) k "
            "WHERE NOT EXISTS (SELECT 1 FROM ap_oper p WHERE p.id_objitem = i.id_objitem)")
        && bench::execute(c,
            "INSERT INTO ap_objitemsumm (id_objitem, issys, summ_type, summ_formtype, summ_koeff, currency_type) "
            "SELECT i.id_objitem, false, 1, 2, 2, 4 FROM ap_objitem i "
            "WHERE NOT EXISTS (SELECT 1 FROM ap_objitemsumm s WHERE s.id_objitem = i.id_objitem)")
        && bench::execute(c, "ANALYZE ap_obj, ap_cond, ap_objitem, ap_oper, ap_objitemsumm");
}

// The latest money operation of the business with the most money operations.
std::string sourceOperation(PGconn* c)
{
    // The inner query picks the business by all its money operations, deleted and pending ones
    // included, and equal counts go to the lower id_business, so the choice is repeatable. The
    // outer query then leaves deleted and pending ones out and takes the highest id_oper as the
    // latest.
    return scalar(c,
        "SELECT max(id_oper) FROM oper WHERE opervid = 2 AND NOT deleted AND NOT pending AND id_business = "
        "(SELECT id_business FROM oper WHERE opervid = 2 GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1)");
}

// One operation to create. Both timed paths walk the same list, so they do the same work in the
// same order.
struct Proposal {
    // Sent as the opervid: 1 takes a warehouse and goods lines with no sum or account, any other
    // value takes a sum and an account.
    int kind;
    // An id_objitem, passed to AP_GenRecord together with the source and the new operation.
    int item;
};

// Ids looked up once before the timing, so that neither path pays for the lookups and both send
// the same values.
struct Place {
    int business = 0;
    int acc = 0;
    int repr = 0;
    int warehouse = 0;
    // At most five ids, in ascending order; fewer when the business has fewer goods.
    std::vector<int> goods;
};

} // namespace

int main(int argc, char** argv)
{
    // Called before QCoreApplication is built, because the main thread's event dispatcher is
    // created along with it.
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("posting_rules_bench");
    const QByteArray smallDb = qgetenv("QRT_BENCH_OPS_SMALL_DB");
    // Without both databases there is nothing to compare: the run ends before any connection is
    // opened, and with 0, so a skipped run does not count as a failure.
    if (db.isEmpty() || smallDb.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    PGconn* small = bench::connectTo(smallDb);
    if (!addRules(direct) || !addRules(small)) {
        PQfinish(direct);
        PQfinish(small);
        return 1;
    }
    const std::string source = sourceOperation(direct);
    const std::string smallSource = sourceOperation(small);
    const std::string filter = "SELECT * FROM \"AP_DoFilter_v2\"(" + source + ")";
    const std::string smallFilter = "SELECT * FROM \"AP_DoFilter_v2\"(" + smallSource + ")";
    // The last argument, false, makes the setting last for the session and not just for one
    // transaction. It therefore still holds in the later calls and after each ROLLBACK on the
    // direct connection.
    for (PGconn* c : {direct, small})
        bench::execute(c,
            "SELECT set_config('qrt.id_user', (SELECT id_user FROM users WHERE login = 'bench')::text, "
            "false)");
    // One untimed call on each side, so that first-call costs such as cold caches stay out of the
    // rounds.
    bench::fetchAllValues(direct, filter);
    bench::fetchAllValues(small, smallFilter);
    {
        const bench::RatioResult r = bench::sideBySide(
            9,
            [&] {
                for (int i = 0; i < 10; ++i)
                    bench::fetchAllValues(direct, filter);
            },
            [&] {
                for (int i = 0; i < 10; ++i)
                    bench::fetchAllValues(small, smallFilter);
            });
        char note[200];
        // The times are in seconds for ten calls, so the factor is 1000 / 10: 0.05 s becomes 5 ms
        // a call.
        std::snprintf(note, sizeof note, "%d proposals (small group %d): %.2f ms against %.2f ms a call",
            bench::rowsOf(direct, filter), bench::rowsOf(small, smallFilter), r.ours * 1e2, r.theirs * 1e2);
        bench::reportRatio("posting-rule proposals, busiest business vs the 1,000-operation group", 2.0, r, note);
    }

    // "Создать": 9 money proposals and one warehouse proposal of 5 lines.
    Place place;
    place.business = std::stoi(scalar(direct, "SELECT id_business FROM oper WHERE id_oper = " + source));
    const std::string bsn = std::to_string(place.business);
    // The first branch gives the source operation's own account. When that is null or not positive
    // the branch has no row, and the lowest account of the business is left.
    place.acc = std::stoi(scalar(direct,
        "SELECT id_acc FROM oper WHERE id_oper = " + source
            + " AND id_acc > 0 "
              "UNION ALL SELECT min(id_acc) FROM acc WHERE id_business = "
            + bsn + " LIMIT 1"));
    place.repr = std::stoi(scalar(direct, "SELECT min(id_repr) FROM repr WHERE id_business = " + bsn));
    place.warehouse = std::stoi(scalar(direct, "SELECT min(id_warehouse) FROM warehouse WHERE id_business = " + bsn));
    PGresult* g = PQexec(direct,
        ("SELECT g.id_goods FROM goods g JOIN ctg_goods c USING (id_ctg_goods) WHERE c.id_business = " + bsn
            + " ORDER BY g.id_goods LIMIT 5")
            .c_str());
    // A failed query has zero tuples, so the list then stays empty. The values are converted
    // before PQclear frees the result.
    for (int i = 0; i < PQntuples(g); ++i)
        place.goods.push_back(std::stoi(PQgetvalue(g, i, 0)));
    PQclear(g);
    std::vector<Proposal> proposals;
    PGresult* items = PQexec(direct,
        ("SELECT i.id_objitem FROM ap_objitem i JOIN ap_obj a USING (id_ap_obj) WHERE a.id_business = " + bsn
            + " ORDER BY i.id_objitem LIMIT 10")
            .c_str());
    // The position decides the kind, not the item's own opervid: of ten rows the first becomes the
    // warehouse proposal and the other nine money ones.
    for (int i = 0; i < PQntuples(items); ++i)
        proposals.push_back({i == 0 ? 1 : 2, std::stoi(PQgetvalue(items, i, 0))});
    PQclear(items);
    const int src = std::stoi(source);
    const std::string currency = scalar(direct, "SELECT id_currency FROM business WHERE id_business = " + bsn);

    int status = 0;
    {
        // The connection is declared after the server and so is destroyed before it, and both are
        // gone before the direct connections are closed.
        bench::QortServerThread qort(db);
        RpcConnection c;
        // Port 0 means the server did not start. The status is kept instead of returning here, so
        // the connections below are still closed.
        if (qort.port() == 0) {
            std::fprintf(stderr, "posting_rules_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            bench::loginBench(c, qort.port(), 60000);
            const auto viaServer = [&] {
                // All calls of a run share this connection, so the final rollback undoes them
                // together and the next run starts from the same rows.
                c.call(QStringLiteral("BeginTruns"), {});
                for (const Proposal& p : proposals) {
                    // The arguments go by position. Slots left unset stay invalid QVariants, while
                    // the SQL text in viaLibpq names its arguments and leaves the rest to the
                    // function's defaults. A value changed here must change there too.
                    QVariantList v(76);
                    v[0] = p.kind;
                    v[1] = place.business;
                    v[2] = false;
                    v[3] = true;
                    v[4] = std::stoi(currency);
                    v[5] = p.kind == 1 ? QVariant() : QVariant(120.5);
                    v[6] = 0.0;
                    v[10] = place.repr;
                    v[11] = p.kind == 1 ? QVariant() : QVariant(place.acc);
                    v[13] = p.kind == 1 ? QVariant(place.warehouse) : QVariant();
                    v[19] = 0;
                    v[21] = src;
                    v[22] = 0;
                    v[74] = false;
                    v[75] = true;
                    const int id = c.call(QStringLiteral("OP_OperAdd_v2"), v).result.toInt();
                    c.call(QStringLiteral("AP_GenRecord"), {src, p.item, id});
                    if (p.kind == 1)
                        for (int goods : place.goods)
                            c.call(QStringLiteral("OP_OperWareAdd_BackToCA"),
                                {id, goods, QVariant(), 2.0, QVariant(), QVariant(), false});
                }
                c.call(QStringLiteral("RollbackTrans"), {});
            };
            const auto viaLibpq = [&] {
                bench::execute(direct, "BEGIN");
                for (const Proposal& p : proposals) {
                    const bool ware = p.kind == 1;
                    // The new id stays text, since it is only spliced into the statements that
                    // follow.
                    const std::string id = scalar(direct,
                        "SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(p.kind) + ", p_id_business => " + bsn
                            + ", p_correct => false, p_opertypein => true, p_id_currencyoper => " + currency
                            + ", p_pricefinoper => " + (ware ? "NULL" : "120.5") + ", p_rateoper => 0, p_id_repr => "
                            + std::to_string(place.repr) + ", p_id_acc => "
                            + (ware ? "NULL" : std::to_string(place.acc)) + ", p_id_warehouse => "
                            + (ware ? std::to_string(place.warehouse) : "NULL") + ", p_koeff => 0, p_id_operparent => "
                            + source + ", p_operstate => 0, p_vatin => false, p_autogen => true)");
                    scalar(
                        direct, "SELECT \"AP_GenRecord\"(" + source + ", " + std::to_string(p.item) + ", " + id + ")");
                    if (ware)
                        for (int goods : place.goods)
                            scalar(direct,
                                "SELECT \"OP_OperWareAdd_BackToCA\"(" + id + ", " + std::to_string(goods)
                                    + ", NULL, 2, NULL, NULL, false)");
                }
                bench::execute(direct, "ROLLBACK");
            };
            // Each path runs once untimed before the nine rounds; this is possible because a run
            // leaves no rows behind.
            viaServer();
            viaLibpq();
            const bench::RatioResult r = bench::sideBySide(9, viaServer, viaLibpq);
            char note[200];
            // Here a run is one whole transaction, so seconds are only turned into milliseconds
            // and not divided by a call count.
            std::snprintf(note, sizeof note, "10 operations, 5 goods lines: %.1f ms against %.1f ms", r.ours * 1e3,
                r.theirs * 1e3);
            bench::reportRatio("\"Создать\" of 10 proposals through svc_Qort vs libpq", 2.0, r, note);
        }
    }
    PQfinish(direct);
    PQfinish(small);
    // Only a server that did not start makes this 1; the measured ratios do not change the exit
    // code.
    return status;
}
