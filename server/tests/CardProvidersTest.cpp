// The account and settlement cards as their windows read them: provider calls
// to svc_Qort over the transport, parameters set by name and the others left
// empty, as the client sends them. Figures are checked against sums written
// here straight over the operations, not against the functions.

#include "MemberRegistry.h"
#include "ProviderCatalog.h"
#include "ProviderEngine.h"
#include "QortServerThread.h"
#include "RpcConnection.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

#include <map>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;
using qrt::test::QortServerThread;

namespace {

// Business 101 keeps roubles (11); its dollar (12) is 90 roubles from 1
// January 2026 and 100 from 20 January. Accounts Касса and Банк (in group
// Безнал under Деньги), counterparty Альфа with two representatives, Бета;
// business 102 with an account, a group and a counterparty of its own. User
// u1 holds both card rights in 101 and 102; u2 only operation rights; u3 is
// limited to permits for Касса and Бета.
// Operations of 101 (all approved unless said): A1 +1000 руб from Альфа into
// Касса; A2 +50 $ from Альфа's branch; T1 300 руб from Касса to Банк; O1 10 $
// out of Касса to Альфа, offset as 900 руб; Z1 an offset of 200 руб out to
// Альфа; X1 a rate difference of +40 руб on Касса, X2 one of -15 руб with the
// branch; U1 not approved; D1 deleted; F1 20 $ out to the branch in February;
// B1 +250 руб from Альфа into Банк, entered last but dated 8 January; M1 +5 руб
// in March; R1 a reservation.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, value, rate) VALUES (12, 101, 'Доллар', '$', 1, 100);
INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate)
VALUES (101, 12, '2026-01-01 09:00', 90), (101, 12, '2026-01-20 09:00', 100);
INSERT INTO users (id_user, login, password, lastname)
SELECT 200 + i, 'u' || i, crypt('x', gen_salt('bf', 4)), 'Пользователь ' || i FROM generate_series(1, 3) i;
UPDATE users SET isppp = true WHERE id_user = 203;
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ops'), (303, 'limited');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202), (303, 203);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 7, 16, 17, 19, 25, 2001, 2002]) f
UNION ALL SELECT 302, 101, f FROM unnest(ARRAY[1, 2, 7]) f
UNION ALL SELECT 303, 101, f FROM unnest(ARRAY[7, 2001, 2002]) f
UNION ALL SELECT 301, 102, f FROM unnest(ARRAY[7, 2001, 2002]) f;
INSERT INTO acc_group (id_acc_group, id_business, name) VALUES (1501, 101, 'Деньги'), (1601, 102, 'Деньги 2');
INSERT INTO acc_group (id_acc_group, id_business, name, pid) VALUES (1502, 101, 'Безнал', 1501);
INSERT INTO acc (id_acc, id_business, name, id_acc_group) VALUES (1101, 101, 'Касса', NULL), (1102, 101, 'Банк', 1502),
    (1201, 102, 'Касса 2', 1601);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа'), (4102, 101, 'Бета'),
    (4201, 102, 'Гамма');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5102, 4101, 101, 'Альфа, филиал'), (5103, 4102, 101, 'Бета'), (5201, 4201, 102, 'Гамма');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO permit (id_group, id_business, id_acc, id_contragent) VALUES (303, 101, 1101, NULL), (303, 101, NULL, 4102);
