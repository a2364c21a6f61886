// The result reports by counterparty and by goods and their detail as the
// windows read them: provider calls to svc_Qort, parameters set by name and
// the others left empty. Trees are checked against their own rows (a group is
// the sum of its children), against the detail's lines and against figures
// worked out by hand.

#include "MemberRegistry.h"
#include "ProviderCatalog.h"
#include "ProviderEngine.h"
#include "QortServerThread.h"
#include "RpcConnection.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

#include <map>
#include <string>

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;
using qrt::test::QortServerThread;

namespace {

// Business 101 (roubles, a dollar at 90): goods Гвозди in Товары > Крепёж and
// Клей in Товары; Альфа and Дельта (no operations) in group Покупатели, Бета
// in none. u1 holds the operation rights, 6 and both result rights in 101;
// u2 the operation rights only. Approved unless said: 10 Гвозди at 50 and
// 5 Клей at 20 from Альфа; 4 Гвозди to Альфа at 80 (cost 200: +120); 2 Гвозди
// at 40 and 1 Клей at 35 to Бета (costs 100 and 20: -20, +15); 1 Клей to the
// production unit as a cost; a sale to Бета not approved; 30 paid as a cost;
// 10 dollars from Бета as a profit (900); an offset of 15 with Альфа as a
// cost; rate differences +50 with Альфа and -7; a cost of 1000 on 1 March.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, value, rate) VALUES (12, 101, 'Доллар', '$', 'USD', 1, 90);
INSERT INTO users (id_user, login, password, lastname)
SELECT 200 + i, 'u' || i, crypt('x', gen_salt('bf', 4)), 'Пользователь ' || i FROM generate_series(1, 2) i;
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'ops');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g, 101, f FROM unnest(ARRAY[301, 302]) g, unnest(ARRAY[1, 2, 4, 5, 7, 11, 16, 17, 18, 19, 25]) f
UNION ALL SELECT 301, 101, f FROM unnest(ARRAY[6, 2006, 2007]) f;
SELECT set_config('qrt.id_user', '201', false);
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (2201, 101, 'Цех');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name, id_basectg_goods) VALUES (6003, 101, 'Крепёж', 6001);
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6003, 'Гвозди', 7001, 1),
    (6102, 6001, 'Клей', 7001, 1);
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (3101, 101, 'Покупатели');
INSERT INTO contragent (id_contragent, id_business, name, id_cagroup) VALUES (4101, 101, 'Альфа', 3101),
    (4102, 101, 'Бета', NULL), (4103, 101, 'Дельта', 3101);
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5102, 4102, 101, 'Бета');
CREATE FUNCTION pg_temp.op(p_name text, p_kind int, p_in boolean, p_at timestamp, p_fields text, p_lines int[][] DEFAULT NULL,
                           p_cur int DEFAULT 11, p_approve boolean DEFAULT true) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE v int; i int;
BEGIN
    EXECUTE format('SELECT "OP_OperAdd_v2"(p_opervid => %s, p_id_business => 101, p_opertypein => %L, '
                   'p_id_currencyoper => %s, p_id_currencyinv => 11, %s)', p_kind, p_in, p_cur, p_fields) INTO v;
    UPDATE oper SET datecreate = p_at, opernum = p_name WHERE id_oper = v;
    FOR i IN 1 .. coalesce(array_length(p_lines, 1), 0) LOOP
        PERFORM "OP_OperWareAdd"(v, p_lines[i][1], NULL, p_lines[i][2], p_lines[i][3], NULL, NULL);
    END LOOP;
    IF p_approve THEN
        PERFORM "OP_OperSetCheckDate_v2"(v, 1);
    END IF;
