-- Balances that read operations: account balances, counterparty settlements,
-- stock and average price of goods, last purchase price and the price list of
-- a goods item. Only approved operations that are neither deleted nor pending
-- count (op_balance_listed); reservations move nothing and a rate difference
-- moves no currency (op_balance_counts).

DROP FUNCTION IF EXISTS op_rate_per_unit(integer);

-- Operations a balance lists: approved, neither deleted nor pending (an
-- editor checks stock after saving and before its visa, so an unapproved
-- operation must not count twice); reservations (201) move nothing and are
-- never listed.
CREATE OR REPLACE FUNCTION op_balance_listed(p_checkdate timestamp, p_deleted boolean, p_pending boolean,
                                             p_opervid integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_checkdate IS NOT NULL AND NOT p_deleted AND NOT p_pending AND p_opervid <> 201
$$;

-- Whether a listed operation moves a balance in its currency: every kind but a
-- rate difference (-1), which revalues a balance in the business currency and
-- adds nothing in any currency. Account and counterparty balances and the
-- cards all follow this rule: a rate difference is listed, counted in no
-- currency.
CREATE OR REPLACE FUNCTION op_balance_counts(p_opervid integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_opervid <> -1
$$;

-- Listed operations of an account up to a moment (NULL: all), one row per
-- operation and side: with the account as own object as stored, as the other
-- account from the mirror side (direction inverted). summ is the value in the
-- operation currency, + incoming, - outgoing; counts tells whether it moves
-- the balance (op_balance_counts); ratebsn the rate fixed at posting.
CREATE OR REPLACE FUNCTION op_acc_moves(p_id_acc integer, p_date timestamp)
RETURNS TABLE (id_oper integer, datecreate timestamp, opervid integer, id_acc integer, is_mirr boolean,
               opertypein boolean, id_currency integer, summ numeric, counts boolean, ratebsn numeric)
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, o.datecreate, o.opervid, p_id_acc, false, o.opertypein, o.id_currencyoper,
           CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END, op_balance_counts(o.opervid), o.ratebsn
    FROM oper o
    WHERE o.id_acc = p_id_acc AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
      AND (p_date IS NULL OR o.datecreate <= p_date)
    UNION ALL
    SELECT o.id_oper, o.datecreate, o.opervid, p_id_acc, true, NOT o.opertypein, o.id_currencyoper,
           CASE WHEN o.opertypein THEN -o.priceoper ELSE o.priceoper END, op_balance_counts(o.opervid), o.ratebsn
    FROM oper o
    WHERE o.id_acc_ext = p_id_acc AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
      AND (p_date IS NULL OR o.datecreate <= p_date)
$$;

-- Signed movements of an account up to a moment (NULL: now), one row per
-- operation currency: the counted rows of op_acc_moves summed.
CREATE OR REPLACE FUNCTION lk_acc_movements(p_id_acc integer, p_date timestamp)
RETURNS TABLE (id_currency integer, summ numeric)
LANGUAGE sql STABLE AS $$
    SELECT m.id_currency, sum(m.summ)
    FROM op_acc_moves(p_id_acc, p_date) m
    WHERE m.counts
    GROUP BY m.id_currency
$$;

-- Listed operations with a counterparty up to a moment (NULL: all): those
-- whose other object is one of its representatives, of every nature
-- (settlement, profit or cost), one row each, from the business's side. summ
-- is the settlement sum (op_settle_sum) in the settlement currency
-- (op_settle_currency; p_id_currencybsn where neither is set), + incoming
-- (goods or money received from it), - outgoing; counts as in op_acc_moves;
-- ratebsn the rate fixed at posting where the settlement is in the operation
-- currency.
CREATE OR REPLACE FUNCTION op_ca_moves(p_id_contragent integer, p_id_currencybsn integer, p_date timestamp)
RETURNS TABLE (id_oper integer, datecreate timestamp, opervid integer, id_acc integer, is_mirr boolean,
               opertypein boolean, id_currency integer, summ numeric, counts boolean, ratebsn numeric)
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, o.datecreate, o.opervid, o.id_acc, false, o.opertypein,
           op_settle_currency(o.id_currencyoper, o.id_currencysys, p_id_currencybsn),
           CASE WHEN o.opertypein THEN 1 ELSE -1 END * op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
           op_balance_counts(o.opervid), CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END
    FROM repr r
    JOIN oper o ON o.id_repr = r.id_repr
    WHERE r.id_contragent = p_id_contragent AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
      AND (p_date IS NULL OR o.datecreate <= p_date)
$$;

-- Settlement of a business with a counterparty up to a moment (NULL: now), per
-- settlement currency (one row each, or only the given currency): the counted
-- rows of op_ca_moves summed (a rate difference counts in no currency).
-- OperSumm > 0: the business owes the counterparty. Summ is the same balance
-- in the business currency at the rates of the moment's day (a settled
-- currency is 0 in both).
CREATE OR REPLACE FUNCTION "UN_CASumm"(p_id_contragent integer DEFAULT NULL, p_date timestamp DEFAULT NULL,
                                       p_id_currency integer DEFAULT NULL)
RETURNS TABLE (id_contragent integer, id_currencyoper integer, summ double precision, opersumm double precision,
               crnname varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn_currency integer;
BEGIN
    -- The checks once for the counterparty, then one sum over its operations
    -- (all in its business), each statement with the plan the session keeps.
    SELECT b.id_currency INTO v_bsn_currency
    FROM contragent ca JOIN business b ON b.id_business = ca.id_business
    WHERE ca.id_contragent = p_id_contragent AND op_visible(ca.id_business) AND ref_ca_visible(ca.id_contragent);
    IF NOT FOUND THEN
        RETURN;
    END IF;
    RETURN QUERY
    SELECT p_id_contragent, s.id_currency,
           round(op_convert(s.opersumm, s.id_currency, v_bsn_currency, coalesce(p_date, localtimestamp)), 2)
               ::double precision,
           round(s.opersumm, 2)::double precision, c.name
    FROM (SELECT m.id_currency, sum(m.summ) AS opersumm
          FROM op_ca_moves(p_id_contragent, v_bsn_currency, p_date) m
          WHERE m.counts AND (p_id_currency IS NULL OR m.id_currency = p_id_currency)
          GROUP BY m.id_currency) s
    LEFT JOIN currency c ON c.id_currency = s.id_currency
    ORDER BY c.name, s.id_currency;
END;
$$;

-- Balance of an account over all its currencies in the business currency, each
-- currency at its rate of today (op_convert); NULL while a currency it holds
-- has no rate at all (unknown, not 0).
CREATE OR REPLACE FUNCTION "PL_GetAccSum"(p_id integer DEFAULT NULL)
RETURNS TABLE (rbl_totalsum double precision)
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN bool_or(x.bsn IS NULL AND x.summ <> 0) THEN NULL
                ELSE round(coalesce(sum(x.bsn), 0), 2) END::double precision
    FROM acc a
    JOIN business b ON b.id_business = a.id_business
    LEFT JOIN LATERAL (SELECT m.summ, op_convert(m.summ, m.id_currency, b.id_currency, localtimestamp) AS bsn
                       FROM lk_acc_movements(a.id_acc, NULL) m) x ON true
    WHERE a.id_acc = p_id AND op_visible(a.id_business) AND ref_acc_visible(a.id_acc)
    GROUP BY a.id_acc
$$;

-- Stock of a goods item at a warehouse (NULL: every warehouse of its business)
-- in base units, and its average price in the business currency: the value of
-- the stock over its quantity, both from the running stock (op_stock_now); with
-- no stock the catalogue price and currency of the item.
CREATE OR REPLACE FUNCTION "PL_GetDefPriceGoods"(p_id integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL)
RETURNS TABLE (price double precision, id_currency integer, totalamount double precision)
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN s.qty > 0 THEN (s.val / s.qty)::double precision ELSE g.price END,
           CASE WHEN s.qty > 0 THEN b.id_currency ELSE coalesce(g.id_currency, b.id_currency) END,
           round(s.qty, 4)::double precision
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    JOIN business b ON b.id_business = c.id_business
    CROSS JOIN LATERAL op_stock_now(g.id_goods, p_id_warehouse) s
    WHERE g.id_goods = p_id AND op_visible(c.id_business)
$$;

-- Stock of several goods items at one warehouse in base units, as the
-- warehouse editor checks its lines in one reading: the last running row of
-- each listed item (0 without one), for the items the user may see. The list
-- is a text of ids separated by commas; anything else is refused. The visible
-- businesses are read once per statement: on the server's generic plan the
-- list's length is unknown and a per-row op_visible ran for every item.
CREATE OR REPLACE FUNCTION "PL_GetStockGoodsList"(p_id_warehouse integer DEFAULT NULL, p_goodslist text DEFAULT NULL)
RETURNS TABLE (id_goods integer, totalamount double precision)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, round((op_stock_at(p_id_warehouse, g.id_goods, NULL)).qty, 4)::double precision
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = ANY (qrt_id_list(p_goodslist))
      AND c.id_business = ANY ((SELECT op_visible_businesses())::integer[])
$$;

-- Last purchase price of a goods item per base unit: the price of its line in
-- the latest approved incoming warehouse operation from a representative.
CREATE OR REPLACE FUNCTION "PL_LastPrice"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (priceoper double precision, id_currency integer, datecreate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT (w.priceoper / w.realkoef)::double precision, o.id_currencyoper, o.datecreate
    FROM oper_ware w
    JOIN oper o ON o.id_oper = w.id_oper
    WHERE w.id_goods = p_id_goods AND o.opertypein AND o.id_repr IS NOT NULL AND op_moves_stock(o.opervid)
      AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND op_visible(o.id_business)
    ORDER BY o.datecreate DESC, w.id_operware DESC
    LIMIT 1
$$;

-- Reserved, shipped against reservations and reserved value of a goods item per
-- warehouse, in base units: reservations not deleted; shipped = approved child
-- warehouse operations of those reservations. The value is in the business
-- currency (op_value_bsn of each line's value).
CREATE OR REPLACE FUNCTION op_reserved(p_id_goods integer)
RETURNS TABLE (id_warehouse integer, amountrez numeric, sumrez numeric, amountsend numeric)
LANGUAGE sql STABLE AS $$
    SELECT r.id_warehouse, sum(w.amountoper * w.realkoef),
           sum(op_value_bsn(op_line_value(w.amountoper, w.priceoper), r.id_currencyoper, b.id_currency,
                            r.datecreate, r.ratebsn)),
           coalesce((SELECT sum(cw.amountoper * cw.realkoef)
                     FROM oper c JOIN oper_ware cw ON cw.id_oper = c.id_oper
                     JOIN oper r2 ON r2.id_oper = c.id_operparent
                     WHERE r2.opervid = 201 AND NOT r2.deleted AND r2.id_warehouse = r.id_warehouse
                       AND cw.id_goods = p_id_goods AND c.checkdate IS NOT NULL AND NOT c.deleted
                       AND NOT c.pending AND op_moves_stock(c.opervid)), 0)
    FROM oper r
    JOIN business b ON b.id_business = r.id_business
    JOIN oper_ware w ON w.id_oper = r.id_oper
    WHERE r.opervid = 201 AND NOT r.deleted AND NOT r.pending AND w.id_goods = p_id_goods
    GROUP BY r.id_warehouse
$$;

-- A goods item at every warehouse of its business that holds stock or
-- reservations: stock, value and average price from the running stock (the
-- last row per warehouse) and reservations (base units).
CREATE OR REPLACE FUNCTION "PL_PriceList_Goods"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (id_warehouse integer, measurename varchar, warehousename varchar, price double precision,
               id_currency integer, totalamount numeric(19, 4), totalsum numeric(19, 4),
               totalamountrez numeric(19, 4), totalamountsend numeric(19, 4), totalsumrez numeric(19, 4))
LANGUAGE sql STABLE AS $$
    WITH g AS (SELECT x.id_goods, x.id_measure, c.id_business
               FROM goods x JOIN ctg_goods c ON c.id_ctg_goods = x.id_ctg_goods
               WHERE x.id_goods = p_id_goods AND op_visible(c.id_business)),
    r AS (SELECT * FROM op_reserved(p_id_goods))
    SELECT w.id_warehouse, coalesce(me.shortname, me.name), w.name,
           CASE WHEN coalesce(s.qty_after, 0) > 0 THEN (s.val_after / s.qty_after)::double precision ELSE 0 END,
           b.id_currency, round(coalesce(s.qty_after, 0), 4), round(coalesce(s.val_after, 0), 4),
           round(coalesce(r.amountrez, 0), 4), round(coalesce(r.amountsend, 0), 4), round(coalesce(r.sumrez, 0), 4)
    FROM g
    JOIN business b ON b.id_business = g.id_business
    JOIN warehouse w ON w.id_business = g.id_business
    LEFT JOIN measure me ON me.id_measure = g.id_measure
    LEFT JOIN LATERAL (SELECT x.qty_after, x.val_after FROM op_stock_run x
                       WHERE x.id_warehouse = w.id_warehouse AND x.id_goods = p_id_goods
                       ORDER BY x.datecreate DESC, x.id_oper DESC LIMIT 1) s ON true
    LEFT JOIN r ON r.id_warehouse = w.id_warehouse
    WHERE s.qty_after IS NOT NULL OR r.id_warehouse IS NOT NULL
    ORDER BY w.name COLLATE "ru-x-icu", w.id_warehouse
$$;

-- The receipt settings of a business the user may see: the warehouse with its
-- name, the category and the measure with its short name; no row when the
-- business has none.
CREATE OR REPLACE FUNCTION "OP_GoodsReceiptGet"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_warehouse integer, warehousename varchar, id_ctg_goods integer, id_measure integer,
               measurename varchar)
LANGUAGE sql STABLE AS $$
    SELECT s.id_warehouse, w.name, s.id_ctg_goods, s.id_measure, m.shortname
    FROM goods_receipt_setting s
    JOIN warehouse w ON w.id_warehouse = s.id_warehouse
    JOIN measure m ON m.id_measure = s.id_measure
    WHERE s.id_business = p_id_business AND op_visible(p_id_business)
$$;
