#pragma once

// An RpcServer on a thread of its own, so the test's or the benchmark's
// thread may block on calls: set up on that thread by the caller's function,
// stopped when it goes out of scope.

#include "RpcServer.h"

#include <QString>
#include <QThread>

#include <functional>

namespace qrt::test {

class ServerThread {
public:
    // Registers classes and starts listening; false (with the reason) when it could not.
    using SetUp = std::function<bool(RpcServer& server, QString* error)>;

    explicit ServerThread(const SetUp& setUp);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; } // 0 when it did not start

    // Runs f on the server's thread and waits for it.
    void run(const std::function<void(RpcServer& server)>& f);

private:
    QThread m_thread;
    QObject* m_context = nullptr;
    RpcServer* m_server = nullptr;
    bool m_ok = false;
    QString m_error;
    quint16 m_port = 0;
};

} // namespace qrt::test
