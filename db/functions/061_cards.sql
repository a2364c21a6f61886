-- Account and settlement cards: what moved on accounts or with a counterparty
-- over a period, per currency, and what is left. Every card reads the listed
-- operations of op_acc_moves and op_ca_moves (032_operation_balances.sql), so
-- it counts exactly what "UN_AccSumm" and "UN_CASumm" count: approved
-- operations neither deleted nor pending, at their value (an account: the sum
-- in the operation currency; a counterparty: the settlement sum in the
-- settlement currency, through all its representatives). An operation is one
-- row per listed account, seen from that account's side. A rate difference
-- (kind -1) is listed but counted in no currency: it carries no currency and
-- adds nothing to a turnover, a balance or a running balance; its value in the
-- business currency is shown as information only.
--
-- Business-currency figures of a card (the -200 row, the running balance
-- TotalRez, the old forms' balances without a currency filter) convert every
-- currency at the rates of the period's last day (op_convert at "@DateTo", now
-- when it is empty), so the running balance ends exactly on the closing
-- balance. Consecutive periods chain in every currency. The equivalent of one operation is
-- its own value in the business currency (the rate fixed at its posting, as
-- the journal shows it).
--
-- Rights: an account card needs the right 2001 ("Карточка счета") in the
-- account's business and, for a user limited to permits, a permit for the
-- account; a settlement card the right 2002 ("Расчет с контрагентом") in the
-- counterparty's business and a permit for it. The user is the session's; the
-- "@id_User" the client sends is not read. No account or counterparty: no
-- rows; a first day after the last day: no rows.

-- Row of the cards by currencies ("dsA2", "dsB2", "dsAccAdv"): -200 the whole
-- in the business currency, -100 one row per currency, then the operations
-- (NNN from 0).
CREATE OR REPLACE VIEW card_row AS
SELECT NULL::integer AS tmpid, NULL::integer AS tmp, NULL::boolean AS isres, NULL::double precision AS totalrez,
       NULL::integer AS id_oper, NULL::boolean AS opertypein, NULL::integer AS opervid, NULL::integer AS id_repr,
       NULL::integer AS id_contragent, NULL::timestamp(3) AS datecreate, NULL::varchar AS currencyshortname,
       NULL::double precision AS opersummsyscur, NULL::double precision AS opersum_offer,
       NULL::integer AS id_currency_offer, NULL::varchar AS opernum, NULL::boolean AS isgrpoper,
       NULL::integer AS id_goods, NULL::boolean AS is_mirr, NULL::varchar AS docz, NULL::integer AS nnn,
       NULL::integer AS id_acc, NULL::integer AS id_warehouse, NULL::integer AS id_manufact,
       NULL::integer AS id_repr_ex, NULL::numeric AS s1, NULL::numeric AS s2, NULL::numeric AS sumin,
       NULL::numeric AS sumout, NULL::varchar AS reprname, NULL::varchar AS srcname, NULL::varchar AS imp_paybasic,
       NULL::varchar AS accinv_payassignment, NULL::varchar AS contract, NULL::varchar AS opcomment,
       NULL::varchar AS str1, NULL::varchar AS str2, NULL::varchar AS str3, NULL::varchar AS str4,
       NULL::varchar AS str5, NULL::varchar AS str6, NULL::varchar AS str7, NULL::varchar AS str8,
       NULL::varchar AS str9, NULL::varchar AS str10, NULL::varchar AS str11, NULL::varchar AS str12,
       NULL::varchar AS str13, NULL::varchar AS str14, NULL::varchar AS str15, NULL::integer AS grpoper,
       NULL::double precision AS opersum_offerabs, NULL::double precision AS dig1, NULL::double precision AS dig2,
       NULL::double precision AS dig3, NULL::double precision AS dig4, NULL::double precision AS dig5,
       NULL::double precision AS dig6, NULL::double precision AS dig7, NULL::double precision AS dig8,
       NULL::double precision AS dig9, NULL::double precision AS dig10, NULL::double precision AS dig11,
       NULL::double precision AS dig12, NULL::double precision AS dig13, NULL::double precision AS dig14,
       NULL::double precision AS dig15
WHERE false;

