#pragma once

// TQort: the data module serving one client connection: its settings, its
// database connection, the login, the logged-in user and the client's
// transactions.

#include "MemberCall.h"
#include "PgSession.h"
#include "ServerSettings.h"
#include "uEventLogger.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::server {

class TQort;

// Where data modules register while they live (the host's list).
class RdmHost {
public:
    virtual ~RdmHost() = default;
    virtual void AddRDM(TQort* rdm) = 0;
    virtual void RemoveRDM(TQort* rdm) = 0;
};

// What the properties window shows of one data module.
struct RdmInfo {
    QDateTime created;
    quint64 threadId = 0;
    QString user;
};

// The live data modules; every change under the server's one lock.
class LiveModules : public RdmHost {
public:
    void AddRDM(TQort* rdm) override;
    void RemoveRDM(TQort* rdm) override; // an unknown module: nothing
    QList<RdmInfo> snapshot() const;
    int count() const;

private:
    QList<TQort*> m_list;
};

// The process-wide list (the host window shows it).
LiveModules& liveModules();

class TQort {
public:
    static constexpr const char* kProgId = "svc_Qort.Qort";
    static constexpr const char* kClassId = "{7E775A58-2B9E-4860-9369-4B56C6816258}";
    static constexpr const char* kComponentName = "Qort";

    explicit TQort(
        const ServerSettings& settings, RdmHost* host = &liveModules(), TEventLogger& logger = eventLogger());
    ~TQort();
    TQort(const TQort&) = delete;
    TQort& operator=(const TQort&) = delete;

    // Members of the login and settings family.
    qint32 DoLogin(const QVariant& userName, const QVariant& password);
    // Confirms the logged-in user's password on the open connection (no new
    // login, an open transaction stays): 1 when it matches, else 0. Failures
    // count and wait as failed logins do.
    qint32 ConfirmPassword(const QVariant& password);
    QVariant id_User() const;
    QVariant FIO() const;
    bool isPPP() const;
    void SetBaseName(const QVariant& name, const QVariant& userName, const QVariant& password);
    void LC_SetBaseName(const QVariant& name);
    void BeginTruns();
    void CommitTrans();
    void RollbackTrans();

    // The client's address, for the event log and the login throttle.
    void setPeer(const QString& address) { m_peer = address; }
    const QString& peer() const { return m_peer; }

    // Members other than the login ones are served only after a login.
    bool loggedIn() const { return m_loggedIn; }
    // Throws RpcError when no user is logged in.
    void requireLogin() const;

    PgSession& session() { return m_session; }
    MemberCall& call() { return m_call; }
    const ConnectionSettings& connection() const { return m_conn; }
    const ServerSettings& settings() const { return m_settings; }
    // Command time-out of a data set, seconds (30 unless the table names it).
    int dataSetTimeout(const QString& dataSet) const;

    // What the host window shows; read under serverLock() (LiveModules does).
    RdmInfo info() const;
    QDateTime creationTime() const { return m_created; }
    quint64 threadId() const { return m_threadId; }

private:
    PgConnectParams connectParams() const;
    void clearUser();
    // Waits as the login throttle says before a login attempt is answered.
    void waitAfterFailures(const QString& login);

    ServerSettings m_settings;
    RdmHost* m_host;
    TEventLogger& m_logger;
    PgSession m_session;
    MemberCall m_call;
    ConnectionSettings m_conn;
    bool m_clientSetServer = false;
    QString m_peer;
    QHash<QString, int> m_timeouts;

    QDateTime m_created;
    quint64 m_threadId = 0;
    bool m_loggedIn = false;
    QVariant m_userId;
    QString m_fio;
    QString m_login;
    QString m_shownUser; // the full name for the host window, written under serverLock()
    bool m_isPPP = false;
};

} // namespace qrt::server
