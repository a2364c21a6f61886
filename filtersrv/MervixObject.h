#pragma once

// The filter server's object "Mervane.Mervix": the login members of the
// application server against the same users, and client transactions.

#include "ConnectionLimits.h"
#include "RpcObject.h"

#include <QList>
#include <QString>

#include <utility>

struct pg_conn;

namespace qrt::filtersrv {

// libpq keywords and values, in file order.
using PgKeywords = QList<std::pair<QString, QString>>;

// Reads the INI file: in [Database] every key is a libpq keyword, [Server]
// holds the connection limits (ConnectionLimits). false with a message when
// the file cannot be read.
bool ReadSettings(const QString& iniPath, PgKeywords& database, ConnectionLimits& limits, QString* error);

class TMervix : public RpcObject {
public:
    static constexpr const char* kClassName = "Mervane.Mervix";

    explicit TMervix(PgKeywords database);
    ~TMervix() override;

    CallOutcome call(const QString& member, QVariantList& args) override;

    bool loggedIn() const { return m_loggedIn; }
    bool authenticated() const override { return m_loggedIn; }

private:
    int DoLogin(const QString& userName, const QString& password);
    void exec(const char* sql);
    void connectDatabase();
    void disconnect();
    QString catalog() const;

    PgKeywords m_database;
    pg_conn* m_conn = nullptr;
    bool m_loggedIn = false;
};

} // namespace qrt::filtersrv
