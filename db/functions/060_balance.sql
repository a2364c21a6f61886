-- Balance closings and the operations behind the balance's figures. A closing
-- is read only in a business where the session user holds the balance right
-- (15); one is recorded only with the closing right (12).

-- Refuses a missing business (NULL or a selector below 1) with the text the
-- balance windows show.
CREATE OR REPLACE FUNCTION bln_require_business(p_id_business integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_id_business IS NULL OR p_id_business < 1 THEN
        RAISE EXCEPTION 'Выберите бизнес';
    END IF;
END;
$$;

-- Records the closing of a business's balance at a moment (the balance report
-- calls it with its moment, then stores its rows in bln_rez_row under the id it
-- returns). Demands the closing right (12) in that business; a second closing
-- at the same moment is refused. Name is the business's name.
CREATE OR REPLACE FUNCTION bln_rez_save(p_id_business integer, p_date timestamp) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM bln_require_business(p_id_business);
    IF p_date IS NULL THEN
        RAISE EXCEPTION 'Не указан момент закрытия баланса';
    END IF;
    PERFORM qrt_require_right(ARRAY[12], p_id_business);
    IF EXISTS (SELECT 1 FROM bln_rez r WHERE r.id_business = p_id_business AND r.datecreate = p_date) THEN
        RAISE EXCEPTION 'Баланс бизнеса на % уже закрыт', to_char(p_date, 'DD.MM.YYYY HH24:MI:SS');
    END IF;
    INSERT INTO bln_rez (id_business, datecreate, id_user, name)
    SELECT b.id_business, p_date, qrt_session_user(), b.name FROM business b WHERE b.id_business = p_id_business
    RETURNING id_rez INTO v_id;
    RETURN v_id;
END;
$$;

-- The balance rows stored by a closing, in the balance's row shape and order;
-- only for a user with the balance right (15) in the closing's business.
CREATE OR REPLACE FUNCTION bln_rez_rows(p_id_rez integer)
RETURNS SETOF bln_rez_row
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    SELECT r.id_business INTO v_bsn FROM bln_rez r WHERE r.id_rez = p_id_rez;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Закрытие баланса не найдено';
    END IF;
    PERFORM qrt_require_right(ARRAY[15], v_bsn);
    RETURN QUERY SELECT * FROM bln_rez_row w WHERE w.id_rez = p_id_rez ORDER BY w.roword, w.id;
END;
$$;

-- The closings of one business whose moment lies from p_datefrom to
-- p_dateto (both as sent), oldest first. A business is required and the
-- session user must hold the balance right (15) in it.
CREATE OR REPLACE FUNCTION "BLN_RezGetList"(p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
                                            p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_rez integer, datecreate timestamp(3), id_business integer, name varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM bln_require_business(p_id_business);
    PERFORM qrt_require_right(ARRAY[15], p_id_business);
    RETURN QUERY
    SELECT r.id_rez, r.datecreate, r.id_business, r.name
    FROM bln_rez r
    WHERE r.id_business = p_id_business
      AND (p_datefrom IS NULL OR r.datecreate >= p_datefrom)
      AND (p_dateto IS NULL OR r.datecreate <= p_dateto)
    ORDER BY r.datecreate, r.id_rez;
END;
$$;

-- The figure a balance-detail switch picks, the first set in the order of the
-- detail window's caption: 1 raw-material costs, 2 other costs, 3 exchange
-- differences, 4 profit, 5 receipt from production, 6 loss; 0 none (every
-- operation).
CREATE OR REPLACE FUNCTION bln_detail_figure(p_israwz boolean, p_isnotrawz boolean, p_iscrn boolean,
                                             p_isup boolean, p_isinfrommanuf boolean, p_isdown boolean)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_israwz THEN 1 WHEN p_isnotrawz THEN 2 WHEN p_iscrn THEN 3 WHEN p_isup THEN 4
                WHEN p_isinfrommanuf THEN 5 WHEN p_isdown THEN 6 ELSE 0 END
$$;

-- Row of a balance detail: the figure's share (WorkSum) before the journal row.

CREATE OR REPLACE VIEW bln_detail AS
SELECT NULL::double precision AS worksum, j.* FROM op_journal j WHERE false;
