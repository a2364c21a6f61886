/*
 * Decides how the server process runs and keeps the records an installation leaves behind.
 * parseCommandLine turns the arguments into HostSwitches, serviceModeChosen weighs them against
 * the account named in the installed unit, and InstallService and UninstallService write and
 * delete that unit. ClassRegistry holds nothing but a path: each call reads the whole file anew
 * and each change writes it back, so a registration of several values is several separate saves.
 * LockFile stands apart and ties an flock to the life of its object.
 */
#include "ServiceHost.h"

#include "ServerInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTextStream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace qrt::server {

namespace {

// "-INSTALL", "/install", "\Install" -> {prefix, word}.
bool splitSwitch(const QString& arg, QChar& prefix, QString& word)
{
    if (arg.size() < 2)
        return false;
    prefix = arg.at(0);
    if (prefix != u'-' && prefix != u'/' && prefix != u'\\')
        return false;
    // An unknown long option such as "--x" passes as the word "-X", which matches none of the
    // switches and is ignored.
    word = arg.mid(1).toUpper();
    return true;
}

// Account names compared without letter case; the system account is root.
QString canonicalAccount(const QString& name)
{
    const QString l = name.trimmed().toLower();
    // IsRunningAsService sends both names through here, so a unit with User=LocalSystem matches a
    // process running as root.
    if (l == u"localsystem" || l == u"system" || l == u"root")
        return QStringLiteral("root");
    return l;
}

using RegData = QMap<QString, QMap<QString, QString>>;

// Returns the key as it is spelled in the data, so that callers can index the case-sensitive map
// with it. An empty result means the key is absent.
QString findKey(const RegData& data, const QString& key)
{
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

RegData loadRegistry(const QString& path)
{
    RegData data;
    QFile f(path);
    // A file that cannot be opened reads as an empty record, which lets the first write create it.
    if (!f.open(QIODevice::ReadOnly))
        return data;
    QString section;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            // Keeps a key without values, so that hasKey finds it and the next save writes it
            // back.
            data[section];
        } else if (const qsizetype eq = line.indexOf(u'='); eq >= 0 && !section.isEmpty()) {
            // The first '=' splits the line: a value may contain more of them, a value name may
            // not. Lines ahead of the first section are dropped and disappear with the next save.
            data[section].insert(line.left(eq), line.mid(eq + 1));
        }
    }
    return data;
}

bool saveRegistry(const QString& path, const RegData& data)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the previous record as it was. A failed write is remembered and makes commit
    // return false, which is why write itself is not tested.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        out += '[' + it.key().toUtf8() + "]\n";
        for (auto v = it->cbegin(); v != it->cend(); ++v)
            out += v.key().toUtf8() + '=' + v.value().toUtf8() + '\n';
        out += '\n';
    }
    f.write(out);
    return f.commit();
}

} // namespace

HostSwitches parseCommandLine(const QStringList& args)
{
    HostSwitches s;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the following argument whatever it looks like: "--config --service" makes
        // "--service" the folder. As the last argument the option records an error and its target
        // keeps the old value.
        auto next = [&](QString& target) {
            if (i + 1 < args.size())
                target = args[++i];
            else
                s.errors << QStringLiteral("Не задано значение ключа %1").arg(a);
        };
        if (a == u"--config")
            next(s.configDir);
        else if (a == u"--listen")
            next(s.listen);
        else if (a == u"--unit-dir")
            next(s.unitDir);
        else if (a == u"--service")
            s.forceService = true;
        else if (a == u"--desktop")
            s.forceDesktop = true;
        else {
            QChar prefix;
            QString word;
            if (!splitSwitch(a, prefix, word))
                continue;
            // A backslash switch sets install or uninstall without the framework mark; installRun
            // then changes the class registration and leaves the unit alone. The |= below keeps a
            // mark that an earlier "/install" has set.
            const bool framework = prefix != u'\\';
            if (word == u"INSTALL") {
                s.install = true;
                s.frameworkInstall |= framework;
            } else if (word == u"UNINSTALL") {
                s.uninstall = true;
                s.frameworkUninstall |= framework;
            } else if (word == u"SILENT" && framework) {
                s.silent = true;
            }
            // REGSERVER, UNREGSERVER, EMBEDDING, AUTOMATION: nothing to do here.
        }
    }
    return s;
}

