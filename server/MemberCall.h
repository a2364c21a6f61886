#pragma once

// The one pattern by which a server member fills and runs a database
// function, the two failure rules, and the routines several members share.
// A call is described by a CallSpec (data, not code): the procedure, the
// parameter values, how the result is read and what a failure does.

#include "PgSession.h"
#include "RpcError.h"
#include "uEventLogger.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qrt::server {

// The data module's shared procedure component: command text, parameter list
// from the signature cache, values set by name, run, first-row fields.
class StoredProc {
public:
    explicit StoredProc(PgSession& session);

    void close();
    // Closes and sets the command text without a look-up.
    void setCommandText(const QString& procedure);
    // Closes, sets the command text and looks up the parameter list.
    void prepare(const QString& procedure);
    const QString& commandText() const { return m_commandText; }

    // Names as the members spell them ("@id_Oper"), letter case ignored.
    bool hasParam(const QString& name) const;
    // Throws DbError(Signature) when the procedure has no such parameter.
    void setParam(const QString& name, const QVariant& value);
    void setParamIfExists(const QString& name, const QVariant& value);
    // The index-th input parameter (0: the first after the return value).
    void setParamByPosition(int index, const QVariant& value);

    // Runs the procedure; results stay until close().
    void execProc(int timeoutSec = PgSession::kDefaultTimeoutSec);
    void open(int timeoutSec = PgSession::kDefaultTimeoutSec) { execProc(timeoutSec); }

    // "@RETURN_VALUE": the scalar result of the function.
    QVariant returnValue() const;
    // An OUT or INOUT value after the run.
    QVariant outParam(const QString& name) const;
    bool isEmpty() const { return m_result.isEmpty(); }
    // A field of the first row (letter case ignored); Null when absent.
    QVariant field(const QString& name) const { return m_result.value(0, name); }
    const ResultSet& result() const { return m_result; }

private:
    PgSession& m_session;
    QString m_commandText;
    std::shared_ptr<const FuncSignature> m_sig;
    QList<std::pair<int, QVariant>> m_values; // index into m_sig->args
    ResultSet m_result;
};

// One parameter of a call, its value already formed by the caller.
struct CallParam {
    QString param; // "@id_Oper"
    QVariant value;
    bool ifExists = false; // set only when the procedure has the parameter
};

// What a call answers after a run without error.
enum class CallResult {
    ReturnValue, // "@RETURN_VALUE"
    One, // 1
    Constant, // CallSpec::resultValue
    OneIfRow, // 1 when a row came, the failure value when none
    OneIfNoRow, // 1 when no row came, -1 when one did
    OneOnceOpened, // 1 once opened, row or not
    Field, // CallSpec::field of the first row; the failure value when none
    True, // the boolean true
    OutParam, // the OUT parameter CallSpec::field ("@New_Id"); the return value when there is none
};

enum class FailureRule {
    LogReturn, // log "<procedure> <message>", answer the failure value
    LogRaise, // log, then raise prefix + message
    RaiseNoLog, // raise prefix + message, no log entry
    LogNothing, // log, answer nothing (Empty)
};

// A by-reference argument filled after the run: from an OUT parameter
// ("@New_Id") or a field of the first row.
struct CallOutput {
    int arg = -1;
    QString source;
};

// One call of the member pattern. The member table's interpreter forms it
// from a member's binding and the arguments it received.
struct CallSpec {
    QString procedure;
    QList<CallParam> params;
    bool byPosition = false; // params fill the inputs in order, names ignored
    bool open = false; // open and read the first row instead of executing
    CallResult result = CallResult::One;
    QVariant resultValue;
    FailureRule failure = FailureRule::LogReturn;
    QVariant failureValue = QVariant::fromValue(qint32(-1));
    QString prefix; // fixed text before the database's message
    QString field;
    int timeoutSec = PgSession::kDefaultTimeoutSec;
    QList<CallOutput> outputs;
};

// Runs members for one data module. Errors reach the caller as RpcError.
class MemberCall {
public:
    using UserFn = std::function<QVariant()>;
    using LoggedInFn = std::function<bool()>;

    MemberCall(PgSession& session, UserFn currentUser, LoggedInFn loggedIn, TEventLogger& logger);

    StoredProc& proc() { return m_proc; }

    // The member pattern; args are updated from the outputs.
    QVariant run(const CallSpec& spec, QVariantList& args);
    // The acting user: the session's login whatever the client sent; a Null
    // or Empty argument (clearing) stays Null.
    QVariant actingUser(const QVariant& clientValue) const;
    QVariant currentUser() const { return m_currentUser(); }

    // Shared routines.
    void LogEvent(const QString& text, EventType type = EventType::Error, int category = 0, int id = 0);
    void SetParamIfExists(const QString& name, const QVariant& value) { m_proc.setParamIfExists(name, value); }
    // Prepares the procedure and sets "@id_User" from the session's user.
    void PrepareProc(const QString& procedure);
    qint32 ExecProcResult(int timeoutSec = PgSession::kDefaultTimeoutSec);
    qint32 DeleteByID(const QVariant& id, const QString& procedure);
    bool LinkObjects(const QString& procedure, const QVariant& firstId, const QVariant& secondId);
    qint32 FindGoodsByBarCode(const QString& procedure, const QVariant& barCode);
    qint32 GetCtgDefs(const QString& procedure, const QVariant& ctgId, QVariant& price, QVariant& currency);
    qint32 SetOperUser(const QVariant& userId, const QVariant& operId);

    // An error as the client receives it: a time-out keeps its own class.
    static RpcError toRpc(const DbError& e, const QString& prefix = {});

private:
    void requireLogin() const;
    // Closes the procedure, sets its name, refuses before a login, looks up its parameters.
    void begin(const QString& procedure);
    void logFailure(const DbError& e);

    PgSession& m_session;
    StoredProc m_proc;
    UserFn m_currentUser;
    LoggedInFn m_loggedIn;
    TEventLogger& m_logger;
};

} // namespace qrt::server
