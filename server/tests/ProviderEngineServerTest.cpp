// Providers of the catalogue served by svc_Qort.Qort through the transport,
// with the engine registered as the server does at start-up.

#include "MemberRegistry.h"
#include "ProviderCatalog.h"
#include "ProviderEngine.h"
#include "QortAssembly.h"
#include "QortServerThread.h"
#include "RpcConnection.h"
#include "RpcServer.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <ostream>

// GoogleTest prints a QString in failed comparisons through this as quoted UTF-8 text. It stands
// in the global namespace, beside QString itself, because GoogleTest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;
using qrt::test::QortServerThread;

namespace {

// Prepares what each test starts from: one user, one business, settings for a server on the
// loopback address, and the provider engine. The tests add their own rows, start their own server
// from settings and log in over a real connection.
class ProviderEngineServerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The base SetUp can end without a database. Its return does not end this method, so the
        // check has to come before exec and db->name().
        if (!db)
            return;
        // The column holds a salted hash, while DoLogin sends plain text. The user has the
        // administrator flag but no group and no rights; tests that need rights insert them.
        PQclear(exec("INSERT INTO users (login, password, lastname, firstname, middlename, id_uadm) VALUES "
                     "('admin', crypt('Пароль', gen_salt('bf')), 'Админов', 'Адам', 'Ильич', true)"));
        PQclear(exec("INSERT INTO business (name, shortname, num) VALUES ('Первый', 'П', '1')"));
        settings.configDir = dir.path();
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.appUser; // the servers' least-privilege role
        settings.install.password = "x";
        settings.listenHost = "127.0.0.1";
        // Port 0 lets the system pick a free port; the tests learn the real one from
        // server.port().
        settings.listenPort = 0;
        registerProviderEngine();
    }
    void TearDown() override
    {
        // Undoes registerProviderEngine before the base TearDown, so that no factory outlives the
        // test's database.
        setProviderBackendFactory({});
        DatabaseTest::TearDown();
    }

    QTemporaryDir dir;
    ServerSettings settings;
};

TEST_F(ProviderEngineServerTest, CatalogueProvidersOverTheTransport)
{
    QortServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    // The login that follows uses the same connection, so the refusal must arrive as an error
    // answer and leave the connection usable.
    EXPECT_THROW(c.getRecords("dsBuis"), RpcError) << "providers wait for a login";
    ASSERT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);

    EXPECT_EQ(c.getProviderNames().size(), qsizetype(qrt::server::allProviders().size()));
    const ParamList params = c.getParams("dsBuis");
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[1].name, "@Disabled");
    EXPECT_EQ(params[1].type, "B");

    const DataPacket p = c.getRecords("dsBuis");
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.fields.size(), 7);
    EXPECT_EQ(p.rows[0][p.fieldIndex(u"Name")].toString(), "Первый");
    const QByteArray version = p.rows[0][p.fieldIndex(u"LastUpdated")].toByteArray();
    ASSERT_EQ(version.size(), 8);
    // The packet carries the row version as eight big-endian bytes and the database prints it as
    // decimal text, so both are compared as decimals: bytes 00 00 00 00 00 00 01 02 become "258".
    EXPECT_EQ(QByteArray::number(qFromBigEndian<qint64>(version.constData())),
        QByteArray::fromStdString(scalar("SELECT last_updated FROM business")));

    // Changes through blank statements are refused row by row, never generated.
    ChangePacket changes;
    changes.fields = {*FieldDef::fromNotation(u"Id_Currency I"), *FieldDef::fromNotation(u"NewRate F")};
    // Old values come first, new ones second, both in the order of changes.fields. nullopt leaves
    // Id_Currency 1 without a new value, while NewRate goes from 1.0 to 2.0.
    changes.rows << ChangeRow{ChangeKind::Modify, {1, 1.0}, {std::nullopt, QVariant(2.0)}};
    const ApplyResult r = c.applyUpdates("dsRates2", changes);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].message, "Изменение данных через этот список не поддерживается");
}

