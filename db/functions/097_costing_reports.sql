-- Production order costing reports: the cost comparison of orders
-- ("dsInv_Rep"), the planned and actual profit of a month's orders
-- ("dsPrevFact") and the profitability of shipments by warehouse cost and by
-- order cost ("dsWPrft").

-- Refuses a period whose last moment lies before its first.
CREATE OR REPLACE FUNCTION inv_check_period(p_datefrom timestamp, p_dateto timestamp) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_datefrom > p_dateto THEN
        RAISE EXCEPTION 'Конец периода раньше его начала';
    END IF;
END;
$$;

-- Refuses a costing report without right 1001 or 1002 or over a reversed
-- period; true otherwise (a condition checked once, before any row).
CREATE OR REPLACE FUNCTION inv_report_allowed(p_datefrom timestamp, p_dateto timestamp) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM inv_require_read();
    PERFORM inv_check_period(p_datefrom, p_dateto);
    RETURN true;
END;
$$;

-- A checker's name as op_user_fio writes it, from the names of a user row
-- the report joins once (a call of op_user_fio per row reads slower).
-- Stable as concat_ws is, so the expression is inlined into the report (an
-- immutable function over a stable one runs as a call per row).
CREATE OR REPLACE FUNCTION inv_fio(p_lastname varchar, p_firstname varchar, p_middlename varchar) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(btrim(concat_ws(' ', p_lastname, p_firstname, p_middlename)), '')::varchar
$$;

-- The difference of a plan and a fact figure, a missing one counting as 0;
-- NULL when both are missing.
CREATE OR REPLACE FUNCTION inv_delta(p_plan double precision, p_fact double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_plan IS NOT NULL OR p_fact IS NOT NULL THEN coalesce(p_plan, 0) - coalesce(p_fact, 0) END
$$;

-- Cost comparison ("dsInv_Rep"): a row per live order whose PrjDate lies in
-- the period (a missing bound leaves that side open); "@id_Project" -1 or
-- NULL reads every order, another id that order alone. The figures are the
-- stored ones of the order window: Inv1 the preliminary unit cost (Inv_Prev),
-- Inv2 the actual one (Inv_Real), Price the actual sales price (Price_Real),
-- Klishe_Inv1 / Klishe_Inv2 the cliché's preliminary and actual cost (KL_PRev,
-- KL_Real), Klishe_Price its sales price (KL_Price). Raw_<site>1 and 2 are the
-- site's planned and actual raw material, Raw_<site>Delta their difference
-- (inv_delta). xxx is 1 when the actual cost is approved (fact visa), else 0;
-- FIO the plan checker, FIOFFF the fact checker. Right 1001 or 1002.
CREATE OR REPLACE FUNCTION "Inv_Rep"(p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
                                     p_id_project integer DEFAULT NULL)
RETURNS TABLE (prjnum integer, name varchar, amount1 double precision, amount2 double precision,
               inv1 double precision, inv2 double precision, price double precision,
               klishe_inv1 double precision, klishe_inv2 double precision, klishe_price double precision,
               time_form1 timestamp, time_form2 timestamp, time_formdelta timestamp,
               time_print1 timestamp, time_print2 timestamp, time_printdelta timestamp,
               time_lam1 timestamp, time_lam2 timestamp, time_lamdelta timestamp,
               time_rez1 timestamp, time_rez2 timestamp, time_rezdelta timestamp,
               raw_form1 double precision, raw_form2 double precision, raw_formdelta double precision,
               raw_print1 double precision, raw_print2 double precision, raw_printdelta double precision,
               raw_lam1 double precision, raw_lam2 double precision, raw_lamdelta double precision,
               raw_rez1 double precision, raw_rez2 double precision, raw_rezdelta double precision,
               xxx integer, calcdate timestamp, checkdate timestamp, id_main integer, id_project integer,
               komposit varchar, ownname varchar, fio varchar, fiofff varchar)
