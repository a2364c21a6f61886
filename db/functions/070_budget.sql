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

-- The budget for a change by the session user: it must exist and be seen
-- (bj_visible_obj), and he must hold one of the functions in its business.
CREATE OR REPLACE FUNCTION bj_require_obj(p_id_bj_obj integer, p_funcs integer[]) RETURNS bj_obj
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v bj_obj%ROWTYPE;
BEGIN
    v := bj_visible_obj(p_id_bj_obj);
    IF v.id_bj_obj IS NULL THEN
        RAISE EXCEPTION 'Бюджет % не найден', coalesce(p_id_bj_obj::text, '');
    END IF;
    PERFORM qrt_require_right(p_funcs, v.id_business);
    RETURN v;
END;
$$;

-- Opening value of an account or a counterparty at the start of a day, in the
-- business currency at the rates of the day before: an account's balance with
-- its sign (lk_acc_movements), a counterparty's settlement as its magnitude
-- (UN_CASumm); rounded to kopecks, NULL for neither. The same rule as the
-- balance pickers: cash keeps its sign, debts their magnitude.
CREATE OR REPLACE FUNCTION bj_object_balance(p_id_acc integer, p_id_contragent integer, p_day date) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_moment timestamp := p_day::timestamp - interval '1 millisecond';
BEGIN
    IF p_id_acc IS NOT NULL THEN
        RETURN (SELECT round(coalesce(sum(op_convert(m.summ, m.id_currency, b.id_currency, v_moment)), 0), 2)
                FROM acc a
                JOIN business b ON b.id_business = a.id_business
                CROSS JOIN LATERAL lk_acc_movements(a.id_acc, v_moment) m
                WHERE a.id_acc = p_id_acc);
    ELSIF p_id_contragent IS NOT NULL THEN
        RETURN (SELECT round(abs(coalesce(sum(c.summ::numeric), 0)), 2)
                FROM "UN_CASumm"(p_id_contragent, v_moment, NULL) c);
    END IF;
    RETURN NULL;
END;
$$;

-- The operations of a budget before they carried their day.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_proc p WHERE p.proname = 'bj_exec_ops'
               AND NOT 'datecreate' = ANY (p.proargnames)) THEN
        DROP FUNCTION bj_exec_ops(bj_obj, integer, timestamp);
    END IF;
END;
$$;

-- The operations that execute the items of a budget, the one rule the tree and
-- the detail share: approved money operations (pay) and offsets (off) of the
-- budget's business, neither deleted nor pending, on the budget's days (up to
-- p_daterep when given; only operation p_id_oper when given), each with its
-- value in the business currency at the rates of its day (settlement sum), its
-- side (incoming: incomes), its account, its counterparty (through its
-- representative) and the item of this budget it is tied to. An operation
-- tied "out of this budget" is left out. An account item is executed by the
-- operations of its side on its account, a counterparty item by those with its
-- counterparty, a plain item by those tied to it. datecreate places an
-- operation in a month of a yearly budget.
CREATE OR REPLACE FUNCTION bj_exec_ops(p_obj bj_obj, p_id_oper integer, p_daterep timestamp)
RETURNS TABLE (id_oper integer, isdeb boolean, id_acc integer, id_contragent integer, id_bj_item integer,
               pay numeric, off numeric, datecreate timestamp)
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, o.opertypein, o.id_acc, r.id_contragent, t.id_bj_item,
           CASE WHEN o.opervid = 2 THEN v.val END, CASE WHEN o.opervid = 4 THEN v.val END, o.datecreate
    FROM business b
    JOIN oper o ON o.id_business = b.id_business
    LEFT JOIN repr r ON r.id_repr = o.id_repr
    LEFT JOIN bj_oper_rel t ON t.id_oper = o.id_oper AND t.id_bj_obj = p_obj.id_bj_obj
    CROSS JOIN LATERAL (SELECT op_convert(op_settle_sum(o.priceoper, o.id_currencysys, o.summsys),
                                          op_settle_currency(o.id_currencyoper, o.id_currencysys, b.id_currency),
                                          b.id_currency, o.datecreate) AS val) v
    WHERE b.id_business = p_obj.id_business AND o.opervid IN (2, 4)
      AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
      AND o.datecreate >= p_obj.startdate::date AND o.datecreate < p_obj.stopdate::date + 1
      AND (p_daterep IS NULL OR o.datecreate <= p_daterep)
      AND (p_id_oper IS NULL OR o.id_oper = p_id_oper)
      AND NOT coalesce(t.notuse, false)
