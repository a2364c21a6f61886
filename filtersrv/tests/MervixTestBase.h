/*
 * Gives the tests a fixture that loads the rows below, starts the server on a loopback port and
 * talks to it over real RPC connections. A test calls startServer first, then connect, then search
 * or read, which fill in the provider's own parameter list and ask for records; found reduces the
 * answer to operation ids. When the database is missing, server stays null, and a test must leave
 * before calling connect, which reads the port from it.
 */
#pragma once

// The filter server's object served on a thread of its own against a copy of
// the test database: two users of business 101 (u1, u2; passwords "Пароль")
// holding the archive right there, business 102 nobody's; counterparties
// Альфа and Бета with their representatives; operations of 2026 with
// comments to search for.

#include "MervixObject.h"
#include "RpcConnection.h"
#include "SearchRequest.h"
#include "ServerThread.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

#include <memory>
#include <set>

namespace qrt::filtersrv::test {

// The tests expect exact ids and sums from these rows. 1001 and 1005 differ in "100%" against
// "1000", so a percent sign taken as a wildcard would find both. 1004 repeats the comment of 1002
// in business 102 and shows up if a search crosses businesses.
inline const char* const kMervixFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, password, lastname, firstname) VALUES
    (201, 'u1', crypt('Пароль', gen_salt('bf')), 'Иванов', 'Иван'),
    (202, 'u2', crypt('Пароль', gen_salt('bf')), 'Петров', 'Петр');
INSERT INTO user_group (id_group, name) VALUES (301, 'all');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (301, 202);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 7);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа'), (4102, 101, 'Бета'),
    (4201, 102, 'Чужой');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5102, 4102, 101, 'Бета'), (5201, 4201, 102, 'Чужой');
INSERT INTO oper (id_oper, datecreate, opervid, id_business, id_repr, opcomment, priceoper) VALUES
    (1001, '2026-01-10 10:00', 0, 101, 5101, 'плата 100% вперед', 100),
    (1002, '2026-02-10 11:00', 0, 101, 5102, 'обычная', 200),
    (1003, '2026-03-10 12:00', 0, 101, 5101, 'O''Brien; --x */ \y "q"', 300),
    (1004, '2026-03-11 12:00', 0, 102, 5201, 'обычная', 400),
    (1005, '2026-05-10 09:00', 0, 101, 5102, 'плата 1000 вперед', 500);
)sql";

class MervixTest : public qrt::test::DatabaseTest {
protected:
    // The constructor runs before gtest's SetUp, so the script is already chosen by then.
    MervixTest() { fixture = kMervixFixture; }

    // The server with these search limits; nullptr when the database is missing.
    void startServer(const SearchLimits& limits = {})
    {
        // Returns without a failure; tests see the null server and leave early.
        if (!db)
            return;
        settings.database.configDir = dir.path();
        settings.database.install.dbServer = cluster.host + u',' + cluster.port;
        settings.database.install.catalog = db->name();
        settings.database.install.login = cluster.appUser;
        settings.database.install.password = "x";
        settings.search = limits;
        // The lambdas hold this copy, so the server's thread never reads the member that belongs
        // to the test.
        const MervixSettings s = settings;
        server = std::make_unique<qrt::test::ServerThread>([s](RpcServer& srv, QString* error) {
            srv.registerClass(QString::fromLatin1(TMervix::kClassName),
                [s](const RpcPeer& peer) { return std::make_unique<TMervix>(s, peer); });
            // Port 0 lets the system pick a free one; connect asks the server which it got.
            if (!srv.listen(QHostAddress::LocalHost, 0)) {
                *error = srv.errorString();
                return false;
            }
            return true;
        });
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
    }

    // An empty login skips DoLogin and gives a connection that has not logged in. A refused login
    // is recorded as a test failure, yet the connection is still returned.
    std::unique_ptr<RpcConnection> connect(const QString& login = "u1")
    {
        auto c = std::make_unique<RpcConnection>();
        c->connect({"127.0.0.1", server->port(), TMervix::kClassName, {}, 5000, 60000, kDefaultMaxFrameSize});
        if (!login.isEmpty()) {
            EXPECT_EQ(c->call("DoLogin", {login, "Пароль"}).result.toInt(), 1);
        }
        return c;
    }

    // Catches RpcError alone; other exceptions reach gtest. The fixed text for success makes a
    // failed comparison readable.
    static QString errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const RpcError& e) {
            return e.message();
        }
        return "<no error>";
    }

    // A provider's declared list with the given values set, the rest Null.
    static ParamList params(RpcConnection& c, const QString& provider, const QVariantMap& values)
    {
        // Names, order and types come from the server. A name in values that the provider does not
        // declare is silently ignored.
        ParamList list = c.getParams(provider);
        for (ProviderParam& p : list) {
            if (p.direction == ParamDirection::ReturnValue)
                continue;
            p.value = values.contains(p.name) ? values.value(p.name) : nullValue();
        }
        return list;
    }

    static DataPacket read(RpcConnection& c, const QString& provider, const QVariantMap& values)
    {
        return c.getRecords(provider, params(c, provider, values));
    }

    static DataPacket search(RpcConnection& c, const qrt::filter::SearchRequest& r,
        const QString& provider = "dsGetData2", const QVariant& business = 101)
    {
        return read(c, provider, {{"@id_business", business}, {"@Search", qrt::filter::EncodeSearchRequest(r)}});
    }

    // The operations a list search found.
    static std::set<int> found(const DataPacket& p)
    {
        // A set makes the comparison independent of row order, but also hides a row returned
        // twice.
        std::set<int> ids;
        const int col = p.fieldIndex(u"id_Oper");
        for (const Row& row : p.rows)
            ids.insert(row.value(col).toInt());
        return ids;
    }

    // Without prop the condition falls on the related object itself: kCounterparty, no property,
    // code 3 and "4101" select by the counterparty's id.
    static qrt::filter::SearchCond cond(
        int rel, std::optional<int> prop, int code, const QString& par1 = {}, const QString& par2 = {})
    {
        return {rel, prop, code, par1, par2};
    }

    QTemporaryDir dir;
    MervixSettings settings;
    // Declared after dir, so it is destroyed first and the configuration directory outlives the
    // server.
    std::unique_ptr<qrt::test::ServerThread> server;
};

// Model ids of the operations model the tests name.
inline constexpr int kRoot = 1, kCounterparty = 2, kDate = 1, kComment = 3, kSum = 4, kName = 201;

} // namespace qrt::filtersrv::test
