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

-- Locks the warehouses an operation moves stock at (now and in its recorded
-- running stock), in id order, so changes of the same stock run one after the
-- other and concurrent transfers cannot deadlock.
CREATE OR REPLACE FUNCTION op_stock_lock(p_id_oper integer) RETURNS void
LANGUAGE sql AS $$
    SELECT 1 FROM warehouse w
    WHERE w.id_warehouse IN (SELECT o.id_warehouse FROM oper o WHERE o.id_oper = p_id_oper
                             UNION ALL SELECT o.id_warehouse_ext FROM oper o WHERE o.id_oper = p_id_oper
                             UNION ALL SELECT s.id_warehouse FROM op_stock_run s WHERE s.id_oper = p_id_oper)
    ORDER BY w.id_warehouse
    FOR NO KEY UPDATE
$$;

-- Takes an operation out of the running stock: its rows go and the later rows
-- of the same warehouse and goods item lose its movement.
CREATE OR REPLACE FUNCTION op_stock_unrecord(p_id_oper integer) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    PERFORM op_stock_lock(p_id_oper);
    FOR r IN DELETE FROM op_stock_run s WHERE s.id_oper = p_id_oper RETURNING s.* LOOP
        UPDATE op_stock_run s SET qty_after = s.qty_after - r.qty, val_after = s.val_after - r.val
        WHERE s.id_warehouse = r.id_warehouse AND s.id_goods = r.id_goods
          AND (s.datecreate, s.id_oper) > (r.datecreate, r.id_oper);
    END LOOP;
END;
$$;

-- Puts an operation into the running stock from its movement (op_stock_move;
-- nothing unless it is approved): one row per warehouse and goods item after
-- the row before its moment, and the later rows gain its movement.
CREATE OR REPLACE FUNCTION op_stock_record(p_id_oper integer) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    r record;
    v_before record;
BEGIN
    FOR r IN SELECT m.id_warehouse, m.id_goods, m.datecreate, sum(m.qty) AS qty, sum(m.val) AS val
             FROM op_stock_move m WHERE m.id_oper = p_id_oper
             GROUP BY m.id_warehouse, m.id_goods, m.datecreate LOOP
        v_before := op_stock_before(r.id_warehouse, r.id_goods, r.datecreate, p_id_oper);
        INSERT INTO op_stock_run (id_warehouse, id_goods, datecreate, id_oper, qty, val, qty_after, val_after)
        VALUES (r.id_warehouse, r.id_goods, r.datecreate, p_id_oper, r.qty, r.val, v_before.qty + r.qty,
                v_before.val + r.val);
        UPDATE op_stock_run s SET qty_after = s.qty_after + r.qty, val_after = s.val_after + r.val
        WHERE s.id_warehouse = r.id_warehouse AND s.id_goods = r.id_goods
          AND (s.datecreate, s.id_oper) > (r.datecreate, p_id_oper);
    END LOOP;
END;
$$;

-- Brings the running stock of an operation up to its current state.
CREATE OR REPLACE FUNCTION op_stock_sync(p_id_oper integer) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM op_stock_unrecord(p_id_oper);
    PERFORM op_stock_record(p_id_oper);
END;
$$;

-- Stock and value of one goods item at one warehouse just before a moment
-- (the operations ordered by date, then id): one index probe.
CREATE OR REPLACE FUNCTION op_stock_before(p_id_warehouse integer, p_id_goods integer, p_date timestamp,
                                           p_id_oper integer, OUT qty numeric, OUT val numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(s.qty_after), 0), coalesce(max(s.val_after), 0)
    FROM (SELECT s.qty_after, s.val_after FROM op_stock_run s
          WHERE s.id_warehouse = p_id_warehouse AND s.id_goods = p_id_goods
            AND (s.datecreate, s.id_oper) < (p_date, p_id_oper)
          ORDER BY s.datecreate DESC, s.id_oper DESC
          LIMIT 1) s
$$;

