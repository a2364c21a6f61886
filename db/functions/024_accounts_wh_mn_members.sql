-- Groups of accounts, representatives, production units and warehouses, and the
-- accounts, warehouses and production units themselves: add, change, move, delete,
-- name checks. Every change needs right 10 in the business. Group names are unique
-- without letter case under one parent of a business; object names within the
-- business. A group is deleted only when it holds neither objects nor sub-groups.
-- Account groups nest in the client, so only their change takes "@PID"; the other
-- kinds keep their parent when changed.

-- Adds a group of a kind (table, id column, object table); returns its id.
CREATE OR REPLACE FUNCTION ref_group_add(p_table text, p_id_col text, p_id_business integer, p_name text,
                                         p_showinroot boolean, p_pid integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(p_id_business);
    EXECUTE format('INSERT INTO %I (id_business, name, showinroot, pid) VALUES ($1, $2, $3, $4) RETURNING %I',
                   p_table, p_id_col)
        INTO v_id USING p_id_business, ref_name(p_name), coalesce(p_showinroot, false), ref_group_arg(p_pid);
    RETURN v_id;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Группа с таким названием уже существует';
END;
$$;

-- Changes a group's name, first-level flag and, when p_set_pid, its parent.
CREATE OR REPLACE FUNCTION ref_group_edit(p_table text, p_id_col text, p_id integer, p_name text,
                                          p_showinroot boolean, p_set_pid boolean, p_pid integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer;
BEGIN
    EXECUTE format('SELECT id_business FROM %I WHERE %I = $1 FOR UPDATE', p_table, p_id_col) INTO v_bsn USING p_id;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Группа не найдена';
    END IF;
    PERFORM ref_require_right(v_bsn);
    EXECUTE format('UPDATE %I SET name = $2, showinroot = coalesce($3, showinroot),
                        pid = CASE WHEN $4 THEN $5 ELSE pid END
                    WHERE %I = $1', p_table, p_id_col)
        USING p_id, ref_name(p_name), p_showinroot, p_set_pid, ref_group_arg(p_pid);
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Группа с таким названием уже существует';
END;
$$;

-- Deletes an empty group (no objects of the kind, no sub-groups).
CREATE OR REPLACE FUNCTION ref_group_del(p_table text, p_id_col text, p_obj_table text, p_id integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn  integer;
    v_busy boolean;
BEGIN
    EXECUTE format('SELECT id_business FROM %I WHERE %I = $1', p_table, p_id_col) INTO v_bsn USING p_id;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Группа не найдена';
    END IF;
    PERFORM ref_require_right(v_bsn);
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I WHERE %I = $1)', p_obj_table, p_id_col) INTO v_busy USING p_id;
    IF v_busy THEN
        RAISE EXCEPTION 'Группа не пуста, удаление невозможно';
    END IF;
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I WHERE pid = $1)', p_table) INTO v_busy USING p_id;
    IF v_busy THEN
        RAISE EXCEPTION 'В группе есть вложенные группы, удаление невозможно';
    END IF;
    EXECUTE format('DELETE FROM %I WHERE %I = $1', p_table, p_id_col) USING p_id;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Группа', ref_usage(p_table::regclass, ARRAY[p_id]));
END;
$$;

-- Moves an object into a group of its business (-1 and NULL: no group).
CREATE OR REPLACE FUNCTION ref_object_set_group(p_obj_table text, p_obj_col text, p_group_col text,
                                                p_id integer, p_group integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer;
BEGIN
    EXECUTE format('SELECT id_business FROM %I WHERE %I = $1', p_obj_table, p_obj_col) INTO v_bsn USING p_id;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Объект не найден';
    END IF;
    PERFORM ref_require_right(v_bsn);
    EXECUTE format('UPDATE %I SET %I = $2 WHERE %I = $1', p_obj_table, p_group_col, p_obj_col)
        USING p_id, ref_group_arg(p_group);
    RETURN 1;
END;
$$;

-- The account groups of the business named like p_name (without letter case and outer blanks) under
-- the same parent (p_pid, negative: the root), other than p_id_real: the name check of the group
-- card.
CREATE OR REPLACE FUNCTION "UN_Check_AccGroup_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                                  p_id_real integer DEFAULT NULL, p_pid integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_acc_group, g.name FROM acc_group g
    WHERE g.id_business = p_id_business
      AND g.pid IS NOT DISTINCT FROM (CASE WHEN p_pid >= 0 THEN p_pid END)
      AND lower(g.name) = lower(btrim(p_name))
      AND g.id_acc_group IS DISTINCT FROM p_id_real
$$;

-- Adds an account group to the business under p_pid; returns its id.
CREATE OR REPLACE FUNCTION "Acc_Group_Add_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                              p_showinroot boolean DEFAULT NULL, p_pid integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_add('acc_group', 'id_acc_group', p_id_business, p_name, p_showinroot, p_pid)
$$;

-- Changes an account group's name, first-level flag and parent.
CREATE OR REPLACE FUNCTION "Acc_Group_Edit_v2"(p_id_acc_group integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                               p_showinroot boolean DEFAULT NULL, p_pid integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_edit('acc_group', 'id_acc_group', p_id_acc_group, p_name, p_showinroot, true, p_pid)
$$;

-- Deletes an empty account group (no accounts, no sub-groups).
CREATE OR REPLACE FUNCTION "Acc_Group_Del_v2"(p_id_acc_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_del('acc_group', 'id_acc_group', 'acc', p_id_acc_group)
$$;

-- Moves an account into a group of its business (-1 and NULL: no group).
CREATE OR REPLACE FUNCTION "Acc_SetGrp"(p_id_acc integer DEFAULT NULL, p_id_acc_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_object_set_group('acc', 'id_acc', 'id_acc_group', p_id_acc, p_id_acc_group)
$$;

-- The representative groups of the business named like p_name (without letter case and outer
-- blanks) whatever their parent, other than p_id_real: the name check of the group card.
CREATE OR REPLACE FUNCTION "UN_Check_ReprGroup_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                                   p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_repr_group, g.name FROM repr_group g
    WHERE g.id_business = p_id_business AND lower(g.name) = lower(btrim(p_name))
      AND g.id_repr_group IS DISTINCT FROM p_id_real
$$;

-- Adds a representative group to the business under p_pid; returns its id.
CREATE OR REPLACE FUNCTION "CA_Repr_Group_Add_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                                  p_showinroot boolean DEFAULT NULL, p_pid integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_add('repr_group', 'id_repr_group', p_id_business, p_name, p_showinroot, p_pid)
$$;

-- Changes a representative group's name and first-level flag.
CREATE OR REPLACE FUNCTION "CA_Repr_Group_Edit_v2"(p_id_repr_group integer DEFAULT NULL,
                                                   p_name varchar DEFAULT NULL,
                                                   p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_edit('repr_group', 'id_repr_group', p_id_repr_group, p_name, p_showinroot, false, NULL)
$$;

-- Deletes an empty representative group (no representatives, no sub-groups).
CREATE OR REPLACE FUNCTION "CA_Repr_Group_Del_v2"(p_id_repr_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_del('repr_group', 'id_repr_group', 'repr', p_id_repr_group)
$$;

-- Moves a representative into a group of its business (-1 and NULL: no group).
CREATE OR REPLACE FUNCTION "CA_Repr_SetGrp"(p_id_repr integer DEFAULT NULL, p_id_repr_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_object_set_group('repr', 'id_repr', 'id_repr_group', p_id_repr, p_id_repr_group)
$$;

-- The production-unit groups of the business named like p_name (without letter case and outer
-- blanks) whatever their parent, other than p_id_real: the name check of the group card.
CREATE OR REPLACE FUNCTION "UN_Check_MNGroup_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                                 p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_manufact_group, g.name FROM manufact_group g
    WHERE g.id_business = p_id_business AND lower(g.name) = lower(btrim(p_name))
      AND g.id_manufact_group IS DISTINCT FROM p_id_real
$$;

-- Adds a production-unit group to the business under p_pid; returns its id.
CREATE OR REPLACE FUNCTION "MN_Group_Add_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                             p_showinroot boolean DEFAULT NULL, p_pid integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_add('manufact_group', 'id_manufact_group', p_id_business, p_name, p_showinroot, p_pid)
$$;

-- Changes a production-unit group's name and first-level flag.
CREATE OR REPLACE FUNCTION "MN_Group_Edit_v2"(p_id_manufact_group integer DEFAULT NULL,
                                              p_name varchar DEFAULT NULL, p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_edit('manufact_group', 'id_manufact_group', p_id_manufact_group, p_name, p_showinroot,
                          false, NULL)
$$;

-- Deletes an empty production-unit group (no production units, no sub-groups).
CREATE OR REPLACE FUNCTION "MN_Group_Del_v2"(p_id_manufact_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_del('manufact_group', 'id_manufact_group', 'manufact', p_id_manufact_group)
$$;

-- Moves a production unit into a group of its business (-1 and NULL: no group).
CREATE OR REPLACE FUNCTION "Mn_SetGrp"(p_id_manufact integer DEFAULT NULL,
                                       p_id_manufact_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_object_set_group('manufact', 'id_manufact', 'id_manufact_group', p_id_manufact, p_id_manufact_group)
$$;

-- The warehouse groups of the business named like p_name (without letter case and outer blanks)
-- anywhere in the business, other than p_id_real: the name check of the group card.
CREATE OR REPLACE FUNCTION "UN_Check_WHGroup_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                                 p_id_real integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT g.id_warehouse_group, g.name FROM warehouse_group g
    WHERE g.id_business = p_id_business AND lower(g.name) = lower(btrim(p_name))
      AND g.id_warehouse_group IS DISTINCT FROM p_id_real
$$;

-- Adds a warehouse group to the business under p_pid; returns its id.
CREATE OR REPLACE FUNCTION "WH_Group_Add_v2"(p_id_business integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                             p_showinroot boolean DEFAULT NULL, p_pid integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_add('warehouse_group', 'id_warehouse_group', p_id_business, p_name, p_showinroot, p_pid)
$$;

-- Changes a warehouse group's name and first-level flag.
CREATE OR REPLACE FUNCTION "WH_Group_Edit_v2"(p_id_warehouse_group integer DEFAULT NULL,
                                              p_name varchar DEFAULT NULL, p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_edit('warehouse_group', 'id_warehouse_group', p_id_warehouse_group, p_name, p_showinroot,
                          false, NULL)
$$;

-- Deletes an empty warehouse group (no warehouses, no sub-groups).
CREATE OR REPLACE FUNCTION "WH_Group_Del_v2"(p_id_warehouse_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_group_del('warehouse_group', 'id_warehouse_group', 'warehouse', p_id_warehouse_group)
$$;

-- Moves a warehouse into a group of its business (-1 and NULL: no group).
CREATE OR REPLACE FUNCTION "WH_SetGrp"(p_id_warehouse integer DEFAULT NULL,
                                       p_id_warehouse_group integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_object_set_group('warehouse', 'id_warehouse', 'id_warehouse_group', p_id_warehouse,
                                p_id_warehouse_group)
$$;

-- Checks the business of an add-or-edit object: a real business the session user
-- may change, and for a change the object's own business too.
CREATE OR REPLACE FUNCTION ref_object_business(p_obj_table text, p_obj_col text, p_id integer,
                                               p_id_business integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old integer;
BEGIN
    IF p_id_business IS NULL OR p_id_business < 0 THEN
        RAISE EXCEPTION 'Не задан бизнес';
    END IF;
    PERFORM ref_require_right(p_id_business);
    IF p_id IS NOT NULL AND p_id <> -1 THEN
        EXECUTE format('SELECT id_business FROM %I WHERE %I = $1 FOR UPDATE', p_obj_table, p_obj_col)
            INTO v_old USING p_id;
        IF v_old IS NULL THEN
            RAISE EXCEPTION 'Объект не найден';
        END IF;
        IF v_old <> p_id_business THEN
            PERFORM ref_require_right(v_old);
        END IF;
    END IF;
    RETURN p_id_business;
END;
$$;

-- Account: "@Id" -1 adds (returns the new id), another id changes (returns 1). The
-- group: NULL or -1 none, else a group of the business; other ids are refused. A user
-- limited to permits adds accounts only inside a group he may see.
CREATE OR REPLACE FUNCTION "Acc_Edit"(p_id integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                      p_bank varchar DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                      p_prsnaccname varchar DEFAULT NULL, p_corraccname varchar DEFAULT NULL,
                                      p_inn varchar DEFAULT NULL, p_bik varchar DEFAULT NULL,
                                      p_disabled boolean DEFAULT NULL, p_needsend boolean DEFAULT NULL,
                                      p_id_acc_group integer DEFAULT NULL, p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn   integer := ref_object_business('acc', 'id_acc', p_id, p_id_business);
    v_group integer := ref_group_arg(p_id_acc_group);
    v_id    integer;
BEGIN
    IF p_id IS NULL OR p_id = -1 THEN
        IF qrt_user_limited() AND (v_group IS NULL OR NOT ref_acc_group_visible(v_group)) THEN
            RAISE EXCEPTION 'Вы можете создавать счета только в доступных вам группах.';
        END IF;
        INSERT INTO acc (id_business, name, bank, prsnaccname, corraccname, inn, bik, disabled, needsend,
                         id_acc_group, showinroot)
        VALUES (v_bsn, ref_name(p_name), nullif(btrim(p_bank), ''), nullif(btrim(p_prsnaccname), ''),
                nullif(btrim(p_corraccname), ''), ref_code(p_inn, 'inn'), ref_code(p_bik, 'bik'),
                coalesce(p_disabled, false), coalesce(p_needsend, true), v_group, coalesce(p_showinroot, false))
        RETURNING id_acc INTO v_id;
        RETURN v_id;
    END IF;
    UPDATE acc a
    SET id_business = v_bsn, name = ref_name(p_name), bank = nullif(btrim(p_bank), ''),
        prsnaccname = nullif(btrim(p_prsnaccname), ''), corraccname = nullif(btrim(p_corraccname), ''),
        inn = ref_code(p_inn, 'inn'), bik = ref_code(p_bik, 'bik'), disabled = coalesce(p_disabled, a.disabled),
        needsend = coalesce(p_needsend, a.needsend), id_acc_group = v_group,
        showinroot = coalesce(p_showinroot, a.showinroot)
    WHERE a.id_acc = p_id;
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Счет с таким названием уже существует';
END;
$$;

-- Delete an account with its permits; refused while operations or other records
-- refer to it, naming what does.
CREATE OR REPLACE FUNCTION "Acc_Del"(p_id_acc integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT a.id_business FROM acc a WHERE a.id_acc = p_id_acc),
        'Счет не найден'));
    DELETE FROM permit p WHERE p.id_acc = p_id_acc;
    DELETE FROM acc a WHERE a.id_acc = p_id_acc;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Счет', ref_usage('acc', ARRAY[p_id_acc]));
END;
$$;

-- Production unit: "@ID_Manufact" -1 adds (returns the new id), another id changes
-- (returns 1). The group: NULL or -1 none, else a group of the business; other
-- ids are refused.
CREATE OR REPLACE FUNCTION "MN_Edit"(p_id_manufact integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                     p_id_business integer DEFAULT NULL, p_addr varchar DEFAULT NULL,
                                     p_disabled boolean DEFAULT NULL, p_needsend boolean DEFAULT NULL,
                                     p_id_manufact_group integer DEFAULT NULL, p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn   integer := ref_object_business('manufact', 'id_manufact', p_id_manufact, p_id_business);
    v_group integer := ref_group_arg(p_id_manufact_group);
    v_id    integer;
BEGIN
    IF p_id_manufact IS NULL OR p_id_manufact = -1 THEN
        INSERT INTO manufact (id_business, name, addr, disabled, needsend, id_manufact_group, showinroot)
        VALUES (v_bsn, ref_name(p_name), nullif(btrim(p_addr), ''), coalesce(p_disabled, false),
                coalesce(p_needsend, true), v_group, coalesce(p_showinroot, false))
        RETURNING id_manufact INTO v_id;
        RETURN v_id;
    END IF;
    UPDATE manufact m
    SET id_business = v_bsn, name = ref_name(p_name), addr = nullif(btrim(p_addr), ''),
        disabled = coalesce(p_disabled, m.disabled), needsend = coalesce(p_needsend, m.needsend),
        id_manufact_group = v_group, showinroot = coalesce(p_showinroot, m.showinroot)
    WHERE m.id_manufact = p_id_manufact;
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Производство с таким названием уже существует';
END;
$$;

-- Delete a production unit; refused while operations or other records refer to it,
-- naming what does.
CREATE OR REPLACE FUNCTION "MN_Del"(p_id_manufact integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT m.id_business FROM manufact m WHERE m.id_manufact = p_id_manufact),
        'Производство не найдено'));
    DELETE FROM manufact m WHERE m.id_manufact = p_id_manufact;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Производство', ref_usage('manufact', ARRAY[p_id_manufact]));
END;
$$;

-- Warehouse: "@ID_WareHouse" -1 adds (returns the new id), another id changes
-- (returns 1). The group: NULL or -1 none, else a group of the business; other
-- ids are refused.
CREATE OR REPLACE FUNCTION "WH_Edit"(p_id_warehouse integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                     p_id_business integer DEFAULT NULL, p_addr varchar DEFAULT NULL,
                                     p_disabled boolean DEFAULT NULL, p_needsend boolean DEFAULT NULL,
                                     p_id_warehouse_group integer DEFAULT NULL, p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn   integer := ref_object_business('warehouse', 'id_warehouse', p_id_warehouse, p_id_business);
    v_group integer := ref_group_arg(p_id_warehouse_group);
    v_id    integer;
BEGIN
    IF p_id_warehouse IS NULL OR p_id_warehouse = -1 THEN
        INSERT INTO warehouse (id_business, name, addr, disabled, needsend, id_warehouse_group, showinroot)
        VALUES (v_bsn, ref_name(p_name), nullif(btrim(p_addr), ''), coalesce(p_disabled, false),
                coalesce(p_needsend, true), v_group, coalesce(p_showinroot, false))
        RETURNING id_warehouse INTO v_id;
        RETURN v_id;
    END IF;
    UPDATE warehouse w
    SET id_business = v_bsn, name = ref_name(p_name), addr = nullif(btrim(p_addr), ''),
        disabled = coalesce(p_disabled, w.disabled), needsend = coalesce(p_needsend, w.needsend),
        id_warehouse_group = v_group, showinroot = coalesce(p_showinroot, w.showinroot)
    WHERE w.id_warehouse = p_id_warehouse;
    RETURN 1;
EXCEPTION WHEN unique_violation THEN
    RAISE EXCEPTION 'Склад с таким названием уже существует';
END;
$$;

-- Delete a warehouse; refused while operations or other records refer to it,
-- naming what does.
CREATE OR REPLACE FUNCTION "WH_Del"(p_id_warehouse integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(ref_found(
        (SELECT w.id_business FROM warehouse w WHERE w.id_warehouse = p_id_warehouse),
        'Склад не найден'));
    DELETE FROM warehouse w WHERE w.id_warehouse = p_id_warehouse;
    RETURN 1;
EXCEPTION WHEN foreign_key_violation THEN
    PERFORM ref_raise_in_use('Склад', ref_usage('warehouse', ARRAY[p_id_warehouse]));
END;
$$;

-- Sets the first-level flag of the one object or group whose id is given; exactly
-- one id must be set.
CREATE OR REPLACE FUNCTION "UN_ShowInRoot"(p_id_acc integer DEFAULT NULL, p_id_acc_group integer DEFAULT NULL,
                                           p_id_warehouse integer DEFAULT NULL,
                                           p_id_warehouse_group integer DEFAULT NULL,
                                           p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL,
                                           p_id_manufact integer DEFAULT NULL,
                                           p_id_manufact_group integer DEFAULT NULL,
                                           p_showinroot boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_table text;
    v_col   text;
    v_id    integer;
    v_bsn   integer;
BEGIN
    IF num_nonnulls(p_id_acc, p_id_acc_group, p_id_warehouse, p_id_warehouse_group, p_id_contragent,
                    p_id_cagroup, p_id_manufact, p_id_manufact_group) <> 1 THEN
        RAISE EXCEPTION 'Должен быть задан ровно один объект';
    END IF;
    SELECT t, c, i INTO v_table, v_col, v_id
    FROM (VALUES ('acc', 'id_acc', p_id_acc), ('acc_group', 'id_acc_group', p_id_acc_group),
                 ('warehouse', 'id_warehouse', p_id_warehouse),
                 ('warehouse_group', 'id_warehouse_group', p_id_warehouse_group),
                 ('contragent', 'id_contragent', p_id_contragent), ('ca_group', 'id_cagroup', p_id_cagroup),
                 ('manufact', 'id_manufact', p_id_manufact),
                 ('manufact_group', 'id_manufact_group', p_id_manufact_group)) v(t, c, i)
    WHERE i IS NOT NULL;
    EXECUTE format('SELECT id_business FROM %I WHERE %I = $1', v_table, v_col) INTO v_bsn USING v_id;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Объект не найден';
    END IF;
    PERFORM ref_require_right(v_bsn);
    EXECUTE format('UPDATE %I SET showinroot = $2 WHERE %I = $1', v_table, v_col)
        USING v_id, coalesce(p_showinroot, false);
    RETURN 1;
END;
$$;
