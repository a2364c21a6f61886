-- Administration providers and their update statements: businesses, users,
-- groups, group rights, permits, replicators.

-- Business list; NULL p_disabled lists all, otherwise the hidden or the shown ones.
CREATE OR REPLACE FUNCTION "Dic_businessGetList"(p_disabled boolean DEFAULT NULL)
RETURNS TABLE (id_business integer, id_currency integer, name varchar, shortname varchar, num varchar,
               disabled boolean, lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.id_currency, b.name, b.shortname, b.num, b.disabled, b.last_updated
    FROM business b
    WHERE p_disabled IS NULL OR b.disabled = p_disabled
    ORDER BY b.name, b.id_business
$$;

-- Businesses with their accounting currency's name: every one for an
-- administrator, the session user's own for anyone else.
CREATE OR REPLACE FUNCTION "ADM_GetBusinesses"()
RETURNS TABLE (id_business integer, id_currency integer, name varchar, shortname varchar, num varchar,
               disabled boolean, lastupdated bigint, id_main integer, currencyname varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.id_currency, b.name, b.shortname, b.num, b.disabled, b.last_updated,
           b.id_main, c.name
    FROM business b
    LEFT JOIN currency c ON c.id_currency = b.id_currency
    WHERE b.id_business IN (SELECT qrt_managed_businesses())
    ORDER BY b.name, b.id_business
$$;

-- One business for its card; no row for an unknown id or a business the
-- session user does not see (see ADM_GetBusinesses).
CREATE OR REPLACE FUNCTION "ADM_GetBusinessesInfo"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_currency integer, name varchar, shortname varchar, num varchar,
               disabled boolean, blocked boolean, lastupdated bigint, id_main integer, currencyname varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.id_currency, b.name, b.shortname, b.num, b.disabled, b.blocked,
           b.last_updated, b.id_main, c.name
    FROM business b
    LEFT JOIN currency c ON c.id_currency = b.id_currency
    WHERE b.id_business = p_id AND b.id_business IN (SELECT qrt_managed_businesses())
$$;

-- Name of one business (lookup member); no row for an unknown id.
CREATE OR REPLACE FUNCTION "Dict_GetBusinessesProp"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, name varchar, shortname varchar, num varchar, id_currency integer)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.name, b.shortname, b.num, b.id_currency FROM business b WHERE b.id_business = p_id
$$;

-- Code of one business (lookup member); no row for an unknown id.
CREATE OR REPLACE FUNCTION "UN_BusinessGetNum"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (num varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.num FROM business b WHERE b.id_business = p_id_business
$$;

-- Users list: CallType 2 the members of p_id_group, otherwise all users.
-- Passwords travel empty; passport data only through the user card. Logins
-- and flags only for the administrator flag or right 13: anyone else gets ids
-- and names (user filters, the assignment of an operation).
CREATE OR REPLACE FUNCTION "ADM_GetUsers"(p_calltype integer DEFAULT NULL, p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_user integer, login varchar, password varchar, lastname varchar, firstname varchar,
               middlename varchar, fio varchar, disabled boolean, isppp boolean, isrelp boolean,
               id_uadm boolean, id_main integer, lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT u.id_user, CASE WHEN x.full THEN u.login END, NULL::varchar, u.lastname, u.firstname, u.middlename,
           concat_ws(' ', nullif(u.lastname, ''), nullif(u.firstname, ''), nullif(u.middlename, ''))::varchar,
           CASE WHEN x.full THEN u.disabled END, CASE WHEN x.full THEN u.isppp END,
           CASE WHEN x.full THEN u.isrelp END, CASE WHEN x.full THEN u.id_uadm END,
           CASE WHEN x.full THEN u.id_main END, u.last_updated
    FROM users u
    CROSS JOIN (SELECT qrt_admin_reader(13) AS full) x
    WHERE coalesce(p_calltype, 1) <> 2
       OR EXISTS (SELECT 1 FROM user_group_member m WHERE m.id_user = u.id_user AND m.id_group = p_id_group)
    ORDER BY u.lastname, u.firstname, u.id_user
$$;

-- User card. CallType 1: the user's fields (password empty); 2: his groups;
-- 3: all groups (id_group and name). Another user's card needs the
-- administrator flag or right 13.
CREATE OR REPLACE FUNCTION "ADM_GetUserInfo"(p_id integer DEFAULT NULL, p_calltype integer DEFAULT NULL)
RETURNS TABLE (id_user integer, login varchar, password varchar, lastname varchar, firstname varchar,
               middlename varchar, disabled boolean, isppp boolean, isrelp boolean, id_uadm boolean,
               pspseries varchar, pspnumber varchar, pspplace varchar, pspdate timestamp(3),
               pspaddr varchar, addrreal varchar, phones varchar, emails varchar, orgpost varchar,
               id_main integer, lastupdated bigint, id_group integer, name varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF p_id IS DISTINCT FROM qrt_session_user() THEN
        PERFORM qrt_require_admin(13);
    END IF;
    IF coalesce(p_calltype, 1) = 2 THEN
        RETURN QUERY
        SELECT NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
               NULL::boolean, NULL::boolean, NULL::boolean, NULL::boolean, NULL::varchar, NULL::varchar,
               NULL::varchar, NULL::timestamp(3), NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
               NULL::varchar, NULL::integer, NULL::bigint, g.id_group, g.name
        FROM user_group g JOIN user_group_member m ON m.id_group = g.id_group AND m.id_user = p_id
        ORDER BY g.name;
    ELSIF p_calltype = 3 THEN
        RETURN QUERY
        SELECT NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
               NULL::boolean, NULL::boolean, NULL::boolean, NULL::boolean, NULL::varchar, NULL::varchar,
               NULL::varchar, NULL::timestamp(3), NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
               NULL::varchar, NULL::integer, NULL::bigint, g.id_group, g.name
        FROM user_group g
        ORDER BY g.name;
    ELSE
        RETURN QUERY
        SELECT u.id_user, u.login, NULL::varchar, u.lastname, u.firstname, u.middlename, u.disabled,
               u.isppp, u.isrelp, u.id_uadm, u.pspseries, u.pspnumber, u.pspplace, u.pspdate, u.pspaddr,
               u.addrreal, u.phones, u.emails, u.orgpost, u.id_main, u.last_updated, NULL::integer,
               NULL::varchar
        FROM users u WHERE u.id_user = p_id;
    END IF;
END;
$$;

-- Group list.
CREATE OR REPLACE FUNCTION "ADM_GetGroups"()
RETURNS TABLE (id_group integer, name varchar, disabled boolean, isadmin boolean, id_main integer,
               lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT g.id_group, g.name, g.disabled, g.isadmin, g.id_main, g.last_updated
    FROM user_group g
    ORDER BY g.name
$$;

-- One group for its card.
CREATE OR REPLACE FUNCTION "ADM_GetGroupInfo"(p_id integer DEFAULT NULL, p_calltype integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar, disabled boolean, isadmin boolean, id_main integer,
               lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT g.id_group, g.name, g.disabled, g.isadmin, g.id_main, g.last_updated
    FROM user_group g
    WHERE g.id_group = p_id
$$;

-- Functions of a group in a business: has 1 when held, 0 otherwise; p_has
-- true lists the held ones, false the others, NULL all. Administrator flag or
-- right 13 in that business.
CREATE OR REPLACE FUNCTION "Rights_GetGroupRights"(p_id_group integer DEFAULT NULL,
                                                   p_id_business integer DEFAULT NULL,
                                                   p_has boolean DEFAULT NULL)
RETURNS TABLE (id_func integer, funcname varchar, has integer, id_business integer, id_group integer)
LANGUAGE sql STABLE AS $$
    SELECT qrt_require_right(ARRAY[13], coalesce(p_id_business, -1));
    SELECT f.id_func, f.name, x.has, p_id_business, p_id_group
    FROM func f
    CROSS JOIN LATERAL (
        SELECT CASE WHEN EXISTS (SELECT 1 FROM group_right r
                                 WHERE r.id_group = p_id_group AND r.id_business = p_id_business
                                   AND r.id_func = f.id_func) THEN 1 ELSE 0 END AS has) x
    WHERE p_has IS NULL OR (x.has = 1) = p_has
    ORDER BY f.name
$$;

-- Grants a function to a group in a business: the administrator flag, or
-- right 13 and the function itself in that business; granting a held
-- function again changes nothing.
CREATE OR REPLACE FUNCTION "ADM_GroupFuncsAdd"(p_id_group integer DEFAULT NULL,
                                               p_id_business integer DEFAULT NULL,
                                               p_id_func integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF p_id_group IS NULL OR p_id_business IS NULL OR p_id_func IS NULL THEN
        RAISE EXCEPTION 'Не указаны группа, бизнес или функция';
    END IF;
    PERFORM qrt_require_grant(p_id_func, p_id_business);
    INSERT INTO group_right (id_group, id_business, id_func)
    VALUES (p_id_group, p_id_business, p_id_func)
    ON CONFLICT DO NOTHING;
    RETURN 1;
END;
$$;

-- Withdraws a function from a group in a business: the same rights as granting it.
CREATE OR REPLACE FUNCTION "ADM_GroupFuncsDel"(p_id_group integer DEFAULT NULL,
                                               p_id_business integer DEFAULT NULL,
                                               p_id_func integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_grant(p_id_func, p_id_business);
    DELETE FROM group_right r
    WHERE r.id_group = p_id_group AND r.id_business = p_id_business AND r.id_func = p_id_func;
    RETURN 1;
END;
$$;

-- Name of a permit's object, read from the reference tables when they exist.
CREATE OR REPLACE FUNCTION qrt_permit_name(p_id_acc integer, p_id_acc_group integer,
                                           p_id_contragent integer, p_id_cagroup integer)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_table text;
    v_key text;
    v_id integer;
    v_name varchar;
BEGIN
    IF p_id_acc IS NOT NULL THEN
        v_table := 'acc'; v_key := 'id_acc'; v_id := p_id_acc;
    ELSIF p_id_acc_group IS NOT NULL THEN
        v_table := 'acc_group'; v_key := 'id_acc_group'; v_id := p_id_acc_group;
    ELSIF p_id_contragent IS NOT NULL THEN
        v_table := 'contragent'; v_key := 'id_contragent'; v_id := p_id_contragent;
    ELSE
        v_table := 'ca_group'; v_key := 'id_cagroup'; v_id := p_id_cagroup;
    END IF;
    IF to_regclass(v_table) IS NULL THEN
        RETURN NULL;
    END IF;
    EXECUTE format('SELECT name::varchar FROM %I WHERE %I = $1', v_table, v_key) INTO v_name USING v_id;
    RETURN v_name;
END;
$$;

-- Permits of a group in a business: p_ca adds counterparty and counterparty
-- group permits, p_acc account and account group permits (NULL counts as true).
-- Administrator flag or right 13 in that business.
CREATE OR REPLACE FUNCTION "RRR_PermitGetList"(p_id_group integer DEFAULT NULL,
                                               p_id_business integer DEFAULT NULL,
                                               p_ca boolean DEFAULT NULL,
                                               p_acc boolean DEFAULT NULL)
RETURNS TABLE (id_permit integer, id_group integer, id_acc integer, id_acc_group integer,
               id_contragent integer, id_cagroup integer, name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT qrt_require_right(ARRAY[13], coalesce(p_id_business, -1));
    SELECT p.id_permit, p.id_group, p.id_acc, p.id_acc_group, p.id_contragent, p.id_cagroup,
           qrt_permit_name(p.id_acc, p.id_acc_group, p.id_contragent, p.id_cagroup), p.id_business
    FROM permit p
    WHERE p.id_group = p_id_group AND p.id_business = p_id_business
      AND ((coalesce(p_ca, true) AND (p.id_contragent IS NOT NULL OR p.id_cagroup IS NOT NULL))
        OR (coalesce(p_acc, true) AND (p.id_acc IS NOT NULL OR p.id_acc_group IS NOT NULL)))
    ORDER BY p.id_permit
$$;

-- Checks a permit: the administrator flag or right 13 in its business; ids
-- below 0 count as none, exactly one object must remain.
CREATE OR REPLACE FUNCTION qrt_permit_check(p_id_group integer, p_id_business integer, p_ids integer[])
RETURNS integer[]
LANGUAGE plpgsql AS $$
DECLARE
    v_ids integer[];
BEGIN
    IF p_id_group IS NULL OR p_id_group < 0 OR p_id_business IS NULL OR p_id_business < 0 THEN
        RAISE EXCEPTION 'Для допуска не указаны группа или бизнес';
    END IF;
    PERFORM qrt_require_right(ARRAY[13], p_id_business);
    SELECT array_agg(CASE WHEN x >= 0 THEN x END ORDER BY n) INTO v_ids
    FROM unnest(p_ids) WITH ORDINALITY AS t(x, n);
    IF num_nonnulls(VARIADIC v_ids) <> 1 THEN
        RAISE EXCEPTION 'Допуск должен указывать ровно один счет, группу счетов, контрагента или группу контрагентов';
    END IF;
    RETURN v_ids;
END;
$$;

-- Adds a permit (administrators only); returns its id.
CREATE OR REPLACE FUNCTION "RRR_PermitAdd"(p_id_group integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                           p_id_acc integer DEFAULT NULL, p_id_acc_group integer DEFAULT NULL,
                                           p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v integer[] := qrt_permit_check(p_id_group, p_id_business,
                                     ARRAY[p_id_acc, p_id_acc_group, p_id_contragent, p_id_cagroup]);
    v_id integer;
BEGIN
    INSERT INTO permit (id_group, id_business, id_acc, id_acc_group, id_contragent, id_cagroup)
    VALUES (p_id_group, p_id_business, v[1], v[2], v[3], v[4])
    RETURNING id_permit INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a permit: the rights of qrt_permit_check in its old and new business.
CREATE OR REPLACE FUNCTION "RRR_PermitEdit"(p_id_permit integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                            p_id_group integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                            p_id_acc_group integer DEFAULT NULL,
                                            p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v integer[] := qrt_permit_check(p_id_group, p_id_business,
                                     ARRAY[p_id_acc, p_id_acc_group, p_id_contragent, p_id_cagroup]);
BEGIN
    PERFORM qrt_require_right(ARRAY[13], coalesce((SELECT p.id_business FROM permit p WHERE p.id_permit = p_id_permit), -1));
    UPDATE permit p
    SET id_group = p_id_group, id_business = p_id_business,
        id_acc = v[1], id_acc_group = v[2], id_contragent = v[3], id_cagroup = v[4]
    WHERE p.id_permit = p_id_permit;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Допуск не найден';
    END IF;
    RETURN 1;
END;
$$;

-- Deletes a permit: the administrator flag or right 13 in its business.
CREATE OR REPLACE FUNCTION "RRR_PermitDel"(p_id_permit integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[13], coalesce((SELECT p.id_business FROM permit p WHERE p.id_permit = p_id_permit), -1));
    DELETE FROM permit p WHERE p.id_permit = p_id_permit;
    RETURN 1;
END;
$$;

-- Replicators serving a business; -1 or NULL lists all. Passwords never travel.
-- Administrator flag or right 14.
CREATE OR REPLACE FUNCTION "ADM_GetReplicators"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_replicator integer, name varchar, shortname varchar, login varchar, delperiod integer,
               disabled boolean)
LANGUAGE sql STABLE AS $$
    SELECT qrt_require_admin(14);
    SELECT r.id_replicator, r.name, r.shortname, r.login, r.delperiod, r.disabled
    FROM replicator r
    WHERE p_id_business IS NULL OR p_id_business < 0
       OR EXISTS (SELECT 1 FROM replicator_business rb
                  WHERE rb.id_replicator = r.id_replicator AND rb.id_business = p_id_business)
    ORDER BY r.name, r.id_replicator
$$;

-- Replicator card. CallType 1: its fields (password empty); 2: the businesses
-- it serves; 3: all businesses (id_business and name). Administrator flag or
-- right 14.
CREATE OR REPLACE FUNCTION "ADM_GetReplicatorInfo"(p_id integer DEFAULT NULL, p_calltype integer DEFAULT NULL)
RETURNS TABLE (id_replicator integer, name varchar, shortname varchar, login varchar, password varchar,
               delperiod integer, disabled boolean, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT qrt_require_admin(14);
    SELECT r.id_replicator, r.name, r.shortname, r.login, NULL::varchar, r.delperiod, r.disabled, NULL::integer
    FROM replicator r
    WHERE coalesce(p_calltype, 1) NOT IN (2, 3) AND r.id_replicator = p_id
    UNION ALL
    SELECT NULL, b.name, NULL, NULL, NULL, NULL, NULL, b.id_business
    FROM business b
    WHERE (p_calltype = 2 AND EXISTS (SELECT 1 FROM replicator_business rb
                                      WHERE rb.id_replicator = p_id AND rb.id_business = b.id_business))
       OR p_calltype = 3
$$;
