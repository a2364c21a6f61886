-- Goods lines of operations: add, change, delete (the statements of the line
-- providers), the lines of an operation and of a reservation. A line follows
-- the rules of its operation (op_require_changeable); lines of an approved
-- operation are posted again after every change, so stock is checked and
-- valued as at a visa. The line call of the save road and of the wizards is
-- in 047_wizards_return.sql.

-- Base units in one unit of a line's measure for a goods item: 1 for the item's
-- own measure (or none), the item's recorded factor, or the factor of a measure
-- derived from the item's measure; any other measure is refused.
CREATE OR REPLACE FUNCTION op_measure_koef(p_id_goods integer, p_id_measure integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_koef double precision;
    v_base integer;
BEGIN
    SELECT g.id_measure INTO v_base FROM goods g WHERE g.id_goods = p_id_goods;
    IF p_id_measure IS NULL OR p_id_measure = v_base THEN
        RETURN 1;
    END IF;
    SELECT gm.koef INTO v_koef FROM goods_measure gm WHERE gm.id_goods = p_id_goods AND gm.id_measure = p_id_measure;
    IF v_koef IS NULL THEN
        SELECT m.koef INTO v_koef FROM measure m WHERE m.id_measure = p_id_measure AND m.id_basemeasure = v_base;
    END IF;
    IF v_koef IS NULL OR v_koef <= 0 THEN
        RAISE EXCEPTION 'Единица измерения не подходит для товара "%"',
            (SELECT g.name FROM goods g WHERE g.id_goods = p_id_goods);
    END IF;
    RETURN v_koef::numeric;
END;
$$;

-- The checks of a line's values against its operation.
CREATE OR REPLACE FUNCTION op_check_line(p_oper oper, p_id_goods integer, p_amount double precision) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT op_has_lines(p_oper.opervid) THEN
        RAISE EXCEPTION 'У операции этого вида нет перечня товаров';
    END IF;
    IF p_id_goods IS NULL THEN
        RAISE EXCEPTION 'Не выбран товар';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
                   WHERE g.id_goods = p_id_goods AND c.id_business = p_oper.id_business) THEN
        RAISE EXCEPTION 'Товар не найден в бизнесе операции';
    END IF;
    IF p_amount IS NULL OR p_amount < 0 THEN
        RAISE EXCEPTION 'Количество товара должно быть не меньше нуля';
    END IF;
END;
$$;

DROP FUNCTION IF EXISTS op_lines_changed(oper);

