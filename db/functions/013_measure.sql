-- Units of measure.

-- Whether a measure belongs to a business: its own business or a link.
CREATE OR REPLACE FUNCTION qrt_measure_in_business(p_id_measure integer, p_id_business integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM measure m WHERE m.id_measure = p_id_measure AND m.id_business = p_id_business)
        OR EXISTS (SELECT 1 FROM measure_business mb
                   WHERE mb.id_measure = p_id_measure AND mb.id_business = p_id_business)
$$;

-- Base units (no base measure) of a business that are not blocked, for
-- choosing the unit of a goods item.
CREATE OR REPLACE FUNCTION "Dic_MeasureGetListBase"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_measure integer, name varchar, shortname varchar)
LANGUAGE sql STABLE AS $$
    SELECT m.id_measure, m.name, m.shortname
    FROM measure m
    WHERE m.id_basemeasure IS NULL AND NOT m.disabled
      AND qrt_measure_in_business(m.id_measure, p_id_business)
    ORDER BY m.name, m.id_measure
$$;

-- Units of a business, blocked ones included: p_id_base -1 the base units,
-- NULL all, otherwise the units derived from that base unit.
CREATE OR REPLACE FUNCTION "ADM_GetMeasures"(p_id_business integer DEFAULT NULL, p_id_base integer DEFAULT NULL)
RETURNS TABLE (id_measure integer, id_business integer, name varchar, shortname varchar,
               id_basemeasure integer, koef double precision, disabled boolean, okei varchar,
               lastupdated bigint, id_main integer)
LANGUAGE sql STABLE AS $$
    SELECT m.id_measure, m.id_business, m.name, m.shortname, m.id_basemeasure, m.koef, m.disabled, m.okei,
           m.last_updated, m.id_main
    FROM measure m
    WHERE qrt_measure_in_business(m.id_measure, p_id_business)
      AND (p_id_base IS NULL
           OR (p_id_base = -1 AND m.id_basemeasure IS NULL)
           OR m.id_basemeasure = p_id_base)
    ORDER BY m.name, m.id_measure
$$;

-- Measure card. CallType 1: the unit with its base unit's name; 2: the
-- businesses of the unit; 3: all businesses (id_business and name).
CREATE OR REPLACE FUNCTION "ADM_GetMeasureInfo"(p_id integer DEFAULT NULL, p_calltype integer DEFAULT NULL)
RETURNS TABLE (id_measure integer, id_business integer, name varchar, shortname varchar,
               id_basemeasure integer, basename varchar, koef double precision, disabled boolean,
               okei varchar, lastupdated bigint, id_main integer)
LANGUAGE sql STABLE AS $$
    SELECT m.id_measure, m.id_business, m.name, m.shortname, m.id_basemeasure, bm.name, m.koef, m.disabled,
           m.okei, m.last_updated, m.id_main
    FROM measure m
    LEFT JOIN measure bm ON bm.id_measure = m.id_basemeasure
    WHERE coalesce(p_calltype, 1) NOT IN (2, 3) AND m.id_measure = p_id
    UNION ALL
    SELECT NULL, b.id_business, b.name, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
    FROM business b
    WHERE (p_calltype = 2 AND qrt_measure_in_business(p_id, b.id_business)) OR p_calltype = 3
$$;
