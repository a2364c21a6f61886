/*
 * Answers the login, identity, rights and data set calls of a client from values held in memory.
 * Server objects of both kinds read one shared FakeState, which a test fills to choose the answers
 * and reads to see which calls arrived and in what order. Starting FakeServers resets that state,
 * so a test changes it after the servers are up. Whether a login succeeded is kept in each server
 * object, apart from the shared state.
 */
#pragma once

// A small in-process stand-in for both servers ("svc_Qort.Qort" and
// "Mervane.Mervix") on one loopback port, on a thread of its own so that the
// test's thread may block on calls.

#include "RpcServer.h"
#include "ServerThread.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <functional>

namespace qrt::test {

// Used from the server's thread and the test's, hence the mutex, which the handlers hold for a
// whole request. The defaults stand both here and in reset(), so a changed one must be changed in
// both; the two business lists are filled by reset() alone.
struct FakeState {
    QMutex mutex;
    QStringList calls; // "CA:Member" / "FLT:Member" with arguments for the base-name calls
    QString user = QStringLiteral("ivan");
    QString password = QStringLiteral("secret");
    // What the filter server's DoLogin returns for the right name and password. Only 1 counts as
    // logged in, so 0 makes it refuse a user the application server accepted.
    int filterAnswer = 1;
    bool caLoginRaises = false;
    QSet<int> rights; // granted in any business
    QSet<QPair<int, int>> rightsInBusiness;
    // Looked up by BsnByID, while the list below feeds dsBsnByFunc; a test that adds a business
    // may need both.
    QHash<int, QString> businessNames;
    QList<QPair<int, QString>> businesses;
    QStringList closedDays;
    QList<QPair<QString, bool>> detailValues; // dsOrgDet: Val and DefDet

    void reset()
    {
        QMutexLocker lock(&mutex);
        calls.clear();
        user = QStringLiteral("ivan");
        password = QStringLiteral("secret");
        filterAnswer = 1;
        caLoginRaises = false;
        rights.clear();
        rightsInBusiness.clear();
        businessNames = {{1, QStringLiteral("Торговый дом")}, {2, QStringLiteral("Производство")}};
        businesses = {{1, QStringLiteral("Торговый дом")}, {2, QStringLiteral("Производство")}};
        closedDays.clear();
        detailValues.clear();
    }
    // Empties the log as it returns it, so a second take holds only the calls made since the
    // first.
    QStringList takeCalls()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
};

// One instance for the whole process: the function is inline, so every source file that includes
// the header reaches the same static.
inline FakeState& fakeState()
{
    static FakeState s;
    return s;
}

// Plays either server: the flag given at creation selects the log's prefix and whose login answer
// is used.
class FakeServerObject : public RpcObject {
public:
    explicit FakeServerObject(bool filter)
        : m_filter(filter)
    {
    }

    CallOutcome call(const QString& member, QVariantList& args) override
    {
        FakeState& s = fakeState();
        // Held until the return. The mutex is not recursive, so calling reset() or takeCalls()
        // from inside a handler would deadlock.
        QMutexLocker lock(&s.mutex);
        const QString tag = m_filter ? QStringLiteral("FLT:") : QStringLiteral("CA:");
        QString entry = tag + member;
        // Only these two calls are logged with their arguments: SetBaseName on the filter server
        // becomes "FLT:SetBaseName(dbhost,SA,pw)", while a login is logged as plain "FLT:DoLogin".
        if (member == u"LC_SetBaseName" || member == u"SetBaseName") {
            QStringList parts;
            for (const QVariant& a : args)
                parts << a.toString();
            entry += u'(' + parts.join(u',') + u')';
        }
        // Logged before the member is looked at, so a login that raises is recorded too.
        s.calls << entry;
        CallOutcome out;
        if (member == u"DoLogin") {
            if (!m_filter && s.caLoginRaises)
                throw RpcError(RpcError::Kind::Server, QStringLiteral("Ошибка при подключени к базе demo отказ"));
            const bool good = args.value(0).toString() == s.user && args.value(1).toString() == s.password;
            out.result = good ? (m_filter ? s.filterAnswer : 1) : 0;
            // Follows the latest attempt: a refused DoLogin also clears a flag set by an earlier
            // one.
            m_loggedIn = out.result.toInt() == 1;
        } else if (member == u"LC_SetBaseName" || member == u"SetBaseName") {
        } else if (member == u"FIO") {
            out.result = QStringLiteral("Иванов Иван Иванович");
        } else if (member == u"id_User") {
            out.result = 7;
        } else if (member == u"isPPP") {
            out.result = false;
        } else if (member == u"Rights_GetUserRights") {
            const int right = args.value(0).toInt();
            const QVariant bsn = args.value(1);
            // Right 2 granted in any business answers 2, another granted right 1, and a right not
            // in the set 0.
            int r = s.rights.contains(right) ? (right == 2 ? 2 : 1) : 0;
            // Looked at only when the caller passes a business: the pair {5, 2} grants right 5 in
            // business 2, and a call with a null business does not see it.
            if (!isNullish(bsn) && s.rightsInBusiness.contains({right, bsn.toInt()}))
                r = 1;
            out.result = r;
        } else if (member == u"Rights_GetFuncName") {
            out.result = QStringLiteral("Функция %1").arg(args.value(0).toInt());
        } else if (member == u"BsnByID") {
            const int id = args.value(0).toInt();
            out.result = s.businessNames.contains(id) ? 1 : 0;
            // The name travels back through the second argument, and byRef lists its index, 1, as
            // one to return. An unknown id gives result 0 and an empty name.
            args[1] = s.businessNames.value(id);
            out.byRef = {1};
        } else {
            rpc::unknownMember(member);
        }
        return out;
    }

