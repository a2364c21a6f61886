-- Demo costing: the business "Производство" prints film. Its four production
-- sites as units, the plates' category, film, ink, glue, plates and the
-- semi-finished and finished goods, the costing settings pointing at them,
-- the coefficients and the composition dictionary. Idempotent.

INSERT INTO manufact (id_business, name, addr)
SELECT b.id_business, v.name, 'г. Челябинск, ул. Заводская, д. 2, корп. 3'
FROM (VALUES ('Формный участок'), ('Участок печати'), ('Участок ламинирования'), ('Участок резки')) AS v(name)
JOIN business b ON b.name = 'Производство'
WHERE NOT EXISTS (SELECT 1 FROM manufact m WHERE m.id_business = b.id_business AND m.name = v.name);

INSERT INTO ctg_goods (id_business, id_basectg_goods, name, shortname, id_currency)
SELECT b.id_business, NULL, 'Клише', 'Клише', b.id_currency
FROM business b
WHERE b.name = 'Производство'
  AND NOT EXISTS (SELECT 1 FROM ctg_goods c WHERE c.id_business = b.id_business AND c.name = 'Клише');

INSERT INTO goods (id_ctg_goods, name, shortname, price, id_measure, id_currency)
SELECT c.id_ctg_goods, v.name, v.short, v.price, m.id_measure, b.id_currency
FROM (VALUES ('Сырье', 'Пленка OPP 20 мкм', 'OPP 20', 180.0, 'кг'), ('Сырье', 'Краска флексо', 'Краска', 450.0, 'кг'),
             ('Сырье', 'Клей полиуретановый', 'Клей', 380.0, 'кг'), ('Клише', 'Клише фотополимерное', 'Клише', 2500.0, 'шт'),
             ('Готовая продукция', 'Пленка печатная', 'Пл. печ.', NULL, 'кг'),
             ('Готовая продукция', 'Пленка ламинированная', 'Пл. лам.', NULL, 'кг'),
             ('Готовая продукция', 'Пакет фасовочный', 'Пакет', NULL, 'кг')) AS v(ctg, name, short, price, measure)
JOIN business b ON b.name = 'Производство'
JOIN ctg_goods c ON c.id_business = b.id_business AND c.name = v.ctg
JOIN measure m ON m.id_business = b.id_business AND m.shortname = v.measure
WHERE NOT EXISTS (SELECT 1 FROM goods g WHERE g.id_ctg_goods = c.id_ctg_goods AND g.name = v.name);

UPDATE qrt_setting s SET value = x.value
FROM (
    SELECT 'InvCostBsn' AS name, b.id_business::text AS value FROM business b WHERE b.name = 'Производство'
    UNION ALL SELECT 'InvLineBsn', b.id_business::text FROM business b WHERE b.name = 'Производство'
    UNION ALL SELECT v.setting, m.id_manufact::text
    FROM (VALUES ('InvMnForm', 'Формный участок'), ('InvMnPrint', 'Участок печати'),
                 ('InvMnLam', 'Участок ламинирования'), ('InvMnCut', 'Участок резки')) AS v(setting, name)
    JOIN business b ON b.name = 'Производство'
    JOIN manufact m ON m.id_business = b.id_business AND m.name = v.name
    UNION ALL SELECT 'InvPlateCategory', c.id_ctg_goods::text
    FROM business b JOIN ctg_goods c ON c.id_business = b.id_business AND c.name = 'Клише'
    WHERE b.name = 'Производство'
    UNION ALL SELECT 'InvPriceWarehouses', string_agg(w.id_warehouse::text, ',' ORDER BY w.id_warehouse)
    FROM business b JOIN warehouse w ON w.id_business = b.id_business WHERE b.name = 'Производство'
) x
WHERE s.name = x.name;

UPDATE inv_form f SET price = v.price
FROM (VALUES (-13, 0.52), (1, 500.0), (10, 0.5), (11, 0.25), (1000, 0.0), (1001, 0.0), (1002, 0.0), (1003, 0.0))
    AS v(code, price)
WHERE f.id_form = v.code AND f.price IS NULL;

INSERT INTO inv_dict (xtype, val)
SELECT v.xtype, v.val
FROM (VALUES (1, 'OPP'), (1, 'PET'), (1, 'PE'), (2, '20'), (2, '12'), (2, '40'), (3, 'мат'), (3, 'прозр'),
             (3, 'бел')) AS v(xtype, val)
WHERE NOT EXISTS (SELECT 1 FROM inv_dict d WHERE d.xtype = v.xtype AND d.val = v.val AND NOT d.deleted);
