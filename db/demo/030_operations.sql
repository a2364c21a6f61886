-- Demo operations of the demo businesses over the last four months: opening
-- balances, purchases, sales, payments both ways, transfers between warehouses
-- and accounts, reservations with partial shipments and offsets; older ones
-- approved, the last days' partly not. Everything goes through the operation
-- functions as the administrator, so stock and rights rules hold. A second
-- load adds nothing (demo operations are marked in their comment).

-- A header dated at a moment of the given day, written as the editors write
-- it: the sum in the business currency, no offset in another currency (offset
-- currency, offset sum and rates empty), the cost currency only for a sale.
CREATE FUNCTION pg_temp.demo_op(p_kind integer, p_bsn integer, p_in boolean, p_at timestamp, p_wh integer,
                                p_acc integer, p_repr integer, p_wh_ext integer, p_acc_ext integer,
                                p_parent integer, p_sum numeric, p_text text)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => p_at, p_opervid => p_kind, p_id_business => p_bsn,
                           p_opertypein => p_in, p_id_currencyoper => b.id_currency,
                           p_pricefinoper => coalesce(p_sum, 0)::double precision, p_id_warehouse => p_wh,
                           p_id_acc => p_acc, p_id_repr => p_repr, p_id_warehouse_ext => p_wh_ext,
                           p_id_acc_ext => p_acc_ext, p_id_operparent => p_parent,
                           p_id_currencyinv => CASE WHEN p_kind = 1 AND NOT p_in AND p_repr IS NOT NULL
                                                    THEN b.id_currency END,
                           p_opcomment => 'Демо: ' || p_text)
    FROM business b WHERE b.id_business = p_bsn
$$;

-- A goods line as the warehouse editor writes it: no offset sum; a sale
-- carries the average price of its warehouse as its cost price.
CREATE FUNCTION pg_temp.demo_line(p_oper integer, p_goods integer, p_amount double precision, p_price numeric)
RETURNS void
LANGUAGE sql AS $$
    SELECT "OP_OperWareAdd"(p_oper, p_goods, NULL, p_amount, p_price::double precision, NULL,
                            CASE WHEN o.opervid = 1 AND NOT o.opertypein AND o.id_repr IS NOT NULL
                                 THEN (SELECT d.price FROM "PL_GetDefPriceGoods"(p_goods, o.id_warehouse) d) END)
    FROM oper o WHERE o.id_oper = p_oper
$$;

-- Approves an operation as of the evening of its day; false when the stock
-- does not allow it (the operation stays unapproved).
CREATE FUNCTION pg_temp.demo_visa(p_oper integer)
RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM "OP_OperSetCheckDate_v2"(p_oper, NULL);
    UPDATE oper SET checkdate = datecreate::date + time '18:30' WHERE id_oper = p_oper;
    RETURN true;
EXCEPTION WHEN raise_exception THEN
    RETURN false;
END;
$$;

-- Stock of a goods item at a warehouse in base units.
CREATE FUNCTION pg_temp.demo_stock(p_wh integer, p_goods integer)
RETURNS numeric
LANGUAGE sql AS $$
    SELECT (op_stock_at(p_wh, p_goods, NULL)).qty
$$;

DO $$
DECLARE
    v_bsn integer;
    v_wh integer[];
    v_goods integer[];
    v_price numeric[];
    v_cust integer[];
    v_supp integer[];
    v_acc integer[];
    v_day date;
    v_at timestamp;
    v_op integer;
    v_rez integer;
    v_n integer;
    v_g integer;
    v_q numeric;
    v_sum numeric;
    v_approve boolean;
    i integer;
