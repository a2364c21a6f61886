-- Login, rights and the businesses a user works in.

-- Login lookup: the enabled or disabled user whose login matches without letter
-- case and whose stored hash matches the password; no row otherwise.
CREATE OR REPLACE FUNCTION "USR_WhoIAm"(p_login text DEFAULT NULL, p_password text DEFAULT NULL)
RETURNS TABLE (id_user integer, login varchar, firstname varchar, lastname varchar,
               middlename varchar, disabled boolean, isppp boolean)
LANGUAGE sql STABLE AS $$
    SELECT u.id_user, u.login, u.firstname, u.lastname, u.middlename, u.disabled, u.isppp
    FROM users u
    WHERE lower(u.login) = lower(p_login)
      AND p_password IS NOT NULL
      AND u.password IS NOT NULL
      AND u.password = crypt(p_password, u.password)
    LIMIT 1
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
-- which he holds the function p_uid (any function for NULL). A NULL user asks
-- for every business, hidden ones included (the business and group windows);
-- only an administrator (flag, or right 10 or 13 somewhere) gets that, anyone
-- else gets his own businesses.
CREATE OR REPLACE FUNCTION "USR_UserGetBsnByFunc"(p_id_user integer DEFAULT NULL, p_uid integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_currency integer, name varchar, shortname varchar, num varchar,
               disabled boolean, lastupdated bigint, id_main integer, currencyname varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.id_currency, b.name, b.shortname, b.num, b.disabled, b.last_updated,
           b.id_main, c.name
    FROM business b
    LEFT JOIN currency c ON c.id_currency = b.id_currency
    WHERE CASE
        WHEN p_id_user IS NULL AND p_uid IS NULL
             AND (qrt_is_admin() OR qrt_has_right(10, NULL) OR qrt_has_right(13, NULL)) THEN true
        WHEN p_uid IS NULL THEN b.id_business IN (SELECT qrt_user_businesses(qrt_session_user()))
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
