-- Extensions and the row-version sequence shared by all tables.
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE SEQUENCE IF NOT EXISTS row_version_seq;

-- Sets last_updated to the next database-wide row version on insert and update.
CREATE OR REPLACE FUNCTION touch_row_version() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.last_updated := nextval('row_version_seq');
    RETURN NEW;
END;
$$;
