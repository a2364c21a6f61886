/*
 * Runs database functions for members and turns the outcome into the answer the client expects.
 * StoredProc holds one prepared function with its signature, input values and last result;
 * MemberCall owns a single one and reuses it, so each call starts by clearing the last. The usual
 * path is begin, set parameters, execute, read, close. Database errors arrive as DbError and are
 * logged, answered with a value or rethrown as RpcError, depending on the method or the spec's
 * failure rule.
 */
#include "MemberCall.h"

#include "MemberValues.h"
#include "QrtValue.h"

namespace qrt::server {

namespace {

const QString kNotLoggedIn = QStringLiteral("Вход в систему не выполнен");

// "@id_Oper", "id_Oper" or "p_id_oper" -> the function's argument name.
QString argNameOf(const QString& name)
{
    // A name that already has the prefix is only lowered in case; other forms go through
    // pgParamName.
    if (name.startsWith(QLatin1String("p_"), Qt::CaseInsensitive))
        return name.toLower();
    return pgParamName(name);
}

} // namespace

// ---------------------------------------------------------------- StoredProc

StoredProc::StoredProc(PgSession& session)
    : m_session(session)
{
}

// Drops values and result but keeps the signature and command text. Error handlers rely on this:
// they close first and then log the procedure's name.
void StoredProc::close()
{
    m_values.clear();
    m_result = ResultSet();
}

void StoredProc::setCommandText(const QString& procedure)
{
    close();
    // Without a signature the setters and execProc refuse to work, so values cannot be matched
    // against the previous procedure.
    m_sig.reset();
    m_commandText = procedure;
}

void StoredProc::prepare(const QString& procedure)
{
    // The text is set before the signature is looked up, so a failed lookup is still logged under
    // this name.
    setCommandText(procedure);
    m_sig = m_session.signature(procedure);
}

// False for a pure output argument, and false before prepare.
bool StoredProc::hasParam(const QString& name) const
{
    if (!m_sig)
        return false;
    const int i = m_sig->indexOf(argNameOf(name));
    return i >= 0 && m_sig->args[i].isInput();
}

void StoredProc::setParam(const QString& name, const QVariant& value)
{
    if (!m_sig)
        throw signatureError(QStringLiteral("Процедура не подготовлена"));
    const int i = m_sig->indexOf(argNameOf(name));
    if (i < 0 || !m_sig->args[i].isInput())
        throw signatureError(QStringLiteral("Процедура %1 не имеет параметра %2").arg(m_commandText, name));
    // Setting a parameter twice replaces the value, so m_values holds at most one entry per
    // argument.
    for (auto& [idx, v] : m_values) {
        if (idx == i) {
            v = value;
            return;
        }
    }
    m_values.append({i, value});
}

void StoredProc::setParamIfExists(const QString& name, const QVariant& value)
{
    if (hasParam(name))
        setParam(name, value);
}

// The index starts at 0 and counts inputs only: with arguments in, out, in, index 1 is the third
// one. The error text counts from 1.
void StoredProc::setParamByPosition(int index, const QVariant& value)
{
    if (!m_sig)
        throw signatureError(QStringLiteral("Процедура не подготовлена"));
    int seen = 0;
    for (qsizetype i = 0; i < m_sig->args.size(); ++i) {
        if (!m_sig->args[i].isInput())
            continue;
        if (seen++ == index) {
            setParam(m_sig->args[i].name, value);
            return;
        }
    }
    throw signatureError(QStringLiteral("Процедура %1 не имеет параметра номер %2").arg(m_commandText).arg(index + 1));
}

void StoredProc::execProc(int timeoutSec)
{
    if (!m_sig)
        throw signatureError(QStringLiteral("Процедура не подготовлена"));
    // Every input is passed; one left unset is NULL unless the function
    // declares a default for it.
    QList<NamedArg> args;
    for (const auto& a : m_sig->args) {
        if (!a.isInput())
            continue;
        // The position comes from the element's address, so the loop variable must stay a
        // reference into the list.
        const int idx = int(&a - m_sig->args.constData());
        const auto it = std::find_if(m_values.begin(), m_values.end(), [&](const auto& p) { return p.first == idx; });
        // A value that was set is passed even if it is null; the function's default applies only
        // to a parameter nobody set.
        if (it != m_values.end())
            args.append({a.name, it->second});
        else if (!a.hasDefault)
            args.append({a.name, nullValue()});
    }
    m_result = m_session.callFunction(m_sig->name, args, timeoutSec);
}

// The first column of the first row stands for the return value; no row gives null.
QVariant StoredProc::returnValue() const
{
    if (m_result.isEmpty() || m_result.columns.isEmpty())
        return nullValue();
    return m_result.rows.first().value(0);
}

QVariant StoredProc::outParam(const QString& name) const
{
    return m_result.value(0, argNameOf(name));
}

// ---------------------------------------------------------------- MemberCall

MemberCall::MemberCall(PgSession& session, UserFn currentUser, LoggedInFn loggedIn, TEventLogger& logger)
    : m_session(session)
    , m_proc(session)
    , m_currentUser(std::move(currentUser))
    , m_loggedIn(std::move(loggedIn))
    , m_logger(logger)
{
}

// Timeout and connection errors keep their own kind. The rest, the refusal for a missing login
// included, reach the client as Server.
RpcError MemberCall::toRpc(const DbError& e, const QString& prefix)
{
    auto kind = RpcError::Kind::Server;
    if (e.kind() == DbError::Kind::Timeout)
        kind = RpcError::Kind::DatabaseTimeout;
    else if (e.kind() == DbError::Kind::Connection)
        kind = RpcError::Kind::Connection;
    return RpcError(kind, prefix + e.message());
}

// Clears earlier values, so parameters must be set after this call.
void MemberCall::begin(const QString& procedure)
{
    // The command text first, so that a refusal is logged under the procedure's name.
    m_proc.close();
    m_proc.setCommandText(procedure);
    requireLogin();
    m_proc.prepare(procedure);
}

void MemberCall::requireLogin() const
{
    // Thrown as DbError so that the callers' handlers treat a missing login like a failed call.
    if (!m_loggedIn())
        throw DbError(DbError::Kind::Usage, kNotLoggedIn);
}

void MemberCall::LogEvent(const QString& text, EventType type, int category, int id)
{
    m_logger.LogMessage(text, type, category, id);
}

void MemberCall::logFailure(const DbError& e)
{
    LogEvent(m_proc.commandText() + u' ' + e.logText(), EventType::Error, 0, 0);
}

// If user 7 is logged in and the client sends 42, the answer is 7; a null from the client stays
// null.
QVariant MemberCall::actingUser(const QVariant& clientValue) const
{
    return isNullish(clientValue) ? nullValue() : m_currentUser();
}

// Carries out a CallSpec from start to finish. Outputs are written into args in place, and the
// procedure is closed on success and on failure alike.
QVariant MemberCall::run(const CallSpec& c, QVariantList& args)
{
    try {
        m_proc.close();
        begin(c.procedure);
        for (qsizetype i = 0; i < c.params.size(); ++i) {
            const CallParam& p = c.params[i];
            // By position the names in the spec are ignored and the place in the list decides.
            if (c.byPosition)
                m_proc.setParamByPosition(int(i), p.value);
            else if (p.ifExists)
                m_proc.setParamIfExists(p.param, p.value);
            else
                m_proc.setParam(p.param, p.value);
        }
        m_proc.execProc(c.timeoutSec);
        QVariant result;
        switch (c.result) {
        case CallResult::ReturnValue:
            result = QVariant::fromValue(toInt32(m_proc.returnValue(), -1));
            break;
        case CallResult::One:
        case CallResult::OneOnceOpened:
            result = QVariant::fromValue(qint32(1));
            break;
        case CallResult::Constant:
            result = c.resultValue;
            break;
        case CallResult::OneIfRow:
            result = m_proc.isEmpty() ? c.failureValue : QVariant::fromValue(qint32(1));
            break;
        case CallResult::OneIfNoRow:
            // No match is answered with a fixed -1 here, while OneIfRow and Field use the spec's
            // failure value for an empty result.
            result = QVariant::fromValue(qint32(m_proc.isEmpty() ? 1 : -1));
            break;
        case CallResult::Field:
            result = m_proc.isEmpty() ? c.failureValue : m_proc.field(c.field);
            break;
        case CallResult::True:
            result = QVariant(true);
            break;
        case CallResult::OutParam:
            // A function that returns a bare value has no column of that name, so its first column
            // is taken instead.
            result = m_proc.result().columnIndex(pgParamName(c.field)) >= 0 ? m_proc.outParam(c.field)
                                                                            : m_proc.returnValue();
            break;
        }
        for (const auto& o : c.outputs) {
            if (o.arg < 0 || o.arg >= args.size())
                continue;
            // A source such as "@New_Id" is read as an out parameter and assigned regardless of
            // rows. A plain column is copied only when a row came, which leaves the caller's value
            // otherwise.
            if (o.source.startsWith(u'@'))
                args[o.arg] = m_proc.outParam(o.source);
            else if (!m_proc.isEmpty())
                args[o.arg] = m_proc.field(o.source);
        }
        m_proc.close();
        return result;
    } catch (const DbError& e) {
        m_proc.close();
        if (c.failure != FailureRule::RaiseNoLog)
            logFailure(e);
        switch (c.failure) {
        case FailureRule::LogReturn:
            return c.failureValue;
        case FailureRule::LogNothing:
            return QVariant();
        // LogRaise and RaiseNoLog both end here; they differ only in the logging above.
        default:
            throw toRpc(e, c.prefix);
        }
    }
}

// Leaves the procedure prepared on success, so the caller can set further parameters and then call
// ExecProcResult.
void MemberCall::PrepareProc(const QString& procedure)
{
    try {
        begin(procedure);
        m_proc.setParamIfExists(QStringLiteral("@id_User"), m_currentUser());
    } catch (const DbError& e) {
        m_proc.close();
        throw toRpc(e); // a failed preparation reaches the client unlogged
    }
}

qint32 MemberCall::ExecProcResult(int timeoutSec)
{
    try {
        // begin is not used here because it would discard the parameters set since PrepareProc;
        // the login is therefore checked separately.
        requireLogin();
        m_proc.execProc(timeoutSec);
        const qint32 r = toInt32(m_proc.returnValue(), -1);
        m_proc.close();
        return r;
    } catch (const DbError& e) {
        m_proc.close();
        logFailure(e);
        return -1;
    }
}

qint32 MemberCall::DeleteByID(const QVariant& id, const QString& procedure)
{
    try {
        begin(procedure);
        // Bound by position, so the procedures may name their id parameter differently.
        m_proc.setParamByPosition(0, id);
        m_proc.execProc();
        m_proc.close();
        return 1;
    } catch (const DbError& e) {
        m_proc.close();
        logFailure(e);
        // Unlike the neighbouring helpers, a failed deletion is both logged and raised.
        throw toRpc(e, QStringLiteral("Ошибка при удалении - "));
    }
}

bool MemberCall::LinkObjects(const QString& procedure, const QVariant& firstId, const QVariant& secondId)
{
    try {
        begin(procedure);
        m_proc.setParamByPosition(0, firstId);
        m_proc.setParamByPosition(1, secondId);
        m_proc.execProc();
        m_proc.close();
        return true;
    } catch (const DbError& e) {
        m_proc.close();
        logFailure(e);
        return false;
    }
}

qint32 MemberCall::FindGoodsByBarCode(const QString& procedure, const QVariant& barCode)
{
    try {
        begin(procedure);
        m_proc.setParam(QStringLiteral("@BarCode"), barCode);
        m_proc.open();
        // An unknown bar code and a database failure both answer -1; only the failure leaves a log
        // entry.
        const qint32 r = m_proc.isEmpty() ? -1 : toInt32(m_proc.field(QStringLiteral("ID")), -1);
        m_proc.close();
        return r;
    } catch (const DbError& e) {
        m_proc.close();
        logFailure(e);
        return -1;
    }
}

qint32 MemberCall::GetCtgDefs(const QString& procedure, const QVariant& ctgId, QVariant& price, QVariant& currency)
{
    // Cleared before anything can fail, so an answer of -1 does not come with old values.
    price = QVariant();
    currency = QVariant();
    try {
        begin(procedure);
        m_proc.setParam(QStringLiteral("@ID_Ctg"), ctgId);
        m_proc.open();
        qint32 r = -1;
        if (!m_proc.isEmpty()) {
            price = m_proc.field(QStringLiteral("DefPrice"));
            currency = m_proc.field(QStringLiteral("Id_Currency"));
            r = 1;
        }
        m_proc.close();
        return r;
    } catch (const DbError& e) {
        m_proc.close();
        logFailure(e);
        return -1;
    }
}

// Answers 1 once the function has run and -1 after a logged failure.
qint32 MemberCall::SetOperUser(const QVariant& userId, const QVariant& operId)
{
    try {
        begin(QStringLiteral("OP_OperSetUser"));
        m_proc.setParam(QStringLiteral("@id_Oper"), operId);
        // The acting user is the session's; clearing (Null) stays Null.
        m_proc.setParam(QStringLiteral("@id_UserChecker"), isNullish(userId) ? nullValue() : m_currentUser());
        m_proc.execProc();
        m_proc.close();
        return 1;
    } catch (const DbError& e) {
        m_proc.close();
        logFailure(e);
        return -1;
    }
}

} // namespace qrt::server
