/*
 * Reads the ini file into the settings that the server and each connection use. Unknown database
 * keywords stop the reading with a message, while search numbers that make no sense fall back to
 * the values already in the settings. Nothing is stored until the [Database] keys have passed, so
 * a false result leaves the settings as they were.
 */
#include "MervixSettings.h"

#include <QDir>

namespace qrt::filtersrv {

namespace {

// A positive number from a section, else the fallback.
int positive(const QHash<QString, QString>& section, const char* key, int fallback)
{
    // Missing, "abc", "0" and "-5" all give the fallback, so a zero cannot be used to switch a
    // limit off.
    bool ok = false;
    const int v = section.value(QString::fromLatin1(key)).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

bool ReadMervixSettings(const QString& configDir, MervixSettings& settings, QString* error)
{
    const QString path = QDir(configDir).filePath(QString::fromLatin1(MervixSettings::kIniFile));
    const auto ini = server::ReadIniFile(path);
    if (!ini) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл настроек %1").arg(path);
        return false;
    }
    const auto db = ini->value(QStringLiteral("database"));
    // A misspelt keyword would otherwise go unnoticed and leave its default in force; the message
    // names the key and the file.
    for (auto it = db.cbegin(); it != db.cend(); ++it) {
        static const QStringList known{"host", "port", "dbname", "user", "password"};
        if (!known.contains(it.key())) {
            if (error)
                *error = QStringLiteral("Неизвестный параметр %1 в разделе [Database] файла %2").arg(it.key(), path);
            return false;
        }
    }
    server::ServerSettings& s = settings.database;
    s.configDir = configDir;
    const QString port = db.value(QStringLiteral("port"));
    const QString host = db.value(QStringLiteral("host"), QStringLiteral("/var/run/postgresql"));
    // Host "db1" with port "5433" gives "db1,5433"; without a port the host stands alone. The
    // default host is a directory, which libpq takes as the place of a Unix socket.
    s.install.dbServer = port.isEmpty() ? host : host + u',' + port;
    s.install.catalog = db.value(QStringLiteral("dbname"));
    s.install.login = db.value(QStringLiteral("user"));
    s.install.password = db.value(QStringLiteral("password"));
    // Without a password the same values serve the login over the socket.
    s.install.integratedServer = s.install.dbServer;
    s.install.integratedCatalog = s.install.catalog;
    s.install.integratedUser = s.install.login;
    settings.limits = ConnectionLimits::fromSection(ini->value(QStringLiteral("server")));
    const auto search = ini->value(QStringLiteral("search"));
    // The present values serve as fallbacks, so a file without [Search] keeps 30 seconds and
    // 100000 rows.
    settings.search.role = search.value(QStringLiteral("role"), settings.search.role);
    settings.search.timeoutSeconds = positive(search, "timeoutseconds", settings.search.timeoutSeconds);
    settings.search.rowCap = positive(search, "rowcap", settings.search.rowCap);
    return true;
}

} // namespace qrt::filtersrv
