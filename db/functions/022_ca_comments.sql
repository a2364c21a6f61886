-- Comments and contacts of counterparties and representatives, written by the
-- update statements of the comment and contact lists. Every change needs right 10
-- in the owner's business; the author of a comment is the session user and its
-- date the server's clock, whatever the client sent.

-- Business of a counterparty or representative that the session user may see;
-- raises when there is none.
CREATE OR REPLACE FUNCTION ref_comment_owner_business(p_id_contragent integer, p_id_repr integer)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    IF p_id_contragent IS NOT NULL THEN
        SELECT c.id_business INTO v_bsn FROM contragent c
        WHERE c.id_contragent = p_id_contragent AND ref_ca_visible(c.id_contragent);
        IF v_bsn IS NULL THEN
            RAISE EXCEPTION 'Контрагент не найден';
        END IF;
    ELSE
        SELECT r.id_business INTO v_bsn FROM repr r
        WHERE r.id_repr = p_id_repr AND ref_ca_visible(r.id_contragent);
        IF v_bsn IS NULL THEN
            RAISE EXCEPTION 'Представитель не найден';
        END IF;
    END IF;
    RETURN v_bsn;
END;
$$;

-- A comment text must hold more than blanks and line breaks; the type is 0, 1 or -1.
CREATE OR REPLACE FUNCTION ref_check_comment(p_comment text, p_commenttype integer) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF p_comment IS NULL OR btrim(p_comment, E' \t\r\n') = '' THEN
        RAISE EXCEPTION 'Не задан текст комментария';
    END IF;
    IF length(p_comment) > 255 THEN
        RAISE EXCEPTION 'Комментарий длиннее 255 символов';
    END IF;
    IF p_commenttype IS NOT NULL AND p_commenttype NOT IN (-1, 0, 1) THEN
        RAISE EXCEPTION 'Неверный тип комментария: %', p_commenttype;
    END IF;
END;
$$;

