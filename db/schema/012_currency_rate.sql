-- Every rate change of a business's currency writes a history row with the
-- rate per unit (rate / value) at the moment of the change.
CREATE OR REPLACE FUNCTION currency_rate_history() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.id_bsn IS NOT NULL AND NOT NEW.base AND NEW.rate IS NOT NULL
       AND (TG_OP = 'INSERT' OR NEW.rate IS DISTINCT FROM OLD.rate OR NEW.value IS DISTINCT FROM OLD.value) THEN
        INSERT INTO currency_rate (id_business, id_currency, dateassign, value, realrate, id_user)
        VALUES (NEW.id_bsn, NEW.id_currency, localtimestamp(3), NEW.value, NEW.rate / NEW.value,
                qrt_session_user());
    END IF;
    RETURN NULL;
END;
$$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_trigger
                   WHERE tgname = 'currency_rate_history' AND tgrelid = 'currency'::regclass) THEN
        CREATE TRIGGER currency_rate_history AFTER INSERT OR UPDATE ON currency
            FOR EACH ROW EXECUTE FUNCTION currency_rate_history();
    END IF;
END;
$$;