END;
$$;
SELECT pg_temp.op('R1', 1, true, '2026-01-05 10:00', 'p_id_warehouse => 2101, p_id_repr => 5101', '{{6101,10,50},{6102,5,20}}');
SELECT pg_temp.op('S1', 1, false, '2026-01-10 10:00', 'p_id_warehouse => 2101, p_id_repr => 5101', '{{6101,4,80}}');
SELECT pg_temp.op('S2', 1, false, '2026-01-12 10:00', 'p_id_warehouse => 2101, p_id_repr => 5102', '{{6101,2,40},{6102,1,35}}');
SELECT pg_temp.op('M1', 1, false, '2026-01-13 10:00', 'p_id_warehouse => 2101, p_id_manufact_ext => 2201, p_koeff => -1', '{{6102,1,20}}');
SELECT pg_temp.op('U1', 1, false, '2026-01-14 10:00', 'p_id_warehouse => 2101, p_id_repr => 5102', '{{6101,1,99}}', p_approve => false);
SELECT pg_temp.op('F1', 2, false, '2026-02-03 12:00', 'p_id_acc => 1102, p_pricefinoper => 30, p_koeff => -1');
SELECT pg_temp.op('F2', 2, true, '2026-02-04 12:00', 'p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => 10, p_koeff => 1', p_cur => 12);
SELECT pg_temp.op('Z1', 4, false, '2026-02-05 12:00', 'p_id_repr => 5101, p_pricefinoper => 15, p_koeff => -1');
SELECT pg_temp.op('C1', -1, true, '2026-02-10 12:00', 'p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 50');
SELECT pg_temp.op('C2', -1, false, '2026-02-11 12:00', 'p_id_acc => 1101, p_pricefinoper => 7');
SELECT pg_temp.op('F3', 2, false, '2026-03-01 00:00', 'p_id_acc => 1102, p_pricefinoper => 1000, p_koeff => -1');
)sql";

// The order matters: profits sit at even indexes and costs at odd ones, and the net result in the
// counterparty test takes its sign from that. The same names serve as column names in the trees
// and the detail and, with an @ in front, as the switches of dsPrfLoss.
const char* const kKinds[]
    = {"WareProff", "WareLoss", "FinProff", "FinLoss", "OffProff", "OffLoss", "CurProff", "CurLoss"};

// Takes ISO text with or without milliseconds, so the period's end can be given as 23:59:59.999,
// and hands date and time separately to dateTimeValue.
QVariant at(const char* text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return dateTimeValue(t.date(), t.time());
}

// A missing column is recorded as a test failure and read as an empty value, so the calling test
// runs on and can report further differences. The row index is not checked and must lie within
// p.rows.
QVariant field(const DataPacket& p, qsizetype row, const QString& name)
{
    const int i = p.fieldIndex(name);
    EXPECT_GE(i, 0) << "no field " << name.toStdString();
    return i < 0 ? QVariant() : p.rows[row][i];
}

// Empty cells become "-" and so stay distinct from a real 0.00; the Rent of a row without cost
// depends on this. Rounding to two places gives text that can be compared exactly, which raw
// doubles would not allow.
QString money(const QVariant& v)
{
    return isNullish(v) ? QStringLiteral("-") : Decimal::fromDouble(v.toDouble(), 2).toString();
}

// Sum of a column over the rows the predicate picks, to the kopeck.
template <typename Pick> QString columnSum(const DataPacket& p, const QString& column, Pick pick)
{
    // Empty cells count as zero and rounding happens once, after the addition. The result is
    // therefore never "-": with no row picked it is "0.00", which differs from what money() gives
    // for an empty cell.
    double sum = 0;
    for (qsizetype r = 0; r < p.rows.size(); ++r)
        if (pick(r))
            sum += isNullish(field(p, r, column)) ? 0.0 : field(p, r, column).toDouble();
    return Decimal::fromDouble(sum, 2).toString();
}

