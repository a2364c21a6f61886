-- Currency and rate-source members. Currencies need the administrator flag or
-- right 9 or 10 (the business card creates currencies) in the currency's
-- business; rate sources right 9. A business id below 0 means no business.

-- Checks the values of a currency card.
CREATE OR REPLACE FUNCTION qrt_currency_check(p_name text, p_value integer, p_rate double precision, p_base boolean)
RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' THEN
        RAISE EXCEPTION 'Не указано наименование валюты';
    END IF;
    IF coalesce(p_value, 0) <= 0 THEN
        RAISE EXCEPTION 'Количество единиц валюты должно быть больше нуля';
    END IF;
    IF NOT p_base AND coalesce(p_rate, 0) <= 0 THEN
        RAISE EXCEPTION 'Курс валюты должен быть больше нуля';
    END IF;
END;
$$;

-- A currency's name is unique within its business (shared currencies among
-- themselves), without regard to letter case; p_id is the currency changed.
CREATE OR REPLACE FUNCTION qrt_currency_unique(p_id integer, p_bsn integer, p_name text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM currency c
               WHERE c.id_bsn IS NOT DISTINCT FROM p_bsn AND lower(c.name) = lower(btrim(p_name))
                 AND c.id_currency IS DISTINCT FROM p_id) THEN
        RAISE EXCEPTION 'Валюта с названием "%" уже есть', btrim(p_name);
    END IF;
END;
$$;