QString serviceStartAccount(const QString& unitDir)
{
    QFile f(QDir(unitDir).filePath(QString::fromLatin1(kUnitFileName)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // From here on a unit exists, and systemd runs a system unit without User= as root. The empty
    // string returned above stays reserved for a unit that could not be read.
    QString account = QStringLiteral("root");
    bool inService = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inService = line == u"[Service]";
        else if (inService && line.startsWith(QLatin1String("User=")))
            account = line.mid(5).trimmed();
    }
    return account.isEmpty() ? QStringLiteral("root") : account;
}

bool IsRunningAsService(const QString& unitDir, const QString& processUser)
{
    const QString account = serviceStartAccount(unitDir);
    // Without a unit there is no account to match, so the process counts as a desktop one unless a
    // switch decides otherwise.
    if (account.isEmpty())
        return false;
    return canonicalAccount(account) == canonicalAccount(processUser);
}

QString processUserName()
{
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    // A user id without a passwd entry gives its decimal number, which still matches a unit whose
    // User= holds that number.
    return QString::number(geteuid());
}

bool serviceModeChosen(const HostSwitches& s, const QString& unitDir, const QString& processUser)
{
    if (HasInstallSwitch(s))
        return true;
    // The order of the tests is the precedence: with --desktop and --service both given, this one
    // decides.
    if (s.forceDesktop)
        return false;
    if (s.forceService)
        return true;
    return IsRunningAsService(unitDir, processUser);
}

QString unitText(const UnitOptions& o)
{
    QString t;
    QTextStream out(&t);
    // The --service switch in ExecStart makes the started process choose service mode without
    // relying on the account comparison.
    out << "[Unit]\n"
        << "Description=" << kServiceDisplayName << "\n"
        << "After=network.target postgresql.service\n\n"
        << "[Service]\n"
        << "Type=simple\n"
        << "ExecStart=" << o.executable << " --service";
    if (!o.configDir.isEmpty())
        out << " --config " << o.configDir;
    out << "\n";
    // Leaving the line out is how root is expressed; serviceStartAccount reads such a unit back as
    // root.
    if (!o.user.isEmpty())
        out << "User=" << o.user << "\n";
    out << "Restart=on-failure\n"
        << "TimeoutStartSec=5\n\n"
        << "[Install]\n"
        << "WantedBy=multi-user.target\n";
    return t;
}

bool InstallService(const QString& unitDir, const UnitOptions& o, QString* error)
{
    const QString path = QDir(unitDir).filePath(QString::fromLatin1(kUnitFileName));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось записать %1: %2").arg(path, f.errorString());
        return false;
    }
    f.write(unitText(o).toUtf8());
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать %1: %2").arg(path, f.errorString());
        return false;
    }
    // Mode 0644 lets a process of another user read the unit; otherwise serviceStartAccount would
    // find nothing there.
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

