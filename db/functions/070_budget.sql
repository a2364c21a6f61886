-- Budgets by period: what a user may read of a budget, its tree with the plan
-- and the execution, and the budget rows of an operation.

-- The budget if the session user may see it: its business is one of his
-- (op_visible); NULL otherwise, so a foreign budget reads as missing.
CREATE OR REPLACE FUNCTION bj_visible_obj(p_id_bj_obj integer) RETURNS bj_obj
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v bj_obj%ROWTYPE;
BEGIN
    SELECT * INTO v FROM bj_obj b WHERE b.id_bj_obj = p_id_bj_obj;
    IF NOT FOUND OR NOT op_visible(v.id_business) THEN
        RETURN NULL;
    END IF;
    RETURN v;
END;
$$;

-- Shown name of an item: the account's or the counterparty's name for an item
-- of an object, else its own.
CREATE OR REPLACE FUNCTION bj_item_name(p_id_bj_item integer) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT coalesce(a.name, c.name, i.name)
    FROM bj_item i
    LEFT JOIN acc a ON a.id_acc = i.id_acc
    LEFT JOIN contragent c ON c.id_contragent = i.id_contragent
    WHERE i.id_bj_item = p_id_bj_item
$$;

-- Budget rows of an operation ("dsBJ_ByOper"), one per budget. For a saved
-- operation (p_id_oper above 0): the budgets of its own business (the business
-- passed is not read) whose period holds the operation's day, and every budget
-- it is tied to, each with its stored tie. For a new operation: the budgets of
-- p_id_business whose period holds today; with p_id_oper_old above 0 (a copy or
-- a correction) each carries the source operation's tie, without the tie's id.
-- A new operation without a business (-1, NULL) has no rows. Only operations
-- and businesses the session user may see give rows.
CREATE OR REPLACE FUNCTION "BJ_GetItemByOper"(p_id_oper integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                              p_id_oper_old integer DEFAULT NULL)
RETURNS TABLE (id_operrel integer, id_bj_obj integer, notuse boolean, id_bj_item integer, name varchar,
               bj_name varchar, id_oper integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_saved boolean := coalesce(p_id_oper, -1) > 0;
    v_src integer;
    v_bsn integer;
    v_day date := current_date;
BEGIN
    v_src := CASE WHEN v_saved THEN p_id_oper WHEN p_id_oper_old > 0 THEN p_id_oper_old END;
    IF v_saved THEN
        SELECT o.id_business, o.datecreate::date INTO v_bsn, v_day FROM oper o
        WHERE o.id_oper = p_id_oper AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext);
    ELSIF p_id_business > 0 THEN
        v_bsn := p_id_business;
        IF v_src IS NOT NULL AND NOT EXISTS (
               SELECT 1 FROM oper o WHERE o.id_oper = v_src
                 AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext)) THEN
            v_src := NULL;
        END IF;
    END IF;
    IF v_bsn IS NULL OR NOT op_visible(v_bsn) THEN
        RETURN;
    END IF;
    RETURN QUERY
    SELECT CASE WHEN v_saved THEN r.id_operrel END, b.id_bj_obj, coalesce(r.notuse, false), r.id_bj_item,
           bj_item_name(r.id_bj_item), b.name, CASE WHEN v_saved THEN p_id_oper END
    FROM bj_obj b
    LEFT JOIN bj_oper_rel r ON r.id_bj_obj = b.id_bj_obj AND r.id_oper = v_src
    WHERE b.id_business = v_bsn AND NOT b.disabled
      AND (r.id_operrel IS NOT NULL OR v_day BETWEEN b.startdate::date AND b.stopdate::date)
    ORDER BY b.startdate, b.name COLLATE "ru-x-icu", b.id_bj_obj;
END;
$$;

-- Rows of a budget tree ("dsBJTree"): sections (id_bj_tree, pid the parent
-- section) and items (id_bj_item, id_bj_tree empty, pid their section), of one
-- side (p_isdeb) or both (NULL); mode 0 (choosing a section) lists sections
-- only, any other mode items too. Plan: APlan = PlanIn + PlanDelta +
-- PlanCorrect. Execution, in the business currency at the rates of each
-- operation's day, of approved operations of the budget's business within the
-- budget's days (up to p_daterep when given; only operation p_id_oper when
-- given) on the item's side (incomes incoming, expenses outgoing): S_Pay of
-- money operations (kind 2), S_Off of offsets (kind 4), counted for an account
-- item by its account, for a counterparty item by the counterparty, for a
-- plain item by the operation's tie to it; an operation marked "not in this
-- budget" counts nowhere in it. Trez = APlan - (S_Pay + S_Off). A section
-- carries the sums of everything under it. Figures travel only to a user
-- holding right 110 in the budget's business; a budget he may not see has no
-- rows.
CREATE OR REPLACE FUNCTION "BJ_TreeGetList"(p_id_bj_obj integer DEFAULT NULL, p_isdeb boolean DEFAULT NULL,
                                            p_mode integer DEFAULT 1, p_id_oper integer DEFAULT NULL,
                                            p_daterep timestamp DEFAULT NULL)
