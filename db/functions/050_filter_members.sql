-- The filter server's members: saving a filter (add or clear and edit, then
-- its grouping levels, aggregates and conditions, all in the client's one
-- transaction), deleting it, its name, and an object's name. Every filter id
-- must be the session user's; every relation, property and condition code is
-- checked against the filter's model.

-- The kind of a filter member: 'OBJ' for a relation itself, else the
-- property's field type. Refused when the relation is not the model's or the
-- property not its object's.
CREATE OR REPLACE FUNCTION flt_member_kind(p_id_univ integer, p_id_rel integer, p_id_obj integer,
                                           p_id_prop integer) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_obj integer;
    v_type text;
BEGIN
    SELECT r.id_obj INTO v_obj FROM univ_rel r WHERE r.id_rel = p_id_rel AND r.id_univ = p_id_univ;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Неизвестная связь модели поиска: %', coalesce(p_id_rel::text, 'NULL');
    END IF;
    IF p_id_prop IS NULL THEN
        IF p_id_obj IS NOT NULL AND p_id_obj <> v_obj THEN
            RAISE EXCEPTION 'Объект % не относится к связи %', p_id_obj, p_id_rel;
        END IF;
        RETURN 'OBJ';
    END IF;
    SELECT p.fieldtype INTO v_type FROM univ_prop p WHERE p.id_prop = p_id_prop AND p.id_obj = v_obj;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Неизвестное свойство модели поиска: %', p_id_prop;
    END IF;
    RETURN v_type;
END;
$$;

-- Whether a condition code is offered for a member kind: a relation 3, 4,
-- 11, 12, 19, 20 (an external parameter only 3 and 19); yes/no 1, 2, 11, 12;
-- text 3, 4, 11-20; numbers and dates 3-12, 19, 20. A detail relation offers
-- no lists (text: 3, 4, 11-14).
CREATE OR REPLACE FUNCTION flt_code_allowed(p_kind text, p_code integer, p_isdetail boolean, p_isextparam boolean)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_isextparam THEN p_kind = 'OBJ' AND p_code IN (3, 19)
        WHEN p_isdetail AND p_code IN (15, 16, 17, 18, 19, 20) THEN false
        WHEN p_kind = 'OBJ' THEN p_code IN (3, 4, 11, 12, 19, 20)
        WHEN p_kind = 'BIT' THEN p_code IN (1, 2, 11, 12)
        WHEN p_kind = 'STR' THEN p_code IN (3, 4, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)
        WHEN p_kind IN ('INT', 'FLOAT', 'DATE') THEN p_code BETWEEN 3 AND 12 OR p_code IN (19, 20)
        ELSE false
    END
$$;

-- A filter name as stored: trimmed, not empty, at most 255 characters.
CREATE OR REPLACE FUNCTION flt_checked_name(p_name text) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название фильтра';
    END IF;
    IF length(btrim(p_name)) > 255 THEN
        RAISE EXCEPTION 'Название фильтра длиннее 255 символов';
    END IF;
    RETURN btrim(p_name);
END;
$$;

