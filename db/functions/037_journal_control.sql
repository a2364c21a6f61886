-- The control lists with a rule of their own, over the journal's rows
-- (op_journal_rows, their rule joining the journal's filters, under the
-- journal's row cap): the accountant's checks before a period is closed. Only
-- businesses where the session user holds the control-list right (6); the
-- period bound is the journal's (the last day at 23:59:59.999 or the midnight
-- after it give the same rows). The other lists (deleted, corrections, empty,
-- approved, not approved, costs, rate differences) are "UN_ArcBy_Old" with
-- one filter set by the client.

-- Control list (right 6): goods lines of warehouse operations sold below their
-- cost (negative profit), stored halves.
CREATE OR REPLACE FUNCTION "UN_ArcMinusOper"(
    p_id_business integer DEFAULT NULL, p_hasviza boolean DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
    p_dateto timestamp DEFAULT NULL, p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL,
    p_id_repr integer DEFAULT NULL, p_canone boolean DEFAULT NULL, p_allrepr boolean DEFAULT NULL,
    p_id_warehouse integer DEFAULT NULL, p_allwh boolean DEFAULT NULL, p_id_acc integer DEFAULT NULL,
    p_allacc boolean DEFAULT NULL, p_id_manufact integer DEFAULT NULL, p_allmn boolean DEFAULT NULL,
    p_id_user integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT j.* FROM op_journal_rows(
        op_journal_businesses(p_id_business, 6), p_datefrom, p_dateto, p_hasviza => p_hasviza,
        p_id_contragent => CASE WHEN p_allrepr THEN NULL ELSE p_id_contragent END,
        p_id_cagroup => CASE WHEN p_allrepr THEN NULL ELSE p_id_cagroup END, p_canone => p_canone,
        p_id_repr => CASE WHEN p_allrepr THEN NULL ELSE p_id_repr END,
        p_id_warehouse => CASE WHEN p_allwh THEN NULL ELSE p_id_warehouse END,
        p_id_acc => CASE WHEN p_allacc THEN NULL ELSE p_id_acc END,
        p_id_manufact => CASE WHEN p_allmn THEN NULL ELSE p_id_manufact END, p_opervid => 1, p_mirr => false,
        p_id_business => p_id_business) j
    WHERE j.operdeltacrn < -0.005
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
$$;

-- Control list (right 6): operations not approved on their own day (never
-- approved, or approved on a later day; approving ahead of the day is in
-- time), stored halves.
CREATE OR REPLACE FUNCTION "UN_ArcFogetOper"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL, p_id_repr integer DEFAULT NULL,
    p_canone boolean DEFAULT NULL, p_allrepr boolean DEFAULT NULL, p_id_warehouse integer DEFAULT NULL,
    p_allwh boolean DEFAULT NULL, p_id_acc integer DEFAULT NULL, p_allacc boolean DEFAULT NULL,
    p_id_manufact integer DEFAULT NULL, p_allmn boolean DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT j.* FROM op_journal_rows(
        op_journal_businesses(p_id_business, 6), p_datefrom, p_dateto,
        p_id_contragent => CASE WHEN p_allrepr THEN NULL ELSE p_id_contragent END,
        p_id_cagroup => CASE WHEN p_allrepr THEN NULL ELSE p_id_cagroup END, p_canone => p_canone,
        p_id_repr => CASE WHEN p_allrepr THEN NULL ELSE p_id_repr END,
        p_id_warehouse => CASE WHEN p_allwh THEN NULL ELSE p_id_warehouse END,
        p_id_acc => CASE WHEN p_allacc THEN NULL ELSE p_id_acc END,
        p_id_manufact => CASE WHEN p_allmn THEN NULL ELSE p_id_manufact END, p_mirr => false,
        p_id_business => p_id_business) j
    WHERE j.checkdate IS NULL OR j.checkdate::date > j.datecreate::date
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
$$;

-- Control list (right 6): internal operations, between two own objects of the
-- business (account, warehouse or production unit on both sides), stored halves.
CREATE OR REPLACE FUNCTION "UN_ArcSelfOper"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_user integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT j.* FROM op_journal_rows(op_journal_businesses(p_id_business, 6), p_datefrom, p_dateto, p_mirr => false,
                                    p_id_business => p_id_business) j
    WHERE num_nonnulls(j.id_acc_ext, j.id_warehouse_ext, j.id_manufact_ext) > 0
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware),
                            (SELECT op_journal_row_cap()))
$$;
