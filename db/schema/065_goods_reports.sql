-- Classes of materials of the consumption reports: a goods category listed
-- here puts its goods and those of the categories below it into the class
-- (1 auxiliary materials, 2 consumables).
CREATE TABLE IF NOT EXISTS goods_consumption_class (
    id_ctg_goods integer PRIMARY KEY REFERENCES ctg_goods (id_ctg_goods) ON DELETE CASCADE,
    class        integer NOT NULL CHECK (class IN (1, 2))
);
COMMENT ON TABLE goods_consumption_class IS 'классы материалов отчетов о расходе';
