-- The line call of the wizards and of the save road: a goods line added with
-- the values the client computed, or, with "@OupByInv", at the value the goods
-- carry in stock. The wizards bracket their calls in one client transaction,
-- so a refused line leaves nothing of the run.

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