LANGUAGE sql STABLE AS $$
    SELECT p.prjnum, p.name, p.amount1, p.amount2, p.inv_prev, p.inv_real, p.price_real, p.kl_prev, p.kl_real,
           p.kl_price, p.time_form1, p.time_form2, p.time_formdelta, p.time_print1, p.time_print2,
           p.time_printdelta, p.time_lam1, p.time_lam2, p.time_lamdelta, p.time_rez1, p.time_rez2, p.time_rezdelta,
           p.raw_form1, p.raw_form2, inv_delta(p.raw_form1, p.raw_form2),
           p.raw_print1, p.raw_print2, inv_delta(p.raw_print1, p.raw_print2),
           p.raw_lam1, p.raw_lam2, inv_delta(p.raw_lam1, p.raw_lam2),
           p.raw_rez1, p.raw_rez2, inv_delta(p.raw_rez1, p.raw_rez2),
           CASE WHEN p.checkdatefact IS NULL THEN 0 ELSE 1 END, p.calcdate, p.checkdate, p.id_main, p.id_project,
           p.komposit, p.ownname, inv_fio(u1.lastname, u1.firstname, u1.middlename),
           inv_fio(u2.lastname, u2.firstname, u2.middlename)
    FROM inv_project p
    LEFT JOIN users u1 ON u1.id_user = p.id_checker
    LEFT JOIN users u2 ON u2.id_user = p.id_checkerfff
    WHERE inv_report_allowed(p_datefrom, p_dateto) AND NOT p.disabled
      AND (p_datefrom IS NULL OR p.prjdate >= p_datefrom) AND (p_dateto IS NULL OR p.prjdate <= p_dateto)
      AND (coalesce(p_id_project, -1) = -1 OR p.id_project = p_id_project)
    ORDER BY p.prjnum
$$;
COMMENT ON FUNCTION "Inv_Rep"(timestamp, timestamp, integer) IS
    'Сравнительная таблица по себестоимости ("dsInv_Rep"): живые заказы периода с сохраненными цифрами '
    'предварительной и фактической себестоимости; право 1001 или 1002';

-- Planned and actual profit ("dsPrevFact"): a row per live order dated in
-- month "@M" of "@Year", of line "@LineNum" (1 old, 2 new; NULL every line);
-- no month or year reads nothing. Money in the line business's currency, per
-- kilogram of the finished quantity Amount2 where it says so:
--   Inv1, Inv2      the preliminary and actual unit cost (Inv_Prev, Inv_Real);
--   InvDelta        Inv1 - Inv2;
--   PlenkaNKlisheTotal  the revenue of film and cliché:
--                   Price_Real x Amount2 + KL_Price x Klishe_Amount2;
--   Price           that revenue per kilogram (empty without a quantity);
--   PriceDeltaPlan, PriceDeltaFact  Price - Inv1, Price - Inv2;
--   InvPrev1, InvPrev2  the film and cliché cost: Inv1 x Amount2 + KL_PRev,
--                   Inv2 x Amount2 + KL_Real; InvPrevDelta their difference;
--   PlenkaNKlisheDelta  the result: PlenkaNKlisheTotal - InvPrev2.
-- Missing stored figures count as 0 in the sums. XXX is 1 under the fact
-- visa, else 0. Right 1001 or 1002.
CREATE OR REPLACE FUNCTION "Inv_Rep_v2"(p_m integer DEFAULT NULL, p_year integer DEFAULT NULL,
                                        p_linenum integer DEFAULT NULL)
