-- Local copies of operations, their goods lines and extra data, and local
-- accounts, warehouses and production units. A copy lives in a business of the
-- session user: reading needs right 7 there, changing a copy the right of its
-- kind, approving it the visa right of its kind, local objects right 10. An
-- approved copy is neither changed nor deleted until its visa is taken off.
-- The user parameters of the lists are ignored.

-- The copy, when it belongs to one of the session user's businesses.
CREATE OR REPLACE FUNCTION lc_oper_of(p_id_lc_oper integer) RETURNS lc_oper
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v lc_oper%ROWTYPE;
BEGIN
    SELECT * INTO v FROM lc_oper c
    WHERE c.id_lc_oper = p_id_lc_oper AND c.id_business IN (SELECT qrt_business_scope(c.id_business));
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Локальная копия операции не найдена';
    END IF;
    RETURN v;
END;
$$;

-- The copy for a change: the right of its kind, not approved.
CREATE OR REPLACE FUNCTION lc_oper_for_change(p_id_lc_oper integer) RETURNS lc_oper
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v lc_oper := lc_oper_of(p_id_lc_oper);
BEGIN
    PERFORM op_require_kind_right(v.opervid, v.id_business);
    IF v.checkdate IS NOT NULL THEN
        RAISE EXCEPTION 'Локальная копия операции завизирована';
    END IF;
    RETURN v;
END;
$$;

