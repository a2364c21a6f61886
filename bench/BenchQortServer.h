// svc_Qort on a thread of its own for a benchmark: listens on a free loopback
// port over the private cluster's database db; stopped when it goes out of scope.
#pragma once

#include "RpcServer.h"
#include "ServerSettings.h"
#include "svc_QortObject.h"

#include <QByteArray>
#include <QThread>

namespace qrt::bench {

class QortServerThread {
public:
    explicit QortServerThread(const QByteArray& db)
    {
        server::ServerSettings settings;
        settings.install.dbServer = qEnvironmentVariable("QRT_PGHOST") + u',' + qEnvironmentVariable("QRT_PGPORT");
        settings.install.catalog = QString::fromLatin1(db);
        settings.install.login = qEnvironmentVariable("QRT_PGUSER");
        settings.install.password = QStringLiteral("x");
        settings.listenHost = QStringLiteral("127.0.0.1");
        settings.listenPort = 0;
        m_thread.start();
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [&] {
                m_server = new RpcServer;
                if (server::startQortServer(*m_server, settings, &m_error))
                    m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~QortServerThread()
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

    QortServerThread(const QortServerThread&) = delete;
    QortServerThread& operator=(const QortServerThread&) = delete;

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
