-- Yearly budgets: budgets of generation 2 (bj_obj.ver), a plan and a
-- correction for each month of an item (bj_item_month), the tree by month,
-- quarter and year, and the detail of one figure. Execution is that of the
-- budgets by period (bj_exec_ops) placed in the month of the operation's day.

-- Yearly budgets of a business ("dsBJList2") whose first day lies in year
-- p_year (-1 or none: no budgets), with the names of their creator, checker
-- and closer; only for a user holding right 110 there.
CREATE OR REPLACE FUNCTION "BJ_ObjList_v2"(p_id_business integer DEFAULT NULL, p_year integer DEFAULT NULL)
RETURNS TABLE (id_bj_obj integer, id_business integer, name varchar, datecreate timestamp, id_creator integer,
               datecheck timestamp, id_checker integer, disabled boolean, startdate timestamp, stopdate timestamp,
               id_closedby integer, closedate timestamp, creatorfio varchar, checkerfio varchar, closedbyfio varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_bj_obj, b.id_business, b.name, b.datecreate, b.id_creator, b.datecheck, b.id_checker, b.disabled,
           b.startdate, b.stopdate, b.id_closedby, b.closedate, op_user_fio(b.id_creator), op_user_fio(b.id_checker),
           op_user_fio(b.id_closedby)
    FROM bj_obj b
    WHERE b.id_business = p_id_business AND b.ver = 2 AND p_year > 0
      AND b.startdate >= make_date(p_year, 1, 1) AND b.startdate < make_date(p_year + 1, 1, 1)
      AND op_visible(p_id_business) AND (qrt_is_admin() OR qrt_has_right(110, p_id_business))
    ORDER BY b.name COLLATE "ru-x-icu", b.id_bj_obj
$$;

-- Refuses a yearly budget's header without a name or a year, or whose days
-- are not 1 January to 31 December of one year.
CREATE OR REPLACE FUNCTION bj_check_yearly(p_name text, p_startdate timestamp, p_stopdate timestamp) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название бюджета';
    END IF;
    IF p_startdate IS NULL OR p_stopdate IS NULL OR extract(year FROM p_startdate) < 1 THEN
        RAISE EXCEPTION 'Не введен год бюджета';
    END IF;
    IF p_startdate::date <> make_date(extract(year FROM p_startdate)::integer, 1, 1)
       OR p_stopdate::date <> make_date(extract(year FROM p_startdate)::integer, 12, 31) THEN
        RAISE EXCEPTION 'Годовой бюджет длится с 1 января по 31 декабря одного года, а не с % по %',
            to_char(p_startdate, 'DD.MM.YYYY'), to_char(p_stopdate, 'DD.MM.YYYY');
    END IF;
END;
$$;

-- One item of a yearly budget ("dsBIP2"): its side, section and budget, the
-- shown name (RealName, bj_item_name) and its own (Name), the opening value,
-- the plan and correction of each month and their sums over the year (empty
-- when no month holds one). Only when the session user may see the budget.
CREATE OR REPLACE FUNCTION "BJ_ItemGetProp_v2"(p_id_bj_item integer DEFAULT NULL)
RETURNS TABLE (isdeb boolean, p_name varchar, id_bj_obj integer, id_business integer, extid integer,
               realname varchar, id_bj_item integer, id_bj_tree integer, name varchar, disabled boolean,
               planin numeric, plandelta numeric, id_acc integer, id_contragent integer, ordnum_i integer,
               old_i integer, plancorrect numeric, isdirect boolean, isinstate boolean,
               plandelta1 double precision, plancorrect1 double precision, plandelta2 double precision,
               plancorrect2 double precision, plandelta3 double precision, plancorrect3 double precision,
               plandelta4 double precision, plancorrect4 double precision, plandelta5 double precision,
               plancorrect5 double precision, plandelta6 double precision, plancorrect6 double precision,
               plandelta7 double precision, plancorrect7 double precision, plandelta8 double precision,
               plancorrect8 double precision, plandelta9 double precision, plancorrect9 double precision,
               plandelta10 double precision, plancorrect10 double precision, plandelta11 double precision,
               plancorrect11 double precision, plandelta12 double precision, plancorrect12 double precision)
LANGUAGE sql STABLE AS $$
    SELECT t.isdeb, t.name, t.id_bj_obj, b.id_business, i.extid, bj_item_name(i.id_bj_item), i.id_bj_item,
           i.id_bj_tree, i.name, i.disabled, i.planin, m.spd, i.id_acc, i.id_contragent, i.ordnum, NULL::integer,
           m.spc, i.isdirect, i.isinstate,
           m.pd[1]::float8, m.pc[1]::float8, m.pd[2]::float8, m.pc[2]::float8, m.pd[3]::float8, m.pc[3]::float8,
           m.pd[4]::float8, m.pc[4]::float8, m.pd[5]::float8, m.pc[5]::float8, m.pd[6]::float8, m.pc[6]::float8,
           m.pd[7]::float8, m.pc[7]::float8, m.pd[8]::float8, m.pc[8]::float8, m.pd[9]::float8, m.pc[9]::float8,
           m.pd[10]::float8, m.pc[10]::float8, m.pd[11]::float8, m.pc[11]::float8, m.pd[12]::float8,
           m.pc[12]::float8
    FROM bj_item i
    JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree
    JOIN bj_obj b ON b.id_bj_obj = t.id_bj_obj
    CROSS JOIN LATERAL (
        SELECT array_agg(x.plandelta ORDER BY g.m) AS pd, array_agg(x.plancorrect ORDER BY g.m) AS pc,
               sum(x.plandelta) AS spd, sum(x.plancorrect) AS spc
        FROM generate_series(1, 12) g(m)
        LEFT JOIN bj_item_month x ON x.id_bj_item = i.id_bj_item AND x.month = g.m) m
    WHERE i.id_bj_item = p_id_bj_item AND op_visible(b.id_business)
$$;

-- Stores the months of an item: a month holding neither plan nor correction
-- keeps no row.
CREATE OR REPLACE FUNCTION bj_item_months_set(p_id_bj_item integer, p_pd numeric[], p_pc numeric[]) RETURNS void
LANGUAGE sql AS $$
    DELETE FROM bj_item_month WHERE id_bj_item = p_id_bj_item;
    INSERT INTO bj_item_month (id_bj_item, month, plandelta, plancorrect)
    SELECT p_id_bj_item, g.m, p_pd[g.m], p_pc[g.m]
    FROM generate_series(1, 12) g(m)
    WHERE p_pd[g.m] IS NOT NULL OR p_pc[g.m] IS NOT NULL;
$$;

-- Adds (p_id_bj_item NULL) or changes an item of a yearly budget with its
-- twelve plans and corrections (kept to four decimals). Adding needs right
-- 104 in a section that is not fixed; NeedCalc true without an opening value
-- fills it from the object's balance at the budget's start
-- (bj_object_balance). A change needs right 102, or right 103 for the
-- corrections alone: any other value that differs is refused. A plain item
-- needs a name; an item of an account or counterparty keeps none of its own.
-- Returns the new item's id, or 1 for a change.
CREATE OR REPLACE FUNCTION "BJ_ItemEdit_v2"(p_id_bj_item integer DEFAULT NULL, p_id_bj_tree integer DEFAULT NULL,
                                         p_name varchar DEFAULT NULL, p_planin numeric DEFAULT NULL,
                                         p_id_contragent integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                         p_needcalc boolean DEFAULT NULL, p_isdirect boolean DEFAULT NULL,
                                         p_isinstate boolean DEFAULT NULL,
                                         p_plandelta1 numeric DEFAULT NULL, p_plancorrect1 numeric DEFAULT NULL,
                                         p_plandelta2 numeric DEFAULT NULL, p_plancorrect2 numeric DEFAULT NULL,
                                         p_plandelta3 numeric DEFAULT NULL, p_plancorrect3 numeric DEFAULT NULL,
                                         p_plandelta4 numeric DEFAULT NULL, p_plancorrect4 numeric DEFAULT NULL,
                                         p_plandelta5 numeric DEFAULT NULL, p_plancorrect5 numeric DEFAULT NULL,
                                         p_plandelta6 numeric DEFAULT NULL, p_plancorrect6 numeric DEFAULT NULL,
                                         p_plandelta7 numeric DEFAULT NULL, p_plancorrect7 numeric DEFAULT NULL,
                                         p_plandelta8 numeric DEFAULT NULL, p_plancorrect8 numeric DEFAULT NULL,
                                         p_plandelta9 numeric DEFAULT NULL, p_plancorrect9 numeric DEFAULT NULL,
                                         p_plandelta10 numeric DEFAULT NULL, p_plancorrect10 numeric DEFAULT NULL,
                                         p_plandelta11 numeric DEFAULT NULL, p_plancorrect11 numeric DEFAULT NULL,
                                         p_plandelta12 numeric DEFAULT NULL, p_plancorrect12 numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_pd numeric[] := ARRAY[round(p_plandelta1, 4), round(p_plandelta2, 4), round(p_plandelta3, 4), round(p_plandelta4, 4), round(p_plandelta5, 4), round(p_plandelta6, 4), round(p_plandelta7, 4), round(p_plandelta8, 4), round(p_plandelta9, 4), round(p_plandelta10, 4), round(p_plandelta11, 4), round(p_plandelta12, 4)];
    v_pc numeric[] := ARRAY[round(p_plancorrect1, 4), round(p_plancorrect2, 4), round(p_plancorrect3, 4), round(p_plancorrect4, 4), round(p_plancorrect5, 4), round(p_plancorrect6, 4), round(p_plancorrect7, 4), round(p_plancorrect8, 4), round(p_plancorrect9, 4), round(p_plancorrect10, 4), round(p_plancorrect11, 4), round(p_plancorrect12, 4)];
    v_planin numeric := round(p_planin, 4);
    v_name varchar := CASE WHEN p_id_acc IS NULL AND p_id_contragent IS NULL THEN btrim(p_name) END;
    v bj_item%ROWTYPE;
    v_sec bj_tree%ROWTYPE;
    v_obj bj_obj%ROWTYPE;
BEGIN
    IF p_id_bj_item IS NULL THEN
        v_sec := bj_require_section(p_id_bj_tree, ARRAY[104]);
        v_obj := bj_visible_obj(v_sec.id_bj_obj);
        PERFORM bj_check_item(v_obj.id_business, p_name, p_id_acc, p_id_contragent);
        IF coalesce(p_needcalc, false) AND v_planin IS NULL THEN
            v_planin := bj_object_balance(p_id_acc, p_id_contragent, v_obj.startdate::date);
        END IF;
        INSERT INTO bj_item (id_bj_tree, name, id_acc, id_contragent, planin, isdirect, isinstate, needcalc)
        VALUES (v_sec.id_bj_tree, v_name, p_id_acc, p_id_contragent, v_planin, coalesce(p_isdirect, false),
                coalesce(p_isinstate, false), coalesce(p_needcalc, false))
        RETURNING * INTO v;
        PERFORM bj_item_months_set(v.id_bj_item, v_pd, v_pc);
        RETURN v.id_bj_item;
    END IF;
    v := bj_require_item(p_id_bj_item, ARRAY[102, 103]);
    SELECT * INTO v_sec FROM bj_tree t WHERE t.id_bj_tree = v.id_bj_tree;
    v_obj := bj_visible_obj(v_sec.id_bj_obj);
    IF NOT (qrt_is_admin() OR qrt_has_right(102, v_obj.id_business)) THEN
        IF p_id_bj_tree IS DISTINCT FROM v.id_bj_tree OR v_name IS DISTINCT FROM v.name
           OR p_id_acc IS DISTINCT FROM v.id_acc OR p_id_contragent IS DISTINCT FROM v.id_contragent
           OR v_planin IS DISTINCT FROM v.planin
           OR coalesce(p_isdirect, false) <> v.isdirect OR coalesce(p_isinstate, false) <> v.isinstate
           OR EXISTS (SELECT 1 FROM generate_series(1, 12) g(m)
                      LEFT JOIN bj_item_month x ON x.id_bj_item = v.id_bj_item AND x.month = g.m
                      WHERE x.plandelta IS DISTINCT FROM v_pd[g.m]) THEN
            RAISE EXCEPTION 'Вы можете изменить у статьи "%" только коррекцию', bj_item_name(v.id_bj_item);
        END IF;
    END IF;
    IF p_id_bj_tree IS DISTINCT FROM v.id_bj_tree THEN
        v_sec := bj_require_section(p_id_bj_tree, ARRAY[102]);
        IF v_sec.id_bj_obj <> v_obj.id_bj_obj THEN
            RAISE EXCEPTION 'Раздел "%" относится к другому бюджету', v_sec.name;
        END IF;
    END IF;
    PERFORM bj_check_item(v_obj.id_business, p_name, p_id_acc, p_id_contragent);
    UPDATE bj_item
    SET id_bj_tree = v_sec.id_bj_tree, name = v_name, id_acc = p_id_acc, id_contragent = p_id_contragent,
        planin = v_planin, isdirect = coalesce(p_isdirect, false), isinstate = coalesce(p_isinstate, false)
    WHERE id_bj_item = v.id_bj_item;
    PERFORM bj_item_months_set(v.id_bj_item, v_pd, v_pc);
    RETURN 1;
END;
$$;

-- Seven figures of one period of a yearly tree row, in the order PlanDelta,
-- PlanCorrect, PlanTotal, S_Pay, TRez, PRC, Delta: PlanTotal = PlanDelta +
-- PlanCorrect, Delta = PlanTotal - S_Pay, PRC = S_Pay / PlanTotal * 100 when
-- |PlanTotal| >= 0.005, else empty. An empty plan, correction or payment
-- counts as 0 and stays empty.
CREATE OR REPLACE FUNCTION bj_year_period(p_pd numeric, p_pc numeric, p_pay numeric, p_trez numeric)
RETURNS double precision[]
LANGUAGE sql IMMUTABLE AS $$
    -- one expression, so that a caller's plan takes it in
    SELECT ARRAY[p_pd, p_pc, coalesce(p_pd, 0) + coalesce(p_pc, 0), p_pay, p_trez,
                 CASE WHEN abs(coalesce(p_pd, 0) + coalesce(p_pc, 0)) >= 0.005
                      THEN coalesce(p_pay, 0) / (coalesce(p_pd, 0) + coalesce(p_pc, 0)) * 100 END,
                 coalesce(p_pd, 0) + coalesce(p_pc, 0) - coalesce(p_pay, 0)]::double precision[]
$$;

-- The 119 period figures of a yearly tree row (17 periods: months 1-3, Q1,
-- 4-6, Q2, 7-9, Q3, 10-12, Q4, Year; seven figures each as bj_year_period)
-- from its opening value and the plan, correction and payments of each month.
-- Only months asked for (p_asked) are computed, the others stay empty. TRez of
-- a month = PlanIn + the sum of PlanTotal - S_Pay over every month up to it.
-- A quarter and the year add the months asked for in them; their TRez is that
-- of their last month asked for; a quarter without a month asked is empty.
CREATE OR REPLACE FUNCTION bj_year_figures(p_planin numeric, p_pd numeric[], p_pc numeric[], p_pay numeric[],
                                           p_asked boolean[]) RETURNS double precision[]
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_none CONSTANT double precision[] := array_fill(NULL::double precision, ARRAY[7]);
    v_out double precision[] := '{}';
    v_run numeric := coalesce(p_planin, 0);
    -- quarter (q_) and year (y_) sums; an empty sum stays empty
    q_pd numeric; q_pc numeric; q_pay numeric; q_trez numeric; q_any boolean := false;
    y_pd numeric; y_pc numeric; y_pay numeric; y_trez numeric; y_any boolean := false;
BEGIN
    -- The periods are appended in their order: three months, their quarter, ...
    FOR m IN 1..12 LOOP
        v_run := v_run + coalesce(p_pd[m], 0) + coalesce(p_pc[m], 0) - coalesce(p_pay[m], 0);
        IF p_asked[m] THEN
            v_out := v_out || bj_year_period(p_pd[m], p_pc[m], p_pay[m], v_run);
            q_pd := coalesce(q_pd + p_pd[m], q_pd, p_pd[m]);
            q_pc := coalesce(q_pc + p_pc[m], q_pc, p_pc[m]);
            q_pay := coalesce(q_pay + p_pay[m], q_pay, p_pay[m]);
            q_trez := v_run;
            q_any := true;
            y_pd := coalesce(y_pd + p_pd[m], y_pd, p_pd[m]);
            y_pc := coalesce(y_pc + p_pc[m], y_pc, p_pc[m]);
            y_pay := coalesce(y_pay + p_pay[m], y_pay, p_pay[m]);
            y_trez := v_run;
            y_any := true;
        ELSE
            v_out := v_out || v_none;
        END IF;
        IF m % 3 = 0 THEN
            v_out := v_out || CASE WHEN q_any THEN bj_year_period(q_pd, q_pc, q_pay, q_trez) ELSE v_none END;
            q_pd := NULL; q_pc := NULL; q_pay := NULL; q_trez := NULL; q_any := false;
        END IF;
    END LOOP;
    RETURN v_out || CASE WHEN y_any THEN bj_year_period(y_pd, y_pc, y_pay, y_trez) ELSE v_none END;
END;
$$;

-- Rows of a yearly budget tree ("dsBJTree2"), as the period tree orders and
-- nests them (sections, then items; mode 0: sections only; one side or both),
-- with 17 periods of seven figures (bj_year_figures) for the months asked for
-- (p_m1..p_m12; an empty one counts as asked). S_Pay of a month is the
-- execution the period tree counts (bj_exec_ops: money operations and offsets
-- together, in the business currency, up to p_daterep, only p_id_oper when
-- given) of the operations dated in that month. A section adds the opening
-- values, plans, corrections and payments of every item under it and its
-- figures follow from them, so its totals are the sums of its children's and
-- its PRC is its own. OrderNum is the row's order number held to 0..1000; the
-- first row, OrderNum -99999, tells for each period column whether any row
-- shown holds a value other than 0 there (1) or not (0). Figures and the
-- service row travel only to a user holding right 110 in the budget's
-- business; a budget he may not see has no rows.
CREATE OR REPLACE FUNCTION "BJ_TreeGetList_v2"(p_id_bj_obj integer DEFAULT NULL, p_isdeb boolean DEFAULT NULL,
                                               p_mode integer DEFAULT 1, p_id_oper integer DEFAULT NULL,
                                               p_daterep timestamp DEFAULT NULL,
                                               p_m1 boolean DEFAULT true, p_m2 boolean DEFAULT true,
                                               p_m3 boolean DEFAULT true, p_m4 boolean DEFAULT true,
                                               p_m5 boolean DEFAULT true, p_m6 boolean DEFAULT true,
                                               p_m7 boolean DEFAULT true, p_m8 boolean DEFAULT true,
                                               p_m9 boolean DEFAULT true, p_m10 boolean DEFAULT true,
                                               p_m11 boolean DEFAULT true, p_m12 boolean DEFAULT true)
RETURNS TABLE (ordernum integer, isdeb boolean, name varchar, id_acc integer, id_contragent integer,
               id_bj_tree integer, pid integer, id_bj_item integer, extid integer, alevel integer,
               isinstate boolean, blacklist integer, planin double precision,
               plandelta1 double precision, plancorrect1 double precision, plantotal1 double precision,
               s_pay1 double precision, trez1 double precision, prc1 double precision, delta1 double precision,
               plandelta2 double precision, plancorrect2 double precision, plantotal2 double precision,
               s_pay2 double precision, trez2 double precision, prc2 double precision, delta2 double precision,
               plandelta3 double precision, plancorrect3 double precision, plantotal3 double precision,
               s_pay3 double precision, trez3 double precision, prc3 double precision, delta3 double precision,
               plandeltaq1 double precision, plancorrectq1 double precision, plantotalq1 double precision,
               s_payq1 double precision, trezq1 double precision, prcq1 double precision, deltaq1 double precision,
               plandelta4 double precision, plancorrect4 double precision, plantotal4 double precision,
               s_pay4 double precision, trez4 double precision, prc4 double precision, delta4 double precision,
               plandelta5 double precision, plancorrect5 double precision, plantotal5 double precision,
               s_pay5 double precision, trez5 double precision, prc5 double precision, delta5 double precision,
               plandelta6 double precision, plancorrect6 double precision, plantotal6 double precision,
               s_pay6 double precision, trez6 double precision, prc6 double precision, delta6 double precision,
               plandeltaq2 double precision, plancorrectq2 double precision, plantotalq2 double precision,
               s_payq2 double precision, trezq2 double precision, prcq2 double precision, deltaq2 double precision,
               plandelta7 double precision, plancorrect7 double precision, plantotal7 double precision,
               s_pay7 double precision, trez7 double precision, prc7 double precision, delta7 double precision,
               plandelta8 double precision, plancorrect8 double precision, plantotal8 double precision,
               s_pay8 double precision, trez8 double precision, prc8 double precision, delta8 double precision,
               plandelta9 double precision, plancorrect9 double precision, plantotal9 double precision,
               s_pay9 double precision, trez9 double precision, prc9 double precision, delta9 double precision,
               plandeltaq3 double precision, plancorrectq3 double precision, plantotalq3 double precision,
               s_payq3 double precision, trezq3 double precision, prcq3 double precision, deltaq3 double precision,
               plandelta10 double precision, plancorrect10 double precision, plantotal10 double precision,
               s_pay10 double precision, trez10 double precision, prc10 double precision, delta10 double precision,
               plandelta11 double precision, plancorrect11 double precision, plantotal11 double precision,
               s_pay11 double precision, trez11 double precision, prc11 double precision, delta11 double precision,
               plandelta12 double precision, plancorrect12 double precision, plantotal12 double precision,
               s_pay12 double precision, trez12 double precision, prc12 double precision, delta12 double precision,
               plandeltaq4 double precision, plancorrectq4 double precision, plantotalq4 double precision,
               s_payq4 double precision, trezq4 double precision, prcq4 double precision, deltaq4 double precision,
               plandeltayear double precision, plancorrectyear double precision, plantotalyear double precision,
               s_payyear double precision, trezyear double precision, prcyear double precision,
               deltayear double precision)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan AS $$
#variable_conflict use_column
DECLARE
    v_obj bj_obj%ROWTYPE;
    v_figures boolean;
    v_asked boolean[] := ARRAY[coalesce(p_m1, true), coalesce(p_m2, true), coalesce(p_m3, true), coalesce(p_m4,
                               true), coalesce(p_m5, true), coalesce(p_m6, true), coalesce(p_m7, true),
                               coalesce(p_m8, true), coalesce(p_m9, true), coalesce(p_m10, true), coalesce(p_m11,
                               true), coalesce(p_m12, true)];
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
        SELECT e.isdeb, e.id_acc, e.id_contragent, e.id_bj_item, extract(month FROM e.datecreate)::integer AS m,
               sum(coalesce(e.pay, 0) + coalesce(e.off, 0)) AS pay
        FROM bj_exec_ops(v_obj, p_id_oper, p_daterep) e
        WHERE v_figures
        GROUP BY 1, 2, 3, 4, 5
    ),
    by_acc AS (SELECT g.isdeb, g.id_acc, g.m, sum(g.pay) AS pay
               FROM grp g WHERE g.id_acc IS NOT NULL GROUP BY g.isdeb, g.id_acc, g.m),
    by_ca AS (SELECT g.isdeb, g.id_contragent, g.m, sum(g.pay) AS pay
              FROM grp g WHERE g.id_contragent IS NOT NULL GROUP BY g.isdeb, g.id_contragent, g.m),
    by_tie AS (SELECT g.isdeb, g.id_bj_item, g.m, sum(g.pay) AS pay
               FROM grp g WHERE g.id_bj_item IS NOT NULL GROUP BY g.isdeb, g.id_bj_item, g.m),
    item AS (
        SELECT i.id_bj_item, i.id_bj_tree, i.id_acc, i.id_contragent, i.extid, i.ordnum, i.isinstate, i.planin,
               s.isdeb, s.lvl + 1 AS lvl,
               coalesce((SELECT an.name FROM acc an WHERE an.id_acc = i.id_acc),
                        (SELECT cn.name FROM contragent cn WHERE cn.id_contragent = i.id_contragent), i.name) AS name
        FROM bj_item i
        JOIN sec s ON s.id_bj_tree = i.id_bj_tree
        WHERE NOT i.disabled
    ),
    iplan AS (  -- each item's twelve plans and corrections, read by the item's key
        SELECT i.id_bj_item, p.pd, p.pc
        FROM item i
        CROSS JOIN LATERAL (
            SELECT array_agg(x.plandelta ORDER BY g.m) AS pd, array_agg(x.plancorrect ORDER BY g.m) AS pc
            FROM generate_series(1, 12) g(m)
            LEFT JOIN bj_item_month x ON x.id_bj_item = i.id_bj_item AND x.month = g.m) p
    ),
    imon AS (
        SELECT i.id_bj_item, i.id_bj_tree, g.m, ip.pd[g.m] AS plandelta, ip.pc[g.m] AS plancorrect,
               CASE WHEN i.id_acc IS NOT NULL THEN a.pay WHEN i.id_contragent IS NOT NULL THEN c.pay ELSE t.pay END
                   AS pay
        FROM item i
        JOIN iplan ip ON ip.id_bj_item = i.id_bj_item
        CROSS JOIN generate_series(1, 12) g(m)
        LEFT JOIN by_acc a ON a.id_acc = i.id_acc AND a.isdeb = i.isdeb AND a.m = g.m
        LEFT JOIN by_ca c ON c.id_contragent = i.id_contragent AND c.isdeb = i.isdeb AND c.m = g.m
        LEFT JOIN by_tie t ON t.id_bj_item = i.id_bj_item AND t.isdeb = i.isdeb AND t.m = g.m
    ),
    iarr AS (
        SELECT x.id_bj_item, array_agg(x.plandelta ORDER BY x.m) AS pd, array_agg(x.plancorrect ORDER BY x.m) AS pc,
               array_agg(x.pay ORDER BY x.m) AS pay
        FROM imon x GROUP BY x.id_bj_item
    ),
    smon AS (
        SELECT u.id_anc, x.m, sum(x.plandelta) AS plandelta, sum(x.plancorrect) AS plancorrect, sum(x.pay) AS pay
        FROM imon x JOIN up u ON u.id_sec = x.id_bj_tree
        GROUP BY u.id_anc, x.m
    ),
    sarr AS (
        SELECT x.id_anc, array_agg(x.plandelta ORDER BY x.m) AS pd, array_agg(x.plancorrect ORDER BY x.m) AS pc,
               array_agg(x.pay ORDER BY x.m) AS pay
        FROM smon x GROUP BY x.id_anc
    ),
    sin AS (
        SELECT u.id_anc, sum(i.planin) AS planin FROM item i JOIN up u ON u.id_sec = i.id_bj_tree GROUP BY u.id_anc
    ),
    lst AS (
        SELECT s.ordnum, s.isdeb, s.name, NULL::integer AS id_acc, NULL::integer AS id_contragent, s.id_bj_tree,
               s.pid, NULL::integer AS id_bj_item, s.extid, s.lvl, NULL::boolean AS isinstate, n.planin,
               CASE WHEN v_figures THEN bj_year_figures(n.planin, a.pd, a.pc, a.pay, v_asked) END AS f
        FROM sec s
        LEFT JOIN sarr a ON a.id_anc = s.id_bj_tree
        LEFT JOIN sin n ON n.id_anc = s.id_bj_tree
        UNION ALL
        SELECT i.ordnum, i.isdeb, i.name, i.id_acc, i.id_contragent, NULL, i.id_bj_tree, i.id_bj_item, i.extid,
               i.lvl, i.isinstate, i.planin,
               CASE WHEN v_figures THEN bj_year_figures(i.planin, a.pd, a.pc, a.pay, v_asked) END
        FROM item i JOIN iarr a ON a.id_bj_item = i.id_bj_item
        WHERE coalesce(p_mode, 1) <> 0
    ),
    shown AS (SELECT * FROM lst w WHERE p_isdeb IS NULL OR w.isdeb = p_isdeb),
    svc AS (
        SELECT array_agg(CASE WHEN x.nz THEN 1 ELSE 0 END::double precision ORDER BY x.k) AS f
        FROM (SELECT u.k, coalesce(bool_or(u.v <> 0), false) AS nz
              FROM shown w CROSS JOIN LATERAL unnest(w.f) WITH ORDINALITY u(v, k)
              GROUP BY u.k) x
    )
    SELECT w.ordernum, w.isdeb, w.name, w.id_acc, w.id_contragent, w.id_bj_tree, w.pid, w.id_bj_item, w.extid,
           w.lvl, w.isinstate, NULL::integer, CASE WHEN v_figures THEN w.planin::float8 END,
           w.f[1], w.f[2], w.f[3], w.f[4], w.f[5], w.f[6], w.f[7], w.f[8], w.f[9], w.f[10], w.f[11], w.f[12],
           w.f[13], w.f[14], w.f[15], w.f[16], w.f[17], w.f[18], w.f[19], w.f[20], w.f[21], w.f[22], w.f[23],
           w.f[24], w.f[25], w.f[26], w.f[27], w.f[28], w.f[29], w.f[30], w.f[31], w.f[32], w.f[33], w.f[34],
           w.f[35], w.f[36], w.f[37], w.f[38], w.f[39], w.f[40], w.f[41], w.f[42], w.f[43], w.f[44], w.f[45],
           w.f[46], w.f[47], w.f[48], w.f[49], w.f[50], w.f[51], w.f[52], w.f[53], w.f[54], w.f[55], w.f[56],
           w.f[57], w.f[58], w.f[59], w.f[60], w.f[61], w.f[62], w.f[63], w.f[64], w.f[65], w.f[66], w.f[67],
           w.f[68], w.f[69], w.f[70], w.f[71], w.f[72], w.f[73], w.f[74], w.f[75], w.f[76], w.f[77], w.f[78],
           w.f[79], w.f[80], w.f[81], w.f[82], w.f[83], w.f[84], w.f[85], w.f[86], w.f[87], w.f[88], w.f[89],
           w.f[90], w.f[91], w.f[92], w.f[93], w.f[94], w.f[95], w.f[96], w.f[97], w.f[98], w.f[99], w.f[100],
           w.f[101], w.f[102], w.f[103], w.f[104], w.f[105], w.f[106], w.f[107], w.f[108], w.f[109], w.f[110],
           w.f[111], w.f[112], w.f[113], w.f[114], w.f[115], w.f[116], w.f[117], w.f[118], w.f[119]
    FROM (SELECT 0 AS srt, -99999 AS ordernum, NULL::boolean AS isdeb, NULL::varchar AS name,
                 NULL::integer AS id_acc, NULL::integer AS id_contragent, NULL::integer AS id_bj_tree,
                 NULL::integer AS pid, NULL::integer AS id_bj_item, NULL::integer AS extid, NULL::integer AS lvl,
                 NULL::boolean AS isinstate, NULL::numeric AS planin, NULL::integer AS ordnum, s.f
          FROM svc s WHERE s.f IS NOT NULL
          UNION ALL
          SELECT 1, least(greatest(coalesce(v.ordnum, 0), 0), 1000), v.isdeb, v.name, v.id_acc, v.id_contragent,
                 v.id_bj_tree, v.pid, v.id_bj_item, v.extid, v.lvl, v.isinstate, v.planin, v.ordnum, v.f
          FROM shown v) w
    ORDER BY w.srt, w.isdeb DESC, w.lvl, w.ordnum NULLS LAST, w.name COLLATE "ru-x-icu", w.id_bj_tree, w.id_bj_item;
END;
$$;

-- Row of a yearly budget detail: WorkSum, the journal row, then its S_Pay.
CREATE OR REPLACE VIEW bj_detail2 AS
SELECT NULL::double precision AS worksum, j.*, NULL::double precision AS s_pay
FROM op_journal j WHERE false;

-- The operations behind one figure of a yearly tree ("dsBJDet2"): those of
-- the row as "dsBJDet" finds them (bj_row_ops, the tree's rule, with the same
-- p_id_oper and p_daterep), dated from the day p_date1 to the day p_date2 (an
-- empty bound is open), so a detail adds up to the figure of its month,
-- quarter or year. S_Pay (and WorkSum) is the money or the offset of the
-- operation. Needs right 110 in the budget's business.
CREATE OR REPLACE FUNCTION "BJ_TreeGet_Det_v2"(p_id_bj_obj integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                               p_id_contragent integer DEFAULT NULL,
                                               p_id_bj_item integer DEFAULT NULL, p_id_oper integer DEFAULT NULL,
                                               p_daterep timestamp DEFAULT NULL, p_date1 timestamp DEFAULT NULL,
                                               p_date2 timestamp DEFAULT NULL)
RETURNS SETOF bj_detail2
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_obj bj_obj%ROWTYPE := bj_require_obj(p_id_bj_obj, ARRAY[110]);
BEGIN
    RETURN QUERY
    WITH e AS (
        SELECT x.id_oper, coalesce(x.pay, x.off) AS val
        FROM bj_row_ops(v_obj, p_id_acc, p_id_contragent, p_id_bj_item, p_id_oper, p_daterep) x
        WHERE (p_date1 IS NULL OR x.datecreate >= p_date1::date)
          AND (p_date2 IS NULL OR x.datecreate < p_date2::date + 1)
    )
    SELECT e.val::float8, j.*, e.val::float8
    FROM op_journal_rows(ARRAY[v_obj.id_business], NULL, NULL, p_ids => coalesce((SELECT array_agg(e.id_oper) FROM e), '{}'),
                         p_mirr => false, p_id_business => v_obj.id_business) j
    JOIN e ON e.id_oper = j.id_oper
    ORDER BY j.datecreate, j.id_oper, j.id_operware;
END;
$$;