SELECT set_config('qrt.id_user', '201', false);
CREATE FUNCTION pg_temp.op(p_name text, p_kind int, p_in boolean, p_at timestamp, p_cur int, p_sum float8,
                           p_acc int, p_acc_ext int, p_repr int, p_approve boolean DEFAULT true,
                           p_cursys int DEFAULT NULL, p_summsys float8 DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE v int;
BEGIN
    v := "OP_OperAdd_v2"(p_opervid => p_kind, p_id_business => 101, p_opertypein => p_in, p_id_currencyoper => p_cur,
                         p_pricefinoper => p_sum, p_id_acc => p_acc, p_id_acc_ext => p_acc_ext, p_id_repr => p_repr,
                         p_id_currencysys => p_cursys, p_summsysfin => p_summsys,
                         p_id_warehouse => CASE WHEN p_kind = 201 THEN 2101 END,
                         p_imp_paybasic => 'Основание ' || p_name, p_accinv_payassignment => 'Поручение ' || p_name,
                         p_contract => 'Договор ' || p_name, p_opcomment => 'Комментарий ' || p_name,
                         p_str2 => 'Стр2 ' || p_name, p_str15 => 'Стр15 ' || p_name);
    UPDATE oper SET datecreate = p_at, opernum = p_name WHERE id_oper = v;
    IF p_approve THEN
        PERFORM "OP_OperSetCheckDate_v2"(v);
    END IF;
END $$;
SELECT pg_temp.op('A1', 2, true, '2026-01-05 10:00', 11, 1000, 1101, NULL, 5101);
SELECT pg_temp.op('A2', 2, true, '2026-01-10 10:00', 12, 50, 1101, NULL, 5102);
SELECT pg_temp.op('T1', 2, false, '2026-01-12 10:00', 11, 300, 1101, 1102, NULL);
SELECT pg_temp.op('O1', 2, false, '2026-01-15 10:00', 12, 10, 1101, NULL, 5101, true, 11, 900);
SELECT pg_temp.op('Z1', 4, false, '2026-01-16 10:00', 11, 200, NULL, NULL, 5101);
SELECT pg_temp.op('U1', 2, true, '2026-01-20 10:00', 11, 100, 1101, NULL, 5101, false);
SELECT pg_temp.op('D1', 2, true, '2026-01-21 10:00', 11, 77, 1101, NULL, 5101);
UPDATE oper SET deleted = true WHERE opernum = 'D1';
SELECT pg_temp.op('X1', -1, true, '2026-01-25 10:00', 11, 40, 1101, NULL, NULL);
SELECT pg_temp.op('X2', -1, false, '2026-01-25 11:00', 11, 15, NULL, NULL, 5102);
SELECT pg_temp.op('F1', 2, false, '2026-02-03 12:00', 12, 20, 1101, NULL, 5102);
SELECT pg_temp.op('B1', 2, true, '2026-01-08 09:00', 11, 250, 1102, NULL, 5101);
SELECT pg_temp.op('M1', 2, true, '2026-03-02 09:00', 11, 5, 1101, NULL, 5101);
SELECT pg_temp.op('R1', 201, false, '2026-01-11 09:00', 11, 0, NULL, NULL, 5101, false);
)sql";

// The operations a card counts, restated here: approved, not deleted, not
// pending, no reservations and no rate differences, up to the last day ($4);
// for accounts ($1) the value in the operation currency from each listed
// account's side, for a counterparty ($2) the settlement sum (the offset sum
// in its currency where one is set) through all its representatives.
constexpr const char* kHandMoves = R"sql(
    WITH o AS (SELECT * FROM oper WHERE checkdate IS NOT NULL AND NOT deleted AND NOT pending
                                    AND opervid NOT IN (-1, 201) AND datecreate <= $4::timestamp),
    m AS (SELECT o.datecreate AS d, o.opertypein AS tin, o.id_currencyoper AS cur, o.priceoper AS v
          FROM o WHERE o.id_acc = ANY ($1::int[])
          UNION ALL
          SELECT o.datecreate, NOT o.opertypein, o.id_currencyoper, o.priceoper FROM o WHERE o.id_acc_ext = ANY ($1::int[])
          UNION ALL
          SELECT o.datecreate, o.opertypein, coalesce(o.id_currencysys, o.id_currencyoper),
                 CASE WHEN o.id_currencysys IS NULL THEN o.priceoper ELSE o.summsys END
          FROM o JOIN repr r ON r.id_repr = o.id_repr WHERE r.id_contragent = $2::int))sql";

// Per currency "id:S1/SumIN/SumOUT/S2" from kHandMoves, $3 the first day:
// currencies with a balance before it or a movement from it on.
const std::string kHandFigures = std::string(kHandMoves) + R"sql(,
    f AS (SELECT m.cur,
                 coalesce(sum(CASE WHEN m.tin THEN m.v ELSE -m.v END) FILTER (WHERE m.d < $3::timestamp), 0) AS s1,
                 coalesce(sum(m.v) FILTER (WHERE m.d >= $3::timestamp AND m.tin), 0) AS sin,
                 coalesce(sum(m.v) FILTER (WHERE m.d >= $3::timestamp AND NOT m.tin), 0) AS sout,
                 count(*) FILTER (WHERE m.d >= $3::timestamp) AS moves
          FROM m GROUP BY m.cur)
    SELECT coalesce(string_agg(f.cur || ':' || f.s1::numeric(18, 2) || '/' || f.sin::numeric(18, 2) || '/'
                               || f.sout::numeric(18, 2) || '/' || (f.s1 + f.sin - f.sout)::numeric(18, 2), ' '
                               ORDER BY f.cur), '')
    FROM f WHERE f.s1 <> 0 OR f.moves > 0)sql";

