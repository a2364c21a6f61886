// Accruals on the generated group, 20 rules of one fixed-sum line each per
// business (the first run adds them to every business without rules): the
// due lines of the busiest business ("APN_ObjGetListForGen") against the
// same rows read by a hand-written query; and a run of its 20 lines (an
// operation of kind 102 for each line and the rules stamped) through
// svc_Qort against the same calls over libpq, each in one transaction
// rolled back after the run.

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

// 20 rules due on the 1st for every business without rules, each with one
// line of 100 + n in the business's currency on its first account.
bool addRules(PGconn* c)
{
    // The login has to exist before actAsBenchUser and loginBench use it. createBenchUser inserts
    // without looking for existing rows, hence the count in front of it.
    if (scalar(c, "SELECT count(*) FROM users WHERE login = 'bench'") == "0" && !bench::createBenchUser(c))
        return false;
    // Each insert skips what is already there, so a run stopped between the two gets its missing
    // lines next time. Businesses without accounts are left out because a line needs one.
    // "Начисление " takes 11 characters, so the number starts at the 12th: "Начисление 7" gives a
    // line of 107.
    return bench::execute(c,
               "INSERT INTO apn_obj (id_business, daynum, name) SELECT b.id_business, 1, 'Начисление ' || n "
               "FROM business b, generate_series(1, 20) n "
               "WHERE EXISTS (SELECT 1 FROM acc a WHERE a.id_business = b.id_business) "
               "AND NOT EXISTS (SELECT 1 FROM apn_obj o WHERE o.id_business = b.id_business)")
        && bench::execute(c,
            "INSERT INTO apn_acclist (id_apn_obj, id_acc, asumm, id_currency) "
            "SELECT o.id_apn_obj, (SELECT min(a.id_acc) FROM acc a WHERE a.id_business = o.id_business), "
            "100 + substring(o.name FROM 12)::int, b.id_currency FROM apn_obj o JOIN business b USING (id_business) "
            "WHERE NOT EXISTS (SELECT 1 FROM apn_acclist l WHERE l.id_apn_obj = o.id_apn_obj)")
        && bench::execute(c, "ANALYZE apn_obj, apn_acclist");
}

// The rows "APN_ObjGetListForGen" gives, read directly: the business keeps no
// operational day, so every rule due by the 1st not stamped this month.
std::string handWritten(const std::string& bsn)
{
    // A rule is due from its day of the month until it is stamped on or after that day. With
    // daynum 15 on the 20th, a wdate of the 14th still leaves the rule due, while one of the 15th
    // takes it off the list. The left join keeps lines whose currency is not found, and the two
    // ids settle the order of equal names.
    return "SELECT o.name, l.id_apn_acclist, o.id_apn_obj, l.id_acc, l.asumm, l.id_currency, l.aprc, a.name, "
           "c.shortname, NULL::varchar, o.id_repr, o.opertypein, o.id_business, o.id_acc, 102 "
           "FROM apn_obj o JOIN apn_acclist l ON l.id_apn_obj = o.id_apn_obj JOIN acc a ON a.id_acc = l.id_acc "
           "LEFT JOIN currency c ON c.id_currency = l.id_currency "
           "WHERE o.id_business = "
        + bsn
        + " AND NOT o.disabled AND extract(day FROM current_date) >= o.daynum "
          "AND (o.wdate IS NULL OR o.wdate < date_trunc('month', current_date) + (o.daynum - 1) * interval '1 day') "
          "ORDER BY o.name COLLATE \"ru-x-icu\", o.id_apn_obj, l.id_apn_acclist";
}

