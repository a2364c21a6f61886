-- The operational day of a business. business_day keeps the open day
-- (virtdate with isopen) and the last closed day (lastclosed; while no day
-- is open virtdate holds it too, as op_require_day_open reads it). A business
-- without a row keeps no operational day. Opening, closing and cancelling
-- need the reference-data right (10) in the business and raise their reason
-- when refused.

-- The business's day row for a change, locked; created (no day open) when
-- p_create and the business has none. Checks the business and right 10.
CREATE OR REPLACE FUNCTION dd_day_for_change(p_id_business integer, p_create boolean) RETURNS business_day
LANGUAGE plpgsql AS $$
DECLARE
    d business_day%ROWTYPE;
BEGIN
    PERFORM ref_require_right(ref_found((SELECT b.id_business FROM business b WHERE b.id_business = p_id_business),
                                        'Бизнес не найден'));
    IF p_create THEN
        INSERT INTO business_day (id_business, virtdate, isopen) VALUES (p_id_business, NULL, false)
        ON CONFLICT (id_business) DO NOTHING;
    END IF;
    SELECT * INTO d FROM business_day t WHERE t.id_business = p_id_business FOR UPDATE;
    IF NOT FOUND OR NOT d.isopen AND NOT p_create THEN
        RAISE EXCEPTION 'День в бизнесе "%" не открыт',
            (SELECT b.name FROM business b WHERE b.id_business = p_id_business);
    END IF;
    RETURN d;
END;
$$;

-- The last closed day of a day row: lastclosed while a day is open, else virtdate.
CREATE OR REPLACE FUNCTION dd_last_closed(d business_day) RETURNS date
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN d.isopen THEN d.lastclosed ELSE d.virtdate END
$$;

-- Opens the day p_virtdate (its date part): only while no day is open, and
-- not before the last closed day (that day itself may be opened again).
-- Returns 1.
CREATE OR REPLACE FUNCTION "DD_DayOpen"(p_id_business integer DEFAULT NULL, p_virtdate timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    d business_day%ROWTYPE := dd_day_for_change(p_id_business, true);
    v_last date := dd_last_closed(d);
BEGIN
    IF p_virtdate IS NULL THEN
        RAISE EXCEPTION 'Не выбран день';
    END IF;
    IF d.isopen THEN
        RAISE EXCEPTION 'День в бизнесе уже открыт: %', to_char(d.virtdate, 'DD.MM.YYYY');
    END IF;
    IF p_virtdate::date < v_last THEN
        RAISE EXCEPTION 'День % раньше последнего закрытого дня %', to_char(p_virtdate, 'DD.MM.YYYY'),
            to_char(v_last, 'DD.MM.YYYY');
    END IF;
    UPDATE business_day SET virtdate = p_virtdate::date, isopen = true, lastclosed = v_last
    WHERE id_business = p_id_business;
    RETURN 1;
END;
$$;

-- Closes the open day: it becomes the last closed day. Returns 1.
CREATE OR REPLACE FUNCTION "DD_DayClose"(p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    d business_day%ROWTYPE := dd_day_for_change(p_id_business, false);
BEGIN
    UPDATE business_day SET isopen = false, lastclosed = d.virtdate WHERE id_business = p_id_business;
    RETURN 1;
END;
$$;

-- Cancels the opening: the business returns to its last closed day.
-- Refused once operations are dated on the open day or later. Returns 1.
CREATE OR REPLACE FUNCTION "DD_Cancel"(p_id_business integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    d business_day%ROWTYPE := dd_day_for_change(p_id_business, false);
BEGIN
    IF EXISTS (SELECT 1 FROM oper o WHERE o.id_business = p_id_business AND o.datecreate >= d.virtdate
               AND NOT o.deleted) THEN
        RAISE EXCEPTION 'Открытие дня % отменить нельзя: в нем есть операции', to_char(d.virtdate, 'DD.MM.YYYY');
    END IF;
    UPDATE business_day SET isopen = false, virtdate = d.lastclosed WHERE id_business = p_id_business;
    RETURN 1;
END;
$$;

-- The open day of a business (VirtDate); no row while no day is open.
CREATE OR REPLACE FUNCTION "DD_DayGetProp"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (virtdate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT d.virtdate::timestamp(3) FROM business_day d
    WHERE d.id_business = p_id_business AND d.isopen AND d.virtdate IS NOT NULL AND op_visible(p_id_business)
$$;

-- The last closed day of a business (VirtDate); no row when none was closed.
CREATE OR REPLACE FUNCTION "DD_MaxDay"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (virtdate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT dd_last_closed(d)::timestamp(3) FROM business_day d
    WHERE d.id_business = p_id_business AND dd_last_closed(d) IS NOT NULL AND op_visible(p_id_business)
$$;

-- As DD_MaxDay: the last closed day of a business.
CREATE OR REPLACE FUNCTION "DD_MaxDay_Ex"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (virtdate timestamp(3))
LANGUAGE sql STABLE AS $$
    SELECT m.virtdate FROM "DD_MaxDay"(p_id_business) m
$$;
