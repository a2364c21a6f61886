-- Demo objects waiting for review: one of each kind, as an import would have
-- made them beside the reviewed ones. Rows are found by name, so a second load
-- adds nothing and keeps what a reviewer did.

INSERT INTO contragent (id_business, name, id_currency, unchecked)
SELECT b.id_business, 'Ромашка ООО', b.id_currency, true
FROM business b
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM contragent c WHERE c.id_business = b.id_business AND lower(c.name) = 'ромашка ооо');

INSERT INTO repr (id_contragent, id_business, name, id_currency, unchecked)
SELECT c.id_contragent, c.id_business, 'Ромашка ООО', c.id_currency, true
FROM contragent c JOIN business b ON b.id_business = c.id_business AND b.name = 'Торговый дом'
WHERE c.name = 'Ромашка ООО'
  AND NOT EXISTS (SELECT 1 FROM repr r WHERE r.id_contragent = c.id_contragent AND lower(r.name) = 'ромашка ооо');

INSERT INTO acc (id_business, name, unchecked)
SELECT b.id_business, 'Касса', true
FROM business b
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_business = b.id_business AND lower(a.name) = 'касса');

INSERT INTO warehouse (id_business, name, unchecked)
SELECT b.id_business, 'Склад центральный', true
FROM business b
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM warehouse w WHERE w.id_business = b.id_business
                                              AND lower(w.name) = 'склад центральный');

INSERT INTO manufact (id_business, name, unchecked)
SELECT b.id_business, 'Фасовка', true
FROM business b
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM manufact m WHERE m.id_business = b.id_business AND lower(m.name) = 'фасовка');

INSERT INTO ctg_goods (id_business, name, unchecked)
SELECT b.id_business, 'Разное', true
FROM business b
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM ctg_goods c WHERE c.id_business = b.id_business AND c.id_basectg_goods IS NULL
                                              AND lower(c.name) = 'разное');