// A warehouse operation saved as its editor saves it: the header through its
// member, the lines through "dsOperWare", one transaction; a refused line and
// the client's rollback leave nothing.
TEST_F(ProviderEngineServerTest, OperationHeaderAndLinesInOneTransaction)
{
    // Order matters: goods takes its id_ctg_goods from the category inserted before it. Each
    // SELECT reads a table of one row, so the later scalar queries have a single answer.
    PQclear(exec("INSERT INTO warehouse (id_business, name) SELECT id_business, 'Склад' FROM business"));
    PQclear(exec("INSERT INTO ctg_goods (id_business, name) SELECT id_business, 'Товары' FROM business"));
    PQclear(exec("INSERT INTO goods (id_ctg_goods, name) SELECT id_ctg_goods, 'Гвозди' FROM ctg_goods"));
    QortServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    ASSERT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);

    const MemberDecl* add = findMember(std::string_view("OP_OperAdd_v2"));
    // The argument list is sized from the declaration and filled by name, so the test does not
    // depend on positions. Arguments left unset stay invalid variants.
    QVariantList header(qsizetype(add->args.size()));
    header[add->argIndex("OperVid")] = 1;
    header[add->argIndex("id_business")] = std::stoi(scalar("SELECT id_business FROM business"));
    header[add->argIndex("OperTypeIn")] = true;
    header[add->argIndex("id_Warehouse")] = std::stoi(scalar("SELECT id_warehouse FROM warehouse"));
    header[add->argIndex("OperState")] = 0;
    const int goods = std::stoi(scalar("SELECT id_goods FROM goods"));
    // Returns an empty string after a commit, or the first error's text after a rollback. The
    // transaction spans four separate calls, so they must all go through the one connection.
    const auto save = [&](double amount) {
        c.call("BeginTruns");
        const int id = c.call("OP_OperAdd_v2", header).result.toInt();
        EXPECT_GT(id, 0);
        ChangePacket lines;
        for (const char* f : {"id_OperWare AI", "id_Oper I", "id_Goods I", "id_Measure I", "AmountOper F",
                 "PriceOper F", "SummSys F", "PriceInv F"})
            lines.fields << *FieldDef::fromNotation(QString::fromUtf8(f));
        // The values follow the order of the eight fields above. The new header's id ties the line
        // to it, and the sum is the amount times the price of 2.0, so 5 gives 10.
        const QList<std::optional<QVariant>> values{
            QVariant(-1), QVariant(id), QVariant(goods), QVariant(), amount, 2.0, amount * 2, QVariant()};
        // Both lines carry -1 as id_OperWare, and both must still be stored as rows of their own.
        lines.rows << ChangeRow{ChangeKind::Insert, {}, values} << ChangeRow{ChangeKind::Insert, {}, values};
        const ApplyResult r = c.applyUpdates("dsOperWare", lines, 0);
        if (r.errorCount == 0) {
            c.call("CommitTrans");
            return std::string();
        }
        c.call("RollbackTrans");
        return r.errors.value(0).message.toStdString();
    };
    EXPECT_EQ(save(5), "");
    // Two lines of 5 add up to 10.0000, and their sums of 10 each make the header's 20.00,
    // although the header call sets no total. The join repeats the header for each line, so min()
    // picks its one value.
    EXPECT_EQ(scalar("SELECT count(*) || ':' || sum(w.amountoper) || ':' || min(o.summsys) FROM oper o "
                     "JOIN oper_ware w USING (id_oper)"),
        "2:10.0000:20.00");
    EXPECT_EQ(save(-1), "Количество товара должно быть не меньше нуля");
    // Still 1 from the first save: the second header was added before its lines were refused, and
    // the rollback took it away.
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), "1");
}

