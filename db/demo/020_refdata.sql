-- Demo reference data of the demo businesses: counterparties in groups with
-- representatives, comments and contacts; a small goods catalogue with measures and
-- prices; accounts in groups, warehouses and production units. Rows are found by
-- name, so a second load adds nothing.

-- Counterparty groups.
INSERT INTO ca_group (id_business, name, showinroot)
SELECT b.id_business, v.name, v.root
FROM (VALUES ('Торговый дом', 'Покупатели', true),
             ('Торговый дом', 'Поставщики', true),
             ('Торговый дом', 'Банки', false),
             ('Производство', 'Поставщики сырья', true),
             ('Производство', 'Заказчики', true)) AS v(bsn, name, root)
JOIN business b ON b.name = v.bsn
WHERE NOT EXISTS (SELECT 1 FROM ca_group g WHERE g.id_business = b.id_business AND lower(g.name) = lower(v.name));

-- Counterparties.
INSERT INTO contragent (id_business, id_cagroup, isown, name, addr, descr, id_currency, showinroot)
SELECT b.id_business, g.id_cagroup, v.own, v.name, v.addr, v.descr, b.id_currency, false
FROM (VALUES ('Торговый дом', 'Покупатели', false, 'ООО "Ромашка"', 'г. Москва, ул. Садовая, д. 12',
              'Оптовый покупатель, отсрочка 14 дней'),
             ('Торговый дом', 'Покупатели', false, 'ИП Смирнов А.В.', 'г. Тверь, пр. Ленина, д. 5', NULL),
             ('Торговый дом', 'Покупатели', false, 'АО "СтройМаркет"', 'г. Москва, Варшавское ш., д. 87',
              'Сеть строительных магазинов'),
             ('Торговый дом', 'Поставщики', false, 'ООО "Северная фабрика"', 'г. Вологда, ул. Заводская, д. 1',
              'Поставщик бакалеи'),
             ('Торговый дом', 'Поставщики', false, 'ЗАО "Техноснаб"', 'г. Санкт-Петербург, ул. Промышленная, д. 19',
              NULL),
             ('Торговый дом', 'Банки', false, 'ПАО "Первый банк"', 'г. Москва, ул. Тверская, д. 3', NULL),
             ('Торговый дом', NULL, true, 'Торговый дом (собственная организация)', 'г. Москва, ул. Садовая, д. 1',
              NULL),
             ('Торговый дом', NULL, false, 'Разовый покупатель', NULL, 'Продажи за наличные'),
             ('Производство', 'Поставщики сырья', false, 'ООО "Металлпром"', 'г. Челябинск, ул. Сталеваров, д. 7',
              NULL),
             ('Производство', 'Заказчики', false, 'ООО "Ромашка"', 'г. Москва, ул. Садовая, д. 12', NULL))
     AS v(bsn, grp, own, name, addr, descr)
JOIN business b ON b.name = v.bsn
LEFT JOIN ca_group g ON g.id_business = b.id_business AND g.name = v.grp
WHERE NOT EXISTS (SELECT 1 FROM contragent c WHERE c.id_business = b.id_business AND lower(c.name) = lower(v.name));

UPDATE contragent c SET disabled = true
FROM business b
WHERE b.id_business = c.id_business AND b.name = 'Торговый дом' AND c.name = 'Разовый покупатель' AND NOT c.disabled;

-- Representative groups and a representative without a counterparty.
INSERT INTO repr_group (id_business, name)
SELECT b.id_business, 'Частные лица'
FROM business b
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM repr_group g WHERE g.id_business = b.id_business AND g.name = 'Частные лица');

-- Representatives of counterparties, with bank and registration details.
INSERT INTO repr (id_contragent, id_business, isjur, name, firstname, middlename, lastname, id_currency,
                  needsend, bik, bank, accname, coraccname, okpo, inn, kpp)
SELECT c.id_contragent, c.id_business, v.jur, v.name, v.fn, v.mn, v.ln, c.id_currency, true,
       v.bik, v.bank, v.acc, v.coracc, v.okpo, v.inn, v.kpp
