-- Messages: writing, answering, read marks and closing. The author is the
-- session user; the responder is whoever holds the administrator flag or
-- function 27 in any business. A closed message changes no more.

-- Whether the session user answers messages.
CREATE OR REPLACE FUNCTION qrt_msg_responder() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT qrt_is_admin() OR qrt_has_right(27, NULL)
$$;

-- The message to change, locked; refuses an unknown or closed one.
CREATE OR REPLACE FUNCTION qrt_msg_open_for_change(p_id_msg integer) RETURNS msg
LANGUAGE plpgsql AS $$
DECLARE
    v msg;
BEGIN
    SELECT * INTO v FROM msg m WHERE m.id_msg = p_id_msg FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Сообщение не найдено';
    END IF;
    IF v.dateclose IS NOT NULL THEN
        RAISE EXCEPTION 'Сообщение закрыто и больше не изменяется';
    END IF;
    RETURN v;
END;
$$;

-- Refuses a status that does not exist (NULL: none).
CREATE OR REPLACE FUNCTION qrt_msg_check_state(p_id_state integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_id_state IS NOT NULL AND NOT EXISTS (SELECT 1 FROM msg_state s WHERE s.id_state = p_id_state) THEN
        RAISE EXCEPTION 'Статус сообщения % не найден', p_id_state;
    END IF;
END;
$$;

-- Writes a message of the session user (the user argument is ignored); the
-- answer, status, read mark and closing date count only for a responder.
-- Returns the new id.
CREATE OR REPLACE FUNCTION "MSG_Add"(p_body text DEFAULT NULL, p_id_user integer DEFAULT NULL,
                                     p_wasread boolean DEFAULT NULL, p_dateclose timestamp DEFAULT NULL,
                                     p_repbody text DEFAULT NULL, p_id_state integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_responder boolean := qrt_msg_responder();
    v_id integer;
BEGIN
    IF qrt_session_user() IS NULL THEN
        RAISE EXCEPTION 'Вход в систему не выполнен';
    END IF;
    IF coalesce(btrim(p_body), '') = '' THEN
        RAISE EXCEPTION 'Не введено сообщение';
    END IF;
    IF v_responder THEN
        PERFORM qrt_msg_check_state(p_id_state);
    END IF;
    INSERT INTO msg (body, id_user, wasread, dateclose, repbody, id_state)
    VALUES (p_body, qrt_session_user(),
            v_responder AND coalesce(p_wasread, false),
            CASE WHEN v_responder THEN p_dateclose END,
            CASE WHEN v_responder THEN nullif(p_repbody, '') END,
            CASE WHEN v_responder THEN p_id_state END)
    RETURNING id_msg INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a message; the stored author stays (the user argument is ignored).
-- The author changes the text while the message is unread and open; a
-- responder changes the answer, status, read mark and closing date of an open
-- message. Anything else is refused. Returns 1.
CREATE OR REPLACE FUNCTION "MSG_Edit"(p_id_msg integer DEFAULT NULL, p_body text DEFAULT NULL,
                                      p_id_user integer DEFAULT NULL, p_wasread boolean DEFAULT NULL,
                                      p_dateclose timestamp DEFAULT NULL, p_repbody text DEFAULT NULL,
                                      p_id_state integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v msg := qrt_msg_open_for_change(p_id_msg);
    v_responder boolean := qrt_msg_responder();
    v_text_changed boolean := p_body IS DISTINCT FROM v.body;
    v_reply_changed boolean := nullif(p_repbody, '') IS DISTINCT FROM v.repbody
                               OR p_id_state IS DISTINCT FROM v.id_state
                               OR coalesce(p_wasread, false) <> v.wasread
                               OR p_dateclose IS NOT NULL;
BEGIN
    IF v_text_changed THEN
        IF v.id_user IS DISTINCT FROM qrt_session_user() THEN
            RAISE EXCEPTION 'Текст сообщения может изменить только его автор';
        END IF;
        IF v.wasread THEN
            RAISE EXCEPTION 'Сообщение уже прочитано: его текст больше не изменяется';
        END IF;
        IF coalesce(btrim(p_body), '') = '' THEN
            RAISE EXCEPTION 'Не введено сообщение';
        END IF;
    END IF;
    IF v_reply_changed AND NOT v_responder THEN
        RAISE EXCEPTION 'У вас нет прав на операцию "Ответы на сообщения пользователей"';
    END IF;
    IF NOT v_text_changed AND NOT v_reply_changed AND NOT v_responder
       AND v.id_user IS DISTINCT FROM qrt_session_user() THEN
        RAISE EXCEPTION 'Изменить сообщение может только его автор';
    END IF;
    PERFORM qrt_msg_check_state(p_id_state);
    UPDATE msg m
    SET body = p_body, wasread = coalesce(p_wasread, false), dateclose = p_dateclose,
        repbody = nullif(p_repbody, ''), id_state = p_id_state
    WHERE m.id_msg = p_id_msg;
    RETURN 1;
END;
$$;

-- Closes an open message (responder only) at the given time, now when none
-- is given. Returns 1.
CREATE OR REPLACE FUNCTION "MSG_SetClosed"(p_id_msg integer DEFAULT NULL, p_dateclose timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF NOT qrt_msg_responder() THEN
        RAISE EXCEPTION 'У вас нет прав на операцию "Ответы на сообщения пользователей"';
    END IF;
    PERFORM qrt_msg_open_for_change(p_id_msg);
    UPDATE msg m SET dateclose = coalesce(p_dateclose, localtimestamp(3)) WHERE m.id_msg = p_id_msg;
    RETURN 1;
END;
$$;

-- Sets or clears the read mark of an open message (responder only). Returns 1.
CREATE OR REPLACE FUNCTION "MSG_SetWasRead"(p_id_msg integer DEFAULT NULL, p_wasread boolean DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF NOT qrt_msg_responder() THEN
        RAISE EXCEPTION 'У вас нет прав на операцию "Ответы на сообщения пользователей"';
    END IF;
    PERFORM qrt_msg_open_for_change(p_id_msg);
    UPDATE msg m SET wasread = coalesce(p_wasread, false) WHERE m.id_msg = p_id_msg;
    RETURN 1;
END;
$$;

-- The message list: every filter left NULL does not filter. p_closed is
-- inverted as the list's choices send it: false the closed messages, true
-- the open ones. p_id_user is an author filter; the dates bound the writing
-- time, both ends included.
CREATE OR REPLACE FUNCTION "MSG_GetList"(p_wasread boolean DEFAULT NULL, p_closed boolean DEFAULT NULL,
                                         p_id_user integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
                                         p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_msg integer, body varchar, datecreate timestamp(3), id_user integer, fio varchar,
               wasread boolean, repbody varchar, id_state integer, statename varchar, dateclose timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT m.id_msg, m.body, m.datecreate, m.id_user,
           concat_ws(' ', nullif(u.lastname, ''), nullif(u.firstname, ''), nullif(u.middlename, ''))::varchar,
           m.wasread, m.repbody, m.id_state, s.statename, m.dateclose
    FROM msg m
    JOIN users u ON u.id_user = m.id_user
    LEFT JOIN msg_state s ON s.id_state = m.id_state
    WHERE (p_datefrom IS NULL OR m.datecreate >= p_datefrom)
      AND (p_dateto IS NULL OR m.datecreate <= p_dateto)
      AND (p_wasread IS NULL OR m.wasread = p_wasread)
      AND (p_closed IS NULL OR (m.dateclose IS NULL) = p_closed)
      AND (p_id_user IS NULL OR m.id_user = p_id_user)
    ORDER BY m.datecreate, m.id_msg
$$;

-- One message with its author's name and status; no row for an unknown id.
CREATE OR REPLACE FUNCTION "MSG_GetProp"(p_id_msg integer DEFAULT NULL)
RETURNS TABLE (id_msg integer, body varchar, datecreate timestamp(3), id_user integer, fio varchar,
               wasread boolean, repbody varchar, id_state integer, statename varchar, dateclose timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT m.id_msg, m.body, m.datecreate, m.id_user,
           concat_ws(' ', nullif(u.lastname, ''), nullif(u.firstname, ''), nullif(u.middlename, ''))::varchar,
           m.wasread, m.repbody, m.id_state, s.statename, m.dateclose
    FROM msg m
    JOIN users u ON u.id_user = m.id_user
    LEFT JOIN msg_state s ON s.id_state = m.id_state
    WHERE m.id_msg = p_id_msg
$$;

-- The message statuses in their order.
CREATE OR REPLACE FUNCTION "MSG_GetStates"()
RETURNS TABLE (id_state integer, statename varchar, ordnum integer)
LANGUAGE sql STABLE AS $$
    SELECT s.id_state, s.statename, s.ordnum FROM msg_state s ORDER BY s.ordnum, s.id_state
$$;
