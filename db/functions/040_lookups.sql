-- Lookups that windows ask while they fill their fields: the business and group
-- of an object, display names, the single object of a user and account
-- balances. They change nothing. An object is found only when the session user
-- may see it: its business is one of his, and for accounts, counterparties and
-- representatives the permits of a limited user name it (ref_*_visible). A
-- missing, foreign or hidden object gives no row.

-- Whether a business is one of the session user's.
CREATE OR REPLACE FUNCTION lk_in_scope(p_id_business integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT p_id_business IN (SELECT qrt_user_businesses(qrt_session_user()))
$$;

-- Object to business: the business and the group (NULL: none) of an account,
-- a warehouse or a production unit.
CREATE OR REPLACE FUNCTION "UNSel_AccBsn"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_group integer)
LANGUAGE sql STABLE AS $$
    SELECT a.id_business, a.id_acc_group
    FROM acc a
    WHERE a.id_acc = p_id AND lk_in_scope(a.id_business) AND ref_acc_visible(a.id_acc)
$$;

-- A warehouse's business and group (NULL: none).
CREATE OR REPLACE FUNCTION "UNSel_WHBsn"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_group integer)
LANGUAGE sql STABLE AS $$
    SELECT w.id_business, w.id_warehouse_group
    FROM warehouse w
    WHERE w.id_warehouse = p_id AND lk_in_scope(w.id_business)
$$;

-- A production unit's business and group (NULL: none).
CREATE OR REPLACE FUNCTION "UNSel_ManufBsn"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_group integer)
LANGUAGE sql STABLE AS $$
    SELECT m.id_business, m.id_manufact_group
    FROM manufact m
    WHERE m.id_manufact = p_id AND lk_in_scope(m.id_business)
$$;

-- A counterparty's business, own flag and group.
CREATE OR REPLACE FUNCTION "UNSel_CABsn"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, isown boolean, id_cagroup integer)
LANGUAGE sql STABLE AS $$
    SELECT c.id_business, c.isown, c.id_cagroup
    FROM contragent c
    WHERE c.id_contragent = p_id AND lk_in_scope(c.id_business) AND ref_ca_visible(c.id_contragent)
$$;

-- A representative's business, its counterparty (NULL: none) with that one's
-- own flag (false without one) and group, and the representative's group.
CREATE OR REPLACE FUNCTION "UNSel_ReprBsn"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, isown boolean, id_cagroup integer, id_ca integer, id_repr_group integer)
LANGUAGE sql STABLE AS $$
    SELECT r.id_business, coalesce(c.isown, false), c.id_cagroup, r.id_contragent, r.id_repr_group
    FROM repr r
    LEFT JOIN contragent c ON c.id_contragent = r.id_contragent
    WHERE r.id_repr = p_id AND lk_in_scope(r.id_business) AND ref_ca_visible(r.id_contragent)
$$;

-- A goods item's business (that of its category) and category.
CREATE OR REPLACE FUNCTION "UNSel_PL_GoodsInf"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_business integer, id_ctg_goods integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_business, g.id_ctg_goods, g.name
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = p_id AND lk_in_scope(c.id_business)
$$;

