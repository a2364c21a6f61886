-- Results of a business: what its operations earned and cost, by nature, and
-- the reports by counterparty and by goods built on them.

-- The result rule: what one journal row adds to its business's result, in the
-- business currency (the journal's values: at the rate fixed at posting, else
-- at the rates of the operation's day). Callers pass stored halves of
-- approved, not deleted operations only (a transfer between own objects earns
-- nothing).
-- Nature by kind: Ware goods and services (1, 3), Fin money (2), Off offsets
-- (4), Cur rate differences (-1); opening balances, reservations and empty
-- operations add nothing (no row).
--   * A line sold to a counterparty (outgoing, with a cost): InvSumm is its cost,
--     RealWareProff its value less that cost (the journal's OperDeltaCrn); a
--     gain goes to WareProff, a loss to WareLoss.
--   * A rate difference: a gain to CurProff, a loss to CurLoss.
--   * A line of the nature profit or costs (Koeff 1 or -1), other than a rate
--     difference and goods moved to or from a production unit: its settlement
--     value (OperSummSys) goes to its nature's Proff when incoming, to its Loss
--     when outgoing.
-- Losses are positive amounts: a line's result is the sum of its Proff less
-- the sum of its Loss. A group's profitability Rent is Σ RealWareProff over
-- Σ InvSumm × 100 (NULL without cost). The balance's figures read the same:
-- profit = sale gains + rate gains, loss = sale losses + rate losses, costs =
-- the Loss of Koeff -1 lines, rate differences = CurProff - CurLoss.

-- Whether a line is sold to a counterparty (the rule's first case): outgoing,
-- with a cost and a representative.
CREATE OR REPLACE FUNCTION op_result_sold(p_in boolean, p_id_repr integer, p_cost double precision) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_cost IS NOT NULL AND p_id_repr IS NOT NULL AND NOT p_in
$$;

-- Whether a line's settlement value counts (the rule's third case): nature
-- profit or costs, neither a rate difference nor goods moved to or from a
-- production unit.
CREATE OR REPLACE FUNCTION op_result_settles(p_opervid integer, p_koeff integer, p_id_manufact_ext integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_koeff IN (1, -1) AND p_opervid <> -1 AND NOT (p_opervid = 1 AND p_id_manufact_ext IS NOT NULL)
$$;

-- Whether a line can add to one of the balance's result figures (the rule's
-- cases read from its own columns, before any value is computed): 'profit'
-- (a gain but a rate gain), 'loss' (a loss but a rate loss, Koeff other
-- than -1), 'costs' (a loss of a Koeff -1 line), 'curdiff' (a rate
-- difference); NULL: any line the rule reads. A line it refuses adds nothing
-- to that figure, so a caller filters its scan with it.
CREATE OR REPLACE FUNCTION op_result_gives(p_figure text, p_opervid integer, p_koeff integer, p_in boolean,
                                           p_id_repr integer, p_id_manufact_ext integer, p_cost double precision)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_figure
        WHEN 'profit' THEN p_opervid IN (1, 2, 3, 4)
                           AND (op_result_sold(p_in, p_id_repr, p_cost)
                                OR (p_in AND op_result_settles(p_opervid, p_koeff, p_id_manufact_ext)))
        WHEN 'loss' THEN p_opervid IN (1, 2, 3, 4) AND p_koeff <> -1
                         AND (op_result_sold(p_in, p_id_repr, p_cost)
                              OR (NOT p_in AND op_result_settles(p_opervid, p_koeff, p_id_manufact_ext)))
        WHEN 'costs' THEN p_opervid IN (1, 2, 3, 4) AND p_koeff = -1
                          AND (op_result_sold(p_in, p_id_repr, p_cost)
                               OR (NOT p_in AND op_result_settles(p_opervid, p_koeff, p_id_manufact_ext)))
        WHEN 'curdiff' THEN p_opervid = -1
        ELSE p_opervid IN (1, 2, 3, 4, -1) END
$$;

-- The rule over one line's columns (the journal's OperVid, Koeff,
-- OperTypeIn, id_Repr, id_Manufact_Ext, CRN_OperSum_Inv, OperDeltaCrn,
-- OperRateDeltaCrn, OperSummSys). One statement without a table: inlined into
-- its caller's scan.
DROP FUNCTION IF EXISTS op_result_line(op_journal);
CREATE OR REPLACE FUNCTION op_result_line(p_opervid integer, p_koeff integer, p_in boolean, p_id_repr integer,
                                          p_id_manufact_ext integer, p_cost double precision,
                                          p_delta double precision, p_ratedelta double precision,
                                          p_settle double precision)
RETURNS TABLE (nature varchar, wareproff double precision, wareloss double precision,
               finproff double precision, finloss double precision, offproff double precision,
               offloss double precision, curproff double precision, curloss double precision,
               invsumm double precision, realwareproff double precision)
LANGUAGE sql IMMUTABLE AS $$
    SELECT n.nature,
           CASE WHEN n.nature = 'Ware' THEN p.proff END, CASE WHEN n.nature = 'Ware' THEN p.loss END,
           CASE WHEN n.nature = 'Fin' THEN p.proff END, CASE WHEN n.nature = 'Fin' THEN p.loss END,
           CASE WHEN n.nature = 'Off' THEN p.proff END, CASE WHEN n.nature = 'Off' THEN p.loss END,
           CASE WHEN n.nature = 'Cur' THEN p.proff END, CASE WHEN n.nature = 'Cur' THEN p.loss END,
           s.invsumm, s.realwareproff
    FROM (SELECT CASE WHEN p_opervid IN (1, 3) THEN 'Ware' WHEN p_opervid = 2 THEN 'Fin'
                      WHEN p_opervid = 4 THEN 'Off' ELSE 'Cur' END::varchar AS nature) n
    CROSS JOIN LATERAL (
        SELECT CASE WHEN x.sold THEN p_cost END AS invsumm,
               CASE WHEN x.sold THEN p_delta END AS realwareproff,
               CASE WHEN p_opervid = -1 THEN p_ratedelta
                    ELSE CASE WHEN x.sold THEN p_delta ELSE 0 END END AS delta,
               CASE WHEN op_result_settles(p_opervid, p_koeff, p_id_manufact_ext)
                    THEN coalesce(p_settle, 0) ELSE 0 END AS kpart
        FROM (SELECT op_result_sold(p_in, p_id_repr, p_cost) AS sold) x) s
    CROSS JOIN LATERAL (
        SELECT greatest(s.delta, 0) + CASE WHEN p_in THEN s.kpart ELSE 0 END AS proff,
               greatest(-s.delta, 0) + CASE WHEN NOT p_in THEN s.kpart ELSE 0 END AS loss) p
    WHERE p_opervid IN (1, 2, 3, 4, -1)
$$;
COMMENT ON FUNCTION op_result_line(integer, integer, boolean, integer, integer, double precision, double precision,
                                   double precision, double precision) IS
    'Вклад строки журнала в результат бизнеса: по сути (Ware, Fin, Off, Cur) прибыль и затрата, '
    'себестоимость проданного (InvSumm) и прибыль от продажи (RealWareProff), в валюте бизнеса';

-- The result rule (op_result_line) over the lines of approved, not deleted
-- operations of a business from p_datefrom up to p_dateto exclusive (moments;
-- NULL: open), stored halves only; p_id_oper: that operation only; p_figure:
-- only the lines that can add to that balance figure (op_result_gives), read
-- so at the scan. The journal's day bound narrows the scan; the exact moment
-- filters after it. No right is checked here: the callers check theirs.
DROP FUNCTION IF EXISTS op_result_lines(integer, timestamp, timestamp, integer);
DROP FUNCTION IF EXISTS op_result_lines(integer, timestamp, timestamp, integer, text);
CREATE OR REPLACE FUNCTION op_result_lines(p_id_business integer, p_datefrom timestamp, p_dateto timestamp,
                                           p_id_oper integer DEFAULT NULL, p_figure text DEFAULT NULL)
RETURNS TABLE (id_oper integer, id_operware integer, datecreate timestamp, opervid integer, koeff integer,
               opertypein boolean, id_contragent integer, id_cagroup integer, id_goods integer,
               id_ctg_goods integer, nature varchar, wareproff double precision, wareloss double precision,
               finproff double precision, finloss double precision, offproff double precision,
               offloss double precision, curproff double precision, curloss double precision,
               invsumm double precision, realwareproff double precision, id_acc integer,
               id_formaldistrib integer, id_funcdistrib integer)
LANGUAGE sql STABLE AS $$
    SELECT j.id_oper, j.id_operware, j.datecreate, j.opervid, j.koeff, j.opertypein, j.id_contragent, j.id_cagroup,
           j.id_goods, j.id_ctg_goods_2, r.*, j.id_acc, j.id_formaldistrib, j.id_funcdistrib
    FROM op_journal_rows(ARRAY[p_id_business], p_datefrom, p_dateto,
                         CASE WHEN p_id_oper IS NOT NULL THEN ARRAY[p_id_oper] END,
                         p_hasviza => true, p_mirr => false, p_id_business => p_id_business) j
    CROSS JOIN LATERAL op_result_line(j.opervid, j.koeff, j.opertypein, j.id_repr, j.id_manufact_ext,
                                      j.crn_opersum_inv, j.operdeltacrn, j.operratedeltacrn, j.opersummsys) r
    WHERE (p_dateto IS NULL OR j.datecreate < p_dateto)
      AND op_result_gives(p_figure, j.opervid, j.koeff, j.opertypein, j.id_repr, j.id_manufact_ext,
                          j.crn_opersum_inv)
$$;
COMMENT ON FUNCTION op_result_lines(integer, timestamp, timestamp, integer, text) IS
    'Результат по строкам операций бизнеса за период [с, по): по сути (Ware, Fin, Off, Cur) прибыль и затрата, '
    'себестоимость проданного (InvSumm) и прибыль от продажи (RealWareProff), в валюте бизнеса';