bool UninstallService(const QString& unitDir, QString* error)
{
    const QString path = QDir(unitDir).filePath(QString::fromLatin1(kUnitFileName));
    // A unit that is not installed gets its own message. After either failure installRun stops
    // before it touches the class registration.
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Служба %1 не установлена").arg(QString::fromLatin1(kServiceName));
        return false;
    }
    QFile f(path);
    if (!f.remove()) {
        if (error)
            *error = QStringLiteral("Не удалось удалить %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QString GUIDToText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

RegistryError::RegistryError()
    : std::runtime_error("Ошибка Error")
{
}

ClassRegistry::ClassRegistry(QString path)
    : m_path(std::move(path))
{
}

void ClassRegistry::RegWriteClassesRoot(const QString& key, const QString& valueName, const QString& text)
{
    RegData data = loadRegistry(m_path);
    QString k = findKey(data, key);
    if (k.isEmpty())
        k = key;
    // "@" stands for the unnamed default value of a key, and value() makes the same substitution
    // when reading.
    data[k].insert(valueName.isEmpty() ? QStringLiteral("@") : valueName, text);
    if (!saveRegistry(m_path, data))
        throw RegistryError();
}

void ClassRegistry::RegDeleteClassesRoot(const QString& key)
{
    RegData data = loadRegistry(m_path);
    const QString k = findKey(data, key);
    // An absent key is no error and the file is not rewritten. A full unregistration depends on
    // this, as UnregisterAppID and UpdateRegistry delete some of the same keys.
    if (k.isEmpty())
        return;
    data.remove(k);
    saveRegistry(m_path, data); // the result is not examined
}

QString ClassRegistry::value(const QString& key, const QString& valueName) const
{
    const RegData data = loadRegistry(m_path);
    const QString k = findKey(data, key);
    if (k.isEmpty())
        return {};
    const auto& values = data[k];
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(valueName.isEmpty() ? QStringLiteral("@") : valueName, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

bool ClassRegistry::hasKey(const QString& key) const
{
    return !findKey(loadRegistry(m_path), key).isEmpty();
}

// The class id doubles as the application id, so both keys carry the same GUID.
void ClassRegistry::RegisterAppID(const QUuid& classId, const QString& serviceName)
{
    const QString id = GUIDToText(classId);
    RegWriteClassesRoot(QStringLiteral("AppID\\") + id, QStringLiteral("LocalService"), serviceName);
    RegWriteClassesRoot(QStringLiteral("CLSID\\") + id, QStringLiteral("AppID"), id);
}

void ClassRegistry::UnregisterAppID(const QUuid& classId)
{
    const QString id = GUIDToText(classId);
    RegDeleteClassesRoot(QStringLiteral("AppID\\") + id);
    // Removes the whole CLSID key and not just its AppID value, so the ProgID and the other values
    // go with it.
    RegDeleteClassesRoot(QStringLiteral("CLSID\\") + id);
}

void ClassRegistry::UpdateRegistry(bool doRegister, const QUuid& classId, const QString& progId)
{
    const QString id = GUIDToText(classId);
    const QString clsKey = QStringLiteral("CLSID\\") + id;
    if (doRegister) {
        // Each write is saved by itself, so a RegistryError halfway leaves the earlier values in
        // the file.
        RegWriteClassesRoot(clsKey, {}, progId);
        RegWriteClassesRoot(clsKey, QStringLiteral("ProgID"), progId);
        RegWriteClassesRoot(clsKey, QStringLiteral("AppID"), id);
        RegWriteClassesRoot(progId + QStringLiteral("\\CLSID"), {}, id);
        RegWriteClassesRoot(QStringLiteral("AppID\\") + id, {}, progId);
        RegWriteClassesRoot(clsKey, QStringLiteral("Sockets"), QStringLiteral("1"));
        RegWriteClassesRoot(clsKey, QStringLiteral("Web"), QStringLiteral("1"));
    } else {
        // Keys are flat section names: removing one does not remove others that begin with it, so
        // each is deleted by name.
        RegDeleteClassesRoot(clsKey);
        RegDeleteClassesRoot(progId + QStringLiteral("\\CLSID"));
        RegDeleteClassesRoot(QStringLiteral("AppID\\") + id);
    }
}

LockFile::~LockFile()
{
    // Closing the descriptor releases the flock; the file itself stays on disk.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LockFile::acquire(const QString& path)
{
    if (m_fd >= 0)
        return true;
    // O_CLOEXEC keeps programs started from this process from inheriting the descriptor and
    // holding the lock after the server has ended.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return false;
    // LOCK_NB gives false at once when another process holds the lock, instead of waiting for it.
    return ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

QString LockFile::defaultPath()
{
    // /run is normally writable for root alone. A root instance and one of another user therefore
    // lock different files and do not notice each other.
    const QString dir = geteuid() == 0 ? QStringLiteral("/run") : QDir::tempPath();
    return QDir(dir).filePath(QString::fromLatin1(kMutexName) + QStringLiteral(".lock"));
}

} // namespace qrt::server