// The review list and a relink as the servers' own role: the relink re-points
// and deletes through the catalogue's keys and its log reads back.
TEST_F(ProviderEngineServerTest, ReviewListAndRelinkAsTheServersRole)
{
    PQclear(exec("INSERT INTO warehouse (id_business, name, unchecked) SELECT id_business, v.n, v.u FROM business, "
                 "(VALUES ('Склад', false), ('Склад новый', true)) v(n, u)"));
    PQclear(exec("INSERT INTO user_group (name) VALUES ('Рецензенты')"));
    PQclear(exec("INSERT INTO user_group_member (id_group, id_user) SELECT id_group, id_user FROM user_group, users"));
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) SELECT id_group, id_business, 5 "
                 "FROM user_group, business"));
    // One operation in the unchecked warehouse gives the list its count of 1 and the relink a row
    // to re-point.
    PQclear(exec("INSERT INTO oper (datecreate, opervid, id_business, id_warehouse) "
                 "SELECT '2026-11-01', 1, id_business, id_warehouse FROM warehouse WHERE name = 'Склад новый'"));
    QortServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    ASSERT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);

    ParamList params = c.getParams("dsNewObj");
    ASSERT_EQ(params.size(), 2);
    params[1].value = std::stoi(scalar("SELECT id_business FROM business"));
    const DataPacket list = c.getRecords("dsNewObj", params);
    ASSERT_EQ(list.rows.size(), 1);
    // This does not mean that the other warehouse was listed: the row's ID belongs to "Склад
    // новый", as the old name in the relink log shows.
    EXPECT_EQ(list.rows[0][list.fieldIndex(u"ObjName")].toString(), "Склад");
    EXPECT_EQ(list.rows[0][list.fieldIndex(u"ExtInfo")].toString(), "Используется: операции (1)");

    const int fresh = list.rows[0][list.fieldIndex(u"ID")].toInt();
    const int kept = std::stoi(scalar("SELECT id_warehouse FROM warehouse WHERE name = 'Склад'"));
    // The id to be replaced comes first, the id that stays second. Swapped, the operation would
    // not move.
    EXPECT_EQ(c.call("LNK_Warehouse", {fresh, kept}).result, QVariant(true));
    EXPECT_EQ(scalar("SELECT string_agg(id_warehouse::text, ',') FROM oper"), std::to_string(kept));
    const DataPacket log = c.getRecords("dsRelink");
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_EQ(log.rows[0][log.fieldIndex(u"oldname")].toString(), "Склад новый");
}

