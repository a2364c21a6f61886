-- Operations: rights and state rules, the header members (add, change, empty
-- operations), visas, marks, user assignment, nature, re-dating, blocking,
-- deletion and revisions. Every change takes the acting user from the session,
-- checks the right of the operation's kind in its business (and the visa right
-- for visas and for changes of an approved operation), refuses a deleted or
-- blocked operation, a blocked business and a closed day, and raises on failure.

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

-- Refuses a day that is closed in the business: the days before the open day,
-- and the last day with all before it while no day is open.
CREATE OR REPLACE FUNCTION op_require_day_open(p_id_business integer, p_date timestamp) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_day business_day%ROWTYPE;
BEGIN
    SELECT * INTO v_day FROM business_day d WHERE d.id_business = p_id_business;
    IF FOUND AND v_day.virtdate IS NOT NULL
       AND (p_date::date < v_day.virtdate OR (NOT v_day.isopen AND p_date::date <= v_day.virtdate)) THEN
        RAISE EXCEPTION 'День % в бизнесе "%" закрыт', to_char(p_date, 'DD.MM.YYYY'),
            (SELECT b.name FROM business b WHERE b.id_business = p_id_business);
    END IF;
END;
$$;

-- The operation, locked for the change; a missing operation or a pending
-- revision is not found.
CREATE OR REPLACE FUNCTION op_lock(p_id_oper integer) RETURNS oper
LANGUAGE plpgsql AS $$
DECLARE
    v_oper oper%ROWTYPE;
