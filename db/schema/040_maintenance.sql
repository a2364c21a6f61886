-- Table maintenance: index statistics, and the tables the re-index dialog may
-- measure and rebuild.
CREATE EXTENSION IF NOT EXISTS pgstattuple;

-- The names the client sends (the dialog's fixed list) and the table each one
-- stands for.
CREATE TABLE IF NOT EXISTS maintenance_table (
    client_name varchar(255) PRIMARY KEY,
    table_name  name
);

INSERT INTO maintenance_table (client_name, table_name) VALUES
    ('op_oper2', 'oper'),
    ('op_operware', 'oper_ware'),
    ('pl_goods', 'goods'),
    ('pl_ctg_goods', 'ctg_goods'),
    ('ca_repr', 'repr'),
    ('ca_contragent', 'contragent'),
    ('acc_acc', 'acc'),
    ('wh_warehouse', 'warehouse'),
    ('mn_manufact', 'manufact')
ON CONFLICT (client_name) DO UPDATE SET table_name = EXCLUDED.table_name;
