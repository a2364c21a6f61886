// Production order costing on the generated group (QRT_BENCH_OPS_DB): the
// material rows of one order ("dsInvWare" mode 1), its issue rows
// ("dsInvWare2") and the order window until both cost tables paint, each
// against libpq reading the same rows; the cost comparison of 30 days of
// orders ("dsInv_Rep") and the profitability of the busiest business with
// sales over its last full year ("dsWPrft"), each against hand-written SQL
// over libpq. The group has no orders: the first run adds a printing business
// with its four units, 2,000 orders of 40 planned rows each and, per order,
// 200 approved goods lines under its number (raw materials to the units, a
// return, the semi-finished and finished goods), and points the costing's
// settings at it; the orders get the stored figures of the order window and
// visas when they have none.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchVsLibpq.h"
#include "Budgets.h"
#include "ClientDataSet.h"
#include "Costing.h"
#include "ProcessMemory.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "uInvMain.h"

#include <QApplication>
#include <QDateTime>
#include <QTableWidget>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

// The orders and their operations (once), as described above.
bool addOrders(PGconn* c)
{
    // A DO block is one statement, so a failure undoes all of it and the business row checked at
    // its top stands for a complete fill. v_goods is sorted by category, then goods: 1 to 59 are
    // the materials, 60 the plate, 61 to 63 printed film, laminated film and bag. An order's
    // operations take 25 ids in a row: order 501000 has n = 999, so its k = 0 gets v_base + 999 *
    // 25 + 1 = v_base + 24976. The insert into oper_ware finds its operation by the same formula,
    // so the two must change together.
    return bench::execute(c, R"(
DO $$
DECLARE
    v_bsn integer;
    v_cur integer;
    v_wh integer;
    v_units integer[];
    v_raw integer;
    v_plate integer;
    v_semi integer;
    v_goods integer[];
    v_base integer;
BEGIN
    IF EXISTS (SELECT 1 FROM business WHERE name = 'Замер: печать') THEN
        RETURN;
    END IF;
    SELECT id_currency INTO v_cur FROM currency WHERE base ORDER BY id_currency LIMIT 1;
    INSERT INTO business (name, id_currency) VALUES ('Замер: печать', v_cur) RETURNING id_business INTO v_bsn;
    INSERT INTO warehouse (id_business, name) VALUES (v_bsn, 'Склад печати') RETURNING id_warehouse INTO v_wh;
    WITH u AS (
        INSERT INTO manufact (id_business, name)
        SELECT v_bsn, n FROM unnest(ARRAY['Формный', 'Печать', 'Ламинация', 'Резка']) WITH ORDINALITY AS x(n, k)
        ORDER BY k RETURNING id_manufact)
    SELECT array_agg(id_manufact ORDER BY id_manufact) INTO v_units FROM u;
    INSERT INTO ctg_goods (id_business, name) VALUES (v_bsn, 'Сырье') RETURNING id_ctg_goods INTO v_raw;
    INSERT INTO ctg_goods (id_business, name) VALUES (v_bsn, 'Клише') RETURNING id_ctg_goods INTO v_plate;
    INSERT INTO ctg_goods (id_business, name) VALUES (v_bsn, 'Полуфабрикаты') RETURNING id_ctg_goods INTO v_semi;
    INSERT INTO goods (id_ctg_goods, name) SELECT v_raw, 'Материал ' || n FROM generate_series(1, 59) n;
    INSERT INTO goods (id_ctg_goods, name) VALUES (v_plate, 'Клише');
    INSERT INTO goods (id_ctg_goods, name)
    VALUES (v_semi, 'Пленка печатная'), (v_semi, 'Пленка ламинированная'), (v_semi, 'Пакет');
    SELECT array_agg(g.id_goods ORDER BY c.id_ctg_goods, g.id_goods) INTO v_goods
    FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods WHERE c.id_business = v_bsn;
    UPDATE qrt_setting SET value = CASE name
        WHEN 'InvCostBsn' THEN v_bsn::text WHEN 'InvLineBsn' THEN v_bsn::text
        WHEN 'InvMnForm' THEN v_units[1]::text WHEN 'InvMnPrint' THEN v_units[2]::text
        WHEN 'InvMnLam' THEN v_units[3]::text WHEN 'InvMnCut' THEN v_units[4]::text
        WHEN 'InvPlateCategory' THEN v_plate::text WHEN 'InvPriceWarehouses' THEN v_wh::text ELSE value END
    WHERE name LIKE 'Inv%';
    UPDATE inv_form SET price = CASE id_form WHEN -13 THEN 0.52 WHEN 1 THEN 500 WHEN 10 THEN 0.5 WHEN 11 THEN 0.25
                                             ELSE 0 END;

    INSERT INTO inv_project (name, prjnum, prjdate, amount1)
    SELECT 'Заказ ' || n, 500000 + n, timestamp '2025-01-01' + n * interval '3 hours', 1200
    FROM generate_series(1, 2000) n;
    -- 40 planned rows: ten per site's unit, the form unit's first being the plate.
    INSERT INTO inv_ware (id_project, id_goods, id_manufact, amountplan, priceplan)
    SELECT p.id_project, CASE WHEN k = 0 THEN v_goods[60] ELSE v_goods[1 + (p.prjnum * 7 + k) % 59] END,
           v_units[1 + k / 10], 10 + k, 10
    FROM inv_project p CROSS JOIN generate_series(0, 39) k
    WHERE p.prjnum > 500000;

    -- Per order 25 operations: 19 issues of 10 raw lines to the units, a
    -- return of 5 lines from printing, and five of one line each: printed film
    -- from printing and to lamination, laminated film from lamination and to
    -- cutting, bags from cutting.
    v_base := coalesce((SELECT max(id_oper) FROM oper), 0);
    INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_currencyoper, id_warehouse,
                      id_manufact_ext, opcomment, checkdate)
    SELECT v_base + (p.prjnum - 500001) * 25 + k + 1, p.prjdate + k * interval '1 minute', 1, v_bsn,
           k >= 19 AND k IN (19, 20, 22, 24), v_cur, v_wh,
           CASE WHEN k < 19 THEN v_units[1 + k % 4] WHEN k IN (19, 20) THEN v_units[2]
                WHEN k IN (21, 22) THEN v_units[3] ELSE v_units[4] END,
           p.prjnum::text, p.prjdate + k * interval '1 minute'
    FROM inv_project p CROSS JOIN generate_series(0, 24) k
    WHERE p.prjnum > 500000;
    PERFORM setval(pg_get_serial_sequence('oper', 'id_oper'), (SELECT max(id_oper) FROM oper));
    INSERT INTO oper_ware (id_oper, id_goods, amountoper, priceoper, costsum)
    SELECT o.id_oper,
           CASE WHEN x.k < 19 THEN v_goods[1 + (x.n * 13 + x.k * 10 + l) % 60]
                WHEN x.k = 19 THEN v_goods[1 + (x.n * 13 + l) % 59]
                WHEN x.k IN (20, 21) THEN v_goods[61] WHEN x.k IN (22, 23) THEN v_goods[62] ELSE v_goods[63] END,
           CASE WHEN x.k < 19 THEN 5 + l WHEN x.k = 19 THEN 1 ELSE 1000 END,
           CASE WHEN x.k = 19 THEN 10 ELSE 0 END,
           CASE WHEN x.k < 19 THEN (5 + l) * 10 WHEN x.k IN (21, 23) THEN 0 END
    FROM (SELECT p.prjnum - 500001 AS n, k FROM inv_project p CROSS JOIN generate_series(0, 24) k
          WHERE p.prjnum > 500000) x
    JOIN oper o ON o.id_oper = v_base + x.n * 25 + x.k + 1
    CROSS JOIN LATERAL generate_series(0, CASE WHEN x.k < 19 THEN 9 WHEN x.k = 19 THEN 4 ELSE 0 END) l;
    ANALYZE oper;
    ANALYZE oper_ware;
    ANALYZE inv_project;
    ANALYZE inv_ware;
END $$)");
}

