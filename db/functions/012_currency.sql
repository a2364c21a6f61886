-- Currencies, rates and rate sources.

-- Currencies of a business scope: its own and the shared ones (id_bsn NULL);
-- NULL or a negative id other than -13 means every currency, -13 those of the
-- session user's businesses and the shared ones. A true flag filter keeps only
-- the currencies with that flag set; NULL and false do not filter.
CREATE OR REPLACE FUNCTION qrt_currency_scope(p_id_bsn integer) RETURNS SETOF integer
LANGUAGE sql STABLE AS $$
    SELECT c.id_currency FROM currency c
    WHERE p_id_bsn IS NULL
       OR (p_id_bsn < 0 AND p_id_bsn <> -13)
       OR c.id_bsn IS NULL
       OR (p_id_bsn = -13 AND c.id_bsn IN (SELECT qrt_user_businesses(qrt_session_user())))
       OR c.id_bsn = p_id_bsn
$$;

-- Currency list (both currency providers read the superset).
CREATE OR REPLACE FUNCTION "Crn_2_CurrencyGetList"(p_fastaccess boolean DEFAULT NULL,
                                                   p_avforpay boolean DEFAULT NULL,
                                                   p_id_bsn integer DEFAULT NULL)
RETURNS TABLE (id_currency integer, name varchar, shortname varchar, isocode char(3), numbercode char(3),
               fastaccess boolean, value integer, rate double precision, avforpay boolean, base boolean,
               lastupdated bigint, id_url integer, id_main integer, id_bsn integer,
               doccurpartname varchar, id_currencyundata integer)
LANGUAGE sql STABLE AS $$
    SELECT c.id_currency, c.name, c.shortname, c.isocode, c.numbercode, c.fastaccess, c.value,
           CASE WHEN c.base THEN NULL ELSE c.rate END, c.avforpay, c.base, c.last_updated, c.id_url,
           c.id_main, c.id_bsn, c.doccurpartname, c.id_currencyundata
    FROM currency c
    WHERE c.id_currency IN (SELECT qrt_currency_scope(p_id_bsn))
      AND (p_fastaccess IS NOT TRUE OR c.fastaccess)
      AND (p_avforpay IS NOT TRUE OR c.avforpay)
    ORDER BY c.base DESC, c.name, c.id_currency
$$;

-- Currencies to choose in the rate history: one row per currency kind (ISO
-- code, else name) among the session user's businesses and the shared ones.
CREATE OR REPLACE FUNCTION "Crn_RatesHistoryCrnNames"(p_fastaccess boolean DEFAULT NULL,
                                                      p_avforpay boolean DEFAULT NULL)
RETURNS TABLE (name varchar, id_currency integer)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT ON (coalesce(nullif(btrim(c.isocode), ''), c.name)) c.name, c.id_currency
    FROM currency c
    WHERE c.id_currency IN (SELECT qrt_currency_scope(-13))
      AND (p_fastaccess IS NOT TRUE OR c.fastaccess)
      AND (p_avforpay IS NOT TRUE OR c.avforpay)
    ORDER BY coalesce(nullif(btrim(c.isocode), ''), c.name), c.id_bsn NULLS FIRST, c.id_currency
$$;

-- Rate history of a currency as every business assigned it: the rows of all
-- currencies of the same kind (ISO code, else name), grouped by business, each
-- business in date order, only of businesses where the session user holds the
-- reports right (6). p_id_business NULL or -13: all such businesses. The period runs from p_datefrom; a p_dateto at midnight is the
-- first moment after the period, any other p_dateto its last moment.
CREATE OR REPLACE FUNCTION "Crn_RatesHistory"(p_id_currency integer DEFAULT NULL,
                                              p_id_business integer DEFAULT NULL,
                                              p_datefrom timestamp DEFAULT NULL,
                                              p_dateto timestamp DEFAULT NULL)
RETURNS TABLE (id_business integer, bsnname varchar, id_currency integer, crnname varchar,
               dateassign timestamp(3), realrate double precision)
