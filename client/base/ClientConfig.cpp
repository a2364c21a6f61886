/*
 * Reads and writes two stores: one section of an INI file and the option switches under a
 * registry-like key. ReadAppServerConfig turns the section into a map with lower-case keys and
 * lays its values over the defaults. WriteServerAddress edits the file as a list of lines, so
 * comments, other keys and other sections survive. The switches live in one process-wide object
 * that LoadSwitches fills and StoreSwitches saves; until the load it holds the defaults of its
 * struct.
 */
#include "ClientConfig.h"

#include "QrtValue.h"
#include "RegistrySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTextStream>

namespace qrt::client {

namespace {

QString g_iniPath;

const QString kSection = QStringLiteral("AppServer");

// A file that cannot be opened gives an empty list, the same as an empty file, so a missing INI
// file simply leaves the defaults in force.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

bool isSectionLine(const QString& trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

bool isOurSection(const QString& trimmed)
{
    // Drops the brackets and the blanks inside them and ignores case, so "[ appserver ]" matches
    // too. Call it only for a line that isSectionLine accepted.
    return trimmed.mid(1, trimmed.size() - 2).trimmed().compare(kSection, Qt::CaseInsensitive) == 0;
}

// Keys of the section, lower case, values trimmed.
QHash<QString, QString> readSection(const QString& path)
{
    QHash<QString, QString> values;
    bool inside = false;
    for (const QString& line : readLines(path)) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (isSectionLine(t)) {
            // Another header ends the section, but a second AppServer header opens it again, so
            // keys of repeated sections are merged.
            inside = isOurSection(t);
            continue;
        }
        if (!inside)
            continue;
        const qsizetype eq = t.indexOf(u'=');
        // Skips lines without "=" or with nothing before it. Only the first "=" divides: "a=b=c"
        // gives the key "a" and the value "b=c".
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed().toLower();
        // The first of several equal keys wins, in line with WriteServerAddress, which rewrites
        // the first one it meets.
        if (!values.contains(key))
            values.insert(key, t.mid(eq + 1).trimmed());
    }
    return values;
}

void readBool(const QHash<QString, QString>& v, const char* key, bool& out)
{
    bool ok = false;
    // A missing key gives an empty string, which toInt rejects just like "true" or "yes", so out
    // keeps the default set by the caller.
    const int n = v.value(QString::fromLatin1(key).toLower()).toInt(&ok);
    if (ok)
        out = n != 0;
}

void readInt(const QHash<QString, QString>& v, const char* key, int& out)
{
    bool ok = false;
    const int n = v.value(QString::fromLatin1(key).toLower()).toInt(&ok);
    if (ok)
        out = n;
}

void readText(const QHash<QString, QString>& v, const char* key, QString& out)
{
    // Unlike the numeric readers, this one accepts an empty value: "HostName=" replaces the
    // default host with an empty text, while a missing key keeps it.
    const auto it = v.find(QString::fromLatin1(key).toLower());
    if (it != v.end())
        out = *it;
}

} // namespace

QString ClientIniPath()
{
    if (!g_iniPath.isEmpty())
        return g_iniPath;
    // Checked at each call, so a file that appears beside the executable later takes precedence
    // from then on.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vexlor_QRT.ini"));
    if (QFileInfo::exists(beside))
        return beside;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("QJ/Vexlor_QRT.ini"));
}

void SetClientIniPath(const QString& path)
{
    g_iniPath = path;
}

bool ClientIniExists()
{
    return QFileInfo::exists(ClientIniPath());
}

AppServerConfig ReadAppServerConfig(const QString& iniPath)
{
    AppServerConfig c;
    // The struct leaves host and port empty, so their defaults must be set before readText has a
    // chance to override them.
    c.HostName = QString::fromLatin1(AppServerConfig::kDefaultHost);
    c.Port = QString::fromLatin1(AppServerConfig::kDefaultPort);
    const auto v = readSection(iniPath);
    readText(v, "HostName", c.HostName);
    readText(v, "Port", c.Port);
    readText(v, "Capt", c.Capt);
    readText(v, "DBName", c.DBName);
    readText(v, "SVCName", c.SVCName);
    readText(v, "SAName", c.SAName);
    readText(v, "SAP", c.SAP);
    readBool(v, "PIN", c.PIN);
    readBool(v, "ShowComm", c.ShowComm);
    readBool(v, "FFF201", c.FFF201);
    readInt(v, "DefB", c.DefB);
    readInt(v, "DefB_APN", c.DefB_APN);
    readText(v, "BalanceExDBName", c.BalanceExDBName);
    readText(v, "TasksUrl", c.TasksUrl);
    readText(v, "FilterHost", c.FilterHost);
    readText(v, "FilterPort", c.FilterPort);
    readBool(v, "UseTLS", c.UseTLS);
    readText(v, "TLSCAFile", c.TLSCAFile);
    return c;
}

