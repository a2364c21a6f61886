-- Lists of the archives of old operations (the archiving window, right 10):
-- the archivings of a business and the archived operations by their numbers.

-- The archivings of a business in which the session user holds right 10, the
-- newest first, with who made each.
CREATE OR REPLACE FUNCTION "Arc_OPList"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_arc integer, datecreatearc timestamp(3), id_user integer, id_business integer,
               arcdate timestamp(3), fio varchar)
LANGUAGE sql STABLE AS $$
    SELECT a.id_arc, a.datecreatearc, a.id_user, a.id_business, a.arcdate,
           nullif(btrim(concat_ws(' ', u.lastname, u.firstname, u.middlename)), '')::varchar
    FROM op_arc a
    LEFT JOIN users u ON u.id_user = a.id_user
    WHERE a.id_business = p_id_business AND qrt_has_right(10, p_id_business)
    ORDER BY a.datecreatearc DESC, a.id_arc DESC
$$;

-- Archived operations of a business (right 10) whose numbers in the business's
-- archive (op_arc_oper.num, answered as id_op_arc) lie in p_id_op_arc1 ..
-- p_id_op_arc2 (both -1 or NULL: all), one row per goods line (one for an
-- operation without lines), in number order, under the journal's row cap.
CREATE OR REPLACE FUNCTION "Arc_OldOperList"(p_id_business integer DEFAULT NULL, p_id_op_arc1 integer DEFAULT NULL,
                                             p_id_op_arc2 integer DEFAULT NULL)
RETURNS TABLE (id_op_arc integer, id_operparent integer, id_arc integer, id_oper integer, datecreate timestamp(3),
               realdatacreate timestamp(3), id_lc_oper integer, opervid integer, id_replicator integer,
               id_usercreator integer, id_business integer, datelocal timestamp(3), correct boolean,
               opertypein boolean, id_currencyoper integer, pricefinoper double precision, rateoper double precision,
               id_currencysys integer, summsysfin double precision, ratesys double precision, id_acc integer,
               id_warehouse integer, id_manufact integer, id_repr integer, id_contragent_ex integer,
               id_acc_ext integer, id_warehouse_ext integer, id_manufact_ext integer, id_formaldistrib integer,
               id_funcdistrib integer, id_userchecker integer, checkdate timestamp(3), koeff integer,
               id_currencyinv integer, rateinv double precision, ordnum integer, ratemain double precision,
               dig1 double precision, dig2 double precision, dig3 double precision, dig4 double precision,
               dig5 double precision, dig6 double precision, dig7 double precision, dig8 double precision,
               dig9 double precision, dig10 double precision, dig11 double precision, dig12 double precision,
               dig13 double precision, dig14 double precision, dig15 double precision, vatin boolean,
               autogen boolean, str1 varchar, str2 varchar, str3 varchar, str4 varchar, str5 varchar, str6 varchar,
               str7 varchar, str8 varchar, str9 varchar, str10 varchar, str11 varchar, str12 varchar, str13 varchar,
               str14 varchar, str15 varchar, date1 timestamp(3), date2 timestamp(3), date3 timestamp(3),
               date4 timestamp(3), date5 timestamp(3), date6 timestamp(3), date7 timestamp(3), date8 timestamp(3),
               date9 timestamp(3), date10 timestamp(3), date11 timestamp(3), date12 timestamp(3),
               date13 timestamp(3), date14 timestamp(3), date15 timestamp(3), priceoper double precision,
               summsys double precision, id_goods integer, imp_paybasic varchar, accinv_payassignment varchar,
               contract varchar, opcomment varchar, id_operware integer, id_measure integer,
               amountoper double precision, priceinv double precision)
LANGUAGE sql STABLE AS $$
    SELECT o.num, o.id_operparent, o.id_arc, o.id_oper, o.datecreate, o.realdatacreate, o.id_lc_oper,
           o.opervid, o.id_replicator, o.id_usercreator, o.id_business, o.datelocal, o.correct, o.opertypein,
           o.id_currencyoper, o.priceoper::double precision, o.rateoper, o.id_currencysys,
           o.summsys::double precision, o.ratesys, o.id_acc, o.id_warehouse, o.id_manufact, o.id_repr,
           o.id_contragent_ex, o.id_acc_ext, o.id_warehouse_ext, o.id_manufact_ext, o.id_formaldistrib,
           o.id_funcdistrib, o.id_userchecker, o.checkdate, o.koeff, o.id_currencyinv, o.rateinv, o.ordnum,
           o.ratemain, o.dig1, o.dig2, o.dig3, o.dig4, o.dig5, o.dig6, o.dig7, o.dig8, o.dig9, o.dig10, o.dig11,
           o.dig12, o.dig13, o.dig14, o.dig15, o.vatin, o.autogen, o.str1, o.str2, o.str3, o.str4, o.str5, o.str6,
           o.str7, o.str8, o.str9, o.str10, o.str11, o.str12, o.str13, o.str14, o.str15, o.date1, o.date2, o.date3,
           o.date4, o.date5, o.date6, o.date7, o.date8, o.date9, o.date10, o.date11, o.date12, o.date13, o.date14,
           o.date15, coalesce(w.priceoper, o.priceoper)::double precision,
           coalesce(w.summsys, o.summsys)::double precision, w.id_goods, o.imp_paybasic, o.accinv_payassignment,
           o.contract, o.opcomment, w.id_operware, w.id_measure, w.amountoper::double precision,
           w.priceinv::double precision
    FROM op_arc_oper o
    LEFT JOIN op_arc_ware w ON w.id_op_arc = o.id_op_arc
    WHERE o.id_business = p_id_business AND qrt_has_right(10, p_id_business)
      AND (coalesce(p_id_op_arc1, -1) = -1 AND coalesce(p_id_op_arc2, -1) = -1
           OR o.num BETWEEN coalesce(nullif(p_id_op_arc1, -1), 0) AND coalesce(nullif(p_id_op_arc2, -1), 2147483647))
    ORDER BY o.num, w.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY o.num, w.id_operware), (SELECT op_journal_row_cap()))
$$;
