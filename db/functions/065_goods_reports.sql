-- Goods reports: the operations behind a goods movement row, average stock,
-- monthly shipments by counterparty and by goods, consumption of a class of
-- materials, last shipments. Figures in base units and the business
-- currency, from approved operations; periods from "@DateFrom" to "@DateTo"
-- as sent; a first day after the last gives no rows. Each report checks its
-- right in the business it reads (2010 one warehouse and average stock, 6 the
-- lists of warehouses and counterparties, 2003 shipments and consumption);
-- the ids of its lists must belong to that business. A user limited to
-- permits sees only permitted counterparties.

-- Name of a business, or its id as text.
CREATE OR REPLACE FUNCTION gr_bsn_name(p_id_business integer) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT b.name FROM business b WHERE b.id_business = p_id_business), p_id_business::text)
$$;

-- Checks one listed id: known, of the business, else refused with the kind's
-- caption (p_what "Склад", p_gone "Склад не найден").
CREATE OR REPLACE FUNCTION gr_require_in_business(p_id integer, p_found_bsn integer, p_name text, p_id_business integer,
                                                  p_what text, p_gone text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_found_bsn IS NULL THEN
        RAISE EXCEPTION '% (код %)', p_gone, p_id;
    ELSIF p_found_bsn <> p_id_business THEN
        RAISE EXCEPTION '% "%" не относится к бизнесу "%"', p_what, p_name, gr_bsn_name(p_id_business);
    END IF;
END;
$$;

-- The business of the first id of a warehouse list, else of a warehouse group
-- list (NULL when both are empty).
CREATE OR REPLACE FUNCTION gr_wh_lists_business(p_idwhlist text, p_idwhgrouplist text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT w.id_business FROM warehouse w WHERE w.id_warehouse = (qrt_id_list(p_idwhlist))[1]),
                    (SELECT g.id_business FROM warehouse_group g
                     WHERE g.id_warehouse_group = (qrt_id_list(p_idwhgrouplist))[1]),
                    CASE WHEN cardinality(qrt_id_list(p_idwhlist)) > 0 OR cardinality(qrt_id_list(p_idwhgrouplist)) > 0
                         THEN -1 END)
$$;

-- The warehouses of a warehouse list and a group list (groups with the
-- groups below) of a business; NULL when both are empty (all). An id of
-- another business or an unknown id is refused.
CREATE OR REPLACE FUNCTION gr_wh_list(p_idwhlist text, p_idwhgrouplist text, p_id_business integer) RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_wh integer[] := coalesce(qrt_id_list(p_idwhlist), '{}');
    v_grp integer[] := coalesce(qrt_id_list(p_idwhgrouplist), '{}');
    r record;
BEGIN
    IF cardinality(v_wh) = 0 AND cardinality(v_grp) = 0 THEN
        RETURN NULL;
    END IF;
    FOR r IN SELECT x.id, w.id_business, w.name FROM unnest(v_wh) x(id) LEFT JOIN warehouse w ON w.id_warehouse = x.id LOOP
        PERFORM gr_require_in_business(r.id, r.id_business, r.name, p_id_business, 'Склад', 'Склад не найден');
    END LOOP;
    FOR r IN SELECT x.id, g.id_business, g.name FROM unnest(v_grp) x(id)
             LEFT JOIN warehouse_group g ON g.id_warehouse_group = x.id LOOP
        PERFORM gr_require_in_business(r.id, r.id_business, r.name, p_id_business, 'Группа складов',
                                       'Группа складов не найдена');
    END LOOP;
    RETURN ARRAY(SELECT DISTINCT u.id FROM (
        SELECT unnest(v_wh) AS id
        UNION ALL
        SELECT w.id_warehouse FROM warehouse w
        WHERE w.id_warehouse_group IN (SELECT ref_wh_group_down(g) FROM unnest(v_grp) g)) u ORDER BY 1);
END;
$$;

-- The goods of a goods list and a category list (categories with those below)
-- of a business; NULL when both are empty (all). Ids of another business or
-- unknown ids are refused.
CREATE OR REPLACE FUNCTION gr_goods_list(p_idgoodslist text, p_idgoodsgrouplist text, p_id_business integer)
RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_goods integer[] := coalesce(qrt_id_list(p_idgoodslist), '{}');
    v_ctg integer[] := coalesce(qrt_id_list(p_idgoodsgrouplist), '{}');
    r record;
BEGIN
    IF cardinality(v_goods) = 0 AND cardinality(v_ctg) = 0 THEN
        RETURN NULL;
    END IF;
    FOR r IN SELECT x.id, c.id_business, g.name FROM unnest(v_goods) x(id)
             LEFT JOIN goods g ON g.id_goods = x.id LEFT JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods LOOP
        PERFORM gr_require_in_business(r.id, r.id_business, r.name, p_id_business, 'Товар', 'Товар не найден');
    END LOOP;
    FOR r IN SELECT x.id, c.id_business, c.name FROM unnest(v_ctg) x(id)
             LEFT JOIN ctg_goods c ON c.id_ctg_goods = x.id LOOP
        PERFORM gr_require_in_business(r.id, r.id_business, r.name, p_id_business, 'Категория товаров',
                                       'Категория товаров не найдена');
    END LOOP;
    RETURN ARRAY(SELECT DISTINCT u.id FROM (
        SELECT unnest(v_goods) AS id
        UNION ALL
        SELECT g.id_goods FROM goods g WHERE g.id_ctg_goods = ANY (op_ctg_down(v_ctg))) u ORDER BY 1);
END;
$$;

-- The business of the first id of a counterparty list, else of a group list
-- (NULL when both are empty, -1 when the first id is unknown).
CREATE OR REPLACE FUNCTION gr_ca_lists_business(p_idcalist text, p_idcagrouplist text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT c.id_business FROM contragent c WHERE c.id_contragent = (qrt_id_list(p_idcalist))[1]),
                    (SELECT g.id_business FROM ca_group g WHERE g.id_cagroup = (qrt_id_list(p_idcagrouplist))[1]),
                    CASE WHEN cardinality(qrt_id_list(p_idcalist)) > 0 OR cardinality(qrt_id_list(p_idcagrouplist)) > 0
                         THEN -1 END)
