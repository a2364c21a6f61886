-- Counterparty groups, counterparties and representatives: add, change, move,
-- delete, name checks and small look-ups. Every change needs right 10 in the
-- object's business (ref_require_right). Names are trimmed, must not be empty and
-- are unique without letter case: groups and counterparties within the business,
-- representatives within their counterparty.

-- A trimmed, non-empty name.
CREATE OR REPLACE FUNCTION ref_name(p_name text) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(coalesce(p_name, '')) = '' THEN
        RAISE EXCEPTION 'Не задано наименование';
    END IF;
    RETURN btrim(p_name);
END;
$$;

-- A group argument: NULL and -1 mean no group; other negative ids are node selectors
-- that never name a group and are refused.
CREATE OR REPLACE FUNCTION ref_group_arg(p_id integer) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_id IS NULL OR p_id = -1 THEN
        RETURN NULL;
    END IF;
    IF p_id < 0 THEN
        RAISE EXCEPTION 'Выбранный узел не является группой';
    END IF;
    RETURN p_id;
END;
$$;

-- Bank and tax codes as text; a code of digits that lost its leading zeros on the way
-- gets them back (BIK and KPP 9 digits, INN 10 or 12).
CREATE OR REPLACE FUNCTION ref_code(p_code text, p_kind text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN nullif(btrim(p_code), '') IS NULL THEN NULL
        WHEN btrim(p_code) !~ '^[0-9]+$' THEN btrim(p_code)
        WHEN p_kind IN ('bik', 'kpp') AND length(btrim(p_code)) < 9 THEN lpad(btrim(p_code), 9, '0')
        WHEN p_kind = 'inn' AND length(btrim(p_code)) < 10 THEN lpad(btrim(p_code), 10, '0')
        WHEN p_kind = 'inn' AND length(btrim(p_code)) IN (11) THEN lpad(btrim(p_code), 12, '0')
        ELSE btrim(p_code)
    END
$$;

-- Add a counterparty group; returns its id.
CREATE OR REPLACE FUNCTION "CA_CAGroup_Add"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                            p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(p_id_business);
    INSERT INTO ca_group (id_business, name, showinroot)
    VALUES (p_id_business, ref_name(p_name), coalesce(p_showinroot, false))
    RETURNING id_cagroup INTO v_id;
    RETURN v_id;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Группа с таким названием уже существует';
END;
$$;

-- Rename a counterparty group and set its first-level flag.
CREATE OR REPLACE FUNCTION "CA_CAGroup_Edit"(p_id_cagroup integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                             p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT g.id_business FROM ca_group g WHERE g.id_cagroup = p_id_cagroup),
        'Группа не найдена'));
    UPDATE ca_group g
    SET name = ref_name(p_name), showinroot = coalesce(p_showinroot, g.showinroot)
    WHERE g.id_cagroup = p_id_cagroup;
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Группа с таким названием уже существует';
END;
$$;

-- Delete an empty counterparty group; a group holding counterparties (blocked ones
-- included) is refused, and so is a group a permit names.
CREATE OR REPLACE FUNCTION "CA_CAGroup_Del"(p_id_cagroup integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT g.id_business FROM ca_group g WHERE g.id_cagroup = p_id_cagroup),
        'Группа не найдена'));
    IF EXISTS (SELECT 1 FROM contragent c WHERE c.id_cagroup = p_id_cagroup) THEN
        RAISE EXCEPTION 'В группе есть контрагенты, удаление невозможно';
    END IF;
    DELETE FROM ca_group g WHERE g.id_cagroup = p_id_cagroup;
    RETURN 1;
END;
$$;

-- A row when another group of the business (not p_id_real) holds the name.
CREATE OR REPLACE FUNCTION "UN_Check_CAGroup"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                              p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_cagroup integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_cagroup, g.name
    FROM ca_group g
    WHERE g.id_business = coalesce(nullif(p_id_business, 0),
                                   (SELECT x.id_business FROM ca_group x WHERE x.id_cagroup = p_id_real))
      AND lower(g.name) = lower(btrim(p_name))
      AND g.id_cagroup IS DISTINCT FROM p_id_real
$$;