FROM (VALUES ('Торговый дом', 'ООО "Ромашка"', true, 'ООО "Ромашка"', NULL, NULL, NULL,
              '044525225', 'ПАО "Первый банк"', '40702810400000012345', '30101810400000000225', '12345678',
              '7701234567', '770101001'),
             ('Торговый дом', 'ООО "Ромашка"', true, 'ООО "Ромашка" (филиал)', NULL, NULL, NULL,
              '044525225', 'ПАО "Первый банк"', '40702810400000054321', '30101810400000000225', NULL,
              '7701234567', '771901001'),
             ('Торговый дом', 'ИП Смирнов А.В.', false, 'Смирнов Андрей Викторович', 'Андрей', 'Викторович',
              'Смирнов', '042809679', 'Тверское отделение банка', '40802810563000001122', '30101810700000000679',
              NULL, '690400123456', NULL),
             ('Торговый дом', 'АО "СтройМаркет"', true, 'АО "СтройМаркет"', NULL, NULL, NULL,
              '044525593', 'АО "Второй банк"', '40702810900000007777', '30101810200000000593', '87654321',
              '7724000111', '772401001'),
             ('Торговый дом', 'ООО "Северная фабрика"', true, 'ООО "Северная фабрика"', NULL, NULL, NULL,
              '041909644', 'Вологодское отделение банка', '40702810112000000555', '30101810900000000644', NULL,
              '3525012345', '352501001'),
             ('Торговый дом', 'ЗАО "Техноснаб"', true, 'ЗАО "Техноснаб"', NULL, NULL, NULL,
              '044030653', 'Северо-Западный банк', '40702810055000000999', '30101810500000000653', NULL,
              '7802000123', '780201001'),
             ('Торговый дом', 'ПАО "Первый банк"', true, 'ПАО "Первый банк"', NULL, NULL, NULL,
              '044525225', NULL, NULL, '30101810400000000225', NULL, '7707083893', '773601001'),
             ('Торговый дом', 'Торговый дом (собственная организация)', true, 'ООО "Торговый дом"', NULL, NULL,
              NULL, '044525225', 'ПАО "Первый банк"', '40702810400000000001', '30101810400000000225', '11223344',
              '7702000001', '770201001'),
             ('Производство', 'ООО "Металлпром"', true, 'ООО "Металлпром"', NULL, NULL, NULL,
              '047501602', 'Челябинское отделение банка', '40702810872000000333', '30101810700000000602', NULL,
              '7447000777', '744701001'),
             ('Производство', 'ООО "Ромашка"', true, 'ООО "Ромашка"', NULL, NULL, NULL,
              '044525225', 'ПАО "Первый банк"', '40702810400000012345', '30101810400000000225', NULL,
              '7701234567', '770101001'))
     AS v(bsn, ca, jur, name, fn, mn, ln, bik, bank, acc, coracc, okpo, inn, kpp)
JOIN business b ON b.name = v.bsn
JOIN contragent c ON c.id_business = b.id_business AND c.name = v.ca
WHERE NOT EXISTS (SELECT 1 FROM repr r WHERE r.id_contragent = c.id_contragent AND lower(r.name) = lower(v.name));

INSERT INTO repr (id_contragent, id_business, isjur, name, firstname, middlename, lastname, id_currency,
                  id_repr_group)
SELECT NULL, b.id_business, false, 'Иванов Петр Сергеевич', 'Петр', 'Сергеевич', 'Иванов', b.id_currency,
       g.id_repr_group
FROM business b
JOIN repr_group g ON g.id_business = b.id_business AND g.name = 'Частные лица'
WHERE b.name = 'Торговый дом'
  AND NOT EXISTS (SELECT 1 FROM repr r WHERE r.id_business = b.id_business AND r.id_contragent IS NULL
                                         AND r.name = 'Иванов Петр Сергеевич');

-- Comments and contacts.
INSERT INTO ca_comment (id_contragent, comment, commenttype, datecreate, id_user)
SELECT c.id_contragent, v.comment, v.kind, localtimestamp(3) - v.age * interval '1 day',
       (SELECT u.id_user FROM users u WHERE lower(u.login) = 'admin')
FROM (VALUES ('ООО "Ромашка"', 'Платит вовремя', 1, 30),
             ('ООО "Ромашка"', 'Просили присылать счета на почту бухгалтерии', 0, 10),
             ('ЗАО "Техноснаб"', 'Дважды срывали сроки поставки', -1, 5)) AS v(ca, comment, kind, age)
JOIN business b ON b.name = 'Торговый дом'
JOIN contragent c ON c.id_business = b.id_business AND c.name = v.ca
WHERE NOT EXISTS (SELECT 1 FROM ca_comment m WHERE m.id_contragent = c.id_contragent AND m.comment = v.comment);

