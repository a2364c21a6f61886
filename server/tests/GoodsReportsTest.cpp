// The goods movement, stock, average stock, shipment and consumption reports
// as their windows read them: provider calls to svc_Qort over the transport,
// parameters set by name and the others left empty. Figures are checked
// against sums written here straight over the operations.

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

// GoogleTest finds PrintTo through the namespace of the argument type. QString lives in the global
// namespace, so this function must stay outside the anonymous one; otherwise failed comparisons
// would not show the string as readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;
using qrt::test::QortServerThread;

namespace {

// Business 101 in roubles: warehouses Склад 1 (group Основные) and Склад 2;
// categories Товары > Крепеж; goods Гвозди (шт, boxes of 10), Шурупы (шт),
// Клей (кг), Скобы (шт); a supplier, two buyers in group Оптовики; a
// production unit; Шурупы's category Товары holds consumables. Business 102
// with a warehouse, goods and a counterparty of its own. u1 holds every
// report right in both; u2 only viewing operations; u3 is limited to the
// permit for Покупатель. Operations (approved unless said): R1 receipt of
// 100 Гвозди, 50 Шурупы, 12.5 Клей; S1 sale of 3 boxes of Гвозди; T1 20
// Гвозди to Склад 2; B1 a return of 5 Гвозди; U1 a sale not approved; D1 a
// sale deleted; L1 a sale of Шурупы entered last, dated 8 January; F1 a sale
// in February; M1 8 Шурупы to the production unit; K1 10 Скобы into Склад 2
// on 6 March.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, password, lastname)
SELECT 200 + i, 'u' || i, crypt('x', gen_salt('bf', 4)), 'Пользователь ' || i FROM generate_series(1, 3) i;
UPDATE users SET isppp = true WHERE id_user = 203;
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ops'), (303, 'limited');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202), (303, 203);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, b, f FROM unnest(ARRAY[1, 2, 4, 5, 6, 7, 9, 11, 16, 17, 18, 19, 25, 2003, 2010]) f, unnest(ARRAY[101, 102]) b
UNION ALL SELECT 302, 101, 7
UNION ALL SELECT 303, 101, f FROM unnest(ARRAY[6, 7, 2003, 2010]) f;
SELECT set_config('qrt.id_user', '201', false);
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт'), (7003, 'Килограмм', 'кг');
INSERT INTO measure (id_measure, name, shortname, id_basemeasure, koef) VALUES (7002, 'Коробка', 'кор', 7001, 10);
INSERT INTO warehouse_group (id_warehouse_group, id_business, name) VALUES (2201, 101, 'Основные'), (2901, 102, 'Чужие');
INSERT INTO warehouse (id_warehouse, id_business, name, id_warehouse_group)
VALUES (2101, 101, 'Склад 1', 2201), (2102, 101, 'Склад 2', NULL), (2901, 102, 'Чужой склад', 2901);
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары'), (6901, 102, 'Чужие товары');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name, id_basectg_goods) VALUES (6002, 101, 'Крепеж', 6001);
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6101, 6002, 'Гвозди', 7001),
    (6102, 6001, 'Шурупы', 7001), (6103, 6001, 'Клей', 7003), (6104, 6001, 'Скобы', 7001), (6901, 6901, 'Чужой товар', 7001);
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (4001, 101, 'Оптовики'), (4901, 102, 'Чужие');
INSERT INTO contragent (id_contragent, id_business, name, id_cagroup) VALUES (4101, 101, 'Поставщик', NULL),
    (4102, 101, 'Покупатель', 4001), (4103, 101, 'Второй покупатель', 4001), (4901, 102, 'Чужой', 4901);
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель'), (5103, 4103, 101, 'Второй покупатель'), (5901, 4901, 102, 'Чужой');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (7101, 101, 'Цех');
INSERT INTO permit (id_group, id_business, id_contragent) VALUES (303, 101, 4102);
INSERT INTO goods_consumption_class (id_ctg_goods, class) VALUES (6001, 2);
CREATE FUNCTION pg_temp.op(p_name text, p_in boolean, p_at timestamp, p_lines text, p_repr int DEFAULT NULL,
                           p_wh_ext int DEFAULT NULL, p_mn_ext int DEFAULT NULL, p_correct boolean DEFAULT false,
                           p_approve boolean DEFAULT true, p_bsn int DEFAULT 101, p_wh int DEFAULT 2101) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE v int; l text[];
BEGIN
    v := "OP_OperAdd_v2"(p_opervid => 1, p_id_business => p_bsn, p_opertypein => p_in, p_correct => p_correct,
                         p_id_currencyoper => 11, p_id_warehouse => p_wh, p_id_repr => p_repr,
                         p_id_warehouse_ext => p_wh_ext, p_id_manufact_ext => p_mn_ext, p_id_currencyinv => 11);
    UPDATE oper SET datecreate = p_at, opernum = p_name WHERE id_oper = v;
    FOREACH l SLICE 1 IN ARRAY p_lines::text[] LOOP
        PERFORM "OP_OperWareAdd"(v, l[1]::int, nullif(l[2], '')::int, l[3]::float8, l[4]::float8, NULL, NULL);
    END LOOP;
    IF p_approve THEN
        PERFORM "OP_OperSetCheckDate_v2"(v);
    END IF;
END $$;
SELECT pg_temp.op('R1', true, '2026-01-05 10:00', '{{6101,"",100,2},{6102,"",50,4},{6103,"",12.5,8}}', p_repr => 5101);
SELECT pg_temp.op('S1', false, '2026-01-10 10:00', '{{6101,7002,3,30}}', p_repr => 5102);
SELECT pg_temp.op('T1', false, '2026-01-15 10:00', '{{6101,"",20,0}}', p_wh_ext => 2102);
SELECT pg_temp.op('B1', true, '2026-01-20 10:00', '{{6101,"",5,2}}', p_repr => 5102, p_correct => true);
SELECT pg_temp.op('U1', false, '2026-01-22 10:00', '{{6101,"",10,3}}', p_repr => 5103, p_approve => false);
SELECT pg_temp.op('D1', false, '2026-01-23 10:00', '{{6102,"",5,6}}', p_repr => 5103);
SELECT "OP_OperDel"((SELECT id_oper FROM oper WHERE opernum = 'D1'));
SELECT pg_temp.op('L1', false, '2026-01-08 12:00', '{{6102,"",10,7}}', p_repr => 5103);
SELECT pg_temp.op('F1', false, '2026-02-10 10:00', '{{6101,"",10,3},{6103,"",2.5,20}}', p_repr => 5102);
SELECT pg_temp.op('M1', false, '2026-02-15 10:00', '{{6102,"",8,0}}', p_mn_ext => 7101);
SELECT pg_temp.op('K1', true, '2026-03-06 09:00', '{{6104,"",10,3}}', p_repr => 5101, p_wh => 2102);
SELECT pg_temp.op('X1', true, '2026-01-05 10:00', '{{6901,"",7,1}}', p_repr => 5901, p_bsn => 102, p_wh => 2901);
)sql";

