-- Printed documents of ten kinds: add, change, delete and read a header, read
-- and change its goods lines. A new document belongs to the business of its
-- operation and names its creator from the session; a change keeps business
-- and creator. Every function needs right 26 in the document's business; lines
-- are reached only through their document. An unknown document is refused
-- with "Документ не найден", but reading one (GetProp, WareGetList) gives no
-- rows: a new document's editor opens its empty lists so.
--
-- The members of all kinds are made from one definition, doc_kinds(): the
-- generator at the end of this file writes each kind's Add, Edit, Del,
-- GetProp and line functions, doc_business and the document list from it.

-- One row a kind: its number, its name, the stems of its members ("Doc_" +
-- stem + "Add"/"Edit", "Doc_" + del_stem + "Del"/"GetProp"), its header table
-- and key; head: the parameters of Add in their order (Edit takes the key
-- first), a ":INN", ":KPP" or ":BIK" suffix marking a code stored with its
-- leading zeros; props: the columns of GetProp, ":code" marking a code read
-- as a number; ware_add: the parameters of
-- the line Add (NULL: a kind without lines; the line Edit takes the line key
-- first), ware_cols: the columns of the line list; list_org and list_ext: the
-- organisation and counterpart the document list shows.
CREATE OR REPLACE FUNCTION doc_kinds()
RETURNS TABLE (kind integer, label text, stem text, del_stem text, tbl text, key text, head text[], props text[],
               ware_add text[], ware_cols text[], list_org text, list_ext text)
