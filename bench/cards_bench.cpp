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
using bench::scalar;
using bench::sqlTime;

namespace {

// The card's rows by hand from the signed movements `moves` (columns id_oper,
// datecreate, opervid, acc, mirr, tin, cur, s, ratebsn; every listed
// operation up to the last day): the whole at the last day's rates, one row
// per currency, then the operations of the period with the running balance.
std::string handCard(const std::string& moves, int business, const std::string& from, const std::string& to)
{
    const std::string b = std::to_string(business);
    return "WITH m AS (" + moves
        + "), "
          "k AS (SELECT m.cur, coalesce(sum(m.s) FILTER (WHERE m.datecreate < "
        + from
        + "), 0) AS s1, "
          "coalesce(sum(m.s) FILTER (WHERE m.datecreate >= "
        + from
        + " AND m.tin), 0) AS sin, "
          "coalesce(-sum(m.s) FILTER (WHERE m.datecreate >= "
        + from
        + " AND NOT m.tin), 0) AS sout, "
          "bool_or(m.datecreate >= "
        + from
        + ") AS moved FROM m WHERE m.opervid <> -1 GROUP BY m.cur), "
          "kc AS (SELECT k.*, op_convert(1, k.cur, (SELECT id_currency FROM business WHERE id_business = "
        + b + "), " + to
        + ") AS f FROM k WHERE s1 <> 0 OR moved), "
          "t AS (SELECT coalesce(sum(s1 * f), 0) AS s1, coalesce(sum(sin * f), 0) AS sin, "
          "coalesce(sum(sout * f), 0) AS sout FROM kc) "
          "SELECT 1 AS tmpid, 0 AS tmp, false AS isres, NULL::float8 AS totalrez, NULL::int AS id_oper, "
          "NULL::boolean AS opertypein, NULL::int AS opervid, NULL::int AS id_repr, NULL::int AS id_contragent, "
          "NULL::timestamp AS datecreate, c.shortname::varchar AS currencyshortname, NULL::float8 AS opersummsyscur, "
          "NULL::float8 AS opersum_offer, bb.id_currency AS id_currency_offer, NULL::varchar AS opernum, "
          "NULL::boolean AS isgrpoper, NULL::int AS id_goods, NULL::boolean AS is_mirr, NULL::varchar AS docz, "
          "-200 AS nnn, NULL::int AS id_acc, NULL::int AS id_warehouse, NULL::int AS id_manufact, "
          "NULL::int AS id_repr_ex, round(t.s1, 2) AS s1, round(t.s1 + t.sin - t.sout, 2) AS s2, round(t.sin, 2) AS "
          "sumin, "
          "round(t.sout, 2) AS sumout, NULL::varchar AS reprname, NULL::varchar AS srcname, "
          "NULL::varchar AS imp_paybasic, NULL::varchar AS accinv_payassignment, NULL::varchar AS contract, "
          "NULL::varchar AS opcomment, NULL::varchar AS str1, NULL::varchar AS str2, NULL::varchar AS str3, "
          "NULL::varchar AS str4, NULL::varchar AS str5, NULL::varchar AS str6, NULL::varchar AS str7, "
          "NULL::varchar AS str8, NULL::varchar AS str9, NULL::varchar AS str10, NULL::varchar AS str11, "
          "NULL::varchar AS str12, NULL::varchar AS str13, NULL::varchar AS str14, NULL::varchar AS str15, "
          "NULL::int AS grpoper, NULL::float8 AS opersum_offerabs, NULL::float8 AS dig1, NULL::float8 AS dig2, "
          "NULL::float8 AS dig3, NULL::float8 AS dig4, NULL::float8 AS dig5, NULL::float8 AS dig6, NULL::float8 AS "
          "dig7, "
          "NULL::float8 AS dig8, NULL::float8 AS dig9, NULL::float8 AS dig10, NULL::float8 AS dig11, "
          "NULL::float8 AS dig12, NULL::float8 AS dig13, NULL::float8 AS dig14, NULL::float8 AS dig15 "
          "FROM t, business bb LEFT JOIN currency c ON c.id_currency = bb.id_currency WHERE bb.id_business = "
        + b
        + " UNION ALL "
          "SELECT 1 + row_number() OVER (ORDER BY c.name), 0, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "c.shortname, "
          "NULL, NULL, kc.cur, NULL, NULL, NULL, NULL, NULL, -100, NULL, NULL, NULL, NULL, round(kc.s1, 2), "
          "round(kc.s1 + kc.sin - kc.sout, 2), round(kc.sin, 2), round(kc.sout, 2), NULL, NULL, NULL, NULL, NULL, "
          "NULL, "
          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
          "FROM kc LEFT JOIN currency c ON c.id_currency = kc.cur"
          " UNION ALL "
          "SELECT 100 + row_number() OVER w, (row_number() OVER w - 1)::int, false, "
          "round((SELECT s1 FROM t) + sum(CASE WHEN m.opervid <> -1 THEN m.s * kc.f ELSE 0 END) OVER w, 2)::float8, "
          "m.id_oper, m.tin, m.opervid, o.id_repr, r.id_contragent, m.datecreate, "
          "CASE WHEN m.opervid <> -1 THEN c.shortname END, "
          "round(op_value_bsn(m.s, m.cur, bb.id_currency, m.datecreate, m.ratebsn), 2)::float8, "
          "CASE WHEN m.opervid <> -1 THEN m.s END::float8, CASE WHEN m.opervid <> -1 THEN m.cur END, "
          "coalesce(o.opernum, o.id_oper::text), false, NULL, m.mirr, NULL, (row_number() OVER w - 1)::int, m.acc, "
          "o.id_warehouse, o.id_manufact, o.id_repr_ex, NULL, NULL, NULL, NULL, "
          "CASE WHEN m.mirr THEN a.name ELSE coalesce(r.name, ax.name, whx.name, mnx.name) END, "
          "CASE WHEN m.mirr THEN ax.name ELSE coalesce(a.name, wh.name, mn.name) END, "
          "o.imp_paybasic, o.accinv_payassignment, o.contract, o.opcomment, o.str1, o.str2, o.str3, o.str4, o.str5, "
          "o.str6, o.str7, o.str8, o.str9, o.str10, o.str11, o.str12, o.str13, o.str14, o.str15, NULL, "
          "CASE WHEN m.opervid <> -1 THEN abs(m.s) END::float8, o.dig1, o.dig2, o.dig3, o.dig4, o.dig5, o.dig6, "
          "o.dig7, "
          "o.dig8, o.dig9, o.dig10, o.dig11, o.dig12, o.dig13, o.dig14, o.dig15 "
          "FROM m JOIN oper o ON o.id_oper = m.id_oper JOIN business bb ON bb.id_business = o.id_business "
          "LEFT JOIN kc ON kc.cur = m.cur LEFT JOIN currency c ON c.id_currency = m.cur "
          "LEFT JOIN repr r ON r.id_repr = o.id_repr LEFT JOIN acc a ON a.id_acc = o.id_acc "
          "LEFT JOIN acc ax ON ax.id_acc = o.id_acc_ext LEFT JOIN warehouse wh ON wh.id_warehouse = o.id_warehouse "
          "LEFT JOIN warehouse whx ON whx.id_warehouse = o.id_warehouse_ext "
          "LEFT JOIN manufact mn ON mn.id_manufact = o.id_manufact "
          "LEFT JOIN manufact mnx ON mnx.id_manufact = o.id_manufact_ext "
          "WHERE m.datecreate >= "
        + from + " WINDOW w AS (ORDER BY m.datecreate, m.id_oper, m.acc, m.mirr ROWS UNBOUNDED PRECEDING) ORDER BY 1";
}

// Listed operations of accounts, from each account's side.
std::string accountMoves(const std::string& accounts, const std::string& to)
{
    const std::string listed
        = " AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.opervid <> 201 AND o.datecreate <= "
        + to;
    return "SELECT o.id_oper, o.datecreate, o.opervid, o.id_acc AS acc, false AS mirr, o.opertypein AS tin, "
           "o.id_currencyoper AS cur, CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END AS s, o.ratebsn "
           "FROM oper o WHERE o.id_acc = ANY ('{"
        + accounts + "}'::int[])" + listed
        + " UNION ALL SELECT o.id_oper, o.datecreate, o.opervid, o.id_acc_ext, true, NOT o.opertypein, "
          "o.id_currencyoper, CASE WHEN o.opertypein THEN -o.priceoper ELSE o.priceoper END, o.ratebsn "
          "FROM oper o WHERE o.id_acc_ext = ANY ('{"
        + accounts + "}'::int[])" + listed;
}

// Listed operations with a counterparty through its representatives.
std::string counterpartyMoves(int contragent, int business, const std::string& to)
{
    return "SELECT o.id_oper, o.datecreate, o.opervid, o.id_acc AS acc, false AS mirr, o.opertypein AS tin, "
           "coalesce(o.id_currencysys, o.id_currencyoper, (SELECT id_currency FROM business WHERE id_business = "
        + std::to_string(business)
        + ")) AS cur, CASE WHEN o.opertypein THEN 1 ELSE -1 END "
          "* CASE WHEN o.id_currencysys IS NULL THEN o.priceoper ELSE o.summsys END AS s, "
          "CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END AS ratebsn "
          "FROM repr r JOIN oper o ON o.id_repr = r.id_repr WHERE r.id_contragent = "
        + std::to_string(contragent)
        + " AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.opervid <> 201 AND o.datecreate <= "
        + to;
}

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
            c.connect({QStringLiteral("127.0.0.1"), qort.port(), QStringLiteral("svc_Qort.Qort"), {}, 5000, 600000,
                kDefaultMaxFrameSize});
            c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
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
