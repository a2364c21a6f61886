-- Goods categories, goods items and their measures: lists, cards and finders.
-- Business selector as everywhere (NULL and -13 all businesses of the session user);
-- "@Disabled" false hides blocked rows while true and NULL show all. Counts cover
-- direct children, blocked ones included.

-- A category and every category below it.
CREATE OR REPLACE FUNCTION ref_ctg_down(p_id_ctg integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE down(id) AS (
        SELECT p_id_ctg WHERE p_id_ctg IS NOT NULL
        UNION
        SELECT c.id_ctg_goods FROM ctg_goods c JOIN down ON c.id_basectg_goods = down.id)
    SELECT id FROM down
$$;

-- Categories of the business selector: "@id_P" NULL the top level, -1 the whole tree
-- (parents before children), an id the sub-categories of that category. Only the
-- whole tree walks down from the top; a level is read by its parent alone.
CREATE OR REPLACE FUNCTION "PL_Ctg_GoodsGetList"(p_id_business integer DEFAULT NULL,
                                                 p_id_p integer DEFAULT NULL,
                                                 p_disabled boolean DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, id_basectg_goods integer, id_business integer, name varchar,
               shortname varchar, disabled boolean, id_currency integer, defprice double precision,
               cnt integer, cldcnt integer)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE tree(id, lvl) AS (
        SELECT c.id_ctg_goods, 0 FROM ctg_goods c
        WHERE c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
          AND CASE
                  WHEN p_id_p IS NULL OR p_id_p = -1 THEN c.id_basectg_goods IS NULL
                  WHEN p_id_p < 0 THEN false
                  ELSE c.id_basectg_goods = p_id_p
              END
        UNION ALL
        SELECT c.id_ctg_goods, t.lvl + 1 FROM ctg_goods c JOIN tree t ON c.id_basectg_goods = t.id
        WHERE p_id_p = -1)
    SELECT c.id_ctg_goods, c.id_basectg_goods, c.id_business, c.name, c.shortname, c.disabled,
           c.id_currency, c.defprice,
           (SELECT count(*)::integer FROM goods g WHERE g.id_ctg_goods = c.id_ctg_goods),
           (SELECT count(*)::integer FROM ctg_goods s WHERE s.id_basectg_goods = c.id_ctg_goods)
    FROM tree t
    JOIN ctg_goods c ON c.id_ctg_goods = t.id
    WHERE p_disabled IS NOT FALSE OR NOT c.disabled
    ORDER BY t.lvl, c.name COLLATE "ru-x-icu", c.id_ctg_goods
$$;

-- Goods: "@id_Ctg_Goods" an id those held directly by that category, NULL every item
-- of the business selector ("Все товары"), -13 the items not yet reviewed there
-- ("Не проверенные"), another negative id none. Over a whole business the scope is a
-- filter on the item's category (a hash of the scope's categories, built once), not a
-- join: the list keeps the order of the name index with one look-up per row; one
-- category is checked against the scope once.
CREATE OR REPLACE FUNCTION "PL_GoodsGetList"(p_id_ctg_goods integer DEFAULT NULL,
                                             p_disabled boolean DEFAULT NULL,
                                             p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_goods integer, id_ctg_goods integer, name varchar, shortname varchar, barcode varchar,
               price double precision, disabled boolean, lastupdated bigint, id_main integer,
               id_measure integer, measurename varchar, gtd varchar, country varchar, docnomcode varchar,
               docpricecode varchar, docart varchar, docnumber varchar, id_currency integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.id_ctg_goods, g.name, g.shortname, g.barcode, g.price, g.disabled, g.last_updated,
           g.id_main, g.id_measure, m.name, g.gtd, g.country, g.docnomcode, g.docpricecode, g.docart,
           g.docnumber, g.id_currency
    FROM goods g
    LEFT JOIN measure m ON m.id_measure = g.id_measure
    WHERE (p_disabled IS NOT FALSE OR NOT g.disabled)
      AND CASE
              WHEN p_id_ctg_goods IS NULL OR p_id_ctg_goods = -13 THEN
                  (p_id_ctg_goods IS NULL OR g.unchecked)
                  AND (g.id_ctg_goods IN (SELECT c.id_ctg_goods FROM ctg_goods c
                                          WHERE c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business))))) IS TRUE
              WHEN p_id_ctg_goods < 0 THEN false
              ELSE g.id_ctg_goods = p_id_ctg_goods
                  AND EXISTS (SELECT 1 FROM ctg_goods c
                              WHERE c.id_ctg_goods = p_id_ctg_goods
                                AND c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business))))
          END
    ORDER BY g.name COLLATE "ru-x-icu", g.id_goods