-- Stock and value of one goods item at one warehouse from the approved
-- operations (the last running row), leaving out one operation.
CREATE OR REPLACE FUNCTION op_stock_at(p_id_warehouse integer, p_id_goods integer, p_except integer,
                                       OUT qty numeric, OUT val numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(l.qty_after, 0) - coalesce(e.qty, 0), coalesce(l.val_after, 0) - coalesce(e.val, 0)
    FROM (SELECT 1) one
    LEFT JOIN LATERAL (SELECT s.qty_after, s.val_after FROM op_stock_run s
                       WHERE s.id_warehouse = p_id_warehouse AND s.id_goods = p_id_goods
                       ORDER BY s.datecreate DESC, s.id_oper DESC
                       LIMIT 1) l ON true
    LEFT JOIN LATERAL (SELECT sum(s.qty) AS qty, sum(s.val) AS val FROM op_stock_run s
                       WHERE s.id_oper = p_except AND s.id_warehouse = p_id_warehouse
                         AND s.id_goods = p_id_goods) e ON true
$$;

-- What an operation at a moment may take of a goods item at a warehouse
-- without leaving later approved operations short: the least of the stock
-- before the moment and of the stock after every later operation. Reads the
-- later rows only.
CREATE OR REPLACE FUNCTION op_stock_free(p_id_warehouse integer, p_id_goods integer, p_date timestamp,
                                         p_id_oper integer) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT least((op_stock_before(p_id_warehouse, p_id_goods, p_date, p_id_oper)).qty,
                 (SELECT min(s.qty_after) FROM op_stock_run s
                  WHERE s.id_warehouse = p_id_warehouse AND s.id_goods = p_id_goods
                    AND (s.datecreate, s.id_oper) > (p_date, p_id_oper)))
$$;

-- A quantity as the stock message shows it: four decimals at most (the lines' scale), a comma.
CREATE OR REPLACE FUNCTION op_qty_text(p_qty numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(trim_scale(round(p_qty, 4))::text, '.', ',')
$$;

-- Posts an operation: takes it out of the running stock and, when it is an
-- approved warehouse operation, refuses a line that takes more than the stock
-- its moment leaves free (op_stock_free), values each leaving line at the
-- average price of that stock (costsum) and puts it back into the running
-- stock. The warehouses are locked first (op_stock_lock), so two visas of the
-- same stock run one after the other.
CREATE OR REPLACE FUNCTION op_post(p_id_oper integer) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_from integer;
    v_free numeric;
    r record;
    s record;
BEGIN
    SELECT * INTO o FROM oper WHERE id_oper = p_id_oper;
    PERFORM op_stock_unrecord(p_id_oper);
    UPDATE oper_ware SET costsum = NULL WHERE id_oper = p_id_oper AND costsum IS NOT NULL;
    IF NOT op_moves_stock(o.opervid) OR o.checkdate IS NULL OR o.deleted THEN
        RETURN;
    END IF;
    v_from := CASE WHEN o.opertypein THEN o.id_warehouse_ext ELSE o.id_warehouse END;
    IF v_from IS NULL THEN
        PERFORM op_stock_record(p_id_oper);
        RETURN;
    END IF;
    FOR r IN SELECT w.id_goods, sum(w.amountoper * w.realkoef) AS qty,
                    min(w.realkoef) AS koef, min(g.name) AS warename,
                    min(coalesce(m.shortname, m.name)) AS measurename
             FROM oper_ware w
             JOIN goods g ON g.id_goods = w.id_goods
             LEFT JOIN measure m ON m.id_measure = coalesce(w.id_measure, g.id_measure)
             WHERE w.id_oper = p_id_oper
             GROUP BY w.id_goods ORDER BY w.id_goods LOOP
        s := op_stock_at(v_from, r.id_goods, p_id_oper);
        v_free := op_stock_free(v_from, r.id_goods, o.datecreate, p_id_oper);
        IF v_free - r.qty < -0.00005 THEN
            RAISE EXCEPTION E'Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара "%" % %\r\nВы хотите списать % %',
                r.warename, op_qty_text(v_free / r.koef), coalesce(r.measurename, ''), op_qty_text(r.qty / r.koef),
                coalesce(r.measurename, '');
        END IF;
        UPDATE oper_ware w
        SET costsum = round(CASE WHEN s.qty > 0 THEN w.amountoper * w.realkoef * s.val / s.qty ELSE 0 END, 4)
        WHERE w.id_oper = p_id_oper AND w.id_goods = r.id_goods;
    END LOOP;
    PERFORM op_stock_record(p_id_oper);
END;
$$;

-- Where an approved operation moves stock (adds it, with p_incoming): one
-- (warehouse, goods) pair per row, from its running stock.
CREATE OR REPLACE FUNCTION op_stock_keys(p_id_oper integer, p_incoming boolean) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT coalesce(array_agg(ARRAY[k.id_warehouse, k.id_goods] ORDER BY k.id_warehouse, k.id_goods),
                    '{}'::integer[])
    FROM (SELECT DISTINCT s.id_warehouse, s.id_goods FROM op_stock_run s
          WHERE s.id_oper = p_id_oper AND (s.qty > 0 OR NOT p_incoming)) k
$$;

-- Where an approved operation adds stock: one (warehouse, goods) pair per row.
CREATE OR REPLACE FUNCTION op_incoming_keys(p_id_oper integer) RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT op_stock_keys(p_id_oper, true)
$$;

-- After a change of the running stock (visa removed, deleted, changed,
-- re-dated): for each (warehouse, goods) pair the stock after every approved
-- operation from p_from on must stay at or above zero; otherwise the change is
-- refused, naming the first operation that would take out stock that is not
-- there. Reads only the rows from p_from on.
CREATE OR REPLACE FUNCTION op_require_stock_kept(p_keys integer[], p_from timestamp, p_action text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    k integer[];
    r record;
BEGIN
    IF cardinality(p_keys) IS NULL OR cardinality(p_keys) = 0 THEN
        RETURN;
    END IF;
    FOREACH k SLICE 1 IN ARRAY p_keys LOOP
        SELECT s.datecreate, s.id_oper, s.qty_after INTO r
        FROM op_stock_run s
        WHERE s.id_warehouse = k[1] AND s.id_goods = k[2] AND s.datecreate >= p_from AND s.qty_after < -0.00005
        ORDER BY s.datecreate, s.id_oper
        LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION E'Нельзя %: операция № % от % списывает товар, которого не будет на складе.\r\nОстаток товара "%" на складе "%" станет равен % %',
                p_action, (SELECT coalesce(o.opernum, o.id_oper::text) FROM oper o WHERE o.id_oper = r.id_oper),
                to_char(r.datecreate, 'DD.MM.YYYY'), (SELECT g.name FROM goods g WHERE g.id_goods = k[2]),
                (SELECT w.name FROM warehouse w WHERE w.id_warehouse = k[1]), op_qty_text(r.qty_after),
                coalesce((SELECT coalesce(m.shortname, m.name) FROM goods g JOIN measure m ON m.id_measure = g.id_measure
                          WHERE g.id_goods = k[2]), '');
        END IF;
    END LOOP;
END;
$$;

-- Complete enough for a visa: an operation with another party's
-- representative knows the representative's counterparty (an outside
-- representative not matched to one of the business never does). Empty
-- operations and opening balances have no such party.
CREATE OR REPLACE FUNCTION op_complete(p_oper oper) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT p_oper.opervid IN (0, 101, 102, 103)
        OR (p_oper.id_repr IS NULL AND p_oper.id_repr_ex IS NULL)
        OR EXISTS (SELECT 1 FROM repr r WHERE r.id_repr = p_oper.id_repr AND r.id_contragent IS NOT NULL)
$$;

-- Visa: the operation gets the visa date and the session user as approver.
-- Needs the visa right and a complete operation (op_complete); stock is
-- checked and valued inside the same transaction (op_post). An approved
-- operation cannot be approved again.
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
    IF NOT op_complete(o) THEN
        RAISE EXCEPTION E'Данные по операции введены не полностью.\r\nВизирование невозможно';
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
    PERFORM op_stock_sync(o.id_oper);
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
-- the new day must be open. An approved operation moves in the running stock,
-- which must stay at or above zero from the earlier of the two days on, in
-- either direction (op_require_stock_kept), and is posted again at its new
-- moment. Answers 1.
CREATE OR REPLACE FUNCTION "OP_ReplaceDate_CH"(p_id_oper integer DEFAULT NULL, p_virtdate timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_date timestamp(3);
    v_keys integer[];
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    IF p_virtdate IS NULL THEN
        RAISE EXCEPTION 'Не задана новая дата операции';
    END IF;
    v_date := p_virtdate::date + o.datecreate::time;
    PERFORM op_require_day_open(o.id_business, v_date);
    v_keys := op_stock_keys(o.id_oper, false);
    UPDATE oper SET datecreate = v_date WHERE id_oper = o.id_oper;
    IF o.checkdate IS NOT NULL THEN
        PERFORM op_stock_sync(o.id_oper);
        PERFORM op_require_stock_kept(v_keys, least(o.datecreate, v_date), 'перенести операцию на другую дату');
        PERFORM op_post(o.id_oper);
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
