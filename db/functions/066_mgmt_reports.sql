-- Management reports of a year by month: the cost reports 100 to 400 by their
-- definitions (db/schema/066_mgmt_reports.sql), the comparison of monthly
-- results by the result rule and the operations behind a cell of either; the
-- counterparties and goods of a business unused since a day; the samples of a
-- month.

-- The cost report's columns, as a row type: the tree's own columns.

CREATE OR REPLACE VIEW rpt_tree_cols AS
SELECT NULL::integer AS id,
       NULL::integer AS pid,
       NULL::integer AS fororder,
       NULL::varchar AS name,
       NULL::varchar AS parentname,
       NULL::double precision AS m1_c,
       NULL::double precision AS m2_c,
       NULL::double precision AS m3_c,
       NULL::double precision AS m4_c,
       NULL::double precision AS m5_c,
       NULL::double precision AS m6_c,
       NULL::double precision AS m7_c,
       NULL::double precision AS m8_c,
       NULL::double precision AS m9_c,
       NULL::double precision AS m10_c,
       NULL::double precision AS m11_c,
       NULL::double precision AS m12_c,
       NULL::double precision AS m1_nc,
       NULL::double precision AS m2_nc,
       NULL::double precision AS m3_nc,
       NULL::double precision AS m4_nc,
       NULL::double precision AS m5_nc,
       NULL::double precision AS m6_nc,
       NULL::double precision AS m7_nc,
       NULL::double precision AS m8_nc,
       NULL::double precision AS m9_nc,
       NULL::double precision AS m10_nc,
       NULL::double precision AS m11_nc,
       NULL::double precision AS m12_nc,
       NULL::double precision AS m1_total,
       NULL::double precision AS m2_total,
       NULL::double precision AS m3_total,
       NULL::double precision AS m4_total,
       NULL::double precision AS m5_total,
       NULL::double precision AS m6_total,
       NULL::double precision AS m7_total,
       NULL::double precision AS m8_total,
       NULL::double precision AS m9_total,
       NULL::double precision AS m10_total,
       NULL::double precision AS m11_total,
       NULL::double precision AS m12_total,
       NULL::double precision AS y_c,
       NULL::double precision AS y_nc,
       NULL::double precision AS y_total,
       NULL::double precision AS avg_c,
       NULL::double precision AS avg_nc,
       NULL::double precision AS avg_total;

-- Row of "dsRPT_NewRepTree": the tree's columns, then WorkSum and the journal
-- row (bln_detail). A tree row leaves the journal empty, a detail row the tree.

CREATE OR REPLACE VIEW rpt_tree_row AS
SELECT t.*, d.* FROM rpt_tree_cols t, bln_detail d WHERE false;

-- First moment of a year.
CREATE OR REPLACE FUNCTION rpt_year_start(p_year integer) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT make_timestamp(p_year, 1, 1, 0, 0, 0)
$$;