$$;

-- Rows of a budget tree ("dsBJTree"): sections (id_bj_tree, pid the parent
-- section) and items (id_bj_item, id_bj_tree empty, pid their section), of one
-- side (p_isdeb) or both (NULL); mode 0 (choosing a section) lists sections
-- only, any other mode items too. Plan: APlan = PlanIn + PlanDelta +
-- PlanCorrect. Execution S_Pay (money) and S_Off (offsets) by bj_exec_ops: the
-- operations are summed once by side, account, counterparty and tie, and each
-- item takes the sum of its account, its counterparty or its tie on its side.
-- Trez = APlan - (S_Pay + S_Off). A section carries the sums of everything
-- under it. Rows of one parent follow their order number, then their name.
-- Figures travel only to a user holding right 110 in the budget's business; a
-- budget he may not see has no rows.
CREATE OR REPLACE FUNCTION "BJ_TreeGetList"(p_id_bj_obj integer DEFAULT NULL, p_isdeb boolean DEFAULT NULL,
                                            p_mode integer DEFAULT 1, p_id_oper integer DEFAULT NULL,
                                            p_daterep timestamp DEFAULT NULL)
RETURNS TABLE (ordernum integer, isdeb boolean, name varchar, id_acc integer, id_contragent integer,
               id_bj_tree integer, pid integer, id_bj_item integer, extid integer, planin double precision,
               plandelta double precision, plancorrect double precision, aplan double precision, alevel integer,
               s_pay double precision, s_off double precision, trez double precision, isinstate boolean)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan AS $$
#variable_conflict use_column
DECLARE
    v_obj bj_obj%ROWTYPE;
    v_figures boolean;