-- Name of a counterparty group (no row when it does not exist).
CREATE OR REPLACE FUNCTION "CA_CAGroupGetProp"(p_id_cagroup integer DEFAULT NULL)
RETURNS TABLE (id_cagroup integer, name varchar, id_business integer, showinroot boolean)
LANGUAGE sql STABLE AS $$
    SELECT g.id_cagroup, g.name, g.id_business, g.showinroot FROM ca_group g WHERE g.id_cagroup = p_id_cagroup
$$;

-- Add a counterparty; returns its id.
CREATE OR REPLACE FUNCTION "CA_ContrAgentAdd"(p_name varchar DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                              p_id_cagroup integer DEFAULT NULL, p_isown boolean DEFAULT NULL,
                                              p_id_currency integer DEFAULT NULL,
                                              p_showinroot boolean DEFAULT NULL,
                                              p_addr varchar DEFAULT NULL, p_descr varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(p_id_business);
    INSERT INTO contragent (id_business, id_cagroup, isown, disabled, name, addr, descr, id_currency, showinroot)
    VALUES (p_id_business, ref_group_arg(p_id_cagroup), coalesce(p_isown, false), false, ref_name(p_name),
            nullif(btrim(p_addr), ''), nullif(btrim(p_descr), ''), p_id_currency, coalesce(p_showinroot, false))
    RETURNING id_contragent INTO v_id;
    RETURN v_id;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Контрагент с таким названием уже существует';
END;
$$;

-- Change a counterparty; moving it to another business needs the right in both, and
-- its representatives follow it.
CREATE OR REPLACE FUNCTION "CA_ContrAgentEdit"(p_id_contragent integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                               p_id_business integer DEFAULT NULL,
                                               p_id_cagroup integer DEFAULT NULL, p_isown boolean DEFAULT NULL,
                                               p_disabled boolean DEFAULT NULL,
                                               p_id_currency integer DEFAULT NULL,
                                               p_showinroot boolean DEFAULT NULL,
                                               p_addr varchar DEFAULT NULL, p_descr varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old integer;
    v_new integer;
BEGIN
    SELECT c.id_business INTO v_old FROM contragent c WHERE c.id_contragent = p_id_contragent FOR UPDATE;
    IF NOT FOUND OR NOT ref_ca_visible(p_id_contragent) THEN
        RAISE EXCEPTION 'Контрагент не найден';
    END IF;
    v_new := coalesce(nullif(p_id_business, 0), v_old);
    PERFORM ref_require_right(v_old);
    IF v_new <> v_old THEN
        PERFORM ref_require_right(v_new);
    END IF;
    UPDATE contragent c
    SET name = ref_name(p_name), id_business = v_new, id_cagroup = ref_group_arg(p_id_cagroup),
        isown = coalesce(p_isown, c.isown), disabled = coalesce(p_disabled, c.disabled),
        id_currency = p_id_currency, showinroot = coalesce(p_showinroot, c.showinroot),
        addr = nullif(btrim(p_addr), ''), descr = nullif(btrim(p_descr), '')
    WHERE c.id_contragent = p_id_contragent;
    IF v_new <> v_old THEN
        UPDATE repr r SET id_business = v_new, id_repr_group = NULL WHERE r.id_contragent = p_id_contragent;
    END IF;
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Контрагент с таким названием уже существует';
END;
$$;

-- Move a counterparty to a group; -1 and NULL take it out of any group, other
-- negative ids (tree nodes that are not groups) are refused.
CREATE OR REPLACE FUNCTION "CA_ContrAgentSetGrp"(p_id_contragent integer DEFAULT NULL,
                                                 p_id_cagroup integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT c.id_business FROM contragent c WHERE c.id_contragent = p_id_contragent),
        'Контрагент не найден'));
    UPDATE contragent c SET id_cagroup = ref_group_arg(p_id_cagroup) WHERE c.id_contragent = p_id_contragent;
    RETURN 1;
END;
$$;

