-- Posting rules: the members that change rules, their conditions, templates,
-- sums, goods lines and the named constants. Every change needs right 2009
-- in the rule's (or constant's) business.

-- Checks a rule's header before it is written: a name of at most 50
-- characters, texts of at most 1000, one own and one other place, and every
-- object in the rule's business.
CREATE OR REPLACE FUNCTION ap_check_rule(r ap_obj) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    PERFORM op_text(r.name, 50, 'Название');
    PERFORM op_text(r.opcomment, 1000, 'Комментарий'), op_text(r.imp_paybasic, 1000, 'Осн. платежа/накладная'),
            op_text(r.accinv_payassignment, 1000, 'Пл. поручение/Счет фактура'), op_text(r.contract, 1000, 'Договор');
    IF num_nonnulls(r.id_acc, r.id_warehouse, r.id_manufact) > 1 THEN
        RAISE EXCEPTION 'У условия может быть только один свой объект';
    END IF;
    IF num_nonnulls(r.id_acc_ext, r.id_warehouse_ext, r.id_manufact_ext, r.id_repr) > 1 THEN
        RAISE EXCEPTION 'У условия может быть только один чужой объект';
    END IF;
    o.id_business := r.id_business;
    o.id_acc := r.id_acc; o.id_warehouse := r.id_warehouse; o.id_manufact := r.id_manufact;
    o.id_acc_ext := r.id_acc_ext; o.id_warehouse_ext := r.id_warehouse_ext; o.id_manufact_ext := r.id_manufact_ext;
    o.id_repr := r.id_repr; o.id_formaldistrib := r.id_formaldistrib; o.id_funcdistrib := r.id_funcdistrib;
    PERFORM op_check_objects(o);
END;
$$;