// Runs a real server on the test database and talks to it over a client connection. SetUp leaves
// the connection logged in as u1; a test that needs other rights calls login() again, and read()
// and errorOf() then work under that user.
class ResultReportsTest : public DatabaseTest {
protected:
    // Set in the constructor because gtest calls SetUp only afterwards, and the base class's part
    // of SetUp comes first there.
    ResultReportsTest() { fixture = kFixture; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The lines below dereference db, so setup stops here when the base class has provided no
        // database.
        if (!db)
            return;
        settings.configDir = dir.path();
        // Host and port travel in one string, parted by a comma.
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.appUser;
        settings.install.password = "x";
        settings.listenHost = "127.0.0.1";
        // Port 0 lets the system choose a free port; login() asks the running server which one it
        // got.
        settings.listenPort = 0;
        // Registered before the server is created, so that the provider engine is in place by the
        // time the first call arrives.
        registerProviderEngine();
        server = std::make_unique<QortServerThread>(settings);
        // A fatal failure here leaves SetUp at once, so no login is tried against a server that
        // did not start.
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        login("u1");
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup: the client closes first, then the server goes,
        // then the provider factory is emptied, and only then does the base class clean up what
        // the server was using.
        c.close();
        server.reset();
        setProviderBackendFactory({});
        DatabaseTest::TearDown();
    }