-- After a change of lines: header totals, the reservation they belong to or
-- ship (op_require_reservation_kept), and when approved posting and the stock
-- that the lines brought before the change (p_keys, op_incoming_keys).
CREATE OR REPLACE FUNCTION op_lines_changed(p_oper oper, p_keys integer[] DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM op_refresh_totals(p_oper.id_oper);
    IF p_oper.opervid = 201 THEN
        PERFORM op_require_reservation_kept(p_oper.id_oper);
    ELSE
        PERFORM op_require_reservation_kept(p_oper.id_operparent, p_oper.id_oper);
    END IF;
    IF p_oper.checkdate IS NOT NULL THEN
        PERFORM op_post(p_oper.id_oper);
        PERFORM op_require_stock_kept(p_keys, p_oper.datecreate, 'изменить операцию');
    END IF;
END;
$$;

-- Adds a goods line to an operation; answers the line's id.
CREATE OR REPLACE FUNCTION "OP_OperWareAdd"(
    p_id_oper integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
    p_amountoper double precision DEFAULT NULL, p_priceoper double precision DEFAULT NULL,
    p_summsys double precision DEFAULT NULL, p_priceinv double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_id integer;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    PERFORM op_check_line(o, p_id_goods, p_amountoper);
    INSERT INTO oper_ware (id_oper, id_goods, id_measure, amountoper, priceoper, summsys, priceinv, realkoef)
    VALUES (o.id_oper, p_id_goods, op_ref(p_id_measure), p_amountoper, coalesce(p_priceoper, 0),
            coalesce(p_summsys, 0), p_priceinv, op_measure_koef(p_id_goods, op_ref(p_id_measure)))
    RETURNING id_operware INTO v_id;
    PERFORM op_lines_changed(o);
    RETURN v_id;
END;
$$;

-- Changes a goods line; answers 1.
CREATE OR REPLACE FUNCTION "OP_OperWareEdit"(
    p_id_operware integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
    p_amountoper double precision DEFAULT NULL, p_priceoper double precision DEFAULT NULL,
    p_summsys double precision DEFAULT NULL, p_priceinv double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock((SELECT w.id_oper FROM oper_ware w WHERE w.id_operware = p_id_operware));
    PERFORM op_require_changeable(o);
    PERFORM op_check_line(o, p_id_goods, p_amountoper);
    v_keys := op_incoming_keys(o.id_oper);
    UPDATE oper_ware
    SET id_goods = p_id_goods, id_measure = op_ref(p_id_measure), amountoper = p_amountoper,
        priceoper = coalesce(p_priceoper, 0), summsys = coalesce(p_summsys, 0), priceinv = p_priceinv,
        realkoef = op_measure_koef(p_id_goods, op_ref(p_id_measure))
    WHERE id_operware = p_id_operware;
    PERFORM op_lines_changed(o, v_keys);
    RETURN 1;
END;
$$;

-- Deletes a goods line; answers 1.
CREATE OR REPLACE FUNCTION "OP_OperWareDel"(p_id_operware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock((SELECT w.id_oper FROM oper_ware w WHERE w.id_operware = p_id_operware));
    PERFORM op_require_changeable(o);
    v_keys := op_incoming_keys(o.id_oper);
    DELETE FROM oper_ware WHERE id_operware = p_id_operware;
    PERFORM op_lines_changed(o, v_keys);
    RETURN 1;
END;
$$;

-- The goods lines of an operation the session user may see (none for -1 and
-- other unknown ids); AmountOperBaseMS is the quantity in base units.
CREATE OR REPLACE FUNCTION "OP_OperGetWare_v2"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_operware integer, id_oper integer, amountoper double precision, id_measure integer,
               priceoper double precision, summsys double precision, priceinv double precision, id_goods integer,
               measurename varchar, realkoef double precision, amountoperbasems double precision,
               warename varchar, wareid_main integer)
LANGUAGE sql STABLE AS $$
    SELECT w.id_operware, w.id_oper, w.amountoper::double precision, w.id_measure, w.priceoper::double precision,
           w.summsys::double precision, w.priceinv::double precision, w.id_goods,
           coalesce(m.shortname, m.name), w.realkoef::double precision,
           (w.amountoper * w.realkoef)::double precision, g.name, g.id_main
    FROM oper o
    JOIN oper_ware w ON w.id_oper = o.id_oper
    JOIN goods g ON g.id_goods = w.id_goods
    LEFT JOIN measure m ON m.id_measure = coalesce(w.id_measure, g.id_measure)
    WHERE o.id_oper = p_id_oper AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext)
    ORDER BY w.id_operware
$$;

-- The part of a shipped total (base units) that falls to one reservation line
-- of a goods item: the lines take it in order, each up to its own amount
-- (p_base) after the lines before it (p_before); the last line also takes what
-- was shipped beyond the reservation.
CREATE OR REPLACE FUNCTION op_reservation_share(p_total numeric, p_before numeric, p_base numeric, p_last boolean)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_last THEN greatest(coalesce(p_total, 0) - p_before, 0)
                ELSE least(greatest(coalesce(p_total, 0) - p_before, 0), p_base) END
$$;

-- A sum shipped against a goods item, in proportion to a line's part of the
-- quantity (all of it to the last line when no quantity was shipped).
CREATE OR REPLACE FUNCTION op_reservation_sum(p_sum numeric, p_share numeric, p_total numeric, p_last boolean)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_total > 0 THEN coalesce(p_sum, 0) * p_share / p_total
                WHEN p_last THEN coalesce(p_sum, 0) ELSE 0 END
$$;

-- Quantities shipped against each line of a reservation, in the line's measure:
-- written (_2) counts every child warehouse operation not deleted, issued (_1)
-- only the approved ones; sums likewise. Lines of the same goods item share
-- them in their order (op_reservation_share).
CREATE OR REPLACE FUNCTION op_reservation_lines(p_id_oper integer)
RETURNS TABLE (id_operware integer, written numeric, issued numeric, summoper_2 numeric, summsys_2 numeric,
               summoper_1 numeric, summsys_1 numeric)
LANGUAGE sql STABLE AS $$
    WITH l AS (
        SELECT w.id_operware, w.id_goods, w.realkoef, w.amountoper * w.realkoef AS base,
               coalesce(sum(w.amountoper * w.realkoef) OVER (PARTITION BY w.id_goods ORDER BY w.id_operware
                                                             ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)
                   AS before,
               w.id_operware = max(w.id_operware) OVER (PARTITION BY w.id_goods) AS last
        FROM oper_ware w
        WHERE w.id_oper = p_id_oper),
    t AS (
        SELECT cw.id_goods,
               sum(cw.amountoper * cw.realkoef) AS q2,
               sum(cw.amountoper * cw.realkoef) FILTER (WHERE c.checkdate IS NOT NULL) AS q1,
               sum(op_line_value(cw.amountoper, cw.priceoper)) AS so2, sum(cw.summsys) AS ss2,
               sum(op_line_value(cw.amountoper, cw.priceoper)) FILTER (WHERE c.checkdate IS NOT NULL) AS so1,
               sum(cw.summsys) FILTER (WHERE c.checkdate IS NOT NULL) AS ss1
        FROM oper c
        JOIN oper_ware cw ON cw.id_oper = c.id_oper
        WHERE c.id_operparent = p_id_oper AND NOT c.deleted AND NOT c.pending AND op_moves_stock(c.opervid)
        GROUP BY cw.id_goods),
    x AS (
        SELECT l.id_operware, l.realkoef, l.last, t.*,
               op_reservation_share(t.q2, l.before, l.base, l.last) AS share2,
               op_reservation_share(t.q1, l.before, l.base, l.last) AS share1
        FROM l LEFT JOIN t ON t.id_goods = l.id_goods)
    SELECT x.id_operware, x.share2 / x.realkoef, x.share1 / x.realkoef,
           op_reservation_sum(x.so2, x.share2, x.q2, x.last), op_reservation_sum(x.ss2, x.share2, x.q2, x.last),
           op_reservation_sum(x.so1, x.share1, x.q1, x.last), op_reservation_sum(x.ss1, x.share1, x.q1, x.last)
    FROM x
$$;

-- The goods lines of a reservation with what was written out and issued
-- against them; "@Mode" does not change the rows.
CREATE OR REPLACE FUNCTION "OP_OperGetWare_v201"(p_id_oper integer DEFAULT NULL, p_mode integer DEFAULT NULL)
RETURNS TABLE (id_operware integer, id_oper integer, amountoper double precision, id_measure integer,
               priceoper double precision, summsys double precision, priceinv double precision, id_goods integer,
               measurename varchar, realkoef double precision, amountoperbasems double precision,
               warename varchar, wareid_main integer, amountoperbasems_2 double precision,
               amountoperbasems_1 double precision, id_raw integer, id_extraw integer, id_service integer,
               summoper_2 double precision, summsys_2 double precision, priceinv_2 double precision,
               dmname varchar, summoper_1 double precision, summsys_1 double precision,
               priceinv_1 double precision)
LANGUAGE sql STABLE AS $$
    SELECT l.id_operware, l.id_oper, l.amountoper, l.id_measure, l.priceoper, l.summsys, l.priceinv, l.id_goods,
           l.measurename, l.realkoef, l.amountoperbasems, l.warename, l.wareid_main,
           s.written::double precision, s.issued::double precision, w.id_raw, w.id_extraw, w.id_service,
           s.summoper_2::double precision, s.summsys_2::double precision, NULL::double precision, l.measurename,
           s.summoper_1::double precision, s.summsys_1::double precision, NULL::double precision
    FROM "OP_OperGetWare_v2"(p_id_oper) l
    JOIN oper_ware w ON w.id_operware = l.id_operware
    JOIN op_reservation_lines(p_id_oper) s ON s.id_operware = l.id_operware
    ORDER BY l.id_operware
$$;
