-- Goods movement and stock reports over the running stock (op_stock_run): per
-- goods item the opening state before the period (the running stock just
-- before it), what came in and went out during it and the closing state, in
-- base units and in the business currency; closing = opening + in - out for
-- quantity and sum. Narrowed to counterparties, the figures are the movements
-- with them (opening: those before the period).
-- Periods run from "@DateFrom" to "@DateTo" inclusive as sent (NULL: open); a
-- first day after the last gives no rows.
-- Each report reads one business and refuses a user without its right there:
-- 2010 for the movement of one warehouse, 6 for the others; the ids of its
-- lists must belong to that business (gr_wh_list, gr_goods_list, gr_ca_list).
-- Trees arrive flat: a category row has its id as node key and its parent (NULL
-- on top) as parent key; a goods row has -1 as node key and its category as
-- parent key. Category rows carry the sums of the goods below them (quantities
-- of different goods are not added: NULL). Rows whose figures are all below
-- 0.005 are left out unless "@ShowNull".

-- The businesses of a scope (ref_bsn_ids) where the user holds a right.
CREATE OR REPLACE FUNCTION op_bsn_with_right(p_id_business integer, p_right integer) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(x), '{}') FROM unnest(ref_bsn_ids(p_id_business)) x WHERE qrt_has_right(p_right, x)
$$;

-- The (warehouse, goods) pairs of the given businesses, optionally limited to
-- warehouses and goods (NULL: all).
CREATE OR REPLACE FUNCTION op_stock_pairs(p_bsn integer[], p_wh integer[], p_goods integer[])
RETURNS TABLE (id_warehouse integer, id_goods integer)
LANGUAGE sql STABLE AS $$
    SELECT w.id_warehouse, g.id_goods
    FROM warehouse w
    JOIN ctg_goods c ON c.id_business = w.id_business
    JOIN goods g ON g.id_ctg_goods = c.id_ctg_goods
    WHERE w.id_business = ANY (p_bsn) AND (p_wh IS NULL OR w.id_warehouse = ANY (p_wh))
      AND (p_goods IS NULL OR g.id_goods = ANY (p_goods))
$$;

-- Movement per goods item of the given businesses, optionally limited to
-- warehouses, goods and counterparties (NULL: all). Only goods that moved up
-- to the period's end have a row.
CREATE OR REPLACE FUNCTION op_goods_moves(p_bsn integer[], p_wh integer[], p_goods integer[], p_ca integer[],
                                          p_from timestamp, p_to timestamp)
RETURNS TABLE (id_goods integer, amountold numeric, sumold numeric, amountin numeric, sumin numeric,
               amountout numeric, sumout numeric)