-- Delete a counterparty with its representatives, comments and contacts; refused
-- while operations or other records refer to them, naming what does.
CREATE OR REPLACE FUNCTION "CA_ContrAgentDel"(p_id_contragent integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT c.id_business FROM contragent c WHERE c.id_contragent = p_id_contragent),
        'Контрагент не найден'));
    DELETE FROM repr r WHERE r.id_contragent = p_id_contragent;
    DELETE FROM contragent c WHERE c.id_contragent = p_id_contragent;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Контрагент', nullif(concat_ws(', ',
        ref_usage('contragent', ARRAY[p_id_contragent], true, 'repr'),
        ref_usage('repr', ARRAY(SELECT r.id_repr FROM repr r WHERE r.id_contragent = p_id_contragent))), ''));
END;
$$;

-- A row when another counterparty of the business (not p_id_real) holds the name;
-- business 0 or NULL stands for p_id_real's own business.
CREATE OR REPLACE FUNCTION "UN_Check_CA_ContrAgent"(p_id_business integer DEFAULT NULL,
                                                    p_name varchar DEFAULT NULL,
                                                    p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_contragent integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_contragent, c.name
    FROM contragent c
    WHERE c.id_business = coalesce(nullif(p_id_business, 0),
                                   (SELECT x.id_business FROM contragent x WHERE x.id_contragent = p_id_real))
      AND lower(c.name) = lower(btrim(p_name))
      AND c.id_contragent IS DISTINCT FROM p_id_real
$$;

-- Writes the fields shared by both representative forms.
CREATE OR REPLACE FUNCTION ref_repr_save(p_id_repr integer, p_id_contragent integer, p_id_business integer,
                                         p_isjur boolean, p_name text, p_firstname text, p_middlename text,
                                         p_lastname text, p_id_currency integer, p_disabled boolean,
                                         p_addr text, p_descr text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id   integer := p_id_repr;
    v_name varchar := nullif(btrim(coalesce(p_name, '')), '');
BEGIN
    IF v_name IS NULL THEN
        v_name := nullif(concat_ws(' ', nullif(btrim(p_firstname), ''), nullif(btrim(p_middlename), ''),
                                   nullif(btrim(p_lastname), '')), '');
    END IF;
    IF v_name IS NULL THEN
        RAISE EXCEPTION 'Не задано наименование';
    END IF;
    IF v_id IS NULL THEN
        INSERT INTO repr (id_contragent, id_business, isjur, name, disabled)
        VALUES (p_id_contragent, p_id_business, coalesce(p_isjur, true), v_name, coalesce(p_disabled, false))
        RETURNING id_repr INTO v_id;
    END IF;
    UPDATE repr r
    SET id_contragent = p_id_contragent, id_business = p_id_business, isjur = coalesce(p_isjur, r.isjur),
        name = v_name, firstname = nullif(btrim(p_firstname), ''), middlename = nullif(btrim(p_middlename), ''),
        lastname = nullif(btrim(p_lastname), ''), id_currency = p_id_currency,
        disabled = coalesce(p_disabled, r.disabled), addr = nullif(btrim(p_addr), ''),
        descr = nullif(btrim(p_descr), '')
    WHERE r.id_repr = v_id;
    RETURN v_id;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Представитель с таким названием уже существует';
END;
$$;

-- Business of a new or changed representative: its counterparty's, else the given one.
CREATE OR REPLACE FUNCTION ref_repr_target_business(p_id_contragent integer, p_id_business integer)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_contragent IS NOT NULL THEN
        SELECT c.id_business INTO v_bsn FROM contragent c
        WHERE c.id_contragent = p_id_contragent AND ref_ca_visible(c.id_contragent);
        IF v_bsn IS NULL THEN
            RAISE EXCEPTION 'Контрагент не найден';
        END IF;
        RETURN v_bsn;
    END IF;
    IF p_id_business IS NULL OR p_id_business < 0 THEN
        RAISE EXCEPTION 'Не задан бизнес представителя';
    END IF;
    RETURN p_id_business;
END;
$$;

-- Add a representative of a counterparty (or, without one, of the business
-- "@id_Bsn_ex") with its bank and registration details; returns its id.
CREATE OR REPLACE FUNCTION "CA_ReprAdd"(p_id_contragent integer DEFAULT NULL, p_isjur boolean DEFAULT NULL,
                                        p_name varchar DEFAULT NULL, p_firstname varchar DEFAULT NULL,
                                        p_middlename varchar DEFAULT NULL, p_lastname varchar DEFAULT NULL,
                                        p_id_currency integer DEFAULT NULL, p_disabled boolean DEFAULT NULL,
                                        p_addr varchar DEFAULT NULL, p_descr varchar DEFAULT NULL,
                                        p_id_bsn_ex integer DEFAULT NULL, p_needsend integer DEFAULT NULL,
                                        p_bik varchar DEFAULT NULL, p_bank varchar DEFAULT NULL,
                                        p_accname varchar DEFAULT NULL, p_coraccname varchar DEFAULT NULL,
                                        p_okpo varchar DEFAULT NULL, p_inn varchar DEFAULT NULL,
                                        p_kpp varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ca  integer := nullif(p_id_contragent, -1);
    v_bsn integer := ref_repr_target_business(nullif(p_id_contragent, -1), p_id_bsn_ex);
    v_id  integer;
BEGIN
    PERFORM ref_require_right(v_bsn);
    v_id := ref_repr_save(NULL, v_ca, v_bsn, p_isjur, p_name, p_firstname, p_middlename, p_lastname,
                          p_id_currency, p_disabled, p_addr, p_descr);
    UPDATE repr r
    SET needsend = coalesce(p_needsend, 1) <> 0, bik = ref_code(p_bik, 'bik'), bank = nullif(btrim(p_bank), ''),
        accname = nullif(btrim(p_accname), ''), coraccname = nullif(btrim(p_coraccname), ''),
        okpo = ref_code(p_okpo, 'okpo'), inn = ref_code(p_inn, 'inn'), kpp = ref_code(p_kpp, 'kpp')
    WHERE r.id_repr = v_id;
    RETURN v_id;
END;
$$;

-- Change a representative with its bank and registration details.
CREATE OR REPLACE FUNCTION "CA_ReprEdit"(p_id_repr integer DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
                                         p_isjur boolean DEFAULT NULL, p_name varchar DEFAULT NULL,
                                         p_firstname varchar DEFAULT NULL, p_middlename varchar DEFAULT NULL,
                                         p_lastname varchar DEFAULT NULL, p_id_currency integer DEFAULT NULL,
                                         p_disabled boolean DEFAULT NULL, p_addr varchar DEFAULT NULL,
                                         p_descr varchar DEFAULT NULL, p_needsend integer DEFAULT NULL,
                                         p_bik varchar DEFAULT NULL, p_bank varchar DEFAULT NULL,
                                         p_accname varchar DEFAULT NULL, p_coraccname varchar DEFAULT NULL,
                                         p_okpo varchar DEFAULT NULL, p_inn varchar DEFAULT NULL,
                                         p_kpp varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old repr%ROWTYPE;
    v_ca  integer := nullif(p_id_contragent, -1);
    v_bsn integer;
BEGIN
    SELECT * INTO v_old FROM repr r WHERE r.id_repr = p_id_repr FOR UPDATE;
    IF NOT FOUND OR NOT ref_ca_visible(v_old.id_contragent) THEN
        RAISE EXCEPTION 'Представитель не найден';
    END IF;
    v_bsn := ref_repr_target_business(v_ca, v_old.id_business);
    PERFORM ref_require_right(v_old.id_business);
    IF v_bsn <> v_old.id_business THEN
        PERFORM ref_require_right(v_bsn);
        UPDATE repr r SET id_repr_group = NULL WHERE r.id_repr = p_id_repr;
    END IF;
    PERFORM ref_repr_save(p_id_repr, v_ca, v_bsn, p_isjur, p_name, p_firstname, p_middlename, p_lastname,
                          p_id_currency, p_disabled, p_addr, p_descr);
    UPDATE repr r
    SET needsend = coalesce(p_needsend <> 0, r.needsend), bik = ref_code(p_bik, 'bik'),
        bank = nullif(btrim(p_bank), ''), accname = nullif(btrim(p_accname), ''),
        coraccname = nullif(btrim(p_coraccname), ''), okpo = ref_code(p_okpo, 'okpo'),
        inn = ref_code(p_inn, 'inn'), kpp = ref_code(p_kpp, 'kpp')
    WHERE r.id_repr = p_id_repr;
    RETURN 1;
END;
$$;

-- Add a representative of a business without a counterparty, in a representative
-- group (-1 and NULL: none); returns its id.
CREATE OR REPLACE FUNCTION "CA_LC_ReprAdd"(p_isjur boolean DEFAULT NULL, p_name varchar DEFAULT NULL,
                                           p_firstname varchar DEFAULT NULL, p_middlename varchar DEFAULT NULL,
                                           p_lastname varchar DEFAULT NULL, p_id_currency integer DEFAULT NULL,
                                           p_disabled boolean DEFAULT NULL, p_addr varchar DEFAULT NULL,
                                           p_descr varchar DEFAULT NULL, p_id_bsn_ex integer DEFAULT NULL,
                                           p_id_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := ref_repr_target_business(NULL, p_id_bsn_ex);
    v_id  integer;
BEGIN
    PERFORM ref_require_right(v_bsn);
    v_id := ref_repr_save(NULL, NULL, v_bsn, p_isjur, p_name, p_firstname, p_middlename, p_lastname,
                          p_id_currency, p_disabled, p_addr, p_descr);
    UPDATE repr r SET id_repr_group = ref_group_arg(p_id_group) WHERE r.id_repr = v_id;
    RETURN v_id;
END;
$$;

-- Change a representative of the short form; its counterparty and details stay.
CREATE OR REPLACE FUNCTION "CA_LC_ReprEdit"(p_id_repr integer DEFAULT NULL, p_isjur boolean DEFAULT NULL,
                                            p_name varchar DEFAULT NULL, p_firstname varchar DEFAULT NULL,
                                            p_middlename varchar DEFAULT NULL, p_lastname varchar DEFAULT NULL,
                                            p_id_currency integer DEFAULT NULL, p_disabled boolean DEFAULT NULL,
                                            p_addr varchar DEFAULT NULL, p_descr varchar DEFAULT NULL,
                                            p_id_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old repr%ROWTYPE;
BEGIN
    SELECT * INTO v_old FROM repr r WHERE r.id_repr = p_id_repr FOR UPDATE;
    IF NOT FOUND OR NOT ref_ca_visible(v_old.id_contragent) THEN
        RAISE EXCEPTION 'Представитель не найден';
    END IF;
    PERFORM ref_require_right(v_old.id_business);
    PERFORM ref_repr_save(p_id_repr, v_old.id_contragent, v_old.id_business, p_isjur, p_name, p_firstname,
                          p_middlename, p_lastname, p_id_currency, p_disabled, p_addr, p_descr);
    UPDATE repr r SET id_repr_group = ref_group_arg(p_id_group) WHERE r.id_repr = p_id_repr;
    RETURN 1;
END;
$$;

-- Delete a representative with its comments and contacts; refused while operations
-- or other records refer to it, naming what does.
CREATE OR REPLACE FUNCTION "CA_ReprDel"(p_id_repr integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT r.id_business FROM repr r WHERE r.id_repr = p_id_repr),
        'Представитель не найден'));
    DELETE FROM repr r WHERE r.id_repr = p_id_repr;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Представитель', ref_usage('repr', ARRAY[p_id_repr]));
END;
$$;

-- A row when another representative of the counterparty (not p_id_real) holds the
-- name; a NULL counterparty stands for p_id_real's own.
CREATE OR REPLACE FUNCTION "UN_Check_CA_Repr"(p_id_contragent integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                              p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_repr integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_repr, r.name
    FROM repr r
    WHERE r.id_contragent = coalesce(nullif(p_id_contragent, -1),
                                     (SELECT x.id_contragent FROM repr x WHERE x.id_repr = p_id_real))
      AND lower(r.name) = lower(btrim(p_name))
      AND r.id_repr IS DISTINCT FROM p_id_real
$$;

-- The counterparty's first representative (lowest id); no row when it has none.
CREATE OR REPLACE FUNCTION "CA_GetFirstRepr"(p_id_contragent integer DEFAULT NULL)
RETURNS TABLE (id_repr integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_repr, r.name FROM repr r
    WHERE r.id_contragent = p_id_contragent AND ref_ca_visible(r.id_contragent)
    ORDER BY r.id_repr
    LIMIT 1
$$;
