-- Posting rules: which rules fit a saved operation, the operations their
-- templates propose ("dsDoFilter") and the record of the operations created
-- from the proposals.

-- The sum of a formula, rounded half away from zero to kopecks. S the base
-- sum, Q the goods quantity, P the percentage (K or a named constant's value
-- with its addend). Kinds: 1 B; 2 S*P/100; 3 S*100/(100-P) - S;
-- 30 S - S*100/(100+P); 4 the sum of up to three terms S*k or S/k (k = K, or
-- K/100 with inPercent; a term without its operator is absent) plus B;
-- 10 Q*K. Kind 20 (at the day's rate) and others are not computed here
-- (NULL). A zero divisor is refused naming the rule and the template.
CREATE OR REPLACE FUNCTION ap_formula_sum(p_kind integer, p_s numeric, p_q numeric, p_p numeric, p_b numeric,
                                          p_znak text, p_k1 numeric, p_znak2 text, p_k2 numeric, p_znak3 text,
                                          p_k3 numeric, p_inpercent boolean, p_rule text, p_item text)
RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v numeric;
    v_znak text[] := ARRAY[p_znak, p_znak2, p_znak3];
    v_k numeric[] := ARRAY[p_k1, p_k2, p_k3];
    k numeric;
BEGIN
    CASE p_kind
    WHEN 1 THEN
        v := p_b;
    WHEN 2 THEN
        v := p_s * p_p / 100;
    WHEN 3 THEN
        IF p_p = 100 THEN
            PERFORM ap_zero_divisor(p_rule, p_item);
        END IF;
        v := p_s * 100 / (100 - p_p) - p_s;
    WHEN 30 THEN
        IF p_p = -100 THEN
            PERFORM ap_zero_divisor(p_rule, p_item);
        END IF;
        v := p_s - p_s * 100 / (100 + p_p);
    WHEN 4 THEN
        v := coalesce(p_b, 0);
        FOR i IN 1 .. 3 LOOP
            CONTINUE WHEN coalesce(v_znak[i], '') NOT IN ('*', '/');
            k := coalesce(v_k[i], 0);
            IF p_inpercent THEN
                k := k / 100;
            END IF;
            IF v_znak[i] = '*' THEN
                v := v + p_s * k;
            ELSIF k = 0 THEN
                PERFORM ap_zero_divisor(p_rule, p_item);
            ELSE
                v := v + p_s / k;
            END IF;
        END LOOP;
    WHEN 10 THEN
        v := p_q * p_k1;
    ELSE
        v := NULL;
    END CASE;
    RETURN round(v, 2);
END;
$$;

-- Refuses a sum formula that divides by zero, naming the rule and the template.
CREATE OR REPLACE FUNCTION ap_zero_divisor(p_rule text, p_item text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RAISE EXCEPTION 'Деление на ноль в формуле суммы: условие "%", операция "%"', coalesce(p_rule, ''),
        coalesce(p_item, '');
END;
$$;

-- Whether a value passes a condition: operators 0 "=", 1 "<>", 2 "<",
-- 3 "<=", 4 ">", 5 ">=", 6 and 7 "между" (bounds inclusive, an empty bound
-- is no bound); an empty first value passes for operators 0-5; a missing
-- value fails.
CREATE OR REPLACE FUNCTION ap_cond_holds(p_op integer, p_value numeric, p_v1 numeric, p_v2 numeric)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_value IS NULL THEN false
        WHEN p_op IN (6, 7) THEN (p_v1 IS NULL OR p_value >= p_v1) AND (p_v2 IS NULL OR p_value <= p_v2)
        WHEN p_v1 IS NULL THEN true
        WHEN p_op = 0 THEN p_value = p_v1
        WHEN p_op = 1 THEN p_value <> p_v1
        WHEN p_op = 2 THEN p_value < p_v1
        WHEN p_op = 3 THEN p_value <= p_v1
        WHEN p_op = 4 THEN p_value > p_v1
        WHEN p_op = 5 THEN p_value >= p_v1
        ELSE false
    END
$$;

-- A text of a rule matches the operation's: not set, or equal trimmed and in
-- any letter case.
CREATE OR REPLACE FUNCTION ap_text_fits(p_rule text, p_oper text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(btrim(p_rule), '') IS NULL OR lower(btrim(p_rule)) = lower(btrim(coalesce(p_oper, '')))
$$;

-- Whether a rule fits an operation: every header field the rule sets equals
-- the operation's (texts by ap_text_fits, the counterparty through the
-- representative, goods: a line of them), and every condition holds: 5 the
-- operation sum, 11 the offset sum, -(256+n) number parameter n (the
-- operators of ap_cond_holds), -(512+n) text parameter n equal as the texts;
-- 21-24 and other keys are ignored.
CREATE OR REPLACE FUNCTION ap_rule_fits(r ap_obj, s oper, p_ca integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
DECLARE
    c ap_cond%ROWTYPE;
    v_dig double precision[] := ARRAY[s.dig1, s.dig2, s.dig3, s.dig4, s.dig5, s.dig6, s.dig7, s.dig8, s.dig9,
                                      s.dig10, s.dig11, s.dig12, s.dig13, s.dig14, s.dig15];
    v_str text[] := ARRAY[s.str1, s.str2, s.str3, s.str4, s.str5, s.str6, s.str7, s.str8, s.str9, s.str10,
                          s.str11, s.str12, s.str13, s.str14, s.str15];
    v_one text;
BEGIN
    IF NOT ((r.opervid IS NULL OR r.opervid IS NOT DISTINCT FROM s.opervid) AND (r.opertypein IS NULL OR r.opertypein IS NOT DISTINCT FROM s.opertypein)
            AND (r.correct IS NULL OR r.correct IS NOT DISTINCT FROM s.correct) AND (r.autogen IS NULL OR r.autogen IS NOT DISTINCT FROM s.autogen)
            AND (r.id_currencyoper IS NULL OR r.id_currencyoper IS NOT DISTINCT FROM s.id_currencyoper)
            AND (r.id_currencysys IS NULL OR r.id_currencysys IS NOT DISTINCT FROM s.id_currencysys)
            AND (r.id_acc IS NULL OR r.id_acc IS NOT DISTINCT FROM s.id_acc)
            AND (r.id_warehouse IS NULL OR r.id_warehouse IS NOT DISTINCT FROM s.id_warehouse)
            AND (r.id_manufact IS NULL OR r.id_manufact IS NOT DISTINCT FROM s.id_manufact)
            AND (r.id_acc_ext IS NULL OR r.id_acc_ext IS NOT DISTINCT FROM s.id_acc_ext)
            AND (r.id_warehouse_ext IS NULL OR r.id_warehouse_ext IS NOT DISTINCT FROM s.id_warehouse_ext)
            AND (r.id_manufact_ext IS NULL OR r.id_manufact_ext IS NOT DISTINCT FROM s.id_manufact_ext)
            AND (r.id_repr IS NULL OR r.id_repr IS NOT DISTINCT FROM s.id_repr)
            AND (r.id_contragent IS NULL OR r.id_contragent IS NOT DISTINCT FROM p_ca)
            AND (r.koeff IS NULL OR r.koeff IS NOT DISTINCT FROM s.koeff)
            AND (r.id_formaldistrib IS NULL OR r.id_formaldistrib IS NOT DISTINCT FROM s.id_formaldistrib)
            AND (r.id_funcdistrib IS NULL OR r.id_funcdistrib IS NOT DISTINCT FROM s.id_funcdistrib)
            AND ap_text_fits(r.opcomment, s.opcomment) AND ap_text_fits(r.imp_paybasic, s.imp_paybasic)
            AND ap_text_fits(r.accinv_payassignment, s.accinv_payassignment)
            AND ap_text_fits(r.contract, s.contract)) THEN
        RETURN false;
    END IF;
    IF r.id_goods IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM oper_ware w WHERE w.id_oper = s.id_oper AND w.id_goods = r.id_goods) THEN
        RETURN false;
    END IF;
    FOR c IN SELECT * FROM ap_cond t WHERE t.id_ap_obj = r.id_ap_obj LOOP
        v_one := coalesce(nullif(btrim(c.v_str2), ''), c.v_str);
        IF c.extid = 5 THEN
            CONTINUE WHEN ap_cond_holds(c.apcond, s.priceoper, ap_num(c.v_str, 'условие'), ap_num(c.v_str2, 'условие'));
            RETURN false;
        ELSIF c.extid = 11 THEN
            CONTINUE WHEN ap_cond_holds(c.apcond, s.summsys, ap_num(c.v_str, 'условие'), ap_num(c.v_str2, 'условие'));
            RETURN false;
        ELSIF c.extid BETWEEN -271 AND -257 THEN
            CONTINUE WHEN nullif(btrim(v_one), '') IS NULL;
            CONTINUE WHEN ap_cond_holds(0, v_dig[-c.extid - 256]::numeric, ap_num(v_one, 'условие'), NULL);
            RETURN false;
        ELSIF c.extid BETWEEN -527 AND -513 THEN
            CONTINUE WHEN nullif(btrim(v_one), '') IS NULL;
            CONTINUE WHEN v_str[-c.extid - 512] IS NOT NULL AND ap_text_fits(v_one, v_str[-c.extid - 512]);
            RETURN false;
        END IF;
    END LOOP;
    RETURN true;
END;
$$;

-- One sum of a proposal from a template's sum row over the source operation:
-- mode 0 the source's sum of the same kind, 1 the formula (kind 20: the
-- base sum at the rate of the source's day into the sum's currency), other
-- modes empty. The base is the source's operation sum, or its offset sum
-- with Summ_UseSys; P is K, or the named constant's value with its addend.
CREATE OR REPLACE FUNCTION ap_proposal_sum(m ap_objitemsumm, s oper, p_q numeric, p_currency integer, p_rule text,
                                           p_item text)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_s numeric := CASE WHEN m.summ_usesys THEN s.summsys ELSE s.priceoper END;
    v_p numeric := m.summ_koeff::numeric;
    v_cnst numeric;
    v numeric;
BEGIN
    IF m.summ_type = 0 THEN
        RETURN CASE WHEN m.issys THEN s.summsys ELSE s.priceoper END;
    ELSIF m.summ_type IS DISTINCT FROM 1 THEN
        RETURN NULL;
    END IF;
    IF m.id_cnstitem IS NOT NULL THEN
        SELECT c.val::numeric INTO v_cnst FROM ap_cnstitem c WHERE c.id_cnstitem = m.id_cnstitem;
        v_p := v_cnst + CASE m.znakcnstitem WHEN '+' THEN coalesce(m.k_cnstitem::numeric, 0)
                                           WHEN '-' THEN -coalesce(m.k_cnstitem::numeric, 0) ELSE 0 END;
    END IF;
    IF m.summ_formtype = 20 THEN
        v := op_convert(v_s, CASE WHEN m.summ_usesys THEN s.id_currencysys ELSE s.id_currencyoper END,
                        p_currency, s.datecreate);
        IF v IS NULL AND v_s IS NOT NULL THEN
            RAISE EXCEPTION 'Не известен курс валюты на день операции % (условие "%", операция "%")',
                coalesce(s.opernum, s.id_oper::text), p_rule, p_item;
        END IF;
        RETURN round(v, 2);
    END IF;
    RETURN ap_formula_sum(m.summ_formtype, v_s, p_q, v_p, m.summ_b::numeric, m.summ_znak, m.summ_koeff::numeric,
                          m.summ_znak2, m.summ_koeff2::numeric, m.summ_znak3, m.summ_koeff3::numeric, m.inpercent,
                          p_rule, p_item);
END;
$$;

-- The currency of a proposal's sum by its mode: 0 the source's of the same
-- kind, 1 the fixed one, 4 the source's operation currency, 5 its offset
-- currency, others none.
CREATE OR REPLACE FUNCTION ap_proposal_currency(m ap_objitemsumm, s oper) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE m.currency_type
        WHEN 0 THEN CASE WHEN m.issys THEN s.id_currencysys ELSE s.id_currencyoper END
        WHEN 1 THEN m.id_currency
        WHEN 4 THEN s.id_currencyoper
        WHEN 5 THEN s.id_currencysys
    END
$$;

-- The proposed operations for a saved operation ("dsDoFilter"): for each
-- rule of the operation's business that fits it (ap_rule_fits), in name
-- order, each template in its order that has not yet made a live (not
-- deleted) operation from this source, one row, or for a warehouse template
-- one row per goods line. Fields by their parameter's mode: 0 the source's,
-- 1 fixed, 2, 3 or no parameter empty; an object group (own 1, 2, 6; other
-- 7, 8, 9, 3, or 10000/10001) as one. Sums by ap_proposal_sum, currencies by
-- ap_proposal_currency; a goods line's amount Q*K + B rounded to hundredths,
-- Q the source's quantity of all its goods in base units. Only proposal rows
-- (ExtId empty) are returned.
CREATE OR REPLACE FUNCTION "AP_DoFilter_v2"(p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_objitem integer, id_ap_obj integer, extid integer, parfield varchar, parname varchar,
               opervid integer, id_usercreator integer, id_userchecker integer, id_business integer,
               correct boolean, opertypein boolean, id_acc integer, id_warehouse integer, id_manufact integer,
               id_repr integer, id_acc_ext integer, id_warehouse_ext integer, id_manufact_ext integer,
               koeff integer, id_formaldistrib integer, id_funcdistrib integer, imp_paybasic varchar,
               accinv_payassignment varchar, contract varchar, opcomment varchar,
               dig1 double precision, dig2 double precision, dig3 double precision, dig4 double precision,
               dig5 double precision, dig6 double precision, dig7 double precision, dig8 double precision,
               dig9 double precision, dig10 double precision, dig11 double precision, dig12 double precision,
               dig13 double precision, dig14 double precision, dig15 double precision,
               str1 varchar, str2 varchar, str3 varchar, str4 varchar, str5 varchar, str6 varchar, str7 varchar,
               str8 varchar, str9 varchar, str10 varchar, str11 varchar, str12 varchar, str13 varchar,
               str14 varchar, str15 varchar, id_currencyoper integer, id_currencysys integer,
               priceoper double precision, summoper double precision, summsys double precision, vatin boolean,
               id_goods integer, id_measure integer, typename varchar, opervidname varchar,
               contragentname varchar, formaldistribname varchar, funcdistribname varchar, koeffname varchar,
               srcname varchar, reprname varchar, businessid_currency integer, businessname varchar,
               businessnum varchar, opercrnname varchar, currencybsnname varchar, currencysysshortname varchar,
               currencyopershortname varchar, warename varchar, measurename varchar, apname varchar,
               opname varchar, priceoper_f double precision, summoper_f double precision,
               summsys_f double precision, chonrate boolean, amountoper numeric(30, 2))
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    s oper%ROWTYPE;
    v_ca integer;
    v_q numeric;
    r ap_obj%ROWTYPE;
    t ap_objitem%ROWTYPE;
    m ap_objitemsumm%ROWTYPE;
    prm ap_oper%ROWTYPE;
    p oper%ROWTYPE;
    v_src_dig double precision[];
    v_src_str text[];
    v_dig double precision[];
    v_str text[];
    v_own integer;
    v_other integer;
    v_sum numeric;
    v_sys numeric;
BEGIN
    SELECT * INTO s FROM oper o
    WHERE o.id_oper = p_id_oper AND NOT o.pending AND NOT o.deleted
      AND op_oper_visible(o.id_business, o.id_repr, o.id_acc, o.id_acc_ext);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Операция % не найдена', coalesce(p_id_oper::text, '');
    END IF;
    SELECT rp.id_contragent INTO v_ca FROM repr rp WHERE rp.id_repr = s.id_repr;
    SELECT coalesce(sum(w.amountoper * op_measure_koef(w.id_goods, w.id_measure)), 0) INTO v_q
    FROM oper_ware w WHERE w.id_oper = s.id_oper;
    v_src_dig := ARRAY[s.dig1, s.dig2, s.dig3, s.dig4, s.dig5, s.dig6, s.dig7, s.dig8, s.dig9, s.dig10, s.dig11,
                       s.dig12, s.dig13, s.dig14, s.dig15];
    v_src_str := ARRAY[s.str1, s.str2, s.str3, s.str4, s.str5, s.str6, s.str7, s.str8, s.str9, s.str10, s.str11,
                       s.str12, s.str13, s.str14, s.str15];
    FOR r IN SELECT * FROM ap_obj a WHERE a.id_business = s.id_business AND NOT a.deleted
             ORDER BY a.name COLLATE "ru-x-icu", a.id_ap_obj LOOP
        CONTINUE WHEN NOT ap_rule_fits(r, s, v_ca);
        FOR t IN SELECT * FROM ap_objitem i WHERE i.id_ap_obj = r.id_ap_obj
                 ORDER BY i.ordernum NULLS LAST, i.id_objitem LOOP
            CONTINUE WHEN EXISTS (SELECT 1 FROM ap_gen g JOIN oper go ON go.id_oper = g.id_oper
                                  WHERE g.id_oper_src = s.id_oper AND g.id_objitem = t.id_objitem
                                    AND NOT go.deleted);
            p := NULL;
            p.opervid := t.opervid;
            p.id_business := s.id_business;
            p.correct := coalesce(t.correct, false);
            p.opertypein := coalesce(t.opertypein, false);
            p.vatin := s.vatin;
            v_dig := array_fill(NULL::double precision, ARRAY[15]);
            v_str := array_fill(NULL::text, ARRAY[15]);
            v_own := NULL;
            v_other := NULL;
            FOR prm IN SELECT * FROM ap_oper x WHERE x.id_objitem = t.id_objitem ORDER BY x.id_ap_oper LOOP
                IF prm.extid IN (1, 2, 6, 10000) THEN
                    v_own := coalesce(v_own, prm.paramtype);
                    IF prm.paramtype = 1 AND prm.extid <> 10000 AND ap_int(prm.v_str, 'объект') IS NOT NULL THEN
                        p.id_acc := NULL; p.id_warehouse := NULL; p.id_manufact := NULL;
                        CASE prm.extid
                        WHEN 1 THEN p.id_acc := ap_int(prm.v_str, 'объект');
                        WHEN 2 THEN p.id_warehouse := ap_int(prm.v_str, 'объект');
                        ELSE p.id_manufact := ap_int(prm.v_str, 'объект');
                        END CASE;
                    END IF;
                ELSIF prm.extid IN (7, 8, 9, 3, 10001) THEN
                    v_other := coalesce(v_other, prm.paramtype);
                    IF prm.paramtype = 1 AND prm.extid <> 10001 AND ap_int(prm.v_str, 'объект') IS NOT NULL THEN
                        p.id_acc_ext := NULL; p.id_warehouse_ext := NULL; p.id_manufact_ext := NULL; p.id_repr := NULL;
                        CASE prm.extid
                        WHEN 7 THEN p.id_acc_ext := ap_int(prm.v_str, 'объект');
                        WHEN 8 THEN p.id_warehouse_ext := ap_int(prm.v_str, 'объект');
                        WHEN 9 THEN p.id_manufact_ext := ap_int(prm.v_str, 'объект');
                        ELSE p.id_repr := ap_int(prm.v_str, 'объект');
                        END CASE;
                    END IF;
                ELSIF prm.paramtype IN (0, 1) THEN
                    CASE
                    WHEN prm.extid = 4 THEN
                        p.koeff := CASE prm.paramtype WHEN 0 THEN s.koeff ELSE ap_int(prm.v_str, 'суть') END;
                    WHEN prm.extid = 14 THEN
                        p.id_formaldistrib := CASE prm.paramtype WHEN 0 THEN s.id_formaldistrib
                                                                 ELSE ap_int(prm.v_str, 'распределение') END;
                    WHEN prm.extid = 15 THEN
                        p.id_funcdistrib := CASE prm.paramtype WHEN 0 THEN s.id_funcdistrib
                                                               ELSE ap_int(prm.v_str, 'распределение') END;
                    WHEN prm.extid = 17 THEN
                        p.imp_paybasic := CASE prm.paramtype WHEN 0 THEN s.imp_paybasic ELSE prm.v_str END;
                    WHEN prm.extid = 18 THEN
                        p.accinv_payassignment := CASE prm.paramtype WHEN 0 THEN s.accinv_payassignment
                                                                     ELSE prm.v_str END;
                    WHEN prm.extid = 19 THEN
                        p.contract := CASE prm.paramtype WHEN 0 THEN s.contract ELSE prm.v_str END;
                    WHEN prm.extid = 20 THEN
                        p.opcomment := CASE prm.paramtype WHEN 0 THEN s.opcomment ELSE prm.v_str END;
                    WHEN prm.extid BETWEEN -271 AND -257 THEN
                        v_dig[-prm.extid - 256] := CASE prm.paramtype WHEN 0 THEN v_src_dig[-prm.extid - 256]
                                                   ELSE ap_num(prm.v_str, 'число')::double precision END;
                    WHEN prm.extid BETWEEN -527 AND -513 THEN
                        v_str[-prm.extid - 512] := CASE prm.paramtype WHEN 0 THEN v_src_str[-prm.extid - 512]
                                                   ELSE left(prm.v_str, 100) END;
                    ELSE
                        NULL;
                    END CASE;
                END IF;
            END LOOP;
            IF v_own = 0 THEN
                p.id_acc := s.id_acc; p.id_warehouse := s.id_warehouse; p.id_manufact := s.id_manufact;
            ELSIF v_own IS DISTINCT FROM 1 THEN
                p.id_acc := NULL; p.id_warehouse := NULL; p.id_manufact := NULL;
            END IF;
            IF v_other = 0 THEN
                p.id_acc_ext := s.id_acc_ext; p.id_warehouse_ext := s.id_warehouse_ext;
                p.id_manufact_ext := s.id_manufact_ext; p.id_repr := s.id_repr;
            ELSIF v_other IS DISTINCT FROM 1 THEN
                p.id_acc_ext := NULL; p.id_warehouse_ext := NULL; p.id_manufact_ext := NULL; p.id_repr := NULL;
            END IF;
            v_sum := NULL;
            v_sys := NULL;
            FOR m IN SELECT * FROM ap_objitemsumm x WHERE x.id_objitem = t.id_objitem LOOP
                IF m.issys THEN
                    p.id_currencysys := ap_proposal_currency(m, s);
                    v_sys := ap_proposal_sum(m, s, v_q, p.id_currencysys, r.name, t.opname);
                ELSE
                    p.id_currencyoper := ap_proposal_currency(m, s);
                    v_sum := ap_proposal_sum(m, s, v_q, p.id_currencyoper, r.name, t.opname);
                END IF;
            END LOOP;
            RETURN QUERY
            SELECT t.id_objitem, r.id_ap_obj, NULL::integer, NULL::varchar, NULL::varchar, p.opervid,
                   NULL::integer, NULL::integer, p.id_business, p.correct, p.opertypein, p.id_acc, p.id_warehouse,
                   p.id_manufact, p.id_repr, p.id_acc_ext, p.id_warehouse_ext, p.id_manufact_ext, p.koeff,
                   p.id_formaldistrib, p.id_funcdistrib, p.imp_paybasic::varchar, p.accinv_payassignment::varchar,
                   p.contract::varchar, p.opcomment::varchar,
                   v_dig[1], v_dig[2], v_dig[3], v_dig[4], v_dig[5], v_dig[6], v_dig[7], v_dig[8], v_dig[9],
                   v_dig[10], v_dig[11], v_dig[12], v_dig[13], v_dig[14], v_dig[15],
                   v_str[1]::varchar, v_str[2]::varchar, v_str[3]::varchar, v_str[4]::varchar, v_str[5]::varchar,
                   v_str[6]::varchar, v_str[7]::varchar, v_str[8]::varchar, v_str[9]::varchar, v_str[10]::varchar,
                   v_str[11]::varchar, v_str[12]::varchar, v_str[13]::varchar, v_str[14]::varchar,
                   v_str[15]::varchar, p.id_currencyoper, p.id_currencysys,
                   CASE WHEN p.opervid = 1 THEN NULL ELSE v_sum END::double precision, v_sum::double precision,
                   v_sys::double precision, p.vatin, g.id_goods, g.id_measure,
                   op_type_name(p.opertypein), op_kind_name(p.opervid), ca.name, fd.name, fu.name,
                   op_koeff_name(p.koeff), coalesce(a.name, wh.name, mf.name),
                   coalesce(rp.name, ax.name, whx.name, mfx.name), b.id_currency, b.name, b.num, co.shortname,
                   cb.shortname, cs.shortname, co.shortname, w.name,
                   coalesce(ms.shortname, left(ms.name, 10))::varchar, r.name, t.opname,
                   CASE WHEN p.opervid = 1 THEN NULL ELSE v_sum END::double precision, v_sum::double precision,
                   v_sys::double precision, false,
                   CASE WHEN g.id_ap_goods IS NOT NULL
                        THEN round(v_q * coalesce(g.amount_koeff, 0) + coalesce(g.amount_b, 0), 2) END::numeric(30, 2)
            FROM (SELECT 1) one
            LEFT JOIN ap_goods g ON g.id_objitem = t.id_objitem AND p.opervid = 1 AND NOT g.disabled
            LEFT JOIN goods w ON w.id_goods = g.id_goods
            LEFT JOIN measure ms ON ms.id_measure = coalesce(g.id_measure, w.id_measure)
            LEFT JOIN business b ON b.id_business = p.id_business
            LEFT JOIN currency cb ON cb.id_currency = b.id_currency
            LEFT JOIN currency co ON co.id_currency = p.id_currencyoper
            LEFT JOIN currency cs ON cs.id_currency = p.id_currencysys
            LEFT JOIN acc a ON a.id_acc = p.id_acc
            LEFT JOIN warehouse wh ON wh.id_warehouse = p.id_warehouse
            LEFT JOIN manufact mf ON mf.id_manufact = p.id_manufact
            LEFT JOIN repr rp ON rp.id_repr = p.id_repr
            LEFT JOIN contragent ca ON ca.id_contragent = rp.id_contragent
            LEFT JOIN acc ax ON ax.id_acc = p.id_acc_ext
            LEFT JOIN warehouse whx ON whx.id_warehouse = p.id_warehouse_ext
            LEFT JOIN manufact mfx ON mfx.id_manufact = p.id_manufact_ext
            LEFT JOIN formal_distrib fd ON fd.id_formaldistrib = p.id_formaldistrib
            LEFT JOIN func_distrib fu ON fu.id_funcdistrib = p.id_funcdistrib
            ORDER BY g.id_ap_goods;
        END LOOP;
    END LOOP;
END;
$$;

-- Records that an operation was created from a source operation by a
-- template, inside the transaction that created it: the template must
-- belong to a rule of the source's business and the operation must be a
-- child of the source; a second live (not deleted) operation of the same
-- source and template is refused, so the whole generation rolls back.
-- The source is locked, so two generations of one source run one after the
-- other. Returns 1.
CREATE OR REPLACE FUNCTION "AP_GenRecord"(p_id_oper_src integer DEFAULT NULL, p_id_objitem integer DEFAULT NULL,
                                          p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    s oper%ROWTYPE;
    v_rule ap_obj%ROWTYPE;
    v_item ap_objitem%ROWTYPE;
BEGIN
    s := op_lock(p_id_oper_src);
    SELECT * INTO v_item FROM ap_objitem i WHERE i.id_objitem = p_id_objitem;
    SELECT * INTO v_rule FROM ap_obj o WHERE o.id_ap_obj = v_item.id_ap_obj;
    IF v_item.id_objitem IS NULL OR v_rule.id_business IS DISTINCT FROM s.id_business THEN
        RAISE EXCEPTION 'Операция условия % не найдена', coalesce(p_id_objitem::text, '');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM oper o WHERE o.id_oper = p_id_oper AND o.id_operparent = s.id_oper) THEN
        RAISE EXCEPTION 'Операция % не создана из операции %', coalesce(p_id_oper::text, ''),
            coalesce(s.opernum, s.id_oper::text);
    END IF;
    IF EXISTS (SELECT 1 FROM ap_gen g JOIN oper o ON o.id_oper = g.id_oper
               WHERE g.id_oper_src = s.id_oper AND g.id_objitem = p_id_objitem AND NOT o.deleted
                 AND g.id_oper <> p_id_oper) THEN
        RAISE EXCEPTION 'Операция "%" по условию "%" для операции % уже создана', coalesce(v_item.opname, ''),
            coalesce(v_rule.name, ''), coalesce(s.opernum, s.id_oper::text);
    END IF;
    INSERT INTO ap_gen (id_oper_src, id_objitem, id_oper) VALUES (s.id_oper, p_id_objitem, p_id_oper)
    ON CONFLICT (id_oper) DO NOTHING;
    RETURN 1;
END;
$$;
