-- Printed documents of ten kinds: add, change, delete and read a header, read
-- and change its goods lines. A new document belongs to the business of its
-- operation and names its creator from the session; a change keeps business
-- and creator. Every function needs right 26 in the document's business; lines
-- are reached only through their document. An unknown document is refused
-- with "Документ не найден".

-- The business of a document of one kind, after the session user's right 26
-- there; an unknown document (a NULL id included) is refused.
CREATE OR REPLACE FUNCTION doc_business(p_kind integer, p_id integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    v_bsn := CASE p_kind
        WHEN 1 THEN (SELECT h.id_business FROM doc_account h WHERE h.id_account = p_id)
        WHEN 2 THEN (SELECT h.id_business FROM doc_actcl h WHERE h.id_actcl = p_id)
        WHEN 3 THEN (SELECT h.id_business FROM doc_af h WHERE h.id_af = p_id)
        WHEN 4 THEN (SELECT h.id_business FROM doc_finalact h WHERE h.id_finalact = p_id)
        WHEN 5 THEN (SELECT h.id_business FROM doc_invoice h WHERE h.id_invoice = p_id)
        WHEN 6 THEN (SELECT h.id_business FROM doc_pay_in h WHERE h.id_pay_in = p_id)
        WHEN 7 THEN (SELECT h.id_business FROM doc_warrant h WHERE h.id_warrant = p_id)
        WHEN 8 THEN (SELECT h.id_business FROM doc_wbill h WHERE h.id_wbill = p_id)
        WHEN 9 THEN (SELECT h.id_business FROM doc_whord h WHERE h.id_whord = p_id)
        WHEN 10 THEN (SELECT h.id_business FROM doc_upd h WHERE h.id_upd = p_id)
    END;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Документ не найден';
    END IF;
    PERFORM doc_require_right(v_bsn);
    RETURN v_bsn;
END;
$$;

-- The business a document is saved in: its operation's, after right 26 there
-- and the check that the organisation belongs to it.
CREATE OR REPLACE FUNCTION doc_save_business(p_id_oper integer, p_id_doc_org integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer := doc_oper_business(p_id_oper);
BEGIN
    PERFORM doc_require_right(v_bsn);
    PERFORM doc_check_org(p_id_doc_org, v_bsn);
    RETURN v_bsn;
END;
$$;

-- A changed document's business: the stored one (right 26 there); a new
-- operation must belong to it and so must the organisation.
CREATE OR REPLACE FUNCTION doc_change_business(p_kind integer, p_id integer, p_id_oper integer,
    p_id_doc_org integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer := doc_business(p_kind, p_id);
BEGIN
    IF p_id_oper IS NOT NULL AND doc_oper_business(p_id_oper) <> v_bsn THEN
        RAISE EXCEPTION 'Операция принадлежит другому бизнесу';
    END IF;
    PERFORM doc_check_org(p_id_doc_org, v_bsn);
    RETURN v_bsn;
END;
$$;

-- Счет (kind 1) --------------------------------------------------------------

-- Adds a document "Счет" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_AccountAdd"(p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_bik text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_inn text DEFAULT NULL, p_payer text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_customer text DEFAULT NULL, p_bank text DEFAULT NULL, p_acc1 text DEFAULT NULL, p_acc2 text DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_kpp text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_account (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, bik, inn, payer, chif, buh, customer, bank, acc1, acc2, orgname, address, kpp, vat)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), doc_code(p_bik, 'BIK'), doc_code(p_inn, 'INN'), p_payer, p_chif, p_buh, p_customer, p_bank, p_acc1, p_acc2, p_orgname, p_address, doc_code(p_kpp, 'KPP'), p_vat)
    RETURNING id_account INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Счет"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_AccountEdit"(p_id_account integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_bik text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_inn text DEFAULT NULL, p_payer text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_customer text DEFAULT NULL, p_bank text DEFAULT NULL, p_acc1 text DEFAULT NULL, p_acc2 text DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_kpp text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(1, p_id_account, p_id_oper, p_id_doc_org);
    UPDATE doc_account SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        bik = doc_code(p_bik, 'BIK'),
        inn = doc_code(p_inn, 'INN'),
        payer = p_payer,
        chif = p_chif,
        buh = p_buh,
        customer = p_customer,
        bank = p_bank,
        acc1 = p_acc1,
        acc2 = p_acc2,
        orgname = p_orgname,
        address = p_address,
        kpp = doc_code(p_kpp, 'KPP'),
        vat = p_vat
    WHERE id_account = p_id_account;
    RETURN 1;
END;
$$;

-- Deletes a document "Счет" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_AccountDel"(p_id_account integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(1, p_id_account);
    DELETE FROM doc_account WHERE id_account = p_id_account;
    RETURN 1;
END;
$$;

-- One document "Счет" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_AccountGetProp"(p_id_account integer DEFAULT NULL)
RETURNS TABLE (id_account integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, orgname varchar, address varchar, inn numeric, kpp numeric, bank varchar, acc1 varchar, acc2 varchar, chif varchar, buh varchar, customer varchar, payer varchar, id_doccur integer, id_business integer, disabled boolean, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar, id_doc_org integer, vat numeric, bik numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_account h WHERE h.id_account = p_id_account) THEN
        RETURN;
    END IF;
    PERFORM doc_business(1, p_id_account);
    RETURN QUERY
    SELECT (h.id_account)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (doc_code_num(h.inn))::numeric,
           (doc_code_num(h.kpp))::numeric,
           (h.bank)::varchar,
           (h.acc1)::varchar,
           (h.acc2)::varchar,
           (h.chif)::varchar,
           (h.buh)::varchar,
           (h.customer)::varchar,
           (h.payer)::varchar,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer,
           (h.vat)::numeric,
           (doc_code_num(h.bik))::numeric
    FROM doc_account h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_account = p_id_account;
END;
$$;

-- The goods lines of a document "Счет", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_AccountWareGetList"(p_id_account integer DEFAULT NULL)
RETURNS TABLE (id_accountware integer, id_account integer, warename varchar, mesname varchar, summware numeric, amount double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(1, p_id_account);
    RETURN QUERY
    SELECT l.id_accountware, l.id_account, l.warename, l.mesname, l.summware, l.amount
    FROM doc_account_ware l
    WHERE l.id_account = p_id_account
    ORDER BY l.id_accountware;
END;
$$;

-- Adds a goods line to a document "Счет" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_AccountWareAdd"(p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_account integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(1, p_id_account);
    INSERT INTO doc_account_ware (id_account, warename, mesname, summware, amount) VALUES (p_id_account, p_warename, p_mesname, p_summware, p_amount)
    RETURNING id_accountware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Счет"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_AccountWareEdit"(p_id_accountware integer DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_account integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_account INTO v_doc FROM doc_account_ware l WHERE l.id_accountware = p_id_accountware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(1, v_doc);
    IF p_id_account IS NOT NULL AND p_id_account <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_account_ware SET warename = p_warename, mesname = p_mesname, summware = p_summware, amount = p_amount
    WHERE id_accountware = p_id_accountware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Счет".
CREATE OR REPLACE FUNCTION "Doc_AccountWareDel"(p_id_accountware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_account INTO v_doc FROM doc_account_ware l WHERE l.id_accountware = p_id_accountware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(1, v_doc);
    DELETE FROM doc_account_ware WHERE id_accountware = p_id_accountware;
    RETURN 1;
END;
$$;

-- Акт взаимозачета (kind 2) --------------------------------------------------------------

-- Adds a document "Акт взаимозачета" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_ActClAdd"(p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_orgname1 text DEFAULT NULL, p_orgname2 text DEFAULT NULL, p_summ1 numeric DEFAULT NULL, p_summ2 numeric DEFAULT NULL, p_doc1 text DEFAULT NULL, p_doc2 text DEFAULT NULL, p_name1 text DEFAULT NULL, p_name2 text DEFAULT NULL, p_post1 text DEFAULT NULL, p_post2 text DEFAULT NULL, p_summ numeric DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_actcl (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, orgname1, orgname2, summ1, summ2, doc1, doc2, name1, name2, post1, post2, summ)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_orgname1, p_orgname2, p_summ1, p_summ2, p_doc1, p_doc2, p_name1, p_name2, p_post1, p_post2, p_summ)
    RETURNING id_actcl INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Акт взаимозачета"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_ActClEdit"(p_id_actcl integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_orgname1 text DEFAULT NULL, p_orgname2 text DEFAULT NULL, p_summ1 numeric DEFAULT NULL, p_summ2 numeric DEFAULT NULL, p_doc1 text DEFAULT NULL, p_doc2 text DEFAULT NULL, p_name1 text DEFAULT NULL, p_name2 text DEFAULT NULL, p_post1 text DEFAULT NULL, p_post2 text DEFAULT NULL, p_summ numeric DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(2, p_id_actcl, p_id_oper, p_id_doc_org);
    UPDATE doc_actcl SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        orgname1 = p_orgname1,
        orgname2 = p_orgname2,
        summ1 = p_summ1,
        summ2 = p_summ2,
        doc1 = p_doc1,
        doc2 = p_doc2,
        name1 = p_name1,
        name2 = p_name2,
        post1 = p_post1,
        post2 = p_post2,
        summ = p_summ
    WHERE id_actcl = p_id_actcl;
    RETURN 1;
END;
$$;

-- Deletes a document "Акт взаимозачета" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_ActCLDel"(p_id_actcl integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(2, p_id_actcl);
    DELETE FROM doc_actcl WHERE id_actcl = p_id_actcl;
    RETURN 1;
END;
$$;

-- One document "Акт взаимозачета" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_ActCLGetProp"(p_id_actcl integer DEFAULT NULL)
RETURNS TABLE (id_actcl integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, orgname1 varchar, summ1 numeric, doc1 varchar, orgname2 varchar, summ2 numeric, doc2 varchar, summ numeric, name1 varchar, post1 varchar, name2 varchar, post2 varchar, doc_datecreate timestamp(3) without time zone, id_usercreator integer, id_doccur integer, id_business integer, disabled boolean, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar, id_doc_org integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_actcl h WHERE h.id_actcl = p_id_actcl) THEN
        RETURN;
    END IF;
    PERFORM doc_business(2, p_id_actcl);
    RETURN QUERY
    SELECT (h.id_actcl)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.orgname1)::varchar,
           (h.summ1)::numeric,
           (h.doc1)::varchar,
           (h.orgname2)::varchar,
           (h.summ2)::numeric,
           (h.doc2)::varchar,
           (h.summ)::numeric,
           (h.name1)::varchar,
           (h.post1)::varchar,
           (h.name2)::varchar,
           (h.post2)::varchar,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer
    FROM doc_actcl h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_actcl = p_id_actcl;
END;
$$;

-- Счет-фактура (kind 3) --------------------------------------------------------------

-- Adds a document "Счет-фактура" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_AFAdd"(p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_inn text DEFAULT NULL, p_kpp text DEFAULT NULL, p_sender_name text DEFAULT NULL, p_sender_address2 text DEFAULT NULL, p_rc_name text DEFAULT NULL, p_rc_address2 text DEFAULT NULL, p_extdocdate timestamp DEFAULT NULL, p_extdocnum text DEFAULT NULL, p_bayer_name text DEFAULT NULL, p_bayer_address text DEFAULT NULL, p_bayer_inn text DEFAULT NULL, p_bayer_kpp text DEFAULT NULL, p_pbul text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_af (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, orgname, address, inn, kpp, sender_name, sender_address2, rc_name, rc_address2, extdocdate, extdocnum, bayer_name, bayer_address, bayer_inn, bayer_kpp, pbul, chif, buh, vat)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_orgname, p_address, doc_code(p_inn, 'INN'), doc_code(p_kpp, 'KPP'), p_sender_name, p_sender_address2, p_rc_name, p_rc_address2, p_extdocdate, p_extdocnum, p_bayer_name, p_bayer_address, doc_code(p_bayer_inn, 'INN'), doc_code(p_bayer_kpp, 'KPP'), p_pbul, p_chif, p_buh, p_vat)
    RETURNING id_af INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Счет-фактура"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_AFEdit"(p_id_af integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_inn text DEFAULT NULL, p_kpp text DEFAULT NULL, p_sender_name text DEFAULT NULL, p_sender_address2 text DEFAULT NULL, p_rc_name text DEFAULT NULL, p_rc_address2 text DEFAULT NULL, p_extdocdate timestamp DEFAULT NULL, p_extdocnum text DEFAULT NULL, p_bayer_name text DEFAULT NULL, p_bayer_address text DEFAULT NULL, p_bayer_inn text DEFAULT NULL, p_bayer_kpp text DEFAULT NULL, p_pbul text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(3, p_id_af, p_id_oper, p_id_doc_org);
    UPDATE doc_af SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        orgname = p_orgname,
        address = p_address,
        inn = doc_code(p_inn, 'INN'),
        kpp = doc_code(p_kpp, 'KPP'),
        sender_name = p_sender_name,
        sender_address2 = p_sender_address2,
        rc_name = p_rc_name,
        rc_address2 = p_rc_address2,
        extdocdate = p_extdocdate,
        extdocnum = p_extdocnum,
        bayer_name = p_bayer_name,
        bayer_address = p_bayer_address,
        bayer_inn = doc_code(p_bayer_inn, 'INN'),
        bayer_kpp = doc_code(p_bayer_kpp, 'KPP'),
        pbul = p_pbul,
        chif = p_chif,
        buh = p_buh,
        vat = p_vat
    WHERE id_af = p_id_af;
    RETURN 1;
END;
$$;

-- Deletes a document "Счет-фактура" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_AFDel"(p_id_af integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(3, p_id_af);
    DELETE FROM doc_af WHERE id_af = p_id_af;
    RETURN 1;
END;
$$;

-- One document "Счет-фактура" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_AFGetProp"(p_id_af integer DEFAULT NULL)
RETURNS TABLE (id_af integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, orgname varchar, address varchar, inn numeric, kpp numeric, sender_name varchar, sender_address2 varchar, rc_name varchar, rc_address2 varchar, extdocnum varchar, extdocdate timestamp(3) without time zone, bayer_name varchar, bayer_address varchar, bayer_inn numeric, bayer_kpp numeric, pbul varchar, chif varchar, buh varchar, id_doccur integer, id_business integer, disabled boolean, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar, id_doc_org integer, vat numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_af h WHERE h.id_af = p_id_af) THEN
        RETURN;
    END IF;
    PERFORM doc_business(3, p_id_af);
    RETURN QUERY
    SELECT (h.id_af)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (doc_code_num(h.inn))::numeric,
           (doc_code_num(h.kpp))::numeric,
           (h.sender_name)::varchar,
           (h.sender_address2)::varchar,
           (h.rc_name)::varchar,
           (h.rc_address2)::varchar,
           (h.extdocnum)::varchar,
           (h.extdocdate)::timestamp(3) without time zone,
           (h.bayer_name)::varchar,
           (h.bayer_address)::varchar,
           (doc_code_num(h.bayer_inn))::numeric,
           (doc_code_num(h.bayer_kpp))::numeric,
           (h.pbul)::varchar,
           (h.chif)::varchar,
           (h.buh)::varchar,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer,
           (h.vat)::numeric
    FROM doc_af h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_af = p_id_af;
END;
$$;

-- The goods lines of a document "Счет-фактура", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_AFWareGetList"(p_id_af integer DEFAULT NULL)
RETURNS TABLE (id_afware integer, id_af integer, warename varchar, mesname varchar, summware numeric, amount double precision, country varchar, gtd varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(3, p_id_af);
    RETURN QUERY
    SELECT l.id_afware, l.id_af, l.warename, l.mesname, l.summware, l.amount, l.country, l.gtd
    FROM doc_af_ware l
    WHERE l.id_af = p_id_af
    ORDER BY l.id_afware;
END;
$$;

-- Adds a goods line to a document "Счет-фактура" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_AFWareAdd"(p_country text DEFAULT NULL, p_gtd text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_af integer DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warename text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(3, p_id_af);
    INSERT INTO doc_af_ware (id_af, country, gtd, amount, mesname, summware, warename) VALUES (p_id_af, p_country, p_gtd, p_amount, p_mesname, p_summware, p_warename)
    RETURNING id_afware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Счет-фактура"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_AFWareEdit"(p_id_afware integer DEFAULT NULL, p_country text DEFAULT NULL, p_gtd text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_af integer DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warename text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_af INTO v_doc FROM doc_af_ware l WHERE l.id_afware = p_id_afware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(3, v_doc);
    IF p_id_af IS NOT NULL AND p_id_af <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_af_ware SET country = p_country, gtd = p_gtd, amount = p_amount, mesname = p_mesname, summware = p_summware, warename = p_warename
    WHERE id_afware = p_id_afware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Счет-фактура".
CREATE OR REPLACE FUNCTION "Doc_AFWareDel"(p_id_afware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_af INTO v_doc FROM doc_af_ware l WHERE l.id_afware = p_id_afware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(3, v_doc);
    DELETE FROM doc_af_ware WHERE id_afware = p_id_afware;
    RETURN 1;
END;
$$;

-- Акт (kind 4) --------------------------------------------------------------

-- Adds a document "Акт" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_FinalActAdd"(p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_performer text DEFAULT NULL, p_customer text DEFAULT NULL, p_cusperson text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_finalact (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, orgname, address, performer, customer, cusperson, vat)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_orgname, p_address, p_performer, p_customer, p_cusperson, p_vat)
    RETURNING id_finalact INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Акт"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_FinalActEdit"(p_id_finalact integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_performer text DEFAULT NULL, p_customer text DEFAULT NULL, p_cusperson text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(4, p_id_finalact, p_id_oper, p_id_doc_org);
    UPDATE doc_finalact SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        orgname = p_orgname,
        address = p_address,
        performer = p_performer,
        customer = p_customer,
        cusperson = p_cusperson,
        vat = p_vat
    WHERE id_finalact = p_id_finalact;
    RETURN 1;
END;
$$;

-- Deletes a document "Акт" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_FinalActDel"(p_id_finalact integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(4, p_id_finalact);
    DELETE FROM doc_finalact WHERE id_finalact = p_id_finalact;
    RETURN 1;
END;
$$;

-- One document "Акт" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_FinalActGetProp"(p_id_finalact integer DEFAULT NULL)
RETURNS TABLE (id_finalact integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, orgname varchar, address varchar, performer varchar, customer varchar, cusperson varchar, id_doccur integer, id_business integer, id_doccur_1 integer, doccurname varchar, doccurpartname varchar, def boolean, numbercode bpchar, id_doc_org integer, disabled boolean, vat numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_finalact h WHERE h.id_finalact = p_id_finalact) THEN
        RETURN;
    END IF;
    PERFORM doc_business(4, p_id_finalact);
    RETURN QUERY
    SELECT (h.id_finalact)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (h.performer)::varchar,
           (h.customer)::varchar,
           (h.cusperson)::varchar,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (c.id_currency)::integer,
           (c.shortname)::varchar,
           (c.doccurpartname)::varchar,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer,
           (h.disabled)::boolean,
           (h.vat)::numeric
    FROM doc_finalact h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_finalact = p_id_finalact;
END;
$$;

-- The goods lines of a document "Акт", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_FinalActWareGetList"(p_id_finalact integer DEFAULT NULL)
RETURNS TABLE (id_finalactware integer, id_finalact integer, warename varchar, mesname varchar, summware numeric, amount double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(4, p_id_finalact);
    RETURN QUERY
    SELECT l.id_finalactware, l.id_finalact, l.warename, l.mesname, l.summware, l.amount
    FROM doc_finalact_ware l
    WHERE l.id_finalact = p_id_finalact
    ORDER BY l.id_finalactware;
END;
$$;

-- Adds a goods line to a document "Акт" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_FinalActWareAdd"(p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_finalact integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(4, p_id_finalact);
    INSERT INTO doc_finalact_ware (id_finalact, warename, mesname, summware, amount) VALUES (p_id_finalact, p_warename, p_mesname, p_summware, p_amount)
    RETURNING id_finalactware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Акт"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_FinalActWareEdit"(p_id_finalactware integer DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_finalact integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_finalact INTO v_doc FROM doc_finalact_ware l WHERE l.id_finalactware = p_id_finalactware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(4, v_doc);
    IF p_id_finalact IS NOT NULL AND p_id_finalact <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_finalact_ware SET warename = p_warename, mesname = p_mesname, summware = p_summware, amount = p_amount
    WHERE id_finalactware = p_id_finalactware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Акт".
CREATE OR REPLACE FUNCTION "Doc_FinalActWareDel"(p_id_finalactware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_finalact INTO v_doc FROM doc_finalact_ware l WHERE l.id_finalactware = p_id_finalactware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(4, v_doc);
    DELETE FROM doc_finalact_ware WHERE id_finalactware = p_id_finalactware;
    RETURN 1;
END;
$$;

-- Накладная (kind 5) --------------------------------------------------------------

-- Adds a document "Накладная" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_InvoiceAdd"(p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_acc text DEFAULT NULL, p_address text DEFAULT NULL, p_bank text DEFAULT NULL, p_base text DEFAULT NULL, p_base_date timestamp DEFAULT NULL, p_base_num text DEFAULT NULL, p_bik text DEFAULT NULL, p_buh text DEFAULT NULL, p_cbl_date timestamp DEFAULT NULL, p_cbl_num text DEFAULT NULL, p_chif_fio text DEFAULT NULL, p_chif_post text DEFAULT NULL, p_coracc text DEFAULT NULL, p_dept text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_extdoc_count integer DEFAULT NULL, p_geter_fio text DEFAULT NULL, p_geter_post text DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_okpd text DEFAULT NULL, p_okpo text DEFAULT NULL, p_okpo2 text DEFAULT NULL, p_okpo3 text DEFAULT NULL, p_okpo4 text DEFAULT NULL, p_orgname text DEFAULT NULL, p_payer_acc text DEFAULT NULL, p_payer_address text DEFAULT NULL, p_payer_bank text DEFAULT NULL, p_payer_bik text DEFAULT NULL, p_payer_coracc text DEFAULT NULL, p_payer_name text DEFAULT NULL, p_puter_date timestamp DEFAULT NULL, p_puter_name text DEFAULT NULL, p_puter_post text DEFAULT NULL, p_rc_acc text DEFAULT NULL, p_rc_address text DEFAULT NULL, p_rc_bank text DEFAULT NULL, p_rc_bik text DEFAULT NULL, p_rc_coracc text DEFAULT NULL, p_rc_date timestamp DEFAULT NULL, p_rc_fio text DEFAULT NULL, p_rc_name text DEFAULT NULL, p_rc_post text DEFAULT NULL, p_war_date timestamp DEFAULT NULL, p_war_name text DEFAULT NULL, p_war_num text DEFAULT NULL, p_war_owner text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_invoice (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, acc, address, bank, base, base_date, base_num, bik, buh, cbl_date, cbl_num, chif_fio, chif_post, coracc, dept, extdoc_count, geter_fio, geter_post, okpd, okpo, okpo2, okpo3, okpo4, orgname, payer_acc, payer_address, payer_bank, payer_bik, payer_coracc, payer_name, puter_date, puter_name, puter_post, rc_acc, rc_address, rc_bank, rc_bik, rc_coracc, rc_date, rc_fio, rc_name, rc_post, war_date, war_name, war_num, war_owner, vat)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_acc, p_address, p_bank, p_base, p_base_date, p_base_num, doc_code(p_bik, 'BIK'), p_buh, p_cbl_date, p_cbl_num, p_chif_fio, p_chif_post, p_coracc, p_dept, p_extdoc_count, p_geter_fio, p_geter_post, p_okpd, p_okpo, p_okpo2, p_okpo3, p_okpo4, p_orgname, p_payer_acc, p_payer_address, p_payer_bank, doc_code(p_payer_bik, 'BIK'), p_payer_coracc, p_payer_name, p_puter_date, p_puter_name, p_puter_post, p_rc_acc, p_rc_address, p_rc_bank, doc_code(p_rc_bik, 'BIK'), p_rc_coracc, p_rc_date, p_rc_fio, p_rc_name, p_rc_post, p_war_date, p_war_name, p_war_num, p_war_owner, p_vat)
    RETURNING id_invoice INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Накладная"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_InvoiceEdit"(p_id_invoice integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_acc text DEFAULT NULL, p_address text DEFAULT NULL, p_bank text DEFAULT NULL, p_base text DEFAULT NULL, p_base_date timestamp DEFAULT NULL, p_base_num text DEFAULT NULL, p_bik text DEFAULT NULL, p_buh text DEFAULT NULL, p_cbl_date timestamp DEFAULT NULL, p_cbl_num text DEFAULT NULL, p_chif_fio text DEFAULT NULL, p_chif_post text DEFAULT NULL, p_coracc text DEFAULT NULL, p_dept text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_extdoc_count integer DEFAULT NULL, p_geter_fio text DEFAULT NULL, p_geter_post text DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_okpd text DEFAULT NULL, p_okpo text DEFAULT NULL, p_okpo2 text DEFAULT NULL, p_okpo3 text DEFAULT NULL, p_okpo4 text DEFAULT NULL, p_orgname text DEFAULT NULL, p_payer_acc text DEFAULT NULL, p_payer_address text DEFAULT NULL, p_payer_bank text DEFAULT NULL, p_payer_bik text DEFAULT NULL, p_payer_coracc text DEFAULT NULL, p_payer_name text DEFAULT NULL, p_puter_date timestamp DEFAULT NULL, p_puter_name text DEFAULT NULL, p_puter_post text DEFAULT NULL, p_rc_acc text DEFAULT NULL, p_rc_address text DEFAULT NULL, p_rc_bank text DEFAULT NULL, p_rc_bik text DEFAULT NULL, p_rc_coracc text DEFAULT NULL, p_rc_date timestamp DEFAULT NULL, p_rc_fio text DEFAULT NULL, p_rc_name text DEFAULT NULL, p_rc_post text DEFAULT NULL, p_war_date timestamp DEFAULT NULL, p_war_name text DEFAULT NULL, p_war_num text DEFAULT NULL, p_war_owner text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(5, p_id_invoice, p_id_oper, p_id_doc_org);
    UPDATE doc_invoice SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        acc = p_acc,
        address = p_address,
        bank = p_bank,
        base = p_base,
        base_date = p_base_date,
        base_num = p_base_num,
        bik = doc_code(p_bik, 'BIK'),
        buh = p_buh,
        cbl_date = p_cbl_date,
        cbl_num = p_cbl_num,
        chif_fio = p_chif_fio,
        chif_post = p_chif_post,
        coracc = p_coracc,
        dept = p_dept,
        extdoc_count = p_extdoc_count,
        geter_fio = p_geter_fio,
        geter_post = p_geter_post,
        okpd = p_okpd,
        okpo = p_okpo,
        okpo2 = p_okpo2,
        okpo3 = p_okpo3,
        okpo4 = p_okpo4,
        orgname = p_orgname,
        payer_acc = p_payer_acc,
        payer_address = p_payer_address,
        payer_bank = p_payer_bank,
        payer_bik = doc_code(p_payer_bik, 'BIK'),
        payer_coracc = p_payer_coracc,
        payer_name = p_payer_name,
        puter_date = p_puter_date,
        puter_name = p_puter_name,
        puter_post = p_puter_post,
        rc_acc = p_rc_acc,
        rc_address = p_rc_address,
        rc_bank = p_rc_bank,
        rc_bik = doc_code(p_rc_bik, 'BIK'),
        rc_coracc = p_rc_coracc,
        rc_date = p_rc_date,
        rc_fio = p_rc_fio,
        rc_name = p_rc_name,
        rc_post = p_rc_post,
        war_date = p_war_date,
        war_name = p_war_name,
        war_num = p_war_num,
        war_owner = p_war_owner,
        vat = p_vat
    WHERE id_invoice = p_id_invoice;
    RETURN 1;
END;
$$;

-- Deletes a document "Накладная" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_InvoiceDel"(p_id_invoice integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(5, p_id_invoice);
    DELETE FROM doc_invoice WHERE id_invoice = p_id_invoice;
    RETURN 1;
END;
$$;

-- One document "Накладная" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_InvoiceGetProp"(p_id_invoice integer DEFAULT NULL)
RETURNS TABLE (id_invoice integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, orgname varchar, address varchar, bank varchar, bik numeric, acc varchar, coracc varchar, dept varchar, okpo varchar, okpo2 varchar, okpo3 varchar, okpo4 varchar, okpd varchar, cbl_num varchar, cbl_date timestamp(3) without time zone, rc_name varchar, rc_address varchar, rc_bank varchar, rc_bik numeric, rc_acc varchar, rc_coracc varchar, payer_name varchar, payer_address varchar, payer_bank varchar, payer_bik numeric, payer_acc varchar, payer_coracc varchar, base varchar, base_num varchar, base_date timestamp(3) without time zone, extdoc_count integer, chif_post varchar, chif_fio varchar, buh varchar, puter_post varchar, puter_name varchar, puter_date timestamp(3) without time zone, war_num varchar, war_date timestamp(3) without time zone, war_owner varchar, war_name varchar, geter_post varchar, geter_fio varchar, rc_post varchar, rc_fio varchar, rc_date timestamp(3) without time zone, id_doccur integer, id_business integer, disabled boolean, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar, id_doc_org integer, vat numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_invoice h WHERE h.id_invoice = p_id_invoice) THEN
        RETURN;
    END IF;
    PERFORM doc_business(5, p_id_invoice);
    RETURN QUERY
    SELECT (h.id_invoice)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (h.bank)::varchar,
           (doc_code_num(h.bik))::numeric,
           (h.acc)::varchar,
           (h.coracc)::varchar,
           (h.dept)::varchar,
           (h.okpo)::varchar,
           (h.okpo2)::varchar,
           (h.okpo3)::varchar,
           (h.okpo4)::varchar,
           (h.okpd)::varchar,
           (h.cbl_num)::varchar,
           (h.cbl_date)::timestamp(3) without time zone,
           (h.rc_name)::varchar,
           (h.rc_address)::varchar,
           (h.rc_bank)::varchar,
           (doc_code_num(h.rc_bik))::numeric,
           (h.rc_acc)::varchar,
           (h.rc_coracc)::varchar,
           (h.payer_name)::varchar,
           (h.payer_address)::varchar,
           (h.payer_bank)::varchar,
           (doc_code_num(h.payer_bik))::numeric,
           (h.payer_acc)::varchar,
           (h.payer_coracc)::varchar,
           (h.base)::varchar,
           (h.base_num)::varchar,
           (h.base_date)::timestamp(3) without time zone,
           (h.extdoc_count)::integer,
           (h.chif_post)::varchar,
           (h.chif_fio)::varchar,
           (h.buh)::varchar,
           (h.puter_post)::varchar,
           (h.puter_name)::varchar,
           (h.puter_date)::timestamp(3) without time zone,
           (h.war_num)::varchar,
           (h.war_date)::timestamp(3) without time zone,
           (h.war_owner)::varchar,
           (h.war_name)::varchar,
           (h.geter_post)::varchar,
           (h.geter_fio)::varchar,
           (h.rc_post)::varchar,
           (h.rc_fio)::varchar,
           (h.rc_date)::timestamp(3) without time zone,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer,
           (h.vat)::numeric
    FROM doc_invoice h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_invoice = p_id_invoice;
END;
$$;

-- The goods lines of a document "Накладная", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_InvoiceWareGetList"(p_id_invoice integer DEFAULT NULL)
RETURNS TABLE (id_invoiceware integer, id_invoice integer, warename varchar, mesname varchar, summware numeric, amount double precision, code varchar, mescode varchar, packtype varchar, amountinpalace double precision, palacecount double precision, brutto double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(5, p_id_invoice);
    RETURN QUERY
    SELECT l.id_invoiceware, l.id_invoice, l.warename, l.mesname, l.summware, l.amount, l.code, l.mescode, l.packtype, l.amountinpalace, l.palacecount, l.brutto
    FROM doc_invoice_ware l
    WHERE l.id_invoice = p_id_invoice
    ORDER BY l.id_invoiceware;
END;
$$;

-- Adds a goods line to a document "Накладная" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_InvoiceWareAdd"(p_amount double precision DEFAULT NULL, p_amountinpalace double precision DEFAULT NULL, p_brutto double precision DEFAULT NULL, p_code text DEFAULT NULL, p_id_invoice integer DEFAULT NULL, p_mescode text DEFAULT NULL, p_mesname text DEFAULT NULL, p_packtype text DEFAULT NULL, p_palacecount double precision DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warename text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(5, p_id_invoice);
    INSERT INTO doc_invoice_ware (id_invoice, amount, amountinpalace, brutto, code, mescode, mesname, packtype, palacecount, summware, warename) VALUES (p_id_invoice, p_amount, p_amountinpalace, p_brutto, p_code, p_mescode, p_mesname, p_packtype, p_palacecount, p_summware, p_warename)
    RETURNING id_invoiceware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Накладная"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_InvoiceWareEdit"(p_id_invoiceware integer DEFAULT NULL, p_amount double precision DEFAULT NULL, p_amountinpalace double precision DEFAULT NULL, p_brutto double precision DEFAULT NULL, p_code text DEFAULT NULL, p_id_invoice integer DEFAULT NULL, p_mescode text DEFAULT NULL, p_mesname text DEFAULT NULL, p_packtype text DEFAULT NULL, p_palacecount double precision DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warename text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_invoice INTO v_doc FROM doc_invoice_ware l WHERE l.id_invoiceware = p_id_invoiceware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(5, v_doc);
    IF p_id_invoice IS NOT NULL AND p_id_invoice <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_invoice_ware SET amount = p_amount, amountinpalace = p_amountinpalace, brutto = p_brutto, code = p_code, mescode = p_mescode, mesname = p_mesname, packtype = p_packtype, palacecount = p_palacecount, summware = p_summware, warename = p_warename
    WHERE id_invoiceware = p_id_invoiceware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Накладная".
CREATE OR REPLACE FUNCTION "Doc_InvoiceWareDel"(p_id_invoiceware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_invoice INTO v_doc FROM doc_invoice_ware l WHERE l.id_invoiceware = p_id_invoiceware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(5, v_doc);
    DELETE FROM doc_invoice_ware WHERE id_invoiceware = p_id_invoiceware;
    RETURN 1;
END;
$$;

-- Приходный ордер (kind 6) --------------------------------------------------------------

-- Adds a document "Приходный ордер" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_Pay_InAdd"(p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_okpo text DEFAULT NULL, p_summ numeric DEFAULT NULL, p_vat numeric DEFAULT NULL, p_basepm text DEFAULT NULL, p_payer text DEFAULT NULL, p_buh text DEFAULT NULL, p_casser text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_extinfo text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_pay_in (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, okpo, summ, vat, basepm, payer, buh, casser, orgname, extinfo)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_okpo, p_summ, p_vat, p_basepm, p_payer, p_buh, p_casser, p_orgname, p_extinfo)
    RETURNING id_pay_in INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Приходный ордер"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_Pay_InEdit"(p_id_pay_in integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_okpo text DEFAULT NULL, p_summ numeric DEFAULT NULL, p_vat numeric DEFAULT NULL, p_basepm text DEFAULT NULL, p_payer text DEFAULT NULL, p_buh text DEFAULT NULL, p_casser text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_extinfo text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(6, p_id_pay_in, p_id_oper, p_id_doc_org);
    UPDATE doc_pay_in SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        okpo = p_okpo,
        summ = p_summ,
        vat = p_vat,
        basepm = p_basepm,
        payer = p_payer,
        buh = p_buh,
        casser = p_casser,
        orgname = p_orgname,
        extinfo = p_extinfo
    WHERE id_pay_in = p_id_pay_in;
    RETURN 1;
END;
$$;

-- Deletes a document "Приходный ордер" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_Pay_InDel"(p_id_pay_in integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(6, p_id_pay_in);
    DELETE FROM doc_pay_in WHERE id_pay_in = p_id_pay_in;
    RETURN 1;
END;
$$;

-- One document "Приходный ордер" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_Pay_InGetProp"(p_id_pay_in integer DEFAULT NULL)
RETURNS TABLE (id_pay_in integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, okpo varchar, summ numeric, vat numeric, basepm varchar, payer varchar, buh varchar, casser varchar, doc_datecreate timestamp(3) without time zone, id_usercreator integer, orgname varchar, extinfo varchar, id_doccur integer, id_business integer, disabled boolean, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar, id_doc_org integer)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_pay_in h WHERE h.id_pay_in = p_id_pay_in) THEN
        RETURN;
    END IF;
    PERFORM doc_business(6, p_id_pay_in);
    RETURN QUERY
    SELECT (h.id_pay_in)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.okpo)::varchar,
           (h.summ)::numeric,
           (h.vat)::numeric,
           (h.basepm)::varchar,
           (h.payer)::varchar,
           (h.buh)::varchar,
           (h.casser)::varchar,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.orgname)::varchar,
           (h.extinfo)::varchar,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer
    FROM doc_pay_in h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_pay_in = p_id_pay_in;
END;
$$;

-- Доверенность (kind 7) --------------------------------------------------------------

-- Adds a document "Доверенность" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_WarrantAdd"(p_garbdate timestamp DEFAULT NULL, p_pspdate timestamp DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_bik text DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_inn text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_pspser text DEFAULT NULL, p_pspnum text DEFAULT NULL, p_pspowner text DEFAULT NULL, p_coracc text DEFAULT NULL, p_customer text DEFAULT NULL, p_fio text DEFAULT NULL, p_garbnum text DEFAULT NULL, p_acc text DEFAULT NULL, p_bank text DEFAULT NULL, p_okpo text DEFAULT NULL, p_person text DEFAULT NULL, p_post text DEFAULT NULL, p_doc_num text DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_orgname2 text DEFAULT NULL, p_address2 text DEFAULT NULL, p_inn2 text DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_warrant (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, garbdate, pspdate, dateto, bik, inn, chif, buh, pspser, pspnum, pspowner, coracc, customer, fio, garbnum, acc, bank, okpo, person, post, orgname, address, orgname2, address2, inn2)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, NULL, p_doc_num, p_doc_date, qrt_session_user(), p_garbdate, p_pspdate, p_dateto, doc_code(p_bik, 'BIK'), doc_code(p_inn, 'INN'), p_chif, p_buh, p_pspser, p_pspnum, p_pspowner, p_coracc, p_customer, p_fio, p_garbnum, p_acc, p_bank, p_okpo, p_person, p_post, p_orgname, p_address, p_orgname2, p_address2, doc_code(p_inn2, 'INN'))
    RETURNING id_warrant INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Доверенность"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_WarrantEdit"(p_id_warrant integer DEFAULT NULL, p_garbdate timestamp DEFAULT NULL, p_pspdate timestamp DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL, p_bik text DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_inn text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_pspser text DEFAULT NULL, p_pspnum text DEFAULT NULL, p_pspowner text DEFAULT NULL, p_coracc text DEFAULT NULL, p_customer text DEFAULT NULL, p_fio text DEFAULT NULL, p_garbnum text DEFAULT NULL, p_acc text DEFAULT NULL, p_bank text DEFAULT NULL, p_okpo text DEFAULT NULL, p_person text DEFAULT NULL, p_post text DEFAULT NULL, p_doc_num text DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_orgname2 text DEFAULT NULL, p_address2 text DEFAULT NULL, p_inn2 text DEFAULT NULL, p_id_doc_org integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(7, p_id_warrant, p_id_oper, p_id_doc_org);
    UPDATE doc_warrant SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        garbdate = p_garbdate,
        pspdate = p_pspdate,
        dateto = p_dateto,
        bik = doc_code(p_bik, 'BIK'),
        inn = doc_code(p_inn, 'INN'),
        chif = p_chif,
        buh = p_buh,
        pspser = p_pspser,
        pspnum = p_pspnum,
        pspowner = p_pspowner,
        coracc = p_coracc,
        customer = p_customer,
        fio = p_fio,
        garbnum = p_garbnum,
        acc = p_acc,
        bank = p_bank,
        okpo = p_okpo,
        person = p_person,
        post = p_post,
        orgname = p_orgname,
        address = p_address,
        orgname2 = p_orgname2,
        address2 = p_address2,
        inn2 = doc_code(p_inn2, 'INN')
    WHERE id_warrant = p_id_warrant;
    RETURN 1;
END;
$$;

-- Deletes a document "Доверенность" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_WarrantDel"(p_id_warrant integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(7, p_id_warrant);
    DELETE FROM doc_warrant WHERE id_warrant = p_id_warrant;
    RETURN 1;
END;
$$;

-- One document "Доверенность" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_WarrantGetProp"(p_id_warrant integer DEFAULT NULL)
RETURNS TABLE (id_warrant integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, dateto timestamp(3) without time zone, orgname varchar, address varchar, inn numeric, orgname2 varchar, address2 varchar, inn2 numeric, okpo varchar, person varchar, post varchar, garbnum varchar, garbdate timestamp(3) without time zone, acc varchar, bank varchar, bik numeric, coracc varchar, customer varchar, fio varchar, pspser varchar, pspnum varchar, pspowner varchar, pspdate timestamp(3) without time zone, chif varchar, buh varchar, id_business integer, disabled boolean, id_doc_org integer, vat numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_warrant h WHERE h.id_warrant = p_id_warrant) THEN
        RETURN;
    END IF;
    PERFORM doc_business(7, p_id_warrant);
    RETURN QUERY
    SELECT (h.id_warrant)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.dateto)::timestamp(3) without time zone,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (doc_code_num(h.inn))::numeric,
           (h.orgname2)::varchar,
           (h.address2)::varchar,
           (doc_code_num(h.inn2))::numeric,
           (h.okpo)::varchar,
           (h.person)::varchar,
           (h.post)::varchar,
           (h.garbnum)::varchar,
           (h.garbdate)::timestamp(3) without time zone,
           (h.acc)::varchar,
           (h.bank)::varchar,
           (doc_code_num(h.bik))::numeric,
           (h.coracc)::varchar,
           (h.customer)::varchar,
           (h.fio)::varchar,
           (h.pspser)::varchar,
           (h.pspnum)::varchar,
           (h.pspowner)::varchar,
           (h.pspdate)::timestamp(3) without time zone,
           (h.chif)::varchar,
           (h.buh)::varchar,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (h.id_doc_org)::integer,
           (h.vat)::numeric
    FROM doc_warrant h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_warrant = p_id_warrant;
END;
$$;

-- The goods lines of a document "Доверенность", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_WarrantWareGetList"(p_id_warrant integer DEFAULT NULL)
RETURNS TABLE (id_warrantware integer, id_warrant integer, warename varchar, mesname varchar, summware numeric, amount double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(7, p_id_warrant);
    RETURN QUERY
    SELECT l.id_warrantware, l.id_warrant, l.warename, l.mesname, l.summware, l.amount
    FROM doc_warrant_ware l
    WHERE l.id_warrant = p_id_warrant
    ORDER BY l.id_warrantware;
END;
$$;

-- Adds a goods line to a document "Доверенность" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_WarrantWareAdd"(p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_warrant integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(7, p_id_warrant);
    INSERT INTO doc_warrant_ware (id_warrant, warename, mesname, summware, amount) VALUES (p_id_warrant, p_warename, p_mesname, p_summware, p_amount)
    RETURNING id_warrantware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Доверенность"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_WarrantWareEdit"(p_id_warrantware integer DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_warrant integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_warrant INTO v_doc FROM doc_warrant_ware l WHERE l.id_warrantware = p_id_warrantware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(7, v_doc);
    IF p_id_warrant IS NOT NULL AND p_id_warrant <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_warrant_ware SET warename = p_warename, mesname = p_mesname, summware = p_summware, amount = p_amount
    WHERE id_warrantware = p_id_warrantware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Доверенность".
CREATE OR REPLACE FUNCTION "Doc_WarrantWareDel"(p_id_warrantware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_warrant INTO v_doc FROM doc_warrant_ware l WHERE l.id_warrantware = p_id_warrantware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(7, v_doc);
    DELETE FROM doc_warrant_ware WHERE id_warrantware = p_id_warrantware;
    RETURN 1;
END;
$$;

-- ТТН (kind 8) --------------------------------------------------------------

-- Adds a document "ТТН" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_WBillAdd"(p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_bank text DEFAULT NULL, p_bik text DEFAULT NULL, p_coracc text DEFAULT NULL, p_acc text DEFAULT NULL, p_okpo text DEFAULT NULL, p_okpo2 text DEFAULT NULL, p_okpo3 text DEFAULT NULL, p_rc_name text DEFAULT NULL, p_rc_address text DEFAULT NULL, p_rc_bank text DEFAULT NULL, p_rc_bik text DEFAULT NULL, p_rc_acc text DEFAULT NULL, p_rc_coracc text DEFAULT NULL, p_payer_name text DEFAULT NULL, p_payer_address text DEFAULT NULL, p_payer_bank text DEFAULT NULL, p_payer_bik text DEFAULT NULL, p_payer_acc text DEFAULT NULL, p_payer_coracc text DEFAULT NULL, p_buh text DEFAULT NULL, p_checker_post text DEFAULT NULL, p_checker_name text DEFAULT NULL, p_puter_post text DEFAULT NULL, p_puter_name text DEFAULT NULL, p_geter_post text DEFAULT NULL, p_geter_fio text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_wbill (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, orgname, address, bank, bik, coracc, acc, okpo, okpo2, okpo3, rc_name, rc_address, rc_bank, rc_bik, rc_acc, rc_coracc, payer_name, payer_address, payer_bank, payer_bik, payer_acc, payer_coracc, buh, checker_post, checker_name, puter_post, puter_name, geter_post, geter_fio, vat)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_orgname, p_address, p_bank, doc_code(p_bik, 'BIK'), p_coracc, p_acc, p_okpo, p_okpo2, p_okpo3, p_rc_name, p_rc_address, p_rc_bank, doc_code(p_rc_bik, 'BIK'), p_rc_acc, p_rc_coracc, p_payer_name, p_payer_address, p_payer_bank, doc_code(p_payer_bik, 'BIK'), p_payer_acc, p_payer_coracc, p_buh, p_checker_post, p_checker_name, p_puter_post, p_puter_name, p_geter_post, p_geter_fio, p_vat)
    RETURNING id_wbill INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "ТТН"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_WBillEdit"(p_id_wbill integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_bank text DEFAULT NULL, p_bik text DEFAULT NULL, p_coracc text DEFAULT NULL, p_acc text DEFAULT NULL, p_okpo text DEFAULT NULL, p_okpo2 text DEFAULT NULL, p_okpo3 text DEFAULT NULL, p_rc_name text DEFAULT NULL, p_rc_address text DEFAULT NULL, p_rc_bank text DEFAULT NULL, p_rc_bik text DEFAULT NULL, p_rc_acc text DEFAULT NULL, p_rc_coracc text DEFAULT NULL, p_payer_name text DEFAULT NULL, p_payer_address text DEFAULT NULL, p_payer_bank text DEFAULT NULL, p_payer_bik text DEFAULT NULL, p_payer_acc text DEFAULT NULL, p_payer_coracc text DEFAULT NULL, p_buh text DEFAULT NULL, p_checker_post text DEFAULT NULL, p_checker_name text DEFAULT NULL, p_puter_post text DEFAULT NULL, p_puter_name text DEFAULT NULL, p_geter_post text DEFAULT NULL, p_geter_fio text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(8, p_id_wbill, p_id_oper, p_id_doc_org);
    UPDATE doc_wbill SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        orgname = p_orgname,
        address = p_address,
        bank = p_bank,
        bik = doc_code(p_bik, 'BIK'),
        coracc = p_coracc,
        acc = p_acc,
        okpo = p_okpo,
        okpo2 = p_okpo2,
        okpo3 = p_okpo3,
        rc_name = p_rc_name,
        rc_address = p_rc_address,
        rc_bank = p_rc_bank,
        rc_bik = doc_code(p_rc_bik, 'BIK'),
        rc_acc = p_rc_acc,
        rc_coracc = p_rc_coracc,
        payer_name = p_payer_name,
        payer_address = p_payer_address,
        payer_bank = p_payer_bank,
        payer_bik = doc_code(p_payer_bik, 'BIK'),
        payer_acc = p_payer_acc,
        payer_coracc = p_payer_coracc,
        buh = p_buh,
        checker_post = p_checker_post,
        checker_name = p_checker_name,
        puter_post = p_puter_post,
        puter_name = p_puter_name,
        geter_post = p_geter_post,
        geter_fio = p_geter_fio,
        vat = p_vat
    WHERE id_wbill = p_id_wbill;
    RETURN 1;
END;
$$;

-- Deletes a document "ТТН" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_WBillDel"(p_id_wbill integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(8, p_id_wbill);
    DELETE FROM doc_wbill WHERE id_wbill = p_id_wbill;
    RETURN 1;
END;
$$;

-- One document "ТТН" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_WBillGetProp"(p_id_wbill integer DEFAULT NULL)
RETURNS TABLE (id_wbill integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, id_doccur integer, orgname varchar, address varchar, bank varchar, bik numeric, acc varchar, coracc varchar, okpo varchar, okpo2 varchar, okpo3 varchar, rc_name varchar, rc_address varchar, rc_bank varchar, rc_bik numeric, rc_acc varchar, rc_coracc varchar, payer_name varchar, payer_address varchar, payer_bank varchar, payer_bik numeric, payer_acc varchar, payer_coracc varchar, buh varchar, checker_post varchar, checker_name varchar, puter_post varchar, puter_name varchar, geter_post varchar, geter_fio varchar, disabled boolean, id_business integer, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar, id_doc_org integer, vat numeric)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_wbill h WHERE h.id_wbill = p_id_wbill) THEN
        RETURN;
    END IF;
    PERFORM doc_business(8, p_id_wbill);
    RETURN QUERY
    SELECT (h.id_wbill)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.id_doccur)::integer,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (h.bank)::varchar,
           (doc_code_num(h.bik))::numeric,
           (h.acc)::varchar,
           (h.coracc)::varchar,
           (h.okpo)::varchar,
           (h.okpo2)::varchar,
           (h.okpo3)::varchar,
           (h.rc_name)::varchar,
           (h.rc_address)::varchar,
           (h.rc_bank)::varchar,
           (doc_code_num(h.rc_bik))::numeric,
           (h.rc_acc)::varchar,
           (h.rc_coracc)::varchar,
           (h.payer_name)::varchar,
           (h.payer_address)::varchar,
           (h.payer_bank)::varchar,
           (doc_code_num(h.payer_bik))::numeric,
           (h.payer_acc)::varchar,
           (h.payer_coracc)::varchar,
           (h.buh)::varchar,
           (h.checker_post)::varchar,
           (h.checker_name)::varchar,
           (h.puter_post)::varchar,
           (h.puter_name)::varchar,
           (h.geter_post)::varchar,
           (h.geter_fio)::varchar,
           (h.disabled)::boolean,
           (h.id_business)::integer,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar,
           (h.id_doc_org)::integer,
           (h.vat)::numeric
    FROM doc_wbill h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_wbill = p_id_wbill;
END;
$$;

-- The goods lines of a document "ТТН", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_WBillWareGetList"(p_id_wbill integer DEFAULT NULL)
RETURNS TABLE (id_wbillware integer, id_wbill integer, warename varchar, mesname varchar, summware numeric, amount double precision, code varchar, prcnum varchar, articul varchar, cardnum varchar, packtype varchar, palacecount double precision, brutto double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(8, p_id_wbill);
    RETURN QUERY
    SELECT l.id_wbillware, l.id_wbill, l.warename, l.mesname, l.summware, l.amount, l.code, l.prcnum, l.articul, l.cardnum, l.packtype, l.palacecount, l.brutto
    FROM doc_wbill_ware l
    WHERE l.id_wbill = p_id_wbill
    ORDER BY l.id_wbillware;
END;
$$;

-- Adds a goods line to a document "ТТН" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_WBillWareAdd"(p_id_wbill integer DEFAULT NULL, p_code text DEFAULT NULL, p_prcnum text DEFAULT NULL, p_articul text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_packtype text DEFAULT NULL, p_palacecount double precision DEFAULT NULL, p_brutto double precision DEFAULT NULL, p_cardnum text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(8, p_id_wbill);
    INSERT INTO doc_wbill_ware (id_wbill, code, prcnum, articul, amount, summware, warename, mesname, packtype, palacecount, brutto, cardnum) VALUES (p_id_wbill, p_code, p_prcnum, p_articul, p_amount, p_summware, p_warename, p_mesname, p_packtype, p_palacecount, p_brutto, p_cardnum)
    RETURNING id_wbillware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "ТТН"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_WBillWareEdit"(p_id_wbillware integer DEFAULT NULL, p_id_wbill integer DEFAULT NULL, p_code text DEFAULT NULL, p_prcnum text DEFAULT NULL, p_articul text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_packtype text DEFAULT NULL, p_palacecount double precision DEFAULT NULL, p_brutto double precision DEFAULT NULL, p_cardnum text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_wbill INTO v_doc FROM doc_wbill_ware l WHERE l.id_wbillware = p_id_wbillware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(8, v_doc);
    IF p_id_wbill IS NOT NULL AND p_id_wbill <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_wbill_ware SET code = p_code, prcnum = p_prcnum, articul = p_articul, amount = p_amount, summware = p_summware, warename = p_warename, mesname = p_mesname, packtype = p_packtype, palacecount = p_palacecount, brutto = p_brutto, cardnum = p_cardnum
    WHERE id_wbillware = p_id_wbillware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "ТТН".
CREATE OR REPLACE FUNCTION "Doc_WBillWareDel"(p_id_wbillware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_wbill INTO v_doc FROM doc_wbill_ware l WHERE l.id_wbillware = p_id_wbillware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(8, v_doc);
    DELETE FROM doc_wbill_ware WHERE id_wbillware = p_id_wbillware;
    RETURN 1;
END;
$$;

-- Заявка на склад (kind 9) --------------------------------------------------------------

-- Adds a document "Заявка на склад" to an operation and answers its id. p_id_business is not used: the business is the operation's.
CREATE OR REPLACE FUNCTION "Doc_WHOrdAdd"(p_id_doc_org integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_payer text DEFAULT NULL, p_expeditor text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_totalamount_pack integer DEFAULT NULL, p_totalamount_box integer DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_whord (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, payer, expeditor, opcomment, totalamount_pack, totalamount_box)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_payer, p_expeditor, p_opcomment, p_totalamount_pack, p_totalamount_box)
    RETURNING id_whord INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Заявка на склад"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_WHOrdEdit"(p_id_whord integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_num text DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_payer text DEFAULT NULL, p_expeditor text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_totalamount_pack integer DEFAULT NULL, p_totalamount_box integer DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(9, p_id_whord, p_id_oper, p_id_doc_org);
    UPDATE doc_whord SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        payer = p_payer,
        expeditor = p_expeditor,
        opcomment = p_opcomment,
        totalamount_pack = p_totalamount_pack,
        totalamount_box = p_totalamount_box
    WHERE id_whord = p_id_whord;
    RETURN 1;
END;
$$;

-- Deletes a document "Заявка на склад" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_WHOrdDel"(p_id_whord integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(9, p_id_whord);
    DELETE FROM doc_whord WHERE id_whord = p_id_whord;
    RETURN 1;
END;
$$;

-- One document "Заявка на склад" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_WHOrdGetProp"(p_id_whord integer DEFAULT NULL)
RETURNS TABLE (id_whord integer, id_doc_org integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, payer varchar, expeditor varchar, opcomment varchar, id_doccur integer, id_business integer, totalamount_pack integer, totalamount_box integer, disabled boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_whord h WHERE h.id_whord = p_id_whord) THEN
        RETURN;
    END IF;
    PERFORM doc_business(9, p_id_whord);
    RETURN QUERY
    SELECT (h.id_whord)::integer,
           (h.id_doc_org)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.payer)::varchar,
           (h.expeditor)::varchar,
           (h.opcomment)::varchar,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.totalamount_pack)::integer,
           (h.totalamount_box)::integer,
           (h.disabled)::boolean
    FROM doc_whord h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_whord = p_id_whord;
END;
$$;

-- The goods lines of a document "Заявка на склад", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_WHOrdWareGetList"(p_id_whord integer DEFAULT NULL)
RETURNS TABLE (id_whordware integer, id_whord integer, warename varchar, mesname varchar, amount double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(9, p_id_whord);
    RETURN QUERY
    SELECT l.id_whordware, l.id_whord, l.warename, l.mesname, l.amount
    FROM doc_whord_ware l
    WHERE l.id_whord = p_id_whord
    ORDER BY l.id_whordware;
END;
$$;

-- Adds a goods line to a document "Заявка на склад" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_WHOrdWareAdd"(p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_whord integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(9, p_id_whord);
    INSERT INTO doc_whord_ware (id_whord, warename, mesname, amount) VALUES (p_id_whord, p_warename, p_mesname, p_amount)
    RETURNING id_whordware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Заявка на склад"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_WHOrdWareEdit"(p_id_whordware integer DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_id_whord integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_whord INTO v_doc FROM doc_whord_ware l WHERE l.id_whordware = p_id_whordware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(9, v_doc);
    IF p_id_whord IS NOT NULL AND p_id_whord <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_whord_ware SET warename = p_warename, mesname = p_mesname, amount = p_amount
    WHERE id_whordware = p_id_whordware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Заявка на склад".
CREATE OR REPLACE FUNCTION "Doc_WHOrdWareDel"(p_id_whordware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_whord INTO v_doc FROM doc_whord_ware l WHERE l.id_whordware = p_id_whordware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(9, v_doc);
    DELETE FROM doc_whord_ware WHERE id_whordware = p_id_whordware;
    RETURN 1;
END;
$$;

-- Универсальный передаточный документ (kind 10) --------------------------------------------------------------

-- Adds a document "Универсальный передаточный документ" to an operation and answers its id.
CREATE OR REPLACE FUNCTION "Doc_UPDAdd"(p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_inn text DEFAULT NULL, p_kpp text DEFAULT NULL, p_sender_name text DEFAULT NULL, p_sender_address2 text DEFAULT NULL, p_extdocdate timestamp DEFAULT NULL, p_extdocnum text DEFAULT NULL, p_bayer_name text DEFAULT NULL, p_bayer_address text DEFAULT NULL, p_bayer_inn text DEFAULT NULL, p_bayer_kpp text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO doc_upd (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator, orgname, address, inn, kpp, sender_name, sender_address2, extdocdate, extdocnum, bayer_name, bayer_address, bayer_inn, bayer_kpp, chif, buh, vat)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, p_id_doccur, p_doc_num, p_doc_date, qrt_session_user(), p_orgname, p_address, doc_code(p_inn, 'INN'), doc_code(p_kpp, 'KPP'), p_sender_name, p_sender_address2, p_extdocdate, p_extdocnum, p_bayer_name, p_bayer_address, doc_code(p_bayer_inn, 'INN'), doc_code(p_bayer_kpp, 'KPP'), p_chif, p_buh, p_vat)
    RETURNING id_upd INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a document "Универсальный передаточный документ"; p_id_usercreator is not used (the creator stays).
CREATE OR REPLACE FUNCTION "Doc_UPDEdit"(p_id_upd integer DEFAULT NULL, p_id_doc_org integer DEFAULT NULL, p_id_doccur integer DEFAULT NULL, p_id_oper integer DEFAULT NULL, p_doc_date timestamp DEFAULT NULL, p_doc_num text DEFAULT NULL, p_id_usercreator integer DEFAULT NULL, p_orgname text DEFAULT NULL, p_address text DEFAULT NULL, p_inn text DEFAULT NULL, p_kpp text DEFAULT NULL, p_sender_name text DEFAULT NULL, p_sender_address2 text DEFAULT NULL, p_extdocdate timestamp DEFAULT NULL, p_extdocnum text DEFAULT NULL, p_bayer_name text DEFAULT NULL, p_bayer_address text DEFAULT NULL, p_bayer_inn text DEFAULT NULL, p_bayer_kpp text DEFAULT NULL, p_chif text DEFAULT NULL, p_buh text DEFAULT NULL, p_vat numeric DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(10, p_id_upd, p_id_oper, p_id_doc_org);
    UPDATE doc_upd SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org,
        id_doccur = p_id_doccur,
        doc_num = p_doc_num,
        doc_date = p_doc_date,
        orgname = p_orgname,
        address = p_address,
        inn = doc_code(p_inn, 'INN'),
        kpp = doc_code(p_kpp, 'KPP'),
        sender_name = p_sender_name,
        sender_address2 = p_sender_address2,
        extdocdate = p_extdocdate,
        extdocnum = p_extdocnum,
        bayer_name = p_bayer_name,
        bayer_address = p_bayer_address,
        bayer_inn = doc_code(p_bayer_inn, 'INN'),
        bayer_kpp = doc_code(p_bayer_kpp, 'KPP'),
        chif = p_chif,
        buh = p_buh,
        vat = p_vat
    WHERE id_upd = p_id_upd;
    RETURN 1;
END;
$$;

-- Deletes a document "Универсальный передаточный документ" with its lines; the id comes first.
CREATE OR REPLACE FUNCTION "Doc_UPDDel"(p_id_upd integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(10, p_id_upd);
    DELETE FROM doc_upd WHERE id_upd = p_id_upd;
    RETURN 1;
END;
$$;

-- One document "Универсальный передаточный документ" with its currency's names, one row or none.
CREATE OR REPLACE FUNCTION "Doc_UPDGetProp"(p_id_upd integer DEFAULT NULL)
RETURNS TABLE (id_upd integer, id_doc_org integer, id_oper integer, doc_num varchar, doc_date timestamp(3) without time zone, doc_datecreate timestamp(3) without time zone, id_usercreator integer, orgname varchar, address varchar, inn varchar, kpp varchar, sender_name varchar, sender_address2 varchar, extdocnum varchar, extdocdate timestamp(3) without time zone, bayer_name varchar, bayer_address varchar, bayer_inn varchar, bayer_kpp varchar, chif varchar, buh varchar, id_doccur integer, id_business integer, disabled boolean, vat numeric, doccurpartname varchar, doccurname varchar, id_doccur_1 integer, def boolean, numbercode bpchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM doc_upd h WHERE h.id_upd = p_id_upd) THEN
        RETURN;
    END IF;
    PERFORM doc_business(10, p_id_upd);
    RETURN QUERY
    SELECT (h.id_upd)::integer,
           (h.id_doc_org)::integer,
           (h.id_oper)::integer,
           (h.doc_num)::varchar,
           (h.doc_date)::timestamp(3) without time zone,
           (h.doc_datecreate)::timestamp(3) without time zone,
           (h.id_usercreator)::integer,
           (h.orgname)::varchar,
           (h.address)::varchar,
           (h.inn)::varchar,
           (h.kpp)::varchar,
           (h.sender_name)::varchar,
           (h.sender_address2)::varchar,
           (h.extdocnum)::varchar,
           (h.extdocdate)::timestamp(3) without time zone,
           (h.bayer_name)::varchar,
           (h.bayer_address)::varchar,
           (h.bayer_inn)::varchar,
           (h.bayer_kpp)::varchar,
           (h.chif)::varchar,
           (h.buh)::varchar,
           (h.id_doccur)::integer,
           (h.id_business)::integer,
           (h.disabled)::boolean,
           (h.vat)::numeric,
           (c.doccurpartname)::varchar,
           (c.shortname)::varchar,
           (c.id_currency)::integer,
           (c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean,
           (c.numbercode)::bpchar
    FROM doc_upd h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.id_upd = p_id_upd;
END;
$$;

-- The goods lines of a document "Универсальный передаточный документ", in the order they were added.
CREATE OR REPLACE FUNCTION "Doc_UPDWareGetList"(p_id_upd integer DEFAULT NULL)
RETURNS TABLE (id_updware integer, id_upd integer, warename varchar, mesname varchar, summware numeric, amount double precision, country varchar, gtd varchar, warecode varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    PERFORM doc_business(10, p_id_upd);
    RETURN QUERY
    SELECT l.id_updware, l.id_upd, l.warename, l.mesname, l.summware, l.amount, l.country, l.gtd, l.warecode
    FROM doc_upd_ware l
    WHERE l.id_upd = p_id_upd
    ORDER BY l.id_updware;
END;
$$;

-- Adds a goods line to a document "Универсальный передаточный документ" and answers its id.
CREATE OR REPLACE FUNCTION "Doc_UPDWareAdd"(p_id_upd integer DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_country text DEFAULT NULL, p_gtd text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warecode text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(10, p_id_upd);
    INSERT INTO doc_upd_ware (id_upd, warename, mesname, amount, country, gtd, summware, warecode) VALUES (p_id_upd, p_warename, p_mesname, p_amount, p_country, p_gtd, p_summware, p_warecode)
    RETURNING id_updware INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a goods line of a document "Универсальный передаточный документ"; it stays with its document.
CREATE OR REPLACE FUNCTION "Doc_UPDWareEdit"(p_id_updware integer DEFAULT NULL, p_id_upd integer DEFAULT NULL, p_warename text DEFAULT NULL, p_mesname text DEFAULT NULL, p_amount double precision DEFAULT NULL, p_country text DEFAULT NULL, p_gtd text DEFAULT NULL, p_summware numeric DEFAULT NULL, p_warecode text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_upd INTO v_doc FROM doc_upd_ware l WHERE l.id_updware = p_id_updware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(10, v_doc);
    IF p_id_upd IS NOT NULL AND p_id_upd <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE doc_upd_ware SET warename = p_warename, mesname = p_mesname, amount = p_amount, country = p_country, gtd = p_gtd, summware = p_summware, warecode = p_warecode
    WHERE id_updware = p_id_updware;
    RETURN 1;
END;
$$;

-- Deletes a goods line of a document "Универсальный передаточный документ".
CREATE OR REPLACE FUNCTION "Doc_UPDWareDel"(p_id_updware integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.id_upd INTO v_doc FROM doc_upd_ware l WHERE l.id_updware = p_id_updware;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(10, v_doc);
    DELETE FROM doc_upd_ware WHERE id_updware = p_id_updware;
    RETURN 1;
END;
$$;

-- The document list (right 26 in the business read). With an operation: its
-- documents, no dates; otherwise the documents of a business whose Doc_Date
-- lies within the bounds (either left out: no bound), none without a business.
-- The nine flags choose kinds 1 to 9, p_doc_upd kind 10; when p_doc_upd is
-- left out, kind 10 comes with all nine flags set and alone with none.
-- ExtInfo is the document's counterpart (payer, buyer, customer, person).
-- Its statements keep one generic plan from the first call (the flags are
-- one-time filters), so a list is not planned again on every open.
CREATE OR REPLACE FUNCTION "Doc_DocByOper"(p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, p_doc_account boolean DEFAULT NULL, p_doc_actcl boolean DEFAULT NULL, p_doc_af boolean DEFAULT NULL, p_doc_finalact boolean DEFAULT NULL, p_doc_invoice boolean DEFAULT NULL, p_doc_pay_in boolean DEFAULT NULL, p_doc_warrant boolean DEFAULT NULL, p_doc_wbill boolean DEFAULT NULL, p_doc_whord boolean DEFAULT NULL,
    p_doc_upd boolean DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS TABLE (type integer, docname varchar, id integer, doc_date timestamp(3) without time zone,
    orgname varchar, extinfo varchar, id_oper integer, doc_num varchar)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
AS $$
#variable_conflict use_column
DECLARE
    v_all boolean := coalesce(p_doc_account, false) AND coalesce(p_doc_actcl, false) AND coalesce(p_doc_af, false) AND coalesce(p_doc_finalact, false) AND coalesce(p_doc_invoice, false) AND coalesce(p_doc_pay_in, false) AND coalesce(p_doc_warrant, false) AND coalesce(p_doc_wbill, false) AND coalesce(p_doc_whord, false);
    v_none boolean := NOT (coalesce(p_doc_account, false) OR coalesce(p_doc_actcl, false) OR coalesce(p_doc_af, false) OR coalesce(p_doc_finalact, false) OR coalesce(p_doc_invoice, false) OR coalesce(p_doc_pay_in, false) OR coalesce(p_doc_warrant, false) OR coalesce(p_doc_wbill, false) OR coalesce(p_doc_whord, false));
    v_upd boolean := coalesce(p_doc_upd, v_all OR v_none);
BEGIN
    IF p_id_oper > 0 THEN
        PERFORM doc_require_right(doc_oper_business(p_id_oper));
        RETURN QUERY
    SELECT 1, 'Счет'::varchar, h.id_account, h.doc_date, (h.orgname)::varchar, (h.payer)::varchar, h.id_oper, h.doc_num
    FROM doc_account h
    WHERE coalesce(p_doc_account, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 2, 'Акт взаимозачета'::varchar, h.id_actcl, h.doc_date, (h.orgname1)::varchar, (h.orgname2)::varchar, h.id_oper, h.doc_num
    FROM doc_actcl h
    WHERE coalesce(p_doc_actcl, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 3, 'Счет-фактура'::varchar, h.id_af, h.doc_date, (h.orgname)::varchar, (h.bayer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_af h
    WHERE coalesce(p_doc_af, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 4, 'Акт'::varchar, h.id_finalact, h.doc_date, (h.orgname)::varchar, (h.customer)::varchar, h.id_oper, h.doc_num
    FROM doc_finalact h
    WHERE coalesce(p_doc_finalact, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 5, 'Накладная'::varchar, h.id_invoice, h.doc_date, (h.orgname)::varchar, (h.payer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_invoice h
    WHERE coalesce(p_doc_invoice, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 6, 'Приходный ордер'::varchar, h.id_pay_in, h.doc_date, (h.orgname)::varchar, (h.extinfo)::varchar, h.id_oper, h.doc_num
    FROM doc_pay_in h
    WHERE coalesce(p_doc_pay_in, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 7, 'Доверенность'::varchar, h.id_warrant, h.doc_date, (h.orgname)::varchar, (h.fio)::varchar, h.id_oper, h.doc_num
    FROM doc_warrant h
    WHERE coalesce(p_doc_warrant, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 8, 'ТТН'::varchar, h.id_wbill, h.doc_date, (h.orgname)::varchar, (h.payer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_wbill h
    WHERE coalesce(p_doc_wbill, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 9, 'Заявка на склад'::varchar, h.id_whord, h.doc_date, ((SELECT g.orgname FROM doc_org g WHERE g.id_doc_org = h.id_doc_org))::varchar, (h.payer)::varchar, h.id_oper, h.doc_num
    FROM doc_whord h
    WHERE coalesce(p_doc_whord, false) AND h.id_oper = p_id_oper
    UNION ALL
    SELECT 10, 'Универсальный передаточный документ'::varchar, h.id_upd, h.doc_date, (h.orgname)::varchar, (h.bayer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_upd h
    WHERE v_upd AND h.id_oper = p_id_oper
    ORDER BY 4, 1, 3;
        RETURN;
    END IF;
    IF p_id_business IS NULL OR p_id_business <= 0 THEN
        RETURN;
    END IF;
    PERFORM doc_require_right(p_id_business);
    RETURN QUERY
    SELECT 1, 'Счет'::varchar, h.id_account, h.doc_date, (h.orgname)::varchar, (h.payer)::varchar, h.id_oper, h.doc_num
    FROM doc_account h
    WHERE coalesce(p_doc_account, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 2, 'Акт взаимозачета'::varchar, h.id_actcl, h.doc_date, (h.orgname1)::varchar, (h.orgname2)::varchar, h.id_oper, h.doc_num
    FROM doc_actcl h
    WHERE coalesce(p_doc_actcl, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 3, 'Счет-фактура'::varchar, h.id_af, h.doc_date, (h.orgname)::varchar, (h.bayer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_af h
    WHERE coalesce(p_doc_af, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 4, 'Акт'::varchar, h.id_finalact, h.doc_date, (h.orgname)::varchar, (h.customer)::varchar, h.id_oper, h.doc_num
    FROM doc_finalact h
    WHERE coalesce(p_doc_finalact, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 5, 'Накладная'::varchar, h.id_invoice, h.doc_date, (h.orgname)::varchar, (h.payer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_invoice h
    WHERE coalesce(p_doc_invoice, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 6, 'Приходный ордер'::varchar, h.id_pay_in, h.doc_date, (h.orgname)::varchar, (h.extinfo)::varchar, h.id_oper, h.doc_num
    FROM doc_pay_in h
    WHERE coalesce(p_doc_pay_in, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 7, 'Доверенность'::varchar, h.id_warrant, h.doc_date, (h.orgname)::varchar, (h.fio)::varchar, h.id_oper, h.doc_num
    FROM doc_warrant h
    WHERE coalesce(p_doc_warrant, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 8, 'ТТН'::varchar, h.id_wbill, h.doc_date, (h.orgname)::varchar, (h.payer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_wbill h
    WHERE coalesce(p_doc_wbill, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 9, 'Заявка на склад'::varchar, h.id_whord, h.doc_date, ((SELECT g.orgname FROM doc_org g WHERE g.id_doc_org = h.id_doc_org))::varchar, (h.payer)::varchar, h.id_oper, h.doc_num
    FROM doc_whord h
    WHERE coalesce(p_doc_whord, false) AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    UNION ALL
    SELECT 10, 'Универсальный передаточный документ'::varchar, h.id_upd, h.doc_date, (h.orgname)::varchar, (h.bayer_name)::varchar, h.id_oper, h.doc_num
    FROM doc_upd h
    WHERE v_upd AND h.id_business = p_id_business
      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)
    ORDER BY 4, 1, 3;
END;
$$;
