// Yearly budgets on the generated group (QRT_BENCH_OPS_DB), for the business
// with the most money operations: its yearly budget's tree
// ("BJ_TreeGetList_v2", all months) against a one-pass aggregate of the same
// payments and plans by item and month, and the yearly tree frame until
// painted against libpq reading the same rows. The generated group has no
// yearly budgets: the first run adds one per business for its second year,
// with the period budget's items (6 accounts, 100 counterparties, 20 plain
// items), a plan and a correction in every month of each, and ties 10 % of
// that year's money operations to the plain items.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "Budgets.h"
#include "ProcessMemory.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "frBJTree_v2.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::rowsOf;
using bench::scalar;

namespace {

const char* const kBudgetName = "Замер: бюджет на год";

// A yearly budget per business for its second year (once), filled as described above.
bool addBudgets(PGconn* c)
{
    return bench::execute(c, R"(
DO $$
DECLARE
    b record;
    v_obj integer;
    v_in integer;
    v_out integer;
    v_plain integer[];
BEGIN
    FOR b IN
        SELECT o.id_business, date_trunc('year', min(o.datecreate)) + interval '1 year' AS y
        FROM oper o GROUP BY o.id_business
    LOOP
        CONTINUE WHEN EXISTS (SELECT 1 FROM bj_obj x WHERE x.id_business = b.id_business
                                                      AND x.name = 'Замер: бюджет на год');
        INSERT INTO bj_obj (id_business, name, startdate, stopdate, ver)
        VALUES (b.id_business, 'Замер: бюджет на год', b.y, b.y + interval '1 year' - interval '1 day', 2)
        RETURNING id_bj_obj INTO v_obj;
        INSERT INTO bj_tree (id_bj_obj, name, isdeb) VALUES (v_obj, 'Доходы', true) RETURNING id_bj_tree INTO v_in;
        INSERT INTO bj_tree (id_bj_obj, name, isdeb) VALUES (v_obj, 'Расходы', false) RETURNING id_bj_tree INTO v_out;
        INSERT INTO bj_item (id_bj_tree, id_acc)
        SELECT CASE WHEN n % 2 = 0 THEN v_in ELSE v_out END, a.id_acc
        FROM (SELECT id_acc, row_number() OVER (ORDER BY id_acc) AS n FROM acc WHERE id_business = b.id_business
              ORDER BY id_acc LIMIT 6) a;
        INSERT INTO bj_item (id_bj_tree, id_contragent)
        SELECT CASE WHEN n % 2 = 0 THEN v_in ELSE v_out END, x.id_contragent
        FROM (SELECT id_contragent, row_number() OVER (ORDER BY id_contragent) AS n FROM contragent
              WHERE id_business = b.id_business ORDER BY id_contragent LIMIT 100) x;
        WITH p AS (
            INSERT INTO bj_item (id_bj_tree, name)
            SELECT CASE WHEN n % 2 = 0 THEN v_in ELSE v_out END, 'Статья ' || n
            FROM generate_series(1, 20) n
            RETURNING id_bj_item)
        SELECT array_agg(id_bj_item ORDER BY id_bj_item) INTO v_plain FROM p;
        INSERT INTO bj_item_month (id_bj_item, month, plandelta, plancorrect)
        SELECT i.id_bj_item, m, 100 * m + i.id_bj_item % 7, CASE WHEN m % 4 = 0 THEN -10 END
        FROM bj_item i JOIN bj_tree t USING (id_bj_tree) CROSS JOIN generate_series(1, 12) m
        WHERE t.id_bj_obj = v_obj;
        INSERT INTO bj_oper_rel (id_bj_obj, id_bj_item, id_oper)
        SELECT v_obj, v_plain[1 + (m.n / 10) % 20], m.id_oper
        FROM (SELECT o.id_oper, row_number() OVER (ORDER BY o.id_oper) AS n
              FROM oper o
              WHERE o.id_business = b.id_business AND o.opervid = 2
                AND o.datecreate >= b.y AND o.datecreate < b.y + interval '1 year') m
        WHERE m.n % 10 = 0;
    END LOOP;
END $$)");
}

// The payments and plans of every item and section by month, read in one
// pass over the operations: each item's execution by side, account,
// counterparty and tie, its monthly plans, and each section's sums of the
// items under it.
std::string handAggregate(const std::string& budget)
{
    return R"(
WITH RECURSIVE v AS (SELECT * FROM bj_obj WHERE id_bj_obj = )"
        + budget + R"(),
g AS (
    SELECT o.opertypein, o.id_acc, r.id_contragent, t.id_bj_item, extract(month FROM o.datecreate)::int AS m,
           sum(op_convert(op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
                          op_settle_currency(o.id_currencyoper, o.id_currencysys, b.id_currency), b.id_currency,
                          o.datecreate)) AS pay
    FROM v JOIN business b ON b.id_business = v.id_business
    JOIN oper o ON o.id_business = v.id_business
    LEFT JOIN repr r ON r.id_repr = o.id_repr
    LEFT JOIN bj_oper_rel t ON t.id_oper = o.id_oper AND t.id_bj_obj = v.id_bj_obj
    WHERE o.opervid IN (2, 4) AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
      AND o.datecreate >= v.startdate::date AND o.datecreate < v.stopdate::date + 1 AND NOT coalesce(t.notuse, false)
    GROUP BY 1, 2, 3, 4, 5),
it AS (
    SELECT i.id_bj_item, i.id_bj_tree, mm.m, sum(g.pay) AS pay, max(p.plandelta) AS pd, max(p.plancorrect) AS pc
    FROM bj_item i JOIN bj_tree s ON s.id_bj_tree = i.id_bj_tree
    JOIN v ON v.id_bj_obj = s.id_bj_obj
    CROSS JOIN generate_series(1, 12) mm (m)
    LEFT JOIN bj_item_month p ON p.id_bj_item = i.id_bj_item AND p.month = mm.m
    LEFT JOIN g ON g.m = mm.m AND g.opertypein = s.isdeb
               AND (g.id_acc = i.id_acc OR g.id_contragent = i.id_contragent
                    OR (i.id_acc IS NULL AND i.id_contragent IS NULL AND g.id_bj_item = i.id_bj_item))
    GROUP BY 1, 2, 3),
up AS (
    SELECT t.id_bj_tree AS sec, t.id_bj_tree AS anc, t.pid FROM bj_tree t JOIN v ON v.id_bj_obj = t.id_bj_obj
    UNION ALL
    SELECT u.sec, t.id_bj_tree, t.pid FROM up u JOIN bj_tree t ON t.id_bj_tree = u.pid)
SELECT 'item', it.id_bj_item, it.m, it.pay, it.pd, it.pc FROM it
UNION ALL
SELECT 'section', u.anc, it.m, sum(it.pay), sum(it.pd), sum(it.pc) FROM it JOIN up u ON u.sec = it.id_bj_tree
GROUP BY u.anc, it.m)";
}

