-- Posting rules: shared checks and the reads of rules, templates and named
-- constants.

-- A number written into a rule or template as text: [+-]d+[.d+][e[+-]d+],
-- blanks around it allowed; NULL for Null or blank text. Anything else is
-- refused with a message naming what the value is for.
CREATE OR REPLACE FUNCTION ap_num(p_text text, p_what text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_text IS NULL OR btrim(p_text) = '' THEN
        RETURN NULL;
    END IF;
    IF btrim(p_text) !~ '^[+-]?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION 'Значение "%" (%) не является числом', p_text, p_what;
    END IF;
    RETURN btrim(p_text)::numeric;
END;
$$;

-- An id written into a template as text: digits only, NULL for blank text.
CREATE OR REPLACE FUNCTION ap_int(p_text text, p_what text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_text IS NULL OR btrim(p_text) = '' THEN
        RETURN NULL;
    END IF;
    IF btrim(p_text) !~ '^[+-]?[0-9]{1,9}$' THEN
        RAISE EXCEPTION 'Значение "%" (%) не является целым числом', p_text, p_what;
    END IF;
    RETURN btrim(p_text)::integer;
END;
$$;

-- The rule of an id, for a change: it must exist, not be deleted, and the
-- session user must hold right 2009 in its business.
CREATE OR REPLACE FUNCTION ap_rule_for_change(p_id_ap_obj integer) RETURNS ap_obj
LANGUAGE plpgsql AS $$
DECLARE
    r ap_obj%ROWTYPE;
BEGIN
    SELECT * INTO r FROM ap_obj o WHERE o.id_ap_obj = p_id_ap_obj AND NOT o.deleted FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Условие % не найдено', coalesce(p_id_ap_obj::text, '');
    END IF;
    PERFORM qrt_require_right(ARRAY[2009], r.id_business);
    RETURN r;
END;
$$;

-- The rule of a template, for a change of the template (as ap_rule_for_change).
CREATE OR REPLACE FUNCTION ap_item_rule_for_change(p_id_objitem integer) RETURNS ap_obj
LANGUAGE plpgsql AS $$
DECLARE
    v_rule integer;
BEGIN
    SELECT i.id_ap_obj INTO v_rule FROM ap_objitem i WHERE i.id_objitem = p_id_objitem;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Операция условия % не найдена', coalesce(p_id_objitem::text, '');
    END IF;
    RETURN ap_rule_for_change(v_rule);
END;
$$;

-- Display name of a rule's or template's kind.
CREATE OR REPLACE FUNCTION ap_kind_name(p_opervid integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_opervid WHEN 1 THEN 'Складская' WHEN 2 THEN 'Финансовая' WHEN 4 THEN 'Взаимозачетная' END::varchar
$$;

-- The rules of a business the user sees, not deleted, by name.
CREATE OR REPLACE FUNCTION "AP_ObjGetList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_ap_obj integer, id_business integer, opervid integer, opertypein boolean, correct boolean,
               name varchar, id_user integer, datecreateap timestamp(3), deleted boolean, opervidname varchar,
               opertype varchar, correctname varchar, creatorfio varchar)
LANGUAGE sql STABLE AS $$
    SELECT o.id_ap_obj, o.id_business, o.opervid, o.opertypein, o.correct, o.name, o.id_user, o.datecreateap,
           o.deleted, ap_kind_name(o.opervid),
           CASE WHEN o.opertypein IS NOT NULL THEN op_type_name(o.opertypein) END,
           CASE o.correct WHEN true THEN 'Да' WHEN false THEN 'Нет' END::varchar, op_user_fio(o.id_user)
    FROM ap_obj o
    WHERE o.id_business = p_id_business AND NOT o.deleted AND op_visible(p_id_business)
    ORDER BY o.name COLLATE "ru-x-icu", o.id_ap_obj
$$;

-- One rule's header, when its business is visible to the user.
CREATE OR REPLACE FUNCTION "AP_ObjGetProp"(p_id_ap_obj integer DEFAULT NULL)
RETURNS TABLE (id_ap_obj integer, id_business integer, opervid integer, opertypein boolean, correct boolean,
               name varchar, id_user integer, datecreateap timestamp(3), deleted boolean, indauto integer,
               autogen boolean, id_currencyoper integer, id_currencysys integer, id_acc integer,
               id_warehouse integer, id_manufact integer, id_acc_ext integer, id_warehouse_ext integer,
               id_manufact_ext integer, id_repr integer, id_contragent integer, koeff integer,
               id_formaldistrib integer, id_funcdistrib integer, opcomment varchar, imp_paybasic varchar,
               accinv_payassignment varchar, contract varchar, id_goods integer)
LANGUAGE sql STABLE AS $$
    SELECT o.id_ap_obj, o.id_business, o.opervid, o.opertypein, o.correct, o.name, o.id_user, o.datecreateap,
           o.deleted, o.indauto, o.autogen, o.id_currencyoper, o.id_currencysys, o.id_acc, o.id_warehouse,
           o.id_manufact, o.id_acc_ext, o.id_warehouse_ext, o.id_manufact_ext, o.id_repr, o.id_contragent, o.koeff,
           o.id_formaldistrib, o.id_funcdistrib, o.opcomment, o.imp_paybasic, o.accinv_payassignment, o.contract,
           o.id_goods
    FROM ap_obj o
    WHERE o.id_ap_obj = p_id_ap_obj AND op_visible(o.id_business)
$$;

-- The conditions of a rule, in the order written.
CREATE OR REPLACE FUNCTION "AP_CondGetProp"(p_id_ap_obj integer DEFAULT NULL)
RETURNS TABLE (id_ap_cond integer, id_ap_obj integer, id_ap_oper_dic integer, apcond integer, v_str varchar,
               extid integer, v_str2 varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_ap_cond, c.id_ap_obj, c.id_ap_oper_dic, c.apcond, c.v_str, c.extid, c.v_str2
    FROM ap_cond c JOIN ap_obj o ON o.id_ap_obj = c.id_ap_obj
    WHERE c.id_ap_obj = p_id_ap_obj AND op_visible(o.id_business)
    ORDER BY c.id_ap_cond
$$;

-- The templates of a rule in their creation order (unordered last, then by id).
CREATE OR REPLACE FUNCTION "AP_ObjItemGetList"(p_id_ap_obj integer DEFAULT NULL)
RETURNS TABLE (id_objitem integer, id_ap_obj integer, opervid integer, opertypein boolean, correct boolean,
               opname varchar)
LANGUAGE sql STABLE AS $$
    SELECT i.id_objitem, i.id_ap_obj, i.opervid, i.opertypein, i.correct, i.opname
    FROM ap_objitem i JOIN ap_obj o ON o.id_ap_obj = i.id_ap_obj
    WHERE i.id_ap_obj = p_id_ap_obj AND op_visible(o.id_business)
    ORDER BY i.ordernum NULLS LAST, i.id_objitem
$$;

-- One template's header.
CREATE OR REPLACE FUNCTION "AP_ObjItemGetProp"(p_id_objitem integer DEFAULT NULL)
RETURNS TABLE (id_objitem integer, id_ap_obj integer, opervid integer, opertypein boolean, correct boolean,
               opname varchar)
LANGUAGE sql STABLE AS $$
    SELECT i.id_objitem, i.id_ap_obj, i.opervid, i.opertypein, i.correct, i.opname
    FROM ap_objitem i JOIN ap_obj o ON o.id_ap_obj = i.id_ap_obj
    WHERE i.id_objitem = p_id_objitem AND op_visible(o.id_business)
$$;

-- The sum rows of a template (operation sum, offset sum); dd and ID_Main3 are
-- carried empty.
CREATE OR REPLACE FUNCTION "AP_ObjItemSummGetProp"(p_id_objitem integer DEFAULT NULL)
RETURNS TABLE (id_objitemsumm integer, id_objitem integer, issys boolean, summ_type integer, summ_formtype integer,
               summ_koeff double precision, summ_b double precision, summ_znak varchar, summ_koeff2 double precision,
               summ_znak2 varchar, summ_koeff3 double precision, summ_znak3 varchar, inpercent boolean,
               id_currency integer, currency_type integer, summ_formulas varchar, summ_usesys boolean, dd integer,
               id_main3 integer, id_cnstitem integer, znakcnstitem varchar, k_cnstitem double precision)
LANGUAGE sql STABLE AS $$
    SELECT s.id_objitemsumm, s.id_objitem, s.issys, s.summ_type, s.summ_formtype, s.summ_koeff, s.summ_b,
           s.summ_znak, s.summ_koeff2, s.summ_znak2, s.summ_koeff3, s.summ_znak3, s.inpercent, s.id_currency,
           s.currency_type, s.summ_formulas, s.summ_usesys, NULL::integer, NULL::integer, s.id_cnstitem,
           s.znakcnstitem, s.k_cnstitem
    FROM ap_objitemsumm s
    JOIN ap_objitem i ON i.id_objitem = s.id_objitem
    JOIN ap_obj o ON o.id_ap_obj = i.id_ap_obj
    WHERE s.id_objitem = p_id_objitem AND op_visible(o.id_business)
    ORDER BY s.issys
$$;

-- The parameter rows of a template.
CREATE OR REPLACE FUNCTION "AP_OperGetProp"(p_id_objitem integer DEFAULT NULL)
RETURNS TABLE (id_ap_oper integer, id_objitem integer, id_ap_oper_dic integer, paramtype integer, v_str varchar,
               v1 double precision, extid integer)
LANGUAGE sql STABLE AS $$
    SELECT p.id_ap_oper, p.id_objitem, p.id_ap_oper_dic, p.paramtype, p.v_str, p.v1, p.extid
    FROM ap_oper p
    JOIN ap_objitem i ON i.id_objitem = p.id_objitem
    JOIN ap_obj o ON o.id_ap_obj = i.id_ap_obj
    WHERE p.id_objitem = p_id_objitem AND op_visible(o.id_business)
    ORDER BY p.id_ap_oper
$$;

-- The goods lines of a warehouse template, with goods and measure names.
CREATE OR REPLACE FUNCTION "AP_GoodsGetList"(p_id_objitem integer DEFAULT NULL)
RETURNS TABLE (id_ap_goods integer, id_objitem integer, id_goods integer, amount_koeff numeric, amount_znak varchar,
               amount_b numeric, disabled boolean, id_measure integer, summ_usesys boolean, summ_type integer,
               summ_koeff numeric, summ_b numeric, summ_znak char(3), id_currency integer, currency_type integer,
               measurename varchar, realkoef double precision, warename varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_ap_goods, g.id_objitem, g.id_goods, g.amount_koeff, g.amount_znak, g.amount_b, g.disabled,
           g.id_measure, g.summ_usesys, g.summ_type, g.summ_koeff, g.summ_b, g.summ_znak, g.id_currency,
           g.currency_type, coalesce(m.shortname, left(m.name, 10))::varchar, g.realkoef, w.name
    FROM ap_goods g
    JOIN ap_objitem i ON i.id_objitem = g.id_objitem
    JOIN ap_obj o ON o.id_ap_obj = i.id_ap_obj
    JOIN goods w ON w.id_goods = g.id_goods
    LEFT JOIN measure m ON m.id_measure = g.id_measure
    WHERE g.id_objitem = p_id_objitem AND op_visible(o.id_business)
    ORDER BY g.id_ap_goods
$$;

-- The named constants of a business the user sees, by name.
CREATE OR REPLACE FUNCTION "AP_CnstItemGetList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_cnstitem integer, name varchar, val double precision, datecreate timestamp(3), disabled boolean,
               id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT c.id_cnstitem, c.name, c.val, c.datecreate, c.disabled, c.id_business
    FROM ap_cnstitem c
    WHERE c.id_business = p_id_business AND op_visible(p_id_business)
    ORDER BY c.name COLLATE "ru-x-icu", c.id_cnstitem
$$;

-- One named constant's name and value; no row for an unknown one.
CREATE OR REPLACE FUNCTION "AP_CnstGetProp"(p_id_cnstitem integer DEFAULT NULL)
RETURNS TABLE (name varchar, val double precision)
LANGUAGE sql STABLE AS $$
    SELECT c.name, c.val FROM ap_cnstitem c WHERE c.id_cnstitem = p_id_cnstitem AND op_visible(c.id_business)
$$;
