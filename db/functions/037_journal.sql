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

-- The representatives of a counterparty (PL/pgSQL, not inlined: the planner
-- reads their ids when it weighs the counterparty's rows, and an index
-- condition reads them once).
CREATE OR REPLACE FUNCTION op_ca_reprs(p_id_contragent integer) RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN ARRAY(SELECT r.id_repr FROM repr r WHERE r.id_contragent = p_id_contragent);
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

-- Always true, and declared too costly to run: op_journal_rows tests it only
-- while its caller's values are unknown. Planned for known values, the test
-- folds away; on a cached generic plan (values unknown) it stays at that cost,
-- so a prepared statement over the journal is never moved onto a generic plan,
-- which could use no index for the filters the call leaves empty.
CREATE OR REPLACE FUNCTION op_values_unknown() RETURNS boolean
LANGUAGE plpgsql STABLE COST 1000000000 AS $$
BEGIN
    RETURN true;
END
$$;

DROP FUNCTION IF EXISTS op_journal_rows(integer[], timestamp, timestamp, integer[], boolean, integer, integer, boolean,
    integer, integer, integer, integer, boolean, boolean, integer, integer, boolean, boolean, boolean, boolean, boolean,
    boolean, boolean, boolean, boolean, boolean, integer, boolean, integer, integer, text, integer, integer, integer,
    integer);

-- Journal rows by filter; NULL means no restriction unless said otherwise.
-- Businesses: p_bsns (from op_journal_businesses, read once per statement),
-- and when one business was asked, p_id_business too (the planner then weighs
-- its rows by their share of the table). Period on the operation's day: from
-- p_datefrom, up to the end of the day of p_dateto whether it comes as
-- 23:59:59.999 of the last day or as the midnight after it. Objects are those
-- of the row's own side (a mirror half shows the other object of an operation
-- between own objects): account, warehouse, production unit, their groups
-- with the groups below; counterparty (through its representatives), its
-- group (-1: counterparties in no group), representative; p_canone true:
-- only operations without a counterparty. p_hasviza: approved or not;
-- p_correct true: corrections only; p_deleted true: deleted only, otherwise
-- deleted operations are left out. p_doup/p_dodown true: incoming or outgoing
-- rows (either when both); kind groups as op_kind_shown; p_mirr false: stored
-- halves only; p_ids: those operations only; p_opcomm: comments that hold the
-- text, without letter case. Unordered. One statement, inlined into its
-- caller with the caller's conditions: planned for the caller's values (see
-- op_values_unknown), the filters left empty fold away and the business and
-- period, the operation ids, the representatives and the comment reach their
-- indexes; rows leave as they are read.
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
    p_id_manufact_group integer DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT j.*
    FROM op_journal j
    WHERE (p_datefrom IS NULL OR p_datefrom IS NOT NULL OR op_values_unknown())
      AND j.id_business = ANY ((SELECT p_bsns)::integer[])
      AND (coalesce(p_id_business, -13) < 1 OR j.id_business = p_id_business)
      AND (p_datefrom IS NULL OR j.datecreate >= p_datefrom)
      AND (p_dateto IS NULL
           OR j.datecreate < date_trunc('day', p_dateto - interval '1 millisecond') + interval '1 day')
      AND (p_ids IS NULL OR j.id_oper = ANY (p_ids))
      AND (p_hasviza IS NULL OR j.hasviza = p_hasviza)
      AND (p_id_contragent IS NULL OR j.id_repr = ANY (op_ca_reprs(p_id_contragent)))
      AND (p_id_cagroup IS NULL OR j.id_cagroup = p_id_cagroup
           OR (p_id_cagroup = -1 AND j.id_contragent IS NOT NULL AND j.id_cagroup IS NULL))
      AND (NOT coalesce(p_canone, false) OR j.id_contragent IS NULL)
      AND (p_id_repr IS NULL OR j.id_repr = p_id_repr)
      AND (p_id_warehouse IS NULL OR j.id_warehouse = p_id_warehouse)
      AND (p_id_acc IS NULL OR j.id_acc = p_id_acc)
      AND (p_id_manufact IS NULL OR j.id_manufact = p_id_manufact)
      AND (p_id_acc_group IS NULL OR j.id_acc_group IN (SELECT ref_acc_group_down(p_id_acc_group)))
      AND (p_id_warehouse_group IS NULL OR j.id_warehouse_group IN (SELECT ref_wh_group_down(p_id_warehouse_group)))
      AND (p_id_manufact_group IS NULL OR j.id_manufact_group IN (SELECT ref_mn_group_down(p_id_manufact_group)))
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
      AND (p_opcomm IS NULL OR j.opcomment ILIKE '%' || qrt_like_literal(p_opcomm) || '%')
      AND (p_ordnum IS NULL OR EXISTS (SELECT 1 FROM oper x WHERE x.id_oper = j.id_oper AND x.ordnum = p_ordnum))
      AND ((SELECT NOT qrt_user_limited())
           OR (ref_ca_visible(j.id_contragent)
               AND (j.id_acc IS NULL OR ref_acc_visible(j.id_acc))
               AND (j.id_acc_ext IS NULL OR ref_acc_visible(j.id_acc_ext))))
