-- The result reports by counterparty ("dsCAPrfLoss", right 2006) and by goods
-- ("dsWarePrfLoss", right 2007) and the operation lines behind one of their
-- rows ("dsPrfLoss", either right), all summing op_result_lines. Periods come
-- as the windows send them: "@DateFrom" (NULL: from the first operation) up to
-- "@DateTo" / "@Date" inclusive, to the millisecond (NULL: now). A typed
-- operation ("@id_Oper") reads that operation alone, in its own business and
-- whatever the period; an unknown one reads nothing. Without a business and
-- an operation, or with a first moment after the last, nothing is read.

-- The business a result report reads: the operation's when one is given (NULL
-- when it is unknown), else the business sent (NULL below 1). The user must
-- hold one of the rights there.
CREATE OR REPLACE FUNCTION pl_result_business(p_id_business integer, p_id_oper integer, p_rights integer[])
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_oper IS NOT NULL THEN
        SELECT o.id_business INTO v_bsn FROM oper o WHERE o.id_oper = p_id_oper AND NOT o.pending;
    ELSIF p_id_business >= 1 THEN
        v_bsn := p_id_business;
    END IF;
    IF v_bsn IS NOT NULL THEN
        PERFORM qrt_require_right(p_rights, v_bsn);
    END IF;
    RETURN v_bsn;
END;
$$;

