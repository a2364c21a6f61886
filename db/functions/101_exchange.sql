-- Operations that come by name from outside a business: the operation import
-- of files (DCh_Oper, DCh_OperWare), its local-copy forms, the register import
-- by account id, the stock carried over to a copied goods item, and the
-- replicators a file may be marked with. Names follow the exchange name rule
-- (100_exchange_names.sql). Each member needs the right of the operation's
-- kind in the target business and raises on failure (the server answers -1).

-- The replicators of a business, for marking an imported file.
CREATE OR REPLACE FUNCTION "RP_GetList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_replicator integer, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_replicator, r.name
    FROM replicator r
    JOIN replicator_business rb ON rb.id_replicator = r.id_replicator
    WHERE rb.id_business = p_id_business AND NOT r.disabled AND op_visible(p_id_business)
    ORDER BY r.name, r.id_replicator
$$;
COMMENT ON FUNCTION "RP_GetList"(integer) IS 'репликаторы бизнеса';

-- The currency of a name, the business's own currency for an empty name.
CREATE OR REPLACE FUNCTION xch_currency_or_business(p_id_business integer, p_name text) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce(xch_currency(p_id_business, p_name),
                    (SELECT b.id_currency FROM business b WHERE b.id_business = p_id_business))
$$;
COMMENT ON FUNCTION xch_currency_or_business(integer, text) IS 'валюта по имени, для пустого имени - валюта бизнеса';

