// Budgets by period on the generated group (QRT_BENCH_OPS_DB), for the business
// with the most money operations: its budget's tree ("BJ_TreeGetList") against a one-pass
// aggregate of the same figures, the detail of its busiest account item
// ("dsBJDet" through the server) and the budgets tree frame until painted,
// each against libpq reading the same rows. The generated group has no
// budgets: the first run adds one per business for its second year, with 6
// account items, 100 counterparty items and 20 plain items, and ties 10 % of
// that year's money operations to the plain items.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchVsLibpq.h"
#include "Budgets.h"
#include "ClientDataSet.h"
#include "KeyParentModel.h"
#include "ProcessMemory.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "frBJTree.h"

#include <QApplication>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::rowsOf;
using bench::scalar;

namespace {

// A budget per business for its second year (once), filled as described above.
bool addBudgets(PGconn* c)
{
    // The whole fill is one DO block, so an error in any business undoes the rows of all of them.
    // A business that already has a budget of this name is skipped, so a later change to the fill
    // has no effect on a database filled before. Even n goes to the income section and odd n to
    // the expense one. Of the year's money operations each tenth is tied, going round the 20 plain
    // items: row 10 gives v_plain[2], row 190 gives v_plain[20] and row 200 comes back to
    // v_plain[1].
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
        CONTINUE WHEN EXISTS (SELECT 1 FROM bj_obj x WHERE x.id_business = b.id_business AND x.name = 'Замер: бюджет');
        INSERT INTO bj_obj (id_business, name, startdate, stopdate)
        VALUES (b.id_business, 'Замер: бюджет', b.y, b.y + interval '1 year' - interval '1 day')
        RETURNING id_bj_obj INTO v_obj;
        INSERT INTO bj_tree (id_bj_obj, name, isdeb) VALUES (v_obj, 'Доходы', true) RETURNING id_bj_tree INTO v_in;
        INSERT INTO bj_tree (id_bj_obj, name, isdeb) VALUES (v_obj, 'Расходы', false) RETURNING id_bj_tree INTO v_out;
        INSERT INTO bj_item (id_bj_tree, id_acc, plandelta)
        SELECT CASE WHEN n % 2 = 0 THEN v_in ELSE v_out END, a.id_acc, 1000 * n
        FROM (SELECT id_acc, row_number() OVER (ORDER BY id_acc) AS n FROM acc WHERE id_business = b.id_business
              ORDER BY id_acc LIMIT 6) a;
        INSERT INTO bj_item (id_bj_tree, id_contragent, plandelta)
        SELECT CASE WHEN n % 2 = 0 THEN v_in ELSE v_out END, x.id_contragent, 100 * n
        FROM (SELECT id_contragent, row_number() OVER (ORDER BY id_contragent) AS n FROM contragent
              WHERE id_business = b.id_business ORDER BY id_contragent LIMIT 100) x;
        WITH p AS (
            INSERT INTO bj_item (id_bj_tree, name, plandelta)
            SELECT CASE WHEN n % 2 = 0 THEN v_in ELSE v_out END, 'Статья ' || n, 500 * n
            FROM generate_series(1, 20) n
            RETURNING id_bj_item, id_bj_tree)
        SELECT array_agg(id_bj_item ORDER BY id_bj_item) INTO v_plain FROM p;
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

// The same figures as the tree, read in one pass over the operations: each
// item's payments and offsets, and each section's sums of the items under it.
std::string handAggregate(const std::string& budget)
{
    // Operations are first summed into g by side, account, counterparty and tie, and only then
    // matched to items, so the many items never multiply the read of oper. One group can count for
    // both an account item and a counterparty item. A null key equals nothing, so each item
    // matches by the key it has, and the left join keeps items without payments. In up each
    // section is paired with itself and its ancestors: C under B under A gives (C, C), (C, B) and
    // (C, A), which carries C's sums to the top. The bound stopdate + 1 with < takes in the whole
    // last day.
    return R"(
WITH RECURSIVE v AS (SELECT * FROM bj_obj WHERE id_bj_obj = )"
        + budget + R"(),
g AS (
    SELECT o.opertypein, o.id_acc, r.id_contragent, t.id_bj_item,
           sum(op_convert(op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
                          op_settle_currency(o.id_currencyoper, o.id_currencysys, b.id_currency), b.id_currency,
                          o.datecreate)) FILTER (WHERE o.opervid = 2) AS pay,
           sum(op_convert(op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
                          op_settle_currency(o.id_currencyoper, o.id_currencysys, b.id_currency), b.id_currency,
                          o.datecreate)) FILTER (WHERE o.opervid = 4) AS off
    FROM v JOIN business b ON b.id_business = v.id_business
    JOIN oper o ON o.id_business = v.id_business
    LEFT JOIN repr r ON r.id_repr = o.id_repr
    LEFT JOIN bj_oper_rel t ON t.id_oper = o.id_oper AND t.id_bj_obj = v.id_bj_obj
    WHERE o.opervid IN (2, 4) AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
      AND o.datecreate >= v.startdate::date AND o.datecreate < v.stopdate::date + 1 AND NOT coalesce(t.notuse, false)
    GROUP BY 1, 2, 3, 4),
it AS (
    SELECT i.id_bj_item, i.id_bj_tree, sum(g.pay) AS pay, sum(g.off) AS off
    FROM bj_item i JOIN bj_tree s ON s.id_bj_tree = i.id_bj_tree
    JOIN v ON v.id_bj_obj = s.id_bj_obj
    LEFT JOIN g ON g.opertypein = s.isdeb
               AND (g.id_acc = i.id_acc OR g.id_contragent = i.id_contragent
                    OR (i.id_acc IS NULL AND i.id_contragent IS NULL AND g.id_bj_item = i.id_bj_item))
    GROUP BY 1, 2),
up AS (
    SELECT t.id_bj_tree AS sec, t.id_bj_tree AS anc, t.pid FROM bj_tree t JOIN v ON v.id_bj_obj = t.id_bj_obj
    UNION ALL
    SELECT u.sec, t.id_bj_tree, t.pid FROM up u JOIN bj_tree t ON t.id_bj_tree = u.pid)
SELECT 'item', it.id_bj_item, it.pay, it.off FROM it
UNION ALL
SELECT 'section', u.anc, sum(it.pay), sum(it.off) FROM it JOIN up u ON u.sec = it.id_bj_tree GROUP BY u.anc)";
}

// Both queries run over the same libpq connection, so the ratio compares the SQL alone, without
// svc_Qort or a data set. It needs the bench user's rights already set on that connection.
void compareTree(PGconn* direct, const std::string& budget)
{
    const std::string tree = "SELECT * FROM \"BJ_TreeGetList\"(" + budget + ", NULL, 1, NULL, NULL)";
    const std::string hand = handAggregate(budget);
    // The order of the two lambdas matters: the first is reported as ours and the second as
    // theirs.
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { bench::fetchAllValues(direct, tree); }, [&] { bench::fetchAllValues(direct, hand); });
    char note[200];
    // The rows are counted after the measurement has ended, so these extra queries do not enter
    // the times. The times are in seconds, and 1e3 turns them into milliseconds.
    std::snprintf(note, sizeof note, "%d rows: BJ_TreeGetList %.1f ms, one-pass aggregate of %d rows %.1f ms",
        rowsOf(direct, tree), r.ours * 1e3, rowsOf(direct, hand), r.theirs * 1e3);
    bench::reportRatio("budget tree figures vs a one-pass aggregate", 2.0, r, note);
}

