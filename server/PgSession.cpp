/*
 * Runs stored functions and internal statements over one libpq connection and turns failures into
 * DbError with a client text and a log text. A call takes the function's signature from a cache
 * shared between sessions, checks each argument against its type, builds a SELECT with numbered
 * parameters, and goes through runStatement to runPipeline, which sends it as one pipeline. Rows
 * come back as a PgResult, a decoded ResultSet, or piecewise through a RowSink. The session
 * mirrors server state (prepared statements, time-out, session variables, open transaction), and
 * that mirror must be dropped or replayed whenever the backend changes. connect() comes first, and
 * commit() or rollback() needs an earlier begin().
 */
#include "PgSession.h"

#include "MemberValues.h"
#include "PgValue.h"
#include "QrtValue.h"

#include <QMutexLocker>

#include <libpq-fe.h>

#include <cmath>
#include <vector>

namespace qrt::server {

using namespace pgoid;

namespace {

// Upper bound on statements prepared per backend. When it is reached, runPipeline drops the whole
// set on both sides instead of evicting single entries.
constexpr int kMaxPrepared = 2000;

// Parses a one-dimensional array literal of simple items: {a,b,"c d"}.
QStringList parseArray(const char* text)
{
    // Null or text without the outer braces gives an empty list, so callers see no items and get
    // no error.
    QStringList items;
    if (!text)
        return items;
    QString s = QString::fromUtf8(text);
    // An oidvector counts from 0, and its cast to oid[] keeps that bound in the text:
    // "[0:1]={23,25}" is cut down to "{23,25}" here.
    if (s.startsWith(u'[')) // explicit bounds: "[0:2]={...}"
        s = s.mid(s.indexOf(u'=') + 1);
    if (s.size() < 2 || s.front() != u'{' || s.back() != u'}')
        return items;
    s = s.mid(1, s.size() - 2);
    QString cur;
    bool quoted = false;
    // Tells an empty item from no item. "{}" leaves it false and yields nothing, while a quoted
    // empty string sets it and yields one empty item.
    bool any = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not end the item and a quoted comma does not split it.
            if (c == u'\\' && i + 1 < s.size())
                cur += s.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                cur += c;
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            items << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // A comma pushes the item before it, so the last item is still pending here. Once something
    // was pushed, another item must follow even if it is empty.
    if (any || !items.isEmpty())
        items << cur;
    return items;
}

// Prefers the server's primary message. Without a result, or with an empty message in it, the text
// comes from the connection, which is where libpq reports its own failures.
QString primaryMessage(const PGresult* res, const PGconn* conn)
{
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Frees the result on each way out of the scope, thrown errors included. The guarded result must
// not also go to fail(), which clears it itself.
struct ResultGuard {
    PGresult* res;
    ~ResultGuard() { PQclear(res); }
};

const QString kConnectionLost = QStringLiteral("Соединение с базой данных потеряно");
const QString kTransactionLost = QStringLiteral("Соединение с базой данных было потеряно, начатая транзакция отменена");

// The check ignores case and outer spaces, as PostgreSQL's own boolean input does, so the text can
// be sent on unchanged.
bool isBooleanText(const QString& text)
{
    static const QStringList words = {QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("true"),
        QStringLiteral("false"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("yes"), QStringLiteral("no"),
        QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("y"), QStringLiteral("n")};
    return words.contains(text.trimmed().toLower());
}

} // namespace

// Without a separate log text the log gets the same message as the client. The std::runtime_error
// base holds the message in UTF-8.
DbError::DbError(Kind kind, const QString& message, const QString& sqlState, const QString& logText)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_sqlState(sqlState)
    , m_logText(logText.isEmpty() ? message : logText)
{
}

// The client gets a general text, while the detail that names the procedure or parameter goes to
// the log text.
DbError signatureError(const QString& detail)
{
    return DbError(DbError::Kind::Signature,
        QStringLiteral("Внутренняя ошибка сервера: процедура базы данных не найдена или вызвана неверно"), {}, detail);
}

// Maps an SQLSTATE to the text the client sees. P0001 is what RAISE EXCEPTION gives by default, so
// its text passes through as written; other codes get a general message.
QString clientMessage(const QString& sqlState, const QString& original)
{
    if (sqlState == QLatin1String("P0001"))
        return original;
    if (sqlState == QLatin1String("57014"))
        return QStringLiteral("Запрос к базе данных отменен по истечении времени ожидания");
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")))
        return kConnectionLost;
    // The exact class 23 codes must stay ahead of the "23" prefix test below, which would
    // otherwise catch them and hide the more precise text.
    if (sqlState == QLatin1String("23505"))
        return QStringLiteral("Запись с такими данными уже существует");
    if (sqlState == QLatin1String("23503"))
        return QStringLiteral("Запись связана с другими данными");
    if (sqlState == QLatin1String("23502"))
        return QStringLiteral("Не заполнено обязательное значение");
    if (sqlState.startsWith(QLatin1String("23")))
        return QStringLiteral("Данные не соответствуют ограничениям базы данных");
    if (sqlState.startsWith(QLatin1String("22")))
        return QStringLiteral("Неверное значение данных");
    if (sqlState == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав в базе данных");
    if (sqlState.startsWith(QLatin1String("40")))
        return QStringLiteral("Конфликт одновременных изменений данных; повторите операцию");
    return QStringLiteral("Внутренняя ошибка сервера базы данных");
}

// Returns an empty string when the value can be sent for this type, otherwise the reason as a
// phrase that checkArgument puts into its message.
QString argumentProblem(unsigned typeOid, const QVariant& v)
{
    const ValueKind k = valueKind(v);
    // Null passes for any type. runPipeline binds it as SQL NULL and leaves it to the function
    // whether null is allowed.
    if (isNullish(v))
        return {};
    // Text parameters travel as zero-terminated strings, so libpq would take only the part before
    // such a character.
    if (k == ValueKind::Text && v.toString().contains(QChar(0)))
        return QStringLiteral("текст содержит символ с кодом 0");
    if (k == ValueKind::Double && !std::isfinite(v.toDouble()))
        return QStringLiteral("число не может быть NaN или бесконечностью");
    const bool numeric = k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64
        || k == ValueKind::Double || k == ValueKind::Decimal;
    switch (typeOid) {
    case kInt2:
    case kInt4:
    case kInt8: {
        const auto n = exactInteger(v);
        if (!n)
            return QStringLiteral("нужно целое число");
        // The lower bound is -limit - 1: for kInt2 that gives -32768 to 32767. For kInt8 the
        // expression gives the smallest qint64 without overflowing.
        const qint64 limit = typeOid == kInt2 ? 32767 : typeOid == kInt4 ? 2147483647 : INT64_MAX;
        if (*n > limit || *n < -limit - 1)
            return QStringLiteral("целое число вне допустимого диапазона");
        return {};
    }
    case kBool:
        if (k == ValueKind::Bool || numeric || (k == ValueKind::Text && isBooleanText(v.toString())))
            return {};
        return QStringLiteral("нужно логическое значение");
    case kFloat4:
    case kFloat8:
    case kNumeric:
        if (numeric)
            return {};
        // Text must parse as a whole in the C locale: " 1.5 " passes after trimming, "1,5" does
        // not. Only the check uses the parsed double; the original text is what is sent.
        if (k == ValueKind::Text) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(d))
                return {};
        }
        return QStringLiteral("нужно число");
    // Text is accepted here without parsing. A bad date is found by the server, whose class 22
    // error clientMessage turns into a general text.
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        if (k == ValueKind::Date || k == ValueKind::DateTime || k == ValueKind::Text)
            return {};
        return QStringLiteral("нужна дата");
    case kBytea:
        return {};
    // Other types take their value as text. Bytes are refused because runPipeline would bind them
    // as bytea in binary format, whatever the parameter's type.
    default:
        if (k == ValueKind::Bytes)
            return QStringLiteral("нужен текст");
        return {};
    }
}

QList<FuncArg> FuncSignature::inputs() const
{
    QList<FuncArg> out;
    for (const auto& a : args)
        if (a.isInput())
            out << a;
    return out;
}

// Collects the output columns: table columns, OUT and INOUT arguments. For a function returning a
// plain scalar the list is empty, as signature() records that type only in returnType.
QList<unsigned> FuncSignature::resultTypes() const
{
    QList<unsigned> types;
    for (const FuncArg& a : args)
        if (a.mode == 't' || a.mode == 'o' || a.mode == 'b')
            types << a.typeOid;
    return types;
}

// The match ignores case and covers output arguments too, so a caller that wants to pass a value
// must also test isInput().
int FuncSignature::indexOf(const QString& argName) const
{
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i].name.compare(argName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// One cache for the whole process. Initialising a function-local static is thread-safe, and the
// mutex inside guards later use from several sessions.
std::shared_ptr<SignatureCache> SignatureCache::global()
{
    static auto cache = std::make_shared<SignatureCache>();
    return cache;
}

// The key joins database and function name with a newline, so equal function names in two
// databases stay apart. The shared pointer keeps a signature usable by its holder even after
// another session drops or replaces the entry.
std::shared_ptr<const FuncSignature> SignatureCache::find(const QString& dbKey, const QString& func) const
{
    QMutexLocker lock(&m_mutex);
    return m_map.value(dbKey + u'\n' + func);
}

void SignatureCache::store(const QString& dbKey, const QString& func, std::shared_ptr<const FuncSignature> sig)
{
    QMutexLocker lock(&m_mutex);
    m_map.insert(dbKey + u'\n' + func, std::move(sig));
}

void SignatureCache::drop(const QString& dbKey, const QString& func)
{
    QMutexLocker lock(&m_mutex);
    m_map.remove(dbKey + u'\n' + func);
}

int ResultSet::columnIndex(const QString& name) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An unknown column or a row out of range reads as null, so a caller can't tell a misspelled
// column name from a stored null.
QVariant ResultSet::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows.size())
        return nullValue();
    return rows[row].value(c);
}

// Turns a procedure parameter name into the database form: "@DocId" becomes "p_docid".
// checkArgument undoes the prefix for its messages, but not the lower case.
QString pgParamName(const QString& procParam)
{
    QString n = procParam;
    if (n.startsWith(u'@'))
        n.remove(0, 1);
    return QStringLiteral("p_") + n.toLower();
}

// Doubles the inner quotes, so a"b becomes "a""b". Quoting also stops PostgreSQL from folding the
// name to lower case, so the name must have the exact case stored in the catalog.
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QByteArray pgText(const QVariant& value)
{
    switch (valueKind(value)) {
    case ValueKind::Bool:
        return value.toBool() ? "t" : "f";
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return QByteArray::number(value.toLongLong());
    case ValueKind::Double: {
        const double d = value.toDouble();
        // 17 significant digits are enough for any double to read back as the same value.
        return QByteArray::number(d, 'g', 17);
    }
    case ValueKind::Decimal:
        return value.value<Decimal>().toString().toUtf8();
    case ValueKind::DateTime:
        // No time zone is written, so for a timestamptz parameter the server applies the session's
        // own zone. Precision ends at milliseconds.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case ValueKind::Date:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case ValueKind::Text:
        return value.toString().toUtf8();
    case ValueKind::Bytes:
        // The raw bytes, with no text escaping: runPipeline marks such a parameter as binary.
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

// Adjusts the values whose general text the target type would refuse or read differently, and
// leaves the rest to pgText. It expects a non-null value that has passed argumentProblem.
QByteArray pgTextFor(unsigned typeOid, const QVariant& value)
{
    const ValueKind k = valueKind(value);
    const bool number = k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64
        || k == ValueKind::Double || k == ValueKind::Decimal;
    switch (typeOid) {
    case kBool:
        // Automation booleans arrive as -1/0 where a variant carries them.
        if (number)
            return toDouble(value) != 0 ? "t" : "f";
        break;
    // The general text of a non-integer kind may not parse as an integer. A double of 1e17, for
    // example, would be written by pgText as "1e+17".
    case kInt2:
    case kInt4:
    case kInt8:
        // Only values that stand for an integer without loss get here (argumentProblem).
        if (k != ValueKind::Int16 && k != ValueKind::Int32 && k != ValueKind::Int64)
            if (const auto n = exactInteger(value))
                return QByteArray::number(*n);
        break;
    // Only the calendar date is sent for a date parameter; the time of day is dropped.
    case kDate:
        if (k == ValueKind::DateTime)
            return value.toDateTime().date().toString(Qt::ISODate).toUtf8();
        break;
    default:
        break;
    }
    return pgText(value);
}

void PgResultDeleter::operator()(PGresult* res) const
{
    PQclear(res);
}

PgSession::PgSession(std::shared_ptr<SignatureCache> cache)
    : m_cache(std::move(cache))
{
}

PgSession::~PgSession()
{
    disconnect();
}

// Closes the old connection first. m_conn is set only after success, so a failed connect leaves
// the session disconnected.
void PgSession::connect(const PgConnectParams& p)
{
    disconnect();
    std::vector<std::pair<const char*, QByteArray>> kv;
    auto add = [&](const char* key, const QString& value) {
        // Empty settings are left out so that libpq's own defaults or environment variables apply
        // to them.
        if (!value.isEmpty())
            kv.emplace_back(key, value.toUtf8());
    };
    add("host", p.host);
    add("port", p.port);
    add("dbname", p.dbname);
    add("user", p.user);
    add("password", p.password);
    add("application_name", p.applicationName);
    add("connect_timeout", QString::number(p.connectTimeoutSec));
    // All text in this code is converted as UTF-8 in both directions, so the connection must not
    // take another encoding from its surroundings.
    kv.emplace_back("client_encoding", QByteArray("UTF8"));
    // The pointers are collected only once kv is complete, and kv must outlive the connect call
    // because they point into its strings. libpq expects both arrays to end with a null pointer.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [k, v] : kv) {
        keys.push_back(k);
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        // A failed PGconn still has to be freed, and its message must be copied before that.
        PQfinish(conn);
        throw DbError(DbError::Kind::Connection, msg);
    }
    m_conn = conn;
    forgetBackendState();
    // Built from what libpq really connected to and not from the parameters given, so defaults are
    // resolved and sessions on the same database share cached signatures.
    m_dbKey = QStringLiteral("%1|%2|%3")
                  .arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)), QString::fromUtf8(PQdb(conn)));
    m_inTransaction = false;
    m_transactionLost = false;
    m_variables.clear();
}

