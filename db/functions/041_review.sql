-- Review of new objects and relinking: the list of objects not yet reviewed,
-- approving and deleting one, and replacing an object everywhere by another of
-- the same kind and business. Every change needs right 5 in the object's
-- business; references are found in the catalogue's foreign keys, never in text
-- from a client.

-- The object kinds of the review: the kind's code and name, its table and the
-- function that deletes one object of the kind with that family's own rules.
CREATE OR REPLACE FUNCTION ref_review_kinds()
RETURNS TABLE (objid integer, objname varchar, tbl regclass, del_func text)
LANGUAGE sql STABLE AS $$
    SELECT v.objid, v.objname::varchar, v.tbl::regclass, v.del_func
    FROM (VALUES (1, 'Контрагент', 'contragent', 'CA_ContrAgentDel'),
                 (2, 'Счет', 'acc', 'Acc_Del'),
                 (4, 'Склад', 'warehouse', 'WH_Del'),
                 (5, 'Представитель', 'repr', 'CA_ReprDel'),
                 (6, 'Производство', 'manufact', 'MN_Del'),
                 (8, 'Товар', 'goods', 'PL_GoodsDel'),
                 (12, 'Категория товаров', 'ctg_goods', 'PL_Ctg_GoodsDel')) v(objid, objname, tbl, del_func)
$$;

-- Every object of the review's kinds with its business and review mark.
CREATE OR REPLACE VIEW ref_review_object AS
SELECT 1 AS objid, c.id_contragent AS id, c.id_business, c.name, NULL::varchar AS shortname, c.unchecked
FROM contragent c
UNION ALL
SELECT 2, a.id_acc, a.id_business, a.name, NULL, a.unchecked FROM acc a
UNION ALL
SELECT 4, w.id_warehouse, w.id_business, w.name, NULL, w.unchecked FROM warehouse w
UNION ALL
SELECT 5, r.id_repr, r.id_business, r.name, NULL, r.unchecked FROM repr r
UNION ALL
SELECT 6, m.id_manufact, m.id_business, m.name, NULL, m.unchecked FROM manufact m
UNION ALL
SELECT 8, g.id_goods, c.id_business, g.name, g.shortname, g.unchecked
FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
UNION ALL
SELECT 12, c.id_ctg_goods, c.id_business, c.name, c.shortname, c.unchecked FROM ctg_goods c;

-- One object of a review kind, locked against concurrent changes; refuses an
-- unknown kind and, with p_missing, an object that does not exist.
CREATE OR REPLACE FUNCTION ref_review_lock(p_objid integer, p_id integer, p_missing text,
                                           OUT tbl regclass, OUT id_business integer, OUT name varchar)
LANGUAGE plpgsql AS $$
DECLARE
    v_found boolean;
BEGIN
    SELECT k.tbl INTO tbl FROM ref_review_kinds() k WHERE k.objid = p_objid;
    IF tbl IS NULL THEN
        RAISE EXCEPTION 'Неизвестный вид объекта: %', coalesce(p_objid::text, 'не задан');
    END IF;
    EXECUTE format('SELECT true FROM %s WHERE %I = $1 FOR UPDATE', ref_table_name(tbl), ref_pk_column(tbl))
        INTO v_found USING p_id;
    SELECT o.id_business, o.name INTO id_business, name
    FROM ref_review_object o WHERE o.objid = p_objid AND o.id = p_id;
    IF v_found IS NULL THEN
        RAISE EXCEPTION '%', p_missing;
    END IF;
END;
$$;

