-- Accruals: the rules of a business and their lines, the lines due for an
-- accrual run and the stamp of an accrued rule. The members that change rules
-- and lines are in 075_accruals_members.sql.

-- The day an accrual run works on: the day new operations get (op_new_date),
-- today for a business that keeps no operational day; Null while a business
-- that keeps days has none open, so nothing is due then.
CREATE OR REPLACE FUNCTION apn_work_day(p_id_business integer) RETURNS date
LANGUAGE sql STABLE AS $$
    SELECT CASE
        WHEN d.id_business IS NULL THEN current_date
        WHEN d.isopen THEN coalesce(d.virtdate, current_date)
    END
    FROM (SELECT 1) one
    LEFT JOIN business_day d ON d.id_business = p_id_business
$$;

-- The due day of a rule in the month of a working day: its day of the month,
-- or the month's last day when the month is shorter.
CREATE OR REPLACE FUNCTION apn_due_day(p_daynum integer, p_day date) RETURNS date
LANGUAGE sql IMMUTABLE AS $$
    SELECT make_date(extract(year FROM p_day)::int, extract(month FROM p_day)::int,
                     least(p_daynum, extract(day FROM date_trunc('month', p_day) + interval '1 month - 1 day')::int))
$$;

-- Due rule: an enabled rule is due on a working day D when D has reached the
-- rule's due day of D's month (apn_due_day) and the rule was never accrued or
-- last accrued before that due day. Only the current month counts: months
-- missed are not caught up. No working day (apn_work_day Null): not due.
CREATE OR REPLACE FUNCTION apn_is_due(p_daynum integer, p_wdate timestamp, p_disabled boolean, p_day date)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT NOT p_disabled AND p_day IS NOT NULL AND p_day >= apn_due_day(p_daynum, p_day)
       AND (p_wdate IS NULL OR p_wdate::date < apn_due_day(p_daynum, p_day))
$$;

-- The accrual rules of a business, by name.
CREATE OR REPLACE FUNCTION "APN_ObjGetList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_apn_obj integer, id_business integer, id_repr integer, opertypein boolean, daynum integer,
               disabled boolean, name varchar, id_acc integer, wdate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT o.id_apn_obj, o.id_business, o.id_repr, o.opertypein, o.daynum, o.disabled, o.name, o.id_acc, o.wdate
    FROM apn_obj o
    WHERE o.id_business = p_id_business AND op_visible(p_id_business)
    ORDER BY o.name COLLATE "ru-x-icu", o.id_apn_obj
$$;

-- The name of a rule's counterpart object: its representative or account.
CREATE OR REPLACE FUNCTION apn_dest_name(p_id_repr integer, p_id_acc integer) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT r.name FROM repr r WHERE r.id_repr = p_id_repr),
                    (SELECT a.name FROM acc a WHERE a.id_acc = p_id_acc))
$$;

-- One accrual rule with its counterpart's name; no row when missing.
CREATE OR REPLACE FUNCTION "APN_ObjGetProp"(p_id_apn_obj integer DEFAULT NULL)
RETURNS TABLE (id_apn_obj integer, id_business integer, id_repr integer, opertypein boolean, daynum integer,
               disabled boolean, name varchar, id_acc integer, destname varchar)
LANGUAGE sql STABLE AS $$
    SELECT o.id_apn_obj, o.id_business, o.id_repr, o.opertypein, o.daynum, o.disabled, o.name, o.id_acc,
           apn_dest_name(o.id_repr, o.id_acc)
    FROM apn_obj o
    WHERE o.id_apn_obj = p_id_apn_obj AND op_visible(o.id_business)
$$;

-- The lines of a rule with the account's and the currency's names.
CREATE OR REPLACE FUNCTION "APN_AccListGetList"(p_id_apn_obj integer DEFAULT NULL)
RETURNS TABLE (id_apn_acclist integer, id_apn_obj integer, id_acc integer, asumm numeric, id_currency integer,
               aprc numeric, accname varchar, crnname varchar)
LANGUAGE sql STABLE AS $$
    SELECT l.id_apn_acclist, l.id_apn_obj, l.id_acc, l.asumm, l.id_currency, l.aprc, a.name, c.shortname
    FROM apn_acclist l
    JOIN apn_obj o ON o.id_apn_obj = l.id_apn_obj
    JOIN acc a ON a.id_acc = l.id_acc
    LEFT JOIN currency c ON c.id_currency = l.id_currency
    WHERE l.id_apn_obj = p_id_apn_obj AND op_visible(o.id_business)
    ORDER BY a.name COLLATE "ru-x-icu", l.id_apn_acclist
$$;