$$;

-- The parameter is named as the category members bind it by name ("@id_Ctg").
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'PL_Ctg_GoodsGetProp' AND 'p_id_ctg_goods' = ANY (proargnames)) THEN
        DROP FUNCTION "PL_Ctg_GoodsGetProp"(integer);
    END IF;
END;
$$;

-- One category's card with its business, currency and parent names.
CREATE OR REPLACE FUNCTION "PL_Ctg_GoodsGetProp"(p_id_ctg integer DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, id_business integer, id_basectg_goods integer, name varchar,
               shortname varchar, defprice double precision, id_currency integer, disabled boolean,
               id_main integer, lastupdated bigint, businessname varchar, currencyname varchar,
               parentname varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_ctg_goods, c.id_business, c.id_basectg_goods, c.name, c.shortname, c.defprice,
           c.id_currency, c.disabled, c.id_main, c.last_updated, b.name, cur.name, p.name
    FROM ctg_goods c
    JOIN business b ON b.id_business = c.id_business
    LEFT JOIN currency cur ON cur.id_currency = c.id_currency
    LEFT JOIN ctg_goods p ON p.id_ctg_goods = c.id_basectg_goods
    WHERE c.id_ctg_goods = p_id_ctg
$$;

-- One goods item's card.
CREATE OR REPLACE FUNCTION "PL_GoodsGetProp"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (id_goods integer, id_ctg_goods integer, name varchar, shortname varchar, barcode varchar,
               price double precision, disabled boolean, lastupdated bigint, id_measure integer,
               measurename varchar, gtd varchar, country varchar, docnomcode varchar,
               docpricecode varchar, docart varchar, docnumber varchar, id_currency integer,
               id_main integer, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.id_ctg_goods, g.name, g.shortname, g.barcode, g.price, g.disabled, g.last_updated,
           g.id_measure, m.name, g.gtd, g.country, g.docnomcode, g.docpricecode, g.docart, g.docnumber,
           g.id_currency, g.id_main, c.id_business
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    LEFT JOIN measure m ON m.id_measure = g.id_measure
    WHERE g.id_goods = p_id_goods
$$;

-- Measures a goods item can be counted in: its own measure (Koef 1), the measures
-- recorded for the item with their Koef, and the measures derived from its own
-- measure with the measure's Koef. Raw materials have no measures here.
CREATE OR REPLACE FUNCTION "PL_WareMeasureGetList"(p_id_goods integer DEFAULT NULL,
                                                   p_id_raw integer DEFAULT NULL,
                                                   p_id_extraw integer DEFAULT NULL)
RETURNS TABLE (id_measure integer, name varchar, shortname varchar, id_basemeasure integer,
               koef double precision, disabled boolean)
LANGUAGE sql STABLE AS $$
    WITH g AS (SELECT x.id_goods, x.id_measure FROM goods x WHERE x.id_goods = p_id_goods),
    rows AS (
        SELECT m.id_measure, m.name, m.shortname, NULL::integer AS id_basemeasure, 1::double precision AS koef,
               m.disabled, 0 AS ord
        FROM g JOIN measure m ON m.id_measure = g.id_measure
        UNION ALL
        SELECT m.id_measure, m.name, m.shortname, g.id_measure, gm.koef, gm.disabled OR m.disabled, 1
        FROM g
        JOIN goods_measure gm ON gm.id_goods = g.id_goods
        JOIN measure m ON m.id_measure = gm.id_measure
        WHERE gm.id_measure IS DISTINCT FROM g.id_measure
        UNION ALL
        SELECT m.id_measure, m.name, m.shortname, m.id_basemeasure, m.koef, m.disabled, 2
        FROM g
        JOIN measure m ON m.id_basemeasure = g.id_measure
        WHERE NOT EXISTS (SELECT 1 FROM goods_measure gm
                          WHERE gm.id_goods = g.id_goods AND gm.id_measure = m.id_measure))
    SELECT r.id_measure, r.name, r.shortname, r.id_basemeasure, r.koef, r.disabled
    FROM rows r
    ORDER BY r.ord, r.name COLLATE "ru-x-icu", r.id_measure
$$;

-- The chain of categories from the top level down to the given category, top first.
CREATE OR REPLACE FUNCTION "UN_Sel_PL_Ctg_GoodsBsn"(p_id integer DEFAULT NULL)
RETURNS TABLE (id integer, id_ctg integer, name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE up(id, lvl) AS (
        SELECT p_id, 0 WHERE p_id IS NOT NULL
        UNION ALL
        SELECT c.id_basectg_goods, up.lvl + 1
        FROM ctg_goods c JOIN up ON c.id_ctg_goods = up.id
        WHERE c.id_basectg_goods IS NOT NULL AND up.lvl < 1000)
    SELECT c.id_ctg_goods, c.id_ctg_goods, c.name, c.id_business
    FROM up JOIN ctg_goods c ON c.id_ctg_goods = up.id
    ORDER BY up.lvl DESC
$$;

-- True when the text holds the fragment, letter case ignored; wildcards are literal.
-- A NULL or empty fragment matches everything.
CREATE OR REPLACE FUNCTION ref_name_has(p_text text, p_fragment text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(p_fragment, '') = '' OR strpos(lower(coalesce(p_text, '')), lower(p_fragment)) > 0
$$;

-- Goods whose name, short name or bar code holds the fragment "@Name", in the business
-- selector and, unless "@id_Ctg" is NULL, in that category or below it.
CREATE OR REPLACE FUNCTION "UN_Find_PL_Goods"(p_id_business integer DEFAULT NULL,
                                              p_id_ctg integer DEFAULT NULL,
                                              p_name varchar DEFAULT NULL)
RETURNS TABLE (id integer, name varchar, shortname varchar, barcode varchar, catname varchar,
               id_ctg_goods integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.name, g.shortname, g.barcode, c.name, g.id_ctg_goods
    FROM goods g
    JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND (p_id_ctg IS NULL OR g.id_ctg_goods IN (SELECT ref_ctg_down(p_id_ctg)))
      AND (ref_name_has(g.name, p_name) OR ref_name_has(g.shortname, p_name)
           OR ref_name_has(g.barcode, p_name))
    ORDER BY g.name COLLATE "ru-x-icu", g.id_goods
$$;

-- Goods categories ("@isGoods" true) whose name or short name holds the fragment;
-- there are no other kinds of categories, so false finds nothing.
CREATE OR REPLACE FUNCTION "UN_Find_Ctg_Ware"(p_id_business integer DEFAULT NULL,
                                              p_isgoods boolean DEFAULT NULL,
                                              p_name varchar DEFAULT NULL)
RETURNS TABLE (id integer, name varchar, shortname varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_ctg_goods, c.name, c.shortname
    FROM ctg_goods c
    WHERE p_isgoods IS NOT FALSE
      AND c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND (ref_name_has(c.name, p_name) OR ref_name_has(c.shortname, p_name))
    ORDER BY c.name COLLATE "ru-x-icu", c.id_ctg_goods
$$;

-- Goods items of a category and of the categories below it, blocked ones left out.
CREATE OR REPLACE FUNCTION "PL_Ctg_GetGoods"(p_id integer DEFAULT NULL)
RETURNS TABLE (id integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.name
    FROM goods g
    WHERE g.id_ctg_goods IN (SELECT ref_ctg_down(p_id))
      AND NOT g.disabled
    ORDER BY g.name COLLATE "ru-x-icu", g.id_goods
$$;
