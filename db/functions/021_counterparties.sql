-- Counterparties, their groups and representatives: lists and cards.
-- Common filters: a business selector (NULL and -13 all businesses of the session
-- user), "@Disabled" false hides blocked objects while true and NULL show all, and a
-- user limited to permits sees only permitted counterparties.

-- Counterparties of the business selector; "@id_CAGroup" NULL and -2 all, -1 those
-- in no group, an id that group; "@isOwn" NULL all. The user argument is ignored.
CREATE OR REPLACE FUNCTION "CA_ContrAgentGetList"(p_id_business integer DEFAULT NULL,
                                                  p_disabled boolean DEFAULT NULL,
                                                  p_isown boolean DEFAULT NULL,
                                                  p_id_cagroup integer DEFAULT NULL,
                                                  p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_contragent integer, id_business integer, id_cagroup integer, isown boolean,
               disabled boolean, businessname varchar, cagroupname varchar, id_currency integer,
               currencyname varchar, addr varchar, descr varchar, showinroot boolean, name varchar)
LANGUAGE sql STABLE AS $$
    SELECT c.id_contragent, c.id_business, c.id_cagroup, c.isown, c.disabled, b.name, g.name,
           c.id_currency, cur.name, c.addr, c.descr, c.showinroot, c.name
    FROM contragent c
    JOIN business b ON b.id_business = c.id_business
    LEFT JOIN ca_group g ON g.id_cagroup = c.id_cagroup
    LEFT JOIN currency cur ON cur.id_currency = c.id_currency
    WHERE c.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND (p_disabled IS NOT FALSE OR NOT c.disabled)
      AND (p_isown IS NULL OR c.isown = p_isown)
      AND ref_group_match(p_id_cagroup, c.id_cagroup)
      AND ((SELECT NOT qrt_user_limited()) OR ref_ca_visible(c.id_contragent))
    ORDER BY c.name COLLATE "ru-x-icu", c.id_contragent
$$;

