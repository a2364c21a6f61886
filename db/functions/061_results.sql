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
-- One statement without a table: inlined into its caller's scan.
CREATE OR REPLACE FUNCTION op_result_line(j op_journal)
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
    FROM (SELECT CASE WHEN j.opervid IN (1, 3) THEN 'Ware' WHEN j.opervid = 2 THEN 'Fin'
                      WHEN j.opervid = 4 THEN 'Off' ELSE 'Cur' END::varchar AS nature) n
    CROSS JOIN LATERAL (
        SELECT CASE WHEN x.sold THEN j.crn_opersum_inv END AS invsumm,
               CASE WHEN x.sold THEN j.operdeltacrn END AS realwareproff,
               CASE WHEN j.opervid = -1 THEN j.operratedeltacrn
                    ELSE CASE WHEN x.sold THEN j.operdeltacrn ELSE 0 END END AS delta,
               CASE WHEN j.koeff IN (1, -1) AND j.opervid <> -1
                         AND NOT (j.opervid = 1 AND j.id_manufact_ext IS NOT NULL)
                    THEN coalesce(j.opersummsys, 0) ELSE 0 END AS kpart
        FROM (SELECT j.crn_opersum_inv IS NOT NULL AND j.id_repr IS NOT NULL AND NOT j.opertypein AS sold) x) s
    CROSS JOIN LATERAL (
        SELECT greatest(s.delta, 0) + CASE WHEN j.opertypein THEN s.kpart ELSE 0 END AS proff,
               greatest(-s.delta, 0) + CASE WHEN NOT j.opertypein THEN s.kpart ELSE 0 END AS loss) p
    WHERE j.opervid IN (1, 2, 3, 4, -1)
$$;
COMMENT ON FUNCTION op_result_line(op_journal) IS
    'Вклад строки журнала в результат бизнеса: по сути (Ware, Fin, Off, Cur) прибыль и затрата, '
    'себестоимость проданного (InvSumm) и прибыль от продажи (RealWareProff), в валюте бизнеса';

-- The result rule (op_result_line) over the lines of approved, not deleted
-- operations of a business from p_datefrom up to p_dateto exclusive (moments;
-- NULL: open), stored halves only; p_id_oper: that operation only. The
-- journal's day bound narrows the scan; the exact moment filters after it.
-- No right is checked here: the callers check theirs.
CREATE OR REPLACE FUNCTION op_result_lines(p_id_business integer, p_datefrom timestamp, p_dateto timestamp,
                                           p_id_oper integer DEFAULT NULL)
RETURNS TABLE (id_oper integer, id_operware integer, datecreate timestamp, opervid integer, koeff integer,
               opertypein boolean, id_contragent integer, id_cagroup integer, id_goods integer,
               id_ctg_goods integer, nature varchar, wareproff double precision, wareloss double precision,
               finproff double precision, finloss double precision, offproff double precision,
               offloss double precision, curproff double precision, curloss double precision,
               invsumm double precision, realwareproff double precision)
LANGUAGE sql STABLE AS $$
    SELECT j.id_oper, j.id_operware, j.datecreate, j.opervid, j.koeff, j.opertypein, j.id_contragent, j.id_cagroup,
           j.id_goods, j.id_ctg_goods_2, r.*
    FROM op_journal_rows(ARRAY[p_id_business], p_datefrom, p_dateto,
                         CASE WHEN p_id_oper IS NOT NULL THEN ARRAY[p_id_oper] END,
                         p_hasviza => true, p_mirr => false, p_id_business => p_id_business) j
    CROSS JOIN LATERAL op_result_line(j) r
    WHERE p_dateto IS NULL OR j.datecreate < p_dateto
$$;
COMMENT ON FUNCTION op_result_lines(integer, timestamp, timestamp, integer) IS
    'Результат по строкам операций бизнеса за период [с, по): по сути (Ware, Fin, Off, Cur) прибыль и затрата, '
    'себестоимость проданного (InvSumm) и прибыль от продажи (RealWareProff), в валюте бизнеса';