$$;

-- The counterparties of a counterparty list and a group list of a business
-- that the user sees; with both empty, NULL (all) for a user not limited to
-- permits, else the permitted counterparties of the business. A listed
-- counterparty of another business, unknown or not permitted is refused.
CREATE OR REPLACE FUNCTION gr_ca_list(p_idcalist text, p_idcagrouplist text, p_id_business integer) RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ca integer[] := coalesce(qrt_id_list(p_idcalist), '{}');
    v_grp integer[] := coalesce(qrt_id_list(p_idcagrouplist), '{}');
    r record;
BEGIN
    FOR r IN SELECT x.id, c.id_business, c.name FROM unnest(v_ca) x(id)
             LEFT JOIN contragent c ON c.id_contragent = x.id LOOP
        PERFORM gr_require_in_business(r.id, r.id_business, r.name, p_id_business, 'Контрагент',
                                       'Контрагент не найден');
        IF NOT ref_ca_visible(r.id) THEN
            RAISE EXCEPTION 'Нет разрешения на контрагента "%"', r.name;
        END IF;
    END LOOP;
    FOR r IN SELECT x.id, g.id_business, g.name FROM unnest(v_grp) x(id) LEFT JOIN ca_group g ON g.id_cagroup = x.id LOOP
        PERFORM gr_require_in_business(r.id, r.id_business, r.name, p_id_business, 'Группа контрагентов',
                                       'Группа контрагентов не найдена');
    END LOOP;
    IF cardinality(v_ca) = 0 AND cardinality(v_grp) = 0 THEN
        IF NOT qrt_user_limited() THEN
            RETURN NULL;
        END IF;
        RETURN ARRAY(SELECT c.id_contragent FROM contragent c
                     WHERE c.id_business = p_id_business AND ref_ca_visible(c.id_contragent));
    END IF;
    RETURN ARRAY(SELECT DISTINCT u.id FROM (
        SELECT unnest(v_ca) AS id
        UNION ALL
        SELECT c.id_contragent FROM contragent c
        WHERE c.id_cagroup = ANY (v_grp) AND ref_ca_visible(c.id_contragent)) u ORDER BY 1);
END;
$$;

-- Whether a period is one: a first day after the last is none.
CREATE OR REPLACE FUNCTION gr_period_ok(p_from timestamp, p_to timestamp) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_from IS NULL OR p_to IS NULL OR p_from <= p_to
$$;

-- The goods lines behind a goods movement row, as journal rows: the goods
-- item's lines of kinds 1 and 101, not deleted, approved (p_hasviza NULL or
-- true) or not (false), in the period; with warehouses p_wh, the lines into
-- and out of them seen from the listed warehouse's side (a transfer between
-- two listed warehouses once from each); with counterparties p_ca, the lines
-- with their representatives. These are exactly the lines of the row's in
-- and out.
CREATE OR REPLACE FUNCTION gr_goods_lines(p_wh integer[], p_ca integer[], p_id_goods integer, p_hasviza boolean,
                                          p_from timestamp, p_to timestamp)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT j.* FROM op_journal j
    WHERE j.id_goods = p_id_goods AND j.opervid IN (1, 101) AND NOT j.deleted
      AND j.hasviza = coalesce(p_hasviza, true) AND gr_period_ok(p_from, p_to)
      AND (p_from IS NULL OR j.datecreate >= p_from) AND (p_to IS NULL OR j.datecreate <= p_to)
      AND ((p_wh IS NOT NULL AND (j.id_warehouse = ANY (p_wh)
                                  OR (j.id_warehouse IS NULL AND j.id_warehouse_ext = ANY (p_wh))))
           OR (p_ca IS NOT NULL AND j.id_contragent = ANY (p_ca) AND j.id_warehouse IS NOT NULL))
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware
$$;