LANGUAGE sql STABLE AS $$
    SELECT p.id_goods, coalesce(sum(b.qty), 0), coalesce(sum(b.val), 0), sum(m.qin), sum(m.vin), sum(m.qout),
           sum(m.vout)
    FROM op_stock_pairs(p_bsn, p_wh, p_goods) p
    LEFT JOIN LATERAL (SELECT s.qty_after AS qty, s.val_after AS val FROM op_stock_run s
                       WHERE s.id_warehouse = p.id_warehouse AND s.id_goods = p.id_goods
                         AND s.datecreate < coalesce(p_from, '-infinity')
                       ORDER BY s.datecreate DESC, s.id_oper DESC LIMIT 1) b ON true
    CROSS JOIN LATERAL (SELECT count(*) AS n,
                               coalesce(sum(s.qty) FILTER (WHERE s.qty > 0), 0) AS qin,
                               coalesce(sum(s.val) FILTER (WHERE s.qty > 0), 0) AS vin,
                               coalesce(-sum(s.qty) FILTER (WHERE s.qty < 0), 0) AS qout,
                               coalesce(-sum(s.val) FILTER (WHERE s.qty < 0), 0) AS vout
                        FROM op_stock_run s
                        WHERE s.id_warehouse = p.id_warehouse AND s.id_goods = p.id_goods
                          AND s.datecreate >= coalesce(p_from, '-infinity')
                          AND s.datecreate <= coalesce(p_to, 'infinity')) m
    WHERE p_ca IS NULL AND (m.n > 0 OR b.qty IS NOT NULL)
    GROUP BY p.id_goods
    UNION ALL
    SELECT s.id_goods,
           coalesce(sum(s.qty) FILTER (WHERE s.datecreate < p_from), 0),
           coalesce(sum(s.val) FILTER (WHERE s.datecreate < p_from), 0),
           coalesce(sum(s.qty) FILTER (WHERE s.qty > 0 AND s.datecreate >= coalesce(p_from, '-infinity')), 0),
           coalesce(sum(s.val) FILTER (WHERE s.qty > 0 AND s.datecreate >= coalesce(p_from, '-infinity')), 0),
           coalesce(-sum(s.qty) FILTER (WHERE s.qty < 0 AND s.datecreate >= coalesce(p_from, '-infinity')), 0),
           coalesce(-sum(s.val) FILTER (WHERE s.qty < 0 AND s.datecreate >= coalesce(p_from, '-infinity')), 0)
    FROM op_stock_run s
    JOIN oper o ON o.id_oper = s.id_oper
    JOIN repr r ON r.id_repr = o.id_repr
    JOIN warehouse w ON w.id_warehouse = s.id_warehouse
    WHERE p_ca IS NOT NULL AND r.id_contragent = ANY (p_ca) AND w.id_business = ANY (p_bsn)
      AND (p_to IS NULL OR s.datecreate <= p_to)
      AND (p_wh IS NULL OR s.id_warehouse = ANY (p_wh))
      AND (p_goods IS NULL OR s.id_goods = ANY (p_goods))
    GROUP BY s.id_goods
$$;

-- Categories and every category below them.
CREATE OR REPLACE FUNCTION op_ctg_down(p_ctg integer[]) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE d(id) AS (
        SELECT unnest(p_ctg)
        UNION
        SELECT c.id_ctg_goods FROM ctg_goods c JOIN d ON c.id_basectg_goods = d.id)
    SELECT array_agg(id) FROM d
$$;

-- Goods of a list of goods and a list of categories (NULL and NULL: all).
CREATE OR REPLACE FUNCTION op_goods_filter(p_goods text, p_ctg text) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_goods IS NULL AND p_ctg IS NULL THEN NULL
                ELSE coalesce(qrt_id_list(p_goods), '{}')
                     || coalesce(ARRAY(SELECT g.id_goods FROM goods g
                                       WHERE g.id_ctg_goods = ANY (op_ctg_down(qrt_id_list(p_ctg)))), '{}') END
$$;

-- The movement tree: categories and goods with their figures.
CREATE OR REPLACE FUNCTION op_goods_tree(p_bsn integer[], p_wh integer[], p_goods integer[], p_ca integer[],
                                         p_from timestamp, p_to timestamp, p_shownull boolean)