INSERT INTO ca_contact (id_contragent, fio, post, phone, email)
SELECT c.id_contragent, v.fio, v.post, v.phone, v.email
FROM (VALUES ('ООО "Ромашка"', 'Кузнецова Мария Ивановна', 'Главный бухгалтер', '+7 495 123-45-67',
              'buh@romashka.example'),
             ('ООО "Ромашка"', 'Орлов Денис Петрович', 'Менеджер по закупкам', '+7 495 123-45-68', NULL),
             ('ООО "Северная фабрика"', 'Белов Игорь Николаевич', 'Директор', '+7 8172 55-66-77',
              'info@sevfab.example')) AS v(ca, fio, post, phone, email)
JOIN business b ON b.name = 'Торговый дом'
JOIN contragent c ON c.id_business = b.id_business AND c.name = v.ca
WHERE NOT EXISTS (SELECT 1 FROM ca_contact t WHERE t.id_contragent = c.id_contragent AND t.fio = v.fio);

INSERT INTO ca_contact (id_repr, fio, post, phone)
SELECT r.id_repr, 'Смирнов Андрей Викторович', 'Индивидуальный предприниматель', '+7 4822 33-44-55'
FROM repr r JOIN business b ON b.id_business = r.id_business AND b.name = 'Торговый дом'
WHERE r.name = 'Смирнов Андрей Викторович'
  AND NOT EXISTS (SELECT 1 FROM ca_contact t WHERE t.id_repr = r.id_repr);

INSERT INTO ca_comment (id_repr, comment, commenttype, id_user)
SELECT r.id_repr, 'Постоянный покупатель розницы', 1, (SELECT u.id_user FROM users u WHERE lower(u.login) = 'admin')
FROM repr r JOIN business b ON b.id_business = r.id_business AND b.name = 'Торговый дом'
WHERE r.name = 'Иванов Петр Сергеевич'
  AND NOT EXISTS (SELECT 1 FROM ca_comment m WHERE m.id_repr = r.id_repr);

-- Goods categories: top level first, then sub-categories.
INSERT INTO ctg_goods (id_business, id_basectg_goods, name, shortname, id_currency, defprice)
SELECT b.id_business, NULL, v.name, v.short, b.id_currency, v.price
FROM (VALUES ('Торговый дом', 'Продукты', 'Прод.', NULL::double precision),
             ('Торговый дом', 'Хозтовары', 'Хоз.', 100.0),
             ('Производство', 'Сырье', 'Сырье', NULL),
             ('Производство', 'Готовая продукция', 'ГП', NULL)) AS v(bsn, name, short, price)
JOIN business b ON b.name = v.bsn
WHERE NOT EXISTS (SELECT 1 FROM ctg_goods c WHERE c.id_business = b.id_business AND c.id_basectg_goods IS NULL
                                              AND lower(c.name) = lower(v.name));

INSERT INTO ctg_goods (id_business, id_basectg_goods, name, shortname, id_currency, defprice)
SELECT b.id_business, p.id_ctg_goods, v.name, v.short, b.id_currency, v.price
FROM (VALUES ('Торговый дом', 'Продукты', 'Бакалея', 'Бак.', 80.0),
             ('Торговый дом', 'Продукты', 'Напитки', 'Нап.', 60.0)) AS v(bsn, parent, name, short, price)
JOIN business b ON b.name = v.bsn
JOIN ctg_goods p ON p.id_business = b.id_business AND p.id_basectg_goods IS NULL AND p.name = v.parent
WHERE NOT EXISTS (SELECT 1 FROM ctg_goods c WHERE c.id_basectg_goods = p.id_ctg_goods
                                              AND lower(c.name) = lower(v.name));

-- Goods items with their base measure and catalogue price.
INSERT INTO goods (id_ctg_goods, name, shortname, barcode, price, id_measure, country, docnomcode, docart,
                   id_currency, unchecked)
SELECT c.id_ctg_goods, v.name, v.short, v.barcode, v.price, m.id_measure, v.country, v.nom, v.art,
       b.id_currency, v.unchecked
