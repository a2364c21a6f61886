-- Opening balances loaded from workbooks and the find-or-create of the names
-- they hold. Names follow the data-exchange rule (xch_*); creating reference
-- objects needs right 10 in the business (ref_require_right), writing a
-- balance the opening-balance right 11 (op_require_kind_right). Balances are
-- written unapproved, dated as a new operation of the business (op_new_date),
-- in the business currency unless told otherwise.

-- A warehouse of the business by name, created when missing.
CREATE OR REPLACE FUNCTION "DCh_WareHouseAdd"(p_id_business integer DEFAULT NULL, p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(p_id_business);
    RETURN ref_found(xch_warehouse(p_id_business, p_name, true), 'Не задано название склада');
END;
$$;
COMMENT ON FUNCTION "DCh_WareHouseAdd"(integer, text) IS 'склад бизнеса по имени, иначе новый';

-- A unit of measure of the business by name or short name, created when missing.
CREATE OR REPLACE FUNCTION "DCh_MeasureAdd"(p_id_business integer DEFAULT NULL, p_name text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(p_id_business);
    RETURN ref_found(xch_measure(p_id_business, p_name), 'Не задано название единицы измерения');
END;
$$;
COMMENT ON FUNCTION "DCh_MeasureAdd"(integer, text) IS 'единица измерения бизнеса по имени, иначе новая';

-- A goods item by name in its category by name (both created when missing; a
-- new item gets the measure).
CREATE OR REPLACE FUNCTION "DCh_WareGoodsAdd"(p_id_business integer DEFAULT NULL, p_ctgname text DEFAULT NULL,
                                              p_name text DEFAULT NULL, p_id_measure integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(p_id_business);
    IF p_id_measure IS NOT NULL AND NOT qrt_measure_in_business(p_id_measure, p_id_business) THEN
        RAISE EXCEPTION 'Единица измерения не относится к бизнесу';
    END IF;
    RETURN ref_found(xch_goods(p_id_business, p_ctgname, p_name, p_id_measure), 'Не задано название товара');
END;
$$;
COMMENT ON FUNCTION "DCh_WareGoodsAdd"(integer, text, text, integer) IS
    'товар по имени в категории по имени, иначе новый';

-- A representative by name under the counterparty by name (both created when missing).
CREATE OR REPLACE FUNCTION "DCh_ReprAdd"(p_id_business integer DEFAULT NULL, p_name text DEFAULT NULL,
                                         p_caname text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM ref_require_right(p_id_business);
    RETURN ref_found(xch_repr(p_id_business, p_name, p_caname), 'Не задано имя представителя');
END;
$$;
COMMENT ON FUNCTION "DCh_ReprAdd"(integer, text, text) IS 'представитель контрагента по именам, иначе новый';

-- An opening stock balance: an unapproved incoming operation of kind 101 at
-- the warehouse with one line of the goods item, p_amount in the measure and
-- p_price as the line's total (the unit price is total / amount). A row equal
-- to one loaded before (an undeleted opening balance of the business with the
-- same warehouse, goods, measure, amount and total) is refused, so loading a
-- workbook again doubles nothing. Answers the new operation's id.
CREATE OR REPLACE FUNCTION "DCh_WareAmountAdd"(
    p_id_business integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_warehouse integer DEFAULT NULL,
    p_id_measure integer DEFAULT NULL, p_amount numeric DEFAULT NULL, p_price numeric DEFAULT NULL,
    p_id_usercreator integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_total numeric := round(coalesce(p_price, 0), 2);
    v_cur integer;
    v_id integer;
BEGIN
    PERFORM op_require_kind_right(101, p_id_business);
    IF coalesce(p_amount, 0) <= 0 THEN
        RAISE EXCEPTION 'Остаток товара должен быть больше нуля';
    END IF;
    IF v_total < 0 THEN
        RAISE EXCEPTION 'Сумма остатка не может быть меньше нуля';
    END IF;
    IF EXISTS (SELECT 1 FROM oper o JOIN oper_ware w ON w.id_oper = o.id_oper
               WHERE o.id_business = p_id_business AND o.opervid = 101 AND NOT o.deleted
                 AND o.id_warehouse = p_id_warehouse AND w.id_goods = p_id_goods
                 AND w.id_measure IS NOT DISTINCT FROM p_id_measure AND w.amountoper = round(p_amount, 4)
                 AND w.summsys = v_total) THEN
        RAISE EXCEPTION 'Этот остаток товара уже загружен';
    END IF;
    SELECT b.id_currency INTO v_cur FROM business b WHERE b.id_business = p_id_business;
    v_id := "OP_OperAdd_v2"(p_opervid => 101, p_id_business => p_id_business, p_opertypein => true,
                            p_id_currencyoper => v_cur, p_id_warehouse => p_id_warehouse,
                            p_opcomment => 'Начальный остаток');
    PERFORM "OP_OperWareAdd"(v_id, p_id_goods, p_id_measure, p_amount::double precision,
                             (v_total / p_amount)::double precision, v_total::double precision);
    RETURN v_id;
END;
$$;
COMMENT ON FUNCTION "DCh_WareAmountAdd"(integer, integer, integer, integer, numeric, numeric, integer) IS
    'начальный складской остаток (вид 101, не завизирован); сумма - итог строки; повтор отклоняется';

-- A currency of the business (its own before a shared one) by ISO code; the
-- rouble also as "RUR" or the shared base currency.
CREATE OR REPLACE FUNCTION dch_currency_iso(p_id_business integer, p_iso text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_id integer;
BEGIN
    SELECT c.id_currency INTO v_id FROM currency c
    WHERE (c.id_bsn = p_id_business OR c.id_bsn IS NULL)
      AND (upper(c.isocode) = p_iso OR (p_iso = 'RUB' AND (upper(c.isocode) = 'RUR' OR (c.base AND c.id_bsn IS NULL))))
    ORDER BY c.id_bsn IS NULL, upper(c.isocode) = p_iso DESC, c.id_currency
    LIMIT 1;
    RETURN ref_found(v_id, format('Валюта с кодом %s не найдена в бизнесе', p_iso));
END;
$$;
COMMENT ON FUNCTION dch_currency_iso(integer, text) IS 'валюта бизнеса по коду ISO (рубль - также RUR или базовая)';

-- An opening settlement balance of a representative: per non-zero sum in
-- roubles, dollars and euros (the business's currencies of those ISO codes)
-- an unapproved money operation of kind 102 with the representative. A
-- positive sum is owed to the business (outgoing, as goods given), a negative
-- one owed by it (incoming). A row with any part equal to one loaded before
-- (an undeleted opening balance of the representative in that currency,
-- direction and sum) is refused, so loading again doubles nothing. Answers the
-- number of operations written.
CREATE OR REPLACE FUNCTION "DCh_CA_DeptAdd"(
    p_id_business integer DEFAULT NULL, p_id_repr integer DEFAULT NULL, p_s_rub numeric DEFAULT NULL,
    p_s_usd numeric DEFAULT NULL, p_s_eur numeric DEFAULT NULL, p_id_usercreator integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_part record;
    v_count integer := 0;
BEGIN
    PERFORM op_require_kind_right(102, p_id_business);
    IF NOT EXISTS (SELECT 1 FROM repr r WHERE r.id_repr = p_id_repr AND r.id_business = p_id_business) THEN
        RAISE EXCEPTION 'Представитель не найден в бизнесе';
    END IF;
    FOR v_part IN
        SELECT dch_currency_iso(p_id_business, x.iso) AS cur, round(x.s, 2) AS s
        FROM (VALUES ('RUB', p_s_rub, 1), ('USD', p_s_usd, 2), ('EUR', p_s_eur, 3)) x(iso, s, n)
        WHERE round(coalesce(x.s, 0), 2) <> 0
        ORDER BY x.n
    LOOP
        IF EXISTS (SELECT 1 FROM oper o
                   WHERE o.id_business = p_id_business AND o.opervid = 102 AND NOT o.deleted
                     AND o.id_repr = p_id_repr AND o.id_currencyoper = v_part.cur
                     AND o.opertypein = (v_part.s < 0) AND o.priceoper = abs(v_part.s)) THEN
            RAISE EXCEPTION 'Этот остаток по представителю уже загружен';
        END IF;
        PERFORM "OP_OperAdd_v2"(p_opervid => 102, p_id_business => p_id_business, p_opertypein => v_part.s < 0,
                                p_id_currencyoper => v_part.cur, p_pricefinoper => abs(v_part.s)::double precision,
                                p_id_repr => p_id_repr, p_opcomment => 'Начальный остаток');
        v_count := v_count + 1;
    END LOOP;
    RETURN v_count;
END;
$$;
COMMENT ON FUNCTION "DCh_CA_DeptAdd"(integer, integer, numeric, numeric, numeric, integer) IS
    'начальные остатки расчетов с представителем в рублях, долларах и евро (вид 102, не завизированы)';
