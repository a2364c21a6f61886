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

DROP FUNCTION IF EXISTS op_stock_unrecord(integer);
DROP FUNCTION IF EXISTS op_stock_record(integer);
DROP FUNCTION IF EXISTS op_stock_free(integer, integer, timestamp, integer);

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

-- Stock and value of one goods item at one warehouse now: the last running
-- row, leaving out one operation's own movement.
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

-- Stock of a goods item over every warehouse of its business (p_id_warehouse
-- NULL) or at one warehouse, and its value, from the last running rows.
CREATE OR REPLACE FUNCTION op_stock_now(p_id_goods integer, p_id_warehouse integer, OUT qty numeric,
                                        OUT val numeric)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(l.qty_after), 0), coalesce(sum(l.val_after), 0)
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    JOIN warehouse w ON w.id_business = c.id_business
    CROSS JOIN LATERAL (SELECT s.qty_after, s.val_after FROM op_stock_run s
                        WHERE s.id_warehouse = w.id_warehouse AND s.id_goods = g.id_goods
                        ORDER BY s.datecreate DESC, s.id_oper DESC
                        LIMIT 1) l
    WHERE g.id_goods = p_id_goods AND (p_id_warehouse IS NULL OR w.id_warehouse = p_id_warehouse)
$$;

-- Recomputes the running stock of one goods item at one warehouse from a
-- moment on, in date order, and the costs of the lines that leave it:
--   * a leaving line costs its base quantity times the average (value over
--     quantity) of the stock just before its operation's moment, rounded to
--     four decimals; nothing when there is no stock; the operation that takes
--     the last units takes the whole value left (the rest on its last line);
--   * an arriving line brings its value at the rate fixed at posting, or, from
--     another own warehouse, the cost it left that one with;
--   * zero units always hold zero value.
-- A transfer whose cost changes is queued for its arriving warehouse (answered
-- as rows warehouse, goods, moment). Past p_until (the latest moment the
-- caller changed) the walk stops at the first row whose state is unchanged.
CREATE OR REPLACE FUNCTION op_stock_restate_pair(p_id_warehouse integer, p_id_goods integer, p_date timestamp,
                                                 p_id_oper integer, p_until_date timestamp, p_until_oper integer)
RETURNS TABLE (id_warehouse integer, id_goods integer, datecreate timestamp, id_oper integer)
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_qty numeric;
    v_val numeric;
    v_avg numeric;
    v_cost numeric;
    v_rowval numeric;
    v_changed boolean;
    v_line_ids integer[] := '{}';
    v_line_costs numeric[] := '{}';
    v_dates timestamp[] := '{}';
    v_opers integer[] := '{}';
    v_vals numeric[] := '{}';
    v_qtys_after numeric[] := '{}';
    v_vals_after numeric[] := '{}';
    n integer;
    i integer;
    r record;
