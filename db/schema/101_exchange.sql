-- Operations imported by name from a file of another business or
-- installation: where each came from, and the copies of operations imported
-- again, settled when their transaction commits.

-- The origin of an imported operation: the target business, the replicator
-- chosen for the file (NULL: none) and the operation's key in the file.
CREATE TABLE IF NOT EXISTS xch_origin (
    id_oper       integer PRIMARY KEY REFERENCES oper (id_oper) ON DELETE CASCADE,
    id_business   integer NOT NULL REFERENCES business (id_business) ON DELETE CASCADE,
    id_replicator integer,
    id_src        integer NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS xch_origin_key ON xch_origin (id_business, coalesce(id_replicator, 0), id_src);

-- An operation imported again: the new copy (id_new) of the operation of the
-- same origin (id_old), compared with it at commit.
CREATE TABLE IF NOT EXISTS xch_pending (
    id_new integer PRIMARY KEY REFERENCES oper (id_oper) ON DELETE CASCADE,
    id_old integer NOT NULL REFERENCES oper (id_oper) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS xch_pending_old ON xch_pending (id_old);

COMMENT ON TABLE xch_origin IS 'происхождение импортированных операций';
COMMENT ON TABLE xch_pending IS 'повторно импортированные операции';
