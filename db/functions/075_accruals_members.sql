-- Accruals: the members that add, change and delete accrual rules and their
-- lines. Every change needs the reference-data right (10) in the rule's
-- business, the right of the window that keeps the rules.

-- Checks a rule's name and day: a name of 1 to 255 characters, a day of the
-- month from 1 to 31.
CREATE OR REPLACE FUNCTION apn_check_rule(p_name text, p_daynum integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(coalesce(p_name, '')) = '' THEN
        RAISE EXCEPTION 'Не введено название';
    END IF;
    PERFORM op_text(btrim(p_name), 255, 'Название');
    IF p_daynum IS NULL THEN
        RAISE EXCEPTION 'Не выбрано число';
    END IF;
    IF p_daynum NOT BETWEEN 1 AND 31 THEN
        RAISE EXCEPTION 'Число, когда начислять, должно быть от 1 до 31';
    END IF;
END;
$$;

-- A rule's counterpart (a representative or an account, ids below 1 as not
-- set) when it belongs to the business; refused otherwise.
CREATE OR REPLACE FUNCTION apn_check_dest(p_id_business integer, p_id_repr integer, p_id_acc integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_repr > 0 AND NOT EXISTS (SELECT 1 FROM repr r WHERE r.id_repr = p_id_repr
                                     AND r.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Представитель не найден в бизнесе начисления';
    END IF;
    IF p_id_acc > 0 AND NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_acc = p_id_acc AND a.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Счет не найден в бизнесе начисления';
    END IF;
END;
$$;

-- Adds an accrual rule to a business; returns its id. A new rule has no lines.
CREATE OR REPLACE FUNCTION "APN_ObjAdd"(p_id_business integer DEFAULT NULL, p_id_repr integer DEFAULT NULL,
                                        p_id_acc integer DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
                                        p_daynum integer DEFAULT NULL, p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(ref_found((SELECT b.id_business FROM business b WHERE b.id_business = p_id_business),
                                        'Не выбран бизнес начисления'));
    PERFORM apn_check_rule(p_name, p_daynum);
    PERFORM apn_check_dest(p_id_business, p_id_repr, p_id_acc);
    INSERT INTO apn_obj (id_business, id_repr, id_acc, opertypein, daynum, name)
    VALUES (p_id_business, nullif(greatest(p_id_repr, 0), 0), nullif(greatest(p_id_acc, 0), 0),
            coalesce(p_opertypein, true), p_daynum, btrim(p_name))
    RETURNING id_apn_obj INTO v_id;
    RETURN v_id;
END;
$$;

-- The rule for a change, locked, with right 10 in its business.
CREATE OR REPLACE FUNCTION apn_rule_for_change(p_id_apn_obj integer) RETURNS apn_obj
LANGUAGE plpgsql AS $$
DECLARE
    r apn_obj%ROWTYPE;
BEGIN
    SELECT * INTO r FROM apn_obj o WHERE o.id_apn_obj = p_id_apn_obj FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Начисление не найдено';
    END IF;
    PERFORM ref_require_right(r.id_business);
    RETURN r;
END;
$$;

-- Changes a rule's name, day, direction and counterpart; the business, the
-- lines and the last accrual stay. Returns 1.
CREATE OR REPLACE FUNCTION "APN_ObjEdit"(p_id_apn_obj integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                         p_id_repr integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                         p_opertypein boolean DEFAULT NULL, p_daynum integer DEFAULT NULL,
                                         p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    r apn_obj%ROWTYPE := apn_rule_for_change(p_id_apn_obj);
BEGIN
    PERFORM apn_check_rule(p_name, p_daynum);
    PERFORM apn_check_dest(r.id_business, p_id_repr, p_id_acc);
    UPDATE apn_obj SET id_repr = nullif(greatest(p_id_repr, 0), 0), id_acc = nullif(greatest(p_id_acc, 0), 0),
                       opertypein = coalesce(p_opertypein, true), daynum = p_daynum, name = btrim(p_name)
    WHERE id_apn_obj = r.id_apn_obj;
    RETURN 1;
END;
$$;

-- Deletes a rule with its lines (the operations it accrued stay); a rule
-- already gone is no error. Returns 1.
CREATE OR REPLACE FUNCTION "APN_ObjDel"(p_id_apn_obj integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM apn_obj o WHERE o.id_apn_obj = p_id_apn_obj) THEN
        PERFORM apn_rule_for_change(p_id_apn_obj);
        DELETE FROM apn_obj WHERE id_apn_obj = p_id_apn_obj;
    END IF;
    RETURN 1;
END;
$$;

-- Checks a line of a rule: an account of the rule's business, and either a
-- sum other than 0 with a currency (no percentage) or a percentage other
-- than 0 (no sum nor currency).
CREATE OR REPLACE FUNCTION apn_check_line(r apn_obj, p_id_acc integer, p_asumm numeric, p_id_currency integer,
                                          p_aprc numeric) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF coalesce(p_id_acc, 0) <= 0 THEN
        RAISE EXCEPTION 'Не выбран счет';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_acc = p_id_acc AND a.id_business = r.id_business) THEN
        RAISE EXCEPTION 'Счет не найден в бизнесе начисления';
    END IF;
    IF p_aprc IS NULL THEN
        IF coalesce(p_asumm, 0) = 0 THEN
            RAISE EXCEPTION 'Не введена сумма';
        END IF;
        IF coalesce(p_id_currency, 0) <= 0 THEN
            RAISE EXCEPTION 'Не выбрана валюта';
        END IF;
        IF NOT EXISTS (SELECT 1 FROM currency c WHERE c.id_currency = p_id_currency) THEN
            RAISE EXCEPTION 'Валюта не найдена';
        END IF;
    ELSE
        IF p_aprc = 0 THEN
            RAISE EXCEPTION 'Не введен процент';
        END IF;
        IF p_asumm IS NOT NULL OR coalesce(p_id_currency, 0) > 0 THEN
            RAISE EXCEPTION 'Строка начисляет либо сумму в валюте, либо процент';
        END IF;
    END IF;
END;
$$;

-- Adds a line to a rule (see apn_check_line); returns its id.
CREATE OR REPLACE FUNCTION "APN_AccListAdd"(p_id_apn_obj integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                            p_asumm numeric DEFAULT NULL, p_id_currency integer DEFAULT NULL,
                                            p_aprc numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    r apn_obj%ROWTYPE;
    v_id integer;
BEGIN
    IF p_id_apn_obj IS NULL THEN
        RAISE EXCEPTION 'Не выбрана группа';
    END IF;
    r := apn_rule_for_change(p_id_apn_obj);
    PERFORM apn_check_line(r, p_id_acc, p_asumm, p_id_currency, p_aprc);
    INSERT INTO apn_acclist (id_apn_obj, id_acc, asumm, id_currency, aprc)
    VALUES (r.id_apn_obj, p_id_acc, round(p_asumm, 2), nullif(greatest(p_id_currency, 0), 0), p_aprc)
    RETURNING id_apn_acclist INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a line; p_id_apn_obj may move it to another rule of the same
-- business. Returns 1.
CREATE OR REPLACE FUNCTION "APN_AccListEdit"(p_id_apn_acclist integer DEFAULT NULL,
                                             p_id_apn_obj integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                             p_asumm numeric DEFAULT NULL, p_id_currency integer DEFAULT NULL,
                                             p_aprc numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old integer;
    r apn_obj%ROWTYPE;
BEGIN
    SELECT l.id_apn_obj INTO v_old FROM apn_acclist l WHERE l.id_apn_acclist = p_id_apn_acclist FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Строка начисления не найдена';
    END IF;
    r := apn_rule_for_change(coalesce(p_id_apn_obj, v_old));
    IF r.id_business <> (SELECT o.id_business FROM apn_obj o WHERE o.id_apn_obj = v_old) THEN
        RAISE EXCEPTION 'Строку нельзя перенести в начисление другого бизнеса';
    END IF;
    PERFORM apn_check_line(r, p_id_acc, p_asumm, p_id_currency, p_aprc);
    UPDATE apn_acclist SET id_apn_obj = r.id_apn_obj, id_acc = p_id_acc, asumm = round(p_asumm, 2),
                           id_currency = nullif(greatest(p_id_currency, 0), 0), aprc = p_aprc
    WHERE id_apn_acclist = p_id_apn_acclist;
    RETURN 1;
END;
$$;

-- Deletes a line; a line already gone is no error. Returns 1.
CREATE OR REPLACE FUNCTION "APN_AccListDel"(p_id_apn_acclist integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_rule integer := (SELECT l.id_apn_obj FROM apn_acclist l WHERE l.id_apn_acclist = p_id_apn_acclist);
BEGIN
    IF v_rule IS NOT NULL THEN
        PERFORM apn_rule_for_change(v_rule);
        DELETE FROM apn_acclist WHERE id_apn_acclist = p_id_apn_acclist;
    END IF;
    RETURN 1;
END;
$$;
