/*
 * Sends begin, commit and rollback to the server by member name, either singly through the free
 * functions or as a scope guard that tracks whether a transaction is open. RunInServerTrans builds
 * on the guard.
 */
#include "ServerTrans.h"

#include "RpcConnection.h"

namespace qrt::client {

namespace {

ServerTransCall callerOf(RpcConnection& connection)
{
    // Captures the connection by reference, so it must outlive any guard built from it.
    return [&connection](const QString& member) { connection.call(member); };
}

} // namespace

void BeginServerTrans(RpcConnection& connection)
{
    connection.call(QStringLiteral("BeginTruns"));
}

void CommitServerTrans(RpcConnection& connection)
{
    connection.call(QStringLiteral("CommitTrans"));
}

void RollbackServerTrans(RpcConnection& connection)
{
    connection.call(QStringLiteral("RollbackTrans"));
}

ServerTransaction::ServerTransaction(RpcConnection& connection)
    : ServerTransaction(callerOf(connection))
{
}

ServerTransaction::ServerTransaction(ServerTransCall call)
    : m_call(std::move(call))
{
    m_call(QStringLiteral("BeginTruns"));
    // Set only after the begin call returned; if that call throws, no destructor runs and nothing
    // is rolled back.
    m_open = true;
}

ServerTransaction::~ServerTransaction()
{
    if (!m_open)
        return;
    m_open = false;
    try {
        m_call(QStringLiteral("RollbackTrans"));
    } catch (...) {
        // The error that left the scope is the one the user must see.
    }
}

void ServerTransaction::commit()
{
    if (!m_open)
        return;
    m_call(QStringLiteral("CommitTrans"));
    // Cleared after the call, so a commit that throws leaves the destructor to roll back.
    m_open = false;
}

void ServerTransaction::rollback()
{
    if (!m_open)
        return;
    // Cleared before the call, so a rollback that throws is not tried again by the destructor.
    m_open = false;
    m_call(QStringLiteral("RollbackTrans"));
}

void RunInServerTrans(RpcConnection& connection, const std::function<void()>& fn)
{
    RunInServerTrans(callerOf(connection), fn);
}

void RunInServerTrans(const ServerTransCall& call, const std::function<void()>& fn)
{
    ServerTransaction trans(call);
    fn();
    trans.commit();
}

} // namespace qrt::client