-- Whether a year can be read (a report of another year, or none, is empty).
CREATE OR REPLACE FUNCTION rpt_year_ok(p_year integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(p_year BETWEEN 1900 AND 9998, false)
$$;

-- The cost lines of a business in a year: the result rule's lines
-- (op_result_lines, read for the figure costs) of the nature costs (Koeff -1)
-- with a loss, each with that
-- loss as a positive amount (summed over a year it is the balance's costs,
-- bln_form_result), its month, whether it is cash (its own account has no
-- bank; every other line is non-cash) and what the conditions compare: the
-- rule's nature, the distributions, the own account and the counterparty.
CREATE OR REPLACE FUNCTION rpt_cost_lines(p_id_business integer, p_year integer)
RETURNS TABLE (id_oper integer, w integer, m integer, amount numeric, cash boolean, nature varchar,
               id_formaldistrib integer, id_funcdistrib integer, id_acc integer, id_contragent integer)
LANGUAGE sql STABLE AS $$
    SELECT r.id_oper, coalesce(r.id_operware, 0), extract(month FROM r.datecreate)::integer,
           (coalesce(r.wareloss, 0) + coalesce(r.finloss, 0) + coalesce(r.offloss, 0))::numeric,
           r.id_acc IS NOT NULL AND coalesce(btrim(a.bank), '') = '', r.nature, r.id_formaldistrib,
           r.id_funcdistrib, r.id_acc, r.id_contragent
    FROM op_result_lines(p_id_business, rpt_year_start(p_year), rpt_year_start(p_year + 1), p_figure => 'costs') r
    LEFT JOIN acc a ON a.id_acc = r.id_acc
    WHERE r.koeff = -1 AND coalesce(r.wareloss, 0) + coalesce(r.finloss, 0) + coalesce(r.offloss, 0) <> 0
$$;

-- Each cost line of a business's year with the item it falls in: the first
-- item of report p_repnum (NULL: of any report) by group order and id, then
-- item order and id, with a condition the line meets; NULL when none.
CREATE OR REPLACE FUNCTION rpt_cost_items(p_id_business integer, p_year integer, p_repnum integer)
RETURNS TABLE (id_oper integer, w integer, m integer, amount numeric, cash boolean, id_grp integer, id_item integer)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT ON (l.id_oper, l.w) l.id_oper, l.w, l.m, l.amount, l.cash, k.id_grp, k.id_item
    FROM rpt_cost_lines(p_id_business, p_year) l
    LEFT JOIN (SELECT c.*, g.id_grp, g.fororder AS gorder, i.fororder AS iorder
               FROM rpt_grp g
               JOIN rpt_item i ON i.id_grp = g.id_grp
               JOIN rpt_cond c ON c.id_item = i.id_item
               WHERE p_repnum IS NULL OR g.id_rep = p_repnum) k
        ON (k.nature IS NULL OR k.nature = l.nature)
       AND (k.id_formaldistrib IS NULL OR k.id_formaldistrib = l.id_formaldistrib)
       AND (k.id_funcdistrib IS NULL OR k.id_funcdistrib = l.id_funcdistrib)
       AND (k.id_acc IS NULL OR k.id_acc = l.id_acc)
       AND (k.id_contragent IS NULL OR k.id_contragent = l.id_contragent)
    ORDER BY l.id_oper, l.w, k.gorder, k.id_grp, k.iorder, k.id_item
$$;

-- The tree of cost report p_repnum for a business's year: a row per group
-- (PID NULL, ParentName empty) followed by its items (PID the group's row,
-- ParentName the group's name), every defined one, in group and item order.
-- An item's cells are the sums of its lines (rpt_cost_items) by month, cash
-- (C) and non-cash (NC); TOTAL = C + NC; the year (Y) sums the months, the
-- average (AVG) is the year over 12; a group's cells sum its items'.
CREATE OR REPLACE FUNCTION rpt_cost_tree(p_id_business integer, p_repnum integer, p_year integer)
RETURNS SETOF rpt_tree_cols
LANGUAGE sql STABLE AS $$
    WITH s AS MATERIALIZED (
        SELECT t.id_grp, t.id_item, t.m, t.cash, sum(t.amount) AS amount
        FROM rpt_cost_items(p_id_business, p_year, p_repnum) t
        WHERE t.id_item IS NOT NULL
        GROUP BY 1, 2, 3, 4),
    r AS (
        SELECT g.id_grp, i.id_item, coalesce(i.fororder, g.fororder) AS fororder,
               coalesce(i.name, g.name)::varchar AS name,
               CASE WHEN i.id_item IS NULL THEN '' ELSE g.name END::varchar AS parentname,
               row_number() OVER (ORDER BY g.fororder, g.id_grp, i.id_item IS NOT NULL, i.fororder, i.id_item)::integer
                   AS id
        FROM rpt_grp g
        CROSS JOIN LATERAL (SELECT NULL::integer AS id_item, NULL::integer AS fororder, NULL::varchar AS name
                            UNION ALL
                            SELECT i.id_item, i.fororder, i.name FROM rpt_item i WHERE i.id_grp = g.id_grp) i
        WHERE g.id_rep = p_repnum)
    SELECT r.id, CASE WHEN r.id_item IS NOT NULL THEN (SELECT p.id FROM r p WHERE p.id_grp = r.id_grp AND p.id_item IS NULL) END,
           r.fororder, r.name, r.parentname,
               x.c[1]::double precision,
               x.c[2]::double precision,
               x.c[3]::double precision,
               x.c[4]::double precision,
               x.c[5]::double precision,
               x.c[6]::double precision,
               x.c[7]::double precision,
               x.c[8]::double precision,
               x.c[9]::double precision,
               x.c[10]::double precision,
               x.c[11]::double precision,
               x.c[12]::double precision,
               x.nc[1]::double precision,
               x.nc[2]::double precision,
               x.nc[3]::double precision,
               x.nc[4]::double precision,
               x.nc[5]::double precision,
               x.nc[6]::double precision,
               x.nc[7]::double precision,
               x.nc[8]::double precision,
               x.nc[9]::double precision,
               x.nc[10]::double precision,
               x.nc[11]::double precision,
               x.nc[12]::double precision,
               (x.c[1] + x.nc[1])::double precision,
               (x.c[2] + x.nc[2])::double precision,
               (x.c[3] + x.nc[3])::double precision,
               (x.c[4] + x.nc[4])::double precision,
               (x.c[5] + x.nc[5])::double precision,
               (x.c[6] + x.nc[6])::double precision,
               (x.c[7] + x.nc[7])::double precision,
               (x.c[8] + x.nc[8])::double precision,
               (x.c[9] + x.nc[9])::double precision,
               (x.c[10] + x.nc[10])::double precision,
               (x.c[11] + x.nc[11])::double precision,
               (x.c[12] + x.nc[12])::double precision,
               x.yc::double precision,
               x.ync::double precision,
               (x.yc + x.ync)::double precision,
               (x.yc / 12)::double precision,
               (x.ync / 12)::double precision,
               ((x.yc + x.ync) / 12)::double precision
    FROM r
    CROSS JOIN LATERAL (
        SELECT ARRAY(SELECT coalesce(sum(s.amount) FILTER (WHERE s.cash), 0)
                     FROM generate_series(1, 12) k
                     LEFT JOIN s ON s.m = k AND s.id_grp = r.id_grp AND (r.id_item IS NULL OR s.id_item = r.id_item)
                     GROUP BY k ORDER BY k) AS c,
               ARRAY(SELECT coalesce(sum(s.amount) FILTER (WHERE NOT s.cash), 0)
                     FROM generate_series(1, 12) k
                     LEFT JOIN s ON s.m = k AND s.id_grp = r.id_grp AND (r.id_item IS NULL OR s.id_item = r.id_item)
                     GROUP BY k ORDER BY k) AS nc,
               (SELECT coalesce(sum(s.amount) FILTER (WHERE s.cash), 0) FROM s
                WHERE s.id_grp = r.id_grp AND (r.id_item IS NULL OR s.id_item = r.id_item)) AS yc,
               (SELECT coalesce(sum(s.amount) FILTER (WHERE NOT s.cash), 0) FROM s
                WHERE s.id_grp = r.id_grp AND (r.id_item IS NULL OR s.id_item = r.id_item)) AS ync
        -- Once a row: not pulled up into each of the columns that read it.
        OFFSET 0) x
    ORDER BY r.id
$$;

-- The cost lines behind one cell of cost report p_repnum: those of the group
-- named p_str3 and, unless p_str4 is empty, of its item named p_str4 (names
-- trimmed, in any letter case); with p_repnum -26 the lines of no item of any
-- report (the names are not read). Month p_m 1..12 that month; 13 the year,
-- each line at a twelfth (the average); 0, 14 or NULL the year. worksum adds
-- up to the cell.
CREATE OR REPLACE FUNCTION rpt_cost_cell(p_id_business integer, p_repnum integer, p_year integer, p_str3 text,
                                         p_str4 text, p_m integer)
RETURNS TABLE (id_oper integer, w integer, worksum numeric)
LANGUAGE sql STABLE AS $$
    SELECT t.id_oper, t.w, CASE WHEN p_m = 13 THEN t.amount / 12 ELSE t.amount END
    FROM rpt_cost_items(p_id_business, p_year, CASE WHEN p_repnum <> -26 THEN p_repnum END) t
    LEFT JOIN rpt_item i ON i.id_item = t.id_item
    LEFT JOIN rpt_grp g ON g.id_grp = t.id_grp
    WHERE (coalesce(p_m, 0) NOT BETWEEN 1 AND 12 OR t.m = p_m)
      AND CASE WHEN p_repnum = -26 THEN t.id_item IS NULL
               ELSE lower(btrim(g.name)) = lower(btrim(p_str3))
                    AND (nullif(btrim(p_str4), '') IS NULL OR lower(btrim(i.name)) = lower(btrim(p_str4))) END
$$;

-- The rows of the comparison of monthly results: the group and its four
-- figures, as the balance names them.
CREATE OR REPLACE FUNCTION rpt_result_items()
RETURNS TABLE (ord integer, name varchar, parentname varchar)
LANGUAGE sql IMMUTABLE AS $$
    SELECT v.ord, v.name::varchar, CASE WHEN v.ord > 0 THEN 'Результат' ELSE '' END::varchar
    FROM (VALUES (0, 'Результат'), (1, 'Прибыль'), (2, 'Убытки'), (3, 'Несырьевые затраты'),
                 (4, 'Курсовая разница')) v(ord, name)
$$;

-- The result lines of a business's year by month with their part in each
-- figure, as the balance reads the result rule (bln_form_result): profit every
-- gain but rate gains, loss the losses of lines not of the nature costs
-- (negative), costs the losses of Koeff -1 lines (negative), curdiff rate gains
-- less rate losses; part is the figure of row ord (rpt_result_items; 0 the
-- result, their sum).
CREATE OR REPLACE FUNCTION rpt_result_lines(p_id_business integer, p_year integer)
RETURNS TABLE (id_oper integer, w integer, m integer, ord integer, part numeric)
LANGUAGE sql STABLE AS $$
    SELECT x.id_oper, x.w, x.m, v.ord,
           CASE v.ord WHEN 1 THEN x.profit WHEN 2 THEN x.loss WHEN 3 THEN x.costs WHEN 4 THEN x.curdiff
                      ELSE x.profit + x.loss + x.costs + x.curdiff END
    FROM (SELECT r.id_oper, coalesce(r.id_operware, 0) AS w, extract(month FROM r.datecreate)::integer AS m,
                 (coalesce(r.wareproff, 0) + coalesce(r.finproff, 0) + coalesce(r.offproff, 0))::numeric AS profit,
                 CASE WHEN r.koeff <> -1 THEN -(coalesce(r.wareloss, 0) + coalesce(r.finloss, 0)
                                                + coalesce(r.offloss, 0))::numeric ELSE 0 END AS loss,
                 CASE WHEN r.koeff = -1 THEN -(coalesce(r.wareloss, 0) + coalesce(r.finloss, 0)
                                               + coalesce(r.offloss, 0))::numeric ELSE 0 END AS costs,
                 (coalesce(r.curproff, 0) - coalesce(r.curloss, 0))::numeric AS curdiff
          FROM op_result_lines(p_id_business, rpt_year_start(p_year), rpt_year_start(p_year + 1)) r) x
    CROSS JOIN (SELECT i.ord FROM rpt_result_items() i) v
$$;

-- The result lines behind one cell of the comparison: group p_str3 (the
-- result) or its figure p_str4; month as in rpt_cost_cell.
CREATE OR REPLACE FUNCTION rpt_result_cell(p_id_business integer, p_year integer, p_str3 text, p_str4 text,
                                           p_m integer)
RETURNS TABLE (id_oper integer, w integer, worksum numeric)
LANGUAGE sql STABLE AS $$
    SELECT l.id_oper, l.w, CASE WHEN p_m = 13 THEN l.part / 12 ELSE l.part END
    FROM rpt_result_lines(p_id_business, p_year) l
    JOIN rpt_result_items() i ON i.ord = l.ord
    WHERE (coalesce(p_m, 0) NOT BETWEEN 1 AND 12 OR l.m = p_m) AND l.part <> 0
      AND lower(btrim(p_str3)) = lower((SELECT g.name FROM rpt_result_items() g WHERE g.ord = 0))
      AND CASE WHEN nullif(btrim(p_str4), '') IS NULL THEN i.ord = 0
               ELSE lower(i.name) = lower(btrim(p_str4)) AND i.ord > 0 END
$$;

-- "dsRPT_NewRepTree". A negative business asks for the tree of cost report
-- "@RepNum" (rpt_cost_tree) of that business's "@Year"; a positive one for the
-- operations behind a cell as journal rows with WorkSum, their part in it,
-- adding up to the cell: "@RepNum" 100..400 a cost report's cell
-- (rpt_cost_cell: group "@Str3", item "@Str4", month "@M"), -26 the cost lines
-- of no report, 0 a cell of the comparison of monthly results
-- (rpt_result_cell). The balance right (15) in the business (its absolute
-- value); no business or year, or an unknown report: no rows.
CREATE OR REPLACE FUNCTION "RPT_NewRepTree_v3"(p_id_business integer DEFAULT NULL, p_repnum integer DEFAULT NULL,
                                               p_year integer DEFAULT NULL, p_str3 text DEFAULT NULL,
                                               p_str4 text DEFAULT NULL, p_m integer DEFAULT NULL)
RETURNS SETOF rpt_tree_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer := abs(p_id_business);
    v_parts jsonb;
    v_ids integer[];
BEGIN
    IF coalesce(v_bsn, 0) = 0 OR NOT rpt_year_ok(p_year) THEN
        RETURN;
    END IF;
    PERFORM qrt_require_right(ARRAY[15], v_bsn);
    IF p_id_business < 0 THEN
        RETURN QUERY
        SELECT t.*, NULL::double precision, (NULL::op_journal).* FROM rpt_cost_tree(v_bsn, p_repnum, p_year) t
        ORDER BY t.id;
        RETURN;
    END IF;
    SELECT jsonb_object_agg(c.k, c.worksum) INTO v_parts
    FROM (SELECT x.id_oper || ':' || x.w AS k, sum(x.worksum) AS worksum
          FROM (SELECT * FROM rpt_cost_cell(v_bsn, p_repnum, p_year, p_str3, p_str4, p_m)
                WHERE p_repnum <> 0
                UNION ALL
                SELECT * FROM rpt_result_cell(v_bsn, p_year, p_str3, p_str4, p_m)
                WHERE p_repnum = 0) x
          GROUP BY 1) c;
    IF v_parts IS NULL THEN
        RETURN;
    END IF;
    -- The ids as a value, not a subquery: an argument with a subquery keeps
    -- op_journal_rows from being inlined and planned for the call's values.
    v_ids := ARRAY(SELECT DISTINCT split_part(k, ':', 1)::integer FROM jsonb_object_keys(v_parts) k);
    RETURN QUERY
    SELECT (NULL::rpt_tree_cols).*, (v_parts ->> (j.id_oper || ':' || coalesce(j.id_operware, 0)))::double precision, j.*
    FROM op_journal_rows(ARRAY[v_bsn], rpt_year_start(p_year), NULL, v_ids,
                         p_hasviza => true, p_mirr => false, p_id_business => v_bsn) j
    WHERE j.datecreate < rpt_year_start(p_year + 1) AND v_parts ? (j.id_oper || ':' || coalesce(j.id_operware, 0))
    ORDER BY j.datecreate, j.id_oper, j.id_operware;
END;
$$;

-- "dsRepSvod": the comparison of monthly results of a business's "@Year" by
-- the result rule as the balance reads it (rpt_result_lines): the group
-- "Результат" (ID 1) and its figures "Прибыль", "Убытки", "Несырьевые
-- затраты", "Курсовая разница" (PID 1); month totals, the year (so the
-- year's figures are the balance's over that year) and the average (the year
-- over 12). The group sums its figures. "@ID" is not read. The balance right
-- (15) in the business; no business or year: no rows.
CREATE OR REPLACE FUNCTION "RPT_NewRepSVOD"(p_id_business integer DEFAULT NULL, p_year integer DEFAULT NULL,
                                            p_id integer DEFAULT NULL)
RETURNS TABLE (id integer, pid integer, fororder integer, name varchar, parentname varchar, m1_total double precision, m2_total double precision, m3_total double precision, m4_total double precision, m5_total double precision, m6_total double precision, m7_total double precision, m8_total double precision, m9_total double precision, m10_total double precision, m11_total double precision, m12_total double precision,
               y_total double precision, avg_total double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF coalesce(p_id_business, 0) < 1 OR NOT rpt_year_ok(p_year) THEN
        RETURN;
    END IF;
    PERFORM qrt_require_right(ARRAY[15], p_id_business);
    RETURN QUERY
    WITH f AS MATERIALIZED (
        SELECT l.ord, l.m, sum(l.part) AS s FROM rpt_result_lines(p_id_business, p_year) l GROUP BY 1, 2)
    SELECT i.ord + 1, CASE WHEN i.ord > 0 THEN 1 END, i.ord, i.name, i.parentname,
           x.t[1]::double precision,
           x.t[2]::double precision,
           x.t[3]::double precision,
           x.t[4]::double precision,
           x.t[5]::double precision,
           x.t[6]::double precision,
           x.t[7]::double precision,
           x.t[8]::double precision,
           x.t[9]::double precision,
           x.t[10]::double precision,
           x.t[11]::double precision,
           x.t[12]::double precision,
           x.y::double precision,
           (x.y / 12)::double precision
    FROM rpt_result_items() i
    CROSS JOIN LATERAL (
        SELECT ARRAY(SELECT coalesce(sum(f.s), 0) FROM generate_series(1, 12) k
                     LEFT JOIN f ON f.m = k AND f.ord = i.ord GROUP BY k ORDER BY k) AS t,
               (SELECT coalesce(sum(f.s), 0) FROM f WHERE f.ord = i.ord) AS y
        OFFSET 0) x
    ORDER BY i.ord;
END;
$$;

-- "dsRPT_OLD_CA": the counterparties of a business (one of the session
-- user's, those he may see) whose last listed operation (op_balance_listed,
-- through any of their representatives) lies before the end of the day
-- "@LastDate", and those never used (LastDate empty); OperSummSysCur the
-- settlement now in the business currency (UN_CASumm summed), CatName the
-- group. No business or day: no rows.
CREATE OR REPLACE FUNCTION "RPT_OLD_CA"(p_id_business integer DEFAULT NULL, p_lastdate timestamp DEFAULT NULL)
RETURNS TABLE (id integer, name varchar, opersummsyscur double precision, lastdate timestamp, catname varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_contragent, c.name, (SELECT sum(s.summ) FROM "UN_CASumm"(c.id_contragent) s), u.last, g.name
    FROM contragent c
    LEFT JOIN ca_group g ON g.id_cagroup = c.id_cagroup
    LEFT JOIN LATERAL (SELECT max(o.datecreate) AS last
                       FROM repr r JOIN oper o ON o.id_repr = r.id_repr
                       WHERE r.id_contragent = c.id_contragent
                         AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)) u ON true
    WHERE p_lastdate IS NOT NULL AND p_id_business > 0
      AND c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND ((SELECT NOT qrt_user_limited()) OR ref_ca_visible(c.id_contragent))
      AND (u.last IS NULL OR u.last < date_trunc('day', p_lastdate) + interval '1 day')
    ORDER BY c.name COLLATE "ru-x-icu", c.id_contragent
$$;

-- "dsRPT_OLD_WARE": the goods of a business (one of the session user's) whose
-- last listed operation with a line of them lies before the end of the day
-- "@LastDate", and those never used (LastDate empty); OperSummSysCur the
-- stock's value now over all warehouses (op_stock_now), CatName the category.
-- No business or day: no rows.
CREATE OR REPLACE FUNCTION "RPT_OLD_WARE"(p_id_business integer DEFAULT NULL, p_lastdate timestamp DEFAULT NULL)
RETURNS TABLE (id integer, name varchar, opersummsyscur double precision, lastdate timestamp, catname varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.name, (op_stock_now(g.id_goods, NULL)).val::double precision, u.last, c.name
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    LEFT JOIN LATERAL (SELECT max(o.datecreate) AS last
                       FROM oper_ware w JOIN oper o ON o.id_oper = w.id_oper
                       WHERE w.id_goods = g.id_goods
                         AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)) u ON true
    WHERE p_lastdate IS NOT NULL AND p_id_business > 0
      AND c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND (u.last IS NULL OR u.last < date_trunc('day', p_lastdate) + interval '1 day')
    ORDER BY g.name COLLATE "ru-x-icu", g.id_goods
$$;

-- The goods lines of samples in the session user's businesses from p_from
-- (NULL: the first) up to p_to exclusive, of sample p_ordnum (NULL: every
-- one). A sample is an order number: the comment, trimmed, of approved
-- warehouse operations between a warehouse and a production unit. qty and val
-- are the line's movement of the warehouse in base units and at warehouse
-- cost (op_stock_move): negative a raw material out to production, positive
-- a product received from it.
CREATE OR REPLACE FUNCTION rpt_sample_lines(p_from timestamp, p_to timestamp, p_ordnum text)
RETURNS TABLE (ordnum text, id_oper integer, id_operware integer, datecreate timestamp, id_goods integer, qty numeric,
               val numeric, id_warehouse integer, id_manufact integer, id_warehouse_ext integer,
               id_manufact_ext integer, opcomment varchar)
LANGUAGE sql STABLE AS $$
    SELECT btrim(o.opcomment), o.id_oper, w.id_operware, o.datecreate, w.id_goods, m.qty, m.val, o.id_warehouse,
           o.id_manufact, o.id_warehouse_ext, o.id_manufact_ext, o.opcomment
    FROM oper o
    JOIN oper_ware w ON w.id_oper = o.id_oper
    CROSS JOIN LATERAL (SELECT x.qty, x.val FROM op_stock_move x
                        WHERE x.id_oper = o.id_oper AND x.id_operware = w.id_operware OFFSET 0) m
    WHERE o.id_business IN (SELECT unnest(ref_bsn_ids(NULL)))
      AND o.opervid = 1 AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
      AND num_nonnulls(o.id_warehouse, o.id_warehouse_ext) = 1 AND num_nonnulls(o.id_manufact, o.id_manufact_ext) = 1
      AND o.opcomment IS NOT NULL AND btrim(o.opcomment) <> ''
      AND (p_ordnum IS NULL OR btrim(o.opcomment) = btrim(p_ordnum))
      AND (p_from IS NULL OR o.datecreate >= p_from) AND o.datecreate < p_to
      AND m.qty <> 0
$$;

-- "dsOrb": the samples of month "@M" of "@Year" (rpt_sample_lines), or with
-- "@OrdNum" that sample's lines of the month. A sample's row: MinDateCreate its
-- first line's moment, SummRaw the cost of the raw materials sent to
-- production, the product (the goods item received with the largest value:
-- id_Goods, ProdName, AmountFact in base units, SummProd), the other products
-- received (OtherName, SummOther), CAName the counterparty of its latest
-- operation with one up to the month's end, Cnt its lines before the month (a
-- sample carried over). A line's row: SummOper its value (positive),
-- AmountOper its base quantity, PriceOper their ratio, ReprName the own
-- warehouse, SrcName the production unit. Its lines' SummOper add up to
-- SummRaw + SummProd + SummOther. No valid month or year: no rows.
CREATE OR REPLACE FUNCTION "Rep_2014_TestPrint"(p_m integer DEFAULT NULL, p_year integer DEFAULT NULL,
                                                p_ordnum text DEFAULT NULL)
RETURNS TABLE (ordnum varchar, mindatecreate timestamp, amountfact double precision, summprod double precision,
               summraw double precision, summother double precision, id_goods integer, caname varchar,
               prodname varchar, othername varchar, cnt integer, id_oper integer, datecreate timestamp,
               amountoper double precision, priceoper double precision, summoper double precision,
               typename varchar, goodsname varchar, srcname varchar, reprname varchar, otype integer,
               id_warehouse integer, id_manufact integer, id_warehouse_ext integer, id_manufact_ext integer,
               opcomment varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_from timestamp;
    v_to timestamp;
BEGIN
    IF coalesce(p_m NOT BETWEEN 1 AND 12, true) OR NOT rpt_year_ok(p_year) THEN
        RETURN;
    END IF;
    v_from := make_timestamp(p_year, p_m, 1, 0, 0, 0);
    v_to := v_from + interval '1 month';
    IF nullif(btrim(p_ordnum), '') IS NOT NULL THEN
        RETURN QUERY
        SELECT l.ordnum::varchar, NULL::timestamp, NULL::double precision, NULL::double precision,
               NULL::double precision, NULL::double precision, l.id_goods, NULL::varchar, NULL::varchar,
               NULL::varchar, NULL::integer, l.id_oper, l.datecreate, abs(l.qty)::double precision,
               abs(l.val / l.qty)::double precision, abs(l.val)::double precision,
               CASE WHEN l.qty > 0 THEN 'Приход' ELSE 'Расход' END::varchar, g.name, mn.name, wh.name, 1,
               l.id_warehouse, l.id_manufact, l.id_warehouse_ext, l.id_manufact_ext, l.opcomment
        FROM rpt_sample_lines(v_from, v_to, p_ordnum) l
        JOIN goods g ON g.id_goods = l.id_goods
        LEFT JOIN warehouse wh ON wh.id_warehouse = coalesce(l.id_warehouse, l.id_warehouse_ext)
        LEFT JOIN manufact mn ON mn.id_manufact = coalesce(l.id_manufact, l.id_manufact_ext)
        ORDER BY l.datecreate, l.id_oper, l.id_operware;
        RETURN;
    END IF;
    RETURN QUERY
    WITH l AS MATERIALIZED (SELECT * FROM rpt_sample_lines(v_from, v_to, NULL)),
    p AS (SELECT l.ordnum, l.id_goods, sum(l.qty) AS qty, sum(l.val) AS val,
                 row_number() OVER (PARTITION BY l.ordnum ORDER BY sum(l.val) DESC, l.id_goods) AS n
          FROM l WHERE l.qty > 0 GROUP BY 1, 2),
    u AS (SELECT l.ordnum, min(l.datecreate) AS first, coalesce(sum(-l.val) FILTER (WHERE l.qty < 0), 0) AS raw
          FROM l GROUP BY 1)
    SELECT u.ordnum::varchar, u.first, main.qty::double precision, coalesce(main.val, 0)::double precision,
           u.raw::double precision, coalesce(oth.val, 0)::double precision, main.id_goods, ca.name, gm.name,
           oth.names::varchar, prev.cnt, NULL::integer, NULL::timestamp, NULL::double precision,
           NULL::double precision, NULL::double precision, NULL::varchar, NULL::varchar, NULL::varchar,
           NULL::varchar, NULL::integer, NULL::integer, NULL::integer, NULL::integer, NULL::integer, NULL::varchar
    FROM u
    LEFT JOIN p main ON main.ordnum = u.ordnum AND main.n = 1
    LEFT JOIN goods gm ON gm.id_goods = main.id_goods
    LEFT JOIN LATERAL (SELECT sum(p.val) AS val, string_agg(g.name, ', ' ORDER BY g.name) AS names
                       FROM p JOIN goods g ON g.id_goods = p.id_goods
                       WHERE p.ordnum = u.ordnum AND p.n > 1) oth ON true
    LEFT JOIN LATERAL (SELECT c.name
                       FROM oper o
                       JOIN repr r ON r.id_repr = o.id_repr
                       JOIN contragent c ON c.id_contragent = r.id_contragent
                       WHERE btrim(o.opcomment) = u.ordnum AND o.opcomment IS NOT NULL AND o.datecreate < v_to
                         AND o.id_business IN (SELECT unnest(ref_bsn_ids(NULL)))
                         AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
                       ORDER BY o.datecreate DESC, o.id_oper DESC
                       LIMIT 1) ca ON true
    CROSS JOIN LATERAL (SELECT count(*)::integer AS cnt FROM rpt_sample_lines(NULL, v_from, u.ordnum) x) prev
    ORDER BY u.first, u.ordnum;
END;
$$;
