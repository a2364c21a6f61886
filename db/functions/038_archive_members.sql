-- The archive of old operations (right 10 in the business): archiving before a
-- day, clearing, counting, loading an archive file back, and the check for a
-- balance closing. Archived operations are numbered within their business
-- from 1 without gaps (op_arc_oper.num).

-- Serialises the changes of one business's archive.
CREATE OR REPLACE FUNCTION arc_lock(p_id_business integer) RETURNS void
LANGUAGE sql AS $$
    SELECT pg_advisory_xact_lock(hashtext('arc'), coalesce(p_id_business, 0))
$$;
COMMENT ON FUNCTION arc_lock(integer) IS 'блокировка архива бизнеса до конца транзакции';

-- The next number in a business's archive.
CREATE OR REPLACE FUNCTION arc_next_num(p_id_business integer) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(a.num), 0) + 1 FROM op_arc_oper a WHERE a.id_business = p_id_business
$$;
COMMENT ON FUNCTION arc_next_num(integer) IS 'следующий номер в архиве бизнеса';

-- The columns two tables share, but the given ones, as a list for a statement.
CREATE OR REPLACE FUNCTION arc_common_columns(p_from regclass, p_to regclass, p_prefix text, p_except text[])
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT string_agg(p_prefix || quote_ident(a.attname), ', ' ORDER BY a.attnum)
    FROM pg_attribute a
    JOIN pg_attribute b ON b.attrelid = p_to AND b.attname = a.attname AND b.attnum > 0 AND NOT b.attisdropped
    WHERE a.attrelid = p_from AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> ALL (p_except)
$$;
COMMENT ON FUNCTION arc_common_columns(regclass, regclass, text, text[]) IS 'общие столбцы двух таблиц для переноса';

-- Operations of a business that archiving before p_day moves: approved or
-- deleted ones dated before the day, not pending, that nothing staying refers
-- to: no row of another table (documents, budget ties, buffers, reservation
-- lines ...) names them or their lines, and no staying operation (a
-- correction, a revision, a shipment of a reservation) has them as parent.
CREATE OR REPLACE FUNCTION arc_movable(p_id_business integer, p_day timestamp) RETURNS SETOF integer
LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    CREATE TEMP TABLE IF NOT EXISTS arc_move (id_oper integer PRIMARY KEY) ON COMMIT DROP;
    TRUNCATE arc_move;
    INSERT INTO arc_move
    SELECT o.id_oper FROM oper o
    WHERE o.id_business = p_id_business AND o.datecreate < p_day AND NOT o.pending
      AND (o.checkdate IS NOT NULL OR o.deleted);
    FOR r IN SELECT x.conrelid, x.attname, x.line
             FROM (SELECT f.conrelid, f.attname, false AS line FROM ref_references('oper') f
                   UNION ALL
                   SELECT f.conrelid, f.attname, true FROM ref_references('oper_ware') f) x
             WHERE x.conrelid NOT IN ('oper'::regclass, 'oper_ware'::regclass, 'op_stock_run'::regclass,
                                      'xch_origin'::regclass, 'xch_pending'::regclass) LOOP
        IF r.line THEN
            EXECUTE format('DELETE FROM arc_move m WHERE EXISTS (SELECT 1 FROM oper_ware w JOIN %s t ON t.%I = w.id_operware
                                                                  WHERE w.id_oper = m.id_oper)',
                           ref_table_name(r.conrelid), r.attname);
        ELSE
            EXECUTE format('DELETE FROM arc_move m WHERE EXISTS (SELECT 1 FROM %s t WHERE t.%I = m.id_oper)',
                           ref_table_name(r.conrelid), r.attname);
        END IF;
    END LOOP;
    LOOP
        DELETE FROM arc_move m
        WHERE EXISTS (SELECT 1 FROM oper c WHERE c.id_operparent = m.id_oper
                      AND NOT EXISTS (SELECT 1 FROM arc_move x WHERE x.id_oper = c.id_oper));
        EXIT WHEN NOT FOUND;
    END LOOP;
    RETURN QUERY SELECT m.id_oper FROM arc_move m;
