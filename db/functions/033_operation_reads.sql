-- Reading one operation (its header as the editors show it, empty operations)
-- and the small families around operations: distribution dictionaries,
-- document types, buffers and the extra data of operations.

-- Display name of an operation kind.
CREATE OR REPLACE FUNCTION op_kind_name(p_opervid integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_opervid
        WHEN 0 THEN 'Пустая' WHEN 1 THEN 'Складская операция' WHEN 2 THEN 'Финансовая операция'
        WHEN 3 THEN 'Услуги' WHEN 4 THEN 'Взаимозачет' WHEN -1 THEN 'Курсовая разница'
        WHEN 101 THEN 'Ввод складских остатков' WHEN 102 THEN 'Ввод финансовых остатков'
        WHEN 103 THEN 'Ввод остатков по услугам' WHEN 201 THEN 'Резерв'
    END::varchar
$$;

-- Display name of an operation's nature: 0 settlement with the counterparty, 1 profit, -1 costs.
CREATE OR REPLACE FUNCTION op_koeff_name(p_koeff integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_koeff WHEN 0 THEN 'Расчеты с контрагентом' WHEN 1 THEN 'Прибыль' WHEN -1 THEN 'Затраты' END::varchar
$$;

-- Display name of a direction: incoming or outgoing operation.
CREATE OR REPLACE FUNCTION op_type_name(p_in boolean) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_in THEN 'Приходная операция' ELSE 'Расходная операция' END::varchar
$$;

-- Full name of a user: last, first and middle name.
CREATE OR REPLACE FUNCTION op_user_fio(p_id_user integer) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT nullif(btrim(concat_ws(' ', u.lastname, u.firstname, u.middlename)), '')::varchar
    FROM users u WHERE u.id_user = p_id_user
$$;

-- An operation as seen from one side: the stored side, or with p_mirr its
-- mirror half when it has one (op_has_mirror: direction inverted, own and
-- other objects exchanged). The mirror of any other operation is its stored
-- side.
CREATE OR REPLACE FUNCTION op_side(p_mirr boolean) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(p_mirr, false)
$$;

-- One operation (or a pending revision, for the revisions dialog) as op_side
-- describes it, when the session user may see it; no row for an unknown or
-- hidden one.
CREATE OR REPLACE FUNCTION op_half(p_id_oper integer, p_mirr boolean)
RETURNS SETOF oper
LANGUAGE plpgsql STABLE AS $$
DECLARE
    o oper%ROWTYPE;
    x integer;
BEGIN
    SELECT * INTO o FROM oper WHERE id_oper = p_id_oper
      AND op_oper_visible(id_business, id_repr, id_acc, id_acc_ext);
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF op_side(p_mirr)
       AND op_has_mirror(o.id_acc, o.id_acc_ext, o.id_warehouse, o.id_warehouse_ext, o.id_manufact, o.id_manufact_ext) THEN
        o.opertypein := NOT o.opertypein;
        x := o.id_acc; o.id_acc := o.id_acc_ext; o.id_acc_ext := x;
        x := o.id_warehouse; o.id_warehouse := o.id_warehouse_ext; o.id_warehouse_ext := x;
        x := o.id_manufact; o.id_manufact := o.id_manufact_ext; o.id_manufact_ext := x;
    END IF;
    RETURN NEXT o;
END;
$$;

-- The header before it carried the row version.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_proc p WHERE p.proname = 'OP_OperGetProp_v2'
               AND NOT 'rowversion' = ANY (p.proargnames)) THEN
        DROP FUNCTION "OP_OperGetProp_v2"(integer, boolean);
    END IF;
END;
$$;

-- The header of an operation for the editors, on the side asked for; id -1
-- gives one empty template row (id -1, every other value empty). RowVersion is
-- the operation's row version, which a change sends back ("OP_OperEdit_v2").
CREATE OR REPLACE FUNCTION "OP_OperGetProp_v2"(p_id_oper integer DEFAULT NULL, p_is_mirr boolean DEFAULT NULL)
RETURNS TABLE (id_oper integer, id_operparent integer, id_old_oper integer, datecreate timestamp(3),
               id_lc_oper integer, opervid integer, id_usercreator integer, creatorfio varchar, id_business integer,
               id_currencybsn integer, businessname varchar, businessnum varchar, datelocal timestamp(3),
               correct boolean, opertypein boolean, id_currencyoper integer, currencyopername varchar,
               currencyopershortname varchar, priceoper double precision, rateoper double precision,
               id_currencysys integer, currencysysname varchar, currencysysshortname varchar,
               summsys double precision, ratesys double precision, id_acc integer, id_warehouse integer,
               id_manufact integer, srcname varchar, srcid_main integer, id_repr integer, id_acc_ext integer,
               id_warehouse_ext integer, id_manufact_ext integer, reprname varchar, reprid_main integer,
               id_currencyinv integer, rateinv double precision, currencyinvname varchar,
               currencyinvshortname varchar, koeff integer, koeffname varchar, checkdate timestamp(3),
               checkerfio varchar, id_formaldistrib integer, formaldistribname varchar, id_funcdistrib integer,
               funcdistribname varchar, deleted boolean, id_contragent integer, contragentname varchar,
               id_cagroup integer, summoper double precision, typename varchar, hasviza boolean,
               operstate integer, hidedoper boolean, ratemain double precision, id_repr_ex integer,
               id_doctype integer, imp_paybasic varchar, accinv_payassignment varchar, contract varchar,
               opercrnname varchar, blocked boolean, currencybsnname varchar, opcomment varchar,
               realdatacreate timestamp(3), opertypesign integer, haschild integer,
               dig1 double precision, dig2 double precision, dig3 double precision, dig4 double precision,
               dig5 double precision, dig6 double precision, dig7 double precision, dig8 double precision,
               dig9 double precision, dig10 double precision, dig11 double precision, dig12 double precision,
               dig13 double precision, dig14 double precision, dig15 double precision,
               str1 varchar, str2 varchar, str3 varchar, str4 varchar, str5 varchar, str6 varchar, str7 varchar,
               str8 varchar, str9 varchar, str10 varchar, str11 varchar, str12 varchar, str13 varchar,
               str14 varchar, str15 varchar, opervidname varchar, is_mirr boolean, id_acc_group integer,
               id_warehouse_group integer, id_manufact_group integer, opernum varchar, id_replicator integer,
               vatin boolean, rowversion bigint)
LANGUAGE plpgsql STABLE ROWS 1 SET plan_cache_mode = force_generic_plan AS $$
#variable_conflict use_column
DECLARE
    o oper%ROWTYPE;
    v_bsn business%ROWTYPE;
    v_cur_bsn currency%ROWTYPE;
    v_cur_oper currency%ROWTYPE;
    v_cur_sys currency%ROWTYPE;
    v_cur_inv currency%ROWTYPE;
    v_acc acc%ROWTYPE;
    v_wh warehouse%ROWTYPE;
    v_mf manufact%ROWTYPE;
    v_repr repr%ROWTYPE;
    v_ca contragent%ROWTYPE;
    v_acc_ext acc%ROWTYPE;
    v_wh_ext warehouse%ROWTYPE;
    v_mf_ext manufact%ROWTYPE;
    v_formal formal_distrib%ROWTYPE;
    v_func func_distrib%ROWTYPE;
BEGIN
    -- Each read is by primary key, so its plan stays cheap and cached for the session.
    SELECT * INTO o FROM op_half(p_id_oper, p_is_mirr);
    IF NOT FOUND AND p_id_oper IS DISTINCT FROM -1 THEN
        RETURN;
    END IF;
    SELECT * INTO v_bsn FROM business t WHERE t.id_business = o.id_business;
    SELECT * INTO v_cur_bsn FROM currency t WHERE t.id_currency = v_bsn.id_currency;
    SELECT * INTO v_cur_oper FROM currency t WHERE t.id_currency = o.id_currencyoper;
    SELECT * INTO v_cur_sys FROM currency t WHERE t.id_currency = o.id_currencysys;
    SELECT * INTO v_cur_inv FROM currency t WHERE t.id_currency = o.id_currencyinv;
    SELECT * INTO v_acc FROM acc t WHERE t.id_acc = o.id_acc;
    SELECT * INTO v_wh FROM warehouse t WHERE t.id_warehouse = o.id_warehouse;
    SELECT * INTO v_mf FROM manufact t WHERE t.id_manufact = o.id_manufact;
    SELECT * INTO v_repr FROM repr t WHERE t.id_repr = o.id_repr;
    SELECT * INTO v_ca FROM contragent t WHERE t.id_contragent = v_repr.id_contragent;
    SELECT * INTO v_acc_ext FROM acc t WHERE t.id_acc = o.id_acc_ext;
    SELECT * INTO v_wh_ext FROM warehouse t WHERE t.id_warehouse = o.id_warehouse_ext;
    SELECT * INTO v_mf_ext FROM manufact t WHERE t.id_manufact = o.id_manufact_ext;
    SELECT * INTO v_formal FROM formal_distrib t WHERE t.id_formaldistrib = o.id_formaldistrib;
    SELECT * INTO v_func FROM func_distrib t WHERE t.id_funcdistrib = o.id_funcdistrib;
    RETURN QUERY
    SELECT coalesce(o.id_oper, -1), o.id_operparent, o.id_old_oper, o.datecreate, o.id_lc_oper, o.opervid,
           o.id_usercreator, op_user_fio(o.id_usercreator), o.id_business, v_bsn.id_currency, v_bsn.name,
           v_bsn.num, o.datelocal, o.correct, o.opertypein, o.id_currencyoper, v_cur_oper.name,
           v_cur_oper.shortname, o.priceoper::double precision, o.rateoper, o.id_currencysys, v_cur_sys.name,
           v_cur_sys.shortname, o.summsys::double precision, o.ratesys, o.id_acc, o.id_warehouse, o.id_manufact,
           coalesce(v_acc.name, v_wh.name, v_mf.name), coalesce(v_acc.id_main, v_wh.id_main, v_mf.id_main),
           o.id_repr, o.id_acc_ext, o.id_warehouse_ext, o.id_manufact_ext,
           coalesce(v_repr.name, v_acc_ext.name, v_wh_ext.name, v_mf_ext.name),
           coalesce(v_repr.id_main, v_acc_ext.id_main, v_wh_ext.id_main, v_mf_ext.id_main),
           o.id_currencyinv, o.rateinv, v_cur_inv.name, v_cur_inv.shortname, o.koeff, op_koeff_name(o.koeff),
           o.checkdate, CASE WHEN o.checkdate IS NOT NULL THEN op_user_fio(o.id_userchecker) END,
           o.id_formaldistrib, v_formal.name, o.id_funcdistrib, v_func.name, o.deleted, v_ca.id_contragent,
           v_ca.name, v_ca.id_cagroup, o.priceoper::double precision, op_type_name(o.opertypein),
           o.checkdate IS NOT NULL, o.operstate, o.hidedoper, o.ratemain, o.id_repr_ex, o.id_doctype,
           o.imp_paybasic, o.accinv_payassignment, o.contract, v_cur_oper.shortname, o.blocked,
           v_cur_bsn.shortname, o.opcomment, o.realdatacreate, CASE WHEN o.opertypein THEN 1 ELSE -1 END,
           (SELECT count(*)::integer FROM oper c WHERE c.id_operparent = o.id_oper AND NOT c.pending AND NOT c.deleted),
           o.dig1, o.dig2, o.dig3, o.dig4, o.dig5, o.dig6, o.dig7, o.dig8, o.dig9, o.dig10, o.dig11, o.dig12,
           o.dig13, o.dig14, o.dig15, o.str1, o.str2, o.str3, o.str4, o.str5, o.str6, o.str7, o.str8, o.str9,
           o.str10, o.str11, o.str12, o.str13, o.str14, o.str15, op_kind_name(o.opervid),
           op_side(p_is_mirr) AND op_has_mirror(o.id_acc, o.id_acc_ext, o.id_warehouse, o.id_warehouse_ext,
                                                o.id_manufact, o.id_manufact_ext),
           v_acc.id_acc_group, v_wh.id_warehouse_group, v_mf.id_manufact_group,
           coalesce(o.opernum, o.id_oper::text)::varchar, o.id_replicator, o.vatin,
           CASE WHEN o.id_oper IS NOT NULL THEN coalesce(o.last_updated, 0) END;
END;
$$;

-- The data sheet of an operation or of a pending revision (the revisions
-- dialog shows both): its header ("OP_OperGetProp_v2"), the first goods line
-- and the other warehouse apart from the other object. No row for an operation
-- the session user may not see.
CREATE OR REPLACE FUNCTION "OP_OperGetData"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (businessname varchar, opervid integer, datelocal timestamp(3), typename varchar, correct boolean,
               srcname varchar, srcid_main integer, reprname varchar, reprid_main integer, reprwhname varchar,
               reprwhid_main integer, warename varchar, wareid_main integer, amountoper double precision,
               measurename varchar, priceoper double precision, currencyopershortname varchar,
               priceinv double precision, currencyinvshortname varchar, summoper double precision,
               summsys double precision, currencysysshortname varchar, creatorfio varchar, imp_paybasic varchar,
               accinv_payassignment varchar, contract varchar)
LANGUAGE sql STABLE AS $$
    SELECT p.businessname, p.opervid, coalesce(p.datelocal, p.datecreate), p.typename, p.correct, p.srcname,
           p.srcid_main, CASE WHEN wx.id_warehouse IS NULL THEN p.reprname END,
           CASE WHEN wx.id_warehouse IS NULL THEN p.reprid_main END, wx.name, wx.id_main, g.name, g.id_main,
           l.amountoper::double precision, coalesce(me.shortname, me.name),
           coalesce(l.priceoper::double precision, p.priceoper), p.currencyopershortname,
           l.priceinv::double precision, p.currencyinvshortname, p.summoper, nullif(p.summsys, 0),
           p.currencysysshortname, p.creatorfio, p.imp_paybasic, p.accinv_payassignment, p.contract
    FROM "OP_OperGetProp_v2"(p_id_oper, false) p
    LEFT JOIN warehouse wx ON wx.id_warehouse = p.id_warehouse_ext
    LEFT JOIN LATERAL (SELECT * FROM oper_ware x WHERE x.id_oper = p.id_oper ORDER BY x.id_operware LIMIT 1) l ON true
    LEFT JOIN goods g ON g.id_goods = l.id_goods
    LEFT JOIN measure me ON me.id_measure = coalesce(l.id_measure, g.id_measure)
    WHERE p.id_oper <> -1
$$;

-- An empty operation's header; no row for another kind.
CREATE OR REPLACE FUNCTION "OP_EmptyOperGetProp"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (opervid integer, id_usercreator integer, creatorfio varchar, opertypein boolean,
               datelocal timestamp(3), id_doctype integer, doctypename varchar, contract varchar, opcomment varchar,
               id_oper integer, id_business integer, businessname varchar, checkdate timestamp(3),
               imp_paybasic varchar, accinv_payassignment varchar)
LANGUAGE sql STABLE AS $$
    SELECT o.opervid, o.id_usercreator, op_user_fio(o.id_usercreator), o.opertypein, o.datelocal, o.id_doctype,
           d.name, o.contract, o.opcomment, o.id_oper, o.id_business, b.name, o.checkdate, o.imp_paybasic,
           o.accinv_payassignment
    FROM oper o
    JOIN business b ON b.id_business = o.id_business
    LEFT JOIN doc_type d ON d.id_doctype = o.id_doctype
    WHERE o.id_oper = p_id_oper AND o.opervid = 0 AND NOT o.pending AND op_visible(o.id_business)
$$;

-- The older form of an empty operation's header; Body is not kept (NULL).
CREATE OR REPLACE FUNCTION "OP_old_EmptyOperGetProp"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_oper integer, id_operparent integer, opervid integer, opertypein boolean, id_usercreator integer,
               creatorfio varchar, datelocal timestamp(3), body varchar, opcomment varchar)
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, o.id_operparent, o.opervid, o.opertypein, o.id_usercreator, op_user_fio(o.id_usercreator),
           o.datelocal, NULL::varchar, o.opcomment
    FROM oper o
    WHERE o.id_oper = p_id_oper AND o.opervid = 0 AND NOT o.pending AND op_visible(o.id_business)