FROM (VALUES ('Торговый дом', 'Бакалея', 'Сахар-песок', 'Сахар', '4600000000011', 75.0, 'кг', 'Россия',
              'Б-001', 'САХ-1', false),
             ('Торговый дом', 'Бакалея', 'Рис круглозерный', 'Рис', '4600000000028', 110.0, 'кг', 'Россия',
              'Б-002', 'РИС-1', false),
             ('Торговый дом', 'Бакалея', 'Гречка ядрица', 'Гречка', '4600000000035', 95.0, 'кг', 'Россия',
              'Б-003', 'ГРЧ-1', false),
             ('Торговый дом', 'Напитки', 'Вода минеральная 0,5 л', 'Вода 0,5', '4600000000042', 45.0, 'шт',
              'Россия', 'Н-001', NULL, false),
             ('Торговый дом', 'Напитки', 'Сок яблочный 1 л', 'Сок ябл.', '4600000000059', 120.0, 'шт', 'Россия',
              'Н-002', NULL, false),
             ('Торговый дом', 'Хозтовары', 'Мыло хозяйственное', 'Мыло', '4600000000066', 35.0, 'шт',
              'Беларусь', 'Х-001', NULL, false),
             ('Торговый дом', 'Хозтовары', 'Перчатки рабочие', 'Перчатки', NULL, 60.0, 'шт', 'Китай', 'Х-002',
              NULL, false),
             ('Торговый дом', 'Хозтовары', 'Ведро пластиковое 10 л', 'Ведро', NULL, 250.0, 'шт', NULL, NULL, NULL,
              true),
             ('Производство', 'Сырье', 'Лист стальной 2 мм', 'Лист 2мм', NULL, 85.0, 'кг', 'Россия', 'С-001', NULL,
              false),
             ('Производство', 'Готовая продукция', 'Стеллаж металлический', 'Стеллаж', NULL, 5400.0, 'шт',
              'Россия', 'ГП-001', NULL, false))
     AS v(bsn, ctg, name, short, barcode, price, measure, country, nom, art, unchecked)
JOIN business b ON b.name = v.bsn
JOIN ctg_goods c ON c.id_business = b.id_business AND c.name = v.ctg
LEFT JOIN measure m ON m.id_business = b.id_business AND m.shortname = v.measure
WHERE NOT EXISTS (SELECT 1 FROM goods g WHERE g.id_ctg_goods = c.id_ctg_goods AND lower(g.name) = lower(v.name))
  AND NOT EXISTS (SELECT 1 FROM goods g WHERE v.barcode IS NOT NULL AND g.barcode = v.barcode);

UPDATE goods g SET disabled = true
FROM ctg_goods c JOIN business b ON b.id_business = c.id_business AND b.name = 'Торговый дом'
WHERE g.id_ctg_goods = c.id_ctg_goods AND g.name = 'Перчатки рабочие' AND NOT g.disabled;

-- Further measures: water by packs of 12 bottles, gloves by packs of 10 pairs.
INSERT INTO goods_measure (id_goods, id_measure, koef)
SELECT g.id_goods, m.id_measure, v.koef
FROM (VALUES ('Вода минеральная 0,5 л', 'уп', 12.0), ('Перчатки рабочие', 'уп', 10.0)) AS v(goods, measure, koef)
JOIN business b ON b.name = 'Торговый дом'
JOIN ctg_goods c ON c.id_business = b.id_business
JOIN goods g ON g.id_ctg_goods = c.id_ctg_goods AND g.name = v.goods
JOIN measure m ON m.id_business = b.id_business AND m.shortname = v.measure
ON CONFLICT DO NOTHING;

-- Account groups (top level, then nested), accounts.
INSERT INTO acc_group (id_business, name, showinroot)
SELECT b.id_business, v.name, v.root
FROM (VALUES ('Торговый дом', 'Банковские счета', true), ('Торговый дом', 'Кассы', true),
             ('Производство', 'Банковские счета', true)) AS v(bsn, name, root)
JOIN business b ON b.name = v.bsn
WHERE NOT EXISTS (SELECT 1 FROM acc_group g WHERE g.id_business = b.id_business AND g.pid IS NULL
                                              AND lower(g.name) = lower(v.name));

INSERT INTO acc_group (id_business, name, pid)
SELECT b.id_business, v.name, p.id_acc_group
FROM (VALUES ('Торговый дом', 'Банковские счета', 'Рублевые'),
             ('Торговый дом', 'Банковские счета', 'Валютные')) AS v(bsn, parent, name)
JOIN business b ON b.name = v.bsn
JOIN acc_group p ON p.id_business = b.id_business AND p.pid IS NULL AND p.name = v.parent
WHERE NOT EXISTS (SELECT 1 FROM acc_group g WHERE g.pid = p.id_acc_group AND lower(g.name) = lower(v.name));

