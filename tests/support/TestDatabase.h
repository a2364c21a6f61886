#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <string>
#include <vector>

namespace qrt::test {

// Where the private test cluster listens; read from QRT_PG* variables that
// scripts/test exports.
struct ClusterSettings {
    QString host; // socket directory or address
    QString port;
    QString user; // superuser role of the private cluster
    QString appUser; // the servers' least-privilege role (no superuser, no DDL)
    QString templ; // template database loaded with the schema
    bool required = false; // QRT_REQUIRE_DB=1: a missing cluster fails instead of skipping

    static ClusterSettings fromEnvironment();
    bool available() const { return !host.isEmpty() && !port.isEmpty(); }
    // libpq keyword/value pairs for a database of this cluster.
    std::map<std::string, std::string> keywords(const QString& dbName) const;
};

// A fresh database copied from the template, dropped again in the destructor.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const ClusterSettings& cluster);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& name() const { return m_name; }
    // A new libpq connection to the scratch database; the caller owns it.
    PGconn* connect() const;

private:
    ClusterSettings m_cluster;
    QString m_name;
};

// Base fixture of every test that needs the database: each test gets its own
// copy of the template and one open connection to it.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement with text parameters; fails the test on error.
    PGresult* exec(const char* sql, std::initializer_list<const char*> params = {});
    // First column of the first row as text ("" when there is none).
    std::string scalar(const char* sql, std::initializer_list<const char*> params = {});
    // The session's acting user, as the server sets it after a login ("" for none).
    void actAs(const std::string& user);
    // First column of every row as text, NULL as "".
    std::vector<std::string> column(const std::string& sql, std::initializer_list<const char*> params = {});
    // The same column joined by commas: "Альфа,Бета".
    std::string list(const std::string& sql, std::initializer_list<const char*> params = {});
    // The primary message of a statement that fails ("" when it runs).
    std::string failureOf(const std::string& sql, std::initializer_list<const char*> params = {});
    // The primary message of a statement that must fail; a statement that runs fails the test.
    std::string failure(const std::string& sql, std::initializer_list<const char*> params = {});

    // Statements SetUp runs on the fresh copy before each test (set by a fixture's constructor).
    const char* fixture = nullptr;
    ClusterSettings cluster;
    std::unique_ptr<ScratchDatabase> db;
    PGconn* conn = nullptr;
};

} // namespace qrt::test
