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
