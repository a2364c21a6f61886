/*
 * Loads the application server's settings from a folder and turns them into the values a database
 * connection starts with. ServerSettings::load begins with the defaults of the struct and
 * overwrites them with what the conf file holds; initialConnection then lays the key file, or
 * without one the INI section, over the installation values. The file readers lower-case the names
 * they find, so lookups here use lower-case literals. load has to run before initialConnection,
 * because it sets the folder to search and may replace the key byte.
 */
#include "ServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qrt::server {

namespace {

// Control characters below 32 count besides Unicode spaces, so a stray 0x01 at the edge of the
// decoded text goes too.
bool isTrimmable(QChar c)
{
    return c.isSpace() || c.unicode() < 32;
}

QString trimAll(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isTrimmable(s.at(b)))
        ++b;
    // The test e > b stops the scan when the text holds nothing but trimmable characters: b has
    // already reached e, and mid returns an empty string.
    while (e > b && isTrimmable(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

bool toBool(const QString& v)
{
    const QString l = v.trimmed().toLower();
    // Any other word, and an empty or missing value, reads as false, so a flag stays off unless
    // the file turns it on.
    return l == u"1" || l == u"true" || l == u"yes" || l == u"on";
}

} // namespace

std::optional<QHash<QString, QString>> ReadScrambledFile(const QString& path, quint8 keyByte)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = f.readAll();
    // XOR with the same byte undoes itself, so this loop mirrors the one in WriteScrambledFile.
    // The zero byte can be searched for only afterwards, since a zero of the clear text is stored
    // as keyByte.
    for (auto& b : data)
        b = char(quint8(b) ^ keyByte);
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    const QString text = trimAll(QString::fromUtf8(data));
    QHash<QString, QString> values;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const qsizetype eq = raw.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = raw.left(eq).trimmed().toLower();
        // The first line with a given name wins, while in ReadIniFile the last one does. Only the
        // name is trimmed, so the value keeps its spaces, except at the very end of the text,
        // where trimAll has cut them.
        if (!values.contains(name))
            values.insert(name, raw.mid(eq + 1));
    }
    return values;
}

bool WriteScrambledFile(const QString& path, const QList<std::pair<QString, QString>>& values, quint8 keyByte)
{
    QByteArray data;
    // A value must not hold a line break or a zero character, because ReadScrambledFile splits at
    // the one and stops at the other.
    for (const auto& [name, value] : values)
        data += (name + u'=' + value + QStringLiteral("\r\n")).toUtf8();
    for (auto& b : data)
        b = char(quint8(b) ^ keyByte);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile buffers its output, so a full disk may show up only in flush; both results count.
    return f.write(data) == data.size() && f.flush();
}

std::optional<IniData> ReadIniFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    IniData ini;
    QString section;
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            // operator[] creates the section even when no key follows, so a bare header appears in
            // the result.
            ini[section];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // Keys ahead of the first header go to the section with the empty name. A repeated key
        // replaces the earlier value, and a section opened twice is merged.
        ini[section].insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return ini;
}

std::pair<QString, QString> splitServer(const QString& server)
{
    const QString s = server.trimmed();
    qsizetype sep = s.lastIndexOf(u',');
    // A colon splits only when it is the single one, which keeps an IPv6 address such as ::1
    // whole. A comma takes precedence: "db1,5433" and "db1:5433" both give {db1, 5433}.
    if (sep < 0 && !s.startsWith(u'/') && s.count(u':') == 1)
        sep = s.indexOf(u':');
    if (sep < 0)
        return {s, QString()};
    return {s.left(sep).trimmed(), s.mid(sep + 1).trimmed()};
}

QString ServerSettings::defaultConfigDir()
{
    if (QFileInfo(QStringLiteral("/etc/svc_Qort")).isDir())
        return QStringLiteral("/etc/svc_Qort");
    return QCoreApplication::applicationDirPath();
}