$$;

-- Document types.
CREATE OR REPLACE FUNCTION "OP_DocTypeGetList"()
RETURNS TABLE (id_doctype integer, name varchar, lastupdated bigint, id_main integer)
LANGUAGE sql STABLE AS $$
    SELECT d.id_doctype, d.name, d.last_updated, d.id_main FROM doc_type d
    WHERE qrt_session_user() IS NOT NULL
    ORDER BY d.name COLLATE "ru-x-icu", d.id_doctype
$$;

-- Distribution dictionaries of a business: lists, and add, rename, delete
-- with the reference-data right (10) of the business. Names are unique in the
-- business without letter case; a deleted item leaves the operations.
CREATE OR REPLACE FUNCTION "OP_FuncDistribGetList"(p_id_bsn integer DEFAULT NULL)
RETURNS TABLE (id_funcdistrib integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT f.id_funcdistrib, f.name FROM func_distrib f
    WHERE f.id_bsn = p_id_bsn AND op_visible(f.id_bsn)
    ORDER BY f.name COLLATE "ru-x-icu", f.id_funcdistrib
$$;

-- The formal distribution dictionary of a business, by name.
CREATE OR REPLACE FUNCTION "OP_FormalDistribGetList"(p_id_bsn integer DEFAULT NULL)
RETURNS TABLE (id_formaldistrib integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT f.id_formaldistrib, f.name FROM formal_distrib f
    WHERE f.id_bsn = p_id_bsn AND op_visible(f.id_bsn)
    ORDER BY f.name COLLATE "ru-x-icu", f.id_formaldistrib
$$;

-- A distribution item's name trimmed; refused when empty or longer than 50.
CREATE OR REPLACE FUNCTION op_distrib_name(p_name text) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(coalesce(p_name, '')) = '' THEN
        RAISE EXCEPTION 'Не введено название';
    END IF;
    RETURN op_text(btrim(p_name), 50, 'Название');
END;
$$;

-- Refuses a distribution name the business already has.
CREATE OR REPLACE FUNCTION op_distrib_unique(p_exists boolean) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_exists THEN
        RAISE EXCEPTION 'Такое название уже есть в бизнесе';
    END IF;
END;
$$;

-- Adds a functional distribution item to the business; returns its id.
CREATE OR REPLACE FUNCTION "OP_FuncDistribAdd"(p_name text DEFAULT NULL, p_id_bsn integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(p_id_bsn);
    PERFORM op_distrib_unique(EXISTS (SELECT 1 FROM func_distrib f WHERE f.id_bsn = p_id_bsn
                                      AND lower(f.name) = lower(btrim(p_name))));
    INSERT INTO func_distrib (id_bsn, name) VALUES (p_id_bsn, op_distrib_name(p_name)) RETURNING id_funcdistrib INTO v_id;
    RETURN v_id;
END;
$$;

-- Renames a functional distribution item.
CREATE OR REPLACE FUNCTION "OP_FuncDistribEdit"(p_id_funcdistrib integer DEFAULT NULL, p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := ref_found((SELECT f.id_bsn FROM func_distrib f WHERE f.id_funcdistrib = p_id_funcdistrib),
                               'Функциональное распределение не найдено');
BEGIN
    PERFORM ref_require_right(v_bsn);
    PERFORM op_distrib_unique(EXISTS (SELECT 1 FROM func_distrib f WHERE f.id_bsn = v_bsn
                                      AND lower(f.name) = lower(btrim(p_name)) AND f.id_funcdistrib <> p_id_funcdistrib));
    UPDATE func_distrib SET name = op_distrib_name(p_name) WHERE id_funcdistrib = p_id_funcdistrib;
    RETURN 1;
END;
$$;

-- Deletes a functional distribution item; refused while operations name it.
CREATE OR REPLACE FUNCTION "OP_FuncDistribDel"(p_id_funcdistrib integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found((SELECT f.id_bsn FROM func_distrib f WHERE f.id_funcdistrib = p_id_funcdistrib),
                                        'Функциональное распределение не найдено'));
    DELETE FROM func_distrib WHERE id_funcdistrib = p_id_funcdistrib;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Функциональное распределение', ref_usage('func_distrib', ARRAY[p_id_funcdistrib]));
END;
$$;

-- Adds a formal distribution item to the business; returns its id.
CREATE OR REPLACE FUNCTION "OP_FormalDistribAdd"(p_name text DEFAULT NULL, p_id_bsn integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(p_id_bsn);
    PERFORM op_distrib_unique(EXISTS (SELECT 1 FROM formal_distrib f WHERE f.id_bsn = p_id_bsn
                                      AND lower(f.name) = lower(btrim(p_name))));
    INSERT INTO formal_distrib (id_bsn, name) VALUES (p_id_bsn, op_distrib_name(p_name))
    RETURNING id_formaldistrib INTO v_id;
    RETURN v_id;
END;
$$;

-- Renames a formal distribution item.
CREATE OR REPLACE FUNCTION "OP_FormalDistribEdit"(p_id_formaldistrib integer DEFAULT NULL, p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := ref_found((SELECT f.id_bsn FROM formal_distrib f WHERE f.id_formaldistrib = p_id_formaldistrib),
                               'Формальное распределение не найдено');
BEGIN
    PERFORM ref_require_right(v_bsn);
    PERFORM op_distrib_unique(EXISTS (SELECT 1 FROM formal_distrib f WHERE f.id_bsn = v_bsn
                                      AND lower(f.name) = lower(btrim(p_name))
                                      AND f.id_formaldistrib <> p_id_formaldistrib));
    UPDATE formal_distrib SET name = op_distrib_name(p_name) WHERE id_formaldistrib = p_id_formaldistrib;
    RETURN 1;
END;
$$;

-- Deletes a formal distribution item; refused while operations name it.
CREATE OR REPLACE FUNCTION "OP_FormalDistribDel"(p_id_formaldistrib integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found((SELECT f.id_bsn FROM formal_distrib f
                                         WHERE f.id_formaldistrib = p_id_formaldistrib),
                                        'Формальное распределение не найдено'));
    DELETE FROM formal_distrib WHERE id_formaldistrib = p_id_formaldistrib;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Формальное распределение', ref_usage('formal_distrib', ARRAY[p_id_formaldistrib]));
END;
$$;

-- Extra data of operations. The dictionary of a business has 45 fixed rows
-- (type 1 number, 2 text, 3 date; numbers 1 to 15): they are renamed, shown or
-- hidden, never created or deleted (an "add" names an existing row), with the
-- reference-data right. Values live in the operation's Dig/Str/Date columns.
CREATE OR REPLACE FUNCTION "OP_OperExtDataNamez"(p_id_business integer DEFAULT NULL, p_visible boolean DEFAULT NULL)
RETURNS TABLE (id_oper_extdatanames integer, id_business integer, type integer, numprm integer, parname varchar,
               visible boolean, needsend boolean, ordnum integer)
LANGUAGE sql STABLE AS $$
    SELECT n.id_oper_extdatanames, n.id_business, n.type, n.numprm, n.parname, n.visible, n.needsend, n.ordnum
    FROM oper_extdata_names n
    WHERE n.id_business = p_id_business AND op_visible(n.id_business)
      AND (p_visible IS NULL OR n.visible = p_visible)
    ORDER BY n.ordnum, n.type, n.numprm
$$;

-- Renames, shows or hides, marks for sending and orders one extra parameter of a business, found by
-- its id or by business, type and number.
CREATE OR REPLACE FUNCTION "OP_Oper_ExtDataNamesEdit"(
    p_id_oper_extdatanames integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_type integer DEFAULT NULL,
    p_numprm integer DEFAULT NULL, p_parname text DEFAULT NULL, p_visible boolean DEFAULT NULL,
    p_needsend boolean DEFAULT NULL, p_ordnum integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer;
BEGIN
    SELECT n.id_business INTO v_bsn FROM oper_extdata_names n
    WHERE n.id_oper_extdatanames = p_id_oper_extdatanames
       OR (p_id_oper_extdatanames IS NULL AND n.id_business = p_id_business AND n.type = p_type
           AND n.numprm = p_numprm);
    PERFORM ref_require_right(ref_found(v_bsn, 'Дополнительный параметр не найден'));
    UPDATE oper_extdata_names n
    SET parname = op_text(nullif(btrim(p_parname), ''), 100, 'Название параметра'),
        visible = coalesce(p_visible, n.visible), needsend = coalesce(p_needsend, n.needsend),
        ordnum = coalesce(p_ordnum, n.ordnum)
    WHERE n.id_oper_extdatanames = p_id_oper_extdatanames
       OR (p_id_oper_extdatanames IS NULL AND n.id_business = p_id_business AND n.type = p_type
           AND n.numprm = p_numprm);
    RETURN 1;
END;
$$;

-- Renames and shows or hides one extra parameter (the older member).
CREATE OR REPLACE FUNCTION "OP_OperExtDataEdit"(
    p_id_oper_extdatanames integer DEFAULT NULL, p_id_business integer DEFAULT NULL, p_type integer DEFAULT NULL,
    p_numprm integer DEFAULT NULL, p_parname text DEFAULT NULL, p_visible boolean DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_Oper_ExtDataNamesEdit"(p_id_oper_extdatanames, p_id_business, p_type, p_numprm, p_parname, p_visible)
$$;

-- Names the extra parameter of a business with that type and number (the rows exist already).
CREATE OR REPLACE FUNCTION "OP_OperExtDataAdd"(
    p_id_business integer DEFAULT NULL, p_type integer DEFAULT NULL, p_numprm integer DEFAULT NULL,
    p_parname text DEFAULT NULL, p_visible boolean DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_Oper_ExtDataNamesEdit"(NULL, p_id_business, p_type, p_numprm, p_parname, p_visible)
$$;

-- The 45 extra parameters of an operation's business with the operation's
-- values (a new operation, id NULL or -1: the dictionary with empty values).
CREATE OR REPLACE FUNCTION "OP_OperExtDataGet_v2"(p_id_oper integer DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_oper_extdata integer, id_oper integer, type integer, numprm integer, parname varchar,
               visible boolean, digval double precision, strval varchar, dateval timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT (n.type - 1) * 15 + n.numprm, o.id_oper, n.type, n.numprm, n.parname, n.visible, v.digval, v.strval,
           v.dateval
    FROM (SELECT coalesce((SELECT x.id_business FROM oper x WHERE x.id_oper = p_id_oper AND NOT x.pending),
                          p_id_business) AS id_business) b
    JOIN oper_extdata_names n ON n.id_business = b.id_business
    LEFT JOIN oper o ON o.id_oper = p_id_oper AND NOT o.pending
    LEFT JOIN LATERAL (SELECT x.digval, x.strval, x.dateval
                       FROM (VALUES (1, 1, o.dig1, NULL::varchar, NULL::timestamp),
                    (1, 2, o.dig2, NULL::varchar, NULL::timestamp),
                    (1, 3, o.dig3, NULL::varchar, NULL::timestamp),
                    (1, 4, o.dig4, NULL::varchar, NULL::timestamp),
                    (1, 5, o.dig5, NULL::varchar, NULL::timestamp),
                    (1, 6, o.dig6, NULL::varchar, NULL::timestamp),
                    (1, 7, o.dig7, NULL::varchar, NULL::timestamp),
                    (1, 8, o.dig8, NULL::varchar, NULL::timestamp),
                    (1, 9, o.dig9, NULL::varchar, NULL::timestamp),
                    (1, 10, o.dig10, NULL::varchar, NULL::timestamp),
                    (1, 11, o.dig11, NULL::varchar, NULL::timestamp),
                    (1, 12, o.dig12, NULL::varchar, NULL::timestamp),
                    (1, 13, o.dig13, NULL::varchar, NULL::timestamp),
                    (1, 14, o.dig14, NULL::varchar, NULL::timestamp),
                    (1, 15, o.dig15, NULL::varchar, NULL::timestamp),
                    (2, 1, NULL::double precision, o.str1, NULL::timestamp),
                    (2, 2, NULL::double precision, o.str2, NULL::timestamp),
                    (2, 3, NULL::double precision, o.str3, NULL::timestamp),
                    (2, 4, NULL::double precision, o.str4, NULL::timestamp),
                    (2, 5, NULL::double precision, o.str5, NULL::timestamp),
                    (2, 6, NULL::double precision, o.str6, NULL::timestamp),
                    (2, 7, NULL::double precision, o.str7, NULL::timestamp),
                    (2, 8, NULL::double precision, o.str8, NULL::timestamp),
                    (2, 9, NULL::double precision, o.str9, NULL::timestamp),
                    (2, 10, NULL::double precision, o.str10, NULL::timestamp),
                    (2, 11, NULL::double precision, o.str11, NULL::timestamp),
                    (2, 12, NULL::double precision, o.str12, NULL::timestamp),
                    (2, 13, NULL::double precision, o.str13, NULL::timestamp),
                    (2, 14, NULL::double precision, o.str14, NULL::timestamp),
                    (2, 15, NULL::double precision, o.str15, NULL::timestamp),
                    (3, 1, NULL::double precision, NULL::varchar, o.date1),
                    (3, 2, NULL::double precision, NULL::varchar, o.date2),
                    (3, 3, NULL::double precision, NULL::varchar, o.date3),
                    (3, 4, NULL::double precision, NULL::varchar, o.date4),
                    (3, 5, NULL::double precision, NULL::varchar, o.date5),
                    (3, 6, NULL::double precision, NULL::varchar, o.date6),
                    (3, 7, NULL::double precision, NULL::varchar, o.date7),
                    (3, 8, NULL::double precision, NULL::varchar, o.date8),
                    (3, 9, NULL::double precision, NULL::varchar, o.date9),
                    (3, 10, NULL::double precision, NULL::varchar, o.date10),
                    (3, 11, NULL::double precision, NULL::varchar, o.date11),
                    (3, 12, NULL::double precision, NULL::varchar, o.date12),
                    (3, 13, NULL::double precision, NULL::varchar, o.date13),
                    (3, 14, NULL::double precision, NULL::varchar, o.date14),
                    (3, 15, NULL::double precision, NULL::varchar, o.date15)) AS x(type, numprm, digval, strval, dateval)
                       WHERE x.type = n.type AND x.numprm = n.numprm) v ON o.id_oper IS NOT NULL
    WHERE (SELECT op_visible(b.id_business))
    ORDER BY n.ordnum, n.type, n.numprm
$$;

-- Writes one extra value of an operation (type 1 number, 2 text, 3 date),
-- under the rules of any change of the operation.
CREATE OR REPLACE FUNCTION "OP_OperExtDataEdit_v2"(
    p_id_oper integer DEFAULT NULL, p_type integer DEFAULT NULL, p_numprm integer DEFAULT NULL,
    p_digval double precision DEFAULT NULL, p_strval text DEFAULT NULL, p_dateval timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    IF p_type NOT BETWEEN 1 AND 3 OR p_numprm NOT BETWEEN 1 AND 15 OR p_type IS NULL OR p_numprm IS NULL THEN
        RAISE EXCEPTION 'Неверный дополнительный параметр: % %', p_type, p_numprm;
    END IF;
    p_strval := op_text(p_strval, 100, 'Дополнительный параметр');
    UPDATE oper SET
        dig1 = CASE WHEN p_type = 1 AND p_numprm = 1 THEN p_digval ELSE dig1 END,
        dig2 = CASE WHEN p_type = 1 AND p_numprm = 2 THEN p_digval ELSE dig2 END,
        dig3 = CASE WHEN p_type = 1 AND p_numprm = 3 THEN p_digval ELSE dig3 END,
        dig4 = CASE WHEN p_type = 1 AND p_numprm = 4 THEN p_digval ELSE dig4 END,
        dig5 = CASE WHEN p_type = 1 AND p_numprm = 5 THEN p_digval ELSE dig5 END,
        dig6 = CASE WHEN p_type = 1 AND p_numprm = 6 THEN p_digval ELSE dig6 END,
        dig7 = CASE WHEN p_type = 1 AND p_numprm = 7 THEN p_digval ELSE dig7 END,
        dig8 = CASE WHEN p_type = 1 AND p_numprm = 8 THEN p_digval ELSE dig8 END,
        dig9 = CASE WHEN p_type = 1 AND p_numprm = 9 THEN p_digval ELSE dig9 END,
        dig10 = CASE WHEN p_type = 1 AND p_numprm = 10 THEN p_digval ELSE dig10 END,
        dig11 = CASE WHEN p_type = 1 AND p_numprm = 11 THEN p_digval ELSE dig11 END,
        dig12 = CASE WHEN p_type = 1 AND p_numprm = 12 THEN p_digval ELSE dig12 END,
        dig13 = CASE WHEN p_type = 1 AND p_numprm = 13 THEN p_digval ELSE dig13 END,
        dig14 = CASE WHEN p_type = 1 AND p_numprm = 14 THEN p_digval ELSE dig14 END,
        dig15 = CASE WHEN p_type = 1 AND p_numprm = 15 THEN p_digval ELSE dig15 END,
        str1 = CASE WHEN p_type = 2 AND p_numprm = 1 THEN p_strval ELSE str1 END,
        str2 = CASE WHEN p_type = 2 AND p_numprm = 2 THEN p_strval ELSE str2 END,
        str3 = CASE WHEN p_type = 2 AND p_numprm = 3 THEN p_strval ELSE str3 END,
        str4 = CASE WHEN p_type = 2 AND p_numprm = 4 THEN p_strval ELSE str4 END,
        str5 = CASE WHEN p_type = 2 AND p_numprm = 5 THEN p_strval ELSE str5 END,
        str6 = CASE WHEN p_type = 2 AND p_numprm = 6 THEN p_strval ELSE str6 END,
        str7 = CASE WHEN p_type = 2 AND p_numprm = 7 THEN p_strval ELSE str7 END,
        str8 = CASE WHEN p_type = 2 AND p_numprm = 8 THEN p_strval ELSE str8 END,
        str9 = CASE WHEN p_type = 2 AND p_numprm = 9 THEN p_strval ELSE str9 END,
        str10 = CASE WHEN p_type = 2 AND p_numprm = 10 THEN p_strval ELSE str10 END,
        str11 = CASE WHEN p_type = 2 AND p_numprm = 11 THEN p_strval ELSE str11 END,
        str12 = CASE WHEN p_type = 2 AND p_numprm = 12 THEN p_strval ELSE str12 END,
        str13 = CASE WHEN p_type = 2 AND p_numprm = 13 THEN p_strval ELSE str13 END,
        str14 = CASE WHEN p_type = 2 AND p_numprm = 14 THEN p_strval ELSE str14 END,
        str15 = CASE WHEN p_type = 2 AND p_numprm = 15 THEN p_strval ELSE str15 END,
        date1 = CASE WHEN p_type = 3 AND p_numprm = 1 THEN p_dateval ELSE date1 END,
        date2 = CASE WHEN p_type = 3 AND p_numprm = 2 THEN p_dateval ELSE date2 END,
        date3 = CASE WHEN p_type = 3 AND p_numprm = 3 THEN p_dateval ELSE date3 END,
        date4 = CASE WHEN p_type = 3 AND p_numprm = 4 THEN p_dateval ELSE date4 END,
        date5 = CASE WHEN p_type = 3 AND p_numprm = 5 THEN p_dateval ELSE date5 END,
        date6 = CASE WHEN p_type = 3 AND p_numprm = 6 THEN p_dateval ELSE date6 END,
        date7 = CASE WHEN p_type = 3 AND p_numprm = 7 THEN p_dateval ELSE date7 END,
        date8 = CASE WHEN p_type = 3 AND p_numprm = 8 THEN p_dateval ELSE date8 END,
        date9 = CASE WHEN p_type = 3 AND p_numprm = 9 THEN p_dateval ELSE date9 END,
        date10 = CASE WHEN p_type = 3 AND p_numprm = 10 THEN p_dateval ELSE date10 END,
        date11 = CASE WHEN p_type = 3 AND p_numprm = 11 THEN p_dateval ELSE date11 END,
        date12 = CASE WHEN p_type = 3 AND p_numprm = 12 THEN p_dateval ELSE date12 END,
        date13 = CASE WHEN p_type = 3 AND p_numprm = 13 THEN p_dateval ELSE date13 END,
        date14 = CASE WHEN p_type = 3 AND p_numprm = 14 THEN p_dateval ELSE date14 END,
        date15 = CASE WHEN p_type = 3 AND p_numprm = 15 THEN p_dateval ELSE date15 END
    WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;