// The figures the order window stores, and both visas, on the orders that
// have none.
bool addOrderFigures(PGconn* c)
{
    // The update sets inv_prev itself, so the condition on it keeps a later run from touching an
    // order twice. The figures follow from the order number and come out the same on a fresh
    // database: for 501000, prjnum % 7 is 3 and inv_prev becomes 8 + 1.5 = 9.5, prjnum % 5 is 0
    // and inv_real stays 8.2, prjnum % 300 is 0 and kl_real is 900. checkdatefact matters beyond
    // this table, since handProfitability joins an order by its comment number only when that date
    // is set.
    return bench::execute(c, R"(
UPDATE inv_project SET amount2 = 1150 + prjnum % 100, inv_prev = 8 + (prjnum % 7) * 0.5,
    inv_real = 8.2 + (prjnum % 5) * 0.6, price_real = 12, kl_prev = 1000, kl_real = 900 + prjnum % 300,
    kl_price = 600, klishe_amount2 = 2, raw_form1 = 100, raw_form2 = 95, raw_print1 = 7000, raw_print2 = 7300,
    raw_lam1 = 1000, raw_lam2 = 990, raw_rez1 = 0, raw_rez2 = 0, linenum = 1 + prjnum % 2,
    checkdate = prjdate + interval '1 day', checkdatefact = prjdate + interval '2 days',
    id_checker = (SELECT min(id_user) FROM users), id_checkerfff = (SELECT min(id_user) FROM users)
WHERE prjnum > 500000 AND inv_prev IS NULL;
ANALYZE inv_project;
)");
}