-- One line of a rule; no row when missing.
CREATE OR REPLACE FUNCTION "APN_AccListGetProp"(p_id_apn_acclist integer DEFAULT NULL)
RETURNS TABLE (id_apn_acclist integer, id_apn_obj integer, id_acc integer, asumm numeric, id_currency integer,
               aprc numeric, accname varchar, crnname varchar)
LANGUAGE sql STABLE AS $$
    SELECT l.id_apn_acclist, l.id_apn_obj, l.id_acc, l.asumm, l.id_currency, l.aprc, a.name, c.shortname
    FROM apn_acclist l
    JOIN apn_obj o ON o.id_apn_obj = l.id_apn_obj
    JOIN acc a ON a.id_acc = l.id_acc
    LEFT JOIN currency c ON c.id_currency = l.id_currency
    WHERE l.id_apn_acclist = p_id_apn_acclist AND op_visible(o.id_business)
$$;

-- The lines due for an accrual run (apn_is_due on the business's working
-- day, apn_work_day): of one rule (p_id_apn_obj above 0) or of every rule of
-- the business; only where the session user holds right 5000. Operations
-- of the run are of kind 102.
CREATE OR REPLACE FUNCTION "APN_ObjGetListForGen"(p_id_business integer DEFAULT NULL,
                                                  p_id_apn_obj integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_apn_acclist integer, id_apn_obj integer, id_acc integer, asumm numeric,
               id_currency integer, aprc numeric, accname varchar, crnname varchar, destname varchar,
               id_repr integer, opertypein boolean, id_business integer, id_accdest integer, opervid integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_one boolean := coalesce(p_id_apn_obj, -1) > 0;
    v_bsn integer;
    v_day date;
BEGIN
    v_bsn := CASE WHEN v_one THEN (SELECT o.id_business FROM apn_obj o WHERE o.id_apn_obj = p_id_apn_obj)
                  ELSE p_id_business END;
    IF v_bsn IS NULL OR NOT (qrt_is_admin() OR qrt_has_right(5000, v_bsn)) THEN
        RETURN;
    END IF;
    v_day := apn_work_day(v_bsn);
    RETURN QUERY
    SELECT o.name, l.id_apn_acclist, o.id_apn_obj, l.id_acc, l.asumm, l.id_currency, l.aprc, a.name, c.shortname,
           coalesce(dr.name, da.name), o.id_repr, o.opertypein, o.id_business, o.id_acc, 102
    FROM apn_obj o
    JOIN apn_acclist l ON l.id_apn_obj = o.id_apn_obj
    JOIN acc a ON a.id_acc = l.id_acc
    LEFT JOIN currency c ON c.id_currency = l.id_currency
    LEFT JOIN repr dr ON dr.id_repr = o.id_repr
    LEFT JOIN acc da ON da.id_acc = o.id_acc
    WHERE o.id_business = v_bsn AND (NOT v_one OR o.id_apn_obj = p_id_apn_obj)
      AND apn_is_due(o.daynum, o.wdate, o.disabled, v_day)
    ORDER BY o.name COLLATE "ru-x-icu", o.id_apn_obj, l.id_apn_acclist;
END;
$$;

-- Records that a rule was accrued: locks the rule, needs right 5000 in its
-- business and a due rule (apn_is_due), and stamps WDate with the day new
-- operations get, once per period. A repeat in the transaction that stamped
-- it does nothing; a rule another transaction already accrued is refused, so
-- that run rolls back whole and no line is accrued twice. Returns 1.
CREATE OR REPLACE FUNCTION "APN_ObjDoIt"(p_id_apn_obj integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    r apn_obj%ROWTYPE;
    v_day date;
    v_due date;
BEGIN
    SELECT * INTO r FROM apn_obj o WHERE o.id_apn_obj = p_id_apn_obj FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Начисление не найдено';
    END IF;
    PERFORM qrt_require_right(ARRAY[5000], r.id_business);
    IF r.wdate_xact = txid_current() THEN
        RETURN 1;
    END IF;
    IF r.disabled THEN
        RAISE EXCEPTION 'Начисление "%" отключено', r.name;
    END IF;
    v_day := apn_work_day(r.id_business);
    IF v_day IS NULL THEN
        PERFORM op_new_date(r.id_business); -- raises: the day is not open
    END IF;
    v_due := apn_due_day(r.daynum, v_day);
    IF v_day < v_due THEN
        RAISE EXCEPTION 'Срок начисления "%" еще не наступил: %', r.name, to_char(v_due, 'DD.MM.YYYY');
    END IF;
    IF r.wdate::date >= v_due THEN
        RAISE EXCEPTION 'Начисление "%" уже выполнено %', r.name, to_char(r.wdate, 'DD.MM.YYYY');
    END IF;
    UPDATE apn_obj SET wdate = op_new_date(r.id_business), wdate_xact = txid_current()
    WHERE id_apn_obj = r.id_apn_obj;
    RETURN 1;
END;
$$;
