/*
 * Applies a packet of changed rows by turning each row into one function call with named
 * arguments. ApplyUpdates walks the rows and hands each to the resolver, which picks the statement
 * for the row's kind, binds its parameters from the packet's fields and runs it. Failures come
 * back as exceptions, are logged and collected per row, and their count decides whether the
 * apply's own transaction is committed. When the session is already in a transaction, its end is
 * left to whoever began it.
 */
#include "MtUPDPrv.h"

namespace qrt::server {

namespace {

// The index found here also addresses the row's values, so these must follow the order of
// changes.fields. The first match wins; -1 means no such field.
int changeFieldIndex(const ChangePacket& changes, QStringView name)
{
    for (qsizetype i = 0; i < changes.fields.size(); ++i)
        if (name.compare(changes.fields[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool isUserField(QStringView field)
{
    return field.compare(QLatin1String("id_User"), Qt::CaseInsensitive) == 0;
}

} // namespace

ResolveError::ResolveError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString unsupportedChangeText()
{
    return QStringLiteral("Изменение данных через этот список не поддерживается");
}

TSQLUpdResolver::TSQLUpdResolver(TSQLUpdateDSProvider& provider, PgSession& session)
    : m_provider(provider)
    , m_session(session)
{
}

void TSQLUpdResolver::ResolveWithSQL(const ChangePacket& changes, const ChangeRow& row)
{
    const ProviderStatement& statement = m_provider.decl().statement(row.kind);
    // Blank or absent statements never turn into SQL built from field names.
    if (!statement.runs())
        throw ResolveError(unsupportedChangeText());
    ExecSQLText(statement, BindSQLParams(changes, row, statement));
}

QList<NamedArg> TSQLUpdResolver::BindSQLParams(
    const ChangePacket& changes, const ChangeRow& row, const ProviderStatement& statement) const
{
    QList<NamedArg> args;
    args.reserve(statement.params.size());
    for (const QString& param : statement.params) {
        const StatementParam sp = splitStatementParam(param);
        const int idx = changeFieldIndex(changes, sp.field);
        if (idx < 0)
            throw ResolveError(
                QStringLiteral("Не нейдено поле ") + sp.field + QStringLiteral(" сответствующее параметру ") + param);
        QVariant value;
        // The packet must still carry the field, since the look-up above comes first, but its
        // value is ignored. Updates and "OLD_" parameters keep the packet's value.
        if (!sp.old && row.kind == ChangeKind::Insert && isUserField(sp.field)) {
            // The author of a new row is the logged-in user.
            value = m_provider.sessionUser();
        } else {
            value = sp.old ? row.original.value(idx) : row.effective(idx);
            // The value is brought to the field's declared type before binding; one that does not
            // fit refuses the row without a database call.
            const auto typed = coerceToField(changes.fields[idx], value);
            if (!typed)
                throw ResolveError(QStringLiteral("Неверное значение поля %1: %2").arg(sp.field, debugText(value)));
            value = *typed;
        }
        args.append({pgParamName(param), value});
    }
    return args;
}

void TSQLUpdResolver::ExecSQLText(const ProviderStatement& statement, const QList<NamedArg>& params)
{
    m_session.callFunction(statement.procedure, params, PgSession::kDefaultTimeoutSec);
}

// The declaration, session and logger are held by reference and must outlive the provider.
TSQLUpdateDSProvider::TSQLUpdateDSProvider(
    const ProviderDecl& decl, PgSession& session, UserSource user, TEventLogger& logger)
    : m_decl(decl)
    , m_session(session)
    , m_user(std::move(user))
    , m_logger(logger)
{
}

TSQLUpdResolver& TSQLUpdateDSProvider::resolver()
{
    if (!m_resolver)
        m_resolver = std::make_unique<TSQLUpdResolver>(*this, m_session);
    return *m_resolver;
}

void TSQLUpdateDSProvider::SQLUpdateDSUpdateError(const QString& message)
{
    m_logger.LogMessage(message, EventType::Error, 0, 0);
}

namespace {

// Ends an apply's own transaction on every exit: an exit by an exception
// rolls it back.
class OwnTransaction {
public:
    explicit OwnTransaction(PgSession& session)
        : m_session(session)
        , m_own(!session.inTransaction())
    {
        if (m_own)
            m_session.begin();
    }
    ~OwnTransaction()
    {
        // After a commit or rollback neither condition holds, so the normal path does nothing
        // here. A lost transaction still gets its rollback call.
        if (!m_own || (!m_session.inTransaction() && !m_session.transactionLost()))
            return;
        // The destructor may run while another exception unwinds, and a second one escaping would
        // end the process.
        try {
            m_session.rollback();
        } catch (...) {
        }
    }
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;
    bool own() const { return m_own; }

private:
    PgSession& m_session;
    bool m_own;
};

} // namespace

ApplyResult TSQLUpdateDSProvider::ApplyUpdates(const ChangePacket& changes, int maxErrors)
{
    ApplyResult result;
    OwnTransaction transaction(m_session);
    const bool own = transaction.own();
    for (qsizetype i = 0; i < changes.rows.size(); ++i) {
        QString message;
        QString logged;
        try {
            resolver().ResolveWithSQL(changes, changes.rows[i]);
            // Success skips the failure bookkeeping below.
            continue;
        } catch (const ResolveError& e) {
            message = logged = e.message();
        } catch (const DbError& e) {
            // The client receives the short message, the log the error's own log text. Other
            // exception types leave the loop, and the guard rolls back.
            message = e.message();
            logged = e.logText();
        }
        SQLUpdateDSUpdateError(logged);
        result.errors.append({int(i), message});
        ++result.errorCount;
        // With maxErrors 0 the first failure stops the apply, with 2 the third does; a negative
        // limit never stops it.
        if (maxErrors >= 0 && result.errorCount > maxErrors)
            break;
    }
    if (own) {
        // A lost connection took the transaction with it: nothing was kept.
        if (!m_session.inTransaction())
            throw DbError(DbError::Kind::Connection, QStringLiteral("Соединение с базой данных потеряно"));
        // Repeats the loop's stop test, so rows that succeeded before the stop are undone too. The
        // collected errors are still returned.
        if (maxErrors >= 0 && result.errorCount > maxErrors)
            m_session.rollback();
        else
            m_session.commit();
    }
    return result;
}

} // namespace qrt::server
