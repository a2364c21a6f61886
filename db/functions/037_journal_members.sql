-- Bulk changes the operations journal makes over the rows a user selected:
-- one call per action over a list of operation ids. Each operation is changed
-- whole or not at all (its own sub-transaction) under the same rules as the
-- single change (rights, state, open day, stock); the others go on. The
-- answer lists the refused operations, one line each: the id, a tab and the
-- reason; an empty text means every operation went through.

-- One operation's step of a bulk action ('visa', 'unvisa', 'delete'; a delete
-- of an approved operation removes its visa first) in a sub-transaction:
-- NULL when it went through, else the reason it was refused.
CREATE OR REPLACE FUNCTION op_bulk_step(p_action text, p_id_oper integer) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
    BEGIN
        IF p_action = 'visa' THEN
            PERFORM "OP_OperSetCheckDate_v2"(p_id_oper);
        ELSIF p_action = 'unvisa' THEN
            PERFORM "OP_OperDelCheckDate_v2"(p_id_oper);
        ELSIF p_action = 'delete' THEN
            IF EXISTS (SELECT 1 FROM oper o WHERE o.id_oper = p_id_oper AND o.checkdate IS NOT NULL
                       AND NOT o.deleted) THEN
                PERFORM "OP_OperDelCheckDate_v2"(p_id_oper);
            END IF;
            PERFORM "OP_OperDel"(p_id_oper);
        ELSE
            RAISE EXCEPTION 'Неизвестное действие: %', p_action;
        END IF;
        RETURN NULL;
    EXCEPTION WHEN others THEN
        RETURN SQLERRM;
    END;
END;
$$;

-- Runs a bulk action over the listed operations ("1,2,3"; refused unless
-- digits and commas), each id once in the order given; answers the refused
-- ones as "id<TAB>reason" lines.
CREATE OR REPLACE FUNCTION op_bulk_run(p_action text, p_id_operlist text) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
    v_reason text;
    v_refused text[] := '{}';
BEGIN
    FOR v_id IN
        SELECT u.id FROM unnest(qrt_require_id_list(p_id_operlist)) WITH ORDINALITY AS u(id, n)
        GROUP BY u.id ORDER BY min(u.n)
    LOOP
        v_reason := op_bulk_step(p_action, v_id);
        IF v_reason IS NOT NULL THEN
            v_refused := v_refused || (v_id::text || E'\t' || replace(replace(v_reason, E'\r', ' '), E'\n', ' '));
        END IF;
    END LOOP;
    RETURN array_to_string(v_refused, E'\n');
END;
$$;

-- Approves the listed operations ("Визировать выделенное").
CREATE OR REPLACE FUNCTION "OP_OperListSetCheckDate"(p_id_operlist text DEFAULT NULL) RETURNS text
LANGUAGE sql AS $$
    SELECT op_bulk_run('visa', p_id_operlist)
$$;

-- Removes the visa of the listed operations ("Развизировать выделенные").
CREATE OR REPLACE FUNCTION "OP_OperListDelCheckDate"(p_id_operlist text DEFAULT NULL) RETURNS text
LANGUAGE sql AS $$
    SELECT op_bulk_run('unvisa', p_id_operlist)
$$;

-- Deletes the listed operations ("Удалить выделенные"), an approved one after
-- removing its visa.
CREATE OR REPLACE FUNCTION "OP_OperListDel"(p_id_operlist text DEFAULT NULL) RETURNS text
LANGUAGE sql AS $$
    SELECT op_bulk_run('delete', p_id_operlist)
$$;