// Stock of a goods item at a warehouse up to a moment ($3), restated from the
// lines: approved, not deleted, kinds 1 and 101, in base units.
constexpr const char* kHandStock = R"sql(
    SELECT coalesce(sum(CASE WHEN (o.id_warehouse = $1::int) = o.opertypein THEN 1 ELSE -1 END
                        * w.amountoper * w.realkoef), 0)::numeric(18, 4)::text
    FROM oper o JOIN oper_ware w ON w.id_oper = o.id_oper
    WHERE $1::int IN (o.id_warehouse, o.id_warehouse_ext) AND w.id_goods = $2::int AND o.checkdate IS NOT NULL
      AND NOT o.deleted AND o.opervid IN (1, 101) AND o.datecreate <= $3::timestamp)sql";

// The mean over the days from $3 to $4 of a goods item's stock at the end of
// each day, over the warehouses $1, from the lines.
constexpr const char* kHandAverage = R"sql(
    SELECT round(avg((SELECT coalesce(sum(((CASE WHEN o.id_warehouse = ANY ($1::int[]) THEN 1 ELSE 0 END)
                                           - (CASE WHEN o.id_warehouse_ext = ANY ($1::int[]) THEN 1 ELSE 0 END))
                                          * CASE WHEN o.opertypein THEN 1 ELSE -1 END * w.amountoper * w.realkoef), 0)
                      FROM oper o JOIN oper_ware w ON w.id_oper = o.id_oper
                      WHERE w.id_goods = $2::int AND o.checkdate IS NOT NULL AND NOT o.deleted
                        AND o.opervid IN (1, 101) AND o.datecreate < d + interval '1 day')), 4)::text
    FROM generate_series($3::date, $4::date, interval '1 day') d)sql";

// Shipments to a counterparty ($1) in a month ($2, its first day) restated:
// "qty/value" of approved outgoing lines to its representatives less approved
// incoming corrections from them.
constexpr const char* kHandShipped = R"sql(
    SELECT CASE WHEN count(DISTINCT g.id_measure) = 1 THEN sum(s * w.amountoper * w.realkoef) ELSE 0 END::numeric(18, 2)
           || '/' || coalesce(sum(s * round(w.amountoper * w.priceoper, 2)), 0)::numeric(18, 2)
    FROM oper o JOIN oper_ware w ON w.id_oper = o.id_oper JOIN repr r ON r.id_repr = o.id_repr
    JOIN goods g ON g.id_goods = w.id_goods
    CROSS JOIN LATERAL (SELECT CASE WHEN o.opertypein THEN -1 ELSE 1 END AS s) x
    WHERE r.id_contragent = $1::int AND o.checkdate IS NOT NULL AND NOT o.deleted AND o.opervid = 1
      AND (NOT o.opertypein OR o.correct) AND date_trunc('month', o.datecreate) = $2::timestamp)sql";

// Brings an amount to text with two decimals, so that values which arrive as Decimal or double, or
// were summed here, compare without rounding noise. An empty value gives an empty string and not
// "0.00", which keeps "no figure" apart from "zero".
QString money(const QVariant& v)
{
    if (isNullish(v))
        return {};
    // A Decimal is rescaled directly, without a detour through double.
    if (valueKind(v) == ValueKind::Decimal)
        return v.value<Decimal>().rescaled(2).toString();
    return Decimal::fromDouble(v.toDouble(), 2).toString();
}

// Four decimals, the form in which kHandStock and kHandAverage return their numbers: 5 becomes
// "5.0000". As with money(), an empty value gives an empty string.
QString qty(const QVariant& v)
{
    return isNullish(v) ? QString() : Decimal::fromDouble(v.toDouble(), 4).toString();
}

// For sums, where an empty figure counts as zero. Checks that must tell the two apart use
// isNullish, or money() and qty() on the field itself.
double num(const QVariant& v)
{
    return isNullish(v) ? 0.0 : v.toDouble();
}

// Takes the same literals that Period holds, with or without milliseconds, and turns them into the
// date and time value the providers expect.
QVariant at(const char* text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return dateTimeValue(t.date(), t.time());
}

// A missing field fails the test with its name and then yields an empty value, so the remaining
// checks still run and the row is never indexed with -1.
QVariant field(const DataPacket& p, int row, const char* name)
{
    const int i = p.fieldIndex(QString::fromLatin1(name));
    EXPECT_GE(i, 0) << "no field " << name;
    return i < 0 ? QVariant() : p.rows[row][i];
}

// Runs a real server in a thread over the test database and talks to it through RpcConnection, so
// parameters and records pass through the wire format. One connection serves the whole test;
// login() replaces its session.
class GoodsReportsTest : public DatabaseTest {
protected:
    GoodsReportsTest() { fixture = kFixture; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Without a database there is no server to start. TearDown can still run, since it resets
        // an empty pointer.
        if (!db)
            return;
        settings.configDir = dir.path();
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.appUser;
        settings.install.password = "x";
        settings.listenHost = "127.0.0.1";
        // Port 0 lets the system choose a free port; login() asks the server which one it got.
        settings.listenPort = 0;
        // Done before the server is created, so that it starts with the provider engine in place.
        // TearDown takes the factory out again.
        registerProviderEngine();
        server = std::make_unique<QortServerThread>(settings);
        // A failed start ends the set-up here, before login() would use the port of a server that
        // is not running.
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        login("u1");
    }
    // The order runs backwards from SetUp: the client leaves first, then the server stops, then
    // the provider factory is emptied, and the database fixture finishes last. Emptying the
    // factory earlier would take it from a server still running.
    void TearDown() override
    {
        c.close();
        server.reset();
        setProviderBackendFactory({});
        DatabaseTest::TearDown();
    }