RETURNS TABLE (id_ctg integer, id_basectg integer, id_goods integer, name varchar, measurename varchar,
               id_currency integer, id_measure integer, currencyname varchar, totalamountold double precision,
               totalsumold double precision, totalamountout double precision, totalsumout double precision,
               totalamountin double precision, totalsumin double precision, totalamount double precision,
               totalsum double precision, avgprice double precision)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE goods_rows AS (
        SELECT g.id_goods, g.id_ctg_goods, g.name, g.id_measure, coalesce(me.shortname, me.name) AS measurename,
               b.id_currency, cu.name AS currencyname, m.amountold, m.sumold, m.amountin, m.sumin, m.amountout,
               m.sumout
        FROM op_goods_moves(p_bsn, p_wh, p_goods, p_ca, p_from, p_to) m
        JOIN goods g ON g.id_goods = m.id_goods
        JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
        JOIN business b ON b.id_business = c.id_business
        LEFT JOIN currency cu ON cu.id_currency = b.id_currency
        LEFT JOIN measure me ON me.id_measure = g.id_measure
        WHERE (p_from IS NULL OR p_to IS NULL OR p_from <= p_to)
          AND (coalesce(p_shownull, false)
               OR greatest(abs(m.amountold), abs(m.sumold), abs(m.amountin), abs(m.sumin), abs(m.amountout),
                           abs(m.sumout)) >= 0.005)),
    up AS (
        SELECT r.id_goods, r.id_ctg_goods AS id_ctg FROM goods_rows r
        UNION
        SELECT up.id_goods, c.id_basectg_goods FROM up JOIN ctg_goods c ON c.id_ctg_goods = up.id_ctg
        WHERE c.id_basectg_goods IS NOT NULL),
    ctg_rows AS (
        SELECT up.id_ctg, sum(r.sumold) AS sumold, sum(r.sumin) AS sumin, sum(r.sumout) AS sumout,
               min(r.id_currency) AS id_currency, min(r.currencyname) AS currencyname
        FROM up JOIN goods_rows r ON r.id_goods = up.id_goods
        GROUP BY up.id_ctg)
    SELECT x.id_ctg, c.id_basectg_goods, NULL::integer, c.name, NULL::varchar, x.id_currency, NULL::integer,
           x.currencyname, NULL::double precision, x.sumold::double precision, NULL::double precision,
           x.sumout::double precision, NULL::double precision, x.sumin::double precision, NULL::double precision,
           (x.sumold + x.sumin - x.sumout)::double precision, NULL::double precision
    FROM ctg_rows x JOIN ctg_goods c ON c.id_ctg_goods = x.id_ctg
    UNION ALL
    SELECT -1, r.id_ctg_goods, r.id_goods, r.name, r.measurename, r.id_currency, r.id_measure, r.currencyname,
           r.amountold::double precision, r.sumold::double precision, r.amountout::double precision,
           r.sumout::double precision, r.amountin::double precision, r.sumin::double precision,
           (r.amountold + r.amountin - r.amountout)::double precision,
           (r.sumold + r.sumin - r.sumout)::double precision,
           CASE WHEN r.amountold + r.amountin - r.amountout > 0
                THEN ((r.sumold + r.sumin - r.sumout) / (r.amountold + r.amountin - r.amountout))::double precision
           END
    FROM goods_rows r
    ORDER BY 4, 3 NULLS FIRST
$$;

-- Goods movement at one warehouse with its reservations there (as
-- op_reserved, read once for the warehouse): reserved quantity, quantity
-- shipped against them, and their difference (the rows of "PL_Mov_CtgGoods").
CREATE OR REPLACE FUNCTION op_wh_movement(p_id_business integer, p_id_warehouse integer, p_shownull boolean,
                                          p_datefrom timestamp, p_dateto timestamp)
RETURNS TABLE (id_ctg_goods integer, id_basectg_goods integer, id_goods integer, name varchar,
               measurename varchar, id_currency integer, id_measure integer, currencyname varchar,
               totalamountold double precision, totalsumold double precision, totalamountout double precision,
               totalsumout double precision, totalamountin double precision, totalsumin double precision,
               totalamount double precision, totalsum double precision, avgprice double precision,
               totalamountrez double precision, totalsumrez double precision, amountdelta double precision)
