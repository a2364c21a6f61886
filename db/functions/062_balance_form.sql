-- The business balance: its rows at a moment (assets, liabilities, equity and
-- the check row), the business line above it, the operations behind its
-- figures and its closing. Figures are in the business currency at the
-- rates of the moment's day (op_convert);
-- a moment is a timestamp compared as sent, NULL meaning now (every approved
-- operation). Row kinds (OrdNum) and their rules: docs/database.md, "The
-- business balance".

DROP FUNCTION IF EXISTS bln_detail_share(integer, op_journal);
DROP FUNCTION IF EXISTS bln_detail_share(integer, op_journal, boolean, integer, double precision, double precision,
                                         double precision);
DROP FUNCTION IF EXISTS bln_detail_scope(integer);
DROP FUNCTION IF EXISTS bln_form_opers(integer, timestamp);
DROP FUNCTION IF EXISTS bln_form_equity(integer, timestamp, timestamp);

-- A moment as an exclusive upper bound: the next millisecond (NULL stays NULL).
CREATE OR REPLACE FUNCTION bln_after(p_at timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_at + interval '1 millisecond'
$$;

-- Start of the result period of a balance at a moment: the latest closing of
-- the business before the moment; NULL when there is none (from the first
-- operation).
CREATE OR REPLACE FUNCTION bln_form_start(p_id_business integer, p_at timestamp) RETURNS timestamp
LANGUAGE sql STABLE AS $$
    SELECT max(r.datecreate) FROM bln_rez r
    WHERE r.id_business = p_id_business AND (p_at IS NULL OR r.datecreate < p_at)
$$;

-- The approved operations of a business up to a moment (NULL: all) that
-- balances count (op_balance_listed): the columns the balance reads, with
-- the business currency.
CREATE OR REPLACE FUNCTION bln_form_opers(p_id_business integer, p_at timestamp)
RETURNS TABLE (id_oper integer, datecreate timestamp, opervid integer, opertypein boolean, id_currencyoper integer,
               priceoper numeric, id_currencysys integer, summsys numeric, ratebsn numeric, id_acc integer,
               id_acc_ext integer, id_repr integer, bcur integer)
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, o.datecreate, o.opervid, o.opertypein, o.id_currencyoper, o.priceoper, o.id_currencysys,
           o.summsys, o.ratebsn, o.id_acc, o.id_acc_ext, o.id_repr, b.id_currency
    FROM business b
    JOIN oper o ON o.id_business = b.id_business
    WHERE b.id_business = p_id_business AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
      AND (p_at IS NULL OR o.datecreate <= p_at)
$$;

-- Money, stock and settlement items of a business at a moment (NULL: now):
-- one row per account and currency (kind 20), warehouse and goods item (30),
-- counterparty and settlement currency (70). bal is the balance in the item's
-- currency, signed as an asset (a counterparty's: what it owes the business;
-- money and settlements counted as the account and settlement cards count
-- them); val is bal in the business currency at the rates of the moment's
-- day; hist the business-currency values its operations brought at their own
-- rates (op_value_bsn), a rate-difference operation its signed value on its
-- account (on the counterparty when it has none), so val - hist is the item's
-- revaluation. Stock is the running stock's last row
-- up to the moment (val = hist, qty in base units).
CREATE OR REPLACE FUNCTION bln_form_items(p_id_business integer, p_at timestamp)
RETURNS TABLE (kind integer, id_acc integer, id_warehouse integer, id_goods integer, id_contragent integer,
               id_currency integer, bal numeric, val numeric, hist numeric, qty numeric)
LANGUAGE sql STABLE AS $$
    WITH ops AS (SELECT * FROM bln_form_opers(p_id_business, p_at)),
    money AS (
        SELECT s.acc, coalesce(o.id_currencyoper, o.bcur) AS cur, o.bcur,
               CASE WHEN o.opervid <> -1 THEN m.summ END AS summ,
               op_value_bsn(m.summ, o.id_currencyoper, o.bcur, o.datecreate, o.ratebsn) AS hist
        FROM ops o
        CROSS JOIN LATERAL (VALUES (o.id_acc, 1), (o.id_acc_ext, -1)) s(acc, dir)
        CROSS JOIN LATERAL (SELECT s.dir * CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END AS summ) m
        WHERE s.acc IS NOT NULL),
    settle AS (
        SELECT r.id_contragent AS ca, op_settle_currency(o.id_currencyoper, o.id_currencysys, o.bcur) AS cur, o.bcur,
               CASE WHEN o.opervid <> -1 THEN -m.summ END AS summ,
               CASE WHEN o.opervid = -1
                    THEN op_value_bsn(m.summ, o.id_currencyoper, o.bcur, o.datecreate, o.ratebsn)
                    ELSE -op_value_bsn(m.summ, op_settle_currency(o.id_currencyoper, o.id_currencysys, o.bcur),
                                       o.bcur, o.datecreate, CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END)
               END AS hist
        FROM ops o
        JOIN repr r ON r.id_repr = o.id_repr AND r.id_contragent IS NOT NULL
        CROSS JOIN LATERAL (SELECT CASE WHEN o.opertypein THEN 1 ELSE -1 END
                                   * op_settle_sum(o.priceoper, o.id_currencysys, o.summsys) AS summ) m
        -- A rate difference revalues its account when it has one.
        WHERE o.opervid <> -1 OR o.id_acc IS NULL)
    SELECT 20, m.acc, NULL::integer, NULL::integer, NULL::integer, m.cur, coalesce(sum(m.summ), 0),
           op_convert(coalesce(sum(m.summ), 0), m.cur, min(m.bcur), coalesce(p_at, localtimestamp)),
           coalesce(sum(m.hist), 0), NULL::numeric
    FROM money m GROUP BY m.acc, m.cur
    UNION ALL
    SELECT 70, NULL, NULL, NULL, s.ca, s.cur, coalesce(sum(s.summ), 0),
           op_convert(coalesce(sum(s.summ), 0), s.cur, min(s.bcur), coalesce(p_at, localtimestamp)),
           coalesce(sum(s.hist), 0), NULL
    FROM settle s GROUP BY s.ca, s.cur
    UNION ALL
    SELECT 30, NULL, l.id_warehouse, l.id_goods, NULL, b.id_currency, l.val_after, l.val_after, l.val_after,
           l.qty_after
    FROM business b
    CROSS JOIN LATERAL (
        SELECT DISTINCT ON (r.id_warehouse, r.id_goods) r.id_warehouse, r.id_goods, r.qty_after, r.val_after
        FROM warehouse w
        JOIN op_stock_run r ON r.id_warehouse = w.id_warehouse
        WHERE w.id_business = b.id_business AND (p_at IS NULL OR r.datecreate <= p_at)
        ORDER BY r.id_warehouse, r.id_goods, r.datecreate DESC, r.id_oper DESC) l
    WHERE b.id_business = p_id_business
$$;

-- Equity from opening balances up to a moment: what the opening-balance
-- operations (kinds 101, 102, 103) brought to the business's money, stock and
-- settlements, in the business currency at their own rates.
CREATE OR REPLACE FUNCTION bln_form_opening(p_id_business integer, p_at timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
    WITH ops AS (SELECT * FROM bln_form_opers(p_id_business, p_at) x WHERE x.opervid IN (101, 102, 103))
    SELECT coalesce((SELECT sum(CASE WHEN o.opertypein THEN 1 ELSE -1 END
                                * (CASE WHEN o.id_acc IS NOT NULL THEN 1 ELSE 0 END
                                   - CASE WHEN o.id_acc_ext IS NOT NULL THEN 1 ELSE 0 END)
                                * op_value_bsn(o.priceoper, o.id_currencyoper, o.bcur, o.datecreate, o.ratebsn))
                     FROM ops o), 0)
         - coalesce((SELECT sum(CASE WHEN o.opertypein THEN 1 ELSE -1 END
                                * op_value_bsn(op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
                                               op_settle_currency(o.id_currencyoper, o.id_currencysys, o.bcur),
                                               o.bcur, o.datecreate,
                                               CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END))
                     FROM ops o JOIN repr r ON r.id_repr = o.id_repr AND r.id_contragent IS NOT NULL), 0)
         + coalesce((SELECT sum(s.val) FROM ops o JOIN op_stock_run s ON s.id_oper = o.id_oper), 0)
$$;

-- Goods moved between a warehouse and a production unit (kind 1) from
-- p_from up to p_to (both exclusive bounds as NULL-open moments: after p_from,
-- before p_to), per production unit: raw is what left stock for production
-- (negative, its cost), receipt what production brought into stock (its
-- value), both as the running stock took them.
CREATE OR REPLACE FUNCTION bln_form_production(p_id_business integer, p_from timestamp, p_to timestamp)
RETURNS TABLE (id_manufact integer, raw numeric, receipt numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(o.id_manufact_ext, o.id_manufact), sum(least(s.val, 0)), sum(greatest(s.val, 0))
    FROM oper o
    JOIN op_stock_run s ON s.id_oper = o.id_oper
    WHERE o.id_business = p_id_business AND o.opervid = 1 AND num_nonnulls(o.id_manufact, o.id_manufact_ext) = 1
      AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
      AND (p_from IS NULL OR o.datecreate > p_from) AND (p_to IS NULL OR o.datecreate < p_to)
    GROUP BY 1
$$;


-- The result of a business after p_from up to p_to (exclusive bounds, NULL
-- open) by the result rule (op_result_lines), in the balance's figures:
-- profit = every gain but rate gains, loss = the losses of lines not of the
-- nature costs (negative), costs = the losses of Koeff -1 lines (negative),
-- curdiff = rate gains less rate losses.
CREATE OR REPLACE FUNCTION bln_form_result(p_id_business integer, p_from timestamp, p_to timestamp,
                                           OUT profit numeric, OUT loss numeric, OUT costs numeric,
                                           OUT curdiff numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    SELECT coalesce(sum(s.gain), 0), coalesce(sum(CASE WHEN s.koeff <> -1 THEN s.loss END), 0),
           coalesce(sum(CASE WHEN s.koeff = -1 THEN s.loss END), 0), coalesce(sum(s.cur), 0)
    INTO profit, loss, costs, curdiff
    FROM (SELECT r.koeff, (coalesce(r.wareproff, 0) + coalesce(r.finproff, 0) + coalesce(r.offproff, 0))::numeric AS gain,
                 -(coalesce(r.wareloss, 0) + coalesce(r.finloss, 0) + coalesce(r.offloss, 0))::numeric AS loss,
                 (coalesce(r.curproff, 0) - coalesce(r.curloss, 0))::numeric AS cur
          FROM op_result_lines(p_id_business, bln_after(p_from), p_to) r) s;
END;
$$;

-- A journal row's share in a balance figure (bln_detail_figure), from its
-- kind, direction, whether it moves goods between a warehouse and a
-- production unit, its settlement value signed by direction, its cost, value
-- and amount, and the result rule's parts of its line (op_result_line;
-- p_parts false when it has none): koeff, gain (all gains but rate gains),
-- loss (all losses but rate losses, positive), cur (rate gains less rate
-- losses). 1 raw-material costs:
-- the cost of goods sent to a production unit (negative); 2 costs: the
-- losses of a Koeff -1 line (negative); 3 rate differences; 4 profit: the
-- gains; 5 receipt from production: the value of goods brought from a
-- production unit; 6 loss: the losses of other lines (negative); 0 every
-- row: its settlement value signed by its direction. NULL: no share. Not
-- rounded (nor are the balance's rows), so a detail adds up to its row.
CREATE OR REPLACE FUNCTION bln_detail_share(p_figure integer, p_opervid integer, p_in boolean, p_production boolean,
                                            p_settle double precision, p_cost double precision,
                                            p_value double precision, p_amount double precision, p_parts boolean,
                                            p_koeff integer, p_gain double precision, p_loss double precision,
                                            p_cur double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_figure = 0 THEN p_settle::numeric
                ELSE nullif(CASE p_figure
        WHEN 1 THEN CASE WHEN p_opervid = 1 AND p_production AND NOT p_in THEN -coalesce(p_cost, 0)::numeric END
        WHEN 5 THEN CASE WHEN p_opervid = 1 AND p_production AND p_in AND p_amount <> 0 THEN p_value::numeric END
        WHEN 2 THEN CASE WHEN p_parts AND p_koeff = -1 THEN -p_loss::numeric END
        WHEN 3 THEN CASE WHEN p_parts THEN p_cur::numeric END
        WHEN 4 THEN CASE WHEN p_parts THEN p_gain::numeric END
        WHEN 6 THEN CASE WHEN p_parts AND p_koeff <> -1 THEN -p_loss::numeric END
    END, 0) END
$$;

-- Whether a journal row can have a share in a balance figure
-- (bln_detail_share), read from its own columns before any value is
-- computed: the production figures (1, 5) from the row's kind, direction and
-- objects, the result figures (2, 3, 4, 6) by the result rule
-- (op_result_gives); 0 every row. A row it refuses has no share.
CREATE OR REPLACE FUNCTION bln_detail_may(p_figure integer, p_opervid integer, p_koeff integer, p_in boolean,
                                          p_id_repr integer, p_id_manufact integer, p_id_manufact_ext integer,
                                          p_cost double precision) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_figure
        WHEN 0 THEN true
        WHEN 1 THEN p_opervid = 1 AND num_nonnulls(p_id_manufact, p_id_manufact_ext) = 1 AND NOT p_in
        WHEN 5 THEN p_opervid = 1 AND num_nonnulls(p_id_manufact, p_id_manufact_ext) = 1 AND p_in
        ELSE op_result_gives(CASE p_figure WHEN 2 THEN 'costs' WHEN 3 THEN 'curdiff' WHEN 4 THEN 'profit'
                                           WHEN 6 THEN 'loss' END,
                             p_opervid, p_koeff, p_in, p_id_repr, p_id_manufact_ext, p_cost)
               AND p_figure IN (2, 3, 4, 6) END
$$;

-- The equity figures of a balance at a moment (NULL: now) whose result period
-- starts at p_start (NULL: the first operation): opening balances, the
-- result before the start (retained: the same figures up to the start, the
-- revaluation at the start's rates included) and the period's result rows;
-- reval is the change of the money and settlement items' revaluation over the
-- period (bln_form_items: val - hist); without p_now_reval only its part at
-- the start (the caller adds the moment's own from the items it read).
CREATE OR REPLACE FUNCTION bln_form_equity(p_id_business integer, p_at timestamp, p_start timestamp,
                                           p_now_reval boolean,
                                           OUT opening numeric, OUT retained numeric, OUT profit numeric,
                                           OUT loss numeric, OUT costs numeric, OUT curdiff numeric,
                                           OUT raw numeric, OUT receipt numeric, OUT reval numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_reval_start numeric := 0;
    r record;
BEGIN
    opening := bln_form_opening(p_id_business, p_at);
    SELECT * INTO r FROM bln_form_result(p_id_business, p_start, bln_after(p_at));
    profit := r.profit; loss := r.loss; costs := r.costs; curdiff := r.curdiff;
    SELECT coalesce(sum(p.raw), 0), coalesce(sum(p.receipt), 0) INTO raw, receipt
    FROM bln_form_production(p_id_business, p_start, bln_after(p_at)) p;
    reval := 0;
    IF p_now_reval THEN
        SELECT coalesce(sum(i.val - i.hist), 0) INTO reval
        FROM bln_form_items(p_id_business, p_at) i WHERE i.kind IN (20, 70);
    END IF;
    retained := 0;
    IF p_start IS NOT NULL THEN
        SELECT coalesce(sum(i.val - i.hist), 0) INTO v_reval_start
        FROM bln_form_items(p_id_business, p_start) i WHERE i.kind IN (20, 70);
        SELECT r2.profit + r2.loss + r2.costs + r2.curdiff INTO retained
        FROM bln_form_result(p_id_business, NULL, bln_after(p_start)) r2;
        retained := retained + v_reval_start
                    + coalesce((SELECT sum(p.raw + p.receipt) FROM bln_form_production(p_id_business, NULL, bln_after(p_start)) p), 0);
    END IF;
    reval := reval - v_reval_start;
END;
$$;

-- The rows of a business's balance at a moment (NULL: now), with the
-- previous value at p_old_at when p_old (NULL p_old_at: before the first
-- operation, all 0), unnumbered: k is the row's key, pk its parent's (NULL on
-- the first level), ord its place in the tree. Kinds: 20 money (accounts by
-- their group), 30 stock (warehouses by their group, then goods), 70 debtors
-- and 120 creditors (counterparties by their group; those whose debt is
-- below p_minca gathered into "Незначительные суммы"), 100 total assets, 200
-- separators, 170 equity: 150 opening balances, 160 result before the
-- period, 165 the period's result: 163 profit, 98 loss, 90 costs, 91
-- raw-material costs and 140 receipt from production (by production unit),
-- 95 rate differences, 115 revaluation of currency balances; 180 total
-- liabilities and equity, 110 the check row (assets less liabilities and
-- equity). An object (or group) marked to show in root stands on the first
-- level, outside its kind's row. c1..c5 / o1..o5: the balance of the row in
-- the currencies p_curs now and before (money and settlements in their
-- currencies, stock in the business currency). Values of liabilities and
-- equity are positive where they finance the assets.
CREATE OR REPLACE FUNCTION bln_form_rows(p_id_business integer, p_at timestamp, p_old boolean, p_old_at timestamp,
                                         p_minca numeric, p_curs integer[])
RETURNS TABLE (k text, pk text, ord text, rowname varchar, isdeb boolean, ordnum integer, istotal boolean,
               val numeric, old numeric, id_acc integer, id_acc_group integer, id_manufact integer,
               id_manufact_group integer, id_warehouse integer, id_warehouse_group integer, id_goods integer,
               id_cagroup integer, id_contragent integer, ontop boolean, c1 numeric, c2 numeric, c3 numeric,
               c4 numeric, c5 numeric, o1 numeric, o2 numeric, o3 numeric, o4 numeric, o5 numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    e0 record;
    e1 record;
    v_start timestamp := bln_form_start(p_id_business, p_at);
    v_old_start timestamp;
BEGIN
    SELECT * INTO e0 FROM bln_form_equity(p_id_business, p_at, v_start, false);
    IF p_old AND p_old_at IS NOT NULL THEN
        v_old_start := bln_form_start(p_id_business, p_old_at);
        SELECT * INTO e1 FROM bln_form_equity(p_id_business, p_old_at, v_old_start, false);
    ELSE
        SELECT 0::numeric AS opening, 0::numeric AS retained, 0::numeric AS profit, 0::numeric AS loss,
               0::numeric AS costs, 0::numeric AS curdiff, 0::numeric AS raw, 0::numeric AS receipt,
               0::numeric AS reval INTO e1;
    END IF;
    RETURN QUERY
    WITH it AS (
        SELECT 0 AS t, i.* FROM bln_form_items(p_id_business, p_at) i
        UNION ALL
        SELECT 1, i.* FROM bln_form_items(p_id_business, p_old_at) i WHERE p_old AND p_old_at IS NOT NULL),
    -- The revaluation of money and settlements at each moment, from the items read.
    rv AS (
        SELECT coalesce(sum(i.val - i.hist) FILTER (WHERE i.t = 0), 0) AS r0,
               coalesce(sum(i.val - i.hist) FILTER (WHERE i.t = 1), 0) AS r1
        FROM it i WHERE i.kind IN (20, 70)),
    -- Counterparties: on the side of their debt now (before, when settled now).
    ca AS (
        SELECT i.id_contragent AS ca,
               CASE WHEN coalesce(nullif(sum(i.val) FILTER (WHERE i.t = 0), 0), sum(i.val) FILTER (WHERE i.t = 1), 0) >= 0
                    THEN 70 ELSE 120 END AS sect,
               abs(coalesce(sum(i.val) FILTER (WHERE i.t = 0), 0)) < coalesce(p_minca, 0) AS small
        FROM it i WHERE i.kind = 70 GROUP BY i.id_contragent),
    leaf AS (
        SELECT coalesce(c.sect, i.kind) AS sect, i.id_acc, i.id_warehouse, i.id_goods, i.id_contragent,
               coalesce(c.small, false) AS small, i.id_currency AS cur,
               CASE WHEN coalesce(c.sect, i.kind) = 120 THEN -1 ELSE 1 END * coalesce(sum(i.bal) FILTER (WHERE i.t = 0), 0) AS b0,
               CASE WHEN coalesce(c.sect, i.kind) = 120 THEN -1 ELSE 1 END * coalesce(sum(i.bal) FILTER (WHERE i.t = 1), 0) AS b1,
               CASE WHEN coalesce(c.sect, i.kind) = 120 THEN -1 ELSE 1 END * coalesce(sum(i.val) FILTER (WHERE i.t = 0), 0) AS v0,
               CASE WHEN coalesce(c.sect, i.kind) = 120 THEN -1 ELSE 1 END * coalesce(sum(i.val) FILTER (WHERE i.t = 1), 0) AS v1,
               coalesce(sum(i.qty) FILTER (WHERE i.t = 0), 0) AS q0, coalesce(sum(i.qty) FILTER (WHERE i.t = 1), 0) AS q1
        FROM it i LEFT JOIN ca c ON c.ca = i.id_contragent
        GROUP BY 1, 2, 3, 4, 5, 6, 7),
    -- Objects with their group, names and the show-in-root marks.
    obj AS (
        SELECT l.*, coalesce(a.id_acc_group, w.id_warehouse_group, g.id_cagroup) AS grp,
               coalesce(a.name, w.name, g.name) AS oname,
               coalesce(a.showinroot, w.showinroot, g.showinroot, false) AS otop,
               coalesce(ag.name, wg.name, cg.name) AS gname,
               coalesce(ag.showinroot, wg.showinroot, cg.showinroot, false) AS gtop, gd.name AS goodsname
        FROM leaf l
        LEFT JOIN acc a ON a.id_acc = l.id_acc
        LEFT JOIN acc_group ag ON ag.id_acc_group = a.id_acc_group
        LEFT JOIN warehouse w ON w.id_warehouse = l.id_warehouse
        LEFT JOIN warehouse_group wg ON wg.id_warehouse_group = w.id_warehouse_group
        LEFT JOIN contragent g ON g.id_contragent = l.id_contragent AND NOT l.small
        LEFT JOIN ca_group cg ON cg.id_cagroup = g.id_cagroup
        LEFT JOIN goods gd ON gd.id_goods = l.id_goods
        WHERE l.b0 <> 0 OR l.b1 <> 0 OR l.v0 <> 0 OR l.v1 <> 0 OR l.q0 <> 0 OR l.q1 <> 0),
    sect AS (
        SELECT * FROM (VALUES (20, '10', 'Денежные средства', true), (30, '11', 'Товары на складах', true),
                              (70, '12', 'Дебиторы', true), (120, '20', 'Кредиторы', false)) s(sect, sord, sname, deb)),
    -- Where each leaf stands: its object row (a counterparty of small debt: the
    -- kind's gathering row), that row's parent and the first-level place.
    placed AS (
        SELECT o.*, s.sord, s.deb,
               CASE WHEN o.small THEN 'm' || o.sect
                    ELSE 'o' || o.sect || ':' || coalesce(o.id_acc, o.id_warehouse, o.id_contragent) END AS okey,
               CASE WHEN o.small THEN NULL WHEN o.otop THEN NULL WHEN o.grp IS NOT NULL AND o.gtop THEN NULL
                    WHEN o.grp IS NOT NULL THEN 'g' || o.sect || ':' || o.grp END AS gkey,
               (o.otop OR (o.grp IS NOT NULL AND o.gtop)) AND NOT o.small AS top
        FROM obj o JOIN sect s ON s.sect = o.sect),
    rows AS (
        -- kind rows: their leaves not on the first level
        SELECT 's' || s.sect AS k, NULL::text AS pk, s.sord AS ord, s.sname::varchar AS name, s.deb,
               s.sect AS ordnum, false AS tot, NULL::integer AS acc, NULL::integer AS accg, NULL::integer AS mn,
               NULL::integer AS mng, NULL::integer AS wh, NULL::integer AS whg, NULL::integer AS goods,
               NULL::integer AS cag, NULL::integer AS ca, false AS top, p.cur,
               coalesce(p.b0, 0) AS b0, coalesce(p.b1, 0) AS b1, coalesce(p.v0, 0) AS v0, coalesce(p.v1, 0) AS v1
        FROM sect s LEFT JOIN placed p ON p.sect = s.sect AND NOT p.top
        UNION ALL
        -- group rows
        SELECT 'g' || p.sect || ':' || p.grp, CASE WHEN p.gtop THEN NULL ELSE 's' || p.sect END,
               CASE WHEN p.gtop THEN (CASE WHEN p.deb THEN '13' ELSE '21' END) ELSE p.sord END || '/1/' || p.gname,
               p.gname, p.deb, p.sect, false,
               NULL, CASE WHEN p.sect = 20 THEN p.grp END, NULL, NULL, NULL, CASE WHEN p.sect = 30 THEN p.grp END, NULL,
               CASE WHEN p.sect IN (70, 120) THEN p.grp END, NULL, p.gtop, p.cur, p.b0, p.b1, p.v0, p.v1
        FROM placed p WHERE p.grp IS NOT NULL AND NOT p.small AND NOT p.otop
        UNION ALL
        -- object rows (and the gathering rows of small debts)
        SELECT p.okey, CASE WHEN p.top AND p.otop THEN NULL ELSE coalesce(p.gkey, CASE WHEN p.grp IS NOT NULL AND p.gtop THEN 'g' || p.sect || ':' || p.grp END, 's' || p.sect) END,
               CASE WHEN p.otop AND NOT p.small THEN (CASE WHEN p.deb THEN '13' ELSE '21' END) || '/2/' || p.oname
                    WHEN p.grp IS NOT NULL AND NOT p.small
                    THEN CASE WHEN p.gtop THEN (CASE WHEN p.deb THEN '13' ELSE '21' END) ELSE p.sord END || '/1/' || p.gname || '/' || p.oname
                    WHEN p.small THEN p.sord || '/3/'
                    ELSE p.sord || '/2/' || p.oname END,
               CASE WHEN p.small THEN 'Незначительные суммы' ELSE p.oname END, p.deb, p.sect, false,
               p.id_acc, NULL, NULL, NULL, p.id_warehouse, NULL, NULL, NULL, CASE WHEN NOT p.small THEN p.id_contragent END,
               p.top AND p.otop, p.cur, p.b0, p.b1, p.v0, p.v1
        FROM placed p
        UNION ALL
        -- goods rows of a warehouse
        SELECT 'w' || p.id_warehouse || ':' || p.id_goods, p.okey, NULL, p.goodsname, p.deb, p.sect, false,
               NULL, NULL, NULL, NULL, p.id_warehouse, NULL, p.id_goods, NULL, NULL, false, p.cur, p.b0, p.b1, p.v0, p.v1
        FROM placed p WHERE p.id_goods IS NOT NULL),
    agg AS (
        SELECT r.k, min(r.pk) AS pk, min(r.ord) AS ord, min(r.name)::varchar AS name, bool_and(r.deb) AS deb,
               min(r.ordnum) AS ordnum, min(r.acc) AS acc, min(r.accg) AS accg, min(r.wh) AS wh, min(r.whg) AS whg,
               min(r.goods) AS goods, min(r.cag) AS cag, min(r.ca) AS ca, bool_or(r.top) AS top,
               sum(r.v0) AS v0, sum(r.v1) AS v1,
               sum(r.b0) FILTER (WHERE r.cur = p_curs[1]) AS c1, sum(r.b0) FILTER (WHERE r.cur = p_curs[2]) AS c2,
               sum(r.b0) FILTER (WHERE r.cur = p_curs[3]) AS c3, sum(r.b0) FILTER (WHERE r.cur = p_curs[4]) AS c4,
               sum(r.b0) FILTER (WHERE r.cur = p_curs[5]) AS c5,
               sum(r.b1) FILTER (WHERE r.cur = p_curs[1]) AS o1, sum(r.b1) FILTER (WHERE r.cur = p_curs[2]) AS o2,
               sum(r.b1) FILTER (WHERE r.cur = p_curs[3]) AS o3, sum(r.b1) FILTER (WHERE r.cur = p_curs[4]) AS o4,
               sum(r.b1) FILTER (WHERE r.cur = p_curs[5]) AS o5
        FROM rows r GROUP BY r.k),
    tree AS (
        -- goods rows take their place under their warehouse
        SELECT a.k, a.pk, coalesce(a.ord, w.ord || '/' || a.name) AS ord, a.name, a.deb, a.ordnum, false AS tot,
               a.acc, a.accg, NULL::integer AS mn, NULL::integer AS mng, a.wh, a.whg, a.goods, a.cag, a.ca, a.top,
               a.v0, a.v1, a.c1, a.c2, a.c3, a.c4, a.c5, a.o1, a.o2, a.o3, a.o4, a.o5
        FROM agg a LEFT JOIN agg w ON w.k = a.pk AND a.ord IS NULL
        UNION ALL
        -- the fixed rows: totals, equity and the result
        SELECT f.k, f.pk, f.ord, f.name::varchar, f.deb, f.ordnum, f.tot, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, false, f.v0, f.v1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
        FROM (SELECT sum(v0) AS a0, sum(v1) AS a1 FROM leaf WHERE sect IN (20, 30, 70)) a,
             (SELECT coalesce(sum(v0), 0) AS l0, coalesce(sum(v1), 0) AS l1 FROM leaf WHERE sect = 120) l,
             rv,
             LATERAL (SELECT e0.profit + e0.loss + e0.costs + e0.raw + e0.receipt + e0.curdiff + e0.reval + rv.r0 AS p0,
                             e1.profit + e1.loss + e1.costs + e1.raw + e1.receipt + e1.curdiff + e1.reval + rv.r1 AS p1) p,
             LATERAL (SELECT e0.opening + e0.retained + p.p0 AS q0, e1.opening + e1.retained + p.p1 AS q1) q,
             LATERAL (VALUES
                ('t100', NULL, '14', 'Итого активы', true, 100, true, coalesce(a.a0, 0), coalesce(a.a1, 0)),
                ('x1', NULL, '15', '', NULL, 200, false, NULL, NULL),
                ('e170', NULL, '22', 'Собственный капитал', false, 170, false, q.q0, q.q1),
                ('e150', 'e170', '22/1', 'Начальные остатки', false, 150, false, e0.opening, e1.opening),
                ('e160', 'e170', '22/2', 'Результат прошлых периодов', false, 160, false, e0.retained, e1.retained),
                ('e165', 'e170', '22/3', 'Результат текущего периода', false, 165, false, p.p0, p.p1),
                ('e163', 'e165', '22/3/1', 'Прибыль', false, 163, false, e0.profit, e1.profit),
                ('e98', 'e165', '22/3/2', 'Убытки', false, 98, false, e0.loss, e1.loss),
                ('e90', 'e165', '22/3/3', 'Несырьевые затраты', false, 90, false, e0.costs, e1.costs),
                ('e91', 'e165', '22/3/4', 'Сырьевые затраты', false, 91, false, e0.raw, e1.raw),
                ('e140', 'e165', '22/3/5', 'Приход с производства', false, 140, false, e0.receipt, e1.receipt),
                ('e95', 'e165', '22/3/6', 'Курсовая разница', false, 95, false, e0.curdiff, e1.curdiff),
                ('e115', 'e165', '22/3/7', 'Переоценка валютных остатков', false, 115, false, e0.reval + rv.r0,
                 e1.reval + rv.r1),
                ('t180', NULL, '30', 'Итого пассивы', false, 180, true, l.l0 + q.q0, l.l1 + q.q1),
                ('x2', NULL, '31', '', NULL, 200, false, NULL, NULL),
                ('c110', NULL, '32', 'Проверка баланса', NULL, 110, true,
                 coalesce(a.a0, 0) - l.l0 - q.q0, coalesce(a.a1, 0) - l.l1 - q.q1)
             ) f(k, pk, ord, name, deb, ordnum, tot, v0, v1)
        UNION ALL
        -- raw-material costs and receipt from production by production unit
        SELECT 'e' || x.ordnum || ':' || x.mn, 'e' || x.ordnum, '22/3/' || CASE WHEN x.ordnum = 91 THEN 4 ELSE 5 END || '/' || m.name,
               m.name::varchar, false, x.ordnum, false, NULL, NULL, x.mn, NULL, NULL, NULL, NULL, NULL, NULL, false,
               sum(x.v0), sum(x.v1), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
        FROM (SELECT v.ordnum, p.id_manufact AS mn, v.amount AS v0, 0::numeric AS v1
              FROM bln_form_production(p_id_business, v_start, bln_after(p_at)) p
              CROSS JOIN LATERAL (VALUES (91, p.raw), (140, p.receipt)) v(ordnum, amount)
              UNION ALL
              SELECT v.ordnum, p.id_manufact, 0, v.amount
              FROM bln_form_production(p_id_business, v_old_start, bln_after(p_old_at)) p
              CROSS JOIN LATERAL (VALUES (91, p.raw), (140, p.receipt)) v(ordnum, amount)
              WHERE p_old AND p_old_at IS NOT NULL) x
        JOIN manufact m ON m.id_manufact = x.mn
        GROUP BY x.ordnum, x.mn, m.name
        HAVING sum(x.v0) <> 0 OR sum(x.v1) <> 0)
    SELECT t.k, t.pk, t.ord, t.name, t.deb, t.ordnum, t.tot, t.v0,
           CASE WHEN p_old AND t.ordnum <> 200 THEN coalesce(t.v1, 0) END,
           t.acc, t.accg, t.mn, t.mng, t.wh, t.whg, t.goods, t.cag, t.ca, t.top,
           t.c1, t.c2, t.c3, t.c4, t.c5,
           CASE WHEN p_old THEN t.o1 END, CASE WHEN p_old THEN t.o2 END, CASE WHEN p_old THEN t.o3 END,
           CASE WHEN p_old THEN t.o4 END, CASE WHEN p_old THEN t.o5 END
    FROM tree t;
END;
$$;

-- The currencies of a business's balance columns: its own currency first,
-- then its other currencies by name, five at most.
CREATE OR REPLACE FUNCTION bln_form_currencies(p_id_business integer) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT (ARRAY[b.id_currency] || ARRAY(SELECT c.id_currency FROM currency c
                                          WHERE c.id_bsn = b.id_business AND c.id_currency <> b.id_currency
                                          ORDER BY c.name COLLATE "ru-x-icu", c.id_currency))[1:5]
    FROM business b WHERE b.id_business = p_id_business
$$;

-- The balance rows in the shape of "dsBal_v2", numbered: caption rows first
-- (RowLevel -13, OrdNum k naming the k-th currency column, when p_cur or
-- p_delta), then the tree in its order (ID, parent id_Rr, RowLevel from 1).
-- p_kinds keeps only the rows of those kinds (NULL: all). Val1..5 are given
-- with p_cur, Delta1..5 with p_delta; OperSummSysCurOLD and Delta (value -
-- old) when p_old.
CREATE OR REPLACE FUNCTION bln_form_numbered(p_id_business integer, p_at timestamp, p_old boolean,
                                             p_old_at timestamp, p_minca numeric, p_cur boolean, p_delta boolean,
                                             p_kinds integer[])
RETURNS TABLE (id integer, id_rr integer, id_oper integer, rowlevel integer, rowname varchar, isdeb boolean,
               ordnum integer, istotal boolean, opersummsyscur double precision, id_acc integer,
               id_acc_group integer, id_manufact integer, id_manufact_group integer, id_warehouse integer,
               id_warehouse_group integer, id_goods integer, id_cagroup integer, id_repr integer,
               id_contragent integer, haschld boolean, ontop boolean, delta double precision,
               opersummsyscurold double precision, roword integer, tek integer, val1 double precision,
               delta1 double precision, val2 double precision, delta2 double precision, val3 double precision,
               delta3 double precision, val4 double precision, delta4 double precision, val5 double precision,
               delta5 double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_curs integer[] := bln_form_currencies(p_id_business);
    v_caps integer := CASE WHEN p_cur OR p_delta THEN coalesce(array_length(v_curs, 1), 0) ELSE 0 END;
BEGIN
    RETURN QUERY
    WITH RECURSIVE r AS (
        SELECT f.*, (v_caps + row_number() OVER (ORDER BY f.ord COLLATE "ru-x-icu", f.k))::integer AS n
        FROM bln_form_rows(p_id_business, p_at, p_old, p_old_at, p_minca, v_curs) f
        WHERE p_kinds IS NULL OR f.ordnum = ANY (p_kinds)),
    lvl AS (
        SELECT r.k, 1 AS level FROM r WHERE r.pk IS NULL OR NOT EXISTS (SELECT 1 FROM r p WHERE p.k = r.pk)
        UNION ALL
        SELECT c.k, l.level + 1 FROM lvl l JOIN r c ON c.pk = l.k)
    SELECT c.n::integer, NULL::integer, NULL::integer, -13, cu.name, NULL::boolean, c.n::integer, NULL::boolean,
           NULL::double precision, NULL::integer, NULL::integer, NULL::integer, NULL::integer, NULL::integer,
           NULL::integer, NULL::integer, NULL::integer, NULL::integer, NULL::integer, false, false,
           NULL::double precision, NULL::double precision, c.n::integer, NULL::integer,
           NULL::double precision, NULL::double precision, NULL::double precision, NULL::double precision,
           NULL::double precision, NULL::double precision, NULL::double precision, NULL::double precision,
           NULL::double precision, NULL::double precision
    FROM unnest(v_curs[1:v_caps]) WITH ORDINALITY c(id_currency, n)
    JOIN currency cu ON cu.id_currency = c.id_currency
    UNION ALL
    SELECT r.n, p.n, NULL, l.level, r.rowname, r.isdeb, r.ordnum, r.istotal, r.val::double precision,
           r.id_acc, r.id_acc_group, r.id_manufact, r.id_manufact_group, r.id_warehouse, r.id_warehouse_group,
           r.id_goods, r.id_cagroup, NULL, r.id_contragent,
           EXISTS (SELECT 1 FROM r x WHERE x.pk = r.k), r.ontop,
           (r.val - r.old)::double precision, r.old::double precision, r.n, NULL,
           CASE WHEN p_cur THEN r.c1 END::double precision, CASE WHEN p_delta THEN r.c1 - coalesce(r.o1, 0) END::double precision,
           CASE WHEN p_cur THEN r.c2 END::double precision, CASE WHEN p_delta THEN r.c2 - coalesce(r.o2, 0) END::double precision,
           CASE WHEN p_cur THEN r.c3 END::double precision, CASE WHEN p_delta THEN r.c3 - coalesce(r.o3, 0) END::double precision,
           CASE WHEN p_cur THEN r.c4 END::double precision, CASE WHEN p_delta THEN r.c4 - coalesce(r.o4, 0) END::double precision,
           CASE WHEN p_cur THEN r.c5 END::double precision, CASE WHEN p_delta THEN r.c5 - coalesce(r.o5, 0) END::double precision
    FROM r
    JOIN lvl l ON l.k = r.k
    LEFT JOIN r p ON p.k = r.pk
    ORDER BY 1;
END;
$$;

-- The business balance ("dsBal_v2") at "@Date" (NULL: now) in the business
-- currency: rows as bln_form_rows makes them, numbered by bln_form_numbered.
-- The previous value (OperSummSysCurOLD, Delta) is at "@DateFrom", or with
-- "@Deltaz" and no "@DateFrom" at the start of the result period (the latest
-- closing before the moment; before the first operation: 0). A negative
-- "@id_User" (the server passes the logged-in user negated) asks for the
-- counterparty states: the debtor and creditor rows alone, with the reports
-- right (6); the balance otherwise asks the balance right (15). "@TechMode" 1,
-- 2, 4 keeps the debtors, the creditors or the money. "@MinCA" gathers
-- smaller debts. With "@ClosePeriod" the balance at the moment (NULL: now) is
-- recorded as a closing (bln_rez_save: right 12, one closing a moment) with
-- its rows, and no row is returned. "@isDeBug", "@CalcAll" and "@Save" are
-- not read.
CREATE OR REPLACE FUNCTION "UN_BalanceForm_v2"(
    p_id_business integer DEFAULT NULL, p_date timestamp DEFAULT NULL, p_isdebug boolean DEFAULT NULL,
    p_closeperiod boolean DEFAULT NULL, p_calcall boolean DEFAULT NULL, p_save boolean DEFAULT NULL,
    p_datefrom timestamp DEFAULT NULL, p_minca double precision DEFAULT NULL, p_techmode integer DEFAULT NULL,
    p_deltaz boolean DEFAULT NULL, p_currez boolean DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS TABLE (id integer, id_rr integer, id_oper integer, rowlevel integer, rowname varchar, isdeb boolean,
               ordnum integer, istotal boolean, opersummsyscur double precision, id_acc integer,
               id_acc_group integer, id_manufact integer, id_manufact_group integer, id_warehouse integer,
               id_warehouse_group integer, id_goods integer, id_cagroup integer, id_repr integer,
               id_contragent integer, haschld boolean, ontop boolean, delta double precision,
               opersummsyscurold double precision, roword integer, tek integer, val1 double precision,
               delta1 double precision, val2 double precision, delta2 double precision, val3 double precision,
               delta3 double precision, val4 double precision, delta4 double precision, val5 double precision,
               delta5 double precision)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_states boolean := coalesce(p_id_user, 0) < 0;
    v_at timestamp;
    v_rez integer;
    v_old boolean := p_datefrom IS NOT NULL OR coalesce(p_deltaz, false);
BEGIN
    PERFORM bln_require_business(p_id_business);
    IF coalesce(p_closeperiod, false) THEN
        v_at := coalesce(p_date, localtimestamp(3));
        v_rez := bln_rez_save(p_id_business, v_at);
        INSERT INTO bln_rez_row (id_rez, id, id_rr, rowlevel, rowname, isdeb, ordnum, istotal, opersummsyscur,
                                 id_acc, id_acc_group, id_manufact, id_manufact_group, id_warehouse,
                                 id_warehouse_group, id_goods, id_cagroup, id_repr, id_contragent, haschld, ontop,
                                 roword)
        SELECT v_rez, f.id, f.id_rr, f.rowlevel, f.rowname, f.isdeb, f.ordnum, f.istotal, f.opersummsyscur,
               f.id_acc, f.id_acc_group, f.id_manufact, f.id_manufact_group, f.id_warehouse, f.id_warehouse_group,
               f.id_goods, f.id_cagroup, f.id_repr, f.id_contragent, f.haschld, f.ontop, f.roword
        FROM bln_form_numbered(p_id_business, v_at, false, NULL, 0, false, false, NULL) f;
        RETURN;
    END IF;
    PERFORM qrt_require_right(ARRAY[CASE WHEN v_states THEN 6 ELSE 15 END], p_id_business);
    RETURN QUERY
    SELECT * FROM bln_form_numbered(
        p_id_business, p_date, v_old,
        CASE WHEN p_datefrom IS NOT NULL THEN p_datefrom ELSE bln_form_start(p_id_business, p_date) END,
        greatest(coalesce(p_minca, 0), 0)::numeric, coalesce(p_currez, false), coalesce(p_deltaz, false),
        CASE WHEN v_states THEN ARRAY[70, 120]
             WHEN p_techmode = 1 THEN ARRAY[70] WHEN p_techmode = 2 THEN ARRAY[120] WHEN p_techmode = 4 THEN ARRAY[20]
        END);
END;
$$;

-- The business line above the balance ("dsBsnData"): the name of the
-- business currency (NAMEMain) and the number of its operations without a
-- visa up to the moment (NULL: all), neither deleted nor pending. Balance
-- right (15) or reports right (6) in the business.
CREATE OR REPLACE FUNCTION "UN_BalanceForm_BsnData_v2"(p_id_business integer DEFAULT NULL,
                                                       p_date timestamp DEFAULT NULL)
RETURNS TABLE (namemain varchar, cnt integer)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM bln_require_business(p_id_business);
    PERFORM qrt_require_right(ARRAY[15, 6], p_id_business);
    RETURN QUERY
    SELECT c.name, (SELECT count(*)::integer FROM oper o
                    WHERE o.id_business = b.id_business AND o.checkdate IS NULL AND NOT o.deleted AND NOT o.pending
                      AND o.opervid <> 201 AND (p_date IS NULL OR o.datecreate <= p_date))
    FROM business b LEFT JOIN currency c ON c.id_currency = b.id_currency
    WHERE b.id_business = p_id_business;
END;
$$;

-- The figure a balance row kind details (bln_detail_figure's codes): 60 and
-- 91 raw-material costs, 90 costs, 80, 95 and 115 rate differences, 150,
-- 160 and 163 profit, 140 receipt from production, 98 loss; NULL for any
-- other kind.
CREATE OR REPLACE FUNCTION bln_kind_figure(p_ordnum integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_ordnum IN (60, 91) THEN 1 WHEN p_ordnum = 90 THEN 2 WHEN p_ordnum IN (80, 95, 115) THEN 3
                WHEN p_ordnum IN (150, 160, 163) THEN 4 WHEN p_ordnum = 140 THEN 5 WHEN p_ordnum = 98 THEN 6 END
$$;

-- The approved journal rows (stored halves only, so no operation counts
-- twice) of a business from p_from up to p_to (exclusive, NULL open), each
-- with WorkSum, its share in the figure (bln_detail_share over its own
-- values and the result rule's parts of its line, op_result_line); only rows
-- with a share, the rows that cannot have one (bln_detail_may) left out at the
-- scan. p_id_manufact narrows the production figures (1, 5) to that
-- unit; p_id_acc and p_id_contragent narrow the rows to that account or
-- counterparty. The journal's row cap applies. One statement, inlined into
-- its caller. No right is checked here.
CREATE OR REPLACE FUNCTION bln_detail_rows(p_id_business integer, p_from timestamp, p_to timestamp, p_figure integer,
                                           p_id_manufact integer, p_id_acc integer, p_id_contragent integer)
RETURNS SETOF bln_detail
LANGUAGE sql STABLE AS $$
    SELECT s.share::double precision, r.*
    FROM (SELECT * FROM op_journal_rows(ARRAY[p_id_business], p_from, p_to, p_hasviza => true, p_mirr => false,
                                        p_id_acc => p_id_acc, p_id_contragent => p_id_contragent,
                                        p_id_business => p_id_business) j
          WHERE (p_to IS NULL OR j.datecreate < p_to)
            AND bln_detail_may(p_figure, j.opervid, j.koeff, j.opertypein, j.id_repr, j.id_manufact,
                               j.id_manufact_ext, j.crn_opersum_inv)
          OFFSET 0) r
    LEFT JOIN LATERAL op_result_line(r.opervid, r.koeff, r.opertypein, r.id_repr, r.id_manufact_ext,
                                     r.crn_opersum_inv, r.operdeltacrn, r.operratedeltacrn, r.opersummsys) x ON true
    CROSS JOIN LATERAL (SELECT bln_detail_share(p_figure, r.opervid, r.opertypein,
                                                num_nonnulls(r.id_manufact, r.id_manufact_ext) = 1,
                                                r.opersummsys * r.opertypesign, r.crn_opersum_inv, r.opersumcalced,
                                                r.amountoper, x.nature IS NOT NULL, r.koeff,
                                                coalesce(x.wareproff, 0) + coalesce(x.finproff, 0)
                                                    + coalesce(x.offproff, 0),
                                                coalesce(x.wareloss, 0) + coalesce(x.finloss, 0)
                                                    + coalesce(x.offloss, 0),
                                                coalesce(x.curproff, 0) - coalesce(x.curloss, 0)) AS share) s
    WHERE p_figure IS NOT NULL
      AND s.share IS NOT NULL
      AND (p_id_manufact IS NULL OR p_figure NOT IN (1, 5)
           OR coalesce(r.id_manufact_ext, r.id_manufact) = p_id_manufact)
    ORDER BY r.datecreate, r.id_oper, r.is_mirr, r.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY r.datecreate, r.id_oper, r.is_mirr, r.id_operware),
                            (SELECT op_journal_row_cap()))
$$;

-- The operations behind one figure of a business's balance over a period
-- ("dsBlnDetail"): rows from p_datefrom up to p_dateto exclusive
-- (bln_detail_rows), the figure the first set switch names
-- (bln_detail_figure; none: every row with its settlement value);
-- p_id_manufact narrows the production figures. Their WorkSum adds up to the
-- balance's row of the same kind over that period. A business is required,
-- with the reports right (6, the right its window opens with) or the balance
-- right (15).
CREATE OR REPLACE FUNCTION "UN_BalanceForm_Detail"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_israwz boolean DEFAULT NULL, p_isnotrawz boolean DEFAULT NULL, p_iscrn boolean DEFAULT NULL,
    p_isup boolean DEFAULT NULL, p_isdown boolean DEFAULT NULL, p_isinfrommanuf boolean DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL)
RETURNS SETOF bln_detail
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM bln_require_business(p_id_business);
    PERFORM qrt_require_right(ARRAY[6, 15], p_id_business);
    RETURN QUERY
    SELECT * FROM bln_detail_rows(p_id_business, p_datefrom, p_dateto,
                                  bln_detail_figure(p_israwz, p_isnotrawz, p_iscrn, p_isup, p_isinfrommanuf, p_isdown),
                                  p_id_manufact, NULL, NULL);
END;
$$;

-- The operations behind one figure of the balance at a moment ("dsBlnDet2",
-- NULL: now): those of the balance's result period (after the latest closing
-- before the moment, up to the moment), so their WorkSum adds up to the
-- balance's row of the switch's kind (raw-material costs 91, costs 90, rate
-- differences 95, profit 163, loss 98, receipt from production 140; with
-- p_id_manufact the unit's row below 91 or 140). No switch: nothing. Balance
-- right (15).
CREATE OR REPLACE FUNCTION "UN_BalanceForm_Detail_V2"(
    p_id_business integer DEFAULT NULL, p_date timestamp DEFAULT NULL, p_israwz boolean DEFAULT NULL,
    p_isnotrawz boolean DEFAULT NULL, p_iscrn boolean DEFAULT NULL, p_isup boolean DEFAULT NULL,
    p_isdown boolean DEFAULT NULL, p_isinfrommanuf boolean DEFAULT NULL, p_id_manufact integer DEFAULT NULL)
RETURNS SETOF bln_detail
LANGUAGE plpgsql STABLE AS $$
DECLARE
    -- The start as a value: bln_detail_rows is then planned for it.
    v_from timestamp := bln_after(bln_form_start(p_id_business, p_date));
BEGIN
    PERFORM bln_require_business(p_id_business);
    PERFORM qrt_require_right(ARRAY[15], p_id_business);
    RETURN QUERY
    SELECT * FROM bln_detail_rows(p_id_business, v_from, bln_after(p_date),
                                  nullif(bln_detail_figure(p_israwz, p_isnotrawz, p_iscrn, p_isup, p_isinfrommanuf,
                                                           p_isdown), 0),
                                  p_id_manufact, NULL, NULL);
END;
$$;

-- The operations behind one balance row ("dsBalDet"): the figure of its kind
-- (bln_kind_figure; another kind: nothing) after "@DateFrom" up to "@Date"
-- (NULL: now); without "@DateFrom" from the start of the balance's result
-- period, so WorkSum adds up to the row, and with it to the row's change
-- since then (Delta) while no closing lies between. The row's production
-- unit, account and counterparty narrow the rows; "@id_WareHouse" is not
-- read. Balance right (15).
CREATE OR REPLACE FUNCTION "UN_BalanceForm_Detail_V3"(
    p_id_business integer DEFAULT NULL, p_date timestamp DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_ordnum integer DEFAULT NULL, p_id_acc integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL,
    p_id_warehouse integer DEFAULT NULL, p_id_ca integer DEFAULT NULL)
RETURNS SETOF bln_detail
LANGUAGE plpgsql STABLE AS $$
DECLARE
    -- The start as a value: bln_detail_rows is then planned for it.
    v_from timestamp := bln_after(coalesce(p_datefrom, bln_form_start(p_id_business, p_date)));
BEGIN
    PERFORM bln_require_business(p_id_business);
    PERFORM qrt_require_right(ARRAY[15], p_id_business);
    RETURN QUERY
    SELECT * FROM bln_detail_rows(p_id_business, v_from, bln_after(p_date), bln_kind_figure(p_ordnum), p_id_manufact,
                                  p_id_acc, p_id_ca);
END;
$$;

-- The moment of the latest balance closing the session user may read (a
-- business where he holds the balance right 15); NULL when there is none.
CREATE OR REPLACE FUNCTION "RP_WHStateDates_Get"()
RETURNS TABLE (datecreate timestamp)
LANGUAGE sql STABLE AS $$
    SELECT max(r.datecreate)::timestamp FROM bln_rez r WHERE qrt_is_admin() OR qrt_has_right(15, r.id_business)
$$;