LANGUAGE sql IMMUTABLE AS $$
    VALUES
    (1, 'Счет', 'Account', 'Account', 'doc_account', 'id_account',
      '{id_oper,doc_num,doc_date,bik:BIK,id_usercreator,inn:INN,payer,chif,buh,customer,bank,acc1,acc2,
      orgname,address,kpp:KPP,id_doccur,id_doc_org,vat}'::text[],
      '{id_account,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,orgname,address,inn:code,kpp:code,bank,
      acc1,acc2,chif,buh,customer,payer,id_doccur,id_business,disabled,doccurpartname,doccurname,
      id_doccur_1,def,numbercode,id_doc_org,vat,bik:code}'::text[],
      '{warename,mesname,summware,amount,id_account}'::text[],
      '{id_accountware,id_account,warename,mesname,summware,amount}'::text[],
      'h.orgname', 'h.payer'),
    (2, 'Акт взаимозачета', 'ActCl', 'ActCL', 'doc_actcl', 'id_actcl',
      '{id_oper,doc_num,doc_date,orgname1,orgname2,summ1,summ2,doc1,doc2,name1,name2,post1,post2,summ,
      id_usercreator,id_doccur,id_doc_org}'::text[],
      '{id_actcl,id_oper,doc_num,doc_date,orgname1,summ1,doc1,orgname2,summ2,doc2,summ,name1,post1,name2,
      post2,doc_datecreate,id_usercreator,id_doccur,id_business,disabled,doccurpartname,doccurname,
      id_doccur_1,def,numbercode,id_doc_org}'::text[],
      NULL::text[],
      NULL::text[],
      'h.orgname1', 'h.orgname2'),
    (3, 'Счет-фактура', 'AF', 'AF', 'doc_af', 'id_af',
      '{id_doc_org,id_doccur,id_oper,doc_date,doc_num,id_usercreator,orgname,address,inn:INN,kpp:KPP,
      sender_name,sender_address2,rc_name,rc_address2,extdocdate,extdocnum,bayer_name,bayer_address,
      bayer_inn:INN,bayer_kpp:KPP,pbul,chif,buh,vat}'::text[],
      '{id_af,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,orgname,address,inn:code,kpp:code,sender_name,
      sender_address2,rc_name,rc_address2,extdocnum,extdocdate,bayer_name,bayer_address,bayer_inn:code,
      bayer_kpp:code,pbul,chif,buh,id_doccur,id_business,disabled,doccurpartname,doccurname,id_doccur_1,def,
      numbercode,id_doc_org,vat}'::text[],
      '{country,gtd,amount,id_af,mesname,summware,warename}'::text[],
      '{id_afware,id_af,warename,mesname,summware,amount,country,gtd}'::text[],
      'h.orgname', 'h.bayer_name'),
    (4, 'Акт', 'FinalAct', 'FinalAct', 'doc_finalact', 'id_finalact',
      '{id_oper,doc_num,doc_date,id_usercreator,orgname,address,performer,customer,cusperson,id_doccur,
      id_doc_org,vat}'::text[],
      '{id_finalact,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,orgname,address,performer,
      customer,cusperson,id_doccur,id_business,id_doccur_1,doccurname,doccurpartname,def,numbercode,
      id_doc_org,disabled,vat}'::text[],
      '{warename,mesname,summware,amount,id_finalact}'::text[],
      '{id_finalactware,id_finalact,warename,mesname,summware,amount}'::text[],
      'h.orgname', 'h.customer'),
    (5, 'Накладная', 'Invoice', 'Invoice', 'doc_invoice', 'id_invoice',
      '{id_doc_org,id_doccur,acc,address,bank,base,base_date,base_num,bik:BIK,buh,cbl_date,cbl_num,
      chif_fio,chif_post,coracc,dept,doc_date,doc_num,extdoc_count,geter_fio,geter_post,id_oper,
      id_usercreator,okpd,okpo,okpo2,okpo3,okpo4,orgname,payer_acc,payer_address,payer_bank,payer_bik:BIK,
      payer_coracc,payer_name,puter_date,puter_name,puter_post,rc_acc,rc_address,rc_bank,rc_bik:BIK,
      rc_coracc,rc_date,rc_fio,rc_name,rc_post,war_date,war_name,war_num,war_owner,vat}'::text[],
      '{id_invoice,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,orgname,address,bank,bik:code,acc,
      coracc,dept,okpo,okpo2,okpo3,okpo4,okpd,cbl_num,cbl_date,rc_name,rc_address,rc_bank,rc_bik:code,rc_acc,
      rc_coracc,payer_name,payer_address,payer_bank,payer_bik:code,payer_acc,payer_coracc,base,base_num,
      base_date,extdoc_count,chif_post,chif_fio,buh,puter_post,puter_name,puter_date,war_num,war_date,
      war_owner,war_name,geter_post,geter_fio,rc_post,rc_fio,rc_date,id_doccur,id_business,disabled,
      doccurpartname,doccurname,id_doccur_1,def,numbercode,id_doc_org,vat}'::text[],
      '{amount,amountinpalace,brutto,code,id_invoice,mescode,mesname,packtype,palacecount,summware,
      warename}'::text[],
      '{id_invoiceware,id_invoice,warename,mesname,summware,amount,code,mescode,packtype,amountinpalace,
      palacecount,brutto}'::text[],
      'h.orgname', 'h.payer_name'),
    (6, 'Приходный ордер', 'Pay_In', 'Pay_In', 'doc_pay_in', 'id_pay_in',
      '{id_oper,doc_num,doc_date,okpo,summ,vat,basepm,payer,buh,casser,id_usercreator,orgname,extinfo,
      id_doccur,id_doc_org}'::text[],
      '{id_pay_in,id_oper,doc_num,doc_date,okpo,summ,vat,basepm,payer,buh,casser,doc_datecreate,
      id_usercreator,orgname,extinfo,id_doccur,id_business,disabled,doccurpartname,doccurname,id_doccur_1,
      def,numbercode,id_doc_org}'::text[],
      NULL::text[],
      NULL::text[],
      'h.orgname', 'h.extinfo'),
    (7, 'Доверенность', 'Warrant', 'Warrant', 'doc_warrant', 'id_warrant',
      '{garbdate,pspdate,doc_date,dateto,bik:BIK,id_oper,id_usercreator,inn:INN,chif,buh,pspser,pspnum,
      pspowner,coracc,customer,fio,garbnum,acc,bank,okpo,person,post,doc_num,orgname,address,orgname2,
      address2,inn2:INN,id_doc_org}'::text[],
      '{id_warrant,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,dateto,orgname,address,inn:code,
      orgname2,address2,inn2:code,okpo,person,post,garbnum,garbdate,acc,bank,bik:code,coracc,customer,fio,pspser,
      pspnum,pspowner,pspdate,chif,buh,id_business,disabled,id_doc_org,vat}'::text[],
      '{warename,mesname,summware,amount,id_warrant}'::text[],
      '{id_warrantware,id_warrant,warename,mesname,summware,amount}'::text[],
      'h.orgname', 'h.fio'),
    (8, 'ТТН', 'WBill', 'WBill', 'doc_wbill', 'id_wbill',
      '{id_doc_org,id_doccur,id_oper,doc_date,doc_num,id_usercreator,orgname,address,bank,bik:BIK,coracc,
      acc,okpo,okpo2,okpo3,rc_name,rc_address,rc_bank,rc_bik:BIK,rc_acc,rc_coracc,payer_name,
      payer_address,payer_bank,payer_bik:BIK,payer_acc,payer_coracc,buh,checker_post,checker_name,
      puter_post,puter_name,geter_post,geter_fio,vat}'::text[],
      '{id_wbill,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,id_doccur,orgname,address,bank,
      bik:code,acc,coracc,okpo,okpo2,okpo3,rc_name,rc_address,rc_bank,rc_bik:code,rc_acc,rc_coracc,payer_name,
      payer_address,payer_bank,payer_bik:code,payer_acc,payer_coracc,buh,checker_post,checker_name,puter_post,
      puter_name,geter_post,geter_fio,disabled,id_business,doccurpartname,doccurname,id_doccur_1,def,
      numbercode,id_doc_org,vat}'::text[],
      '{id_wbill,code,prcnum,articul,amount,summware,warename,mesname,packtype,palacecount,brutto,cardnum}'::text[],
      '{id_wbillware,id_wbill,warename,mesname,summware,amount,code,prcnum,articul,cardnum,packtype,
      palacecount,brutto}'::text[],
      'h.orgname', 'h.payer_name'),
    (9, 'Заявка на склад', 'WHOrd', 'WHOrd', 'doc_whord', 'id_whord',
      '{id_doc_org,id_oper,doc_num,doc_date,id_usercreator,payer,expeditor,opcomment,id_doccur,
      totalamount_pack,totalamount_box,id_business}'::text[],
      '{id_whord,id_doc_org,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,payer,expeditor,
      opcomment,id_doccur,id_business,totalamount_pack,totalamount_box,disabled}'::text[],
      '{warename,mesname,amount,id_whord}'::text[],
      '{id_whordware,id_whord,warename,mesname,amount}'::text[],
      '(SELECT g.orgname FROM doc_org g WHERE g.id_doc_org = h.id_doc_org)', 'h.payer'),
    (10, 'Универсальный передаточный документ', 'UPD', 'UPD', 'doc_upd', 'id_upd',
      '{id_doc_org,id_doccur,id_oper,doc_date,doc_num,id_usercreator,orgname,address,inn:INN,kpp:KPP,
      sender_name,sender_address2,extdocdate,extdocnum,bayer_name,bayer_address,bayer_inn:INN,
      bayer_kpp:KPP,chif,buh,vat}'::text[],
      '{id_upd,id_doc_org,id_oper,doc_num,doc_date,doc_datecreate,id_usercreator,orgname,address,inn,kpp,
      sender_name,sender_address2,extdocnum,extdocdate,bayer_name,bayer_address,bayer_inn,bayer_kpp,chif,
      buh,id_doccur,id_business,disabled,vat,doccurpartname,doccurname,id_doccur_1,def,numbercode}'::text[],
      '{id_upd,warename,mesname,amount,country,gtd,summware,warecode}'::text[],
      '{id_updware,id_upd,warename,mesname,summware,amount,country,gtd,warecode}'::text[],
      'h.orgname', 'h.bayer_name')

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

