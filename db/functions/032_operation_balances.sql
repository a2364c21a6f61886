-- Balances that read operations: account balances, counterparty settlements,
-- stock and average price of goods, last purchase price and the price list of
-- a goods item. Only approved operations that are neither deleted nor pending
-- count (an editor checks stock after saving and before its visa, so an
-- unapproved operation must not count twice); reservations move nothing.

-- Rate per unit of a currency in the base currency: 1 for a base currency,
-- Rate / Value otherwise (0 when no rate is known).
CREATE OR REPLACE FUNCTION op_rate_per_unit(p_id_currency integer) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN c.base THEN 1 ELSE coalesce(c.rate, 0)::numeric / c.value END
    FROM currency c WHERE c.id_currency = p_id_currency
$$;

-- Signed movements of an account up to a moment (NULL: now), one row per
-- operation currency: with the account as own object an incoming operation adds
-- its sum and an outgoing one subtracts it; as the other account the opposite.
CREATE OR REPLACE FUNCTION lk_acc_movements(p_id_acc integer, p_date timestamp)
RETURNS TABLE (id_currency integer, summ numeric)
LANGUAGE sql STABLE AS $$
    SELECT m.id_currency, sum(m.summ)
    FROM (SELECT o.id_currencyoper AS id_currency,
                 CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END AS summ
          FROM oper o
          WHERE o.id_acc = p_id_acc AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
            AND o.opervid <> 201 AND (p_date IS NULL OR o.datecreate <= p_date)
          UNION ALL
          SELECT o.id_currencyoper, CASE WHEN o.opertypein THEN -o.priceoper ELSE o.priceoper END
          FROM oper o
          WHERE o.id_acc_ext = p_id_acc AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
            AND o.opervid <> 201 AND (p_date IS NULL OR o.datecreate <= p_date)) m
    GROUP BY m.id_currency
$$;

-- Settlement of a business with a counterparty up to a moment (NULL: now), per
-- settlement currency (one row each, or only the given currency): over the
-- approved operations whose other object is one of its representatives, of
-- every nature (settlement, profit or cost) and every kind but reservations
-- and rate differences, the settlement sum (op_settle_sum) with + for an
-- incoming operation (goods or money received from it) and - for an outgoing
-- one. OperSumm > 0: the business owes the counterparty. Summ is the same
-- balance in the business currency at the rates of the moment's day (a
-- settled currency is 0 in both).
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
    FROM (SELECT x.id_currency, sum(x.settle) AS opersumm
          FROM (SELECT op_settle_currency(o.id_currencyoper, o.id_currencysys, v_bsn_currency) AS id_currency,
                       CASE WHEN o.opertypein THEN 1 ELSE -1 END
                       * op_settle_sum(o.priceoper, o.id_currencysys, o.summsys) AS settle
                FROM repr r
                JOIN oper o ON o.id_repr = r.id_repr
                WHERE r.id_contragent = p_id_contragent
                  AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.opervid NOT IN (201, -1)
                  AND (p_date IS NULL OR o.datecreate <= p_date)) x
          WHERE p_id_currency IS NULL OR x.id_currency = p_id_currency
          GROUP BY x.id_currency) s
    LEFT JOIN currency c ON c.id_currency = s.id_currency
    ORDER BY c.name, s.id_currency;
END;
$$;

-- Balance of an account over all its currencies in the business currency, at
-- the rates per unit of today.
CREATE OR REPLACE FUNCTION "PL_GetAccSum"(p_id integer DEFAULT NULL)
RETURNS TABLE (rbl_totalsum double precision)
LANGUAGE sql STABLE AS $$
    SELECT round(coalesce(sum(m.summ * op_rate_per_unit(m.id_currency)), 0)
                 / coalesce(nullif(op_rate_per_unit(b.id_currency), 0), 1), 2)::double precision
    FROM acc a
    JOIN business b ON b.id_business = a.id_business
    LEFT JOIN lk_acc_movements(a.id_acc, NULL) m ON true
    WHERE a.id_acc = p_id AND op_visible(a.id_business) AND ref_acc_visible(a.id_acc)
    GROUP BY b.id_currency
$$;

