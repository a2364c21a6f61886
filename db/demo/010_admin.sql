-- Demo administration data: three businesses with a shared rouble, dollars and euros,
-- units of measure, user groups with rights, and the administrator "admin".
-- The administrator's password comes from the setting qrt.demo_admin_password
-- (PGOPTIONS="-c qrt.demo_admin_password=..."); without it an existing
-- password stays and a new administrator gets a random one nobody knows.

INSERT INTO currency_url (name, url, usetable, colname, coliso, colcode, colrate, colpieces)
SELECT 'ЦБ РФ', 'https://www.cbr.ru/currency_base/daily/', 1, 4, 2, 1, 5, 3
WHERE NOT EXISTS (SELECT 1 FROM currency_url WHERE name = 'ЦБ РФ');

INSERT INTO business (name, shortname, num)
SELECT v.name, v.shortname, v.num
FROM (VALUES ('Торговый дом', 'ТД', '001'),
             ('Производство', 'ПР', '002'),
             ('Сервисная служба', 'СС', '003')) AS v(name, shortname, num)
WHERE NOT EXISTS (SELECT 1 FROM business b WHERE b.name = v.name);

CREATE TEMP TABLE demo_bsn ON COMMIT DROP AS
SELECT id_business FROM business WHERE name IN ('Торговый дом', 'Производство', 'Сервисная служба');

-- The base rouble is shared by every business; dollars and euros belong to each.
INSERT INTO currency (id_bsn, name, shortname, isocode, numbercode, fastaccess, value, rate, avforpay, base,
                      doccurpartname)
SELECT NULL, 'Российский рубль', 'руб.', 'RUB', '643', true, 1, NULL, true, true, 'коп.'
WHERE NOT EXISTS (SELECT 1 FROM currency WHERE base AND id_bsn IS NULL);

INSERT INTO currency (id_bsn, name, shortname, isocode, numbercode, fastaccess, value, rate, avforpay, base,
                      id_url, doccurpartname)
SELECT d.id_business, v.name, v.shortname, v.iso, v.code, true, 1, v.rate, true, false,
       (SELECT id_url FROM currency_url WHERE name = 'ЦБ РФ'), v.part
FROM demo_bsn d
CROSS JOIN (VALUES ('Доллар США', 'долл', 'USD', '840', 90.5, 'цент'),
                   ('Евро', 'евро', 'EUR', '978', 98.2, 'евроцент')) AS v(name, shortname, iso, code, rate, part)
WHERE NOT EXISTS (SELECT 1 FROM currency c WHERE c.id_bsn = d.id_business AND c.isocode = v.iso);

UPDATE business b
SET id_currency = (SELECT c.id_currency FROM currency c WHERE c.base AND c.id_bsn IS NULL ORDER BY c.id_currency
                   LIMIT 1)
WHERE b.id_currency IS NULL AND b.id_business IN (SELECT id_business FROM demo_bsn);

-- Every currency has a history row from its creation: the demo's currencies
-- were made half a year before today, at a rate a little below the present.
INSERT INTO currency_rate (id_business, id_currency, dateassign, value, realrate)
SELECT c.id_bsn, c.id_currency, (current_date - 180)::timestamp(3), 1,
       c.rate - CASE c.isocode WHEN 'USD' THEN 2.5 ELSE 3 END
FROM currency c
JOIN demo_bsn d ON d.id_business = c.id_bsn
WHERE NOT c.base
  AND NOT EXISTS (SELECT 1 FROM currency_rate h
                  WHERE h.id_currency = c.id_currency AND h.dateassign < current_date - 5);

-- A short rate history for the last days.
INSERT INTO currency_rate (id_business, id_currency, dateassign, value, realrate)
SELECT c.id_bsn, c.id_currency, (current_date - s.day)::timestamp(3), 1,
       c.rate - s.day * CASE c.isocode WHEN 'USD' THEN 0.25 ELSE 0.3 END