void compareDetail(PGconn* direct, const std::string& budget)
{
    // The inner join on id_acc drops counterparty and plain items, whose account is null.
    // Operations are counted over all dates and kinds, not only those the budget covers. The
    // result must be a number, as it goes into the SQL text and through std::stoi.
    const std::string acc = scalar(direct,
        "SELECT i.id_acc FROM bj_item i JOIN bj_tree t USING (id_bj_tree) JOIN oper o ON o.id_acc = i.id_acc "
        "WHERE t.id_bj_obj = "
            + budget + " GROUP BY 1 ORDER BY count(*) DESC LIMIT 1");
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsBJDet"));
    // Closing first makes every run fetch the rows again instead of finding the data set open. The
    // null parameters match the NULL arguments of the SQL below, so both sides ask for the same
    // account item without further narrowing.
    const auto open = [&] {
        ds.close();
        ds.setParam(u"@id_BJ_Obj", std::stoi(budget));
        ds.setParam(u"@id_Acc", std::stoi(acc));
        ds.setParam(u"@id_ContrAgent", QVariant());
        ds.setParam(u"@id_BJ_Item", QVariant());
        ds.setParam(u"@id_Oper", QVariant());
        ds.setParam(u"@DateRep", QVariant());
        ds.open();
    };
    const std::string sql = "SELECT * FROM \"BJ_TreeGet_Det\"(" + budget + ", " + acc + ", NULL, NULL, NULL, NULL)";
    // The row count is passed as a lambda because the data set is not open yet at this point; a
    // plain value would be taken before the first fetch.
    bench::reportVsLibpq("budget detail of the busiest account item vs libpq", direct, sql, 9,
        "detail to an open data set", open, [&] { return ds.recordCount(); });
}

void compareWindow(PGconn* direct, int business, const std::string& budget)
{
    // One frame serves all runs, so building and first showing it stay out of the measured time,
    // and the fixed size keeps the painted area the same.
    TfBJTree frame;
    frame.resize(1400, 900);
    frame.show();
    const auto open = [&] {
        frame.OpenBudget(-1, 1, std::stoi(budget), false, QVariant(), business);
        // grab() renders the widget at once into a pixmap, so the measured time includes painting
        // without waiting for the event loop.
        frame.grab();
    };
    const std::string sql = "SELECT * FROM \"BJ_TreeGetList\"(" + budget + ", NULL, 1, NULL, NULL)";
    bench::reportVsLibpq("budget tree window to first paint vs libpq", direct, sql, 9, "tree to first paint", open,
        [&] { return frame.model()->nodeCount(); });
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    // Qt reads this variable when QApplication is constructed, so it must be set before that; it
    // lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("budget_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // Filling comes before actAsBenchUser, while the connection still has the rights it was opened
    // with.
    if (!addBudgets(direct)) {
        PQfinish(direct);
        return 1;
    }
    // The business with the most money operations.
    const int business = std::stoi(
        scalar(direct, "SELECT id_business FROM oper WHERE opervid = 2 GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    // The name must stay equal to the literal in addBudgets, which keeps to one such budget per
    // business.
    const std::string budget = scalar(direct,
        "SELECT id_bj_obj FROM bj_obj WHERE name = 'Замер: бюджет' AND id_business = " + std::to_string(business));
    // libpq reads as the bench user, whose rights the functions ask.
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        // The client is declared after the server, so it is destroyed first, and both are gone
        // before the direct connection closes.
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        // Port 0 means the server did not start, and then no login is tried.
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "budget_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            SetupBudgets(Catalogue());
            compareTree(direct, budget);
            compareDetail(direct, budget);
            compareWindow(direct, business, budget);
        }
    }
    PQfinish(direct);
    return status;
}
