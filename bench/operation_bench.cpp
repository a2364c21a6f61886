// Balances read from operations against the best hand-written SQL over the
// same tables, the value invariants over a sample against independent SQL,
// and an operation save with 20 goods lines through svc_Qort, on
// a database filled by scripts/gen-operations (QRT_BENCH_OPS_DB; scripts/bench
// makes one of QRT_BENCH_OPS operations, 1,000,000 unless told otherwise).

#include "BenchPg.h"
#include "BenchQortServer.h"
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

constexpr int kRounds = 200;

// Milliseconds per run of a statement over a list of ids (round robin).
double millis(PGconn* c, const char* sql, const std::vector<std::vector<std::string>>& ids)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRounds; ++i) {
        const auto& p = ids[size_t(i) % ids.size()];
        std::vector<const char*> values;
        for (const std::string& s : p)
            values.push_back(s.c_str());
        PGresult* r = PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
    }
    return t.nsecsElapsed() / 1e6 / kRounds;
}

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

struct Pair {
    const char* what;
    const char* function;
    const char* handWritten;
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
    std::string out
        = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
    PQclear(r);
    return out;
}

// The sample's mismatches between each function and its independent statement.
int checkInvariants(PGconn* c)
{
    int mismatches = 0;
    for (const Pair& p : kChecks) {
        int wrong = 0;
        for (const auto& ids : rows(c, p.ids)) {
            const std::string fn = first(c, p.function, ids), independent = first(c, p.handWritten, ids);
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
        const int id = c.call(QStringLiteral("OP_OperAdd_v2"), args).result.toInt();
        for (int i = 0; i < 20; ++i)
            c.call(QStringLiteral("OP_OperWareAdd_BackToCA"),
                {id, goods[size_t(i) % goods.size()], QVariant(), 5, 100.0, 500.0, false});
        c.call(QStringLiteral("CommitTrans"));
    }
    return t.nsecsElapsed() / 1e6 / kSaves;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    QCoreApplication app(argc, argv);
    const QByteArray db = qgetenv("QRT_BENCH_OPS_DB");
    if (qgetenv("QRT_PGHOST").isEmpty() || db.isEmpty()) {
        std::printf("operation_bench: skipped (run through scripts/bench with QRT_BENCH_OPS_DB)\n");
        return 0;
    }
    PGconn* direct = connectTo(db);
    scalar(direct,
        "SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE login = 'bench'), false)");
    std::printf("operation_bench: %s operations, %s goods lines\n", scalar(direct, "SELECT count(*) FROM oper").c_str(),
        scalar(direct, "SELECT count(*) FROM oper_ware").c_str());
    for (const Pair& p : kPairs) {
        const auto ids = rows(direct, p.ids);
        millis(direct, p.function, ids); // warm the cache
        const double fn = millis(direct, p.function, ids);
        const double hand = millis(direct, p.handWritten, ids);
        std::printf("operation_bench: %s: function %.2f ms, hand-written SQL %.2f ms, ratio %.2f (aim <= 2)\n", p.what,
            fn, hand, fn / hand);
    }

    int status = checkInvariants(direct) == 0 ? 0 : 1;
    {
        bench::QortServerThread qort(db);
        const quint16 port = qort.port();
        if (port == 0) {
            std::fprintf(stderr, "operation_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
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
            c.connect({QStringLiteral("127.0.0.1"), port, QStringLiteral("svc_Qort.Qort"), {}, 5000, 60000,
                kDefaultMaxFrameSize});
            c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
            const int business = std::stoi(place[0][0]), warehouse = std::stoi(place[0][1]),
                      repr = std::stoi(place[0][2]);
            const std::string before = scalar(direct, "SELECT max(id_oper) FROM oper");
            saveMillis(c, business, warehouse, repr, goods);
            std::printf("operation_bench: operation save with 20 goods lines through svc_Qort %.1f ms (aim < 50)\n",
                saveMillis(c, business, warehouse, repr, goods));
            scalar(direct, ("DELETE FROM oper WHERE id_oper > " + before).c_str());
        }
    }
    PQfinish(direct);
    return status;
}