$$;

-- The most journal rows one list may return (setting journal_row_cap).
CREATE OR REPLACE FUNCTION op_journal_row_cap() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT qrt_setting_int('journal_row_cap', 100000)
$$;

-- Refuses a journal list longer than the row cap.
CREATE OR REPLACE FUNCTION op_journal_refuse() RETURNS bigint
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RAISE EXCEPTION 'Слишком много операций за период: больше % строк. Сузьте период или условия отбора.',
        op_journal_row_cap();
END
$$;

-- A row's number in a journal list (p_n), refused past the cap (p_cap): the
-- list's last sort key, so the rows stream in order and the list stops at
-- the first row past the cap.
CREATE OR REPLACE FUNCTION op_journal_cap(p_n bigint, p_cap integer) RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_n > p_cap THEN op_journal_refuse() ELSE p_n END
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
    SELECT j.* FROM op_journal_rows(
        op_journal_businesses(p_id_business, 7), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup, p_canone => p_canone,
        p_id_repr => p_id_repr, p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc,
        p_id_manufact => p_id_manufact, p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid,
        p_koeff => p_koeff, p_doup => p_doup, p_dodown => p_dodown, p_fin => p_operfin, p_ware => p_operware,
        p_service => p_operservice, p_offset => p_operoffset, p_crn => p_opercrn, p_empty => p_operempty,
        p_201 => p_oper201, p_mirr => p_is_mirr, p_id_operparent => p_id_operparent,
        p_id_business => p_id_business) j
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
$$;

-- The journal rows of the listed operations ("1,2,3"; refused unless digits
-- and commas) that pass the journal's filters: a journal's single-row refresh,
-- under the row cap like every journal list.
-- The ids narrow the rows through the primary key, and the statement runs on
-- its cached generic plan (planning the row view costs more than reading a
-- few operations' rows).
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
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
SET jit = off AS $$
DECLARE
    v_ids integer[] := qrt_require_id_list(p_id_operlist);
    v_bsns integer[] := op_journal_businesses(p_id_business, 7);
BEGIN
    RETURN QUERY
    SELECT j.* FROM op_journal_rows(
        v_bsns, p_datefrom, p_dateto,
        p_hasviza => p_hasviza, p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup,
        p_id_repr => p_id_repr, p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc,
        p_id_manufact => p_id_manufact, p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid,
        p_koeff => p_koeff, p_doup => p_doup, p_dodown => p_dodown, p_fin => p_operfin, p_ware => p_operware,
        p_service => p_operservice, p_offset => p_operoffset, p_crn => p_opercrn, p_empty => p_operempty,
        p_201 => p_oper201, p_mirr => p_is_mirr, p_id_operparent => p_id_operparent,
        p_id_business => p_id_business) j
    WHERE j.id_oper = ANY (v_ids)
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()));
END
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
    SELECT j.* FROM op_journal_rows(
        op_journal_businesses(p_id_business, 7), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup, p_id_repr => p_id_repr,
        p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc, p_id_manufact => p_id_manufact,
        p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid, p_koeff => p_koeff,
        p_fin => p_operfin, p_ware => p_operware, p_service => p_operservice, p_offset => p_operoffset,
        p_crn => p_opercrn, p_empty => p_operempty, p_201 => p_oper201, p_mirr => p_is_mirr,
        p_id_operparent => p_id_operparent, p_opertypein => p_opertypein, p_id_formaldistrib => p_id_formaldistrib,
        p_id_funcdistrib => p_id_funcdistrib, p_opcomm => p_opcomm, p_ordnum => p_ordernum,
        p_id_acc_group => p_id_acc_group, p_id_warehouse_group => p_id_warehouse_group,
        p_id_manufact_group => p_id_manufact_group, p_id_business => p_id_business) j
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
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
    SELECT j.* FROM op_journal_rows(
        op_journal_businesses(p_id_business, 6), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => p_id_contragent, p_id_cagroup => p_id_cagroup, p_id_repr => p_id_repr,
        p_id_warehouse => p_id_warehouse, p_id_acc => p_id_acc, p_id_manufact => p_id_manufact,
        p_correct => p_correct, p_deleted => p_deleted, p_opervid => p_opervid, p_koeff => p_koeff,
        p_doup => p_doup, p_dodown => p_dodown, p_fin => p_operfin, p_ware => p_operware,
        p_service => p_operservice, p_offset => p_operoffset, p_crn => p_opercrn, p_empty => p_operempty,
        p_mirr => p_is_mirr, p_id_business => p_id_business) j
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
$$;
