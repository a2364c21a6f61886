-- The wizards that clear what they write off: the revaluation's write-off of
-- the whole stock, the write-off of account balances and of counterparty
-- debts. Each run is one client transaction; after each write-off the wizard
-- asks the server whether the object now stands at zero, so that a balance
-- that changed between the wizard's reading and its writing refuses the whole
-- run and nothing is written.

-- After a wizard's approved write-off operation, the object it wrote off must
-- stand at zero, or the run is refused naming what is left: a warehouse
-- operation (kind 1) leaves every goods item of its lines at zero stock at its
-- warehouse (wz_stock_left); an offset (kind 4) leaves the counterparty of its
-- representative at zero in the operation's settlement currency (UN_CASumm);
-- a money operation (kind 2) leaves its account at zero in its currency.
-- Sums are kept in hundredths, so zero is exact. The operation must be one
-- the user may see; answers 1.
CREATE OR REPLACE FUNCTION "WZ_RequireCleared"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_cur integer;
    v_left numeric;
    v_name text;
    s record;
BEGIN
    o := op_lock(p_id_oper);
    IF o.opervid = 1 THEN
        SELECT * INTO s FROM wz_stock_left(o.id_oper);
        IF FOUND THEN
            RAISE EXCEPTION E'Остаток товара "%" на складе "%" изменился во время работы мастера: после списания осталось %.\r\nНичего не записано.',
                s.goods_name, s.place_name, s.left_text;
        END IF;
    ELSIF o.opervid = 4 AND o.id_repr IS NOT NULL THEN
        v_cur := op_settle_currency(o.id_currencyoper, o.id_currencysys,
                                    (SELECT b.id_currency FROM business b WHERE b.id_business = o.id_business));
        SELECT coalesce(sum(c.opersumm), 0), min(ca.name) INTO v_left, v_name
        FROM repr r
        JOIN contragent ca ON ca.id_contragent = r.id_contragent
        LEFT JOIN "UN_CASumm"(r.id_contragent, NULL, v_cur) c ON true
        WHERE r.id_repr = o.id_repr;
        IF v_left <> 0 THEN
            RAISE EXCEPTION E'Задолженность контрагента "%" в валюте "%" изменилась во время работы мастера: после списания осталось %.\r\nНичего не записано.',
                v_name, (SELECT c.shortname FROM currency c WHERE c.id_currency = v_cur), to_char(v_left, 'FM999999999990.00');
        END IF;
    ELSIF o.opervid = 2 AND o.id_acc IS NOT NULL THEN
        SELECT coalesce(sum(m.summ), 0) INTO v_left
        FROM lk_acc_movements(o.id_acc, NULL) m WHERE m.id_currency = o.id_currencyoper;
        IF v_left <> 0 THEN
            RAISE EXCEPTION E'Остаток счета "%" в валюте "%" изменился во время работы мастера: после списания осталось %.\r\nНичего не записано.',
                (SELECT a.name FROM acc a WHERE a.id_acc = o.id_acc),
                (SELECT c.shortname FROM currency c WHERE c.id_currency = o.id_currencyoper),
                to_char(v_left, 'FM999999999990.00');
        END IF;
    ELSE
        RAISE EXCEPTION 'Операция % не списывает остаток', o.id_oper;
    END IF;
    RETURN 1;
END;
$$;