END;
$$;
COMMENT ON FUNCTION arc_movable(integer, timestamp) IS 'операции бизнеса, которые архивация до дня переносит в архив';

-- A new approved operation of archiving (opening balance), dated the day.
CREATE OR REPLACE FUNCTION arc_opening(p_id_business integer, p_day timestamp, p_opervid integer,
                                       p_opertypein boolean, p_id_currency integer, p_sum numeric,
                                       p_ratebsn numeric, p_id_acc integer, p_id_warehouse integer,
                                       p_id_repr integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer := nextval(pg_get_serial_sequence('oper', 'id_oper'));
BEGIN
    INSERT INTO oper (id_oper, datecreate, datelocal, opervid, id_usercreator, id_business, opertypein,
                      id_currencyoper, priceoper, id_acc, id_warehouse, id_repr, checkdate, id_userchecker,
                      autogen, opcomment, ratebsn)
    VALUES (v_id, p_day, p_day, p_opervid, qrt_session_user(), p_id_business, p_opertypein, p_id_currency,
            coalesce(p_sum, 0), p_id_acc, p_id_warehouse, p_id_repr, localtimestamp(3), qrt_session_user(), true,
            'Остатки на ' || to_char(p_day, 'DD.MM.YYYY') || ' (архивация)', p_ratebsn);
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION arc_opening(integer, timestamp, integer, boolean, integer, numeric, numeric, integer, integer,
                                integer) IS 'утвержденная операция начальных остатков архивации';

-- Archives the operations of a business dated before the day p_Date (its
-- date part) that arc_movable allows, with their goods lines and extra values,
-- in one transaction, as one archive run (op_arc) numbered on from the
-- business's last archived operation. What they brought is kept by approved
-- opening balances dated the day, in the business currency's values they were
-- posted with: per account and currency the money (kind 102 on the account),
-- per representative and settlement currency the settlement (kind 102 with the
-- representative), per warehouse the stock of each goods item in base units
-- at its value (kind 101, one line per item), so that the running stock from
-- the day on and every balance from the day on stay as they were. The acting
-- user is the session's (p_id_User is not read). Answers 1.
CREATE OR REPLACE FUNCTION "Arc_OperAdd"(p_id_business integer DEFAULT NULL, p_date timestamp DEFAULT NULL,
                                         p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_day timestamp := p_date::date;
    v_cur integer;
    v_arc integer;
    v_num integer;
    v_cols text;
    v_id integer;
    r record;
BEGIN
    PERFORM qrt_require_right(ARRAY[10], p_id_business);
    IF v_day IS NULL THEN
        RAISE EXCEPTION 'Не введена дата';
    END IF;
    PERFORM qrt_require_unblocked(p_id_business);
    PERFORM arc_lock(p_id_business);
    SELECT b.id_currency INTO v_cur FROM business b WHERE b.id_business = p_id_business;
    PERFORM arc_movable(p_id_business, v_day);
    PERFORM 1 FROM oper o JOIN arc_move m ON m.id_oper = o.id_oper FOR UPDATE OF o;

    -- What the moved operations brought, before they go.
    CREATE TEMP TABLE arc_money ON COMMIT DROP AS
    SELECT x.id_acc, x.id_repr, x.id_currency, sum(x.summ) AS summ,
           sum(op_value_bsn(x.summ, x.id_currency, v_cur, x.datecreate, x.ratebsn)) AS val
    FROM (SELECT o.id_acc, NULL::integer AS id_repr, o.id_currencyoper AS id_currency, o.datecreate, o.ratebsn,
                 CASE WHEN o.opertypein THEN o.priceoper ELSE -o.priceoper END AS summ
          FROM oper o JOIN arc_move m ON m.id_oper = o.id_oper
          WHERE o.id_acc IS NOT NULL AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
            AND op_balance_counts(o.opervid)
          UNION ALL
          SELECT o.id_acc_ext, NULL, o.id_currencyoper, o.datecreate, o.ratebsn,
                 CASE WHEN o.opertypein THEN -o.priceoper ELSE o.priceoper END
          FROM oper o JOIN arc_move m ON m.id_oper = o.id_oper
          WHERE o.id_acc_ext IS NOT NULL AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
            AND op_balance_counts(o.opervid)
          UNION ALL
          SELECT NULL, o.id_repr, op_settle_currency(o.id_currencyoper, o.id_currencysys, v_cur), o.datecreate,
                 CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END,
                 CASE WHEN o.opertypein THEN 1 ELSE -1 END * op_settle_sum(o.priceoper, o.id_currencysys, o.summsys)
          FROM oper o JOIN arc_move m ON m.id_oper = o.id_oper
          WHERE o.id_repr IS NOT NULL AND op_balance_listed(o.checkdate, o.deleted, o.pending, o.opervid)
            AND op_balance_counts(o.opervid)) x
    GROUP BY x.id_acc, x.id_repr, x.id_currency;

    CREATE TEMP TABLE arc_pair ON COMMIT DROP AS
    SELECT DISTINCT s.id_warehouse, s.id_goods, NULL::numeric AS qty, NULL::numeric AS val
    FROM op_stock_run s JOIN arc_move m ON m.id_oper = s.id_oper;
    UPDATE arc_pair p SET (qty, val) = (SELECT s.qty_after, s.val_after FROM op_stock_run s
                                        WHERE s.id_warehouse = p.id_warehouse AND s.id_goods = p.id_goods
                                          AND s.datecreate < v_day
                                        ORDER BY s.datecreate DESC, s.id_oper DESC LIMIT 1);

    -- The run, the archived operations and their lines.
    INSERT INTO op_arc (id_business, id_user, arcdate) VALUES (p_id_business, qrt_session_user(), v_day)
    RETURNING id_arc INTO v_arc;
    v_num := arc_next_num(p_id_business) - 1;
    v_cols := arc_common_columns('oper', 'op_arc_oper', '', ARRAY['id_op_arc', 'id_arc', 'num', 'id_contragent_ex']);
    EXECUTE format('INSERT INTO op_arc_oper (id_arc, num, id_contragent_ex, %s)
                    SELECT $1, $2 + row_number() OVER (ORDER BY o.datecreate, o.id_oper), r.id_contragent, %s
                    FROM oper o JOIN arc_move m ON m.id_oper = o.id_oper
                    LEFT JOIN repr r ON r.id_repr = o.id_repr_ex',
                   v_cols, arc_common_columns('oper', 'op_arc_oper', 'o.',
                                              ARRAY['id_op_arc', 'id_arc', 'num', 'id_contragent_ex']))
        USING v_arc, v_num;
    EXECUTE format('INSERT INTO op_arc_ware (id_op_arc, %s)
                    SELECT a.id_op_arc, %s FROM op_arc_oper a JOIN oper_ware w ON w.id_oper = a.id_oper
                    WHERE a.id_arc = $1',
                   arc_common_columns('oper_ware', 'op_arc_ware', '', ARRAY['id_op_arc']),
                   arc_common_columns('oper_ware', 'op_arc_ware', 'w.', ARRAY['id_op_arc']))
        USING v_arc;
    DELETE FROM oper o USING arc_move m WHERE o.id_oper = m.id_oper;

    -- Money and settlements: one opening per account or representative and currency.
    FOR r IN SELECT * FROM arc_money a WHERE a.summ <> 0 ORDER BY a.id_acc, a.id_repr, a.id_currency LOOP
        PERFORM arc_opening(p_id_business, v_day, 102, r.summ > 0, r.id_currency, abs(r.summ),
                            CASE WHEN r.id_currency IS DISTINCT FROM v_cur THEN r.val / r.summ END,
                            r.id_acc, NULL, r.id_repr);
    END LOOP;

    -- Stock: the pairs that keep rows before the day are valued anew without
    -- the moved ones; the opening brings each pair to its state before the day.
    FOR r IN SELECT p.id_warehouse, p.id_goods FROM arc_pair p
             WHERE EXISTS (SELECT 1 FROM op_stock_run s WHERE s.id_warehouse = p.id_warehouse
                             AND s.id_goods = p.id_goods AND s.datecreate < v_day) LOOP
        PERFORM op_stock_restate(ARRAY[r.id_warehouse], ARRAY[r.id_goods], ARRAY['-infinity'::timestamp], ARRAY[0],
                                 v_day, 0);
    END LOOP;
    UPDATE arc_pair p SET qty = coalesce(p.qty, 0) - coalesce(k.qty_after, 0),
                          val = coalesce(p.val, 0) - coalesce(k.val_after, 0)
    FROM arc_pair q
    LEFT JOIN LATERAL (SELECT s.qty_after, s.val_after FROM op_stock_run s
                       WHERE s.id_warehouse = q.id_warehouse AND s.id_goods = q.id_goods AND s.datecreate < v_day
                       ORDER BY s.datecreate DESC, s.id_oper DESC LIMIT 1) k ON true
    WHERE q.id_warehouse = p.id_warehouse AND q.id_goods = p.id_goods;
    FOR r IN SELECT p.id_warehouse, p.qty > 0 AS incoming FROM arc_pair p WHERE p.qty <> 0
             GROUP BY p.id_warehouse, p.qty > 0 ORDER BY p.id_warehouse, 2 DESC LOOP
        v_id := arc_opening(p_id_business, v_day, 101, r.incoming, v_cur, 0, NULL, NULL, r.id_warehouse, NULL);
        INSERT INTO oper_ware (id_oper, id_goods, amountoper, priceoper, realkoef)
        SELECT v_id, p.id_goods, round(abs(p.qty), 4), p.val / round(p.qty, 4), 1
        FROM arc_pair p
        WHERE p.id_warehouse = r.id_warehouse AND (p.qty > 0) = r.incoming AND round(p.qty, 4) <> 0
        ORDER BY p.id_goods;
        PERFORM op_refresh_totals(v_id);
        PERFORM op_post(v_id, false);
    END LOOP;
    DROP TABLE arc_money, arc_pair;
    RETURN 1;
END;
$$;
COMMENT ON FUNCTION "Arc_OperAdd"(integer, timestamp, integer) IS
    'архивация операций бизнеса до дня с начальными остатками на этот день';

-- Deletes the business's archive: its runs, archived operations and lines.
CREATE OR REPLACE FUNCTION "Arc_OperClear"(p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[10], p_id_business);
    PERFORM arc_lock(p_id_business);
    DELETE FROM op_arc_oper WHERE id_business = p_id_business;
    DELETE FROM op_arc WHERE id_business = p_id_business;
    RETURN 1;
END;
$$;
COMMENT ON FUNCTION "Arc_OperClear"(integer) IS 'удаление архива операций бизнеса';

-- The first number and the count of a business's archived operations; no row
-- when its archive is empty.
CREATE OR REPLACE FUNCTION "Arc_OldOperCount"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_op_arc integer, cnt integer)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[10], p_id_business);
    RETURN QUERY SELECT min(a.num), count(*)::integer FROM op_arc_oper a
                 WHERE a.id_business = p_id_business HAVING count(*) > 0;
