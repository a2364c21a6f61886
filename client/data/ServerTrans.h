#pragma once

// One client transaction on the application server, spanning several calls
// of one connection. Errors of the server reach the caller.

#include <QString>

#include <functional>

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

// Calls a transaction member of the server by name, without arguments.
using ServerTransCall = std::function<void(const QString& member)>;

void BeginServerTrans(RpcConnection& connection);
void CommitServerTrans(RpcConnection& connection);
void RollbackServerTrans(RpcConnection& connection);

// The save bracket: begins at construction, commit() commits, and a scope
// left without commit (an error on the way) rolls back. A failing rollback
// never hides the error that caused it.
class ServerTransaction {
public:
    explicit ServerTransaction(RpcConnection& connection);
    explicit ServerTransaction(ServerTransCall call);
    ~ServerTransaction();
    ServerTransaction(const ServerTransaction&) = delete;
    ServerTransaction& operator=(const ServerTransaction&) = delete;

    void commit();
    // Rolls back now; errors of the rollback reach the caller.
    void rollback();
    bool isOpen() const { return m_open; }

private:
    ServerTransCall m_call;
    bool m_open = false;
};

// Runs fn inside one server transaction: commits when it returns, rolls back
// and passes the error on when it throws.
void RunInServerTrans(RpcConnection& connection, const std::function<void()>& fn);
void RunInServerTrans(const ServerTransCall& call, const std::function<void()>& fn);

} // namespace qrt::client