    ProviderOutcome provider(const ProviderRequest& request) override
    {
        FakeState& s = fakeState();
        QMutexLocker lock(&s.mutex);
        ProviderOutcome out;
        const bool bsn = request.provider.compare(u"dsBsnByFunc", Qt::CaseInsensitive) == 0;
        const bool days = request.provider.compare(u"dsClsdDayList", Qt::CaseInsensitive) == 0;
        const bool details = request.provider.compare(u"dsOrgDet", Qt::CaseInsensitive) == 0;
        if (!bsn && !days && !details)
            rpc::unknownProvider(request.provider);
        if (request.op == ProviderOp::GetParams) {
            out.params << ProviderParam{
                QStringLiteral("@RETURN_VALUE"), QVariant(), QStringLiteral("I"), ParamDirection::ReturnValue};
            // Common to all three providers; the business list then adds @UID, and the details add
            // @DT and @id_Doc_Org.
            out.params << ProviderParam{QStringLiteral("@id_User"), QVariant(), QStringLiteral("I")};
            if (bsn)
                out.params << ProviderParam{QStringLiteral("@UID"), QVariant(), QStringLiteral("I")};
            if (details)
                out.params << ProviderParam{QStringLiteral("@DT"), QVariant(), QStringLiteral("I")}
                           << ProviderParam{QStringLiteral("@id_Doc_Org"), QVariant(), QStringLiteral("I")};
            return out;
        }
        if (request.op != ProviderOp::GetRecords)
            throw RpcError(RpcError::Kind::Server, QStringLiteral("не поддерживается"));
        if (bsn) {
            out.packet.fields = {*FieldDef::fromNotation(u"id_business I"), *FieldDef::fromNotation(u"Name S50")};
            for (const auto& [id, name] : s.businesses)
                out.packet.rows << Row{id, name};
        } else if (details) {
            out.packet.fields = {*FieldDef::fromNotation(u"Val S50"), *FieldDef::fromNotation(u"DefDet B")};
            for (const auto& [val, def] : s.detailValues)
                out.packet.rows << Row{val, def};
        } else {
            // dsClsdDayList is the one provider left here, since the other two have branches of
            // their own.
            out.packet.fields = {*FieldDef::fromNotation(u"Name S50")};
            for (const QString& name : s.closedDays)
                out.packet.rows << Row{name};
        }
        return out;
    }

    // call() does not consult this, so the base name calls are answered before a login as well.
    bool authenticated() const override { return m_loggedIn; }

private:
    bool m_filter;
    bool m_loggedIn = false;
};

// Both fake servers on one server thread; a connection not logged in within
// loginTimeoutMs is closed (0: never).
class FakeServers : public ServerThread {
public:
    explicit FakeServers(int loginTimeoutMs = 0)
        : ServerThread([loginTimeoutMs](RpcServer& server, QString*) {
            // Runs at every start, so a second FakeServers in the same test also clears what the
            // first one logged.
            fakeState().reset();
            server.setLoginTimeout(loginTimeoutMs);
            server.registerClass(QStringLiteral("svc_Qort.Qort"),
                [](const RpcPeer&) { return std::make_unique<FakeServerObject>(false); });
            server.registerClass(QStringLiteral("Mervane.Mervix"),
                [](const RpcPeer&) { return std::make_unique<FakeServerObject>(true); });
            // Port 0 lets the system pick a free port, so several servers can run side by side;
            // port() tells the client which one it got.
            return server.listen(QHostAddress::LocalHost, 0);
        })
    {
    }
};

} // namespace qrt::test