-- Stock of a goods item at a warehouse (NULL: every warehouse) in base units,
-- and its average price in the business currency: the value of the stock over
-- its quantity; with no stock the catalogue price and currency of the item.
CREATE OR REPLACE FUNCTION "PL_GetDefPriceGoods"(p_id integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL)
RETURNS TABLE (price double precision, id_currency integer, totalamount double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_qty numeric;
    v_val numeric;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
                   WHERE g.id_goods = p_id AND op_visible(c.id_business)) THEN
        RETURN;
    END IF;
    IF p_id_warehouse IS NULL THEN
        SELECT coalesce(sum(m.qty), 0), coalesce(sum(m.val), 0) INTO v_qty, v_val
        FROM op_stock_move m WHERE m.id_goods = p_id;
    ELSE
        SELECT coalesce(sum(m.qty), 0), coalesce(sum(m.val), 0) INTO v_qty, v_val
        FROM op_stock_move m WHERE m.id_goods = p_id AND m.id_warehouse = p_id_warehouse;
    END IF;
    RETURN QUERY
    SELECT CASE WHEN v_qty > 0 THEN (v_val / v_qty)::double precision ELSE g.price END,
           CASE WHEN v_qty > 0 THEN b.id_currency ELSE coalesce(g.id_currency, b.id_currency) END,
           round(v_qty, 4)::double precision
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    JOIN business b ON b.id_business = c.id_business
    WHERE g.id_goods = p_id;
END;
$$;

-- Stock of several goods items at one warehouse in base units, as the
-- warehouse editor checks its lines in one reading: the last running row of
-- each listed item (0 without one), for the items the user may see. The list
-- is a text of ids separated by commas; anything else is refused.
CREATE OR REPLACE FUNCTION "PL_GetStockGoodsList"(p_id_warehouse integer DEFAULT NULL, p_goodslist text DEFAULT NULL)
RETURNS TABLE (id_goods integer, totalamount double precision)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, round((op_stock_at(p_id_warehouse, g.id_goods, NULL)).qty, 4)::double precision
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = ANY (qrt_id_list(p_goodslist)) AND op_visible(c.id_business)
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
-- warehouse operations of those reservations.
CREATE OR REPLACE FUNCTION op_reserved(p_id_goods integer)
RETURNS TABLE (id_warehouse integer, amountrez numeric, sumrez numeric, amountsend numeric)
LANGUAGE sql STABLE AS $$
    SELECT r.id_warehouse, sum(w.amountoper * w.realkoef), sum(round(w.amountoper * w.priceoper, 2)),
           coalesce((SELECT sum(cw.amountoper * cw.realkoef)
                     FROM oper c JOIN oper_ware cw ON cw.id_oper = c.id_oper
                     JOIN oper r2 ON r2.id_oper = c.id_operparent
                     WHERE r2.opervid = 201 AND NOT r2.deleted AND r2.id_warehouse = r.id_warehouse
                       AND cw.id_goods = p_id_goods AND c.checkdate IS NOT NULL AND NOT c.deleted
                       AND NOT c.pending AND op_moves_stock(c.opervid)), 0)
    FROM oper r
    JOIN oper_ware w ON w.id_oper = r.id_oper
    WHERE r.opervid = 201 AND NOT r.deleted AND NOT r.pending AND w.id_goods = p_id_goods
    GROUP BY r.id_warehouse
$$;

-- A goods item at every warehouse of its business that holds stock or
-- reservations: stock, value, average price and reservations (base units).
CREATE OR REPLACE FUNCTION "PL_PriceList_Goods"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (id_warehouse integer, measurename varchar, warehousename varchar, price double precision,
               id_currency integer, totalamount numeric(19, 4), totalsum numeric(19, 4),
               totalamountrez numeric(19, 4), totalamountsend numeric(19, 4), totalsumrez numeric(19, 4))
LANGUAGE sql STABLE AS $$
    WITH g AS (SELECT x.id_goods, x.id_measure, c.id_business
               FROM goods x JOIN ctg_goods c ON c.id_ctg_goods = x.id_ctg_goods
               WHERE x.id_goods = p_id_goods AND op_visible(c.id_business)),
    s AS (SELECT m.id_warehouse, sum(m.qty) AS qty, sum(m.val) AS val
          FROM op_stock_move m WHERE m.id_goods = p_id_goods GROUP BY m.id_warehouse),
    r AS (SELECT * FROM op_reserved(p_id_goods))
    SELECT w.id_warehouse, coalesce(me.shortname, me.name), w.name,
           CASE WHEN coalesce(s.qty, 0) > 0 THEN (s.val / s.qty)::double precision ELSE 0 END,
           b.id_currency, round(coalesce(s.qty, 0), 4), round(coalesce(s.val, 0), 4),
           round(coalesce(r.amountrez, 0), 4), round(coalesce(r.amountsend, 0), 4), round(coalesce(r.sumrez, 0), 4)
    FROM g
    JOIN business b ON b.id_business = g.id_business
    JOIN warehouse w ON w.id_business = g.id_business
    LEFT JOIN measure me ON me.id_measure = g.id_measure
    LEFT JOIN s ON s.id_warehouse = w.id_warehouse
    LEFT JOIN r ON r.id_warehouse = w.id_warehouse
    WHERE s.id_warehouse IS NOT NULL OR r.id_warehouse IS NOT NULL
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