std::string treeSql(const std::string& budget)
{
    return "SELECT * FROM \"BJ_TreeGetList_v2\"(" + budget + ", NULL, 1, NULL, NULL)";
}

void compareTree(PGconn* direct, const std::string& budget)
{
    const std::string tree = treeSql(budget);
    const std::string hand = handAggregate(budget);
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { bench::fetchAllValues(direct, tree); }, [&] { bench::fetchAllValues(direct, hand); });
    char note[200];
    std::snprintf(note, sizeof note, "%d rows: BJ_TreeGetList_v2 %.1f ms, one-pass aggregate of %d rows %.1f ms",
        rowsOf(direct, tree), r.ours * 1e3, rowsOf(direct, hand), r.theirs * 1e3);
    bench::reportRatio("yearly budget tree figures, all months, vs a one-pass aggregate", 2.0, r, note);
}

void compareWindow(PGconn* direct, int business, int year, const std::string& budget)
{
    TfBJTree_v2 frame;
    frame.resize(1400, 900);
    frame.show();
    const auto open = [&] {
        frame.OpenBudget(year, -1, std::stoi(budget), business);
        frame.grab();
    };
    open();
    const std::string sql = treeSql(budget);
    const bench::RatioResult r = bench::sideBySide(9, open, [&] { bench::fetchAllValues(direct, sql); });
    char note[200];
    std::snprintf(note, sizeof note, "%d rows: yearly tree to first paint %.0f ms, libpq %.0f ms", rowsOf(direct, sql),
        r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio("yearly budget tree window to first paint vs libpq", 2.0, r, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("budget_year_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    if (!addBudgets(direct)) {
        PQfinish(direct);
        return 1;
    }
    // The business with the most money operations.
    const int business = std::stoi(
        scalar(direct, "SELECT id_business FROM oper WHERE opervid = 2 GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    const std::string where
        = std::string(" FROM bj_obj WHERE name = '") + kBudgetName + "' AND id_business = " + std::to_string(business);
    const std::string budget = scalar(direct, "SELECT id_bj_obj" + where);
    const int year = std::stoi(scalar(direct, "SELECT extract(year FROM startdate)::int" + where));
    // libpq reads as the bench user, whose rights the functions ask.
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "budget_year_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            SetupBudgets(Catalogue());
            compareTree(direct, budget);
            compareWindow(direct, business, year, budget);
        }
    }
    PQfinish(direct);
    return status;
}
