-- The operations journal and the lists built on its rows (op_journal): the
-- journal of a business and period, single operations, the extended search
-- list, the control lists. Filters are values, never statement text: id lists
-- are parsed into integer arrays, a comment fragment is matched as a literal.
-- Rows come only from the businesses in which the session user holds the
-- list's right (7, viewing operations; 6 for the control lists); a user
-- limited to permits sees only permitted counterparties and accounts. The
-- user parameters are ignored: the acting user is the session's.

-- A text matched as itself inside LIKE: backslash, "%" and "_" escaped.
CREATE OR REPLACE FUNCTION qrt_like_literal(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(replace(replace(p_text, '\', '\\'), '%', '\%'), '_', '\_')
$$;

-- Businesses of the selector (one business, or all of the user's for NULL and
-- -13) in which the session user holds the function. One business asked is
-- answered by its right alone, without reading the user's other businesses.
CREATE OR REPLACE FUNCTION op_journal_businesses(p_id_business integer, p_id_func integer) RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_business IS NULL OR p_id_business = -13 THEN
        RETURN (SELECT coalesce(array_agg(b), '{}') FROM qrt_business_scope(p_id_business) b
                WHERE qrt_has_right(p_id_func, b));
    END IF;
    IF p_id_business > 0 AND qrt_has_right(p_id_func, p_id_business) THEN
        RETURN ARRAY[p_id_business];
    END IF;
    RETURN '{}'::integer[];
END
$$;

-- Kind groups of the journal's "Тип операций" menu; a kind is left out only
-- when the flag of its group is false.
CREATE OR REPLACE FUNCTION op_kind_shown(p_opervid integer, p_fin boolean, p_ware boolean, p_service boolean,
                                         p_offset boolean, p_crn boolean, p_empty boolean, p_201 boolean)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(CASE
        WHEN p_opervid IN (2, 102) THEN p_fin
        WHEN p_opervid IN (1, 101) THEN p_ware
        WHEN p_opervid IN (3, 103) THEN p_service
        WHEN p_opervid = 4 THEN p_offset
        WHEN p_opervid = -1 THEN p_crn
        WHEN p_opervid = 0 THEN p_empty
        WHEN p_opervid = 201 THEN p_201
    END, true)
$$;

-- Journal rows by filter; NULL means no restriction unless said otherwise.
-- Businesses: p_bsns (from op_journal_businesses). Period on the operation's
-- day: from p_datefrom, up to the end of the day of p_dateto whether it comes
-- as 23:59:59.999 of the last day or as the midnight after it. Objects are
-- those of the row's own side (a mirror half shows the other object of an
-- operation between own objects): account, warehouse, production unit, their
-- groups with the groups below; counterparty, its group (-1: counterparties in
-- no group), representative; p_canone true: only operations without a
-- counterparty; p_allrepr/p_allwh/p_allacc/p_allmn true drop that object's
-- filter. p_hasviza: approved or not; p_correct true: corrections only;
-- p_deleted true: deleted only, otherwise deleted operations are left out.
-- p_doup/p_dodown true: incoming or outgoing rows (either when both); kind
-- groups as op_kind_shown; p_mirr false: stored halves only; p_ids: those
-- operations only; p_opcomm: comments that hold the text, without letter case.
-- Each call is planned with its values (a month of a business sorts and
-- collects its rows in memory), except a few operations close together (a
-- journal's single-row refresh): their id range narrows the rows through the
-- primary key, and the statement runs on its cached generic plan, since
-- planning the row view would cost more than reading their rows.
CREATE OR REPLACE FUNCTION op_journal_rows(
    p_bsns integer[], p_datefrom timestamp, p_dateto timestamp, p_ids integer[] DEFAULT NULL,
    p_hasviza boolean DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL,
    p_canone boolean DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL,
    p_id_acc integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_deleted boolean DEFAULT NULL, p_opervid integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_doup boolean DEFAULT NULL, p_dodown boolean DEFAULT NULL, p_fin boolean DEFAULT NULL,
    p_ware boolean DEFAULT NULL, p_service boolean DEFAULT NULL, p_offset boolean DEFAULT NULL,
    p_crn boolean DEFAULT NULL, p_empty boolean DEFAULT NULL, p_201 boolean DEFAULT NULL,
    p_mirr boolean DEFAULT NULL, p_id_operparent integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_opcomm text DEFAULT NULL,
    p_ordnum integer DEFAULT NULL, p_id_acc_group integer DEFAULT NULL, p_id_warehouse_group integer DEFAULT NULL,
    p_id_manufact_group integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_custom_plan
SET work_mem = '64MB'
SET jit = off AS $$
DECLARE
    v_limited boolean := qrt_user_limited();
    v_upto timestamp := date_trunc('day', p_dateto - interval '1 millisecond') + interval '1 day';
    v_comm text := '%' || qrt_like_literal(p_opcomm) || '%';
    v_accg integer[];
    v_whg integer[];
    v_mng integer[];
    v_reprs integer[];
    v_idlo integer := -2147483648;
    v_idhi integer := 2147483647;
BEGIN
    IF cardinality(p_ids) BETWEEN 1 AND 50 THEN
        SELECT min(i), max(i) INTO v_idlo, v_idhi FROM unnest(p_ids) i;
        IF v_idhi::bigint - v_idlo < 10000 THEN
            -- Reverted when the function returns (its own SET above).
            PERFORM set_config('plan_cache_mode', 'force_generic_plan', true);
        ELSE
            v_idlo := -2147483648;
            v_idhi := 2147483647;
        END IF;
    END IF;
    -- The counterparty's representatives as constants: the operations are
    -- narrowed before their goods lines are joined. They alone decide (a
    -- representative's counterparty is the row's): a second test of the
    -- counterparty would make the planner expect a single row and join the
    -- small tables row by row.
    IF p_id_contragent IS NOT NULL THEN
        v_reprs := ARRAY(SELECT r.id_repr FROM repr r WHERE r.id_contragent = p_id_contragent);
    END IF;
    IF p_id_acc_group IS NOT NULL THEN
        v_accg := ARRAY(SELECT ref_acc_group_down(p_id_acc_group));
    END IF;
    IF p_id_warehouse_group IS NOT NULL THEN
        v_whg := ARRAY(SELECT ref_wh_group_down(p_id_warehouse_group));
    END IF;
    IF p_id_manufact_group IS NOT NULL THEN
        v_mng := ARRAY(SELECT ref_mn_group_down(p_id_manufact_group));
    END IF;
    RETURN QUERY
    SELECT j.*
    FROM op_journal j
    WHERE j.id_business = ANY (p_bsns)
      AND (p_datefrom IS NULL OR j.datecreate >= p_datefrom)
      AND (p_dateto IS NULL OR j.datecreate < v_upto)
      AND j.id_oper BETWEEN v_idlo AND v_idhi
      AND (p_ids IS NULL OR j.id_oper = ANY (p_ids))
      AND (p_hasviza IS NULL OR j.hasviza = p_hasviza)
      AND (p_id_contragent IS NULL OR j.id_repr = ANY (v_reprs))
      AND (p_id_cagroup IS NULL OR j.id_cagroup = p_id_cagroup
           OR (p_id_cagroup = -1 AND j.id_contragent IS NOT NULL AND j.id_cagroup IS NULL))
      AND (NOT coalesce(p_canone, false) OR j.id_contragent IS NULL)
      AND (p_id_repr IS NULL OR j.id_repr = p_id_repr)
      AND (p_id_warehouse IS NULL OR j.id_warehouse = p_id_warehouse)
      AND (p_id_acc IS NULL OR j.id_acc = p_id_acc)
      AND (p_id_manufact IS NULL OR j.id_manufact = p_id_manufact)
      AND (v_accg IS NULL OR j.id_acc_group = ANY (v_accg))
      AND (v_whg IS NULL OR j.id_warehouse_group = ANY (v_whg))
      AND (v_mng IS NULL OR j.id_manufact_group = ANY (v_mng))
      AND (NOT coalesce(p_correct, false) OR j.correct)
      AND j.deleted = coalesce(p_deleted, false)
      AND (p_opervid IS NULL OR j.opervid = p_opervid)
      AND (p_koeff IS NULL OR j.koeff = p_koeff)
      AND (NOT (coalesce(p_doup, false) OR coalesce(p_dodown, false))
           OR (j.opertypein AND coalesce(p_doup, false)) OR (NOT j.opertypein AND coalesce(p_dodown, false)))
      AND op_kind_shown(j.opervid, p_fin, p_ware, p_service, p_offset, p_crn, p_empty, p_201)
      AND (coalesce(p_mirr, true) OR NOT j.is_mirr)
      AND (p_id_operparent IS NULL OR j.id_operparent = p_id_operparent)
      AND (p_opertypein IS NULL OR j.opertypein = p_opertypein)
      AND (p_id_formaldistrib IS NULL OR j.id_formaldistrib = p_id_formaldistrib)
      AND (p_id_funcdistrib IS NULL OR j.id_funcdistrib = p_id_funcdistrib)
      AND (p_opcomm IS NULL OR j.opcomment ILIKE v_comm)
      AND (p_ordnum IS NULL OR EXISTS (SELECT 1 FROM oper x WHERE x.id_oper = j.id_oper AND x.ordnum = p_ordnum))
      AND (NOT v_limited
           OR (ref_ca_visible(j.id_contragent)
               AND (j.id_acc IS NULL OR ref_acc_visible(j.id_acc))
               AND (j.id_acc_ext IS NULL OR ref_acc_visible(j.id_acc_ext))))
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware;
END;
$$;

-- The journal of a business (-13 or NULL: all of the user's) and period.
CREATE OR REPLACE FUNCTION "UN_ArcBy_v3"(
    p_id_business integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL,
    p_id_repr integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_user integer DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_deleted boolean DEFAULT NULL, p_opervid integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_doup boolean DEFAULT NULL, p_dodown boolean DEFAULT NULL, p_operfin boolean DEFAULT NULL,
    p_operware boolean DEFAULT NULL, p_operservice boolean DEFAULT NULL, p_operoffset boolean DEFAULT NULL,
    p_opercrn boolean DEFAULT NULL, p_operempty boolean DEFAULT NULL, p_oper201 boolean DEFAULT NULL,
    p_is_mirr boolean DEFAULT NULL, p_id_operparent integer DEFAULT NULL, p_canone boolean DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT * FROM op_journal_rows(
        op_journal_businesses(p_id_business, 7), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup, p_canone => p_canone,
        p_id_repr => p_id_repr, p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc,
        p_id_manufact => p_id_manufact, p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid,
        p_koeff => p_koeff, p_doup => p_doup, p_dodown => p_dodown, p_fin => p_operfin, p_ware => p_operware,
        p_service => p_operservice, p_offset => p_operoffset, p_crn => p_opercrn, p_empty => p_operempty,
        p_201 => p_oper201, p_mirr => p_is_mirr, p_id_operparent => p_id_operparent)
$$;

-- The journal rows of the listed operations ("1,2,3"; refused unless digits
-- and commas) that pass the journal's filters.
CREATE OR REPLACE FUNCTION "UN_ArcBy_Ones"(
    p_id_operlist text DEFAULT NULL, p_id_business integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL,
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
    p_id_cagroup integer DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL,
    p_id_acc integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL, p_id_user integer DEFAULT NULL,
    p_correct boolean DEFAULT NULL, p_deleted boolean DEFAULT NULL, p_opervid integer DEFAULT NULL,
    p_koeff integer DEFAULT NULL, p_doup boolean DEFAULT NULL, p_dodown boolean DEFAULT NULL,
    p_operfin boolean DEFAULT NULL, p_operware boolean DEFAULT NULL, p_operservice boolean DEFAULT NULL,
    p_operoffset boolean DEFAULT NULL, p_opercrn boolean DEFAULT NULL, p_operempty boolean DEFAULT NULL,
    p_oper201 boolean DEFAULT NULL, p_is_mirr boolean DEFAULT NULL, p_id_operparent integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT * FROM op_journal_rows(
        op_journal_businesses(p_id_business, 7), p_datefrom, p_dateto, qrt_require_id_list(p_id_operlist),
        p_hasviza => p_hasviza, p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup,
        p_id_repr => p_id_repr, p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc,
        p_id_manufact => p_id_manufact, p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid,
        p_koeff => p_koeff, p_doup => p_doup, p_dodown => p_dodown, p_fin => p_operfin, p_ware => p_operware,
        p_service => p_operservice, p_offset => p_operoffset, p_crn => p_opercrn, p_empty => p_operempty,
        p_201 => p_oper201, p_mirr => p_is_mirr, p_id_operparent => p_id_operparent)
$$;

-- The journal with the search filters: direction, distributions, a comment
-- fragment, the order number and the object groups.
CREATE OR REPLACE FUNCTION "UN_ArcBy_v4"(
    p_id_business integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL,
    p_id_repr integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_user integer DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_deleted boolean DEFAULT NULL, p_opervid integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_operfin boolean DEFAULT NULL, p_operware boolean DEFAULT NULL, p_operservice boolean DEFAULT NULL,
    p_operoffset boolean DEFAULT NULL, p_opercrn boolean DEFAULT NULL, p_operempty boolean DEFAULT NULL,
    p_oper201 boolean DEFAULT NULL, p_is_mirr boolean DEFAULT NULL, p_id_operparent integer DEFAULT NULL,
    p_opcomm text DEFAULT NULL, p_ordernum integer DEFAULT NULL, p_id_acc_group integer DEFAULT NULL,
    p_id_warehouse_group integer DEFAULT NULL, p_id_manufact_group integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT * FROM op_journal_rows(
        op_journal_businesses(p_id_business, 7), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup, p_id_repr => p_id_repr,
        p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc, p_id_manufact => p_id_manufact,
        p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid, p_koeff => p_koeff,
        p_fin => p_operfin, p_ware => p_operware, p_service => p_operservice, p_offset => p_operoffset,
        p_crn => p_opercrn, p_empty => p_operempty, p_201 => p_oper201, p_mirr => p_is_mirr,
        p_id_operparent => p_id_operparent, p_opertypein => p_opertypein, p_id_formaldistrib => p_id_formaldistrib,
        p_id_funcdistrib => p_id_funcdistrib, p_opcomm => p_opcomm, p_ordnum => p_ordernum,
        p_id_acc_group => p_id_acc_group, p_id_warehouse_group => p_id_warehouse_group,
        p_id_manufact_group => p_id_manufact_group)
$$;

-- The control lists' journal (right 6): the journal's filters without the
-- kind groups of reservations and the parent.
CREATE OR REPLACE FUNCTION "UN_ArcBy_Old"(
    p_id_business integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL,
    p_id_repr integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_user integer DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_deleted boolean DEFAULT NULL, p_opervid integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_doup boolean DEFAULT NULL, p_dodown boolean DEFAULT NULL, p_operfin boolean DEFAULT NULL,
    p_operware boolean DEFAULT NULL, p_operservice boolean DEFAULT NULL, p_operoffset boolean DEFAULT NULL,
    p_opercrn boolean DEFAULT NULL, p_operempty boolean DEFAULT NULL, p_is_mirr boolean DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT * FROM op_journal_rows(
        op_journal_businesses(p_id_business, 6), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup, p_id_repr => p_id_repr,
        p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc, p_id_manufact => p_id_manufact,
        p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid, p_koeff => p_koeff,
        p_doup => p_doup, p_dodown => p_dodown, p_fin => p_operfin, p_ware => p_operware,
        p_service => p_operservice, p_offset => p_operoffset, p_crn => p_opercrn, p_empty => p_operempty,
        p_mirr => p_is_mirr)
$$;
