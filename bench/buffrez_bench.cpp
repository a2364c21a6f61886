// Reservations and operation buffers on the generated group (QRT_BENCH_OPS_DB):
// the reservation list of the busiest business for its last full month
// (TfRepRez over "dsGoodsRez", to the first paint) and the buffer window over a
// stored buffer of 1,000 operations (TOperBuff, the journal frame over
// "dsOPBuff", to the first paint), each end to end against libpq reading the
// same rows from the same function. The generated group has no reservations:
// the first run adds 300 of them in that month (three lines each, half of them
// partly shipped by an unapproved shipment) and the bench user's buffer.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchVsLibpq.h"
#include "ClientDataSet.h"
#include "Journal.h"
#include "OperRecords.h"
#include "ProcessMemory.h"
#include "ProviderCatalog.h"
#include "WindowCatalogue.h"
#include "frRepRez.h"
#include "uOperBuff.h"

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

// 300 reservations of the business in the month (once), made by the
// operation functions as the bench user.
bool addReservations(PGconn* c, int business, const QDateTime& from, const QDateTime& to)
{
    const std::string b = std::to_string(business);
    if (std::stoi(scalar(c,
            "SELECT count(*) FROM oper WHERE opervid = 201 AND id_business = " + b + " AND datecreate BETWEEN "
                + sqlTime(from) + " AND " + sqlTime(to)))
        >= 300)
        return true;
    return bench::execute(c,
        R"(
DO $$
DECLARE
    v_bsn integer := )"
            + b + R"(;
    v_from timestamp := )"
            + sqlTime(from) + R"(;
    v_days integer := )"
            + std::to_string(from.daysTo(to)) + R"(;
    v_cur integer := (SELECT id_currency FROM business WHERE id_business = v_bsn);
    v_wh integer[] := ARRAY(SELECT id_warehouse FROM warehouse WHERE id_business = v_bsn ORDER BY 1);
    v_repr integer[] := ARRAY(SELECT id_repr FROM repr WHERE id_business = v_bsn ORDER BY 1);
    v_goods integer[] := ARRAY(SELECT g.id_goods FROM goods g JOIN ctg_goods c USING (id_ctg_goods)
                               WHERE c.id_business = v_bsn ORDER BY 1);
    v_rez integer;
    v_ship integer;
BEGIN
    PERFORM set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE login = 'bench'), false);
    FOR i IN 1 .. 300 LOOP
        v_rez := "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => v_from + (i % (v_days + 1)) * interval '1 day'
                                     + interval '10 hours', p_opervid => 201, p_id_business => v_bsn,
                                 p_opertypein => false, p_id_currencyoper => v_cur,
                                 p_id_warehouse => v_wh[1 + i % cardinality(v_wh)],
                                 p_id_repr => v_repr[1 + i % cardinality(v_repr)], p_opcomment => 'Замер: резерв');
        FOR k IN 0 .. 2 LOOP
            PERFORM "OP_OperWareAdd"(v_rez, v_goods[1 + (i * 3 + k) % cardinality(v_goods)], NULL, 10, 120, NULL, NULL);
        END LOOP;
        CONTINUE WHEN i % 2 = 0;
        v_ship := "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => v_from + (i % (v_days + 1)) * interval '1 day'
                                      + interval '12 hours', p_opervid => 1, p_id_business => v_bsn,
                                  p_opertypein => false, p_id_currencyoper => v_cur,
                                  p_id_warehouse => v_wh[1 + i % cardinality(v_wh)],
                                  p_id_repr => v_repr[1 + i % cardinality(v_repr)], p_id_operparent => v_rez,
                                  p_opcomment => 'Замер: отгрузка');
        PERFORM "OP_OperWareAdd"(v_ship, v_goods[1 + (i * 3) % cardinality(v_goods)], NULL, 4, 120, NULL, NULL);
    END LOOP;
END $$)");
}

// The bench user's buffer of 1,000 operations of the business (once); its id.
std::string bufferOf1000(PGconn* c, int business)
{
    const std::string user = "(SELECT min(id_user) FROM users WHERE login = 'bench')";
    std::string id = scalar(c, "SELECT min(id_buff) FROM oper_buff WHERE name = 'Замер 1000' AND id_user = " + user);
    if (!id.empty())
        return id;
    id = scalar(c, "INSERT INTO oper_buff (id_user, name) VALUES (" + user + ", 'Замер 1000') RETURNING id_buff");
    bench::execute(c,
        "INSERT INTO oper_buff_item (id_buff, id_oper) SELECT " + id
            + ", id_oper FROM (SELECT id_oper FROM oper WHERE id_business = " + std::to_string(business)
            + " AND NOT deleted AND NOT pending ORDER BY datecreate DESC LIMIT 1000) x");
    return id;
}

void compareReservations(PGconn* direct, int business, const QDateTime& from, const QDateTime& to)
{
    TfRepRez frame;
    frame.resize(1400, 900);
    frame.show();
    TParamz201 p;
    InitParamz201(p);
    p.id_business = business;
    p.DateFrom = from;
    p.DateTo = to;
    const auto open = [&] {
        frame.RefreshRez(p);
        frame.grab();
    };
    const std::string sql = "SELECT " + columnsOf("dsGoodsRez") + " FROM \"UN_ArcBy_201\"(" + std::to_string(business)
        + ", " + sqlTime(from) + ", " + sqlTime(to) + ")";
    bench::reportVsLibpq("reservation list of a business, one month, to first paint vs libpq", direct, sql, 9,
        "list to first paint", open, [&] { return frame.dataSet()->recordCount(); });
}

void compareBuffer(PGconn* direct, const std::string& buffer)
{
    TOperBuff window;
    window.resize(1400, 900);
    window.show();
    const auto open = [&] {
        window.showBuffer(std::stoi(buffer), QStringLiteral("Замер 1000"));
        window.grab();
    };
    const std::string sql = "SELECT " + columnsOf("dsOPBuff") + " FROM \"OP_BuffOperGetList\"(" + buffer + ")";
    bench::reportVsLibpq("buffer window of 1,000 operations, to first paint vs libpq", direct, sql, 9,
        "window of 1,000 operations to first paint", open, [&] { return window.shownRows()->recordCount(); });
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("buffrez_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const QDateTime from(QDate(last.year(), last.month(), 1), QTime(0, 0));
    const QDateTime to(last, QTime(23, 59, 59, 999));
    if (!addReservations(direct, business, from, to)) {
        PQfinish(direct);
        return 1;
    }
    const std::string buffer = bufferOf1000(direct, business);
    // libpq reads as the bench user, whose rights the functions ask.
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "buffrez_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            SetupJournal(Catalogue());
            compareReservations(direct, business, from, to);
            compareBuffer(direct, buffer);
        }
    }
    PQfinish(direct);
    return status;
}