    // Changes the user by dropping the connection and opening a new one, so nothing of the earlier
    // session carries over. The ASSERT leaves only this helper: after a failed login the calling
    // test still goes on.
    void login(const char* user)
    {
        c.close();
        c.connect({"127.0.0.1", server->port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
        ASSERT_EQ(c.call("DoLogin", {user, "x"}).result.toInt(), 1) << user;
    }

    // Asks the server for the provider's parameter list, fills in the given values and fetches the
    // records. A refusal by the server comes out as an RpcError; errorOf() turns it into text,
    // while elsewhere it fails the test.
    DataPacket read(const char* provider, const std::map<QString, QVariant>& values)
    {
        ParamList params = c.getParams(QString::fromLatin1(provider));
        // Clears whatever values came with the definitions, so a parameter the test does not name
        // really goes out empty.
        for (qrt::ProviderParam& p : params)
            p.value = QVariant();
        for (const auto& entry : values) {
            // Names match without regard to case. An unknown name is a recorded failure, not a
            // silent omission, and the read continues without that value.
            const auto it = std::find_if(params.begin(), params.end(),
                [&](const qrt::ProviderParam& p) { return p.name.compare(entry.first, Qt::CaseInsensitive) == 0; });
            EXPECT_NE(it, params.end()) << provider << " has no " << entry.first.toStdString();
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
            // Only RpcError is caught; another kind of exception would pass through and fail the
            // test.
            return e.message();
        }
        // A call that succeeds yields a text no expectation uses, so the comparison fails and
        // shows plainly that nothing was refused.
        return QStringLiteral("<no error>");
    }

    // Every row with children against the sums of its children: the rows that differ.
    static QStringList groupsOffTheirChildren(const DataPacket& p, const QString& key, const QString& parent,
        const QStringList& columns, const QString& goodsKey = {})
    {
        QStringList off;
        for (qsizetype r = 0; r < p.rows.size(); ++r) {
            const QVariant k = field(p, r, key);
            // Goods rows are leaves that share the key -1, so they must not be taken for parents.
            // The counterparty tree passes no goodsKey and skips this check.
            if (!goodsKey.isEmpty() && !isNullish(field(p, r, goodsKey)))
                continue;
            // Children are found by comparing their parent column with this row's key; x != r
            // keeps a row from being counted as its own child.
            const auto child = [&](qsizetype x) { return x != r && field(p, x, parent) == k; };
            bool any = false;
            for (qsizetype x = 0; x < p.rows.size(); ++x)
                any = any || child(x);
            // A row without children has nothing to add up; without this check its own figures
            // would be compared with 0.00 and reported.
            if (!any)
                continue;
            for (const QString& col : columns)
                if (columnSum(p, col, child) != money(field(p, r, col)))
                    off << field(p, r, QStringLiteral("Name")).toString() + u' ' + col;
        }
        return off;
    }

    // One row of a tree: name and the given columns.
    static QString rowText(const DataPacket& p, qsizetype r, const QStringList& columns)
    {
        // Joins name and amounts with spaces, for example "Клей 15.00 0.00", so that a whole tree
        // can be compared as text and a failure shows the complete rows.
        QStringList parts{field(p, r, QStringLiteral("Name")).toString()};
        for (const QString& col : columns)
            parts << money(field(p, r, col));
        return parts.join(u' ');
    }

    // Declared before the server, so it is destroyed after it: the configuration directory
    // outlives the server that was pointed at it.
    QTemporaryDir dir;
    ServerSettings settings;
    std::unique_ptr<QortServerThread> server;
    RpcConnection c;
    const QVariant from = at("2026-01-01T00:00:00");
    // The last millisecond of February, so the cost of 1000 dated 1 March 00:00 falls just outside
    // the period.
    const QVariant to = at("2026-02-28T23:59:59.999");
};

// The counterparty tree: figures by hand; each group row is the sum of its
// children; each counterparty's detail lines add up to its row; the root's
// net result (profits less costs) is the rule's total over the period.
TEST_F(ResultReportsTest, CounterpartyTreeAddsUpToItsDetailAndTheRule)
{
    const DataPacket t
        = read("dsCAPrfLoss", {{"@id_business", 101}, {"@DateFrom", from}, {"@DateTo", to}, {"@OnlyNotZerro", true}});
    QStringList columns;
    for (const char* k : kKinds)
        columns << QString::fromLatin1(k);
    // These follow the eight kinds, so mid(0, 8) below picks the kinds alone and mid(0, 10)
    // everything except Rent, which is a ratio and cannot be summed over children.
    columns << QStringLiteral("InvSumm") << QStringLiteral("RealWareProff") << QStringLiteral("Rent");
    QStringList rows;
    for (qsizetype r = 0; r < t.rows.size(); ++r)
        rows << rowText(t, r, columns);
    // RealWareProff is WareProff less WareLoss, and Rent is its percentage of InvSumm, the cost of
    // the goods sold. For Бета: 15 - 20 = -5, the cost is 100 + 20 = 120, and -5 / 120 gives
    // -4.17. Without a cost Rent stays empty, shown as "-". Дельта is missing because it has no
    // operations.
    EXPECT_EQ(rows.join(u'\n').toStdString(),
        "Итого 135.00 20.00 900.00 30.00 0.00 15.00 50.00 7.00 320.00 115.00 35.94\n"
        "Покупатели 120.00 0.00 0.00 0.00 0.00 15.00 50.00 0.00 200.00 120.00 60.00\n"
        "Без группы 15.00 20.00 900.00 0.00 0.00 0.00 0.00 0.00 120.00 -5.00 -4.17\n"
        "Без контрагента 0.00 0.00 0.00 30.00 0.00 0.00 0.00 7.00 0.00 0.00 -\n"
        "Альфа 120.00 0.00 0.00 0.00 0.00 15.00 50.00 0.00 200.00 120.00 60.00\n"
        "Бета 15.00 20.00 900.00 0.00 0.00 0.00 0.00 0.00 120.00 -5.00 -4.17");
    EXPECT_EQ(groupsOffTheirChildren(t, QStringLiteral("ID"), QStringLiteral("id_CAGroup"), columns.mid(0, 10)),
        QStringList());

    // The detail takes the end of the period as @Date, where the trees call it @DateTo. The map is
    // reused in the loop, which replaces only the counterparty.
    std::map<QString, QVariant> detail{
        {"@id_business", 101}, {"@DateFrom", from}, {"@Date", to}, {"@NeedOperData", true}};
    for (const char* k : kKinds)
        detail[QStringLiteral("@") + QString::fromLatin1(k)] = true;
    int checked = 0;
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        const QVariant ca = field(t, r, QStringLiteral("id_ContrAgent"));
        // The root and the group rows carry no counterparty, and neither does "Без контрагента",
        // so they are passed over here.
        if (isNullish(ca))
            continue;
        ++checked;
        detail["@id_ContrAgent"] = ca;
        const DataPacket d = read("dsPrfLoss", detail);
        for (const QString& col : columns.mid(0, 8))
            EXPECT_EQ(columnSum(d, col, [](qsizetype) { return true; }), money(field(t, r, col)))
                << field(t, r, QStringLiteral("Name")).toString().toStdString() << ' ' << col.toStdString();
    }
    // Альфа and Бета must both have been compared; otherwise a tree without counterparty ids would
    // pass the loop unchecked.
    EXPECT_EQ(checked, 2);

    double net = 0;
    // Row 0 is the root. Even indexes add and odd ones subtract: 135 - 20 + 900 - 30 + 0 - 15 + 50
    // - 7 = 1013.
    for (int i = 0; i < 8; ++i)
        net += (i % 2 ? -1 : 1) * field(t, 0, QString::fromLatin1(kKinds[i])).toDouble();
    // The query sums the rule's lines directly, without the tree. Its end bound is 1 March itself,
    // and the total still leaves out the 1000 dated at that very moment.
    EXPECT_EQ(Decimal::fromDouble(net, 2).toString().toStdString(),
        scalar("SELECT round(sum(coalesce(wareproff, 0) + coalesce(finproff, 0) + coalesce(offproff, 0) "
               "+ coalesce(curproff, 0) - coalesce(wareloss, 0) - coalesce(finloss, 0) - coalesce(offloss, 0) "
               "- coalesce(curloss, 0))::numeric, 2) FROM op_result_lines(101, '2026-01-01', '2026-03-01')"));
    EXPECT_EQ(Decimal::fromDouble(net, 2).toString().toStdString(), "1013.00");

    // Without "Только ненулевые" every counterparty has a row.
    const DataPacket all
        = read("dsCAPrfLoss", {{"@id_business", 101}, {"@DateFrom", from}, {"@DateTo", to}, {"@OnlyNotZerro", false}});
    QStringList names;
    for (qsizetype r = 0; r < all.rows.size(); ++r)
        names << field(all, r, QStringLiteral("Name")).toString();
    // Дельта is the row that OnlyNotZerro kept out above; it now appears although it has no
    // figures.
    EXPECT_EQ(names.join(u',').toStdString(), "Итого,Покупатели,Без группы,Без контрагента,Альфа,Бета,Дельта");
}

// The goods tree: goods rows keyed -1 under their category, categories the
// sums of what lies below them, each goods row the sum of its detail lines
// read as the goods detail reads them (the window's period, the tree's four
// kinds, no other switch).
TEST_F(ResultReportsTest, GoodsTreeAddsUpToItsDetail)
{
    const DataPacket t
        = read("dsWarePrfLoss", {{"@id_business", 101}, {"@DateFrom", from}, {"@DateTo", to}, {"@OnlyNotZerro", true}});
    const QStringList columns{QStringLiteral("WareProff"), QStringLiteral("WareLoss"), QStringLiteral("CurProff"),
        QStringLiteral("CurLoss"), QStringLiteral("InvSumm"), QStringLiteral("RealWareProff")};
    QStringList rows;
    for (qsizetype r = 0; r < t.rows.size(); ++r)
        rows << rowText(t, r, columns + QStringList{QStringLiteral("Rent")});
    // There is no root row, and Крепёж comes before Товары, its parent. Гвозди: 4 * (80 - 50) =
    // 120 profit, 2 * (40 - 50) = 20 loss, cost 200 + 100 = 300. For Клей only the unit sold to
    // Бета counts, 35 - 20 = 15; the one given to production adds nothing to these columns.
    EXPECT_EQ(rows.join(u'\n').toStdString(),
        "Крепёж 120.00 20.00 0.00 0.00 300.00 100.00 33.33\n"
        "Товары 135.00 20.00 0.00 0.00 320.00 115.00 35.94\n"
        "Гвозди 120.00 20.00 0.00 0.00 300.00 100.00 33.33\n"
        "Клей 15.00 0.00 0.00 0.00 20.00 15.00 75.00");
    EXPECT_EQ(groupsOffTheirChildren(t, QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"), columns,
                  QStringLiteral("id_Goods")),
        QStringList());
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        const QVariant goods = field(t, r, QStringLiteral("id_Goods"));
        if (isNullish(goods))
            continue;
        // Only the four kinds shown in the goods tree are switched on; the others stay empty, as
        // read() leaves them.
        const DataPacket d = read("dsPrfLoss",
            {{"@id_business", 101}, {"@DateFrom", from}, {"@Date", to}, {"@id_Goods", goods}, {"@NeedOperData", true},
                {"@WareProff", true}, {"@WareLoss", true}, {"@CurProff", true}, {"@CurLoss", true}});
        // Unlike the counterparty check, this one also compares InvSumm and RealWareProff, so the
        // detail lines must carry the cost and the difference as well.
        for (const QString& col : columns)
            EXPECT_EQ(columnSum(d, col, [](qsizetype) { return true; }), money(field(t, r, col)))
                << field(t, r, QStringLiteral("Name")).toString().toStdString() << ' ' << col.toStdString();
        // FinProff was not asked for, so its cell must be empty on the detail lines, not merely
        // zero.
        for (qsizetype x = 0; x < d.rows.size(); ++x)
            EXPECT_TRUE(isNullish(field(d, x, QStringLiteral("FinProff"))));
    }
}