-- Display names: the name and business of one object; no row when it is
-- missing or not visible.
CREATE OR REPLACE FUNCTION "GetName_AccGroup"(p_id_acc_group integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.name, g.id_business
    FROM acc_group g
    WHERE g.id_acc_group = p_id_acc_group AND lk_in_scope(g.id_business) AND ref_acc_group_visible(g.id_acc_group)
$$;

-- Name and business of a warehouse.
CREATE OR REPLACE FUNCTION "GetName_WH"(p_id_wh integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT w.name, w.id_business FROM warehouse w WHERE w.id_warehouse = p_id_wh AND lk_in_scope(w.id_business)
$$;

-- Name and business of a warehouse group.
CREATE OR REPLACE FUNCTION "GetName_WHGroup"(p_id_warehouse_group integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.name, g.id_business
    FROM warehouse_group g
    WHERE g.id_warehouse_group = p_id_warehouse_group AND lk_in_scope(g.id_business)
$$;

-- Name and business of a counterparty the session user may see.
CREATE OR REPLACE FUNCTION "GetName_CA"(p_id_contragent integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT c.name, c.id_business
    FROM contragent c
    WHERE c.id_contragent = p_id_contragent AND lk_in_scope(c.id_business) AND ref_ca_visible(c.id_contragent)
$$;

-- Name and business of a counterparty group the session user may see.
CREATE OR REPLACE FUNCTION "GetName_CAGroup"(p_id_cagroup integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.name, g.id_business
    FROM ca_group g
    WHERE g.id_cagroup = p_id_cagroup AND lk_in_scope(g.id_business) AND ref_cagroup_visible(g.id_cagroup)
$$;

-- Name and business of a production unit.
CREATE OR REPLACE FUNCTION "GetName_MN"(p_id_mn integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT m.name, m.id_business FROM manufact m WHERE m.id_manufact = p_id_mn AND lk_in_scope(m.id_business)
$$;

-- Name and business of a representative whose counterparty the session user may see.
CREATE OR REPLACE FUNCTION "GetName_Repr"(p_id_repr integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT r.name, r.id_business
    FROM repr r
    WHERE r.id_repr = p_id_repr AND lk_in_scope(r.id_business) AND ref_ca_visible(r.id_contragent)
$$;

-- One unit of measure by id (units are shared by businesses, so any logged-in
-- user may read one); no row for an unknown id.
CREATE OR REPLACE FUNCTION "ADM_GetMeasureInfo_v2"(p_id_measure integer DEFAULT NULL)
RETURNS TABLE (id_measure integer, id_business integer, name varchar, shortname varchar, id_basemeasure integer,
               koef double precision, disabled boolean, okei varchar)
LANGUAGE sql STABLE AS $$
    SELECT m.id_measure, m.id_business, m.name, m.shortname, m.id_basemeasure, m.koef, m.disabled, m.okei
    FROM measure m
    WHERE m.id_measure = p_id_measure AND qrt_session_user() IS NOT NULL
$$;

-- Single objects: the one enabled account, counterparty, production unit or
-- warehouse that the session user sees over all his businesses, with its
-- business; no row when he sees none or more than one. The user argument is
-- ignored: the acting user is the connection's.
CREATE OR REPLACE FUNCTION "SnglObj_Acc"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (objname varchar, objid integer, bsnname varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    WITH v AS (
        SELECT a.name, a.id_acc, b.name AS bsn, a.id_business
        FROM acc a JOIN business b ON b.id_business = a.id_business
        WHERE NOT a.disabled AND lk_in_scope(a.id_business) AND ref_acc_visible(a.id_acc)
        LIMIT 2)
    SELECT * FROM v WHERE (SELECT count(*) FROM v) = 1
$$;

-- The single counterparty the session user sees, with its business.
CREATE OR REPLACE FUNCTION "SnglObj_CA"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (objname varchar, objid integer, bsnname varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    WITH v AS (
        SELECT c.name, c.id_contragent, b.name AS bsn, c.id_business
        FROM contragent c JOIN business b ON b.id_business = c.id_business
        WHERE NOT c.disabled AND lk_in_scope(c.id_business) AND ref_ca_visible(c.id_contragent)
        LIMIT 2)
    SELECT * FROM v WHERE (SELECT count(*) FROM v) = 1
$$;

-- The single production unit the session user sees, with its business.
CREATE OR REPLACE FUNCTION "SnglObj_MN"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (objname varchar, objid integer, bsnname varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    WITH v AS (
        SELECT m.name, m.id_manufact, b.name AS bsn, m.id_business
        FROM manufact m JOIN business b ON b.id_business = m.id_business
        WHERE NOT m.disabled AND lk_in_scope(m.id_business)
        LIMIT 2)
    SELECT * FROM v WHERE (SELECT count(*) FROM v) = 1
$$;

-- The single warehouse the session user sees, with its business.
CREATE OR REPLACE FUNCTION "SnglObj_wh"(p_id_user integer DEFAULT NULL)
RETURNS TABLE (objname varchar, objid integer, bsnname varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    WITH v AS (
        SELECT w.name, w.id_warehouse, b.name AS bsn, w.id_business
        FROM warehouse w JOIN business b ON b.id_business = w.id_business
        WHERE NOT w.disabled AND lk_in_scope(w.id_business)
        LIMIT 2)
    SELECT * FROM v WHERE (SELECT count(*) FROM v) = 1
$$;

-- The account's movements (lk_acc_movements) are read from the operations
-- (032_operation_balances.sql).

-- Balance of an account at a moment (NULL: now) in every currency with a
-- balance, or in one currency; sums rounded to cents, zero balances left out,
-- ordered by currency name. No row for an account the session user may not see.
CREATE OR REPLACE FUNCTION "UN_AccSumm"(p_id_acc integer DEFAULT NULL, p_date timestamp DEFAULT NULL,
                                        p_id_currency integer DEFAULT NULL)
RETURNS TABLE (id_currencyoper integer, summ double precision, crnname varchar)
LANGUAGE sql STABLE AS $$
    SELECT s.id_currency, round(s.summ, 2)::double precision, c.name
    FROM (SELECT m.id_currency, sum(m.summ) AS summ
          FROM acc a
          CROSS JOIN LATERAL lk_acc_movements(a.id_acc, p_date) m
          WHERE a.id_acc = p_id_acc AND lk_in_scope(a.id_business) AND ref_acc_visible(a.id_acc)
            AND (p_id_currency IS NULL OR m.id_currency = p_id_currency)
          GROUP BY m.id_currency) s
    LEFT JOIN currency c ON c.id_currency = s.id_currency
    WHERE round(s.summ, 2) <> 0
    ORDER BY c.name, s.id_currency
$$;