-- A filter's business: NULL, or one in which the session user holds the
-- archive right (7).
CREATE OR REPLACE FUNCTION flt_checked_business(p_id_business integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_business IS NOT NULL AND p_id_business > 0 AND NOT qrt_has_right(7, p_id_business) THEN
        RAISE EXCEPTION 'Нет права на просмотр операций этого бизнеса';
    END IF;
    RETURN CASE WHEN p_id_business > 0 THEN p_id_business END;
END;
$$;

-- Marks a filter changed now; returns p_result (the id of what was added).
CREATE OR REPLACE FUNCTION flt_touched(p_id_filter integer, p_result integer) RETURNS integer
LANGUAGE sql AS $$
    UPDATE flt_filter f SET lastmodified = localtimestamp(3) WHERE f.id_filter = p_id_filter;
    SELECT p_result
$$;

-- A new filter of the session user over a model; its id.
CREATE OR REPLACE FUNCTION "FLT_FilterAdd"(p_name varchar DEFAULT NULL, p_id_univ integer DEFAULT NULL,
                                           p_id_business integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    IF qrt_session_user() IS NULL THEN
        RAISE EXCEPTION 'Вход в систему не выполнен';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM univ u WHERE u.id_univ = p_id_univ) THEN
        RAISE EXCEPTION 'Неизвестная модель поиска: %', coalesce(p_id_univ::text, 'NULL');
    END IF;
    INSERT INTO flt_filter (id_user, name, id_univ, id_business)
    VALUES (qrt_session_user(), flt_checked_name(p_name), p_id_univ, flt_checked_business(p_id_business))
    RETURNING id_filter INTO v_id;
    RETURN v_id;
END;
$$;

-- Removes a filter's conditions, grouping levels and aggregates (before it
-- is written again); 0.
CREATE OR REPLACE FUNCTION "FilterClear"(p_id_filter integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v flt_filter := flt_own_filter(p_id_filter);
BEGIN
    DELETE FROM flt_cond c WHERE c.id_filter = v.id_filter;
    DELETE FROM flt_group g WHERE g.id_filter = v.id_filter;
    DELETE FROM flt_agg a WHERE a.id_filter = v.id_filter;
    RETURN 0;
END;
$$;

-- Renames a filter and sets its business; 0.
CREATE OR REPLACE FUNCTION "FLT_FilterEdit"(p_id_filter integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                            p_id_business integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v flt_filter := flt_own_filter(p_id_filter);
BEGIN
    UPDATE flt_filter f
    SET name = flt_checked_name(p_name), id_business = flt_checked_business(p_id_business),
        lastmodified = localtimestamp(3)
    WHERE f.id_filter = v.id_filter;
    RETURN 0;
END;
$$;

-- Appends a grouping level (a relation's objects, or a property); its id.
CREATE OR REPLACE FUNCTION "FLT_GroupAdd"(p_id_filter integer DEFAULT NULL, p_id_rel integer DEFAULT NULL,
                                          p_id_obj integer DEFAULT NULL, p_id_prop integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v flt_filter := flt_own_filter(p_id_filter);
    v_kind text := flt_member_kind(v.id_univ, p_id_rel, p_id_obj, p_id_prop);
    v_id integer;
BEGIN
    IF v_kind = 'OBJ' AND NOT EXISTS (SELECT 1 FROM univ_rel r JOIN univ_obj o ON o.id_obj = r.id_obj
                                      WHERE r.id_rel = p_id_rel AND o.namefield IS NOT NULL) THEN
        RAISE EXCEPTION 'По связи % нельзя группировать', p_id_rel;
    END IF;
    IF EXISTS (SELECT 1 FROM flt_group g WHERE g.id_filter = v.id_filter AND g.id_rel = p_id_rel
               AND g.id_prop IS NOT DISTINCT FROM p_id_prop) THEN
        RAISE EXCEPTION 'Этот параметр уже выбран. Нельзя выбрать один и тот же параметр дважды';
    END IF;
    INSERT INTO flt_group (id_filter, id_rel, id_obj, id_prop)
    VALUES (v.id_filter, p_id_rel, (SELECT r.id_obj FROM univ_rel r WHERE r.id_rel = p_id_rel), p_id_prop)
    RETURNING id_group INTO v_id;
    RETURN flt_touched(v.id_filter, v_id);
END;
$$;

-- Appends an aggregate: 0 SUM, 1 AVG, 2 COUNT, 3 MAX, 4 MIN of a number or
-- date property (a date only COUNT, MAX, MIN); its id.
CREATE OR REPLACE FUNCTION "FLT_AggAdd"(p_id_filter integer DEFAULT NULL, p_id_rel integer DEFAULT NULL,
                                        p_id_prop integer DEFAULT NULL, p_aggcode integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v flt_filter := flt_own_filter(p_id_filter);
    v_kind text;
    v_id integer;
BEGIN
    IF p_id_prop IS NULL THEN
        RAISE EXCEPTION 'Не выбрано свойство агрегата';
    END IF;
    v_kind := flt_member_kind(v.id_univ, p_id_rel, NULL, p_id_prop);
    IF p_aggcode IS NULL OR p_aggcode NOT BETWEEN 0 AND 4 THEN
        RAISE EXCEPTION 'Неизвестная функция агрегата: %', coalesce(p_aggcode::text, 'NULL');
    END IF;
    IF v_kind NOT IN ('INT', 'FLOAT', 'DATE') OR (v_kind = 'DATE' AND p_aggcode IN (0, 1)) THEN
        RAISE EXCEPTION 'Эта функция агрегата неприменима к свойству %', p_id_prop;
    END IF;
    INSERT INTO flt_agg (id_filter, id_rel, id_prop, aggcode)
    VALUES (v.id_filter, p_id_rel, p_id_prop, p_aggcode)
    RETURNING id_aggs INTO v_id;
    RETURN flt_touched(v.id_filter, v_id);
END;
$$;

-- Appends a condition to the general conditions (group -1) or to group k:
-- the member checked against the model, the code against the member's kind,
-- each value at most 1000 characters (the second kept only for codes 9 and
-- 10); its id.
CREATE OR REPLACE FUNCTION "FLT_CondAdd2"(p_id_filter integer DEFAULT NULL, p_id_obj integer DEFAULT NULL,
                                          p_id_prop integer DEFAULT NULL, p_id_rel integer DEFAULT NULL,
                                          p_condcode integer DEFAULT NULL, p_par1 varchar DEFAULT NULL,
                                          p_par2 varchar DEFAULT NULL, p_condnum integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v flt_filter := flt_own_filter(p_id_filter);
    v_kind text := flt_member_kind(v.id_univ, p_id_rel, p_id_obj, p_id_prop);
    v_rel univ_rel;
    v_id integer;
BEGIN
    SELECT * INTO v_rel FROM univ_rel r WHERE r.id_rel = p_id_rel;
    IF p_condcode IS NULL OR NOT flt_code_allowed(v_kind, p_condcode, v_rel.isdetail, v_rel.isextparam) THEN
        RAISE EXCEPTION 'Вид условия % неприменим к этому параметру', coalesce(p_condcode::text, 'NULL');
    END IF;
    IF length(p_par1) > 1000 OR length(p_par2) > 1000 THEN
        RAISE EXCEPTION 'Значение условия длиннее 1000 символов';
    END IF;
    IF p_condnum IS NULL OR p_condnum < -1 THEN
        RAISE EXCEPTION 'Неверный номер группы условий: %', coalesce(p_condnum::text, 'NULL');
    END IF;
    INSERT INTO flt_cond (id_filter, id_obj, id_prop, id_rel, condcode, par1, par2, condnum)
    VALUES (v.id_filter, v_rel.id_obj, p_id_prop, p_id_rel, p_condcode, p_par1,
            CASE WHEN p_condcode IN (9, 10) THEN p_par2 END, p_condnum)
    RETURNING id_cond INTO v_id;
    RETURN flt_touched(v.id_filter, v_id);
END;
$$;

-- Deletes a filter with everything in it; 1.
CREATE OR REPLACE FUNCTION "FilterDel"(p_id_filter integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v flt_filter := flt_own_filter(p_id_filter);
BEGIN
    DELETE FROM flt_filter f WHERE f.id_filter = v.id_filter;
    RETURN 1;
END;
$$;

-- A filter's name.
CREATE OR REPLACE FUNCTION "GetFilterName"(p_id_filter integer DEFAULT NULL) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT f.name FROM flt_own_filter(p_id_filter) f
$$;

-- The name of an object of a kind: found 1 with the name, else 0 and NULL
-- (objects of other businesses are not found).
CREATE OR REPLACE FUNCTION "FLT_ObjGetProp"(p_id_obj integer DEFAULT NULL, p_id integer DEFAULT NULL)
RETURNS TABLE (found integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN o.name IS NULL THEN 0 ELSE 1 END, o.name
    FROM (SELECT (SELECT x.name FROM flt_objects(p_id_obj, NULL, p_id) x WHERE p_id IS NOT NULL LIMIT 1) AS name) o
$$;
