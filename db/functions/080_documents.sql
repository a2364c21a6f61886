-- Printed documents: shared checks, organisations with their banks and detail
-- rows, the document dictionary, document currencies, numbers and the
-- requisite readers. Every function needs right 26 of the session user in the
-- business of what it reads or changes.

-- Refuses unless the session user holds right 26 (documents) in the business;
-- a NULL business asks for the right in any business.
CREATE OR REPLACE FUNCTION doc_require_right(p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[26], p_id_business);
END;
$$;

-- A tax or bank code as stored: a number (digits, perhaps with a zero
-- fraction) gets back its leading zeros, INN to 10 digits when it has at most
-- 10 and to 12 otherwise, KPP and BIK to 9; any other text is kept as sent.
CREATE OR REPLACE FUNCTION doc_code(p_value text, p_kind text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_value IS NULL THEN NULL
        WHEN btrim(p_value) !~ '^[0-9]+(\.0*)?$' THEN p_value
        WHEN p_kind = 'INN' THEN lpad(d, greatest(length(d), CASE WHEN length(d) <= 10 THEN 10 ELSE 12 END), '0')
        ELSE lpad(d, greatest(length(d), 9), '0')
    END
    FROM (SELECT split_part(btrim(p_value), '.', 1) AS d) s
$$;

-- A stored code as the number the fixed-point wire fields carry; Null when the
-- text is not all digits.
CREATE OR REPLACE FUNCTION doc_code_num(p_value text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_value ~ '^[0-9]{1,18}$' THEN p_value::numeric END
$$;

-- A typed VAT rate as stored: "," or "." as the separator, the decimal text
-- rounded half away from zero to two places (1.005 -> "1.01"), no trailing
-- zeros; a rate outside 0 to 99.99 or not a number is refused.
CREATE OR REPLACE FUNCTION doc_vat_rate(p_value text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_text text := replace(btrim(coalesce(p_value, '')), ',', '.');
    v_rate numeric;
BEGIN
    IF v_text !~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$' THEN
        RAISE EXCEPTION 'Ставка НДС должна быть числом: "%"', coalesce(p_value, '');
    END IF;
    v_rate := round(v_text::numeric, 2);
    IF v_rate < 0 OR v_rate > 99.99 THEN
        RAISE EXCEPTION 'Ставка НДС должна быть от 0 до 99,99: %', v_text;
    END IF;
    RETURN trim_scale(v_rate)::text;
END;
$$;

-- The business of an operation; an unknown operation is refused.
CREATE OR REPLACE FUNCTION doc_oper_business(p_id_oper integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    SELECT o.id_business INTO v_bsn FROM oper o WHERE o.id_oper = p_id_oper;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Операция не найдена';
    END IF;
    RETURN v_bsn;
END;
$$;

-- Refuses an organisation that does not exist or belongs to another business
-- than the document's; NULL (no organisation) passes.
CREATE OR REPLACE FUNCTION doc_check_org(p_id_doc_org integer, p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_doc_org IS NULL THEN
        RETURN;
    END IF;
    SELECT g.id_business INTO v_bsn FROM doc_org g WHERE g.id_doc_org = p_id_doc_org;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Организация не найдена';
    END IF;
    IF v_bsn <> p_id_business THEN
        RAISE EXCEPTION 'Организация принадлежит другому бизнесу';
    END IF;
END;
$$;

-- The business of an organisation after the session user's right 26 there; an
-- unknown organisation is refused.
CREATE OR REPLACE FUNCTION doc_org_business(p_id_doc_org integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    SELECT g.id_business INTO v_bsn FROM doc_org g WHERE g.id_doc_org = p_id_doc_org;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Организация не найдена';
    END IF;
    PERFORM doc_require_right(v_bsn);
    RETURN v_bsn;
END;
$$;

-- Organisations --------------------------------------------------------------

-- Adds an organisation of a business (right 26 there) and answers its id. A
-- blank name is refused; INN and KPP keep their leading zeros; a default
-- organisation takes the mark from the business's other ones.
CREATE OR REPLACE FUNCTION "Doc_OrgAdd"(p_address text DEFAULT NULL, p_buh text DEFAULT NULL,
    p_chif text DEFAULT NULL, p_deforg boolean DEFAULT false, p_disabledorg boolean DEFAULT false,
    p_id_business integer DEFAULT NULL, p_inn text DEFAULT NULL, p_kpp text DEFAULT NULL, p_okpd text DEFAULT NULL,
    p_okpo text DEFAULT NULL, p_orgname text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    IF p_id_business IS NULL OR NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Не выбран бизнес организации';
    END IF;
    PERFORM doc_require_right(p_id_business);
    IF btrim(coalesce(p_orgname, '')) = '' THEN
        RAISE EXCEPTION 'Не введено название';
    END IF;
    IF coalesce(p_deforg, false) THEN
        UPDATE doc_org SET deforg = false WHERE id_business = p_id_business AND deforg;
    END IF;
    INSERT INTO doc_org (id_business, orgname, address, chif, buh, okpo, okpd, inn, kpp, deforg, vat, disabledorg)
    VALUES (p_id_business, p_orgname, p_address, p_chif, p_buh, p_okpo, p_okpd, doc_code(p_inn, 'INN'),
            doc_code(p_kpp, 'KPP'), coalesce(p_deforg, false), p_vat, coalesce(p_disabledorg, false))
    RETURNING id_doc_org INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes an organisation as Doc_OrgAdd stores one; it stays in its business.
CREATE OR REPLACE FUNCTION "Doc_OrgEdit"(p_id_doc_org integer DEFAULT NULL, p_address text DEFAULT NULL,
    p_buh text DEFAULT NULL, p_chif text DEFAULT NULL, p_deforg boolean DEFAULT false,
    p_disabledorg boolean DEFAULT false, p_id_business integer DEFAULT NULL, p_inn text DEFAULT NULL,
    p_kpp text DEFAULT NULL, p_okpd text DEFAULT NULL, p_okpo text DEFAULT NULL, p_orgname text DEFAULT NULL,
    p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_org_business(p_id_doc_org);
BEGIN
    IF p_id_business IS NOT NULL AND p_id_business <> v_bsn THEN
        RAISE EXCEPTION 'Организация принадлежит другому бизнесу';
    END IF;
    IF btrim(coalesce(p_orgname, '')) = '' THEN
        RAISE EXCEPTION 'Не введено название';
    END IF;
    IF coalesce(p_deforg, false) THEN
        UPDATE doc_org SET deforg = false WHERE id_business = v_bsn AND deforg AND id_doc_org <> p_id_doc_org;
    END IF;
    UPDATE doc_org SET orgname = p_orgname, address = p_address, chif = p_chif, buh = p_buh, okpo = p_okpo,
        okpd = p_okpd, inn = doc_code(p_inn, 'INN'), kpp = doc_code(p_kpp, 'KPP'), deforg = coalesce(p_deforg, false),
        vat = p_vat, disabledorg = coalesce(p_disabledorg, false)
    WHERE id_doc_org = p_id_doc_org;
    RETURN 1;
END;
$$;

-- Deletes an organisation with its banks and detail rows; one that a document
-- names is refused.
CREATE OR REPLACE FUNCTION "Doc_OrgDel"(p_id_doc_org integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_name text;
BEGIN
    PERFORM doc_org_business(p_id_doc_org);
    IF EXISTS (SELECT 1 FROM doc_account WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_actcl WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_af WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_finalact WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_invoice WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_pay_in WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_warrant WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_wbill WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_whord WHERE id_doc_org = p_id_doc_org)
        OR EXISTS (SELECT 1 FROM doc_upd WHERE id_doc_org = p_id_doc_org) THEN
        SELECT g.orgname INTO v_name FROM doc_org g WHERE g.id_doc_org = p_id_doc_org;
        RAISE EXCEPTION 'Организация "%" указана в документах и не может быть удалена', v_name;
    END IF;
    DELETE FROM doc_org WHERE id_doc_org = p_id_doc_org;
    RETURN 1;
END;
$$;

-- The organisations of a business (right 26 there), by name.
CREATE OR REPLACE FUNCTION "Doc_OrgGetList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_doc_org integer, orgname varchar, address varchar, chif varchar, buh varchar, okpo varchar,
    okpd varchar, inn numeric, id_business integer, kpp varchar, deforg boolean, vat numeric, disabledorg boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF p_id_business IS NULL OR p_id_business <= 0 THEN
        RETURN;
    END IF;
    PERFORM doc_require_right(p_id_business);
    RETURN QUERY
    SELECT g.id_doc_org, g.orgname, g.address, g.chif, g.buh, g.okpo, g.okpd, doc_code_num(g.inn), g.id_business,
           g.kpp, g.deforg, g.vat, g.disabledorg
    FROM doc_org g
    WHERE g.id_business = p_id_business
    ORDER BY g.orgname COLLATE "ru-x-icu", g.id_doc_org;
END;
$$;

-- One organisation (right 26 in its business); no row for an unknown id.
CREATE OR REPLACE FUNCTION "Doc_OrgGetProp"(p_id_doc_org integer DEFAULT NULL)
RETURNS TABLE (id_doc_org integer, orgname varchar, address varchar, chif varchar, buh varchar, okpo varchar,
    okpd varchar, inn numeric, id_business integer, kpp varchar, deforg boolean, vat numeric, disabledorg boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_org g WHERE g.id_doc_org = p_id_doc_org) THEN
        RETURN;
    END IF;
    PERFORM doc_org_business(p_id_doc_org);
    RETURN QUERY
    SELECT g.id_doc_org, g.orgname, g.address, g.chif, g.buh, g.okpo, g.okpd, doc_code_num(g.inn), g.id_business,
           g.kpp, g.deforg, g.vat, g.disabledorg
    FROM doc_org g
    WHERE g.id_doc_org = p_id_doc_org;
END;
$$;

-- The default organisation of a business that is not switched off, one row or
-- none; the codes as stored text.
CREATE OR REPLACE FUNCTION "Doc_OrgGetDef"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_doc_org integer, orgname varchar, inn varchar, kpp varchar, chif varchar, buh varchar,
    okpo varchar, okpd varchar, address varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_require_right(p_id_business);
    RETURN QUERY
    SELECT g.id_doc_org, g.orgname, g.inn, g.kpp, g.chif, g.buh, g.okpo, g.okpd, g.address
    FROM doc_org g
    WHERE g.id_business = p_id_business AND g.deforg AND NOT g.disabledorg;
END;
$$;

-- Banks ----------------------------------------------------------------------

-- The banks of an organisation (right 26 in its business); BIK as stored text.
CREATE OR REPLACE FUNCTION "Doc_OrgBankGetList"(p_id_doc_org integer DEFAULT NULL)
RETURNS TABLE (id_doc_orgbank integer, id_doc_org integer, bank varchar, bik varchar, acc varchar,
    coracc varchar, defbank boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_org g WHERE g.id_doc_org = p_id_doc_org) THEN
        RETURN;
    END IF;
    PERFORM doc_org_business(p_id_doc_org);
    RETURN QUERY
    SELECT k.id_doc_orgbank, k.id_doc_org, k.bank, k.bik, k.acc, k.coracc, k.defbank
    FROM doc_orgbank k
    WHERE k.id_doc_org = p_id_doc_org
    ORDER BY k.id_doc_orgbank;
END;
$$;

-- The default bank of an organisation, one row or none.
CREATE OR REPLACE FUNCTION "Doc_OrgBankGetDef"(p_id_doc_org integer DEFAULT NULL)
RETURNS TABLE (bank varchar, bik varchar, acc varchar, coracc varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_org_business(p_id_doc_org);
    RETURN QUERY
    SELECT k.bank, k.bik, k.acc, k.coracc FROM doc_orgbank k WHERE k.id_doc_org = p_id_doc_org AND k.defbank;
END;
$$;

-- Adds a bank to an organisation and answers its id; BIK keeps its leading
-- zeros; a default bank takes the mark from the organisation's other banks.
CREATE OR REPLACE FUNCTION "Doc_OrgBankAdd"(p_acc text DEFAULT NULL, p_bank text DEFAULT NULL,
    p_bik text DEFAULT NULL, p_coracc text DEFAULT NULL, p_id_doc_org integer DEFAULT NULL,
    p_defbank boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_org_business(p_id_doc_org);
    IF coalesce(p_defbank, false) THEN
        UPDATE doc_orgbank SET defbank = false WHERE id_doc_org = p_id_doc_org AND defbank;
    END IF;
    INSERT INTO doc_orgbank (id_doc_org, bank, bik, acc, coracc, defbank)
    VALUES (p_id_doc_org, p_bank, doc_code(p_bik, 'BIK'), p_acc, p_coracc, coalesce(p_defbank, false))
    RETURNING id_doc_orgbank INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a bank as Doc_OrgBankAdd stores one; it stays with its organisation.
CREATE OR REPLACE FUNCTION "Doc_OrgBankEdit"(p_id_doc_orgbank integer DEFAULT NULL, p_acc text DEFAULT NULL,
    p_bank text DEFAULT NULL, p_bik text DEFAULT NULL, p_coracc text DEFAULT NULL, p_id_doc_org integer DEFAULT NULL,
    p_defbank boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_org integer;
BEGIN
    SELECT k.id_doc_org INTO v_org FROM doc_orgbank k WHERE k.id_doc_orgbank = p_id_doc_orgbank;
    IF v_org IS NULL THEN
        RAISE EXCEPTION 'Банк организации не найден';
    END IF;
    PERFORM doc_org_business(v_org);
    IF p_id_doc_org IS NOT NULL AND p_id_doc_org <> v_org THEN
        RAISE EXCEPTION 'Банк принадлежит другой организации';
    END IF;
    IF coalesce(p_defbank, false) THEN
        UPDATE doc_orgbank SET defbank = false
        WHERE id_doc_org = v_org AND defbank AND id_doc_orgbank <> p_id_doc_orgbank;
    END IF;
    UPDATE doc_orgbank SET bank = p_bank, bik = doc_code(p_bik, 'BIK'), acc = p_acc, coracc = p_coracc,
        defbank = coalesce(p_defbank, false)
    WHERE id_doc_orgbank = p_id_doc_orgbank;
    RETURN 1;
END;
$$;

-- Deletes a bank of an organisation.
CREATE OR REPLACE FUNCTION "Doc_OrgBankDel"(p_id_doc_orgbank integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_org integer;
BEGIN
    SELECT k.id_doc_org INTO v_org FROM doc_orgbank k WHERE k.id_doc_orgbank = p_id_doc_orgbank;
    IF v_org IS NULL THEN
        RAISE EXCEPTION 'Банк организации не найден';
    END IF;
    PERFORM doc_org_business(v_org);
    DELETE FROM doc_orgbank WHERE id_doc_orgbank = p_id_doc_orgbank;
    RETURN 1;
END;
$$;

-- Detail rows: VAT rates (1) and cashiers (2) -----------------------------------

-- The detail rows of one type of an organisation (right 26 in its business);
-- VAT rates as stored, with ".".
CREATE OR REPLACE FUNCTION "Doc_OrgDetGetList"(p_id_doc_org integer DEFAULT NULL, p_dt integer DEFAULT NULL)
RETURNS TABLE (id_orgdet integer, id_doc_org integer, val varchar, dt integer, defdet boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_org g WHERE g.id_doc_org = p_id_doc_org) THEN
        RETURN;
    END IF;
    PERFORM doc_org_business(p_id_doc_org);
    RETURN QUERY
    SELECT d.id_orgdet, d.id_doc_org, d.val, d.dt, d.defdet
    FROM doc_orgdet d
    WHERE d.id_doc_org = p_id_doc_org AND (p_dt IS NULL OR d.dt = p_dt)
    ORDER BY d.id_orgdet;
END;
$$;

-- A detail value as stored: a VAT rate through doc_vat_rate, a cashier as sent
-- (not blank); any other type is refused.
CREATE OR REPLACE FUNCTION doc_det_value(p_val text, p_dt integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_dt = 1 THEN
        RETURN doc_vat_rate(p_val);
    ELSIF p_dt = 2 THEN
        IF btrim(coalesce(p_val, '')) = '' THEN
            RAISE EXCEPTION 'Не введено значение';
        END IF;
        RETURN p_val;
    END IF;
    RAISE EXCEPTION 'Неизвестный вид реквизита: %', coalesce(p_dt::text, 'не указан');
END;
$$;

-- Adds a detail row to an organisation and answers its id; a default row
-- takes the mark from the other rows of its type.
CREATE OR REPLACE FUNCTION "Doc_OrgDetAdd"(p_val text DEFAULT NULL, p_id_doc_org integer DEFAULT NULL,
    p_dt integer DEFAULT NULL, p_defdet boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_val text;
    v_id integer;
BEGIN
    PERFORM doc_org_business(p_id_doc_org);
    v_val := doc_det_value(p_val, p_dt);
    IF coalesce(p_defdet, false) THEN
        UPDATE doc_orgdet SET defdet = false WHERE id_doc_org = p_id_doc_org AND dt = p_dt AND defdet;
    END IF;
    INSERT INTO doc_orgdet (id_doc_org, val, dt, defdet)
    VALUES (p_id_doc_org, v_val, p_dt, coalesce(p_defdet, false))
    RETURNING id_orgdet INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a detail row as Doc_OrgDetAdd stores one; organisation and type stay.
CREATE OR REPLACE FUNCTION "Doc_OrgDetEdit"(p_id_orgdet integer DEFAULT NULL, p_val text DEFAULT NULL,
    p_id_doc_org integer DEFAULT NULL, p_dt integer DEFAULT NULL, p_defdet boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_org integer;
    v_dt integer;
BEGIN
    SELECT d.id_doc_org, d.dt INTO v_org, v_dt FROM doc_orgdet d WHERE d.id_orgdet = p_id_orgdet;
    IF v_org IS NULL THEN
        RAISE EXCEPTION 'Реквизит организации не найден';
    END IF;
    PERFORM doc_org_business(v_org);
    IF (p_id_doc_org IS NOT NULL AND p_id_doc_org <> v_org) OR (p_dt IS NOT NULL AND p_dt <> v_dt) THEN
        RAISE EXCEPTION 'Реквизит принадлежит другой организации или другому списку';
    END IF;
    IF coalesce(p_defdet, false) THEN
        UPDATE doc_orgdet SET defdet = false
        WHERE id_doc_org = v_org AND dt = v_dt AND defdet AND id_orgdet <> p_id_orgdet;
    END IF;
    UPDATE doc_orgdet SET val = doc_det_value(p_val, v_dt), defdet = coalesce(p_defdet, false)
    WHERE id_orgdet = p_id_orgdet;
    RETURN 1;
END;
$$;

-- Deletes a detail row of an organisation.
CREATE OR REPLACE FUNCTION "Doc_OrgDetDel"(p_id_orgdet integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_org integer;
BEGIN
    SELECT d.id_doc_org INTO v_org FROM doc_orgdet d WHERE d.id_orgdet = p_id_orgdet;
    IF v_org IS NULL THEN
        RAISE EXCEPTION 'Реквизит организации не найден';
    END IF;
    PERFORM doc_org_business(v_org);
    DELETE FROM doc_orgdet WHERE id_orgdet = p_id_orgdet;
    RETURN 1;
END;
$$;

-- Document dictionary -----------------------------------------------------------

-- The dictionary types (right 26 in any business); p_id_user is the server's.
CREATE OR REPLACE FUNCTION "Doc_DicTypeGetList"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_dt integer, name varchar, uid integer, type integer, mask varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_require_right(NULL);
    RETURN QUERY SELECT t.id_dt, t.name, t.uid, t.type, t.mask FROM doc_dict_type t ORDER BY t.id_dt;
END;
$$;

-- The dictionary entries of a business (right 26 there) and the shared ones
-- (no business), of the type with that uid or of every type for NULL.
CREATE OR REPLACE FUNCTION "Doc_DictGetList"(p_uid integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_id_user integer DEFAULT NULL)
RETURNS TABLE (name varchar, uid integer, def boolean, type integer, mask varchar, id_dd integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_require_right(p_id_business);
    RETURN QUERY
    SELECT d.name, t.uid, d.def, t.type, t.mask, d.id_dd
    FROM doc_dict d
    JOIN doc_dict_type t ON t.id_dt = d.id_dt
    WHERE (p_uid IS NULL OR t.uid = p_uid)
      AND (d.id_business IS NULL OR d.id_business = p_id_business)
    ORDER BY d.name COLLATE "ru-x-icu", d.id_dd;
END;
$$;

-- The business of a dictionary entry after the session user's right 26 there;
-- an unknown entry is refused.
CREATE OR REPLACE FUNCTION doc_dict_business(p_id_dd integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_dict d WHERE d.id_dd = p_id_dd) THEN
        RAISE EXCEPTION 'Значение справочника не найдено';
    END IF;
    SELECT d.id_business INTO v_bsn FROM doc_dict d WHERE d.id_dd = p_id_dd;
    PERFORM doc_require_right(v_bsn);
    RETURN v_bsn;
END;
$$;

-- Adds a dictionary entry of a type, in a business or shared (NULL), and
-- answers its id.
CREATE OR REPLACE FUNCTION "Doc_DictAdd"(p_name text DEFAULT NULL, p_id_dt integer DEFAULT NULL,
    p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_require_right(p_id_business);
    IF NOT EXISTS (SELECT 1 FROM doc_dict_type t WHERE t.id_dt = p_id_dt) THEN
        RAISE EXCEPTION 'Тип справочника не найден';
    END IF;
    INSERT INTO doc_dict (id_dt, id_business, name) VALUES (p_id_dt, p_id_business, p_name)
    RETURNING id_dd INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a dictionary entry's name; its type and business stay.
CREATE OR REPLACE FUNCTION "Doc_DictEdit"(p_id_dd integer DEFAULT NULL, p_name text DEFAULT NULL,
    p_id_dt integer DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_dict_business(p_id_dd);
    UPDATE doc_dict SET name = p_name WHERE id_dd = p_id_dd;
    RETURN 1;
END;
$$;

-- Deletes a dictionary entry.
CREATE OR REPLACE FUNCTION "Doc_DictDel"(p_id_dd integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_dict_business(p_id_dd);
    DELETE FROM doc_dict WHERE id_dd = p_id_dd;
    RETURN 1;
END;
$$;

-- Marks a dictionary entry as the default of its type and business, clearing
-- the mark on the others first.
CREATE OR REPLACE FUNCTION "Doc_DictSetDef"(p_id_dd integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_dict_business(p_id_dd);
    v_dt integer;
BEGIN
    SELECT d.id_dt INTO v_dt FROM doc_dict d WHERE d.id_dd = p_id_dd;
    UPDATE doc_dict SET def = false
    WHERE id_dt = v_dt AND id_business IS NOT DISTINCT FROM v_bsn AND def AND id_dd <> p_id_dd;
    UPDATE doc_dict SET def = true WHERE id_dd = p_id_dd;
    RETURN 1;
END;
$$;

-- Takes the default mark off a dictionary entry.
CREATE OR REPLACE FUNCTION "Doc_DictUNSetDef"(p_id_dd integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_dict_business(p_id_dd);
    UPDATE doc_dict SET def = false WHERE id_dd = p_id_dd;
    RETURN 1;
END;
$$;

-- Currencies, numbers, requisites ------------------------------------------------

-- The document currencies of a business are its currencies and the shared
-- ones: id, short name, name for amounts in words, and Def 1 for the
-- business's own currency.
CREATE OR REPLACE FUNCTION "Doc_DocCurGetList"(p_id_bsn integer DEFAULT NULL)
RETURNS TABLE (id_doccur integer, doccurname varchar, doccurpartname varchar, def integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_require_right(p_id_bsn);
    RETURN QUERY
    SELECT c.id_currency, c.shortname::varchar, c.doccurpartname,
           CASE WHEN c.id_currency = b.id_currency THEN 1 ELSE 0 END
    FROM currency c
    LEFT JOIN business b ON b.id_business = p_id_bsn
    WHERE c.id_bsn = p_id_bsn OR c.id_bsn IS NULL
    ORDER BY c.id_currency;
END;
$$;

-- The next number of a number type in a business (right 26 there), drawn in
-- one statement, so two callers never get the same one; numbers start at 1
-- and one drawn but never saved leaves a gap.
CREATE OR REPLACE FUNCTION "GetDoc_Num"(p_doctype integer DEFAULT NULL, p_id_bsn integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_num integer;
BEGIN
    IF p_doctype IS NULL OR p_id_bsn IS NULL OR NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_bsn)
    THEN
        RAISE EXCEPTION 'Не указан вид номера или бизнес документа';
    END IF;
    PERFORM doc_require_right(p_id_bsn);
    INSERT INTO doc_counter AS c (doctype, id_business, last_num) VALUES (p_doctype, p_id_bsn, 1)
    ON CONFLICT (doctype, id_business) DO UPDATE SET last_num = c.last_num + 1
    RETURNING c.last_num INTO v_num;
    RETURN v_num;
END;
$$;

-- The OKEI code of a unit of measure (right 26 in any business).
CREATE OR REPLACE FUNCTION "Doc_MeasureOKEI"(p_id_measure integer DEFAULT NULL)
RETURNS TABLE (okei varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_require_right(NULL);
    RETURN QUERY SELECT m.okei FROM measure m WHERE m.id_measure = p_id_measure;
END;
$$;

-- A representative's bank and registration requisites (right 26 in its
-- business); no row for an unknown one.
CREATE OR REPLACE FUNCTION "Doc_ReprGetProp"(p_id_repr integer DEFAULT NULL)
RETURNS TABLE (bik varchar, bank varchar, accname varchar, coraccname varchar, okpo varchar, addr varchar,
    inn varchar, kpp varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn integer;
BEGIN
    SELECT r.id_business INTO v_bsn FROM repr r WHERE r.id_repr = p_id_repr;
    IF v_bsn IS NULL THEN
        RETURN;
    END IF;
    PERFORM doc_require_right(v_bsn);
    RETURN QUERY
    SELECT r.bik, r.bank, r.accname, r.coraccname, r.okpo, r.addr::varchar, r.inn, r.kpp
    FROM repr r WHERE r.id_repr = p_id_repr;
END;
$$;

-- A goods item's customs and catalogue codes (right 26 in its category's
-- business); no row for an unknown one.
CREATE OR REPLACE FUNCTION "Doc_GoodsGetProp"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (gtd varchar, country varchar, docnomcode varchar, docpricecode varchar, docart varchar,
    docnumber varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn integer;
BEGIN
    SELECT c.id_business INTO v_bsn FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = p_id_goods;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    PERFORM doc_require_right(v_bsn);
    RETURN QUERY
    SELECT g.gtd, g.country, g.docnomcode, g.docpricecode, g.docart, g.docnumber
    FROM goods g WHERE g.id_goods = p_id_goods;
END;
$$;

-- The codes of every goods item on an operation's lines, one row an item, for
-- a new document's lines in one call: right 26 in the operation's business and
-- an operation the user may see; no rows otherwise.
CREATE OR REPLACE FUNCTION "Doc_OperGoodsGetProp"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_goods integer, gtd varchar, country varchar, docnomcode varchar, docpricecode varchar,
    docart varchar, docnumber varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_bsn integer;
BEGIN
    SELECT o.id_business INTO v_bsn FROM oper o
    WHERE o.id_oper = p_id_oper AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext);
    IF NOT FOUND THEN
        RETURN;
    END IF;
    PERFORM doc_require_right(v_bsn);
    RETURN QUERY
    SELECT g.id_goods, g.gtd, g.country, g.docnomcode, g.docpricecode, g.docart, g.docnumber
    FROM goods g
    WHERE g.id_goods IN (SELECT w.id_goods FROM oper_ware w WHERE w.id_oper = p_id_oper)
    ORDER BY g.id_goods;
END;
$$;