RETURNS TABLE (ordernum integer, isdeb boolean, name varchar, id_acc integer, id_contragent integer,
               id_bj_tree integer, pid integer, id_bj_item integer, extid integer, planin double precision,
               plandelta double precision, plancorrect double precision, aplan double precision, alevel integer,
               s_pay double precision, s_off double precision, trez double precision, isinstate boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_obj bj_obj%ROWTYPE;
    v_cur integer;
    v_figures boolean;
BEGIN
    v_obj := bj_visible_obj(p_id_bj_obj);
    IF v_obj.id_bj_obj IS NULL THEN
        RETURN;
    END IF;
    v_figures := qrt_is_admin() OR qrt_has_right(110, v_obj.id_business);
    SELECT b.id_currency INTO v_cur FROM business b WHERE b.id_business = v_obj.id_business;
    RETURN QUERY
    WITH RECURSIVE sec AS (
        SELECT t.id_bj_tree, t.pid, t.name, t.isdeb, t.extid, t.ordnum, 0 AS lvl
        FROM bj_tree t WHERE t.id_bj_obj = v_obj.id_bj_obj AND t.pid IS NULL AND NOT t.disabled
        UNION ALL
        SELECT t.id_bj_tree, t.pid, t.name, s.isdeb, t.extid, t.ordnum, s.lvl + 1
        FROM bj_tree t JOIN sec s ON t.pid = s.id_bj_tree WHERE NOT t.disabled
    ),
    up AS (  -- every section with each of its ancestors, itself included
        SELECT s.id_bj_tree AS id_sec, s.id_bj_tree AS id_anc, s.pid FROM sec s
        UNION ALL
        SELECT u.id_sec, s.id_bj_tree, s.pid FROM up u JOIN sec s ON s.id_bj_tree = u.pid
    ),
    ops AS (
        SELECT o.id_oper, o.opervid, o.opertypein, o.id_acc, r.id_contragent,
               op_convert(op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
                          op_settle_currency(o.id_currencyoper, o.id_currencysys, v_cur), v_cur,
                          o.datecreate) AS val
        FROM oper o LEFT JOIN repr r ON r.id_repr = o.id_repr
        WHERE o.id_business = v_obj.id_business AND o.opervid IN (2, 4)
          AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
          AND o.datecreate >= v_obj.startdate::date AND o.datecreate < v_obj.stopdate::date + 1
          AND (p_daterep IS NULL OR o.datecreate <= p_daterep)
          AND (p_id_oper IS NULL OR o.id_oper = p_id_oper)
          AND NOT EXISTS (SELECT 1 FROM bj_oper_rel x
                          WHERE x.id_oper = o.id_oper AND x.id_bj_obj = v_obj.id_bj_obj AND x.notuse)
    ),
    item AS (
        SELECT i.*, s.isdeb, s.lvl + 1 AS lvl,
               (SELECT sum(p.val) FILTER (WHERE p.opervid = 2) FROM ops p
                WHERE p.opertypein = s.isdeb
                  AND (p.id_acc = i.id_acc OR p.id_contragent = i.id_contragent
                       OR (i.id_acc IS NULL AND i.id_contragent IS NULL AND EXISTS (
                               SELECT 1 FROM bj_oper_rel x WHERE x.id_oper = p.id_oper
                                 AND x.id_bj_item = i.id_bj_item)))) AS pay,
               (SELECT sum(p.val) FILTER (WHERE p.opervid = 4) FROM ops p
                WHERE p.opertypein = s.isdeb
                  AND (p.id_acc = i.id_acc OR p.id_contragent = i.id_contragent
                       OR (i.id_acc IS NULL AND i.id_contragent IS NULL AND EXISTS (
                               SELECT 1 FROM bj_oper_rel x WHERE x.id_oper = p.id_oper
                                 AND x.id_bj_item = i.id_bj_item)))) AS off
        FROM bj_item i JOIN sec s ON s.id_bj_tree = i.id_bj_tree
        WHERE NOT i.disabled
    ),
    tot AS (
        SELECT u.id_anc, sum(i.planin) AS planin, sum(i.plandelta) AS plandelta, sum(i.plancorrect) AS plancorrect,
               sum(i.pay) AS pay, sum(i.off) AS off
        FROM item i JOIN up u ON u.id_sec = i.id_bj_tree
        GROUP BY u.id_anc
    ),
    lst AS (
        SELECT s.ordnum, s.isdeb, s.name, NULL::integer AS id_acc, NULL::integer AS id_contragent,
               s.id_bj_tree, s.pid, NULL::integer AS id_bj_item, s.extid, t.planin, t.plandelta, t.plancorrect,
               s.lvl, t.pay, t.off, NULL::boolean AS isinstate
        FROM sec s LEFT JOIN tot t ON t.id_anc = s.id_bj_tree
        UNION ALL
        SELECT i.ordnum, i.isdeb, bj_item_name(i.id_bj_item), i.id_acc, i.id_contragent, NULL, i.id_bj_tree,
               i.id_bj_item, i.extid, i.planin, i.plandelta, i.plancorrect, i.lvl, i.pay, i.off, i.isinstate
        FROM item i WHERE coalesce(p_mode, 1) <> 0
    )
    SELECT coalesce(w.ordnum, 0), w.isdeb, w.name, w.id_acc, w.id_contragent, w.id_bj_tree, w.pid, w.id_bj_item,
           w.extid,
           CASE WHEN v_figures THEN w.planin::float8 END, CASE WHEN v_figures THEN w.plandelta::float8 END,
           CASE WHEN v_figures THEN w.plancorrect::float8 END,
           CASE WHEN v_figures THEN (coalesce(w.planin, 0) + coalesce(w.plandelta, 0)
                                     + coalesce(w.plancorrect, 0))::float8 END,
           w.lvl, CASE WHEN v_figures THEN w.pay::float8 END, CASE WHEN v_figures THEN w.off::float8 END,
           CASE WHEN v_figures THEN (coalesce(w.planin, 0) + coalesce(w.plandelta, 0) + coalesce(w.plancorrect, 0)
                                     - coalesce(w.pay, 0) - coalesce(w.off, 0))::float8 END,
           w.isinstate
    FROM lst w
    WHERE p_isdeb IS NULL OR w.isdeb = p_isdeb
    ORDER BY w.isdeb DESC, w.lvl, w.ordnum NULLS LAST, w.name COLLATE "ru-x-icu";
END;
$$;
