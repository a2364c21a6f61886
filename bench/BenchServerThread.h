// An RpcServer on a thread of its own for a benchmark, set up on that thread by
// the caller's function; stopped when it goes out of scope.
#pragma once

#include "RpcServer.h"

#include <QThread>

#include <functional>

namespace qrt::bench {

class ServerThread {
public:
    // Registers classes and starts listening; false (with the reason) when it could not.
    using SetUp = std::function<bool(RpcServer& server, QString* error)>;

    explicit ServerThread(const SetUp& setUp)
    {
        m_thread.start();
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [&] {
                m_server = new RpcServer;
                if (setUp(*m_server, &m_error))
                    m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                delete m_server;
                delete m_context;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    quint16 port() const { return m_port; } // 0 when it did not start
    const QString& error() const { return m_error; }

private:
    QThread m_thread;
    QObject* m_context = new QObject;
    RpcServer* m_server = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace qrt::bench