-- Operations of a goods item at one warehouse ("dsArcWare"): the lines of its
-- movement row (gr_goods_lines); right 2010 in the warehouse's business. No
-- warehouse or goods item: no rows.
CREATE OR REPLACE FUNCTION "UN_ArcWare"(p_id_warehouse integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL,
                                        p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
                                        p_id_goods integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_warehouse IS NULL OR p_id_goods IS NULL THEN
        RETURN;
    END IF;
    SELECT w.id_business INTO v_bsn FROM warehouse w WHERE w.id_warehouse = p_id_warehouse;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Склад не найден (код %)', p_id_warehouse;
    END IF;
    PERFORM qrt_require_right(ARRAY[2010], v_bsn);
    RETURN QUERY SELECT * FROM gr_goods_lines(ARRAY[p_id_warehouse], NULL, p_id_goods, p_hasviza, p_datefrom, p_dateto);
END;
$$;

-- Operations of a goods item at listed warehouses and warehouse groups
-- ("dsUnArcWare"): the lines of its movement row; the lists' business, right
-- 6 there. Lines of raw materials and services are matched by their own ids
-- when given. Empty lists or no goods item: no rows.
CREATE OR REPLACE FUNCTION "UN_ArcWare_Adv"(
    p_idwhlist text DEFAULT NULL, p_idwhgrouplist text DEFAULT NULL, p_hasviza boolean DEFAULT NULL,
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_goods integer DEFAULT NULL,
    p_id_raw integer DEFAULT NULL, p_id_extraw integer DEFAULT NULL, p_id_service integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer := gr_wh_lists_business(p_idwhlist, p_idwhgrouplist);
    v_wh integer[];
BEGIN
    IF v_bsn IS NULL OR p_id_goods IS NULL THEN
        RETURN;
    END IF;
    v_wh := gr_wh_list(p_idwhlist, p_idwhgrouplist, v_bsn);
    PERFORM qrt_require_right(ARRAY[6], v_bsn);
    RETURN QUERY
    SELECT j.* FROM gr_goods_lines(v_wh, NULL, p_id_goods, p_hasviza, p_datefrom, p_dateto) j
    WHERE (p_id_raw IS NULL AND p_id_extraw IS NULL AND p_id_service IS NULL)
       OR EXISTS (SELECT 1 FROM oper_ware w WHERE w.id_operware = j.id_operware
                    AND (p_id_raw IS NULL OR w.id_raw = p_id_raw) AND (p_id_extraw IS NULL OR w.id_extraw = p_id_extraw)
                    AND (p_id_service IS NULL OR w.id_service = p_id_service));
END;
$$;

-- Operations of a goods item with listed counterparties and counterparty
-- groups ("dsUnArcWare_CA"): the lines of its movement row; the lists'
-- business, right 6 there. Empty lists: the counterparties the user sees in
-- every business where he holds right 6. No goods item: no rows.
CREATE OR REPLACE FUNCTION "UN_ArcWare_CA"(
    p_idcontragentlist text DEFAULT NULL, p_idcontragentgrouplist text DEFAULT NULL, p_hasviza boolean DEFAULT NULL,
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_goods integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer := gr_ca_lists_business(p_idcontragentlist, p_idcontragentgrouplist);
    v_ca integer[];
BEGIN
    IF p_id_goods IS NULL THEN
        RETURN;
    END IF;
    IF v_bsn IS NULL THEN
        v_ca := ARRAY(SELECT c.id_contragent FROM contragent c
                      WHERE c.id_business = ANY (op_bsn_with_right(NULL, 6)) AND ref_ca_visible(c.id_contragent));
    ELSE
        v_ca := coalesce(gr_ca_list(p_idcontragentlist, p_idcontragentgrouplist, v_bsn), '{}');
        PERFORM qrt_require_right(ARRAY[6], v_bsn);
    END IF;
    RETURN QUERY SELECT * FROM gr_goods_lines(NULL, v_ca, p_id_goods, p_hasviza, p_datefrom, p_dateto);
END;
$$;

-- Operations of a goods item with one counterparty ("dsWareCASmp"): the lines
-- of its movement row; right 6 in the counterparty's business, a counterparty
-- the user is not permitted refused. No counterparty or goods item: no rows.
CREATE OR REPLACE FUNCTION "UN_ArcWare_CA_Smp"(
    p_id_contragent integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL, p_id_goods integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_contragent IS NULL OR p_id_goods IS NULL THEN
        RETURN;
    END IF;
    SELECT c.id_business INTO v_bsn FROM contragent c WHERE c.id_contragent = p_id_contragent;
    PERFORM gr_ca_list(p_id_contragent::text, NULL, coalesce(v_bsn, -1));
    PERFORM qrt_require_right(ARRAY[6], v_bsn);
    RETURN QUERY SELECT * FROM gr_goods_lines(NULL, ARRAY[p_id_contragent], p_id_goods, p_hasviza, p_datefrom,
                                              p_dateto);
END;
$$;

-- Categories of a business with their parent and depth (0 on top).
CREATE OR REPLACE FUNCTION gr_ctg_levels(p_bsn integer[])
RETURNS TABLE (id_ctg integer, id_parent integer, alevel integer, name varchar)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE t AS (
        SELECT c.id_ctg_goods, c.id_basectg_goods, 0 AS lvl, c.name FROM ctg_goods c
        WHERE c.id_business = ANY (p_bsn) AND c.id_basectg_goods IS NULL
        UNION ALL
        SELECT c.id_ctg_goods, c.id_basectg_goods, t.lvl + 1, c.name FROM ctg_goods c JOIN t ON c.id_basectg_goods = t.id_ctg_goods)
    SELECT * FROM t
$$;

-- Each goods item with its category and every category above it.
CREATE OR REPLACE FUNCTION gr_goods_up(p_goods integer[])
RETURNS TABLE (id_goods integer, id_ctg integer)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE up AS (
        SELECT g.id_goods, g.id_ctg_goods AS id_ctg FROM goods g WHERE g.id_goods = ANY (p_goods)
        UNION
        SELECT up.id_goods, c.id_basectg_goods FROM up JOIN ctg_goods c ON c.id_ctg_goods = up.id_ctg
        WHERE c.id_basectg_goods IS NOT NULL)
    SELECT * FROM up
$$;

-- Average stock of a goods item at a warehouse over the days from p_d0 to
-- p_d1: the mean of the stock (quantity, value) at the end of each day, read
-- from the running stock: one probe before the first day, then the last
-- movement of each day with a movement.
CREATE OR REPLACE FUNCTION gr_avg_stock(p_id_warehouse integer, p_id_goods integer, p_d0 date, p_d1 date,
                                        OUT qty numeric, OUT val numeric)
LANGUAGE sql STABLE AS $$
    WITH pts AS (
        SELECT p_d0 AS day, 0 AS prio, s.qty_after AS q, s.val_after AS v
        FROM (SELECT x.qty_after, x.val_after FROM op_stock_run x
              WHERE x.id_warehouse = p_id_warehouse AND x.id_goods = p_id_goods AND x.datecreate < p_d0
              ORDER BY x.datecreate DESC, x.id_oper DESC LIMIT 1) s
        UNION ALL
        (SELECT DISTINCT ON (x.datecreate::date) x.datecreate::date, 1, x.qty_after, x.val_after FROM op_stock_run x
         WHERE x.id_warehouse = p_id_warehouse AND x.id_goods = p_id_goods
           AND x.datecreate >= p_d0 AND x.datecreate < p_d1 + 1
         ORDER BY x.datecreate::date, x.datecreate DESC, x.id_oper DESC)),
    seg AS (
        SELECT DISTINCT ON (day) day, q, v FROM pts ORDER BY day, prio DESC),
    w AS (
        SELECT q, v, coalesce(lead(day) OVER (ORDER BY day), p_d1 + 1) - day AS days FROM seg)
    SELECT sum(q * days) / (p_d1 - p_d0 + 1), sum(v * days) / (p_d1 - p_d0 + 1) FROM w
$$;

-- Average stock ("dsWHAvg") of the goods of a business at listed warehouses
-- (groups with those below; none: all) over the days of the period: per goods
-- item the mean of its stock at the end of each day from the first day to
-- the last, quantity and value, summed over the warehouses; categories sum
-- the values of their goods (quantities Null). Rows below 0.005 in both are
-- left out unless "@ShowNull". Right 2010 in the business; list ids of
-- another business refused. No business or no period: no rows.
CREATE OR REPLACE FUNCTION "__RPT_Mov_CtgGoods"(
    p_id_business integer DEFAULT NULL, p_shownull boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL, p_idwhlist text DEFAULT NULL, p_idwhgrouplist text DEFAULT NULL,
    p_idgoodslist text DEFAULT NULL, p_idgoodsgrouplist text DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, id_basectg_goods integer, id_goods integer, name varchar,
               totalsumold double precision, id_currency integer, totalamountold double precision, id_measure integer,
               measurename varchar, currencyname varchar)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_wh integer[];
    v_goods integer[];
BEGIN
    IF p_id_business IS NULL OR p_id_business < 1 OR p_datefrom IS NULL OR p_dateto IS NULL
       OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    v_wh := gr_wh_list(p_idwhlist, p_idwhgrouplist, p_id_business);
    v_goods := gr_goods_list(p_idgoodslist, p_idgoodsgrouplist, p_id_business);
    PERFORM qrt_require_right(ARRAY[2010], p_id_business);
    RETURN QUERY SELECT * FROM gr_avg_tree(p_id_business, v_wh, v_goods, p_datefrom::date, p_dateto::date,
                                           coalesce(p_shownull, false));
END;
$$;

-- The average stock tree of "__RPT_Mov_CtgGoods".
CREATE OR REPLACE FUNCTION gr_avg_tree(p_bsn integer, p_wh integer[], p_goods integer[], p_d0 date, p_d1 date,
                                       p_shownull boolean)
RETURNS TABLE (id_ctg_goods integer, id_basectg_goods integer, id_goods integer, name varchar,
               totalsumold double precision, id_currency integer, totalamountold double precision, id_measure integer,
               measurename varchar, currencyname varchar)
LANGUAGE sql STABLE AS $$
    WITH a AS (
        SELECT p.id_goods, sum(x.qty) AS qty, sum(x.val) AS val
        FROM op_stock_pairs(ARRAY[p_bsn], p_wh, p_goods) p
        CROSS JOIN LATERAL gr_avg_stock(p.id_warehouse, p.id_goods, p_d0, p_d1) x
        GROUP BY p.id_goods
        HAVING p_shownull OR greatest(abs(coalesce(sum(x.qty), 0)), abs(coalesce(sum(x.val), 0))) >= 0.005),
    cur AS (
        SELECT b.id_currency, c.name FROM business b LEFT JOIN currency c ON c.id_currency = b.id_currency
        WHERE b.id_business = p_bsn)
    SELECT u.id_ctg, c.id_basectg_goods, NULL::integer, c.name, round(sum(a.val), 2)::double precision,
           (SELECT cur.id_currency FROM cur), NULL::double precision, NULL::integer, NULL::varchar,
           (SELECT cur.name FROM cur)
    FROM a JOIN gr_goods_up(ARRAY(SELECT a.id_goods FROM a)) u ON u.id_goods = a.id_goods
    JOIN ctg_goods c ON c.id_ctg_goods = u.id_ctg
    GROUP BY u.id_ctg, c.id_basectg_goods, c.name
    UNION ALL
    SELECT -1, g.id_ctg_goods, g.id_goods, g.name, round(a.val, 2)::double precision, (SELECT cur.id_currency FROM cur),
           round(a.qty, 4)::double precision, g.id_measure, coalesce(me.shortname, me.name), (SELECT cur.name FROM cur)
    FROM a JOIN goods g ON g.id_goods = a.id_goods
    LEFT JOIN measure me ON me.id_measure = g.id_measure
    ORDER BY 4, 3 NULLS FIRST
$$;

-- Months of a period: month n of a moment is the n-th calendar month counted
-- from the month of the first day (1 for that month).
CREATE OR REPLACE FUNCTION gr_month_no(p_from timestamp, p_at timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT ((extract(year FROM p_at) - extract(year FROM p_from)) * 12
            + extract(month FROM p_at) - extract(month FROM p_from))::integer + 1
$$;

-- Shipment lines of a business up to p_to: an approved outgoing goods line
-- to a representative counts, an approved incoming correction from a
-- representative (a return) subtracts. qty in base units; value the line's
-- settlement sum in the business currency (at the rate fixed at posting);
-- cost what the line took out of stock (a return: what it brought back, its
-- value). Optionally limited to goods and counterparties (NULL: all).
CREATE OR REPLACE FUNCTION gr_shipment_lines(p_bsn integer, p_to timestamp, p_goods integer[], p_ca integer[])
RETURNS TABLE (datecreate timestamp, id_contragent integer, id_goods integer, id_measure integer, is_return boolean,
               qty numeric, val numeric, cost numeric)
LANGUAGE sql STABLE AS $$
    SELECT o.datecreate, r.id_contragent, w.id_goods, g.id_measure, o.opertypein,
           w.amountoper * w.realkoef * s.sign,
           op_value_bsn(CASE WHEN o.id_currencysys IS NULL THEN op_line_value(w.amountoper, w.priceoper)
                             ELSE w.summsys END,
                        coalesce(o.id_currencysys, o.id_currencyoper), b.id_currency, o.datecreate,
                        CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END) * s.sign,
           CASE WHEN o.opertypein
                THEN op_value_bsn(op_line_value(w.amountoper, w.priceoper), o.id_currencyoper, b.id_currency,
                                  o.datecreate, o.ratebsn)
                ELSE coalesce(w.costsum, 0) END * s.sign
    FROM oper o
    JOIN business b ON b.id_business = o.id_business
    JOIN repr r ON r.id_repr = o.id_repr
    JOIN oper_ware w ON w.id_oper = o.id_oper
    JOIN goods g ON g.id_goods = w.id_goods
    CROSS JOIN LATERAL (SELECT CASE WHEN o.opertypein THEN -1 ELSE 1 END AS sign) s
    WHERE o.id_business = p_bsn AND o.datecreate <= p_to AND o.opervid = 1 AND o.checkdate IS NOT NULL
      AND NOT o.deleted AND NOT o.pending AND (NOT o.opertypein OR o.correct)
      AND (p_goods IS NULL OR w.id_goods = ANY (p_goods))
      AND (p_ca IS NULL OR r.id_contragent = ANY (p_ca))
$$;


-- Consumption lines of goods up to p_to: what leaves a warehouse of the
-- businesses for a production unit (positive), less what comes back from one,
-- in base units, from the running stock.
CREATE OR REPLACE FUNCTION gr_consumption_lines(p_bsn integer[], p_to timestamp, p_goods integer[])
RETURNS TABLE (datecreate timestamp, id_goods integer, id_measure integer, qty numeric, is_return boolean)
LANGUAGE sql STABLE AS $$
    SELECT s.datecreate, s.id_goods, g.id_measure, -s.qty, s.qty > 0
    FROM warehouse wh
    JOIN op_stock_run s ON s.id_warehouse = wh.id_warehouse AND s.id_goods = ANY (p_goods) AND s.datecreate <= p_to
    JOIN oper o ON o.id_oper = s.id_oper
    JOIN goods g ON g.id_goods = s.id_goods
    WHERE wh.id_business = ANY (p_bsn) AND (o.id_manufact IS NOT NULL OR o.id_manufact_ext IS NOT NULL)
$$;

-- The goods of a class of materials (goods_consumption_class) in the
-- businesses: those of the listed categories and the categories below them.
CREATE OR REPLACE FUNCTION gr_class_goods(p_class integer, p_bsn integer[]) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(g.id_goods), '{}')
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods AND c.id_business = ANY (p_bsn)
    WHERE g.id_ctg_goods = ANY (op_ctg_down(ARRAY(SELECT k.id_ctg_goods FROM goods_consumption_class k
                                                  WHERE k.class = p_class)))
$$;

-- Stock of goods over every warehouse of their business at a moment (the
-- last running-stock row up to it at each warehouse).
CREATE OR REPLACE FUNCTION gr_stock_at(p_goods integer[], p_at timestamp)
RETURNS TABLE (id_goods integer, qty numeric, val numeric)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, coalesce(sum(l.qty_after), 0), coalesce(sum(l.val_after), 0)
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    JOIN warehouse w ON w.id_business = c.id_business
    LEFT JOIN LATERAL (SELECT x.qty_after, x.val_after FROM op_stock_run x
                       WHERE x.id_warehouse = w.id_warehouse AND x.id_goods = g.id_goods AND x.datecreate <= p_at
                       ORDER BY x.datecreate DESC, x.id_oper DESC LIMIT 1) l ON true
    WHERE g.id_goods = ANY (p_goods)
    GROUP BY g.id_goods
$$;

-- The monthly reports below share their month columns, made here: month n
-- (1 to 18) of a row holds its lines of the n-th calendar month from the
-- month of "@DateFrom" (gr_month_no). Quantities are added only within one
-- base measure: Mn_MSName and Mn_id_Measure name it, Mn_MSCNT counts the
-- measures, Mn_Amount is Null when there are several; S_Total (up to
-- "@DateTo") and S_ByPeriod likewise. Value and cost are rounded to the
-- kopeck; Mn_WareProff = Mn_CRN_OperSum - Mn_InvSumm, Mn_Rent = profit /
-- cost x 100 (Null at zero cost). AvgTotal = S_ByPeriod / the months of the
-- period; AvgYear = S_Total / the months from the first line's month to the
-- month of "@DateTo". A category or group row sums the lines of its rows.
DO $gen$
DECLARE
    v_cols text;   -- result columns of the shipment reports' months
    v_aggs text;   -- their aggregates over the month figures
    v_out text;    -- their values in the result
    v_acols text;  -- result columns of the consumption reports' months
    v_aaggs text;
    v_aout text;
    v_figs text := $q$
        f AS (
            SELECT k.lvl, k.key, k.n, sum(k.qty) AS q, count(DISTINCT k.id_measure)::integer AS mscnt,
                   min(k.id_measure) AS m, max(k.id_measure) AS mx, sum(k.val) AS v, sum(k.cost) AS c,
                   min(k.datecreate) FILTER (WHERE NOT k.is_return) AS first_at
            FROM k GROUP BY k.lvl, k.key, k.n),
        f2 AS (
            SELECT f.*, CASE WHEN f.mscnt = 1 THEN coalesce(me.shortname, me.name) ELSE '' END::varchar AS msname
            FROM f LEFT JOIN measure me ON me.id_measure = f.m AND f.mscnt = 1),
        r AS (
            SELECT f2.lvl, f2.key, min(f2.first_at) AS first_at, bool_or(f2.n > 0) AS moved,
                   count(DISTINCT f2.m) FILTER (WHERE f2.mscnt = 1) AS nm, bool_and(f2.mscnt = 1) AS one,
                   CASE WHEN bool_and(f2.mscnt = 1) AND min(f2.m) = max(f2.m) THEN sum(f2.q) END AS s_total,
                   CASE WHEN bool_and(f2.mscnt = 1) FILTER (WHERE f2.n > 0)
                             AND min(f2.m) FILTER (WHERE f2.n > 0) = max(f2.m) FILTER (WHERE f2.n > 0)
                        THEN sum(f2.q) FILTER (WHERE f2.n > 0) END AS s_byperiod,
                   CASE WHEN bool_and(f2.mscnt = 1) AND min(f2.m) = max(f2.m) THEN min(f2.m) END AS id_measure,
                   CASE WHEN bool_and(f2.mscnt = 1) AND min(f2.m) = max(f2.m) THEN min(f2.msname) ELSE '' END AS msname,
                   %s
            FROM f2 GROUP BY f2.lvl, f2.key)$q$;
    v_body text;
BEGIN
    SELECT string_agg(format('m%1$s_amount double precision, m%1$s_msname varchar, m%1$s_mscnt integer, '
                             'm%1$s_id_measure integer, m%1$s_crn_opersum double precision, '
                             'm%1$s_invsumm double precision, m%1$s_wareproff double precision, '
                             'm%1$s_rent double precision', k), ', ' ORDER BY k),
           string_agg(format('max(CASE WHEN f2.n = %1$s AND f2.mscnt = 1 THEN f2.q END) AS m%1$s_amount, '
                             'max(CASE WHEN f2.n = %1$s THEN f2.msname END) AS m%1$s_msname, '
                             'max(CASE WHEN f2.n = %1$s THEN f2.mscnt END) AS m%1$s_mscnt, '
                             'max(CASE WHEN f2.n = %1$s AND f2.mscnt = 1 THEN f2.m END) AS m%1$s_id_measure, '
                             'max(CASE WHEN f2.n = %1$s THEN round(f2.v, 2) END) AS m%1$s_v, '
                             'max(CASE WHEN f2.n = %1$s THEN round(f2.c, 2) END) AS m%1$s_c', k), ', ' ORDER BY k),
           string_agg(format('r.m%1$s_amount::double precision, r.m%1$s_msname::varchar, r.m%1$s_mscnt, r.m%1$s_id_measure, '
                             'r.m%1$s_v::double precision, r.m%1$s_c::double precision, '
                             '(r.m%1$s_v - r.m%1$s_c)::double precision, '
                             'CASE WHEN r.m%1$s_c <> 0 THEN ((r.m%1$s_v - r.m%1$s_c) / r.m%1$s_c * 100)::double precision END',
                             k), ', ' ORDER BY k),
           string_agg(format('m%1$s_amount double precision', k), ', ' ORDER BY k),
           string_agg(format('max(CASE WHEN f2.n = %1$s AND f2.mscnt = 1 THEN f2.q END) AS m%1$s_amount', k), ', '
                      ORDER BY k),
           string_agg(format('r.m%1$s_amount::double precision', k), ', ' ORDER BY k)
    INTO v_cols, v_aggs, v_out, v_acols, v_aaggs, v_aout
    FROM generate_series(1, 18) k;

    -- Shipments by counterparty.
    v_body := format($f$
        CREATE OR REPLACE FUNCTION "__RPT_Ware_CA"(
            p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
            p_id_oper integer DEFAULT NULL, p_onlynotzerro boolean DEFAULT NULL, p_idgoodslist text DEFAULT NULL,
            p_idgoodsgrouplist text DEFAULT NULL, p_idcalist text DEFAULT NULL, p_idcagrouplist text DEFAULT NULL,
            p_id_user integer DEFAULT NULL)
        RETURNS TABLE (id integer, name varchar, id_contragent integer, id_cagroup integer, id_cagroup2 integer,
                       datefirstoper timestamp, s_total double precision, s_byperiod double precision,
                       avgtotal double precision, avgyear double precision, %1$s)
        LANGUAGE plpgsql STABLE AS $fn$
        #variable_conflict use_column
        DECLARE
            v_goods integer[];
            v_ca integer[];
        BEGIN
            IF p_id_business IS NULL OR p_id_business < 1 OR p_datefrom IS NULL OR p_dateto IS NULL
               OR p_datefrom > p_dateto THEN
                RETURN;
            END IF;
            v_goods := gr_goods_list(p_idgoodslist, p_idgoodsgrouplist, p_id_business);
            v_ca := gr_ca_list(p_idcalist, p_idcagrouplist, p_id_business);
            PERFORM qrt_require_right(ARRAY[2003], p_id_business);
            RETURN QUERY
            WITH l AS MATERIALIZED (
                SELECT x.*, c.id_cagroup AS grp,
                       CASE WHEN x.datecreate < p_datefrom THEN 0 ELSE gr_month_no(p_datefrom, x.datecreate) END AS n
                FROM gr_shipment_lines(p_id_business, p_dateto, v_goods, v_ca) x
                JOIN contragent c ON c.id_contragent = x.id_contragent),
            k AS (
                SELECT 1 AS lvl, l.id_contragent AS key, l.* FROM l
                UNION ALL
                SELECT 0, coalesce(l.grp, 0), l.* FROM l), %2$s,
            num AS (
                SELECT r.*, row_number() OVER (ORDER BY r.lvl, coalesce(ca.name, g.name, 'Без группы'), r.key) AS rid,
                       coalesce(ca.name, g.name, 'Без группы') AS rname, ca.id_cagroup AS grp
                FROM r
                LEFT JOIN contragent ca ON r.lvl = 1 AND ca.id_contragent = r.key
                LEFT JOIN ca_group g ON r.lvl = 0 AND g.id_cagroup = r.key
                WHERE r.moved OR NOT coalesce(p_onlynotzerro, false))
            SELECT r.rid::integer, r.rname::varchar, CASE WHEN r.lvl = 1 THEN r.key END, p.rid::integer,
                   CASE WHEN r.lvl = 1 THEN r.grp ELSE nullif(r.key, 0) END, r.first_at,
                   r.s_total::double precision, r.s_byperiod::double precision,
                   (r.s_byperiod / gr_month_no(p_datefrom, p_dateto))::double precision,
                   (r.s_total / gr_month_no(r.first_at, p_dateto))::double precision, %3$s
            FROM num r
            LEFT JOIN num p ON r.lvl = 1 AND p.lvl = 0 AND p.key = coalesce(r.grp, 0)
            ORDER BY r.rid;
        END;
        $fn$$f$, v_cols, format(v_figs, v_aggs), v_out);
    EXECUTE v_body;
    COMMENT ON FUNCTION "__RPT_Ware_CA" IS 'Monthly shipments of a business by counterparty ("dsCA_W"): a row per counterparty with shipments up to "@DateTo" under a row per counterparty group ("Без группы" for those in none; ID the row key, id_CAGroup the parent row''s ID, id_CAGroup2 the group); lines from gr_shipment_lines, months as the month columns. Goods, categories, counterparties and groups listed narrow the lines (ids of another business refused); "@OnlyNotZerro" leaves out rows without shipments in the period; "@id_Oper" is not used. Right 2003 in the business.';

    -- Shipments by goods.
    v_body := format($f$
        CREATE OR REPLACE FUNCTION "__RPT_Ware_PL"(
            p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
            p_id_oper integer DEFAULT NULL, p_onlynotzerro boolean DEFAULT NULL, p_idgoodslist text DEFAULT NULL,
            p_idgoodsgrouplist text DEFAULT NULL)
        RETURNS TABLE (id integer, name varchar, alevel integer, id_ctg_goods integer, id_basectg_goods integer,
                       id_goods integer, datefirstoper timestamp, s_total double precision,
                       s_byperiod double precision, avgtotal double precision, avgyear double precision, %1$s)
        LANGUAGE plpgsql STABLE AS $fn$
        #variable_conflict use_column
        DECLARE
            v_goods integer[];
        BEGIN
            IF p_id_business IS NULL OR p_id_business < 1 OR p_datefrom IS NULL OR p_dateto IS NULL
               OR p_datefrom > p_dateto THEN
                RETURN;
            END IF;
            v_goods := gr_goods_list(p_idgoodslist, p_idgoodsgrouplist, p_id_business);
            PERFORM qrt_require_right(ARRAY[2003], p_id_business);
            RETURN QUERY
            WITH l AS MATERIALIZED (
                SELECT x.*, CASE WHEN x.datecreate < p_datefrom THEN 0 ELSE gr_month_no(p_datefrom, x.datecreate) END AS n
                FROM gr_shipment_lines(p_id_business, p_dateto, v_goods,
                                       CASE WHEN qrt_user_limited() THEN gr_ca_list(NULL, NULL, p_id_business) END) x),
            k AS (
                SELECT 1 AS lvl, l.id_goods AS key, l.* FROM l
                UNION ALL
                SELECT 0, u.id_ctg, l.* FROM l JOIN gr_goods_up(ARRAY(SELECT DISTINCT l.id_goods FROM l)) u
                                               ON u.id_goods = l.id_goods), %2$s
            SELECT (row_number() OVER (ORDER BY coalesce(c.name, g.name), r.lvl, r.key))::integer,
                   coalesce(c.name, g.name)::varchar,
                   CASE WHEN r.lvl = 0 THEN lv.alevel ELSE gl.alevel + 1 END,
                   CASE WHEN r.lvl = 0 THEN r.key ELSE -1 END,
                   CASE WHEN r.lvl = 0 THEN c.id_basectg_goods ELSE g.id_ctg_goods END,
                   CASE WHEN r.lvl = 1 THEN r.key END, r.first_at,
                   r.s_total::double precision, r.s_byperiod::double precision,
                   (r.s_byperiod / gr_month_no(p_datefrom, p_dateto))::double precision,
                   (r.s_total / gr_month_no(r.first_at, p_dateto))::double precision, %3$s
            FROM r
            LEFT JOIN ctg_goods c ON r.lvl = 0 AND c.id_ctg_goods = r.key
            LEFT JOIN goods g ON r.lvl = 1 AND g.id_goods = r.key
            LEFT JOIN gr_ctg_levels(ARRAY[p_id_business]) lv ON lv.id_ctg = c.id_ctg_goods
            LEFT JOIN gr_ctg_levels(ARRAY[p_id_business]) gl ON gl.id_ctg = g.id_ctg_goods
            WHERE r.moved OR NOT coalesce(p_onlynotzerro, false)
            ORDER BY 1;
        END;
        $fn$$f$, v_cols, format(v_figs, v_aggs), v_out);
    EXECUTE v_body;
    COMMENT ON FUNCTION "__RPT_Ware_PL" IS 'Monthly shipments of a business by goods ("dsPL_W"): a row per goods item shipped up to "@DateTo" (node key -1, parent its category) and per category above them (ALEVEL its depth); lines from gr_shipment_lines, months as the month columns. Goods and categories listed narrow the lines (ids of another business refused); "@OnlyNotZerro" leaves out rows without shipments in the period; "@id_Oper" is not used. Right 2003 in the business.';

    -- Consumption of a class of materials.
    v_body := format($f$
        CREATE OR REPLACE FUNCTION gr_consumption(p_class integer, p_datefrom timestamp, p_dateto timestamp,
                                                  p_datewh timestamp)
        RETURNS TABLE (alevel integer, id integer, id_measure integer, mscnt integer, name varchar, id_ctg_goods integer,
                       id_basectg_goods integer, id_goods integer, datefirstoper timestamp, avgyear double precision,
                       avgtotal double precision, s_total double precision, s_byperiod double precision, %1$s,
                       msname varchar, avg_amount double precision, avg_price double precision)
        LANGUAGE plpgsql STABLE AS $fn$
        #variable_conflict use_column
        DECLARE
            v_bsn integer[] := op_bsn_with_right(NULL, 2003);
            v_goods integer[];
        BEGIN
            IF cardinality(v_bsn) = 0 THEN
                PERFORM qrt_require_right(ARRAY[2003], NULL);
            END IF;
            IF p_datefrom IS NULL OR p_dateto IS NULL OR p_datefrom > p_dateto THEN
                RETURN;
            END IF;
            v_goods := gr_class_goods(p_class, v_bsn);
            RETURN QUERY
            WITH l AS MATERIALIZED (
                SELECT x.*, 0::numeric AS val, 0::numeric AS cost,
                       CASE WHEN x.datecreate < p_datefrom THEN 0 ELSE gr_month_no(p_datefrom, x.datecreate) END AS n
                FROM gr_consumption_lines(v_bsn, p_dateto, v_goods) x),
            k AS (
                SELECT 1 AS lvl, l.id_goods AS key, l.* FROM l
                UNION ALL
                SELECT 0, u.id_ctg, l.* FROM l JOIN gr_goods_up(ARRAY(SELECT DISTINCT l.id_goods FROM l)) u
                                               ON u.id_goods = l.id_goods), %2$s,
            st AS (
                SELECT s.id_goods, s.qty, s.val, gg.id_measure
                FROM gr_stock_at(ARRAY(SELECT DISTINCT l.id_goods FROM l), coalesce(p_datewh, p_dateto)) s
                JOIN goods gg ON gg.id_goods = s.id_goods),
            su AS (
                SELECT 1 AS lvl, st.id_goods AS key, st.qty, st.val, 1 AS nm FROM st
                UNION ALL
                SELECT 0, u.id_ctg, CASE WHEN count(DISTINCT st.id_measure) = 1 THEN sum(st.qty) END, sum(st.val),
                       count(DISTINCT st.id_measure)::integer
                FROM st JOIN gr_goods_up(ARRAY(SELECT st.id_goods FROM st)) u ON u.id_goods = st.id_goods
                GROUP BY u.id_ctg)
            SELECT CASE WHEN r.lvl = 0 THEN lv.alevel ELSE gl.alevel + 1 END,
                   (row_number() OVER (ORDER BY coalesce(c.name, g.name), r.lvl, r.key))::integer,
                   r.id_measure, CASE WHEN r.one THEN r.nm::integer END,
                   coalesce(c.name, g.name)::varchar,
                   CASE WHEN r.lvl = 0 THEN r.key ELSE -1 END,
                   CASE WHEN r.lvl = 0 THEN c.id_basectg_goods ELSE g.id_ctg_goods END,
                   CASE WHEN r.lvl = 1 THEN r.key END, r.first_at,
                   (r.s_total / gr_month_no(r.first_at, p_dateto))::double precision,
                   (r.s_byperiod / gr_month_no(p_datefrom, p_dateto))::double precision,
                   r.s_total::double precision, r.s_byperiod::double precision, %3$s,
                   r.msname::varchar, round(su.qty, 4)::double precision,
                   CASE WHEN su.qty > 0 THEN (su.val / su.qty)::double precision END
            FROM r
            LEFT JOIN su ON su.lvl = r.lvl AND su.key = r.key
            LEFT JOIN ctg_goods c ON r.lvl = 0 AND c.id_ctg_goods = r.key
            LEFT JOIN goods g ON r.lvl = 1 AND g.id_goods = r.key
            LEFT JOIN gr_ctg_levels(v_bsn) lv ON lv.id_ctg = c.id_ctg_goods
            LEFT JOIN gr_ctg_levels(v_bsn) gl ON gl.id_ctg = g.id_ctg_goods
            ORDER BY 2;
        END;
        $fn$$f$, v_acols, format(v_figs, v_aaggs), v_aout);
    EXECUTE v_body;
    -- The two classes' providers.
    FOR v_body IN
        SELECT format($f$
            CREATE OR REPLACE FUNCTION %1$I(p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
                                           p_datewh timestamp DEFAULT NULL)
            RETURNS TABLE (alevel integer, id integer, id_measure integer, mscnt integer, name varchar,
                           id_ctg_goods integer, id_basectg_goods integer, id_goods integer, datefirstoper timestamp,
                           avgyear double precision, avgtotal double precision, s_total double precision,
                           s_byperiod double precision, %2$s, msname varchar, avg_amount double precision,
                           avg_price double precision)
            LANGUAGE sql STABLE AS $fn$ SELECT * FROM gr_consumption(%3$s, p_datefrom, p_dateto, p_datewh) $fn$$f$,
                      x.fn, v_acols, x.cls)
        FROM (VALUES ('__RPT_VSP', 1), ('__RPT_RR', 2)) x(fn, cls)
    LOOP
        EXECUTE v_body;
    END LOOP;
    COMMENT ON FUNCTION "__RPT_VSP" IS 'Auxiliary materials consumed ("dsRPT_VSP"): gr_consumption of class 1.';
    COMMENT ON FUNCTION "__RPT_RR" IS 'Consumables consumed ("dsRPT_RR"): gr_consumption of class 2.';
    COMMENT ON FUNCTION gr_consumption IS 'Consumption of a class of materials (goods_consumption_class) in every business where the user holds right 2003: a row per goods item consumed up to "@DateTo" (node key -1) and per category above them; consumption is what leaves a warehouse for a production unit less what comes back from one (gr_consumption_lines), months as the month columns; Avg_Amount the stock over all warehouses at "@DateWH", Avg_Price its value / its quantity.';
END;
$gen$;

-- Last shipments ("dsCAByDateLastBay"): the counterparties of a business of
-- the user (visible to him) whose latest shipment up to now (an approved
-- outgoing goods line to one of their representatives) falls in the period,
-- LastDate its moment, under a row per counterparty group ("Без группы" for
-- those in none; ID the row key, id_CAGroup the parent row's ID, id_CAGroup2
-- the group, HasCH 1 on a row with children, LastDate the latest of its
-- counterparties). No right beyond seeing the business; another business,
-- -1 or none: no rows.
CREATE OR REPLACE FUNCTION "UN_CAByDateLastBay"(p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
                                                p_dateto timestamp DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS TABLE (id integer, id_contragent integer, id_cagroup integer, id_cagroup2 integer, name varchar,
               lastdate timestamp, hasch integer)
LANGUAGE sql STABLE AS $$
    WITH last AS (
        SELECT r.id_contragent, max(o.datecreate) AS lastdate
        FROM oper o JOIN repr r ON r.id_repr = o.id_repr
        WHERE o.id_business = p_id_business AND p_id_business > 0
          AND p_id_business = ANY (ref_bsn_ids(p_id_business)) AND gr_period_ok(p_datefrom, p_dateto)
          AND o.opervid = 1 AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND NOT o.opertypein
          AND o.datecreate <= localtimestamp AND EXISTS (SELECT 1 FROM oper_ware w WHERE w.id_oper = o.id_oper)
          AND r.id_contragent IS NOT NULL
        GROUP BY r.id_contragent),
    ca AS (
        SELECT c.id_contragent, c.id_cagroup, c.name, l.lastdate
        FROM last l JOIN contragent c ON c.id_contragent = l.id_contragent
        WHERE (p_datefrom IS NULL OR l.lastdate >= p_datefrom) AND (p_dateto IS NULL OR l.lastdate <= p_dateto)
          AND ref_ca_visible(c.id_contragent)),
    grp AS (
        SELECT row_number() OVER (ORDER BY coalesce(g.name, 'Без группы'), coalesce(x.id_cagroup, 0))::integer AS rid,
               x.id_cagroup, coalesce(g.name, 'Без группы')::varchar AS name, x.lastdate
        FROM (SELECT ca.id_cagroup, max(ca.lastdate) AS lastdate FROM ca GROUP BY ca.id_cagroup) x
        LEFT JOIN ca_group g ON g.id_cagroup = x.id_cagroup)
    SELECT grp.rid, NULL::integer, NULL::integer, grp.id_cagroup, grp.name, grp.lastdate, 1 FROM grp
    UNION ALL
    SELECT ((SELECT count(*) FROM grp) + row_number() OVER (ORDER BY ca.name, ca.id_contragent))::integer,
           ca.id_contragent, grp.rid, ca.id_cagroup, ca.name::varchar, ca.lastdate, 0
    FROM ca JOIN grp ON grp.id_cagroup IS NOT DISTINCT FROM ca.id_cagroup
    ORDER BY 1
$$;