BEGIN
    v_obj := bj_visible_obj(p_id_bj_obj);
    IF v_obj.id_bj_obj IS NULL THEN
        RETURN;
    END IF;
    v_figures := qrt_is_admin() OR qrt_has_right(110, v_obj.id_business);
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
    grp AS (
        SELECT e.isdeb, e.id_acc, e.id_contragent, e.id_bj_item, sum(e.pay) AS pay, sum(e.off) AS off
        FROM bj_exec_ops(v_obj, p_id_oper, p_daterep) e
        WHERE v_figures
        GROUP BY e.isdeb, e.id_acc, e.id_contragent, e.id_bj_item
    ),
    by_acc AS (SELECT g.isdeb, g.id_acc, sum(g.pay) AS pay, sum(g.off) AS off
               FROM grp g WHERE g.id_acc IS NOT NULL GROUP BY g.isdeb, g.id_acc),
    by_ca AS (SELECT g.isdeb, g.id_contragent, sum(g.pay) AS pay, sum(g.off) AS off
              FROM grp g WHERE g.id_contragent IS NOT NULL GROUP BY g.isdeb, g.id_contragent),
    by_tie AS (SELECT g.isdeb, g.id_bj_item, sum(g.pay) AS pay, sum(g.off) AS off
               FROM grp g WHERE g.id_bj_item IS NOT NULL GROUP BY g.isdeb, g.id_bj_item),
    item AS (
        SELECT i.id_bj_item, i.id_bj_tree, i.id_acc, i.id_contragent, i.extid, i.ordnum, i.isinstate,
               i.planin, i.plandelta, i.plancorrect, s.isdeb, s.lvl + 1 AS lvl,
               coalesce((SELECT an.name FROM acc an WHERE an.id_acc = i.id_acc),
                        (SELECT cn.name FROM contragent cn WHERE cn.id_contragent = i.id_contragent), i.name) AS name,
               CASE WHEN i.id_acc IS NOT NULL THEN a.pay WHEN i.id_contragent IS NOT NULL THEN c.pay ELSE t.pay END
                   AS pay,
               CASE WHEN i.id_acc IS NOT NULL THEN a.off WHEN i.id_contragent IS NOT NULL THEN c.off ELSE t.off END
                   AS off
        FROM bj_item i
        JOIN sec s ON s.id_bj_tree = i.id_bj_tree
        LEFT JOIN by_acc a ON a.id_acc = i.id_acc AND a.isdeb = s.isdeb
        LEFT JOIN by_ca c ON c.id_contragent = i.id_contragent AND c.isdeb = s.isdeb
        LEFT JOIN by_tie t ON t.id_bj_item = i.id_bj_item AND t.isdeb = s.isdeb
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
        SELECT i.ordnum, i.isdeb, i.name, i.id_acc, i.id_contragent, NULL, i.id_bj_tree,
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
    ORDER BY w.isdeb DESC, w.lvl, w.ordnum NULLS LAST, w.name COLLATE "ru-x-icu", w.id_bj_tree, w.id_bj_item;
END;
$$;

-- Row of a budget detail: WorkSum (the operation's figure), the journal row,
-- then its S_Pay and S_Off.

CREATE OR REPLACE VIEW bj_detail AS
SELECT NULL::double precision AS worksum, j.*, NULL::double precision AS s_pay, NULL::double precision AS s_off
FROM op_journal j WHERE false;

-- The operations behind one row of a budget tree: with an account those
-- executing the budget's items of that account, with a counterparty its
-- items', else those tied to the plain item p_id_bj_item (bj_exec_ops, the
-- tree's rule, with the same p_id_oper and p_daterep). An account or
-- counterparty is read on the sides where the budget has an item of it (on
-- both sides both rows' operations).
CREATE OR REPLACE FUNCTION bj_row_ops(p_obj bj_obj, p_id_acc integer, p_id_contragent integer, p_id_bj_item integer,
                                      p_id_oper integer, p_daterep timestamp)
RETURNS TABLE (id_oper integer, pay numeric, off numeric, datecreate timestamp)
LANGUAGE sql STABLE AS $$
    WITH sides AS (
        SELECT array_agg(DISTINCT t.isdeb) AS v
        FROM bj_item i JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree
        WHERE t.id_bj_obj = p_obj.id_bj_obj AND NOT i.disabled
          AND CASE WHEN p_id_acc IS NOT NULL THEN i.id_acc = p_id_acc
                   WHEN p_id_contragent IS NOT NULL THEN i.id_contragent = p_id_contragent
                   ELSE i.id_bj_item = p_id_bj_item AND i.id_acc IS NULL AND i.id_contragent IS NULL END
    )
    SELECT x.id_oper, x.pay, x.off, x.datecreate
    FROM sides s, bj_exec_ops(p_obj, p_id_oper, p_daterep) x
    WHERE x.isdeb = ANY (s.v)
      AND CASE WHEN p_id_acc IS NOT NULL THEN x.id_acc = p_id_acc
               WHEN p_id_contragent IS NOT NULL THEN x.id_contragent = p_id_contragent
               ELSE x.id_bj_item = p_id_bj_item END
$$;

-- The operations behind one row of a budget tree ("dsBJDet", bj_row_ops), so
-- a detail adds up to its row: journal rows (stored halves, op_journal_rows:
-- a user limited to permits sees only the operations he may see) with S_Pay,
-- S_Off and WorkSum, the one that is set. Needs right 110 in the budget's
-- business.
CREATE OR REPLACE FUNCTION "BJ_TreeGet_Det"(p_id_bj_obj integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                            p_id_contragent integer DEFAULT NULL, p_id_bj_item integer DEFAULT NULL,
                                            p_id_oper integer DEFAULT NULL, p_daterep timestamp DEFAULT NULL)
RETURNS SETOF bj_detail
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_obj bj_obj%ROWTYPE := bj_require_obj(p_id_bj_obj, ARRAY[110]);
BEGIN
    RETURN QUERY
    WITH e AS (
        SELECT x.id_oper, x.pay, x.off
        FROM bj_row_ops(v_obj, p_id_acc, p_id_contragent, p_id_bj_item, p_id_oper, p_daterep) x
    )
    SELECT coalesce(e.pay, e.off)::float8, j.*, e.pay::float8, e.off::float8
    FROM op_journal_rows(ARRAY[v_obj.id_business], NULL, NULL, p_ids => coalesce((SELECT array_agg(e.id_oper) FROM e), '{}'),
                         p_mirr => false, p_id_business => v_obj.id_business) j
    JOIN e ON e.id_oper = j.id_oper
    ORDER BY j.datecreate, j.id_oper, j.id_operware;
END;
$$;

-- Budgets by period of a business ("dsBJList") whose period overlaps the days
-- from p_datefrom to p_dateto (an empty bound is open), with the names of their
-- creator, checker and closer; only for a user holding right 110 there.
CREATE OR REPLACE FUNCTION "BJ_ObjList"(p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
                                        p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_bj_obj integer, id_business integer, name varchar, datecreate timestamp, id_creator integer,
               datecheck timestamp, id_checker integer, disabled boolean, startdate timestamp, stopdate timestamp,
               id_closedby integer, closedate timestamp, creatorfio varchar, checkerfio varchar, closedbyfio varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_bj_obj, b.id_business, b.name, b.datecreate, b.id_creator, b.datecheck, b.id_checker, b.disabled,
           b.startdate, b.stopdate, b.id_closedby, b.closedate, op_user_fio(b.id_creator), op_user_fio(b.id_checker),
           op_user_fio(b.id_closedby)
    FROM bj_obj b
    WHERE b.id_business = p_id_business AND b.ver = 1
      AND op_visible(p_id_business) AND (qrt_is_admin() OR qrt_has_right(110, p_id_business))
      AND (p_dateto IS NULL OR b.startdate::date <= p_dateto::date)
      AND (p_datefrom IS NULL OR b.stopdate::date >= p_datefrom::date)
    ORDER BY b.startdate, b.name COLLATE "ru-x-icu", b.id_bj_obj
$$;

-- One budget ("dsBJProp", also the start date of BJ_ObjDateStart) when the
-- session user may see it.
CREATE OR REPLACE FUNCTION "BJ_ObjProp"(p_id_bj_obj integer DEFAULT NULL)
RETURNS TABLE (id_bj_obj integer, id_business integer, name varchar, datecreate timestamp, id_creator integer,
               datecheck timestamp, id_checker integer, disabled boolean, startdate timestamp, stopdate timestamp,
               id_closedby integer, closedate timestamp, creatorfio varchar, checkerfio varchar, closedbyfio varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_bj_obj, b.id_business, b.name, b.datecreate, b.id_creator, b.datecheck, b.id_checker, b.disabled,
           b.startdate, b.stopdate, b.id_closedby, b.closedate, op_user_fio(b.id_creator), op_user_fio(b.id_checker),
           op_user_fio(b.id_closedby)
    FROM bj_obj b
    WHERE b.id_bj_obj = p_id_bj_obj AND op_visible(b.id_business)
$$;

-- One section ("dsBJTProp", member BJ_TreeGetProp) with its parent's name, when
-- the session user may see its budget.
CREATE OR REPLACE FUNCTION "BJ_TreeGetProp"(p_id_bj_tree integer DEFAULT NULL)
RETURNS TABLE (id_bj_tree integer, id_bj_obj integer, name varchar, disabled boolean, pid integer, pname varchar,
               isdeb boolean, extid integer)
LANGUAGE sql STABLE AS $$
    SELECT t.id_bj_tree, t.id_bj_obj, t.name, t.disabled, t.pid, p.name, t.isdeb, t.extid
    FROM bj_tree t
    JOIN bj_obj b ON b.id_bj_obj = t.id_bj_obj
    LEFT JOIN bj_tree p ON p.id_bj_tree = t.pid
    WHERE t.id_bj_tree = p_id_bj_tree AND op_visible(b.id_business)
$$;

-- One item ("dsBIP") with its side and section, its budget and business; the
-- name shown (bj_item_name).
CREATE OR REPLACE FUNCTION "BJ_ItemGetProp"(p_id_bj_item integer DEFAULT NULL)
RETURNS TABLE (isdeb boolean, name varchar, id_acc integer, id_contragent integer, id_bj_tree integer,
               id_bj_item integer, extid integer, planin numeric, plandelta numeric, p_name varchar,
               id_bj_obj integer, id_business integer, plancorrect numeric, isdirect boolean, isinstate boolean)
LANGUAGE sql STABLE AS $$
    SELECT t.isdeb, bj_item_name(i.id_bj_item), i.id_acc, i.id_contragent, i.id_bj_tree, i.id_bj_item, i.extid,
           i.planin, i.plandelta, t.name, t.id_bj_obj, b.id_business, i.plancorrect, i.isdirect, i.isinstate
    FROM bj_item i
    JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree
    JOIN bj_obj b ON b.id_bj_obj = t.id_bj_obj
    WHERE i.id_bj_item = p_id_bj_item AND op_visible(b.id_business)
$$;

-- Whether another section of the budget under the same parent (a base section:
-- of the same side) bears the name, compared trimmed and without letter case.
CREATE OR REPLACE FUNCTION bj_tree_clash(p_id_bj_obj integer, p_id_bj_tree integer, p_pid integer, p_isdeb boolean,
                                         p_name text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (
        SELECT 1 FROM bj_tree t
        WHERE t.id_bj_obj = p_id_bj_obj AND t.id_bj_tree IS DISTINCT FROM p_id_bj_tree
          AND (t.pid = p_pid OR (p_pid IS NULL AND t.pid IS NULL AND t.isdeb = p_isdeb))
          AND lower(btrim(t.name)) = lower(btrim(p_name)))
$$;

-- The name check of the section dialog (member BJ_TreeCheck): one row per
-- clashing section (bj_tree_clash) for the section p_id_bj_tree, or for a new
-- section under p_pid. A new base section (no id, no parent) names no budget:
-- it has no rows here and BJ_TreeAdd refuses the clash itself.
CREATE OR REPLACE FUNCTION "BJ_TreeCheck"(p_id_bj_tree integer DEFAULT NULL, p_pid integer DEFAULT NULL,
                                          p_name varchar DEFAULT NULL)
RETURNS TABLE (id_bj_tree integer)
LANGUAGE sql STABLE AS $$
    SELECT x.id_bj_tree
    FROM (SELECT coalesce(s.id_bj_obj, p.id_bj_obj) AS id_bj_obj, coalesce(p.isdeb, s.isdeb) AS isdeb
          FROM (SELECT 1) one
          LEFT JOIN bj_tree s ON s.id_bj_tree = p_id_bj_tree
          LEFT JOIN bj_tree p ON p.id_bj_tree = p_pid) c
    JOIN bj_obj b ON b.id_bj_obj = c.id_bj_obj AND op_visible(b.id_business)
    JOIN bj_tree x ON x.id_bj_obj = c.id_bj_obj AND x.id_bj_tree IS DISTINCT FROM p_id_bj_tree
                  AND (x.pid = p_pid OR (p_pid IS NULL AND x.pid IS NULL AND x.isdeb = c.isdeb))
                  AND lower(btrim(x.name)) = lower(btrim(p_name))
$$;

-- The rows of one level of a budget tree in their order ("dsLstOrder"): the
-- sections and items under the parent of the item p_id_bj_item (its section)
-- or of the section p_id_bj_tree (a base section: the base sections of its
-- side), in one sequence ordered as the tree orders them.
CREATE OR REPLACE FUNCTION "BJ_ListForOrder"(p_id_bj_item integer DEFAULT NULL, p_id_bj_tree integer DEFAULT NULL)
RETURNS TABLE (id_bj_item integer, id_bj_tree integer, name varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_obj integer;
    v_parent integer;
    v_isdeb boolean;
BEGIN
    IF p_id_bj_item > 0 THEN
        SELECT t.id_bj_obj, t.id_bj_tree, t.isdeb INTO v_obj, v_parent, v_isdeb
        FROM bj_item i JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree WHERE i.id_bj_item = p_id_bj_item;
    ELSE
        SELECT t.id_bj_obj, t.pid, t.isdeb INTO v_obj, v_parent, v_isdeb FROM bj_tree t WHERE t.id_bj_tree = p_id_bj_tree;
    END IF;
    IF v_obj IS NULL OR bj_visible_obj(v_obj) IS NULL THEN
        RETURN;
    END IF;
    RETURN QUERY
    SELECT w.id_bj_item, w.id_bj_tree, w.name
    FROM (SELECT NULL::integer AS id_bj_item, t.id_bj_tree, t.name, t.ordnum
          FROM bj_tree t
          WHERE t.id_bj_obj = v_obj AND NOT t.disabled
            AND (t.pid = v_parent OR (v_parent IS NULL AND t.pid IS NULL AND t.isdeb = v_isdeb))
          UNION ALL
          SELECT i.id_bj_item, NULL, bj_item_name(i.id_bj_item), i.ordnum
          FROM bj_item i WHERE i.id_bj_tree = v_parent AND NOT i.disabled) w
    ORDER BY w.ordnum NULLS LAST, w.name COLLATE "ru-x-icu", w.id_bj_tree, w.id_bj_item;
END;
$$;