FROM currency c
JOIN demo_bsn d ON d.id_business = c.id_bsn
CROSS JOIN generate_series(1, 5) AS s(day)
WHERE NOT c.base
  AND NOT EXISTS (SELECT 1 FROM currency_rate h
                  WHERE h.id_currency = c.id_currency AND h.dateassign = (current_date - s.day)::timestamp(3));

-- Base units per business, then units derived from them.
INSERT INTO measure (id_business, name, shortname, okei)
SELECT d.id_business, v.name, v.shortname, v.okei
FROM demo_bsn d
CROSS JOIN (VALUES ('Штука', 'шт', '796'), ('Килограмм', 'кг', '166'), ('Метр', 'м', '006'),
                   ('Литр', 'л', '112')) AS v(name, shortname, okei)
WHERE NOT EXISTS (SELECT 1 FROM measure m WHERE m.id_business = d.id_business AND m.shortname = v.shortname);

INSERT INTO measure (id_business, name, shortname, id_basemeasure, koef, okei)
SELECT d.id_business, v.name, v.shortname, base.id_measure, v.koef, v.okei
FROM demo_bsn d
CROSS JOIN (VALUES ('Тонна', 'т', 'кг', 1000.0, '168'), ('Упаковка', 'уп', 'шт', 10.0, '778'))
           AS v(name, shortname, base, koef, okei)
JOIN measure base ON base.id_business = d.id_business AND base.shortname = v.base
WHERE NOT EXISTS (SELECT 1 FROM measure m WHERE m.id_business = d.id_business AND m.shortname = v.shortname);

INSERT INTO measure_business (id_measure, id_business)
SELECT m.id_measure, m.id_business FROM measure m JOIN demo_bsn d ON d.id_business = m.id_business
ON CONFLICT DO NOTHING;

INSERT INTO user_group (name, isadmin)
VALUES ('Администраторы', true), ('Бухгалтерия', false), ('Менеджеры', false)
ON CONFLICT ((lower(name))) DO NOTHING;

-- Administrators hold every function in every demo business.
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g.id_group, d.id_business, f.id_func
FROM user_group g CROSS JOIN demo_bsn d CROSS JOIN func f
WHERE g.name = 'Администраторы'
ON CONFLICT DO NOTHING;

INSERT INTO group_right (id_group, id_business, id_func)
SELECT g.id_group, d.id_business, f.id_func
FROM user_group g CROSS JOIN demo_bsn d
JOIN func f ON f.id_func IN (1, 2, 3, 4, 6, 7, 9, 11, 15, 26, 2001, 2002, 2010)
WHERE g.name = 'Бухгалтерия'
ON CONFLICT DO NOTHING;

INSERT INTO group_right (id_group, id_business, id_func)
SELECT g.id_group, b.id_business, f.id_func
FROM user_group g
JOIN business b ON b.name = 'Торговый дом'
JOIN func f ON f.id_func IN (1, 7, 25, 26, 2002)
WHERE g.name = 'Менеджеры'
ON CONFLICT DO NOTHING;

INSERT INTO users (login, password, lastname, firstname, id_uadm)
VALUES ('admin', qrt_password_hash(encode(gen_random_bytes(24), 'base64')), 'Администратор', 'Системный',
        true)
ON CONFLICT ((lower(login))) DO NOTHING;

UPDATE users
SET password = qrt_password_hash(current_setting('qrt.demo_admin_password', true))
WHERE lower(login) = 'admin'
  AND coalesce(current_setting('qrt.demo_admin_password', true), '') <> ''
  AND password IS DISTINCT FROM crypt(current_setting('qrt.demo_admin_password', true), password);

UPDATE users SET id_uadm = true, disabled = false WHERE lower(login) = 'admin' AND NOT (id_uadm AND NOT disabled);

INSERT INTO user_group_member (id_group, id_user)
SELECT g.id_group, u.id_user FROM user_group g, users u
WHERE g.name = 'Администраторы' AND lower(u.login) = 'admin'
ON CONFLICT DO NOTHING;
