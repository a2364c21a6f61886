#include "MervixObject.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

#include <libpq-fe.h>

#include <vector>

namespace qrt::filtersrv {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw RpcError(RpcError::Kind::Server, text);
}

QString pgMessage(PGconn* conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

bool ReadSettings(const QString& iniPath, PgKeywords& database, ConnectionLimits& limits, QString* error)
{
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл настроек %1: %2").arg(iniPath, f.errorString());
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString section;
    QHash<QString, QString> server;
    database.clear();
    while (!in.atEnd()) {
        const QString t = in.readLine().trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed().toLower();
        const QString value = t.mid(eq + 1).trimmed();
        if (section == QLatin1String("database"))
            database.append({key, value});
        else if (section == QLatin1String("server"))
            server.insert(key, value);
    }
    limits = ConnectionLimits::fromSection(server);
    return true;
}

TMervix::TMervix(PgKeywords database)
    : m_database(std::move(database))
{
}

TMervix::~TMervix()
{
    disconnect(); // an open transaction is not committed
}

QString TMervix::catalog() const
{
    for (const auto& [k, v] : m_database)
        if (k == QLatin1String("dbname"))
            return v;
    return {};
}

void TMervix::disconnect()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
}

void TMervix::connectDatabase()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    disconnect();
    std::vector<QByteArray> storage;
    storage.reserve(m_database.size() * 2 + 2);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [k, v] : m_database) {
        storage.push_back(k.toUtf8());
        keys.push_back(storage.back().constData());
        storage.push_back(v.toUtf8());
        values.push_back(storage.back().constData());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = pgMessage(m_conn);
        disconnect();
        fail(QStringLiteral("Ошибка при подключени к базе ") + catalog() + u' ' + message);
    }
}

int TMervix::DoLogin(const QString& userName, const QString& password)
{
    m_loggedIn = false;
    connectDatabase();
    const QByteArray login = userName.toUtf8();
    const QByteArray pass = password.toUtf8();
    const char* params[] = {login.constData(), pass.constData()};
    PGresult* r
        = PQexecParams(m_conn, "SELECT disabled FROM \"USR_WhoIAm\"($1, $2)", 2, nullptr, params, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        disconnect();
        fail(QStringLiteral("Ошибка при подключени к базе ") + catalog() + u' ' + message);
    }
    const bool found = PQntuples(r) == 1;
    const bool disabled = found && QByteArray(PQgetvalue(r, 0, 0)) == "t";
    PQclear(r);
    if (!found) {
        disconnect();
        return 0;
    }
    if (disabled) {
        disconnect();
        fail(QStringLiteral("Ошибка при подключени к базе ") + catalog()
            + QStringLiteral(" Запрещен вход пользователю ") + userName);
    }
    m_loggedIn = true;
    return 1;
}

void TMervix::exec(const char* sql)
{
    PGresult* r = PQexec(m_conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok)
        fail(message);
}

CallOutcome TMervix::call(const QString& member, QVariantList& args)
{
    using rpc::sameName;
    CallOutcome out;
    if (sameName(member, u"DoLogin")) {
        rpc::requireArgs(member, args, 2, 2);
        out.result = DoLogin(rpc::argText(member, args, 0), rpc::argText(member, args, 1));
        return out;
    }
    // The database is the server's own setting: the client's choice is accepted and not used.
    if (sameName(member, u"LC_SetBaseName")) {
        rpc::requireArgs(member, args, 1, 1);
        return out;
    }
    if (sameName(member, u"SetBaseName")) {
        rpc::requireArgs(member, args, 3, 3);
        return out;
    }
    const bool known = sameName(member, u"BeginTrans") || sameName(member, u"BeginTruns")
        || sameName(member, u"CommitTrans") || sameName(member, u"RollbackTrans");
    if (!known)
        rpc::unknownMember(member);
    if (!m_loggedIn)
        fail(QStringLiteral("Вход в систему не выполнен"));
    rpc::requireArgs(member, args, 0, 0);
    if (sameName(member, u"CommitTrans"))
        exec("COMMIT");
    else if (sameName(member, u"RollbackTrans"))
        exec("ROLLBACK");
    else
        exec("BEGIN");
    return out;
}

} // namespace qrt::filtersrv