-- The exclusive upper bound of a period whose last moment is sent.
CREATE OR REPLACE FUNCTION pl_result_upto(p_last timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_last + interval '1 millisecond'
$$;

-- Result by counterparty: a root row "Итого" over a row per counterparty group
-- ("Без группы" for counterparties in none) over its counterparties, and a
-- row "Без контрагента" under the root for lines without one. ID is the row
-- key, id_CAGroup the parent row's ID, id_CAGroup2 the group. Every row sums
-- the rule's figures of the lines below it; Rent = RealWareProff / InvSumm ×
-- 100. Every counterparty of the business the user sees has a row unless
-- "@OnlyNotZerro", which leaves out rows whose figures are all zero.
CREATE OR REPLACE FUNCTION "UN_CAPrfLoss"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, p_onlynotzerro boolean DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS TABLE (id integer, name varchar, id_contragent integer, id_cagroup integer, id_cagroup2 integer,
               wareproff double precision, wareloss double precision, finproff double precision,
               finloss double precision, offproff double precision, offloss double precision,
               curproff double precision, curloss double precision, invsumm double precision,
               realwareproff double precision, rent double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn integer := pl_result_business(p_id_business, p_id_oper, ARRAY[2006]);
    v_limited boolean := qrt_user_limited();
BEGIN
    IF v_bsn IS NULL OR (p_id_oper IS NULL AND p_datefrom > p_dateto) THEN
        RETURN;
    END IF;
    RETURN QUERY
    WITH l AS (
        SELECT r.id_contragent AS ca, sum(r.wareproff) AS wp, sum(r.wareloss) AS wl, sum(r.finproff) AS fp,
               sum(r.finloss) AS fl, sum(r.offproff) AS op, sum(r.offloss) AS ol, sum(r.curproff) AS cp,
               sum(r.curloss) AS cl, sum(r.invsumm) AS inv, sum(r.realwareproff) AS rwp
        FROM op_result_lines(v_bsn, CASE WHEN p_id_oper IS NULL THEN p_datefrom END,
                             CASE WHEN p_id_oper IS NULL THEN pl_result_upto(p_dateto) END, p_id_oper) r
        GROUP BY r.id_contragent),
    -- Levels: 0 root, 1 group (key: group id, 0 none, -1 lines without a counterparty), 2 counterparty.
    c AS (
        SELECT ca.id_contragent AS ca, coalesce(ca.id_cagroup, 0) AS grp, ca.name
        FROM contragent ca
        WHERE ca.id_business = v_bsn AND (NOT v_limited OR ref_ca_visible(ca.id_contragent))
          AND (p_id_oper IS NULL OR ca.id_contragent IN (SELECT l.ca FROM l))),
    k AS (
        SELECT 2 AS lvl, c.ca AS key, c.grp, c.name, l.* FROM c LEFT JOIN l ON l.ca = c.ca
        UNION ALL
        SELECT 1, -1, NULL, 'Без контрагента', l.* FROM l WHERE l.ca IS NULL),
    g AS (
        SELECT 1 AS lvl, k.grp AS key, min(coalesce(cg.name, 'Без группы')) AS name,
               sum(k.wp) AS wp, sum(k.wl) AS wl, sum(k.fp) AS fp, sum(k.fl) AS fl, sum(k.op) AS op, sum(k.ol) AS ol,
               sum(k.cp) AS cp, sum(k.cl) AS cl, sum(k.inv) AS inv, sum(k.rwp) AS rwp
        FROM k LEFT JOIN ca_group cg ON cg.id_cagroup = k.grp
        WHERE k.lvl = 2
        GROUP BY k.grp),
    a AS (
        SELECT k.lvl, k.key, k.grp, k.name, k.wp, k.wl, k.fp, k.fl, k.op, k.ol, k.cp, k.cl, k.inv, k.rwp FROM k
        UNION ALL
        SELECT g.lvl, g.key, NULL, g.name, g.wp, g.wl, g.fp, g.fl, g.op, g.ol, g.cp, g.cl, g.inv, g.rwp FROM g
        UNION ALL
        SELECT 0, 0, NULL, 'Итого', sum(l.wp), sum(l.wl), sum(l.fp), sum(l.fl), sum(l.op), sum(l.ol), sum(l.cp),
               sum(l.cl), sum(l.inv), sum(l.rwp) FROM l),
    f AS (
        SELECT a.*, coalesce(a.wp, 0) AS wp0, coalesce(a.wl, 0) AS wl0, coalesce(a.fp, 0) AS fp0,
               coalesce(a.fl, 0) AS fl0, coalesce(a.op, 0) AS op0, coalesce(a.ol, 0) AS ol0,
               coalesce(a.cp, 0) AS cp0, coalesce(a.cl, 0) AS cl0, coalesce(a.inv, 0) AS inv0,
               coalesce(a.rwp, 0) AS rwp0
        FROM a),
    n AS (
        SELECT f.*, row_number() OVER (ORDER BY f.lvl, f.key = -1, f.key = 0, f.name, f.key)::integer AS rid
        FROM f
        WHERE NOT coalesce(p_onlynotzerro, false)
           OR greatest(abs(f.wp0), abs(f.wl0), abs(f.fp0), abs(f.fl0), abs(f.op0), abs(f.ol0), abs(f.cp0),
                       abs(f.cl0), abs(f.inv0), abs(f.rwp0)) >= 0.005)
    SELECT n.rid, n.name::varchar, CASE WHEN n.lvl = 2 THEN n.key END,
           (SELECT p.rid FROM n p WHERE p.lvl = n.lvl - 1 AND (n.lvl = 1 OR p.key = n.grp)),
           CASE WHEN n.lvl = 2 THEN nullif(n.grp, 0) WHEN n.lvl = 1 AND n.key > 0 THEN n.key END,
           n.wp0, n.wl0, n.fp0, n.fl0, n.op0, n.ol0, n.cp0, n.cl0, n.inv0, n.rwp0,
           CASE WHEN n.inv0 <> 0 THEN n.rwp0 / n.inv0 * 100 END
    FROM n
    ORDER BY n.rid;
END;
$$;
COMMENT ON FUNCTION "UN_CAPrfLoss" IS
    'Результат по контрагентам ("dsCAPrfLoss"): корень "Итого", группы, контрагенты; суммы op_result_lines за период; право 2006';

-- Result by goods: a row per goods item (node key -1, parent its category)
-- under its categories (node key the category, parent the category above,
-- NULL on top). Goods figures and rate differences of the lines with goods;
-- category rows sum the goods below them. Every goods item of the business
-- has a row unless "@OnlyNotZerro", which leaves out rows whose figures are
-- all zero.
CREATE OR REPLACE FUNCTION "UN_WarePrfLoss"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, p_onlynotzerro boolean DEFAULT NULL)
RETURNS TABLE (id integer, id_ctg_goods integer, id_basectg_goods integer, id_goods integer, name varchar,
               wareproff double precision, wareloss double precision, curproff double precision,
               curloss double precision, invsumm double precision, realwareproff double precision,
               rent double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn integer := pl_result_business(p_id_business, p_id_oper, ARRAY[2007]);
BEGIN
    IF v_bsn IS NULL OR (p_id_oper IS NULL AND p_datefrom > p_dateto) THEN
        RETURN;
    END IF;
    RETURN QUERY
    WITH l AS (
        SELECT r.id_goods AS gd, sum(r.wareproff) AS wp, sum(r.wareloss) AS wl, sum(r.curproff) AS cp,
               sum(r.curloss) AS cl, sum(r.invsumm) AS inv, sum(r.realwareproff) AS rwp
        FROM op_result_lines(v_bsn, CASE WHEN p_id_oper IS NULL THEN p_datefrom END,
                             CASE WHEN p_id_oper IS NULL THEN pl_result_upto(p_dateto) END, p_id_oper) r
        WHERE r.id_goods IS NOT NULL
        GROUP BY r.id_goods),
    gs AS (
        SELECT g.id_goods AS gd, g.id_ctg_goods AS ctg, g.name, l.wp, l.wl, l.cp, l.cl, l.inv, l.rwp
        FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods AND c.id_business = v_bsn
        LEFT JOIN l ON l.gd = g.id_goods
        WHERE p_id_oper IS NULL OR l.gd IS NOT NULL),
    cs AS (
        SELECT u.id_ctg AS ctg, sum(gs.wp) AS wp, sum(gs.wl) AS wl, sum(gs.cp) AS cp, sum(gs.cl) AS cl,
               sum(gs.inv) AS inv, sum(gs.rwp) AS rwp
        FROM gs JOIN gr_goods_up(ARRAY(SELECT gs.gd FROM gs)) u ON u.id_goods = gs.gd
        GROUP BY u.id_ctg),
    a AS (
        SELECT 1 AS lvl, gs.gd, -1 AS node, gs.ctg AS parent, gs.name, coalesce(gs.wp, 0) AS wp,
               coalesce(gs.wl, 0) AS wl, coalesce(gs.cp, 0) AS cp, coalesce(gs.cl, 0) AS cl,
               coalesce(gs.inv, 0) AS inv, coalesce(gs.rwp, 0) AS rwp
        FROM gs
        UNION ALL
        SELECT 0, NULL, c.id_ctg_goods, c.id_basectg_goods, c.name, coalesce(cs.wp, 0), coalesce(cs.wl, 0),
               coalesce(cs.cp, 0), coalesce(cs.cl, 0), coalesce(cs.inv, 0), coalesce(cs.rwp, 0)
        FROM cs JOIN ctg_goods c ON c.id_ctg_goods = cs.ctg)
    SELECT (row_number() OVER (ORDER BY a.lvl, a.name, a.node, a.gd))::integer, a.node, a.parent, a.gd, a.name::varchar,
           a.wp, a.wl, a.cp, a.cl, a.inv, a.rwp, CASE WHEN a.inv <> 0 THEN a.rwp / a.inv * 100 END
    FROM a
    WHERE NOT coalesce(p_onlynotzerro, false)
       OR greatest(abs(a.wp), abs(a.wl), abs(a.cp), abs(a.cl), abs(a.inv), abs(a.rwp)) >= 0.005
    ORDER BY 1;
END;
$$;
COMMENT ON FUNCTION "UN_WarePrfLoss" IS
    'Результат по товарам ("dsWarePrfLoss"): категории и товары; суммы op_result_lines строк с товаром за период; право 2007';

-- The lines behind a result row ("dsPrfLoss"): each line of op_result_lines
-- for the business, period or operation, narrowed to a counterparty and a
-- goods item when given, with the figures of the kinds switched on (the
-- others empty) and the line's journal row; a line whose chosen figures are
-- all zero is left out. No kind switched on reads every kind. Right 2006 or
-- 2007 in the business; the journal's row cap applies. "@NeedOperData" is
-- always the journal row.
-- Row of the lines behind a result row: the line's keys and figures before
-- its journal row.
CREATE OR REPLACE VIEW pl_result_detail AS
SELECT NULL::integer AS id_oper2, NULL::integer AS id_operware2, NULL::double precision AS wareproff,
       NULL::double precision AS wareloss, NULL::double precision AS finproff, NULL::double precision AS finloss,
       NULL::double precision AS offproff, NULL::double precision AS offloss, NULL::double precision AS curproff,
       NULL::double precision AS curloss, NULL::double precision AS invsumm,
       NULL::double precision AS realwareproff, j.*
FROM op_journal j WHERE false;

CREATE OR REPLACE FUNCTION "__UN_PrfLoss"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_date timestamp DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_id_goods integer DEFAULT NULL,
    p_needoperdata boolean DEFAULT NULL, p_wareproff boolean DEFAULT NULL, p_wareloss boolean DEFAULT NULL,
    p_finproff boolean DEFAULT NULL, p_finloss boolean DEFAULT NULL, p_offproff boolean DEFAULT NULL,
    p_offloss boolean DEFAULT NULL, p_curproff boolean DEFAULT NULL, p_curloss boolean DEFAULT NULL)
RETURNS SETOF pl_result_detail
LANGUAGE sql STABLE AS $$
    SELECT r.id_oper, r.id_operware, f.wp, f.wl, f.fp, f.fl, f.op, f.ol, f.cp, f.cl, r.invsumm, r.realwareproff, j.*
    FROM (SELECT pl_result_business(p_id_business, p_id_oper, ARRAY[2006, 2007]) AS bsn,
                 NOT (coalesce(p_wareproff, false) OR coalesce(p_wareloss, false) OR coalesce(p_finproff, false)
                      OR coalesce(p_finloss, false) OR coalesce(p_offproff, false) OR coalesce(p_offloss, false)
                      OR coalesce(p_curproff, false) OR coalesce(p_curloss, false)) AS every) c
    CROSS JOIN LATERAL op_result_lines(c.bsn, CASE WHEN p_id_oper IS NULL THEN p_datefrom END,
                                       CASE WHEN p_id_oper IS NULL THEN pl_result_upto(p_date) END, p_id_oper) r
    CROSS JOIN LATERAL (
        SELECT CASE WHEN c.every OR p_wareproff THEN r.wareproff END AS wp,
               CASE WHEN c.every OR p_wareloss THEN r.wareloss END AS wl,
               CASE WHEN c.every OR p_finproff THEN r.finproff END AS fp,
               CASE WHEN c.every OR p_finloss THEN r.finloss END AS fl,
               CASE WHEN c.every OR p_offproff THEN r.offproff END AS op,
               CASE WHEN c.every OR p_offloss THEN r.offloss END AS ol,
               CASE WHEN c.every OR p_curproff THEN r.curproff END AS cp,
               CASE WHEN c.every OR p_curloss THEN r.curloss END AS cl) f
    JOIN op_journal j ON j.id_oper = r.id_oper AND NOT j.is_mirr AND j.id_operware IS NOT DISTINCT FROM r.id_operware
    WHERE (p_id_contragent IS NULL OR r.id_contragent = p_id_contragent)
      AND (p_id_goods IS NULL OR r.id_goods = p_id_goods)
      AND greatest(abs(coalesce(f.wp, 0)), abs(coalesce(f.wl, 0)), abs(coalesce(f.fp, 0)), abs(coalesce(f.fl, 0)),
                   abs(coalesce(f.op, 0)), abs(coalesce(f.ol, 0)), abs(coalesce(f.cp, 0)), abs(coalesce(f.cl, 0)))
          >= 0.005
    ORDER BY r.datecreate, r.id_oper, r.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY r.datecreate, r.id_oper, r.id_operware),
                            (SELECT op_journal_row_cap()))
$$;
COMMENT ON FUNCTION "__UN_PrfLoss" IS
    'Строки операций за строкой результата ("dsPrfLoss"): op_result_lines с выбранными видами и строкой журнала; право 2006 или 2007';
