-- Production order costing: settings, the operations of an order and the
-- reads of the order windows. Reading needs right 1001 or 1002 in some
-- business, changing right 1001 (095_costing_members.sql).
--
-- Order N's operations are the approved, live warehouse operations of the
-- business InvLineBsn whose comment, trimmed, is the whole number N ("12"
-- never matches "123"), of any date. Each of their goods lines moves goods
-- between a warehouse and the production unit or customer facing it. Per goods
-- item and unit the lines add up to a net quantity moved to the unit: a net
-- receipt from the unit makes the pair a product, anything else moved to a unit
-- is raw material (plates included). Quantities are in base units, values are
-- the warehouse cost of op_stock_move in the business currency.

-- Refuses a read unless the session user holds right 1001 or 1002 somewhere.
CREATE OR REPLACE FUNCTION inv_require_read() RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[1001, 1002], NULL);
END;
$$;

-- Refuses a change unless the session user holds right 1001 somewhere.
CREATE OR REPLACE FUNCTION inv_require_change() RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[1001], NULL);
END;
$$;

-- A costing setting as an integer with its default.
CREATE OR REPLACE FUNCTION inv_setting(p_name text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT qrt_setting_int(p_name, CASE p_name
        WHEN 'InvCostBsn' THEN 24 WHEN 'InvLineBsn' THEN 43 WHEN 'InvMnForm' THEN 41
        WHEN 'InvMnPrint' THEN 37 WHEN 'InvMnLam' THEN 36 WHEN 'InvMnCut' THEN 39
        WHEN 'InvPlateCategory' THEN 1437 END)
$$;

-- The production units of a site (1 form, 2 printing with the form unit's
-- raw materials, 3 lamination, 4 cutting).
CREATE OR REPLACE FUNCTION inv_site_units(p_site integer) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT CASE p_site
        WHEN 1 THEN ARRAY[inv_setting('InvMnForm')]
        WHEN 2 THEN ARRAY[inv_setting('InvMnPrint'), inv_setting('InvMnForm')]
        WHEN 3 THEN ARRAY[inv_setting('InvMnLam')]
        WHEN 4 THEN ARRAY[inv_setting('InvMnCut')]
        ELSE '{}'::integer[] END
$$;

-- An order number typed as text: the whole number it writes, blanks around
-- it ignored, NULL for any other text (leading zeros too, as an operation's
-- comment "012" is not order 12).
CREATE OR REPLACE FUNCTION inv_num(p_text text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN btrim(p_text) ~ '^(0|[1-9][0-9]{0,8})$' THEN btrim(p_text)::integer END
$$;

-- The number of an order: the stored one of a saved order, else the number
-- typed for a new one.
CREATE OR REPLACE FUNCTION inv_order_num(p_id_project integer, p_prjnum integer) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN coalesce(p_id_project, -1) >= 1
                THEN (SELECT p.prjnum FROM inv_project p WHERE p.id_project = p_id_project)
                ELSE p_prjnum END
$$;

-- The goods lines of order p_num (see the file's rule): qty and val are what
-- moved from the warehouse to the unit or customer (negative: back to the
-- warehouse), in base units and at warehouse cost; sale is the line's own value
-- in the business currency.
CREATE OR REPLACE FUNCTION inv_order_lines(p_num integer)
RETURNS TABLE (id_oper integer, id_operware integer, datecreate timestamp, id_goods integer, id_manufact integer,
               id_repr integer, qty numeric, val numeric, sale numeric)
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, w.id_operware, o.datecreate, w.id_goods, coalesce(o.id_manufact_ext, o.id_manufact), o.id_repr,
           -m.qty, -m.val,
           op_value_bsn(op_line_value(w.amountoper, w.priceoper), o.id_currencyoper, b.id_currency, o.datecreate,
                        o.ratebsn)
    FROM oper o
    JOIN business b ON b.id_business = o.id_business
    JOIN oper_ware w ON w.id_oper = o.id_oper
    -- Lateral and kept apart (OFFSET 0), so the movement is read per line,
    -- not the whole view.
    CROSS JOIN LATERAL (SELECT x.qty, x.val FROM op_stock_move x
                        WHERE x.id_oper = o.id_oper AND x.id_operware = w.id_operware OFFSET 0) m
    WHERE btrim(o.opcomment) = p_num::text AND o.opcomment IS NOT NULL
      AND o.id_business = inv_setting('InvLineBsn')
      AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending AND o.opervid = 1
      AND num_nonnulls(o.id_warehouse, o.id_warehouse_ext) = 1
      AND num_nonnulls(o.id_manufact, o.id_manufact_ext, o.id_repr) = 1
$$;

-- The lines of order p_num with the unit's pair classified: product when the
-- goods item's net quantity to that unit is below 0. Customer lines have no
-- unit and are never products.
CREATE OR REPLACE FUNCTION inv_order_flow(p_num integer)
RETURNS TABLE (id_oper integer, id_operware integer, datecreate timestamp, id_goods integer, id_manufact integer,
               id_repr integer, qty numeric, val numeric, sale numeric, product boolean)
LANGUAGE sql STABLE AS $$
    SELECT l.*, l.id_manufact IS NOT NULL
                AND sum(l.qty) OVER (PARTITION BY l.id_goods, l.id_manufact) < 0
    FROM inv_order_lines(p_num) l
$$;

-- Whether a goods item is a plate (its category is InvPlateCategory).
CREATE OR REPLACE FUNCTION inv_is_plate(p_id_goods integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM goods g WHERE g.id_goods = p_id_goods
                   AND g.id_ctg_goods = inv_setting('InvPlateCategory'))
$$;

-- The costing settings ("dsInvSettings"): name and value.
CREATE OR REPLACE FUNCTION "Inv_SettingsGet"()
RETURNS TABLE (name varchar, value text)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY SELECT s.name, s.value FROM qrt_setting s WHERE s.name LIKE 'Inv%' ORDER BY s.name;
END;
$$;

-- A costing dictionary value by code; the business is not part of the key.
-- No row for a code without an entry.
CREATE OR REPLACE FUNCTION "GetINV_Form"(p_id_business integer DEFAULT NULL, p_extid integer DEFAULT NULL)
RETURNS TABLE (price double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY SELECT f.price FROM inv_form f WHERE f.id_form = p_extid AND f.price IS NOT NULL;
END;
$$;

-- Site p_ordnum (1..4): its line id and its hourly rate, the dictionary value
-- of code 999 + p_ordnum. No row for another number.
CREATE OR REPLACE FUNCTION "INV_LinesPrice"(p_ordnum integer DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_lines integer, timeprice double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY
    SELECT l.id_lines, (SELECT f.price FROM inv_form f WHERE f.id_form = 999 + l.ordnum)
    FROM inv_lines l WHERE l.ordnum = p_ordnum;
END;
$$;

-- The id of the order this session inserted last (Inv_ProjectAdd); no row
-- before any insert.
CREATE OR REPLACE FUNCTION "Inv_ProjectGetMax"()
RETURNS TABLE (id_project integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY SELECT nullif(current_setting('qrt.inv_project', true), '')::integer
                 WHERE nullif(current_setting('qrt.inv_project', true), '') IS NOT NULL;
END;
$$;

-- An order's header with the names of its checkers.

CREATE OR REPLACE VIEW inv_project_prop AS
SELECT p.id_project, p.name, p.id_user, p.prjnum, p.prjdate, p.datecreate, p.id_inv, p.disabled, p.amount1, p.amount2,
       p.inv1, p.inv2, p.price, p.klishe_inv1, p.klishe_inv2, p.klishe_price, p.klishe_amount, p.time_formprice,
       p.time_form1, p.time_form2, p.time_form_time, p.time_form_tuning, p.time_formdelta, p.time_printprice,
       p.time_print1, p.time_print2, p.time_print_time, p.time_print_tuning, p.time_printdelta, p.time_lamprice,
       p.time_lam1, p.time_lam2, p.time_lam_time, p.time_lam_tuning, p.time_lamdelta, p.time_rezprice, p.time_rez1,
       p.time_rez2, p.time_rez_time, p.time_rez_tuning, p.time_rezdelta, p.raw_formamount, p.raw_form1,
       p.raw_form2, p.raw_formpricestat, p.raw_formdelta, p.raw_printamount, p.raw_print1, p.raw_print2,
       p.raw_printpricestat, p.raw_printdelta, p.raw_lamamount, p.raw_lam1, p.raw_lam2, p.raw_lampricestat,
       p.raw_lamdelta, p.raw_rezamount, p.raw_rez1, p.raw_rez2, p.raw_rezpricestat, p.raw_rezdelta, p.id_goods,
       p.wname, p.calcdate, p.checkdate, p.id_main, p.klishe_price2, p.klishe_amount2, p.last_updated AS lastupdated,
       p.id_lc, p.comment, p.inv_prev, p.inv_real, p.kl_prev, p.kl_real, p.kl_price, p.price_real, p.komposit,
       p.ownname, p.checkdatefact, p.sendfact, p.xxxdate, p.id_checker, p.id_checkerfff,
       op_user_fio(p.id_checker)::varchar(152) AS fio, op_user_fio(p.id_checkerfff)::varchar(152) AS fiofff,
       p.id_bsn, p.old_ppp, p.linenum
FROM inv_project p;

-- One order's header ("dsPP"); no row for -1 (a new order) or an unknown id.
CREATE OR REPLACE FUNCTION "Inv_ProjectGetProp"(p_id_project integer DEFAULT NULL)
RETURNS SETOF inv_project_prop
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY SELECT * FROM inv_project_prop v WHERE v.id_project = p_id_project;
END;
$$;

-- Row of "dsInvWare": a journal row (empty for material rows), then the
-- material fields and the detail figures.

CREATE OR REPLACE VIEW inv_ware_row AS
SELECT j.*, NULL::integer AS id_inv_ware, NULL::integer AS id_project, NULL::double precision AS amountplan,
       NULL::double precision AS priceplan, NULL::double precision AS amount, NULL::double precision AS summ,
       NULL::varchar(255) AS gname, NULL::varchar(10) AS msname, NULL::varchar(255) AS mnname,
       NULL::integer AS pllid_goods, NULL::double precision AS amountoper126, NULL::double precision AS summoper126
FROM op_journal j WHERE false;

-- Material rows and cost detail of an order ("dsInvWare"); the order is
-- p_id_project, or for a new order (-1) the number p_prjnum.
-- Mode 1: the stored rows, each with the fact Amount and Summ of its goods item
-- and unit (net moved to the unit, base units, warehouse cost; the first row of
-- a pair takes it), then the raw materials moved to a unit that no row plans,
-- with ids 0, -1, -2 ... Mode 126: the raw-material lines (of unit p_id_manufact
-- when given) as journal rows with AmountOper126 / SummOper126 their quantity
-- and value; mode -126: the product lines, received quantity and value
-- positive. The mode-126 values of a unit add up to its rows' Summ.
CREATE OR REPLACE FUNCTION "Inv_WareGetList"(p_id_project integer DEFAULT NULL, p_prjnum integer DEFAULT NULL,
                                             p_id_manufact integer DEFAULT NULL, p_mode integer DEFAULT NULL)
RETURNS SETOF inv_ware_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_num integer;
    v_bsn integer := inv_setting('InvLineBsn');
    v_plate integer := inv_setting('InvPlateCategory');
BEGIN
    PERFORM inv_require_read();
    v_num := inv_order_num(p_id_project, p_prjnum);
    IF coalesce(p_mode, 1) = 1 THEN
        RETURN QUERY
        WITH pairs AS (
            SELECT f.id_goods, f.id_manufact, sum(f.qty) AS qty, sum(f.val) AS val, bool_or(f.product) AS product
            FROM inv_order_flow(v_num) f WHERE f.id_manufact IS NOT NULL
            GROUP BY f.id_goods, f.id_manufact
        ), stored AS (
            SELECT w.*, row_number() OVER (PARTITION BY w.id_goods, w.id_manufact ORDER BY w.id_inv_ware) AS rn
            FROM inv_ware w WHERE w.id_project = p_id_project AND p_id_project >= 1
        ), rows AS (
            SELECT s.id_inv_ware, s.id_project, s.id_goods, s.id_measure, s.id_manufact, s.amountplan, s.priceplan,
                   CASE WHEN s.rn = 1 THEN p.qty END AS amount, CASE WHEN s.rn = 1 THEN p.val END AS summ,
                   0 AS part
            FROM stored s LEFT JOIN pairs p ON p.id_goods = s.id_goods AND p.id_manufact = s.id_manufact
            UNION ALL
            SELECT 1 - row_number() OVER (ORDER BY m.name COLLATE "ru-x-icu", g.name COLLATE "ru-x-icu", p.id_goods)::integer,
                   p_id_project, p.id_goods, g.id_measure, p.id_manufact, NULL, NULL, p.qty, p.val, 1
            FROM pairs p
            JOIN goods g ON g.id_goods = p.id_goods
            JOIN manufact m ON m.id_manufact = p.id_manufact
            WHERE NOT p.product AND (p.qty <> 0 OR p.val <> 0)
              AND NOT EXISTS (SELECT 1 FROM stored s WHERE s.id_goods = p.id_goods AND s.id_manufact = p.id_manufact)
        )
        SELECT x.*
        FROM rows r
        JOIN goods g ON g.id_goods = r.id_goods
        LEFT JOIN measure ms ON ms.id_measure = r.id_measure
        LEFT JOIN manufact mn ON mn.id_manufact = r.id_manufact
        CROSS JOIN LATERAL jsonb_populate_record(NULL::inv_ware_row, jsonb_build_object(
            'id_goods', r.id_goods, 'id_measure', r.id_measure, 'id_manufact', r.id_manufact,
            'id_inv_ware', r.id_inv_ware, 'id_project', r.id_project, 'amountplan', r.amountplan,
            'priceplan', r.priceplan, 'amount', r.amount, 'summ', r.summ, 'gname', g.name,
            'msname', ms.shortname, 'mnname', mn.name,
            'pllid_goods', CASE WHEN g.id_ctg_goods = v_plate THEN g.id_goods END)) x
        ORDER BY r.part, CASE WHEN r.part = 0 THEN r.id_inv_ware ELSE -r.id_inv_ware END;
    ELSIF p_mode IN (126, -126) THEN
        RETURN QUERY
        WITH l AS (
            SELECT f.* FROM inv_order_flow(v_num) f
            WHERE f.id_manufact IS NOT NULL AND f.product = (p_mode = -126)
              AND (p_id_manufact IS NULL OR f.id_manufact = p_id_manufact)
        )
        SELECT j.*, NULL::integer, NULL::integer, NULL::double precision, NULL::double precision,
               NULL::double precision, NULL::double precision, NULL::varchar(255), NULL::varchar(10),
               NULL::varchar(255), NULL::integer,
               (CASE WHEN p_mode = -126 THEN -l.qty ELSE l.qty END)::double precision,
               (CASE WHEN p_mode = -126 THEN -l.val ELSE l.val END)::double precision
        FROM op_journal_rows(ARRAY[v_bsn], NULL, NULL, p_ids => coalesce((SELECT array_agg(DISTINCT l.id_oper) FROM l), '{}'),
                             p_mirr => false, p_id_business => v_bsn) j
        JOIN l ON l.id_operware = j.id_operware
        ORDER BY j.datecreate, j.id_oper, j.id_operware;
    END IF;
END;
$$;

-- Issue rows of an order ("dsInvWare2"), the order number given as text (any
-- other text: no rows): per goods item and unit the net quantity moved to the
-- unit (negative for products), then, when the cutting unit (InvMnCut)
-- delivered products, a row with id_Goods -1 and their quantity. Limited to one
-- unit when p_id_manufact is given; p_mode is not used.
CREATE OR REPLACE FUNCTION "Inv_InvWare_V2"(p_opcomment text DEFAULT NULL, p_id_manufact integer DEFAULT NULL,
                                            p_mode integer DEFAULT NULL)
RETURNS TABLE (id_goods integer, id_manufact_ext integer, amountoper double precision, name varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY
    WITH pairs AS (
        SELECT f.id_goods, f.id_manufact, sum(f.qty) AS qty, bool_or(f.product) AS product
        FROM inv_order_flow(inv_num(p_opcomment)) f
        WHERE f.id_manufact IS NOT NULL AND (p_id_manufact IS NULL OR f.id_manufact = p_id_manufact)
        GROUP BY f.id_goods, f.id_manufact
    )
    SELECT x.id_goods, x.id_manufact, x.qty, x.name
    FROM (
        SELECT -1 AS id_goods, p.id_manufact, -sum(p.qty)::double precision AS qty,
               'Готовая продукция'::varchar AS name, 0 AS part
        FROM pairs p WHERE p.product AND p.id_manufact = inv_setting('InvMnCut')
        GROUP BY p.id_manufact
        UNION ALL
        SELECT p.id_goods, p.id_manufact, p.qty::double precision, g.name, 1
        FROM pairs p JOIN goods g ON g.id_goods = p.id_goods
    ) x
    ORDER BY x.part, x.id_manufact, x.name COLLATE "ru-x-icu", x.id_goods;
END;
$$;

-- Cost detail of one site of an order ("dsInvCalc"): the raw-material lines of
-- the site's units (p_mode 2, 3 or 4, inv_site_units; p_id_manufact narrows to
-- one unit), plates left out (they are the form site's cost), as journal rows
-- with WorkSum their value, so that they add up to the site's raw-material
-- fact. The order number is "@OPComment" as text
-- ("@OrdN" when it is empty); "@OperTypeIn" is not used. Another mode: no rows.
CREATE OR REPLACE FUNCTION "Inv_InvCalc"(p_opcomment text DEFAULT NULL, p_ordn integer DEFAULT NULL,
                                         p_id_manufact integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
                                         p_mode integer DEFAULT NULL)
RETURNS SETOF bln_detail
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer := inv_setting('InvLineBsn');
    v_num integer := coalesce(inv_num(p_opcomment), p_ordn);
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY
    WITH l AS (
        SELECT f.* FROM inv_order_flow(v_num) f
        WHERE NOT f.product AND f.id_manufact = ANY (inv_site_units(p_mode)) AND NOT inv_is_plate(f.id_goods)
          AND (p_id_manufact IS NULL OR f.id_manufact = p_id_manufact)
    )
    SELECT l.val::double precision, j.*
    FROM op_journal_rows(ARRAY[v_bsn], NULL, NULL, p_ids => coalesce((SELECT array_agg(DISTINCT l.id_oper) FROM l), '{}'),
                         p_mirr => false, p_id_business => v_bsn) j
    JOIN l ON l.id_operware = j.id_operware
    ORDER BY j.datecreate, j.id_oper, j.id_operware;
END;
$$;

-- Consumption report of an order ("dsBuh"): the order is p_id_project, or for
-- a new order the number typed (p_prjnum). Mode 1: product lines (received
-- quantity and value, per line with its date); 2: raw materials per goods item
-- over all units; 10: shipments to customers, S_ord 110 the plates and 120 the
-- film, Summ their own value; 13: the film row of mode 10 alone. Another mode:
-- no rows.
CREATE OR REPLACE FUNCTION "Inv_WareGetList_Buh"(p_id_project integer DEFAULT NULL, p_prjnum text DEFAULT NULL,
                                                 p_tm integer DEFAULT NULL)
RETURNS TABLE (id_goods integer, id_ctg_goods integer, id_measure integer, amount double precision,
               summ double precision, datecreate timestamp, gname varchar, msname varchar, s_ord integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_num integer;
BEGIN
    PERFORM inv_require_read();
    v_num := inv_order_num(p_id_project, inv_num(p_prjnum));
    IF p_tm = 1 THEN
        RETURN QUERY
        SELECT g.id_goods, g.id_ctg_goods, g.id_measure, (-f.qty)::double precision, (-f.val)::double precision,
               f.datecreate, g.name, m.shortname, NULL::integer
        FROM inv_order_flow(v_num) f
        JOIN goods g ON g.id_goods = f.id_goods
        LEFT JOIN measure m ON m.id_measure = g.id_measure
        WHERE f.product
        ORDER BY f.datecreate, f.id_oper, f.id_operware;
    ELSIF p_tm = 2 THEN
        RETURN QUERY
        SELECT g.id_goods, g.id_ctg_goods, g.id_measure, sum(f.qty)::double precision, sum(f.val)::double precision,
               max(f.datecreate), g.name, m.shortname, NULL::integer
        FROM inv_order_flow(v_num) f
        JOIN goods g ON g.id_goods = f.id_goods
        LEFT JOIN measure m ON m.id_measure = g.id_measure
        WHERE f.id_manufact IS NOT NULL AND NOT f.product
        GROUP BY g.id_goods, m.shortname
        ORDER BY g.name COLLATE "ru-x-icu", g.id_goods;
    ELSIF p_tm IN (10, 13) THEN
        RETURN QUERY
        SELECT NULL::integer, NULL::integer, NULL::integer, x.qty, x.sale, x.last, n.name, NULL::varchar, x.s_ord
        FROM (
            SELECT CASE WHEN inv_is_plate(f.id_goods) THEN 110 ELSE 120 END AS s_ord,
                   sum(f.qty)::double precision AS qty, sum(f.sale)::double precision AS sale,
                   max(f.datecreate) AS last
            FROM inv_order_flow(v_num) f WHERE f.id_repr IS NOT NULL
            GROUP BY 1
        ) x
        CROSS JOIN LATERAL (SELECT CASE x.s_ord WHEN 110 THEN 'Клише' ELSE 'Пленка' END::varchar AS name) n
        WHERE p_tm = 10 OR x.s_ord = 120
        ORDER BY x.s_ord;
    END IF;
END;
$$;

-- The composition dictionary ("dsInvDict") of one kind, or of every kind for
-- NULL, in the order of entry, deleted entries included.
CREATE OR REPLACE FUNCTION "Inv_DictGetList"(p_xtype integer DEFAULT NULL)
RETURNS TABLE (id_inv_dict integer, xtype integer, val varchar, deleted boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM inv_require_read();
    RETURN QUERY SELECT d.id_inv_dict, d.xtype, d.val, d.deleted FROM inv_dict d
                 WHERE p_xtype IS NULL OR d.xtype = p_xtype ORDER BY d.id_inv_dict;
END;
$$;

-- A composition text split into its layers ("dsInvC"), the inverse of the
-- composition frame's text: layers are separated by "/"; a layer is a material,
-- a thickness and a colour written together, each a live dictionary value of
-- its kind or left out. The first split that reads the whole layer wins:
-- longer materials first, then longer thicknesses, the rest being a colour or
-- empty. Rows ID 1..5 with the entry ids ID1..ID3, 0 for none; a layer that
-- cannot be read gives zeros.
CREATE OR REPLACE FUNCTION "Inv_DictCalc"(p_komp text DEFAULT NULL)
RETURNS TABLE (id integer, id1 integer, id2 integer, id3 integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_layer text;
    v_n integer := 0;
    v_m record;
    v_t record;
    v_c integer;
    v_found boolean;
BEGIN
    PERFORM inv_require_read();
    IF coalesce(p_komp, '') = '' THEN
        RETURN;
    END IF;
    FOREACH v_layer IN ARRAY string_to_array(p_komp, '/') LOOP
        v_n := v_n + 1;
        EXIT WHEN v_n > 5;
        v_found := false;
        FOR v_m IN
            SELECT x.id, x.val FROM (
                SELECT d.id_inv_dict AS id, d.val FROM inv_dict d
                WHERE d.xtype = 1 AND NOT d.deleted AND left(v_layer, length(d.val)) = d.val
                UNION ALL SELECT 0, '') x
            ORDER BY length(x.val) DESC, x.id
        LOOP
            FOR v_t IN
                SELECT x.id, x.val FROM (
                    SELECT d.id_inv_dict AS id, d.val FROM inv_dict d
                    WHERE d.xtype = 2 AND NOT d.deleted
                      AND left(substr(v_layer, length(v_m.val) + 1), length(d.val)) = d.val
                    UNION ALL SELECT 0, '') x
                ORDER BY length(x.val) DESC, x.id
            LOOP
                v_c := NULL;
                IF length(v_layer) = length(v_m.val) + length(v_t.val) THEN
                    v_c := 0;
                ELSE
                    SELECT d.id_inv_dict INTO v_c FROM inv_dict d
                    WHERE d.xtype = 3 AND NOT d.deleted AND d.val = substr(v_layer, length(v_m.val) + length(v_t.val) + 1)
                    ORDER BY d.id_inv_dict LIMIT 1;
                END IF;
                IF v_c IS NOT NULL THEN
                    id := v_n; id1 := v_m.id; id2 := v_t.id; id3 := v_c;
                    v_found := true;
                    RETURN NEXT;
                    EXIT;
                END IF;
            END LOOP;
            EXIT WHEN v_found;
        END LOOP;
        IF NOT v_found THEN
            id := v_n; id1 := 0; id2 := 0; id3 := 0;
            RETURN NEXT;
        END IF;
    END LOOP;
END;
$$;
