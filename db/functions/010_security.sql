-- Login, rights and the businesses a user works in.

-- Password hashes: bcrypt at cost 10 (pgcrypto). qrt_hash_cost reads the cost
-- of a stored hash (0 when it is no bcrypt hash).
CREATE OR REPLACE FUNCTION qrt_password_hash(p_password text) RETURNS text
LANGUAGE sql VOLATILE AS $$
    SELECT crypt(p_password, gen_salt('bf', 10))
$$;

-- The cost of a bcrypt hash, 0 when the text is no bcrypt hash.
CREATE OR REPLACE FUNCTION qrt_hash_cost(p_hash text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_hash ~ '^\$2[abxy]\$[0-9]{2}\$' THEN substr(p_hash, 5, 2)::integer ELSE 0 END
$$;

-- Login lookup: the enabled or disabled user whose login matches without letter
-- case and whose stored hash matches the password; no row otherwise. An
-- unknown login costs one hash comparison too (against a fixed hash of cost
-- 10), so the answer time does not tell which logins exist. A matching hash
-- of a lower cost is replaced by a new one.
CREATE OR REPLACE FUNCTION "USR_WhoIAm"(p_login text DEFAULT NULL, p_password text DEFAULT NULL)
RETURNS TABLE (id_user integer, login varchar, firstname varchar, lastname varchar,
               middlename varchar, disabled boolean, isppp boolean)
LANGUAGE plpgsql VOLATILE AS $$
#variable_conflict use_column
DECLARE
    v_id integer;
    v_hash text;
BEGIN
    SELECT u.id_user, u.password INTO v_id, v_hash FROM users u WHERE lower(u.login) = lower(p_login) LIMIT 1;
    IF v_hash IS NULL OR p_password IS NULL THEN
        PERFORM crypt(coalesce(p_password, ''), '$2a$10$sbtUfnT91dpz3d5e5CS1buPSefEaJD4/vEZ3S5Du5.tfnZNeWVzUm');
        RETURN;
    END IF;
    IF crypt(p_password, v_hash) IS DISTINCT FROM v_hash THEN
        RETURN;
    END IF;
    IF qrt_hash_cost(v_hash) < 10 THEN
        UPDATE users u SET password = qrt_password_hash(p_password) WHERE u.id_user = v_id;
    END IF;
    RETURN QUERY
    SELECT u.id_user, u.login, u.firstname, u.lastname, u.middlename, u.disabled, u.isppp
    FROM users u WHERE u.id_user = v_id;
END;
$$;

-- Confirms the session user's password without a new login: 1 when it
-- matches his stored hash, 0 otherwise (no session user, no hash, no
-- password). Costs one hash comparison either way.
CREATE OR REPLACE FUNCTION "USR_CheckPassword"(p_password text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_hash text;
BEGIN
    SELECT u.password INTO v_hash FROM users u WHERE u.id_user = qrt_session_user();
    IF v_hash IS NULL OR p_password IS NULL THEN
        PERFORM crypt(coalesce(p_password, ''), '$2a$10$sbtUfnT91dpz3d5e5CS1buPSefEaJD4/vEZ3S5Du5.tfnZNeWVzUm');
        RETURN 0;
    END IF;
    RETURN CASE WHEN crypt(p_password, v_hash) = v_hash THEN 1 ELSE 0 END;
END;
$$;

-- True when the session user holds the administrator flag and is not blocked.
CREATE OR REPLACE FUNCTION qrt_is_admin() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT u.id_uadm AND NOT u.disabled FROM users u
                     WHERE u.id_user = qrt_session_user()), false)
$$;