-- Whether two operations carry the same values: the header a file sets (kind,
-- day and time, flags, currencies, sums, objects, distributions, nature,
-- texts, extra values) and the same goods lines in any order.
CREATE OR REPLACE FUNCTION xch_same(p_a integer, p_b integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT (SELECT row(a.opervid, a.datecreate, a.correct, a.opertypein, a.id_currencyoper, a.priceoper,
                       a.id_currencysys, a.summsys, a.id_repr, a.id_repr_ex, a.id_acc, a.id_acc_ext,
                       a.id_warehouse, a.id_warehouse_ext, a.id_manufact, a.id_manufact_ext, a.id_formaldistrib,
                       a.id_funcdistrib, a.koeff, a.imp_paybasic, a.accinv_payassignment, a.contract, a.opcomment,
                       a.dig1, a.dig2, a.dig3, a.dig4, a.dig5, a.dig6, a.dig7, a.dig8, a.dig9, a.dig10, a.dig11,
                       a.dig12, a.dig13, a.dig14, a.dig15, a.str1, a.str2, a.str3, a.str4, a.str5, a.str6, a.str7,
                       a.str8, a.str9, a.str10, a.str11, a.str12, a.str13, a.str14, a.str15, a.date1, a.date2,
                       a.date3, a.date4, a.date5, a.date6, a.date7, a.date8, a.date9, a.date10, a.date11, a.date12,
                       a.date13, a.date14, a.date15)
                   IS NOT DISTINCT FROM
                   row(b.opervid, b.datecreate, b.correct, b.opertypein, b.id_currencyoper, b.priceoper,
                       b.id_currencysys, b.summsys, b.id_repr, b.id_repr_ex, b.id_acc, b.id_acc_ext,
                       b.id_warehouse, b.id_warehouse_ext, b.id_manufact, b.id_manufact_ext, b.id_formaldistrib,
                       b.id_funcdistrib, b.koeff, b.imp_paybasic, b.accinv_payassignment, b.contract, b.opcomment,
                       b.dig1, b.dig2, b.dig3, b.dig4, b.dig5, b.dig6, b.dig7, b.dig8, b.dig9, b.dig10, b.dig11,
                       b.dig12, b.dig13, b.dig14, b.dig15, b.str1, b.str2, b.str3, b.str4, b.str5, b.str6, b.str7,
                       b.str8, b.str9, b.str10, b.str11, b.str12, b.str13, b.str14, b.str15, b.date1, b.date2,
                       b.date3, b.date4, b.date5, b.date6, b.date7, b.date8, b.date9, b.date10, b.date11, b.date12,
                       b.date13, b.date14, b.date15)
            FROM oper a, oper b WHERE a.id_oper = p_a AND b.id_oper = p_b)
       AND (SELECT coalesce(array_agg(row(w.id_goods, w.id_measure, w.amountoper, w.priceoper, w.summsys)::text
                                      ORDER BY row(w.id_goods, w.id_measure, w.amountoper, w.priceoper, w.summsys)::text),
                            '{}')
            FROM oper_ware w WHERE w.id_oper = p_a)
         = (SELECT coalesce(array_agg(row(w.id_goods, w.id_measure, w.amountoper, w.priceoper, w.summsys)::text
                                      ORDER BY row(w.id_goods, w.id_measure, w.amountoper, w.priceoper, w.summsys)::text),
                            '{}')
            FROM oper_ware w WHERE w.id_oper = p_b)
$$;
COMMENT ON FUNCTION xch_same(integer, integer) IS 'совпадают ли значения двух операций и их товары';

-- Settles an operation imported again when its transaction commits: a copy
-- equal to the operation of its origin, or to that operation's pending
-- revision, goes (the import skipped it); any other copy becomes a pending
-- revision of that operation, to be accepted (OP_DoOk) or rejected.
CREATE OR REPLACE FUNCTION xch_settle() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_rev integer;
BEGIN
    DELETE FROM xch_pending WHERE id_new = NEW.id_new;
    IF NOT FOUND OR NOT EXISTS (SELECT 1 FROM oper o WHERE o.id_oper = NEW.id_new AND NOT o.pending) THEN
        RETURN NULL;
    END IF;
    SELECT max(r.id_oper) INTO v_rev FROM oper r WHERE r.id_operparent = NEW.id_old AND r.pending;
    IF xch_same(NEW.id_old, NEW.id_new) OR (v_rev IS NOT NULL AND xch_same(v_rev, NEW.id_new)) THEN
        DELETE FROM oper WHERE id_oper = NEW.id_new;
    ELSE
        UPDATE oper SET pending = true, id_operparent = NEW.id_old, checkdate = NULL, id_userchecker = NULL
        WHERE id_oper = NEW.id_new;
        PERFORM op_post(NEW.id_new, false);
    END IF;
    RETURN NULL;
END;
$$;
COMMENT ON FUNCTION xch_settle() IS 'при фиксации: повторный импорт без изменений удаляется, с изменениями - редакция';

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'xch_pending_settle' AND tgrelid = 'xch_pending'::regclass) THEN
        CREATE CONSTRAINT TRIGGER xch_pending_settle AFTER INSERT ON xch_pending
            DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION xch_settle();
    END IF;
END;
$$;