// One due line copied out of the query result, so that both sides post the same values after the
// result is cleared. The members stand in the order of the columns selected in main, which fills
// them by position.
struct Line {
    int rule = 0;
    int acc = 0;
    int currency = 0;
    double sum = 0;
};

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("accruals_bench");
    // A skipped benchmark counts as success, so the exit code is 0.
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    if (!addRules(direct)) {
        PQfinish(direct);
        return 1;
    }
    // The setting belongs to the session, so it outlasts the transactions rolled back later on
    // this connection.
    bench::actAsBenchUser(direct);
    // Only businesses with rules take part, since one without accounts gets none from addRules. On
    // equal operation counts the lowest id wins, so repeated runs pick the same business.
    const std::string bsn = scalar(direct,
        "SELECT o.id_business FROM oper o WHERE EXISTS (SELECT 1 FROM apn_obj a WHERE a.id_business = o.id_business) "
        "GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1");
    const std::string list = "SELECT * FROM \"APN_ObjGetListForGen\"(" + bsn + ", -1)";
    const std::string hand = handWritten(bsn);
    // One untimed read of each query, so that neither side pays for cold caches in the first
    // round.
    bench::fetchAllValues(direct, list);
    bench::fetchAllValues(direct, hand);
    {
        const bench::RatioResult r = bench::sideBySide(
            9,
            [&] {
                // Twenty calls make one timed run, which lifts a short query well above the
                // timer's noise.
                for (int i = 0; i < 20; ++i)
                    bench::fetchAllValues(direct, list);
            },
            [&] {
                for (int i = 0; i < 20; ++i)
                    bench::fetchAllValues(direct, hand);
            });
        char note[200];
        // The medians are seconds for 20 calls, so the factor 50 (1000 / 20) gives milliseconds
        // per call: 0.040 s becomes 2.000 ms.
        std::snprintf(note, sizeof note, "%d due lines (hand-written %d): %.3f ms against %.3f ms a call",
            bench::rowsOf(direct, list), bench::rowsOf(direct, hand), r.ours * 50, r.theirs * 50);
        bench::reportRatio("accrual lines due, busiest business vs hand-written SQL", 2.0, r, note);
    }

    std::vector<Line> lines;
    PGresult* due = PQexec(direct,
        ("SELECT id_apn_obj, id_acc, id_currency, asumm FROM \"APN_ObjGetListForGen\"(" + bsn + ", -1)").c_str());
    // Values arrive as text and are parsed by column position. std::stoi and std::stod throw on an
    // empty string, so all four columns must be filled, as they are in the lines addRules makes.
    for (int i = 0; i < PQntuples(due); ++i)
        lines.push_back({std::stoi(PQgetvalue(due, i, 0)), std::stoi(PQgetvalue(due, i, 1)),
            std::stoi(PQgetvalue(due, i, 2)), std::stod(PQgetvalue(due, i, 3))});
    PQclear(due);

    int status = 0;
    {
        bench::QortServerThread qort(db);
        // Declared after the server, the connection is destroyed first, while the server thread
        // still runs.
        RpcConnection c;
        if (qort.port() == 0) {
            std::fprintf(stderr, "accruals_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            bench::loginBench(c, qort.port(), 60000);
            const auto viaServer = [&] {
                // The transaction is rolled back at the end of every run, so the rules are
                // unstamped and due again in the next round.
                c.call(QStringLiteral("BeginTruns"), {});
                for (const Line& l : lines) {
                    // Arguments go by position: 76 slots, of which those not set stay null
                    // variants. The values set here are the ones viaLibpq passes by name, so a
                    // change on one side needs the same change on the other.
                    QVariantList v(76);
                    v[0] = 102;
                    v[1] = std::stoi(bsn);
                    v[2] = false;
                    v[3] = true;
                    v[4] = l.currency;
                    v[5] = l.sum;
                    v[6] = 0.0;
                    v[11] = l.acc;
                    v[19] = 0;
                    v[22] = 0;
                    v[28] = QStringLiteral("автоначисление");
                    v[74] = true;
                    v[75] = true;
                    c.call(QStringLiteral("OP_OperAdd_v2"), v);
                }
                for (const Line& l : lines)
                    c.call(QStringLiteral("APN_ObjDoIt"), {l.rule});
                c.call(QStringLiteral("RollbackTrans"), {});
            };
            // The same work in the same order: all operations first, then all stamps, between
            // BEGIN and ROLLBACK. Parameters not named in the call take the function's defaults.
            const auto viaLibpq = [&] {
                bench::execute(direct, "BEGIN");
                for (const Line& l : lines)
                    scalar(direct,
                        "SELECT \"OP_OperAdd_v2\"(p_opervid => 102, p_id_business => " + bsn
                            + ", p_correct => false, p_opertypein => true, p_id_currencyoper => "
                            + std::to_string(l.currency) + ", p_pricefinoper => " + std::to_string(l.sum)
                            + ", p_rateoper => 0, p_id_acc => " + std::to_string(l.acc)
                            + ", p_koeff => 0, p_operstate => 0, p_opcomment => 'автоначисление', p_vatin => true, "
                              "p_autogen => true)");
                for (const Line& l : lines)
                    scalar(direct, "SELECT \"APN_ObjDoIt\"(" + std::to_string(l.rule) + ")");
                bench::execute(direct, "ROLLBACK");
            };
            viaServer();
            viaLibpq();
            // The sides run in turn and each rolls back before it returns, so neither waits for
            // the other's locks on the same rules.
            const bench::RatioResult r = bench::sideBySide(9, viaServer, viaLibpq);
            char note[200];
            // These times are for a whole run over all lines, not for one line.
            std::snprintf(note, sizeof note, "%d lines created and stamped: %.1f ms against %.1f ms", int(lines.size()),
                r.ours * 1e3, r.theirs * 1e3);
            bench::reportRatio("accrual run of 20 lines through svc_Qort vs libpq", 2.0, r, note);
        }
    }
    PQfinish(direct);
    return status;
}
