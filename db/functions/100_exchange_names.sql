-- Names of data coming from outside a business (operation files, workbooks):
-- one rule for every kind. A name is trimmed and compared without letter case,
-- always inside the target business; an empty name names nothing (NULL).
-- Currencies, accounts, warehouses and production units must exist: an unknown
-- name fails with its kind and the name. Counterparties, representatives,
-- measures, goods categories, goods and distribution items are found, else
-- created. A find-or-create holds a transaction lock on (kind, business, name)
-- so two imports at once create one object. These are helpers of the import
-- functions, which check the caller's rights before calling them.

-- The key a name is compared by: trimmed, lower case; NULL for an empty name.
CREATE OR REPLACE FUNCTION xch_key(p_name text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(lower(btrim(p_name, E' \t\r\n\u00a0')), '')
$$;
COMMENT ON FUNCTION xch_key(text) IS 'ключ имени при обмене: без пробелов по краям, без регистра; пустое имя - NULL';

-- The name as stored for a new object: trimmed, cut to the column's width.
CREATE OR REPLACE FUNCTION xch_name(p_name text, p_max integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT left(btrim(p_name, E' \t\r\n\u00a0'), p_max)::varchar
$$;
COMMENT ON FUNCTION xch_name(text, integer) IS 'имя нового объекта при обмене: обрезанное и не длиннее поля';

-- Serialises find-or-create of one name of one kind in one business until the
-- transaction ends.
CREATE OR REPLACE FUNCTION xch_lock(p_kind text, p_id_business integer, p_key text) RETURNS void
LANGUAGE sql AS $$
    SELECT pg_advisory_xact_lock(hashtext('xch:' || p_kind), hashtext(p_id_business::text || ':' || p_key))
$$;
COMMENT ON FUNCTION xch_lock(text, integer, text) IS 'блокировка поиска-создания имени до конца транзакции';

-- A currency of the business (its own or a shared one) by name, else by short
-- name; its own before a shared one. Must exist.
CREATE OR REPLACE FUNCTION xch_currency(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT c.id_currency INTO v_id FROM currency c
    WHERE (c.id_bsn = p_id_business OR c.id_bsn IS NULL)
      AND (lower(c.name) = v_key OR lower(c.shortname) = v_key)
    ORDER BY lower(c.name) = v_key DESC, c.id_bsn IS NULL, c.id_currency
    LIMIT 1;
    RETURN ref_found(v_id, format('Валюта "%s" не найдена в бизнесе', btrim(p_name)));
END;
$$;
COMMENT ON FUNCTION xch_currency(integer, text) IS 'валюта бизнеса по имени или краткому имени; должна существовать';

-- An account of the business by name. Must exist.
CREATE OR REPLACE FUNCTION xch_acc(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT a.id_acc INTO v_id FROM acc a WHERE a.id_business = p_id_business AND lower(a.name) = v_key;
    RETURN ref_found(v_id, format('Счет "%s" не найден в бизнесе', btrim(p_name)));
END;
$$;
COMMENT ON FUNCTION xch_acc(integer, text) IS 'счет бизнеса по имени; должен существовать';

-- A warehouse of the business by name. Must exist, unless p_create: then a
-- missing one is created (the opening-stock imports).
CREATE OR REPLACE FUNCTION xch_warehouse(p_id_business integer, p_name text, p_create boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    IF p_create THEN
        PERFORM xch_lock('warehouse', p_id_business, v_key);
    END IF;
    SELECT w.id_warehouse INTO v_id FROM warehouse w
    WHERE w.id_business = p_id_business AND lower(w.name) = v_key;
    IF v_id IS NULL AND p_create THEN
        INSERT INTO warehouse (id_business, name) VALUES (p_id_business, xch_name(p_name, 255))
        RETURNING id_warehouse INTO v_id;
    END IF;
    RETURN ref_found(v_id, format('Склад "%s" не найден в бизнесе', btrim(p_name)));
END;
$$;
COMMENT ON FUNCTION xch_warehouse(integer, text, boolean) IS
    'склад бизнеса по имени; должен существовать, с p_create - создается';

-- A production unit of the business by name. Must exist.
CREATE OR REPLACE FUNCTION xch_manufact(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT m.id_manufact INTO v_id FROM manufact m WHERE m.id_business = p_id_business AND lower(m.name) = v_key;
    RETURN ref_found(v_id, format('Производство "%s" не найдено в бизнесе', btrim(p_name)));
END;
$$;
COMMENT ON FUNCTION xch_manufact(integer, text) IS 'производство бизнеса по имени; должно существовать';

-- A counterparty of the business by name, else a new one.
CREATE OR REPLACE FUNCTION xch_contragent(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM xch_lock('contragent', p_id_business, v_key);
    SELECT c.id_contragent INTO v_id FROM contragent c
    WHERE c.id_business = p_id_business AND lower(c.name) = v_key;
    IF v_id IS NULL THEN
        INSERT INTO contragent (id_business, name) VALUES (p_id_business, xch_name(p_name, 255))
        RETURNING id_contragent INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_contragent(integer, text) IS 'контрагент бизнеса по имени, иначе новый';

-- A representative by name: with a counterparty name, the counterparty's
-- representative (both found or created); without one, a representative of the
-- business of that name under any counterparty (the lowest id), else a new one
-- of the business alone.
CREATE OR REPLACE FUNCTION xch_repr(p_id_business integer, p_name text, p_ca_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_ca integer := xch_contragent(p_id_business, p_ca_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM xch_lock('repr', p_id_business, coalesce(v_ca::text, '') || ':' || v_key);
    SELECT r.id_repr INTO v_id FROM repr r
    WHERE r.id_business = p_id_business AND lower(r.name) = v_key
      AND (v_ca IS NULL OR r.id_contragent = v_ca)
    ORDER BY r.id_repr
    LIMIT 1;
    IF v_id IS NULL THEN
        INSERT INTO repr (id_contragent, id_business, name) VALUES (v_ca, p_id_business, xch_name(p_name, 255))
        RETURNING id_repr INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_repr(integer, text, text) IS
    'представитель по имени (у контрагента по имени, если он задан), иначе новый';

-- A measure of the business (its own or linked) by name, else by short name,
-- else a new one of the business.
CREATE OR REPLACE FUNCTION xch_measure(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM xch_lock('measure', p_id_business, v_key);
    SELECT m.id_measure INTO v_id FROM measure m
    WHERE (lower(m.name) = v_key OR lower(m.shortname) = v_key)
      AND qrt_measure_in_business(m.id_measure, p_id_business)
    ORDER BY lower(m.name) = v_key DESC, m.id_measure
    LIMIT 1;
    IF v_id IS NULL THEN
        INSERT INTO measure (id_business, name, shortname)
        VALUES (p_id_business, xch_name(p_name, 50), xch_name(p_name, 10))
        RETURNING id_measure INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_measure(integer, text) IS 'единица измерения бизнеса по имени или краткому имени, иначе новая';

-- A goods category of the business by name at any level (the lowest id),
-- else a new top-level one.
CREATE OR REPLACE FUNCTION xch_ctg(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM xch_lock('ctg', p_id_business, v_key);
    SELECT c.id_ctg_goods INTO v_id FROM ctg_goods c
    WHERE c.id_business = p_id_business AND lower(c.name) = v_key
    ORDER BY c.id_ctg_goods
    LIMIT 1;
    IF v_id IS NULL THEN
        INSERT INTO ctg_goods (id_business, name) VALUES (p_id_business, xch_name(p_name, 255))
        RETURNING id_ctg_goods INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_ctg(integer, text) IS 'категория товаров бизнеса по имени на любом уровне, иначе новая верхняя';

-- A goods item by name inside its category (found or created by xch_ctg), else
-- a new one of that category with the measure p_id_measure. A goods item
-- without a category name is refused.
CREATE OR REPLACE FUNCTION xch_goods(p_id_business integer, p_ctg_name text, p_name text,
                                     p_id_measure integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_ctg integer;
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    v_ctg := ref_found(xch_ctg(p_id_business, p_ctg_name),
                       format('Не задана категория товара "%s"', btrim(p_name)));
    PERFORM xch_lock('goods', v_ctg, v_key);
    SELECT g.id_goods INTO v_id FROM goods g WHERE g.id_ctg_goods = v_ctg AND lower(g.name) = v_key;
    IF v_id IS NULL THEN
        INSERT INTO goods (id_ctg_goods, name, id_measure) VALUES (v_ctg, xch_name(p_name, 255), p_id_measure)
        RETURNING id_goods INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_goods(integer, text, text, integer) IS
    'товар по имени в категории по имени (обе ищутся, иначе создаются; новый товар - с данной единицей)';

-- A formal distribution item of the business by name, else a new one.
CREATE OR REPLACE FUNCTION xch_formal_distrib(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM xch_lock('formal_distrib', p_id_business, v_key);
    SELECT d.id_formaldistrib INTO v_id FROM formal_distrib d WHERE d.id_bsn = p_id_business AND lower(d.name) = v_key;
    IF v_id IS NULL THEN
        INSERT INTO formal_distrib (id_bsn, name) VALUES (p_id_business, xch_name(p_name, 50))
        RETURNING id_formaldistrib INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_formal_distrib(integer, text) IS 'статья формального распределения по имени, иначе новая';

-- A functional distribution item of the business by name, else a new one.
CREATE OR REPLACE FUNCTION xch_func_distrib(p_id_business integer, p_name text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_name);
    v_id integer;
BEGIN
    IF v_key IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM xch_lock('func_distrib', p_id_business, v_key);
    SELECT d.id_funcdistrib INTO v_id FROM func_distrib d WHERE d.id_bsn = p_id_business AND lower(d.name) = v_key;
    IF v_id IS NULL THEN
        INSERT INTO func_distrib (id_bsn, name) VALUES (p_id_business, xch_name(p_name, 50))
        RETURNING id_funcdistrib INTO v_id;
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION xch_func_distrib(integer, text) IS 'статья функционального распределения по имени, иначе новая';