void PgSession::disconnect()
{
    if (m_conn) {
        PQfinish(m_conn); // an open transaction is rolled back by the server
        m_conn = nullptr;
    }
    m_inTransaction = false;
    m_transactionLost = false;
    m_variables.clear();
    forgetBackendState();
}

// The value is remembered only after the server took it, so that reconnect() can set it again on a
// new backend. A repeated name replaces the stored value.
void PgSession::setSessionVariable(const QString& name, const QString& value)
{
    // The false argument makes the setting last for the session and not just for the current
    // transaction.
    execInternal("SELECT set_config($1, $2, false)", {QVariant(name), QVariant(value)});
    for (auto& [n, v] : m_variables) {
        if (n == name) {
            v = value;
            return;
        }
    }
    m_variables.append({name, value});
}

bool PgSession::isConnected() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

// Called before work is sent. A dead connection is reopened quietly, but not when a transaction
// was lost with it.
void PgSession::requireConnection()
{
    if (!m_conn)
        throw DbError(DbError::Kind::Connection, QStringLiteral("Нет соединения с базой данных"));
    // Must come before the reconnect: otherwise the remaining statements of the lost transaction
    // would run on the new connection and take effect one by one. The flag stays until begin,
    // commit, rollback, connect or disconnect clears it.
    if (m_transactionLost)
        throw DbError(DbError::Kind::Connection, kTransactionLost);
    if (PQstatus(m_conn) != CONNECTION_OK)
        reconnect();
}

