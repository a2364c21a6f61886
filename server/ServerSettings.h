#pragma once

// Settings of the application server: the installation defaults of the
// database connection, Key.ack, the INI section Base, and the server's own
// settings file (listen address, TLS, allowed catalogs).

#include "ConnectionLimits.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace qrt::server {

// Values the installation decides; none of them is compiled-in secret.
struct InstallDefaults {
    QString dbServer = QStringLiteral("/var/run/postgresql"); // host[,port] or socket folder
    QString catalog = QStringLiteral("JMV_MBase");
    QString login = QStringLiteral("sa");
    QString password; // from the settings file only
    QString integratedServer = QStringLiteral("/var/run/postgresql");
    QString integratedCatalog = QStringLiteral("JMV_MBase");
    QString integratedUser; // empty: the process's own user
    quint8 keyByte = 0xA7; // Key.ack scrambling byte
};

// One data module's connection values.
struct ConnectionSettings {
    QString server;
    QString catalog;
    QString login;
    QString password;
};

struct ServerSettings {
    static constexpr const char* kConfFile = "svc_Qort.conf";
    static constexpr const char* kIniFile = "svc_Qort.ini";
    static constexpr const char* kKeyFile = "Key.ack";

    QString configDir;
    InstallDefaults install;
    QString listenHost = QStringLiteral("127.0.0.1");
    quint16 listenPort = 211;
    QString tlsCertificate;
    QString tlsKey;
    QStringList allowedCatalogs; // empty: only the installation catalog
    bool allowClientServerChange = false; // may SetBaseName change server, login, password
    ConnectionLimits limits; // connections kept open, with and without a login

    // Reads svc_Qort.conf of the folder when present; defaults otherwise.
    static ServerSettings load(const QString& configDir);
    // The folder a server without --config uses.
    static QString defaultConfigDir();

    // Installation defaults, then Key.ack, otherwise the INI section Base.
    ConnectionSettings initialConnection() const;
    bool catalogAllowed(const QString& catalog) const;
};

// Key.ack: every byte XOR keyByte; the text up to the first zero byte, trimmed,
// holds Name=Value lines. Names come back in lower case. nullopt when the file
// cannot be read.
std::optional<QHash<QString, QString>> ReadScrambledFile(const QString& path, quint8 keyByte);
// Writes Name=Value lines scrambled, file mode 0600.
bool WriteScrambledFile(const QString& path, const QList<std::pair<QString, QString>>& values, quint8 keyByte);

// A small INI reader: section and key names in lower case, values trimmed;
// lines starting with ';' or '#' are comments.
using IniData = QHash<QString, QHash<QString, QString>>;
std::optional<IniData> ReadIniFile(const QString& path);

// "host,port" or "host:port" (not for socket folders) split for libpq.
std::pair<QString, QString> splitServer(const QString& server);

} // namespace qrt::server