LANGUAGE sql STABLE AS $$
    SELECT t.id_ctg, t.id_basectg, t.id_goods, t.name, t.measurename, t.id_currency, t.id_measure, t.currencyname,
           t.totalamountold, t.totalsumold, t.totalamountout, t.totalsumout, t.totalamountin, t.totalsumin,
           t.totalamount, t.totalsum, t.avgprice, rz.amountrez::double precision,
           CASE WHEN rz.id_goods IS NOT NULL THEN coalesce(sent.amountsend, 0) END::double precision,
           (rz.amountrez - coalesce(sent.amountsend, 0))::double precision
    FROM op_goods_tree(ARRAY[p_id_business], ARRAY[p_id_warehouse], NULL, NULL, p_datefrom, p_dateto, p_shownull) t
    LEFT JOIN (SELECT w.id_goods, sum(w.amountoper * w.realkoef) AS amountrez
               FROM oper r JOIN oper_ware w ON w.id_oper = r.id_oper
               WHERE r.id_warehouse = p_id_warehouse AND r.opervid = 201 AND NOT r.deleted AND NOT r.pending
               GROUP BY w.id_goods) rz ON rz.id_goods = t.id_goods
    LEFT JOIN (SELECT cw.id_goods, sum(cw.amountoper * cw.realkoef) AS amountsend
               FROM oper r JOIN oper c ON c.id_operparent = r.id_oper JOIN oper_ware cw ON cw.id_oper = c.id_oper
               WHERE r.id_warehouse = p_id_warehouse AND r.opervid = 201 AND NOT r.deleted
                 AND c.checkdate IS NOT NULL AND NOT c.deleted AND NOT c.pending AND op_moves_stock(c.opervid)
               GROUP BY cw.id_goods) sent ON sent.id_goods = t.id_goods
    ORDER BY t.name, t.id_goods NULLS FIRST
$$;

-- Goods movement at one warehouse ("dsMovGoods", op_wh_movement): right 2010
-- in the warehouse's business; no warehouse: no rows; an unknown one refused.
-- The statement runs on its cached generic plan: one index probe per goods
-- item either way, and planning the tree costs as much as reading it.
CREATE OR REPLACE FUNCTION "PL_Mov_CtgGoods"(p_id_warehouse integer DEFAULT NULL, p_shownull boolean DEFAULT NULL,
                                             p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, id_basectg_goods integer, id_goods integer, name varchar,
               measurename varchar, id_currency integer, id_measure integer, currencyname varchar,
               totalamountold double precision, totalsumold double precision, totalamountout double precision,
               totalsumout double precision, totalamountin double precision, totalsumin double precision,
               totalamount double precision, totalsum double precision, avgprice double precision,
               totalamountrez double precision, totalsumrez double precision, amountdelta double precision)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_warehouse IS NULL THEN
        RETURN;
    END IF;
    SELECT w.id_business INTO v_bsn FROM warehouse w WHERE w.id_warehouse = p_id_warehouse;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Склад не найден (код %)', p_id_warehouse;
    END IF;
    PERFORM qrt_require_right(ARRAY[2010], v_bsn);
    RETURN QUERY SELECT * FROM op_wh_movement(v_bsn, p_id_warehouse, p_shownull, p_datefrom, p_dateto);
END;
$$;

-- Goods movement over chosen warehouses (or warehouse groups, with the groups
-- below) and goods (or categories) of a business ("dsWare_Mov"); empty lists:
-- all; "@id" does not change the rows. Right 6 in the business; no business:
-- no rows.
CREATE OR REPLACE FUNCTION "PL_RPT_Ware_Mov"(
    p_id integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_idwhlist text DEFAULT NULL,
    p_idwhgrouplist text DEFAULT NULL, p_idgoodslist text DEFAULT NULL, p_idgoodsgrouplist text DEFAULT NULL,
    p_shownull boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_ctg integer, id_basectg integer, id_ware integer, name varchar, measurename varchar,
               currencyname varchar, id_currency integer, id_measure integer, totalamountold double precision,
               totalsumold double precision, totalamountout double precision, totalsumout double precision,
               totalamountin double precision, totalsumin double precision, totalamount double precision,
               totalsum double precision, avgprice double precision)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_wh integer[];
    v_goods integer[];