BEGIN
    IF EXISTS (SELECT 1 FROM oper WHERE opcomment LIKE 'Демо: %') THEN
        RETURN;
    END IF;
    PERFORM set_config('qrt.id_user', (SELECT min(id_user)::text FROM users WHERE id_uadm AND NOT disabled), true);
    PERFORM setseed(0.42);
    FOR v_bsn IN SELECT b.id_business FROM business b
                 WHERE EXISTS (SELECT 1 FROM warehouse w WHERE w.id_business = b.id_business)
                 ORDER BY b.id_business LOOP
        v_wh := ARRAY(SELECT w.id_warehouse FROM warehouse w WHERE w.id_business = v_bsn AND NOT w.disabled
                      ORDER BY w.id_warehouse);
        SELECT array_agg(g.id_goods ORDER BY g.id_goods), array_agg(coalesce(g.price, 100)::numeric ORDER BY g.id_goods)
        INTO v_goods, v_price
        FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
        WHERE c.id_business = v_bsn AND NOT g.disabled;
        v_cust := ARRAY(SELECT r.id_repr FROM repr r JOIN contragent c ON c.id_contragent = r.id_contragent
                        LEFT JOIN ca_group g ON g.id_cagroup = c.id_cagroup
                        WHERE r.id_business = v_bsn AND NOT c.isown AND NOT c.disabled AND NOT r.disabled
                          AND coalesce(g.name, '') NOT LIKE 'Поставщик%' AND coalesce(g.name, '') <> 'Банки'
                        ORDER BY r.id_repr);
        v_supp := ARRAY(SELECT r.id_repr FROM repr r JOIN contragent c ON c.id_contragent = r.id_contragent
                        JOIN ca_group g ON g.id_cagroup = c.id_cagroup
                        WHERE r.id_business = v_bsn AND g.name LIKE 'Поставщик%' AND NOT r.disabled
                        ORDER BY r.id_repr);
        -- Rouble accounts only: the demo's money moves in the business currency.
        v_acc := ARRAY(SELECT a.id_acc FROM acc a WHERE a.id_business = v_bsn AND NOT a.disabled
                         AND a.name NOT ILIKE '%USD%' AND a.name NOT ILIKE '%валют%' ORDER BY a.id_acc);
        CONTINUE WHEN v_goods IS NULL OR cardinality(v_cust) = 0 OR cardinality(v_acc) = 0;
        IF cardinality(v_supp) = 0 THEN
            v_supp := v_cust;
        END IF;

        -- Opening balances four months back: goods at every warehouse, money on the first account.
        v_day := current_date - 120;
        FOR i IN 1 .. cardinality(v_wh) LOOP
            v_op := pg_temp.demo_op(101, v_bsn, true, v_day + time '09:00', v_wh[i], NULL, NULL, NULL, NULL, NULL,
                                    NULL, 'остатки склада');
            FOR v_g IN 1 .. cardinality(v_goods) LOOP
                PERFORM pg_temp.demo_line(v_op, v_goods[v_g], 40 + floor(random() * 120), round(v_price[v_g] * 0.6, 2));
            END LOOP;
            PERFORM pg_temp.demo_visa(v_op);
        END LOOP;
        v_op := pg_temp.demo_op(102, v_bsn, true, v_day + time '09:00', NULL, v_acc[1], NULL, NULL, NULL, NULL,
                                500000, 'остаток на счете');
        PERFORM pg_temp.demo_visa(v_op);

        FOR v_n IN 1 .. 119 LOOP
            v_day := current_date - 120 + v_n;
            CONTINUE WHEN extract(isodow FROM v_day) = 7;
            v_approve := v_day < current_date - 4 OR random() < 0.4;

            -- Purchases every sixth day.
            IF v_n % 6 = 1 THEN
                v_op := pg_temp.demo_op(1, v_bsn, true, v_day + time '10:00', v_wh[1 + v_n % cardinality(v_wh)], NULL,
                                        v_supp[1 + v_n % cardinality(v_supp)], NULL, NULL, NULL, NULL, 'закупка');
                FOR v_g IN 1 .. cardinality(v_goods) LOOP
                    CONTINUE WHEN random() < 0.4;
                    PERFORM pg_temp.demo_line(v_op, v_goods[v_g], 20 + floor(random() * 80),
                                              round(v_price[v_g] * (0.55 + random()::numeric * 0.1), 2));
                END LOOP;
                IF v_approve THEN
                    PERFORM pg_temp.demo_visa(v_op);
                END IF;
                -- Most purchases are paid in full three days later.
                IF random() < 0.9 AND v_day + 3 <= current_date THEN
                    SELECT priceoper INTO v_sum FROM oper WHERE id_oper = v_op;
                    v_op := pg_temp.demo_op(2, v_bsn, false, (v_day + 3) + time '12:30', NULL, v_acc[1],
                                            v_supp[1 + v_n % cardinality(v_supp)], NULL, NULL, NULL, v_sum,
                                            'оплата поставщику');
                    IF v_day + 3 < current_date - 4 OR random() < 0.4 THEN
                        PERFORM pg_temp.demo_visa(v_op);
                    END IF;
                END IF;
            END IF;

            -- One or two sales a day within the stock.
            FOR i IN 1 .. 1 + (random() < 0.5)::integer LOOP
                v_op := pg_temp.demo_op(1, v_bsn, false, v_day + time '11:00' + i * interval '2 hours',
                                        v_wh[1 + (v_n + i) % cardinality(v_wh)], NULL,
                                        v_cust[1 + (v_n * 3 + i) % cardinality(v_cust)], NULL, NULL, NULL, NULL,
                                        'продажа');
                v_g := 1 + floor(random() * cardinality(v_goods))::integer;
                v_q := floor(pg_temp.demo_stock(v_wh[1 + (v_n + i) % cardinality(v_wh)], v_goods[v_g]) / 4);
                IF v_q < 1 THEN
                    v_q := 1;
                END IF;
                PERFORM pg_temp.demo_line(v_op, v_goods[v_g], v_q, round(v_price[v_g] * (1.1 + random()::numeric * 0.2), 2));
                IF v_approve THEN
                    PERFORM pg_temp.demo_visa(v_op);
                END IF;
                -- Customers pay most sales the same day: same sum, money in.
                IF random() < 0.9 THEN
                    SELECT priceoper INTO v_sum FROM oper WHERE id_oper = v_op;
                    v_op := pg_temp.demo_op(2, v_bsn, true, v_day + time '16:00', NULL,
                                            v_acc[1 + v_n % cardinality(v_acc)],
                                            v_cust[1 + (v_n * 3 + i) % cardinality(v_cust)], NULL, NULL, NULL, v_sum,
                                            'оплата покупателя');
                    IF v_approve THEN
                        PERFORM pg_temp.demo_visa(v_op);
                    END IF;
                END IF;
            END LOOP;

            -- Transfers between own warehouses and between own accounts.
            IF v_n % 15 = 5 AND cardinality(v_wh) > 1 THEN
                v_op := pg_temp.demo_op(1, v_bsn, false, v_day + time '09:30', v_wh[1], NULL, NULL, v_wh[2], NULL, NULL,
                                        NULL, 'перемещение');
                v_g := 1 + v_n % cardinality(v_goods);
                PERFORM pg_temp.demo_line(v_op, v_goods[v_g], greatest(1, floor(pg_temp.demo_stock(v_wh[1], v_goods[v_g]) / 3)),
                                          round((SELECT d.price FROM "PL_GetDefPriceGoods"(v_goods[v_g], v_wh[1]) d)::numeric, 2));
                IF v_approve THEN
                    PERFORM pg_temp.demo_visa(v_op);
                END IF;
            END IF;
            IF v_n % 20 = 10 AND cardinality(v_acc) > 1 THEN
                v_op := pg_temp.demo_op(2, v_bsn, false, v_day + time '09:45', NULL, v_acc[1], NULL, NULL, v_acc[2], NULL,
                                        20000, 'перевод между счетами');
                IF v_approve THEN
                    PERFORM pg_temp.demo_visa(v_op);
                END IF;
            END IF;

            -- Reservations with shipments in parts on the following days.
            IF v_n % 10 = 4 THEN
                v_g := 1 + v_n % cardinality(v_goods);
                v_rez := pg_temp.demo_op(201, v_bsn, false, v_day + time '13:00', v_wh[1], NULL, v_cust[1], NULL, NULL,
                                         NULL, NULL, 'резерв');
                PERFORM pg_temp.demo_line(v_rez, v_goods[v_g], 10, round(v_price[v_g] * 1.15, 2));
                FOR i IN 1 .. 2 LOOP
                    CONTINUE WHEN v_day + i > current_date;
                    v_op := pg_temp.demo_op(1, v_bsn, false, (v_day + i) + time '14:00', v_wh[1], NULL, v_cust[1], NULL,
                                            NULL, v_rez, NULL, 'отгрузка по резерву');
                    PERFORM pg_temp.demo_line(v_op, v_goods[v_g], 3 + i, round(v_price[v_g] * 1.15, 2));
                    IF v_approve THEN
                        PERFORM pg_temp.demo_visa(v_op);
                    END IF;
                    SELECT priceoper INTO v_sum FROM oper WHERE id_oper = v_op;
                    v_op := pg_temp.demo_op(2, v_bsn, true, (v_day + i) + time '16:30', NULL, v_acc[1], v_cust[1],
                                            NULL, NULL, NULL, v_sum, 'оплата отгрузки по резерву');
                    IF v_approve THEN
                        PERFORM pg_temp.demo_visa(v_op);
                    END IF;
                END LOOP;
            END IF;

            -- A monthly offset with a customer.
            IF v_n % 30 = 15 THEN
                v_op := pg_temp.demo_op(4, v_bsn, false, v_day + time '17:00', NULL, NULL, v_cust[1], NULL, NULL, NULL,
                                        1000, 'взаимозачет');
                IF v_approve THEN
                    PERFORM pg_temp.demo_visa(v_op);
                END IF;
            END IF;
        END LOOP;
    END LOOP;
END;
$$;

-- Goods received into stock from an operation of the trading house go to its
-- central warehouse as household goods counted in pieces.
INSERT INTO goods_receipt_setting (id_business, id_warehouse, id_ctg_goods, id_measure)
SELECT b.id_business, w.id_warehouse, c.id_ctg_goods, m.id_measure
FROM business b
JOIN warehouse w ON w.id_business = b.id_business AND w.name = 'Центральный склад'
JOIN ctg_goods c ON c.id_business = b.id_business AND c.id_basectg_goods IS NULL AND c.name = 'Хозтовары'
JOIN measure m ON m.id_business = b.id_business AND m.shortname = 'шт'
WHERE b.name = 'Торговый дом'
ON CONFLICT (id_business) DO NOTHING;