BEGIN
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
-- amount x price of the lines (the price alone for a line without amount), the
-- settlement sum the sum of the lines' settlement sums.
CREATE OR REPLACE FUNCTION op_refresh_totals(p_id_oper integer) RETURNS void
LANGUAGE sql AS $$
    UPDATE oper o
    SET priceoper = coalesce(t.priceoper, 0), summsys = coalesce(t.summsys, 0)
    FROM (SELECT sum(round(CASE WHEN w.amountoper = 0 THEN w.priceoper ELSE w.amountoper * w.priceoper END, 2))
                     AS priceoper,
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

-- Creates an operation from the 76 header values (the local-copy and old-data
-- parameters come as NULL from the server) and returns its id. The date is the
-- business's open day (op_new_date), the creator the session user; header sums
-- of kinds with goods lines follow the lines.
CREATE OR REPLACE FUNCTION "OP_OperAdd_v2"(
    p_addolddata boolean DEFAULT NULL, p_datelocal timestamp DEFAULT NULL, p_id_replicator integer DEFAULT NULL,
    p_id_lc_oper integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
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
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v oper%ROWTYPE;
BEGIN
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    PERFORM qrt_require_unblocked(p_id_business);
    v.autogen := false;
    v := op_fill(v, p_opervid, p_id_business, p_correct, p_opertypein, p_id_currencyoper, p_pricefinoper,
                 p_rateoper, p_id_currencysys, p_summsysfin, p_ratesys, p_id_repr, p_id_acc, p_id_acc_ext,
                 p_id_warehouse, p_id_warehouse_ext, p_id_manufact, p_id_manufact_ext, p_id_formaldistrib,
                 p_id_funcdistrib, p_koeff, p_id_currencyinv, p_rateinv, p_id_operparent, p_operstate,
                 p_id_usercreator, p_id_doctype, p_imp_paybasic, p_accinv_payassignment, p_contract, p_opcomment,
                 p_dig1, p_dig2, p_dig3, p_dig4, p_dig5, p_dig6, p_dig7, p_dig8, p_dig9, p_dig10, p_dig11, p_dig12,
                 p_dig13, p_dig14, p_dig15, p_str1, p_str2, p_str3, p_str4, p_str5, p_str6, p_str7, p_str8, p_str9,
                 p_str10, p_str11, p_str12, p_str13, p_str14, p_str15, p_date1, p_date2, p_date3, p_date4, p_date5,
                 p_date6, p_date7, p_date8, p_date9, p_date10, p_date11, p_date12, p_date13, p_date14, p_date15,
                 p_vatin, p_autogen);
    v.id_lc_oper := p_id_lc_oper;
    v.id_replicator := p_id_replicator;
    v := op_prepare(v);
    v.datecreate := CASE WHEN p_addolddata AND p_datelocal IS NOT NULL THEN p_datelocal
                         ELSE op_new_date(p_id_business) END;
    PERFORM op_require_day_open(v.id_business, v.datecreate);
    v.datelocal := coalesce(p_datelocal, localtimestamp(3));
    v.realdatacreate := localtimestamp(3);
    v.id_usercreator := qrt_session_user();
    v.deleted := false;
    v.hidedoper := false;
    v.blocked := false;
    v.pending := false;
    v.exported := false;
    v.id_oper := nextval(pg_get_serial_sequence('oper', 'id_oper'));
    INSERT INTO oper SELECT v.*;
    PERFORM op_refresh_totals(v.id_oper);
    RETURN v.id_oper;
END;
$$;

-- Changes an operation from its id and the 78 header values and answers 1. The
-- stored side is what arrives; what the arguments do not carry (creator, date,
-- visa, replication origin) is kept: visas change only through their own
-- functions. The business cannot change; an approved operation is changed only
-- by a holder of its visa right, and its stock is checked again both ways (what
-- it takes, and what it brought that later operations took).
CREATE OR REPLACE FUNCTION "OP_OperEdit_v2"(
    p_id_oper integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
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
    p_checkdate timestamp DEFAULT NULL, p_vatin boolean DEFAULT NULL, p_autogen boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    v_keys := op_incoming_keys(o.id_oper);
    IF p_id_business IS DISTINCT FROM o.id_business THEN
        RAISE EXCEPTION 'Операцию нельзя перенести в другой бизнес';
    END IF;
    IF p_opervid IS DISTINCT FROM o.opervid THEN
        PERFORM op_require_kind_right(p_opervid, o.id_business);
        IF o.checkdate IS NOT NULL THEN
            RAISE EXCEPTION 'Нельзя изменить вид завизированной операции';
        END IF;
    END IF;
    v := o;
    v := op_fill(v, p_opervid, p_id_business, p_correct, p_opertypein, p_id_currencyoper, p_pricefinoper,
                 p_rateoper, p_id_currencysys, p_summsysfin, p_ratesys, p_id_repr, p_id_acc, p_id_acc_ext,
                 p_id_warehouse, p_id_warehouse_ext, p_id_manufact, p_id_manufact_ext, p_id_formaldistrib,
                 p_id_funcdistrib, p_koeff, p_id_currencyinv, p_rateinv, p_id_operparent, p_operstate,
                 p_id_usercreator, p_id_doctype, p_imp_paybasic, p_accinv_payassignment, p_contract, p_opcomment,
                 p_dig1, p_dig2, p_dig3, p_dig4, p_dig5, p_dig6, p_dig7, p_dig8, p_dig9, p_dig10, p_dig11, p_dig12,
                 p_dig13, p_dig14, p_dig15, p_str1, p_str2, p_str3, p_str4, p_str5, p_str6, p_str7, p_str8, p_str9,
                 p_str10, p_str11, p_str12, p_str13, p_str14, p_str15, p_date1, p_date2, p_date3, p_date4, p_date5,
                 p_date6, p_date7, p_date8, p_date9, p_date10, p_date11, p_date12, p_date13, p_date14, p_date15,
                 p_vatin, p_autogen);
    IF v.id_operparent = v.id_oper THEN
        RAISE EXCEPTION 'Операция не может быть своей родительской операцией';
    END IF;
    v := op_prepare(v);
    IF v.checkdate IS NOT NULL THEN
        PERFORM op_require_visa_right(v);
    END IF;
    UPDATE oper SET (opervid, correct, opertypein, id_currencyoper, priceoper, rateoper, id_currencysys, summsys,
                     ratesys, id_repr, id_acc, id_acc_ext, id_warehouse, id_warehouse_ext, id_manufact,
                     id_manufact_ext, id_formaldistrib, id_funcdistrib, koeff, id_currencyinv, rateinv,
                     id_operparent, operstate, id_doctype, imp_paybasic, accinv_payassignment, contract, opcomment,
                     dig1, dig2, dig3, dig4, dig5, dig6, dig7, dig8, dig9, dig10, dig11, dig12, dig13, dig14, dig15,
                     str1, str2, str3, str4, str5, str6, str7, str8, str9, str10, str11, str12, str13, str14, str15,
                     date1, date2, date3, date4, date5, date6, date7, date8, date9, date10, date11, date12, date13,
                     date14, date15, vatin, autogen)
        = (v.opervid, v.correct, v.opertypein, v.id_currencyoper, v.priceoper, v.rateoper, v.id_currencysys,
           v.summsys, v.ratesys, v.id_repr, v.id_acc, v.id_acc_ext, v.id_warehouse, v.id_warehouse_ext,
           v.id_manufact, v.id_manufact_ext, v.id_formaldistrib, v.id_funcdistrib, v.koeff, v.id_currencyinv,
           v.rateinv, v.id_operparent, v.operstate, v.id_doctype, v.imp_paybasic, v.accinv_payassignment,
           v.contract, v.opcomment, v.dig1, v.dig2, v.dig3, v.dig4, v.dig5, v.dig6, v.dig7, v.dig8, v.dig9,
           v.dig10, v.dig11, v.dig12, v.dig13, v.dig14, v.dig15, v.str1, v.str2, v.str3, v.str4, v.str5, v.str6,
           v.str7, v.str8, v.str9, v.str10, v.str11, v.str12, v.str13, v.str14, v.str15, v.date1, v.date2,
           v.date3, v.date4, v.date5, v.date6, v.date7, v.date8, v.date9, v.date10, v.date11, v.date12, v.date13,
           v.date14, v.date15, v.vatin, v.autogen)
    WHERE id_oper = o.id_oper;
    PERFORM op_refresh_totals(o.id_oper);
    IF o.checkdate IS NOT NULL THEN
        PERFORM op_post(o.id_oper);
    END IF;
    PERFORM op_require_stock_kept(v_keys, o.datecreate, 'изменить операцию');
    RETURN 1;
END;
$$;

-- An empty operation (kind 0): a header with document references only.
CREATE OR REPLACE FUNCTION "OP_EmptyOperAdd"(
    p_id_usercreator integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_id_doctype integer DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT "OP_OperAdd_v2"(p_opervid => 0, p_id_business => p_id_business, p_opertypein => p_opertypein,
                           p_id_doctype => p_id_doctype, p_contract => p_contract, p_opcomment => p_opcomment,
                           p_imp_paybasic => p_imp_paybasic, p_accinv_payassignment => p_accinv_payassignment)
$$;

-- Changes the document references of an empty operation (kind 0); another kind and a move to
-- another business are refused.
CREATE OR REPLACE FUNCTION "OP_EmptyOperEdit"(
    p_id_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_id_doctype integer DEFAULT NULL,
    p_contract text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_id_business integer DEFAULT NULL,
    p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    IF o.opervid <> 0 THEN
        RAISE EXCEPTION 'Операция % не пустая', o.id_oper;
    END IF;
    PERFORM op_require_changeable(o);
    IF p_id_business IS DISTINCT FROM o.id_business THEN
        RAISE EXCEPTION 'Операцию нельзя перенести в другой бизнес';
    END IF;
    UPDATE oper
    SET id_doctype = op_ref(p_id_doctype), contract = op_text(p_contract, 1000, 'Договор'),
        opcomment = op_text(p_opcomment, 1000, 'Комментарий'),
        imp_paybasic = op_text(p_imp_paybasic, 1000, 'Осн. платежа/накладная'),
        accinv_payassignment = op_text(p_accinv_payassignment, 1000, 'Пл. поручение/Счет фактура')
    WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;

-- Soft delete: the operation stays with Deleted set and leaves stock and
-- balances; its pending revisions go. An approved operation needs the visa right;
-- stock it brought that later operations took is kept (op_require_stock_kept).
CREATE OR REPLACE FUNCTION "OP_OperDel"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
    v_keys integer[];
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_changeable(o);
    v_keys := op_incoming_keys(o.id_oper);
    UPDATE oper SET deleted = true WHERE id_oper = o.id_oper;
    DELETE FROM oper WHERE id_operparent = o.id_oper AND pending;
    PERFORM op_require_stock_kept(v_keys, o.datecreate, 'удалить операцию');
    RETURN 1;
END;
$$;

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

-- The pending revision of an operation; no row when there is none.
CREATE OR REPLACE FUNCTION "OP_OperGetEditID"(p_id_operparent integer DEFAULT NULL)
RETURNS TABLE (id_oper integer)
LANGUAGE sql STABLE AS $$
    SELECT r.id_oper
    FROM oper r
    WHERE r.id_operparent = p_id_operparent AND r.pending AND op_visible(r.id_business)
    ORDER BY r.id_oper DESC
    LIMIT 1
$$;

-- The revision and its parent, locked; the parent must be changeable.
CREATE OR REPLACE FUNCTION op_revision(p_id_oper integer, OUT r oper, OUT p oper)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT * INTO r FROM oper o WHERE o.id_oper = p_id_oper AND o.pending FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Редакция операции % не найдена', coalesce(p_id_oper::text, '');
    END IF;
    p := op_lock(r.id_operparent);
    PERFORM op_require_changeable(p);
END;
$$;

-- Accepts a revision: its header values and goods lines replace those of the
-- operation it revises (the operation keeps its id, date, creator and visa; an
-- approved one is posted again and keeps the stock later operations took), and
-- the revision goes.
CREATE OR REPLACE FUNCTION "OP_DoOk"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    x record;
    v_keys integer[];
BEGIN
    SELECT * INTO x FROM op_revision(p_id_oper);
    v_keys := op_incoming_keys((x.p).id_oper);
    UPDATE oper o SET (opervid, correct, opertypein, id_currencyoper, priceoper, rateoper, id_currencysys, summsys,
                       ratesys, id_repr, id_acc, id_acc_ext, id_warehouse, id_warehouse_ext, id_manufact,
                       id_manufact_ext, id_formaldistrib, id_funcdistrib, koeff, id_currencyinv, rateinv, operstate,
                       id_doctype, imp_paybasic, accinv_payassignment, contract, opcomment, vatin)
        = (r.opervid, r.correct, r.opertypein, r.id_currencyoper, r.priceoper, r.rateoper, r.id_currencysys,
           r.summsys, r.ratesys, r.id_repr, r.id_acc, r.id_acc_ext, r.id_warehouse, r.id_warehouse_ext,
           r.id_manufact, r.id_manufact_ext, r.id_formaldistrib, r.id_funcdistrib, r.koeff, r.id_currencyinv,
           r.rateinv, r.operstate, r.id_doctype, r.imp_paybasic, r.accinv_payassignment, r.contract, r.opcomment,
           r.vatin)
    FROM oper r
    WHERE r.id_oper = (x.r).id_oper AND o.id_oper = (x.p).id_oper;
    DELETE FROM oper_ware WHERE id_oper = (x.p).id_oper;
    UPDATE oper_ware SET id_oper = (x.p).id_oper WHERE id_oper = (x.r).id_oper;
    DELETE FROM oper WHERE id_oper = (x.r).id_oper;
    PERFORM op_refresh_totals((x.p).id_oper);
    PERFORM op_post((x.p).id_oper);
    PERFORM op_require_stock_kept(v_keys, (x.p).datecreate, 'изменить операцию');
    RETURN 1;
END;
$$;

-- Rejects a revision: it goes, the operation stays as it is.
CREATE OR REPLACE FUNCTION "OP_DoCancel"(p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    x record;
BEGIN
    SELECT * INTO x FROM op_revision(p_id_oper);
    DELETE FROM oper WHERE id_oper = (x.r).id_oper;
    RETURN 1;
END;
$$;

-- The number of an operation as documents show it: its own number, else its id.
CREATE OR REPLACE FUNCTION "OP_OperGetProp"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_oper integer, opernum varchar, opervid integer, id_business integer, datecreate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT o.id_oper, coalesce(o.opernum, o.id_oper::text)::varchar, o.opervid, o.id_business, o.datecreate
    FROM oper o
    WHERE o.id_oper = p_id_oper AND NOT o.pending AND op_visible(o.id_business)
$$;

-- Links an operation to its local copy (right of the operation's kind).
CREATE OR REPLACE FUNCTION "xxx_SetID"(p_id_oper integer DEFAULT NULL, p_id_lc_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o oper%ROWTYPE;
BEGIN
    o := op_lock(p_id_oper);
    PERFORM op_require_kind_right(o.opervid, o.id_business);
    UPDATE oper SET id_lc_oper = p_id_lc_oper, exported = true WHERE id_oper = o.id_oper;
    RETURN 1;
END;
$$;