BEGIN
    IF p_id_business IS NULL OR p_id_business < 1 THEN
        RETURN;
    END IF;
    v_wh := gr_wh_list(p_idwhlist, p_idwhgrouplist, p_id_business);
    v_goods := gr_goods_list(p_idgoodslist, p_idgoodsgrouplist, p_id_business);
    PERFORM qrt_require_right(ARRAY[6], p_id_business);
    RETURN QUERY
    SELECT t.id_ctg, t.id_basectg, t.id_goods, t.name, t.measurename, t.currencyname, t.id_currency, t.id_measure,
           t.totalamountold, t.totalsumold, t.totalamountout, t.totalsumout, t.totalamountin, t.totalsumin,
           t.totalamount, t.totalsum, t.avgprice
    FROM op_goods_tree(ARRAY[p_id_business], v_wh, v_goods, NULL, p_datefrom, p_dateto, p_shownull) t;
END;
$$;

-- Goods movement with chosen counterparties (or their groups) of a business
-- ("dsCAWare_Mov"): what came from them and went to them; empty lists: every
-- counterparty the user sees. Right 6 in the business; no business: no rows.
CREATE OR REPLACE FUNCTION "PL_CA_Ware_Mov"(
    p_id integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_idcontragentlist text DEFAULT NULL,
    p_idcontragentgrouplist text DEFAULT NULL, p_idgoodslist text DEFAULT NULL,
    p_idgoodsgrouplist text DEFAULT NULL, p_shownull boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_ctg integer, id_basectg integer, id_ware integer, name varchar, measurename varchar,
               currencyname varchar, id_currency integer, id_measure integer, totalamountold double precision,
               totalsumold double precision, totalamountout double precision, totalsumout double precision,
               totalamountin double precision, totalsumin double precision, totalamount double precision,
               totalsum double precision, avgprice double precision)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ca integer[];
    v_goods integer[];
BEGIN
    IF p_id_business IS NULL OR p_id_business < 1 THEN
        RETURN;
    END IF;
    v_ca := gr_ca_list(p_idcontragentlist, p_idcontragentgrouplist, p_id_business);
    v_goods := gr_goods_list(p_idgoodslist, p_idgoodsgrouplist, p_id_business);
    PERFORM qrt_require_right(ARRAY[6], p_id_business);
    IF v_ca IS NULL THEN
        v_ca := ARRAY(SELECT c.id_contragent FROM contragent c WHERE c.id_business = p_id_business);
    END IF;
    RETURN QUERY
    SELECT t.id_ctg, t.id_basectg, t.id_goods, t.name, t.measurename, t.currencyname, t.id_currency, t.id_measure,
           t.totalamountold, t.totalsumold, t.totalamountout, t.totalsumout, t.totalamountin, t.totalsumin,
           t.totalamount, t.totalsum, t.avgprice
    FROM op_goods_tree(ARRAY[p_id_business], NULL, v_goods, v_ca, p_datefrom, p_dateto, p_shownull) t;
END;
$$;

-- Stock at a moment over chosen warehouses and goods of one business (that of
-- the lists; lists of two businesses refused), right 6 there ("dsWareState"),
-- from the running stock (the last row up to the moment of each warehouse and
-- goods item): sum rows (F 0, one per currency) first, then quantity rows (F 1,
-- one per measure); with "@ShowByWH" per warehouse, the totals of all
-- warehouses after them with ID_Warehouse NULL. No warehouse listed: no rows.
CREATE OR REPLACE FUNCTION "PL_RPT_WareState"(
    p_id integer DEFAULT NULL, p_idwhlist text DEFAULT NULL, p_idwhgrouplist text DEFAULT NULL,
    p_idgoodslist text DEFAULT NULL, p_idgoodsgrouplist text DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_showbywh boolean DEFAULT NULL)
