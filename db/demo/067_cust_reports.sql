-- Custom cost reports read the trading house; report 2 gets two sections, one
-- nested, each collecting a counterparty's operations.
UPDATE qrt_setting s SET value = b.id_business::text
FROM business b WHERE s.name = 'CustRepBsn' AND b.name = 'Торговый дом' AND s.value = '24';

INSERT INTO custrep_cat (id_rep, name, f_id_contragent)
SELECT 2, 'Поставщики', NULL
WHERE NOT EXISTS (SELECT 1 FROM custrep_cat c WHERE c.id_rep = 2 AND c.name = 'Поставщики');

INSERT INTO custrep_cat (id_rep, name, pid, f_id_contragent, aplan)
SELECT 2, x.name, p.id_cat, x.ca::text, 1000
FROM custrep_cat p
CROSS JOIN LATERAL (
    SELECT c.name, c.id_contragent AS ca FROM contragent c
    WHERE EXISTS (SELECT 1 FROM oper o JOIN repr r ON r.id_repr = o.id_repr
                  WHERE r.id_contragent = c.id_contragent AND o.opervid = 2
                    AND o.id_business = (SELECT b.id_business FROM business b WHERE b.name = 'Торговый дом'))
    ORDER BY c.id_contragent LIMIT 2) x
WHERE p.id_rep = 2 AND p.name = 'Поставщики' AND p.pid IS NULL
  AND NOT EXISTS (SELECT 1 FROM custrep_cat c WHERE c.id_rep = 2 AND c.pid = p.id_cat);