// The comparison's rows of a period written by hand.
std::string handComparison(const std::string& from, const std::string& to)
{
    std::string raw;
    // Three columns per site, in this order: the two stored amounts and their difference. A
    // missing amount counts as 0 unless both are missing, when the difference is NULL too: 100 and
    // 95 give 5, 100 and NULL give 100.
    for (const char* site : {"form", "print", "lam", "rez"}) {
        const std::string r = std::string("p.raw_") + site;
        raw += r + "1, " + r + "2, CASE WHEN " + r + "1 IS NOT NULL OR " + r + "2 IS NOT NULL THEN coalesce(" + r
            + "1, 0) - coalesce(" + r + "2, 0) END, ";
    }
    // from and to are spliced in without quotes, so they must arrive as complete SQL literals, and
    // both bounds are inclusive. The LEFT JOINs keep an order that lacks one or both visas.
    // concat_ws skips missing name parts, and nullif turns a name with nothing in it into NULL
    // rather than an empty string.
    return "SELECT p.prjnum, p.name, p.amount1, p.amount2, p.inv_prev, p.inv_real, p.price_real, p.kl_prev, "
           "p.kl_real, p.kl_price, p.time_form1, p.time_form2, p.time_formdelta, p.time_print1, p.time_print2, "
           "p.time_printdelta, p.time_lam1, p.time_lam2, p.time_lamdelta, p.time_rez1, p.time_rez2, "
           "p.time_rezdelta, "
        + raw
        + "CASE WHEN p.checkdatefact IS NULL THEN 0 ELSE 1 END, p.calcdate, p.checkdate, p.id_main, p.id_project, "
          "p.komposit, p.ownname, nullif(btrim(concat_ws(' ', u1.lastname, u1.firstname, u1.middlename)), ''), "
          "nullif(btrim(concat_ws(' ', u2.lastname, u2.firstname, u2.middlename)), '') FROM inv_project p LEFT JOIN "
          "users u1 ON u1.id_user = p.id_checker "
          "LEFT JOIN users u2 ON u2.id_user = p.id_checkerfff WHERE NOT p.disabled AND p.prjdate >= "
        + from + " AND p.prjdate <= " + to + " ORDER BY p.prjnum";
}

