-- Who sees and who changes reference data. Every list of counterparties,
-- representatives, accounts and their groups goes through these functions.

-- The businesses a business selector stands for: NULL and -13 all businesses of the
-- session user, a real id that business when it is one of his, anything else none.
CREATE OR REPLACE FUNCTION ref_bsn_ids(p_id_business integer) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT CASE
        WHEN p_id_business IS NOT NULL AND p_id_business < 0 AND p_id_business <> -13 THEN '{}'::integer[]
        ELSE ARRAY(SELECT qrt_business_scope(p_id_business))
    END
$$;

-- A counterparty is visible unless the session user is limited to permits; then a
-- permit of his groups must name it or its group. Representatives follow their
-- counterparty; one without a counterparty is visible. PL/pgSQL, so the plan
-- stays cached in the session (as for accounts below).
CREATE OR REPLACE FUNCTION ref_ca_visible(p_id_contragent integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN p_id_contragent IS NULL
        OR NOT qrt_user_limited()
        OR EXISTS (SELECT 1
                   FROM contragent c
                   JOIN qrt_user_permits(c.id_business) p
                     ON p.id_contragent = c.id_contragent OR p.id_cagroup = c.id_cagroup
                   WHERE c.id_contragent = p_id_contragent);
END;
$$;

-- A counterparty group is visible to a permit-limited user when a permit names the
-- group or one of its counterparties.
CREATE OR REPLACE FUNCTION ref_cagroup_visible(p_id_cagroup integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT NOT qrt_user_limited()
        OR EXISTS (SELECT 1
                   FROM qrt_user_permits(NULL) p
                   LEFT JOIN contragent c ON c.id_contragent = p.id_contragent
                   WHERE p.id_cagroup = p_id_cagroup OR c.id_cagroup = p_id_cagroup)
$$;

-- An account group and every group above it.
CREATE OR REPLACE FUNCTION ref_acc_group_up(p_id_acc_group integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE up(id) AS (
        SELECT p_id_acc_group WHERE p_id_acc_group IS NOT NULL
        UNION
        SELECT g.pid FROM acc_group g JOIN up ON g.id_acc_group = up.id WHERE g.pid IS NOT NULL)
    SELECT id FROM up
$$;

-- An account is visible to a permit-limited user when a permit names the account,
-- its group or a group above its group.
CREATE OR REPLACE FUNCTION ref_acc_visible(p_id_acc integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN NOT qrt_user_limited()
        OR EXISTS (SELECT 1
                   FROM acc a
                   JOIN qrt_user_permits(a.id_business) p
                     ON p.id_acc = a.id_acc
                     OR p.id_acc_group IN (SELECT ref_acc_group_up(a.id_acc_group))
                   WHERE a.id_acc = p_id_acc);
END;
$$;

-- An account group is visible to a permit-limited user when it lies on the way down
-- to a permitted account or group, or below a permitted group.
CREATE OR REPLACE FUNCTION ref_acc_group_visible(p_id_acc_group integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT NOT qrt_user_limited()
        OR EXISTS (SELECT 1
                   FROM qrt_user_permits(NULL) p
                   LEFT JOIN acc a ON a.id_acc = p.id_acc
                   WHERE p_id_acc_group IN (SELECT ref_acc_group_up(coalesce(p.id_acc_group, a.id_acc_group)))
                      OR p.id_acc_group IN (SELECT ref_acc_group_up(p_id_acc_group)))
$$;

-- The value, or the given error when it is NULL (an object that was not found).
CREATE OR REPLACE FUNCTION ref_found(p_value integer, p_message text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_value IS NULL THEN
        RAISE EXCEPTION '%', p_message;
    END IF;
    RETURN p_value;
END;
$$;

-- Refuses a change of reference data in a business unless the session user holds
-- right 10 ("Справочники") there or is an administrator.
CREATE OR REPLACE FUNCTION ref_require_right(p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_business IS NULL OR p_id_business < 0 THEN
        RAISE EXCEPTION 'Не задан бизнес';
    END IF;
    IF qrt_is_admin() OR qrt_has_right(10, p_id_business) THEN
        RETURN;
    END IF;
    RAISE EXCEPTION 'У вас нет прав на операцию "Справочники" в бизнесе "%"',
        coalesce((SELECT b.name FROM business b WHERE b.id_business = p_id_business), p_id_business::text);
END;
$$;

-- Group selector of a list: NULL and -2 every object, -1 the objects in no group,
-- a group id that group; any other negative id nothing.
CREATE OR REPLACE FUNCTION ref_group_match(p_selector integer, p_group integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_selector IS NULL OR p_selector = -2 THEN true
        WHEN p_selector = -1 THEN p_group IS NULL
        WHEN p_selector < 0 THEN false
        ELSE p_group = p_selector
    END
$$;

-- The single-column foreign keys that point at a table's primary key, found in
-- the catalogue, so tables added later are covered: the referring table, its
-- column and the key's delete action ('a' no action, 'r' restrict, 'c' cascade,
-- 'n' set null, 'd' set default).
CREATE OR REPLACE FUNCTION ref_references(p_table regclass)
RETURNS TABLE (conrelid regclass, attname name, confdeltype "char")
LANGUAGE sql STABLE AS $$
    SELECT c.conrelid::regclass, a.attname, c.confdeltype
    FROM pg_constraint c
    JOIN pg_index i ON i.indrelid = c.confrelid AND i.indisprimary AND i.indnkeyatts = 1
    JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
    WHERE c.contype = 'f' AND c.confrelid = p_table AND cardinality(c.conkey) = 1 AND c.confkey[1] = i.indkey[0]
    ORDER BY c.conrelid::regclass::text, a.attname
$$;

-- A table's name for a statement: its schema and name, each quoted by %I.
CREATE OR REPLACE FUNCTION ref_table_name(p_table regclass) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT format('%I.%I', n.nspname, c.relname)
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE c.oid = p_table
$$;

-- The primary key column of a table.
CREATE OR REPLACE FUNCTION ref_pk_column(p_table regclass) RETURNS name
LANGUAGE sql STABLE AS $$
    SELECT a.attname
    FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
    WHERE i.indrelid = p_table AND i.indisprimary AND i.indnkeyatts = 1
$$;

-- What refers to some rows of a table, as the user reads it: "операции (3),
-- строки товаров в операциях (2)"; each referring table under its caption (the
-- table's comment), counted once per row. p_blocking_only keeps the references
-- that stop a delete (no cascade, no set null); p_skip leaves one table out.
-- NULL when nothing refers to them.
CREATE OR REPLACE FUNCTION ref_usage(p_table regclass, p_ids integer[], p_blocking_only boolean DEFAULT true,
                                     p_skip regclass DEFAULT NULL) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
    v_count bigint;
    v_parts text[] := '{}';
BEGIN
    FOR r IN SELECT k.conrelid, string_agg(format('%I = ANY ($1)', k.attname), ' OR ') AS cond,
                    coalesce(obj_description(k.conrelid, 'pg_class'), 'другие записи') AS caption
             FROM ref_references(p_table) k
             WHERE (NOT p_blocking_only OR k.confdeltype IN ('a', 'r')) AND k.conrelid IS DISTINCT FROM p_skip
             GROUP BY k.conrelid
             ORDER BY 3 LOOP
        EXECUTE format('SELECT count(*) FROM %s WHERE %s', ref_table_name(r.conrelid), r.cond) INTO v_count USING p_ids;
        IF v_count > 0 THEN
            v_parts := v_parts || format('%s (%s)', r.caption, v_count);
        END IF;
    END LOOP;
    RETURN nullif(array_to_string(v_parts, ', '), '');
END;
$$;

-- Refuses the delete of an object that other records still use, naming them
-- (ref_usage): "Склад используется, удаление невозможно: операции (3)".
CREATE OR REPLACE FUNCTION ref_raise_in_use(p_what text, p_usage text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION '% используется, удаление невозможно%', p_what, coalesce(': ' || p_usage, '');
END;
$$;