-- The type a generated member gives a column: as a parameter text for a
-- varchar and timestamp for a timestamp, as a result varchar and
-- timestamp(3); any other type as it is.
CREATE OR REPLACE FUNCTION doc_column_type(p_table text, p_column text, p_param boolean) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN t.typname = 'varchar' THEN CASE WHEN p_param THEN 'text' ELSE 'varchar' END
                WHEN t.typname = 'timestamp' THEN CASE WHEN p_param THEN 'timestamp'
                                                       ELSE 'timestamp(3) without time zone' END
                ELSE format_type(a.atttypid, NULL) END
    FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
    WHERE a.attrelid = p_table::regclass AND a.attname = p_column
$$;

-- The generator. GetProp answers codes marked ":code" as numbers without
-- their leading zeros and joins the currency's names.
DO $gen$
DECLARE
    k record;
    v_std constant text[] := '{id_oper,id_doc_org,id_doccur,doc_num,doc_date,id_usercreator,id_business}';
    v_currency constant jsonb := jsonb_build_object(
        'doccurpartname', '(c.doccurpartname)::varchar',
        'doccurname', '(c.shortname)::varchar',
        'id_doccur_1', '(c.id_currency)::integer',
        'def', '(c.id_currency IS NOT NULL AND c.id_currency IS NOT DISTINCT FROM b.id_currency)::boolean',
        'numbercode', '(c.numbercode)::bpchar');
    v_wtbl text;
    v_wkey text;
    v_name text;
    v_code text;
    v_type text;
    v_entry text;
    v_params text;
    v_cols text;
    v_vals text;
    v_sets text;
    v_select text;
    v_result text;
    v_case text := '';
    v_flags text := '';
    v_all text := '';
    v_none text := '';
    v_by_oper text := '';
    v_by_bsn text := '';
    v_flag text;
