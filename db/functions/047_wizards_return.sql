-- The line call of the wizards and of the save road: a goods line added with
-- the values the client computed, or, with "@OupByInv", at the value the goods
-- carry in stock. The wizards bracket their calls in one client transaction,
-- so a refused line leaves nothing of the run; the server checks that a
-- return stays within what its source moved.

-- Adds a goods line to an operation (OP_OperWareAdd) and answers 1. With
-- "@OupByInv" true the line is valued at the goods item's average cost at the
-- operation's own warehouse: the stock's value over its quantity, per unit of
-- the line's measure, converted from the business currency into the
-- operation's currency at the rates of the operation's day; the price sent is
-- then ignored. So a line that leaves stock this way (a revaluation's
-- write-off, a stock transfer) moves no value between the stock and the other
-- party. When the warehouse holds none of the item, or the operation has no
-- own warehouse, the price sent stays. Without "@OupByInv" the line takes the
-- price and the offset sum as sent.
CREATE OR REPLACE FUNCTION "OP_OperWareAdd_BackToCA"(
    p_id_oper integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
    p_amount double precision DEFAULT NULL, p_priceoper double precision DEFAULT NULL,
    p_summsys double precision DEFAULT NULL, p_oupbyinv boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_price double precision := p_priceoper;
    v_bsn_currency integer;
    s record;
BEGIN
    o := op_lock(p_id_oper);
    IF coalesce(p_oupbyinv, false) AND o.id_warehouse IS NOT NULL THEN
        s := op_stock_at(o.id_warehouse, p_id_goods, NULL);
        IF s.qty > 0 THEN
            SELECT b.id_currency INTO v_bsn_currency FROM business b WHERE b.id_business = o.id_business;
            v_price := op_convert(s.val / s.qty * op_measure_koef(p_id_goods, op_ref(p_id_measure)),
                                  v_bsn_currency, o.id_currencyoper, o.datecreate)::double precision;
            IF v_price IS NULL THEN
                RAISE EXCEPTION 'Не известен курс валюты операции %', o.id_oper;
            END IF;
        END IF;
    END IF;
    PERFORM "OP_OperWareAdd"(o.id_oper, p_id_goods, p_id_measure, p_amount, v_price, p_summsys, NULL);
    RETURN 1;
END;
$$;

-- A return wizard's return takes back no more of any goods item than its
-- source operation moved: per goods item, in base units, the sum of the
-- return's lines against the sum of the source's (within 0.00005). Otherwise
-- refused naming the goods item with both quantities, and the wizard's run,
-- one transaction, writes nothing. Both operations must be ones the user may
-- see; answers 1.
CREATE OR REPLACE FUNCTION "WZ_RequireReturnWithin"(p_id_oper integer DEFAULT NULL, p_id_opersrc integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_return oper%ROWTYPE;
    v_source oper%ROWTYPE;
    x record;
BEGIN
    v_return := op_lock(p_id_oper);
    v_source := op_lock(p_id_opersrc);
    SELECT g.name, r.qty AS returned, coalesce(s.qty, 0) AS moved, coalesce(m.shortname, m.name, '') AS unit
    INTO x
    FROM (SELECT l.id_goods, sum(l.amountoper * l.realkoef) AS qty FROM oper_ware l
          WHERE l.id_oper = v_return.id_oper GROUP BY l.id_goods) r
    LEFT JOIN (SELECT l.id_goods, sum(l.amountoper * l.realkoef) AS qty FROM oper_ware l
               WHERE l.id_oper = v_source.id_oper GROUP BY l.id_goods) s ON s.id_goods = r.id_goods
    JOIN goods g ON g.id_goods = r.id_goods
    LEFT JOIN measure m ON m.id_measure = g.id_measure
    WHERE r.qty > coalesce(s.qty, 0) + 0.00005
    ORDER BY g.name
    LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION E'Возвращаемое количество не может превышать количество отгруженного: товар "%", возвращается % %, в операции % %.\r\nНичего не записано.',
            x.name, op_qty_text(x.returned), x.unit, op_qty_text(x.moved), x.unit;
    END IF;
    RETURN 1;
END;
$$;
