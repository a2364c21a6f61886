#pragma once

// The host of svc_Qort: command line, the choice between service and
// desktop mode, installing the systemd unit, the class registration record
// and the lock file that marks a running server.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <stdexcept>

namespace qrt::server {

inline constexpr const char* kServiceDisplayName = "Сервис Xylon Управленческий учет";
inline constexpr const char* kUnitFileName = "Vexlor_Server.service";
inline constexpr const char* kDefaultUnitDir = "/etc/systemd/system";
inline constexpr const char* kMutexName = "83FB0C09-A0C1-4463-917B-EE225C988EC6";
inline constexpr const char* kRegistryFile = "registry.ini";

struct HostSwitches {
    bool install = false; // INSTALL after "-", "/" or "\"
    bool uninstall = false;
    bool frameworkInstall = false; // INSTALL after "-" or "/" only
    bool frameworkUninstall = false;
    bool silent = false; // SILENT after "-" or "/"
    bool forceService = false; // --service
    bool forceDesktop = false; // --desktop
    QString configDir; // --config DIR
    QString listen; // --listen HOST:PORT
    QString unitDir; // --unit-dir DIR
    QStringList errors; // Russian texts of what could not be read
};

// Reads the arguments after the program name. Switches match without
// letter case; the platform's COM switches are accepted and ignored.
HostSwitches parseCommandLine(const QStringList& args);

inline bool HasInstallSwitch(const HostSwitches& s)
{
    return s.install || s.uninstall;
}

// The start account of the unit in unitDir ("root" when it names none);
// empty when no unit is installed or it cannot be read.
QString serviceStartAccount(const QString& unitDir);
// True when the unit is installed and its start account is the process's
// user, letter case ignored; "LocalSystem" and "SYSTEM" stand for root.
bool IsRunningAsService(const QString& unitDir, const QString& processUser);
QString processUserName();

// Service mode: an install run, the start account's own process, or --service;
// --desktop overrides all but an install run.
bool serviceModeChosen(const HostSwitches& s, const QString& unitDir, const QString& processUser);

struct UnitOptions {
    QString executable;
    QString configDir;
    QString user; // empty: root
};
QString unitText(const UnitOptions& o);
// Writes or removes the unit; false with a Russian message in error.
bool InstallService(const QString& unitDir, const UnitOptions& o, QString* error);
bool UninstallService(const QString& unitDir, QString* error);

// Braced upper-case text of a GUID.
QString GUIDToText(const QUuid& id);

// "Ошибка Error": a registration value could not be written.
class RegistryError : public std::runtime_error {
public:
    RegistryError();
};

// The class registration record: an INI file of keys and string values in
// place of HKEY_CLASSES_ROOT.
class ClassRegistry {
public:
    explicit ClassRegistry(QString path);

    // Throws RegistryError when the value cannot be written.
    void RegWriteClassesRoot(const QString& key, const QString& valueName, const QString& text);
    void RegDeleteClassesRoot(const QString& key);
    QString value(const QString& key, const QString& valueName) const;
    bool hasKey(const QString& key) const;

    void RegisterAppID(const QUuid& classId, const QString& serviceName);
    void UnregisterAppID(const QUuid& classId);
    // The class registration of TQort with its transport marks.
    void UpdateRegistry(bool doRegister, const QUuid& classId, const QString& progId);

private:
    QString m_path;
};

// Holds an flock on the lock file while the process runs; the result of
// taking it is not examined by the host.
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool acquire(const QString& path);
    static QString defaultPath();

private:
    int m_fd = -1;
};

} // namespace qrt::server