// The numbers of the operations a card lists in the period ($3 to $4), in
// (date, id) order, once per listed account side: approved, not deleted, not
// pending, rate differences too, no reservations.
constexpr const char* kHandListed = R"sql(
    WITH o AS (SELECT * FROM oper WHERE checkdate IS NOT NULL AND NOT deleted AND NOT pending AND opervid <> 201
                                    AND datecreate BETWEEN $3::timestamp AND $4::timestamp)
    SELECT coalesce(string_agg(x.opernum, ',' ORDER BY x.datecreate, x.id_oper), '')
    FROM (SELECT o.opernum, o.datecreate, o.id_oper FROM o WHERE o.id_acc = ANY ($1::int[])
          UNION ALL SELECT o.opernum, o.datecreate, o.id_oper FROM o WHERE o.id_acc_ext = ANY ($1::int[])
          UNION ALL SELECT o.opernum, o.datecreate, o.id_oper FROM o JOIN repr r ON r.id_repr = o.id_repr
                    WHERE r.id_contragent = $2::int) x)sql";

// An amount of a packet as text with two decimals; "" for Null.
QString money(const QVariant& v)
{
    if (isNullish(v))
        return {};
    if (valueKind(v) == ValueKind::Decimal)
        return v.value<Decimal>().rescaled(2).toString();
    return Decimal::fromDouble(v.toDouble(), 2).toString();
}

Decimal decimal(const QVariant& v)
{
    return isNullish(v) ? Decimal(0, 2) : Decimal::fromString(money(v)).value();
}

Decimal plus(const Decimal& a, const Decimal& b)
{
    return Decimal(a.rescaled(2).units() + b.rescaled(2).units(), 2);
}

// A moment as the client sends it.
QVariant at(const char* text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return dateTimeValue(t.date(), t.time());
}

