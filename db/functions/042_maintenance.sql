-- Table maintenance for the re-index dialog: index density and rebuilding.
-- Only the administrator; only the tables of maintenance_table, which enter
-- statements as quoted identifiers taken from the catalogue. Both run with the
-- rights of the schema owner (reading index statistics and REINDEX need them).

-- The table a client name stands for (letter case and blanks around ignored);
-- refuses a name outside the list or a table not created yet.
CREATE OR REPLACE FUNCTION qrt_maintenance_relation(p_table text) RETURNS regclass
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_table name;
    v_rel regclass;
BEGIN
    SELECT t.table_name INTO v_table FROM maintenance_table t WHERE t.client_name = lower(btrim(p_table));
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Таблица "%" не найдена', left(coalesce(p_table, ''), 100);
    END IF;
    SELECT c.oid INTO v_rel
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE c.relname = v_table AND n.nspname = 'public' AND c.relkind IN ('r', 'p');
    IF v_rel IS NULL THEN
        RAISE EXCEPTION 'Таблица "%" еще не создана в базе данных', btrim(p_table);
    END IF;
    RETURN v_rel;
END;
$$;

-- Density of a table's indexes in percent: 100 minus the share of B-tree leaf
-- pages that lie out of logical order (pgstatindex's leaf_fragmentation),
-- weighted by leaf pages; 100 for a table without such indexes or pages.
-- avgleafdensity is the mean fullness of the leaf pages, for information.
CREATE OR REPLACE FUNCTION qrt_table_density(p_table text)
RETURNS TABLE (tablename varchar, indexcount integer, leafpages bigint, scandensity double precision,
               avgleafdensity double precision)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_rel regclass;
BEGIN
    PERFORM qrt_require_admin(NULL);
    v_rel := qrt_maintenance_relation(p_table);
    RETURN QUERY
    SELECT btrim(p_table)::varchar, count(*)::integer, coalesce(sum(s.leaf_pages), 0)::bigint,
           coalesce(100.0 - sum(CASE WHEN s.leaf_fragmentation = 'NaN' THEN 0 ELSE s.leaf_fragmentation END
                                * s.leaf_pages) / nullif(sum(s.leaf_pages), 0), 100.0)::double precision,
           coalesce(sum(CASE WHEN s.avg_leaf_density = 'NaN' THEN 0 ELSE s.avg_leaf_density END * s.leaf_pages)
                    / nullif(sum(s.leaf_pages), 0), 100.0)::double precision
    FROM pg_index i
    JOIN pg_class ic ON ic.oid = i.indexrelid
    JOIN pg_am am ON am.oid = ic.relam AND am.amname = 'btree'
    CROSS JOIN LATERAL pgstatindex(i.indexrelid::regclass) s
    WHERE i.indrelid = v_rel AND i.indisvalid;
END;
$$;

-- Rebuilds every index of a table (each keeps its own fill factor) and
-- refreshes the table's planner statistics; returns 1. Writes and most reads
-- of the table wait meanwhile (CONCURRENTLY cannot run inside a function).
CREATE OR REPLACE FUNCTION qrt_table_reindex(p_table text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_rel regclass;
    v_stmt text;
BEGIN
    PERFORM qrt_require_admin(NULL);
    v_rel := qrt_maintenance_relation(p_table);
    SELECT format('%I.%I', n.nspname, c.relname) INTO v_stmt
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE c.oid = v_rel;
    EXECUTE 'REINDEX TABLE ' || v_stmt;
    EXECUTE 'ANALYZE ' || v_stmt;
    RETURN 1;
END;
$$;
