-- Reservations: the lists of their lines with what is still to ship, and the
-- rule that a reservation is never shipped beyond what it holds.

-- Lines of reservations (kind 201, not deleted) with what is still to ship:
-- WareDept = reserved - issued (approved shipments, op_reservation_lines), in
-- the line's measure; HasDept while it is above zero. Filters: business (-13 or
-- NULL: all of the user's), day range, counterparty, goods, representative,
-- warehouse, production unit, HasDept (NULL: all) and, last, counterparty
-- group; the user argument is ignored: rows come from the session user's
-- businesses where he holds right 7 (viewing operations) or 25 (reservations);
-- the journal's row cap applies.
CREATE OR REPLACE FUNCTION "UN_ArcBy_201"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_contragent integer DEFAULT NULL, p_id_goods integer DEFAULT NULL, p_id_repr integer DEFAULT NULL,
    p_id_warehouse integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL, p_id_user integer DEFAULT NULL,
    p_hasdept boolean DEFAULT NULL, p_id_cagroup integer DEFAULT NULL)
RETURNS TABLE (hasdept boolean, waredept numeric(19, 4), id_currencyoper integer, id_currencysys integer,
               measurename varchar, realkoef double precision, id_oper integer, ordnum integer,
               id_replicator integer, datecreate timestamp(3), opervid integer, id_business integer,
               amountoper numeric(19, 4), businessnum varchar, id_usercreator integer,
               crn_old_opersum double precision, id_operware integer, amountoperreal double precision,
               priceoper double precision, summsys double precision, id_warehouse integer, id_manufact integer,
               id_repr integer, id_warehouse_ext integer, id_manufact_ext integer, priceinv double precision,
               id_goods integer, imp_paybasic varchar, accinv_payassignment varchar, contract varchar,
               opcomment varchar, realdatacreate timestamp(3), is_mirr boolean, vatin boolean, autogen boolean,
               id_contragent integer, reprname varchar, reprid_main integer, currencysysname varchar,
               currencysysshortname varchar, srcname varchar, srcid_main integer, reprname_1 varchar,
               reprid_main_1 integer, warename varchar, wareid_main integer, contragentname varchar,
               id_cagroup integer, summoper double precision, opernum varchar, opervidname varchar)
LANGUAGE sql STABLE AS $$
    SELECT x.dept > 0.00005, round(x.dept, 4), o.id_currencyoper, o.id_currencysys,
           coalesce(me.shortname, me.name), w.realkoef::double precision, o.id_oper, o.ordnum, o.id_replicator,
           o.datecreate, o.opervid, o.id_business, round(w.amountoper, 4), b.num, o.id_usercreator,
           op_value_bsn(op_line_value(w.amountoper, w.priceoper), o.id_currencyoper, b.id_currency, o.datecreate,
                        o.ratebsn)::double precision, w.id_operware,
           (w.amountoper * w.realkoef)::double precision, w.priceoper::double precision, w.summsys::double precision,
           o.id_warehouse, o.id_manufact, o.id_repr, o.id_warehouse_ext, o.id_manufact_ext,
           w.priceinv::double precision, w.id_goods, o.imp_paybasic, o.accinv_payassignment, o.contract, o.opcomment,
           o.realdatacreate, false, o.vatin, o.autogen, ca.id_contragent, r.name, r.id_main, cs.name, cs.shortname,
           coalesce(wh.name, mn.name), coalesce(wh.id_main, mn.id_main), r.name, r.id_main, g.name, g.id_main,
           ca.name, ca.id_cagroup, op_line_value(w.amountoper, w.priceoper)::double precision,
           coalesce(o.opernum, o.id_oper::text)::varchar, op_kind_name(o.opervid)
    FROM oper o
    JOIN business b ON b.id_business = o.id_business
    JOIN oper_ware w ON w.id_oper = o.id_oper
    JOIN op_reservation_lines(o.id_oper) s ON s.id_operware = w.id_operware
    CROSS JOIN LATERAL (SELECT w.amountoper - s.issued AS dept) x
    JOIN goods g ON g.id_goods = w.id_goods
    LEFT JOIN measure me ON me.id_measure = coalesce(w.id_measure, g.id_measure)
    LEFT JOIN repr r ON r.id_repr = o.id_repr
    LEFT JOIN contragent ca ON ca.id_contragent = r.id_contragent
    LEFT JOIN currency cs ON cs.id_currency = o.id_currencysys
    LEFT JOIN warehouse wh ON wh.id_warehouse = o.id_warehouse
    LEFT JOIN manufact mn ON mn.id_manufact = o.id_manufact
    WHERE o.opervid = 201 AND NOT o.deleted AND NOT o.pending
      AND o.id_business IN (SELECT x FROM qrt_business_scope(p_id_business) x
                            WHERE qrt_has_right(7, x) OR qrt_has_right(25, x))
      AND (p_datefrom IS NULL OR o.datecreate >= p_datefrom) AND (p_dateto IS NULL OR o.datecreate <= p_dateto)
      AND (p_id_contragent IS NULL OR ca.id_contragent = p_id_contragent)
      AND (p_id_cagroup IS NULL OR ca.id_cagroup = p_id_cagroup)
      AND (p_id_goods IS NULL OR w.id_goods = p_id_goods)
      AND (p_id_repr IS NULL OR o.id_repr = p_id_repr)
      AND (p_id_warehouse IS NULL OR o.id_warehouse = p_id_warehouse)
      AND (p_id_manufact IS NULL OR o.id_manufact = p_id_manufact)
      AND (p_hasdept IS NULL OR (x.dept > 0.00005) = p_hasdept)
      AND ref_ca_visible(ca.id_contragent)
    ORDER BY o.datecreate, o.id_oper, w.id_operware,
             op_journal_cap(row_number() OVER (ORDER BY o.datecreate, o.id_oper, w.id_operware),
                            (SELECT op_journal_row_cap()))
