-- Operations: the shared rules of every operation member. Rights of a kind and
-- of the visa, visibility, the open day, locking, the changeable state, text
-- and reference checks, the objects an operation names, totals and the filling
-- of a header row. The members are in 030_operations_header.sql (add, change,
-- delete), 030_operations_state.sql (visas, marks, posting, dates, blocking)
-- and 030_operations_revisions.sql (revisions). Every member takes the acting
-- user from the session, checks the right of the operation's kind in its
-- business (and the visa right for visas and for changes of an approved
-- operation), refuses a deleted or blocked operation, a blocked business and a
-- closed day, and raises on failure.

-- Right that creates and changes operations of a kind: 1 warehouse and empty,
-- 2 financial and rate difference, 3 service, 4 offset, 11 opening balances,
-- 25 reservation.
CREATE OR REPLACE FUNCTION op_kind_right(p_opervid integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_opervid IN (0, 1) THEN 1
        WHEN p_opervid IN (2, -1) THEN 2
        WHEN p_opervid = 3 THEN 3
        WHEN p_opervid = 4 THEN 4
        WHEN p_opervid IN (101, 102, 103) THEN 11
        WHEN p_opervid = 201 THEN 25
    END
$$;

-- Visa right of an operation: warehouse kinds 18 for goods given from a
-- warehouse to a representative or a production unit, else 17; financial and
-- rate difference 16; service 20; offset 19; empty 5; reservation 25.
CREATE OR REPLACE FUNCTION op_visa_right(p_opervid integer, p_opertypein boolean, p_id_warehouse integer,
                                         p_id_repr integer, p_id_manufact_ext integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_opervid IN (1, 101) THEN
            CASE WHEN NOT p_opertypein AND p_id_warehouse IS NOT NULL
                      AND (p_id_repr IS NOT NULL OR p_id_manufact_ext IS NOT NULL) THEN 18 ELSE 17 END
        WHEN p_opervid IN (2, 102, -1) THEN 16
        WHEN p_opervid IN (3, 103) THEN 20
        WHEN p_opervid = 4 THEN 19
        WHEN p_opervid = 0 THEN 5
        WHEN p_opervid = 201 THEN 25
    END
$$;

-- Kinds whose goods lines move stock.
CREATE OR REPLACE FUNCTION op_moves_stock(p_opervid integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_opervid IN (1, 101)
$$;

-- Kinds that carry goods lines.
CREATE OR REPLACE FUNCTION op_has_lines(p_opervid integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_opervid IN (1, 3, 101, 103, 201)
$$;

-- Whether the session user may see the operations of a business: it is one of
-- his businesses (qrt_user_businesses, asked for that business alone), or he is
-- an administrator, who may change operations anywhere. PL/pgSQL, so the plan
-- stays cached in the session.
CREATE OR REPLACE FUNCTION op_visible(p_id_business integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN qrt_is_admin() OR EXISTS (
        SELECT 1
        FROM users u
        JOIN user_group_member m ON m.id_user = u.id_user
        JOIN user_group g ON g.id_group = m.id_group AND NOT g.disabled
        JOIN group_right r ON r.id_group = g.id_group AND r.id_business = p_id_business
        JOIN business b ON b.id_business = p_id_business AND NOT b.disabled
        WHERE u.id_user = qrt_session_user() AND NOT u.disabled);
END;
$$;

-- The businesses whose operations the session user may see (op_visible) as an
-- array, for lists that read it once per statement.
CREATE OR REPLACE FUNCTION op_visible_businesses() RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN qrt_is_admin() THEN ARRAY(SELECT b.id_business FROM business b)
                ELSE ARRAY(SELECT qrt_user_businesses(qrt_session_user())) END
$$;

-- Whether a row's counterparty and accounts are permitted to a user limited to
-- permits (p_limited, read once per statement); true for any other user.
CREATE OR REPLACE FUNCTION op_permitted(p_limited boolean, p_id_contragent integer, p_id_acc integer,
                                        p_id_acc_ext integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT NOT p_limited
        OR (ref_ca_visible(p_id_contragent) AND (p_id_acc IS NULL OR ref_acc_visible(p_id_acc))
            AND (p_id_acc_ext IS NULL OR ref_acc_visible(p_id_acc_ext)))
$$;

-- Whether the session user may see an operation: its business is his and, for
-- a user limited to permits, its counterparty and accounts are permitted.
CREATE OR REPLACE FUNCTION op_oper_visible(p_id_business integer, p_id_repr integer, p_id_acc integer,
                                           p_id_acc_ext integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT op_visible(p_id_business)
       AND (NOT qrt_user_limited()
            OR (ref_ca_visible((SELECT r.id_contragent FROM repr r WHERE r.id_repr = p_id_repr))
                AND (p_id_acc IS NULL OR ref_acc_visible(p_id_acc))
                AND (p_id_acc_ext IS NULL OR ref_acc_visible(p_id_acc_ext))))
$$;

-- Refuses unless the session user holds the right of the kind in the business.
CREATE OR REPLACE FUNCTION op_require_kind_right(p_opervid integer, p_id_business integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF op_kind_right(p_opervid) IS NULL THEN
        RAISE EXCEPTION 'Неверный вид операции: %', p_opervid;
    END IF;
    PERFORM qrt_require_right(ARRAY[op_kind_right(p_opervid)], p_id_business);
END;
$$;

-- Refuses unless the session user holds the visa right of the operation.
CREATE OR REPLACE FUNCTION op_require_visa_right(p_oper oper) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT (qrt_is_admin() OR qrt_has_right(op_visa_right(p_oper.opervid, p_oper.opertypein, p_oper.id_warehouse,
                                                          p_oper.id_repr, p_oper.id_manufact_ext),
                                            p_oper.id_business)) THEN
        RAISE EXCEPTION 'Нет прав на визирование операции';
    END IF;
END;
$$;

-- The date of a new operation: the open operational day of the business with
-- the time of the server's clock; today when the business keeps no operational
-- day. A business whose day is not open takes no operations.
CREATE OR REPLACE FUNCTION op_new_date(p_id_business integer) RETURNS timestamp(3)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_day business_day%ROWTYPE;
BEGIN
    SELECT * INTO v_day FROM business_day d WHERE d.id_business = p_id_business;
    IF NOT FOUND OR (v_day.isopen AND v_day.virtdate IS NULL) THEN
        RETURN localtimestamp(3);
    END IF;
    IF NOT v_day.isopen THEN
        RAISE EXCEPTION 'Операционный день бизнеса "%" не открыт',
            (SELECT b.name FROM business b WHERE b.id_business = p_id_business);
    END IF;
    RETURN v_day.virtdate + localtime(3);
END;
$$;

-- Orders the changes of a business's operations against the closing of its
-- period: every change holds it shared until its transaction ends, OP_BlockIt
-- exclusively, so a closing waits for the changes under way and the changes
-- that follow see the closed period.
CREATE OR REPLACE FUNCTION op_period_lock(p_id_business integer, p_exclusive boolean DEFAULT false) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_exclusive THEN
        PERFORM pg_advisory_xact_lock(hashtext('op_period_close'), coalesce(p_id_business, 0));
    ELSE
        PERFORM pg_advisory_xact_lock_shared(hashtext('op_period_close'), coalesce(p_id_business, 0));
    END IF;
END;
$$;

-- Refuses a day that is closed in the business: the days of a closed period
-- (before business.closed_to, OP_BlockIt), the days before the open day, and
-- the last day with all before it while no day is open. Holds the period lock
-- (op_period_lock) and reads after it, so a closing that just ended counts.
CREATE OR REPLACE FUNCTION op_require_day_open(p_id_business integer, p_date timestamp) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_day business_day%ROWTYPE;
    v_closed business%ROWTYPE;
BEGIN
    PERFORM op_period_lock(p_id_business);
    SELECT * INTO v_closed FROM business b WHERE b.id_business = p_id_business AND p_date::date < b.closed_to;
    IF FOUND THEN
        RAISE EXCEPTION 'Период до % в бизнесе "%" закрыт для редактирования: день % закрыт',
            to_char(v_closed.closed_to, 'DD.MM.YYYY'), v_closed.name, to_char(p_date, 'DD.MM.YYYY');
    END IF;
    SELECT * INTO v_day FROM business_day d WHERE d.id_business = p_id_business;
    IF FOUND AND v_day.virtdate IS NOT NULL
       AND (p_date::date < v_day.virtdate OR (NOT v_day.isopen AND p_date::date <= v_day.virtdate)) THEN
        RAISE EXCEPTION 'День % в бизнесе "%" закрыт', to_char(p_date, 'DD.MM.YYYY'),
            (SELECT b.name FROM business b WHERE b.id_business = p_id_business);
    END IF;
END;
$$;

-- The operation, locked for the change (after its business's period lock); a
-- missing operation or a pending revision is not found.
CREATE OR REPLACE FUNCTION op_lock(p_id_oper integer) RETURNS oper
LANGUAGE plpgsql AS $$
DECLARE
    v_oper oper%ROWTYPE;
BEGIN
    -- The period lock before the row's, in the order a closing takes them.
    PERFORM op_period_lock((SELECT o.id_business FROM oper o WHERE o.id_oper = p_id_oper));
    SELECT * INTO v_oper FROM oper o
    WHERE o.id_oper = p_id_oper AND NOT o.pending
      AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext)
    FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Операция % не найдена', coalesce(p_id_oper::text, '');
    END IF;
    RETURN v_oper;
END;
$$;

-- The state rules of every change: not deleted, not blocked, business not
-- blocked, day open, the kind's right; an approved operation also needs the
-- visa right unless p_visa_free (marks).
CREATE OR REPLACE FUNCTION op_require_changeable(p_oper oper, p_visa_free boolean DEFAULT false) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_oper.deleted THEN
        RAISE EXCEPTION 'Операция % удалена', p_oper.id_oper;
    END IF;
    IF p_oper.blocked THEN
        RAISE EXCEPTION 'Операция % заблокирована для изменений', p_oper.id_oper;
    END IF;
    PERFORM qrt_require_unblocked(p_oper.id_business);
    PERFORM op_require_kind_right(p_oper.opervid, p_oper.id_business);
    PERFORM op_require_day_open(p_oper.id_business, p_oper.datecreate);
    IF p_oper.checkdate IS NOT NULL AND NOT p_visa_free THEN
        PERFORM op_require_visa_right(p_oper);
    END IF;
END;
$$;

-- A text no longer than its field, or a clear error.
CREATE OR REPLACE FUNCTION op_text(p_value text, p_max integer, p_field text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF length(p_value) > p_max THEN
        RAISE EXCEPTION 'Текст поля "%" длиннее % символов', p_field, p_max;
    END IF;
    RETURN p_value;
END;
$$;

-- A reference from a client: negative selectors are stored as NULL.
CREATE OR REPLACE FUNCTION op_ref(p_id integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_id < 0 THEN NULL ELSE p_id END
$$;

-- Every object of an operation belongs to its business.
CREATE OR REPLACE FUNCTION op_check_objects(p_oper oper) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bad text;
BEGIN
    SELECT x.what INTO v_bad
    FROM (SELECT 'счет' AS what, a.id_business FROM acc a WHERE a.id_acc IN (p_oper.id_acc, p_oper.id_acc_ext)
          UNION ALL
          SELECT 'склад', w.id_business FROM warehouse w
          WHERE w.id_warehouse IN (p_oper.id_warehouse, p_oper.id_warehouse_ext)
          UNION ALL
          SELECT 'производство', m.id_business FROM manufact m
          WHERE m.id_manufact IN (p_oper.id_manufact, p_oper.id_manufact_ext)
          UNION ALL
          SELECT 'представитель', r.id_business FROM repr r WHERE r.id_repr = p_oper.id_repr) x
    WHERE x.id_business <> p_oper.id_business
    LIMIT 1;
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION 'Объект операции (%) относится к другому бизнесу', v_bad;
    END IF;
    IF p_oper.id_formaldistrib IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM formal_distrib f
                       WHERE f.id_formaldistrib = p_oper.id_formaldistrib AND f.id_bsn = p_oper.id_business) THEN
        RAISE EXCEPTION 'Формальное распределение относится к другому бизнесу';
    END IF;
    IF p_oper.id_funcdistrib IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM func_distrib f
                       WHERE f.id_funcdistrib = p_oper.id_funcdistrib AND f.id_bsn = p_oper.id_business) THEN
        RAISE EXCEPTION 'Функциональное распределение относится к другому бизнесу';
    END IF;
END;
$$;

-- Header totals of a kind with goods lines: the operation sum is the sum of
-- the lines' values (op_line_value), the offset sum the sum of the lines'
-- offset sums.
CREATE OR REPLACE FUNCTION op_refresh_totals(p_id_oper integer) RETURNS void
LANGUAGE sql AS $$
    UPDATE oper o
    SET priceoper = coalesce(t.priceoper, 0), summsys = coalesce(t.summsys, 0)
    FROM (SELECT sum(op_line_value(w.amountoper, w.priceoper)) AS priceoper,
                 sum(w.summsys) AS summsys
          FROM oper_ware w WHERE w.id_oper = p_id_oper) t
    WHERE o.id_oper = p_id_oper AND op_has_lines(o.opervid)
$$;

-- Checks a header row made from the save arguments and fills what the server keeps.
CREATE OR REPLACE FUNCTION op_prepare(p_oper oper) RETURNS oper
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v oper := p_oper;
BEGIN
    IF v.id_business IS NULL OR NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = v.id_business) THEN
        RAISE EXCEPTION 'Не задан бизнес операции';
    END IF;
    IF op_kind_right(v.opervid) IS NULL THEN
        RAISE EXCEPTION 'Неверный вид операции: %', coalesce(v.opervid::text, 'не задан');
    END IF;
    IF v.koeff NOT IN (-1, 0, 1) THEN
        RAISE EXCEPTION 'Неверный характер операции: %', v.koeff;
    END IF;
    IF v.operstate NOT IN (-1, 0) THEN
        RAISE EXCEPTION 'Неверное состояние операции: %', v.operstate;
    END IF;
    IF v.opervid = 201 AND (v.id_warehouse IS NULL OR v.opertypein) THEN
        RAISE EXCEPTION 'Резерв списывает товар со склада: выберите склад и расходный тип';
    END IF;
    IF num_nonnulls(v.id_acc, v.id_warehouse, v.id_manufact) > 1 THEN
        RAISE EXCEPTION 'У операции может быть только один собственный объект';
    END IF;
    IF num_nonnulls(v.id_repr, v.id_acc_ext, v.id_warehouse_ext, v.id_manufact_ext) > 1 THEN
        RAISE EXCEPTION 'У операции может быть только один чужой объект';
    END IF;
    IF v.id_acc = v.id_acc_ext OR v.id_warehouse = v.id_warehouse_ext OR v.id_manufact = v.id_manufact_ext THEN
        RAISE EXCEPTION 'Собственный и чужой объект операции совпадают';
    END IF;
    IF v.id_operparent IS NOT NULL AND NOT EXISTS (SELECT 1 FROM oper o WHERE o.id_oper = v.id_operparent
                                                   AND o.id_business = v.id_business) THEN
        RAISE EXCEPTION 'Родительская операция % не найдена в бизнесе', v.id_operparent;
    END IF;
    v.imp_paybasic := op_text(v.imp_paybasic, 1000, 'Осн. платежа/накладная');
    v.accinv_payassignment := op_text(v.accinv_payassignment, 1000, 'Пл. поручение/Счет фактура');
    v.contract := op_text(v.contract, 1000, 'Договор');
    v.opcomment := op_text(v.opcomment, 1000, 'Комментарий');
    PERFORM op_text(s, 100, 'Дополнительный параметр')
    FROM unnest(ARRAY[v.str1, v.str2, v.str3, v.str4, v.str5, v.str6, v.str7, v.str8, v.str9, v.str10,
                      v.str11, v.str12, v.str13, v.str14, v.str15]::text[]) s;
    PERFORM op_check_objects(v);
    RETURN v;
END;
$$;

-- A header row with the save arguments put in: negative references stored as
-- NULL, unset flags false, unset nature and state 0.
CREATE OR REPLACE FUNCTION op_fill(v oper, p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_correct boolean DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_id_currencyoper integer DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_rateoper double precision DEFAULT NULL,
    p_id_currencysys integer DEFAULT NULL, p_summsysfin double precision DEFAULT NULL,
    p_ratesys double precision DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_acc_ext integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL, p_id_warehouse_ext integer DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_id_manufact_ext integer DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_koeff integer DEFAULT NULL,
    p_id_currencyinv integer DEFAULT NULL, p_rateinv double precision DEFAULT NULL,
    p_id_operparent integer DEFAULT NULL, p_operstate integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_id_doctype integer DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL,
    p_dig1 double precision DEFAULT NULL, p_dig2 double precision DEFAULT NULL, p_dig3 double precision DEFAULT NULL,
    p_dig4 double precision DEFAULT NULL, p_dig5 double precision DEFAULT NULL, p_dig6 double precision DEFAULT NULL,
    p_dig7 double precision DEFAULT NULL, p_dig8 double precision DEFAULT NULL, p_dig9 double precision DEFAULT NULL,
    p_dig10 double precision DEFAULT NULL, p_dig11 double precision DEFAULT NULL,
    p_dig12 double precision DEFAULT NULL, p_dig13 double precision DEFAULT NULL,
    p_dig14 double precision DEFAULT NULL, p_dig15 double precision DEFAULT NULL,
    p_str1 text DEFAULT NULL, p_str2 text DEFAULT NULL, p_str3 text DEFAULT NULL, p_str4 text DEFAULT NULL,
    p_str5 text DEFAULT NULL, p_str6 text DEFAULT NULL, p_str7 text DEFAULT NULL, p_str8 text DEFAULT NULL,
    p_str9 text DEFAULT NULL, p_str10 text DEFAULT NULL, p_str11 text DEFAULT NULL, p_str12 text DEFAULT NULL,
    p_str13 text DEFAULT NULL, p_str14 text DEFAULT NULL, p_str15 text DEFAULT NULL,
    p_date1 timestamp DEFAULT NULL, p_date2 timestamp DEFAULT NULL, p_date3 timestamp DEFAULT NULL,
    p_date4 timestamp DEFAULT NULL, p_date5 timestamp DEFAULT NULL, p_date6 timestamp DEFAULT NULL,
    p_date7 timestamp DEFAULT NULL, p_date8 timestamp DEFAULT NULL, p_date9 timestamp DEFAULT NULL,
    p_date10 timestamp DEFAULT NULL, p_date11 timestamp DEFAULT NULL, p_date12 timestamp DEFAULT NULL,
    p_date13 timestamp DEFAULT NULL, p_date14 timestamp DEFAULT NULL, p_date15 timestamp DEFAULT NULL,
    p_vatin boolean DEFAULT NULL, p_autogen boolean DEFAULT NULL)
RETURNS oper
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    v.opervid := p_opervid;
    v.id_business := p_id_business;
    v.correct := coalesce(p_correct, false);
    v.opertypein := coalesce(p_opertypein, false);
    v.id_currencyoper := op_ref(p_id_currencyoper);
    v.priceoper := coalesce(p_pricefinoper, 0);
    v.rateoper := p_rateoper;
    v.id_currencysys := op_ref(p_id_currencysys);
    v.summsys := coalesce(p_summsysfin, 0);
    v.ratesys := p_ratesys;
    v.id_repr := op_ref(p_id_repr);
    v.id_acc := op_ref(p_id_acc);
    v.id_acc_ext := op_ref(p_id_acc_ext);
    v.id_warehouse := op_ref(p_id_warehouse);
    v.id_warehouse_ext := op_ref(p_id_warehouse_ext);
    v.id_manufact := op_ref(p_id_manufact);
    v.id_manufact_ext := op_ref(p_id_manufact_ext);
    v.id_formaldistrib := op_ref(p_id_formaldistrib);
    v.id_funcdistrib := op_ref(p_id_funcdistrib);
    v.koeff := coalesce(p_koeff, 0);
    v.id_currencyinv := op_ref(p_id_currencyinv);
    v.rateinv := p_rateinv;
    v.id_operparent := op_ref(p_id_operparent);
    v.operstate := coalesce(p_operstate, 0);
    v.id_doctype := op_ref(p_id_doctype);
    v.imp_paybasic := p_imp_paybasic;
    v.accinv_payassignment := p_accinv_payassignment;
    v.contract := p_contract;
    v.opcomment := p_opcomment;
    v.dig1 := p_dig1; v.dig2 := p_dig2; v.dig3 := p_dig3; v.dig4 := p_dig4; v.dig5 := p_dig5;
    v.dig6 := p_dig6; v.dig7 := p_dig7; v.dig8 := p_dig8; v.dig9 := p_dig9; v.dig10 := p_dig10;
    v.dig11 := p_dig11; v.dig12 := p_dig12; v.dig13 := p_dig13; v.dig14 := p_dig14; v.dig15 := p_dig15;
    v.str1 := p_str1; v.str2 := p_str2; v.str3 := p_str3; v.str4 := p_str4; v.str5 := p_str5;
    v.str6 := p_str6; v.str7 := p_str7; v.str8 := p_str8; v.str9 := p_str9; v.str10 := p_str10;
    v.str11 := p_str11; v.str12 := p_str12; v.str13 := p_str13; v.str14 := p_str14; v.str15 := p_str15;
    v.date1 := p_date1; v.date2 := p_date2; v.date3 := p_date3; v.date4 := p_date4; v.date5 := p_date5;
    v.date6 := p_date6; v.date7 := p_date7; v.date8 := p_date8; v.date9 := p_date9; v.date10 := p_date10;
    v.date11 := p_date11; v.date12 := p_date12; v.date13 := p_date13; v.date14 := p_date14; v.date15 := p_date15;
    v.vatin := coalesce(p_vatin, false);
    v.autogen := v.autogen OR coalesce(p_autogen, false);
    RETURN v;
END;
$$;