bool WriteServerAddress(const QString& iniPath, const QString& host, const QString& port, QString* error)
{
    QStringList lines = readLines(iniPath);
    const QList<std::pair<QString, QString>> wanted
        = {{QStringLiteral("HostName"), host}, {QStringLiteral("Port"), port}};
    QList<bool> written(wanted.size(), false);
    // Index at which missing keys are inserted: just after the last non-blank line of the section,
    // or after its header; -1 means no section was found. With "[AppServer]", "Port=5", "", "[X]"
    // it ends as 2, so HostName lands before the blank line.
    qsizetype sectionEnd = -1;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (isSectionLine(t)) {
            // Only the first matching section is edited; the scan stops at the next header.
            if (inside)
                break;
            inside = isOurSection(t);
            if (inside)
                sectionEnd = i + 1;
            continue;
        }
        if (!inside)
            continue;
        if (!t.isEmpty())
            sectionEnd = i + 1;
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed();
        for (qsizetype k = 0; k < wanted.size(); ++k)
            if (!written[k] && key.compare(wanted[k].first, Qt::CaseInsensitive) == 0) {
                // Rewrites the line with the standard spelling of the key; blanks around the old
                // key and value are not kept.
                lines[i] = wanted[k].first + u'=' + wanted[k].second;
                written[k] = true;
            }
    }
    if (sectionEnd < 0) {
        // Separates the new section from earlier text with one blank line, unless the file is
        // empty or already ends with one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + kSection + u']';
        sectionEnd = lines.size();
    }
    // Each insertion at the same index pushes the earlier one down, so going backwards leaves
    // HostName above Port.
    for (qsizetype k = wanted.size() - 1; k >= 0; --k)
        if (!written[k])
            lines.insert(sectionEnd, wanted[k].first + u'=' + wanted[k].second);

    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // The old file is replaced only by a successful commit; a failed write leaves it as it was.
    QSaveFile f(iniPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        f.write((lines.join(u'\n') + u'\n').toUtf8());
        if (f.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("Не удалось сохранить настройки в файл %1: %2").arg(iniPath, f.errorString());
    return false;
}

OptionSwitches& Switches()
{
    static OptionSwitches s;
    return s;
}

bool ReadBoolDef(const RegKey& key, const QString& name, bool def)
{
    if (!key.hasValue(name))
        return def;
    const QVariant v = key.value(name);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text that holds an integer counts as well: "0" gives false and "2" true, while a value that
    // does not convert gives def.
    return ok ? n != 0 : def;
}

QString LoadSwitches()
{
    RegKey key(QString::fromLatin1(kRegRoot));
    // A fresh object supplies the defaults, because the shared one may already hold changed values
    // when this is called again.
    OptionSwitches d; // the defaults
    OptionSwitches& s = Switches();
    const auto rd = [&](const char* name, bool def) { return ReadBoolDef(key, QString::fromLatin1(name), def); };
    s.ShowSplash = rd("ShowSplash", d.ShowSplash);
    s.HideFin = rd("HideFin", d.HideFin);
    s.HideWH = rd("HideWH", d.HideWH);
    s.HideMnf = rd("HideMnf", d.HideMnf);
    s.HideCA = rd("HideCA", d.HideCA);
    s.HideWare = rd("HideWare", d.HideWare);
    s.HideAllWares = rd("HideAllWares", d.HideAllWares);
    s.FVatIn = rd("FVatIn", d.FVatIn);
    s.FOpenDay = rd("FOpenDay", d.FOpenDay);
    s.FAP = rd("FAP", d.FAP);
    s.FArcOptim = rd("FArcOptim", d.FArcOptim);
    s.CrnInArc = rd("CrnInArc", d.CrnInArc);
    s.FStayHere = rd("FStayHere", d.FStayHere);
    s.FStayHere_Copy = rd("FStayHere_Copy", d.FStayHere_Copy);
    s.FUsePrice = rd("FUsePrice", d.FUsePrice);
    s.FIsSimple = rd("FIsSimple", d.FIsSimple);
    // ReadOneObj is read and set off: it is off at every start; FIsMegaFlt is not loaded.
    s.ReadOneObj = false;
    s.FIsMegaFlt = false;
    const QVariant user = key.value(QStringLiteral("UserID"));
    return isNullish(user) ? QString() : user.toString();
}

void StoreSwitches()
{
    RegKey key(QString::fromLatin1(kRegRoot));
    const OptionSwitches& s = Switches();
    // Written as 1 or 0, the integer form that ReadBoolDef understands.
    const auto wr = [&](const char* name, bool v) { key.setInteger(QString::fromLatin1(name), v ? 1 : 0); };
    wr("ShowSplash", s.ShowSplash);
    wr("AReadOneObj", s.ReadOneObj);
    wr("HideFin", s.HideFin);
    wr("HideWH", s.HideWH);
    wr("HideMnf", s.HideMnf);
    wr("HideCA", s.HideCA);
    wr("HideWare", s.HideWare);
    wr("HideAllWares", s.HideAllWares);
    wr("FVatIn", s.FVatIn);
    wr("FOpenDay", s.FOpenDay);
    wr("FAP", s.FAP);
    wr("FArcOptim", s.FArcOptim);
    wr("CrnInArc", s.CrnInArc);
    wr("FStayHere", s.FStayHere);
    wr("FUsePrice", s.FUsePrice);
    wr("FIsSimple", s.FIsSimple);
    wr("FIsMegaFlt", s.FIsMegaFlt);
}

void StoreLastUser(const QString& userName)
{
    RegKey key(QString::fromLatin1(kRegRoot));
    key.setText(QStringLiteral("UserID"), userName);
}

} // namespace qrt::client
