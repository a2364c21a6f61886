-- Budgets by period: the members that change them.

-- Ties an operation to a budget ("dsBJ_ByOper" rows and the member
-- BJ_OperRelEDIT): one tie per operation and budget, made or changed, so the
-- tie id passed is not read. The budget is p_id_bj_obj, or the item's when it
-- is not above 0. p_notuse NULL means "out of the budget" exactly when no item
-- is given. Needs the operation visible and changeable by the session user
-- with the kind's right (a visa does not stop it, as with marks); refuses an
-- item of another budget and a budget of another business than the
-- operation's. Returns the tie's id.
CREATE OR REPLACE FUNCTION "BJ_OperRelEDIT"(p_id_operrel integer DEFAULT NULL, p_id_bj_obj integer DEFAULT NULL,
                                            p_notuse boolean DEFAULT NULL, p_id_bj_item integer DEFAULT NULL,
                                            p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_oper oper%ROWTYPE;
    v_obj bj_obj%ROWTYPE;
    v_item_obj integer;
    v_id integer;
BEGIN
    v_oper := op_lock(p_id_oper);
    PERFORM op_require_changeable(v_oper, true);
    IF p_id_bj_item IS NOT NULL THEN
        SELECT t.id_bj_obj INTO v_item_obj
        FROM bj_item i JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree WHERE i.id_bj_item = p_id_bj_item;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Статья бюджета % не найдена', p_id_bj_item;
        END IF;
        IF p_id_bj_obj > 0 AND v_item_obj <> p_id_bj_obj THEN
            RAISE EXCEPTION 'Статья "%" не относится к выбранному бюджету', bj_item_name(p_id_bj_item);
        END IF;
    END IF;
    IF coalesce(p_id_bj_obj, 0) <= 0 AND v_item_obj IS NULL THEN
        RAISE EXCEPTION 'Не указан бюджет';
    END IF;
    v_obj := bj_visible_obj(CASE WHEN p_id_bj_obj > 0 THEN p_id_bj_obj ELSE v_item_obj END);
    IF v_obj.id_bj_obj IS NULL THEN
        RAISE EXCEPTION 'Бюджет % не найден', CASE WHEN p_id_bj_obj > 0 THEN p_id_bj_obj ELSE v_item_obj END;
    END IF;
    IF v_obj.id_business <> v_oper.id_business THEN
        RAISE EXCEPTION 'Бюджет "%" относится к другому бизнесу, чем операция %', v_obj.name,
            coalesce(v_oper.opernum::text, v_oper.id_oper::text);
    END IF;
    INSERT INTO bj_oper_rel AS r (id_bj_obj, notuse, id_bj_item, id_oper)
    VALUES (v_obj.id_bj_obj, coalesce(p_notuse, p_id_bj_item IS NULL), p_id_bj_item, v_oper.id_oper)
    ON CONFLICT (id_oper, id_bj_obj) DO UPDATE SET notuse = EXCLUDED.notuse, id_bj_item = EXCLUDED.id_bj_item
    RETURNING r.id_operrel INTO v_id;
    RETURN v_id;
END;
$$;

-- Refuses an empty name, a missing date and a stop before the start of a
-- budget's header.
CREATE OR REPLACE FUNCTION bj_check_header(p_name text, p_startdate timestamp, p_stopdate timestamp) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название бюджета';
    END IF;
    IF p_startdate IS NULL OR p_stopdate IS NULL THEN
        RAISE EXCEPTION 'Не введена дата начала или окончания бюджета';
    END IF;
    IF p_stopdate::date < p_startdate::date THEN
        RAISE EXCEPTION 'Дата окончания бюджета (%) раньше даты начала (%)', to_char(p_stopdate, 'DD.MM.YYYY'),
            to_char(p_startdate, 'DD.MM.YYYY');
    END IF;
END;
$$;

-- Creates a budget of a business (right 100 there): name, first and last day
-- (kept as days), generation p_ver (1 by period, 2 yearly: 1 January to 31
-- December of one year, bj_check_yearly). The creator is the session user,
-- whatever p_id_creator holds. Returns its id.
CREATE OR REPLACE FUNCTION "BJ_ObjAdd"(p_name varchar DEFAULT NULL, p_id_business integer DEFAULT NULL,
                                       p_startdate timestamp DEFAULT NULL, p_stopdate timestamp DEFAULT NULL,
                                       p_id_creator integer DEFAULT NULL, p_ver integer DEFAULT 1)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_business) OR NOT op_visible(p_id_business) THEN
        RAISE EXCEPTION 'Бизнес % не найден', coalesce(p_id_business::text, '');
    END IF;
    PERFORM qrt_require_right(ARRAY[100], p_id_business);
    IF p_ver = 2 THEN
        PERFORM bj_check_yearly(p_name, p_startdate, p_stopdate);
    END IF;
    PERFORM bj_check_header(p_name, p_startdate, p_stopdate);
    INSERT INTO bj_obj (id_business, name, id_creator, startdate, stopdate, ver)
    VALUES (p_id_business, btrim(p_name), qrt_session_user(), p_startdate::date, p_stopdate::date, coalesce(p_ver, 1))
    RETURNING id_bj_obj INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a budget's name and days (right 102 in its business); its business,
