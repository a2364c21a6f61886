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

-- Accepts a revision: its header values and goods lines replace those of the
-- operation it revises (the operation keeps its id, date, creator and visa; an
-- approved one is posted again and keeps the stock later operations took), and
-- the revision goes.
CREATE OR REPLACE FUNCTION "OP_DoOk"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    x record;
    v_keys integer[];
BEGIN
    SELECT * INTO x FROM op_revision(p_id_oper);
    v_keys := op_incoming_keys((x.p).id_oper);
    UPDATE oper o SET (opervid, correct, opertypein, id_currencyoper, priceoper, rateoper, id_currencysys, summsys,
                       ratesys, id_repr, id_acc, id_acc_ext, id_warehouse, id_warehouse_ext, id_manufact,
                       id_manufact_ext, id_formaldistrib, id_funcdistrib, koeff, id_currencyinv, rateinv, operstate,
                       id_doctype, imp_paybasic, accinv_payassignment, contract, opcomment, vatin)
        = (r.opervid, r.correct, r.opertypein, r.id_currencyoper, r.priceoper, r.rateoper, r.id_currencysys,
           r.summsys, r.ratesys, r.id_repr, r.id_acc, r.id_acc_ext, r.id_warehouse, r.id_warehouse_ext,
           r.id_manufact, r.id_manufact_ext, r.id_formaldistrib, r.id_funcdistrib, r.koeff, r.id_currencyinv,
           r.rateinv, r.operstate, r.id_doctype, r.imp_paybasic, r.accinv_payassignment, r.contract, r.opcomment,
           r.vatin)
    FROM oper r
    WHERE r.id_oper = (x.r).id_oper AND o.id_oper = (x.p).id_oper;
    DELETE FROM oper_ware WHERE id_oper = (x.p).id_oper;
    UPDATE oper_ware SET id_oper = (x.p).id_oper WHERE id_oper = (x.r).id_oper;
    DELETE FROM oper WHERE id_oper = (x.r).id_oper;
    PERFORM op_refresh_totals((x.p).id_oper);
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
