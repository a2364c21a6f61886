/*
 * Gives each database test its own PostgreSQL database and helpers to query it through libpq.
 * SetUp reads the cluster settings from the environment, copies the template under a fresh name,
 * opens one connection and runs the optional fixture SQL; TearDown closes that connection and
 * drops the copy. Creating and dropping use short-lived connections of their own, while the query
 * helpers share the test's connection and with it the session state.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>

#include <vector>

namespace qrt::test {

namespace {

PGconn* connectWith(const std::map<std::string, std::string>& kw)
{
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [k, v] : kw) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    // libpq reads both arrays up to a null keyword. The pointers borrow from kw, which outlives
    // the call.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 0);
}

// Connects to the postgres database because a session cannot drop the database it is connected to.
// Error texts are copied before PQclear or PQfinish frees them.
void runAdmin(const ClusterSettings& cluster, const QString& sql)
{
    PGconn* c = connectWith(cluster.keywords(QStringLiteral("postgres")));
    if (PQstatus(c) != CONNECTION_OK) {
        std::string err = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster: " + err);
    }
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    std::string err = PQresultStatus(r) == PGRES_COMMAND_OK ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!err.empty())
        throw std::runtime_error(err);
}

// Doubles inner quotes, so a"b becomes "a""b". Database names cannot be sent as statement
// parameters, so they are quoted into the SQL.
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

ClusterSettings ClusterSettings::fromEnvironment()
{
    ClusterSettings s;
    s.host = qEnvironmentVariable("QRT_PGHOST");
    s.port = qEnvironmentVariable("QRT_PGPORT");
    s.user = qEnvironmentVariable("QRT_PGUSER", QStringLiteral("qrt"));
    s.appUser = qEnvironmentVariable("QRT_PGAPPUSER", QStringLiteral("qrt_app"));
    s.templ = qEnvironmentVariable("QRT_TEST_TEMPLATE", QStringLiteral("qrt_template"));
    s.required = qEnvironmentVariable("QRT_REQUIRE_DB") == QLatin1String("1");
    return s;
}

std::map<std::string, std::string> ClusterSettings::keywords(const QString& dbName) const
{
    return {{"host", host.toStdString()}, {"port", port.toStdString()}, {"user", user.toStdString()},
        {"dbname", dbName.toStdString()}, {"application_name", "qrt-tests"}};
}

ScratchDatabase::ScratchDatabase(const ClusterSettings& cluster)
    : m_cluster(cluster)
{
    static QAtomicInt counter;
    // Process id, clock and counter keep names apart between processes and within one: process
    // 4242 at 1700012345678 ms gives qrt_t_4242_12345678_0 for its first database.
    m_name = QStringLiteral("qrt_t_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                 .arg(counter.fetchAndAddRelaxed(1));
    // PostgreSQL refuses the copy while another session is connected to the template.
    runAdmin(m_cluster,
        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(quoteIdent(m_name), quoteIdent(m_cluster.templ)));
}

ScratchDatabase::~ScratchDatabase()
{
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // recorded as a test failure instead. FORCE ends sessions a test left open.
    try {
        runAdmin(m_cluster, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdent(m_name)));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "dropping " << m_name.toStdString() << ": " << e.what();
    }
}

PGconn* ScratchDatabase::connect() const
{
    return connectWith(m_cluster.keywords(m_name));
}

void DatabaseTest::SetUp()
{
    cluster = ClusterSettings::fromEnvironment();
    if (!cluster.available()) {
        if (cluster.required)
            FAIL() << "QRT_REQUIRE_DB is set but QRT_PGHOST/QRT_PGPORT are not";
        GTEST_SKIP() << "no test cluster (run through scripts/test)";
    }
    db = std::make_unique<ScratchDatabase>(cluster);
    conn = db->connect();
    // A failed assertion returns from here, but GoogleTest still calls TearDown, which frees conn.
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    if (fixture) {
        // PQexec takes several statements separated by semicolons and returns only the last
        // result, or the error that stopped them.
        PGresult* r = PQexec(conn, fixture);
        const auto st = PQresultStatus(r);
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        ASSERT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << error;
    }
}

void DatabaseTest::TearDown()
{
    // Still null when SetUp skipped or failed before connecting.
    if (conn)
        PQfinish(conn);
    conn = nullptr;
    db.reset();
}

// Takes one statement only; a null pointer in params is sent as SQL NULL. The caller must PQclear
// the result, also after an error.
PGresult* DatabaseTest::exec(const char* sql, std::initializer_list<const char*> params)
{
    std::vector<const char*> values(params);
    PGresult* r = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    return r;
}

std::string DatabaseTest::scalar(const char* sql, std::initializer_list<const char*> params)
{
    PGresult* r = exec(sql, params);
    // A NULL value reads as "" too, just like a missing row.
    std::string v = (PQntuples(r) > 0 && PQnfields(r) > 0) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

void DatabaseTest::actAs(const std::string& user)
{
    // The false makes the setting last for the session, not just the transaction, so it holds on
    // conn until the next call.
    PQclear(exec("SELECT set_config('qrt.id_user', $1, false)", {user.c_str()}));
}

std::vector<std::string> DatabaseTest::column(const std::string& sql, std::initializer_list<const char*> params)
{
    PGresult* r = exec(sql.c_str(), params);
    std::vector<std::string> values;
    for (int i = 0; i < PQntuples(r); ++i)
        values.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return values;
}

std::string DatabaseTest::list(const std::string& sql, std::initializer_list<const char*> params)
{
    const std::vector<std::string> values = column(sql, params);
    std::string out;
    // The comma goes before every value but the first; x, NULL, y gives "x,,y".
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + values[i];
    return out;
}

std::string DatabaseTest::failureOf(const std::string& sql, std::initializer_list<const char*> params)
{
    std::vector<const char*> values(params);
    // Bypasses exec, which would record the error as a test failure.
    PGresult* r = PQexecParams(conn, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    std::string message;
    if (PQresultStatus(r) == PGRES_FATAL_ERROR)
        message = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    PQclear(r);
    return message;
}

std::string DatabaseTest::failure(const std::string& sql, std::initializer_list<const char*> params)
{
    std::string message = failureOf(sql, params);
    EXPECT_FALSE(message.empty()) << sql << " ran without an error";
    return message;
}

} // namespace qrt::test
