-- The filter server's reads: the search models, the session user's saved
-- filters (a filter of another user is refused as if it did not exist), the
-- objects a condition may pick, and the journal rows of a search's found
-- rows. The acting user is always the session's.

-- The saved filter when it belongs to the session user; otherwise refused
-- with "Фильтр не найден" (also for a filter of another user).
CREATE OR REPLACE FUNCTION flt_own_filter(p_id_filter integer) RETURNS flt_filter
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v flt_filter;
BEGIN
    SELECT * INTO v FROM flt_filter f WHERE f.id_filter = p_id_filter AND f.id_user = qrt_session_user();
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Фильтр не найден';
    END IF;
    RETURN v;
END;
$$;

-- Businesses a search may read: the given one when the session user holds
-- the archive right (7) in it, else refused; NULL (or -13) every business in
-- which he holds it.
CREATE OR REPLACE FUNCTION flt_search_businesses(p_id_business integer) RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_business IS NOT NULL AND p_id_business <> -13 AND NOT qrt_has_right(7, p_id_business) THEN
        RAISE EXCEPTION 'Нет права на просмотр операций этого бизнеса';
    END IF;
    RETURN op_journal_businesses(p_id_business, 7);
END;
$$;

-- The relations of a model, the root first, then in register order.
CREATE OR REPLACE FUNCTION "FLT_GetObj"(p_id_univ integer DEFAULT NULL)
RETURNS TABLE (id_obj integer, id_rel integer, id_relparent integer, relname varchar, isdetail boolean,
               tablename varchar, relfield varchar, keyfield varchar, minlen integer, extid integer,
               isextparam boolean, namefield varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_obj, r.id_rel, r.id_relparent, r.relname, r.isdetail, o.tablename, r.relfield, o.keyfield,
           o.minlen, o.extid, r.isextparam, o.namefield
    FROM univ_rel r JOIN univ_obj o ON o.id_obj = r.id_obj
    WHERE r.id_univ = p_id_univ
    ORDER BY r.id_relparent IS NOT NULL, r.ord, r.id_rel
$$;

-- The properties of a model's object kinds, by kind and order.
CREATE OR REPLACE FUNCTION "FLT_GetUnivPropList"(p_id_univ integer DEFAULT NULL)
RETURNS TABLE (id_obj integer, id_prop integer, fieldname varchar, needalias boolean, fieldtype varchar,
               fielddescr varchar)
LANGUAGE sql STABLE AS $$
    SELECT p.id_obj, p.id_prop, p.fieldname, p.needalias, p.fieldtype, p.fielddescr
    FROM univ_prop p JOIN univ_obj o ON o.id_obj = p.id_obj
    WHERE o.id_univ = p_id_univ
    ORDER BY p.id_obj, p.ord, p.id_prop
$$;

-- The session user's filters (p_id_user is ignored), by name.
CREATE OR REPLACE FUNCTION "FLT_FilterList"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_filter integer, name varchar, univname varchar, bsnname varchar, id_business integer,
               lastmodified timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT f.id_filter, f.name, u.name, b.name, f.id_business, f.lastmodified
    FROM flt_filter f
    JOIN univ u ON u.id_univ = f.id_univ
    LEFT JOIN business b ON b.id_business = f.id_business
    WHERE f.id_user = qrt_session_user()
    ORDER BY lower(f.name), f.id_filter
$$;

-- A filter's name and business.
CREATE OR REPLACE FUNCTION "FLT_FilterProp"(p_id_filter integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT f.name, f.id_business FROM flt_own_filter(p_id_filter) f
$$;

-- A filter's conditions in the order they were added.
CREATE OR REPLACE FUNCTION "FLT_CondGet"(p_id_filter integer DEFAULT NULL)
RETURNS TABLE (id_cond integer, id_filter integer, id_obj integer, id_prop integer, id_rel integer,
               condcode integer, par1 varchar, par2 varchar, condnum integer)
LANGUAGE sql STABLE AS $$
    SELECT c.id_cond, c.id_filter, c.id_obj, c.id_prop, c.id_rel, c.condcode, c.par1, c.par2, c.condnum
    FROM flt_cond c
    WHERE c.id_filter = (SELECT f.id_filter FROM flt_own_filter(p_id_filter) f)
    ORDER BY c.id_cond
$$;

-- A filter's condition groups: -1 (the general conditions) first, then the
-- groups ascending.
CREATE OR REPLACE FUNCTION "FLT_CondList"(p_id_filter integer DEFAULT NULL)
RETURNS TABLE (condnum integer)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT c.condnum
    FROM flt_cond c
    WHERE c.id_filter = (SELECT f.id_filter FROM flt_own_filter(p_id_filter) f)
    ORDER BY c.condnum
$$;

-- A filter's grouping levels in level order.
CREATE OR REPLACE FUNCTION "FLT_GroupGet"(p_id_filter integer DEFAULT NULL)
RETURNS TABLE (id_filter integer, id_prop integer, id_obj integer, id_rel integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_filter, g.id_prop, g.id_obj, g.id_rel
    FROM flt_group g
    WHERE g.id_filter = (SELECT f.id_filter FROM flt_own_filter(p_id_filter) f)
    ORDER BY g.id_group
$$;

-- A filter's aggregates in the order they were added.
CREATE OR REPLACE FUNCTION "FLT_AggGet"(p_id_filter integer DEFAULT NULL)
RETURNS TABLE (id_aggs integer, id_filter integer, id_prop integer, id_rel integer, aggcode integer)
LANGUAGE sql STABLE AS $$
    SELECT a.id_aggs, a.id_filter, a.id_prop, a.id_rel, a.aggcode
    FROM flt_agg a
    WHERE a.id_filter = (SELECT f.id_filter FROM flt_own_filter(p_id_filter) f)
    ORDER BY a.id_aggs
$$;

-- A filter as relation and condition rows: first the root relation with the
-- filter's business (no condition), then one row per condition whose member
-- the model still has, in the order they were added.
CREATE OR REPLACE FUNCTION "FLT_SQLStr"(p_id_filter integer DEFAULT NULL)
RETURNS TABLE (id_business integer, condnum integer, id_rel integer, id_relparent integer, tablename varchar,
               relfield varchar, keyfield varchar, isdetail boolean, isextparam boolean, id_prop integer,
               condcode integer, par1 varchar, par2 varchar, fieldtype varchar, fieldname varchar)
LANGUAGE sql STABLE AS $$
    WITH f AS (SELECT * FROM flt_own_filter(p_id_filter))
    SELECT * FROM (
        SELECT f.id_business, NULL::integer, r.id_rel, r.id_relparent, o.tablename, r.relfield, o.keyfield,
               r.isdetail, r.isextparam, NULL::integer, NULL::integer, NULL::varchar, NULL::varchar,
               NULL::varchar, NULL::varchar
        FROM f JOIN univ_rel r ON r.id_univ = f.id_univ AND r.id_relparent IS NULL
        JOIN univ_obj o ON o.id_obj = r.id_obj
        ORDER BY r.ord LIMIT 1) root
    UNION ALL
    SELECT * FROM (
        SELECT f.id_business, c.condnum, r.id_rel, r.id_relparent, o.tablename, r.relfield, o.keyfield,
               r.isdetail, r.isextparam, c.id_prop, c.condcode, c.par1, c.par2, p.fieldtype, p.fieldname
        FROM f
        JOIN flt_cond c ON c.id_filter = f.id_filter
        JOIN univ_rel r ON r.id_rel = c.id_rel AND r.id_univ = f.id_univ
        JOIN univ_obj o ON o.id_obj = r.id_obj
        LEFT JOIN univ_prop p ON p.id_prop = c.id_prop AND p.id_obj = r.id_obj
        WHERE c.id_prop IS NULL OR p.id_prop IS NOT NULL
        ORDER BY c.id_cond) conds
$$;

-- Whether the session user may see an object read through a model view: a
-- counterparty, a representative (by its counterparty) or an account as the
-- reference lists decide (ref_ca_visible, ref_acc_visible); the other kinds
-- always. The test as SQL over the view's alias t.
CREATE OR REPLACE FUNCTION flt_visible_test(p_tablename text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_tablename
        WHEN 'flt_contragent' THEN 'ref_ca_visible(t.id_contragent)'
        WHEN 'flt_repr' THEN 'ref_ca_visible(t.id_contragent)'
        WHEN 'flt_acc' THEN 'ref_acc_visible(t.id_acc)'
        ELSE 'true'
    END
$$;

-- Reads objects of a kind through its view: one by id, by a name fragment
-- (without letter case, taken literally) or all; only objects of the
-- session user's businesses (or without a business) that he may see
-- (flt_visible_test). The view and its columns come from the model, never
-- from the caller.
CREATE OR REPLACE FUNCTION flt_objects(p_id_obj integer, p_name text, p_id integer)
RETURNS TABLE (id integer, name varchar, id_bsn integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v univ_obj;
BEGIN
    SELECT * INTO v FROM univ_obj o WHERE o.id_obj = p_id_obj;
    IF NOT FOUND OR v.namefield IS NULL THEN
        RAISE EXCEPTION 'Неизвестный объект модели поиска: %', coalesce(p_id_obj::text, 'NULL');
    END IF;
    RETURN QUERY EXECUTE format(
        'SELECT t.%1$I::integer, t.%2$I::varchar, t.id_business::integer FROM %3$I t
         WHERE (t.id_business IS NULL OR t.id_business IN (SELECT unnest(ref_bsn_ids(NULL))))
           AND ($1 IS NULL OR t.%1$I = $1)
           AND ($2 IS NULL OR t.%2$I ILIKE ''%%'' || qrt_like_literal($2) || ''%%'')
           AND ((SELECT NOT qrt_user_limited()) OR %4$s)
         ORDER BY t.%2$I, t.%1$I', v.keyfield, v.namefield, v.tablename, flt_visible_test(v.tablename))
    USING p_id, p_name;
END;
$$;

-- The counterparties of the businesses that the session user, limited to
-- permits, may see (ref_ca_visible): those a permit names or whose group a
-- permit names. The search binds them.
CREATE OR REPLACE FUNCTION flt_visible_counterparties(p_bsns integer[]) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT c.id_contragent
    FROM qrt_user_permits(NULL) p
    JOIN contragent c ON c.id_contragent = p.id_contragent OR c.id_cagroup = p.id_cagroup
    WHERE c.id_business = ANY (p_bsns) AND ref_ca_visible(c.id_contragent)
$$;

-- The accounts of the businesses that the session user, limited to permits,
-- may see (ref_acc_visible): those a permit names or that lie in a permitted
-- group or below it. The search binds them.
CREATE OR REPLACE FUNCTION flt_visible_accounts(p_bsns integer[]) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT a.id_acc
    FROM qrt_user_permits(NULL) p
    JOIN acc a ON a.id_acc = p.id_acc OR a.id_acc_group IN (SELECT ref_acc_group_down(p.id_acc_group))
    WHERE a.id_business = ANY (p_bsns) AND ref_acc_visible(a.id_acc)
$$;

-- Objects of a kind for the value picker (see flt_objects).
CREATE OR REPLACE FUNCTION "FLT_ObjList"(p_id_obj integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                         p_id integer DEFAULT NULL)
RETURNS TABLE (id integer, name varchar, id_bsn integer)
LANGUAGE sql STABLE AS $$
    SELECT * FROM flt_objects(p_id_obj, p_name, p_id)
$$;

-- The journal rows of a search's found rows in the given businesses, with
-- the journal's visibility rules, in the journal's order. The rows come as
-- three array texts of one length (operation, half, goods line), as the
-- filter server writes them. The texts are read into arrays once: inlined,
-- their casts were read again for every operation row of the businesses.
-- Planned for the found operations' ids, which reach the primary key.
CREATE OR REPLACE FUNCTION "FLT_FoundRows"(p_bsns text DEFAULT NULL, p_opers text DEFAULT NULL,
                                           p_mirrs text DEFAULT NULL, p_wares text DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_custom_plan
SET work_mem = '64MB'
SET jit = off AS $$
DECLARE
    v_bsns integer[] := p_bsns::integer[];
    v_opers integer[] := p_opers::integer[];
    v_mirrs boolean[] := p_mirrs::boolean[];
    v_wares integer[] := p_wares::integer[];
    v_ids integer[] := ARRAY(SELECT DISTINCT i FROM unnest(v_opers) i);
BEGIN
    RETURN QUERY
    SELECT j.*
    FROM op_journal_rows(v_bsns, NULL, NULL, v_ids) j
    JOIN unnest(v_opers, v_mirrs, v_wares) k(id_oper, is_mirr, id_operware)
      ON k.id_oper = j.id_oper AND k.is_mirr = j.is_mirr AND k.id_operware IS NOT DISTINCT FROM j.id_operware
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware;
END
$$;
