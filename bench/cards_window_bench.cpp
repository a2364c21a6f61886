// The account card window on the generated group (QRT_BENCH_OPS_DB): the
// card by currencies of the busiest account of the business with the most
// operations, over its last full year, opened until the window is painted
// with its rows, against libpq reading the same rows written by hand. The
// first run gives that business its money operations (as cards_bench does).

#include "BenchCards.h"
#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchVsLibpq.h"
#include "ProcessMemory.h"
#include "SharedRecords.h"
#include "uAccCard_v2.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;
using bench::sqlTime;

namespace {

std::unique_ptr<TAccCard_v2> openShown(int account, const QDate& from, const QDate& to)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = account;
    p.DateFrom = from.startOfDay();
    p.DateTo = to.startOfDay();
    auto w = std::make_unique<TAccCard_v2>();
    w->resize(1400, 900);
    w->show();
    w->TakePeriod(p);
    w->LoadData(p);
    w->grab();
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("cards_window_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto busiest = bench::busiestBusinessLastMonth(direct);
    const int business = busiest.first;
    const QDate last = busiest.second;
    if (!bench::addMoney(direct, business))
        return 1;
    const QDate from = last.addDays(1).addYears(-1);
    const int account = std::stoi(scalar(direct,
        "SELECT id_acc FROM oper WHERE id_business = " + std::to_string(business)
            + " AND id_acc IS NOT NULL GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    // The card's rows written by hand (as cards_bench writes them), over the
    // window's period: its first day from 00:00, its last to 23:59:59.999.
    const std::string to = sqlTime(QDateTime(last, QTime(23, 59, 59, 999)));
    const std::string sql = bench::handCard(
        bench::accountMoves(std::to_string(account), to), business, sqlTime(QDateTime(from, QTime(0, 0))), to);
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "cards_window_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            std::unique_ptr<TAccCard_v2> w;
            bench::reportVsLibpq(
                "TAccCard_v2 busiest account, one year, until first paint vs libpq", direct, sql, 7,
                "window opened, read and painted", [&] { w = openShown(account, from, last); },
                [&] { return w->cdsCard.recordCount(); }, [&] { w.reset(); });
            w.reset();
        }
    }
    PQfinish(direct);
    return status;
}
