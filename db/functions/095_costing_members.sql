-- Production order costing: orders, their visas and material rows, the
-- costing dictionary and the composition dictionary. Every change needs right
-- 1001 in some business (inv_require_change); the acting user is the session's.

-- Refuses an order number that is empty or held by another live order.
CREATE OR REPLACE FUNCTION inv_check_num(p_prjnum integer, p_id_project integer) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_prjnum IS NULL THEN
        RAISE EXCEPTION 'Не введен номер заказа';
    END IF;
    IF EXISTS (SELECT 1 FROM inv_project p WHERE p.prjnum = p_prjnum AND NOT p.disabled
               AND p.id_project IS DISTINCT FROM p_id_project) THEN
        RAISE EXCEPTION 'Заказ № % уже есть', p_prjnum;
    END IF;
END;
$$;

-- An order for a change, locked; an unknown one is refused.
CREATE OR REPLACE FUNCTION inv_lock_project(p_id_project integer) RETURNS inv_project
LANGUAGE plpgsql AS $$
DECLARE
    v inv_project%ROWTYPE;
BEGIN
    SELECT * INTO v FROM inv_project p WHERE p.id_project = p_id_project FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Заказ не найден';
    END IF;
    RETURN v;
END;
$$;

-- Adds an order ("dsPP" insert, member Inv_ProjectEdit with -1): the number
-- must be free among live orders; the saving user is the session's. The new id
-- is kept for this session (Inv_ProjectGetMax) and returned. "@id_Oper" is not
-- used.
CREATE OR REPLACE FUNCTION "Inv_ProjectAdd"(p_comment text DEFAULT NULL,
    p_id_bsn integer DEFAULT NULL,
    p_klishe_price2 double precision DEFAULT NULL,
    p_klishe_amount2 double precision DEFAULT NULL,
    p_name text DEFAULT NULL,
    p_id_user integer DEFAULT NULL,
    p_prjnum integer DEFAULT NULL,
    p_prjdate timestamp DEFAULT NULL,
    p_id_inv integer DEFAULT NULL,
    p_amount1 double precision DEFAULT NULL,
    p_amount2 double precision DEFAULT NULL,
    p_inv1 double precision DEFAULT NULL,
    p_inv2 double precision DEFAULT NULL,
    p_price double precision DEFAULT NULL,
    p_klishe_inv1 double precision DEFAULT NULL,
    p_klishe_inv2 double precision DEFAULT NULL,
    p_klishe_price double precision DEFAULT NULL,
    p_klishe_amount double precision DEFAULT NULL,
    p_time_formprice double precision DEFAULT NULL,
    p_time_form1 timestamp DEFAULT NULL,
    p_time_form2 timestamp DEFAULT NULL,
    p_time_form_time timestamp DEFAULT NULL,
    p_time_form_tuning timestamp DEFAULT NULL,
    p_time_formdelta timestamp DEFAULT NULL,
    p_time_printprice double precision DEFAULT NULL,
    p_time_print1 timestamp DEFAULT NULL,
    p_time_print2 timestamp DEFAULT NULL,
    p_time_print_time timestamp DEFAULT NULL,
    p_time_print_tuning timestamp DEFAULT NULL,
    p_time_printdelta timestamp DEFAULT NULL,
    p_time_lamprice double precision DEFAULT NULL,
    p_time_lam1 timestamp DEFAULT NULL,
    p_time_lam2 timestamp DEFAULT NULL,
    p_time_lam_time timestamp DEFAULT NULL,
    p_time_lam_tuning timestamp DEFAULT NULL,
    p_time_lamdelta timestamp DEFAULT NULL,
    p_time_rezprice double precision DEFAULT NULL,
    p_time_rez1 timestamp DEFAULT NULL,
    p_time_rez2 timestamp DEFAULT NULL,
    p_time_rez_time timestamp DEFAULT NULL,
    p_time_rez_tuning timestamp DEFAULT NULL,
    p_time_rezdelta timestamp DEFAULT NULL,
    p_raw_formamount double precision DEFAULT NULL,
    p_raw_form1 double precision DEFAULT NULL,
    p_raw_form2 double precision DEFAULT NULL,
    p_raw_formpricestat double precision DEFAULT NULL,
    p_raw_formdelta double precision DEFAULT NULL,
    p_raw_printamount double precision DEFAULT NULL,
    p_raw_print1 double precision DEFAULT NULL,
    p_raw_print2 double precision DEFAULT NULL,
    p_raw_printpricestat double precision DEFAULT NULL,
    p_raw_printdelta double precision DEFAULT NULL,
    p_raw_lamamount double precision DEFAULT NULL,
    p_raw_lam1 double precision DEFAULT NULL,
    p_raw_lam2 double precision DEFAULT NULL,
    p_raw_lampricestat double precision DEFAULT NULL,
    p_raw_lamdelta double precision DEFAULT NULL,
    p_raw_rezamount double precision DEFAULT NULL,
    p_raw_rez1 double precision DEFAULT NULL,
    p_raw_rez2 double precision DEFAULT NULL,
    p_raw_rezpricestat double precision DEFAULT NULL,
    p_raw_rezdelta double precision DEFAULT NULL,
    p_id_goods integer DEFAULT NULL,
    p_inv_prev double precision DEFAULT NULL,
    p_inv_real double precision DEFAULT NULL,
    p_price_real double precision DEFAULT NULL,
    p_kl_prev double precision DEFAULT NULL,
    p_kl_real double precision DEFAULT NULL,
    p_kl_price double precision DEFAULT NULL,
    p_komposit text DEFAULT NULL,
    p_ownname text DEFAULT NULL,
    p_linenum integer DEFAULT NULL,
    p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM inv_require_change();
    PERFORM inv_check_num(p_prjnum, NULL);
    INSERT INTO inv_project (id_user, id_bsn, comment, klishe_price2, klishe_amount2, name, prjnum, prjdate,
        id_inv, amount1, amount2, inv1, inv2, price, klishe_inv1, klishe_inv2, klishe_price, klishe_amount,
        time_formprice, time_form1, time_form2, time_form_time, time_form_tuning, time_formdelta,
        time_printprice, time_print1, time_print2, time_print_time, time_print_tuning, time_printdelta,
        time_lamprice, time_lam1, time_lam2, time_lam_time, time_lam_tuning, time_lamdelta, time_rezprice,
        time_rez1, time_rez2, time_rez_time, time_rez_tuning, time_rezdelta, raw_formamount, raw_form1,
        raw_form2, raw_formpricestat, raw_formdelta, raw_printamount, raw_print1, raw_print2,
        raw_printpricestat, raw_printdelta, raw_lamamount, raw_lam1, raw_lam2, raw_lampricestat, raw_lamdelta,
        raw_rezamount, raw_rez1, raw_rez2, raw_rezpricestat, raw_rezdelta, id_goods, inv_prev, inv_real,
        price_real, kl_prev, kl_real, kl_price, komposit, ownname, linenum)
    VALUES (qrt_session_user(), coalesce(p_id_bsn, inv_setting('InvLineBsn')), p_comment, p_klishe_price2,
        p_klishe_amount2, p_name, p_prjnum, p_prjdate, p_id_inv, p_amount1, p_amount2, p_inv1, p_inv2, p_price,
        p_klishe_inv1, p_klishe_inv2, p_klishe_price, p_klishe_amount, p_time_formprice, p_time_form1,
        p_time_form2, p_time_form_time, p_time_form_tuning, p_time_formdelta, p_time_printprice, p_time_print1,
        p_time_print2, p_time_print_time, p_time_print_tuning, p_time_printdelta, p_time_lamprice, p_time_lam1,
        p_time_lam2, p_time_lam_time, p_time_lam_tuning, p_time_lamdelta, p_time_rezprice, p_time_rez1,
        p_time_rez2, p_time_rez_time, p_time_rez_tuning, p_time_rezdelta, p_raw_formamount, p_raw_form1,
        p_raw_form2, p_raw_formpricestat, p_raw_formdelta, p_raw_printamount, p_raw_print1, p_raw_print2,
        p_raw_printpricestat, p_raw_printdelta, p_raw_lamamount, p_raw_lam1, p_raw_lam2, p_raw_lampricestat,
        p_raw_lamdelta, p_raw_rezamount, p_raw_rez1, p_raw_rez2, p_raw_rezpricestat, p_raw_rezdelta, p_id_goods,
        p_inv_prev, p_inv_real, p_price_real, p_kl_prev, p_kl_real, p_kl_price, p_komposit, p_ownname, CASE WHEN
        p_linenum IN (1, 2) THEN p_linenum END)
    RETURNING id_project INTO v_id;
    PERFORM set_config('qrt.inv_project', v_id::text, false);
    RETURN v_id;
END;
$$;

-- Changes an order ("dsPP" change): every field as sent, the number free among
-- the other live orders, the saving user the session's. Visas are changed only
-- by their own functions. Answers 1.
CREATE OR REPLACE FUNCTION "Inv_ProjectEdit"(p_id_project integer DEFAULT NULL,
    p_comment text DEFAULT NULL,
    p_id_bsn integer DEFAULT NULL,
    p_klishe_price2 double precision DEFAULT NULL,
    p_klishe_amount2 double precision DEFAULT NULL,
    p_name text DEFAULT NULL,
    p_id_user integer DEFAULT NULL,
    p_prjnum integer DEFAULT NULL,
    p_prjdate timestamp DEFAULT NULL,
    p_id_inv integer DEFAULT NULL,
    p_amount1 double precision DEFAULT NULL,
    p_amount2 double precision DEFAULT NULL,
    p_inv1 double precision DEFAULT NULL,
    p_inv2 double precision DEFAULT NULL,
    p_price double precision DEFAULT NULL,
    p_klishe_inv1 double precision DEFAULT NULL,
    p_klishe_inv2 double precision DEFAULT NULL,
    p_klishe_price double precision DEFAULT NULL,
    p_klishe_amount double precision DEFAULT NULL,
    p_time_formprice double precision DEFAULT NULL,
    p_time_form1 timestamp DEFAULT NULL,
    p_time_form2 timestamp DEFAULT NULL,
    p_time_form_time timestamp DEFAULT NULL,
    p_time_form_tuning timestamp DEFAULT NULL,
    p_time_formdelta timestamp DEFAULT NULL,
    p_time_printprice double precision DEFAULT NULL,
    p_time_print1 timestamp DEFAULT NULL,
    p_time_print2 timestamp DEFAULT NULL,
    p_time_print_time timestamp DEFAULT NULL,
    p_time_print_tuning timestamp DEFAULT NULL,
    p_time_printdelta timestamp DEFAULT NULL,
    p_time_lamprice double precision DEFAULT NULL,
    p_time_lam1 timestamp DEFAULT NULL,
    p_time_lam2 timestamp DEFAULT NULL,
    p_time_lam_time timestamp DEFAULT NULL,
    p_time_lam_tuning timestamp DEFAULT NULL,
    p_time_lamdelta timestamp DEFAULT NULL,
    p_time_rezprice double precision DEFAULT NULL,
    p_time_rez1 timestamp DEFAULT NULL,
    p_time_rez2 timestamp DEFAULT NULL,
    p_time_rez_time timestamp DEFAULT NULL,
    p_time_rez_tuning timestamp DEFAULT NULL,
    p_time_rezdelta timestamp DEFAULT NULL,
    p_raw_formamount double precision DEFAULT NULL,
    p_raw_form1 double precision DEFAULT NULL,
    p_raw_form2 double precision DEFAULT NULL,
    p_raw_formpricestat double precision DEFAULT NULL,
    p_raw_formdelta double precision DEFAULT NULL,
    p_raw_printamount double precision DEFAULT NULL,
    p_raw_print1 double precision DEFAULT NULL,
    p_raw_print2 double precision DEFAULT NULL,
    p_raw_printpricestat double precision DEFAULT NULL,
    p_raw_printdelta double precision DEFAULT NULL,
    p_raw_lamamount double precision DEFAULT NULL,
    p_raw_lam1 double precision DEFAULT NULL,
    p_raw_lam2 double precision DEFAULT NULL,
    p_raw_lampricestat double precision DEFAULT NULL,
    p_raw_lamdelta double precision DEFAULT NULL,
    p_raw_rezamount double precision DEFAULT NULL,
    p_raw_rez1 double precision DEFAULT NULL,
    p_raw_rez2 double precision DEFAULT NULL,
    p_raw_rezpricestat double precision DEFAULT NULL,
    p_raw_rezdelta double precision DEFAULT NULL,
    p_id_goods integer DEFAULT NULL,
    p_inv_prev double precision DEFAULT NULL,
    p_inv_real double precision DEFAULT NULL,
    p_price_real double precision DEFAULT NULL,
    p_kl_prev double precision DEFAULT NULL,
    p_kl_real double precision DEFAULT NULL,
    p_kl_price double precision DEFAULT NULL,
    p_komposit text DEFAULT NULL,
    p_ownname text DEFAULT NULL,
    p_linenum integer DEFAULT NULL,
    p_id_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM inv_require_change();
    PERFORM inv_lock_project(p_id_project);
    PERFORM inv_check_num(p_prjnum, p_id_project);
    UPDATE inv_project SET
        id_user = qrt_session_user(),
        comment = p_comment,
        klishe_price2 = p_klishe_price2,
        klishe_amount2 = p_klishe_amount2,
        name = p_name,
        prjnum = p_prjnum,
        prjdate = p_prjdate,
        id_inv = p_id_inv,
        amount1 = p_amount1,
        amount2 = p_amount2,
        inv1 = p_inv1,
        inv2 = p_inv2,
        price = p_price,
        klishe_inv1 = p_klishe_inv1,
        klishe_inv2 = p_klishe_inv2,
        klishe_price = p_klishe_price,
        klishe_amount = p_klishe_amount,
        time_formprice = p_time_formprice,
        time_form1 = p_time_form1,
        time_form2 = p_time_form2,
        time_form_time = p_time_form_time,
        time_form_tuning = p_time_form_tuning,
        time_formdelta = p_time_formdelta,
        time_printprice = p_time_printprice,
        time_print1 = p_time_print1,
        time_print2 = p_time_print2,
        time_print_time = p_time_print_time,
        time_print_tuning = p_time_print_tuning,
        time_printdelta = p_time_printdelta,
        time_lamprice = p_time_lamprice,
        time_lam1 = p_time_lam1,
        time_lam2 = p_time_lam2,
        time_lam_time = p_time_lam_time,
        time_lam_tuning = p_time_lam_tuning,
        time_lamdelta = p_time_lamdelta,
        time_rezprice = p_time_rezprice,
        time_rez1 = p_time_rez1,
        time_rez2 = p_time_rez2,
        time_rez_time = p_time_rez_time,
        time_rez_tuning = p_time_rez_tuning,
        time_rezdelta = p_time_rezdelta,
        raw_formamount = p_raw_formamount,
        raw_form1 = p_raw_form1,
        raw_form2 = p_raw_form2,
        raw_formpricestat = p_raw_formpricestat,
        raw_formdelta = p_raw_formdelta,
        raw_printamount = p_raw_printamount,
        raw_print1 = p_raw_print1,
        raw_print2 = p_raw_print2,
        raw_printpricestat = p_raw_printpricestat,
        raw_printdelta = p_raw_printdelta,
        raw_lamamount = p_raw_lamamount,
        raw_lam1 = p_raw_lam1,
        raw_lam2 = p_raw_lam2,
        raw_lampricestat = p_raw_lampricestat,
        raw_lamdelta = p_raw_lamdelta,
        raw_rezamount = p_raw_rezamount,
        raw_rez1 = p_raw_rez1,
        raw_rez2 = p_raw_rez2,
        raw_rezpricestat = p_raw_rezpricestat,
        raw_rezdelta = p_raw_rezdelta,
        id_goods = p_id_goods,
        inv_prev = p_inv_prev,
        inv_real = p_inv_real,
        price_real = p_price_real,
        kl_prev = p_kl_prev,
        kl_real = p_kl_real,
        kl_price = p_kl_price,
        komposit = p_komposit,
        ownname = p_ownname,
        linenum = CASE WHEN p_linenum IN (1, 2) THEN p_linenum END
    WHERE id_project = p_id_project;
    RETURN 1;
END;
$$;

-- Deletes an order ("Удалить" of the orders list): it is marked Disabled with
-- its material rows kept, leaves the lists and frees its number. Refused under
-- a fact visa; a plan visa alone does not keep it. Answers 1.
CREATE OR REPLACE FUNCTION "Inv_ProjectDel"(p_id_project integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v inv_project%ROWTYPE;
BEGIN
    PERFORM inv_require_change();
    v := inv_lock_project(p_id_project);
    IF v.checkdatefact IS NOT NULL THEN
        RAISE EXCEPTION 'Заказ № % завизирован по факту и не может быть удален', v.prjnum;
    END IF;
    UPDATE inv_project SET disabled = true WHERE id_project = p_id_project;
    RETURN 1;
END;
$$;

-- Sets the plan visa (a date) or takes it back (NULL); the checker is the
-- session user whatever "@id_Checker" holds. The plan visa cannot be taken back
-- under a fact visa.
CREATE OR REPLACE FUNCTION "Inv_ProjectSetCheckDate"(p_id_project integer DEFAULT NULL,
                                                     p_checkdate timestamp DEFAULT NULL,
                                                     p_id_checker integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v inv_project%ROWTYPE;
BEGIN
    PERFORM inv_require_change();
    v := inv_lock_project(p_id_project);
    IF p_checkdate IS NULL AND v.checkdatefact IS NOT NULL THEN
        RAISE EXCEPTION 'Заказ № % завизирован по факту: сначала снимите визу факта', v.prjnum;
    END IF;
    UPDATE inv_project SET checkdate = p_checkdate,
                           id_checker = CASE WHEN p_checkdate IS NULL THEN NULL ELSE qrt_session_user() END
    WHERE id_project = p_id_project;
    RETURN 1;
END;
$$;

-- Sets the fact visa (a date) or takes it back (NULL); the checker is the
-- session user. The fact visa needs the plan visa; it is taken back only while
-- SendFact is empty.
CREATE OR REPLACE FUNCTION "Inv_ProjectSetCheckDateFact"(p_id_project integer DEFAULT NULL,
                                                         p_checkdatefact timestamp DEFAULT NULL,
                                                         p_id_checkerfff integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v inv_project%ROWTYPE;
BEGIN
    PERFORM inv_require_change();
    v := inv_lock_project(p_id_project);
    IF p_checkdatefact IS NOT NULL AND v.checkdate IS NULL THEN
        RAISE EXCEPTION 'Заказ № % не завизирован по плану: сначала завизируйте план', v.prjnum;
    END IF;
    IF p_checkdatefact IS NULL AND v.sendfact IS NOT NULL THEN
        RAISE EXCEPTION 'Факт заказа № % уже отправлен: визу факта снять нельзя', v.prjnum;
    END IF;
    UPDATE inv_project SET checkdatefact = p_checkdatefact,
                           id_checkerfff = CASE WHEN p_checkdatefact IS NULL THEN NULL ELSE qrt_session_user() END
    WHERE id_project = p_id_project;
    RETURN 1;
END;
$$;

-- Replaces an order's comment; answers 1.
CREATE OR REPLACE FUNCTION "Inv_ProjectComment"(p_id_project integer DEFAULT NULL, p_comment text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM inv_require_change();
    PERFORM inv_lock_project(p_id_project);
    UPDATE inv_project SET comment = p_comment WHERE id_project = p_id_project;
    RETURN 1;
END;
$$;

-- Sets the value of a costing dictionary code (a new code is added); the value
-- is kept unrounded. Answers 1.
CREATE OR REPLACE FUNCTION "INV_FormEdit"(p_id_form integer DEFAULT NULL, p_price double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM inv_require_change();
    IF p_id_form IS NULL THEN
        RAISE EXCEPTION 'Не указан код справочника';
    END IF;
    INSERT INTO inv_form (id_form, price) VALUES (p_id_form, p_price)
    ON CONFLICT (id_form) DO UPDATE SET price = EXCLUDED.price;
    RETURN 1;
END;
$$;

-- Adds a composition dictionary value of kind 1 (material), 2 (thickness) or
-- 3 (colour) and answers its id; an empty value or one the kind already holds
-- is refused.
CREATE OR REPLACE FUNCTION "Inv_DictAdd"(p_xtype integer DEFAULT NULL, p_val text DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM inv_require_change();
    IF p_xtype IS NULL OR p_xtype NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'Неизвестный вид значения справочника: %', coalesce(p_xtype::text, 'не указан');
    END IF;
    IF btrim(coalesce(p_val, '')) = '' THEN
        RAISE EXCEPTION 'Не введено значение';
    END IF;
    IF length(p_val) > 255 THEN
        RAISE EXCEPTION 'Значение длиннее 255 знаков';
    END IF;
    IF EXISTS (SELECT 1 FROM inv_dict d WHERE d.xtype = p_xtype AND d.val = p_val AND NOT d.deleted) THEN
        RAISE EXCEPTION 'Значение "%" уже есть в справочнике', p_val;
    END IF;
    INSERT INTO inv_dict (xtype, val) VALUES (p_xtype, p_val) RETURNING id_inv_dict INTO v_id;
    RETURN v_id;
END;
$$;

-- Saves a material row of an order ("dsInvWare" insert and change): a row id
-- of 0 or less adds a row (an unplanned row without a plan adds nothing and
-- answers 0), else the row is changed; Amount and Summ are the server's and not
-- stored. Under a plan visa the planned rows cannot be added or changed, under
-- a fact visa nothing. Answers the row's id.
CREATE OR REPLACE FUNCTION "Inv_WareEdit"(p_id_project integer DEFAULT NULL, p_id_inv_ware integer DEFAULT NULL,
                                          p_id_goods integer DEFAULT NULL, p_id_measure integer DEFAULT NULL,
                                          p_id_manufact integer DEFAULT NULL, p_amountplan double precision DEFAULT NULL,
                                          p_priceplan double precision DEFAULT NULL,
                                          p_amount double precision DEFAULT NULL, p_summ double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v inv_project%ROWTYPE;
    v_row inv_ware%ROWTYPE;
    v_id integer;
BEGIN
    PERFORM inv_require_change();
    v := inv_lock_project(p_id_project);
    IF coalesce(p_id_inv_ware, 0) < 1 AND coalesce(p_amountplan, 0) = 0 AND coalesce(p_priceplan, 0) = 0 THEN
        RETURN 0;
    END IF;
    IF p_id_goods IS NULL THEN
        RAISE EXCEPTION 'Не выбран товар';
    END IF;
    IF coalesce(p_id_inv_ware, 0) >= 1 THEN
        SELECT * INTO v_row FROM inv_ware w WHERE w.id_inv_ware = p_id_inv_ware AND w.id_project = p_id_project;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Строка сырьевых затрат не найдена';
        END IF;
        IF v_row.id_goods = p_id_goods AND v_row.id_measure IS NOT DISTINCT FROM p_id_measure
           AND v_row.id_manufact IS NOT DISTINCT FROM p_id_manufact
           AND v_row.amountplan IS NOT DISTINCT FROM p_amountplan
           AND v_row.priceplan IS NOT DISTINCT FROM p_priceplan THEN
            RETURN p_id_inv_ware;
        END IF;
    END IF;
    IF v.checkdatefact IS NOT NULL THEN
        RAISE EXCEPTION 'Заказ № % завизирован по факту и не может быть изменен', v.prjnum;
    END IF;
    IF v.checkdate IS NOT NULL THEN
        RAISE EXCEPTION 'Заказ № % завизирован по плану: плановые материалы изменить нельзя', v.prjnum;
    END IF;
    IF coalesce(p_id_inv_ware, 0) >= 1 THEN
        UPDATE inv_ware SET id_goods = p_id_goods, id_measure = p_id_measure, id_manufact = p_id_manufact,
                            amountplan = p_amountplan, priceplan = p_priceplan
        WHERE id_inv_ware = p_id_inv_ware;
        RETURN p_id_inv_ware;
    END IF;
    INSERT INTO inv_ware (id_project, id_goods, id_measure, id_manufact, amountplan, priceplan)
    VALUES (p_id_project, p_id_goods, p_id_measure, p_id_manufact, p_amountplan, p_priceplan)
    RETURNING id_inv_ware INTO v_id;
    RETURN v_id;
END;
$$;

-- Deletes a material row; refused under a visa of its order. A row not stored
-- (id 0 or less) is nothing to delete.
CREATE OR REPLACE FUNCTION "Inv_WareDel"(p_id_inv_ware integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v inv_project%ROWTYPE;
    v_project integer;
BEGIN
    PERFORM inv_require_change();
    IF coalesce(p_id_inv_ware, 0) < 1 THEN
        RETURN 0;
    END IF;
    SELECT w.id_project INTO v_project FROM inv_ware w WHERE w.id_inv_ware = p_id_inv_ware;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    v := inv_lock_project(v_project);
    IF v.checkdate IS NOT NULL OR v.checkdatefact IS NOT NULL THEN
        RAISE EXCEPTION 'Заказ № % завизирован: плановые материалы изменить нельзя', v.prjnum;
    END IF;
    DELETE FROM inv_ware WHERE id_inv_ware = p_id_inv_ware;
    RETURN 1;
END;
$$;
