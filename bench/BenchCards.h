// What the card benchmarks share: the money operations they read (the
// generated group gives its businesses warehouse operations only) and the
// cards' rows written by hand over libpq.
#pragma once

#include "BenchPg.h"

#include <string>

namespace qrt::bench {

// The business's money operations (once), written as gen-operations writes
// its operations; an approved dollar operation keeps its posting rate.
inline bool addMoney(PGconn* c, int business)
{
    const std::string b = std::to_string(business);
    if (!scalar(c, "SELECT 1 FROM oper WHERE id_business = " + b + " AND opcomment LIKE 'Замер: деньги%' LIMIT 1")
             .empty())
        return true;
    return bench::execute(c,
               "INSERT INTO currency (id_bsn, name, shortname, value, rate) SELECT " + b
                   + ", 'Доллар', '$', 1, 90 WHERE NOT EXISTS (SELECT 1 FROM currency WHERE id_bsn = " + b
                   + " AND name = 'Доллар')")
        && bench::execute(c,
            "WITH k AS (SELECT count(*) / 3 AS n, min(datecreate) AS t0, max(datecreate) - min(datecreate) AS span "
            "FROM oper WHERE id_business = "
                + b
                + "), "
                  "a AS (SELECT array_agg(id_acc ORDER BY id_acc) AS ids FROM acc WHERE id_business = "
                + b
                + "), "
                  "r AS (SELECT array_agg(id_repr ORDER BY id_repr) AS ids FROM repr WHERE id_business = "
                + b
                + "), "
                  "x AS (SELECT (SELECT id_currency FROM business WHERE id_business = "
                + b
                + ") AS rub, "
                  "(SELECT id_currency FROM currency WHERE id_bsn = "
                + b
                + " AND name = 'Доллар') AS usd, "
                  "(SELECT id_user FROM users WHERE login = 'bench') AS u) "
                  "INSERT INTO oper (datecreate, datelocal, realdatacreate, opervid, id_usercreator, id_business, "
                  "opertypein, id_currencyoper, priceoper, id_repr, id_acc, id_acc_ext, checkdate, id_userchecker, "
                  "opcomment, ratebsn) "
                  "SELECT t.at, t.at, t.at, 2, x.u, "
                + b
                + ", i % 2 = 0, CASE WHEN i % 5 = 0 THEN x.usd ELSE x.rub END, "
                  "100 + i % 900, CASE WHEN i % 10 <> 5 THEN r.ids[1 + i % cardinality(r.ids)] END, "
                  "a.ids[1 + i % cardinality(a.ids)], CASE WHEN i % 10 = 5 THEN a.ids[1 + (i + 1) % "
                  "cardinality(a.ids)] END, "
                  "CASE WHEN i % 20 <> 7 THEN t.at + interval '2 hours' END, CASE WHEN i % 20 <> 7 THEN x.u END, "
                  "'Замер: деньги № ' || i, CASE WHEN i % 5 = 0 AND i % 20 <> 7 THEN 90 END "
                  "FROM k, a, r, x, generate_series(1, (SELECT n FROM k)::int) i "
                  "CROSS JOIN LATERAL (SELECT k.t0 + k.span * (i::double precision / k.n) AS at) t")
        && bench::execute(c, "ANALYZE oper");
}

// The card's rows by hand from the signed movements `moves` (columns id_oper,
// datecreate, opervid, acc, mirr, tin, cur, s, ratebsn; every listed
// operation up to the last day): the whole at the last day's rates, one row
// per currency, then the operations of the period with the running balance.
inline std::string handCard(const std::string& moves, int business, const std::string& from, const std::string& to)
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
inline std::string accountMoves(const std::string& accounts, const std::string& to)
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
inline std::string counterpartyMoves(int contragent, int business, const std::string& to)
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

} // namespace qrt::bench