INSERT INTO acc (id_business, name, bank, prsnaccname, corraccname, inn, bik, id_acc_group)
SELECT b.id_business, v.name, v.bank, v.acc, v.coracc, v.inn, v.bik, g.id_acc_group
FROM (VALUES ('Торговый дом', 'Рублевые', 'Расчетный счет в Первом банке', 'ПАО "Первый банк"',
              '40702810400000000001', '30101810400000000225', '7702000001', '044525225'),
             ('Торговый дом', 'Валютные', 'Валютный счет USD', 'ПАО "Первый банк"', '40702840400000000001',
              '30101810400000000225', '7702000001', '044525225'),
             ('Торговый дом', 'Кассы', 'Касса офиса', NULL, NULL, NULL, NULL, NULL),
             ('Торговый дом', 'Кассы', 'Касса магазина', NULL, NULL, NULL, NULL, NULL),
             ('Торговый дом', NULL, 'Подотчетные суммы', NULL, NULL, NULL, NULL, NULL),
             ('Производство', 'Банковские счета', 'Расчетный счет', 'Челябинское отделение банка',
              '40702810872000000001', '30101810700000000602', '7447000001', '047501602'))
     AS v(bsn, grp, name, bank, acc, coracc, inn, bik)
JOIN business b ON b.name = v.bsn
LEFT JOIN acc_group g ON g.id_business = b.id_business AND g.name = v.grp
WHERE NOT EXISTS (SELECT 1 FROM acc a WHERE a.id_business = b.id_business AND lower(a.name) = lower(v.name));

-- Warehouse and production groups, warehouses, production units.
INSERT INTO warehouse_group (id_business, name)
SELECT b.id_business, v.name
FROM (VALUES ('Торговый дом', 'Основные склады'), ('Производство', 'Склады завода')) AS v(bsn, name)
JOIN business b ON b.name = v.bsn
WHERE NOT EXISTS (SELECT 1 FROM warehouse_group g WHERE g.id_business = b.id_business AND g.name = v.name);

INSERT INTO warehouse (id_business, name, addr, id_warehouse_group)
SELECT b.id_business, v.name, v.addr, g.id_warehouse_group
FROM (VALUES ('Торговый дом', 'Основные склады', 'Центральный склад', 'г. Москва, ул. Складская, д. 4'),
             ('Торговый дом', 'Основные склады', 'Склад магазина', 'г. Москва, ул. Садовая, д. 1'),
             ('Торговый дом', NULL, 'Транзитный склад', NULL),
             ('Производство', 'Склады завода', 'Склад сырья', 'г. Челябинск, ул. Заводская, д. 2'),
             ('Производство', 'Склады завода', 'Склад готовой продукции', 'г. Челябинск, ул. Заводская, д. 2'))
     AS v(bsn, grp, name, addr)
JOIN business b ON b.name = v.bsn
LEFT JOIN warehouse_group g ON g.id_business = b.id_business AND g.name = v.grp
WHERE NOT EXISTS (SELECT 1 FROM warehouse w WHERE w.id_business = b.id_business AND lower(w.name) = lower(v.name));

INSERT INTO manufact_group (id_business, name)
SELECT b.id_business, 'Цеха'
FROM business b
WHERE b.name = 'Производство'
  AND NOT EXISTS (SELECT 1 FROM manufact_group g WHERE g.id_business = b.id_business AND g.name = 'Цеха');

INSERT INTO manufact (id_business, name, addr, id_manufact_group)
SELECT b.id_business, v.name, v.addr, g.id_manufact_group
FROM (VALUES ('Производство', 'Цеха', 'Цех №1 (раскрой)', 'г. Челябинск, ул. Заводская, д. 2, корп. 1'),
             ('Производство', 'Цеха', 'Цех №2 (сборка)', 'г. Челябинск, ул. Заводская, д. 2, корп. 2'),
             ('Торговый дом', NULL, 'Участок фасовки', 'г. Москва, ул. Складская, д. 4')) AS v(bsn, grp, name, addr)
JOIN business b ON b.name = v.bsn
LEFT JOIN manufact_group g ON g.id_business = b.id_business AND g.name = v.grp
WHERE NOT EXISTS (SELECT 1 FROM manufact m WHERE m.id_business = b.id_business AND lower(m.name) = lower(v.name));