BEGIN
    FOR k IN SELECT * FROM doc_kinds() ORDER BY kind LOOP
        -- Header members.
        v_params := '';
        v_cols := '';
        v_vals := '';
        v_sets := '';
        FOREACH v_entry IN ARRAY k.head LOOP
            v_name := split_part(v_entry, ':', 1);
            v_code := nullif(split_part(v_entry, ':', 2), '');
            v_type := doc_column_type(k.tbl, v_name, true);
            v_params := v_params || CASE WHEN v_params = '' THEN '' ELSE ', ' END
                || format('p_%s %s DEFAULT NULL', v_name, v_type);
            CONTINUE WHEN v_name = ANY (v_std);
            v_cols := v_cols || ', ' || v_name;
            v_vals := v_vals || ', ' || CASE WHEN v_code IS NULL THEN 'p_' || v_name
                                             ELSE format('doc_code(p_%s, %L)', v_name, v_code) END;
            v_sets := v_sets || format(E',\n        %s = %s', v_name,
                CASE WHEN v_code IS NULL THEN 'p_' || v_name ELSE format('doc_code(p_%s, %L)', v_name, v_code) END);
        END LOOP;

        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(%s)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := doc_save_business(p_id_oper, p_id_doc_org);
    v_id integer;
BEGIN
    INSERT INTO %I (id_oper, id_business, id_doc_org, id_doccur, doc_num, doc_date, id_usercreator%s)
    VALUES (p_id_oper, v_bsn, p_id_doc_org, %s, p_doc_num, p_doc_date, qrt_session_user()%s)
    RETURNING %I INTO v_id;
    RETURN v_id;
END;
$$$f$, 'Doc_' || k.stem || 'Add', v_params,
            k.tbl, v_cols, CASE WHEN 'id_doccur' = ANY (k.head) THEN 'p_id_doccur' ELSE 'NULL' END, v_vals, k.key);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.stem || 'Add',
            format('Adds a document "%s" to an operation and answers its id.', k.label));

        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(p_%s integer DEFAULT NULL, %s)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_change_business(%s, p_%s, p_id_oper, p_id_doc_org);
    UPDATE %I SET id_oper = coalesce(p_id_oper, id_oper),
        id_doc_org = p_id_doc_org%s,
        doc_num = p_doc_num,
        doc_date = p_doc_date%s
    WHERE %I = p_%s;
    RETURN 1;
END;
$$$f$, 'Doc_' || k.stem || 'Edit', k.key, v_params, k.kind, k.key, k.tbl,
            CASE WHEN 'id_doccur' = ANY (k.head) THEN E',\n        id_doccur = p_id_doccur' ELSE '' END,
            v_sets, k.key, k.key);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.stem || 'Edit',
            format('Changes a document "%s"; the creator and the business stay.', k.label));

        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(p_%s integer DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM doc_business(%s, p_%s);
    DELETE FROM %I WHERE %I = p_%s;
    RETURN 1;
END;
$$$f$, 'Doc_' || k.del_stem || 'Del', k.key, k.kind, k.key, k.tbl, k.key, k.key);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.del_stem || 'Del',
            format('Deletes a document "%s" with its lines.', k.label));

        v_select := '';
        v_result := '';
        FOREACH v_name IN ARRAY k.props LOOP
            IF v_currency ? v_name THEN
                v_entry := v_currency ->> v_name;
                v_type := substr(v_entry, strpos(v_entry, ')::') + 3);
            ELSIF v_name LIKE '%:code' THEN
                v_name := split_part(v_name, ':', 1);
                v_entry := format('(doc_code_num(h.%s))::numeric', v_name);
                v_type := 'numeric';
            ELSE
                v_type := doc_column_type(k.tbl, v_name, false);
                v_entry := format('(h.%s)::%s', v_name, v_type);
            END IF;
            v_select := v_select || CASE WHEN v_select = '' THEN '' ELSE E',\n           ' END || v_entry;
            v_result := v_result || CASE WHEN v_result = '' THEN '' ELSE ', ' END || v_name || ' ' || v_type;
        END LOOP;
        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(p_%s integer DEFAULT NULL)