RETURNS TABLE (id integer, id_project integer, prjnum integer, ownname varchar, name varchar, komposit varchar,
               amount1 double precision, amount2 double precision, inv1 double precision, inv2 double precision,
               invdelta double precision, price double precision, pricedeltaplan double precision,
               pricedeltafact double precision, invprev1 double precision, invprev2 double precision,
               invprevdelta double precision, plenkanklishetotal double precision,
               plenkanklishedelta double precision, calcdate timestamp, checkdate timestamp, id_main integer,
               fio varchar, fiofff varchar, raw_form2 double precision, raw_print2 double precision, xxx integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_from timestamp;
BEGIN
    PERFORM inv_require_read();
    IF p_m IS NULL OR p_year IS NULL THEN
        RETURN;
    END IF;
    IF p_m NOT BETWEEN 1 AND 12 OR p_year NOT BETWEEN 1900 AND 9999 THEN
        RAISE EXCEPTION 'Неверный месяц: %.%', p_m, p_year;
    END IF;
    v_from := make_timestamp(p_year, p_m, 1, 0, 0, 0);
    RETURN QUERY
    WITH o AS (
        SELECT p.*, coalesce(p.amount2, 0) AS qty,
               coalesce(p.price_real, 0) * coalesce(p.amount2, 0)
               + coalesce(p.kl_price, 0) * coalesce(p.klishe_amount2, 0) AS revenue,
               coalesce(p.inv_prev, 0) * coalesce(p.amount2, 0) + coalesce(p.kl_prev, 0) AS cost1,
               coalesce(p.inv_real, 0) * coalesce(p.amount2, 0) + coalesce(p.kl_real, 0) AS cost2
        FROM inv_project p
        WHERE NOT p.disabled AND p.prjdate >= v_from AND p.prjdate < v_from + interval '1 month'
          AND (p_linenum IS NULL OR p.linenum = p_linenum)),
    r AS (SELECT o.*, CASE WHEN o.qty <> 0 THEN o.revenue / o.qty END AS unitprice FROM o)
    SELECT (row_number() OVER (ORDER BY r.prjnum))::integer, r.id_project, r.prjnum, r.ownname, r.name, r.komposit,
           r.amount1, r.amount2, r.inv_prev, r.inv_real, inv_delta(r.inv_prev, r.inv_real), r.unitprice,
           r.unitprice - coalesce(r.inv_prev, 0), r.unitprice - coalesce(r.inv_real, 0), r.cost1, r.cost2,
           r.cost1 - r.cost2, r.revenue, r.revenue - r.cost2, r.calcdate, r.checkdate, r.id_main,
           op_user_fio(r.id_checker)::varchar, op_user_fio(r.id_checkerfff)::varchar, r.raw_form2, r.raw_print2,
           CASE WHEN r.checkdatefact IS NULL THEN 0 ELSE 1 END
    FROM r
    ORDER BY r.prjnum;
END;
$$;
COMMENT ON FUNCTION "Inv_Rep_v2"(integer, integer, integer) IS
    'Планируемая фактическая прибыль ("dsPrevFact"): заказы месяца и линии, себестоимость, выручка и результат '
    'за пленку и клише; право 1001 или 1002';

-- Profitability by shipments and orders ("dsWPrft"), right 2003 in the
-- business. "По складу" is the result rule (op_result_lines) summed as the
-- goods result report sums it: per goods item the lines with goods of the
-- business in the period ("@DateFrom" .. "@DateTo" inclusive; a typed
-- "@id_Oper" reads that operation alone), InvSumm the cost of the sold lines,
-- RealWareProff their profit, WareProff / WareLoss the gains and losses,
-- AmountOper2 the quantity sold in base units, Rent = RealWareProff / InvSumm
-- x 100. "По заказам": a sold line whose comment names a live order under the
-- fact visa (inv_num: the trimmed comment is the order number) costs its
-- quantity x the order's Inv_Real, converted from the line business's
-- currency to the business's at the rates of the line's day, to the kopeck;
-- every other sold line keeps its warehouse cost. Prj_Inv sums those costs,
-- Prj_WareProff = the lines' value (InvSumm + RealWareProff) - Prj_Inv,
-- Prj_Rent = Prj_WareProff / Prj_Inv x 100; a row none of whose lines names
-- such an order has them empty. Rows: every goods item of the business (node
-- key -1, parent its category) under its categories (node key the category,
-- parent the one above), a category summing the goods below it.
-- "@IDGoodsList" and "@IDGoodsGroupList" (ids separated by commas, qrt_id_list)
-- narrow the goods to those listed or lying below a listed category; neither
-- given: every goods item. "@OnlyNotZerro" leaves out rows whose figures are
-- all zero.
CREATE OR REPLACE FUNCTION "__RPT_WarePrft"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, p_onlynotzerro boolean DEFAULT NULL, p_idgoodslist text DEFAULT NULL,
    p_idgoodsgrouplist text DEFAULT NULL)
