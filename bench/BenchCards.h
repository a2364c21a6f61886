// The money operations the card benchmarks read: the generated group gives
// its businesses warehouse operations only.
#pragma once

#include "BenchPg.h"

#include <string>

namespace qrt::bench {

// The business's money operations (once), written as gen-operations writes
// its operations; an approved dollar operation keeps its posting rate.
inline bool addMoney(PGconn* c, int business)
{
    const std::string b = std::to_string(business);
    // A second call finds the comments written by the first and adds nothing. The prefix searched
    // for must stay the beginning of the opcomment built below, or each call would insert another
    // batch.
    if (!scalar(c, "SELECT 1 FROM oper WHERE id_business = " + b + " AND opcomment LIKE 'Замер: деньги%' LIMIT 1")
             .empty())
        return true;
    // The currency goes in first because x looks its id up by name. One money operation is added
    // per three existing ones, spread evenly so that the last falls on the latest existing date;
    // with fewer than three, n is 0 and the series is empty, so nothing divides by zero. With six
    // accounts, i = 5 is a dollar operation from account 6 to account 1 without a repr, checked
    // two hours later at rate 90. i = 7 stays unchecked with no rate. Dollar rows are multiples of
    // 5 and so never unchecked.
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

} // namespace qrt::bench
