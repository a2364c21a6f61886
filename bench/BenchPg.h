// libpq helpers of the benchmarks that read the private cluster (QRT_PG*).
#pragma once

#include "ProviderCatalog.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>

#include <cstdio>
#include <string>

namespace qrt::bench {

// A connection to a database of the private cluster.
inline PGconn* connectTo(const QByteArray& db)
{
    const QByteArray host = qgetenv("QRT_PGHOST"), port = qgetenv("QRT_PGPORT"), user = qgetenv("QRT_PGUSER");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[]
        = {host.constData(), port.constData(), user.isEmpty() ? nullptr : user.constData(), db.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// The large generated group (QRT_BENCH_OPS_DB); empty, with the skip said,
// when the benchmark runs outside scripts/bench.
inline QByteArray opsDatabase(const char* bench)
{
    const QByteArray db = qgetenv("QRT_BENCH_OPS_DB");
    if (qgetenv("QRT_PGHOST").isEmpty() || db.isEmpty()) {
        std::printf("%s: skipped (run through scripts/bench with QRT_BENCH_OPS_DB)\n", bench);
        return {};
    }
    return db;
}

// Runs a statement; false (and the error printed) when it fails.
inline bool execute(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// First value of the first row ("" when none; an error is printed).
inline std::string scalar(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    PQclear(r);
    return v;
}

// Makes the connection's database calls run as the benchmark user.
inline void actAsBenchUser(PGconn* c)
{
    scalar(c, "SELECT set_config('qrt.id_user', (SELECT id_user::text FROM users WHERE login = 'bench'), false)");
}

// The login "bench" (password "bench"), whose group holds every right in
// every business: a user sees only the businesses his groups hold rights in.
inline bool createBenchUser(PGconn* c)
{
    return execute(c,
               "INSERT INTO users (login, password, lastname, firstname, middlename, id_uadm) VALUES "
               "('bench', crypt('bench', gen_salt('bf', 4)), 'Б', 'Е', 'Н', true)")
        && execute(c, "INSERT INTO user_group (name, isadmin) VALUES ('Замер', true)")
        && execute(c,
            "INSERT INTO group_right (id_group, id_business, id_func) SELECT g.id_group, b.id_business, f.id_func "
            "FROM user_group g, business b, func f WHERE g.name = 'Замер'")
        && execute(c,
            "INSERT INTO user_group_member (id_group, id_user) SELECT g.id_group, u.id_user FROM user_group g, users u "
            "WHERE g.name = 'Замер' AND u.login = 'bench'");
}

// A query's rows fetched in text with every value visited; the bytes read.
inline qint64 fetchAllValues(PGconn* c, const std::string& sql)
{
    qint64 bytes = 0;
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int col = 0; col < cols; ++col)
            bytes += PQgetlength(r, i, col);
    PQclear(r);
    return bytes;
}

// The business with the most operations and the last day of its last full month.
inline std::pair<int, QDate> busiestBusinessLastMonth(PGconn* c)
{
    const int business
        = std::stoi(scalar(c, "SELECT id_business FROM oper GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    const QDate last = QDate::fromString(
        QString::fromStdString(scalar(c,
            "SELECT (date_trunc('month', max(datecreate)) - interval '1 day')::date FROM oper WHERE id_business = "
                + std::to_string(business))),
        Qt::ISODate);
    return {business, last};
}

// How many rows a query returns.
inline int rowsOf(PGconn* c, const std::string& sql)
{
    return std::stoi(scalar(c, "SELECT count(*) FROM (" + sql + ") x"));
}

// The declared, not calculated fields of a provider, as lower-case columns.
inline std::string columnsOf(const char* provider)
{
    std::string out;
    for (const FieldDef& f : server::findProvider(QString::fromLatin1(provider))->fields)
        if (!f.has(FieldCalculated))
            out += (out.empty() ? "" : ", ") + f.name.toLower().toStdString();
    return out;
}

// A moment as an SQL literal.
inline std::string sqlTime(const QDateTime& t)
{
    return "'" + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString() + "'";
}

} // namespace qrt::bench
