#pragma once

// The libpq layer of one data module: one connection, function calls by name
// with every value bound as a parameter, per-call statement time-outs, client
// transactions with a savepoint around every call, and a cache of function
// signatures read from pg_proc.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

struct pg_conn;
struct pg_result;

namespace qrt::server {

// A failure of the database layer. Only the primary message of a database
// error is kept; detail, hint, context and bound values never are.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Database, // the database refused the statement
        Timeout, // statement_timeout expired (SQLSTATE 57014)
        Connection, // no connection, or it was lost
        Signature, // unknown function or parameter
        Usage, // misuse of the session (no transaction open, ...)
        Value, // a parameter value the function cannot take as it is
    };

    // logText: what the event log gets; the message when empty.
    DbError(Kind kind, const QString& message, const QString& sqlState = {}, const QString& logText = {});

    Kind kind() const { return m_kind; }
    // The text for the client.
    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }
    // The text for the event log: the database's own message where the
    // client gets a plain one.
    const QString& logText() const { return m_logText; }

private:
    Kind m_kind;
    QString m_message;
    QString m_sqlState;
    QString m_logText;
};

// What the client is told of a database error: messages the database
// functions raise on purpose (SQLSTATE P0001) as they are, errors of the
// system itself (unknown function, mismatched types, internal errors) as a
// plain Russian text.
QString clientMessage(const QString& sqlState, const QString& original);

// An unknown function or parameter: a plain text for the client, the detail
// (names of functions and parameters) for the event log.
DbError signatureError(const QString& detail);

// Why a value cannot be passed to an argument of that type without loss
// (text with a NUL character, NaN or an infinity, a fraction or text for an
// integer, bytes for text, ...); empty when it can.
QString argumentProblem(unsigned typeOid, const QVariant& value);

// Connection values, each passed to libpq as a keyword of its own.
struct PgConnectParams {
    QString host; // host name, address or socket directory; empty = libpq default
    QString port; // empty = libpq default
    QString dbname;
    QString user; // empty = the operating-system user
    QString password; // empty = none sent
    QString applicationName;
    int connectTimeoutSec = 15;
};

struct FuncArg {
    QString name; // as declared, e.g. "p_id_oper"
    char mode = 'i'; // i, o, b (inout), v (variadic), t (table column)
    unsigned typeOid = 0;
    bool hasDefault = false;
    bool isInput() const { return mode == 'i' || mode == 'b' || mode == 'v'; }
};

struct FuncSignature {
    QString name; // the function's own spelling
    QList<FuncArg> args; // every argument in declaration order
    unsigned returnType = 0;
    bool returnsSet = false;

    QList<FuncArg> inputs() const;
    // The types of the result's columns as the function declares them.
    QList<unsigned> resultTypes() const;
    // Index into args of the argument of that name (letter case ignored), or -1.
    int indexOf(const QString& argName) const;
};

// Signatures keyed by database and function name; shared by all sessions of
// the process.
class SignatureCache {
public:
    static std::shared_ptr<SignatureCache> global();

    std::shared_ptr<const FuncSignature> find(const QString& dbKey, const QString& func) const;
    void store(const QString& dbKey, const QString& func, std::shared_ptr<const FuncSignature> sig);
    void drop(const QString& dbKey, const QString& func);

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<const FuncSignature>> m_map;
};

// Rows of a result, values in the project's value convention.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString& name) const; // letter case ignored; -1 if none
    bool isEmpty() const { return rows.isEmpty(); }
    // Value of a column in a row; Null when the column or row is absent.
    QVariant value(int row, const QString& column) const;
};

// A libpq result, cleared when it goes.
struct PgResultDeleter {
    void operator()(pg_result* res) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultDeleter>;

struct NamedArg {
    QString name; // the function's argument name
    QVariant value;
};

class PgSession {
public:
    static constexpr int kDefaultTimeoutSec = 30;

    explicit PgSession(std::shared_ptr<SignatureCache> cache = SignatureCache::global());
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Throws DbError(Connection) with libpq's message (no password in it).
    void connect(const PgConnectParams& params);
    void disconnect();
    bool isConnected() const;
    // Sets a setting of the connection (set_config, not local to a
    // transaction) and sets it again after a reconnect.
    void setSessionVariable(const QString& name, const QString& value);

    // The function's signature; loads it on first use. Exact name first,
    // then a unique match without letter case. Throws DbError(Signature).
    std::shared_ptr<const FuncSignature> signature(const QString& func);
    void forgetSignature(const QString& func);

