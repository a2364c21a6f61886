-- Goods categories and goods items: add, change, delete, name checks, look-ups and
-- the copy of a catalogue to another business. Every change needs right 10 in the
-- business of the category. Category names are unique without letter case under
-- their parent, goods names within their category, bar codes over all businesses.

-- Checks a category's parent: same business, not the category or one below it, and
-- not a category that holds goods.
CREATE OR REPLACE FUNCTION ref_check_ctg_parent(p_id_ctg integer, p_id_business integer, p_parent integer)
RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_parent IS NULL THEN
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM ctg_goods c WHERE c.id_ctg_goods = p_parent AND c.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Родительская категория не найдена в этом бизнесе';
    END IF;
    IF p_id_ctg IS NOT NULL AND p_parent IN (SELECT ref_ctg_down(p_id_ctg)) THEN
        RAISE EXCEPTION 'Категорию нельзя вложить в нее саму или в ее подкатегорию';
    END IF;
    IF EXISTS (SELECT 1 FROM goods g WHERE g.id_ctg_goods = p_parent) THEN
        RAISE EXCEPTION 'В родительской категории есть товары, вложенная категория невозможна';
    END IF;
END;
$$;

-- Add a category (parent NULL or negative: top level); returns its id.
CREATE OR REPLACE FUNCTION "PL_Ctg_GoodsAdd"(p_id_business integer DEFAULT NULL,
                                             p_id_basectg_goods integer DEFAULT NULL,
                                             p_name varchar DEFAULT NULL, p_shortname varchar DEFAULT NULL,
                                             p_disabled boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_parent integer := CASE WHEN p_id_basectg_goods >= 0 THEN p_id_basectg_goods END;
    v_id     integer;
BEGIN
    PERFORM ref_require_right(p_id_business);
    PERFORM ref_check_ctg_parent(NULL, p_id_business, v_parent);
    INSERT INTO ctg_goods (id_business, id_basectg_goods, name, shortname, disabled, id_currency)
    VALUES (p_id_business, v_parent, ref_name(p_name), nullif(btrim(p_shortname), ''), coalesce(p_disabled, false),
            (SELECT b.id_currency FROM business b WHERE b.id_business = p_id_business))
    RETURNING id_ctg_goods INTO v_id;
    RETURN v_id;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Категория с таким названием уже существует';
END;
$$;

-- Change a category; it stays in its business.
CREATE OR REPLACE FUNCTION "PL_Ctg_GoodsEdit"(p_id_ctg_goods integer DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                              p_id_basectg_goods integer DEFAULT NULL,
                                              p_name varchar DEFAULT NULL, p_shortname varchar DEFAULT NULL,
                                              p_disabled boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn    integer;
    v_parent integer := CASE WHEN p_id_basectg_goods >= 0 THEN p_id_basectg_goods END;
BEGIN
    SELECT c.id_business INTO v_bsn FROM ctg_goods c WHERE c.id_ctg_goods = p_id_ctg_goods FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Категория не найдена';
    END IF;
    PERFORM ref_require_right(v_bsn);
    PERFORM ref_check_ctg_parent(p_id_ctg_goods, v_bsn, v_parent);
    UPDATE ctg_goods c
    SET id_basectg_goods = v_parent, name = ref_name(p_name), shortname = nullif(btrim(p_shortname), ''),
        disabled = coalesce(p_disabled, c.disabled)
    WHERE c.id_ctg_goods = p_id_ctg_goods;
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Категория с таким названием уже существует';
END;
$$;

-- Delete a category that holds neither goods (blocked ones included) nor sub-categories.
CREATE OR REPLACE FUNCTION "PL_Ctg_GoodsDel"(p_id_ctg_goods integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT c.id_business FROM ctg_goods c WHERE c.id_ctg_goods = p_id_ctg_goods),
        'Категория не найдена'));
    IF EXISTS (SELECT 1 FROM goods g WHERE g.id_ctg_goods = p_id_ctg_goods) THEN
        RAISE EXCEPTION 'В этой группе есть товар, удаление невозможно. Сначала удалите товары.';
    END IF;
    IF EXISTS (SELECT 1 FROM ctg_goods c WHERE c.id_basectg_goods = p_id_ctg_goods) THEN
        RAISE EXCEPTION 'В категории есть подкатегории, удаление невозможно';
    END IF;
    DELETE FROM ctg_goods c WHERE c.id_ctg_goods = p_id_ctg_goods;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Категория', ref_usage('ctg_goods', ARRAY[p_id_ctg_goods]));