-- An operation from a file. Objects are named (the exchange name rule in the
-- business p_id_business): currencies (an empty name: the business currency),
-- accounts, warehouses and production units must exist; the representative
-- (under the counterparty p_CAName when given), the other representative
-- p_ReprName_Ex, and the distribution items are found or created. The date is
-- p_DateLocal (the source's creation moment; empty: a new operation's date),
-- the creator the session user, the kind's right as for a new operation.
-- The origin (business, p_id_Replicator, p_id_LC_Oper) is kept: an operation of
-- an origin imported before is written as a copy that the commit settles
-- (xch_settle). Answers the new operation's id.
CREATE OR REPLACE FUNCTION "DCh_Oper"(
    p_id_business integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_datelocal timestamp DEFAULT NULL, p_correct boolean DEFAULT NULL, p_opertypein boolean DEFAULT NULL,
    p_currencyopername text DEFAULT NULL, p_pricefinoper double precision DEFAULT NULL,
    p_currencysysname text DEFAULT NULL, p_summsysfin double precision DEFAULT NULL, p_accname text DEFAULT NULL,
    p_accname_ext text DEFAULT NULL, p_warehousename text DEFAULT NULL, p_warehousename_ext text DEFAULT NULL,
    p_manufactname text DEFAULT NULL, p_manufactname_ext text DEFAULT NULL, p_reprname text DEFAULT NULL,
    p_caname text DEFAULT NULL, p_koeff integer DEFAULT NULL, p_formaldistribname text DEFAULT NULL,
    p_funcdistribname text DEFAULT NULL, p_imp_paybasic text DEFAULT NULL, p_accinv_payassignment text DEFAULT NULL,
    p_opcomment text DEFAULT NULL, p_contract text DEFAULT NULL, p_reprname_ex text DEFAULT NULL,
    p_id_replicator integer DEFAULT NULL, p_id_lc_oper integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old integer;
    v_id integer;
BEGIN
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    IF p_id_replicator IS NOT NULL AND NOT EXISTS (SELECT 1 FROM replicator r WHERE r.id_replicator = p_id_replicator) THEN
        RAISE EXCEPTION 'Репликатор % не найден', p_id_replicator;
    END IF;
    v_id := "OP_OperAdd_v2"(
        p_addolddata => p_datelocal IS NOT NULL, p_datelocal => p_datelocal, p_id_replicator => p_id_replicator,
        p_id_lc_oper => p_id_lc_oper, p_opervid => p_opervid, p_id_business => p_id_business,
        p_correct => p_correct, p_opertypein => p_opertypein,
        p_id_currencyoper => xch_currency_or_business(p_id_business, p_currencyopername),
        p_pricefinoper => p_pricefinoper, p_id_currencysys => xch_currency(p_id_business, p_currencysysname),
        p_summsysfin => p_summsysfin, p_id_repr => xch_repr(p_id_business, p_reprname, p_caname),
        p_id_acc => xch_acc(p_id_business, p_accname), p_id_acc_ext => xch_acc(p_id_business, p_accname_ext),
        p_id_warehouse => xch_warehouse(p_id_business, p_warehousename),
        p_id_warehouse_ext => xch_warehouse(p_id_business, p_warehousename_ext),
        p_id_manufact => xch_manufact(p_id_business, p_manufactname),
        p_id_manufact_ext => xch_manufact(p_id_business, p_manufactname_ext),
        p_id_formaldistrib => xch_formal_distrib(p_id_business, p_formaldistribname),
        p_id_funcdistrib => xch_func_distrib(p_id_business, p_funcdistribname), p_koeff => p_koeff,
        p_imp_paybasic => p_imp_paybasic, p_accinv_payassignment => p_accinv_payassignment,
        p_contract => p_contract, p_opcomment => p_opcomment);
    UPDATE oper SET id_repr_ex = xch_repr(p_id_business, p_reprname_ex) WHERE id_oper = v_id
      AND xch_key(p_reprname_ex) IS NOT NULL;
    IF p_id_lc_oper IS NULL THEN
        RETURN v_id;
    END IF;
    PERFORM xch_lock('origin', p_id_business, coalesce(p_id_replicator, 0) || ':' || p_id_lc_oper);
    SELECT x.id_oper INTO v_old FROM xch_origin x
    WHERE x.id_business = p_id_business AND coalesce(x.id_replicator, 0) = coalesce(p_id_replicator, 0)
      AND x.id_src = p_id_lc_oper;
    IF v_old IS NULL THEN
        INSERT INTO xch_origin (id_oper, id_business, id_replicator, id_src)
        VALUES (v_id, p_id_business, p_id_replicator, p_id_lc_oper);
    ELSE
        INSERT INTO xch_pending (id_new, id_old) VALUES (v_id, v_old);
    END IF;
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION "DCh_Oper"(integer, integer, integer, timestamp, boolean, boolean, text, double precision, text,
                               double precision, text, text, text, text, text, text, text, text, integer, text, text,
                               text, text, text, text, text, integer, integer) IS
    'операция из файла по именам объектов; повторный импорт сверяется при фиксации';

-- The goods item of a line from a file: its measure found or created by name,
-- the item found or created by name in its category (found or created).
CREATE OR REPLACE FUNCTION xch_line_goods(p_id_business integer, p_ctgname text, p_goodsname text,
                                          p_measurename text, OUT id_goods integer, OUT id_measure integer)
LANGUAGE plpgsql AS $$
BEGIN
    id_measure := xch_measure(p_id_business, p_measurename);
    id_goods := ref_found(xch_goods(p_id_business, p_ctgname, p_goodsname, id_measure), 'Не задан товар');
    IF id_measure = (SELECT g.id_measure FROM goods g WHERE g.id_goods = xch_line_goods.id_goods) THEN
        id_measure := NULL;
    END IF;
END;
$$;
COMMENT ON FUNCTION xch_line_goods(integer, text, text, text) IS 'товар и единица строки из файла по именам';

-- A goods line from a file for an operation of this import (DCh_Oper's id):
-- the goods item named as xch_line_goods finds it; the checks of a new line.
-- Answers the line's id.
CREATE OR REPLACE FUNCTION "DCh_OperWare"(
    p_id_oper integer DEFAULT NULL, p_ctgname text DEFAULT NULL, p_goodsname text DEFAULT NULL,
    p_measurename text DEFAULT NULL, p_amountoper double precision DEFAULT NULL,
    p_priceoper double precision DEFAULT NULL, p_summsys double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    g record;
BEGIN
    SELECT * INTO g FROM xch_line_goods(
        ref_found((SELECT o.id_business FROM oper o WHERE o.id_oper = p_id_oper AND NOT o.pending),
                  format('Операция %s не найдена', coalesce(p_id_oper::text, ''))),
        p_ctgname, p_goodsname, p_measurename);
    RETURN "OP_OperWareAdd"(p_id_oper, g.id_goods, g.id_measure, p_amountoper, p_priceoper, p_summsys);
END;
$$;
COMMENT ON FUNCTION "DCh_OperWare"(integer, text, text, text, double precision, double precision, double precision) IS
    'строка товара операции из файла по именам';

-- A local copy from a file: the objects named as DCh_Oper names them; the
-- creator as received (the session user when empty). Answers the copy's id.
CREATE OR REPLACE FUNCTION "DCh_LC_Oper"(
    p_id_business integer DEFAULT NULL, p_opervid integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL,
    p_correct boolean DEFAULT NULL, p_opertypein boolean DEFAULT NULL, p_currencyopername text DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_currencysysname text DEFAULT NULL,
    p_summsysfin double precision DEFAULT NULL, p_accname text DEFAULT NULL, p_accname_ext text DEFAULT NULL,
    p_warehousename text DEFAULT NULL, p_warehousename_ext text DEFAULT NULL, p_manufactname text DEFAULT NULL,
    p_manufactname_ext text DEFAULT NULL, p_reprname text DEFAULT NULL, p_imp_paybasic text DEFAULT NULL,
    p_accinv_payassignment text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_contract text DEFAULT NULL,
    p_koeff integer DEFAULT NULL, p_formaldistribname text DEFAULT NULL, p_funcdistribname text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    RETURN "LC_OP_OperAdd_v2"(
        p_opervid => p_opervid, p_id_business => p_id_business, p_correct => p_correct,
        p_opertypein => p_opertypein, p_id_currencyoper => xch_currency_or_business(p_id_business, p_currencyopername),
        p_pricefinoper => p_pricefinoper, p_id_currencysys => xch_currency(p_id_business, p_currencysysname),
        p_summsysfin => p_summsysfin, p_id_acc => xch_acc(p_id_business, p_accname),
        p_id_acc_ext => xch_acc(p_id_business, p_accname_ext),
        p_id_warehouse => xch_warehouse(p_id_business, p_warehousename),
        p_id_warehouse_ext => xch_warehouse(p_id_business, p_warehousename_ext),
        p_id_manufact => xch_manufact(p_id_business, p_manufactname),
        p_id_manufact_ext => xch_manufact(p_id_business, p_manufactname_ext),
        p_id_repr => xch_repr(p_id_business, p_reprname), p_id_usercreator => p_id_usercreator,
        p_imp_paybasic => p_imp_paybasic, p_accinv_payassignment => p_accinv_payassignment,
        p_contract => p_contract, p_opcomment => p_opcomment, p_koeff => p_koeff,
        p_id_formaldistrib => xch_formal_distrib(p_id_business, p_formaldistribname),
        p_id_funcdistrib => xch_func_distrib(p_id_business, p_funcdistribname));
END;
$$;
COMMENT ON FUNCTION "DCh_LC_Oper"(integer, integer, integer, boolean, boolean, text, double precision, text,
                                  double precision, text, text, text, text, text, text, text, text, text, text, text,
                                  integer, text, text) IS 'локальная копия операции из файла по именам объектов';

-- A goods line of a local copy from a file, named as DCh_OperWare names it.
CREATE OR REPLACE FUNCTION "DCh_LC_OperWare"(
    p_id_lc_oper integer DEFAULT NULL, p_ctgname text DEFAULT NULL, p_goodsname text DEFAULT NULL,
    p_measurename text DEFAULT NULL, p_amountoper double precision DEFAULT NULL,
    p_priceoper double precision DEFAULT NULL, p_summsys double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    g record;
BEGIN
    SELECT * INTO g FROM xch_line_goods((lc_oper_of(p_id_lc_oper)).id_business, p_ctgname, p_goodsname,
                                        p_measurename);
    RETURN "LC_OP_OperWareAdd"(p_id_lc_oper, g.id_goods, g.id_measure, p_amountoper, p_priceoper, p_summsys);
END;
$$;
COMMENT ON FUNCTION "DCh_LC_OperWare"(integer, text, text, text, double precision, double precision, double precision)
    IS 'строка товара локальной копии из файла по именам';

-- An operation from another system's register: the account by id (of the
-- business), the representative by name and, when given, tax number p_INN
-- (found, else created without a counterparty, with p_INN and p_KS as its
-- correspondent account), the currency by name (empty: the business's), dated
-- p_DateCreate (empty: a new operation's date); p_OperTypeIn 0 is outgoing.
-- The creator is the session user. Answers the new id.
CREATE OR REPLACE FUNCTION "DCh_Oper_Impex"(
    p_datecreate timestamp DEFAULT NULL, p_id_business integer DEFAULT NULL, p_opervid integer DEFAULT NULL,
    p_opertypein integer DEFAULT NULL, p_currencyopername text DEFAULT NULL,
    p_pricefinoper double precision DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_accinv_payassignment text DEFAULT NULL, p_opcomment text DEFAULT NULL, p_ks text DEFAULT NULL,
    p_reprname text DEFAULT NULL, p_inn text DEFAULT NULL, p_contract text DEFAULT NULL,
    p_koeff integer DEFAULT NULL, p_id_usercreator integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key text := xch_key(p_reprname);
    v_inn text := ref_code(p_inn, 'inn');
    v_repr integer;
BEGIN
    PERFORM op_require_kind_right(p_opervid, p_id_business);
    IF p_id_acc IS NOT NULL AND NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_acc = p_id_acc
                                            AND a.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Счет % не найден в бизнесе', p_id_acc;
    END IF;
    IF v_key IS NOT NULL THEN
        PERFORM xch_lock('repr', p_id_business, coalesce(v_inn, '') || ':' || v_key);
        SELECT r.id_repr INTO v_repr FROM repr r
        WHERE r.id_business = p_id_business AND lower(r.name) = v_key AND (v_inn IS NULL OR r.inn = v_inn)
        ORDER BY r.id_repr LIMIT 1;
        IF v_repr IS NULL THEN
            INSERT INTO repr (id_business, name, inn, coraccname)
            VALUES (p_id_business, xch_name(p_reprname, 255), v_inn, nullif(xch_name(p_ks, 255), ''))
            RETURNING id_repr INTO v_repr;
        END IF;
    END IF;
    RETURN "OP_OperAdd_v2"(
        p_addolddata => p_datecreate IS NOT NULL, p_datelocal => p_datecreate, p_opervid => p_opervid,
        p_id_business => p_id_business, p_opertypein => coalesce(p_opertypein, 0) <> 0,
        p_id_currencyoper => xch_currency_or_business(p_id_business, p_currencyopername),
        p_pricefinoper => p_pricefinoper, p_id_acc => p_id_acc, p_id_repr => v_repr, p_koeff => p_koeff,
        p_accinv_payassignment => p_accinv_payassignment, p_opcomment => p_opcomment, p_contract => p_contract);
END;
$$;
COMMENT ON FUNCTION "DCh_Oper_Impex"(timestamp, integer, integer, integer, text, double precision, integer, text, text,
                                     text, text, text, text, integer, integer) IS
    'операция из реестра другой системы: счет по коду, представитель по имени и ИНН';

-- Carries the stock of a goods item over to its copy in another business: for
-- every warehouse holding some of p_id_Goods_OLD now, the warehouse of the
-- same name in the copy's business (found or created) gets an approved
-- opening balance (kind 101) of p_id_Goods_NEW with that quantity in base
-- units at the average price, dated now. Needs the opening-balance right in
-- the copy's business and sight of the original's. Answers the number of
-- warehouses.
CREATE OR REPLACE FUNCTION "DCh_WareAmount_IMP"(p_id_goods_old integer DEFAULT NULL,
                                                p_id_goods_new integer DEFAULT NULL,
                                                p_id_usercreator integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_src integer;
    v_bsn integer;
    r record;
    v_id integer;
    v_n integer := 0;
BEGIN
    SELECT c.id_business INTO v_src FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = p_id_goods_old AND op_visible(c.id_business);
    SELECT c.id_business INTO v_bsn FROM goods g JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods
    WHERE g.id_goods = p_id_goods_new;
    PERFORM ref_found(v_src, 'Товар не найден');
    PERFORM ref_found(v_bsn, 'Товар не найден');
    PERFORM op_require_kind_right(101, v_bsn);
    FOR r IN SELECT w.name, s.qty_after AS qty, s.val_after AS val
             FROM warehouse w
             CROSS JOIN LATERAL (SELECT s.qty_after, s.val_after FROM op_stock_run s
                                 WHERE s.id_warehouse = w.id_warehouse AND s.id_goods = p_id_goods_old
                                 ORDER BY s.datecreate DESC, s.id_oper DESC LIMIT 1) s
             WHERE w.id_business = v_src AND s.qty_after > 0
             ORDER BY w.name LOOP
        v_id := "OP_OperAdd_v2"(p_opervid => 101, p_id_business => v_bsn, p_opertypein => true,
                                p_id_warehouse => xch_warehouse(v_bsn, r.name, true),
                                p_opcomment => 'Перенос остатка товара');
        PERFORM "OP_OperWareAdd"(v_id, p_id_goods_new, NULL, round(r.qty, 4)::double precision,
                                 (r.val / r.qty)::double precision, NULL);
        PERFORM "OP_OperSetCheckDate_v2"(v_id, NULL);
        v_n := v_n + 1;
    END LOOP;
    RETURN v_n;
END;
$$;
COMMENT ON FUNCTION "DCh_WareAmount_IMP"(integer, integer, integer) IS
    'перенос складского остатка товара на его копию в другом бизнесе';