-- Adds a rule to a business (right 2009 there). The user is the session's.
-- Ids below 1 are stored as not set. Returns the new id.
CREATE OR REPLACE FUNCTION "AP_ObjAdd"(
    p_id_business integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
    p_correct boolean DEFAULT NULL, p_name text DEFAULT NULL, p_id_user integer DEFAULT NULL,
    p_autogen boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL, p_id_currencysys integer DEFAULT NULL,
    p_id_acc integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL,
    p_id_acc_ext integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL,
    p_id_manufact_ext integer DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
    p_koeff integer DEFAULT NULL, p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL,
    p_opcomment text DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_contract text DEFAULT NULL, p_id_goods integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    r ap_obj%ROWTYPE;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Не выбран бизнес условия';
    END IF;
    PERFORM qrt_require_right(ARRAY[2009], p_id_business);
    r := ap_rule_values(NULL, p_id_business, p_opervid, p_opertypein, p_correct, p_name, p_autogen,
        p_id_currencyoper, p_id_currencysys, p_id_acc, p_id_warehouse, p_id_manufact, p_id_acc_ext,
        p_id_warehouse_ext, p_id_manufact_ext, p_id_repr, p_id_contragent, p_koeff, p_id_formaldistrib,
        p_id_funcdistrib, p_opcomment, p_imp_paybasic, p_accinv_payassignment, p_contract, p_id_goods);
    PERFORM ap_check_rule(r);
    r.id_ap_obj := nextval(pg_get_serial_sequence('ap_obj', 'id_ap_obj'));
    r.datecreateap := localtimestamp(3);
    r.deleted := false;
    INSERT INTO ap_obj SELECT r.*;
    RETURN r.id_ap_obj;
END;
$$;

-- A rule's header from the arguments of its add or change: the session
-- user, ids below 1 as not set, blank texts as not set.
CREATE OR REPLACE FUNCTION ap_rule_values(
    p_id_ap_obj integer, p_id_business integer, p_opervid integer, p_opertypein boolean, p_correct boolean,
    p_name text, p_autogen boolean, p_id_currencyoper integer, p_id_currencysys integer, p_id_acc integer,
    p_id_warehouse integer, p_id_manufact integer, p_id_acc_ext integer, p_id_warehouse_ext integer,
    p_id_manufact_ext integer, p_id_repr integer, p_id_contragent integer, p_koeff integer,
    p_id_formaldistrib integer, p_id_funcdistrib integer, p_opcomment text, p_imp_paybasic text,
    p_accinv_payassignment text, p_contract text, p_id_goods integer)
RETURNS ap_obj
LANGUAGE plpgsql STABLE AS $$
DECLARE
    r ap_obj%ROWTYPE;
BEGIN
    IF p_opervid IS NOT NULL AND p_opervid NOT IN (1, 2, 4) THEN
        RAISE EXCEPTION 'Неверный вид операции условия: %', p_opervid;
    END IF;
    IF p_koeff IS NOT NULL AND p_koeff NOT IN (-1, 0, 1) THEN
        RAISE EXCEPTION 'Неверная суть операции условия: %', p_koeff;
    END IF;
    r.id_ap_obj := p_id_ap_obj;
    r.id_business := p_id_business;
    r.opervid := p_opervid;
    r.opertypein := p_opertypein;
    r.correct := p_correct;
    r.name := nullif(btrim(p_name), '');
    r.id_user := qrt_session_user();
    r.autogen := p_autogen;
    r.id_currencyoper := nullif(greatest(p_id_currencyoper, 0), 0);
    r.id_currencysys := nullif(greatest(p_id_currencysys, 0), 0);
    r.id_acc := nullif(greatest(p_id_acc, 0), 0);
    r.id_warehouse := nullif(greatest(p_id_warehouse, 0), 0);
    r.id_manufact := nullif(greatest(p_id_manufact, 0), 0);
    r.id_acc_ext := nullif(greatest(p_id_acc_ext, 0), 0);
    r.id_warehouse_ext := nullif(greatest(p_id_warehouse_ext, 0), 0);
    r.id_manufact_ext := nullif(greatest(p_id_manufact_ext, 0), 0);
    r.id_repr := nullif(greatest(p_id_repr, 0), 0);
    r.id_contragent := nullif(greatest(p_id_contragent, 0), 0);
    r.koeff := p_koeff;
    r.id_formaldistrib := nullif(greatest(p_id_formaldistrib, 0), 0);
    r.id_funcdistrib := nullif(greatest(p_id_funcdistrib, 0), 0);
    r.opcomment := nullif(btrim(p_opcomment), '');
    r.imp_paybasic := nullif(btrim(p_imp_paybasic), '');
    r.accinv_payassignment := nullif(btrim(p_accinv_payassignment), '');
    r.contract := nullif(btrim(p_contract), '');
    r.id_goods := nullif(greatest(p_id_goods, 0), 0);
    RETURN r;
END;
$$;

-- Changes a rule's header (right 2009 in its business; the business stays).
-- Returns 1.
CREATE OR REPLACE FUNCTION "AP_ObjEdit"(
    p_id_ap_obj integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_opervid integer DEFAULT NULL,
    p_opertypein boolean DEFAULT NULL, p_correct boolean DEFAULT NULL, p_name text DEFAULT NULL,
    p_id_user integer DEFAULT NULL, p_autogen boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_id_currencysys integer DEFAULT NULL, p_id_acc integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_acc_ext integer DEFAULT NULL,
    p_id_warehouse_ext integer DEFAULT NULL, p_id_manufact_ext integer DEFAULT NULL,
    p_id_repr integer DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_opcomment text DEFAULT NULL,
    p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL, p_contract text DEFAULT NULL,
    p_id_goods integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o ap_obj%ROWTYPE;
    r ap_obj%ROWTYPE;
BEGIN
    o := ap_rule_for_change(p_id_ap_obj);
    r := ap_rule_values(o.id_ap_obj, o.id_business, p_opervid, p_opertypein, p_correct, p_name, p_autogen,
        p_id_currencyoper, p_id_currencysys, p_id_acc, p_id_warehouse, p_id_manufact, p_id_acc_ext,
        p_id_warehouse_ext, p_id_manufact_ext, p_id_repr, p_id_contragent, p_koeff, p_id_formaldistrib,
        p_id_funcdistrib, p_opcomment, p_imp_paybasic, p_accinv_payassignment, p_contract, p_id_goods);
    PERFORM ap_check_rule(r);
    r.datecreateap := o.datecreateap;
    r.deleted := false;
    r.indauto := o.indauto;
    UPDATE ap_obj t SET (opervid, opertypein, correct, name, id_user, autogen, id_currencyoper, id_currencysys,
                         id_acc, id_warehouse, id_manufact, id_acc_ext, id_warehouse_ext, id_manufact_ext, id_repr,
                         id_contragent, koeff, id_formaldistrib, id_funcdistrib, opcomment, imp_paybasic,
                         accinv_payassignment, contract, id_goods)
        = (r.opervid, r.opertypein, r.correct, r.name, r.id_user, r.autogen, r.id_currencyoper, r.id_currencysys,
           r.id_acc, r.id_warehouse, r.id_manufact, r.id_acc_ext, r.id_warehouse_ext, r.id_manufact_ext, r.id_repr,
           r.id_contragent, r.koeff, r.id_formaldistrib, r.id_funcdistrib, r.opcomment, r.imp_paybasic,
           r.accinv_payassignment, r.contract, r.id_goods)
    WHERE t.id_ap_obj = o.id_ap_obj;
    RETURN 1;
END;
$$;

-- Deletes a rule: it is marked deleted and proposes nothing any more; its
-- templates stay for the operations generated from them. Returns 1.
CREATE OR REPLACE FUNCTION "AP_ObjDel"(p_id_ap_obj integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ap_rule_for_change(p_id_ap_obj);
    UPDATE ap_obj SET deleted = true WHERE id_ap_obj = p_id_ap_obj;
    RETURN 1;
END;
$$;

-- Removes every condition of a rule (before they are written again). Returns 1.
CREATE OR REPLACE FUNCTION "AP_CondClear"(p_id_ap_obj integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ap_rule_for_change(p_id_ap_obj);
    DELETE FROM ap_cond WHERE id_ap_obj = p_id_ap_obj;
    RETURN 1;
END;
$$;

-- Adds a condition to a rule. Operators 0-7; the values of the sum
-- conditions (ExtID 5, 11) and of number parameters (-(256+n)) must read as
-- numbers ([+-]d+[.d+][e[+-]d+]); texts of at most 255 characters. Returns 1.
CREATE OR REPLACE FUNCTION "AP_CondAdd"(p_id_ap_obj integer DEFAULT NULL, p_extid integer DEFAULT NULL,
                                        p_apcond integer DEFAULT NULL, p_v_str text DEFAULT NULL,
                                        p_v_str2 text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ap_rule_for_change(p_id_ap_obj);
    IF p_extid IS NULL THEN
        RAISE EXCEPTION 'Не указан параметр условия';
    END IF;
    IF coalesce(p_apcond, 0) NOT BETWEEN 0 AND 7 THEN
        RAISE EXCEPTION 'Неверная операция сравнения условия: %', p_apcond;
    END IF;
    IF p_extid IN (5, 11) OR p_extid BETWEEN -271 AND -257 THEN
        PERFORM ap_num(p_v_str, 'условие на ' || ap_cond_name(p_extid)),
                ap_num(p_v_str2, 'условие на ' || ap_cond_name(p_extid));
    END IF;
    INSERT INTO ap_cond (id_ap_obj, extid, apcond, v_str, v_str2)
    VALUES (p_id_ap_obj, p_extid, coalesce(p_apcond, 0), op_text(p_v_str, 255, 'Значение'),
            op_text(p_v_str2, 255, 'Значение'));
    RETURN 1;
END;
$$;

-- What a condition or parameter key is about, for messages.
CREATE OR REPLACE FUNCTION ap_cond_name(p_extid integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_extid = 5 THEN 'сумму операции'
        WHEN p_extid = 11 THEN 'сумму зачета'
        WHEN p_extid BETWEEN -271 AND -257 THEN 'число ' || (-p_extid - 256)
        WHEN p_extid BETWEEN -527 AND -513 THEN 'строку ' || (-p_extid - 512)
        ELSE 'параметр ' || p_extid
    END
$$;

-- Adds a template to a rule: kind 1, 2 or 4 (or not set), name of at most
-- 255 characters; it goes last in the rule's order. Returns the new id.
CREATE OR REPLACE FUNCTION "AP_ObjItemAdd"(p_id_ap_obj integer DEFAULT NULL, p_opervid integer DEFAULT NULL,
                                           p_opertypein boolean DEFAULT NULL, p_correct boolean DEFAULT NULL,
                                           p_opname text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ap_rule_for_change(p_id_ap_obj);
    PERFORM ap_check_item(p_opervid, p_opname);
    INSERT INTO ap_objitem (id_ap_obj, opervid, opertypein, correct, opname, ordernum)
    SELECT p_id_ap_obj, p_opervid, p_opertypein, p_correct, nullif(btrim(p_opname), ''),
           coalesce(max(i.ordernum) + 1, count(*)::integer)
    FROM ap_objitem i WHERE i.id_ap_obj = p_id_ap_obj
    RETURNING id_objitem INTO v_id;
    RETURN v_id;
END;
$$;

-- Refuses a template kind other than 1, 2 and 4 and a name over 255 characters.
CREATE OR REPLACE FUNCTION ap_check_item(p_opervid integer, p_opname text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_opervid IS NOT NULL AND p_opervid NOT IN (1, 2, 4) THEN
        RAISE EXCEPTION 'Неверный вид создаваемой операции: %', p_opervid;
    END IF;
    PERFORM op_text(p_opname, 255, 'Название');
END;
$$;

-- Changes a template's header; p_id_ap_obj moves it to another rule of the
-- same business. Returns 1.
CREATE OR REPLACE FUNCTION "AP_ObjItemEdit"(p_id_objitem integer DEFAULT NULL, p_id_ap_obj integer DEFAULT NULL,
                                            p_opervid integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
                                            p_correct boolean DEFAULT NULL, p_opname text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_from ap_obj%ROWTYPE;
    v_to ap_obj%ROWTYPE;
BEGIN
    v_from := ap_item_rule_for_change(p_id_objitem);
    v_to := v_from;
    IF p_id_ap_obj IS NOT NULL AND p_id_ap_obj <> v_from.id_ap_obj THEN
        v_to := ap_rule_for_change(p_id_ap_obj);
        IF v_to.id_business <> v_from.id_business THEN
            RAISE EXCEPTION 'Условие "%" относится к другому бизнесу', v_to.name;
        END IF;
    END IF;
    PERFORM ap_check_item(p_opervid, p_opname);
    UPDATE ap_objitem
    SET id_ap_obj = v_to.id_ap_obj, opervid = p_opervid, opertypein = p_opertypein, correct = p_correct,
        opname = nullif(btrim(p_opname), '')
    WHERE id_objitem = p_id_objitem;
    RETURN 1;
END;
$$;

-- Deletes a template with its parameters, sums, goods lines and the record
-- of the operations generated by it (the operations stay). Returns 1.
CREATE OR REPLACE FUNCTION "AP_ObjItemDel"(p_id_objitem integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ap_item_rule_for_change(p_id_objitem);
    DELETE FROM ap_objitem WHERE id_objitem = p_id_objitem;
    RETURN 1;
END;
$$;

-- Puts a template at a place of its rule's creation order. Returns 1.
CREATE OR REPLACE FUNCTION "AP_OperSort"(p_id_objitem integer DEFAULT NULL, p_ordernum integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ap_item_rule_for_change(p_id_objitem);
    UPDATE ap_objitem SET ordernum = p_ordernum WHERE id_objitem = p_id_objitem;
    RETURN 1;
END;
$$;

-- Removes every parameter of a template (before they are written again). Returns 1.
CREATE OR REPLACE FUNCTION "AP_OperDel"(p_id_objitem integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ap_item_rule_for_change(p_id_objitem);
    DELETE FROM ap_oper WHERE id_objitem = p_id_objitem;
    RETURN 1;
END;
$$;

-- Adds a parameter to a template: mode 0-5; a fixed value (mode 1) of an
-- object, distribution or nature key must be an integer, of a number
-- parameter (-(256+n)) a number ([+-]d+[.d+][e[+-]d+]); keys 5, 11, 12, 13
-- and 10000 and above are not stored. Returns 1.
CREATE OR REPLACE FUNCTION "AP_OperAdd"(p_extid integer DEFAULT NULL, p_id_objitem integer DEFAULT NULL,
                                        p_paramtype integer DEFAULT NULL, p_v_str text DEFAULT NULL,
                                        p_v1 double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key integer;
BEGIN
    PERFORM ap_item_rule_for_change(p_id_objitem);
    IF p_extid IS NULL OR p_paramtype IS NULL OR p_paramtype NOT BETWEEN 0 AND 5 THEN
        RAISE EXCEPTION 'Неверный параметр создаваемой операции (%, %)', p_extid, p_paramtype;
    END IF;
    IF p_extid IN (5, 11, 12, 13) OR p_extid >= 10000 THEN
        RETURN 1;
    END IF;
    IF p_paramtype = 1 THEN
        IF p_extid IN (1, 2, 3, 6, 7, 8, 9, 14, 15) THEN
            v_key := ap_int(p_v_str, 'объект создаваемой операции');
        ELSIF p_extid = 4 THEN
            v_key := ap_int(p_v_str, 'суть операции');
            IF v_key NOT IN (-1, 0, 1) THEN
                RAISE EXCEPTION 'Неверная суть операции: %', p_v_str;
            END IF;
        ELSIF p_extid BETWEEN -271 AND -257 THEN
            PERFORM ap_num(p_v_str, ap_cond_name(p_extid));
        END IF;
    END IF;
    INSERT INTO ap_oper (id_objitem, paramtype, v_str, v1, extid)
    VALUES (p_id_objitem, p_paramtype, op_text(p_v_str, 255, 'Значение'), p_v1, p_extid);
    RETURN 1;
END;
$$;

-- Checks a sum row: kind 0-4, 10, 20 (offset sum only) or 30; operators "*",
-- "/" or none; a named constant of the rule's business; a fixed zero divisor
-- (kind 3 at 100 %, kind 30 at -100 %, "/" by 0) refused.
CREATE OR REPLACE FUNCTION ap_check_summ(p_rule ap_obj, p_issys boolean, p_formtype integer, p_koeff double precision,
                                         p_znak text, p_koeff2 double precision, p_znak2 text,
                                         p_koeff3 double precision, p_znak3 text, p_id_cnstitem integer,
                                         p_znakcnstitem text)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF coalesce(p_formtype, 0) NOT IN (0, 1, 2, 3, 4, 10, 20, 30) THEN
        RAISE EXCEPTION 'Неверный вид формулы суммы: %', p_formtype;
    END IF;
    IF p_formtype = 20 AND NOT p_issys THEN
        RAISE EXCEPTION 'Зачесть по курсу можно только сумму зачета';
    END IF;
    IF coalesce(p_znak, '') NOT IN ('', '*', '/') OR coalesce(p_znak2, '') NOT IN ('', '*', '/')
       OR coalesce(p_znak3, '') NOT IN ('', '*', '/') THEN
        RAISE EXCEPTION 'Неверный знак линейной формулы суммы';
    END IF;
    IF coalesce(p_znakcnstitem, '') NOT IN ('', '+', '-') THEN
        RAISE EXCEPTION 'Неверный знак добавки к параметру: %', p_znakcnstitem;
    END IF;
    IF p_id_cnstitem IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ap_cnstitem c
                                                 WHERE c.id_cnstitem = p_id_cnstitem
                                                   AND c.id_business = p_rule.id_business) THEN
        RAISE EXCEPTION 'Параметр % не найден в бизнесе условия', p_id_cnstitem;
    END IF;
    IF (p_formtype = 4 AND ((p_znak = '/' AND coalesce(p_koeff, 0) = 0) OR (p_znak2 = '/' AND coalesce(p_koeff2, 0) = 0)
                            OR (p_znak3 = '/' AND coalesce(p_koeff3, 0) = 0)))
       OR (p_id_cnstitem IS NULL AND ((p_formtype = 3 AND p_koeff = 100) OR (p_formtype = 30 AND p_koeff = -100))) THEN
        RAISE EXCEPTION 'Деление на ноль в формуле суммы (условие "%")', p_rule.name;
    END IF;
END;
$$;

-- Adds the operation sum (p_issys false) or the offset sum of a template;
-- one of each per template. Summ_Formulas is stored as sent and never read.
-- Returns the new id.
CREATE OR REPLACE FUNCTION "AP_ObjItemSummAdd"(
    p_id_objitem integer DEFAULT NULL, p_issys boolean DEFAULT NULL, p_summ_type integer DEFAULT NULL,
    p_summ_formtype integer DEFAULT NULL, p_summ_koeff double precision DEFAULT NULL,
    p_summ_b double precision DEFAULT NULL, p_summ_znak text DEFAULT NULL,
    p_summ_koeff2 double precision DEFAULT NULL, p_summ_znak2 text DEFAULT NULL,
    p_summ_koeff3 double precision DEFAULT NULL, p_summ_znak3 text DEFAULT NULL, p_inpercent boolean DEFAULT NULL,
    p_id_currency integer DEFAULT NULL, p_currency_type integer DEFAULT NULL, p_summ_formulas text DEFAULT NULL,
    p_summ_usesys boolean DEFAULT NULL, p_id_cnstitem integer DEFAULT NULL, p_znakcnstitem text DEFAULT NULL,
    p_k_cnstitem double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_rule ap_obj%ROWTYPE;
    v_id integer;
BEGIN
    v_rule := ap_item_rule_for_change(p_id_objitem);
    PERFORM ap_check_summ(v_rule, coalesce(p_issys, false), p_summ_formtype, p_summ_koeff, p_summ_znak,
        p_summ_koeff2, p_summ_znak2, p_summ_koeff3, p_summ_znak3, nullif(greatest(p_id_cnstitem, 0), 0),
        p_znakcnstitem);
    IF EXISTS (SELECT 1 FROM ap_objitemsumm s WHERE s.id_objitem = p_id_objitem AND s.issys = coalesce(p_issys, false)) THEN
        RAISE EXCEPTION 'Сумма % уже задана', CASE WHEN p_issys THEN 'зачета' ELSE 'операции' END;
    END IF;
    INSERT INTO ap_objitemsumm (id_objitem, issys, summ_type, summ_formtype, summ_koeff, summ_b, summ_znak,
                                summ_koeff2, summ_znak2, summ_koeff3, summ_znak3, inpercent, id_currency,
                                currency_type, summ_formulas, summ_usesys, id_cnstitem, znakcnstitem, k_cnstitem)
    VALUES (p_id_objitem, coalesce(p_issys, false), p_summ_type, p_summ_formtype, p_summ_koeff, p_summ_b,
            nullif(p_summ_znak, ''), p_summ_koeff2, nullif(p_summ_znak2, ''), p_summ_koeff3, nullif(p_summ_znak3, ''),
            coalesce(p_inpercent, false), nullif(greatest(p_id_currency, 0), 0), p_currency_type,
            op_text(p_summ_formulas, 1000, 'Формула'), coalesce(p_summ_usesys, false),
            nullif(greatest(p_id_cnstitem, 0), 0), nullif(p_znakcnstitem, ''), p_k_cnstitem)
    RETURNING id_objitemsumm INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a template's sum row (checks as on adding). Returns 1.
CREATE OR REPLACE FUNCTION "AP_ObjItemSummEdit"(
    p_id_objitemsumm integer DEFAULT NULL, p_id_objitem integer DEFAULT NULL, p_issys boolean DEFAULT NULL,
    p_summ_type integer DEFAULT NULL, p_summ_formtype integer DEFAULT NULL,
    p_summ_koeff double precision DEFAULT NULL, p_summ_b double precision DEFAULT NULL,
    p_summ_znak text DEFAULT NULL, p_summ_koeff2 double precision DEFAULT NULL, p_summ_znak2 text DEFAULT NULL,
    p_summ_koeff3 double precision DEFAULT NULL, p_summ_znak3 text DEFAULT NULL, p_inpercent boolean DEFAULT NULL,
    p_id_currency integer DEFAULT NULL, p_currency_type integer DEFAULT NULL, p_summ_formulas text DEFAULT NULL,
    p_summ_usesys boolean DEFAULT NULL, p_id_cnstitem integer DEFAULT NULL, p_znakcnstitem text DEFAULT NULL,
    p_k_cnstitem double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_rule ap_obj%ROWTYPE;
    v_item integer;
    v_sys boolean;
BEGIN
    SELECT s.id_objitem, s.issys INTO v_item, v_sys FROM ap_objitemsumm s WHERE s.id_objitemsumm = p_id_objitemsumm;
    IF NOT FOUND OR v_item IS DISTINCT FROM coalesce(p_id_objitem, v_item) THEN
        RAISE EXCEPTION 'Сумма % не найдена', coalesce(p_id_objitemsumm::text, '');
    END IF;
    v_rule := ap_item_rule_for_change(v_item);
    PERFORM ap_check_summ(v_rule, v_sys, p_summ_formtype, p_summ_koeff, p_summ_znak, p_summ_koeff2, p_summ_znak2,
        p_summ_koeff3, p_summ_znak3, nullif(greatest(p_id_cnstitem, 0), 0), p_znakcnstitem);
    UPDATE ap_objitemsumm
    SET summ_type = p_summ_type, summ_formtype = p_summ_formtype, summ_koeff = p_summ_koeff, summ_b = p_summ_b,
        summ_znak = nullif(p_summ_znak, ''), summ_koeff2 = p_summ_koeff2, summ_znak2 = nullif(p_summ_znak2, ''),
        summ_koeff3 = p_summ_koeff3, summ_znak3 = nullif(p_summ_znak3, ''), inpercent = coalesce(p_inpercent, false),
        id_currency = nullif(greatest(p_id_currency, 0), 0), currency_type = p_currency_type,
        summ_formulas = op_text(p_summ_formulas, 1000, 'Формула'), summ_usesys = coalesce(p_summ_usesys, false),
        id_cnstitem = nullif(greatest(p_id_cnstitem, 0), 0), znakcnstitem = nullif(p_znakcnstitem, ''),
        k_cnstitem = p_k_cnstitem
    WHERE id_objitemsumm = p_id_objitemsumm;
    RETURN 1;
END;
$$;

-- Checks a goods line of a template: goods of the rule's business, not
-- twice in one template, an amount (K and B not both 0).
CREATE OR REPLACE FUNCTION ap_check_goods(p_rule ap_obj, p_id_objitem integer, p_id_ap_goods integer,
                                          p_id_goods integer, p_koeff numeric, p_b numeric)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_name text;
BEGIN
    SELECT g.name INTO v_name
    FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = p_id_goods AND c.id_business = p_rule.id_business;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Товар % не найден в бизнесе условия', coalesce(p_id_goods::text, '');
    END IF;
    IF EXISTS (SELECT 1 FROM ap_goods a
               WHERE a.id_objitem = p_id_objitem AND a.id_goods = p_id_goods
                 AND a.id_ap_goods IS DISTINCT FROM p_id_ap_goods) THEN
        RAISE EXCEPTION 'Товар "%" уже есть в перечне товаров операции', v_name;
    END IF;
    IF coalesce(p_koeff, 0) = 0 AND coalesce(p_b, 0) = 0 THEN
        RAISE EXCEPTION 'Не введено количество товара "%"', v_name;
    END IF;
END;
$$;

-- Adds a goods line to a template (the "dsAPGoods" delta). Returns the new id.
CREATE OR REPLACE FUNCTION "AP_GoodsAdd"(
    p_id_objitem integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_amount_koeff numeric DEFAULT NULL,
    p_amount_znak text DEFAULT NULL, p_amount_b numeric DEFAULT NULL, p_disabled boolean DEFAULT NULL,
    p_id_measure integer DEFAULT NULL, p_summ_usesys boolean DEFAULT NULL, p_summ_type integer DEFAULT NULL,
    p_summ_koeff numeric DEFAULT NULL, p_summ_b numeric DEFAULT NULL, p_summ_znak text DEFAULT NULL,
    p_id_currency integer DEFAULT NULL, p_currency_type integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_rule ap_obj%ROWTYPE;
    v_id integer;
BEGIN
    v_rule := ap_item_rule_for_change(p_id_objitem);
    PERFORM ap_check_goods(v_rule, p_id_objitem, NULL, p_id_goods, p_amount_koeff, p_amount_b);
    INSERT INTO ap_goods (id_objitem, id_goods, amount_koeff, amount_znak, amount_b, disabled, id_measure,
                          summ_usesys, summ_type, summ_koeff, summ_b, summ_znak, id_currency, currency_type)
    VALUES (p_id_objitem, p_id_goods, p_amount_koeff, nullif(p_amount_znak, ''), p_amount_b,
            coalesce(p_disabled, false), nullif(greatest(p_id_measure, 0), 0), p_summ_usesys, p_summ_type,
            p_summ_koeff, p_summ_b, p_summ_znak, nullif(greatest(p_id_currency, 0), 0), p_currency_type)
    RETURNING id_ap_goods INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a template (checks as on adding). Returns 1.
CREATE OR REPLACE FUNCTION "AP_GoodsEdit"(
    p_id_ap_goods integer DEFAULT NULL, p_id_objitem integer DEFAULT NULL, p_id_goods integer DEFAULT NULL,
    p_amount_koeff numeric DEFAULT NULL, p_amount_znak text DEFAULT NULL, p_amount_b numeric DEFAULT NULL,
    p_disabled boolean DEFAULT NULL, p_id_measure integer DEFAULT NULL, p_summ_usesys boolean DEFAULT NULL,
    p_summ_type integer DEFAULT NULL, p_summ_koeff numeric DEFAULT NULL, p_summ_b numeric DEFAULT NULL,
    p_summ_znak text DEFAULT NULL, p_id_currency integer DEFAULT NULL, p_currency_type integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_rule ap_obj%ROWTYPE;
    v_item integer;
BEGIN
    SELECT a.id_objitem INTO v_item FROM ap_goods a WHERE a.id_ap_goods = p_id_ap_goods;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Строка товара % не найдена', coalesce(p_id_ap_goods::text, '');
    END IF;
    v_item := coalesce(p_id_objitem, v_item);
    v_rule := ap_item_rule_for_change(v_item);
    PERFORM ap_check_goods(v_rule, v_item, p_id_ap_goods, p_id_goods, p_amount_koeff, p_amount_b);
    UPDATE ap_goods
    SET id_objitem = v_item, id_goods = p_id_goods, amount_koeff = p_amount_koeff,
        amount_znak = nullif(p_amount_znak, ''), amount_b = p_amount_b, disabled = coalesce(p_disabled, false),
        id_measure = nullif(greatest(p_id_measure, 0), 0), summ_usesys = p_summ_usesys, summ_type = p_summ_type,
        summ_koeff = p_summ_koeff, summ_b = p_summ_b, summ_znak = p_summ_znak,
        id_currency = nullif(greatest(p_id_currency, 0), 0), currency_type = p_currency_type
    WHERE id_ap_goods = p_id_ap_goods;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a template. Returns 1.
CREATE OR REPLACE FUNCTION "AP_GoodsDel"(p_id_ap_goods integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_item integer;
BEGIN
    SELECT a.id_objitem INTO v_item FROM ap_goods a WHERE a.id_ap_goods = p_id_ap_goods;
    IF FOUND THEN
        PERFORM ap_item_rule_for_change(v_item);
        DELETE FROM ap_goods WHERE id_ap_goods = p_id_ap_goods;
    END IF;
    RETURN 1;
END;
$$;

-- Refuses a blank name or one over 255 characters of a named constant.
CREATE OR REPLACE FUNCTION ap_check_cnst(p_name text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название параметра';
    END IF;
    PERFORM op_text(p_name, 255, 'Название');
END;
$$;

-- Adds a named constant to a business (right 2009 there). Returns the new id.
CREATE OR REPLACE FUNCTION "AP_CnstItemAdd"(p_name text DEFAULT NULL, p_val double precision DEFAULT NULL,
                                            p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Не выбран бизнес параметра';
    END IF;
    PERFORM qrt_require_right(ARRAY[2009], p_id_business);
    PERFORM ap_check_cnst(p_name);
    INSERT INTO ap_cnstitem (id_business, name, val) VALUES (p_id_business, btrim(p_name), coalesce(p_val, 0))
    RETURNING id_cnstitem INTO v_id;
    RETURN v_id;
END;
$$;

DROP FUNCTION IF EXISTS "AP_CnstItemEdit"(integer, text, double precision);

-- Changes a named constant's name and value (right 2009 in its business; the
-- business stays, p_id_business is not read). Returns 1.
CREATE OR REPLACE FUNCTION "AP_CnstItemEdit"(p_id_cnstitem integer DEFAULT NULL, p_name text DEFAULT NULL,
                                             p_val double precision DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer;
BEGIN
    SELECT c.id_business INTO v_bsn FROM ap_cnstitem c WHERE c.id_cnstitem = p_id_cnstitem FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Параметр % не найден', coalesce(p_id_cnstitem::text, '');
    END IF;
    PERFORM qrt_require_right(ARRAY[2009], v_bsn);
    PERFORM ap_check_cnst(p_name);
    UPDATE ap_cnstitem SET name = btrim(p_name), val = coalesce(p_val, 0) WHERE id_cnstitem = p_id_cnstitem;
    RETURN 1;
END;
$$;

-- Deletes a named constant; one that a sum formula names is refused. Returns 1.
CREATE OR REPLACE FUNCTION "AP_CnstItemDel"(p_id_cnstitem integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    c ap_cnstitem%ROWTYPE;
BEGIN
    SELECT * INTO c FROM ap_cnstitem t WHERE t.id_cnstitem = p_id_cnstitem FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 1;
    END IF;
    PERFORM qrt_require_right(ARRAY[2009], c.id_business);
    IF EXISTS (SELECT 1 FROM ap_objitemsumm s WHERE s.id_cnstitem = p_id_cnstitem) THEN
        RAISE EXCEPTION 'Параметр "%" используется в формулах сумм и не может быть удален', c.name;
    END IF;
    DELETE FROM ap_cnstitem WHERE id_cnstitem = p_id_cnstitem;
    RETURN 1;
END;
$$;