void PgSession::reconnect()
{
    // PQreset reopens the connection with the same parameters in the same PGconn, so m_conn stays
    // valid. The new backend knows none of the earlier settings.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(DbError::Kind::Connection, kConnectionLost, {},
            QString::fromUtf8(PQerrorMessage(m_conn)).section(u'\n', 0, 0).trimmed());
    // A copy, because setSessionVariable works on m_variables itself while this loop runs. These
    // calls go through runStatement, where checkBackend notices the new process and forgets the
    // old prepared statements.
    const auto variables = m_variables;
    for (const auto& [name, value] : variables)
        setSessionVariable(name, value);
}

// Turns an open transaction into a lost one, so that the next call in it is refused. Outside a
// transaction nothing is marked and the next call may simply reconnect.
void PgSession::markBroken()
{
    if (m_inTransaction)
        m_transactionLost = true;
    m_inTransaction = false;
}

// Takes ownership of the result, which may be null, and always throws. The state and message are
// copied out first because they belong to the result.
void PgSession::fail(PGresult* res)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlState = state ? QString::fromLatin1(state) : QString();
    // libpq's own texts run over several lines: only the first is kept.
    const QString original = primaryMessage(res, m_conn).section(u'\n', 0, 0).trimmed();
    PQclear(res);
    // A dead connection outweighs the SQLSTATE: the client is told that the connection was lost,
    // and the server's text goes to the log only.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        markBroken();
        throw DbError(DbError::Kind::Connection, kConnectionLost, sqlState, original);
    }
    const QString shown = clientMessage(sqlState, original);
    // When the client text hides the original, the log keeps that original with its code, such as
    // "... [23505]".
    const QString logged = shown == original ? original : original + QStringLiteral(" [") + sqlState + u']';
    if (sqlState == QLatin1String("57014"))
        throw DbError(DbError::Kind::Timeout, shown, sqlState, logged);
    throw DbError(DbError::Kind::Database, shown, sqlState, logged);
}

