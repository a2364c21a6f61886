-- Operation rows of the journals and the lists built on them (the operations
-- of an empty operation).

-- Operation rows of the journals: one per goods line (one for an operation
-- without lines) and per half; the mirror half of an operation between two own
-- objects has the direction inverted and the own and other objects exchanged,
-- with the same id, lines, sums and currencies. Line figures are the line's,
-- else the header's; values follow the value rule (op_line_value,
-- op_settle_sum; in the business currency at the rate fixed at posting, else
-- at the rates of the operation's day: op_value_bsn). SummOper is
-- the value in the operation currency, SummSys the stored offset sum,
-- OperSum_Offer the settlement sum, OperSummSys the settlement sum in the
-- business currency; OperSumCalced and OperSum_OfferCalced the value and the
-- settlement sum in the business currency. The "Crn" forms (and CRN_*) are in the business currency,
-- the forms without "Crn" in the settlement currency: OperDelta is the profit
-- of a line sold to a counterparty (its value less its cost at the visa),
-- OperRateDelta the signed value of a rate-difference operation,
-- OperTotalDelta their sum; CRN_OperSumRez the value of a sold line,
-- CRN_OperSum_Inv its cost. DTDiff is the days from the operation's day to the
-- day it was entered. Pending revisions are left out; callers filter the rest.
-- Whether an operation has a mirror half: its own and its other object are of
-- one kind (two own accounts, warehouses or production units). A warehouse
-- with a production unit, or any object with a representative, has none, so
-- a half is always saved back from the side it was stored on.
CREATE OR REPLACE FUNCTION op_has_mirror(p_acc integer, p_acc_ext integer, p_wh integer, p_wh_ext integer,
                                         p_mn integer, p_mn_ext integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT (p_acc IS NOT NULL AND p_acc_ext IS NOT NULL) OR (p_wh IS NOT NULL AND p_wh_ext IS NOT NULL)
        OR (p_mn IS NOT NULL AND p_mn_ext IS NOT NULL)
$$;

-- Direction (and its sign) and objects of an operation seen from one side:
-- the stored side, or with p_mirr the other one (direction inverted, own and
-- other objects exchanged).
CREATE OR REPLACE FUNCTION op_sides(p_mirr boolean, p_in boolean, p_acc integer, p_acc_ext integer,
                                    p_wh integer, p_wh_ext integer, p_mn integer, p_mn_ext integer)
RETURNS TABLE (tin boolean, sign integer, acc integer, accx integer, wh integer, whx integer, mn integer,
               mnx integer)
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_in <> p_mirr, CASE WHEN p_in <> p_mirr THEN 1 ELSE -1 END,
           CASE WHEN p_mirr THEN p_acc_ext ELSE p_acc END, CASE WHEN p_mirr THEN p_acc ELSE p_acc_ext END,
           CASE WHEN p_mirr THEN p_wh_ext ELSE p_wh END, CASE WHEN p_mirr THEN p_wh ELSE p_wh_ext END,
           CASE WHEN p_mirr THEN p_mn_ext ELSE p_mn END, CASE WHEN p_mirr THEN p_mn ELSE p_mn_ext END
$$;

CREATE OR REPLACE VIEW op_journal AS
SELECT
       o.id_oper AS id_oper,
       o.id_operparent AS id_operparent,
       o.id_old_oper AS id_old_oper,
       o.datecreate AS datecreate,
       o.id_lc_oper AS id_lc_oper,
       o.opervid AS opervid,
       o.id_replicator AS id_replicator,
       rp.shortname AS replicatorshortname,
       o.id_usercreator AS id_usercreator,
       o.id_business AS id_business,
       b.id_currency AS id_currencybsn,
       b.name AS businessname,
       b.num AS businessnum,
       o.datelocal AS datelocal,
       o.correct AS correct,
       s.tin AS opertypein,
       o.id_currencyoper AS id_currencyoper,
       co.name AS currencyopername,
       co.shortname AS currencyopershortname,
       w.amountoper::double precision AS amountoper,
       (w.amountoper * s.sign)::double precision AS amountoper2,
       coalesce(w.priceoper, o.priceoper)::double precision AS priceoper,
       o.rateoper AS rateoper,
       me.id_measure AS id_measure,
       coalesce(me.shortname, me.name) AS measurename,
       w.realkoef::double precision AS realkoef,
       (w.amountoper * w.realkoef)::double precision AS amountoperbasems,
       o.id_currencysys AS id_currencysys,
       cs.name AS currencysysname,
       cs.shortname AS currencysysshortname,
       v.summsys::double precision AS summsys,
       o.ratesys AS ratesys,
       s.acc AS id_acc,
       s.wh AS id_warehouse,
       s.mn AS id_manufact,
       coalesce(a.name, wh.name, mn.name) AS srcname,
       coalesce(a.id_main, wh.id_main, mn.id_main) AS srcid_main,
       o.id_repr AS id_repr,
       s.accx AS id_acc_ext,
       s.whx AS id_warehouse_ext,
       s.mnx AS id_manufact_ext,
       coalesce(r.name, ax.name, whx.name, mnx.name) AS reprname,
       coalesce(r.id_main, ax.id_main, whx.id_main, mnx.id_main) AS reprid_main,
       o.id_currencyinv AS id_currencyinv,
       w.priceinv::double precision AS priceinv,
       o.rateinv AS rateinv,
       ci.name AS currencyinvname,
       ci.shortname AS currencyinvshortname,
       w.id_goods AS id_goods,
       g.name AS warename,
       g.id_main AS wareid_main,
       o.koeff AS koeff,
       op_koeff_name(o.koeff) AS koeffname,
       o.checkdate AS checkdate,
       o.id_userchecker AS id_userchecker,
       o.id_formaldistrib AS id_formaldistrib,
       fd.name AS formaldistribname,
       o.id_funcdistrib AS id_funcdistrib,
       fu.name AS funcdistribname,
       o.deleted AS deleted,
       ca.id_contragent AS id_contragent,
       ca.name AS contragentname,
       ca.id_cagroup AS id_cagroup,
       v.summoper::double precision AS summoper,
       op_type_name(s.tin) AS typename,
       coalesce(o.opernum, o.id_oper::text)::varchar AS opernum,
       op_convert(v.delta, b.id_currency, v.id_currencyset, o.datecreate)::double precision AS operdelta,
       op_convert(v.ratedelta, b.id_currency, v.id_currencyset, o.datecreate)::double precision AS operratedelta,
       op_convert(v.delta + v.ratedelta, b.id_currency, v.id_currencyset, o.datecreate)::double precision
           AS opertotaldelta,
       coalesce(o.datelocal::date - o.datecreate::date, 0) AS dtdiff,
       o.checkdate IS NOT NULL AS hasviza,
       o.operstate AS operstate,
       o.hidedoper AS hidedoper,
       v.summbsn::double precision AS opersummsys,
       o.ratemain AS ratemain,
       o.id_repr_ex AS id_repr_ex,
       o.id_doctype AS id_doctype,
       o.imp_paybasic AS imp_paybasic,
       o.accinv_payassignment AS accinv_payassignment,
       o.contract AS contract,
       v.delta::double precision AS operdeltacrn,
       v.ratedelta::double precision AS operratedeltacrn,
       (v.delta + v.ratedelta)::double precision AS opertotaldeltacrn,
       cb.shortname AS opercrnname,
       v.settle::double precision AS opersum_offer,
       v.valuebsn::double precision AS crn_old_opersum,
       v.summbsn::double precision AS crn_old_opersum_offer,
       w.costsum::double precision AS crn_opersum_inv,
       v.valuebsn::double precision AS opersumcalced,
       v.summbsn::double precision AS opersum_offercalced,
       o.blocked AS blocked,
       cb.shortname AS currencybsnname,
       g.id_ctg_goods AS id_ctg_goods_2,
       o.opcomment AS opcomment,
       o.realdatacreate AS realdatacreate,
       s.sign AS opertypesign,
       ((SELECT 1 FROM oper c WHERE c.id_operparent = o.id_oper AND NOT c.pending AND NOT c.deleted LIMIT 1) IS NOT NULL)::integer AS haschild,
       o.dig1 AS dig1,
       o.dig2 AS dig2,
       o.dig3 AS dig3,
       o.dig4 AS dig4,
       o.dig5 AS dig5,
       o.dig6 AS dig6,
       o.dig7 AS dig7,
       o.dig8 AS dig8,
       o.dig9 AS dig9,
       o.dig10 AS dig10,
       o.dig11 AS dig11,
       o.dig12 AS dig12,
       o.dig13 AS dig13,
       o.dig14 AS dig14,
       o.dig15 AS dig15,
       o.str1 AS str1,
       o.str2 AS str2,
       o.str3 AS str3,
       o.str4 AS str4,
       o.str5 AS str5,
       o.str6 AS str6,
       o.str7 AS str7,
       o.str8 AS str8,
       o.str9 AS str9,
       o.str10 AS str10,
       o.str11 AS str11,
       o.str12 AS str12,
       o.str13 AS str13,
       o.str14 AS str14,
       o.str15 AS str15,
       w.id_operware AS id_operware,
       op_kind_name(o.opervid) AS opervidname,
       CASE WHEN v.sold THEN v.valuebsn ELSE 0 END::double precision AS crn_opersumrez,
       o.datecreate::date::timestamp(3) AS onlydate,
       h.m AS is_mirr,
       a.id_acc_group AS id_acc_group,
       wh.id_warehouse_group AS id_warehouse_group,
       mn.id_manufact_group AS id_manufact_group,
       nullif(btrim(concat_ws(' ', uc.lastname, uc.firstname, uc.middlename)), '')::varchar AS creatorfio,
       CASE WHEN o.checkdate IS NOT NULL
            THEN nullif(btrim(concat_ws(' ', uk.lastname, uk.firstname, uk.middlename)), '') END::varchar AS checkerfio,
       o.id_business AS id_business_1,
       o.vatin AS vatin,
       o.autogen AS autogen,
       NULL::varchar AS column1
FROM oper o
CROSS JOIN LATERAL (VALUES (false), (true)) h(m)
CROSS JOIN LATERAL op_sides(h.m, o.opertypein, o.id_acc, o.id_acc_ext, o.id_warehouse, o.id_warehouse_ext,
                            o.id_manufact, o.id_manufact_ext) s
JOIN business b ON b.id_business = o.id_business
LEFT JOIN oper_ware w ON w.id_oper = o.id_oper
CROSS JOIN LATERAL (
    SELECT x.summoper, x.summsys, x.settle, x.id_currencyset, y.valuebsn, y.summbsn, x.sold,
           CASE WHEN x.sold THEN y.valuebsn - w.costsum ELSE 0 END AS delta,
           CASE WHEN o.opervid = -1 THEN y.valuebsn * s.sign ELSE 0 END AS ratedelta
    FROM (SELECT z.*, op_settle_sum(z.summoper, o.id_currencysys, z.summsys) AS settle
          FROM (SELECT coalesce(op_line_value(w.amountoper, w.priceoper), o.priceoper) AS summoper,
                       coalesce(w.summsys, o.summsys) AS summsys,
                       op_settle_currency(o.id_currencyoper, o.id_currencysys, b.id_currency) AS id_currencyset,
                       w.costsum IS NOT NULL AND o.id_repr IS NOT NULL AND NOT o.opertypein AS sold) z) x
    CROSS JOIN LATERAL (
        SELECT op_value_bsn(x.summoper, o.id_currencyoper, b.id_currency, o.datecreate, o.ratebsn) AS valuebsn,
               op_value_bsn(x.settle, x.id_currencyset, b.id_currency, o.datecreate,
                            CASE WHEN o.id_currencysys IS NULL THEN o.ratebsn END) AS summbsn) y) v
LEFT JOIN goods g ON g.id_goods = w.id_goods
LEFT JOIN measure me ON me.id_measure = coalesce(w.id_measure, g.id_measure)
LEFT JOIN replicator rp ON rp.id_replicator = o.id_replicator
LEFT JOIN currency cb ON cb.id_currency = b.id_currency
LEFT JOIN currency co ON co.id_currency = o.id_currencyoper
LEFT JOIN currency cs ON cs.id_currency = o.id_currencysys
LEFT JOIN currency ci ON ci.id_currency = o.id_currencyinv
LEFT JOIN acc a ON a.id_acc = s.acc
LEFT JOIN warehouse wh ON wh.id_warehouse = s.wh
LEFT JOIN manufact mn ON mn.id_manufact = s.mn
LEFT JOIN repr r ON r.id_repr = o.id_repr
LEFT JOIN contragent ca ON ca.id_contragent = r.id_contragent
LEFT JOIN acc ax ON ax.id_acc = s.accx
LEFT JOIN warehouse whx ON whx.id_warehouse = s.whx
LEFT JOIN manufact mnx ON mnx.id_manufact = s.mnx
LEFT JOIN formal_distrib fd ON fd.id_formaldistrib = o.id_formaldistrib
LEFT JOIN func_distrib fu ON fu.id_funcdistrib = o.id_funcdistrib
LEFT JOIN users uc ON uc.id_user = o.id_usercreator
LEFT JOIN users uk ON uk.id_user = o.id_userchecker
WHERE NOT o.pending AND (NOT h.m OR op_has_mirror(o.id_acc, o.id_acc_ext, o.id_warehouse, o.id_warehouse_ext,
                                                   o.id_manufact, o.id_manufact_ext));

-- The operations whose parent is the given (empty) operation.
CREATE OR REPLACE FUNCTION "OP_OperGetListFromEmpty"(p_id_operparent integer DEFAULT NULL)
RETURNS SETOF op_journal
LANGUAGE sql STABLE AS $$
    SELECT * FROM op_journal j
    WHERE j.id_operparent = p_id_operparent AND j.id_business IN (SELECT unnest(op_visible_businesses()))
      AND op_permitted((SELECT qrt_user_limited()), j.id_contragent, j.id_acc, j.id_acc_ext)
    ORDER BY j.datecreate, j.id_oper, j.is_mirr, j.id_operware
$$;
