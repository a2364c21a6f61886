// Administration on the generated group (QRT_BENCH_OPS_DB): the message list
// "dsMSG" for one month over 100,000 messages, opened into a client data set
// through svc_Qort, against libpq reading the same rows; and the erasure of a
// business of 100,000 operations (Bsn_DellAll in a client transaction rolled
// back) against the same DELETEs over libpq (its operations, local copies and
// posting rules, its goods, the business with its cascades), rolled back too. The first run adds
// the messages (spread over ten months) and the business "Замер стирания"
// with its reference data, operations and goods lines.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchVsLibpq.h"
#include "ClientDataSet.h"
#include "ProcessMemory.h"
#include "ServerAccess.h"
#include "ServerTrans.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::columnsOf;
using bench::scalar;
using bench::sqlTime;

namespace {

// Serves as the threshold, the number of rows inserted and the divisor of their dates. The report
// title in compareMessages spells the figure out and does not follow it.
constexpr int kMessages = 100000;
constexpr int kErasedOperations = 100000;
// Has to match the timestamp literal in addMessages, because compareMessages counts its month from
// here.
const QDate kMessagesFrom(2026, 1, 1);

bool addMessages(PGconn* c)
{
    // Counts every message in the table. Below the threshold a full batch is added on top of what
    // is there, not just the difference.
    if (std::stoi(scalar(c, "SELECT count(*) FROM msg")) >= kMessages)
        return true;
    // Dates advance by 300 days over the batch, about 333 messages a day, from the start of
    // January to 28 October 2026, so the closing date of 1 November is later than all of them.
    // Message 15 is read and answered (divisible by 3), closed (divisible by 5) and in state 1 +
    // 15 % 4 = 4.
    return bench::execute(c,
        "INSERT INTO msg (body, datecreate, id_user, wasread, dateclose, repbody, id_state) "
        "SELECT 'Сообщение № ' || i || ': не формируется отчет по складу', "
        "       timestamp '2026-01-01' + (i::double precision / "
            + std::to_string(kMessages)
            + ") * interval '300 days', u.id_user, i % 3 = 0, "
              "       CASE WHEN i % 5 = 0 THEN timestamp '2026-11-01' END, "
              "       CASE WHEN i % 3 = 0 THEN 'Ответ на сообщение № ' || i END, 1 + i % 4 "
              "FROM generate_series(1, "
            + std::to_string(kMessages) + ") i CROSS JOIN (SELECT min(id_user) AS id_user FROM users) u");
}

// The business "Замер стирания" as the generator makes its businesses, with
// 100,000 operations (60 % warehouse operations of five lines); its id.
std::string erasedBusiness(PGconn* c)
{
    // min over no rows gives NULL, which scalar returns as an empty string, so empty means the
    // business has yet to be made. The name is the only mark it is found by.
    std::string id = scalar(c, "SELECT min(id_business) FROM business WHERE name = 'Замер стирания'");
    if (!id.empty())
        return id;
    // Goes into the script twice, as the length of the series and as the divisor that spreads it
    // over 730 days.
    const std::string n = std::to_string(kErasedOperations);
    // All inserts share one transaction, so a half-built business is never found by name later.
    // The temporary tables number rows from 0 so that a remainder picks one; the divisors 100, 6,
    // 4 and 200 must equal the counts inserted, or the inner joins would drop rows. Operation 112
    // has 112 % 20 = 12, so kind 2, amount 1112, and repr and account number 112 / 50 = 2. The
    // steps of 41 give each warehouse operation five different goods, and 5 lines of 10 at 100
    // make its 5000.
    const bool made = bench::execute(c,
        R"(
BEGIN;
INSERT INTO business (name, id_currency)
SELECT 'Замер стирания', (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1);
CREATE TEMP TABLE e_bsn AS SELECT max(id_business) AS bsn FROM business WHERE name = 'Замер стирания';
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g.id_group, b.bsn, f.id_func FROM user_group g, e_bsn b, func f
WHERE g.id_group IN (SELECT m.id_group FROM user_group_member m JOIN users u USING (id_user) WHERE u.login = 'bench');
INSERT INTO warehouse (id_business, name) SELECT bsn, 'Склад ' || k FROM e_bsn, generate_series(1, 4) k;
INSERT INTO acc (id_business, name) SELECT bsn, 'Счет ' || k FROM e_bsn, generate_series(1, 6) k;
INSERT INTO ctg_goods (id_business, name) SELECT bsn, 'Товары' FROM e_bsn;
INSERT INTO goods (id_ctg_goods, name, id_measure, price)
SELECT c.id_ctg_goods, 'Товар ' || k, (SELECT min(id_measure) FROM measure), 100
FROM ctg_goods c JOIN e_bsn b ON b.bsn = c.id_business, generate_series(1, 200) k;
INSERT INTO contragent (id_business, name) SELECT bsn, 'Контрагент ' || k FROM e_bsn, generate_series(1, 100) k;
INSERT INTO repr (id_contragent, id_business, name)
SELECT id_contragent, id_business, name FROM contragent WHERE id_business = (SELECT bsn FROM e_bsn);
CREATE TEMP TABLE e_wh AS SELECT row_number() OVER (ORDER BY id_warehouse) - 1 AS k, id_warehouse AS id
FROM warehouse WHERE id_business = (SELECT bsn FROM e_bsn);
CREATE TEMP TABLE e_acc AS SELECT row_number() OVER (ORDER BY id_acc) - 1 AS k, id_acc AS id
FROM acc WHERE id_business = (SELECT bsn FROM e_bsn);
CREATE TEMP TABLE e_goods AS SELECT row_number() OVER (ORDER BY g.id_goods) - 1 AS k, g.id_goods AS id
FROM goods g JOIN ctg_goods c USING (id_ctg_goods) WHERE c.id_business = (SELECT bsn FROM e_bsn);
CREATE TEMP TABLE e_repr AS SELECT row_number() OVER (ORDER BY id_repr) - 1 AS k, id_repr AS id
FROM repr WHERE id_business = (SELECT bsn FROM e_bsn);
INSERT INTO oper (datecreate, datelocal, realdatacreate, opervid, id_usercreator, id_business, opertypein,
                  id_currencyoper, priceoper, id_currencyinv, id_repr, id_acc, id_warehouse, checkdate,
                  id_userchecker, opcomment)
SELECT o.at, o.at, o.at, o.kind, u.id_user, b.bsn, o.incoming, c.id_currency,
       CASE WHEN o.kind = 1 THEN 5000 ELSE 1000 + o.i % 9000 END,
       CASE WHEN o.kind = 1 AND NOT o.incoming THEN c.id_currency END,
       r.id, CASE WHEN o.kind = 2 THEN a.id END, CASE WHEN o.kind = 1 THEN w.id END,
       o.at + interval '2 hours', u.id_user, 'Замер стирания № ' || o.i
FROM (SELECT i, CASE WHEN i % 20 < 12 THEN 1 WHEN i % 20 < 19 THEN 2 ELSE 4 END AS kind, i % 3 = 0 AS incoming,
             timestamp '2025-01-01' + (i::double precision / )"
            + n + R"() * interval '730 days' AS at
      FROM generate_series(1, )"
            + n + R"() i) o
CROSS JOIN e_bsn b
CROSS JOIN (SELECT min(id_user) AS id_user FROM users) u
CROSS JOIN (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1) c
JOIN e_repr r ON r.k = (o.i / 50) % 100
JOIN e_acc a ON a.k = (o.i / 50) % 6
JOIN e_wh w ON w.k = (o.i / 50) % 4;
INSERT INTO oper_ware (id_oper, id_goods, amountoper, priceoper, realkoef, costsum)
SELECT o.id_oper, g.id, 10, 100, 1, CASE WHEN NOT o.opertypein THEN 700 END
FROM oper o CROSS JOIN generate_series(0, 4) j
JOIN e_goods g ON g.k = ((o.id_oper / 50) * 7 + j * 41) % 200
WHERE o.opervid = 1 AND o.id_business = (SELECT bsn FROM e_bsn);
INSERT INTO op_stock_run (id_warehouse, id_goods, datecreate, id_oper, qty, val, qty_after, val_after)
SELECT m.id_warehouse, m.id_goods, m.datecreate, m.id_oper, sum(m.qty), sum(m.val),
       sum(sum(m.qty)) OVER w, sum(sum(m.val)) OVER w
FROM op_stock_move m
WHERE m.id_oper IN (SELECT id_oper FROM oper WHERE id_business = (SELECT bsn FROM e_bsn))
GROUP BY m.id_warehouse, m.id_goods, m.datecreate, m.id_oper
WINDOW w AS (PARTITION BY m.id_warehouse, m.id_goods ORDER BY m.datecreate, m.id_oper);
COMMIT;
ANALYZE;
)");
    if (!made) {
        // A failed statement stops the script inside its open transaction, and the connection
        // refuses further work until that is ended.
        bench::execute(c, "ROLLBACK");
        return {};
    }
    return scalar(c, "SELECT min(id_business) FROM business WHERE name = 'Замер стирания'");
}

void compareMessages(PGconn* direct)
{
    // Five months on from January gives 1 June 00:00 to 30 June 23:59:59.999. Thirty of the 300
    // days hold about 10,000 of the messages addMessages spreads.
    const QDateTime from(kMessagesFrom.addMonths(5), QTime(0, 0));
    const QDateTime to(from.date().addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsMSG"));
    // Closes the set first, so that every round measures a full opening and not a set left open by
    // the round before.
    const auto open = [&] {
        ds.close();
        ds.setParam(u"@DateFrom", from);
        ds.setParam(u"@DateTo", to);
        ds.open();
    };
    // Reads the provider's own columns without the calculated ones, with the same bounds to the
    // millisecond, so both sides fetch the same data.
    const std::string sql = "SELECT " + columnsOf("dsMSG") + " FROM \"MSG_GetList\"(NULL, NULL, NULL, " + sqlTime(from)
        + ", " + sqlTime(to) + ")";
    bench::reportVsLibpq("dsMSG, one month of 100,000 messages, to an open data set vs libpq", direct, sql, 9,
        "data set opened", open, [&] { return ds.recordCount(); });
}

void compareErasure(PGconn* direct, const std::string& business)
{
    const std::string count = scalar(direct, "SELECT count(*) FROM oper WHERE id_business = " + business);
    // The exception is thrown on purpose: leaving the body by it makes the transaction roll back,
    // so the business is still there for the next round.
    const auto ours = [&] {
        RunInServerTrans(DM().rsCA(), [&] {
            CallServer(QStringLiteral("Bsn_DellAll"), {std::stoi(business)});
            throw std::runtime_error("rolled back");
        });
    };
    // Stops that exception here, since sideBySide catches nothing and would end the benchmark.
    // Exceptions not derived from std::runtime_error still pass through.
    const auto erase = [&] {
        try {
            ours();
        } catch (const std::runtime_error&) {
        }
    };
    // Order matters: goods are found through their categories, so they go while ctg_goods still
    // has its rows, and the business goes last with whatever cascades from it. The rollback
    // restores everything for the next round.
    const auto theirs = [&] {
        bench::execute(direct, "BEGIN");
        for (const char* table : {"oper", "lc_oper", "ap_obj"})
            bench::execute(direct, std::string("DELETE FROM ") + table + " WHERE id_business = " + business);
        bench::execute(direct,
            "DELETE FROM goods WHERE id_ctg_goods IN (SELECT id_ctg_goods FROM ctg_goods WHERE id_business = "
                + business + ")");
        bench::execute(direct, "DELETE FROM business WHERE id_business = " + business);
        bench::execute(direct, "ROLLBACK");
    };
    // One untimed erasure on each side warms both before the rounds.
    erase();
    theirs();
    // With three rounds the median is the middle one, so a single slow round does not decide the
    // result.
    const bench::RatioResult r = bench::sideBySide(3, erase, theirs);
    char note[240];
    std::snprintf(note, sizeof note, "%s operations: Bsn_DellAll %.1f s, DELETE over libpq %.1f s (both rolled back)",
        count.c_str(), r.ours, r.theirs);
    bench::reportRatio("Bsn_DellAll of a business of 100,000 operations vs DELETE over libpq", 2.0, r, note);
    // The same measurement is held to two limits: at most twice the time of the plain deletes, and
    // at most 480 seconds in itself.
    bench::reportBound("Bsn_DellAll of a business of 100,000 operations", "s", 480, r.ours, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    // Must be set before QApplication is constructed, because the constructor picks the platform
    // plugin. Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("admin_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const std::string business = erasedBusiness(direct);
    // The messages are added only once the business exists. Both are committed before the server
    // starts, so its connections see them.
    if (business.empty() || !addMessages(direct)) {
        PQfinish(direct);
        return 1;
    }
    // libpq acts as the bench user, whose rights the functions ask.
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        bench::QortServerThread qort(db);
        // Created after the server thread and therefore destroyed before it, so the client goes
        // while the server can still answer.
        auto dm = std::make_unique<TDM>();
        // The port is checked first, so no login is tried against a server that did not start.
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "admin_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            compareMessages(direct);
            compareErasure(direct, business);
        }
    }
    PQfinish(direct);
    return status;
}
