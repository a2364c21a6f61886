-- Money accounts, warehouses, production units and their groups: lists and cards.
-- Business selector as everywhere (NULL and -13 all businesses of the session user).
-- "@id_Group": NULL and -2 all objects, -1 those in no group, an id that group and the
-- groups below it. A user limited to permits sees only permitted accounts.

-- An account group and every group below it.
CREATE OR REPLACE FUNCTION ref_acc_group_down(p_id integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE down(id) AS (
        SELECT p_id WHERE p_id IS NOT NULL
        UNION
        SELECT g.id_acc_group FROM acc_group g JOIN down ON g.pid = down.id)
    SELECT id FROM down
$$;

-- A warehouse group and every group below it.
CREATE OR REPLACE FUNCTION ref_wh_group_down(p_id integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE down(id) AS (
        SELECT p_id WHERE p_id IS NOT NULL
        UNION
        SELECT g.id_warehouse_group FROM warehouse_group g JOIN down ON g.pid = down.id)
    SELECT id FROM down
$$;

-- A production-unit group and every group below it.
CREATE OR REPLACE FUNCTION ref_mn_group_down(p_id integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE down(id) AS (
        SELECT p_id WHERE p_id IS NOT NULL
        UNION
        SELECT g.id_manufact_group FROM manufact_group g JOIN down ON g.pid = down.id)
    SELECT id FROM down
$$;

-- Account groups of the business selector that the session user may see, parents
-- before children, with the number of accounts held directly.
CREATE OR REPLACE FUNCTION "acc_Group_GetList_v2"(p_id_business integer DEFAULT NULL,
                                                  p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar, cnt integer, showinroot boolean, pid integer,
               id_business integer)
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE tree(id, lvl) AS (
        SELECT g.id_acc_group, 0 FROM acc_group g
        WHERE g.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business))) AND g.pid IS NULL
        UNION ALL
        SELECT g.id_acc_group, t.lvl + 1 FROM acc_group g JOIN tree t ON g.pid = t.id)
    SELECT g.id_acc_group, g.name,
           (SELECT count(*)::integer FROM acc a WHERE a.id_acc_group = g.id_acc_group),
           g.showinroot, g.pid, g.id_business
    FROM tree t
    JOIN acc_group g ON g.id_acc_group = t.id
    WHERE ref_acc_group_visible(g.id_acc_group)
    ORDER BY t.lvl, g.name COLLATE "ru-x-icu", g.id_acc_group
$$;

-- Warehouse groups of the business selector with the number of their warehouses.
CREATE OR REPLACE FUNCTION "WH_Group_GetList_v2"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar, cnt integer, showinroot boolean, pid integer,
               id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_warehouse_group, g.name,
           (SELECT count(*)::integer FROM warehouse w WHERE w.id_warehouse_group = g.id_warehouse_group),
           g.showinroot, g.pid, g.id_business
    FROM warehouse_group g
    WHERE g.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
    ORDER BY g.name COLLATE "ru-x-icu", g.id_warehouse_group
$$;

-- Production-unit groups of the business selector with the number of their units.
CREATE OR REPLACE FUNCTION "MN_Group_GetList_v2"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar, cnt integer, showinroot boolean, pid integer,
               id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_manufact_group, g.name,
           (SELECT count(*)::integer FROM manufact m WHERE m.id_manufact_group = g.id_manufact_group),
           g.showinroot, g.pid, g.id_business
    FROM manufact_group g
    WHERE g.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
    ORDER BY g.name COLLATE "ru-x-icu", g.id_manufact_group
$$;

-- Accounts of the business selector and group selector that the session user may
-- see; blocked ones included.
CREATE OR REPLACE FUNCTION "Acc_GetList"(p_id_business integer DEFAULT NULL,
                                         p_id_group integer DEFAULT NULL,
                                         p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_acc integer, id_business integer, name varchar, bank varchar, prsnaccname varchar,
               corraccname varchar, inn varchar, bik varchar, disabled boolean, lastupdated bigint,
               id_main integer, businessname varchar, needsend boolean, id_acc_group integer,
               groupname varchar, showinroot boolean)
LANGUAGE sql STABLE AS $$
    SELECT a.id_acc, a.id_business, a.name, a.bank, a.prsnaccname, a.corraccname, a.inn, a.bik,
           a.disabled, a.last_updated, a.id_main, b.name, a.needsend, a.id_acc_group, g.name, a.showinroot
    FROM acc a
    JOIN business b ON b.id_business = a.id_business
    LEFT JOIN acc_group g ON g.id_acc_group = a.id_acc_group
    WHERE a.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND CASE
              WHEN p_id_group IS NULL OR p_id_group = -2 THEN true
              WHEN p_id_group = -1 THEN a.id_acc_group IS NULL
              WHEN p_id_group < 0 THEN false
              ELSE a.id_acc_group IN (SELECT ref_acc_group_down(p_id_group))
          END
      AND ref_acc_visible(a.id_acc)
    ORDER BY a.name COLLATE "ru-x-icu", a.id_acc
$$;

-- Warehouses of the business selector and group selector; blocked ones included.
CREATE OR REPLACE FUNCTION "WH_GetList"(p_id_business integer DEFAULT NULL,
                                        p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_warehouse integer, id_business integer, name varchar, addr varchar, disabled boolean,
               id_main integer, needsend boolean, id_warehouse_group integer, businessname varchar,
               groupname varchar, lastupdated bigint, showinroot boolean)