-- The business of an account a card may read: refuses an unknown account,
-- one without the right 2001 in its business and, for a user limited to
-- permits, one no permit names.
CREATE OR REPLACE FUNCTION card_acc_business(p_id_acc integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
    v_name varchar;
BEGIN
    SELECT a.id_business, a.name INTO v_bsn, v_name FROM acc a WHERE a.id_acc = p_id_acc;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Счет не найден (код %)', p_id_acc;
    END IF;
    PERFORM qrt_require_right(ARRAY[2001], v_bsn);
    IF NOT ref_acc_visible(p_id_acc) THEN
        RAISE EXCEPTION 'Нет разрешения на счет "%"', v_name;
    END IF;
    RETURN v_bsn;
END;
$$;

-- The business of a counterparty a settlement card may read: refuses an
-- unknown counterparty, one without the right 2002 in its business and, for a
-- user limited to permits, one no permit names.
CREATE OR REPLACE FUNCTION card_ca_business(p_id_contragent integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
    v_name varchar;
BEGIN
    SELECT c.id_business, c.name INTO v_bsn, v_name FROM contragent c WHERE c.id_contragent = p_id_contragent;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Контрагент не найден (код %)', p_id_contragent;
    END IF;
    PERFORM qrt_require_right(ARRAY[2002], v_bsn);
    IF NOT ref_ca_visible(p_id_contragent) THEN
        RAISE EXCEPTION 'Нет разрешения на контрагента "%"', v_name;
    END IF;
    RETURN v_bsn;
END;
$$;

-- The accounts of an account list and an account-group list (texts of ids
-- separated by commas) in one business: the listed accounts and the accounts
-- of the listed groups and of the groups below them. Needs a business and the
-- right 2001 in it; a listed account or group of another business is refused,
-- as is a listed account no permit names for a user limited to permits (a
-- group brings only the accounts such a user may see). NULL when both lists
-- are empty.
CREATE OR REPLACE FUNCTION card_acc_list(p_id_acclist text, p_id_accgrouplist text, p_id_business integer)
RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_accs integer[] := coalesce(qrt_id_list(p_id_acclist), '{}');
    v_groups integer[] := coalesce(qrt_id_list(p_id_accgrouplist), '{}');
    v_bsn varchar;
    r record;
BEGIN
    IF cardinality(v_accs) = 0 AND cardinality(v_groups) = 0 THEN
        RETURN NULL;
    END IF;
    PERFORM bln_require_business(p_id_business);
    PERFORM qrt_require_right(ARRAY[2001], p_id_business);
    SELECT b.name INTO v_bsn FROM business b WHERE b.id_business = p_id_business;
    FOR r IN SELECT x.id, a.id_business, a.name FROM unnest(v_accs) x(id) LEFT JOIN acc a ON a.id_acc = x.id LOOP
        IF r.id_business IS NULL THEN
            RAISE EXCEPTION 'Счет не найден (код %)', r.id;
        ELSIF r.id_business <> p_id_business THEN
            RAISE EXCEPTION 'Счет "%" не относится к бизнесу "%"', r.name, v_bsn;
        ELSIF NOT ref_acc_visible(r.id) THEN
            RAISE EXCEPTION 'Нет разрешения на счет "%"', r.name;
        END IF;
    END LOOP;
    FOR r IN SELECT x.id, g.id_business, g.name FROM unnest(v_groups) x(id) LEFT JOIN acc_group g
                                                  ON g.id_acc_group = x.id LOOP
        IF r.id_business IS NULL THEN
            RAISE EXCEPTION 'Группа счетов не найдена (код %)', r.id;
        ELSIF r.id_business <> p_id_business THEN
            RAISE EXCEPTION 'Группа счетов "%" не относится к бизнесу "%"', r.name, v_bsn;
        END IF;
    END LOOP;
    RETURN ARRAY(
        SELECT DISTINCT u.id FROM (
            SELECT unnest(v_accs) AS id
            UNION ALL
            SELECT a.id_acc
            FROM acc a
            WHERE a.id_business = p_id_business AND cardinality(v_groups) > 0
              AND EXISTS (SELECT 1 FROM ref_acc_group_up(a.id_acc_group) g(id) WHERE g.id = ANY (v_groups))
              AND ref_acc_visible(a.id_acc)) u
        ORDER BY u.id);
END;
$$;

-- The figures of a card over a period from p_from to p_to (both as sent; NULL:
-- from the first, up to the last operation), numeric to the kopeck, for the
-- accounts p_accs or the counterparty p_id_contragent of the business, in one
-- currency or all (p_id_currency NULL). Rows by k: 0 the whole in the business
-- currency (currency rows converted at the rates of the last day), 1 one per
-- currency with a balance before the period or a counted movement in it, 2
-- one per listed operation and account side in the period, in (DateCreate,
-- id_Oper) order. s1 the balance before p_from, sin / sout the counted
-- turnovers in and out, s2 = s1 + sin - sout. An operation row carries its
-- signed value summ in its currency (NULL for a rate difference), its own
-- value valuebsn in the business currency, and rez, the running balance in the
-- business currency from the whole's s1 (unrounded).
CREATE OR REPLACE FUNCTION card_lines(p_accs integer[], p_id_contragent integer, p_id_business integer,
                                      p_from timestamp, p_to timestamp, p_id_currency integer)
RETURNS TABLE (k integer, n integer, id_oper integer, id_acc integer, is_mirr boolean, opertypein boolean,
               opervid integer, datecreate timestamp, id_currency integer, crn varchar, summ numeric,
               valuebsn numeric, s1 numeric, s2 numeric, sumin numeric, sumout numeric, rez numeric)
LANGUAGE sql STABLE AS $$
    WITH b AS (
        SELECT bb.id_currency AS cur, coalesce(c.shortname, c.name)::varchar AS crn,
               coalesce(p_to, localtimestamp) AS at
        FROM business bb LEFT JOIN currency c ON c.id_currency = bb.id_currency
        WHERE bb.id_business = p_id_business),
    m AS (
        SELECT x.* FROM unnest(p_accs) a(id) CROSS JOIN LATERAL op_acc_moves(a.id, p_to) x
        UNION ALL
        SELECT x.* FROM b CROSS JOIN LATERAL op_ca_moves(p_id_contragent, b.cur, p_to) x
        WHERE p_id_contragent IS NOT NULL),
    mv AS (
        SELECT m.*, (p_from IS NULL OR m.datecreate >= p_from) AS inperiod
        FROM m WHERE p_id_currency IS NULL OR m.id_currency = p_id_currency),
    cur AS (
        SELECT mv.id_currency,
               coalesce(sum(mv.summ) FILTER (WHERE NOT mv.inperiod), 0) AS s1,
               coalesce(sum(mv.summ) FILTER (WHERE mv.inperiod AND mv.opertypein), 0) AS sin,
               coalesce(-sum(mv.summ) FILTER (WHERE mv.inperiod AND NOT mv.opertypein), 0) AS sout,
               bool_or(mv.inperiod) AS moved
        FROM mv
        WHERE mv.counts
        GROUP BY mv.id_currency),
    -- f: a unit of the currency in the business currency on the last day.
    cr AS (SELECT cur.*, op_convert(1, cur.id_currency, b.cur, b.at) AS f
           FROM cur CROSS JOIN b WHERE cur.s1 <> 0 OR cur.moved),
    tot AS (
        SELECT CASE WHEN bool_or(cr.f IS NULL) THEN NULL ELSE coalesce(sum(cr.s1 * cr.f), 0) END AS s1,
               CASE WHEN bool_or(cr.f IS NULL) THEN NULL ELSE coalesce(sum(cr.sin * cr.f), 0) END AS sin,
               CASE WHEN bool_or(cr.f IS NULL) THEN NULL ELSE coalesce(sum(cr.sout * cr.f), 0) END AS sout
        FROM cr)
    SELECT 0, 0, NULL::integer, NULL::integer, NULL::boolean, NULL::boolean, NULL::integer, NULL::timestamp,
           b.cur, b.crn, NULL::numeric, NULL::numeric, t.s1, t.s1 + t.sin - t.sout, t.sin, t.sout, NULL::numeric
    FROM b CROSS JOIN tot t
    UNION ALL
    SELECT 1, (row_number() OVER (ORDER BY c.name, cr.id_currency))::integer, NULL, NULL, NULL, NULL, NULL, NULL,
           cr.id_currency, coalesce(c.shortname, c.name)::varchar, NULL, NULL, cr.s1, cr.s1 + cr.sin - cr.sout,
           cr.sin, cr.sout, NULL
    FROM cr LEFT JOIN currency c ON c.id_currency = cr.id_currency
    UNION ALL
    SELECT 2, (row_number() OVER w - 1)::integer, mv.id_oper, mv.id_acc, mv.is_mirr, mv.opertypein, mv.opervid,
           mv.datecreate, CASE WHEN mv.counts THEN mv.id_currency END,
           CASE WHEN mv.counts THEN coalesce(c.shortname, c.name) END::varchar,
           CASE WHEN mv.counts THEN mv.summ END,
           op_value_bsn(mv.summ, mv.id_currency, b.cur, mv.datecreate, mv.ratebsn), NULL, NULL, NULL, NULL,
           (SELECT t.s1 FROM tot t) + sum(CASE WHEN mv.counts THEN mv.summ * cr.f ELSE 0 END) OVER w
    FROM mv
    CROSS JOIN b
    LEFT JOIN cr ON cr.id_currency = mv.id_currency
    LEFT JOIN currency c ON c.id_currency = mv.id_currency
    WHERE mv.inperiod
    WINDOW w AS (ORDER BY mv.datecreate, mv.id_oper, mv.id_acc, mv.is_mirr ROWS UNBOUNDED PRECEDING)
$$;

-- What a card shows of one operation seen from one side (p_is_mirr: the
-- mirror side of a transfer between own accounts): its number (its id when it
-- has none), representative and counterparty, own object (SrcName) and other
-- object (ReprName) from that side, its currency and sums, the document texts
-- and the extra values.
CREATE OR REPLACE FUNCTION card_oper(p_id_oper integer, p_is_mirr boolean)
RETURNS TABLE (opernum varchar, id_repr integer, id_contragent integer, contragentname varchar, id_warehouse integer,
               id_manufact integer, id_repr_ex integer, reprname varchar, srcname varchar, accname varchar,
               id_currencyoper integer, currencyopershortname varchar, priceoper numeric, id_currencysys integer,
               currencysysshortname varchar, summsys numeric, ratemain double precision,
               rateoper double precision, ratesys double precision, imp_paybasic varchar,
               accinv_payassignment varchar, contract varchar, opcomment varchar, str1 varchar, str2 varchar,
               str3 varchar, str4 varchar, str5 varchar, str6 varchar, str7 varchar, str8 varchar, str9 varchar,
               str10 varchar, str11 varchar, str12 varchar, str13 varchar, str14 varchar, str15 varchar,
               dig1 double precision, dig2 double precision, dig3 double precision, dig4 double precision,
               dig5 double precision, dig6 double precision, dig7 double precision, dig8 double precision,
               dig9 double precision, dig10 double precision, dig11 double precision, dig12 double precision,
               dig13 double precision, dig14 double precision, dig15 double precision)
LANGUAGE sql STABLE ROWS 1 AS $$
    SELECT coalesce(o.opernum, o.id_oper::text)::varchar, o.id_repr, r.id_contragent, ca.name::varchar,
           CASE WHEN NOT p_is_mirr THEN o.id_warehouse END, CASE WHEN NOT p_is_mirr THEN o.id_manufact END,
           o.id_repr_ex,
           CASE WHEN p_is_mirr THEN a.name ELSE coalesce(r.name, ax.name, whx.name, mnx.name) END::varchar,
           CASE WHEN p_is_mirr THEN ax.name ELSE coalesce(a.name, wh.name, mn.name) END::varchar,
           CASE WHEN p_is_mirr THEN ax.name ELSE a.name END::varchar,
           o.id_currencyoper, coalesce(co.shortname, co.name)::varchar, o.priceoper, o.id_currencysys,
           coalesce(cs.shortname, cs.name)::varchar, o.summsys, o.ratemain, o.rateoper, o.ratesys,
           o.imp_paybasic, o.accinv_payassignment, o.contract, o.opcomment,
           o.str1, o.str2, o.str3, o.str4, o.str5, o.str6, o.str7, o.str8, o.str9, o.str10, o.str11, o.str12,
           o.str13, o.str14, o.str15,
           o.dig1, o.dig2, o.dig3, o.dig4, o.dig5, o.dig6, o.dig7, o.dig8, o.dig9, o.dig10, o.dig11, o.dig12,
           o.dig13, o.dig14, o.dig15
    FROM oper o
    LEFT JOIN repr r ON r.id_repr = o.id_repr
    LEFT JOIN contragent ca ON ca.id_contragent = r.id_contragent
    LEFT JOIN acc a ON a.id_acc = o.id_acc
    LEFT JOIN acc ax ON ax.id_acc = o.id_acc_ext
    LEFT JOIN warehouse wh ON wh.id_warehouse = o.id_warehouse
    LEFT JOIN warehouse whx ON whx.id_warehouse = o.id_warehouse_ext
    LEFT JOIN manufact mn ON mn.id_manufact = o.id_manufact
    LEFT JOIN manufact mnx ON mnx.id_manufact = o.id_manufact_ext
    LEFT JOIN currency co ON co.id_currency = o.id_currencyoper
    LEFT JOIN currency cs ON cs.id_currency = o.id_currencysys
    WHERE o.id_oper = p_id_oper
$$;

-- A card by currencies over card_lines: -200 (the whole: S1, S2, SumIN, SumOUT
-- in the business currency, its short name), -100 per currency (its id and
-- short name, S1, S2, SumIN, SumOUT), then the operations (NNN from 0) with
-- OperSum_Offer the signed value in the row's currency Id_Currency_Offer
-- (none for a rate difference), OperSummSysCur its own value in the business
-- currency, TotalRez the running balance (only with p_calcrez) and the
-- optional texts only with their flags; Str1..15 and Dig1..15 always. Amounts
-- of the leading rows are rounded to the kopeck.
CREATE OR REPLACE FUNCTION card_rows(p_accs integer[], p_id_contragent integer, p_id_business integer,
                                     p_from timestamp, p_to timestamp, p_id_currency integer, p_repr boolean,
                                     p_src boolean, p_imp_paybasic boolean, p_accinv_payassignment boolean,
                                     p_contract boolean, p_opcomment boolean, p_calcrez boolean)
RETURNS SETOF card_row
LANGUAGE sql STABLE AS $$
    SELECT (row_number() OVER (ORDER BY l.k, l.n))::integer, l.n, false,
           CASE WHEN p_calcrez AND l.k = 2 THEN round(l.rez, 2)::double precision END,
           l.id_oper, l.opertypein, l.opervid, t.id_repr, t.id_contragent, l.datecreate::timestamp(3), l.crn,
           round(l.valuebsn, 2)::double precision, round(l.summ, 2)::double precision,
           CASE WHEN l.k < 2 OR l.summ IS NOT NULL THEN l.id_currency END, t.opernum,
           CASE WHEN l.k = 2 THEN false END, NULL::integer, l.is_mirr, NULL::varchar,
           CASE l.k WHEN 0 THEN -200 WHEN 1 THEN -100 ELSE l.n END,
           l.id_acc, t.id_warehouse, t.id_manufact, t.id_repr_ex,
           round(l.s1, 2), round(l.s2, 2), round(l.sumin, 2), round(l.sumout, 2),
           CASE WHEN p_repr THEN t.reprname END, CASE WHEN p_src THEN t.srcname END,
           CASE WHEN p_imp_paybasic THEN t.imp_paybasic END,
           CASE WHEN p_accinv_payassignment THEN t.accinv_payassignment END,
           CASE WHEN p_contract THEN t.contract END, CASE WHEN p_opcomment THEN t.opcomment END,
           t.str1, t.str2, t.str3, t.str4, t.str5, t.str6, t.str7, t.str8, t.str9, t.str10, t.str11, t.str12,
           t.str13, t.str14, t.str15, NULL::integer, abs(round(l.summ, 2))::double precision,
           t.dig1, t.dig2, t.dig3, t.dig4, t.dig5, t.dig6, t.dig7, t.dig8, t.dig9, t.dig10, t.dig11, t.dig12,
           t.dig13, t.dig14, t.dig15
    FROM card_lines(p_accs, p_id_contragent, p_id_business, p_from, p_to, p_id_currency) l
    LEFT JOIN LATERAL card_oper(l.id_oper, l.is_mirr) t ON true
    ORDER BY l.k, l.n
$$;

-- Account card by currencies ("dsA2"): the approved operations of one
-- account that are neither deleted nor pending, from its side, as
-- "UN_AccSumm" counts them (card_rows): -200 the whole in the business
-- currency at the rates of the last day, -100 per currency S1 before
-- "@DateFrom", SumIN, SumOUT, S2 = S1 + SumIN - SumOUT, then the operations by
-- (DateCreate, id_Oper); a rate difference listed, counted in no currency;
-- TotalRez only with "@CalcRez", the texts only with their flags. Needs the
-- right 2001 in the account's business (and a permit for a limited user). No
-- account or a first day after the last: no rows.
CREATE OR REPLACE FUNCTION "UN_AccCard_t"(
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_user integer DEFAULT NULL, p_id_currency integer DEFAULT NULL, p_repr boolean DEFAULT NULL,
    p_src boolean DEFAULT NULL, p_imp_paybasic boolean DEFAULT NULL, p_accinv_payassignment boolean DEFAULT NULL,
    p_contract boolean DEFAULT NULL, p_opcomment boolean DEFAULT NULL, p_calcrez boolean DEFAULT NULL)
RETURNS SETOF card_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_acc IS NULL OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    v_bsn := card_acc_business(p_id_acc);
    RETURN QUERY SELECT * FROM card_rows(ARRAY[p_id_acc], NULL, v_bsn, p_datefrom, p_dateto, p_id_currency,
                                         coalesce(p_repr, false), coalesce(p_src, false),
                                         coalesce(p_imp_paybasic, false), coalesce(p_accinv_payassignment, false),
                                         coalesce(p_contract, false), coalesce(p_opcomment, false),
                                         coalesce(p_calcrez, false));
END;
$$;

-- Settlement card by currencies ("dsB2"): the approved operations with one
-- counterparty through all its representatives that are neither deleted nor
-- pending, per settlement currency, as "UN_CASumm" counts them (card_rows):
-- -200 the whole in the business currency at the rates of the last day, -100
-- per currency S1, SumIN, SumOUT, S2, then the operations by (DateCreate,
-- id_Oper); a rate difference listed, counted in no currency; TotalRez only
-- with "@CalcRez", the texts only with their flags. Needs the right 2002 in the
-- counterparty's business (and a permit for a limited user). "@Det" only tells
-- the window to group rows of one number. No counterparty (never "all") or a
-- first day after the last: no rows.
CREATE OR REPLACE FUNCTION "UN_BalanceBy_t"(
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
    p_det boolean DEFAULT NULL, p_id_user integer DEFAULT NULL, p_id_currency integer DEFAULT NULL,
    p_repr boolean DEFAULT NULL, p_src boolean DEFAULT NULL, p_imp_paybasic boolean DEFAULT NULL,
    p_accinv_payassignment boolean DEFAULT NULL, p_contract boolean DEFAULT NULL, p_opcomment boolean DEFAULT NULL,
    p_calcrez boolean DEFAULT NULL)
RETURNS SETOF card_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_contragent IS NULL OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    v_bsn := card_ca_business(p_id_contragent);
    RETURN QUERY SELECT * FROM card_rows(NULL, p_id_contragent, v_bsn, p_datefrom, p_dateto, p_id_currency,
                                         coalesce(p_repr, false), coalesce(p_src, false),
                                         coalesce(p_imp_paybasic, false), coalesce(p_accinv_payassignment, false),
                                         coalesce(p_contract, false), coalesce(p_opcomment, false),
                                         coalesce(p_calcrez, false));
END;
$$;

-- Advanced account card by currencies ("dsAccAdv"): the card of "dsA2"
-- (card_rows) over the accounts of the lists of one business (card_acc_list:
-- the right 2001 there, an account or group of another business refused), an
-- operation once per listed account from its side, the figures of all of them
-- added and one running balance across them. Empty lists or a first day after
-- the last: no rows.
CREATE OR REPLACE FUNCTION "UN_AccCard_Adv_t"(
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_acclist text DEFAULT NULL,
    p_id_accgrouplist text DEFAULT NULL, p_id_business integer DEFAULT NULL, p_id_user integer DEFAULT NULL,
    p_id_currency integer DEFAULT NULL, p_repr boolean DEFAULT NULL, p_src boolean DEFAULT NULL,
    p_imp_paybasic boolean DEFAULT NULL, p_accinv_payassignment boolean DEFAULT NULL,
    p_contract boolean DEFAULT NULL, p_opcomment boolean DEFAULT NULL, p_calcrez boolean DEFAULT NULL)
RETURNS SETOF card_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_accs integer[];
BEGIN
    v_accs := card_acc_list(p_id_acclist, p_id_accgrouplist, p_id_business);
    IF v_accs IS NULL OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    RETURN QUERY SELECT * FROM card_rows(v_accs, NULL, p_id_business, p_datefrom, p_dateto, p_id_currency,
                                         coalesce(p_repr, false), coalesce(p_src, false),
                                         coalesce(p_imp_paybasic, false), coalesce(p_accinv_payassignment, false),
                                         coalesce(p_contract, false), coalesce(p_opcomment, false),
                                         coalesce(p_calcrez, false));
END;
$$;

-- Refuses an "@DOC" choice other than empty, 1 to 6 or minus the number (1 to
-- 15) of a text extra value.
CREATE OR REPLACE FUNCTION card_require_doc(p_doc integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_doc IS NOT NULL AND NOT (p_doc BETWEEN 1 AND 6 OR p_doc BETWEEN -15 AND -1) THEN
        RAISE EXCEPTION 'Неверный выбор дополнительной информации: %', p_doc;
    END IF;
END;
$$;

-- The text a report's "Доп. информация" column shows for its "@DOC" choice: 1
-- the payment basis, 2 the payment order or invoice, 3 the contract, 4 the
-- comment, 5 and 6 the texts the report names for them (p_five, p_six), minus
-- k the text extra value k (p_str, Str1..15 in order).
CREATE OR REPLACE FUNCTION card_doc(p_doc integer, p_imp_paybasic varchar, p_accinv_payassignment varchar,
                                    p_contract varchar, p_opcomment varchar, p_five varchar, p_six varchar,
                                    p_str varchar[]) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_doc = 1 THEN p_imp_paybasic
        WHEN p_doc = 2 THEN p_accinv_payassignment
        WHEN p_doc = 3 THEN p_contract
        WHEN p_doc = 4 THEN p_opcomment
        WHEN p_doc = 5 THEN p_five
        WHEN p_doc = 6 THEN p_six
        WHEN p_doc BETWEEN -15 AND -1 THEN p_str[-p_doc]
    END
$$;

-- An amount as the caption rows of the reports write it: to the kopeck, a
-- point before the kopecks.
CREATE OR REPLACE FUNCTION card_money(p_sum numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT to_char(round(p_sum, 2), 'FM999999999999990.00')
$$;

-- The rows of the reports with an expense and an income side ("dsACard",
-- "dsBalanceBy", "dsACard_Adv") over card_lines, in order (Tmp): the caption
-- row "Входящий остаток" (NNN -100), the operations (NNN from 0), the caption
-- rows "Оборот" (-300) and "Исходящий остаток" (-400); a caption row has isRes
-- and its text in ExtInfo: the amounts per currency and, without a currency
-- filter, the whole in the business currency where another currency is
-- among them. The report currency (NAMEMain) is the filter's currency, else
-- the business currency: TotalRez runs in it from the opening balance
-- (without a filter card_lines' running balance, at the rates of the last
-- day), DayRez is TotalRez on the last row of each day, and the equivalent is
-- the row's value in it (without a filter its own value in the business
-- currency). An operation row has its own sum and currency, the credited sum
-- and currency where an offset is in force, the settlement sum, the cost and
-- profit of goods sold, and Docz by p_doc (card_doc; p_for_ca: 5 the
-- representative and 6 the own object, else 5 the account and 6 the other
-- object). CAName is p_caname, else the row's account.
CREATE OR REPLACE FUNCTION card_report(p_accs integer[], p_id_contragent integer, p_id_business integer,
                                       p_from timestamp, p_to timestamp, p_id_currency integer, p_doc integer,
                                       p_for_ca boolean, p_caname varchar)
RETURNS TABLE (tmp integer, nnn integer, isres boolean, extinfo varchar, id_oper integer, opervid integer,
               opertypein boolean, is_mirr boolean, datecreate timestamp, opernum varchar, id_repr integer,
               reprname varchar, caname varchar, namemain varchar, id_currencyoper integer, curoper varchar,
               operabs numeric, id_currencysys integer, cursys varchar, sysabs numeric, settleabs numeric,
               equivabs numeric, cost numeric, profit numeric, totalrez numeric, dayrez numeric, docz varchar,
               ratemain double precision, rateoper double precision, ratesys double precision)
LANGUAGE sql STABLE AS $$
    WITH l AS (SELECT * FROM card_lines(p_accs, p_id_contragent, p_id_business, p_from, p_to, p_id_currency)),
    whole AS (SELECT l.id_currency, l.s1, l.s2 FROM l WHERE l.k = 0),
    cr AS (SELECT l.* FROM l WHERE l.k = 1),
    main AS (
        SELECT c.name::varchar AS name, coalesce(c.shortname, c.name)::varchar AS crn
        FROM currency c WHERE c.id_currency = coalesce(p_id_currency, (SELECT w.id_currency FROM whole w))),
    base AS (
        SELECT CASE WHEN p_id_currency IS NULL THEN w.s1 ELSE coalesce((SELECT cr.s1 FROM cr), 0) END AS s1,
               CASE WHEN p_id_currency IS NULL THEN w.s2 ELSE coalesce((SELECT cr.s2 FROM cr), 0) END AS s2,
               p_id_currency IS NULL AND EXISTS (SELECT 1 FROM cr WHERE cr.id_currency <> w.id_currency) AS mixed
        FROM whole w),
    ops AS (
        SELECT l.n, l.id_oper, l.opervid, l.opertypein, l.is_mirr, l.datecreate, l.summ, l.valuebsn, t.*,
               CASE WHEN p_id_currency IS NULL THEN l.rez
                    ELSE (SELECT base.s1 FROM base) + sum(coalesce(l.summ, 0)) OVER w END AS rz,
               CASE WHEN p_id_currency IS NULL THEN abs(l.valuebsn) ELSE abs(l.summ) END AS equiv,
               lead(l.datecreate::date) OVER w AS nextday
        FROM l
        LEFT JOIN LATERAL card_oper(l.id_oper, l.is_mirr) t ON true
        WHERE l.k = 2
        WINDOW w AS (ORDER BY l.n ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)),
    lists AS (
        SELECT string_agg(card_money(cr.s1) || ' ' || cr.crn, ', ' ORDER BY cr.n) AS s1,
               string_agg(card_money(cr.s2) || ' ' || cr.crn, ', ' ORDER BY cr.n) AS s2,
               string_agg(card_money(cr.sumin) || ' ' || cr.crn, ', ' ORDER BY cr.n) FILTER (WHERE cr.sumin <> 0)
                   AS sin,
               string_agg(card_money(cr.sumout) || ' ' || cr.crn, ', ' ORDER BY cr.n) FILTER (WHERE cr.sumout <> 0)
                   AS sout
        FROM cr),
    caption AS (
        SELECT x.nnn, x.txt
        FROM base CROSS JOIN lists CROSS JOIN main
        CROSS JOIN LATERAL (VALUES
            (-100, 'Входящий остаток' || coalesce(' на ' || to_char(p_from, 'DD.MM.YYYY'), '') || ': '
                   || coalesce(lists.s1, '0.00 ' || main.crn)
                   || CASE WHEN base.mixed THEN coalesce(' (итого ' || card_money(base.s1) || ' ' || main.crn || ')', '')
                           ELSE '' END),
            (-300, 'Оборот: приход ' || coalesce(lists.sin, '0.00 ' || main.crn) || '; расход '
                   || coalesce(lists.sout, '0.00 ' || main.crn)),
            (-400, 'Исходящий остаток на ' || to_char(coalesce(p_to, localtimestamp), 'DD.MM.YYYY') || ': '
                   || coalesce(lists.s2, '0.00 ' || main.crn)
                   || CASE WHEN base.mixed THEN coalesce(' (итого ' || card_money(base.s2) || ' ' || main.crn || ')', '')
                           ELSE '' END)) x(nnn, txt)),
    rows AS (
        SELECT CASE c.nnn WHEN -100 THEN 0 ELSE 2 END AS part, -c.nnn AS ord, c.nnn, true AS isres,
               c.txt::varchar AS extinfo, NULL::integer AS id_oper, NULL::integer AS opervid,
               NULL::boolean AS opertypein, NULL::boolean AS is_mirr, NULL::timestamp AS datecreate,
               NULL::varchar AS opernum, NULL::integer AS id_repr, NULL::varchar AS reprname,
               p_caname AS caname, NULL::integer AS id_currencyoper, NULL::varchar AS curoper,
               NULL::numeric AS operabs, NULL::integer AS id_currencysys, NULL::varchar AS cursys,
               NULL::numeric AS sysabs, NULL::numeric AS settleabs, NULL::numeric AS equivabs, NULL::numeric AS cost,
               NULL::numeric AS profit, NULL::numeric AS totalrez, NULL::numeric AS dayrez, NULL::varchar AS docz,
               NULL::double precision AS ratemain, NULL::double precision AS rateoper,
               NULL::double precision AS ratesys
        FROM caption c
        UNION ALL
        SELECT 1, o.n, o.n, false, NULL, o.id_oper, o.opervid, o.opertypein, o.is_mirr, o.datecreate, o.opernum,
               o.id_repr, o.reprname, coalesce(p_caname, o.accname), o.id_currencyoper,
               CASE WHEN o.summ IS NOT NULL THEN o.currencyopershortname END,
               CASE WHEN o.summ IS NOT NULL THEN abs(o.priceoper) END,
               o.id_currencysys,
               CASE WHEN o.summ IS NOT NULL AND o.id_currencysys IS NOT NULL THEN o.currencysysshortname END,
               CASE WHEN o.summ IS NOT NULL AND o.id_currencysys IS NOT NULL THEN abs(o.summsys) END,
               abs(o.summ), o.equiv, s.cost, o.valuebsn * CASE WHEN o.opertypein THEN 1 ELSE -1 END - s.cost,
               o.rz, CASE WHEN o.nextday IS DISTINCT FROM o.datecreate::date THEN o.rz END,
               card_doc(p_doc, o.imp_paybasic, o.accinv_payassignment, o.contract, o.opcomment,
                        CASE WHEN p_for_ca THEN o.reprname ELSE o.accname END,
                        CASE WHEN p_for_ca THEN o.srcname ELSE o.reprname END,
                        ARRAY[o.str1, o.str2, o.str3, o.str4, o.str5, o.str6, o.str7, o.str8, o.str9, o.str10,
                              o.str11, o.str12, o.str13, o.str14, o.str15]),
               o.ratemain, o.rateoper, o.ratesys
        FROM ops o
        LEFT JOIN LATERAL (
            SELECT sum(w.costsum) AS cost FROM oper_ware w
            WHERE p_for_ca AND w.id_oper = o.id_oper AND NOT o.opertypein AND w.costsum IS NOT NULL
            HAVING count(*) > 0) s ON true)
    SELECT (row_number() OVER (ORDER BY r.part, r.ord))::integer, r.nnn, r.isres, r.extinfo, r.id_oper, r.opervid,
           r.opertypein, r.is_mirr, r.datecreate, r.opernum, r.id_repr, r.reprname, r.caname,
           (SELECT main.name FROM main), r.id_currencyoper, r.curoper, r.operabs, r.id_currencysys, r.cursys,
           r.sysabs, r.settleabs, r.equivabs, r.cost, r.profit, r.totalrez, r.dayrez, r.docz, r.ratemain,
           r.rateoper, r.ratesys
    FROM rows r
    ORDER BY r.part, r.ord
$$;

-- Account card ("dsACard"): the operations of one account as "UN_AccSumm"
-- counts them, with caption rows (isRes, ExtInfo) "Входящий остаток",
-- "Оборот", "Исходящий остаток" (card_report). Expense side _D, income side
-- _K: OperSummABS the sum in its currency, SummSysCurABS the equivalent in the
-- report currency NAMEMain (the "@id_Currency" filter's, else the business
-- currency, balances at the rates of the last day); TotalRez the running
-- balance in it; a rate difference listed, counted in no currency. "@DOC" 1-4
-- the document texts, 5 "Счет" (the account), 6 "Чужой объект" (the other
-- object), -k Str k; anything else refused. Needs the right 2001 in the
-- account's business (and a permit for a limited user). No account or a first
-- day after the last: no rows.
CREATE OR REPLACE FUNCTION "UN_AccCard"(
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_id_user integer DEFAULT NULL, p_id_currency integer DEFAULT NULL, p_doc integer DEFAULT NULL)
RETURNS TABLE (opernum varchar, isres boolean, tmp integer, id_oper integer, opervid integer, id_business integer,
               nnn integer, id_currencyoper integer, opertypein boolean, is_mirr boolean, datecreate timestamp(3),
               opersummabs_d double precision, summsyscurabs_d double precision, totalrez double precision,
               opersummabs_k double precision, summsyscurabs_k double precision, dayrez double precision,
               currencyopershortname_d varchar, currencyopershortname_k varchar, caname varchar, namemain varchar,
               extinfo varchar, docz varchar)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
    v_name varchar;
BEGIN
    PERFORM card_require_doc(p_doc);
    IF p_id_acc IS NULL OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    v_bsn := card_acc_business(p_id_acc);
    SELECT a.name INTO v_name FROM acc a WHERE a.id_acc = p_id_acc;
    RETURN QUERY
    SELECT r.opernum, r.isres, r.tmp, r.id_oper, r.opervid, v_bsn, r.nnn, r.id_currencyoper, r.opertypein, r.is_mirr,
           r.datecreate::timestamp(3),
           CASE WHEN NOT r.opertypein THEN round(r.operabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.equivabs, 2)::double precision END,
           round(r.totalrez, 2)::double precision,
           CASE WHEN r.opertypein THEN round(r.operabs, 2)::double precision END,
           CASE WHEN r.opertypein THEN round(r.equivabs, 2)::double precision END,
           round(r.dayrez, 2)::double precision,
           CASE WHEN NOT r.opertypein THEN r.curoper END, CASE WHEN r.opertypein THEN r.curoper END,
           r.caname, r.namemain, r.extinfo, r.docz
    FROM card_report(ARRAY[p_id_acc], NULL, v_bsn, p_datefrom, p_dateto, p_id_currency, p_doc, false, v_name) r;
END;
$$;

-- Settlement report ("dsBalanceBy"): the operations with one counterparty
-- through all its representatives as "UN_CASumm" counts them, with caption
-- rows (isRes, ExtInfo) "Входящий остаток", "Оборот", "Исходящий остаток"
-- (card_report); TotalRez the running balance in the report currency NAMEMain
-- (the "@id_Currency" filter's, else the business currency at the rates of the
-- last day); a rate difference listed, counted in no currency. "@DOC" 1-4 the
-- document texts, 5 "Представитель", 6 "Свой объект", -k Str k; anything else
-- refused. Needs the right 2002 in the counterparty's business (and a permit
-- for a limited user). Expense side _D, income side _K: OperSummABS the operation's own sum and
-- currency, SummSysCurABS / CurrencyShortName the credited sum where an
-- offset is in force, OperSum_OfferABS the settlement sum, OperSummSysCurABS
-- the equivalent in the report currency (NAMEMain_D / _K); on the expense
-- side OperSum_InvCur_D the cost of goods sold and DeltaInv_D the profit
-- (business currency). "@Det" only tells the window to group rows of one
-- number; DeptInv_D, id_Goods and isGrpOper are not used (empty, false).
CREATE OR REPLACE FUNCTION "UN_BalanceBy"(
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
    p_det boolean DEFAULT NULL, p_id_user integer DEFAULT NULL, p_id_currency integer DEFAULT NULL,
    p_doc integer DEFAULT NULL)
RETURNS TABLE (isres boolean, tmp integer, id_oper integer, opertypein boolean, opervid integer, id_repr integer,
               datecreate timestamp(3), opersummabs_d double precision, opersum_offerabs_d double precision,
               opersummsyscurabs_d double precision, opersum_invcur_d double precision,
               deltainv_d double precision, deptinv_d double precision, totalrez double precision,
               opersummabs_k double precision, opersum_offerabs_k double precision,
               opersummsyscurabs_k double precision, summsyscurabs_k double precision,
               summsyscurabs_d double precision, dayrez double precision, currencyopershortname_d varchar,
               currencyshortname_d varchar, currencyopershortname_k varchar, currencyshortname_k varchar,
               namemain_d varchar, namemain_k varchar, reprname varchar, opernum varchar, namemain varchar,
               extinfo varchar, docz varchar, caname varchar, isgrpoper boolean, is_mirr boolean, id_goods integer,
               id_business integer, nnn integer, id_currencyoper integer, id_currencysys integer,
               ratemain double precision, rateoper double precision, ratesys double precision)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
    v_name varchar;
BEGIN
    PERFORM card_require_doc(p_doc);
    IF p_id_contragent IS NULL OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    v_bsn := card_ca_business(p_id_contragent);
    SELECT c.name INTO v_name FROM contragent c WHERE c.id_contragent = p_id_contragent;
    RETURN QUERY
    SELECT r.isres, r.tmp, r.id_oper, r.opertypein, r.opervid, r.id_repr, r.datecreate::timestamp(3),
           CASE WHEN NOT r.opertypein THEN round(r.operabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.settleabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.equivabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.cost, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.profit, 2)::double precision END,
           NULL::double precision, round(r.totalrez, 2)::double precision,
           CASE WHEN r.opertypein THEN round(r.operabs, 2)::double precision END,
           CASE WHEN r.opertypein THEN round(r.settleabs, 2)::double precision END,
           CASE WHEN r.opertypein THEN round(r.equivabs, 2)::double precision END,
           CASE WHEN r.opertypein THEN round(r.sysabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.sysabs, 2)::double precision END,
           round(r.dayrez, 2)::double precision,
           CASE WHEN NOT r.opertypein THEN r.curoper END, CASE WHEN NOT r.opertypein THEN r.cursys END,
           CASE WHEN r.opertypein THEN r.curoper END, CASE WHEN r.opertypein THEN r.cursys END,
           CASE WHEN NOT r.opertypein AND r.equivabs IS NOT NULL THEN r.namemain END,
           CASE WHEN r.opertypein AND r.equivabs IS NOT NULL THEN r.namemain END,
           r.reprname, r.opernum, r.namemain, r.extinfo, r.docz, r.caname, CASE WHEN NOT r.isres THEN false END,
           r.is_mirr, NULL::integer, v_bsn, r.nnn, r.id_currencyoper, r.id_currencysys, r.ratemain, r.rateoper,
           r.ratesys
    FROM card_report(NULL, p_id_contragent, v_bsn, p_datefrom, p_dateto, p_id_currency, p_doc, true, v_name) r;
END;
$$;

-- Advanced account card ("dsACard_Adv"): the operations of the accounts of
-- the lists of one business (card_acc_list: the right 2001 there, an account
-- or group of another business refused), an operation once per listed
-- account from its side, with caption rows (card_report), in the business
-- currency at the rates of the last day, one running balance across them; CAName the row's account (the business on the
-- caption rows), SummSysCurABS its own value in the business currency. Empty
-- lists: no rows.
CREATE OR REPLACE FUNCTION "UN_AccCard_Adv"(
    p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_id_acclist text DEFAULT NULL,
    p_id_accgrouplist text DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS TABLE (opernum varchar, isres boolean, opertypein boolean, is_mirr boolean, tmp integer, id_oper integer,
               opervid integer, datecreate timestamp(3), opersummabs_d double precision,
               summsyscurabs_d double precision, totalrez double precision, dayrez double precision,
               opersummabs_k double precision, summsyscurabs_k double precision, currencyopershortname_d varchar,
               currencyopershortname_k varchar, namemain varchar, caname varchar, extinfo varchar)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_accs integer[];
    v_bsn varchar;
BEGIN
    v_accs := card_acc_list(p_id_acclist, p_id_accgrouplist, p_id_business);
    IF v_accs IS NULL OR p_datefrom > p_dateto THEN
        RETURN;
    END IF;
    SELECT b.name INTO v_bsn FROM business b WHERE b.id_business = p_id_business;
    RETURN QUERY
    SELECT r.opernum, r.isres, r.opertypein, r.is_mirr, r.tmp, r.id_oper, r.opervid, r.datecreate::timestamp(3),
           CASE WHEN NOT r.opertypein THEN round(r.operabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN round(r.equivabs, 2)::double precision END,
           round(r.totalrez, 2)::double precision, round(r.dayrez, 2)::double precision,
           CASE WHEN r.opertypein THEN round(r.operabs, 2)::double precision END,
           CASE WHEN r.opertypein THEN round(r.equivabs, 2)::double precision END,
           CASE WHEN NOT r.opertypein THEN r.curoper END, CASE WHEN r.opertypein THEN r.curoper END,
           r.namemain, coalesce(r.caname, v_bsn), r.extinfo
    FROM card_report(v_accs, NULL, p_id_business, p_datefrom, p_dateto, NULL, NULL, false, NULL) r;
END;
$$;
