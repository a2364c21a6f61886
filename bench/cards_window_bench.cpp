// The account card window on the generated group (QRT_BENCH_OPS_DB): the
// card by currencies of the busiest account of the business with the most
// operations, over its last full year, opened until the window is painted
// with its rows, against libpq reading the same rows from the card's
// function. The first run gives that business its money operations (as
// cards_bench does).

#include "BenchCards.h"
#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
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

// Serves both the untimed check and the timed runs, so both go through the same steps. The caller
// owns the window and closes it by resetting the pointer.
std::unique_ptr<TAccCard_v2> openShown(int account, const QDate& from, const QDate& to)
{
    TParamBlnc p;
    // Called before the fields are set, so that the account and the period given here are the ones
    // that stand.
    InitParamBlnc(p);
    p.id_Acc = account;
    p.DateFrom = from.startOfDay();
    p.DateTo = to.startOfDay();
    auto w = std::make_unique<TAccCard_v2>();
    w->resize(1400, 900);
    w->show();
    w->TakePeriod(p);
    w->LoadData(p);
    // Paints the loaded rows immediately, which makes the return of this function the moment of
    // the first paint.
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
    // Must come before the account is chosen: the choice counts operations that have an account,
    // and std::stoi throws on an empty result.
    if (!bench::addMoney(direct, business))
        return 1;
    // The day is added before the year is taken off, so the period starts on the first of a month.
    // With last at 30 June 2023 this gives 1 July 2022, twelve full months.
    const QDate from = last.addDays(1).addYears(-1);
    // The second sort key settles ties by the lower id, so repeated runs over the same data
    // measure the same account.
    const int account = std::stoi(scalar(direct,
        "SELECT id_acc FROM oper WHERE id_business = " + std::to_string(business)
            + " AND id_acc IS NOT NULL GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    const std::string user = scalar(direct, "SELECT min(id_user) FROM users WHERE login = 'bench'");
    // The false makes the setting last for the whole session, not one transaction, so it still
    // holds for the reads of the card's function below.
    bench::execute(direct, "SELECT set_config('qrt.id_user', '" + user + "', false)");
    const std::string sql = "SELECT * FROM \"UN_AccCard_t\"(" + sqlTime(QDateTime(from, QTime(0, 0))) + ", "
        + sqlTime(QDateTime(last, QTime(23, 59, 59, 999))) + ", " + std::to_string(account) + ", " + user
        + ", NULL, true, true, true, true, true, true, true)";
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "cards_window_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            // An untimed first opening, which compares the row counts of the two sides. A
            // difference is printed but leaves the exit status as it is.
            std::unique_ptr<TAccCard_v2> w = openShown(account, from, last);
            const int rows = w->cdsCard.recordCount();
            const int hand = bench::rowsOf(direct, sql);
            if (rows != hand)
                std::fprintf(stderr, "cards_window_bench: %d rows in the window, %d by libpq\n", rows, hand);
            // Closes the checked window, so the timed runs begin with none open.
            w.reset();
            // Seven rounds. Closing the window is passed as a function of its own, apart from the
            // two that are compared.
            const bench::RatioResult r = bench::sideBySide(
                7, [&] { w = openShown(account, from, last); }, [&] { bench::fetchAllValues(direct, sql); },
                [&] { w.reset(); });
            char note[220];
            std::snprintf(note, sizeof note,
                "%d rows: window opened, read and painted %.1f ms; libpq reading the card's rows %.1f ms", rows,
                r.ours * 1e3, r.theirs * 1e3);
            bench::reportRatio("TAccCard_v2 busiest account, one year, until first paint vs libpq", 2.0, r, note);
            w.reset();
        }
    }
    PQfinish(direct);
    return status;
}