-- New objects of a business (NULL or -13: all of the user's) waiting for
-- review, in the businesses where the user holds right 5; ExtInfo tells what
-- uses each one.
CREATE OR REPLACE FUNCTION "CH_NewObj"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (objid integer, objname varchar, id integer, id_business integer, name varchar, shortname varchar,
               extinfo varchar)
LANGUAGE sql STABLE AS $$
    SELECT o.objid, k.objname, o.id, o.id_business, o.name, o.shortname,
           coalesce('Используется: ' || ref_usage(k.tbl, ARRAY[o.id], false), 'Не используется')::varchar
    FROM ref_review_object o
    JOIN ref_review_kinds() k ON k.objid = o.objid
    WHERE o.unchecked AND o.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND (qrt_is_admin() OR qrt_has_right(5, o.id_business))
    ORDER BY o.objid, o.name COLLATE "ru-x-icu", o.id
$$;

-- Approves a new object: it leaves the review list. Right 5 in its business.
CREATE OR REPLACE FUNCTION "CH_Checked"(p_id integer DEFAULT NULL, p_objid integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o record;
BEGIN
    SELECT * INTO o FROM ref_review_lock(p_objid, p_id, 'Объект не найден');
    PERFORM qrt_require_right(ARRAY[5], o.id_business);
    EXECUTE format('UPDATE %s SET unchecked = false WHERE %I = $1', ref_table_name(o.tbl), ref_pk_column(o.tbl))
        USING p_id;
    RETURN 1;
END;
$$;

-- Deletes a new object: right 5 in its business, then the delete of its
-- family with that family's right and rules (refused while it is used).
CREATE OR REPLACE FUNCTION "CH_Deleted"(p_id integer DEFAULT NULL, p_objid integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    o record;
BEGIN
    SELECT * INTO o FROM ref_review_lock(p_objid, p_id, 'Объект не найден');
    PERFORM qrt_require_right(ARRAY[5], o.id_business);
    EXECUTE format('SELECT %I($1)', (SELECT k.del_func FROM ref_review_kinds() k WHERE k.objid = p_objid))
        USING p_id;
    RETURN 1;
END;
$$;

-- Points one foreign key column from p_old to p_new. A row that would then
-- repeat a link the new object already has (a unique key) is dropped instead.
CREATE OR REPLACE FUNCTION ref_repoint(p_table regclass, p_column name, p_old integer, p_new integer) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_row tid;
BEGIN
    EXECUTE format('UPDATE %s SET %I = $2 WHERE %I = $1', ref_table_name(p_table), p_column, p_column) USING p_old, p_new;
EXCEPTION WHEN unique_violation THEN
    FOR v_row IN EXECUTE format('SELECT ctid FROM %s WHERE %I = $1', ref_table_name(p_table), p_column) USING p_old LOOP
        BEGIN
            EXECUTE format('UPDATE %s SET %I = $2 WHERE ctid = $1', ref_table_name(p_table), p_column) USING v_row, p_new;
        EXCEPTION WHEN unique_violation THEN
            EXECUTE format('DELETE FROM %s WHERE ctid = $1', ref_table_name(p_table)) USING v_row;
        END;
    END LOOP;
END;
$$;

-- Relinks an object of a review kind: every reference to p_old in every table
-- whose foreign key points at the kind's table (found in pg_constraint) is
-- pointed at p_new, then p_old is deleted and the relink logged, all or
-- nothing. Both objects exist, differ and share the business; right 5 there. A
-- goods item goes only to one of the same measure (its lines keep their
-- factors). A row that would name the new object twice is refused.
CREATE OR REPLACE FUNCTION ref_relink(p_objid integer, p_old integer, p_new integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old record;
    v_new record;
    r record;
BEGIN
    IF p_old IS NOT DISTINCT FROM p_new THEN
        RAISE EXCEPTION 'Объект нельзя переназначить на него самого';
    END IF;
    SELECT * INTO v_old FROM ref_review_lock(p_objid, p_old, 'Переназначаемый объект не найден');
    SELECT * INTO v_new FROM ref_review_lock(p_objid, p_new, 'Новый объект не найден среди объектов того же вида');
    IF v_old.id_business <> v_new.id_business THEN
        RAISE EXCEPTION 'Объект нельзя переназначить на объект другого бизнеса';
    END IF;
    PERFORM qrt_require_right(ARRAY[5], v_old.id_business);
    IF p_objid = 8 AND EXISTS (SELECT 1 FROM goods o, goods n
                               WHERE o.id_goods = p_old AND n.id_goods = p_new AND o.id_measure IS NOT NULL
                                 AND o.id_measure IS DISTINCT FROM n.id_measure) THEN
        RAISE EXCEPTION 'Товар нельзя переназначить на товар с другой единицей измерения';
    END IF;
    FOR r IN SELECT * FROM ref_references(v_old.tbl) LOOP
        BEGIN
            PERFORM ref_repoint(r.conrelid, r.attname, p_old, p_new);
        EXCEPTION WHEN check_violation THEN
            RAISE EXCEPTION 'Переназначение невозможно: % ссылаются на оба объекта',
                coalesce(obj_description(r.conrelid, 'pg_class'), 'другие записи');
        END;
    END LOOP;
    EXECUTE format('DELETE FROM %s WHERE %I = $1', ref_table_name(v_old.tbl), ref_pk_column(v_old.tbl)) USING p_old;
    INSERT INTO obj_relink (objid, id_business, id_old, oldname, id_new, newname, id_user)
    VALUES (p_objid, v_old.id_business, p_old, v_old.name, p_new, v_new.name, qrt_session_user());
    RETURN 1;
END;
$$;

-- The relink members: (old id, new id) in that order, as the server binds them
-- by position.
CREATE OR REPLACE FUNCTION "LNK_Acc"(p_id_old integer DEFAULT NULL, p_id_new integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT ref_relink(2, p_id_old, p_id_new) $$;

-- Replaces warehouse p_id_old everywhere by p_id_new (ref_relink).
CREATE OR REPLACE FUNCTION "LNK_Warehouse"(p_id_old integer DEFAULT NULL, p_id_new integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT ref_relink(4, p_id_old, p_id_new) $$;

-- Replaces representative p_id_old everywhere by p_id_new (ref_relink).
CREATE OR REPLACE FUNCTION "LNK_Repr"(p_id_old integer DEFAULT NULL, p_id_new integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT ref_relink(5, p_id_old, p_id_new) $$;

-- Replaces production unit p_id_old everywhere by p_id_new (ref_relink).
CREATE OR REPLACE FUNCTION "LNK_Manufact"(p_id_old integer DEFAULT NULL, p_id_new integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT ref_relink(6, p_id_old, p_id_new) $$;

-- Replaces goods item p_id_old everywhere by p_id_new (ref_relink).
CREATE OR REPLACE FUNCTION "LNK_Goods"(p_id_old integer DEFAULT NULL, p_id_new integer DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$ SELECT ref_relink(8, p_id_old, p_id_new) $$;

-- The relinks done in the businesses where the user holds right 5, newest
-- first.
CREATE OR REPLACE FUNCTION "View_Relink"()
RETURNS TABLE (id_relink integer, objid integer, objname varchar, id_business integer, businessname varchar,
               id_old integer, oldname varchar, id_new integer, newname varchar, id_user integer, userfio varchar,
               datecreate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT l.id_relink, l.objid, k.objname, l.id_business, b.name, l.id_old, l.oldname, l.id_new, l.newname,
           l.id_user, concat_ws(' ', u.lastname, u.firstname, u.middlename)::varchar, l.datecreate
    FROM obj_relink l
    JOIN ref_review_kinds() k ON k.objid = l.objid
    JOIN business b ON b.id_business = l.id_business
    LEFT JOIN users u ON u.id_user = l.id_user
    WHERE qrt_is_admin() OR qrt_has_right(5, l.id_business)
    ORDER BY l.datecreate DESC, l.id_relink DESC
$$;