LANGUAGE sql STABLE AS $$
    WITH kind AS (
        SELECT coalesce(nullif(btrim(c.isocode), ''), c.name) AS k FROM currency c
        WHERE c.id_currency = p_id_currency
    )
    SELECT h.id_business, b.name, h.id_currency, c.name, h.dateassign, h.realrate
    FROM currency_rate h
    JOIN currency c ON c.id_currency = h.id_currency
    JOIN business b ON b.id_business = h.id_business
    WHERE (p_id_currency IS NULL OR coalesce(nullif(btrim(c.isocode), ''), c.name) = (SELECT k FROM kind))
      AND h.id_business IN (SELECT b FROM qrt_business_scope(p_id_business) b WHERE qrt_has_right(6, b))
      AND (p_datefrom IS NULL OR h.dateassign >= p_datefrom)
      AND (p_dateto IS NULL
           OR (p_dateto = date_trunc('day', p_dateto) AND h.dateassign < p_dateto)
           OR (p_dateto <> date_trunc('day', p_dateto) AND h.dateassign <= p_dateto))
    ORDER BY b.name, h.id_business, h.dateassign, h.id_rate
$$;

-- One currency with its rate source.
CREATE OR REPLACE FUNCTION "Crn_CurrencyByID"(p_id_currency integer DEFAULT NULL)
RETURNS TABLE (id_currency integer, name varchar, shortname varchar, isocode char(3), numbercode char(3),
               fastaccess boolean, value integer, rate double precision, avforpay boolean, id_url integer,
               base boolean, lastupdated bigint, urlname varchar, url varchar, id_main integer,
               id_bsn integer, doccurpartname varchar, id_currencyundata integer)
LANGUAGE sql STABLE AS $$
    SELECT c.id_currency, c.name, c.shortname, c.isocode, c.numbercode, c.fastaccess, c.value,
           CASE WHEN c.base THEN NULL ELSE c.rate END, c.avforpay, c.id_url, c.base, c.last_updated,
           u.name, u.url, c.id_main, c.id_bsn, c.doccurpartname, c.id_currencyundata
    FROM currency c
    LEFT JOIN currency_url u ON u.id_url = c.id_url
    WHERE c.id_currency = p_id_currency
$$;

-- All rate sources.
CREATE OR REPLACE FUNCTION "Crn_CurrencyGetUrls"()
RETURNS TABLE (id_url integer, usetable smallint, name varchar, url varchar)
LANGUAGE sql STABLE AS $$
    SELECT u.id_url, u.usetable, u.name, u.url FROM currency_url u ORDER BY u.name, u.id_url
$$;

-- One rate source.
CREATE OR REPLACE FUNCTION "Crn_URLGetProp"(p_id_url integer DEFAULT NULL)
RETURNS TABLE (id_url integer, name varchar, url varchar, usetable smallint, colname integer, coliso integer,
               colcode integer, colrate integer, colpieces integer)
LANGUAGE sql STABLE AS $$
    SELECT u.id_url, u.name, u.url, u.usetable, u.colname, u.coliso, u.colcode, u.colrate, u.colpieces
    FROM currency_url u WHERE u.id_url = p_id_url
$$;

-- Currencies of a business whose rates can be updated (every one but the base
-- currency); newrate is filled by the rate updater.
CREATE OR REPLACE FUNCTION "Crn_2_CurrencyGetRates"(p_id_bsn integer DEFAULT NULL)
RETURNS TABLE (id_currency integer, name varchar, isocode char(3), numbercode char(3), value integer,
               rate double precision, id_url integer, newrate double precision, shortname varchar,
               avforpay boolean, fastaccess boolean)
LANGUAGE sql STABLE AS $$
    SELECT c.id_currency, c.name, c.isocode, c.numbercode, c.value, c.rate, c.id_url, NULL::double precision,
           c.shortname, c.avforpay, c.fastaccess
    FROM currency c
    WHERE c.id_currency IN (SELECT qrt_currency_scope(p_id_bsn)) AND NOT c.base
    ORDER BY c.name, c.id_currency
$$;

-- Rate sources used by the currencies of a business (NULL: all sources).
CREATE OR REPLACE FUNCTION "Crn_2_CurrencyGetURLList"(p_id_bsn integer DEFAULT NULL)
RETURNS TABLE (id_url integer, name varchar, url varchar, colname smallint, coliso smallint, colcode smallint,
               colrate smallint, colpieces smallint, usetable smallint)
LANGUAGE sql STABLE AS $$
    SELECT u.id_url, u.name, u.url, u.colname, u.coliso, u.colcode, u.colrate, u.colpieces, u.usetable
    FROM currency_url u
    WHERE p_id_bsn IS NULL
       OR EXISTS (SELECT 1 FROM currency c
                  WHERE c.id_url = u.id_url AND c.id_currency IN (SELECT qrt_currency_scope(p_id_bsn)))
    ORDER BY u.name, u.id_url
$$;