END;
$$;
COMMENT ON FUNCTION "Arc_OldOperCount"(integer) IS 'первый номер и число архивных операций бизнеса';

-- A row when a balance closing of the business lies on or before the day
-- p_DateCreate (days since 30.12.1899).
CREATE OR REPLACE FUNCTION "Arc_OperLastBal"(p_id_business integer DEFAULT NULL, p_datecreate integer DEFAULT NULL)
RETURNS TABLE (id_rez integer, datecreate timestamp)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[10], p_id_business);
    RETURN QUERY SELECT z.id_rez, z.datecreate::timestamp FROM bln_rez z
                 WHERE z.id_business = p_id_business AND z.datecreate::date <= date '1899-12-30' + p_datecreate
                 ORDER BY z.datecreate DESC LIMIT 1;
END;
$$;
COMMENT ON FUNCTION "Arc_OperLastBal"(integer, integer) IS 'закрытие баланса бизнеса в день или до дня (номер дня с 30.12.1899)';

-- Loads one archived operation of an archive file into the archive of its
-- business p_id_business (right 10 there), as the file has it: ids, dates,
-- users, visa and values as received (an archive keeps history). The four
-- long texts come apart; empty texts and zero ids are stored as NULL;
-- p_PriceFinOper and p_SummSysFin are the header sums of an operation without
-- goods lines (with lines the lines' totals are taken as they arrive).
-- p_id_Arc is kept when that run is one of the business's, else NULL. Answers
-- the archived operation's key, or -13 when an operation of that p_id_Oper is
-- in the business's archive already.
CREATE OR REPLACE FUNCTION "Arc_OP_OperAdd"(
    p_id_operparent integer DEFAULT NULL, p_id_arc integer DEFAULT NULL, p_id_oper integer DEFAULT NULL,
    p_datecreate timestamp DEFAULT NULL, p_realdatacreate timestamp DEFAULT NULL, p_id_lc_oper integer DEFAULT NULL,
    p_opervid integer DEFAULT NULL, p_id_replicator integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_id_business integer DEFAULT NULL, p_datelocal timestamp DEFAULT NULL, p_correct boolean DEFAULT NULL,
    p_opertypein boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_rateoper double precision DEFAULT NULL,
    p_id_currencysys integer DEFAULT NULL, p_summsysfin double precision DEFAULT NULL,
    p_ratesys double precision DEFAULT NULL, p_id_acc integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_contragent_ex integer DEFAULT NULL,
    p_id_acc_ext integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL,
    p_id_manufact_ext integer DEFAULT NULL, p_id_formaldistrib integer DEFAULT NULL,
    p_id_funcdistrib integer DEFAULT NULL, p_id_userchecker integer DEFAULT NULL,
    p_checkdate timestamp DEFAULT NULL, p_koeff integer DEFAULT NULL, p_id_currencyinv integer DEFAULT NULL,
    p_rateinv double precision DEFAULT NULL, p_ordnum integer DEFAULT NULL, p_ratemain double precision DEFAULT NULL,
    p_dig1 double precision DEFAULT NULL, p_dig2 double precision DEFAULT NULL, p_dig3 double precision DEFAULT NULL,
    p_dig4 double precision DEFAULT NULL, p_dig5 double precision DEFAULT NULL, p_dig6 double precision DEFAULT NULL,
    p_dig7 double precision DEFAULT NULL, p_dig8 double precision DEFAULT NULL, p_dig9 double precision DEFAULT NULL,
    p_dig10 double precision DEFAULT NULL, p_dig11 double precision DEFAULT NULL,
    p_dig12 double precision DEFAULT NULL, p_dig13 double precision DEFAULT NULL,
    p_dig14 double precision DEFAULT NULL, p_dig15 double precision DEFAULT NULL,
    p_date1 timestamp DEFAULT NULL, p_date2 timestamp DEFAULT NULL, p_date3 timestamp DEFAULT NULL,
    p_date4 timestamp DEFAULT NULL, p_date5 timestamp DEFAULT NULL, p_date6 timestamp DEFAULT NULL,
    p_date7 timestamp DEFAULT NULL, p_date8 timestamp DEFAULT NULL, p_date9 timestamp DEFAULT NULL,
    p_date10 timestamp DEFAULT NULL, p_date11 timestamp DEFAULT NULL, p_date12 timestamp DEFAULT NULL,
    p_date13 timestamp DEFAULT NULL, p_date14 timestamp DEFAULT NULL, p_date15 timestamp DEFAULT NULL,
    p_vatin boolean DEFAULT NULL, p_autogen boolean DEFAULT NULL,
    p_str1 text DEFAULT NULL, p_str2 text DEFAULT NULL, p_str3 text DEFAULT NULL, p_str4 text DEFAULT NULL,
    p_str5 text DEFAULT NULL, p_str6 text DEFAULT NULL, p_str7 text DEFAULT NULL, p_str8 text DEFAULT NULL,
    p_str9 text DEFAULT NULL, p_str10 text DEFAULT NULL, p_str11 text DEFAULT NULL, p_str12 text DEFAULT NULL,
    p_str13 text DEFAULT NULL, p_str14 text DEFAULT NULL, p_str15 text DEFAULT NULL,
    p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL, p_contract text DEFAULT NULL,
    p_opcomment text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM qrt_require_right(ARRAY[10], p_id_business);
    IF nullif(p_id_oper, 0) IS NULL OR p_datecreate IS NULL OR p_opervid IS NULL THEN
        RAISE EXCEPTION 'В строке архива нет номера, даты или вида операции';
    END IF;
    PERFORM arc_lock(p_id_business);
    IF EXISTS (SELECT 1 FROM op_arc_oper a WHERE a.id_business = p_id_business AND a.id_oper = p_id_oper) THEN
        RETURN -13;
    END IF;
    INSERT INTO op_arc_oper (
        id_arc, num, id_oper, id_operparent, datecreate, realdatacreate, id_lc_oper, opervid, id_replicator,
        id_usercreator, id_business, datelocal, correct, opertypein, id_currencyoper, priceoper, rateoper,
        id_currencysys, summsys, ratesys, id_acc, id_warehouse, id_manufact, id_repr, id_contragent_ex, id_acc_ext,
        id_warehouse_ext, id_manufact_ext, id_formaldistrib, id_funcdistrib, id_userchecker, checkdate, koeff,
        id_currencyinv, rateinv, ordnum, ratemain, dig1, dig2, dig3, dig4, dig5, dig6, dig7, dig8, dig9, dig10,
        dig11, dig12, dig13, dig14, dig15, date1, date2, date3, date4, date5, date6, date7, date8, date9, date10,
        date11, date12, date13, date14, date15, vatin, autogen, str1, str2, str3, str4, str5, str6, str7, str8,
        str9, str10, str11, str12, str13, str14, str15, imp_paybasic, accinv_payassignment, contract, opcomment)
    VALUES (
        (SELECT a.id_arc FROM op_arc a WHERE a.id_arc = p_id_arc AND a.id_business = p_id_business),
        arc_next_num(p_id_business), p_id_oper, nullif(p_id_operparent, 0), p_datecreate,
        coalesce(p_realdatacreate, p_datecreate), nullif(p_id_lc_oper, 0), p_opervid, nullif(p_id_replicator, 0),
        nullif(p_id_usercreator, 0), p_id_business, p_datelocal, coalesce(p_correct, false),
        coalesce(p_opertypein, false), nullif(p_id_currencyoper, 0), round(coalesce(p_pricefinoper, 0)::numeric, 2),
        p_rateoper, nullif(p_id_currencysys, 0), round(coalesce(p_summsysfin, 0)::numeric, 2), p_ratesys,
        nullif(p_id_acc, 0), nullif(p_id_warehouse, 0), nullif(p_id_manufact, 0), nullif(p_id_repr, 0),
        nullif(p_id_contragent_ex, 0), nullif(p_id_acc_ext, 0), nullif(p_id_warehouse_ext, 0),
        nullif(p_id_manufact_ext, 0), nullif(p_id_formaldistrib, 0), nullif(p_id_funcdistrib, 0),
        nullif(p_id_userchecker, 0), p_checkdate, coalesce(p_koeff, 0), nullif(p_id_currencyinv, 0), p_rateinv,
        p_ordnum, p_ratemain, p_dig1, p_dig2, p_dig3, p_dig4, p_dig5, p_dig6, p_dig7, p_dig8, p_dig9, p_dig10,
        p_dig11, p_dig12, p_dig13, p_dig14, p_dig15, p_date1, p_date2, p_date3, p_date4, p_date5, p_date6, p_date7,
        p_date8, p_date9, p_date10, p_date11, p_date12, p_date13, p_date14, p_date15, coalesce(p_vatin, false),
        coalesce(p_autogen, false), nullif(p_str1, ''), nullif(p_str2, ''), nullif(p_str3, ''),
        nullif(p_str4, ''), nullif(p_str5, ''), nullif(p_str6, ''), nullif(p_str7, ''), nullif(p_str8, ''),
        nullif(p_str9, ''), nullif(p_str10, ''), nullif(p_str11, ''), nullif(p_str12, ''), nullif(p_str13, ''),
        nullif(p_str14, ''), nullif(p_str15, ''), nullif(p_imp_paybasic, ''), nullif(p_accinv_payassignment, ''),
        nullif(p_contract, ''), nullif(p_opcomment, ''))
    RETURNING id_op_arc INTO v_id;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION "Arc_OP_OperAdd"(integer, integer, integer, timestamp, timestamp, integer, integer, integer,
                                     integer, integer, timestamp, boolean, boolean, integer, double precision,
                                     double precision, integer, double precision, double precision, integer, integer,
                                     integer, integer, integer, integer, integer, integer, integer, integer, integer,
                                     timestamp, integer, integer, double precision, integer, double precision,
                                     double precision, double precision, double precision, double precision,
                                     double precision, double precision, double precision, double precision,
                                     double precision, double precision, double precision, double precision,
                                     double precision, double precision, double precision, timestamp, timestamp,
                                     timestamp, timestamp, timestamp, timestamp, timestamp, timestamp, timestamp,
                                     timestamp, timestamp, timestamp, timestamp, timestamp, timestamp, boolean,
                                     boolean, text, text, text, text, text, text, text, text, text, text, text, text,
                                     text, text, text, text, text, text, text) IS
    'загрузка архивной операции из файла архива; -13 - операция уже в архиве';

-- Loads one goods line of an archive file: its operation is the archived
-- operation of the source id p_id_Oper (the latest loaded in a business where
-- the user holds right 10). A zero measure is the goods item's own; the
-- operation's header sums of a kind with lines become the lines' totals.
-- Answers the line's id.
CREATE OR REPLACE FUNCTION "Arc_OP_OperWareAdd"(
    p_id_operware integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
    p_id_goods integer DEFAULT NULL, p_amountoper double precision DEFAULT NULL,
    p_priceoper double precision DEFAULT NULL, p_priceinv double precision DEFAULT NULL,
    p_summsys double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    a op_arc_oper%ROWTYPE;
    v_id integer;
BEGIN
    SELECT * INTO a FROM op_arc_oper x
    WHERE x.id_oper = p_id_oper AND qrt_has_right(10, x.id_business) OR (x.id_oper = p_id_oper AND qrt_is_admin())
    ORDER BY x.id_op_arc DESC LIMIT 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Архивная операция % не найдена', coalesce(p_id_oper::text, '');
    END IF;
    IF nullif(p_id_goods, 0) IS NULL THEN
        RAISE EXCEPTION 'В строке товара архивной операции % нет товара', p_id_oper;
    END IF;
    v_id := coalesce(nullif(p_id_operware, 0),
                     (SELECT coalesce(max(w.id_operware), 0) + 1 FROM op_arc_ware w WHERE w.id_op_arc = a.id_op_arc));
    INSERT INTO op_arc_ware (id_op_arc, id_operware, id_oper, id_goods, id_measure, amountoper, priceoper, summsys,
                             priceinv)
    VALUES (a.id_op_arc, v_id, p_id_oper, p_id_goods, nullif(p_id_measure, 0), coalesce(p_amountoper, 0),
            coalesce(p_priceoper, 0), round(coalesce(p_summsys, 0)::numeric, 2), p_priceinv);
    IF op_has_lines(a.opervid) THEN
        UPDATE op_arc_oper o SET priceoper = t.price, summsys = t.summ
        FROM (SELECT coalesce(sum(op_line_value(w.amountoper, w.priceoper)), 0) AS price,
                     coalesce(sum(w.summsys), 0) AS summ
              FROM op_arc_ware w WHERE w.id_op_arc = a.id_op_arc) t
        WHERE o.id_op_arc = a.id_op_arc;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION "Arc_OP_OperWareAdd"(integer, integer, integer, integer, double precision, double precision,
                                         double precision, double precision) IS
    'загрузка строки товара архивной операции из файла архива';