RETURNS TABLE (%s)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM %I h WHERE h.%I = p_%s) THEN
        RETURN;
    END IF;
    PERFORM doc_business(%s, p_%s);
    RETURN QUERY
    SELECT %s
    FROM %I h
    JOIN business b ON b.id_business = h.id_business
    LEFT JOIN currency c ON c.id_currency = h.id_doccur
    WHERE h.%I = p_%s;
END;
$$$f$, 'Doc_' || k.del_stem || 'GetProp', k.key, v_result, k.tbl, k.key, k.key, k.kind, k.key, v_select,
            k.tbl, k.key, k.key);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.del_stem || 'GetProp',
            format('One document "%s" with its currency''s names, one row or none.', k.label));

        v_case := v_case || format(E'\n        WHEN %s THEN (SELECT h.id_business FROM %I h WHERE h.%I = p_id)',
            k.kind, k.tbl, k.key);

        -- The document list's part of the kind.
        IF k.kind < 10 THEN
            v_flag := format('coalesce(p_doc_%s, false)', substr(k.tbl, 5));
            v_flags := v_flags || format('p_doc_%s boolean DEFAULT NULL, ', substr(k.tbl, 5));
            v_all := v_all || CASE WHEN v_all = '' THEN '' ELSE ' AND ' END || v_flag;
            v_none := v_none || CASE WHEN v_none = '' THEN '' ELSE ' OR ' END || v_flag;
        ELSE
            v_flag := 'v_upd';
        END IF;
        v_entry := format($f$
    SELECT %s, %L::varchar, h.%I, h.doc_date, (%s)::varchar, (%s)::varchar, h.id_oper, h.doc_num
    FROM %I h
    WHERE %s AND $f$, k.kind, k.label, k.key, k.list_org, k.list_ext, k.tbl, v_flag);
        v_by_oper := v_by_oper || CASE WHEN v_by_oper = '' THEN '' ELSE E'\n    UNION ALL' END || v_entry
            || 'h.id_oper = p_id_oper';
        v_by_bsn := v_by_bsn || CASE WHEN v_by_bsn = '' THEN '' ELSE E'\n    UNION ALL' END || v_entry
            || E'h.id_business = p_id_business\n'
            || '      AND (p_datefrom IS NULL OR h.doc_date >= p_datefrom) AND (p_dateto IS NULL OR h.doc_date <= p_dateto)';

        CONTINUE WHEN k.ware_add IS NULL;

        -- Line members: the line table is the header's with "_ware", its key the header's with "ware".
        v_wtbl := k.tbl || '_ware';
        v_wkey := k.key || 'ware';
        v_params := '';
        v_cols := k.key;
        v_vals := 'p_' || k.key;
        v_sets := '';
        FOREACH v_name IN ARRAY k.ware_add LOOP
            v_type := doc_column_type(v_wtbl, v_name, true);
            v_params := v_params || CASE WHEN v_params = '' THEN '' ELSE ', ' END
                || format('p_%s %s DEFAULT NULL', v_name, v_type);
            CONTINUE WHEN v_name = k.key;
            v_cols := v_cols || ', ' || v_name;
            v_vals := v_vals || ', p_' || v_name;
            v_sets := v_sets || CASE WHEN v_sets = '' THEN '' ELSE ', ' END || format('%s = p_%s', v_name, v_name);
        END LOOP;

        v_result := '';
        FOREACH v_name IN ARRAY k.ware_cols LOOP
            v_type := doc_column_type(v_wtbl, v_name, false);
            v_result := v_result || CASE WHEN v_result = '' THEN '' ELSE ', ' END || v_name || ' ' || v_type;
        END LOOP;
        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(p_%s integer DEFAULT NULL)
RETURNS TABLE (%s)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    IF NOT EXISTS (SELECT 1 FROM %I h WHERE h.%I = p_%s) THEN
        RETURN;
    END IF;
    PERFORM doc_business(%s, p_%s);
    RETURN QUERY
    SELECT %s
    FROM %I l
    WHERE l.%I = p_%s
    ORDER BY l.%I;
END;
$$$f$, 'Doc_' || k.stem || 'WareGetList', k.key, v_result, k.tbl, k.key, k.key, k.kind, k.key,
            (SELECT string_agg('l.' || c, ', ') FROM unnest(k.ware_cols) c), v_wtbl, k.key, k.key, v_wkey);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.stem || 'WareGetList',
            format('The goods lines of a document "%s", in the order they were added; none for an unknown one.', k.label));

        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(%s)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM doc_business(%s, p_%s);
    INSERT INTO %I (%s) VALUES (%s)
    RETURNING %I INTO v_id;
    RETURN v_id;