class CardProvidersTest : public DatabaseTest {
protected:
    CardProvidersTest() { fixture = kFixture; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!db)
            return;
        settings.configDir = dir.path();
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.appUser;
        settings.install.password = "x";
        settings.listenHost = "127.0.0.1";
        settings.listenPort = 0;
        registerProviderEngine();
        server = std::make_unique<QortServerThread>(settings);
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        login("u1");
    }
    void TearDown() override
    {
        c.close();
        server.reset();
        setProviderBackendFactory({});
        DatabaseTest::TearDown();
    }

    void login(const char* user)
    {
        c.close();
        c.connect({"127.0.0.1", server->port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
        ASSERT_EQ(c.call("DoLogin", {user, "x"}).result.toInt(), 1) << user;
    }

    // The provider read as a window reads it: its parameter list from the
    // server, the named ones set, the rest empty.
    DataPacket read(const char* provider, const std::map<QString, QVariant>& values)
    {
        ParamList params = c.getParams(QString::fromLatin1(provider));
        for (qrt::ProviderParam& p : params)
            p.value = QVariant(); // a field the window leaves empty
        for (const auto& entry : values) {
            const QString& name = entry.first;
            const auto it = std::find_if(params.begin(), params.end(),
                [&](const qrt::ProviderParam& p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
            EXPECT_NE(it, params.end()) << provider << " has no " << name.toStdString();
            if (it != params.end())
                it->value = entry.second;
        }
        return c.getRecords(QString::fromLatin1(provider), params);
    }
    QString errorOf(const char* provider, const std::map<QString, QVariant>& values)
    {
        try {
            read(provider, values);
        } catch (const RpcError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir dir;
    ServerSettings settings;
    std::unique_ptr<QortServerThread> server;
    RpcConnection c;
};

QVariant field(const DataPacket& p, int row, const char* name)
{
    const int i = p.fieldIndex(QString::fromLatin1(name));
    EXPECT_GE(i, 0) << "no field " << name;
    return i < 0 ? QVariant() : p.rows[row][i];
}

// A card by currencies read back: the leading rows as text, the operation
// rows' numbers, and its own sums checked on the way.
struct Card {
    QString whole; // "S1/SumIN/SumOUT/S2 crn"
    QString currencies; // "id:S1/SumIN/SumOUT/S2 ...", by currency id
    QString closing; // "id:S2 ..." where S2 is not 0, by currency id
    QString listed; // OperNum of the operation rows, in order
    QString lastTotal; // TotalRez of the last operation row
};

Card readCard(const DataPacket& p)
{
    Card card;
    std::map<int, QString> figures;
    std::map<int, QString> closing;
    std::map<int, std::pair<Decimal, Decimal>> turnover; // from the rows: in, out
    std::map<int, std::pair<QString, QString>> declared;
    int seen = 0; // 0 before the -200 row, 1 leading rows, 2 operations
    QDateTime lastDate;
    int lastId = 0;
    for (int r = 0; r < p.rows.size(); ++r) {
        const int nnn = field(p, r, "NNN").toInt();
        const QString s1 = money(field(p, r, "S1")), s2 = money(field(p, r, "S2"));
        const QString in = money(field(p, r, "SumIN")), out = money(field(p, r, "SumOUT"));
        if (nnn == -200) {
            EXPECT_EQ(seen, 0) << "the whole comes first, once";
            seen = 1;
            card.whole = s1 + u'/' + in + u'/' + out + u'/' + s2 + u' ' + field(p, r, "CurrencyShortName").toString();
            continue;
        }
        if (nnn == -100) {
            EXPECT_EQ(seen, 1) << "currency rows follow the whole, before any operation";
            const int cur = field(p, r, "Id_Currency_Offer").toInt();
            figures[cur] = s1 + u'/' + in + u'/' + out + u'/' + s2;
            declared[cur] = {in, out};
            EXPECT_EQ(plus(plus(decimal(field(p, r, "S1")), decimal(field(p, r, "SumIN"))),
                          Decimal(-decimal(field(p, r, "SumOUT")).units(), 2)),
                decimal(field(p, r, "S2")))
                << "S2 = S1 + SumIN - SumOUT";
            if (decimal(field(p, r, "S2")) != Decimal(0, 2))
                closing[cur] = s2;
            continue;
        }
        EXPECT_GE(nnn, 0);
        EXPECT_GE(seen, 1);
        seen = 2;
        const QDateTime date = field(p, r, "DateCreate").toDateTime();
        const int id = field(p, r, "id_Oper").toInt();
        EXPECT_TRUE(lastDate < date || (lastDate == date && lastId <= id)) << "rows by (DateCreate, id_Oper)";
        lastDate = date;
        lastId = id;
        card.listed += (card.listed.isEmpty() ? QString() : QStringLiteral(",")) + field(p, r, "OperNum").toString();
        card.lastTotal = money(field(p, r, "TotalRez"));
        const QVariant cur = field(p, r, "Id_Currency_Offer");
        if (field(p, r, "OperVid").toInt() == -1) {
            EXPECT_TRUE(isNullish(cur)) << "a rate difference counts in no currency";
            EXPECT_TRUE(isNullish(field(p, r, "OperSum_Offer")));
            continue;
        }
        auto& [sin, sout] = turnover[cur.toInt()];
        const Decimal value = decimal(field(p, r, "OperSum_Offer"));
        EXPECT_EQ(field(p, r, "OperTypeIn").toBool(), value.units() > 0);
        if (value.units() > 0)
            sin = plus(sin, value);
        else
            sout = plus(sout, Decimal(-value.units(), 2));
    }
    for (const auto& [cur, text] : figures)
        card.currencies
            += (card.currencies.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(cur) + u':' + text;
    for (const auto& [cur, text] : closing)
        card.closing += (card.closing.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(cur) + u':' + text;
    for (const auto& [cur, sums] : declared) {
        EXPECT_EQ(turnover[cur].first.rescaled(2).toString(), sums.first) << "rows add up to SumIN in " << cur;
        EXPECT_EQ(turnover[cur].second.rescaled(2).toString(), sums.second) << "rows add up to SumOUT in " << cur;
    }
    return card;
}

struct CardCase {
    const char* what;
    const char* provider;
    const char* accounts; // "{1101,1102}" for the hand sums
    int contragent; // 0: none
    const char* from;
    const char* to;
    const char* whole; // the -200 row by hand, "" not checked
};

// Each card over two consecutive periods: leading rows first and in order, the
// rows add up to the turnovers, the figures per currency equal the sums
// written here, the closing balances equal "UN_AccSumm" / "UN_CASumm" at the
// last day, the second period starts where the first ends, the running
// balance ends on the whole's closing balance, and the advanced card over two
// accounts adds up the cards of both.
TEST_F(CardProvidersTest, CardsAddUpChainAndMatchTheBalances)
{
    const CardCase cases[] = {
        // Касса in January: 700 руб + 40 $ at 100 on 31 January; X1 listed, counted nowhere.
        {"Касса", "dsA2", "{1101}", 0, "2026-01-01T00:00:00", "2026-01-31T23:59:59.999",
            "0.00/6000.00/1300.00/4700.00 руб"},
        {"Касса", "dsA2", "{1101}", 0, "2026-02-01T00:00:00", "2026-03-31T23:59:59.999",
            "4700.00/5.00/2000.00/2705.00 руб"},
        {"Банк", "dsA2", "{1102}", 0, "2026-01-01T00:00:00", "2026-01-31T23:59:59.999", "0.00/550.00/0.00/550.00 руб"},
        {"Банк", "dsA2", "{1102}", 0, "2026-02-01T00:00:00", "2026-03-31T23:59:59.999", ""},
        // Альфа through both representatives; O1 counts as 900 руб, X2 nowhere.
        {"Альфа", "dsB2", "{}", 4101, "2026-01-01T00:00:00", "2026-01-31T23:59:59.999",
            "0.00/6250.00/1100.00/5150.00 руб"},
        {"Альфа", "dsB2", "{}", 4101, "2026-02-01T00:00:00", "2026-03-31T23:59:59.999", ""},
        // Both accounts: the transfer appears once from each side.
        {"Касса+Банк", "dsAccAdv", "{1101,1102}", 0, "2026-01-01T00:00:00", "2026-01-31T23:59:59.999",
            "0.00/6550.00/1300.00/5250.00 руб"},
        {"Касса+Банк", "dsAccAdv", "{1101,1102}", 0, "2026-02-01T00:00:00", "2026-03-31T23:59:59.999", ""},
    };
    std::map<std::string, Card> first; // by what: the card of the first period
    for (const CardCase& k : cases) {
        SCOPED_TRACE(std::string(k.what) + " " + k.from);
        std::map<QString, QVariant> params{{"@DateFrom", at(k.from)}, {"@DateTo", at(k.to)}, {"@CalcRez", true}};
        const QString accounts = QString::fromLatin1(k.accounts).mid(1).chopped(1);
        if (std::string(k.provider) == "dsA2")
            params["@id_Acc"] = accounts.toInt();
        else if (std::string(k.provider) == "dsB2")
            params["@id_ContrAgent"] = k.contragent;
        else {
            params["@id_AccList"] = accounts;
            params["@id_business"] = 101;
        }
        const Card card = readCard(read(k.provider, params));
        const std::string ca = k.contragent ? std::to_string(k.contragent) : std::string();
        const char* caParam = k.contragent ? ca.c_str() : nullptr;
        EXPECT_EQ(card.currencies.toStdString(), scalar(kHandFigures.c_str(), {k.accounts, caParam, k.from, k.to}));
        EXPECT_EQ(card.listed.toStdString(), scalar(kHandListed, {k.accounts, caParam, k.from, k.to}));
        if (*k.whole) {
            EXPECT_EQ(card.whole.toStdString(), k.whole);
        }
        if (!card.listed.isEmpty()) {
            EXPECT_EQ(card.lastTotal, card.whole.section(u'/', 3).section(u' ', 0, 0)) << "last TotalRez = closing";
        }
        // The closing balances as the balance functions give them.
        const char* const balances = k.contragent
            ? R"(SELECT coalesce(string_agg(id_currencyoper || ':' || round(opersumm::numeric, 2), ' '
                                            ORDER BY id_currencyoper), '')
                 FROM "UN_CASumm"($1::int, $2::timestamp) WHERE opersumm <> 0)"
            : R"(SELECT coalesce(string_agg(c || ':' || s, ' ' ORDER BY c), '')
                 FROM (SELECT b.id_currencyoper AS c, round(sum(b.summ)::numeric, 2) AS s
                       FROM unnest($1::int[]) a(id) CROSS JOIN LATERAL "UN_AccSumm"(a.id, $2::timestamp) b
                       GROUP BY 1) x WHERE s <> 0)";
        EXPECT_EQ(card.closing.toStdString(), scalar(balances, {k.contragent ? caParam : k.accounts, k.to}));
        // Consecutive periods chain: what the first closes with, the second opens with.
        const auto it = first.find(k.what);
        if (it == first.end()) {
            first[k.what] = card;
            continue;
        }
        QStringList closed, opened;
        for (const QString& c : it->second.currencies.split(u' ', Qt::SkipEmptyParts))
            if (!c.endsWith(QStringLiteral("/0.00")))
                closed << c.section(u':', 0, 0) + u':' + c.section(u'/', 3);
        for (const QString& c : card.currencies.split(u' ', Qt::SkipEmptyParts))
            if (!c.contains(QStringLiteral(":0.00/")))
                opened << c.section(u':', 0, 0) + u':' + c.section(u':', 1).section(u'/', 0, 0);
        EXPECT_EQ(closed.join(u' '), opened.join(u' '));
    }
    // The advanced card over Касса and Банк: the figures of both cards added
    // (the hand sums above), its rows the rows of both.
    const Card both = first["Касса+Банк"];
    QStringList rows = (first["Касса"].listed + u',' + first["Банк"].listed).split(u',');
    QStringList adv = both.listed.split(u',');
    rows.sort();
    adv.sort();
    EXPECT_EQ(adv, rows);
}

// A currency filter narrows every row to that currency; the whole is still in
// the business currency. Optional texts come only with their flags.
TEST_F(CardProvidersTest, CurrencyFilterAndOptionalTexts)
{
    const DataPacket p = read("dsA2",
        {{"@DateFrom", at("2026-01-01T00:00:00")}, {"@DateTo", at("2026-01-31T23:59:59.999")}, {"@id_Acc", 1101},
            {"@id_Currency", 12}, {"@Repr", true}, {"@Contract", true}});
    const Card card = readCard(p);
    EXPECT_EQ(card.whole, "0.00/5000.00/1000.00/4000.00 руб");
    EXPECT_EQ(card.currencies, "12:0.00/50.00/10.00/40.00");
    EXPECT_EQ(card.listed, "A2,O1");
    EXPECT_EQ(card.lastTotal, "") << "no running balance without @CalcRez";
    ASSERT_EQ(p.rows.size(), 4);
    EXPECT_EQ(field(p, 2, "ReprName").toString(), "Альфа, филиал");
    EXPECT_EQ(field(p, 2, "Contract").toString(), "Договор A2");
    EXPECT_EQ(field(p, 2, "Str2").toString(), "Стр2 A2");
    EXPECT_TRUE(isNullish(field(p, 2, "SrcName")));
    EXPECT_TRUE(isNullish(field(p, 2, "OpComment")));
    EXPECT_EQ(money(field(p, 2, "OperSummSysCur")), "4500.00") << "its own value at its day's rate";
}

// Rights are checked in the functions: the card right in the object's
// business, permits for a limited user, a listed id of another business
// refused.
TEST_F(CardProvidersTest, RightsAreCheckedInTheFunctions)
{
    const QVariant from = at("2026-01-01T00:00:00"), to = at("2026-01-31T23:59:59.999");
    struct Case {
        const char* user;
        const char* provider;
        std::map<QString, QVariant> params;
        const char* error; // "" when the card opens
    };
    const Case cases[] = {
        {"u2", "dsA2", {{"@id_Acc", 1101}}, "У вас нет прав на операцию \"Карточка счета\" в бизнесе \"Бизнес 1\""},
        {"u2", "dsACard", {{"@id_Acc", 1101}}, "У вас нет прав на операцию \"Карточка счета\" в бизнесе \"Бизнес 1\""},
        {"u2", "dsB2", {{"@id_ContrAgent", 4101}},
            "У вас нет прав на операцию \"Расчет с контрагентом\" в бизнесе \"Бизнес 1\""},
        {"u2", "dsBalanceBy", {{"@id_ContrAgent", 4101}},
            "У вас нет прав на операцию \"Расчет с контрагентом\" в бизнесе \"Бизнес 1\""},
        {"u2", "dsAccAdv", {{"@id_AccList", "1101"}, {"@id_business", 101}},
            "У вас нет прав на операцию \"Карточка счета\" в бизнесе \"Бизнес 1\""},
        {"u3", "dsA2", {{"@id_Acc", 1101}}, ""},
        {"u3", "dsA2", {{"@id_Acc", 1102}}, "Нет разрешения на счет \"Банк\""},
        {"u3", "dsB2", {{"@id_ContrAgent", 4102}}, ""},
        {"u3", "dsB2", {{"@id_ContrAgent", 4101}}, "Нет разрешения на контрагента \"Альфа\""},
        {"u3", "dsAccAdv", {{"@id_AccList", "1101,1102"}, {"@id_business", 101}}, "Нет разрешения на счет \"Банк\""},
        {"u1", "dsA2", {{"@id_Acc", 1201}}, ""},
        {"u1", "dsAccAdv", {{"@id_AccList", "1101,1201"}, {"@id_business", 101}},
            "Счет \"Касса 2\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsACard_Adv", {{"@id_AccList", "1101"}, {"@id_business", 102}},
            "Счет \"Касса\" не относится к бизнесу \"Бизнес 2\""},
        {"u1", "dsAccAdv", {{"@id_AccGroupList", "1601"}, {"@id_business", 101}},
            "Группа счетов \"Деньги 2\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsAccAdv", {{"@id_AccList", "1101"}, {"@id_business", -1}}, "Выберите бизнес"},
        {"u1", "dsA2", {{"@id_Acc", 999}}, "Счет не найден (код 999)"},
        {"u1", "dsB2", {{"@id_ContrAgent", 999}}, "Контрагент не найден (код 999)"},
        {"u1", "dsAccAdv", {{"@id_AccList", "1101;1102"}, {"@id_business", 101}}, "Неверный список кодов: 1101;1102"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.user) + " " + k.provider);
        login(k.user);
        std::map<QString, QVariant> params = k.params;
        params["@DateFrom"] = from;
        params["@DateTo"] = to;
        const QString error = errorOf(k.provider, params);
        EXPECT_EQ(error, *k.error ? QString::fromUtf8(k.error) : QStringLiteral("<no error>"));
    }
    // A limited user's group brings only the accounts a permit names.
    login("u3");
    const Card card = readCard(
        read("dsAccAdv", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_AccGroupList", "1501"}, {"@id_business", 101}}));
    EXPECT_EQ(card.listed, "") << "Банк is the group's only account and no permit names it";
    login("u1");
    EXPECT_EQ(readCard(read("dsAccAdv",
                           {{"@DateFrom", from}, {"@DateTo", to}, {"@id_AccGroupList", "1501"}, {"@id_business", 101}}))
                  .listed,
        "B1,T1")
        << "a group brings the accounts of the groups below it";
}

// No object: the columns and no row; a first day after the last: no row;
// every column a window reads is there.
TEST_F(CardProvidersTest, EmptyInputGivesTheColumnsAndNoRows)
{
    const QVariant from = at("2026-01-01T00:00:00"), to = at("2026-01-31T23:59:59.999");
    const std::pair<const char*, std::map<QString, QVariant>> objects[] = {
        {"dsA2", {{"@id_Acc", 1101}}},
        {"dsB2", {{"@id_ContrAgent", 4101}}},
        {"dsAccAdv", {{"@id_AccList", "1101"}, {"@id_business", 101}}},
        {"dsACard", {{"@id_Acc", 1101}}},
        {"dsBalanceBy", {{"@id_ContrAgent", 4101}}},
        {"dsACard_Adv", {{"@id_AccList", "1101"}, {"@id_business", 101}}},
    };
    for (const auto& [provider, object] : objects) {
        SCOPED_TRACE(provider);
        const ProviderDecl* decl = findProvider(QString::fromLatin1(provider));
        ASSERT_NE(decl, nullptr);
        QStringList wanted;
        for (const FieldDef& f : decl->fields)
            wanted << f.name;
        wanted << decl->readFields;
        if (wanted.isEmpty())
            for (const FieldDef& f : findProvider(u"dsA2")->fields)
                wanted << f.name;
        std::map<QString, QVariant> params = object;
        params["@DateFrom"] = from;
        params["@DateTo"] = to;
        const DataPacket full = read(provider, params);
        EXPECT_GT(full.rows.size(), 0);
        for (const QString& name : wanted)
            EXPECT_GE(full.fieldIndex(name), 0) << name.toStdString();
        params["@DateFrom"] = at("2026-02-01T00:00:00");
        EXPECT_EQ(read(provider, params).rows.size(), 0) << "first day after the last";
        EXPECT_EQ(read(provider, {{"@DateFrom", from}, {"@DateTo", to}}).rows.size(), 0) << "no object";
    }
}

// The reports with an expense and an income side: caption rows first and
// last, _D the expense and _K the income side, the running balance ending on
// the closing balance, "@DOC" choosing the text, a bad choice refused.
TEST_F(CardProvidersTest, ReportsWithTwoSides)
{
    const QVariant from = at("2026-01-01T00:00:00"), to = at("2026-01-31T23:59:59.999");
    const DataPacket p = read(
        "dsBalanceBy", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_ContrAgent", 4101}, {"@Det", false}, {"@DOC", 6}});
    QStringList rows;
    for (int r = 0; r < p.rows.size(); ++r) {
        if (field(p, r, "isRes").toBool()) {
            rows << field(p, r, "ExtInfo").toString();
            continue;
        }
        rows << field(p, r, "OperNum").toString() + u' ' + money(field(p, r, "OperSummABS_D")) + u'|'
                + field(p, r, "CurrencyOperShortName_D").toString() + u'|' + money(field(p, r, "SummSysCurABS_D"))
                + u'|' + field(p, r, "CurrencyShortName_D").toString() + u'|'
                + money(field(p, r, "OperSummSysCurABS_D")) + QStringLiteral(" / ")
                + money(field(p, r, "OperSummABS_K")) + u'|' + field(p, r, "CurrencyOperShortName_K").toString() + u'|'
                + money(field(p, r, "OperSummSysCurABS_K")) + QStringLiteral(" = ") + money(field(p, r, "TotalRez"))
                + u' ' + field(p, r, "Docz").toString();
    }
    EXPECT_EQ(rows.join(u'\n').toStdString(),
        "Входящий остаток на 01.01.2026: 0.00 $, 0.00 руб (итого 0.00 руб)\n"
        "A1 |||| / 1000.00|руб|1000.00 = 1000.00 Касса\n"
        "B1 |||| / 250.00|руб|250.00 = 1250.00 Банк\n"
        "A2 |||| / 50.00|$|4500.00 = 6250.00 Касса\n"
        "O1 10.00|$|900.00|руб|900.00 / || = 5350.00 Касса\n"
        "Z1 200.00|руб|||200.00 / || = 5150.00 \n"
        "X2 ||||15.00 / || = 5150.00 \n"
        "Оборот: приход 50.00 $, 1250.00 руб; расход 1100.00 руб\n"
        "Исходящий остаток на 31.01.2026: 50.00 $, 150.00 руб (итого 5150.00 руб)");
    EXPECT_EQ(field(p, 0, "CAName").toString(), "Альфа");
    EXPECT_EQ(field(p, 0, "NAMEMain").toString(), "Рубль");

    // "@DOC": 1-4 the document texts, 5 and 6 the report's own, minus k Str k.
    const std::pair<int, const char*> docs[] = {{1, "Основание A1"}, {2, "Поручение A1"}, {3, "Договор A1"},
        {4, "Комментарий A1"}, {5, "Альфа"}, {6, "Касса"}, {-2, "Стр2 A1"}, {-15, "Стр15 A1"}, {-3, ""}};
    for (const auto& [doc, text] : docs) {
        const DataPacket d
            = read("dsBalanceBy", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_ContrAgent", 4101}, {"@DOC", doc}});
        EXPECT_EQ(field(d, 1, "Docz").toString(), QString::fromUtf8(text)) << doc;
    }
    const DataPacket acc = read("dsACard", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_Acc", 1101}, {"@DOC", 5}});
    EXPECT_EQ(field(acc, 1, "Docz").toString(), "Касса") << "5 is the account in the account card";
    EXPECT_EQ(read("dsACard", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_Acc", 1101}, {"@DOC", 6}})
                  .rows[1][acc.fieldIndex(u"Docz")]
                  .toString(),
        "Альфа")
        << "6 the other object";
    for (int doc : {7, 0, -16})
        EXPECT_EQ(errorOf("dsACard", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_Acc", 1101}, {"@DOC", doc}}),
            QStringLiteral("Неверный выбор дополнительной информации: %1").arg(doc));

    // The account card with a currency filter runs in that currency.
    const DataPacket usd
        = read("dsACard", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_Acc", 1101}, {"@id_Currency", 12}});
    ASSERT_EQ(usd.rows.size(), 5);
    EXPECT_EQ(field(usd, 0, "NAMEMain").toString(), "Доллар");
    EXPECT_EQ(money(field(usd, 2, "SummSysCurABS_D")), "10.00");
    EXPECT_EQ(money(field(usd, 2, "TotalRez")), "40.00");
    EXPECT_EQ(field(usd, 4, "ExtInfo").toString(), "Исходящий остаток на 31.01.2026: 40.00 $");

    // The advanced form: one running balance over both accounts, the account in CAName.
    const DataPacket adv = read(
        "dsACard_Adv", {{"@DateFrom", from}, {"@DateTo", to}, {"@id_AccList", "1101,1102"}, {"@id_business", 101}});
    QStringList advRows;
    for (int r = 1; r + 2 < adv.rows.size(); ++r)
        advRows << field(adv, r, "OperNum").toString() + u' ' + field(adv, r, "CAName").toString() + u' '
                + money(field(adv, r, "TotalRez"));
    EXPECT_EQ(advRows.join(u',').toStdString(),
        "A1 Касса 1000.00,B1 Банк 1250.00,A2 Касса 6250.00,T1 Касса 5950.00,T1 Банк 6250.00,O1 Касса 5250.00,"
        "X1 Касса 5250.00");
    EXPECT_EQ(field(adv, 0, "CAName").toString(), "Бизнес 1");
}

} // namespace
