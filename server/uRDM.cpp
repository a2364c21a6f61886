/*
 * Carries one client's database session through login, password checks and transactions, and keeps
 * the list of live modules that the host window shows. DoLogin() drops the old session and user,
 * waits if earlier attempts failed, connects and lets the database identify the user;
 * requireLogin() bars the password check, isPPP() and the transaction calls until that has
 * succeeded. SetBaseName() and LC_SetBaseName() only change settings that the next DoLogin() uses.
 * The list and the user name shown in it are shared between threads and guarded by serverLock().
 */
#include "uRDM.h"

#include "LoginThrottle.h"
#include "QrtValue.h"

#include <QMutexLocker>
#include <QThread>

namespace qrt::server {

namespace {

const QString kLoginFailed = QStringLiteral("Ошибка при подключени к базе ");

// Null and an empty string become the same here, so a null password counts as empty in
// SetBaseName().
QString text(const QVariant& v)
{
    return isNullish(v) ? QString() : v.toString();
}

// A login as the event log shows it: control characters replaced, cut short.
QString printable(const QString& login)
{
    // Cut to 64 characters first, then cleaned: a login of "a", line feed, "b" is logged as "a?b"
    // and cannot start a line of its own.
    QString out = login.left(64);
    for (QChar& c : out)
        if (c.unicode() < 0x20)
            c = u'?';
    return out;
}

} // namespace

// ---------------------------------------------------------------- LiveModules

void LiveModules::AddRDM(TQort* rdm)
{
    // A module is listed once however often it is added, so the single removal in its destructor
    // is enough.
    QMutexLocker lock(&serverLock());
    if (!m_list.contains(rdm))
        m_list.append(rdm);
}

void LiveModules::RemoveRDM(TQort* rdm)
{
    // Shares the lock with snapshot(): once this returns, no snapshot can still be reading the
    // module, and its destruction can go on.
    QMutexLocker lock(&serverLock());
    m_list.removeOne(rdm);
}

QList<RdmInfo> LiveModules::snapshot() const
{
    QMutexLocker lock(&serverLock());
    QList<RdmInfo> out;
    // info() runs while the lock is held, so it must not take serverLock() itself; the mutex is
    // not recursive and the thread would wait for itself.
    for (const TQort* q : m_list)
        out << q->info();
    return out;
}

int LiveModules::count() const
{
    QMutexLocker lock(&serverLock());
    return int(m_list.size());
}

LiveModules& liveModules()
{
    static LiveModules list;
    return list;
}

// ---------------------------------------------------------------- TQort

TQort::TQort(const ServerSettings& settings, RdmHost* host, TEventLogger& logger)
    : m_settings(settings)
    , m_host(host)
    , m_logger(logger)
    , m_call(
          m_session, [this] { return m_userId; }, [this] { return m_loggedIn; }, logger)
{
    m_created = QDateTime::currentDateTime();
    if (m_host)
        m_host->AddRDM(this);
    m_threadId = quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    for (const char* ds :
        {"spRepSvod", "spRPT_OLD_CA", "spRPT_OLD_WARE", "spArcWare", "spRPT_RR", "spCA_W", "spPL_W", "spWHAvg"})
        m_timeouts.insert(QString::fromLatin1(ds).toLower(), 120);
    m_timeouts.insert(QStringLiteral("sprpt_vsp"), 123);
    m_timeouts.insert(QStringLiteral("spcrep"), 180);
    for (const char* ds : {"spCurProp", "spBJTree", "spBal_v2", "spMovGoods"})
        m_timeouts.insert(QString::fromLatin1(ds).toLower(), 300);
    m_userId = nullValue();
    // Only reads the settings; no connection is opened before DoLogin().
    m_conn = m_settings.initialConnection();
}

TQort::~TQort()
{
    // Leaves the list before anything is torn down, so other threads no longer reach this module.
    if (m_host)
        m_host->RemoveRDM(this);
    m_session.disconnect(); // an open transaction is rolled back
}

int TQort::dataSetTimeout(const QString& dataSet) const
{
    // The keys were stored in lower case, so any spelling matches: "spBal_v2" is looked up as
    // "spbal_v2" and gives 300 seconds. Names without an entry get the session's default.
    return m_timeouts.value(dataSet.toLower(), PgSession::kDefaultTimeoutSec);
}

RdmInfo TQort::info() const
{
    return {m_created, m_threadId, m_shownUser};
}

void TQort::requireLogin() const
{
    if (!m_loggedIn)
        throw RpcError(RpcError::Kind::Server, QStringLiteral("Вход в систему не выполнен"));
}

// Picks one of two identities. With an empty password and no server set by a client, host,
// database and user all come from the integrated settings and m_conn is not used; otherwise all of
// them come from m_conn. A server text of "db,5433" is split into host "db" and port "5433".
PgConnectParams TQort::connectParams() const
{
    PgConnectParams p;
    p.applicationName = QString::fromLatin1(kComponentName) + QStringLiteral("*4.0");
    // An empty password selects the server's own identity over the local
    // socket, but never for a server or login a client has set.
    if (m_conn.password.isEmpty() && !m_clientSetServer) {
        const auto [host, port] = splitServer(m_settings.install.integratedServer);
        p.host = host;
        p.port = port;
        p.dbname = m_settings.install.integratedCatalog;
        p.user = m_settings.install.integratedUser;
        return p;
    }
    const auto [host, port] = splitServer(m_conn.server);
    p.host = host;
    p.port = port;
    p.dbname = m_conn.catalog;
    p.user = m_conn.login;
    p.password = m_conn.password;
    return p;
}

void TQort::clearUser()
{
    m_loggedIn = false;
    m_userId = nullValue();
    m_fio.clear();
    m_login.clear();
    // snapshot() reads the shown name from other threads, hence the lock here and in DoLogin().
    QMutexLocker lock(&serverLock());
    m_shownUser.clear();
    m_isPPP = false;
}

// Sleeps in the calling thread for as long as the throttle asks for this login and address;
// without a delay it returns at once and logs nothing. DoLogin() calls it before connecting, so a
// delayed attempt holds no database session meanwhile.
void TQort::waitAfterFailures(const QString& login)
{
    int failures = 0;
    const auto delay = LoginThrottle::global().delayFor(login, m_peer, &failures);
    if (delay.count() <= 0)
        return;
    m_logger.LogMessage(QStringLiteral("Вход с логином \"%1\" с адреса %2 задержан на %3 мс после %4 неудачных попыток")
                            .arg(printable(login), m_peer)
                            .arg(delay.count())
                            .arg(failures),
        EventType::Warning, 1, 2);
    QThread::msleep(quint64(delay.count()));
}

// Returns 1 for success and 0 for a wrong login or password; a disabled user and database errors
// raise RpcError. In the cases other than success the session is closed and no user is set.
qint32 TQort::DoLogin(const QVariant& userName, const QVariant& password)
{
    m_session.disconnect();
    clearUser();
    const QString login = text(userName);
    waitAfterFailures(login);
    // Built before the try block because the handler needs the user and database names for its
    // messages.
    const PgConnectParams params = connectParams();
    try {
        m_session.connect(params);
        StoredProc& who = m_call.proc();
        who.prepare(QStringLiteral("USR_WhoIAm"));
        who.setParam(QStringLiteral("@Login"), userName);
        who.setParam(QStringLiteral("@Password"), password);
        who.open();
        // No row means that login and password did not match. This is the only outcome here that
        // counts as a failed attempt for the throttle; database errors and disabled users do not.
        if (who.isEmpty()) {
            who.close();
            m_session.disconnect();
            LoginThrottle::global().failed(login, m_peer);
            m_logger.LogMessage(QStringLiteral("Отказано во входе: неверный логин или пароль, логин \"%1\", адрес %2")
                                    .arg(printable(login), m_peer),
                EventType::Warning, 1, 1);
            return 0;
        }
        const QVariant disabled = who.field(QStringLiteral("Disabled"));
        // Thrown as a database error so that the handler below does the cleanup, the logging and
        // the conversion for this case too.
        if (!isNullish(disabled) && disabled.toBool())
            throw DbError(DbError::Kind::Database, QStringLiteral("Запрещен вход пользователю ") + text(userName));
        const QVariant id = who.field(QStringLiteral("id_User"));
        const QVariant ppp = who.field(QStringLiteral("isPPP"));
        const QString fio = text(who.field(QStringLiteral("LastName"))) + u' '
            + text(who.field(QStringLiteral("FirstName"))) + u' ' + text(who.field(QStringLiteral("MiddleName")));
        who.close();
        // The database learns the acting user from the connection, never from a client's argument.
        m_session.setSessionVariable(QStringLiteral("qrt.id_user"), text(id));
        LoginThrottle::global().succeeded(login, m_peer);
        // The user's fields are filled only after the database calls have returned, and m_loggedIn
        // is set last; an exception before that leaves the module without a user.
        m_userId = id;
        m_isPPP = !isNullish(ppp) && ppp.toBool();
        m_fio = fio;
        m_login = login;
        {
            QMutexLocker lock(&serverLock());
            m_shownUser = fio;
        }
        m_loggedIn = true;
        return 1;
    } catch (const DbError& e) {
        // The log receives the user name and the detailed text, the client only the database name
        // and the short message. A timeout keeps its own kind so that the caller can tell it from
        // other failures.
        m_call.proc().close();
        m_session.disconnect();
        clearUser();
        m_logger.LogMessage(
            kLoginFailed + params.user + u' ' + params.dbname + u' ' + e.logText(), EventType::Error, 1, 1);
        throw RpcError(e.kind() == DbError::Kind::Timeout ? RpcError::Kind::DatabaseTimeout : RpcError::Kind::Server,
            kLoginFailed + params.dbname + u' ' + e.message());
    }
}

// Checks the password again within the open session and leaves the login as it is, whatever the
// result. Failures count under the same login and address as in DoLogin(), so both share one
// delay.
qint32 TQort::ConfirmPassword(const QVariant& password)
{
    requireLogin();
    waitAfterFailures(m_login);
    StoredProc& check = m_call.proc();
    try {
        check.prepare(QStringLiteral("USR_CheckPassword"));
        check.setParam(QStringLiteral("@Password"), password);
        check.execProc();
        // Only a return value of exactly 1 confirms; 0 or another number is a mismatch.
        const bool matches = check.returnValue().toInt() == 1;
        check.close();
        if (!matches) {
            LoginThrottle::global().failed(m_login, m_peer);
            m_logger.LogMessage(
                QStringLiteral("Пароль не подтвержден: логин \"%1\", адрес %2").arg(printable(m_login), m_peer),
                EventType::Warning, 1, 1);
            return 0;
        }
        LoginThrottle::global().succeeded(m_login, m_peer);
        return 1;
    } catch (const DbError& e) {
        check.close();
        m_logger.LogMessage(QStringLiteral("USR_CheckPassword ") + e.logText(), EventType::Error, 1, 1);
        throw MemberCall::toRpc(e);
    }
}

// Needs no login: before one it gives the null value, and FIO() an empty text, whereas isPPP()
// throws.
QVariant TQort::id_User() const
{
    return m_userId;
}

QVariant TQort::FIO() const
{
    return QVariant(m_fio);
}

bool TQort::isPPP() const
{
    requireLogin();
    return m_isPPP;
}

void TQort::SetBaseName(const QVariant& name, const QVariant& userName, const QVariant& password)
{
    // Accepted and ignored unless the server's settings let clients choose.
    if (!m_settings.allowClientServerChange)
        return;
    // An open session is not touched; the new values apply at the next DoLogin(). Null arguments
    // are stored as empty strings.
    m_conn.server = text(name);
    m_conn.login = text(userName);
    m_conn.password = text(password);
    // From now on an empty password no longer selects the integrated identity in connectParams().
    m_clientSetServer = true;
}

void TQort::LC_SetBaseName(const QVariant& name)
{
    const QString catalog = text(name);
    // Checked before m_conn changes, so after a refusal the previous catalog stays in force.
    if (!m_settings.catalogAllowed(catalog))
        throw RpcError(
            RpcError::Kind::Server, QStringLiteral("База данных \"%1\" не разрешена настройками сервера").arg(catalog));
    m_conn.catalog = catalog;
}

// The login check stands outside the try block because it already throws RpcError; only database
// errors need converting. CommitTrans() and RollbackTrans() follow the same pattern.
void TQort::BeginTruns()
{
    requireLogin();
    try {
        m_session.begin();
    } catch (const DbError& e) {
        throw MemberCall::toRpc(e);
    }
}

void TQort::CommitTrans()
{
    requireLogin();
    try {
        // Must come before a new DoLogin(), which disconnects first and thereby rolls back an open
        // transaction.
        m_session.commit();
    } catch (const DbError& e) {
        throw MemberCall::toRpc(e);
    }
}

void TQort::RollbackTrans()
{
    requireLogin();
    try {
        m_session.rollback();
    } catch (const DbError& e) {
        throw MemberCall::toRpc(e);
    }
}

} // namespace qrt::server