END;
$$;

-- A row when another category (not p_id_real) with the same parent "@id_Ctg" (NULL
-- or negative: top level) in the business holds the name.
CREATE OR REPLACE FUNCTION "UN_Check_Ctg_Ware_Goods"(p_id_business integer DEFAULT NULL,
                                                     p_id_ctg integer DEFAULT NULL,
                                                     p_name varchar DEFAULT NULL,
                                                     p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_ctg_goods, c.name
    FROM ctg_goods c
    WHERE c.id_business = p_id_business
      AND c.id_basectg_goods IS NOT DISTINCT FROM (CASE WHEN p_id_ctg >= 0 THEN p_id_ctg END)
      AND lower(c.name) = lower(btrim(p_name))
      AND c.id_ctg_goods IS DISTINCT FROM p_id_real
$$;

-- Name of a category ("@ID_TYPE" 0, goods categories; no row otherwise).
CREATE OR REPLACE FUNCTION "PL_UN_WareCtgGetProp"(p_id_ctg integer DEFAULT NULL, p_id_type integer DEFAULT NULL)
RETURNS TABLE (id_ctg_goods integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_ctg_goods, c.name FROM ctg_goods c
    WHERE c.id_ctg_goods = p_id_ctg AND coalesce(p_id_type, 0) = 0
$$;

-- Default price and currency of a category.
CREATE OR REPLACE FUNCTION "PL_GetDefsGoods"(p_id_ctg integer DEFAULT NULL)
RETURNS TABLE (defprice double precision, id_currency integer)
LANGUAGE sql STABLE AS $$
    SELECT c.defprice, c.id_currency FROM ctg_goods c WHERE c.id_ctg_goods = p_id_ctg
$$;

-- Writes a goods item (p_id_goods NULL: a new one); returns its id.
CREATE OR REPLACE FUNCTION ref_goods_save(p_id_goods integer, p_id_ctg_goods integer, p_name text,
                                          p_shortname text, p_barcode text, p_disabled boolean,
                                          p_id_measure integer, p_gtd text, p_country text, p_docnomcode text,
                                          p_docpricecode text, p_docart text, p_docnumber text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer;
    v_old integer;
    v_id  integer := p_id_goods;
BEGIN
    SELECT c.id_business INTO v_bsn FROM ctg_goods c WHERE c.id_ctg_goods = p_id_ctg_goods;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Категория товара не найдена';
    END IF;
    PERFORM ref_require_right(v_bsn);
    IF v_id IS NOT NULL THEN
        SELECT c.id_business INTO v_old
        FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
        WHERE g.id_goods = v_id FOR UPDATE OF g;
        IF v_old IS NULL THEN
            RAISE EXCEPTION 'Товар не найден';
        END IF;
        IF v_old <> v_bsn THEN
            RAISE EXCEPTION 'Товар нельзя перенести в категорию другого бизнеса';
        END IF;
    ELSE
        INSERT INTO goods (id_ctg_goods, name, unchecked)
        VALUES (p_id_ctg_goods, ref_name(p_name), false)
        RETURNING id_goods INTO v_id;
    END IF;
    UPDATE goods g
    SET id_ctg_goods = p_id_ctg_goods, name = ref_name(p_name), shortname = nullif(btrim(p_shortname), ''),
        barcode = nullif(btrim(p_barcode), ''), disabled = coalesce(p_disabled, g.disabled),
        id_measure = p_id_measure, gtd = nullif(btrim(p_gtd), ''), country = nullif(btrim(p_country), ''),
        docnomcode = nullif(btrim(p_docnomcode), ''), docpricecode = nullif(btrim(p_docpricecode), ''),
        docart = nullif(btrim(p_docart), ''), docnumber = nullif(btrim(p_docnumber), '')
    WHERE g.id_goods = v_id;
    RETURN v_id;
EXCEPTION WHEN unique_violation THEN
    IF SQLERRM LIKE '%goods_barcode%' THEN
        RAISE EXCEPTION 'Товар с таким штрих-кодом уже существует';
    END IF;
    RAISE EXCEPTION 'Товар с таким названием уже есть в этой категории';
END;
$$;

-- Add a goods item; returns its id.
CREATE OR REPLACE FUNCTION "PL_GoodsAdd"(p_id_ctg_goods integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                         p_shortname varchar DEFAULT NULL, p_barcode varchar DEFAULT NULL,
                                         p_disabled boolean DEFAULT NULL, p_id_measure integer DEFAULT NULL,
                                         p_gtd varchar DEFAULT NULL, p_country varchar DEFAULT NULL,
                                         p_docnomcode varchar DEFAULT NULL, p_docpricecode varchar DEFAULT NULL,
                                         p_docart varchar DEFAULT NULL, p_docnumber varchar DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_goods_save(NULL, p_id_ctg_goods, p_name, p_shortname, p_barcode, p_disabled, p_id_measure, p_gtd,
                          p_country, p_docnomcode, p_docpricecode, p_docart, p_docnumber)
$$;

-- Change a goods item.
CREATE OR REPLACE FUNCTION "PL_GoodsEdit"(p_id_goods integer DEFAULT NULL, p_id_ctg_goods integer DEFAULT NULL,
                                          p_name varchar DEFAULT NULL, p_shortname varchar DEFAULT NULL,
                                          p_barcode varchar DEFAULT NULL, p_disabled boolean DEFAULT NULL,
                                          p_id_measure integer DEFAULT NULL, p_gtd varchar DEFAULT NULL,
                                          p_country varchar DEFAULT NULL, p_docnomcode varchar DEFAULT NULL,
                                          p_docpricecode varchar DEFAULT NULL, p_docart varchar DEFAULT NULL,
                                          p_docnumber varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF p_id_goods IS NULL OR p_id_goods < 0 THEN
        RAISE EXCEPTION 'Товар не найден';
    END IF;
    PERFORM ref_goods_save(p_id_goods, p_id_ctg_goods, p_name, p_shortname, p_barcode, p_disabled, p_id_measure,
                           p_gtd, p_country, p_docnomcode, p_docpricecode, p_docart, p_docnumber);
    RETURN 1;
END;
$$;

-- Add (id -1 or NULL; returns the new id) or change (returns 1) a goods item with its
-- catalogue price.
CREATE OR REPLACE FUNCTION "PL_GoodsUNEdit"(p_id_goods integer DEFAULT NULL, p_id_ctg_goods integer DEFAULT NULL,
                                            p_name varchar DEFAULT NULL, p_shortname varchar DEFAULT NULL,
                                            p_barcode varchar DEFAULT NULL, p_disabled boolean DEFAULT NULL,
                                            p_id_measure integer DEFAULT NULL, p_gtd varchar DEFAULT NULL,
                                            p_country varchar DEFAULT NULL, p_docnomcode varchar DEFAULT NULL,
                                            p_docpricecode varchar DEFAULT NULL, p_docart varchar DEFAULT NULL,
                                            p_docnumber varchar DEFAULT NULL, p_price double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_new boolean := p_id_goods IS NULL OR p_id_goods = -1;
    v_id  integer;
BEGIN
    v_id := ref_goods_save(CASE WHEN NOT v_new THEN p_id_goods END, p_id_ctg_goods, p_name, p_shortname,
                           p_barcode, p_disabled, p_id_measure, p_gtd, p_country, p_docnomcode,
                           p_docpricecode, p_docart, p_docnumber);
    UPDATE goods g SET price = p_price WHERE g.id_goods = v_id;
    RETURN CASE WHEN v_new THEN v_id ELSE 1 END;
END;
$$;

-- Delete a goods item with its measures; refused while operations or other records
-- refer to it, naming what does.
CREATE OR REPLACE FUNCTION "PL_GoodsDel"(p_id_goods integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT c.id_business FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
         WHERE g.id_goods = p_id_goods),
        'Товар не найден'));
    DELETE FROM goods g WHERE g.id_goods = p_id_goods;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Товар', ref_usage('goods', ARRAY[p_id_goods]));
END;
$$;

-- A row when another goods item (not p_id_real) of the category holds the name.
CREATE OR REPLACE FUNCTION "UN_Check_Ware_Goods"(p_id_ctg integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                                 p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_goods integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.name
    FROM goods g
    WHERE g.id_ctg_goods = p_id_ctg
      AND lower(g.name) = lower(btrim(p_name))
      AND g.id_goods IS DISTINCT FROM p_id_real
$$;

-- The goods item carrying a bar code (no row for a blank or unknown code).
CREATE OR REPLACE FUNCTION "UNSel_PL_GoodsExists"(p_barcode varchar DEFAULT NULL)
RETURNS TABLE (id integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_goods, g.name FROM goods g
    WHERE btrim(coalesce(g.barcode, '')) <> '' AND btrim(g.barcode) = btrim(p_barcode)
$$;

-- The category of a goods item.
CREATE OR REPLACE FUNCTION "UN_Sel_PL_GoodsCtg"(p_id integer DEFAULT NULL)
RETURNS TABLE (id integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_ctg_goods FROM goods g WHERE g.id_goods = p_id
$$;

-- The measure of a goods item with its short name.
CREATE OR REPLACE FUNCTION "PL_WareMeasureGet"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (id_measure integer, shortname varchar, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_measure, m.shortname, m.name
    FROM goods g LEFT JOIN measure m ON m.id_measure = g.id_measure
    WHERE g.id_goods = p_id_goods
$$;

-- Name and short name of a goods item.
CREATE OR REPLACE FUNCTION "UN_WareName"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (name varchar, shortname varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.name, g.shortname FROM goods g WHERE g.id_goods = p_id_goods
$$;

-- Name of a goods item's category.
CREATE OR REPLACE FUNCTION "UN_WareCtgName"(p_id_goods integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_ctg_goods integer)
LANGUAGE sql STABLE AS $$
    SELECT c.name, c.id_ctg_goods FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = p_id_goods
$$;

-- Copies the category tree and the goods of one business into another: categories
-- and goods the target already holds under the same name (letter case ignored) are
-- kept, the rest is added. Bar codes stay with the originals (they are unique).
-- Stock is not copied, whatever "@NeedAmount" says. Needs right 10 in both businesses.
CREATE OR REPLACE FUNCTION "PL_Ctg_Goods_COPY"(p_id_business_old integer DEFAULT NULL,
                                               p_id_business_new integer DEFAULT NULL,
                                               p_needamount boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    r      record;
    v_map  jsonb := '{}';
    v_id   integer;
    v_par  integer;
BEGIN
    IF p_id_business_old IS NULL OR p_id_business_new IS NULL OR p_id_business_old = p_id_business_new THEN
        RAISE EXCEPTION 'Неверно заданы бизнесы для копирования каталога';
    END IF;
    PERFORM ref_require_right(p_id_business_old);
    PERFORM ref_require_right(p_id_business_new);
    FOR r IN
        WITH RECURSIVE tree(id, lvl) AS (
            SELECT c.id_ctg_goods, 0 FROM ctg_goods c
            WHERE c.id_business = p_id_business_old AND c.id_basectg_goods IS NULL
            UNION ALL
            SELECT c.id_ctg_goods, t.lvl + 1 FROM ctg_goods c JOIN tree t ON c.id_basectg_goods = t.id)
        SELECT c.* FROM tree t JOIN ctg_goods c ON c.id_ctg_goods = t.id ORDER BY t.lvl, c.id_ctg_goods
    LOOP
        v_par := (v_map ->> r.id_basectg_goods::text)::integer;
        SELECT c.id_ctg_goods INTO v_id FROM ctg_goods c
        WHERE c.id_business = p_id_business_new AND c.id_basectg_goods IS NOT DISTINCT FROM v_par
          AND lower(c.name) = lower(r.name);
        IF v_id IS NULL THEN
            INSERT INTO ctg_goods (id_business, id_basectg_goods, name, shortname, disabled, defprice, id_currency)
            VALUES (p_id_business_new, v_par, r.name, r.shortname, r.disabled, r.defprice,
                    (SELECT b.id_currency FROM business b WHERE b.id_business = p_id_business_new))
            RETURNING id_ctg_goods INTO v_id;
        END IF;
        v_map := v_map || jsonb_build_object(r.id_ctg_goods::text, v_id);
        INSERT INTO goods (id_ctg_goods, name, shortname, price, disabled, id_measure, gtd, country, docnomcode,
                           docpricecode, docart, docnumber)
        SELECT v_id, g.name, g.shortname, g.price, g.disabled, g.id_measure, g.gtd, g.country, g.docnomcode,
               g.docpricecode, g.docart, g.docnumber
        FROM goods g
        WHERE g.id_ctg_goods = r.id_ctg_goods
          AND NOT EXISTS (SELECT 1 FROM goods x WHERE x.id_ctg_goods = v_id AND lower(x.name) = lower(g.name));
        v_id := NULL;
    END LOOP;
    RETURN 1;
END;
$$;