RETURNS TABLE (f integer, id_currency integer, id_measure integer, mesname varchar, total double precision,
               avgprice double precision, crnname varchar, whname varchar, id_warehouse integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn integer := gr_wh_lists_business(p_idwhlist, p_idwhgrouplist);
    v_wh integer[];
    v_goods integer[];
BEGIN
    IF v_bsn IS NULL THEN
        RETURN;
    END IF;
    v_wh := gr_wh_list(p_idwhlist, p_idwhgrouplist, v_bsn);
    v_goods := gr_goods_list(p_idgoodslist, p_idgoodsgrouplist, v_bsn);
    PERFORM qrt_require_right(ARRAY[6], v_bsn);
    RETURN QUERY
    WITH s AS (
        SELECT p.id_warehouse, p.id_goods, l.qty_after AS qty, l.val_after AS val
        FROM op_stock_pairs(ARRAY[v_bsn], v_wh, v_goods) p
        CROSS JOIN LATERAL (SELECT x.qty_after, x.val_after FROM op_stock_run x
                            WHERE x.id_warehouse = p.id_warehouse AND x.id_goods = p.id_goods
                              AND x.datecreate <= coalesce(p_dateto, 'infinity')
                            ORDER BY x.datecreate DESC, x.id_oper DESC LIMIT 1) l),
    d AS (
        SELECT CASE WHEN coalesce(p_showbywh, false) THEN s.id_warehouse END AS id_warehouse, b.id_currency,
               g.id_measure, s.qty, s.val
        FROM s JOIN goods g ON g.id_goods = s.id_goods
        JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
        JOIN business b ON b.id_business = c.id_business
        UNION ALL
        SELECT NULL, b.id_currency, g.id_measure, s.qty, s.val
        FROM s JOIN goods g ON g.id_goods = s.id_goods
        JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
        JOIN business b ON b.id_business = c.id_business
        WHERE coalesce(p_showbywh, false))
    SELECT 0, d.id_currency, NULL::integer, NULL::varchar, round(sum(d.val), 2)::double precision, NULL::double precision,
           cu.name, w.name, d.id_warehouse
    FROM d LEFT JOIN currency cu ON cu.id_currency = d.id_currency
    LEFT JOIN warehouse w ON w.id_warehouse = d.id_warehouse
    GROUP BY d.id_warehouse, w.name, d.id_currency, cu.name
    UNION ALL
    SELECT 1, NULL, d.id_measure, coalesce(me.shortname, me.name), round(sum(d.qty), 4)::double precision,
           CASE WHEN sum(d.qty) > 0 THEN (sum(d.val) / sum(d.qty))::double precision END, NULL, w.name, d.id_warehouse
    FROM d LEFT JOIN measure me ON me.id_measure = d.id_measure
    LEFT JOIN warehouse w ON w.id_warehouse = d.id_warehouse
    GROUP BY d.id_warehouse, w.name, d.id_measure, me.shortname, me.name
    ORDER BY 1, 9 NULLS LAST, 2, 3;
END;
$$;

-- What makes up the stock value of a goods category: its goods and those of the
-- categories below it, with their stock over all warehouses of the business
-- (NULL category: every goods item of the business), value and average price.
CREATE OR REPLACE FUNCTION "PL_Calc_CtgGoodsSumDetail"(p_id_ctg integer DEFAULT NULL, p_shownull boolean DEFAULT NULL,
                                                       p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, id_goods integer, name varchar, measurename varchar, id_currency integer,
               currencyname varchar, totalamount double precision, totalsum double precision,
               avgprice double precision)
LANGUAGE sql STABLE AS $$
    SELECT t.id_basectg, t.id_goods, t.name, t.measurename, t.id_currency, t.currencyname, t.totalamount,
           t.totalsum, t.avgprice
    FROM op_goods_tree(ref_bsn_ids(p_id_business), NULL,
                       CASE WHEN p_id_ctg IS NOT NULL THEN op_goods_filter(NULL, p_id_ctg::text) END, NULL, NULL, NULL,
                       p_shownull) t
    WHERE t.id_goods IS NOT NULL
$$;
