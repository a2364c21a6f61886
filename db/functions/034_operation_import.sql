-- The import of money operations from another system's register, and the
-- same-day payment offset of a counterparty.

-- Same-day payment offset of a counterparty. For every day and settlement
-- currency (op_settle_currency) on which approved money operations (kind 2)
-- with its representatives both brought money in and paid money out, the
-- matched settlement sum m = least(in, out) (op_settle_sum) is offset by a pair
-- of approved offset operations (kind 4, written as the offset editor writes
-- them: the sum in that currency, no offset in another currency) dated that
-- day with its first representative: an outgoing one against the money
-- received and an incoming one against the money paid, so its balance stays as
-- it was while the day's payments count as offset. Each pair carries the day
-- in its comment; a day already offset is skipped, so a second run changes
-- nothing. Needs the offset right and its visa right; answers 1.
CREATE OR REPLACE FUNCTION "__OffPayment"(p_id_ca integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer;
    v_bsn_currency integer;
    v_repr integer;
    d record;
    v_tag text;
    v_in boolean;
    v_id integer;
BEGIN
    SELECT c.id_business, b.id_currency INTO v_bsn, v_bsn_currency
    FROM contragent c JOIN business b ON b.id_business = c.id_business
    WHERE c.id_contragent = p_id_ca AND op_visible(c.id_business);
    PERFORM ref_found(v_bsn, 'Контрагент не найден');
    SELECT min(r.id_repr) INTO v_repr FROM repr r WHERE r.id_contragent = p_id_ca;
    FOR d IN SELECT x.day, x.cur, least(sum(x.settle) FILTER (WHERE x.incoming),
                                        sum(x.settle) FILTER (WHERE NOT x.incoming)) AS matched
             FROM (SELECT o.datecreate::date AS day, o.opertypein AS incoming,
                          op_settle_currency(o.id_currencyoper, o.id_currencysys, v_bsn_currency) AS cur,
                          op_settle_sum(o.priceoper, o.id_currencysys, o.summsys) AS settle
                   FROM oper o
                   JOIN repr r ON r.id_repr = o.id_repr
                   WHERE r.id_contragent = p_id_ca AND o.opervid = 2 AND o.checkdate IS NOT NULL AND NOT o.deleted
                     AND NOT o.pending) x
             GROUP BY x.day, x.cur
             ORDER BY x.day, x.cur LOOP
        CONTINUE WHEN coalesce(d.matched, 0) <= 0;
        v_tag := 'Зачет платежей за ' || to_char(d.day, 'DD.MM.YYYY');
        CONTINUE WHEN EXISTS (SELECT 1 FROM oper o JOIN repr r ON r.id_repr = o.id_repr
                              WHERE r.id_contragent = p_id_ca AND o.opervid = 4 AND o.autogen AND NOT o.deleted
                                AND o.opcomment = v_tag
                                AND op_settle_currency(o.id_currencyoper, o.id_currencysys, v_bsn_currency) = d.cur);
        FOREACH v_in IN ARRAY ARRAY[false, true] LOOP
            v_id := "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => d.day + time '12:00', p_opervid => 4,
                                    p_id_business => v_bsn, p_opertypein => v_in, p_id_currencyoper => d.cur,
                                    p_pricefinoper => d.matched::double precision, p_id_repr => v_repr,
                                    p_opcomment => v_tag, p_autogen => true);
            PERFORM "OP_OperSetCheckDate_v2"(v_id, NULL);
        END LOOP;
    END LOOP;
    RETURN 1;
END;
$$;

