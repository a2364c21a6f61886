// Account and settlement cards on the generated group (QRT_BENCH_OPS_DB, made
// by scripts/gen-operations through scripts/bench), for the business with the
// most operations: "dsAccAdv" over its six accounts for its last full year and
// "dsB2" of its busiest counterparty over all its history, each through
// svc_Qort to an open client data set against the same rows written by hand
// over libpq (leading rows per currency and in the business currency, then
// every operation with its names, texts and running balance). The generated
// group gives that business warehouse operations only: the first run adds
// money operations over its history (a third as many as it has, a fifth of
// them in a dollar of its own, a tenth transfers between its accounts, 95 %
// approved).

#include "BenchCards.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "ProcessMemory.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <string>

using namespace qrt;
using bench::accountMoves;
using bench::counterpartyMoves;
using bench::handCard;
using bench::scalar;
using bench::sqlTime;

namespace {

// One card through svc_Qort to an open data set against its rows by hand.
bench::RatioResult compare(
    client::ClientDataSet& ds, PGconn* direct, const std::string& sql, const char* path, const char* what)
{
    ds.open();
    const int rows = ds.recordCount();
    const int hand = bench::rowsOf(direct, sql);
    if (rows != hand)
        std::fprintf(stderr, "cards_bench: %s: %d rows through svc_Qort, %d by hand\n", what, rows, hand);
    bench::fetchAllValues(direct, sql);
    const bench::RatioResult r = bench::sideBySide(
        7, [&] { ds.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { ds.close(); });
    char note[200];
    std::snprintf(note, sizeof note, "%s, %d rows x %d fields: svc_Qort to an open data set %.1f ms, libpq %.1f ms",
        what, rows, int(ds.fieldCount()), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio(path, 2.0, r, note);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("cards_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const std::string b = std::to_string(business);
    if (!bench::addMoney(direct, business))
        return 1;
    const QDateTime yearFrom(last.addDays(1).addYears(-1), QTime(0, 0));
    const QDateTime to(last, QTime(23, 59, 59, 999));
    const QDateTime ever(QDate(2000, 1, 1), QTime(0, 0));
    const std::string accounts
        = scalar(direct, "SELECT string_agg(id_acc::text, ',' ORDER BY id_acc) FROM acc WHERE id_business = " + b);
    const int contragent = std::stoi(scalar(direct,
        "SELECT r.id_contragent FROM oper o JOIN repr r ON r.id_repr = o.id_repr WHERE o.id_business = " + b
            + " GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));

    int status = 0;
    {
        bench::QortServerThread qort(db);
        if (qort.port() == 0) {
            std::fprintf(stderr, "cards_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            RpcConnection c;
            bench::loginBench(c, qort.port());
            client::RpcProviderSource source(c);
            // Every optional column on, as the window sends its flags.
            const auto flags = [](client::ClientDataSet& ds) {
                for (const char16_t* f : {u"@Repr", u"@Src", u"@Imp_PayBasic", u"@AccInv_PayAssignment", u"@Contract",
                         u"@OpComment", u"@CalcRez"})
                    ds.setParamIfExists(QStringView(f), true);
            };

            client::ClientDataSet adv;
            adv.setSource(&source);
            adv.setProviderName(QStringLiteral("dsAccAdv"));
            adv.setParamIfExists(u"@DateFrom", yearFrom);
            adv.setParamIfExists(u"@DateTo", to);
            adv.setParamIfExists(u"@id_AccList", QString::fromStdString(accounts));
            adv.setParamIfExists(u"@id_business", business);
            flags(adv);
            compare(adv, direct,
                handCard(accountMoves(accounts, sqlTime(to)), business, sqlTime(yearFrom), sqlTime(to)),
                "dsAccAdv busiest business, six accounts, one year: svc_Qort to data set vs libpq", "six accounts");

            client::ClientDataSet b2;
            b2.setSource(&source);
            b2.setProviderName(QStringLiteral("dsB2"));
            b2.setParamIfExists(u"@DateFrom", ever);
            b2.setParamIfExists(u"@DateTo", to);
            b2.setParamIfExists(u"@id_ContrAgent", contragent);
            b2.setParamIfExists(u"@Det", false);
            flags(b2);
            compare(b2, direct,
                handCard(counterpartyMoves(contragent, business, sqlTime(to)), business, sqlTime(ever), sqlTime(to)),
                "dsB2 busiest counterparty, all history: svc_Qort to data set vs libpq", "busiest counterparty");
        }
    }
    PQfinish(direct);
    return status;
}