-- Businesses of a user: not hidden, and one of the user's enabled groups holds
-- at least one function there (a blocked user has none).
CREATE OR REPLACE FUNCTION qrt_user_businesses(p_id_user integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT r.id_business
    FROM users u
    JOIN user_group_member m ON m.id_user = u.id_user
    JOIN user_group g ON g.id_group = m.id_group AND NOT g.disabled
    JOIN group_right r ON r.id_group = g.id_group
    JOIN business b ON b.id_business = r.id_business AND NOT b.disabled
    WHERE u.id_user = p_id_user AND NOT u.disabled
$$;

-- Whether the session user holds a function: in one business, or in any of his
-- businesses for a NULL business; function -13 in business -1 is the
-- administrator flag. Other negative businesses grant nothing.
CREATE OR REPLACE FUNCTION qrt_has_right(p_id_func integer, p_id_business integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT CASE
        WHEN p_id_func = -13 AND p_id_business = -1 THEN qrt_is_admin()
        WHEN p_id_business < 0 THEN false
        ELSE EXISTS (
            SELECT 1
            FROM users u
            JOIN user_group_member m ON m.id_user = u.id_user
            JOIN user_group g ON g.id_group = m.id_group AND NOT g.disabled
            JOIN group_right r ON r.id_group = g.id_group AND r.id_func = p_id_func
            JOIN business b ON b.id_business = r.id_business AND NOT b.disabled
            WHERE u.id_user = qrt_session_user() AND NOT u.disabled
              AND (p_id_business IS NULL OR r.id_business = p_id_business))
    END
$$;

-- Refuses an administrative change unless the session user holds the
-- administrator flag or the given function in some business.
CREATE OR REPLACE FUNCTION qrt_require_admin(p_id_func integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_name text;
BEGIN
    IF qrt_is_admin() OR (p_id_func IS NOT NULL AND qrt_has_right(p_id_func, NULL)) THEN
        RETURN;
    END IF;
    SELECT f.name INTO v_name FROM func f WHERE f.id_func = p_id_func;
    RAISE EXCEPTION 'У вас нет прав на операцию "%"', coalesce(v_name, 'Администрирование');
END;
$$;

-- Whether the session user may hand out a function in a business: the
-- administrator flag, or right 13 in that business together with the function
-- itself there (nobody grants more than he holds).
CREATE OR REPLACE FUNCTION qrt_may_grant(p_id_func integer, p_id_business integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT qrt_is_admin()
        OR (p_id_business IS NOT NULL AND p_id_func IS NOT NULL
            AND qrt_has_right(13, p_id_business) AND qrt_has_right(p_id_func, p_id_business))
$$;

-- Refuses handing out a function in a business unless qrt_may_grant allows it.
CREATE OR REPLACE FUNCTION qrt_require_grant(p_id_func integer, p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_func text;
    v_bsn text;
BEGIN
    IF qrt_may_grant(p_id_func, p_id_business) THEN
        RETURN;
    END IF;
    SELECT f.name INTO v_func FROM func f WHERE f.id_func = p_id_func;
    SELECT b.name INTO v_bsn FROM business b WHERE b.id_business = p_id_business;
    RAISE EXCEPTION 'У вас нет прав выдавать функцию "%" в бизнесе "%"',
        coalesce(v_func, p_id_func::text), coalesce(v_bsn, p_id_business::text);
END;
$$;

-- Whether a group is within the session user's reach: the administrator flag,
-- or a group without the administrators' mark whose every right he may grant.
CREATE OR REPLACE FUNCTION qrt_group_in_reach(p_id_group integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT qrt_is_admin()
        OR (NOT coalesce((SELECT g.isadmin FROM user_group g WHERE g.id_group = p_id_group), false)
            AND NOT EXISTS (SELECT 1 FROM group_right r
                            WHERE r.id_group = p_id_group AND NOT qrt_may_grant(r.id_func, r.id_business)))
$$;

-- Whether the session user may change a user's record or groups: the
-- administrator flag, or a user who is no administrator and whose groups are
-- all within reach (changing him gains nothing the changer does not hold).
CREATE OR REPLACE FUNCTION qrt_user_in_reach(p_id_user integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT qrt_is_admin()
        OR (NOT coalesce((SELECT u.id_uadm FROM users u WHERE u.id_user = p_id_user), false)
            AND NOT EXISTS (SELECT 1 FROM user_group_member m
                            WHERE m.id_user = p_id_user AND NOT qrt_group_in_reach(m.id_group)))
$$;

-- Whether the session user may read administrative lists of logins, flags,
-- rights or permits: the administrator flag or the function in some business.
CREATE OR REPLACE FUNCTION qrt_admin_reader(p_id_func integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT qrt_is_admin() OR qrt_has_right(p_id_func, NULL)
$$;

-- Businesses the session user sees in administrative lists: every one,
-- hidden ones included, for the administrator flag; otherwise his own.
CREATE OR REPLACE FUNCTION qrt_managed_businesses() RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    SELECT b.id_business FROM business b WHERE qrt_is_admin()
    UNION
    SELECT qrt_user_businesses(qrt_session_user())
$$;

-- Right check for the client: 1 when the session user holds the function (the
-- user argument is ignored: the acting user is the connection's), else 0.
CREATE OR REPLACE FUNCTION "Rights_GetUserRights"(p_id_func integer DEFAULT NULL,
                                                  p_id_business integer DEFAULT NULL,
                                                  p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_id_func IS NOT NULL AND qrt_has_right(p_id_func, p_id_business) THEN 1 ELSE 0 END
$$;

-- Display name of a function; no row for an unknown id.
CREATE OR REPLACE FUNCTION "Rights_GetFuncName"(p_id_func integer DEFAULT NULL)
RETURNS TABLE (name varchar)
LANGUAGE sql STABLE AS $$
    SELECT f.name FROM func f WHERE f.id_func = p_id_func
$$;

-- The session user's businesses (the user argument is ignored).
CREATE OR REPLACE FUNCTION "USR_UserGetBsn"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_business integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.name
    FROM business b
    WHERE b.id_business IN (SELECT qrt_user_businesses(qrt_session_user()))
    ORDER BY b.name, b.id_business
$$;

-- Businesses for pickers and the business list: those of the session user in
-- which he holds the function p_uid; for a NULL p_uid the businesses he
-- manages (every business, hidden ones included, for an administrator). The
-- user argument is ignored: the list is always the session user's.
CREATE OR REPLACE FUNCTION "USR_UserGetBsnByFunc"(p_id_user integer DEFAULT NULL, p_uid integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_currency integer, name varchar, shortname varchar, num varchar,
               disabled boolean, lastupdated bigint, id_main integer, currencyname varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.id_currency, b.name, b.shortname, b.num, b.disabled, b.last_updated,
           b.id_main, c.name
    FROM business b
    LEFT JOIN currency c ON c.id_currency = b.id_currency
    WHERE CASE
        WHEN p_uid IS NULL THEN b.id_business IN (SELECT qrt_managed_businesses())
        ELSE b.id_business IN (SELECT qrt_user_businesses(qrt_session_user()))
             AND qrt_has_right(p_uid, b.id_business)
    END
    ORDER BY b.name, b.id_business
$$;

-- Businesses the session user may read for a business selector: one real
-- business (when it is his), or all of his for -13 or NULL.
CREATE OR REPLACE FUNCTION qrt_business_scope(p_id_business integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    SELECT x FROM qrt_user_businesses(qrt_session_user()) x
    WHERE p_id_business IS NULL OR p_id_business = -13 OR x = p_id_business
$$;

-- Businesses of the session user whose operational day is not open.
CREATE OR REPLACE FUNCTION "DD_ClosedDayGetList"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (name varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.name
    FROM business b
    JOIN business_day d ON d.id_business = b.id_business AND NOT d.isopen
    WHERE b.id_business IN (SELECT qrt_user_businesses(qrt_session_user()))
    ORDER BY b.name
$$;

-- Permits that limit the session user in a business: none (NULL result) when
-- the user is not limited (isPPP off); otherwise the permit rows of his enabled
-- groups there, possibly none. List functions of accounts and counterparties
-- show an object of a limited user only when a permit names it or its group.
CREATE OR REPLACE FUNCTION qrt_user_limited() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT u.isppp FROM users u WHERE u.id_user = qrt_session_user()), false)
$$;

-- The permits of the session user: accounts, account groups, counterparties and counterparty groups
-- granted to his enabled groups in the business (NULL: in every business).
CREATE OR REPLACE FUNCTION qrt_user_permits(p_id_business integer)
RETURNS TABLE (id_acc integer, id_acc_group integer, id_contragent integer, id_cagroup integer)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT p.id_acc, p.id_acc_group, p.id_contragent, p.id_cagroup
    FROM permit p
    JOIN user_group g ON g.id_group = p.id_group AND NOT g.disabled
    JOIN user_group_member m ON m.id_group = g.id_group
    WHERE m.id_user = qrt_session_user()
      AND (p_id_business IS NULL OR p.id_business = p_id_business)
$$;

-- Refuses a change unless the session user holds the administrator flag or one
-- of the functions: in the given business, or in any business for NULL.
CREATE OR REPLACE FUNCTION qrt_require_right(p_funcs integer[], p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_func text;
    v_bsn text;
BEGIN
    IF qrt_is_admin() OR EXISTS (SELECT 1 FROM unnest(p_funcs) f WHERE qrt_has_right(f, p_id_business)) THEN
        RETURN;
    END IF;
    SELECT f.name INTO v_func FROM func f WHERE f.id_func = p_funcs[1];
    SELECT b.name INTO v_bsn FROM business b WHERE b.id_business = p_id_business;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'У вас нет прав на операцию "%"', coalesce(v_func, p_funcs[1]::text);
    END IF;
    RAISE EXCEPTION 'У вас нет прав на операцию "%" в бизнесе "%"', coalesce(v_func, p_funcs[1]::text), v_bsn;
END;
$$;

-- Refuses a change in a business blocked by Bsn_BlockBusiness.
CREATE OR REPLACE FUNCTION qrt_require_unblocked(p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_name text;
BEGIN
    SELECT b.name INTO v_name FROM business b WHERE b.id_business = p_id_business AND b.blocked;
    IF FOUND THEN
        RAISE EXCEPTION 'Бизнес "%" заблокирован для изменений', v_name;
    END IF;
END;
$$;