RETURNS TABLE (id integer, id_ctg_goods integer, id_basectg_goods integer, id_goods integer, name varchar,
               wareproff double precision, wareloss double precision, invsumm double precision,
               realwareproff double precision, prj_inv double precision, prj_wareproff double precision,
               rent double precision, prj_rent double precision, amountoper2 double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_goods integer[] := qrt_id_list(p_idgoodslist);
    v_ctgs integer[] := qrt_id_list(p_idgoodsgrouplist);
    v_bsn integer;
    v_line_currency integer;
    v_bsn_currency integer;
BEGIN
    v_bsn := pl_result_business(p_id_business, p_id_oper, ARRAY[2003]);
    IF p_id_oper IS NULL THEN
        PERFORM inv_check_period(p_datefrom, p_dateto);
    END IF;
    IF v_bsn IS NULL THEN
        RETURN;
    END IF;
    IF cardinality(v_goods) = 0 THEN
        v_goods := NULL;
    END IF;
    IF cardinality(v_ctgs) = 0 THEN
        v_ctgs := NULL;
    END IF;
    SELECT b.id_currency INTO v_line_currency FROM business b WHERE b.id_business = inv_setting('InvLineBsn');
    SELECT b.id_currency INTO v_bsn_currency FROM business b WHERE b.id_business = v_bsn;
    RETURN QUERY
    WITH RECURSIVE chosen_ctg AS (
        SELECT c.id_ctg_goods FROM ctg_goods c WHERE c.id_ctg_goods = ANY (v_ctgs) AND c.id_business = v_bsn
        UNION
        SELECT c.id_ctg_goods FROM ctg_goods c JOIN chosen_ctg u ON c.id_basectg_goods = u.id_ctg_goods),
    gd AS (
        SELECT g.id_goods, g.id_ctg_goods, g.name
        FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods AND c.id_business = v_bsn
        WHERE (v_goods IS NULL AND v_ctgs IS NULL) OR g.id_goods = ANY (v_goods)
           OR g.id_ctg_goods IN (SELECT chosen_ctg.id_ctg_goods FROM chosen_ctg)),
    -- The quantity and the order of a line are looked up for sold lines only.
    ln AS (
        SELECT r.id_goods AS gd, r.wareproff, r.wareloss, r.curproff, r.curloss, r.invsumm, r.realwareproff,
               CASE WHEN r.invsumm IS NOT NULL THEN
                   (SELECT w.amountoper * w.realkoef FROM oper_ware w WHERE w.id_operware = r.id_operware) END AS qty,
               CASE WHEN r.invsumm IS NOT NULL THEN
                   (SELECT round(op_convert(w.amountoper * w.realkoef * p.inv_real::numeric, v_line_currency,
                                            v_bsn_currency, r.datecreate), 2)
                    FROM oper_ware w
                    JOIN oper o ON o.id_oper = w.id_oper
                    JOIN inv_project p ON p.prjnum = inv_num(o.opcomment) AND NOT p.disabled
                                      AND p.checkdatefact IS NOT NULL
                    WHERE w.id_operware = r.id_operware) END AS prjcost
        FROM op_result_lines(v_bsn, CASE WHEN p_id_oper IS NULL THEN p_datefrom END,
                             CASE WHEN p_id_oper IS NULL THEN pl_result_upto(p_dateto) END, p_id_oper) r
        WHERE r.id_goods IS NOT NULL),
    l AS MATERIALIZED (
        SELECT ln.gd, sum(ln.wareproff) AS wp, sum(ln.wareloss) AS wl, sum(ln.curproff) AS cp,
               sum(ln.curloss) AS cl, sum(ln.invsumm) AS inv, sum(ln.realwareproff) AS rwp, sum(ln.qty) AS qty,
               sum(coalesce(ln.prjcost, ln.invsumm::numeric)) FILTER (WHERE ln.invsumm IS NOT NULL) AS prj,
               bool_or(ln.prjcost IS NOT NULL) AS byorder
        FROM ln GROUP BY ln.gd),
    gs AS (
        SELECT gd.id_goods AS gd, gd.id_ctg_goods AS ctg, gd.name, l.wp, l.wl, l.cp, l.cl, l.inv, l.rwp, l.qty,
               l.prj, coalesce(l.byorder, false) AS byorder
        FROM gd LEFT JOIN l ON l.gd = gd.id_goods
        WHERE p_id_oper IS NULL OR l.gd IS NOT NULL),
    cs AS (
        SELECT u.id_ctg AS ctg, sum(gs.wp) AS wp, sum(gs.wl) AS wl, sum(gs.cp) AS cp, sum(gs.cl) AS cl,
               sum(gs.inv) AS inv, sum(gs.rwp) AS rwp, sum(gs.qty) AS qty, sum(gs.prj) AS prj,
               bool_or(gs.byorder) AS byorder
        FROM gs JOIN gr_goods_up(ARRAY(SELECT gs.gd FROM gs)) u ON u.id_goods = gs.gd
        GROUP BY u.id_ctg),
    a AS (
        SELECT 1 AS lvl, gs.gd, -1 AS node, gs.ctg AS parent, gs.name, gs.wp, gs.wl, gs.cp, gs.cl, gs.inv, gs.rwp,
               gs.qty, gs.prj, gs.byorder
        FROM gs
        UNION ALL
        SELECT 0, NULL, c.id_ctg_goods, c.id_basectg_goods, c.name, cs.wp, cs.wl, cs.cp, cs.cl, cs.inv, cs.rwp,
               cs.qty, cs.prj, cs.byorder
        FROM cs JOIN ctg_goods c ON c.id_ctg_goods = cs.ctg),
    f AS (
        SELECT a.lvl, a.gd, a.node, a.parent, a.name, coalesce(a.wp, 0) AS wp, coalesce(a.wl, 0) AS wl,
               coalesce(a.cp, 0) AS cp, coalesce(a.cl, 0) AS cl, coalesce(a.inv, 0) AS inv,
               coalesce(a.rwp, 0) AS rwp, coalesce(a.qty, 0) AS qty,
               CASE WHEN a.byorder THEN a.prj END AS prj
        FROM a)
    SELECT (row_number() OVER (ORDER BY f.lvl, f.name, f.node, f.gd))::integer, f.node, f.parent, f.gd,
           f.name::varchar, f.wp, f.wl, f.inv, f.rwp, f.prj::double precision, f.prjproff::double precision,
           CASE WHEN f.inv <> 0 THEN f.rwp / f.inv * 100 END,
           CASE WHEN f.prj <> 0 THEN (f.prjproff / f.prj * 100)::double precision END,
           f.qty::double precision
    FROM (SELECT f.*, round((f.inv + f.rwp)::numeric - f.prj, 2) AS prjproff FROM f) f
    WHERE NOT coalesce(p_onlynotzerro, false)
       OR greatest(abs(f.wp), abs(f.wl), abs(f.cp), abs(f.cl), abs(f.inv), abs(f.rwp), abs(f.qty),
                   abs(coalesce(f.prj, 0))) >= 0.005
    ORDER BY 1;
END;
$$;
COMMENT ON FUNCTION "__RPT_WarePrft"(integer, timestamp, timestamp, integer, boolean, text, text) IS
    'Рентабельность по отгрузкам и заказам ("dsWPrft"): по складу — суммы op_result_lines по товарам и категориям; '
    'по заказам — проданные строки с номером завизированного по факту заказа по его фактической себестоимости; '
    'право 2003';
