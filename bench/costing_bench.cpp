// Production order costing on the generated group (QRT_BENCH_OPS_DB): the
// material rows of one order ("dsInvWare" mode 1), its issue rows
// ("dsInvWare2") and the order window until both cost tables paint, each
// against libpq reading the same rows. The group has no orders: the first run
// adds a printing business with its four units, 2,000 orders of 40 planned
// rows each and, per order, 200 approved goods lines under its number (raw
// materials to the units, a return, the semi-finished and finished goods),
// and points the costing's settings at it.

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

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("costing_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    if (!addOrders(direct)) {
        PQfinish(direct);
        return 1;
    }
    const std::string order = scalar(direct, "SELECT id_project FROM inv_project WHERE prjnum = 501000");
    bench::execute(direct,
        "SELECT set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE login = 'bench'), false)");
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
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
                    ware.close();
                    ware.setParam(u"@id_Project", std::stoi(order));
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
            int shown = 0;
            bench::reportVsLibpq(
                "order window until both cost tables paint vs libpq", direct, windowSql, 9,
                "window to both tables painted",
                [&] {
                    auto* w = new TInvMain;
                    w->resize(1200, 800);
                    w->show();
                    w->LoadOrder(std::stoi(order), nullptr, false);
                    w->CalcFact();
                    w->CalcPlan();
                    w->sgFact->grab();
                    w->sgPlan->grab();
                    shown = 1 + w->cdsWare->recordCount() + w->cdsIssues->recordCount();
                    delete w;
                },
                [&] { return shown; });
        }
    }
    PQfinish(direct);
    return status;
}