-- Changes every value of a copy that its add takes.
CREATE OR REPLACE FUNCTION "LC_OP_OperEdit_v2"(
    p_id_lc_oper integer DEFAULT NULL,
    p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_opertypein boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_id_currencysys integer DEFAULT NULL,
    p_summsysfin double precision DEFAULT NULL, p_id_acc integer DEFAULT NULL, p_id_acc_ext integer DEFAULT NULL,
    p_id_warehouse integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL,
    p_id_manufact_ext integer DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_id_doctype integer DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_dig1 double precision DEFAULT NULL, p_dig2 double precision DEFAULT NULL, p_dig3 double precision DEFAULT NULL,
    p_dig4 double precision DEFAULT NULL, p_dig5 double precision DEFAULT NULL, p_dig6 double precision DEFAULT NULL,
    p_dig7 double precision DEFAULT NULL, p_dig8 double precision DEFAULT NULL, p_dig9 double precision DEFAULT NULL,
    p_dig10 double precision DEFAULT NULL, p_dig11 double precision DEFAULT NULL,
    p_dig12 double precision DEFAULT NULL, p_dig13 double precision DEFAULT NULL,
    p_dig14 double precision DEFAULT NULL, p_dig15 double precision DEFAULT NULL, p_str1 text DEFAULT NULL,
    p_str2 text DEFAULT NULL, p_str3 text DEFAULT NULL, p_str4 text DEFAULT NULL, p_str5 text DEFAULT NULL,
    p_str6 text DEFAULT NULL, p_str7 text DEFAULT NULL, p_str8 text DEFAULT NULL, p_str9 text DEFAULT NULL,
    p_str10 text DEFAULT NULL, p_str11 text DEFAULT NULL, p_str12 text DEFAULT NULL, p_str13 text DEFAULT NULL,
    p_str14 text DEFAULT NULL, p_str15 text DEFAULT NULL, p_date1 timestamp DEFAULT NULL,
    p_date2 timestamp DEFAULT NULL, p_date3 timestamp DEFAULT NULL, p_date4 timestamp DEFAULT NULL,
    p_date5 timestamp DEFAULT NULL, p_date6 timestamp DEFAULT NULL, p_date7 timestamp DEFAULT NULL,
    p_date8 timestamp DEFAULT NULL, p_date9 timestamp DEFAULT NULL, p_date10 timestamp DEFAULT NULL,
    p_date11 timestamp DEFAULT NULL, p_date12 timestamp DEFAULT NULL, p_date13 timestamp DEFAULT NULL,
    p_date14 timestamp DEFAULT NULL, p_date15 timestamp DEFAULT NULL, p_id_formaldistrib integer DEFAULT NULL,
    p_id_funcdistrib integer DEFAULT NULL, p_id_lc_oper_ext integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM lc_oper_for_change(p_id_lc_oper);
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    UPDATE lc_oper SET opervid = p_opervid, id_business = p_id_business,
           correct = coalesce(p_correct, false), opertypein = coalesce(p_opertypein, false),
           id_currencyoper = p_id_currencyoper, priceoper = round(coalesce(p_pricefinoper, 0)::numeric, 2),
           id_currencysys = p_id_currencysys, summsys = round(coalesce(p_summsysfin, 0)::numeric, 2),
           id_acc = p_id_acc, id_acc_ext = p_id_acc_ext, id_warehouse = p_id_warehouse,
           id_warehouse_ext = p_id_warehouse_ext, id_manufact = p_id_manufact, id_manufact_ext = p_id_manufact_ext,
           id_repr = p_id_repr, id_usercreator = p_id_usercreator, id_doctype = p_id_doctype,
           imp_paybasic = op_text(p_imp_paybasic, 1000, 'Основание платежа'),
           accinv_payassignment = op_text(p_accinv_payassignment, 1000, 'Назначение платежа'),
           contract = op_text(p_contract, 1000, 'Договор'), opcomment = op_text(p_opcomment, 1000, 'Комментарий'),
           koeff = coalesce(p_koeff, 0), dig1 = p_dig1, dig2 = p_dig2, dig3 = p_dig3, dig4 = p_dig4, dig5 = p_dig5,
           dig6 = p_dig6, dig7 = p_dig7, dig8 = p_dig8, dig9 = p_dig9, dig10 = p_dig10, dig11 = p_dig11,
           dig12 = p_dig12, dig13 = p_dig13, dig14 = p_dig14, dig15 = p_dig15, str1 = op_text(p_str1, 100, 'Str1'),
           str2 = op_text(p_str2, 100, 'Str2'), str3 = op_text(p_str3, 100, 'Str3'),
           str4 = op_text(p_str4, 100, 'Str4'), str5 = op_text(p_str5, 100, 'Str5'),
           str6 = op_text(p_str6, 100, 'Str6'), str7 = op_text(p_str7, 100, 'Str7'),
           str8 = op_text(p_str8, 100, 'Str8'), str9 = op_text(p_str9, 100, 'Str9'),
           str10 = op_text(p_str10, 100, 'Str10'), str11 = op_text(p_str11, 100, 'Str11'),
           str12 = op_text(p_str12, 100, 'Str12'), str13 = op_text(p_str13, 100, 'Str13'),
           str14 = op_text(p_str14, 100, 'Str14'), str15 = op_text(p_str15, 100, 'Str15'), date1 = p_date1,
           date2 = p_date2, date3 = p_date3, date4 = p_date4, date5 = p_date5, date6 = p_date6, date7 = p_date7,
           date8 = p_date8, date9 = p_date9, date10 = p_date10, date11 = p_date11, date12 = p_date12,
           date13 = p_date13, date14 = p_date14, date15 = p_date15, id_formaldistrib = p_id_formaldistrib,
           id_funcdistrib = p_id_funcdistrib, id_lc_oper_ext = p_id_lc_oper_ext
    WHERE id_lc_oper = p_id_lc_oper;
    RETURN 1;
END;
$$;

-- A new copy (the creator defaults to the session user); answers its id.
CREATE OR REPLACE FUNCTION "LC_OP_OperAdd_v2"(
    p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_opertypein boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_id_currencysys integer DEFAULT NULL,
    p_summsysfin double precision DEFAULT NULL, p_id_acc integer DEFAULT NULL, p_id_acc_ext integer DEFAULT NULL,
    p_id_warehouse integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL,
    p_id_manufact_ext integer DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_id_doctype integer DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_dig1 double precision DEFAULT NULL, p_dig2 double precision DEFAULT NULL, p_dig3 double precision DEFAULT NULL,
    p_dig4 double precision DEFAULT NULL, p_dig5 double precision DEFAULT NULL, p_dig6 double precision DEFAULT NULL,
    p_dig7 double precision DEFAULT NULL, p_dig8 double precision DEFAULT NULL, p_dig9 double precision DEFAULT NULL,
    p_dig10 double precision DEFAULT NULL, p_dig11 double precision DEFAULT NULL,
    p_dig12 double precision DEFAULT NULL, p_dig13 double precision DEFAULT NULL,
    p_dig14 double precision DEFAULT NULL, p_dig15 double precision DEFAULT NULL, p_str1 text DEFAULT NULL,
    p_str2 text DEFAULT NULL, p_str3 text DEFAULT NULL, p_str4 text DEFAULT NULL, p_str5 text DEFAULT NULL,
    p_str6 text DEFAULT NULL, p_str7 text DEFAULT NULL, p_str8 text DEFAULT NULL, p_str9 text DEFAULT NULL,
    p_str10 text DEFAULT NULL, p_str11 text DEFAULT NULL, p_str12 text DEFAULT NULL, p_str13 text DEFAULT NULL,
    p_str14 text DEFAULT NULL, p_str15 text DEFAULT NULL, p_date1 timestamp DEFAULT NULL,
    p_date2 timestamp DEFAULT NULL, p_date3 timestamp DEFAULT NULL, p_date4 timestamp DEFAULT NULL,
    p_date5 timestamp DEFAULT NULL, p_date6 timestamp DEFAULT NULL, p_date7 timestamp DEFAULT NULL,
    p_date8 timestamp DEFAULT NULL, p_date9 timestamp DEFAULT NULL, p_date10 timestamp DEFAULT NULL,
    p_date11 timestamp DEFAULT NULL, p_date12 timestamp DEFAULT NULL, p_date13 timestamp DEFAULT NULL,
    p_date14 timestamp DEFAULT NULL, p_date15 timestamp DEFAULT NULL, p_id_formaldistrib integer DEFAULT NULL,
    p_id_funcdistrib integer DEFAULT NULL, p_id_lc_oper_ext integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    INSERT INTO lc_oper (opervid, id_business) VALUES (p_opervid, p_id_business) RETURNING id_lc_oper INTO v_id;
    PERFORM "LC_OP_OperEdit_v2"(v_id,
        p_opervid, p_id_business, p_correct, p_opertypein, p_id_currencyoper, p_pricefinoper, p_id_currencysys,
        p_summsysfin, p_id_acc, p_id_acc_ext, p_id_warehouse, p_id_warehouse_ext, p_id_manufact, p_id_manufact_ext,
        p_id_repr, coalesce(p_id_usercreator, qrt_session_user()), p_id_doctype, p_imp_paybasic, p_accinv_payassignment, p_contract, p_opcomment,
        p_koeff, p_dig1, p_dig2, p_dig3, p_dig4, p_dig5, p_dig6, p_dig7, p_dig8, p_dig9, p_dig10, p_dig11, p_dig12,
        p_dig13, p_dig14, p_dig15, p_str1, p_str2, p_str3, p_str4, p_str5, p_str6, p_str7, p_str8, p_str9, p_str10,
        p_str11, p_str12, p_str13, p_str14, p_str15, p_date1, p_date2, p_date3, p_date4, p_date5, p_date6, p_date7,
        p_date8, p_date9, p_date10, p_date11, p_date12, p_date13, p_date14, p_date15, p_id_formaldistrib,
        p_id_funcdistrib, p_id_lc_oper_ext);
    RETURN v_id;
END;
$$;

-- An empty copy (kind 0) and its change: creator, direction, document type and
-- the four texts.
CREATE OR REPLACE FUNCTION "LC_OP_EmptyOperEdit"(
    p_id_lc_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_imp_paybasic text DEFAULT NULL,
    p_accinv_payassignment text DEFAULT NULL, p_id_doctype integer DEFAULT NULL, p_contract text DEFAULT NULL,
    p_opcomment text DEFAULT NULL, p_id_business integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v lc_oper := lc_oper_for_change(p_id_lc_oper);
BEGIN
    IF v.opervid <> 0 THEN
        RAISE EXCEPTION 'Локальная копия не является пустой операцией';
    END IF;
    PERFORM op_require_kind_right(0, coalesce(p_id_business, v.id_business));
    UPDATE lc_oper
       SET id_business = coalesce(p_id_business, v.id_business), id_usercreator = p_id_usercreator,
           opertypein = coalesce(p_opertypein, v.opertypein), id_doctype = p_id_doctype,
           imp_paybasic = op_text(p_imp_paybasic, 1000, 'Основание платежа'),
           accinv_payassignment = op_text(p_accinv_payassignment, 1000, 'Назначение платежа'),
           contract = op_text(p_contract, 1000, 'Договор'), opcomment = op_text(p_opcomment, 1000, 'Комментарий')
     WHERE id_lc_oper = p_id_lc_oper;
    RETURN 1;
END;
$$;

-- Adds a local copy of an empty operation (kind 0) with its document references; returns its id.
CREATE OR REPLACE FUNCTION "LC_OP_EmptyOperAdd"(
    p_id_usercreator integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_imp_paybasic text DEFAULT NULL,
    p_accinv_payassignment text DEFAULT NULL, p_id_doctype integer DEFAULT NULL, p_contract text DEFAULT NULL,
    p_opcomment text DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM op_require_kind_right(0, p_id_business);
    INSERT INTO lc_oper (opervid, id_business) VALUES (0, p_id_business) RETURNING id_lc_oper INTO v_id;
    PERFORM "LC_OP_EmptyOperEdit"(v_id, coalesce(p_id_usercreator, qrt_session_user()), p_imp_paybasic,
                                  p_accinv_payassignment, p_id_doctype, p_contract, p_opcomment, p_id_business,
                                  coalesce(p_opertypein, false));
    RETURN v_id;
END;
$$;

-- Deletes a copy with its lines and extra data.
CREATE OR REPLACE FUNCTION "LC_OP_OperDel"(p_id_lc_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM lc_oper_for_change(p_id_lc_oper);
    DELETE FROM lc_oper WHERE id_lc_oper = p_id_lc_oper;
    RETURN 1;
END;
$$;

-- Puts on (p_on) or takes off the visa of a copy: the visa right of its kind.
CREATE OR REPLACE FUNCTION lc_oper_set_visa(p_id_lc_oper integer, p_on boolean) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v lc_oper := lc_oper_of(p_id_lc_oper);
BEGIN
    IF NOT (qrt_is_admin() OR qrt_has_right(op_visa_right(v.opervid, v.opertypein, v.id_warehouse, v.id_repr,
                                                          v.id_manufact_ext), v.id_business)) THEN
        RAISE EXCEPTION 'Нет прав на визирование операции';
    END IF;
    UPDATE lc_oper SET checkdate = CASE WHEN p_on THEN localtimestamp(3) END WHERE id_lc_oper = p_id_lc_oper;
    RETURN 1;
END;
$$;

-- Puts the visa on a local copy.
CREATE OR REPLACE FUNCTION "OP_LC_OperSetCheckDate"(p_id_lc_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT lc_oper_set_visa(p_id_lc_oper, true)
$$;

-- Takes the visa off a local copy.
CREATE OR REPLACE FUNCTION "OP_LC_OperDeltCheckDate"(p_id_lc_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT lc_oper_set_visa(p_id_lc_oper, false)
$$;

-- Goods lines of a copy: the measure's number of base units is fixed with the line.
CREATE OR REPLACE FUNCTION "LC_OP_OperWareAdd"(
    p_id_lc_oper integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
    p_amountoper double precision DEFAULT NULL, p_priceoper double precision DEFAULT NULL,
    p_summsys double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM lc_oper_for_change(p_id_lc_oper);
    INSERT INTO lc_oper_ware (id_lc_oper, id_goods, id_measure, amountoper, priceoper, summsys, realkoef)
    VALUES (p_id_lc_oper, p_id_goods, op_ref(p_id_measure), coalesce(p_amountoper, 0), coalesce(p_priceoper, 0),
            round(coalesce(p_summsys, 0)::numeric, 2), op_measure_koef(p_id_goods, op_ref(p_id_measure)))
    RETURNING id_lc_operware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a local copy that may be changed; the measure's factor is fixed again.
CREATE OR REPLACE FUNCTION "LC_OP_OperWareEdit"(
    p_id_lc_operware integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
    p_amountoper double precision DEFAULT NULL, p_priceoper double precision DEFAULT NULL,
    p_summsys double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM lc_oper_for_change((SELECT w.id_lc_oper FROM lc_oper_ware w WHERE w.id_lc_operware = p_id_lc_operware));
    UPDATE lc_oper_ware
       SET id_goods = p_id_goods, id_measure = op_ref(p_id_measure), amountoper = coalesce(p_amountoper, 0),
           priceoper = coalesce(p_priceoper, 0), summsys = round(coalesce(p_summsys, 0)::numeric, 2),
           realkoef = op_measure_koef(p_id_goods, op_ref(p_id_measure))
     WHERE id_lc_operware = p_id_lc_operware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a local copy that may be changed.
CREATE OR REPLACE FUNCTION "LC_OP_OperWareDel"(p_id_lc_operware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM lc_oper_for_change((SELECT w.id_lc_oper FROM lc_oper_ware w WHERE w.id_lc_operware = p_id_lc_operware));
    DELETE FROM lc_oper_ware WHERE id_lc_operware = p_id_lc_operware;
    RETURN 1;
END;
$$;

-- Sets one extra parameter of a copy (type 1 number, 2 text, 3 date; 1..15).
CREATE OR REPLACE FUNCTION "LC_OperExtDataEdit_v2"(
    p_id_lc_oper integer DEFAULT NULL, p_type integer DEFAULT NULL, p_numprm integer DEFAULT NULL,
    p_digval double precision DEFAULT NULL, p_strval text DEFAULT NULL, p_dateval timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM lc_oper_for_change(p_id_lc_oper);
    IF p_type IS NULL OR p_type NOT BETWEEN 1 AND 3 OR p_numprm IS NULL OR p_numprm NOT BETWEEN 1 AND 15 THEN
        RAISE EXCEPTION 'Неверный дополнительный параметр: тип %, номер %', p_type, p_numprm;
    END IF;
    INSERT INTO lc_oper_extdata (id_lc_oper, type, numprm, digval, strval, dateval)
    VALUES (p_id_lc_oper, p_type, p_numprm, p_digval, op_text(p_strval, 100, 'Значение'), p_dateval)
    ON CONFLICT (id_lc_oper, type, numprm)
    DO UPDATE SET digval = EXCLUDED.digval, strval = EXCLUDED.strval, dateval = EXCLUDED.dateval;
    RETURN 1;
END;
$$;

-- Local accounts (A), warehouses (W) and production units (M) of a business:
-- names unique per kind and business without letter case.
CREATE OR REPLACE FUNCTION lc_object_save(p_kind char, p_id integer, p_name text, p_id_bsn integer, p_id_group integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := p_id_bsn;
    v_name varchar := ref_name(p_name);
BEGIN
    IF p_id IS NOT NULL THEN
        SELECT o.id_business INTO v_bsn FROM lc_object o WHERE o.id_lc_object = p_id AND o.kind = p_kind;
        PERFORM ref_found(v_bsn, 'Локальный объект не найден');
    END IF;
    PERFORM ref_require_right(v_bsn);
    IF EXISTS (SELECT 1 FROM lc_object o WHERE o.kind = p_kind AND o.id_business = v_bsn
                                           AND lower(o.name) = lower(v_name) AND o.id_lc_object IS DISTINCT FROM p_id) THEN
        RAISE EXCEPTION 'Наименование "%" уже занято', v_name;
    END IF;
    IF p_id IS NULL THEN
        INSERT INTO lc_object (kind, id_business, name, id_group) VALUES (p_kind, v_bsn, v_name, op_ref(p_id_group))
        RETURNING id_lc_object INTO p_id;
    ELSE
        UPDATE lc_object SET name = v_name, id_group = op_ref(p_id_group) WHERE id_lc_object = p_id;
    END IF;
    RETURN p_id;
END;
$$;

-- Adds a local account to the business; returns its id.
CREATE OR REPLACE FUNCTION "LC_Acc_Add"(p_name text DEFAULT NULL, p_id_bsn integer DEFAULT NULL,
                                        p_id_group integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT lc_object_save('A', NULL, p_name, p_id_bsn, p_id_group) $$;

-- Renames a local account and moves it to a group.
CREATE OR REPLACE FUNCTION "LC_Acc_Edit"(p_id_acc integer DEFAULT NULL, p_name text DEFAULT NULL,
                                         p_id_group integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT lc_object_save('A', p_id_acc, p_name, NULL, p_id_group); SELECT 1 $$;

-- Adds a local warehouse to the business; returns its id.
CREATE OR REPLACE FUNCTION "LC_WH_Add"(p_name text DEFAULT NULL, p_id_bsn integer DEFAULT NULL,
                                       p_id_group integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT lc_object_save('W', NULL, p_name, p_id_bsn, p_id_group) $$;

-- Renames a local warehouse and moves it to a group.
CREATE OR REPLACE FUNCTION "LC_WH_Edit"(p_id_warehouse integer DEFAULT NULL, p_name text DEFAULT NULL,
                                        p_id_group integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT lc_object_save('W', p_id_warehouse, p_name, NULL, p_id_group); SELECT 1 $$;

-- Adds a local production unit to the business; returns its id.
CREATE OR REPLACE FUNCTION "LC_MN_Add"(p_name text DEFAULT NULL, p_id_bsn integer DEFAULT NULL,
                                       p_id_group integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT lc_object_save('M', NULL, p_name, p_id_bsn, p_id_group) $$;

-- Renames a local production unit and moves it to a group.
CREATE OR REPLACE FUNCTION "LC_MN_Edit"(p_id_manufact integer DEFAULT NULL, p_name text DEFAULT NULL,
                                        p_id_group integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT lc_object_save('M', p_id_manufact, p_name, NULL, p_id_group); SELECT 1 $$;

-- Local objects of a kind in the session user's businesses of the selector
-- (NULL, -13: all) where he holds p_uid (NULL: any), by group (NULL and -2
-- all, -1 none, an id that group).
CREATE OR REPLACE FUNCTION lc_object_list(p_kind char, p_id_business integer, p_uid integer, p_id_group integer)
RETURNS TABLE (id integer, id_business integer, name varchar, id_group integer, businessname varchar)
LANGUAGE sql STABLE AS $$
    SELECT o.id_lc_object, o.id_business, o.name, o.id_group, b.name
    FROM lc_object o
    JOIN business b ON b.id_business = o.id_business
    WHERE o.kind = p_kind
      AND o.id_business IN (SELECT x FROM qrt_business_scope(p_id_business) x
                            WHERE p_uid IS NULL OR qrt_has_right(p_uid, x))
      AND ref_group_match(p_id_group, o.id_group)
    ORDER BY o.name, o.id_lc_object
$$;

-- Local accounts, as lc_object_list gives them.
CREATE OR REPLACE FUNCTION "LC_ACC_AccGetList"(p_id_business integer DEFAULT NULL, p_id_user integer DEFAULT NULL,
                                               p_uid integer DEFAULT NULL, p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_acc integer, id_business integer, name varchar, id_group integer, businessname varchar)
LANGUAGE sql STABLE AS $$ SELECT * FROM lc_object_list('A', p_id_business, p_uid, p_id_group) $$;

-- Local warehouses, as lc_object_list gives them.
CREATE OR REPLACE FUNCTION "LC_WH_WHGetList"(p_id_business integer DEFAULT NULL, p_id_user integer DEFAULT NULL,
                                             p_uid integer DEFAULT NULL, p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_warehouse integer, id_business integer, name varchar, id_group integer, businessname varchar)
LANGUAGE sql STABLE AS $$ SELECT * FROM lc_object_list('W', p_id_business, p_uid, p_id_group) $$;

-- Local production units, as lc_object_list gives them.
CREATE OR REPLACE FUNCTION "LC_MN_ManufactGetList"(p_id_business integer DEFAULT NULL, p_id_user integer DEFAULT NULL,
                                                   p_uid integer DEFAULT NULL, p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_manufact integer, id_business integer, name varchar, id_group integer, businessname varchar)
LANGUAGE sql STABLE AS $$ SELECT * FROM lc_object_list('M', p_id_business, p_uid, p_id_group) $$;

-- Users working in a business of the session user. Passwords never leave the
-- database; logins and personal data only for an administrator or a holder of
-- right 13 there, others get ids and names.
CREATE OR REPLACE FUNCTION "LC_GetUserList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_user integer, firstname varchar, middlename varchar, lastname varchar, login varchar,
               password varchar, disabled boolean, pspseries varchar, pspnumber varchar, pspplace varchar,
               pspdate timestamp(3), pspaddr varchar, addrreal varchar, phones varchar, emails varchar,
               lastupdated bigint, orgpost varchar)
LANGUAGE sql STABLE AS $$
    SELECT u.id_user, u.firstname, u.middlename, u.lastname, CASE WHEN f.full THEN u.login END, NULL::varchar,
           u.disabled, CASE WHEN f.full THEN u.pspseries END, CASE WHEN f.full THEN u.pspnumber END,
           CASE WHEN f.full THEN u.pspplace END, CASE WHEN f.full THEN u.pspdate END,
           CASE WHEN f.full THEN u.pspaddr END, CASE WHEN f.full THEN u.addrreal END,
           CASE WHEN f.full THEN u.phones END, CASE WHEN f.full THEN u.emails END, u.last_updated,
           CASE WHEN f.full THEN u.orgpost END
    FROM users u
    CROSS JOIN (SELECT qrt_is_admin() OR qrt_has_right(13, p_id_business) AS full) f
    WHERE p_id_business IN (SELECT qrt_business_scope(p_id_business))
      AND p_id_business IN (SELECT qrt_user_businesses(u.id_user))
    ORDER BY u.lastname, u.firstname, u.id_user
$$;

-- Copies of a business (right 7) made in the period, one row per goods line
-- (one for a copy without lines), on their stored side.
CREATE OR REPLACE FUNCTION "LC_OP_OperGetList"(p_id_business integer DEFAULT NULL,
                                               p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
                                               p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_lc_oper integer, opervid integer, id_usercreator integer, creatorfio varchar, id_business integer,
               businessname varchar, businessnum varchar, datelocal timestamp(3), correct boolean,
               opertypein boolean, id_currencyoper integer, currencyopername varchar,
               currencyopershortname varchar, amountoper double precision, amountoper2 double precision,
               priceoper double precision, id_measure integer, measurename varchar, id_currencysys integer,
               currencysysname varchar, currencysysshortname varchar, summsys double precision, id_acc integer,
               id_warehouse integer, id_manufact integer, srcname varchar, id_repr integer, id_acc_ext integer,
               id_warehouse_ext integer, id_manufact_ext integer, reprname varchar, reprwhname varchar,
               id_goods integer, warename varchar, id_doctype integer, imp_paybasic varchar,
               accinv_payassignment varchar, contract varchar, checkdate timestamp(3), id_main integer,
               datevized timestamp(3), vized boolean, opcomment varchar,
               dig1 double precision, dig2 double precision, dig3 double precision, dig4 double precision,
               dig5 double precision, dig6 double precision, dig7 double precision, dig8 double precision,
               dig9 double precision, dig10 double precision, dig11 double precision, dig12 double precision,
               dig13 double precision, dig14 double precision, dig15 double precision,
               str1 varchar, str2 varchar, str3 varchar, str4 varchar, str5 varchar, str6 varchar, str7 varchar,
               str8 varchar, str9 varchar, str10 varchar, str11 varchar, str12 varchar, str13 varchar,
               str14 varchar, str15 varchar, koeff integer, koeffname varchar, is_mirr boolean,
               id_formaldistrib integer, formaldistribname varchar, id_funcdistrib integer,
               funcdistribname varchar, id_contragent integer, contragentname varchar, id_cagroup integer,
               sended boolean, summoper double precision, typename varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_lc_oper, c.opervid, c.id_usercreator, op_user_fio(c.id_usercreator), c.id_business, b.name, b.num,
           c.datelocal, c.correct, c.opertypein, c.id_currencyoper, co.name, co.shortname,
           w.amountoper::double precision,
           (w.amountoper * CASE WHEN c.opertypein THEN 1 ELSE -1 END)::double precision,
           coalesce(w.priceoper, c.priceoper)::double precision, w.id_measure, coalesce(me.shortname, me.name),
           c.id_currencysys, cs.name, cs.shortname, coalesce(w.summsys, c.summsys)::double precision, c.id_acc,
           c.id_warehouse, c.id_manufact, coalesce(a.name, wh.name, mn.name), c.id_repr, c.id_acc_ext,
           c.id_warehouse_ext, c.id_manufact_ext, coalesce(r.name, ax.name, whx.name, mnx.name), whx.name,
           w.id_goods, g.name, c.id_doctype, c.imp_paybasic, c.accinv_payassignment, c.contract, c.checkdate,
           c.id_main, c.checkdate, c.checkdate IS NOT NULL, c.opcomment, c.dig1, c.dig2, c.dig3, c.dig4, c.dig5,
           c.dig6, c.dig7, c.dig8, c.dig9, c.dig10, c.dig11, c.dig12, c.dig13, c.dig14, c.dig15, c.str1, c.str2,
           c.str3, c.str4, c.str5, c.str6, c.str7, c.str8, c.str9, c.str10, c.str11, c.str12, c.str13, c.str14,
           c.str15, c.koeff, op_koeff_name(c.koeff), false, c.id_formaldistrib, fd.name, c.id_funcdistrib, fu.name,
           ca.id_contragent, ca.name, ca.id_cagroup, c.sended,
           coalesce(CASE WHEN w.amountoper = 0 THEN w.priceoper ELSE round(w.amountoper * w.priceoper, 2) END,
                    c.priceoper)::double precision,
           op_type_name(c.opertypein)
    FROM lc_oper c
    JOIN business b ON b.id_business = c.id_business
    LEFT JOIN lc_oper_ware w ON w.id_lc_oper = c.id_lc_oper
    LEFT JOIN goods g ON g.id_goods = w.id_goods
    LEFT JOIN measure me ON me.id_measure = coalesce(w.id_measure, g.id_measure)
    LEFT JOIN currency co ON co.id_currency = c.id_currencyoper
    LEFT JOIN currency cs ON cs.id_currency = c.id_currencysys
    LEFT JOIN acc a ON a.id_acc = c.id_acc
    LEFT JOIN warehouse wh ON wh.id_warehouse = c.id_warehouse
    LEFT JOIN manufact mn ON mn.id_manufact = c.id_manufact
    LEFT JOIN repr r ON r.id_repr = c.id_repr
    LEFT JOIN contragent ca ON ca.id_contragent = r.id_contragent
    LEFT JOIN acc ax ON ax.id_acc = c.id_acc_ext
    LEFT JOIN warehouse whx ON whx.id_warehouse = c.id_warehouse_ext
    LEFT JOIN manufact mnx ON mnx.id_manufact = c.id_manufact_ext
    LEFT JOIN formal_distrib fd ON fd.id_formaldistrib = c.id_formaldistrib
    LEFT JOIN func_distrib fu ON fu.id_funcdistrib = c.id_funcdistrib
    WHERE c.id_business = ANY (op_journal_businesses(p_id_business, 7))
      AND (p_datefrom IS NULL OR c.datelocal >= p_datefrom)
      AND (p_dateto IS NULL OR c.datelocal < date_trunc('day', p_dateto - interval '1 millisecond') + interval '1 day')
    ORDER BY c.datelocal, c.id_lc_oper, w.id_lc_operware
$$;

-- One copy (right 7 in its business) as seen from one side: with p_is_mirr its
-- mirror half when the other object is an own account, warehouse or production
-- unit (direction inverted, own and other objects exchanged).
CREATE OR REPLACE FUNCTION "LC_OP_OperGetProp_v2"(p_id_lc_oper integer DEFAULT NULL, p_is_mirr boolean DEFAULT NULL)
RETURNS TABLE (id_lc_oper integer, datelocal timestamp(3), opervid integer, id_usercreator integer,
               creatorfio varchar, id_business integer, id_currencybsn integer, businessname varchar,
               businessnum varchar, correct boolean, opertypein boolean, id_currencyoper integer,
               currencyopername varchar, currencyopershortname varchar, priceoper double precision,
               id_currencysys integer, currencysysname varchar, currencysysshortname varchar,
               summsys double precision, id_acc integer, id_warehouse integer, id_manufact integer, srcname varchar,
               srcid_main integer, id_repr integer, id_acc_ext integer, id_warehouse_ext integer,
               id_manufact_ext integer, reprname varchar, reprid_main integer, koeff integer, koeffname varchar,
               checkdate timestamp(3), id_formaldistrib integer, formaldistribname varchar, id_funcdistrib integer,
               funcdistribname varchar, summoper double precision, typename varchar, hasviza boolean,
               id_doctype integer, imp_paybasic varchar, accinv_payassignment varchar, contract varchar,
               opercrnname varchar, currencybsnname varchar, opcomment varchar, opertypesign integer,
               haschild integer, dig1 double precision, dig2 double precision, dig3 double precision,
               dig4 double precision, dig5 double precision, dig6 double precision, dig7 double precision,
               dig8 double precision, dig9 double precision, dig10 double precision, dig11 double precision,
               dig12 double precision, dig13 double precision, dig14 double precision, dig15 double precision,
               str1 varchar, str2 varchar, str3 varchar, str4 varchar, str5 varchar, str6 varchar, str7 varchar,
               str8 varchar, str9 varchar, str10 varchar, str11 varchar, str12 varchar, str13 varchar,
               str14 varchar, str15 varchar, opervidname varchar, is_mirr boolean, id_acc_group integer,
               id_warehouse_group integer, id_manufact_group integer, id_lc_oper_ext integer,
               id_contragent integer, contragentname varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_lc_oper, c.datelocal, c.opervid, c.id_usercreator, op_user_fio(c.id_usercreator), c.id_business,
           b.id_currency, b.name, b.num, c.correct, s.tin, c.id_currencyoper, co.name, co.shortname,
           c.priceoper::double precision, c.id_currencysys, cs.name, cs.shortname, c.summsys::double precision,
           s.acc, s.wh, s.mn, coalesce(a.name, wh.name, mn.name), coalesce(a.id_main, wh.id_main, mn.id_main),
           c.id_repr, s.accx, s.whx, s.mnx, coalesce(r.name, ax.name, whx.name, mnx.name),
           coalesce(r.id_main, ax.id_main, whx.id_main, mnx.id_main), c.koeff, op_koeff_name(c.koeff), c.checkdate,
           c.id_formaldistrib, fd.name, c.id_funcdistrib, fu.name, c.priceoper::double precision,
           op_type_name(s.tin), c.checkdate IS NOT NULL, c.id_doctype, c.imp_paybasic, c.accinv_payassignment,
           c.contract, co.shortname, cb.shortname, c.opcomment, s.sign, 0,
           c.dig1, c.dig2, c.dig3, c.dig4, c.dig5, c.dig6, c.dig7, c.dig8, c.dig9, c.dig10, c.dig11, c.dig12,
           c.dig13, c.dig14, c.dig15, c.str1, c.str2, c.str3, c.str4, c.str5, c.str6, c.str7, c.str8, c.str9,
           c.str10, c.str11, c.str12, c.str13, c.str14, c.str15, op_kind_name(c.opervid), x.m, a.id_acc_group,
           wh.id_warehouse_group, mn.id_manufact_group, c.id_lc_oper_ext, ca.id_contragent, ca.name
    FROM lc_oper c
    CROSS JOIN LATERAL (SELECT coalesce(p_is_mirr, false)
                               AND num_nonnulls(c.id_acc_ext, c.id_warehouse_ext, c.id_manufact_ext) > 0 AS m) x
    CROSS JOIN LATERAL op_sides(x.m, c.opertypein, c.id_acc, c.id_acc_ext, c.id_warehouse, c.id_warehouse_ext,
                                c.id_manufact, c.id_manufact_ext) s
    JOIN business b ON b.id_business = c.id_business
    LEFT JOIN currency cb ON cb.id_currency = b.id_currency
    LEFT JOIN currency co ON co.id_currency = c.id_currencyoper
    LEFT JOIN currency cs ON cs.id_currency = c.id_currencysys
    LEFT JOIN acc a ON a.id_acc = s.acc
    LEFT JOIN warehouse wh ON wh.id_warehouse = s.wh
    LEFT JOIN manufact mn ON mn.id_manufact = s.mn
    LEFT JOIN repr r ON r.id_repr = c.id_repr
    LEFT JOIN contragent ca ON ca.id_contragent = r.id_contragent
    LEFT JOIN acc ax ON ax.id_acc = s.accx
    LEFT JOIN warehouse whx ON whx.id_warehouse = s.whx
    LEFT JOIN manufact mnx ON mnx.id_manufact = s.mnx
    LEFT JOIN formal_distrib fd ON fd.id_formaldistrib = c.id_formaldistrib
    LEFT JOIN func_distrib fu ON fu.id_funcdistrib = c.id_funcdistrib
    WHERE c.id_lc_oper = p_id_lc_oper AND c.id_business = ANY (op_journal_businesses(c.id_business, 7))
$$;

-- An empty copy (right 7 in its business).
CREATE OR REPLACE FUNCTION "LC_OP_EmptyOperGetProp"(p_id_lc_oper integer DEFAULT NULL)
RETURNS TABLE (id_lc_oper integer, opervid integer, id_usercreator integer, creatorfio varchar, opertypein boolean,
               datelocal timestamp(3), id_doctype integer, doctypename varchar, contract varchar,
               opcomment varchar, id_business integer, businessname varchar, imp_paybasic varchar,
               accinv_payassignment varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_lc_oper, c.opervid, c.id_usercreator, op_user_fio(c.id_usercreator), c.opertypein, c.datelocal,
           c.id_doctype, d.name, c.contract, c.opcomment, c.id_business, b.name, c.imp_paybasic,
           c.accinv_payassignment
    FROM lc_oper c
    JOIN business b ON b.id_business = c.id_business
    LEFT JOIN doc_type d ON d.id_doctype = c.id_doctype
    WHERE c.id_lc_oper = p_id_lc_oper AND c.id_business = ANY (op_journal_businesses(c.id_business, 7))
$$;

-- Goods lines of a copy (right 7 in its business).
CREATE OR REPLACE FUNCTION "LC_OP_OperWareGet"(p_id_lc_oper integer DEFAULT NULL)
RETURNS TABLE (id_lc_operware integer, id_lc_oper integer, amountoper double precision, id_measure integer,
               priceoper double precision, summsys double precision, id_goods integer, measurename varchar,
               realkoef double precision, amountoperbasems double precision, warename varchar, wareid_main integer)
LANGUAGE sql STABLE AS $$
    SELECT w.id_lc_operware, w.id_lc_oper, w.amountoper::double precision, w.id_measure,
           w.priceoper::double precision, w.summsys::double precision, w.id_goods, coalesce(m.shortname, m.name),
           w.realkoef::double precision, (w.amountoper * w.realkoef)::double precision, g.name, g.id_main
    FROM lc_oper_ware w
    JOIN lc_oper c ON c.id_lc_oper = w.id_lc_oper
    JOIN goods g ON g.id_goods = w.id_goods
    LEFT JOIN measure m ON m.id_measure = coalesce(w.id_measure, g.id_measure)
    WHERE w.id_lc_oper = p_id_lc_oper AND c.id_business = ANY (op_journal_businesses(c.id_business, 7))
    ORDER BY w.id_lc_operware
$$;

-- The extra parameters of a business (right 7) with the values of a copy
-- (none for a NULL copy).
CREATE OR REPLACE FUNCTION "LC_OperExtDataGet_v2"(p_id_lc_oper integer DEFAULT NULL,
                                                  p_id_business integer DEFAULT NULL)
RETURNS TABLE (type integer, numprm integer, parname varchar, visible boolean, digval double precision,
               strval varchar, dateval timestamp(3), id_oper_extdata integer, id_lc_oper integer)
LANGUAGE sql STABLE AS $$
    SELECT n.type, n.numprm, n.parname, n.visible, e.digval, e.strval, e.dateval, e.id_oper_extdata,
           p_id_lc_oper
    FROM oper_extdata_names n
    LEFT JOIN lc_oper_extdata e ON e.id_lc_oper = p_id_lc_oper AND e.type = n.type AND e.numprm = n.numprm
    WHERE n.id_business = p_id_business AND p_id_business = ANY (op_journal_businesses(p_id_business, 7))
    ORDER BY n.ordnum, n.type, n.numprm
$$;