// The journal over the transport: rows of the businesses where the user holds
// right 7, the declared fields in order, "*" fields empty; a malformed id list
// is refused with its text; local copies through their members ("@id_LC_OPer"
// reaches the function's id_lc_oper).
TEST_F(ProviderEngineServerTest, JournalAndLocalCopies)
{
    PQclear(exec("INSERT INTO warehouse (id_business, name) SELECT id_business, 'Склад ' || n FROM business, "
                 "generate_series(1, 2) n"));
    // The last argument, false, keeps the setting for the whole session. With true it would end
    // with this statement's transaction, and the next exec would not see it.
    PQclear(exec("SELECT set_config('qrt.id_user', (SELECT id_user::text FROM users), false)"));
    // Called straight in the database, not through the server. With two different warehouses this
    // one call leaves two journal rows, the operation and its mirror.
    PQclear(exec(R"(SELECT "OP_OperAdd_v2"(p_opervid => 1, p_id_business => b.id_business,
                       p_id_warehouse => (SELECT min(id_warehouse) FROM warehouse),
                       p_id_warehouse_ext => (SELECT max(id_warehouse) FROM warehouse))
                    FROM business b)"));
    QortServerThread server(settings);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RpcConnection c;
    c.connect({"127.0.0.1", server.port(), "svc_Qort.Qort", {}, 5000, 60000, kDefaultMaxFrameSize});
    ASSERT_EQ(c.call("DoLogin", {"admin", "Пароль"}).result.toInt(), 1);
    const auto read = [&](const char* provider, QVariant first) {
        ParamList params = c.getParams(provider);
        params[1].value = std::move(first);
        return c.getRecords(provider, params);
    };
    EXPECT_EQ(read("dsArc2", -13).rows.size(), 0) << "the administrator flag alone shows no journal";
    // The rights are added while the session is already logged in, and the next read has to see
    // them without a new login.
    PQclear(exec("INSERT INTO user_group (name) VALUES ('Все')"));
    PQclear(exec("INSERT INTO user_group_member (id_group, id_user) SELECT id_group, id_user FROM user_group, users"));
    PQclear(exec("INSERT INTO group_right (id_group, id_business, id_func) SELECT id_group, id_business, f "
                 "FROM user_group, business, unnest(ARRAY[1, 7]) f"));
    const DataPacket p = read("dsArc2", -13);
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.fields.size(), findProvider(u"dsArc2")->fields.size());
    EXPECT_EQ(p.fields[0].name, "id_Oper");
    EXPECT_EQ(p.rows[1][p.fieldIndex(u"is_Mirr")].toBool(), true);
    EXPECT_EQ(p.rows[0][p.fieldIndex(u"id_Warehouse")], p.rows[1][p.fieldIndex(u"id_Warehouse_Ext")]);
    const QVariant calculated = p.rows[0][p.fieldIndex(u"CreatorFIO")];
    EXPECT_TRUE(!calculated.isValid() || calculated.isNull());
    try {
        read("dsArcBy_Ones", "1,2;DELETE FROM oper");
        ADD_FAILURE() << "a malformed id list was read";
    } catch (const RpcError& e) {
        EXPECT_EQ(e.message(), "Неверный список кодов: 1,2;DELETE FROM oper");
    }
    // One id brings two rows, as the mirror comes along. The query also needs the operations to be
    // there still after the refused list.
    EXPECT_EQ(read("dsArcBy_Ones", QString::fromStdString(scalar("SELECT min(id_oper) FROM oper"))).rows.size(), 2);
    // The row cap reaches the client in its own words, the single-row refresh
    // included; an id list past its declared size is refused whole.
    const auto refusal = [&](const char* provider, QVariant first) {
        try {
            read(provider, std::move(first));
        } catch (const RpcError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    // Changed while the server runs, so the cap has to take effect without a restart. The journal
    // holds two rows, one more than this cap.
    PQclear(exec("UPDATE qrt_setting SET value = '1' WHERE name = 'journal_row_cap'"));
    const QString capped = "Слишком много операций за период: больше 1 строк. Сузьте период или условия отбора.";
    EXPECT_EQ(refusal("dsArc2", -13), capped);
    EXPECT_EQ(refusal("dsArcBy_Ones", QString::fromStdString(scalar("SELECT min(id_oper) FROM oper"))), capped);
    // 500 times "1," is 1000 characters and the last "1" makes 1001, one over the limit. The list
    // is well formed, so only its length can cause the refusal.
    EXPECT_EQ(refusal("dsArcBy_Ones", QStringLiteral("1,").repeated(500) + u'1'),
        "Значение параметра @id_OperList провайдера dsArcBy_Ones слишком длинное: символов 1001, допустимо не более "
        "1000");

    const int bsn = std::stoi(scalar("SELECT id_business FROM business"));
    const int id = c.call("LC_WH_Add", {"Склад копий", bsn, QVariant()}).result.toInt();
    EXPECT_GT(id, 0);
    // The name differs from the stored one only in case. A taken name is answered with -1, not
    // with an error.
    EXPECT_EQ(c.call("LC_WH_Add", {"СКЛАД КОПИЙ", bsn, QVariant()}).result.toInt(), -1) << "a name taken";
    EXPECT_EQ(c.call("LC_WH_Edit", {id, "Склад копий 2", QVariant()}).result.toInt(), 1);
    const MemberDecl* add = findMember(std::string_view("LC_OP_OperAdd_v2"));
    QVariantList header(qsizetype(add->args.size()));
    header[add->argIndex("OperVid")] = 1;
    header[add->argIndex("id_business")] = bsn;
    header[add->argIndex("OperTypeIn")] = true;
    header[add->argIndex("Koeff")] = 0;
    header[add->argIndex("Str15")] = "последняя";
    const int copy = c.call("LC_OP_OperAdd_v2", header).result.toInt();
    ASSERT_GT(copy, 0);
    // The edit member takes the copy's id first and then the add member's arguments in the same
    // order, so the header is reused and each position moves up by one.
    header.prepend(copy);
    header[1 + add->argIndex("Str15")] = "другая";
    EXPECT_EQ(c.call("LC_OP_OperEdit_v2", header).result.toInt(), 1);
    EXPECT_EQ(scalar("SELECT str15 FROM lc_oper"), "другая");
}

} // namespace
