/*
 * Runs an RpcServer's whole life on one worker thread: each step is posted to a context object
 * living there, and the caller blocks until it finishes.
 */
#include "ServerThread.h"

namespace qrt::test {

ServerThread::ServerThread(const SetUp& setUp)
    : m_context(new QObject)
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_server = new RpcServer;
            m_ok = setUp(*m_server, &m_error);
            if (m_ok)
                m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ServerThread::~ServerThread()
{
    // Deletion happens on the thread the server lives in, so it must come before quit ends the
    // event loop that runs this call.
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

void ServerThread::run(const std::function<void(RpcServer& server)>& f)
{
    // Must not be called from the server's own thread: a blocking queued call to itself deadlocks.
    QMetaObject::invokeMethod(
        m_context, [&] { f(*m_server); }, Qt::BlockingQueuedConnection);
}

} // namespace qrt::test
