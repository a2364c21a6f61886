-- Production order costing: the orders list and the plan price of a
-- material row. Reading needs right 1001 or 1002 in some business
-- (inv_require_read).

-- Live orders (not Disabled) whose PrjDate lies in the period, bounds
-- included, with their checkers' names ("dsPrjList"), by date and id. An empty
-- bound leaves that side open; a period ending before it starts is refused.
-- "@id_business" is not used: every order belongs to InvLineBsn.
CREATE OR REPLACE FUNCTION "Inv_ProjectGetList"(p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
                                                p_id_business integer DEFAULT NULL)
RETURNS SETOF inv_project_prop
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM inv_require_read();
    IF p_dateto < p_datefrom THEN
        RAISE EXCEPTION 'Конец периода раньше его начала';
    END IF;
    RETURN QUERY
    SELECT v.* FROM inv_project_prop v
    WHERE NOT v.disabled AND (p_datefrom IS NULL OR v.prjdate >= p_datefrom)
      AND (p_dateto IS NULL OR v.prjdate <= p_dateto)
    ORDER BY v.prjdate, v.id_project;
END;
$$;
COMMENT ON FUNCTION "Inv_ProjectGetList"(timestamp, timestamp, integer) IS
    'живые заказы с датой в периоде (границы включены), по дате и коду';

-- The plan price of a goods item per base unit in InvLineBsn's currency
-- (member INV_GetFormPrice, the order window's plan price): the highest
-- default price (PL_GetDefPriceGoods) at the warehouses of InvPriceWarehouses,
-- else, when that is below 0.005, the last purchase price (PL_LastPrice), else
-- 0. Each price is converted from its own currency at the rate of the day
-- p_datecreate (empty: today, op_convert) before the prices are compared; a
-- price whose rate is unknown counts as none. "@id_manufact" is not used.
CREATE OR REPLACE FUNCTION "INV_GetFormPrice"(p_id_goods integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL,
                                              p_datecreate timestamp DEFAULT NULL)
RETURNS TABLE (priceoper double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_at timestamp := coalesce(p_datecreate, localtimestamp);
    v_currency integer;
    v_price numeric;
BEGIN
    PERFORM inv_require_read();
    SELECT b.id_currency INTO v_currency FROM business b WHERE b.id_business = inv_setting('InvLineBsn');
    SELECT max(op_convert(d.price::numeric, d.id_currency, v_currency, v_at)) INTO v_price
    FROM unnest(qrt_id_list(coalesce((SELECT s.value FROM qrt_setting s WHERE s.name = 'InvPriceWarehouses'),
                                     '33,44,99'))) w(id)
    CROSS JOIN LATERAL "PL_GetDefPriceGoods"(p_id_goods, w.id) d;
    IF coalesce(v_price, 0) < 0.005 THEN
        SELECT op_convert(l.priceoper::numeric, l.id_currency, v_currency, v_at) INTO v_price
        FROM "PL_LastPrice"(p_id_goods) l;
    END IF;
    RETURN QUERY SELECT coalesce(v_price, 0)::double precision;
END;
$$;
COMMENT ON FUNCTION "INV_GetFormPrice"(integer, integer, timestamp) IS
    'плановая цена товара в валюте InvLineBsn: наибольшая цена по складам InvPriceWarehouses, иначе последняя '
    'закупочная; каждая по курсу дня';