// Each approved stored line with goods of the business: its result by
// nature, and for a sold line its quantity and its cost by the fact-approved
// order its comment names; summed per goods item and per category.
std::string handProfitability(int business, const std::string& from, const std::string& to)
{
    // A line is sold when it has crn_opersum_inv and id_repr and is not incoming. The delta d
    // splits by sign, and the money k joins the profit when incoming, else the loss: d = -30 with
    // k = 0 gives proff 0 and loss 30. The CASE lets just a comment of one to nine digits reach
    // the integer cast, so free text cannot fail it nor a long number overflow it. Without a
    // matching order prj falls back to crn_opersum_inv. The category rows of GROUPING SETS have a
    // NULL id_goods, which PostgreSQL sorts after the goods.
    return "WITH l AS (SELECT j.id_ctg_goods_2 AS ctg, j.id_goods, x.sold, p.proff, p.loss, "
           "CASE WHEN x.sold THEN j.crn_opersum_inv END AS inv, CASE WHEN x.sold THEN j.operdeltacrn END AS rwp, "
           "CASE WHEN x.sold THEN j.amountoper * j.realkoef END AS qty, "
           "CASE WHEN x.sold THEN coalesce(round((j.amountoper * j.realkoef * o.inv_real)::numeric, 2), "
           "j.crn_opersum_inv::numeric) END AS prj, o.id_project IS NOT NULL AS byorder "
           "FROM op_journal j "
           "CROSS JOIN LATERAL (SELECT j.crn_opersum_inv IS NOT NULL AND j.id_repr IS NOT NULL AND NOT j.opertypein "
           "AS sold) x "
           "CROSS JOIN LATERAL (SELECT CASE WHEN j.opervid = -1 THEN j.operratedeltacrn WHEN x.sold THEN "
           "j.operdeltacrn ELSE 0 END AS d, CASE WHEN j.koeff IN (1, -1) AND j.opervid <> -1 AND NOT (j.opervid = 1 "
           "AND j.id_manufact_ext IS NOT NULL) THEN coalesce(j.opersummsys, 0) ELSE 0 END AS k) s "
           "CROSS JOIN LATERAL (SELECT greatest(s.d, 0) + CASE WHEN j.opertypein THEN s.k ELSE 0 END AS proff, "
           "greatest(-s.d, 0) + CASE WHEN j.opertypein THEN 0 ELSE s.k END AS loss) p "
           "LEFT JOIN inv_project o ON x.sold AND o.prjnum = CASE WHEN btrim(j.opcomment) ~ '^[0-9]{1,9}$' "
           "THEN btrim(j.opcomment)::integer END AND NOT o.disabled AND o.checkdatefact IS NOT NULL "
           "WHERE j.id_business = "
        + std::to_string(business)
        + " AND j.hasviza AND NOT j.deleted AND NOT j.is_mirr AND j.id_goods IS NOT NULL "
          "AND j.opervid IN (1, 2, 3, 4, -1) AND j.datecreate >= "
        + from + " AND j.datecreate <= " + to
        + ") SELECT l.ctg, l.id_goods, sum(CASE WHEN l.proff > 0 THEN l.proff END), sum(l.loss), sum(l.inv), "
          "sum(l.rwp), sum(l.qty), CASE WHEN bool_or(l.byorder) THEN sum(l.prj) END FROM l "
          "GROUP BY GROUPING SETS ((l.ctg, l.id_goods), (l.ctg)) ORDER BY 1, 2";
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    // Has to precede QApplication, whose constructor loads the platform plugin; with offscreen the
    // order window can be shown and grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("costing_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // The figures are written to the orders of the first call, so the order of the two matters,
    // and || skips the second when the first fails. Both write over the direct connection before
    // it takes on the bench user.
    if (!addOrders(direct) || !addOrderFigures(direct)) {
        PQfinish(direct);
        return 1;
    }
    // The id comes from a sequence and can differ between databases, so the order is looked up by
    // its number. The material rows and the window need this id, while the issue rows are found by
    // the number itself, which addOrders wrote into opcomment.
    const std::string order = scalar(direct, "SELECT id_project FROM inv_project WHERE prjnum = 501000");
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        // The server thread is declared before the client module and so outlives it. Both are gone
        // at the end of the block, before PQfinish closes the direct connection.
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        // || keeps the login from being tried against port 0; either failure ends in the same
        // message and exit code 1.
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "costing_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            SetupBudgets(Catalogue());
            SetupCosting(Catalogue());
            ClientDataSet ware;
            ware.setSource(ServerProviders());
            ware.setProviderName(QStringLiteral("dsInvWare"));
            const std::string wareSql = "SELECT * FROM \"Inv_WareGetList\"(" + order + ", NULL, NULL, 1)";
            bench::reportVsLibpq(
                "order material rows (dsInvWare mode 1) vs libpq", direct, wareSql, 9, "rows to an open data set",
                [&] {
                    // One data set serves all passes, so it is closed first and the open that
                    // follows has to read the rows again. The close runs inside the measured
                    // action, unlike that of the profitability below, which is handed over
                    // separately.
                    ware.close();
                    ware.setParam(u"@id_Project", std::stoi(order));
                    // An invalid QVariant stands for the NULL that wareSql passes in the same
                    // place. The four values here and the four arguments there must stay equal, or
                    // the two sides read different rows.
                    ware.setParam(u"@PrjNum", QVariant());
                    ware.setParam(u"@id_Manufact", QVariant());
                    ware.setParam(u"@Mode", 1);
                    ware.open();
                },
                [&] { return ware.recordCount(); });

            ClientDataSet issues;
            issues.setSource(ServerProviders());
            issues.setProviderName(QStringLiteral("dsInvWare2"));
            const std::string issueSql = "SELECT * FROM \"Inv_InvWare_V2\"('501000', NULL, 0)";
            bench::reportVsLibpq(
                "order issue rows (dsInvWare2) vs libpq", direct, issueSql, 9, "rows to an open data set",
                [&] {
                    issues.close();
                    // The order number goes in as text, because the issue rows belong to the order
                    // through the operation's comment and not through a key. It must be the number
                    // whose id was looked up above.
                    issues.setParam(u"@OPComment", QStringLiteral("501000"));
                    issues.setParam(u"@id_Manufact", QVariant());
                    issues.setParam(u"@Mode", 0);
                    issues.open();
                },
                [&] { return issues.recordCount(); });

            // The window reads the header, the material rows and, for the
            // fact, the issue rows.
            const std::string windowSql = "SELECT to_jsonb(x) FROM \"Inv_ProjectGetProp\"(" + order
                + ") x UNION ALL SELECT to_jsonb(x) FROM \"Inv_WareGetList\"(" + order
                + ", NULL, NULL, 1) x UNION ALL SELECT to_jsonb(x) FROM \"Inv_InvWare_V2\"('501000', NULL, 0) x";
            // Each pass deletes its window, so the row count is kept out here for the callback
            // that reports it.
            int shown = 0;
            // The three functions return rows of different shapes, and to_jsonb folds each row
            // into one column so that UNION ALL can join them in a single query. UNION ALL also
            // keeps equal rows, which UNION would merge and so shorten the libpq side.
            bench::reportVsLibpq(
                "order window until both cost tables paint vs libpq", direct, windowSql, 9,
                "window to both tables painted",
                [&] {
                    // A new window per pass puts its construction and first paint into the
                    // measurement, along with the three reads. Reusing one window would leave that
                    // work out after the first pass.
                    auto* w = new TInvMain;
                    w->resize(1200, 800);
                    w->show();
                    // The order has to be loaded before the two calculations, and both
                    // calculations have to run before the grabs, which would otherwise paint
                    // tables that are not filled for this order.
                    w->LoadOrder(std::stoi(order), nullptr, false);
                    w->CalcFact();
                    w->CalcPlan();
                    // grab() renders the widget at once, so the pass does not depend on the event
                    // loop delivering a paint event.
                    w->sgFact->grab();
                    w->sgPlan->grab();
                    // Read before the delete below, since both data sets are reached through the
                    // window. The 1 is the header row, the first branch of windowSql.
                    shown = 1 + w->cdsWare->recordCount() + w->cdsIssues->recordCount();
                    delete w;
                },
                [&] { return shown; });

            // The comparison of the 30 days up to the last order.
            const QDateTime last
                = QDateTime::fromString(QString::fromStdString(scalar(direct,
                                            "SELECT to_char(max(prjdate), 'YYYY-MM-DD\"T\"HH24:MI:SS') FROM "
                                            "inv_project WHERE prjnum > 500000")),
                    Qt::ISODate);
            // The period runs from midnight 30 days back to the last millisecond of the last
            // order's day. With the orders of addOrders, one every three hours, the last falls on
            // 2025-09-08 00:00 and the period starts on 2025-08-09: 30 full days of 8 orders and
            // that last one make 241 rows.
            const QDateTime repFrom(last.date().addDays(-30), QTime(0, 0));
            const QDateTime repTo(last.date(), QTime(23, 59, 59, 999));
            ClientDataSet rep;
            rep.setSource(ServerProviders());
            rep.setProviderName(QStringLiteral("dsInv_Rep"));
            // Both sides get the same two instants, here as SQL literals and below as QDateTime
            // parameters.
            bench::reportVsLibpq(
                "cost comparison of 30 days (dsInv_Rep) vs hand SQL over libpq", direct,
                handComparison(bench::sqlTime(repFrom), bench::sqlTime(repTo)), 9, "rows to an open data set",
                [&] {
                    rep.close();
                    rep.setParam(u"@DateFrom", repFrom);
                    rep.setParam(u"@DateTo", repTo);
                    rep.setParam(u"@id_Project", -1);
                    rep.open();
                },
                [&] { return rep.recordCount(); });

            // The busiest business with sales (the printing business the
            // first run adds only issues to its units) over its last full year.
            const int business = std::stoi(scalar(direct,
                "SELECT id_business FROM oper WHERE id_business <> (SELECT value::integer FROM qrt_setting "
                "WHERE name = 'InvLineBsn') GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
            // Truncating the latest operation to its month and going back a day gives the end of
            // the month before, so a month still in progress stays out: a latest operation on
            // 2025-09-08 gives 2025-08-31.
            const QDate lastDay = QDate::fromString(
                QString::fromStdString(scalar(direct,
                    "SELECT (date_trunc('month', max(datecreate)) - interval '1 day')::date FROM oper WHERE "
                    "id_business = "
                        + std::to_string(business))),
                Qt::ISODate);
            // The day is added before the year is taken off so that the start is always the first
            // of a month: 2025-02-28 becomes 2025-03-01, then 2024-03-01. The other way round it
            // would be 2024-02-29, a day too early.
            const QDateTime yearFrom(lastDay.addDays(1).addYears(-1), QTime(0, 0));
            const QDateTime yearTo(lastDay, QTime(23, 59, 59, 999));
            ClientDataSet prft;
            prft.setSource(ServerProviders());
            prft.setProviderName(QStringLiteral("dsWPrft"));
            const std::string hand = handProfitability(business, bench::sqlTime(yearFrom), bench::sqlTime(yearTo));
            // Expects a closed data set: it opens without closing first, so whoever calls it must
            // close in between. The bounds are the ones spliced into the hand SQL.
            const auto openPrft = [&] {
                prft.setParam(u"@id_business", business);
                prft.setParam(u"@DateFrom", yearFrom);
                prft.setParam(u"@DateTo", yearTo);
                prft.setParam(u"@id_Oper", QVariant());
                prft.setParam(u"@OnlyNotZerro", true);
                prft.setParam(u"@IDGoodsList", QVariant());
                prft.setParam(u"@IDGoodsGroupList", QVariant());
                prft.open();
            };
            // One untimed pass on each side keeps first-use work out of the ratio, and the close
            // leaves the data set ready for the first timed open.
            openPrft();
            prft.close();
            bench::fetchAllValues(direct, hand);
            const bench::RatioResult r = bench::sideBySide(
                5, openPrft, [&] { bench::fetchAllValues(direct, hand); }, [&] { prft.close(); });
            // The hand SQL's rows are the goods and their own categories, the
            // report's the whole category tree: the counts differ.
            char note[240];
            // rowsOf puts the hand SQL to the server again for its count, which is harmless here
            // because the timing is already done.
            std::snprintf(note, sizeof note, "%d rows (libpq %d): rows to an open data set %.1f ms, libpq %.1f ms",
                prft.recordCount(), bench::rowsOf(direct, hand), r.ours * 1e3, r.theirs * 1e3);
            bench::reportRatio("profitability of one year (dsWPrft) vs hand SQL over libpq", 2.0, r, note);
        }
    }
    PQfinish(direct);
    return status;
}
