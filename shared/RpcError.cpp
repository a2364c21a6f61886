/*
 * Builds the transport's two exception types and maps error kinds to their wire names and back.
 * Each exception also keeps its text as UTF-8, so that what() can return a pointer that lives as
 * long as the exception.
 */
#include "RpcError.h"

namespace qrt {

// m_utf8 is converted from m_message, so m_message has to stay declared first in the class.
RpcError::RpcError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

QString RpcError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Connection:
        return QStringLiteral("Connection");
    case Kind::Server:
        return QStringLiteral("Server");
    case Kind::DatabaseTimeout:
        return QStringLiteral("DatabaseTimeout");
    }
    return QStringLiteral("Server");
}

// An unknown name returns false and leaves kind untouched.
bool RpcError::kindFromName(const QString& name, Kind& kind)
{
    for (Kind k : {Kind::Connection, Kind::Server, Kind::DatabaseTimeout}) {
        if (name == kindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

CodecError::CodecError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

} // namespace qrt