BEGIN
    SELECT b.qty, b.val INTO v_qty, v_val FROM op_stock_before(p_id_warehouse, p_id_goods, p_date, p_id_oper) b;
    -- One reading of the later rows with the lines they move (fetched as the
    -- walk goes); the changes are written together at the end.
    FOR r IN SELECT s.datecreate, s.id_oper, s.qty, s.val, s.qty_after, s.val_after, x.other, l.ids, l.qtys, l.costs
             FROM op_stock_run s
             JOIN oper o ON o.id_oper = s.id_oper
             CROSS JOIN LATERAL (SELECT CASE WHEN o.id_warehouse = p_id_warehouse THEN o.id_warehouse_ext
                                             ELSE o.id_warehouse END AS other) x
             LEFT JOIN LATERAL (SELECT array_agg(w.id_operware ORDER BY w.id_operware) AS ids,
                                       array_agg(w.amountoper * w.realkoef ORDER BY w.id_operware) AS qtys,
                                       array_agg(w.costsum ORDER BY w.id_operware) AS costs
                                FROM oper_ware w WHERE w.id_oper = s.id_oper AND w.id_goods = p_id_goods) l
                 ON s.qty < 0 OR (s.qty > 0 AND x.other IS NOT NULL)
             WHERE s.id_warehouse = p_id_warehouse AND s.id_goods = p_id_goods
               AND (s.datecreate, s.id_oper) >= (p_date, p_id_oper)
             ORDER BY s.datecreate, s.id_oper LOOP
        v_rowval := r.val;
        IF r.qty < 0 THEN
            v_avg := CASE WHEN v_qty > 0 THEN v_val / v_qty ELSE 0 END;
            v_changed := false;
            v_rowval := 0;
            n := cardinality(r.ids);
            FOR i IN 1 .. n LOOP
                v_cost := CASE WHEN i = n AND v_qty > 0 AND v_qty + r.qty = 0 THEN v_val - v_rowval
                               ELSE round(r.qtys[i] * v_avg, 4) END;
                v_rowval := v_rowval + v_cost;
                IF r.costs[i] IS DISTINCT FROM v_cost THEN
                    v_changed := true;
                    v_line_ids := v_line_ids || r.ids[i];
                    v_line_costs := v_line_costs || v_cost;
                END IF;
            END LOOP;
            IF v_changed AND r.other IS NOT NULL THEN
                id_warehouse := r.other;
                id_goods := p_id_goods;
                datecreate := r.datecreate;
                id_oper := r.id_oper;
                RETURN NEXT;
            END IF;
            v_rowval := -v_rowval;
        ELSIF r.qty > 0 AND r.other IS NOT NULL THEN
            SELECT coalesce(sum(c), 0) INTO v_rowval FROM unnest(r.costs) c;
        ELSIF r.qty = 0 THEN
            v_rowval := 0;
        END IF;
        v_qty := v_qty + r.qty;
        v_val := CASE WHEN v_qty = 0 THEN 0 ELSE v_val + v_rowval END;
        IF v_rowval <> r.val OR v_qty <> r.qty_after OR v_val <> r.val_after THEN
            v_dates := v_dates || r.datecreate::timestamp;
            v_opers := v_opers || r.id_oper;
            v_vals := v_vals || v_rowval;
            v_qtys_after := v_qtys_after || v_qty;
            v_vals_after := v_vals_after || v_val;
        ELSIF (r.datecreate, r.id_oper) > (p_until_date, p_until_oper) THEN
            EXIT;
        END IF;
    END LOOP;
    IF cardinality(v_line_ids) > 0 THEN
        UPDATE oper_ware w SET costsum = x.cost
        FROM unnest(v_line_ids, v_line_costs) x(id_operware, cost)
        WHERE w.id_operware = x.id_operware;
    END IF;
    IF cardinality(v_opers) > 0 THEN
        UPDATE op_stock_run s SET val = x.val, qty_after = x.qty_after, val_after = x.val_after
        FROM unnest(v_dates, v_opers, v_vals, v_qtys_after, v_vals_after) x(datecreate, id_oper, val, qty_after,
                                                                            val_after)
        WHERE s.id_warehouse = p_id_warehouse AND s.id_goods = p_id_goods AND s.datecreate = x.datecreate
          AND s.id_oper = x.id_oper;
    END IF;
END;
$$;

-- Recomputes the running stock of the given (warehouse, goods) pairs, each
-- from its moment on (op_stock_restate_pair), and of the warehouses their
-- transfers bring changed costs to, until nothing more changes.
CREATE OR REPLACE FUNCTION op_stock_restate(p_wh integer[], p_goods integer[], p_date timestamp[],
                                            p_oper integer[], p_until_date timestamp, p_until_oper integer)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_wh integer[] := p_wh;
    v_goods integer[] := p_goods;
    v_date timestamp[] := p_date;
    v_oper integer[] := p_oper;
    i integer := 1;
    q record;
BEGIN
    WHILE i <= coalesce(cardinality(v_wh), 0) LOOP
        FOR q IN SELECT * FROM op_stock_restate_pair(v_wh[i], v_goods[i], v_date[i], v_oper[i],
                                                     greatest(p_until_date, v_date[i]),
                                                     CASE WHEN v_date[i] > p_until_date THEN v_oper[i]
                                                          ELSE p_until_oper END) LOOP
            PERFORM 1 FROM warehouse w WHERE w.id_warehouse = q.id_warehouse FOR NO KEY UPDATE;
            v_wh := v_wh || q.id_warehouse;
            v_goods := v_goods || q.id_goods;
            v_date := v_date || q.datecreate;
            v_oper := v_oper || q.id_oper;
        END LOOP;
        i := i + 1;
    END LOOP;
END;
$$;

