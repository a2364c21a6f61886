-- Operations: revisions. A revision is a pending copy of an operation; it is
-- accepted onto the operation it revises or rejected.

-- The pending revision of an operation; no row when there is none.
CREATE OR REPLACE FUNCTION "OP_OperGetEditID"(p_id_operparent integer DEFAULT NULL)
RETURNS TABLE (id_oper integer)
LANGUAGE sql STABLE AS $$
    SELECT r.id_oper
    FROM oper r
    WHERE r.id_operparent = p_id_operparent AND r.pending AND op_visible(r.id_business)
    ORDER BY r.id_oper DESC
    LIMIT 1
$$;

-- The revision and its parent, locked; the parent must be changeable.
CREATE OR REPLACE FUNCTION op_revision(p_id_oper integer, OUT r oper, OUT p oper)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT * INTO r FROM oper o WHERE o.id_oper = p_id_oper AND o.pending FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Редакция операции % не найдена', coalesce(p_id_oper::text, '');
    END IF;
    p := op_lock(r.id_operparent);
    PERFORM op_require_changeable(p);
END;
$$;

-- Accepts a revision: every value it may change (the header, the extra values
-- and the goods lines) replaces that of the operation it revises; the
-- operation keeps its id, number, date, business, parent, creator and visa.
-- The merged operation passes the checks of a save (op_require_edit: the kind
-- and its right, the goods lines, the objects, the visa right) and stays
-- within its reservation; an approved one is posted again and keeps the stock
-- later operations took. The revision goes.
CREATE OR REPLACE FUNCTION "OP_DoOk"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    x record;
    v oper%ROWTYPE;
    v_keys integer[];
BEGIN
    SELECT * INTO x FROM op_revision(p_id_oper);
    v := x.r;
    v.id_oper := (x.p).id_oper;
    v.id_operparent := (x.p).id_operparent;
    v.id_old_oper := (x.p).id_old_oper;
    v.datecreate := (x.p).datecreate;
    v.datelocal := (x.p).datelocal;
    v.realdatacreate := (x.p).realdatacreate;
    v.id_lc_oper := (x.p).id_lc_oper;
    v.id_replicator := (x.p).id_replicator;
    v.id_usercreator := (x.p).id_usercreator;
    v.id_business := (x.p).id_business;
    v.checkdate := (x.p).checkdate;
    v.id_userchecker := (x.p).id_userchecker;
    v.deleted := (x.p).deleted;
    v.hidedoper := (x.p).hidedoper;
    v.blocked := (x.p).blocked;
    v.pending := false;
    v.opernum := (x.p).opernum;
    v.ordnum := (x.p).ordnum;
    v.exported := (x.p).exported;
    PERFORM op_require_edit(x.p, v, EXISTS (SELECT 1 FROM oper_ware w WHERE w.id_oper = (x.r).id_oper));
    v_keys := op_incoming_keys((x.p).id_oper);
    UPDATE oper o SET (opervid, correct, opertypein, id_currencyoper, priceoper, rateoper, id_currencysys, summsys,
                       ratesys, id_repr, id_repr_ex, id_acc, id_acc_ext, id_warehouse, id_warehouse_ext,
                       id_manufact, id_manufact_ext, id_formaldistrib, id_funcdistrib, koeff, id_currencyinv,
                       rateinv, ratemain, operstate, id_doctype, imp_paybasic, accinv_payassignment, contract,
                       opcomment, dig1, dig2, dig3, dig4, dig5, dig6, dig7, dig8, dig9, dig10, dig11, dig12, dig13,
                       dig14, dig15, str1, str2, str3, str4, str5, str6, str7, str8, str9, str10, str11, str12,
                       str13, str14, str15, date1, date2, date3, date4, date5, date6, date7, date8, date9, date10,
                       date11, date12, date13, date14, date15, vatin, autogen)
        = (r.opervid, r.correct, r.opertypein, r.id_currencyoper, r.priceoper, r.rateoper, r.id_currencysys, r.summsys,
           r.ratesys, r.id_repr, r.id_repr_ex, r.id_acc, r.id_acc_ext, r.id_warehouse, r.id_warehouse_ext,
           r.id_manufact, r.id_manufact_ext, r.id_formaldistrib, r.id_funcdistrib, r.koeff, r.id_currencyinv,
           r.rateinv, r.ratemain, r.operstate, r.id_doctype, r.imp_paybasic, r.accinv_payassignment, r.contract,
           r.opcomment, r.dig1, r.dig2, r.dig3, r.dig4, r.dig5, r.dig6, r.dig7, r.dig8, r.dig9, r.dig10,
           r.dig11, r.dig12, r.dig13, r.dig14, r.dig15, r.str1, r.str2, r.str3, r.str4, r.str5, r.str6, r.str7,
           r.str8, r.str9, r.str10, r.str11, r.str12, r.str13, r.str14, r.str15, r.date1, r.date2, r.date3,
           r.date4, r.date5, r.date6, r.date7, r.date8, r.date9, r.date10, r.date11, r.date12, r.date13,
           r.date14, r.date15, r.vatin, r.autogen)
    FROM oper r
    WHERE r.id_oper = (x.r).id_oper AND o.id_oper = (x.p).id_oper;
    DELETE FROM oper_ware WHERE id_oper = (x.p).id_oper;
    UPDATE oper_ware SET id_oper = (x.p).id_oper WHERE id_oper = (x.r).id_oper;
    DELETE FROM oper WHERE id_oper = (x.r).id_oper;
    PERFORM op_refresh_totals((x.p).id_oper);
    IF v.opervid = 201 THEN
        PERFORM op_require_reservation_kept(v.id_oper);
    ELSE
        PERFORM op_require_reservation_kept(v.id_operparent, v.id_oper);
    END IF;
    PERFORM op_post((x.p).id_oper);
    PERFORM op_require_stock_kept(v_keys, (x.p).datecreate, 'изменить операцию');
    RETURN 1;
END;
$$;

-- Rejects a revision: it goes, the operation stays as it is.
CREATE OR REPLACE FUNCTION "OP_DoCancel"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    x record;
BEGIN
    SELECT * INTO x FROM op_revision(p_id_oper);
    DELETE FROM oper WHERE id_oper = (x.r).id_oper;
    RETURN 1;
END;
$$;
