-- Custom cost reports (helpers cust_): the sections of a report and their
-- filter values, and Cust_DoRep, which collects the operations of the
-- custom-report business under them. Every function asks for the report's
-- right in that business: 2005 for report 1, 2004 for reports 2 to 4.

-- The custom-report business (setting CustRepBsn, default 24).
CREATE OR REPLACE FUNCTION cust_bsn() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT qrt_setting_int('CustRepBsn', 24)
$$;

-- Refuses a report id other than 1 to 4 and a user without the report's right
-- (2005 report 1, 2004 the others) in the custom-report business.
CREATE OR REPLACE FUNCTION cust_require_report(p_id_rep integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_rep IS NULL OR NOT EXISTS (SELECT 1 FROM custrep r WHERE r.id_rep = p_id_rep) THEN
        RAISE EXCEPTION 'Отчет % не найден', coalesce(p_id_rep::text, '');
    END IF;
    PERFORM qrt_require_right(ARRAY[CASE WHEN p_id_rep = 1 THEN 2005 ELSE 2004 END], cust_bsn());
END;
$$;

-- The report of a section, after its right is checked; refuses a missing section.
CREATE OR REPLACE FUNCTION cust_require_cat(p_id_cat integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_rep integer := (SELECT c.id_rep FROM custrep_cat c WHERE c.id_cat = p_id_cat);
BEGIN
    IF v_rep IS NULL THEN
        RAISE EXCEPTION 'Раздел не найден';
    END IF;
    PERFORM cust_require_report(v_rep);
    RETURN v_rep;
END;
$$;

-- A counterparty condition as stored (decimal text) read as an id: NULL when
-- blank, -1 (meets no counterparty) when it is not a plain number.
CREATE OR REPLACE FUNCTION cust_ca_id(p_text text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN nullif(btrim(p_text), '') IS NULL THEN NULL
                WHEN btrim(p_text) ~ '^[0-9]{1,9}$' THEN btrim(p_text)::integer
                ELSE -1 END
$$;

-- An operation-kind list as stored ("2, 3") as ",2,3," for a containment
-- test; NULL when blank, ",x," (meets no kind) when it is not a list of numbers.
CREATE OR REPLACE FUNCTION cust_kind_list(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN nullif(btrim(p_text), '') IS NULL THEN NULL
                WHEN p_text ~ '^[-0-9, ]*$' THEN ',' || regexp_replace(p_text, '\s', '', 'g') || ','
                ELSE ',x,' END
$$;

-- A text compared by a section: trimmed, without letter case; NULL when blank.
CREATE OR REPLACE FUNCTION cust_text_key(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(lower(btrim(p_text)), '')
$$;

-- The number of the business's text parameter "Среднемес. затрата" (NULL
-- when the business has none).
CREATE OR REPLACE FUNCTION cust_ext_prm(p_id_business integer) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT n.numprm FROM oper_extdata_names n
    WHERE n.id_business = p_id_business AND n.type = 2 AND btrim(n.parname) = 'Среднемес. затрата'
    ORDER BY n.numprm LIMIT 1
$$;

-- The dollar of a business: its own currency coded USD, else a shared one.
CREATE OR REPLACE FUNCTION cust_usd(p_id_business integer) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT c.id_currency FROM currency c
    WHERE c.isocode = 'USD' AND (c.id_bsn = p_id_business OR c.id_bsn IS NULL)
    ORDER BY c.id_bsn NULLS LAST, c.id_currency LIMIT 1
$$;

-- Checks a section's fields before a write and refuses a blank name, a
-- counterparty that is not a number or not known, a kind list that is not a
-- list of numbers, and an account or a distribution (by its absolute id) the
-- custom-report business does not have.
CREATE OR REPLACE FUNCTION cust_check_cat(p_name text, p_f_id_contragent text, p_f_opervid text,
                                          p_id_formaldistrib integer, p_id_funcdistrib integer, p_id_acc integer)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF nullif(btrim(p_name), '') IS NULL THEN
        RAISE EXCEPTION 'Не введено название';
    END IF;
    IF cust_ca_id(p_f_id_contragent) = -1 THEN
        RAISE EXCEPTION 'Неверный код контрагента: %', left(p_f_id_contragent, 50);
    END IF;
    IF cust_ca_id(p_f_id_contragent) IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM contragent c WHERE c.id_contragent = cust_ca_id(p_f_id_contragent)) THEN
        RAISE EXCEPTION 'Контрагент % не найден', cust_ca_id(p_f_id_contragent);
    END IF;
    PERFORM qrt_id_list(p_f_opervid);
    IF coalesce(p_id_acc, 0) > 0
       AND NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_acc = p_id_acc AND a.id_business = cust_bsn()) THEN
        RAISE EXCEPTION 'Счет % не найден в бизнесе отчетов', p_id_acc;
    END IF;
    IF coalesce(p_id_formaldistrib, 0) <> 0 AND NOT EXISTS (
        SELECT 1 FROM formal_distrib d WHERE d.id_formaldistrib = abs(p_id_formaldistrib) AND d.id_bsn = cust_bsn()) THEN
        RAISE EXCEPTION 'Формальное распределение % не найдено', abs(p_id_formaldistrib);
    END IF;
    IF coalesce(p_id_funcdistrib, 0) <> 0 AND NOT EXISTS (
        SELECT 1 FROM func_distrib d WHERE d.id_funcdistrib = abs(p_id_funcdistrib) AND d.id_bsn = cust_bsn()) THEN
        RAISE EXCEPTION 'Функциональное распределение % не найдено', abs(p_id_funcdistrib);
    END IF;
END;
$$;

-- The name of a custom report ("RepName"); no right is asked for a name.
CREATE OR REPLACE FUNCTION "CustRep_RepGetProp"(p_id_rep integer DEFAULT NULL)
RETURNS TABLE (id_rep integer, repname varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_rep, r.repname FROM custrep r WHERE r.id_rep = p_id_rep
$$;

-- The custom-report business and its name ("dsCRepBsn"); no row when it does not exist.
CREATE OR REPLACE FUNCTION "CustRep_BsnGet"()
RETURNS TABLE (id_business integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT b.id_business, b.name FROM business b WHERE b.id_business = cust_bsn()
$$;

-- Sections ("dsCCP"): the section p_id_cat, or with p_id_cat -1 every
-- section of report p_id_rep in tree order's sibling order (ordnum, then id);
-- -1 without a report gives none (a new section's empty row).
CREATE OR REPLACE FUNCTION "CustRep_CatGetProp"(p_id_cat integer DEFAULT NULL, p_id_rep integer DEFAULT NULL)
RETURNS TABLE (id_cat integer, id_rep integer, name varchar, pid integer, f_opervid varchar,
               f_id_contragent varchar, ordnum integer, grpoper boolean, extstr varchar,
               id_formaldistrib integer, id_funcdistrib integer, id_acc integer, iscat boolean,
               aplan double precision)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF coalesce(p_id_cat, -1) = -1 THEN
        IF p_id_rep IS NULL THEN
            RETURN;
        END IF;
        PERFORM cust_require_report(p_id_rep);
    ELSIF NOT EXISTS (SELECT 1 FROM custrep_cat c WHERE c.id_cat = p_id_cat) THEN
        RETURN;
    ELSE
        PERFORM cust_require_cat(p_id_cat);
    END IF;
    RETURN QUERY
    SELECT c.id_cat, c.id_rep, c.name, c.pid, c.f_opervid, c.f_id_contragent, c.ordnum, c.grpoper, c.extstr,
           c.id_formaldistrib, c.id_funcdistrib, c.id_acc, c.iscat, c.aplan::double precision
    FROM custrep_cat c
    WHERE CASE WHEN coalesce(p_id_cat, -1) = -1 THEN c.id_rep = p_id_rep ELSE c.id_cat = p_id_cat END
    ORDER BY c.ordnum NULLS LAST, c.id_cat;
END;
$$;

-- Adds a section to report p_id_rep (under p_pid when given) and returns its
-- id. Zero distributions and account mean none; fields are checked
-- (cust_check_cat) and the parent must lie in the same report.
CREATE OR REPLACE FUNCTION "CustRep_CatAdd"(
    p_id_rep integer DEFAULT NULL, p_name varchar DEFAULT NULL, p_pid integer DEFAULT NULL,
    p_extstr varchar DEFAULT NULL, p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL,
    p_id_acc integer DEFAULT NULL, p_iscat boolean DEFAULT NULL, p_aplan numeric DEFAULT NULL,
    p_f_id_contragent varchar DEFAULT NULL, p_f_opervid varchar DEFAULT NULL, p_ordnum integer DEFAULT NULL,
    p_grpoper boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM cust_require_report(p_id_rep);
    PERFORM cust_check_cat(p_name, p_f_id_contragent, p_f_opervid, p_id_formaldistrib, p_id_funcdistrib, p_id_acc);
    INSERT INTO custrep_cat (id_rep, name, pid, f_opervid, f_id_contragent, ordnum, grpoper, extstr,
                             id_formaldistrib, id_funcdistrib, id_acc, iscat, aplan)
    VALUES (p_id_rep, btrim(p_name), nullif(p_pid, -1), nullif(btrim(p_f_opervid), ''),
            nullif(btrim(p_f_id_contragent), ''), p_ordnum, coalesce(p_grpoper, false),
            nullif(btrim(p_extstr), ''), nullif(p_id_formaldistrib, 0), nullif(p_id_funcdistrib, 0),
            nullif(p_id_acc, 0), coalesce(p_iscat, true), round(p_aplan, 2))
    RETURNING custrep_cat.id_cat INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a section (the "dsCCP" row); its report stays the one it was made
-- in. Checked as CustRep_CatAdd; a parent that would make the section its own
-- ancestor is refused by the table's trigger.
CREATE OR REPLACE FUNCTION "CustRep_CatEdit"(
    p_id_cat integer DEFAULT NULL, p_id_rep integer DEFAULT NULL, p_name varchar DEFAULT NULL,
    p_pid integer DEFAULT NULL, p_f_opervid varchar DEFAULT NULL, p_f_id_contragent varchar DEFAULT NULL,
    p_ordnum integer DEFAULT NULL, p_grpoper boolean DEFAULT NULL, p_extstr varchar DEFAULT NULL,
    p_id_formaldistrib integer DEFAULT NULL, p_id_funcdistrib integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_iscat boolean DEFAULT NULL, p_aplan numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_rep integer := cust_require_cat(p_id_cat);
BEGIN
    IF p_id_rep IS NOT NULL AND p_id_rep <> v_rep THEN
        RAISE EXCEPTION 'Раздел нельзя перенести в другой отчет';
    END IF;
    PERFORM cust_check_cat(p_name, p_f_id_contragent, p_f_opervid, p_id_formaldistrib, p_id_funcdistrib, p_id_acc);
    UPDATE custrep_cat SET name = btrim(p_name), pid = nullif(p_pid, -1),
                           f_opervid = nullif(btrim(p_f_opervid), ''),
                           f_id_contragent = nullif(btrim(p_f_id_contragent), ''), ordnum = p_ordnum,
                           grpoper = coalesce(p_grpoper, false), extstr = nullif(btrim(p_extstr), ''),
                           id_formaldistrib = nullif(p_id_formaldistrib, 0),
                           id_funcdistrib = nullif(p_id_funcdistrib, 0), id_acc = nullif(p_id_acc, 0),
                           iscat = coalesce(p_iscat, true), aplan = round(p_aplan, 2)
    WHERE id_cat = p_id_cat;
    RETURN 1;
END;
$$;

-- Deletes a section with its filter values; a section with subsections is
-- refused with its name.
CREATE OR REPLACE FUNCTION "CustRep_CatDel"(p_id_cat integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM cust_require_cat(p_id_cat);
    IF EXISTS (SELECT 1 FROM custrep_cat c WHERE c.pid = p_id_cat) THEN
        RAISE EXCEPTION 'Раздел "%" содержит вложенные разделы и не может быть удален',
            (SELECT c.name FROM custrep_cat c WHERE c.id_cat = p_id_cat);
    END IF;
    DELETE FROM custrep_cat WHERE id_cat = p_id_cat;
END;
$$;

-- Filter values of a section ("dsCCFlt"); none for -1 or a missing section.
CREATE OR REPLACE FUNCTION "CustRep_FLTGetList"(p_id_cat integer DEFAULT NULL)
RETURNS TABLE (id_flt integer, id_cat integer, f_opervid varchar, f_id_contragent varchar, extstr varchar)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM custrep_cat c WHERE c.id_cat = p_id_cat) THEN
        RETURN;
    END IF;
    PERFORM cust_require_cat(p_id_cat);
    RETURN QUERY
    SELECT f.id_flt, f.id_cat, f.f_opervid, f.f_id_contragent, f.extstr
    FROM custrep_flt f WHERE f.id_cat = p_id_cat ORDER BY f.id_flt;
END;
$$;

-- Checks a filter value before a write: its section (and the section's
-- right), at least one field set, the counterparty and kind list as for a section.
CREATE OR REPLACE FUNCTION cust_check_flt(p_id_cat integer, p_f_opervid text, p_f_id_contragent text, p_extstr text)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM cust_require_cat(p_id_cat);
    IF num_nonnulls(cust_text_key(p_extstr), cust_kind_list(p_f_opervid), cust_ca_id(p_f_id_contragent)) = 0 THEN
        RAISE EXCEPTION 'Не введено значение параметра';
    END IF;
    PERFORM cust_check_cat('-', p_f_id_contragent, p_f_opervid, NULL, NULL, NULL);
END;
$$;

-- Adds a filter value to section p_id_cat; returns its id.
CREATE OR REPLACE FUNCTION "CustRep_FLTAdd"(p_id_cat integer DEFAULT NULL, p_f_opervid varchar DEFAULT NULL,
                                            p_f_id_contragent varchar DEFAULT NULL, p_extstr varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM cust_check_flt(p_id_cat, p_f_opervid, p_f_id_contragent, p_extstr);
    INSERT INTO custrep_flt (id_cat, f_opervid, f_id_contragent, extstr)
    VALUES (p_id_cat, nullif(btrim(p_f_opervid), ''), nullif(btrim(p_f_id_contragent), ''),
            nullif(btrim(p_extstr), ''))
    RETURNING custrep_flt.id_flt INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a filter value; it stays with its section.
CREATE OR REPLACE FUNCTION "CustRep_FLTEdit"(p_id_flt integer DEFAULT NULL, p_id_cat integer DEFAULT NULL,
                                             p_f_opervid varchar DEFAULT NULL, p_f_id_contragent varchar DEFAULT NULL,
                                             p_extstr varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_cat integer := (SELECT f.id_cat FROM custrep_flt f WHERE f.id_flt = p_id_flt);
BEGIN
    IF v_cat IS NULL THEN
        RAISE EXCEPTION 'Значение параметра не найдено';
    END IF;
    IF p_id_cat IS NOT NULL AND p_id_cat <> v_cat THEN
        RAISE EXCEPTION 'Значение параметра нельзя перенести в другой раздел';
    END IF;
    PERFORM cust_check_flt(v_cat, p_f_opervid, p_f_id_contragent, p_extstr);
    UPDATE custrep_flt SET f_opervid = nullif(btrim(p_f_opervid), ''),
                           f_id_contragent = nullif(btrim(p_f_id_contragent), ''), extstr = nullif(btrim(p_extstr), '')
    WHERE id_flt = p_id_flt;
    RETURN 1;
END;
$$;

-- Deletes a filter value.
CREATE OR REPLACE FUNCTION "CustRep_FLTDel"(p_id_flt integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_cat integer := (SELECT f.id_cat FROM custrep_flt f WHERE f.id_flt = p_id_flt);
BEGIN
    IF v_cat IS NULL THEN
        RAISE EXCEPTION 'Значение параметра не найдено';
    END IF;
    PERFORM cust_require_cat(v_cat);
    DELETE FROM custrep_flt WHERE id_flt = p_id_flt;
    RETURN 1;
END;
$$;

-- The sections of a report with their conditions parsed: path orders them
-- depth first (per level 0, ordnum, id), anc holds the section and its
-- ancestors, weight counts the conditions set (0: the section collects
-- nothing itself). Filter values come as three parallel arrays.
CREATE OR REPLACE FUNCTION cust_sections(p_id_rep integer)
RETURNS TABLE (id_cat integer, pid integer, name varchar, depth integer, path integer[], anc integer[],
               ordnum integer, grpoper boolean, f_opervid varchar, f_id_contragent varchar, extstr varchar,
               id_formaldistrib integer, id_funcdistrib integer, id_acc integer, aplan numeric,
               k_ext text, k_vids text, k_ca integer, fl_ext text[], fl_vids text[], fl_ca integer[], weight integer)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE t AS (
        SELECT c.id_cat, 0 AS depth, ARRAY[0, coalesce(c.ordnum, 2147483647), c.id_cat] AS path,
               ARRAY[c.id_cat] AS anc
        FROM custrep_cat c WHERE c.id_rep = p_id_rep AND c.pid IS NULL
        UNION ALL
        SELECT c.id_cat, t.depth + 1, t.path || ARRAY[0, coalesce(c.ordnum, 2147483647), c.id_cat],
               t.anc || c.id_cat
        FROM custrep_cat c JOIN t ON c.pid = t.id_cat
        WHERE t.depth < 100)
    SELECT c.id_cat, c.pid, c.name, t.depth, t.path, t.anc, c.ordnum, c.grpoper, c.f_opervid, c.f_id_contragent,
           c.extstr, c.id_formaldistrib, c.id_funcdistrib, c.id_acc, c.aplan,
           cust_text_key(c.extstr), cust_kind_list(c.f_opervid), cust_ca_id(c.f_id_contragent),
           f.e, f.v, f.c,
           num_nonnulls(cust_text_key(c.extstr), cust_kind_list(c.f_opervid), cust_ca_id(c.f_id_contragent),
                        c.id_formaldistrib, c.id_funcdistrib, c.id_acc, f.e)
    FROM t
    JOIN custrep_cat c ON c.id_cat = t.id_cat
    LEFT JOIN LATERAL (
        SELECT array_agg(cust_text_key(x.extstr) ORDER BY x.id_flt) AS e,
               array_agg(cust_kind_list(x.f_opervid) ORDER BY x.id_flt) AS v,
               array_agg(cust_ca_id(x.f_id_contragent) ORDER BY x.id_flt) AS c
        FROM custrep_flt x WHERE x.id_cat = c.id_cat) f ON true
$$;

-- The operations a custom report counts, each with the section it falls in
-- (NULL: none): the approved, not deleted financial operations (kind 2) of
-- business p_bsn from p_from to p_to (both inclusive); for report 1 (payments)
-- the outgoing ones only. srub is the operation's value in the business
-- currency at its posting rate (op_value_bsn), to the kopeck; ext its text
-- parameter "Среднемес. затрата". An operation meets a section when every
-- condition the section sets holds: "Среднемес. затрата" (ExtStr, trimmed,
-- without letter case), the kinds, the counterparty, the own account, each
-- distribution (a negative id: any other or none) and, when it has filter
-- values, one of them. Of the sections it meets it falls in the one with the
-- most conditions, ties to the first in tree order; a section with no
-- condition collects nothing.
CREATE OR REPLACE FUNCTION cust_opers(p_id_rep integer, p_bsn integer, p_from timestamp, p_to timestamp)
RETURNS TABLE (id_oper integer, datecreate timestamp, opertypein boolean, srub numeric, id_cat integer,
               id_contragent integer, opcomment varchar)
LANGUAGE sql STABLE AS $$
    WITH s AS MATERIALIZED (SELECT * FROM cust_sections(p_id_rep) WHERE weight > 0),
    pr AS (SELECT cust_ext_prm(p_bsn) AS n),
    o AS (
        SELECT o.id_oper, o.datecreate, o.opertypein, o.opervid, o.id_acc, o.id_formaldistrib AS fd,
               o.id_funcdistrib AS fu, r.id_contragent AS ca, o.opcomment,
               round(op_value_bsn(o.priceoper, o.id_currencyoper, b.id_currency, o.datecreate, o.ratebsn), 2)
                   AS srub,
               cust_text_key((ARRAY[o.str1, o.str2, o.str3, o.str4, o.str5, o.str6, o.str7, o.str8, o.str9,
                                    o.str10, o.str11, o.str12, o.str13, o.str14, o.str15])[pr.n])
                   AS ext
        FROM oper o
        CROSS JOIN pr
        JOIN business b ON b.id_business = o.id_business
        LEFT JOIN repr r ON r.id_repr = o.id_repr
        WHERE o.id_business = p_bsn AND o.datecreate >= p_from AND o.datecreate <= p_to AND o.opervid = 2
          AND o.checkdate IS NOT NULL AND NOT o.deleted AND NOT o.pending
          AND (p_id_rep <> 1 OR NOT o.opertypein))
    SELECT o.id_oper, o.datecreate, o.opertypein, o.srub, m.id_cat, o.ca, o.opcomment
    FROM o
    LEFT JOIN LATERAL (
        SELECT s.id_cat FROM s
        WHERE (s.k_ext IS NULL OR s.k_ext = o.ext)
          AND (s.k_vids IS NULL OR position(',' || o.opervid || ',' IN s.k_vids) > 0)
          AND (s.k_ca IS NULL OR s.k_ca = o.ca)
          AND (s.id_acc IS NULL OR s.id_acc = o.id_acc)
          AND (s.id_formaldistrib IS NULL OR CASE WHEN s.id_formaldistrib > 0 THEN o.fd = s.id_formaldistrib
                                                  ELSE o.fd IS DISTINCT FROM -s.id_formaldistrib END)
          AND (s.id_funcdistrib IS NULL OR CASE WHEN s.id_funcdistrib > 0 THEN o.fu = s.id_funcdistrib
                                                ELSE o.fu IS DISTINCT FROM -s.id_funcdistrib END)
          AND (s.fl_ext IS NULL OR EXISTS (
                  SELECT 1 FROM unnest(s.fl_ext, s.fl_vids, s.fl_ca) f(e, v, c)
                  WHERE (f.e IS NULL OR f.e = o.ext) AND (f.v IS NULL OR position(',' || o.opervid || ',' IN f.v) > 0)
                    AND (f.c IS NULL OR f.c = o.ca)))
        ORDER BY s.weight DESC, s.path
        LIMIT 1) m ON true
$$;

-- Row of a custom report: the report's own columns, then the journal's row
-- (operation rows of a section's detail; a tree row uses its id_oper,
-- datecreate, id_acc and the distributions).

CREATE OR REPLACE VIEW cust_rep_row AS
SELECT NULL::integer AS id, NULL::integer AS pid, NULL::integer AS alevel, NULL::integer AS xxx,
       NULL::integer AS id_cat, NULL::integer AS ordnum, NULL::boolean AS grpoper, NULL::varchar AS name,
       NULL::varchar AS ls, NULL::varchar AS f_opervid, NULL::varchar AS f_id_contragent,
       NULL::double precision AS srub, NULL::double precision AS ratecb, NULL::double precision AS s_usd,
       NULL::double precision AS s_in, NULL::double precision AS s_out, NULL::varchar AS extstr,
       NULL::double precision AS aplan, j.*
FROM op_journal j WHERE false;

-- Report 1, payments by section ("dsCRep" without "@V" 2): each section (id
-- its place among the sections, pid its parent's) followed by its subsections
-- and then its operations (LS the counterparty and the comment, SRub in
-- roubles, RateCB the dollar's rate of the payment day from the rate history
-- (op_rate_on: roubles per dollar), S_USD = SRub / RateCB to the cent). A
-- section's SRub and S_USD add up its operations and subsections'. Operations
-- of no section come last under "Не вошедшие операции" (id_cat -13).
CREATE OR REPLACE FUNCTION cust_rows_payments(p_bsn integer, p_from timestamp, p_to timestamp)
RETURNS SETOF cust_rep_row
LANGUAGE sql STABLE AS $$
    WITH s AS MATERIALIZED (
        SELECT x.*, row_number() OVER (ORDER BY x.path)::integer AS rid FROM cust_sections(1) x),
    n AS (SELECT count(*)::integer AS cnt FROM s),
    d AS (SELECT cust_usd(p_bsn) AS usd, (SELECT b.id_currency FROM business b WHERE b.id_business = p_bsn) AS cur),
    o AS MATERIALIZED (
        SELECT o.*, coalesce(o.id_cat, -13) AS cat, row_number() OVER (ORDER BY o.datecreate, o.id_oper) AS rn
        FROM cust_opers(1, p_bsn, p_from, p_to) o),
    rate AS (
        SELECT x.day, op_rate_on(d.usd, x.day) / nullif(op_rate_on(d.cur, x.day), 0) AS ratecb
        FROM (SELECT DISTINCT o.datecreate::date::timestamp AS day FROM o) x CROSS JOIN d),
    op AS (
        SELECT o.*, r.ratecb, round(o.srub / nullif(r.ratecb, 0), 2) AS s_usd
        FROM o LEFT JOIN rate r ON r.day = o.datecreate::date::timestamp),
    own AS (SELECT op.cat, sum(op.srub) AS srub, sum(op.s_usd) AS s_usd FROM op GROUP BY op.cat),
    t AS (
        SELECT s.rid AS id, p.rid AS pid, s.depth AS alevel, s.id_cat, s.ordnum, s.grpoper, s.name, s.name AS ls,
               s.f_opervid, s.f_id_contragent, s.extstr, s.id_formaldistrib, s.id_funcdistrib, s.id_acc,
               s.aplan, NULL::integer AS id_oper, NULL::timestamp AS datecreate,
               (SELECT coalesce(sum(w.srub), 0) FROM own w JOIN s c ON c.id_cat = w.cat WHERE s.id_cat = ANY (c.anc))
                   AS srub,
               NULL::numeric AS ratecb,
               (SELECT coalesce(sum(w.s_usd), 0) FROM own w JOIN s c ON c.id_cat = w.cat
                WHERE s.id_cat = ANY (c.anc)) AS s_usd,
               NULL::integer AS opervid, s.path AS k
        FROM s LEFT JOIN s p ON p.id_cat = s.pid
        UNION ALL
        SELECT n.cnt + 1, NULL, 0, -13, NULL, false, 'Не вошедшие операции', 'Не вошедшие операции', NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, w.srub, NULL, w.s_usd, NULL, ARRAY[1, 0, 0]
        FROM own w CROSS JOIN n WHERE w.cat = -13
        UNION ALL
        SELECT (n.cnt + 1 + op.rn)::integer, coalesce(s.rid, n.cnt + 1), coalesce(s.depth + 1, 1), op.cat, NULL,
               false, NULL,
               concat_ws(' - ', (SELECT c.name FROM contragent c WHERE c.id_contragent = op.id_contragent),
                         nullif(btrim(op.opcomment), '')),
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, op.id_oper, op.datecreate, op.srub, op.ratecb, op.s_usd,
               2, coalesce(s.path, ARRAY[1, 0, 0]) || ARRAY[1, op.rn::integer, 0]
        FROM op CROSS JOIN n LEFT JOIN s ON s.id_cat = op.cat)
    SELECT r.* FROM t CROSS JOIN LATERAL jsonb_populate_record(NULL::cust_rep_row, to_jsonb(t) - 'k') r
    ORDER BY t.k
$$;

-- Reports 2 to 4, costs by section ("dsCRep" with "@V" 2 and "@id_X" -1):
-- the sections only, depth first (id their place, pid the parent's, ALevel
-- the depth), S_IN the incoming operations (compensations) and S_OUT the
-- outgoing ones (costs), both as positive sums, and APlan the plan, each
-- adding up the section's own and its subsections'.
CREATE OR REPLACE FUNCTION cust_rows_costs(p_id_rep integer, p_bsn integer, p_from timestamp, p_to timestamp)
RETURNS SETOF cust_rep_row
LANGUAGE sql STABLE AS $$
    WITH s AS MATERIALIZED (
        SELECT x.*, row_number() OVER (ORDER BY x.path)::integer AS rid FROM cust_sections(p_id_rep) x),
    own AS (
        SELECT o.id_cat, sum(o.srub) FILTER (WHERE o.opertypein) AS s_in,
               sum(o.srub) FILTER (WHERE NOT o.opertypein) AS s_out
        FROM cust_opers(p_id_rep, p_bsn, p_from, p_to) o WHERE o.id_cat IS NOT NULL GROUP BY o.id_cat),
    t AS (
        SELECT s.rid AS id, p.rid AS pid, s.depth AS alevel, s.id_cat, s.ordnum, s.grpoper, s.name, s.name AS ls,
               s.f_opervid, s.f_id_contragent, s.extstr, s.id_formaldistrib, s.id_funcdistrib, s.id_acc,
               (SELECT coalesce(sum(c.aplan), 0) FROM s c WHERE s.id_cat = ANY (c.anc)) AS aplan,
               (SELECT coalesce(sum(w.s_in), 0) FROM own w JOIN s c ON c.id_cat = w.id_cat
                WHERE s.id_cat = ANY (c.anc)) AS s_in,
               (SELECT coalesce(sum(w.s_out), 0) FROM own w JOIN s c ON c.id_cat = w.id_cat
                WHERE s.id_cat = ANY (c.anc)) AS s_out,
               s.path AS k
        FROM s LEFT JOIN s p ON p.id_cat = s.pid)
    SELECT r.* FROM t CROSS JOIN LATERAL jsonb_populate_record(NULL::cust_rep_row, to_jsonb(t) - 'k') r
    ORDER BY t.k
$$;

-- The operations of one section and its subsections (p_id_x; -1000 or -13:
-- those of no section; another negative id: none) in the journal's layout,
-- stored halves only, each with id_cat its section and S_IN or S_OUT its
-- value as Cust_DoRep counts it, so they add up to the section's row.
CREATE OR REPLACE FUNCTION cust_rows_detail(p_id_rep integer, p_bsn integer, p_from timestamp, p_to timestamp,
                                            p_id_x integer)
RETURNS SETOF cust_rep_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ids integer[];
    v_dates timestamp[];
    v_in boolean[];
    v_srub numeric[];
    v_cats integer[];
BEGIN
    -- The ids as a value, not a subquery: an argument with a subquery keeps
    -- op_journal_rows from being inlined and planned for the call's values.
    WITH s AS MATERIALIZED (SELECT x.id_cat, x.anc FROM cust_sections(p_id_rep) x)
    SELECT array_agg(o.id_oper), array_agg(o.datecreate), array_agg(o.opertypein), array_agg(o.srub),
           array_agg(o.id_cat)
    INTO v_ids, v_dates, v_in, v_srub, v_cats
    FROM cust_opers(p_id_rep, p_bsn, p_from, p_to) o
    WHERE CASE WHEN p_id_x IN (-1000, -13) THEN o.id_cat IS NULL
               ELSE EXISTS (SELECT 1 FROM s WHERE s.id_cat = o.id_cat AND p_id_x = ANY (s.anc)) END;
    IF v_ids IS NULL THEN
        RETURN;
    END IF;
    RETURN QUERY
    SELECT NULL::integer, NULL::integer, NULL::integer, NULL::integer, coalesce(o.id_cat, -1000), NULL::integer,
           NULL::boolean, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, o.srub::double precision,
           NULL::double precision, NULL::double precision,
           CASE WHEN o.opertypein THEN o.srub END::double precision,
           CASE WHEN NOT o.opertypein THEN o.srub END::double precision, NULL::varchar, NULL::double precision, j.*
    FROM op_journal_rows(ARRAY[p_bsn], NULL, NULL, v_ids, p_mirr => false, p_id_business => p_bsn) j
    JOIN unnest(v_ids, v_dates, v_in, v_srub, v_cats) AS o(id_oper, datecreate, opertypein, srub, id_cat)
        ON o.id_oper = j.id_oper
    ORDER BY o.datecreate, o.id_oper;
END;
$$;

-- A custom report over a period (both moments inclusive; either missing:
-- no rows) for the custom-report business: report 1 its payments tree
-- (cust_rows_payments); reports 2 to 4 with "@V" 2 and "@id_X" -1 their cost
-- tree (cust_rows_costs), with another "@id_X" the operations of that
-- section (cust_rows_detail). Right 2005 for report 1, 2004 for the others, in
-- the custom-report business.
CREATE OR REPLACE FUNCTION "Cust_DoRep"(p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
                                        p_id_rep integer DEFAULT NULL, p_v integer DEFAULT NULL,
                                        p_id_x integer DEFAULT NULL)
RETURNS SETOF cust_rep_row
LANGUAGE plpgsql STABLE AS $$
BEGIN
    PERFORM cust_require_report(p_id_rep);
    IF p_datefrom IS NULL OR p_dateto IS NULL THEN
        RETURN;
    END IF;
    IF p_v = 2 AND coalesce(p_id_x, -1) <> -1 THEN
        RETURN QUERY SELECT * FROM cust_rows_detail(p_id_rep, cust_bsn(), p_datefrom, p_dateto, p_id_x);
    ELSIF p_id_rep = 1 THEN
        RETURN QUERY SELECT * FROM cust_rows_payments(cust_bsn(), p_datefrom, p_dateto);
    ELSE
        RETURN QUERY SELECT * FROM cust_rows_costs(p_id_rep, cust_bsn(), p_datefrom, p_dateto);
    END IF;
END;
$$;