-- Recomputes every running row and every cost from the movements in date
-- order (after operations were written directly, or to bring stored costs
-- under the valuation rule).
CREATE OR REPLACE FUNCTION op_stock_restate_all() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    k record;
BEGIN
    PERFORM op_stock_rebuild();
    FOR k IN SELECT DISTINCT s.id_warehouse, s.id_goods FROM op_stock_run s LOOP
        PERFORM op_stock_restate(ARRAY[k.id_warehouse], ARRAY[k.id_goods], ARRAY['-infinity'::timestamp], ARRAY[0],
                                 'infinity', 0);
    END LOOP;
END;
$$;

-- A quantity as the stock message shows it: four decimals at most (the lines' scale), a comma.
CREATE OR REPLACE FUNCTION op_qty_text(p_qty numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(trim_scale(round(p_qty, 4))::text, '.', ',')
$$;

DROP FUNCTION IF EXISTS op_post(integer);

-- Posts an operation in its present state, in the transaction of the change
-- that calls it (visa, removed visa, change of header or lines, re-date,
-- deletion, accepted revision):
--   * its rows leave the running stock and its lines their costs;
--   * approved, it gets the rate of its operation currency fixed for its day
--     unless one is fixed already (oper.ratebsn; values read it, so a rate
--     entered later changes none of them); not approved, it has none;
--   * an approved warehouse operation enters the running stock at its moment;
--   * every (warehouse, goods) pair it left or entered is recomputed forward
--     from the earlier of its old and new moment (op_stock_restate): the
--     leaving lines of later operations are costed again at the average just
--     before their own moments, and the running values follow;
--   * with p_check, a line that takes more than the stock its moment leaves
--     free (the least stock from its moment on, its own movement added back)
--     is refused.
-- The warehouses are locked first (op_stock_lock), so two changes of the same
-- stock run one after the other.
CREATE OR REPLACE FUNCTION op_post(p_id_oper integer, p_check boolean DEFAULT true) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_posted boolean;
    v_wh integer[];
    v_goods integer[];
    v_date timestamp[];
    v_oper integer[];
    v_until timestamp;
    v_min numeric;
    r record;
BEGIN
    PERFORM op_stock_lock(p_id_oper);
    SELECT * INTO o FROM oper WHERE id_oper = p_id_oper;
    v_posted := o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending;
    WITH gone AS (DELETE FROM op_stock_run s WHERE s.id_oper = p_id_oper
                  RETURNING s.id_warehouse, s.id_goods, s.datecreate)
    SELECT array_agg(g.id_warehouse), array_agg(g.id_goods), array_agg(g.datecreate), max(g.datecreate)
    INTO v_wh, v_goods, v_date, v_until
    FROM gone g;
    UPDATE oper_ware SET costsum = NULL WHERE id_oper = p_id_oper AND costsum IS NOT NULL;
    IF v_posted AND o.ratebsn IS NULL THEN
        UPDATE oper SET ratebsn = x.rate
        FROM (SELECT op_rate_to_fix(o.id_currencyoper, o.id_business, o.datecreate) AS rate) x
        WHERE id_oper = p_id_oper AND x.rate IS NOT NULL;
    ELSIF NOT v_posted AND o.ratebsn IS NOT NULL THEN
        UPDATE oper SET ratebsn = NULL WHERE id_oper = p_id_oper;
    END IF;
    IF v_posted AND op_moves_stock(o.opervid) THEN
        INSERT INTO op_stock_run (id_warehouse, id_goods, datecreate, id_oper, qty, val, qty_after, val_after)
        SELECT m.id_warehouse, m.id_goods, m.datecreate, m.id_oper, sum(m.qty), sum(m.val), 0, 0
        FROM op_stock_move m WHERE m.id_oper = p_id_oper
        GROUP BY m.id_warehouse, m.id_goods, m.datecreate, m.id_oper;
        IF FOUND THEN
            SELECT coalesce(v_wh, '{}') || array_agg(s.id_warehouse), coalesce(v_goods, '{}') || array_agg(s.id_goods),
                   coalesce(v_date, '{}') || array_agg(s.datecreate::timestamp),
                   greatest(v_until, max(s.datecreate))
            INTO v_wh, v_goods, v_date, v_until
            FROM op_stock_run s WHERE s.id_oper = p_id_oper;
        END IF;
    END IF;
    IF v_wh IS NULL THEN
        RETURN;
    END IF;
    SELECT array_agg(p_id_oper) INTO v_oper FROM unnest(v_wh);
    PERFORM op_stock_restate(v_wh, v_goods, v_date, v_oper, v_until, p_id_oper);
    IF NOT (p_check AND v_posted) THEN
        RETURN;
    END IF;
    FOR r IN SELECT s.id_warehouse, s.id_goods, s.qty, g.name AS warename, m.koef,
                    coalesce(me.shortname, me.name) AS measurename
             FROM op_stock_run s
             JOIN goods g ON g.id_goods = s.id_goods
             CROSS JOIN LATERAL (SELECT min(w.realkoef) AS koef, min(w.id_measure) AS id_measure FROM oper_ware w
                                 WHERE w.id_oper = p_id_oper AND w.id_goods = s.id_goods) m
             LEFT JOIN measure me ON me.id_measure = coalesce(m.id_measure, g.id_measure)
             WHERE s.id_oper = p_id_oper AND s.qty < 0
             ORDER BY s.id_goods, s.id_warehouse LOOP
        SELECT min(s.qty_after) INTO v_min FROM op_stock_run s
        WHERE s.id_warehouse = r.id_warehouse AND s.id_goods = r.id_goods
          AND (s.datecreate, s.id_oper) >= (o.datecreate, p_id_oper);
        IF v_min < -0.00005 THEN
            RAISE EXCEPTION E'Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара "%" % %\r\nВы хотите списать % %',
                r.warename, op_qty_text((v_min - r.qty) / r.koef), coalesce(r.measurename, ''),
                op_qty_text(-r.qty / r.koef), coalesce(r.measurename, '');
        END IF;
    END LOOP;
END;
$$;

-- Brings the running stock of an operation up to its current state without
-- checking its own lines against stock (op_post).
CREATE OR REPLACE FUNCTION op_stock_sync(p_id_oper integer) RETURNS void
LANGUAGE sql AS $$
    SELECT op_post(p_id_oper, false)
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

-- Assigns the operation for processing: NULL clears the assignment, the
-- session user takes it, another user is assigned by a holder of right 13 in
-- the operation's business (or the administrator flag) and must exist and be
-- active. The user column also holds the approver, so an approved operation
-- is refused.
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
    IF p_id_userchecker IS NOT NULL AND p_id_userchecker IS DISTINCT FROM qrt_session_user() THEN
        PERFORM qrt_require_right(ARRAY[13], o.id_business);
        IF NOT EXISTS (SELECT 1 FROM users u WHERE u.id_user = p_id_userchecker AND NOT u.disabled) THEN
            RAISE EXCEPTION 'Пользователь % не найден или заблокирован', p_id_userchecker;
        END IF;
    END IF;
    UPDATE oper SET id_userchecker = p_id_userchecker WHERE id_oper = o.id_oper;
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
-- the new day must be open. An approved operation is posted again at its new
-- moment (op_post: the rate of the new day, its costs and those of the later
-- leaving lines recomputed); the running stock must stay at or above zero
-- from the earlier of the two days on, in either direction
-- (op_require_stock_kept). Answers 1.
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
    END IF;
    RETURN 1;
END;
$$;

-- Closes the period before a day against changes (right 1945), in one
-- transaction: the business's unapproved, undeleted operations dated before
-- the day move onto it (their time of day kept; blocked ones stay), every
-- operation dated before it is blocked, and the day is kept as the business's
-- closed_to, so op_require_day_open refuses new, changed and moved operations
-- before it. The day itself must be open (a day of a closed period is
-- refused). Unapproved operations post nothing, so no balance changes. The
-- period lock (op_period_lock) orders it against changes of the operations.
-- Answers 1.
CREATE OR REPLACE FUNCTION "OP_BlockIt"(p_id_business integer DEFAULT NULL, p_virtdate timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_day date := p_virtdate::date;
BEGIN
    PERFORM qrt_require_right(ARRAY[1945], p_id_business);
    IF v_day IS NULL THEN
        RAISE EXCEPTION 'Не задана дата закрытия периода';
    END IF;
    -- Waits for the changes of the business's operations under way; later ones wait for this closing.
    PERFORM op_period_lock(p_id_business, true);
    PERFORM qrt_require_unblocked(p_id_business);
    PERFORM op_require_day_open(p_id_business, v_day);
    UPDATE oper SET datecreate = v_day + datecreate::time
    WHERE id_business = p_id_business AND datecreate < v_day AND checkdate IS NULL AND NOT deleted
      AND NOT blocked AND NOT pending;
    UPDATE oper SET blocked = true
    WHERE id_business = p_id_business AND NOT blocked AND datecreate < v_day;
    UPDATE business SET closed_to = v_day WHERE id_business = p_id_business;
    RETURN 1;
END;
$$;
