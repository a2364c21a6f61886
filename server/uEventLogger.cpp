/*
 * Passes log entries to an installed sink or, without one, to syslog, which is opened at the first
 * entry that needs it. Both paths take serverLock() briefly, and that mutex is not recursive, so
 * code that holds it must not log.
 */
#include "uEventLogger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>

#include <syslog.h>

namespace qrt::server {

QMutex& serverLock()
{
    static QMutex lock;
    return lock;
}

TEventLogger::TEventLogger(QString name)
    : m_name(std::move(name))
    , m_ident(m_name.toUtf8())
{
}

TEventLogger::~TEventLogger()
{
    if (m_registered)
        closelog();
}

TEventLogger::Sink TEventLogger::setSink(Sink sink)
{
    QMutexLocker lock(&serverLock());
    Sink old = std::move(m_sink);
    m_sink = std::move(sink);
    return old;
}

void TEventLogger::LogMessage(const QString& text, EventType type, int category, int id)
{
    const LogEntry entry{m_name, text, type, category, id};
    Sink sink;
    {
        QMutexLocker lock(&serverLock());
        // Copied so that the sink runs without the lock and may itself use serverLock().
        sink = m_sink;
    }
    if (sink) {
        try {
            sink(entry);
        } catch (...) {
        }
        // An entry given to a sink never reaches syslog, even if the sink threw.
        return;
    }
    writeSyslog(entry);
}

void TEventLogger::writeSyslog(const LogEntry& e)
{
    {
        QMutexLocker lock(&serverLock());
        if (!m_registered) {
            openlog(m_ident.constData(), LOG_PID, LOG_DAEMON);
            m_registered = true;
        }
    }
    const int priority = e.type == EventType::Error ? LOG_ERR : e.type == EventType::Warning ? LOG_WARNING : LOG_INFO;
    const QByteArray text = QStringLiteral("[category=%1 id=%2] %3").arg(e.category).arg(e.id).arg(e.text).toUtf8();
    // The fixed format keeps percent signs in the text from being read as conversions.
    syslog(priority, "%s", text.constData());
}

TEventLogger& eventLogger()
{
    static TEventLogger logger([] {
        if (auto* app = QCoreApplication::instance(); app && !app->applicationFilePath().isEmpty())
            return QFileInfo(app->applicationFilePath()).completeBaseName();
        return QStringLiteral("svc_Qort");
    }());
    return logger;
}

} // namespace qrt::server
