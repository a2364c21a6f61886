-- Operations: state. Marks, visas (posting the stock moves and keeping the
-- stock later operations took), the user assigned, the nature, re-dating and
-- blocking a business up to a day.

-- Mark (-1) or unmark (0) an operation; approved operations too, with the
-- kind's right.
CREATE OR REPLACE FUNCTION "OP_OperSetOperState_v2"(p_id_oper integer DEFAULT NULL, p_operstate integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o, true);
    IF p_operstate IS NULL OR p_operstate NOT IN (-1, 0) THEN
        RAISE EXCEPTION 'Неверное состояние операции: %', coalesce(p_operstate::text, 'не задано');
    END IF;
    UPDATE oper SET operstate = p_operstate WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;

-- The older name of "OP_OperSetOperState_v2".
CREATE OR REPLACE FUNCTION "OP_OperSetOperState"(p_id_oper integer DEFAULT NULL, p_operstate integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_OperSetOperState_v2"(p_id_oper, p_operstate)
$$;

-- Stock and value of one goods item at one warehouse from the approved
-- operations (op_stock_move), leaving out one operation.
CREATE OR REPLACE FUNCTION op_stock_at(p_id_warehouse integer, p_id_goods integer, p_except integer,
                                       OUT qty numeric, OUT val numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(m.qty), 0), coalesce(sum(m.val), 0)
    FROM op_stock_move m
    WHERE m.id_warehouse = p_id_warehouse AND m.id_goods = p_id_goods AND m.id_oper IS DISTINCT FROM p_except
$$;

-- A quantity as the stock message shows it: two decimals at most, a comma.
CREATE OR REPLACE FUNCTION op_qty_text(p_qty numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(trim_scale(round(p_qty, 2))::text, '.', ',')
$$;

-- Posts an approved warehouse operation: locks the warehouse its lines leave
-- (so two visas of the same stock run one after the other), refuses a line that
-- takes more than the stock of the other approved operations, and values each
-- leaving line at the average price of that stock (costsum).
CREATE OR REPLACE FUNCTION op_post(p_id_oper integer) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_from integer;
    r record;
    s record;
BEGIN
    SELECT * INTO o FROM oper WHERE id_oper = p_id_oper;
    UPDATE oper_ware SET costsum = NULL WHERE id_oper = p_id_oper AND costsum IS NOT NULL;
    IF NOT op_moves_stock(o.opervid) OR o.checkdate IS NULL OR o.deleted THEN
        RETURN;
    END IF;
    v_from := CASE WHEN o.opertypein THEN o.id_warehouse_ext ELSE o.id_warehouse END;
    IF v_from IS NULL THEN
        RETURN;
    END IF;
    PERFORM 1 FROM warehouse w WHERE w.id_warehouse = v_from FOR NO KEY UPDATE;
    FOR r IN SELECT w.id_goods, sum(w.amountoper * w.realkoef) AS qty,
                    min(w.realkoef) AS koef, min(g.name) AS warename,
                    min(coalesce(m.shortname, m.name)) AS measurename
             FROM oper_ware w
             JOIN goods g ON g.id_goods = w.id_goods
             LEFT JOIN measure m ON m.id_measure = coalesce(w.id_measure, g.id_measure)
             WHERE w.id_oper = p_id_oper
             GROUP BY w.id_goods ORDER BY w.id_goods LOOP
        s := op_stock_at(v_from, r.id_goods, p_id_oper);
        IF s.qty - r.qty < -0.00005 THEN
            RAISE EXCEPTION E'Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара "%" % %\r\nВы хотите списать % %',
                r.warename, op_qty_text(s.qty / r.koef), coalesce(r.measurename, ''), op_qty_text(r.qty / r.koef),
                coalesce(r.measurename, '');
        END IF;
        UPDATE oper_ware w
        SET costsum = round(CASE WHEN s.qty > 0 THEN w.amountoper * w.realkoef * s.val / s.qty ELSE 0 END, 4)
        WHERE w.id_oper = p_id_oper AND w.id_goods = r.id_goods;
    END LOOP;
END;
$$;

-- Where an approved operation adds stock: one (warehouse, goods) pair per row.
CREATE OR REPLACE FUNCTION op_incoming_keys(p_id_oper integer) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(ARRAY[k.id_warehouse, k.id_goods] ORDER BY k.id_warehouse, k.id_goods),
                    '{}'::integer[])
    FROM (SELECT DISTINCT m.id_warehouse, m.id_goods FROM op_stock_move m WHERE m.id_oper = p_id_oper AND m.qty > 0) k
$$;

-- After an operation stopped adding stock (visa removed, deleted, changed,
-- re-dated): for each (warehouse, goods) pair it added to, the running stock of
-- the approved operations in date order must stay at or above zero at every
-- point from p_from on and at the end; otherwise the change is refused in the
-- visa's text form. The warehouses are locked as a visa locks them, so a
-- concurrent visa of a shipment waits for the answer.
CREATE OR REPLACE FUNCTION op_require_stock_kept(p_keys integer[], p_from timestamp, p_action text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    k integer[];
    r record;
BEGIN
    IF cardinality(p_keys) IS NULL OR cardinality(p_keys) = 0 THEN
        RETURN;
    END IF;
    PERFORM 1 FROM warehouse w
    WHERE w.id_warehouse IN (SELECT p_keys[i][1] FROM generate_subscripts(p_keys, 1) i)
    ORDER BY w.id_warehouse FOR NO KEY UPDATE;
    FOREACH k SLICE 1 IN ARRAY p_keys LOOP
        SELECT b.datecreate, b.qty INTO r
        FROM (SELECT m.datecreate, sum(sum(m.qty)) OVER (ORDER BY m.datecreate, m.id_oper) AS qty,
                     row_number() OVER (ORDER BY m.datecreate DESC, m.id_oper DESC) AS from_end
              FROM op_stock_move m
              WHERE m.id_warehouse = k[1] AND m.id_goods = k[2]
              GROUP BY m.datecreate, m.id_oper) b
        WHERE (b.datecreate >= p_from OR b.from_end = 1) AND b.qty < -0.00005
        ORDER BY b.datecreate
        LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION E'Нельзя %: остаток на складе станет отрицательным.\r\nОстаток товара "%" на складе "%" на % станет равен % %',
                p_action, (SELECT g.name FROM goods g WHERE g.id_goods = k[2]),
                (SELECT w.name FROM warehouse w WHERE w.id_warehouse = k[1]), to_char(r.datecreate, 'DD.MM.YYYY'),
                op_qty_text(r.qty),
                coalesce((SELECT coalesce(m.shortname, m.name) FROM goods g JOIN measure m ON m.id_measure = g.id_measure
                          WHERE g.id_goods = k[2]), '');
        END IF;
    END LOOP;
END;
$$;

-- Visa: the operation gets the visa date and the session user as approver.
-- Needs the visa right; stock is checked and valued inside the same
-- transaction (op_post). An approved operation cannot be approved again.
CREATE OR REPLACE FUNCTION "OP_OperSetCheckDate_v2"(p_id_oper integer DEFAULT NULL,
                                                    p_id_userchecker integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o, true);
    PERFORM op_require_visa_right(o);
    IF o.checkdate IS NOT NULL THEN
        RAISE EXCEPTION 'Операция % уже завизирована', o.id_oper;
    END IF;
    UPDATE oper SET checkdate = localtimestamp(3), id_userchecker = qrt_session_user() WHERE id_oper = o.id_oper;
    PERFORM op_post(o.id_oper);
    RETURN 1;
END;
$$;

-- The older name of "OP_OperSetCheckDate_v2".
CREATE OR REPLACE FUNCTION "OP_OperSetCheckDate"(p_id_oper integer DEFAULT NULL,
                                                 p_id_userchecker integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_OperSetCheckDate_v2"(p_id_oper, p_id_userchecker)
$$;

-- Removes the visa (needs the visa right); the lines lose their cost. Stock the
-- operation brought that later operations took is kept (op_require_stock_kept).
CREATE OR REPLACE FUNCTION "OP_OperDelCheckDate_v2"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o, true);
    PERFORM op_require_visa_right(o);
    IF o.checkdate IS NULL THEN
        RAISE EXCEPTION 'Операция % не завизирована', o.id_oper;
    END IF;
    v_keys := op_incoming_keys(o.id_oper);
    UPDATE oper SET checkdate = NULL, id_userchecker = NULL WHERE id_oper = o.id_oper;
    UPDATE oper_ware SET costsum = NULL WHERE id_oper = o.id_oper;
    PERFORM op_require_stock_kept(v_keys, o.datecreate, 'снять визу');
    RETURN 1;
END;
$$;

-- The older name of "OP_OperDelCheckDate_v2".
CREATE OR REPLACE FUNCTION "OP_OperDelCheckDate"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_OperDelCheckDate_v2"(p_id_oper)
$$;

-- Assigns the operation to the session user for processing (the server puts
-- the login in place of any user) or clears the assignment for NULL. The user
-- column also holds the approver, so an approved operation is refused.
CREATE OR REPLACE FUNCTION "OP_OperSetUser"(p_id_oper integer DEFAULT NULL, p_id_userchecker integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o, true);
    IF o.checkdate IS NOT NULL THEN
        RAISE EXCEPTION 'Операция % завизирована: ее пользователя изменить нельзя', o.id_oper;
    END IF;
    UPDATE oper SET id_userchecker = CASE WHEN p_id_userchecker IS NULL THEN NULL ELSE qrt_session_user() END
    WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;

-- Nature of an operation: 0 settlement, 1 profit, -1 cost.
CREATE OR REPLACE FUNCTION "OP__SetKoeff"(p_koeff integer DEFAULT NULL, p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    IF p_koeff IS NULL OR p_koeff NOT IN (-1, 0, 1) THEN
        RAISE EXCEPTION 'Неверный характер операции: %', coalesce(p_koeff::text, 'не задан');
    END IF;
    UPDATE oper SET koeff = p_koeff WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;

-- Moves an operation to another day, keeping its time of day; both the old and
-- the new day must be open, and stock it brought stays at or above zero at every
-- point (op_require_stock_kept). Answers 1.
CREATE OR REPLACE FUNCTION "OP_ReplaceDate_CH"(p_id_oper integer DEFAULT NULL, p_virtdate timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_date timestamp(3);
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    IF p_virtdate IS NULL THEN
        RAISE EXCEPTION 'Не задана новая дата операции';
    END IF;
    v_date := p_virtdate::date + o.datecreate::time;
    PERFORM op_require_day_open(o.id_business, v_date);
    UPDATE oper SET datecreate = v_date WHERE id_oper = o.id_oper;
    IF v_date > o.datecreate THEN
        PERFORM op_require_stock_kept(op_incoming_keys(o.id_oper), o.datecreate, 'перенести операцию на другую дату');
    END IF;
    RETURN 1;
END;
$$;

-- Closes a period against changes: blocks every operation of the business
-- dated up to the end of the given day (right 1945); answers how many
-- operations it blocked.
CREATE OR REPLACE FUNCTION "OP_BlockIt"(p_id_business integer DEFAULT NULL, p_virtdate timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_count integer;
BEGIN
    PERFORM qrt_require_right(ARRAY[1945], p_id_business);
    IF p_virtdate IS NULL THEN
        RAISE EXCEPTION 'Не задана дата закрытия периода';
    END IF;
    UPDATE oper SET blocked = true
    WHERE id_business = p_id_business AND NOT blocked AND datecreate < p_virtdate::date + 1;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    RETURN v_count;
END;
$$;