-- A number from an imported cell: blanks dropped, a comma as the decimal point.
CREATE OR REPLACE FUNCTION op_import_number(p_text text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v text := replace(regexp_replace(coalesce(p_text, ''), '\s', '', 'g'), ',', '.');
BEGIN
    IF v !~ '^[-+]?[0-9]+(\.[0-9]+)?$' THEN
        RAISE EXCEPTION 'Неверная сумма: "%"', left(coalesce(p_text, ''), 50);
    END IF;
    RETURN v::numeric;
END;
$$;

-- A day from an imported cell: DD.MM.YYYY or YYYY-MM-DD (a time after it is ignored).
CREATE OR REPLACE FUNCTION op_import_day(p_text text) RETURNS date
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v text := btrim(coalesce(p_text, ''));
BEGIN
    IF v ~ '^\d{1,2}\.\d{1,2}\.\d{4}' THEN
        RETURN to_date(substring(v FROM '^\d{1,2}\.\d{1,2}\.\d{4}'), 'DD.MM.YYYY');
    ELSIF v ~ '^\d{4}-\d{2}-\d{2}' THEN
        RETURN substring(v FROM '^\d{4}-\d{2}-\d{2}')::date;
    END IF;
    RAISE EXCEPTION 'Неверная дата: "%"', left(v, 50);
END;
$$;

-- One row of another system's money register becomes a financial operation
-- (kind 2, not approved) in the business, dated OperDate, in the business
-- currency. Summ is the sum (its sign gives the direction when OperType is
-- empty); OperType "+", "1" or a word beginning with "П" (приход) is incoming,
-- "-", "0" or a word beginning with "Р" (расход) outgoing; Acc and ReprName name
-- an account and a representative of the business without letter case; Narr is
-- the comment, OperNum the operation's number, OperNum2 the basis of payment.
-- Answers the new id, or 0 to skip the row: a zero sum, an account or a
-- representative not found, or a row imported before (same number, day,
-- account, direction and sum, not deleted). The user argument is ignored.
CREATE OR REPLACE FUNCTION "Imp_Oper_UnEdit"(
    p_id_user integer DEFAULT NULL, p_id_bsn integer DEFAULT NULL, p_operdate text DEFAULT NULL,
    p_summ text DEFAULT NULL, p_narr text DEFAULT NULL, p_reprname text DEFAULT NULL, p_opertype text DEFAULT NULL,
    p_opernum text DEFAULT NULL, p_opernum2 text DEFAULT NULL, p_acc text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_day date := op_import_day(p_operdate);
    v_summ numeric := op_import_number(p_summ);
    v_type text := upper(btrim(coalesce(p_opertype, '')));
    v_in boolean;
    v_acc integer;
    v_repr integer;
    v_cur integer;
    v_id integer;
BEGIN
    PERFORM op_require_kind_right(2, p_id_bsn);
    v_in := CASE WHEN v_type IN ('+', '1') OR v_type LIKE 'П%' THEN true
                 WHEN v_type IN ('-', '0') OR v_type LIKE 'Р%' THEN false
                 WHEN v_type = '' THEN v_summ > 0 END;
    IF v_in IS NULL THEN
        RAISE EXCEPTION 'Неверный тип операции: "%"', left(p_opertype, 50);
    END IF;
    v_summ := abs(v_summ);
    SELECT a.id_acc INTO v_acc FROM acc a
    WHERE a.id_business = p_id_bsn AND lower(a.name) = lower(btrim(coalesce(p_acc, ''))) AND NOT a.disabled;
    SELECT min(r.id_repr) INTO v_repr FROM repr r
    WHERE r.id_business = p_id_bsn AND lower(r.name) = lower(btrim(coalesce(p_reprname, ''))) AND NOT r.disabled;
    IF v_summ = 0 OR v_acc IS NULL OR v_repr IS NULL
       OR EXISTS (SELECT 1 FROM oper o
                  WHERE o.id_business = p_id_bsn AND o.opervid = 2 AND NOT o.deleted AND o.id_acc = v_acc
                    AND o.opernum IS NOT DISTINCT FROM nullif(btrim(p_opernum), '') AND o.datecreate::date = v_day
                    AND o.opertypein = v_in AND o.priceoper = round(v_summ, 2)) THEN
        RETURN 0;
    END IF;
    SELECT b.id_currency INTO v_cur FROM business b WHERE b.id_business = p_id_bsn;
    v_id := "OP_OperAdd_v2"(p_addolddata => true, p_datelocal => v_day + localtime(3), p_opervid => 2,
                            p_id_business => p_id_bsn, p_opertypein => v_in, p_id_currencyoper => v_cur,
                            p_pricefinoper => v_summ::double precision, p_id_repr => v_repr,
                            p_id_acc => v_acc, p_opcomment => left(p_narr, 1000),
                            p_imp_paybasic => nullif(btrim(p_opernum2), ''));
    UPDATE oper SET opernum = op_text(nullif(btrim(p_opernum), ''), 255, 'Номер') WHERE id_oper = v_id;
    RETURN v_id;
END;
$$;
