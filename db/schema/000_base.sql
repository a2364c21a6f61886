-- Extensions and the row-version sequence shared by all tables.
CREATE EXTENSION IF NOT EXISTS pgcrypto;
-- Trigram indexes (db/load creates it as the superuser): words in operation comments.
CREATE EXTENSION IF NOT EXISTS pg_trgm;

CREATE SEQUENCE IF NOT EXISTS row_version_seq;

-- Sets last_updated to the next database-wide row version on insert and update.
CREATE OR REPLACE FUNCTION touch_row_version() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.last_updated := nextval('row_version_seq');
    RETURN NEW;
END;
$$;

-- The user logged in on this database connection, as the application server
-- set it after a successful login (NULL before). Functions never take the
-- acting user from a client-sent parameter.
CREATE OR REPLACE FUNCTION qrt_session_user() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('qrt.id_user', true), '')::integer
$$;

-- Parses a text list of ids ("1,2,,3" or ",1,2,") into an array; NULL stays
-- NULL (meaning all). Anything but digits, commas, blanks and a leading minus
-- is refused.
CREATE OR REPLACE FUNCTION qrt_id_list(p_list text) RETURNS integer[]
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_item text;
    v_result integer[] := '{}';
BEGIN
    IF p_list IS NULL THEN
        RETURN NULL;
    END IF;
    FOREACH v_item IN ARRAY string_to_array(p_list, ',') LOOP
        v_item := btrim(v_item);
        CONTINUE WHEN v_item = '';
        IF v_item !~ '^-?[0-9]{1,10}$' OR abs(v_item::bigint) > 2147483647 THEN
            RAISE EXCEPTION 'Неверный список кодов: %', left(p_list, 50);
        END IF;
        v_result := v_result || v_item::integer;
    END LOOP;
    RETURN v_result;
END;
$$;

-- Settings of the whole system, one value per name (read by qrt_setting_int).
CREATE TABLE IF NOT EXISTS qrt_setting (
    name  varchar(100) PRIMARY KEY,
    value text NOT NULL
);
COMMENT ON TABLE qrt_setting IS 'настройки системы';

-- journal_row_cap: the most journal rows one list may return; a longer list is
-- refused (a year of the busiest business fits). A capped list of rows of
-- about 610 bytes stays within one 64 MiB answer of the servers; the earlier
-- default (200,000, past that size) gives way where it was left unchanged.
INSERT INTO qrt_setting (name, value) VALUES ('journal_row_cap', '100000') ON CONFLICT (name) DO NOTHING;
UPDATE qrt_setting SET value = '100000' WHERE name = 'journal_row_cap' AND value = '200000';

-- A setting as an integer; p_default when it is not set.
CREATE OR REPLACE FUNCTION qrt_setting_int(p_name text, p_default integer) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT s.value::integer FROM qrt_setting s WHERE s.name = p_name), p_default)
$$;

-- The servers' statements run without JIT: a journal's statement over a year
-- passes the JIT threshold, and compiling it (about half a second) costs more
-- than it saves.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET jit = off', current_database());
END
$$;