// Runs before anything is sent, so a bad value costs no round trip. The message shows the name in
// the caller's form: "p_docid" becomes "@docid".
void PgSession::checkArgument(const FuncArg& arg, const QVariant& value)
{
    const QString problem = argumentProblem(arg.typeOid, value);
    if (problem.isEmpty())
        return;
    const QString name = arg.name.startsWith(QLatin1String("p_")) ? u'@' + arg.name.mid(2) : arg.name;
    throw DbError(DbError::Kind::Value, QStringLiteral("Неверное значение параметра %1: %2").arg(name, problem));
}

void PgSession::simple(const char* sql)
{
    requireConnection();
    PGresult* res = PQexec(m_conn, sql);
    // A multi-statement text returns the last result; an earlier error stops it.
    if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK)
        fail(res);
    PQclear(res);
}

// Finds the function by name, ignoring case, and caches what the catalog says. Callers build SQL
// from sig->name and the argument names found here, since quoteIdent needs the stored case.
std::shared_ptr<const FuncSignature> PgSession::signature(const QString& func)
{
    requireConnection();
    if (auto sig = m_cache->find(m_dbKey, func))
        return sig;
    // A function returning rows of a table or view type (SETOF op_journal)
    // has that type's columns as its table columns.
    static const char* sql = "SELECT p.proname, p.pronargdefaults, p.proretset, p.prorettype, "
                             "coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargmodes, p.proargnames, "
                             "p.proname = $1 AS exact, r.types, r.names "
                             "FROM pg_proc p LEFT JOIN LATERAL ("
                             "SELECT array_agg(a.atttypid ORDER BY a.attnum) AS types, "
                             "array_agg(a.attname ORDER BY a.attnum) AS names "
                             "FROM pg_type t JOIN pg_attribute a ON a.attrelid = t.typrelid "
                             "WHERE t.oid = p.prorettype AND t.typrelid <> 0 AND a.attnum > 0 "
                             "AND NOT a.attisdropped AND p.proargmodes IS NULL) r ON true "
                             "WHERE lower(p.proname) = lower($1) AND p.prokind = 'f' "
                             "AND pg_function_is_visible(p.oid) ORDER BY exact DESC";
    const QByteArray name = func.toUtf8();
    const char* values[1] = {name.constData()};
    PGresult* res = PQexecParams(m_conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        fail(res);
    // Created only after the status test, because fail() above clears the result itself.
    ResultGuard guard{res};
    const int n = PQntuples(res);
    // Rows are sorted with an exact name match first. Without one, a single match that differs in
    // case is accepted, and several are refused as ambiguous.
    const bool exact = n > 0 && QByteArray(PQgetvalue(res, 0, 7)) == "t";
    if (n == 0 || (!exact && n > 1))
        throw signatureError(QStringLiteral("Не найдена процедура %1").arg(func));
    auto sig = std::make_shared<FuncSignature>();
    sig->name = QString::fromUtf8(PQgetvalue(res, 0, 0));
    const int nDefaults = QByteArray(PQgetvalue(res, 0, 1)).toInt();
    sig->returnsSet = QByteArray(PQgetvalue(res, 0, 2)) == "t";
    sig->returnType = QByteArray(PQgetvalue(res, 0, 3)).toUInt();
    const QStringList types = parseArray(PQgetvalue(res, 0, 4));
    const QStringList modes = PQgetisnull(res, 0, 5) ? QStringList() : parseArray(PQgetvalue(res, 0, 5));
    const QStringList names = PQgetisnull(res, 0, 6) ? QStringList() : parseArray(PQgetvalue(res, 0, 6));
    for (qsizetype i = 0; i < types.size(); ++i) {
        FuncArg a;
        a.typeOid = types[i].toUInt();
        // The catalog leaves the modes null when all arguments are plain inputs, hence 'i' as the
        // default.
        a.mode = i < modes.size() && !modes[i].isEmpty() ? modes[i].at(0).toLatin1() : 'i';
        a.name = names.value(i);
        sig->args << a;
    }
    // Filled only for a function whose return type has columns and which has no argument modes of
    // its own. The columns are appended as 't' arguments, so resultTypes() treats both kinds of
    // function alike.
    if (!PQgetisnull(res, 0, 8)) {
        const QStringList rowTypes = parseArray(PQgetvalue(res, 0, 8));
        const QStringList rowNames = parseArray(PQgetvalue(res, 0, 9));
        for (qsizetype i = 0; i < rowTypes.size(); ++i) {
            FuncArg a;
            a.typeOid = rowTypes[i].toUInt();
            a.mode = 't';
            a.name = rowNames.value(i);
            sig->args << a;
        }
    }
    // The last nDefaults input arguments carry defaults.
    int left = nDefaults;
    // Walks from the end and skips arguments that are not inputs. With inputs a, b, an output o,
    // input c and two defaults, c and b are marked.
    for (qsizetype i = sig->args.size() - 1; i >= 0 && left > 0; --i) {
        if (sig->args[i].isInput()) {
            sig->args[i].hasDefault = true;
            --left;
        }
    }
    m_cache->store(m_dbKey, func, sig);
    return sig;
}

void PgSession::forgetSignature(const QString& func)
{
    if (m_conn)
        m_cache->drop(m_dbKey, func);
}

// Passes arguments by name, so the caller's order does not matter and omitted parameters use their
// defaults. The text looks like SELECT * FROM "doc_get"("p_id" => $1).
ResultSet PgSession::callFunction(const QString& func, const QList<NamedArg>& args, int timeoutSec)
{
    for (int attempt = 0;; ++attempt) {
        const auto sig = signature(func);
        Call call;
        QStringList parts;
        for (const auto& a : args) {
            const int i = sig->indexOf(a.name);
            if (i < 0 || !sig->args[i].isInput()) {
                // An unknown name may only mean that the function changed since it was cached, so
                // the signature is read again once before the error is raised.
                if (attempt == 0) {
                    forgetSignature(func);
                    break;
                }
                throw signatureError(QStringLiteral("Процедура %1 не имеет параметра %2").arg(sig->name, a.name));
            }
            checkArgument(sig->args[i], a.value);
            call.params.append({sig->args[i].typeOid, a.value});
            parts << QStringLiteral("%1 => $%2").arg(quoteIdent(sig->args[i].name)).arg(call.params.size());
        }
        // The break above leaves fewer parameters than arguments, and that difference is what
        // starts the second attempt.
        if (call.params.size() != args.size())
            continue; // signature reloaded
        call.sql = QStringLiteral("SELECT * FROM %1(%2)").arg(quoteIdent(sig->name), parts.join(QStringLiteral(", ")));
        try {
            return toResultSet(runCall(call, timeoutSec).get());
        } catch (const DbError& e) {
            // A stale signature: reload once and try again.
            if (attempt == 0 && (e.sqlState() == QLatin1String("42883") || e.sqlState() == QLatin1String("42804"))) {
                forgetSignature(func);
                continue;
            }
            throw;
        }
    }
}

// Too few arguments are not refused here: the server fills in defaults or reports that no such
// function exists. Too many get one signature reload, unless the caller is already on its second
// attempt.
PgSession::Call PgSession::positionalCall(const QString& func, const QVariantList& args, int attempt, bool binary)
{
    for (;; ++attempt) {
        const auto sig = signature(func);
        const auto inputs = sig->inputs();
        if (args.size() > inputs.size()) {
            if (attempt == 0) {
                forgetSignature(func);
                continue;
            }
            throw signatureError(
                QStringLiteral("Процедура %1 принимает %2 параметров").arg(sig->name).arg(inputs.size()));
        }
        Call call;
        QStringList parts;
        for (qsizetype i = 0; i < args.size(); ++i) {
            checkArgument(inputs[i], args[i]);
            call.params.append({inputs[i].typeOid, args[i]});
            parts << QStringLiteral("$%1").arg(i + 1);
        }
        call.sql = QStringLiteral("SELECT * FROM %1(%2)").arg(quoteIdent(sig->name), parts.join(QStringLiteral(", ")));
        // Binary results are asked for only if the signature's output types can all be read that
        // way. The signature may be stale, so callers check the real result again.
        call.resultFormat = binary && binaryResultReadable(sig->resultTypes()) ? 1 : 0;
        return call;
    }
}

PgResult PgSession::queryPositional(const QString& func, const QVariantList& args, int timeoutSec, bool binary)
{
    for (int attempt = 0;; ++attempt) {
        Call call = positionalCall(func, args, attempt, binary);
        try {
            PgResult result = runCall(call, timeoutSec);
            // The real columns turned out not to be readable in binary, so the statement is
            // executed a second time with text results.
            if (call.resultFormat == 1 && !binaryResultReadable(result.get())) {
                call.resultFormat = 0;
                result = runCall(call, timeoutSec);
            }
            return result;
        } catch (const DbError& e) {
            if (attempt == 0 && (e.sqlState() == QLatin1String("42883") || e.sqlState() == QLatin1String("42804"))) {
                forgetSignature(func);
                continue;
            }
            throw;
        }
    }
}

void PgSession::streamPositional(
    const QString& func, const QVariantList& args, const RowSink& rows, int timeoutSec, bool binary)
{
    for (int attempt = 0;; ++attempt) {
        m_rowsHanded = false;
        Call call = positionalCall(func, args, attempt, binary);
        try {
            // False means that not one row reached the sink, so the call can be executed again as
            // text without repeating rows. The flag is cleared because handRows set it although
            // the rows were held back.
            if (!streamCall(call, rows, timeoutSec)) {
                call.resultFormat = 0;
                m_rowsHanded = false;
                streamCall(call, rows, timeoutSec);
            }
            return;
        } catch (const DbError& e) {
            // Once rows have been handed over they can't be taken back, and a retry would deliver
            // them twice.
            if (attempt == 0 && !m_rowsHanded
                && (e.sqlState() == QLatin1String("42883") || e.sqlState() == QLatin1String("42804"))) {
                forgetSignature(func);
                continue;
            }
            throw;
        }
    }
}

ResultSet PgSession::callPositional(const QString& func, const QVariantList& args, int timeoutSec)
{
    return toResultSet(queryPositional(func, args, timeoutSec).get());
}

ResultSet PgSession::execInternal(const char* sql, const QVariantList& params, int timeoutSec)
{
    TypedParams typed;
    // Type 0 lets the server work out each parameter's type from the statement.
    for (const auto& v : params)
        typed.append({0u, v});
    return toResultSet(runStatement(QString::fromUtf8(sql), typed, timeoutSec, 0).get());
}

PgResult PgSession::runCall(const Call& call, int timeoutSec, const RowSink* rows)
{
    return runStatement(call.sql, call.params, timeoutSec, call.resultFormat, rows);
}

bool PgSession::streamCall(const Call& call, const RowSink& rows, int timeoutSec)
{
    if (call.resultFormat == 0) {
        runCall(call, timeoutSec, &rows);
        return true;
    }
    bool checked = false;
    bool readable = true;
    // The columns are the same in each piece of one call, so the first piece decides for all. If
    // it is unreadable, the following rows are read from the connection but dropped.
    const RowSink readableRows = [&](const PGresult* res) {
        if (!checked) {
            checked = true;
            readable = binaryResultReadable(res);
        }
        if (readable)
            rows(res);
    };
    runCall(call, timeoutSec, &readableRows);
    return readable;
}

// A different process id means a new backend, where the prepared statements and the time-out set
// earlier do not exist.
void PgSession::checkBackend()
{
    const int pid = PQbackendPID(m_conn);
    if (pid != m_backendPid) {
        forgetBackendState();
        m_backendPid = pid;
    }
}

// A time-out of -1 equals no real value, so the next call sends its SET. m_nextStatement is left
// alone, so statement names are not used twice.
void PgSession::forgetBackendState()
{
    m_backendPid = 0;
    m_timeoutMs = -1;
    m_prepared.clear();
}

// Parameter types are part of the key because a prepared statement has them fixed: the same text
// with an integer and with a text parameter needs two. Bytes count as bytea, matching what
// runPipeline binds.
QByteArray PgSession::statementKey(const QByteArray& sql, const TypedParams& params) const
{
    QByteArray key = sql;
    for (const auto& [oid, v] : params)
        key += '\0' + QByteArray::number(valueKind(v) == ValueKind::Bytes ? unsigned(kBytea) : oid);
    return key;
}

PgResult PgSession::runStatement(
    const QString& sql, const TypedParams& params, int timeoutSec, int resultFormat, const RowSink* rows)
{
    requireConnection();
    checkBackend();
    const QByteArray text = sql.toUtf8();
    for (int attempt = 0;; ++attempt) {
        try {
            return runPipeline(text, params, timeoutSec, resultFormat, rows);
        } catch (const DbError& e) {
            // A prepared statement the backend lost (26000) or whose result
            // changed under it (0A000): prepare it again, once.
            const bool stale = e.sqlState() == QLatin1String("26000") || e.sqlState() == QLatin1String("0A000");
            // A second attempt makes sense only for a stale statement on a living connection, and
            // only while no rows have gone to a sink.
            if (attempt > 0 || !stale || e.kind() == DbError::Kind::Connection || m_rowsHanded)
                throw;
            // Both sides are emptied together. In a transaction DEALLOCATE can run because the
            // rollback to the savepoint has already ended the failed state.
            m_prepared.clear();
            PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        }
    }
}

// One round trip: the call's own time-out when it differs from the one in
// force, in a client transaction a savepoint (after the SET, so rolling back
// to it keeps the time-out), the statement's preparation on its first use,
// the call and the release. Outside a client transaction the pipeline is one
// implicit transaction of its own: a failure undoes the SET too.
PgResult PgSession::runPipeline(
    const QByteArray& text, const TypedParams& params, int timeoutSec, int resultFormat, const RowSink* rows)
{
    std::vector<Oid> types;
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    data.reserve(params.size());
    for (const auto& [oid, v] : params) {
        const bool bytes = valueKind(v) == ValueKind::Bytes;
        types.push_back(bytes ? Oid(kBytea) : Oid(oid));
        if (isNullish(v)) {
            data.emplace_back();
            values.push_back(nullptr);
        } else {
            // values keeps pointers into data, so data must live until the statement has been
            // sent.
            data.push_back(pgTextFor(oid, v));
            values.push_back(data.back().constData());
        }
        lengths.push_back(int(data.back().size()));
        formats.push_back(bytes ? 1 : 0);
    }

    // Negative seconds count as 0, which in PostgreSQL switches the time-out off.
    const int timeoutMs = qMax(0, timeoutSec) * 1000;
    const bool setTimeout = timeoutMs != m_timeoutMs;
    const QByteArray key = statementKey(text, params);
    QByteArray name = m_prepared.value(key);
    const bool prepare = name.isEmpty();
    if (prepare) {
        // This has to happen before pipeline mode is entered, as PQexec is not allowed inside it.
        if (m_prepared.size() >= kMaxPrepared) {
            m_prepared.clear();
            PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        }
        name = "qrt_" + QByteArray::number(++m_nextStatement);
    }

    const QByteArray setText = "SET statement_timeout = " + QByteArray::number(timeoutMs);
    auto send
        = [this](const char* q) { return PQsendQueryParams(m_conn, q, 0, nullptr, nullptr, nullptr, nullptr, 0); };
    // The chain stops at the first send that fails, and then no results are read. The order of
    // sends here fixes the positions computed below, so both must change together.
    bool sent = PQenterPipelineMode(m_conn) && (!setTimeout || send(setText.constData()))
        && (!m_inTransaction || send("SAVEPOINT qrt_call"))
        && (!prepare || PQsendPrepare(m_conn, name.constData(), text.constData(), int(params.size()), types.data()))
        && PQsendQueryPrepared(
            m_conn, name.constData(), int(params.size()), values.data(), lengths.data(), formats.data(), resultFormat)
        && (!m_inTransaction || send("RELEASE SAVEPOINT qrt_call")) && PQpipelineSync(m_conn);
    // Positions of the statements in the pipeline. With a new time-out, an open transaction and a
    // first use they are 2 and 3; with none of these both are 0.
    const int prepareIndex = (setTimeout ? 1 : 0) + (m_inTransaction ? 1 : 0);
    const int callIndex = prepareIndex + (prepare ? 1 : 0);
    PGresult* callRes = nullptr;
    PGresult* error = nullptr;
    bool prepared = false;
    bool streamed = false; // the streamed call's results ended
    std::exception_ptr sinkFailure;
    if (sent) {
        int index = 0;
        int idle = 0;
        bool singleRow = false;
        for (;;) {
            // Single-row mode is set when the call heads libpq's queue,
            // before any of its results is read.
            if (rows && index == callIndex && !singleRow) {
                PQsetSingleRowMode(m_conn);
                singleRow = true;
            }
            PGresult* r = PQgetResult(m_conn);
            // In pipeline mode a null result closes one statement, so it moves index on. The idle
            // limit ends the loop if nulls keep coming without a result between them.
            if (!r) {
                // The end of one statement's results; a broken connection gives nothing more.
                if (PQstatus(m_conn) != CONNECTION_OK || ++idle > 8)
                    break;
                ++index;
                continue;
            }
            idle = 0;
            const auto st = PQresultStatus(r);
            if (st == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (prepare && index == prepareIndex && st == PGRES_COMMAND_OK)
                prepared = true;
            // Only the first error is kept. The server skips the rest of the pipeline after it,
            // and those aborted results are merely cleared.
            if (st == PGRES_FATAL_ERROR && !error) {
                error = r;
            } else if (rows && index == callIndex
                && (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)) {
                // In single-row mode the rows end with a result that holds none. It goes to the
                // sink as well, so the sink sees the columns even of an empty set.
                streamed = st != PGRES_SINGLE_TUPLE;
                handRows(*rows, r, sinkFailure);
                PQclear(r);
            } else if (index == callIndex && (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) && !callRes) {
                callRes = r;
            } else {
                PQclear(r);
            }
        }
    }
    // Must come before the PQexec calls below, which do not work in pipeline mode.
    PQexitPipelineMode(m_conn);
    // Recorded even if the call itself failed, because a prepared statement outlives the rollback
    // of the transaction it was made in.
    if (prepared)
        m_prepared.insert(key, name);
    if (sinkFailure && (error || streamed)) {
        // The rows' taker failed: its failure ends the call, whatever the
        // cancel it sent made of the statements still running.
        PQclear(callRes);
        if (error) {
            m_timeoutMs = -1;
            // Undoes just this call, so the client's transaction stays usable. The savepoint is
            // released as well, so that it does not pile up with those of later calls.
            if (m_inTransaction && PQstatus(m_conn) == CONNECTION_OK)
                PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT qrt_call; RELEASE SAVEPOINT qrt_call"));
            PQclear(error);
        } else {
            m_timeoutMs = timeoutMs;
        }
        std::rethrow_exception(sinkFailure);
    }
    if (error || !(callRes || streamed)) {
        // After a failure it is unknown which time-out is in force, so the next call is made to
        // set it again.
        m_timeoutMs = -1;
        PQclear(callRes);
        if (error && m_inTransaction && PQstatus(m_conn) == CONNECTION_OK)
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT qrt_call; RELEASE SAVEPOINT qrt_call"));
        fail(error); // without an error nothing came back: the connection broke
    }
    m_timeoutMs = timeoutMs;
    if (sinkFailure)
        std::rethrow_exception(sinkFailure);
    // After a streamed call this holds a null result, since the rows have already gone to the
    // sink.
    return PgResult(callRes);
}

void PgSession::handRows(const RowSink& rows, const PGresult* res, std::exception_ptr& failure)
{
    if (failure)
        return;
    // An exception must not leave here, because the pipeline's remaining results still have to be
    // read. It is stored for runPipeline to rethrow, and later rows are skipped.
    try {
        // Set before the call, so a sink that fails midway also counts as having received rows.
        m_rowsHanded = true;
        rows(res);
    } catch (...) {
        failure = std::current_exception();
        cancelStatement();
    }
}

// Asks the server to stop the statement running now, so rows nobody takes
// are not made. A cancel that arrives while the connection waits for a
// command is dropped by the server.
void PgSession::cancelStatement()
{
    PGcancel* cancel = PQgetCancel(m_conn);
    if (!cancel)
        return;
    char error[256];
    PQcancel(cancel, error, sizeof error);
    PQfreeCancel(cancel);
}

// Reads text and binary columns alike, deciding by each column's format. The result is not freed
// here and stays with the caller.
ResultSet toResultSet(const PGresult* res)
{
    ResultSet out;
    const int nCols = PQnfields(res);
    const int nRows = PQntuples(res);
    std::vector<unsigned> types(static_cast<size_t>(nCols));
    std::vector<bool> binary(static_cast<size_t>(nCols));
    for (int c = 0; c < nCols; ++c) {
        out.columns << QString::fromUtf8(PQfname(res, c));
        types[size_t(c)] = PQftype(res, c);
        binary[size_t(c)] = PQfformat(res, c) == 1;
    }
    out.rows.reserve(nRows);
    for (int r = 0; r < nRows; ++r) {
        QVariantList row;
        row.reserve(nCols);
        for (int c = 0; c < nCols; ++c) {
            // Nulls are tested first because PQgetvalue returns an empty string for them, just as
            // it does for an empty text.
            if (PQgetisnull(res, r, c))
                row << nullValue();
            else if (binary[size_t(c)])
                row << pgBinaryValue(types[size_t(c)], PQgetvalue(res, r, c), PQgetlength(res, r, c));
            else
                row << pgValue(types[size_t(c)], PQgetvalue(res, r, c), PQgetlength(res, r, c));
        }
        out.rows << row;
    }
    return out;
}

void PgSession::begin()
{
    m_transactionLost = false; // a new transaction: the loss was seen
    requireConnection();
    if (m_inTransaction)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Транзакция уже начата"));
    simple("BEGIN");
    // Set only after BEGIN succeeded. From here on runPipeline wraps each call in a savepoint.
    m_inTransaction = true;
}

void PgSession::commit()
{
    if (m_transactionLost) {
        m_transactionLost = false;
        // The loss is reported once, as the caller must learn that its changes were not saved.
        // With the flag cleared the session can be used again.
        throw DbError(DbError::Kind::Connection, kTransactionLost);
    }
    requireConnection();
    if (!m_inTransaction)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Нет активной транзакции"));
    m_inTransaction = false; // a failed COMMIT ends the transaction too
    m_timeoutMs = -1; // a SET inside the transaction may be undone with it
    simple("COMMIT");
}

void PgSession::rollback()
{
    if (m_transactionLost) {
        m_transactionLost = false; // nothing of it was kept: rolled back already
        return;
    }
    requireConnection();
    if (!m_inTransaction)
        throw DbError(DbError::Kind::Usage, QStringLiteral("Нет активной транзакции"));
    m_inTransaction = false;
    m_timeoutMs = -1;
    simple("ROLLBACK");
}

} // namespace qrt::server