-- Counterparty groups of the business selector with the number of their
-- counterparties (blocked ones included). With "@isOwn" set, only groups that are
-- empty or hold a counterparty of that kind.
CREATE OR REPLACE FUNCTION "CA_CAGroupGetList"(p_id_business integer DEFAULT NULL,
                                               p_isown boolean DEFAULT NULL,
                                               p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_cagroup integer, name varchar, cnt integer, showinroot boolean, id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_cagroup, g.name,
           (SELECT count(*)::integer FROM contragent c WHERE c.id_cagroup = g.id_cagroup),
           g.showinroot, g.id_business
    FROM ca_group g
    WHERE g.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
      AND (p_isown IS NULL
           OR NOT EXISTS (SELECT 1 FROM contragent c WHERE c.id_cagroup = g.id_cagroup)
           OR EXISTS (SELECT 1 FROM contragent c WHERE c.id_cagroup = g.id_cagroup AND c.isown = p_isown))
      AND ref_cagroup_visible(g.id_cagroup)
    ORDER BY g.name COLLATE "ru-x-icu", g.id_cagroup
$$;

-- One counterparty's card; no row when it does not exist or is not visible.
CREATE OR REPLACE FUNCTION "CA_ContrAgentGetProp"(p_id_contragent integer DEFAULT NULL)
RETURNS TABLE (id_contragent integer, name varchar, id_business integer, id_cagroup integer,
               isown boolean, disabled boolean, addr varchar, descr varchar, businessname varchar,
               cagroupname varchar, id_currency integer, currencyname varchar, showinroot boolean)
LANGUAGE sql STABLE AS $$
    SELECT c.id_contragent, c.name, c.id_business, c.id_cagroup, c.isown, c.disabled, c.addr, c.descr,
           b.name, g.name, c.id_currency, cur.name, c.showinroot
    FROM contragent c
    JOIN business b ON b.id_business = c.id_business
    LEFT JOIN ca_group g ON g.id_cagroup = c.id_cagroup
    LEFT JOIN currency cur ON cur.id_currency = c.id_currency
    WHERE c.id_contragent = p_id_contragent
      AND ref_ca_visible(c.id_contragent)
$$;

-- Comments of a counterparty, oldest first.
CREATE OR REPLACE FUNCTION "CA_CommentGetList"(p_id_contragent integer DEFAULT NULL)
RETURNS TABLE (id_comment integer, id_contragent integer, comment varchar, commenttype integer,
               datecreate timestamp(3) without time zone, id_user integer)
LANGUAGE sql STABLE AS $$
    SELECT m.id_comment, m.id_contragent, m.comment, m.commenttype, m.datecreate, m.id_user
    FROM ca_comment m
    WHERE m.id_contragent = p_id_contragent
      AND ref_ca_visible(m.id_contragent)
    ORDER BY m.datecreate, m.id_comment
$$;

-- Contacts of a counterparty.
CREATE OR REPLACE FUNCTION "CA_ContactGetList"(p_id_contragent integer DEFAULT NULL)
RETURNS TABLE (id_contact integer, id_contragent integer, fio varchar, post varchar,
               phone varchar, email varchar)
LANGUAGE sql STABLE AS $$
    SELECT t.id_contact, t.id_contragent, t.fio, t.post, t.phone, t.email
    FROM ca_contact t
    WHERE t.id_contragent = p_id_contragent
      AND ref_ca_visible(t.id_contragent)
    ORDER BY t.fio COLLATE "ru-x-icu", t.id_contact
$$;

-- Display name of a representative: the stored name, else "Last First Middle".
CREATE OR REPLACE FUNCTION ref_repr_name(p_name varchar, p_last varchar, p_first varchar, p_middle varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(nullif(btrim(p_name), ''), nullif(concat_ws(' ', p_last, p_first, p_middle), ''))
$$;

-- Representatives. "@id_ContrAgent": an id that counterparty's, -13 those without a
-- counterparty, NULL and -3 all, another negative id none; always within the business
-- selector "@id_Bsn". "@id_Group": NULL and -2 all, -1 in no group, an id that group.
CREATE OR REPLACE FUNCTION "CA_ReprGetList"(p_id_contragent integer DEFAULT NULL,
                                            p_disabled boolean DEFAULT NULL,
                                            p_id_bsn integer DEFAULT NULL,
                                            p_id_group integer DEFAULT NULL,
                                            p_id_user integer DEFAULT NULL)
RETURNS TABLE (id_repr integer, id_contragent integer, isjur boolean, disabled boolean, name varchar,
               id_currency integer, currencyname varchar, id_business integer, id_main integer,
               needsend boolean, businessname varchar, groupname varchar, id_repr_group integer,
               bik varchar, bank varchar, accname varchar, coraccname varchar, okpo varchar,
               inn varchar, kpp varchar, firstname varchar, middlename varchar, lastname varchar,
               addr varchar, descr varchar, caname varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_repr, r.id_contragent, r.isjur, r.disabled,
           ref_repr_name(r.name, r.lastname, r.firstname, r.middlename),
           r.id_currency, cur.name, r.id_business, r.id_main, r.needsend, b.name, g.name,
           r.id_repr_group, r.bik, r.bank, r.accname, r.coraccname, r.okpo, r.inn, r.kpp,
           r.firstname, r.middlename, r.lastname, r.addr, r.descr, c.name
    FROM repr r
    JOIN business b ON b.id_business = r.id_business
    LEFT JOIN contragent c ON c.id_contragent = r.id_contragent
    LEFT JOIN repr_group g ON g.id_repr_group = r.id_repr_group
    LEFT JOIN currency cur ON cur.id_currency = r.id_currency
    WHERE r.id_business IN (SELECT unnest(ref_bsn_ids(p_id_bsn)))
      AND CASE
              WHEN p_id_contragent IS NULL OR p_id_contragent = -3 THEN true
              WHEN p_id_contragent = -13 THEN r.id_contragent IS NULL
              WHEN p_id_contragent < 0 THEN false
              ELSE r.id_contragent = p_id_contragent
          END
      AND (p_disabled IS NOT FALSE OR NOT r.disabled)
      AND ref_group_match(p_id_group, r.id_repr_group)
      AND ((SELECT NOT qrt_user_limited()) OR ref_ca_visible(r.id_contragent))
    ORDER BY ref_repr_name(r.name, r.lastname, r.firstname, r.middlename) COLLATE "ru-x-icu", r.id_repr
$$;

-- Representatives for local copies: the same rows as "CA_ReprGetList".
CREATE OR REPLACE FUNCTION "CA_ReprGetList_v2"(p_id_contragent integer DEFAULT NULL,
                                               p_disabled boolean DEFAULT NULL,
                                               p_id_bsn integer DEFAULT NULL,
                                               p_id_group integer DEFAULT NULL)
RETURNS TABLE (id_repr integer, id_contragent integer, isjur boolean, disabled boolean, name varchar,
               id_currency integer, currencyname varchar, id_business integer, id_main integer,
               needsend boolean, businessname varchar, groupname varchar, id_repr_group integer,
               bik varchar, bank varchar, accname varchar, coraccname varchar, okpo varchar,
               inn varchar, kpp varchar, firstname varchar, middlename varchar, lastname varchar,
               addr varchar, descr varchar, caname varchar)
LANGUAGE sql STABLE AS $$
    SELECT * FROM "CA_ReprGetList"(p_id_contragent, p_disabled, p_id_bsn, p_id_group, NULL)
$$;

-- One representative's card; no row when it does not exist or is not visible.
CREATE OR REPLACE FUNCTION "CA_ReprGetProp"(p_id_repr integer DEFAULT NULL)
RETURNS TABLE (id_repr integer, id_contragent integer, isjur boolean, disabled boolean, name varchar,
               firstname varchar, middlename varchar, lastname varchar, addr varchar, descr varchar,
               caname varchar, id_currency integer, currencyname varchar, needsend boolean,
               groupname varchar, id_repr_group integer, id_bsn integer, bik varchar, bank varchar,
               accname varchar, coraccname varchar, okpo varchar, inn varchar, kpp varchar,
               businessname varchar, id_main integer)
LANGUAGE sql STABLE AS $$
    SELECT r.id_repr, r.id_contragent, r.isjur, r.disabled, r.name, r.firstname, r.middlename,
           r.lastname, r.addr, r.descr, c.name, r.id_currency, cur.name, r.needsend, g.name,
           r.id_repr_group, r.id_business, r.bik, r.bank, r.accname, r.coraccname, r.okpo, r.inn,
           r.kpp, b.name, r.id_main
    FROM repr r
    JOIN business b ON b.id_business = r.id_business
    LEFT JOIN contragent c ON c.id_contragent = r.id_contragent
    LEFT JOIN repr_group g ON g.id_repr_group = r.id_repr_group
    LEFT JOIN currency cur ON cur.id_currency = r.id_currency
    WHERE r.id_repr = p_id_repr
      AND ref_ca_visible(r.id_contragent)
$$;

-- Comments of a representative, oldest first.
CREATE OR REPLACE FUNCTION "CA_ReprCommentGetList"(p_id_repr integer DEFAULT NULL)
RETURNS TABLE (id_comment integer, id_repr integer, comment varchar, commenttype integer,
               datecreate timestamp(3) without time zone, id_user integer)
LANGUAGE sql STABLE AS $$
    SELECT m.id_comment, m.id_repr, m.comment, m.commenttype, m.datecreate, m.id_user
    FROM ca_comment m
    JOIN repr r ON r.id_repr = m.id_repr
    WHERE m.id_repr = p_id_repr
      AND ref_ca_visible(r.id_contragent)
    ORDER BY m.datecreate, m.id_comment
$$;

-- Contacts of a representative.
CREATE OR REPLACE FUNCTION "CA_ReprContactGetList"(p_id_repr integer DEFAULT NULL)
RETURNS TABLE (id_contact integer, id_repr integer, fio varchar, post varchar,
               phone varchar, email varchar)
LANGUAGE sql STABLE AS $$
    SELECT t.id_contact, t.id_repr, t.fio, t.post, t.phone, t.email
    FROM ca_contact t
    JOIN repr r ON r.id_repr = t.id_repr
    WHERE t.id_repr = p_id_repr
      AND ref_ca_visible(r.id_contragent)
    ORDER BY t.fio COLLATE "ru-x-icu", t.id_contact
$$;

-- The representative and the others of its counterparty (without a counterparty: the
-- others without one in its business), each with its counterparty and business.
CREATE OR REPLACE FUNCTION "CA_ReprSelector"(p_id_repr integer DEFAULT NULL)
RETURNS TABLE (id_repr integer, id_contragent integer, isjur boolean, disabled boolean, name varchar,
               caname varchar, id_bsn integer, bsnname varchar)
LANGUAGE sql STABLE AS $$
    SELECT r.id_repr, r.id_contragent, r.isjur, r.disabled,
           ref_repr_name(r.name, r.lastname, r.firstname, r.middlename), c.name, r.id_business, b.name
    FROM repr x
    JOIN repr r ON r.id_business = x.id_business AND r.id_contragent IS NOT DISTINCT FROM x.id_contragent
    JOIN business b ON b.id_business = r.id_business
    LEFT JOIN contragent c ON c.id_contragent = r.id_contragent
    WHERE x.id_repr = p_id_repr
      AND ref_ca_visible(r.id_contragent)
    ORDER BY ref_repr_name(r.name, r.lastname, r.firstname, r.middlename) COLLATE "ru-x-icu", r.id_repr
$$;

-- Representative groups of the business selector with the number of their
-- representatives.
CREATE OR REPLACE FUNCTION "CA_Repr_Group_GetList_v2"(p_id_business integer DEFAULT NULL)
RETURNS TABLE (id_group integer, name varchar, cnt integer, showinroot boolean, pid integer,
               id_business integer)
LANGUAGE sql STABLE AS $$
    SELECT g.id_repr_group, g.name,
           (SELECT count(*)::integer FROM repr r WHERE r.id_repr_group = g.id_repr_group),
           g.showinroot, g.pid, g.id_business
    FROM repr_group g
    WHERE g.id_business IN (SELECT unnest(ref_bsn_ids(p_id_business)))
    ORDER BY g.name COLLATE "ru-x-icu", g.id_repr_group
$$;