$$;

-- The row shape of the reservation lists.
CREATE OR REPLACE VIEW op_reservation_row AS
SELECT * FROM "UN_ArcBy_201"(-1) WHERE false;

-- The reservation window's list ("dsArc201") sends the counterparty group where
-- "dsGoodsRez" sends the goods item; this form takes the group in fifth place.
CREATE OR REPLACE FUNCTION "UN_ArcBy_201_Grp"(
    p_id_business integer DEFAULT NULL, p_datefrom timestamp DEFAULT NULL, p_dateto timestamp DEFAULT NULL,
    p_id_contragent integer DEFAULT NULL, p_id_cagroup integer DEFAULT NULL, p_id_repr integer DEFAULT NULL,
    p_id_warehouse integer DEFAULT NULL, p_id_manufact integer DEFAULT NULL, p_id_user integer DEFAULT NULL)
RETURNS SETOF op_reservation_row
LANGUAGE sql STABLE AS $$
    SELECT * FROM "UN_ArcBy_201"(p_id_business, p_datefrom, p_dateto, p_id_contragent, NULL, p_id_repr,
                                 p_id_warehouse, p_id_manufact, p_id_user, NULL, p_id_cagroup)
$$;

-- Refuses a reservation's shipments that take more of a goods item than it
-- holds: what its warehouse operations not deleted write out (base units, the
-- unapproved ones too) must stay within what it reserves, item by item, so a
-- reservation is not shipped twice nor beyond its amount, and its own lines
-- are not cut below what was shipped. p_id_oper is the shipment being saved
-- (NULL when the reservation itself changed); nothing for other parents. The
-- reservation is locked first, so shipments saved at once are checked one
-- after the other, each seeing what the one before it committed.
CREATE OR REPLACE FUNCTION op_require_reservation_kept(p_id_rez integer, p_id_oper integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    r record;
BEGIN
    IF p_id_rez IS NULL THEN
        RETURN;
    END IF;
    PERFORM 1 FROM oper o WHERE o.id_oper = p_id_rez AND o.opervid = 201 FOR UPDATE;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    SELECT s.id_goods, s.shipped, s.own, coalesce(z.reserved, 0) AS reserved, g.name,
           coalesce(m.shortname, m.name, '') AS measurename
    INTO r
    FROM (SELECT cw.id_goods, sum(cw.amountoper * cw.realkoef) AS shipped,
                 coalesce(sum(cw.amountoper * cw.realkoef) FILTER (WHERE c.id_oper = p_id_oper), 0) AS own
          FROM oper c
          JOIN oper_ware cw ON cw.id_oper = c.id_oper
          WHERE c.id_operparent = p_id_rez AND NOT c.deleted AND NOT c.pending AND op_moves_stock(c.opervid)
          GROUP BY cw.id_goods) s
    LEFT JOIN (SELECT w.id_goods, sum(w.amountoper * w.realkoef) AS reserved
               FROM oper_ware w WHERE w.id_oper = p_id_rez GROUP BY w.id_goods) z ON z.id_goods = s.id_goods
    JOIN goods g ON g.id_goods = s.id_goods
    LEFT JOIN measure m ON m.id_measure = g.id_measure
    WHERE s.shipped - coalesce(z.reserved, 0) > 0.00005
    ORDER BY g.name, s.id_goods
    LIMIT 1;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF r.reserved = 0 THEN
        RAISE EXCEPTION 'Товар "%" не зарезервирован в операции %', r.name, p_id_rez;
    END IF;
    IF p_id_oper IS NULL THEN
        RAISE EXCEPTION E'Нельзя зарезервировать меньше, чем уже отгружено.\r\nПо резерву отгружено товара "%" % %',
            r.name, op_qty_text(r.shipped), r.measurename;
    END IF;
    IF r.shipped - r.own >= r.reserved - 0.00005 THEN
        RAISE EXCEPTION 'Резерв % уже отгружен полностью: товар "%"', p_id_rez, r.name;
    END IF;
    RAISE EXCEPTION E'Нельзя отгрузить больше, чем зарезервировано.\r\nПо резерву осталось отгрузить товара "%" % %\r\nВы хотите отгрузить % %',
        r.name, op_qty_text(r.reserved - (r.shipped - r.own)), r.measurename, op_qty_text(r.own), r.measurename;
END;
$$;
