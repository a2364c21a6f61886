-- The revaluation wizard writes the whole stock of each goods item off at its
-- average price and takes the same quantity back at the new price. Its write-
-- off is only sound while the stock it read is still there.

-- The first goods item of a warehouse operation's lines that does not stand
-- at zero stock at the operation's warehouse (within 0.00005 base units)
-- after every approved operation, with what is left; no row when the
-- operation took the whole stock of each of its goods items.
CREATE OR REPLACE FUNCTION wz_stock_left(p_id_oper integer)
RETURNS TABLE (goods_name varchar, place_name varchar, left_text text)
LANGUAGE sql STABLE AS $$
    SELECT g.name, w.name, op_qty_text(s.qty) || ' ' || coalesce(m.shortname, m.name, '')
    FROM oper o
    JOIN warehouse w ON w.id_warehouse = o.id_warehouse
    JOIN (SELECT DISTINCT l.id_goods FROM oper_ware l WHERE l.id_oper = p_id_oper) l ON true
    JOIN goods g ON g.id_goods = l.id_goods
    LEFT JOIN measure m ON m.id_measure = g.id_measure
    CROSS JOIN LATERAL op_stock_at(o.id_warehouse, l.id_goods, NULL) s
    WHERE o.id_oper = p_id_oper AND abs(s.qty) >= 0.00005
    ORDER BY g.name
    LIMIT 1
$$;
