-- Totals of operations by kind and currency (the tabs of "Суммы операций"),
-- summed in the database over the journal's own rows, so they are the sums of
-- the figures the journal shows.

-- One journal row's contributions to the totals: (tab, group, currency, name,
-- amount). Tabs: 0 "Итоги" (every row), 1 "Финансы" (kinds 2, 102), 2 "Склад"
-- (1, 101), 3 "Услуги" (3), 4 "Взаимозачеты" (4), 5 "Курсовые изменения"
-- (-1). Groups: -1 incoming, -2 outgoing (gross), -3 net (incoming plus,
-- outgoing minus; for "Склад" and "Услуги" the cost of outgoing rows), -4
-- profit, -5 rate differences. "Итоги" counts the settlement sum in the
-- business currency (OperSum_OfferCalced); the kind tabs the sum in the
-- operation currency (SummOper); profit, rate differences and cost
-- (CRN_OperSum_Inv) are in the business currency. A contribution without a
-- currency or with a zero or empty amount is dropped.
CREATE OR REPLACE FUNCTION op_total_parts(j op_journal)
RETURNS TABLE (tab integer, totalnum integer, id_currency integer, currencyname varchar, amount double precision)
LANGUAGE sql IMMUTABLE AS $$
    SELECT p.tab, p.grp, p.cur, p.cname, p.amt
    FROM (SELECT CASE WHEN j.opervid IN (2, 102) THEN 1 WHEN j.opervid IN (1, 101) THEN 2 WHEN j.opervid = 3 THEN 3
                      WHEN j.opervid = 4 THEN 4 WHEN j.opervid = -1 THEN 5 END AS k,
                 CASE WHEN j.opertypein THEN 1 ELSE -1 END AS sg) x
    CROSS JOIN LATERAL (VALUES
        (0, -1, j.id_currencybsn, j.currencybsnname, CASE WHEN j.opertypein THEN j.opersum_offercalced END),
        (0, -2, j.id_currencybsn, j.currencybsnname, CASE WHEN NOT j.opertypein THEN j.opersum_offercalced END),
        (0, -3, j.id_currencybsn, j.currencybsnname, j.opersum_offercalced * x.sg),
        (0, -4, j.id_currencybsn, j.currencybsnname, j.opertotaldeltacrn),
        (0, -5, j.id_currencybsn, j.currencybsnname, j.operratedeltacrn),
        (x.k, -1, j.id_currencyoper, j.currencyopershortname, CASE WHEN j.opertypein THEN j.summoper END),
        (x.k, -2, j.id_currencyoper, j.currencyopershortname, CASE WHEN NOT j.opertypein THEN j.summoper END),
        (x.k, -3, CASE WHEN x.k IN (2, 3) THEN j.id_currencybsn ELSE j.id_currencyoper END,
                  CASE WHEN x.k IN (2, 3) THEN j.currencybsnname ELSE j.currencyopershortname END,
                  CASE WHEN x.k IN (2, 3) THEN CASE WHEN NOT j.opertypein THEN j.crn_opersum_inv END
                       ELSE j.summoper * x.sg END),
        (x.k, -4, j.id_currencybsn, j.currencybsnname,
                  CASE WHEN x.k IN (1, 4) OR (x.k IN (2, 3) AND NOT j.opertypein) THEN j.opertotaldeltacrn END),
        (x.k, -5, j.id_currencybsn, j.currencybsnname, CASE WHEN x.k IN (1, 2, 3) THEN j.operratedeltacrn END)
    ) p(tab, grp, cur, cname, amt)
    WHERE p.tab IS NOT NULL AND p.cur IS NOT NULL AND p.amt IS NOT NULL AND p.amt <> 0
$$;

-- The totals of the journal of a business (-13 or NULL: all of the user's,
-- with the viewing right 7) and period, as the journal lists it (both halves,
-- p_hasviza as the journal's filter): one row per tab, group and currency with
-- its sum, in tab and group order. p_kinds holds the kind tabs to compute as
-- bits (1 "Финансы", 2 "Склад", 4 "Услуги", 8 "Взаимозачеты", 16 "Курсовые
-- изменения"; NULL all); "Итоги" is always computed.
CREATE OR REPLACE FUNCTION "UN_ArcSumm"(p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL,
                                        p_dateto timestamp DEFAULT NULL, p_hasviza boolean DEFAULT NULL,
                                        p_kinds integer DEFAULT NULL)
RETURNS TABLE (tab integer, totalnum integer, id_currency integer, currencyname varchar, sum double precision)
LANGUAGE sql STABLE AS $$
    SELECT t.tab, t.totalnum, t.id_currency, min(t.currencyname), sum(t.amount)
    FROM op_journal_rows(op_journal_businesses(p_id_business, 7), p_datefrom, p_dateto, p_hasviza => p_hasviza,
                         p_id_business => p_id_business) r
    CROSS JOIN LATERAL op_total_parts(r) t
    WHERE t.tab = 0 OR coalesce(p_kinds, 31) & (1 << (t.tab - 1)) <> 0
    GROUP BY t.tab, t.totalnum, t.id_currency
    ORDER BY t.tab, t.totalnum DESC, t.id_currency
$$;
