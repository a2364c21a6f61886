#pragma once

// The server's event log: entries go to syslog with their type, category and
// id kept in the text; tests replace the sink to capture them.

#include <QMutex>
#include <QString>

#include <functional>

namespace qrt::server {

enum class EventType { Error, Warning, Information };

struct LogEntry {
    QString source;
    QString text;
    EventType type = EventType::Error;
    int category = 0;
    int id = 0;
};

// The one lock of the server: guards the host's list of live data modules and
// the first registration of the event source.
QMutex& serverLock();

class TEventLogger {
public:
    using Sink = std::function<void(const LogEntry&)>;

    explicit TEventLogger(QString name);
    ~TEventLogger();
    TEventLogger(const TEventLogger&) = delete;
    TEventLogger& operator=(const TEventLogger&) = delete;

    const QString& name() const { return m_name; }
    // Writes one entry; failures of the sink are ignored.
    void LogMessage(const QString& text, EventType type = EventType::Error, int category = 0, int id = 0);

    // Replaces the sink (an empty function restores syslog); returns the old one.
    Sink setSink(Sink sink);

private:
    void writeSyslog(const LogEntry& e);

    QString m_name;
    QByteArray m_ident; // openlog keeps the pointer
    bool m_registered = false;
    Sink m_sink;
};

// The global instance, named after the program file.
TEventLogger& eventLogger();

} // namespace qrt::server