ServerSettings ServerSettings::load(const QString& configDir)
{
    ServerSettings s;
    s.configDir = configDir;
    const auto ini = ReadIniFile(QDir(configDir).filePath(QString::fromLatin1(kConfFile)));
    if (!ini)
        return s;
    const auto server = ini->value(QStringLiteral("server"));
    const auto inst = ini->value(QStringLiteral("install"));
    // A missing key leaves the default in place, whereas a key with an empty value clears it.
    auto take = [](const QHash<QString, QString>& sec, const char* key, QString& target) {
        const auto it = sec.find(QString::fromLatin1(key));
        if (it != sec.end())
            target = it.value();
    };
    if (const QString listen = server.value(QStringLiteral("listen")); !listen.isEmpty()) {
        const qsizetype colon = listen.lastIndexOf(u':');
        // "localhost:8080" sets host and port, while a plain "8080" changes the port and keeps the
        // default host.
        if (colon > 0) {
            s.listenHost = listen.left(colon);
            s.listenPort = quint16(listen.mid(colon + 1).toUInt());
        } else {
            s.listenPort = quint16(listen.toUInt());
        }
    }
    take(server, "tlscertificate", s.tlsCertificate);
    take(server, "tlskey", s.tlsKey);
    for (const QString& c : server.value(QStringLiteral("allowedcatalogs")).split(u',', Qt::SkipEmptyParts))
        s.allowedCatalogs << c.trimmed();
    s.allowClientServerChange = toBool(server.value(QStringLiteral("allowclientserverchange")));
    s.limits = ConnectionLimits::fromSection(server);

    take(inst, "defaultserver", s.install.dbServer);
    take(inst, "catalog", s.install.catalog);
    take(inst, "login", s.install.login);
    take(inst, "defaultpassword", s.install.password);
    take(inst, "integratedserver", s.install.integratedServer);
    take(inst, "integratedcatalog", s.install.integratedCatalog);
    take(inst, "integrateduser", s.install.integratedUser);
    // Hexadecimal needs the 0x prefix: "0x1F" and "31" both give 31. Text that does not parse, or
    // a number above 255, leaves the default byte.
    if (const QString kb = inst.value(QStringLiteral("keybyte")); !kb.isEmpty()) {
        bool ok = false;
        const uint v
            = kb.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? kb.mid(2).toUInt(&ok, 16) : kb.toUInt(&ok, 10);
        if (ok && v < 256)
            s.install.keyByte = quint8(v);
    }
    return s;
}

ConnectionSettings ServerSettings::initialConnection() const
{
    ConnectionSettings c{install.dbServer, install.catalog, install.login, install.password};
    const QDir dir(configDir);
    const QString keyFile = dir.filePath(QString::fromLatin1(kKeyFile));
    // Once the key file exists the INI file is not consulted, even if the key file cannot be
    // opened; the installation values are returned then. The catalog comes from them in every
    // case.
    if (QFileInfo::exists(keyFile)) {
        if (const auto values = ReadScrambledFile(keyFile, install.keyByte)) {
            // A missing name gives an empty value all the same.
            c.server = values->value(QStringLiteral("db"));
            c.login = values->value(QStringLiteral("username"));
            c.password = values->value(QStringLiteral("password"));
        }
        return c;
    }
    if (const auto ini = ReadIniFile(dir.filePath(QString::fromLatin1(kIniFile)))) {
        const auto base = ini->value(QStringLiteral("base"));
        c.server = base.value(QStringLiteral("db"), QStringLiteral("127.0.0.1"));
        c.login = base.value(QStringLiteral("username"), QStringLiteral("sa"));
        c.password = base.value(QStringLiteral("password"), install.password);
    }
    return c;
}

bool ServerSettings::catalogAllowed(const QString& catalog) const
{
    // The comparison is exact, letter case included. A list that is not empty replaces the
    // installation catalog, which must then be listed itself to stay allowed.
    if (allowedCatalogs.isEmpty())
        return catalog == install.catalog;
    return allowedCatalogs.contains(catalog);
}

} // namespace qrt::server