// Rights, a typed operation, a missing business and a reversed period.
TEST_F(ResultReportsTest, RightsOperationAndEmptyInput)
{
    const std::map<QString, QVariant> period{{"@id_business", 101}, {"@DateFrom", from}, {"@DateTo", to}};
    // u2 has the operation rights but none of 6, 2006 and 2007, so both trees and the detail must
    // be refused.
    login("u2");
    EXPECT_EQ(errorOf("dsCAPrfLoss", period),
        QStringLiteral("У вас нет прав на операцию \"Результат по контрагентам\" в бизнесе \"Бизнес 1\""));
    EXPECT_EQ(errorOf("dsWarePrfLoss", period),
        QStringLiteral("У вас нет прав на операцию \"Результат по товарам и группам\" в бизнесе \"Бизнес 1\""));
    // With no goods given, the refusal of the detail names the counterparty report.
    EXPECT_EQ(errorOf("dsPrfLoss", {{"@id_business", 101}, {"@Date", to}}),
        QStringLiteral("У вас нет прав на операцию \"Результат по контрагентам\" в бизнесе \"Бизнес 1\""));

    login("u1");
    // The fixture's op() lets the database assign the operation's id, so it is looked up by its
    // number.
    const QString s2 = QString::fromStdString(scalar("SELECT id_oper FROM oper WHERE opernum = 'S2'"));
    // A typed operation with the selector cleared: that operation's rows, whatever the period.
    const DataPacket one = read("dsCAPrfLoss",
        {{"@id_business", -1}, {"@DateFrom", at("2026-02-01T00:00:00")}, {"@DateTo", to}, {"@id_Oper", s2.toInt()},
            {"@OnlyNotZerro", true}});
    QStringList names;
    for (qsizetype r = 0; r < one.rows.size(); ++r)
        names << field(one, r, QStringLiteral("Name")).toString() + u' '
                + money(field(one, r, QStringLiteral("WareLoss")));
    // S2 is dated 12 January and the period given is February, yet its loss of 20 appears. Only
    // the branch leading to Бета is left, since rows without figures are dropped.
    EXPECT_EQ(names.join(u',').toStdString(), "Итого 20.00,Без группы 20.00,Бета 20.00");
    // One row for each of the two goods lines of S2, read without a period and without any kind
    // switched on.
    EXPECT_EQ(read("dsPrfLoss", {{"@id_business", -1}, {"@id_Oper", s2.toInt()}}).rows.size(), 2);

    // In turn: the selector cleared, the business left out, business and operation both -1, and a
    // period that starts after its end.
    const std::map<QString, QVariant> none[] = {
        {{"@id_business", -1}, {"@DateFrom", from}, {"@DateTo", to}},
        {{"@DateFrom", from}, {"@DateTo", to}},
        {{"@id_business", -1}, {"@id_Oper", -1}},
        {{"@id_business", 101}, {"@DateFrom", at("2026-03-01T00:00:00")}, {"@DateTo", to}},
    };
    // u1 holds the result rights, so an empty answer here is not a hidden refusal: that would
    // raise an RpcError and fail the test.
    for (const auto& params : none) {
        EXPECT_EQ(read("dsCAPrfLoss", params).rows.size(), 0);
        EXPECT_EQ(read("dsWarePrfLoss", params).rows.size(), 0);
    }
}

} // namespace