-- creator and generation stay (a yearly one keeps to one year). Returns 1.
CREATE OR REPLACE FUNCTION "BJ_ObjEdit"(p_id_bj_obj integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                        p_id_business integer DEFAULT NULL, p_startdate timestamp DEFAULT NULL,
                                        p_stopdate timestamp DEFAULT NULL, p_id_creator integer DEFAULT NULL,
                                        p_ver integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_obj%ROWTYPE := bj_require_obj(p_id_bj_obj, ARRAY[102]);
BEGIN
    IF v.ver = 2 THEN
        PERFORM bj_check_yearly(p_name, p_startdate, p_stopdate);
    END IF;
    PERFORM bj_check_header(p_name, p_startdate, p_stopdate);
    UPDATE bj_obj SET name = btrim(p_name), startdate = p_startdate::date, stopdate = p_stopdate::date
    WHERE id_bj_obj = v.id_bj_obj;
    RETURN 1;
END;
$$;

-- Deletes a budget with its sections, items and ties (right 101). Returns 1.
CREATE OR REPLACE FUNCTION "BJ_ObjDel"(p_id_bj_obj integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_obj%ROWTYPE := bj_require_obj(p_id_bj_obj, ARRAY[101]);
BEGIN
    DELETE FROM bj_obj WHERE id_bj_obj = v.id_bj_obj;
    RETURN 1;
END;
$$;

-- Writes a budget's remainders off (right 102): a user given stamps now and
-- the session user (whoever is named), NULL clears both stamps. The figures
-- do not change. Returns 1.
CREATE OR REPLACE FUNCTION "BJ_Obj_SetCh"(p_id_bj_obj integer DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_obj%ROWTYPE := bj_require_obj(p_id_bj_obj, ARRAY[102]);
BEGIN
    UPDATE bj_obj
    SET datecheck = CASE WHEN p_id_user IS NULL THEN NULL ELSE localtimestamp(3) END,
        id_checker = CASE WHEN p_id_user IS NULL THEN NULL ELSE qrt_session_user() END
    WHERE id_bj_obj = v.id_bj_obj;
    RETURN 1;
END;
$$;

-- Copies the content of budget p_old_id into the empty budget p_new_id of the
-- same business (right 100): sections with their parents, sides, order and
-- markers; items with their objects, names, flags and order. Only an item
-- marked isDirect carries its opening value, plan and correction; an item
-- marked isInState (and not isDirect) of an account or counterparty takes as
-- opening value the object's balance at the new budget's start
-- (bj_object_balance); other values stay empty. The months of an isDirect
-- item (yearly budgets) go with it. No ties are copied.
CREATE OR REPLACE FUNCTION "BJ_Copy"(p_old_id integer DEFAULT NULL, p_new_id integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old bj_obj%ROWTYPE := bj_require_obj(p_old_id, ARRAY[100]);
    v_new bj_obj%ROWTYPE := bj_require_obj(p_new_id, ARRAY[100]);
    v_map jsonb := '{}';
    v_id integer;
    r record;
BEGIN
    IF v_old.id_bj_obj = v_new.id_bj_obj THEN
        RAISE EXCEPTION 'Бюджет нельзя копировать в самого себя';
    END IF;
    IF v_old.id_business <> v_new.id_business THEN
        RAISE EXCEPTION 'Бюджеты "%" и "%" относятся к разным бизнесам', v_old.name, v_new.name;
    END IF;
    IF EXISTS (SELECT 1 FROM bj_tree t WHERE t.id_bj_obj = v_new.id_bj_obj) THEN
        RAISE EXCEPTION 'Бюджет "%" не пуст: копировать можно только в новый бюджет', v_new.name;
    END IF;
    FOR r IN
        WITH RECURSIVE s AS (
            SELECT t.*, 0 AS lvl FROM bj_tree t WHERE t.id_bj_obj = v_old.id_bj_obj AND t.pid IS NULL
            UNION ALL
            SELECT t.*, s.lvl + 1 FROM bj_tree t JOIN s ON t.pid = s.id_bj_tree
        )
        SELECT * FROM s ORDER BY s.lvl, s.id_bj_tree
    LOOP
        INSERT INTO bj_tree (id_bj_obj, name, disabled, pid, isdeb, extid, ordnum)
        VALUES (v_new.id_bj_obj, r.name, r.disabled, (v_map ->> r.pid::text)::integer, r.isdeb, r.extid, r.ordnum)
        RETURNING id_bj_tree INTO v_id;
        v_map := v_map || jsonb_build_object(r.id_bj_tree::text, v_id);
    END LOOP;
    FOR r IN
        SELECT i.* FROM bj_item i JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree
        WHERE t.id_bj_obj = v_old.id_bj_obj
        ORDER BY i.id_bj_item
    LOOP
        INSERT INTO bj_item (id_bj_tree, name, disabled, id_acc, id_contragent, planin, plandelta, plancorrect,
                             isdirect, isinstate, needcalc, extid, ordnum)
        VALUES ((v_map ->> r.id_bj_tree::text)::integer, r.name, r.disabled, r.id_acc, r.id_contragent,
                CASE WHEN r.isdirect THEN r.planin
                     WHEN r.isinstate THEN bj_object_balance(r.id_acc, r.id_contragent, v_new.startdate::date) END,
                CASE WHEN r.isdirect THEN r.plandelta END, CASE WHEN r.isdirect THEN r.plancorrect END,
                r.isdirect, r.isinstate, r.needcalc, r.extid, r.ordnum)
        RETURNING id_bj_item INTO v_id;
        IF r.isdirect THEN
            INSERT INTO bj_item_month (id_bj_item, month, plandelta, plancorrect)
            SELECT v_id, m.month, m.plandelta, m.plancorrect FROM bj_item_month m WHERE m.id_bj_item = r.id_bj_item;
        END IF;
    END LOOP;
    RETURN 1;
END;
$$;

-- A section for a change: it must exist in a budget the session user sees,
-- where he holds one of the functions; a fixed section (ExtID -13) is refused.
CREATE OR REPLACE FUNCTION bj_require_section(p_id_bj_tree integer, p_funcs integer[]) RETURNS bj_tree
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v bj_tree%ROWTYPE;
BEGIN
    SELECT * INTO v FROM bj_tree t WHERE t.id_bj_tree = p_id_bj_tree;
    IF NOT FOUND OR bj_visible_obj(v.id_bj_obj) IS NULL THEN
        RAISE EXCEPTION 'Раздел бюджета % не найден', coalesce(p_id_bj_tree::text, '');
    END IF;
    PERFORM bj_require_obj(v.id_bj_obj, p_funcs);
    IF v.extid = -13 THEN
        RAISE EXCEPTION 'Раздел "%" закреплен: его нельзя изменять, удалять и дополнять', v.name;
    END IF;
    RETURN v;
END;
$$;

-- An item for a change, as bj_require_section: a fixed item is refused.
CREATE OR REPLACE FUNCTION bj_require_item(p_id_bj_item integer, p_funcs integer[]) RETURNS bj_item
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v bj_item%ROWTYPE;
    v_obj integer;
BEGIN
    SELECT i.* INTO v FROM bj_item i WHERE i.id_bj_item = p_id_bj_item;
    SELECT t.id_bj_obj INTO v_obj FROM bj_tree t WHERE t.id_bj_tree = v.id_bj_tree;
    IF v.id_bj_item IS NULL OR bj_visible_obj(v_obj) IS NULL THEN
        RAISE EXCEPTION 'Статья бюджета % не найдена', coalesce(p_id_bj_item::text, '');
    END IF;
    PERFORM bj_require_obj(v_obj, p_funcs);
    IF v.extid = -13 THEN
        RAISE EXCEPTION 'Статья "%" закреплена: ее нельзя изменять и удалять', bj_item_name(v.id_bj_item);
    END IF;
    RETURN v;
END;
$$;

-- Refuses a section name that is empty or taken under the parent
-- (bj_tree_clash).
CREATE OR REPLACE FUNCTION bj_check_section_name(p_id_bj_obj integer, p_id_bj_tree integer, p_pid integer,
                                                 p_isdeb boolean, p_name text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название раздела';
    END IF;
    IF bj_tree_clash(p_id_bj_obj, p_id_bj_tree, p_pid, p_isdeb, p_name) THEN
        RAISE EXCEPTION 'Раздел "%" уже есть на этом уровне бюджета', btrim(p_name);
    END IF;
END;
$$;

-- Creates a section of a budget (right 104): a base section of side p_isdeb,
-- or a child of section p_pid of the same budget, on its parent's side (a
-- parent of the other side or a fixed parent is refused). p_extid -13 makes it
-- fixed. Returns its id.
CREATE OR REPLACE FUNCTION "BJ_TreeAdd"(p_id_bj_obj integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                        p_pid integer DEFAULT NULL, p_isdeb boolean DEFAULT NULL,
                                        p_extid integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_obj bj_obj%ROWTYPE := bj_require_obj(p_id_bj_obj, ARRAY[104]);
    v_parent bj_tree%ROWTYPE;
    v_isdeb boolean := p_isdeb;
    v_id integer;
BEGIN
    IF p_pid IS NOT NULL THEN
        v_parent := bj_require_section(p_pid, ARRAY[104]);
        IF v_parent.id_bj_obj <> v_obj.id_bj_obj THEN
            RAISE EXCEPTION 'Раздел "%" относится к другому бюджету', v_parent.name;
        END IF;
        IF v_isdeb IS DISTINCT FROM v_parent.isdeb AND v_isdeb IS NOT NULL THEN
            RAISE EXCEPTION 'Раздел "%" относится к другой стороне бюджета', v_parent.name;
        END IF;
        v_isdeb := v_parent.isdeb;
    ELSIF v_isdeb IS NULL THEN
        RAISE EXCEPTION 'Не указано, доходы это или расходы';
    END IF;
    PERFORM bj_check_section_name(v_obj.id_bj_obj, NULL, p_pid, v_isdeb, p_name);
    INSERT INTO bj_tree (id_bj_obj, name, pid, isdeb, extid)
    VALUES (v_obj.id_bj_obj, btrim(p_name), p_pid, v_isdeb, p_extid)
    RETURNING id_bj_tree INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a section (right 102): its name and its parent, which must be a
-- section of the same budget and side, neither the section itself nor one
-- under it; no parent makes it a base section of its side. Its budget and
-- side stay (another budget or side is refused). Returns 1.
CREATE OR REPLACE FUNCTION "BJ_TreeEdit"(p_id_bj_tree integer DEFAULT NULL, p_id_bj_obj integer DEFAULT NULL,
                                         p_name varchar DEFAULT NULL, p_pid integer DEFAULT NULL,
                                         p_isdeb boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_tree%ROWTYPE := bj_require_section(p_id_bj_tree, ARRAY[102]);
    v_parent bj_tree%ROWTYPE;
BEGIN
    IF p_id_bj_obj IS NOT NULL AND p_id_bj_obj <> v.id_bj_obj THEN
        RAISE EXCEPTION 'Раздел "%" нельзя перенести в другой бюджет', v.name;
    END IF;
    IF p_isdeb IS NOT NULL AND p_isdeb <> v.isdeb THEN
        RAISE EXCEPTION 'Раздел "%" нельзя перенести на другую сторону бюджета', v.name;
    END IF;
    IF p_pid IS NOT NULL THEN
        v_parent := bj_require_section(p_pid, ARRAY[102]);
        IF v_parent.id_bj_obj <> v.id_bj_obj THEN
            RAISE EXCEPTION 'Раздел "%" относится к другому бюджету', v_parent.name;
        END IF;
        IF v_parent.isdeb <> v.isdeb THEN
            RAISE EXCEPTION 'Раздел "%" относится к другой стороне бюджета', v_parent.name;
        END IF;
        IF EXISTS (WITH RECURSIVE d AS (
                       SELECT v.id_bj_tree AS id
                       UNION ALL
                       SELECT t.id_bj_tree FROM bj_tree t JOIN d ON t.pid = d.id)
                   SELECT 1 FROM d WHERE d.id = p_pid) THEN
            RAISE EXCEPTION 'Раздел "%" нельзя вложить в самого себя или в свой подраздел', v.name;
        END IF;
    END IF;
    PERFORM bj_check_section_name(v.id_bj_obj, v.id_bj_tree, p_pid, v.isdeb, p_name);
    UPDATE bj_tree SET name = btrim(p_name), pid = p_pid WHERE id_bj_tree = v.id_bj_tree;
    RETURN 1;
END;
$$;

-- Deletes a section with the sections and items under it (right 104); ties
-- to its items become ties to no item. A section holding a fixed row is
-- refused. Returns 1.
CREATE OR REPLACE FUNCTION "BJ_TreeDel"(p_id_bj_tree integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_tree%ROWTYPE := bj_require_section(p_id_bj_tree, ARRAY[104]);
    v_fixed text;
BEGIN
    WITH RECURSIVE d AS (
        SELECT t.id_bj_tree FROM bj_tree t WHERE t.id_bj_tree = v.id_bj_tree
        UNION ALL
        SELECT t.id_bj_tree FROM bj_tree t JOIN d ON t.pid = d.id_bj_tree)
    SELECT coalesce(t.name, bj_item_name(i.id_bj_item)) INTO v_fixed
    FROM d
    LEFT JOIN bj_tree t ON t.id_bj_tree = d.id_bj_tree AND t.extid = -13
    LEFT JOIN bj_item i ON i.id_bj_tree = d.id_bj_tree AND i.extid = -13
    WHERE t.id_bj_tree IS NOT NULL OR i.id_bj_item IS NOT NULL
    LIMIT 1;
    IF v_fixed IS NOT NULL THEN
        RAISE EXCEPTION 'Раздел "%" содержит закрепленный элемент "%" и не может быть удален', v.name, v_fixed;
    END IF;
    DELETE FROM bj_tree WHERE id_bj_tree = v.id_bj_tree;
    RETURN 1;
END;
$$;

-- Order number of a section among its siblings (right 102). Returns 1.
CREATE OR REPLACE FUNCTION "BJ_TreeSetOrdNum"(p_id_bj_tree integer DEFAULT NULL, p_ordnum integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_tree%ROWTYPE := bj_require_section(p_id_bj_tree, ARRAY[102]);
BEGIN
    UPDATE bj_tree SET ordnum = p_ordnum WHERE id_bj_tree = v.id_bj_tree;
    RETURN 1;
END;
$$;

-- Refuses what an item may not hold: both an account and a counterparty, an
-- object of another business than the budget's, a plain item without a name.
CREATE OR REPLACE FUNCTION bj_check_item(p_id_business integer, p_name text, p_id_acc integer,
                                         p_id_contragent integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_acc IS NOT NULL AND p_id_contragent IS NOT NULL THEN
        RAISE EXCEPTION 'Статья бюджета относится либо к счету, либо к контрагенту';
    END IF;
    IF p_id_acc IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_acc = p_id_acc AND a.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Счет % не относится к бизнесу бюджета', p_id_acc;
    END IF;
    IF p_id_contragent IS NOT NULL AND NOT EXISTS (
           SELECT 1 FROM contragent c WHERE c.id_contragent = p_id_contragent AND c.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Контрагент % не относится к бизнесу бюджета', p_id_contragent;
    END IF;
    IF p_id_acc IS NULL AND p_id_contragent IS NULL AND coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не введено название статьи';
    END IF;
END;
$$;

-- Creates an item in a section (right 104; not in a fixed section): a plain
-- item with its name, or an item of an account or a counterparty, which keeps
-- no name of its own. p_needcalc true with no opening value fills the opening
-- value from the object's balance at the budget's start (bj_object_balance);
-- the flag is kept. Returns its id.
CREATE OR REPLACE FUNCTION "BJ_ItemAdd"(p_id_bj_tree integer DEFAULT NULL, p_name varchar DEFAULT NULL,
                                        p_id_contragent integer DEFAULT NULL, p_id_acc integer DEFAULT NULL,
                                        p_planin numeric DEFAULT NULL, p_plandelta numeric DEFAULT NULL,
                                        p_plancorrect numeric DEFAULT NULL, p_isdirect boolean DEFAULT NULL,
                                        p_isinstate boolean DEFAULT NULL, p_needcalc boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_sec bj_tree%ROWTYPE := bj_require_section(p_id_bj_tree, ARRAY[104]);
    v_obj bj_obj%ROWTYPE := bj_visible_obj(v_sec.id_bj_obj);
    v_planin numeric := p_planin;
    v_id integer;
BEGIN
    PERFORM bj_check_item(v_obj.id_business, p_name, p_id_acc, p_id_contragent);
    IF coalesce(p_needcalc, false) AND v_planin IS NULL THEN
        v_planin := bj_object_balance(p_id_acc, p_id_contragent, v_obj.startdate::date);
    END IF;
    INSERT INTO bj_item (id_bj_tree, name, id_acc, id_contragent, planin, plandelta, plancorrect, isdirect,
                         isinstate, needcalc)
    VALUES (v_sec.id_bj_tree, CASE WHEN p_id_acc IS NULL AND p_id_contragent IS NULL THEN btrim(p_name) END,
            p_id_acc, p_id_contragent, v_planin, p_plandelta, p_plancorrect, coalesce(p_isdirect, false),
            coalesce(p_isinstate, false), coalesce(p_needcalc, false))
    RETURNING id_bj_item INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes an item (not a fixed one). Right 102 changes everything: section
-- (of the same budget, not fixed), name, object, values and flags. Right 103
-- alone changes the correction only: any other field that differs is
-- refused. Returns 1.
CREATE OR REPLACE FUNCTION "BJ_ItemEdit"(p_id_bj_item integer DEFAULT NULL, p_id_bj_tree integer DEFAULT NULL,
                                         p_name varchar DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
                                         p_id_acc integer DEFAULT NULL, p_planin numeric DEFAULT NULL,
                                         p_plandelta numeric DEFAULT NULL, p_plancorrect numeric DEFAULT NULL,
                                         p_isdirect boolean DEFAULT NULL, p_isinstate boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_item%ROWTYPE := bj_require_item(p_id_bj_item, ARRAY[102, 103]);
    v_sec bj_tree%ROWTYPE;
    v_obj bj_obj%ROWTYPE;
    v_name varchar := CASE WHEN p_id_acc IS NULL AND p_id_contragent IS NULL THEN btrim(p_name) END;
BEGIN
    SELECT * INTO v_sec FROM bj_tree t WHERE t.id_bj_tree = v.id_bj_tree;
    v_obj := bj_visible_obj(v_sec.id_bj_obj);
    IF NOT (qrt_is_admin() OR qrt_has_right(102, v_obj.id_business)) THEN
        IF p_id_bj_tree IS DISTINCT FROM v.id_bj_tree OR v_name IS DISTINCT FROM v.name
           OR p_id_acc IS DISTINCT FROM v.id_acc OR p_id_contragent IS DISTINCT FROM v.id_contragent
           OR p_planin IS DISTINCT FROM v.planin OR p_plandelta IS DISTINCT FROM v.plandelta
           OR coalesce(p_isdirect, false) <> v.isdirect OR coalesce(p_isinstate, false) <> v.isinstate THEN
            RAISE EXCEPTION 'Вы можете изменить у статьи "%" только коррекцию', bj_item_name(v.id_bj_item);
        END IF;
    END IF;
    IF p_id_bj_tree IS DISTINCT FROM v.id_bj_tree THEN
        v_sec := bj_require_section(p_id_bj_tree, ARRAY[102]);
        IF v_sec.id_bj_obj <> v_obj.id_bj_obj THEN
            RAISE EXCEPTION 'Раздел "%" относится к другому бюджету', v_sec.name;
        END IF;
    END IF;
    PERFORM bj_check_item(v_obj.id_business, p_name, p_id_acc, p_id_contragent);
    UPDATE bj_item
    SET id_bj_tree = v_sec.id_bj_tree, name = v_name, id_acc = p_id_acc, id_contragent = p_id_contragent,
        planin = p_planin, plandelta = p_plandelta, plancorrect = p_plancorrect,
        isdirect = coalesce(p_isdirect, false), isinstate = coalesce(p_isinstate, false)
    WHERE id_bj_item = v.id_bj_item;
    RETURN 1;
END;
$$;

-- Deletes an item (right 104; not a fixed one); its ties become ties to no
-- item. Returns 1.
CREATE OR REPLACE FUNCTION "BJ_ItemDel"(p_id_bj_item integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_item%ROWTYPE := bj_require_item(p_id_bj_item, ARRAY[104]);
BEGIN
    DELETE FROM bj_item WHERE id_bj_item = v.id_bj_item;
    RETURN 1;
END;
$$;

-- Order number of an item among its siblings (right 102). Returns 1.
CREATE OR REPLACE FUNCTION "BJ_ItemSetOrdNum"(p_id_bj_item integer DEFAULT NULL, p_ordnum integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_item%ROWTYPE := bj_require_item(p_id_bj_item, ARRAY[102]);
BEGIN
    UPDATE bj_item SET ordnum = p_ordnum WHERE id_bj_item = v.id_bj_item;
    RETURN 1;
END;
$$;

-- Marks an item (right 102; not a fixed one): a flag given as true is set, a
-- NULL one stays. Returns 1.
CREATE OR REPLACE FUNCTION "BJ_ItemEdit_Check"(p_id_bj_item integer DEFAULT NULL, p_isdirect boolean DEFAULT NULL,
                                               p_isinstate boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v bj_item%ROWTYPE := bj_require_item(p_id_bj_item, ARRAY[102]);
BEGIN
    UPDATE bj_item
    SET isdirect = coalesce(p_isdirect, isdirect), isinstate = coalesce(p_isinstate, isinstate)
    WHERE id_bj_item = v.id_bj_item;
    RETURN 1;
END;
$$;
