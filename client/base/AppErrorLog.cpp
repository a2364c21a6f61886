/*
 * Keeps a short text log of errors and shows them to the user. AppException passes the kind and
 * text of an error to ErrorLog::append, then opens a message box whose text may carry a lead-in.
 * append rewrites the whole file under a lock file, dropping the oldest lines. The path and the
 * user name are process-wide, so lines logged before setUserName carry an empty name.
 */
#include "AppErrorLog.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "RpcError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace qrt::client {

namespace {
QString g_path;
QString g_userName;

QString defaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Vexlor_QRT/Error.log");
}
} // namespace

QString ErrorLog::path()
{
    return g_path.isEmpty() ? defaultPath() : g_path;
}

void ErrorLog::setPath(const QString& path)
{
    g_path = path;
}

void ErrorLog::setUserName(const QString& fio)
{
    g_userName = fio;
}

QString ErrorLog::userName()
{
    return g_userName;
}

bool ErrorLog::append(const QString& kind, const QString& message)
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Several clients of one user share the file: rewrite it under a lock.
    QLockFile lock(file + QStringLiteral(".lock"));
    // A lock older than 10 seconds counts as abandoned. The wait for a live one ends after 2
    // seconds, and the entry is then dropped so that the client does not hang.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(2000))
        return false;

    QStringList lines;
    QFile in(file);
    if (in.exists()) {
        // ReadWrite, though the file is only read here, makes a write-protected log fail before
        // anything is changed.
        if (!in.open(QIODevice::ReadWrite))
            return false;
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        // The file ends with a line break, so "a\nb\n" splits into "a", "b" and an empty element;
        // kept, that element would put a blank line before the new entry.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        in.close();
    }
    const QLocale ru(QLocale::Russian);
    const QDateTime now = QDateTime::currentDateTime();
    lines.append(kind + QLatin1Char(' ') + ru.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + ru.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") + g_userName + QStringLiteral(" - ")
        + message);
    while (lines.size() > kMaxLines)
        lines.removeFirst();

    // QSaveFile writes to a temporary file and replaces the log only in commit, so a failed write
    // leaves the old log whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(lines.join(QLatin1Char('\n')).toUtf8());
    out.write("\n");
    return out.commit();
}

QString ErrorKindName(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RpcError*>(&e)) {
        switch (r->kind()) {
        case RpcError::Kind::Connection:
            return QStringLiteral("ConnectionError");
        case RpcError::Kind::DatabaseTimeout:
            return QStringLiteral("DatabaseTimeout");
        case RpcError::Kind::Server:
            return QStringLiteral("ServerError");
        }
    }
    if (dynamic_cast<const UserError*>(&e))
        return QStringLiteral("UserError");
    if (dynamic_cast<const CodecError*>(&e))
        return QStringLiteral("FormatError");
    return QStringLiteral("Error");
}

QString ErrorDisplayText(const std::exception& e)
{
    const QString message = ActionGuard::errorText(e);
    const auto* r = dynamic_cast<const RpcError*>(&e);
    // The text is searched too, so an error of another type with such a message gets the same
    // lead-in. The connection test comes first and wins when both match.
    if ((r && r->kind() == RpcError::Kind::Connection) || message.contains(QStringLiteral("Windows socket error"))
        || message.contains(QStringLiteral("Variant does not reference an automation object")))
        return QStringLiteral("Ошибка связи с сервером\n") + message;
    if ((r && r->kind() == RpcError::Kind::DatabaseTimeout) || message.contains(QStringLiteral("Timeout expired")))
        return QStringLiteral("Превышено время выполнения запроса к базе.\n") + message;
    return message;
}

void AppException(const std::exception& e)
{
    // Two separate try blocks: a failure to log must not keep the message box from appearing, and
    // neither failure may leave the handler.
    try {
        ErrorLog::append(ErrorKindName(e), ActionGuard::errorText(e));
    } catch (...) {
    }
    try {
        DialogService::error(DialogService::applicationCaption(), ErrorDisplayText(e));
    } catch (...) {
    }
}

} // namespace qrt::client