LANGUAGE sql STABLE AS $$
    SELECT w.id_warehouse, w.id_business, w.name, w.addr, w.disabled, w.id_main, w.needsend,
           w.id_warehouse_group, b.name, g.name, w.last_updated, w.showinroot
    FROM warehouse w
    JOIN business b ON b.id_business = w.id_business
    LEFT JOIN warehouse_group g ON g.id_warehouse_group = w.id_warehouse_group
    WHERE w.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND CASE
              WHEN p_id_group IS NULL OR p_id_group = -2 THEN true
              WHEN p_id_group = -1 THEN w.id_warehouse_group IS NULL
              WHEN p_id_group < 0 THEN false
              ELSE w.id_warehouse_group IN (SELECT ref_wh_group_down(p_id_group))
          END
    ORDER BY w.name COLLATE "ru-x-icu", w.id_warehouse
$$;

-- Production units of the business selector and group selector; blocked ones included.
CREATE OR REPLACE FUNCTION "MN_GetList"(p_id_business integer DEFAULT NULL,
                                        p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_manufact integer, id_business integer, name varchar, addr varchar, disabled boolean,
               id_main integer, needsend boolean, id_manufact_group integer, businessname varchar,
               groupname varchar, lastupdated bigint, showinroot boolean)
LANGUAGE sql STABLE AS $$
    SELECT m.id_manufact, m.id_business, m.name, m.addr, m.disabled, m.id_main, m.needsend,
           m.id_manufact_group, b.name, g.name, m.last_updated, m.showinroot
    FROM manufact m
    JOIN business b ON b.id_business = m.id_business
    LEFT JOIN manufact_group g ON g.id_manufact_group = m.id_manufact_group
    WHERE m.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND CASE
              WHEN p_id_group IS NULL OR p_id_group = -2 THEN true
              WHEN p_id_group = -1 THEN m.id_manufact_group IS NULL
              WHEN p_id_group < 0 THEN false
              ELSE m.id_manufact_group IN (SELECT ref_mn_group_down(p_id_group))
          END
    ORDER BY m.name COLLATE "ru-x-icu", m.id_manufact
$$;

-- One production unit's card.
CREATE OR REPLACE FUNCTION "ADM_GetManufactInfo"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_manufact integer, name varchar, addr varchar, id_business integer, businessname varchar,
               disabled boolean, needsend boolean, showinroot boolean, id_manufact_group integer,
               groupname varchar, id_main integer, lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT m.id_manufact, m.name, m.addr, m.id_business, b.name, m.disabled, m.needsend, m.showinroot,
           m.id_manufact_group, g.name, m.id_main, m.last_updated
    FROM manufact m
    JOIN business b ON b.id_business = m.id_business
    LEFT JOIN manufact_group g ON g.id_manufact_group = m.id_manufact_group
    WHERE m.id_manufact = p_id
$$;

-- One warehouse's card.
CREATE OR REPLACE FUNCTION "ADM_GetWhouseInfo"(p_id integer DEFAULT NULL)
RETURNS TABLE (id_warehouse integer, name varchar, addr varchar, id_business integer, businessname varchar,
               disabled boolean, needsend boolean, showinroot boolean, id_warehouse_group integer,
               groupname varchar, id_main integer, lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT w.id_warehouse, w.name, w.addr, w.id_business, b.name, w.disabled, w.needsend, w.showinroot,
           w.id_warehouse_group, g.name, w.id_main, w.last_updated
    FROM warehouse w
    JOIN business b ON b.id_business = w.id_business
    LEFT JOIN warehouse_group g ON g.id_warehouse_group = w.id_warehouse_group
    WHERE w.id_warehouse = p_id
$$;

-- One account's card ("@CallType" 1, the only kind the client asks; NULL alike);
-- nothing for an account the session user may not see.
CREATE OR REPLACE FUNCTION "ADM_GetAccInfo"(p_calltype integer DEFAULT NULL, p_id integer DEFAULT NULL)
RETURNS TABLE (id_acc integer, name varchar, bank varchar, prsnaccname varchar, corraccname varchar,
               inn varchar, bik varchar, id_business integer, businessname varchar, disabled boolean,
               needsend boolean, showinroot boolean, id_acc_group integer, groupname varchar,
               id_main integer, lastupdated bigint)
LANGUAGE sql STABLE AS $$
    SELECT a.id_acc, a.name, a.bank, a.prsnaccname, a.corraccname, a.inn, a.bik, a.id_business, b.name,
           a.disabled, a.needsend, a.showinroot, a.id_acc_group, g.name, a.id_main, a.last_updated
    FROM acc a
    JOIN business b ON b.id_business = a.id_business
    LEFT JOIN acc_group g ON g.id_acc_group = a.id_acc_group
    WHERE a.id_acc = p_id
      AND (p_calltype IS NULL OR p_calltype = 1)
      AND ref_acc_visible(a.id_acc)
$$;

-- Name and business of an account the session user may see (no row otherwise).
CREATE OR REPLACE FUNCTION "GetName_Acc"(p_id_acc integer DEFAULT NULL)
RETURNS TABLE (name varchar, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT a.name, a.id_business FROM acc a
    WHERE a.id_acc = p_id_acc AND ref_acc_visible(a.id_acc)
      AND a.id_business IN (SELECT qrt_user_businesses(qrt_session_user()))
$$;