    // SELECT * FROM "F"(p_a => $1, ...): named notation; every value is a
    // bound parameter (Empty, Null and Missing bind as NULL).
    ResultSet callFunction(const QString& func, const QList<NamedArg>& args, int timeoutSec = kDefaultTimeoutSec);
    // SELECT * FROM "F"($1, $2, ...): the first args.size() inputs by position.
    ResultSet callPositional(const QString& func, const QVariantList& args, int timeoutSec = kDefaultTimeoutSec);
    // A fixed statement of the server's own with bound text parameters.
    ResultSet execInternal(const char* sql, const QVariantList& params = {}, int timeoutSec = kDefaultTimeoutSec);
    // callPositional's result as libpq gives it, for readers that take the
    // values straight from it. binary asks for the binary result format when
    // every column the function declares reads in it as in text
    // (binaryResultReadable); a function whose result changed under its
    // signature is read again in text.
    PgResult queryPositional(
        const QString& func, const QVariantList& args, int timeoutSec = kDefaultTimeoutSec, bool binary = false);
    // queryPositional's rows handed to rows as libpq reads them (results of
    // one row each, then the empty one that ends them; a whole result where
    // libpq cannot hand rows over one by one). No result is kept: a large
    // read never holds all its rows at once, and its memory is reused from
    // row to row. An exception of rows stops the handing over and cancels
    // the statement; the call ends and the exception is rethrown (a client
    // transaction stays usable). binary as for queryPositional: a
    // binary result that does not read as its text reaches rows not at all,
    // its text does.
    using RowSink = std::function<void(const pg_result*)>;
    void streamPositional(const QString& func, const QVariantList& args, const RowSink& rows,
        int timeoutSec = kDefaultTimeoutSec, bool binary = false);

    // Client transactions; nesting is refused.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // The connection broke inside a client transaction that has not been
    // ended since.
    bool transactionLost() const { return m_transactionLost; }

private:
    using TypedParams = QList<std::pair<unsigned, QVariant>>;
    struct Call {
        QString sql;
        TypedParams params;
        int resultFormat = 0; // 1: binary
    };
    // binary: the binary result format where the signature's columns read in it.
    Call positionalCall(const QString& func, const QVariantList& args, int attempt, bool binary = false);
    // With rows, the call's rows go there as they come (streamPositional)
    // and the answer is empty.
    PgResult runCall(const Call& call, int timeoutSec, const RowSink* rows = nullptr);
    // A streamed call; false when its binary result does not read as its
    // text would (the function changed under its signature): then nothing
    // reached rows.
    bool streamCall(const Call& call, const RowSink& rows, int timeoutSec);
    PgResult runStatement(
        const QString& sql, const TypedParams& params, int timeoutSec, int resultFormat, const RowSink* rows = nullptr);
    PgResult runPipeline(
        const QByteArray& sql, const TypedParams& params, int timeoutSec, int resultFormat, const RowSink* rows);
    // One result of a streamed call to rows, unless an earlier one failed
    // there; the first failure is kept for after the call.
    void handRows(const RowSink& rows, const pg_result* res, std::exception_ptr& failure);
    void cancelStatement();
    // Prepared statements and the time-out last set belong to one backend:
    // forgotten when the connection changes.
    void checkBackend();
    void forgetBackendState();
    QByteArray statementKey(const QByteArray& sql, const TypedParams& params) const;
    void simple(const char* sql);
    [[noreturn]] void fail(pg_result* res);
    // A connection that broke is opened again before the next call; a client
    // transaction it held is reported lost until the client ends it.
    void requireConnection();
    void reconnect();
    void markBroken();
    static void checkArgument(const FuncArg& arg, const QVariant& value);
    QString dbKey() const { return m_dbKey; }

    std::shared_ptr<SignatureCache> m_cache;
    pg_conn* m_conn = nullptr;
    QString m_dbKey;
    bool m_inTransaction = false;
    bool m_transactionLost = false;
    QList<std::pair<QString, QString>> m_variables;
    int m_backendPid = 0;
    int m_timeoutMs = -1; // statement_timeout in force; -1 unknown
    QHash<QByteArray, QByteArray> m_prepared; // statement key -> prepared name
    int m_nextStatement = 0;
    bool m_rowsHanded = false; // a streamed call has handed over rows: no retry
};

// Rows of a text- or binary-format result in the value convention.
ResultSet toResultSet(const pg_result* res);

// Text of a value as PostgreSQL reads it ("t"/"f", ISO dates, "12.50").
QByteArray pgText(const QVariant& value);
// The text of a value for a parameter of that type: booleans and integers
// cross over (-1 is true), a double goes to an integer rounded, a date-time to
// a date by its date.
QByteArray pgTextFor(unsigned typeOid, const QVariant& value);
// "@id_Oper" -> "p_id_oper".
QString pgParamName(const QString& procParam);
QString quoteIdent(const QString& name);

} // namespace qrt::server
