-- A demo budget of "Торговый дом" for the current year: incomes with the item
-- "Продажи", expenses with "Аренда", "Закупки" and the bank account. A second
-- load adds nothing (the budget is found by its name).

DO $$
DECLARE
    v_bsn integer;
    v_obj integer;
    v_in integer;
    v_out integer;
BEGIN
    SELECT b.id_business INTO v_bsn FROM business b WHERE b.name = 'Торговый дом';
    IF v_bsn IS NULL OR EXISTS (SELECT 1 FROM bj_obj o WHERE o.id_business = v_bsn AND o.name LIKE 'Демо: %') THEN
        RETURN;
    END IF;
    INSERT INTO bj_obj (id_business, name, startdate, stopdate, id_creator)
    VALUES (v_bsn, 'Демо: бюджет ' || extract(year FROM current_date), date_trunc('year', current_date),
            date_trunc('year', current_date) + interval '1 year - 1 day',
            (SELECT u.id_user FROM users u WHERE u.login = 'admin'))
    RETURNING id_bj_obj INTO v_obj;
    INSERT INTO bj_tree (id_bj_obj, name, isdeb, ordnum) VALUES (v_obj, 'Доходы', true, 1) RETURNING id_bj_tree INTO v_in;
    INSERT INTO bj_tree (id_bj_obj, name, isdeb, ordnum) VALUES (v_obj, 'Расходы', false, 2)
    RETURNING id_bj_tree INTO v_out;
    INSERT INTO bj_item (id_bj_tree, name, plandelta, ordnum) VALUES (v_in, 'Продажи', 1000000, 1),
        (v_out, 'Аренда', 120000, 1), (v_out, 'Закупки', 600000, 2);
    INSERT INTO bj_item (id_bj_tree, id_acc, plandelta, ordnum)
    SELECT v_out, a.id_acc, 50000, 3 FROM acc a WHERE a.id_business = v_bsn AND a.name = 'Расчетный счет в Первом банке';
END;
$$;
