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
-- counterparty; one without a counterparty is visible.
CREATE OR REPLACE FUNCTION ref_ca_visible(p_id_contragent integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT p_id_contragent IS NULL
        OR NOT qrt_user_limited()
        OR EXISTS (SELECT 1
                   FROM contragent c
                   JOIN qrt_user_permits(c.id_business) p
                     ON p.id_contragent = c.id_contragent OR p.id_cagroup = c.id_cagroup
                   WHERE c.id_contragent = p_id_contragent)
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
LANGUAGE sql STABLE AS $$
    SELECT NOT qrt_user_limited()
        OR EXISTS (SELECT 1
                   FROM acc a
                   JOIN qrt_user_permits(a.id_business) p
                     ON p.id_acc = a.id_acc
                     OR p.id_acc_group IN (SELECT ref_acc_group_up(a.id_acc_group))
                   WHERE a.id_acc = p_id_acc)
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
