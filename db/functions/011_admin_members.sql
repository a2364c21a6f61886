-- Administration members: users, groups, businesses, measures, replicators and
-- their links. Act: 0 add, 1 change, 2 delete (a business: hide), 3 restore a
-- business. The detail functions return the new id for Act 0 and the id
-- otherwise, always assigned.

-- Users: administrator flag or right 13. Only an administrator sets or clears
-- the administrator flag, and only he changes or deletes an administrator or a
-- user of groups beyond the changer's reach (qrt_user_in_reach). A NULL or
-- empty password keeps the stored hash. A user that operations or other
-- records name is not deleted (the refusal names them); he can be disabled.
-- Returns the new id for Act 0, else 0.
CREATE OR REPLACE FUNCTION "ADM_SetUserInfo"(
    p_act integer DEFAULT NULL, p_id integer DEFAULT NULL, p_firstname text DEFAULT NULL,
    p_middlename text DEFAULT NULL, p_lastname text DEFAULT NULL, p_login text DEFAULT NULL,
    p_password text DEFAULT NULL, p_pspseries text DEFAULT NULL, p_pspnumber text DEFAULT NULL,
    p_pspplace text DEFAULT NULL, p_pspdate timestamp DEFAULT NULL, p_pspaddr text DEFAULT NULL,
    p_addrreal text DEFAULT NULL, p_phones text DEFAULT NULL, p_emails text DEFAULT NULL,
    p_orgpost text DEFAULT NULL, p_disabled boolean DEFAULT NULL, p_isrelp boolean DEFAULT NULL,
    p_isppp boolean DEFAULT NULL, p_id_uadm boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
    v_admin boolean := qrt_is_admin();
    v_hash text := CASE WHEN coalesce(p_password, '') <> '' THEN qrt_password_hash(p_password) END;
BEGIN
    PERFORM qrt_require_admin(13);
    IF p_act IN (0, 1) AND coalesce(btrim(p_login), '') = '' THEN
        RAISE EXCEPTION 'Не указан логин пользователя';
    END IF;
    IF p_act IN (1, 2) AND NOT v_admin THEN
        IF EXISTS (SELECT 1 FROM users u WHERE u.id_user = p_id AND u.id_uadm) THEN
            RAISE EXCEPTION '% администратора может только администратор',
                CASE WHEN p_act = 2 THEN 'Удалить' ELSE 'Изменить' END;
        END IF;
        IF NOT qrt_user_in_reach(p_id) THEN
            RAISE EXCEPTION 'Пользователь состоит в группах с правами, которых у вас нет';
        END IF;
    END IF;
    BEGIN
        IF p_act = 0 THEN
            INSERT INTO users (login, password, firstname, middlename, lastname, pspseries, pspnumber, pspplace,
                               pspdate, pspaddr, addrreal, phones, emails, orgpost, disabled, isrelp, isppp,
                               id_uadm)
            VALUES (btrim(p_login), v_hash, p_firstname, p_middlename, p_lastname, p_pspseries, p_pspnumber,
                    p_pspplace, p_pspdate, p_pspaddr, p_addrreal, p_phones, p_emails, p_orgpost,
                    coalesce(p_disabled, false), coalesce(p_isrelp, false), coalesce(p_isppp, false),
                    v_admin AND coalesce(p_id_uadm, false))
            RETURNING id_user INTO v_id;
            RETURN v_id;
        ELSIF p_act = 1 THEN
            UPDATE users u
            SET login = btrim(p_login), password = coalesce(v_hash, u.password), firstname = p_firstname,
                middlename = p_middlename, lastname = p_lastname, pspseries = p_pspseries,
                pspnumber = p_pspnumber, pspplace = p_pspplace, pspdate = p_pspdate, pspaddr = p_pspaddr,
                addrreal = p_addrreal, phones = p_phones, emails = p_emails, orgpost = p_orgpost,
                disabled = coalesce(p_disabled, u.disabled), isrelp = coalesce(p_isrelp, u.isrelp),
                isppp = coalesce(p_isppp, u.isppp),
                id_uadm = CASE WHEN v_admin AND p_id_uadm IS NOT NULL THEN p_id_uadm ELSE u.id_uadm END
            WHERE u.id_user = p_id;
            IF NOT FOUND THEN
                RAISE EXCEPTION 'Пользователь не найден';
            END IF;
        ELSIF p_act = 2 THEN
            IF p_id = qrt_session_user() THEN
                RAISE EXCEPTION 'Нельзя удалить пользователя, под которым выполнен вход';
            END IF;
            DELETE FROM users u WHERE u.id_user = p_id;
        ELSE
            RAISE EXCEPTION 'Неизвестное действие %', p_act;
        END IF;
    EXCEPTION
        WHEN unique_violation THEN
            RAISE EXCEPTION 'Пользователь с логином "%" уже существует', btrim(p_login);
        WHEN foreign_key_violation THEN
            RAISE EXCEPTION 'Пользователь используется, удаление невозможно: %. Его можно заблокировать',
                coalesce(ref_usage('users', ARRAY[p_id]), 'другие записи');
    END;
    RETURN 0;
END;
$$;

-- Refuses a Null id list: the empty list is ",".
CREATE OR REPLACE FUNCTION qrt_require_id_list(p_list text) RETURNS integer[]
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_list IS NULL THEN
        RAISE EXCEPTION 'Не передан список кодов (пустой список - ",")';
    END IF;
    RETURN qrt_id_list(p_list);
END;
$$;

-- Replaces a user's groups by an id list (",3,7,"; "," none). Administrator or
-- right 13; anyone but an administrator changes only users within his reach
-- and adds or removes only groups within it (qrt_group_in_reach).
CREATE OR REPLACE FUNCTION "ADM_SetUserGroups"(p_id_user integer DEFAULT NULL, p_ids text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ids integer[] := qrt_require_id_list(p_ids);
BEGIN
    PERFORM qrt_require_admin(13);
    IF NOT EXISTS (SELECT 1 FROM users u WHERE u.id_user = p_id_user) THEN
        RAISE EXCEPTION 'Пользователь не найден';
    END IF;
    IF NOT qrt_is_admin() THEN
        IF EXISTS (SELECT 1 FROM users u WHERE u.id_user = p_id_user AND u.id_uadm) THEN
            RAISE EXCEPTION 'Изменить администратора может только администратор';
        END IF;
        IF EXISTS (SELECT 1 FROM user_group g
                   WHERE (g.id_group = ANY (v_ids))
                         <> EXISTS (SELECT 1 FROM user_group_member m
                                    WHERE m.id_user = p_id_user AND m.id_group = g.id_group)
                     AND NOT qrt_group_in_reach(g.id_group)) THEN
            RAISE EXCEPTION 'Группа дает права, которых у вас нет';
        END IF;
    END IF;
    DELETE FROM user_group_member m WHERE m.id_user = p_id_user AND m.id_group <> ALL (v_ids);
    INSERT INTO user_group_member (id_group, id_user)
    SELECT g.id_group, p_id_user FROM user_group g WHERE g.id_group = ANY (v_ids)
    ON CONFLICT DO NOTHING;
    RETURN 1;
END;
$$;

-- Groups: administrator or right 13; anyone but an administrator changes or
-- deletes only groups within his reach. A group with users is not deleted.
CREATE OR REPLACE FUNCTION "ADM_SetGroupInfo"(INOUT p_new_id integer DEFAULT NULL, p_act integer DEFAULT NULL,
                                              p_id integer DEFAULT NULL, p_name text DEFAULT NULL,
                                              p_disabled boolean DEFAULT NULL)
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_admin(13);
    p_new_id := p_id;
    IF p_act IN (1, 2) AND NOT qrt_group_in_reach(p_id) THEN
        RAISE EXCEPTION 'Группа дает права, которых у вас нет';
    END IF;
    IF p_act IN (0, 1) AND coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не указано наименование группы';
    END IF;
    BEGIN
        IF p_act = 0 THEN
            INSERT INTO user_group (name, disabled) VALUES (btrim(p_name), coalesce(p_disabled, false))
            RETURNING id_group INTO p_new_id;
        ELSIF p_act = 1 THEN
            UPDATE user_group g SET name = btrim(p_name), disabled = coalesce(p_disabled, g.disabled)
            WHERE g.id_group = p_id;
            IF NOT FOUND THEN
                RAISE EXCEPTION 'Группа не найдена';
            END IF;
        ELSIF p_act = 2 THEN
            IF EXISTS (SELECT 1 FROM user_group_member m WHERE m.id_group = p_id) THEN
                RAISE EXCEPTION 'В группе существуют неудаленные пользователи. Группу можно удалить только после их удаления!';
            END IF;
            DELETE FROM user_group g WHERE g.id_group = p_id;
        ELSE
            RAISE EXCEPTION 'Неизвестное действие %', p_act;
        END IF;
    EXCEPTION WHEN unique_violation THEN
        RAISE EXCEPTION 'Группа "%" уже существует', btrim(p_name);
    END;
END;
$$;

-- Whether the business was created by ADM_SetBusinessesInfo in the session's
-- open transaction: its currencies are attached there before any right in it
-- can be granted.
CREATE OR REPLACE FUNCTION qrt_business_new_in_transaction(p_id_business integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT coalesce(p_id_business::text = ANY (string_to_array(current_setting('qrt.new_businesses', true), ',')),
                    false)
$$;

-- Businesses: administrator or right 10 (a new one: in any business). Change
-- with currency 0 or NULL keeps the accounting currency; hide (2) and restore
-- (3) set the hidden flag. A new business is remembered until the end of the
-- transaction (qrt_business_new_in_transaction).
CREATE OR REPLACE FUNCTION "ADM_SetBusinessesInfo"(INOUT p_new_id integer DEFAULT NULL, p_act integer DEFAULT NULL,
                                                   p_id integer DEFAULT NULL, p_name text DEFAULT NULL,
                                                   p_shortname text DEFAULT NULL, p_id_currency integer DEFAULT NULL,
                                                   p_num text DEFAULT NULL, p_disabled boolean DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
    v_cur integer := CASE WHEN p_id_currency > 0 THEN p_id_currency END;
BEGIN
    PERFORM qrt_require_right(ARRAY[10], CASE WHEN p_act IN (0, 3) THEN NULL ELSE p_id END);
    p_new_id := p_id;
    IF p_act IN (0, 1) AND coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название';
    END IF;
    IF p_act = 0 THEN
        IF v_cur IS NULL THEN
            RAISE EXCEPTION 'Не выбран валюта';
        END IF;
        INSERT INTO business (name, shortname, num, id_currency, disabled)
        VALUES (btrim(p_name), btrim(p_shortname), btrim(p_num), v_cur, coalesce(p_disabled, false))
        RETURNING id_business INTO p_new_id;
        PERFORM set_config('qrt.new_businesses',
                           concat_ws(',', nullif(current_setting('qrt.new_businesses', true), ''), p_new_id), true);
    ELSIF p_act = 1 THEN
        UPDATE business b
        SET name = btrim(p_name), shortname = btrim(p_shortname), num = btrim(p_num),
            id_currency = coalesce(v_cur, b.id_currency), disabled = coalesce(p_disabled, b.disabled)
        WHERE b.id_business = p_id;
    ELSIF p_act IN (2, 3) THEN
        UPDATE business b SET disabled = (p_act = 2) WHERE b.id_business = p_id;
    ELSE
        RAISE EXCEPTION 'Неизвестное действие %', p_act;
    END IF;
    IF p_act <> 0 AND NOT FOUND THEN
        RAISE EXCEPTION 'Бизнес не найден';
    END IF;
END;
$$;

-- Blocks or unblocks a business against changes: administrator flag, or the
-- erasure right -13 in that business.
CREATE OR REPLACE FUNCTION "Bsn_BlockBusiness"(p_id_business integer DEFAULT NULL, p_block boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[-13], p_id_business);
    UPDATE business b SET blocked = coalesce(p_block, false) WHERE b.id_business = p_id_business;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Бизнес не найден';
    END IF;
    RETURN 1;
END;
$$;

-- Units of measure: administrator or right 10 in the unit's business. A unit
-- without a base unit has coefficient 1; a derived unit needs one above 0; a
-- unit in use is not deleted, and the refusal names what uses it.
CREATE OR REPLACE FUNCTION "ADM_SetMeasureInfo"(INOUT p_new_id integer DEFAULT NULL, p_act integer DEFAULT NULL,
                                                p_id integer DEFAULT NULL, p_name text DEFAULT NULL,
                                                p_shortname text DEFAULT NULL, p_id_basemeasure integer DEFAULT NULL,
                                                p_id_business integer DEFAULT NULL, p_koef double precision DEFAULT NULL,
                                                p_disabled boolean DEFAULT NULL, p_okei text DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
    v_base integer := CASE WHEN p_id_basemeasure > 0 THEN p_id_basemeasure END;
    v_bsn integer := CASE WHEN p_id_business > 0 THEN p_id_business END;
    v_koef double precision;
BEGIN
    IF p_act = 0 THEN
        PERFORM qrt_require_right(ARRAY[10], v_bsn);
    ELSE
        PERFORM qrt_require_right(ARRAY[10], (SELECT m.id_business FROM measure m WHERE m.id_measure = p_id));
    END IF;
    p_new_id := p_id;
    IF p_act IN (0, 1) THEN
        IF coalesce(btrim(p_name), '') = '' THEN
            RAISE EXCEPTION 'Не указано наименование единицы измерения';
        END IF;
        IF v_base IS NULL THEN
            v_koef := 1;
        ELSIF coalesce(p_koef, 0) <= 0 THEN
            RAISE EXCEPTION 'Коэффициент единицы измерения должен быть больше нуля';
        ELSE
            v_koef := p_koef;
        END IF;
    END IF;
    BEGIN
        IF p_act = 0 THEN
            INSERT INTO measure (id_business, name, shortname, id_basemeasure, koef, disabled, okei)
            VALUES (v_bsn, btrim(p_name), btrim(p_shortname), v_base, v_koef, coalesce(p_disabled, false),
                    nullif(btrim(p_okei), ''))
            RETURNING id_measure INTO p_new_id;
        ELSIF p_act = 1 THEN
            UPDATE measure m
            SET name = btrim(p_name), shortname = btrim(p_shortname), id_basemeasure = v_base, koef = v_koef,
                id_business = coalesce(v_bsn, m.id_business), disabled = coalesce(p_disabled, m.disabled),
                okei = nullif(btrim(p_okei), '')
            WHERE m.id_measure = p_id;
            IF NOT FOUND THEN
                RAISE EXCEPTION 'Единица измерения не найдена';
            END IF;
        ELSIF p_act = 2 THEN
            DELETE FROM measure m WHERE m.id_measure = p_id;
        ELSE
            RAISE EXCEPTION 'Неизвестное действие %', p_act;
        END IF;
    EXCEPTION WHEN foreign_key_violation THEN
        IF p_act = 2 THEN
            PERFORM ref_raise_in_use('Единица измерения', ref_usage('measure', ARRAY[p_id]));
        END IF;
        RAISE EXCEPTION 'Единица измерения используется и не может быть удалена или изменена так';
    END;
END;
$$;

-- Replaces the businesses of a unit by an id list: right 10 (or the
-- administrator flag) in the unit's own business and in every business added
-- or removed.
CREATE OR REPLACE FUNCTION "ADM_SetMeasureBus"(p_id_measure integer DEFAULT NULL, p_ids text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ids integer[] := qrt_require_id_list(p_ids);
    v_own integer;
    v_bsn integer;
BEGIN
    SELECT m.id_business INTO v_own FROM measure m WHERE m.id_measure = p_id_measure;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Единица измерения не найдена';
    END IF;
    IF NOT qrt_is_admin() THEN
        PERFORM qrt_require_right(ARRAY[10], coalesce(v_own, -1));
        FOR v_bsn IN
            SELECT b.id_business FROM business b WHERE b.id_business = ANY (v_ids)
            EXCEPT
            SELECT mb.id_business FROM measure_business mb WHERE mb.id_measure = p_id_measure
            UNION
            SELECT mb.id_business FROM measure_business mb
            WHERE mb.id_measure = p_id_measure AND mb.id_business <> ALL (v_ids)
        LOOP
            PERFORM qrt_require_right(ARRAY[10], v_bsn);
        END LOOP;
    END IF;
    DELETE FROM measure_business mb WHERE mb.id_measure = p_id_measure AND mb.id_business <> ALL (v_ids);
    INSERT INTO measure_business (id_measure, id_business)
    SELECT p_id_measure, b.id_business FROM business b WHERE b.id_business = ANY (v_ids)
    ON CONFLICT DO NOTHING;
    RETURN 1;
END;
$$;

-- Replicators: administrator or right 14. The password is kept as a salted
-- hash; NULL or empty keeps the stored one. A replicator that operations came
-- from is not deleted.
CREATE OR REPLACE FUNCTION "ADM_SetReplicatorInfo"(INOUT p_new_id integer DEFAULT NULL, p_act integer DEFAULT NULL,
                                                   p_id integer DEFAULT NULL, p_name text DEFAULT NULL,
                                                   p_shortname text DEFAULT NULL, p_login text DEFAULT NULL,
                                                   p_password text DEFAULT NULL,
                                                   p_delperiod double precision DEFAULT NULL,
                                                   p_disabled boolean DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
    v_hash text := CASE WHEN coalesce(p_password, '') <> '' THEN qrt_password_hash(p_password) END;
BEGIN
    PERFORM qrt_require_admin(14);
    p_new_id := p_id;
    IF p_act IN (0, 1) THEN
        IF coalesce(btrim(p_name), '') = '' THEN
            RAISE EXCEPTION 'Не указано наименование репликатора';
        END IF;
        IF p_delperiod IS NULL OR p_delperiod < 0 OR p_delperiod > 1000000 OR p_delperiod <> trunc(p_delperiod) THEN
            RAISE EXCEPTION 'Период очистки базы должен быть целым числом дней от 0 до 1000000';
        END IF;
    END IF;
    IF p_act = 0 THEN
        INSERT INTO replicator (name, shortname, login, password, delperiod, disabled)
        VALUES (btrim(p_name), btrim(p_shortname), btrim(p_login), v_hash, p_delperiod::integer,
                coalesce(p_disabled, false))
        RETURNING id_replicator INTO p_new_id;
    ELSIF p_act = 1 THEN
        UPDATE replicator r
        SET name = btrim(p_name), shortname = btrim(p_shortname), login = btrim(p_login),
            password = coalesce(v_hash, r.password), delperiod = p_delperiod::integer,
            disabled = coalesce(p_disabled, r.disabled)
        WHERE r.id_replicator = p_id;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Репликатор не найден';
        END IF;
    ELSIF p_act = 2 THEN
        DELETE FROM replicator r WHERE r.id_replicator = p_id;
    ELSE
        RAISE EXCEPTION 'Неизвестное действие %', p_act;
    END IF;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Репликатор', ref_usage('replicator', ARRAY[p_id]));
END;
$$;

-- Replaces the businesses a replicator serves by an id list. Administrator or right 14.
CREATE OR REPLACE FUNCTION "ADM_SetReplBus"(p_id_replicator integer DEFAULT NULL, p_ids text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ids integer[] := qrt_require_id_list(p_ids);
BEGIN
    PERFORM qrt_require_admin(14);
    IF NOT EXISTS (SELECT 1 FROM replicator r WHERE r.id_replicator = p_id_replicator) THEN
        RAISE EXCEPTION 'Репликатор не найден';
    END IF;
    DELETE FROM replicator_business rb WHERE rb.id_replicator = p_id_replicator AND rb.id_business <> ALL (v_ids);
    INSERT INTO replicator_business (id_replicator, id_business)
    SELECT p_id_replicator, b.id_business FROM business b WHERE b.id_business = ANY (v_ids)
    ON CONFLICT DO NOTHING;
    RETURN 1;
END;
$$;

-- Erases a business and everything that belongs to it (rows referencing it
-- cascade; its units of measure go unless still used elsewhere). Needs the
-- erasure right -13 in that business or the administrator flag; the user
-- argument is ignored.
CREATE OR REPLACE FUNCTION "Bsn_DellAll"(p_id_business integer DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_measures integer[];
    v_id integer;
    v_table text;
BEGIN
    PERFORM qrt_require_right(ARRAY[-13], p_id_business);
    IF NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Бизнес не найден';
    END IF;
    SELECT array_agg(m.id_measure ORDER BY m.id_basemeasure IS NULL, m.id_measure) INTO v_measures
    FROM measure m WHERE m.id_business = p_id_business;
    UPDATE business b SET id_currency = NULL WHERE b.id_business = p_id_business;
    BEGIN
        -- Operations, local copies and posting rules name the goods: they go
        -- first, then the goods, which hang on categories without a cascade.
        IF to_regclass('oper') IS NOT NULL THEN
            DELETE FROM oper o WHERE o.id_business = p_id_business;
        END IF;
        IF to_regclass('lc_oper') IS NOT NULL THEN
            DELETE FROM lc_oper o WHERE o.id_business = p_id_business;
        END IF;
        IF to_regclass('ap_obj') IS NOT NULL THEN
            DELETE FROM ap_obj o WHERE o.id_business = p_id_business;
        END IF;
        IF to_regclass('goods') IS NOT NULL THEN
            DELETE FROM goods g
            WHERE g.id_ctg_goods IN (SELECT c.id_ctg_goods FROM ctg_goods c WHERE c.id_business = p_id_business);
        END IF;
        DELETE FROM business b WHERE b.id_business = p_id_business;
    EXCEPTION WHEN foreign_key_violation THEN
        GET STACKED DIAGNOSTICS v_table = TABLE_NAME;
        RAISE EXCEPTION 'Бизнес не удалось стереть: его данные еще используются (%)',
            coalesce(obj_description(to_regclass(v_table), 'pg_class'), v_table);
    END;
    FOREACH v_id IN ARRAY coalesce(v_measures, '{}') LOOP
        BEGIN
            DELETE FROM measure m
            WHERE m.id_measure = v_id AND NOT EXISTS (SELECT 1 FROM measure_business mb WHERE mb.id_measure = v_id);
        EXCEPTION WHEN foreign_key_violation THEN
            NULL; -- still used by another business
        END;
    END LOOP;
    RETURN 1;
END;
$$;
