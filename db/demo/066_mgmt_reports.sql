-- Demo definitions of the management cost reports for the business "Торговый
-- дом": its formal distribution items, and per report its groups and items
-- with conditions on distribution, nature and account. Idempotent.

INSERT INTO formal_distrib (id_bsn, name)
SELECT b.id_business, v.name
FROM (VALUES ('Аренда'), ('Связь'), ('Зарплата'), ('Налоги'), ('Реклама')) v(name)
JOIN business b ON b.name = 'Торговый дом'
WHERE NOT EXISTS (SELECT 1 FROM formal_distrib f WHERE f.id_bsn = b.id_business AND lower(f.name) = lower(v.name));

INSERT INTO rpt_grp (id_rep, name, fororder)
SELECT v.rep, v.name, v.ord
FROM (VALUES (100, 'Налоги', 1), (200, 'Офис', 1), (200, 'Магазин', 2), (300, 'Офис', 1), (300, 'Персонал', 2),
             (300, 'Налоги', 3), (300, 'Продвижение', 4), (400, 'Производство', 1)) v(rep, name, ord)
WHERE NOT EXISTS (SELECT 1 FROM rpt_grp g WHERE g.id_rep = v.rep AND lower(g.name) = lower(v.name));

INSERT INTO rpt_item (id_grp, name, fororder)
SELECT g.id_grp, v.name, v.ord
FROM (VALUES (100, 'Налоги', 'Налоги', 1), (200, 'Офис', 'Аренда', 1), (200, 'Офис', 'Связь', 2),
             (200, 'Магазин', 'Касса магазина', 1), (300, 'Офис', 'Аренда', 1), (300, 'Офис', 'Связь', 2),
             (300, 'Персонал', 'Зарплата', 1), (300, 'Налоги', 'Налоги', 1), (300, 'Продвижение', 'Реклама', 1),
             (400, 'Производство', 'Услуги и материалы', 1)) v(rep, grp, name, ord)
JOIN rpt_grp g ON g.id_rep = v.rep AND g.name = v.grp
WHERE NOT EXISTS (SELECT 1 FROM rpt_item i WHERE i.id_grp = g.id_grp AND lower(i.name) = lower(v.name));

-- Items named as a distribution item take that item's lines.
INSERT INTO rpt_cond (id_item, id_formaldistrib)
SELECT i.id_item, f.id_formaldistrib
FROM rpt_item i
JOIN rpt_grp g ON g.id_grp = i.id_grp
JOIN business b ON b.name = 'Торговый дом'
JOIN formal_distrib f ON f.id_bsn = b.id_business AND f.name = i.name
WHERE NOT EXISTS (SELECT 1 FROM rpt_cond c WHERE c.id_item = i.id_item);

INSERT INTO rpt_cond (id_item, id_acc)
SELECT i.id_item, a.id_acc
FROM rpt_item i
JOIN rpt_grp g ON g.id_grp = i.id_grp AND g.id_rep = 200
JOIN business b ON b.name = 'Торговый дом'
JOIN acc a ON a.id_business = b.id_business AND a.name = i.name
WHERE NOT EXISTS (SELECT 1 FROM rpt_cond c WHERE c.id_item = i.id_item);

INSERT INTO rpt_cond (id_item, nature)
SELECT i.id_item, 'Ware'
FROM rpt_item i
JOIN rpt_grp g ON g.id_grp = i.id_grp AND g.id_rep = 400
WHERE NOT EXISTS (SELECT 1 FROM rpt_cond c WHERE c.id_item = i.id_item);
