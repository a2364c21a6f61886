-- Rules kept by triggers on representatives.

-- A representative's business is its counterparty's business.
CREATE OR REPLACE FUNCTION ref_repr_business() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.id_contragent IS NOT NULL THEN
        SELECT c.id_business INTO NEW.id_business FROM contragent c WHERE c.id_contragent = NEW.id_contragent;
    END IF;
    RETURN NEW;
END;
$$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'repr_business' AND tgrelid = 'repr'::regclass) THEN
        CREATE TRIGGER repr_business BEFORE INSERT OR UPDATE OF id_contragent, id_business ON repr
            FOR EACH ROW EXECUTE FUNCTION ref_repr_business();
    END IF;
END;
$$;