END;
$$$f$, 'Doc_' || k.stem || 'WareAdd', v_params, k.kind, k.key, v_wtbl, v_cols, v_vals, v_wkey);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.stem || 'WareAdd',
            format('Adds a goods line to a document "%s" and answers its id.', k.label));

        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(p_%s integer DEFAULT NULL, %s)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.%I INTO v_doc FROM %I l WHERE l.%I = p_%s;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(%s, v_doc);
    IF p_%s IS NOT NULL AND p_%s <> v_doc THEN
        RAISE EXCEPTION 'Строка принадлежит другому документу';
    END IF;
    UPDATE %I SET %s
    WHERE %I = p_%s;
    RETURN 1;
END;
$$$f$, 'Doc_' || k.stem || 'WareEdit', v_wkey, v_params, k.key, v_wtbl, v_wkey, v_wkey, k.kind, k.key, k.key,
            v_wtbl, v_sets, v_wkey, v_wkey);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.stem || 'WareEdit',
            format('Changes a goods line of a document "%s"; it stays with its document.', k.label));

        EXECUTE format($f$CREATE OR REPLACE FUNCTION %I(p_%s integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_doc integer;
BEGIN
    SELECT l.%I INTO v_doc FROM %I l WHERE l.%I = p_%s;
    IF v_doc IS NULL THEN
        RAISE EXCEPTION 'Строка документа не найдена';
    END IF;
    PERFORM doc_business(%s, v_doc);
    DELETE FROM %I WHERE %I = p_%s;
    RETURN 1;
END;
$$$f$, 'Doc_' || k.stem || 'WareDel', v_wkey, k.key, v_wtbl, v_wkey, v_wkey, k.kind, v_wtbl, v_wkey, v_wkey);
        EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Doc_' || k.stem || 'WareDel',
            format('Deletes a goods line of a document "%s".', k.label));
    END LOOP;

    EXECUTE format($f$CREATE OR REPLACE FUNCTION doc_business(p_kind integer, p_id integer) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_bsn integer;
BEGIN
    v_bsn := CASE p_kind%s
    END;
    IF v_bsn IS NULL THEN
        RAISE EXCEPTION 'Документ не найден';
    END IF;
    PERFORM doc_require_right(v_bsn);
    RETURN v_bsn;
END;
$$$f$, v_case);
    COMMENT ON FUNCTION doc_business(integer, integer) IS
        'The business of a document of one kind, after the session user''s right 26 there; an unknown document (a NULL id included) is refused.';

    EXECUTE format($f$CREATE OR REPLACE FUNCTION "Doc_DocByOper"(p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_oper integer DEFAULT NULL, %s
    p_doc_upd boolean DEFAULT NULL, p_id_business integer DEFAULT NULL)
RETURNS TABLE (type integer, docname varchar, id integer, doc_date timestamp(3) without time zone,
    orgname varchar, extinfo varchar, id_oper integer, doc_num varchar)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
AS $$
#variable_conflict use_column
DECLARE
    v_all boolean := %s;
    v_none boolean := NOT (%s);
    v_upd boolean := coalesce(p_doc_upd, v_all OR v_none);
BEGIN
    IF p_id_oper > 0 THEN
        PERFORM doc_require_right(doc_oper_business(p_id_oper));
        RETURN QUERY%s
    ORDER BY 4, 1, 3;
        RETURN;
    END IF;
    IF p_id_business IS NULL OR p_id_business <= 0 THEN
        RETURN;
    END IF;
    PERFORM doc_require_right(p_id_business);
    RETURN QUERY%s
    ORDER BY 4, 1, 3;
END;
$$$f$, rtrim(v_flags), v_all, v_none, v_by_oper, v_by_bsn);
    COMMENT ON FUNCTION "Doc_DocByOper" IS
        'The document list (right 26 in the business read). With an operation: its documents, no dates; otherwise '
        'the documents of a business whose Doc_Date lies within the bounds (either left out: no bound), none '
        'without a business. The nine flags choose kinds 1 to 9, p_doc_upd kind 10; when p_doc_upd is left out, '
        'kind 10 comes with all nine flags set and alone with none. ExtInfo is the document''s counterpart. Its '
        'statements keep one generic plan from the first call (the flags are one-time filters).';
END;
$gen$;