-- Adds a currency (never a base one); returns its id.
CREATE OR REPLACE FUNCTION "Crn_2_CurrencyAdd"(
    p_name text DEFAULT NULL, p_shortname text DEFAULT NULL, p_isocode text DEFAULT NULL,
    p_numbercode text DEFAULT NULL, p_fastaccess boolean DEFAULT NULL, p_value integer DEFAULT NULL,
    p_rate double precision DEFAULT NULL, p_avforpay boolean DEFAULT NULL, p_id_url integer DEFAULT NULL,
    p_id_bsn integer DEFAULT NULL, p_doccurpartname text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_bsn integer := CASE WHEN p_id_bsn >= 0 THEN p_id_bsn END;
    v_id integer;
BEGIN
    PERFORM qrt_require_right(ARRAY[9, 10], v_bsn);
    PERFORM qrt_currency_check(p_name, p_value, p_rate, false);
    PERFORM qrt_currency_unique(NULL, v_bsn, p_name);
    INSERT INTO currency (id_bsn, name, shortname, isocode, numbercode, fastaccess, value, rate, avforpay, id_url,
                          doccurpartname)
    VALUES (v_bsn, btrim(p_name), btrim(p_shortname), upper(btrim(p_isocode)), btrim(p_numbercode),
            coalesce(p_fastaccess, false), p_value, p_rate, coalesce(p_avforpay, false),
            CASE WHEN p_id_url > 0 THEN p_id_url END, p_doccurpartname)
    RETURNING id_currency INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a currency. A business id below 0 keeps the stored business (the
-- currency list sends -1); the base currency keeps its empty rate.
CREATE OR REPLACE FUNCTION "Crn_2_CurrencyEdit"(
    p_id_currency integer DEFAULT NULL, p_name text DEFAULT NULL, p_shortname text DEFAULT NULL,
    p_isocode text DEFAULT NULL, p_numbercode text DEFAULT NULL, p_fastaccess boolean DEFAULT NULL,
    p_value integer DEFAULT NULL, p_rate double precision DEFAULT NULL, p_avforpay boolean DEFAULT NULL,
    p_id_url integer DEFAULT NULL, p_id_bsn integer DEFAULT NULL, p_doccurpartname text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old currency;
BEGIN
    SELECT * INTO v_old FROM currency c WHERE c.id_currency = p_id_currency;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Валюта не найдена';
    END IF;
    PERFORM qrt_require_right(ARRAY[9, 10], v_old.id_bsn);
    IF p_id_bsn >= 0 AND p_id_bsn IS DISTINCT FROM v_old.id_bsn THEN
        PERFORM qrt_require_right(ARRAY[9, 10], p_id_bsn);
    END IF;
    PERFORM qrt_currency_check(p_name, p_value, p_rate, v_old.base);
    PERFORM qrt_currency_unique(p_id_currency, CASE WHEN p_id_bsn >= 0 THEN p_id_bsn ELSE v_old.id_bsn END, p_name);
    UPDATE currency c
    SET name = btrim(p_name), shortname = btrim(p_shortname), isocode = upper(btrim(p_isocode)),
        numbercode = btrim(p_numbercode), fastaccess = coalesce(p_fastaccess, c.fastaccess), value = p_value,
        rate = CASE WHEN c.base THEN NULL ELSE p_rate END, avforpay = coalesce(p_avforpay, c.avforpay),
        id_url = CASE WHEN p_id_url > 0 THEN p_id_url END,
        id_bsn = CASE WHEN p_id_bsn >= 0 THEN p_id_bsn ELSE c.id_bsn END, doccurpartname = p_doccurpartname
    WHERE c.id_currency = p_id_currency;
    RETURN 1;
END;
$$;

-- Sets a currency's rate (for its Value units); the history trigger records it.
CREATE OR REPLACE FUNCTION "Crn_CurrencyEditRate"(p_id_currency integer DEFAULT NULL,
                                                  p_rate double precision DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_old currency;
BEGIN
    SELECT * INTO v_old FROM currency c WHERE c.id_currency = p_id_currency;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Валюта не найдена';
    END IF;
    PERFORM qrt_require_right(ARRAY[9], v_old.id_bsn);
    IF v_old.base THEN
        RAISE EXCEPTION 'Курс базовой валюты не задается';
    END IF;
    IF coalesce(p_rate, 0) <= 0 THEN
        RAISE EXCEPTION 'Курс валюты должен быть больше нуля';
    END IF;
    UPDATE currency c SET rate = p_rate WHERE c.id_currency = p_id_currency;
    RETURN 1;
END;
$$;

-- Attaches a currency without a business (the stray kind a new business's
-- creation makes) to a business where the session user holds right 9 or 10,
-- or to the business his own open transaction has just created. A currency
-- of a business and the base currency are refused.
CREATE OR REPLACE FUNCTION "Crn_2_SetCurid_Bsn"(p_id_currency integer DEFAULT NULL, p_id_bsn integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_cur currency;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM business b WHERE b.id_business = p_id_bsn) THEN
        RAISE EXCEPTION 'Бизнес не найден';
    END IF;
    IF NOT qrt_business_new_in_transaction(p_id_bsn) THEN
        PERFORM qrt_require_right(ARRAY[9, 10], p_id_bsn);
    END IF;
    SELECT * INTO v_cur FROM currency c WHERE c.id_currency = p_id_currency FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Валюта не найдена';
    END IF;
    IF v_cur.base OR v_cur.id_bsn IS NOT NULL THEN
        RAISE EXCEPTION 'Валюта "%" уже принадлежит бизнесу или является базовой', v_cur.name;
    END IF;
    PERFORM qrt_currency_unique(p_id_currency, p_id_bsn, v_cur.name);
    UPDATE currency c SET id_bsn = p_id_bsn WHERE c.id_currency = p_id_currency;
    RETURN 1;
END;
$$;

-- Checks the values of a rate source. Every client's rate updater reads
-- its address, so only http and https pages, file: URLs and absolute paths
-- are accepted.
CREATE OR REPLACE FUNCTION qrt_url_check(p_name text, p_url text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF coalesce(btrim(p_name), '') = '' OR coalesce(btrim(p_url), '') = '' THEN
        RAISE EXCEPTION 'Не указаны наименование или адрес источника курсов';
    END IF;
    IF btrim(p_url) !~* '^(https?://[^/?#[:space:]]+|file:|/)' THEN
        RAISE EXCEPTION 'Адрес страницы должен начинаться с http://, https:// или file: либо быть полным путем к файлу';
    END IF;
END;
$$;

-- Adds a rate source; returns its id.
CREATE OR REPLACE FUNCTION "Crn_URLAdd"(p_name text DEFAULT NULL, p_url text DEFAULT NULL,
                                        p_usetable integer DEFAULT NULL, p_colname integer DEFAULT NULL,
                                        p_coliso integer DEFAULT NULL, p_colcode integer DEFAULT NULL,
                                        p_colrate integer DEFAULT NULL, p_colpieces integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_id integer;
BEGIN
    PERFORM qrt_require_right(ARRAY[9], NULL);
    PERFORM qrt_url_check(p_name, p_url);
    INSERT INTO currency_url (name, url, usetable, colname, coliso, colcode, colrate, colpieces)
    VALUES (btrim(p_name), btrim(p_url), p_usetable, p_colname, p_coliso, p_colcode, p_colrate, p_colpieces)
    RETURNING id_url INTO v_id;
    RETURN v_id;
END;
$$;

-- Changes a rate source.
CREATE OR REPLACE FUNCTION "Crn_URLEdit"(p_id_url integer DEFAULT NULL, p_name text DEFAULT NULL,
                                         p_url text DEFAULT NULL, p_usetable integer DEFAULT NULL,
                                         p_colname integer DEFAULT NULL, p_coliso integer DEFAULT NULL,
                                         p_colcode integer DEFAULT NULL, p_colrate integer DEFAULT NULL,
                                         p_colpieces integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[9], NULL);
    PERFORM qrt_url_check(p_name, p_url);
    UPDATE currency_url u
    SET name = btrim(p_name), url = btrim(p_url), usetable = p_usetable, colname = p_colname,
        coliso = p_coliso, colcode = p_colcode, colrate = p_colrate, colpieces = p_colpieces
    WHERE u.id_url = p_id_url;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Источник курсов не найден';
    END IF;
    RETURN 1;
END;
$$;

-- Deletes a rate source; its currencies keep their rates and follow no source.
CREATE OR REPLACE FUNCTION "Crn_URLDel"(p_id_url integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM qrt_require_right(ARRAY[9], NULL);
    DELETE FROM currency_url u WHERE u.id_url = p_id_url;
    RETURN 1;
END;
$$;