    // Opens a fresh connection, so no session of the previous user is carried over. The ASSERT
    // leaves just this function: a caller goes on after a failed login, and its later reads then
    // fail too.
    void login(const char* user)
    {
        c.close();
        c.connect({"127.0.0.1", server->port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
        ASSERT_EQ(c.call("DoLogin", {user, "x"}).result.toInt(), 1) << user;
    }

    // The provider read as a window reads it: the named parameters set, the rest empty.
    DataPacket read(const char* provider, const std::map<QString, QVariant>& values)
    {
        // The parameter list comes from the server, so the test works with what the provider
        // declares. The values are cleared first; a default sent by the server would otherwise
        // hide a parameter the test forgot to set.
        ParamList params = c.getParams(QString::fromLatin1(provider));
        for (qrt::ProviderParam& p : params)
            p.value = QVariant();
        for (const auto& entry : values) {
            const QString& name = entry.first;
            // Case does not matter in the names: the tests write both "@id" and "@ID". A name the
            // provider lacks fails the test, as an ignored filter would make the figures wrong for
            // no visible reason.
            const auto it = std::find_if(params.begin(), params.end(),
                [&](const qrt::ProviderParam& p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
            EXPECT_NE(it, params.end()) << provider << " has no " << name.toStdString();
            if (it != params.end())
                it->value = entry.second;
        }
        return c.getRecords(QString::fromLatin1(provider), params);
    }
    // Returns the server's message, or a fixed text when the read succeeds. Success can then be
    // expected in the same comparison as an error.
    QString errorOf(const char* provider, const std::map<QString, QVariant>& values)
    {
        try {
            read(provider, values);
        } catch (const RpcError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // Members are destroyed in reverse order, so the directory named in settings.configDir
    // outlives the server that was given it.
    QTemporaryDir dir;
    ServerSettings settings;
    std::unique_ptr<QortServerThread> server;
    RpcConnection c;
};

// Both ends belong to the period, which is why the last moment is written as 23:59:59.999. The
// strings serve twice: at() turns them into parameters, and the restating queries cast them to a
// timestamp or, cut to ten characters, to a date.
struct Period {
    const char* from;
    const char* to;
};

// One warehouse over three consecutive periods: per goods item closing =
// opening + in - out and = the stock restated from the lines at the end; each
// period opens where the last closed; a category row sums the goods below it;
// the operations of a goods row add up to its in and out; "dsWare_Mov" over
// the same warehouse gives the same rows; "dsWareState" adds up the closing
// values.
TEST_F(GoodsReportsTest, MovementAddsUpChainsAndMatchesItsOperations)
{
    // The periods touch without gap or overlap: one ends at 23:59:59.999 on 9 January and the next
    // starts at midnight. The comparison of opening with previous closing depends on that.
    const Period periods[] = {{"2026-01-01T00:00:00", "2026-01-09T23:59:59.999"},
        {"2026-01-10T00:00:00", "2026-01-31T23:59:59.999"}, {"2026-02-01T00:00:00", "2026-03-31T23:59:59.999"}};
    for (const int wh : {2101, 2102}) {
        // Kept across the periods of one warehouse and started anew for the next. A goods item
        // seen for the first time has no entry yet, so its opening is not compared.
        std::map<int, std::pair<QString, QString>> closed; // goods -> quantity, value at the last period's end
        for (const Period& k : periods) {
            SCOPED_TRACE(std::to_string(wh) + " " + k.from);
            const DataPacket p = read("dsMovGoods",
                {{"@ID_Warehouse", wh}, {"@ShowNull", false}, {"@DateFrom", at(k.from)}, {"@DateTo", at(k.to)}});
            std::map<int, double> ctgSums; // category -> closing value, from its goods
            // Category to parent category. It is filled in a pass of its own, so that the walk up
            // the tree below does not depend on the order of the rows.
            std::map<int, int> parent;
            for (int r = 0; r < p.rows.size(); ++r) {
                // In this report an id_Ctg_Goods of -1 marks a goods row; any other value is the
                // id of the category the row stands for.
                if (field(p, r, "id_Ctg_Goods").toInt() != -1)
                    parent[field(p, r, "id_Ctg_Goods").toInt()] = field(p, r, "id_BaseCtg_Goods").toInt();
            }
            for (int r = 0; r < p.rows.size(); ++r) {
                if (field(p, r, "id_Ctg_Goods").toInt() != -1)
                    continue;
                const int goods = field(p, r, "id_Goods").toInt();
                SCOPED_TRACE(goods);
                // The suffix tells the figure: Old is the opening, In and Out the movement, none
                // the closing.
                const double q0 = num(field(p, r, "TotalAmountOld")), qi = num(field(p, r, "TotalAmountIn")),
                             qo = num(field(p, r, "TotalAmountOut")), q1 = num(field(p, r, "TotalAmount"));
                const double s0 = num(field(p, r, "TotalSumOld")), si = num(field(p, r, "TotalSumIn")),
                             so = num(field(p, r, "TotalSumOut")), s1 = num(field(p, r, "TotalSum"));
                // Гвозди at Склад 1 from 10 to 31 January: opening 100, in 5 (B1), out 50 (30 from
                // the 3 boxes of S1, 20 from T1), closing 55. U1 would take 10 more but is not
                // approved. The sums are compared as rounded text, because doubles such as 12.5 -
                // 2.5 x 8 may carry noise.
                EXPECT_EQ(qty(q0 + qi - qo), qty(q1));
                EXPECT_EQ(money(s0 + si - so), money(s1));
                const std::string w = std::to_string(wh), g = std::to_string(goods);
                // The expected figure does not come from the report's own functions: the query
                // adds up operation lines to the same last moment.
                EXPECT_EQ(qty(q1).toStdString(), scalar(kHandStock, {w.c_str(), g.c_str(), k.to}));
                if (closed.count(goods)) {
                    EXPECT_EQ(qty(q0), closed[goods].first) << "opens where the last period closed";
                    EXPECT_EQ(money(s0), closed[goods].second);
                }
                closed[goods] = {qty(q1), money(s1)};
                // Adds the value to every category above the goods: Гвозди count for Крепеж and
                // then for Товары. The walk ends at 0, which is what toInt() gives for an empty
                // parent and what the map gives for an unknown one.
                for (int ctg = field(p, r, "id_BaseCtg_Goods").toInt(); ctg; ctg = parent[ctg])
                    ctgSums[ctg] += s1;
                // Its operations: the rows that make its in and out.
                const DataPacket ops = read("dsArcWare",
                    {{"@ID_Warehouse", wh}, {"@id_Goods", goods}, {"@DateFrom", at(k.from)}, {"@DateTo", at(k.to)}});
                // Value is totalled for outgoing lines alone, to be compared with TotalSumOut;
                // incoming value is covered by the balance check above.
                double in = 0, out = 0, outSum = 0;
                for (int o = 0; o < ops.rows.size(); ++o) {
                    // The list is seen from the warehouse that was asked for. T1 was entered at
                    // Склад 1, yet in the list for Склад 2 it must show 2102 here and count as
                    // incoming.
                    EXPECT_EQ(field(ops, o, "id_Warehouse").toInt(), wh);
                    EXPECT_TRUE(field(ops, o, "HasViza").toBool());
                    EXPECT_FALSE(field(ops, o, "Deleted").toBool());
                    // In the goods' base measure, so the 3 boxes of S1 count as 30 pieces and can
                    // be added to lines entered in pieces.
                    const double base = num(field(ops, o, "AmountOperBaseMS"));
                    if (field(ops, o, "OperTypeIn").toBool())
                        in += base;
                    else {
                        out += base;
                        outSum += num(field(ops, o, "CRN_OperSum_Inv"));
                    }
                }
                EXPECT_EQ(qty(in), qty(qi));
                EXPECT_EQ(qty(out), qty(qo));
                EXPECT_EQ(money(outSum), money(so));
            }
            for (int r = 0; r < p.rows.size(); ++r)
                if (field(p, r, "id_Ctg_Goods").toInt() != -1) {
                    // The expected sum is complete by now, since the goods were all visited in the
                    // loop before. Values can be added across goods; quantities in pieces and
                    // kilograms cannot, so a category must leave them empty.
                    EXPECT_EQ(money(field(p, r, "TotalSum")), money(ctgSums[field(p, r, "id_Ctg_Goods").toInt()]))
                        << field(p, r, "Name").toString().toStdString();
                    EXPECT_TRUE(isNullish(field(p, r, "TotalAmount"))) << "quantities of different goods";
                }
            // The same warehouse through the list provider.
            const DataPacket list = read("dsWare_Mov",
                {{"@id", 1}, {"@id_business", 101}, {"@IDWHList", QString::number(wh)}, {"@ShowNull", false},
                    {"@DateFrom", at(k.from)}, {"@DateTo", at(k.to)}});
            // An ASSERT, because the loop below uses one row index for both packets and would run
            // past the shorter one.
            ASSERT_EQ(list.rows.size(), p.rows.size());
            for (int r = 0; r < p.rows.size(); ++r) {
                EXPECT_EQ(field(list, r, "Name"), field(p, r, "Name"));
                EXPECT_EQ(money(field(list, r, "TotalSum")), money(field(p, r, "TotalSum")));
                EXPECT_EQ(qty(field(list, r, "TotalAmountIn")), qty(field(p, r, "TotalAmountIn")));
            }
        }
        // The stock at the last day: the sum row of the warehouse = its closing values.
        double total = 0;
        for (const auto& [goods, figures] : closed)
            total += figures.second.toDouble();
        const DataPacket state = read("dsWareState",
            {{"@ID", 1}, {"@IDWHList", QString::number(wh)}, {"@DateTo", at(periods[2].to)}, {"@ShowByWH", false}});
        ASSERT_GE(state.rows.size(), 1);
        // The row marked F = 0 comes first and carries the sum for the warehouse.
        EXPECT_EQ(field(state, 0, "F").toInt(), 0);
        EXPECT_EQ(money(field(state, 0, "Total")), money(total));
    }
}

// The list movements and their operations: over both warehouses (a transfer
// between them counted in and out, its two halves listed) and with one
// counterparty (by list and alone), each goods row's operations add up to its
// in and out.
TEST_F(GoodsReportsTest, ListMovementsMatchTheirOperations)
{
    const QVariant from = at("2026-01-10T00:00:00"), to = at("2026-02-28T23:59:59.999");
    // A tree report paired with the operation list that must explain it. Each has its own map of
    // selection parameters, because the same choice can be spelt differently: the last mode gives
    // the tree a list and the operations a single @ID_ContrAgent.
    struct Mode {
        const char* tree;
        std::map<QString, QVariant> lists;
        const char* ops;
        std::map<QString, QVariant> opLists;
    };
    // Group 2201 holds Склад 1 alone, so the second mode turns T1 into a plain outgoing move. In
    // the first mode it counts on both sides: Гвозди have 25 in (20 of T1, 5 of B1) and 60 out (30
    // of S1, 20 of T1, 10 of F1).
    const Mode modes[] = {
        {"dsWare_Mov", {{"@IDWHList", "2101,2102"}}, "dsUnArcWare", {{"@IDWHList", "2101,2102"}}},
        {"dsWare_Mov", {{"@IDWHGroupList", "2201"}}, "dsUnArcWare", {{"@IDWHGroupList", "2201"}}},
        {"dsCAWare_Mov", {{"@IDContrAgentList", "4102"}}, "dsUnArcWare_CA", {{"@IDContrAgentList", "4102"}}},
        {"dsCAWare_Mov", {{"@IDContrAgentGroupList", "4001"}}, "dsUnArcWare_CA", {{"@IDContrAgentGroupList", "4001"}}},
        {"dsCAWare_Mov", {{"@IDContrAgentList", "4102"}}, "dsWareCASmp", {{"@ID_ContrAgent", 4102}}},
    };
    for (const Mode& k : modes) {
        SCOPED_TRACE(std::string(k.tree) + " " + k.ops + " " + k.lists.begin()->second.toString().toStdString());
        // A copy, so that the common parameters do not end up in the mode itself.
        std::map<QString, QVariant> params = k.lists;
        params["@id"] = 1;
        params["@id_business"] = 101;
        // Goods without movement may be listed too. Their figures must then be 0 and not empty,
        // since the sums of an empty operation list give "0.0000".
        params["@ShowNull"] = true;
        params["@DateFrom"] = from;
        params["@DateTo"] = to;
        const DataPacket tree = read(k.tree, params);
        int goodsRows = 0;
        for (int r = 0; r < tree.rows.size(); ++r) {
            // Category rows have no id_Ware, and the operation lists are asked for one goods item
            // at a time.
            if (isNullish(field(tree, r, "id_Ware")))
                continue;
            ++goodsRows;
            std::map<QString, QVariant> op = k.opLists;
            op["@id_Goods"] = field(tree, r, "id_Ware");
            op["@DateFrom"] = from;
            op["@DateTo"] = to;
            const DataPacket ops = read(k.ops, op);
            double in = 0, out = 0;
            // The condition chooses which of the two totals the line is added to.
            for (int o = 0; o < ops.rows.size(); ++o)
                (field(ops, o, "OperTypeIn").toBool() ? in : out) += num(field(ops, o, "AmountOperBaseMS"));
            EXPECT_EQ(qty(in), qty(field(tree, r, "TotalAmountIn"))) << field(tree, r, "Name").toString().toStdString();
            EXPECT_EQ(qty(out), qty(field(tree, r, "TotalAmountOut")))
                << field(tree, r, "Name").toString().toStdString();
        }
        // Without this, a report that returned nothing would pass, because the loop would have no
        // row to check.
        EXPECT_GT(goodsRows, 0);
    }
}

// Average stock over the days of the period, against the mean of the end-of-
// day stock restated from the lines; 10 units held for half the days: 5.
TEST_F(GoodsReportsTest, AverageStockIsTheMeanOfTheDays)
{
    // These periods need not follow one another. They cover a whole month, a stretch in which
    // stock appears part of the way through, and one that crosses the end of a month.
    const Period periods[] = {{"2026-01-01T00:00:00", "2026-01-31T23:59:59.999"},
        {"2026-03-01T00:00:00", "2026-03-10T23:59:59.999"}, {"2026-01-09T00:00:00", "2026-02-20T23:59:59.999"}};
    for (const Period& k : periods) {
        SCOPED_TRACE(k.from);
        // No warehouse is named, so the report covers those of business 101. That is why the
        // restated mean below is given both 2101 and 2102; T1 moves goods between them and leaves
        // their joint stock unchanged.
        const DataPacket p = read(
            "dsWHAvg", {{"@id_business", 101}, {"@ShowNull", false}, {"@DateFrom", at(k.from)}, {"@DateTo", at(k.to)}});
        int goodsRows = 0;
        for (int r = 0; r < p.rows.size(); ++r) {
            if (field(p, r, "id_Ctg_Goods").toInt() != -1)
                continue;
            ++goodsRows;
            const std::string g = std::to_string(field(p, r, "id_Goods").toInt());
            // The mean is taken over calendar days, so just the date part of the period is passed
            // on.
            const std::string from = QString::fromLatin1(k.from).left(10).toStdString();
            const std::string to = QString::fromLatin1(k.to).left(10).toStdString();
            // The average quantity stands in the field that the movement report uses for the
            // opening stock.
            EXPECT_EQ(qty(field(p, r, "TotalAmountOld")).toStdString(),
                scalar(kHandAverage, {"{2101,2102}", g.c_str(), from.c_str(), to.c_str()}))
                << g;
        }
        EXPECT_GT(goodsRows, 0);
    }
    // Скобы: 10 at 3 from 6 March, over 1-10 March.
    const DataPacket half = read("dsWHAvg",
        {{"@id_business", 101}, {"@DateFrom", at("2026-03-01T00:00:00")}, {"@DateTo", at("2026-03-10T23:59:59.999")},
            {"@IDGoodsList", "6104"}, {"@IDWHList", "2102"}});
    // One goods row and its category. The loop tells them apart by id_Ctg_Goods and does not
    // assume which comes first.
    ASSERT_EQ(half.rows.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const bool goods = field(half, r, "id_Ctg_Goods").toInt() == -1;
        EXPECT_EQ(field(half, r, "Name").toString(), goods ? "Скобы" : "Товары");
        // K1 arrives at 09:00 on 6 March and counts for that day, as the stock is taken at its
        // end. Five of the ten days have 10 units: 50 / 10 = 5, and at a price of 3 the value is
        // 15.00. The category shows the value but no quantity.
        EXPECT_EQ(qty(field(half, r, "TotalAmountOld")), goods ? "5.0000" : "");
        EXPECT_EQ(money(field(half, r, "TotalSumOld")), "15.00") << "the category sums its goods";
    }
    // The same goods and days at Склад 1, which never held Скобы. With @ShowNull left empty,
    // neither the goods nor its category may appear.
    EXPECT_EQ(read("dsWHAvg",
                  {{"@id_business", 101}, {"@DateFrom", at("2026-03-01T00:00:00")},
                      {"@DateTo", at("2026-03-10T23:59:59.999")}, {"@IDWHList", "2101"}, {"@IDGoodsList", "6104"}})
                  .rows.size(),
        0)
        << "none at the other warehouse";
}

// Shipments by counterparty and by goods: each month's quantity and value
// equal the lines restated here (returns subtracting), months add up to the
// period, a group row sums its counterparties and a category its goods,
// value - cost = profit, profitability = profit / cost x 100.
TEST_F(GoodsReportsTest, ShipmentsAddUpByMonthGroupAndCategory)
{
    const std::map<QString, QVariant> period{{"@id_business", 101}, {"@DateFrom", at("2026-01-01T00:00:00")},
        {"@DateTo", at("2026-03-10T23:59:59.999")}, {"@OnlyNotZerro", true}};
    // First days of the months behind columns M1 to M3, in the form kHandShipped compares with
    // date_trunc. The period ends on 10 March, but no shipment of the fixture lies in March.
    const char* const months[] = {"2026-01-01", "2026-02-01", "2026-03-01"};
    // Checks that hold for every row of both reports, whether group, counterparty, category or
    // goods. For Покупатель in January: value 90 - 10 = 80, cost 50, profit 30, profitability 30 /
    // 50 x 100 = 60.
    auto checkMonths = [&](const DataPacket& p, int r) {
        // The reports have 18 sets of month columns whatever the period. This one touches three
        // months, so the value in sets 4 to 18 must be empty and not 0.
        for (int m = 1; m <= 18; ++m) {
            const QByteArray n = "M" + QByteArray::number(m);
            const double value = num(field(p, r, n + "_CRN_OperSum")), cost = num(field(p, r, n + "_InvSumm"));
            EXPECT_EQ(money(value - cost), money(num(field(p, r, n + "_WareProff")))) << m;
            // Without cost the ratio has no value, and the division must not be made.
            if (cost != 0)
                EXPECT_EQ(money(field(p, r, n + "_Rent")), money((value - cost) / cost * 100)) << m;
            if (m > 3)
                EXPECT_TRUE(isNullish(field(p, r, n + "_CRN_OperSum"))) << m;
        }
    };
    const DataPacket ca = read("dsCA_W", period);
    // Keyed by what a counterparty row holds in id_CAGroup. That is the ID of the group's row
    // within this packet, not the group's code 4001, which the group row keeps in id_CAGroup2.
    std::map<int, std::map<int, std::pair<double, double>>> groups; // parent ID -> month -> value, cost
    std::map<int, int> groupRow; // ID -> row
    QStringList names;
    for (int r = 0; r < ca.rows.size(); ++r) {
        names << field(ca, r, "Name").toString();
        checkMonths(ca, r);
        const QVariant id = field(ca, r, "id_ContrAgent");
        // A row without a counterparty is a group row. Its position is kept, and its sums are
        // compared after the loop, when its members have been added up.
        if (isNullish(id)) {
            groupRow[field(ca, r, "ID").toInt()] = r;
            continue;
        }
        SCOPED_TRACE(field(ca, r, "Name").toString().toStdString());
        // Inside the loop this total hides the parameter map of the same name; the map is used
        // again further down for dsPL_W.
        double period = 0;
        for (int m = 1; m <= 3; ++m) {
            const QByteArray n = "M" + QByteArray::number(m);
            // The query returns quantity and value joined by a slash. Покупатель has "25.00/80.00"
            // in January (30 pieces less 5 returned, 90 less 10) and "0.00/80.00" in February,
            // where two measures leave no quantity. A month without lines gives "0.00/0.00", which
            // is why the empty fields go through num().
            const std::string hand = scalar(kHandShipped, {std::to_string(id.toInt()).c_str(), months[m - 1]});
            EXPECT_EQ((money(num(field(ca, r, n + "_Amount"))) + u'/' + money(num(field(ca, r, n + "_CRN_OperSum"))))
                          .toStdString(),
                hand)
                << m;
            period += num(field(ca, r, n + "_Amount"));
            auto& g = groups[field(ca, r, "id_CAGroup").toInt()][m];
            g.first += num(field(ca, r, n + "_CRN_OperSum"));
            g.second += num(field(ca, r, n + "_InvSumm"));
        }
        // A quantity for the period exists just when the lines share a measure. In this fixture
        // February's mix of pieces and kilograms is the one reason for it to be empty, so M2_MSCNT
        // must then be 2.
        if (isNullish(field(ca, r, "S_ByPeriod")))
            EXPECT_EQ(field(ca, r, "M2_MSCNT").toInt(), 2) << "no period quantity only over several measures";
        else
            EXPECT_EQ(qty(period), qty(field(ca, r, "S_ByPeriod")));
    }
    // Fixes the order as well as the content: the group first, then its counterparties by name. D1
    // is deleted and U1 not approved, so Второй покупатель is here through L1 alone.
    EXPECT_EQ(names.join(u',').toStdString(), "Оптовики,Второй покупатель,Покупатель") << "the supplier bought nothing";
    // Both buyers belong to the same group, so their rows must point to a single parent. In
    // January it sums 80 and 70 to 150.
    ASSERT_EQ(groups.size(), 1u);
    for (const auto& [id, byMonth] : groups) {
        ASSERT_TRUE(groupRow.count(id));
        EXPECT_EQ(field(ca, groupRow[id], "id_CAGroup2").toInt(), 4001);
        for (const auto& [m, sums] : byMonth) {
            const QByteArray n = "M" + QByteArray::number(m);
            EXPECT_EQ(money(num(field(ca, groupRow[id], n + "_CRN_OperSum"))), money(sums.first)) << m;
            EXPECT_EQ(money(num(field(ca, groupRow[id], n + "_InvSumm"))), money(sums.second)) << m;
        }
    }
    // February mixes pieces and kilograms for Покупатель: no quantity, two measures.
    const int buyer = names.indexOf(QStringLiteral("Покупатель"));
    EXPECT_TRUE(isNullish(field(ca, buyer, "M2_Amount")));
    EXPECT_EQ(field(ca, buyer, "M2_MSCNT").toInt(), 2);
    EXPECT_EQ(field(ca, buyer, "M1_MSName").toString(), "шт");
    // Cost follows the goods and not the sale price: (30 - 5) x 2 = 50, while the boxes were sold
    // at 30 each.
    EXPECT_EQ(money(field(ca, buyer, "M1_InvSumm")), "50.00") << "30 at 2 out, 5 at 2 back";

    // By goods: a category row sums its goods, month by month.
    const DataPacket pl = read("dsPL_W", period);
    // Filled in a second pass over the rows, when the parents of all categories are known.
    std::map<int, std::map<int, double>> below; // category -> month -> value of its goods
    std::map<int, int> parent, ctgRow;
    for (int r = 0; r < pl.rows.size(); ++r) {
        checkMonths(pl, r);
        const int key = field(pl, r, "id_Ctg_Goods").toInt();
        if (key != -1) {
            parent[key] = field(pl, r, "id_BaseCtg_Goods").toInt();
            ctgRow[key] = r;
            // Товары is the root and has level 0; the other category, Крепеж, lies directly below
            // it.
            EXPECT_EQ(field(pl, r, "ALEVEL").toInt(), key == 6001 ? 0 : 1);
        }
    }
    for (int r = 0; r < pl.rows.size(); ++r) {
        if (field(pl, r, "id_Ctg_Goods").toInt() != -1)
            continue;
        // A goods item counts for each category above it. In January Гвозди bring 80 to Крепеж and
        // to Товары, and Шурупы add 70 to Товары alone, so the two rows must show 80 and 150.
        for (int ctg = field(pl, r, "id_BaseCtg_Goods").toInt(); ctg; ctg = parent[ctg])
            for (int m = 1; m <= 3; ++m)
                below[ctg][m] += num(field(pl, r, ("M" + QByteArray::number(m) + "_CRN_OperSum").constData()));
    }
    // Both categories must have received something; otherwise the loop below would leave one of
    // them unchecked.
    ASSERT_EQ(below.size(), 2u);
    for (const auto& [ctg, byMonth] : below)
        for (const auto& [m, value] : byMonth)
            EXPECT_EQ(money(num(field(pl, ctgRow[ctg], ("M" + QByteArray::number(m) + "_CRN_OperSum").constData()))),
                money(value))
                << ctg << " " << m;
}

// Consumables: what went to the production unit, by month, with the stock at
// the stock date; last shipments: the counterparties whose latest approved,
// undeleted sale falls in the period.
TEST_F(GoodsReportsTest, ConsumptionAndLastShipments)
{
    // The stock date is set apart from the period: the months run to the end of March, the stock
    // is taken on 28 February.
    const DataPacket rr = read("dsRPT_RR",
        {{"@DateFrom", at("2026-01-01T00:00:00")}, {"@DateTo", at("2026-03-31T23:59:59.999")},
            {"@DateWH", at("2026-02-28T23:59:59.999")}});
    // The category row comes first and the goods row second, so the checks below use row 1.
    ASSERT_EQ(rr.rows.size(), 2);
    EXPECT_EQ(field(rr, 1, "Name").toString(), "Шурупы");
    EXPECT_EQ(field(rr, 1, "id_Ctg_Goods").toInt(), -1);
    EXPECT_EQ(qty(field(rr, 1, "M2_Amount")), "8.0000");
    EXPECT_EQ(qty(field(rr, 1, "S_ByPeriod")), "8.0000");
    // The average runs over the three months of the period, including those without consumption: 8
    // / 3 = 2.6667.
    EXPECT_EQ(qty(field(rr, 1, "AvgTotal")), qty(8.0 / 3));
    // Despite its name the field holds the stock at @DateWH: 50 received, 10 sold by L1 and 8 used
    // by M1 leave 32. The restated query is given the same moment.
    EXPECT_EQ(
        qty(field(rr, 1, "Avg_Amount")).toStdString(), scalar(kHandStock, {"2101", "6102", "2026-02-28 23:59:59.999"}));
    EXPECT_EQ(field(rr, 1, "MSName").toString(), "шт");
    EXPECT_EQ(read("dsRPT_VSP", {{"@DateFrom", at("2026-01-01T00:00:00")}, {"@DateTo", at("2026-03-31T23:59:59.999")}})
                  .rows.size(),
        0)
        << "no category is listed for auxiliary materials";

    // Turns the report into one line of "name day.month parent" entries, so that rows, order and
    // dates are checked in a single comparison. The number is the row ID of the group; a group row
    // has none and shows 0.
    auto last = [&](const char* from, const char* to) {
        const DataPacket p
            = read("dsCAByDateLastBay", {{"@id_business", 101}, {"@DateFrom", at(from)}, {"@DateTo", at(to)}});
        QStringList rows;
        for (int r = 0; r < p.rows.size(); ++r)
            rows << field(p, r, "Name").toString() + u' ' + field(p, r, "LastDate").toDateTime().toString(u"dd.MM")
                    + u' ' + QString::number(field(p, r, "id_CAGroup").toInt());
        return rows.join(u',').toStdString();
    };
    // Покупатель bought on 10 January but again in February, so his last shipment is not in this
    // period. Второй покупатель keeps 8 January, as the later U1 is not approved and D1 is
    // deleted. The group shows the latest date among the counterparties listed.
    EXPECT_EQ(last("2026-01-01T00:00:00", "2026-01-31T23:59:59.999"), "Оптовики 08.01 0,Второй покупатель 08.01 1");
    EXPECT_EQ(last("2026-02-01T00:00:00", "2026-02-28T23:59:59.999"), "Оптовики 10.02 0,Покупатель 10.02 1");
    // The permit of u3 covers Покупатель, whose last shipment is in February. For January that
    // leaves neither a counterparty nor a group row.
    login("u3");
    EXPECT_EQ(last("2026-01-01T00:00:00", "2026-01-31T23:59:59.999"), "")
        << "a limited user sees his counterparty only";
}

// Rights are checked in the functions; list ids of another business, unknown
// ids and bad lists are refused; no object or a first day after the last
// reads nothing.
TEST_F(GoodsReportsTest, RightsBadInputAndEmptyInput)
{
    const QVariant from = at("2026-01-01T00:00:00"), to = at("2026-01-31T23:59:59.999");
    // One read that is expected to fail with exactly this message, or to succeed when the message
    // is empty.
    struct Case {
        const char* user;
        const char* provider;
        std::map<QString, QVariant> params;
        const char* error;
    };
    const char* const movement = "У вас нет прав на операцию \"Движение товаров/услуг\" в бизнесе \"Бизнес 1\"";
    const char* const lists
        = "У вас нет прав на операцию \"Контрольные списки, состояние контрагентов\" в бизнесе \"Бизнес 1\"";
    const char* const profit = "У вас нет прав на операцию \"Отчет о рентабельности\" в бизнесе \"Бизнес 1\"";
    // The first block refuses u2 for lack of a right, the second refuses u1 for wrong ids although
    // he has the rights, and the third tries u3 against his permit. Where no business is passed,
    // the first id of the list decides it: "2901,2101" makes Склад 1 the foreign one, while
    // "2101,2901" in dsWareState names Чужой склад.
    const Case cases[] = {
        {"u2", "dsMovGoods", {{"@ID_Warehouse", 2101}}, movement},
        {"u2", "dsArcWare", {{"@ID_Warehouse", 2101}, {"@id_Goods", 6101}}, movement},
        {"u2", "dsWHAvg", {{"@id_business", 101}}, movement},
        {"u2", "dsWare_Mov", {{"@id_business", 101}}, lists},
        {"u2", "dsCAWare_Mov", {{"@id_business", 101}}, lists},
        {"u2", "dsUnArcWare", {{"@IDWHList", "2101"}, {"@id_Goods", 6101}}, lists},
        {"u2", "dsUnArcWare_CA", {{"@IDContrAgentList", "4102"}, {"@id_Goods", 6101}}, lists},
        {"u2", "dsWareCASmp", {{"@ID_ContrAgent", 4102}, {"@id_Goods", 6101}}, lists},
        {"u2", "dsWareState", {{"@IDWHList", "2101"}}, lists},
        {"u2", "dsCA_W", {{"@id_business", 101}}, profit},
        {"u2", "dsPL_W", {{"@id_business", 101}}, profit},
        {"u2", "dsRPT_RR", {}, "У вас нет прав на операцию \"Отчет о рентабельности\""},
        {"u1", "dsWare_Mov", {{"@id_business", 101}, {"@IDWHList", "2101,2901"}},
            "Склад \"Чужой склад\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsWare_Mov", {{"@id_business", 101}, {"@IDWHGroupList", "2901"}},
            "Группа складов \"Чужие\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsWareState", {{"@IDWHList", "2101,2901"}},
            "Склад \"Чужой склад\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsUnArcWare", {{"@IDWHList", "2901,2101"}, {"@id_Goods", 6101}},
            "Склад \"Склад 1\" не относится к бизнесу \"Бизнес 2\""},
        {"u1", "dsWHAvg", {{"@id_business", 101}, {"@IDGoodsList", "6901"}},
            "Товар \"Чужой товар\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsPL_W", {{"@id_business", 101}, {"@IDGoodsGroupList", "6901"}},
            "Категория товаров \"Чужие товары\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsCA_W", {{"@id_business", 101}, {"@IDCAList", "4901"}},
            "Контрагент \"Чужой\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsCAWare_Mov", {{"@id_business", 101}, {"@IDContrAgentGroupList", "4901"}},
            "Группа контрагентов \"Чужие\" не относится к бизнесу \"Бизнес 1\""},
        {"u1", "dsWare_Mov", {{"@id_business", 101}, {"@IDWHList", "999"}}, "Склад не найден (код 999)"},
        {"u1", "dsMovGoods", {{"@ID_Warehouse", 999}}, "Склад не найден (код 999)"},
        {"u1", "dsCA_W", {{"@id_business", 101}, {"@IDGoodsList", "1;2"}}, "Неверный список кодов: 1;2"},
        {"u3", "dsCA_W", {{"@id_business", 101}, {"@IDCAList", "4103"}},
            "Нет разрешения на контрагента \"Второй покупатель\""},
        {"u3", "dsCA_W", {{"@id_business", 101}}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.user) + " " + k.provider);
        login(k.user);
        std::map<QString, QVariant> params = k.params;
        // The stock state has a closing date only. read() fails the test for a parameter the
        // provider lacks, so the first day must not be sent to it.
        if (std::string(k.provider) != "dsWareState")
            params["@DateFrom"] = from;
        params["@DateTo"] = to;
        EXPECT_EQ(errorOf(k.provider, params), *k.error ? QString::fromUtf8(k.error) : QStringLiteral("<no error>"));
    }
    // Without a list the limited user is not refused; the report is narrowed to his permit. The
    // two rows are the group and Покупатель, and Второй покупатель from the same group stays out.
    login("u3");
    const DataPacket limited = read("dsCA_W", {{"@id_business", 101}, {"@DateFrom", from}, {"@DateTo", to}});
    ASSERT_EQ(limited.rows.size(), 2);
    EXPECT_EQ(field(limited, 1, "Name").toString(), "Покупатель");

    login("u1");
    // Each provider with the smallest selection that should return rows. The second value is the
    // object, which the last check of the loop leaves out.
    const std::pair<const char*, std::map<QString, QVariant>> objects[] = {
        {"dsMovGoods", {{"@ID_Warehouse", 2101}}},
        {"dsArcWare", {{"@ID_Warehouse", 2101}, {"@id_Goods", 6101}}},
        {"dsWare_Mov", {{"@id_business", 101}}},
        {"dsCAWare_Mov", {{"@id_business", 101}}},
        {"dsUnArcWare", {{"@IDWHList", "2101"}, {"@id_Goods", 6101}}},
        {"dsUnArcWare_CA", {{"@IDContrAgentList", "4102"}, {"@id_Goods", 6101}}},
        {"dsWareCASmp", {{"@ID_ContrAgent", 4102}, {"@id_Goods", 6101}}},
        {"dsWHAvg", {{"@id_business", 101}}},
        {"dsCA_W", {{"@id_business", 101}}},
        {"dsPL_W", {{"@id_business", 101}}},
        {"dsCAByDateLastBay", {{"@id_business", 101}}},
        {"dsRPT_RR", {}},
    };
    for (const auto& [provider, object] : objects) {
        SCOPED_TRACE(provider);
        std::map<QString, QVariant> params = object;
        params["@DateFrom"] = from;
        // The end of February and not of January, because the consumption report has nothing to
        // show before M1 on 15 February.
        params["@DateTo"] = at("2026-02-28T23:59:59.999");
        EXPECT_GT(read(provider, params).rows.size(), 0);
        // Just the first day moves, to one day past the last. The same call returned rows a moment
        // ago, so the reversed period alone explains the empty answer.
        params["@DateFrom"] = at("2026-03-01T00:00:00");
        EXPECT_EQ(read(provider, params).rows.size(), 0) << "first day after the last";
        // dsRPT_RR has no object to leave out: it returns rows with the dates alone, as seen
        // above.
        if (!object.empty())
            EXPECT_EQ(read(provider, {{"@DateFrom", from}, {"@DateTo", to}}).rows.size(), 0) << "no object";
    }
    EXPECT_EQ(read("dsCAByDateLastBay", {{"@id_business", -1}, {"@DateFrom", from}, {"@DateTo", to}}).rows.size(), 0);
    // u1 has the rights in business 102 too, so nothing is refused here. X1 is a receipt, and
    // receipts do not count as shipments.
    EXPECT_EQ(read("dsCAByDateLastBay", {{"@id_business", 102}, {"@DateFrom", from}, {"@DateTo", to}}).rows.size(), 0)
        << "no sale in business 2";
}

} // namespace
