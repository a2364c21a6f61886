-- Operation buffers of a user: the list, its changes, the operations in a
-- buffer and those of a buffer file.

-- Buffers belong to the session user (the user argument is ignored): list,
-- add, rename, delete; items are operations he may see, once per buffer.
CREATE OR REPLACE FUNCTION "OP_BuffGetList"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_buff integer, id_user integer, name varchar, datecreate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT b.id_buff, b.id_user, b.name, b.datecreate FROM oper_buff b
    WHERE b.id_user = qrt_session_user()
    ORDER BY b.name COLLATE "ru-x-icu", b.id_buff
$$;

-- The id of a buffer of the session user; any other is refused as not found.
CREATE OR REPLACE FUNCTION op_own_buffer(p_id_buff integer) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT ref_found((SELECT b.id_buff FROM oper_buff b WHERE b.id_buff = p_id_buff
                      AND b.id_user = qrt_session_user()), 'Буфер операций не найден')
$$;

-- Adds a buffer of the session user; returns its id.
CREATE OR REPLACE FUNCTION "OP_BuffAdd"(p_name text DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    IF qrt_session_user() IS NULL THEN
        RAISE EXCEPTION 'Вход в систему не выполнен';
    END IF;
    IF btrim(coalesce(p_name, '')) = '' THEN
        RAISE EXCEPTION 'Не введено название буфера';
    END IF;
    INSERT INTO oper_buff (id_user, name) VALUES (qrt_session_user(), op_text(btrim(p_name), 255, 'Название'))
    RETURNING id_buff INTO v_id;
    RETURN v_id;
END;
$$;

-- Renames a buffer of the session user.
CREATE OR REPLACE FUNCTION "OP_BuffEdit"(p_id_buff integer DEFAULT NULL, p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF btrim(coalesce(p_name, '')) = '' THEN
        RAISE EXCEPTION 'Не введено название буфера';
    END IF;
    UPDATE oper_buff SET name = op_text(btrim(p_name), 255, 'Название') WHERE id_buff = op_own_buffer(p_id_buff);
    RETURN 1;
END;
$$;

-- Deletes a buffer of the session user with its items.
CREATE OR REPLACE FUNCTION "OP_BuffDel"(p_id_buff integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    DELETE FROM oper_buff WHERE id_buff = op_own_buffer(p_id_buff);
    SELECT 1
$$;

-- Puts an operation the user may see into his buffer (once).
CREATE OR REPLACE FUNCTION "OP_BuffAddItem"(p_id_buff integer DEFAULT NULL, p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM op_own_buffer(p_id_buff);
    PERFORM ref_found((SELECT o.id_oper FROM oper o WHERE o.id_oper = p_id_oper AND NOT o.pending
                       AND op_visible(o.id_business)), 'Операция ' || coalesce(p_id_oper::text, '') || ' не найдена');
    INSERT INTO oper_buff_item (id_buff, id_oper) VALUES (p_id_buff, p_id_oper) ON CONFLICT DO NOTHING;
    RETURN 1;
END;
$$;

-- Takes an operation out of a buffer of the session user.
CREATE OR REPLACE FUNCTION "OP_BuffDelItem"(p_id_buff integer DEFAULT NULL, p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    DELETE FROM oper_buff_item WHERE id_buff = op_own_buffer(p_id_buff) AND id_oper = p_id_oper;
    SELECT 1
$$;

-- The operations of a buffer of the session user, with the buffer item; the
-- buffer's ids are read first, so the journal is narrowed by them as constants.
-- Both buffer lists stop at the journal's row cap.
CREATE OR REPLACE FUNCTION "OP_BuffOperGetList"(p_id_buff integer DEFAULT NULL)
RETURNS TABLE (id_oper integer, id_operparent integer, id_old_oper integer, datecreate timestamp(3),
               id_lc_oper integer, opervid integer, id_replicator integer, replicatorshortname varchar,
               id_usercreator integer, id_business integer, id_currencybsn integer, businessname varchar,
               businessnum varchar, datelocal timestamp(3), correct boolean, opertypein boolean,
               id_currencyoper integer, currencyopername varchar, currencyopershortname varchar,
               amountoper double precision, amountoper2 double precision, priceoper double precision,
               rateoper double precision, id_measure integer, measurename varchar, realkoef double precision,
               amountoperbasems double precision, id_currencysys integer, currencysysname varchar,
               currencysysshortname varchar, summsys double precision, ratesys double precision, id_acc integer,
               id_warehouse integer, id_manufact integer, srcname varchar, srcid_main integer, id_repr integer,
               id_acc_ext integer, id_warehouse_ext integer, id_manufact_ext integer, reprname varchar,
               reprid_main integer, id_currencyinv integer, priceinv double precision, rateinv double precision,
               currencyinvname varchar, currencyinvshortname varchar, id_goods integer, warename varchar,
               wareid_main integer, koeff integer, koeffname varchar, checkdate timestamp(3), id_userchecker integer,
               id_formaldistrib integer, formaldistribname varchar, id_funcdistrib integer, funcdistribname varchar,
               deleted boolean, id_contragent integer, contragentname varchar, id_cagroup integer,
               summoper double precision, typename varchar, opernum varchar, operdelta double precision,
               operratedelta double precision, opertotaldelta double precision, dtdiff integer, hasviza boolean,
               operstate integer, hidedoper boolean, opersummsys double precision, ratemain double precision,
               id_repr_ex integer, id_doctype integer, imp_paybasic varchar, accinv_payassignment varchar,
               contract varchar, operdeltacrn double precision, operratedeltacrn double precision,
               opertotaldeltacrn double precision, opercrnname varchar, opersum_offer double precision,
               crn_old_opersum double precision, crn_old_opersum_offer double precision,
               crn_opersum_inv double precision, opersumcalced double precision,
               opersum_offercalced double precision, blocked boolean, currencybsnname varchar,
               id_ctg_goods_2 integer, opcomment varchar, realdatacreate timestamp(3), opertypesign integer,
               haschild integer, dig1 double precision, dig2 double precision, dig3 double precision,
               dig4 double precision, dig5 double precision, dig6 double precision, dig7 double precision,
               dig8 double precision, dig9 double precision, dig10 double precision, dig11 double precision,
               dig12 double precision, dig13 double precision, dig14 double precision, dig15 double precision,
               str1 varchar, str2 varchar, str3 varchar, str4 varchar, str5 varchar, str6 varchar, str7 varchar,
               str8 varchar, str9 varchar, str10 varchar, str11 varchar, str12 varchar, str13 varchar, str14 varchar,
               str15 varchar, id_operware integer, opervidname varchar, crn_opersumrez double precision,
               onlydate timestamp(3), is_mirr boolean, id_acc_group integer, id_warehouse_group integer,
               id_manufact_group integer, creatorfio varchar, checkerfio varchar, id_buffitem integer,
               id_buff integer, id_oper2 integer)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_custom_plan AS $$
#variable_conflict use_column
DECLARE
    v_ids integer[] := ARRAY(
        SELECT bi.id_oper FROM oper_buff bb JOIN oper_buff_item bi ON bi.id_buff = bb.id_buff
        WHERE bb.id_buff = p_id_buff AND bb.id_user = qrt_session_user());
BEGIN
    RETURN QUERY
    SELECT j.id_oper, j.id_operparent, j.id_old_oper, j.datecreate, j.id_lc_oper, j.opervid, j.id_replicator,
           j.replicatorshortname, j.id_usercreator, j.id_business, j.id_currencybsn, j.businessname, j.businessnum,
           j.datelocal, j.correct, j.opertypein, j.id_currencyoper, j.currencyopername, j.currencyopershortname,
           j.amountoper, j.amountoper2, j.priceoper, j.rateoper, j.id_measure, j.measurename, j.realkoef,
           j.amountoperbasems, j.id_currencysys, j.currencysysname, j.currencysysshortname, j.summsys, j.ratesys,
           j.id_acc, j.id_warehouse, j.id_manufact, j.srcname, j.srcid_main, j.id_repr, j.id_acc_ext,
           j.id_warehouse_ext, j.id_manufact_ext, j.reprname, j.reprid_main, j.id_currencyinv, j.priceinv, j.rateinv,
           j.currencyinvname, j.currencyinvshortname, j.id_goods, j.warename, j.wareid_main, j.koeff, j.koeffname,
           j.checkdate, j.id_userchecker, j.id_formaldistrib, j.formaldistribname, j.id_funcdistrib,
           j.funcdistribname, j.deleted, j.id_contragent, j.contragentname, j.id_cagroup, j.summoper, j.typename,
           j.opernum, j.operdelta, j.operratedelta, j.opertotaldelta, j.dtdiff, j.hasviza, j.operstate, j.hidedoper,
           j.opersummsys, j.ratemain, j.id_repr_ex, j.id_doctype, j.imp_paybasic, j.accinv_payassignment, j.contract,
           j.operdeltacrn, j.operratedeltacrn, j.opertotaldeltacrn, j.opercrnname, j.opersum_offer,
           j.crn_old_opersum, j.crn_old_opersum_offer, j.crn_opersum_inv, j.opersumcalced, j.opersum_offercalced,
           j.blocked, j.currencybsnname, j.id_ctg_goods_2, j.opcomment, j.realdatacreate, j.opertypesign, j.haschild,
           j.dig1, j.dig2, j.dig3, j.dig4, j.dig5, j.dig6, j.dig7, j.dig8, j.dig9, j.dig10, j.dig11, j.dig12,
           j.dig13, j.dig14, j.dig15, j.str1, j.str2, j.str3, j.str4, j.str5, j.str6, j.str7, j.str8, j.str9,
           j.str10, j.str11, j.str12, j.str13, j.str14, j.str15, j.id_operware, j.opervidname, j.crn_opersumrez,
           j.onlydate, j.is_mirr, j.id_acc_group, j.id_warehouse_group, j.id_manufact_group, j.creatorfio,
           j.checkerfio, i.id_buffitem, i.id_buff, j.id_oper
    FROM op_journal j
    JOIN oper_buff_item i ON i.id_oper = j.id_oper AND i.id_buff = p_id_buff
    WHERE j.id_oper = ANY (v_ids) AND j.id_business = ANY (op_visible_businesses())
      AND op_permitted(qrt_user_limited(), j.id_contragent, j.id_acc, j.id_acc_ext)
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()));
END;
$$;

-- The operation ids of a buffer file's line: a comma before each decimal id
-- (",5,17,230"; the first comma may be left out, blanks around ids are
-- allowed); a blank line is no ids, anything else is refused whole.
CREATE OR REPLACE FUNCTION op_buffer_ids(p_line text) RETURNS integer[]
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(coalesce(p_line, '')) = '' THEN
        RETURN '{}';
    END IF;
    IF p_line !~ '^\s*,?\s*[0-9]{1,10}\s*(,\s*[0-9]{1,10}\s*)*$' THEN
        RAISE EXCEPTION 'Неверный список операций буфера: %', left(p_line, 50);
    END IF;
    RETURN qrt_id_list(p_line);
END;
$$;

-- Puts the operations of a buffer file's line (op_buffer_ids) into a buffer of
-- the session user, in their order, each once; all or none: an unknown or
-- hidden operation refuses the whole line. Answers the number of ids.
CREATE OR REPLACE FUNCTION "OP_BuffAddList"(p_id_buff integer DEFAULT NULL, p_ldlist text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ids integer[] := op_buffer_ids(p_ldlist);
    v_id integer;
BEGIN
    PERFORM op_own_buffer(p_id_buff);
    FOREACH v_id IN ARRAY v_ids LOOP
        PERFORM "OP_BuffAddItem"(p_id_buff, v_id);
    END LOOP;
    RETURN cardinality(v_ids);
END;
$$;

-- The operations of a buffer file: its line as op_buffer_ids reads it.
CREATE OR REPLACE FUNCTION "OP_BuffOperGetList_Import"(p_ldlist text DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT * FROM op_journal j
    WHERE j.id_oper = ANY (op_buffer_ids(p_ldlist)) AND j.id_business IN (SELECT unnest(op_visible_businesses()))
      AND op_permitted((SELECT qrt_user_limited()), j.id_contragent, j.id_acc, j.id_acc_ext)
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
$$;