-- A contact needs a person and a phone or an e-mail.
CREATE OR REPLACE FUNCTION ref_check_contact(p_fio text, p_phone text, p_email text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF btrim(coalesce(p_fio, '')) = '' THEN
        RAISE EXCEPTION 'Не задано контактное лицо';
    END IF;
    IF btrim(coalesce(p_phone, '')) = '' AND btrim(coalesce(p_email, '')) = '' THEN
        RAISE EXCEPTION 'Не задан ни телефон, ни e-mail контакта';
    END IF;
END;
$$;

-- Adds a comment of exactly one owner; returns its id.
CREATE OR REPLACE FUNCTION ref_comment_add(p_id_contragent integer, p_id_repr integer,
                                           p_comment text, p_commenttype integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(ref_comment_owner_business(p_id_contragent, p_id_repr));
    PERFORM ref_check_comment(p_comment, p_commenttype);
    INSERT INTO ca_comment (id_contragent, id_repr, comment, commenttype, datecreate, id_user)
    VALUES (p_id_contragent, p_id_repr, p_comment, coalesce(p_commenttype, 0), localtimestamp(3),
            qrt_session_user())
    RETURNING id_comment INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes the text and type of a comment of the given kind of owner (NULL: either);
-- an owner given must be the comment's own.
CREATE OR REPLACE FUNCTION ref_comment_edit(p_id_comment integer, p_of_repr boolean, p_id_contragent integer,
                                            p_id_repr integer, p_comment text, p_commenttype integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v ca_comment%ROWTYPE;
BEGIN
    SELECT * INTO v FROM ca_comment m WHERE m.id_comment = p_id_comment FOR UPDATE;
    IF NOT FOUND
       OR (v.id_repr IS NOT NULL) <> coalesce(p_of_repr, v.id_repr IS NOT NULL)
       OR (p_id_contragent IS NOT NULL AND v.id_contragent IS DISTINCT FROM p_id_contragent)
       OR (p_id_repr IS NOT NULL AND v.id_repr IS DISTINCT FROM p_id_repr) THEN
        RAISE EXCEPTION 'Комментарий не найден';
    END IF;
    PERFORM ref_require_right(ref_comment_owner_business(v.id_contragent, v.id_repr));
    PERFORM ref_check_comment(p_comment, p_commenttype);
    UPDATE ca_comment m
    SET comment = p_comment, commenttype = coalesce(p_commenttype, 0), id_user = qrt_session_user()
    WHERE m.id_comment = p_id_comment;
    RETURN 1;
END;
$$;

-- Deletes a comment of the given kind of owner (counterparty or representative).
CREATE OR REPLACE FUNCTION ref_comment_del(p_id_comment integer, p_of_repr boolean) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v ca_comment%ROWTYPE;
BEGIN
    SELECT * INTO v FROM ca_comment m WHERE m.id_comment = p_id_comment FOR UPDATE;
    IF NOT FOUND OR (v.id_repr IS NOT NULL) <> p_of_repr THEN
        RAISE EXCEPTION 'Комментарий не найден';
    END IF;
    PERFORM ref_require_right(ref_comment_owner_business(v.id_contragent, v.id_repr));
    DELETE FROM ca_comment m WHERE m.id_comment = p_id_comment;
    RETURN 1;
END;
$$;

-- Adds a contact of exactly one owner; returns its id.
CREATE OR REPLACE FUNCTION ref_contact_add(p_id_contragent integer, p_id_repr integer, p_fio text,
                                           p_post text, p_phone text, p_email text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM ref_require_right(ref_comment_owner_business(p_id_contragent, p_id_repr));
    PERFORM ref_check_contact(p_fio, p_phone, p_email);
    INSERT INTO ca_contact (id_contragent, id_repr, fio, post, phone, email)
    VALUES (p_id_contragent, p_id_repr, p_fio, p_post, p_phone, p_email)
    RETURNING id_contact INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a contact of the given kind of owner; an owner given must be its own.
CREATE OR REPLACE FUNCTION ref_contact_edit(p_id_contact integer, p_of_repr boolean,
                                            p_id_contragent integer, p_id_repr integer, p_fio text, p_post text, p_phone text, p_email text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v ca_contact%ROWTYPE;
BEGIN
    SELECT * INTO v FROM ca_contact t WHERE t.id_contact = p_id_contact FOR UPDATE;
    IF NOT FOUND
       OR (v.id_repr IS NOT NULL) <> p_of_repr
       OR (p_id_contragent IS NOT NULL AND v.id_contragent IS DISTINCT FROM p_id_contragent)
       OR (p_id_repr IS NOT NULL AND v.id_repr IS DISTINCT FROM p_id_repr) THEN
        RAISE EXCEPTION 'Контакт не найден';
    END IF;
    PERFORM ref_require_right(ref_comment_owner_business(v.id_contragent, v.id_repr));
    PERFORM ref_check_contact(p_fio, p_phone, p_email);
    UPDATE ca_contact t
    SET fio = p_fio, post = p_post, phone = p_phone, email = p_email
    WHERE t.id_contact = p_id_contact;
    RETURN 1;
END;
$$;

-- Deletes a contact of the given kind of owner.
CREATE OR REPLACE FUNCTION ref_contact_del(p_id_contact integer, p_of_repr boolean) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v ca_contact%ROWTYPE;
BEGIN
    SELECT * INTO v FROM ca_contact t WHERE t.id_contact = p_id_contact FOR UPDATE;
    IF NOT FOUND OR (v.id_repr IS NOT NULL) <> p_of_repr THEN
        RAISE EXCEPTION 'Контакт не найден';
    END IF;
    PERFORM ref_require_right(ref_comment_owner_business(v.id_contragent, v.id_repr));
    DELETE FROM ca_contact t WHERE t.id_contact = p_id_contact;
    RETURN 1;
END;
$$;

-- Counterparty comment: add (new id), change, delete. The change also serves the
-- representative's comment list, which names the comment with "@id_Repr".
CREATE OR REPLACE FUNCTION "CA_CommentAdd"(p_id_contragent integer DEFAULT NULL, p_comment varchar DEFAULT NULL,
                                           p_commenttype integer DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_comment_add(p_id_contragent, NULL, p_comment, p_commenttype)
$$;

-- Changes a counterparty comment, or a representative comment when "@id_Repr" names one.
CREATE OR REPLACE FUNCTION "CA_CommentEdit"(p_id_comment integer DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
                                            p_comment varchar DEFAULT NULL, p_commenttype integer DEFAULT NULL,
                                            p_id_user integer DEFAULT NULL, p_id_repr integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_comment_edit(p_id_comment, NULL, p_id_contragent, p_id_repr, p_comment, p_commenttype)
$$;

-- Deletes a counterparty comment.
CREATE OR REPLACE FUNCTION "CA_CommentDel"(p_id_comment integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_comment_del(p_id_comment, false)
$$;

-- Counterparty contact: add (new id), change, delete.
CREATE OR REPLACE FUNCTION "CA_ContactAdd"(p_id_contragent integer DEFAULT NULL, p_fio varchar DEFAULT NULL,
                                           p_post varchar DEFAULT NULL, p_phone varchar DEFAULT NULL,
                                           p_email varchar DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_contact_add(p_id_contragent, NULL, p_fio, p_post, p_phone, p_email)
$$;

-- Changes a counterparty contact.
CREATE OR REPLACE FUNCTION "CA_ContactEdit"(p_id_contact integer DEFAULT NULL, p_id_contragent integer DEFAULT NULL,
                                            p_fio varchar DEFAULT NULL, p_post varchar DEFAULT NULL,
                                            p_phone varchar DEFAULT NULL, p_email varchar DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_contact_edit(p_id_contact, false, p_id_contragent, NULL, p_fio, p_post, p_phone, p_email)
$$;

-- Deletes a counterparty contact.
CREATE OR REPLACE FUNCTION "CA_ContactDel"(p_id_contact integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_contact_del(p_id_contact, false)
$$;

-- Representative comment: add (new id), change, delete. "CA_CommentEdit" with
-- "@id_Repr" changes it as well.
CREATE OR REPLACE FUNCTION "CA_ReprCommentAdd"(p_id_repr integer DEFAULT NULL, p_comment varchar DEFAULT NULL,
                                               p_commenttype integer DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_comment_add(NULL, p_id_repr, p_comment, p_commenttype)
$$;

-- Changes a representative comment.
CREATE OR REPLACE FUNCTION "CA_ReprCommentEdit"(p_id_comment integer DEFAULT NULL, p_id_repr integer DEFAULT NULL,
                                                p_comment varchar DEFAULT NULL, p_commenttype integer DEFAULT NULL,
                                                p_id_user integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_comment_edit(p_id_comment, true, NULL, p_id_repr, p_comment, p_commenttype)
$$;

-- Deletes a representative comment.
CREATE OR REPLACE FUNCTION "CA_ReprCommentDel"(p_id_comment integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_comment_del(p_id_comment, true)
$$;

-- Representative contact: add (new id), change, delete.
CREATE OR REPLACE FUNCTION "CA_ReprContactAdd"(p_id_repr integer DEFAULT NULL, p_fio varchar DEFAULT NULL,
                                               p_post varchar DEFAULT NULL, p_phone varchar DEFAULT NULL,
                                               p_email varchar DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_contact_add(NULL, p_id_repr, p_fio, p_post, p_phone, p_email)
$$;

-- Changes a representative contact.
CREATE OR REPLACE FUNCTION "CA_ReprContactEdit"(p_id_contact integer DEFAULT NULL, p_id_repr integer DEFAULT NULL,
                                                p_fio varchar DEFAULT NULL, p_post varchar DEFAULT NULL,
                                                p_phone varchar DEFAULT NULL, p_email varchar DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_contact_edit(p_id_contact, true, NULL, p_id_repr, p_fio, p_post, p_phone, p_email)
$$;

-- Deletes a representative contact.
CREATE OR REPLACE FUNCTION "CA_ReprContactDel"(p_id_contact integer DEFAULT NULL)
RETURNS integer
LANGUAGE sql AS $$
    SELECT ref_contact_del(p_id_contact, true)
$$;
