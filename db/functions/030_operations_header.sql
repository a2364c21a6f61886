-- Operations: the header members. Add and change an operation from its header
-- values, empty operations, deletion, the number documents show and the link
-- to a local copy.

-- Creates an operation from the 76 header values (the local-copy and old-data
-- parameters come as NULL from the server) and returns its id. The date is the
-- business's open day (op_new_date), the creator the session user; header sums
-- of kinds with goods lines follow the lines.
CREATE OR REPLACE FUNCTION "OP_OperAdd_v2"(
    p_addolddata boolean DEFAULT NULL, p_datelocal timestamp DEFAULT NULL, p_id_replicator integer DEFAULT NULL,
    p_id_lc_oper integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_correct boolean DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_rateoper double precision DEFAULT NULL,
    p_id_currencysys integer DEFAULT NULL, p_summsysfin double precision DEFAULT NULL,
    p_ratesys double precision DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_acc_ext integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_manufact_ext integer DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_id_currencyinv integer DEFAULT NULL, p_rateinv double precision DEFAULT NULL,
    p_id_operparent integer DEFAULT NULL, p_operstate integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_id_doctype integer DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL,
    p_dig1 double precision DEFAULT NULL, p_dig2 double precision DEFAULT NULL, p_dig3 double precision DEFAULT NULL,
    p_dig4 double precision DEFAULT NULL, p_dig5 double precision DEFAULT NULL, p_dig6 double precision DEFAULT NULL,
    p_dig7 double precision DEFAULT NULL, p_dig8 double precision DEFAULT NULL, p_dig9 double precision DEFAULT NULL,
    p_dig10 double precision DEFAULT NULL, p_dig11 double precision DEFAULT NULL,
    p_dig12 double precision DEFAULT NULL, p_dig13 double precision DEFAULT NULL,
    p_dig14 double precision DEFAULT NULL, p_dig15 double precision DEFAULT NULL,
    p_str1 text DEFAULT NULL, p_str2 text DEFAULT NULL, p_str3 text DEFAULT NULL, p_str4 text DEFAULT NULL,
    p_str5 text DEFAULT NULL, p_str6 text DEFAULT NULL, p_str7 text DEFAULT NULL, p_str8 text DEFAULT NULL,
    p_str9 text DEFAULT NULL, p_str10 text DEFAULT NULL, p_str11 text DEFAULT NULL, p_str12 text DEFAULT NULL,
    p_str13 text DEFAULT NULL, p_str14 text DEFAULT NULL, p_str15 text DEFAULT NULL,
    p_date1 timestamp DEFAULT NULL, p_date2 timestamp DEFAULT NULL, p_date3 timestamp DEFAULT NULL,
    p_date4 timestamp DEFAULT NULL, p_date5 timestamp DEFAULT NULL, p_date6 timestamp DEFAULT NULL,
    p_date7 timestamp DEFAULT NULL, p_date8 timestamp DEFAULT NULL, p_date9 timestamp DEFAULT NULL,
    p_date10 timestamp DEFAULT NULL, p_date11 timestamp DEFAULT NULL, p_date12 timestamp DEFAULT NULL,
    p_date13 timestamp DEFAULT NULL, p_date14 timestamp DEFAULT NULL, p_date15 timestamp DEFAULT NULL,
    p_vatin boolean DEFAULT NULL, p_autogen boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v oper%ROWTYPE;
BEGIN
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    PERFORM qrt_require_unblocked(p_id_business);
    v.autogen := false;
    v := op_fill(v, p_opervid, p_id_business, p_correct, p_opertypein, p_id_currencyoper, p_pricefinoper,
                 p_rateoper, p_id_currencysys, p_summsysfin, p_ratesys, p_id_repr, p_id_acc, p_id_acc_ext,
                 p_id_warehouse, p_id_warehouse_ext, p_id_manufact, p_id_manufact_ext, p_id_formaldistrib,
                 p_id_funcdistrib, p_koeff, p_id_currencyinv, p_rateinv, p_id_operparent, p_operstate,
                 p_id_usercreator, p_id_doctype, p_imp_paybasic, p_accinv_payassignment, p_contract, p_opcomment,
                 p_dig1, p_dig2, p_dig3, p_dig4, p_dig5, p_dig6, p_dig7, p_dig8, p_dig9, p_dig10, p_dig11, p_dig12,
                 p_dig13, p_dig14, p_dig15, p_str1, p_str2, p_str3, p_str4, p_str5, p_str6, p_str7, p_str8, p_str9,
                 p_str10, p_str11, p_str12, p_str13, p_str14, p_str15, p_date1, p_date2, p_date3, p_date4, p_date5,
                 p_date6, p_date7, p_date8, p_date9, p_date10, p_date11, p_date12, p_date13, p_date14, p_date15,
                 p_vatin, p_autogen);
    v.id_lc_oper := p_id_lc_oper;
    v.id_replicator := p_id_replicator;
    v := op_prepare(v);
    v.datecreate := CASE WHEN p_addolddata AND p_datelocal IS NOT NULL THEN p_datelocal
                         ELSE op_new_date(p_id_business) END;
    PERFORM op_require_day_open(v.id_business, v.datecreate);
    v.datelocal := coalesce(p_datelocal, localtimestamp(3));
    v.realdatacreate := localtimestamp(3);
    v.id_usercreator := qrt_session_user();
    v.deleted := false;
    v.hidedoper := false;
    v.blocked := false;
    v.pending := false;
    v.exported := false;
    v.id_oper := nextval(pg_get_serial_sequence('oper', 'id_oper'));
    INSERT INTO oper SELECT v.*;
    PERFORM op_refresh_totals(v.id_oper);
    RETURN v.id_oper;
END;
$$;

-- The checks of a change of an operation, its stored row o against the new row
-- v, whose goods lines exist when p_lines: the business stays; another kind
-- needs its right, is refused for an approved operation and for one with goods
-- lines that the new kind does not carry; the new row passes op_prepare, and
-- an approved operation needs its visa right. Answers the prepared row.
CREATE OR REPLACE FUNCTION op_require_edit(o oper, v oper, p_lines boolean) RETURNS oper
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF v.id_business IS DISTINCT FROM o.id_business THEN
        RAISE EXCEPTION 'Операцию нельзя перенести в другой бизнес';
    END IF;
    IF v.opervid IS DISTINCT FROM o.opervid THEN
        PERFORM op_require_kind_right(v.opervid, o.id_business);
        IF o.checkdate IS NOT NULL THEN
            RAISE EXCEPTION 'Нельзя изменить вид завизированной операции';
        END IF;
        IF p_lines AND NOT op_has_lines(v.opervid) THEN
            RAISE EXCEPTION 'Нельзя изменить вид операции на "%": у операции есть товары, а у этого вида перечня товаров нет. Сначала удалите товары',
                op_kind_name(v.opervid);
        END IF;
    END IF;
    IF v.id_operparent = v.id_oper THEN
        RAISE EXCEPTION 'Операция не может быть своей родительской операцией';
    END IF;
    v := op_prepare(v);
    IF v.checkdate IS NOT NULL THEN
        PERFORM op_require_visa_right(v);
    END IF;
    RETURN v;
END;
$$;

-- The change function before it took the row version.
DO $$
DECLARE
    f regprocedure;
BEGIN
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p WHERE p.proname = 'OP_OperEdit_v2' AND p.pronargs <> 80 LOOP
        EXECUTE 'DROP FUNCTION ' || f;
    END LOOP;
END;
$$;

-- Changes an operation from its id and the 78 header values and answers 1. The
-- stored side is what arrives; what the arguments do not carry (creator, date,
-- visa, replication origin) is kept: visas change only through their own
-- functions. p_rowversion is the row version the caller read (the header's
-- RowVersion): when the operation changed since, the save is refused and
-- nothing is written; NULL saves without that check. The checks of
-- op_require_edit apply (business, kind, goods lines, the new row); an approved
-- operation is changed only by a holder of its visa right, and its stock is
-- checked again both ways (what it takes, and what it brought that later
-- operations took); a shipment stays within its reservation
-- (op_require_reservation_kept).
CREATE OR REPLACE FUNCTION "OP_OperEdit_v2"(
    p_id_oper integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_correct boolean DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_rateoper double precision DEFAULT NULL,
    p_id_currencysys integer DEFAULT NULL, p_summsysfin double precision DEFAULT NULL,
    p_ratesys double precision DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_acc_ext integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_manufact_ext integer DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_id_currencyinv integer DEFAULT NULL, p_rateinv double precision DEFAULT NULL,
    p_id_operparent integer DEFAULT NULL, p_operstate integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_id_doctype integer DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL,
    p_dig1 double precision DEFAULT NULL, p_dig2 double precision DEFAULT NULL, p_dig3 double precision DEFAULT NULL,
    p_dig4 double precision DEFAULT NULL, p_dig5 double precision DEFAULT NULL, p_dig6 double precision DEFAULT NULL,
    p_dig7 double precision DEFAULT NULL, p_dig8 double precision DEFAULT NULL, p_dig9 double precision DEFAULT NULL,
    p_dig10 double precision DEFAULT NULL, p_dig11 double precision DEFAULT NULL,
    p_dig12 double precision DEFAULT NULL, p_dig13 double precision DEFAULT NULL,
    p_dig14 double precision DEFAULT NULL, p_dig15 double precision DEFAULT NULL,
    p_str1 text DEFAULT NULL, p_str2 text DEFAULT NULL, p_str3 text DEFAULT NULL, p_str4 text DEFAULT NULL,
    p_str5 text DEFAULT NULL, p_str6 text DEFAULT NULL, p_str7 text DEFAULT NULL, p_str8 text DEFAULT NULL,
    p_str9 text DEFAULT NULL, p_str10 text DEFAULT NULL, p_str11 text DEFAULT NULL, p_str12 text DEFAULT NULL,
    p_str13 text DEFAULT NULL, p_str14 text DEFAULT NULL, p_str15 text DEFAULT NULL,
    p_date1 timestamp DEFAULT NULL, p_date2 timestamp DEFAULT NULL, p_date3 timestamp DEFAULT NULL,
    p_date4 timestamp DEFAULT NULL, p_date5 timestamp DEFAULT NULL, p_date6 timestamp DEFAULT NULL,
    p_date7 timestamp DEFAULT NULL, p_date8 timestamp DEFAULT NULL, p_date9 timestamp DEFAULT NULL,
    p_date10 timestamp DEFAULT NULL, p_date11 timestamp DEFAULT NULL, p_date12 timestamp DEFAULT NULL,
    p_date13 timestamp DEFAULT NULL, p_date14 timestamp DEFAULT NULL, p_date15 timestamp DEFAULT NULL,
    p_checkdate timestamp DEFAULT NULL, p_vatin boolean DEFAULT NULL, p_autogen boolean DEFAULT NULL,
    p_rowversion bigint DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock(p_id_oper);
    IF p_rowversion IS NOT NULL AND p_rowversion <> coalesce(o.last_updated, 0) THEN
        RAISE EXCEPTION 'Операция изменена другим пользователем. Перечитайте её.';
    END IF;
    PERFORM op_require_changeable(o);
    v_keys := op_incoming_keys(o.id_oper);
    v := o;
    v := op_fill(v, p_opervid, p_id_business, p_correct, p_opertypein, p_id_currencyoper, p_pricefinoper,
                 p_rateoper, p_id_currencysys, p_summsysfin, p_ratesys, p_id_repr, p_id_acc, p_id_acc_ext,
                 p_id_warehouse, p_id_warehouse_ext, p_id_manufact, p_id_manufact_ext, p_id_formaldistrib,
                 p_id_funcdistrib, p_koeff, p_id_currencyinv, p_rateinv, p_id_operparent, p_operstate,
                 p_id_usercreator, p_id_doctype, p_imp_paybasic, p_accinv_payassignment, p_contract, p_opcomment,
                 p_dig1, p_dig2, p_dig3, p_dig4, p_dig5, p_dig6, p_dig7, p_dig8, p_dig9, p_dig10, p_dig11, p_dig12,
                 p_dig13, p_dig14, p_dig15, p_str1, p_str2, p_str3, p_str4, p_str5, p_str6, p_str7, p_str8, p_str9,
                 p_str10, p_str11, p_str12, p_str13, p_str14, p_str15, p_date1, p_date2, p_date3, p_date4, p_date5,
                 p_date6, p_date7, p_date8, p_date9, p_date10, p_date11, p_date12, p_date13, p_date14, p_date15,
                 p_vatin, p_autogen);
    v := op_require_edit(o, v, EXISTS (SELECT 1 FROM oper_ware w WHERE w.id_oper = o.id_oper));
    UPDATE oper SET (opervid, correct, opertypein, id_currencyoper, priceoper, rateoper, id_currencysys, summsys,
                     ratesys, id_repr, id_acc, id_acc_ext, id_warehouse, id_warehouse_ext, id_manufact,
                     id_manufact_ext, id_formaldistrib, id_funcdistrib, koeff, id_currencyinv, rateinv,
                     id_operparent, operstate, id_doctype, imp_paybasic, accinv_payassignment, contract, opcomment,
                     dig1, dig2, dig3, dig4, dig5, dig6, dig7, dig8, dig9, dig10, dig11, dig12, dig13, dig14, dig15,
                     str1, str2, str3, str4, str5, str6, str7, str8, str9, str10, str11, str12, str13, str14, str15,
                     date1, date2, date3, date4, date5, date6, date7, date8, date9, date10, date11, date12, date13,
                     date14, date15, vatin, autogen)
        = (v.opervid, v.correct, v.opertypein, v.id_currencyoper, v.priceoper, v.rateoper, v.id_currencysys,
           v.summsys, v.ratesys, v.id_repr, v.id_acc, v.id_acc_ext, v.id_warehouse, v.id_warehouse_ext,
           v.id_manufact, v.id_manufact_ext, v.id_formaldistrib, v.id_funcdistrib, v.koeff, v.id_currencyinv,
           v.rateinv, v.id_operparent, v.operstate, v.id_doctype, v.imp_paybasic, v.accinv_payassignment,
           v.contract, v.opcomment, v.dig1, v.dig2, v.dig3, v.dig4, v.dig5, v.dig6, v.dig7, v.dig8, v.dig9,
           v.dig10, v.dig11, v.dig12, v.dig13, v.dig14, v.dig15, v.str1, v.str2, v.str3, v.str4, v.str5, v.str6,
           v.str7, v.str8, v.str9, v.str10, v.str11, v.str12, v.str13, v.str14, v.str15, v.date1, v.date2,
           v.date3, v.date4, v.date5, v.date6, v.date7, v.date8, v.date9, v.date10, v.date11, v.date12, v.date13,
           v.date14, v.date15, v.vatin, v.autogen)
    WHERE id_oper = o.id_oper;
    PERFORM op_refresh_totals(o.id_oper);
    PERFORM op_require_reservation_kept(v.id_operparent, o.id_oper);
    IF o.checkdate IS NOT NULL THEN
        PERFORM op_post(o.id_oper);
    END IF;
    PERFORM op_require_stock_kept(v_keys, o.datecreate, 'изменить операцию');
    RETURN 1;
END;
$$;

-- An empty operation (kind 0): a header with document references only.
CREATE OR REPLACE FUNCTION "OP_EmptyOperAdd"(
    p_id_usercreator integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_id_doctype integer DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_OperAdd_v2"(p_opervid => 0, p_id_business => p_id_business, p_opertypein => p_opertypein,
                           p_id_doctype => p_id_doctype, p_contract => p_contract, p_opcomment => p_opcomment,
                           p_imp_paybasic => p_imp_paybasic, p_accinv_payassignment => p_accinv_payassignment)
$$;

-- Changes the document references of an empty operation (kind 0); another kind and a move to
-- another business are refused.
CREATE OR REPLACE FUNCTION "OP_EmptyOperEdit"(
    p_id_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_id_doctype integer DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    IF o.opervid <> 0 THEN
        RAISE EXCEPTION 'Операция % не пустая', o.id_oper;
    END IF;
    PERFORM op_require_changeable(o);
    IF p_id_business IS DISTINCT FROM o.id_business THEN
        RAISE EXCEPTION 'Операцию нельзя перенести в другой бизнес';
    END IF;
    UPDATE oper
    SET id_doctype = op_ref(p_id_doctype), contract = op_text(p_contract, 1000, 'Договор'),
        opcomment = op_text(p_opcomment, 1000, 'Комментарий'),
        imp_paybasic = op_text(p_imp_paybasic, 1000, 'Осн. платежа/накладная'),
        accinv_payassignment = op_text(p_accinv_payassignment, 1000, 'Пл. поручение/Счет фактура')
    WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;

-- An empty operation's header for its editor ("dsEOp"): the header of
-- "OP_EmptyOperGetProp" and its mark (OperState -1 marked, 0 not), so the
-- editor can take the mark off again.
CREATE OR REPLACE FUNCTION "OP_EmptyOperGetProp_v2"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (opervid integer, id_usercreator integer, creatorfio varchar, opertypein boolean,
               datelocal timestamp(3), id_doctype integer, doctypename varchar, contract varchar, opcomment varchar,
               id_oper integer, id_business integer, businessname varchar, checkdate timestamp(3),
               imp_paybasic varchar, accinv_payassignment varchar, operstate integer)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    SELECT e.*, o.operstate
    FROM "OP_EmptyOperGetProp"(p_id_oper) e
    JOIN oper o ON o.id_oper = e.id_oper;
END;
$$;

-- Soft delete: the operation stays with Deleted set and leaves stock and
-- balances; its pending revisions go. An approved operation needs the visa right;
-- stock it brought that later operations took is kept (op_require_stock_kept).
CREATE OR REPLACE FUNCTION "OP_OperDel"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    v_keys := op_incoming_keys(o.id_oper);
    UPDATE oper SET deleted = true WHERE id_oper = o.id_oper;
    DELETE FROM oper WHERE id_operparent = o.id_oper AND pending;
    PERFORM op_stock_sync(o.id_oper);
    PERFORM op_require_stock_kept(v_keys, o.datecreate, 'удалить операцию');
    RETURN 1;
END;
$$;

-- The number of an operation as documents show it: its own number, else its id.
CREATE OR REPLACE FUNCTION "OP_OperGetProp"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_oper integer, opernum varchar, opervid integer, id_business integer, datecreate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, coalesce(o.opernum, o.id_oper::text)::varchar, o.opervid, o.id_business, o.datecreate
    FROM oper o
    WHERE o.id_oper = p_id_oper AND NOT o.pending AND op_visible(o.id_business)
$$;

-- Links an operation to its local copy (right of the operation's kind).
CREATE OR REPLACE FUNCTION "xxx_SetID"(p_id_oper integer DEFAULT NULL, p_id_lc_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_kind_right(o.opervid, o.id_business);
    UPDATE oper SET id_lc_oper = p_id_lc_oper, exported = true WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;

-- The row version of an operation the session user may see (what
-- "OP_OperGetProp_v2" delivers as RowVersion); an editor reads it after its
-- own save, inside that save's transaction, to save again from it.
CREATE OR REPLACE FUNCTION "OP_OperRowVersion"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (rowversion bigint)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(o.last_updated, 0)
    FROM oper o
    WHERE o.id_oper = p_id_oper AND NOT o.pending AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext)
$$;
