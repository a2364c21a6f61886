#pragma once

// The one error type of the transport: a failure with its class and the
// exact text the user must see.

#include <QByteArray>
#include <QString>

#include <exception>

namespace qrt {

class RpcError : public std::exception {
public:
    enum class Kind {
        Connection, // socket failure, lost connection, malformed answer
        Server, // the served object refused or failed the call
        DatabaseTimeout, // the database cancelled a statement on its time-out
    };

    RpcError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // "Connection", "Server", "DatabaseTimeout": the names on the wire.
    static QString kindName(Kind kind);
    static bool kindFromName(const QString& name, Kind& kind);

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};

// Malformed bytes: a frame, a message, a packet or a file that does not
// follow the format. The message is Russian and names what was wrong.
class CodecError : public std::exception {
public:
    explicit CodecError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace qrt
