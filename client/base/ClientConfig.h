#pragma once

// The client's configuration: the INI file's section AppServer and the
// user's option switches in the settings store.

#include <QString>

namespace qrt::client {

class RegKey;

// Values of the section AppServer, each under its key's name.
struct AppServerConfig {
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr const char* kDefaultPort = "211";

    // Empty until the INI file is read (or the settings dialog fills them).
    QString HostName;
    QString Port;
    QString Capt; // becomes the title when present and not empty
    QString DBName;
    QString SVCName;
    QString SAName = QStringLiteral("SA");
    QString SAP;
    bool PIN = false;
    bool ShowComm = false;
    bool FFF201 = true;
    int DefB = -1;
    int DefB_APN = -1;
    // Installation values kept as settings (defaults as shipped).
    QString BalanceExDBName = QStringLiteral("JMV_MBase"); // database showing "Состояние контрагентов"
    QString TasksUrl; // the organisation's task-list page
    // The filter server runs as a program of its own: its address, by
    // default the host above and the port after the one above.
    QString FilterHost;
    QString FilterPort;
    // TLS of both connections: on, with an optional CA file (PEM).
    bool UseTLS = false;
    QString TLSCAFile;
};

// Where the INI file is: beside the executable when present there,
// otherwise in the user's config folder ($XDG_CONFIG_HOME/QJ). Tests set
// another path; an empty path restores the default.
QString ClientIniPath();
void SetClientIniPath(const QString& path);
bool ClientIniExists();

// Reads the section (keys without letter case); missing keys keep their
// defaults, Booleans and integers that are not integers too.
AppServerConfig ReadAppServerConfig(const QString& iniPath);
// Writes HostName and Port into the section, keeping every other line;
// false with a Russian message when the file cannot be written.
bool WriteServerAddress(const QString& iniPath, const QString& host, const QString& port, QString* error);

// The option switches: process-wide flags read by any window.
struct OptionSwitches {
    bool ShowSplash = true;
    bool ReadOneObj = false;
    bool HideFin = false;
    bool HideWH = false;
    bool HideMnf = false;
    bool HideCA = false;
    bool HideWare = false;
    bool HideAllWares = false;
    bool FVatIn = true;
    bool FOpenDay = true;
    bool FAP = false;
    bool FArcOptim = false;
    bool CrnInArc = false;
    bool FStayHere = false;
    bool FStayHere_Copy = false;
    bool FUsePrice = false;
    bool FIsSimple = false;
    bool FIsMegaFlt = false;
};

OptionSwitches& Switches();

// The Boolean value when it exists (0 false, any other integer true), else the default.
bool ReadBoolDef(const RegKey& key, const QString& name, bool def);

// Loads every switch from the settings store with its default; ReadOneObj
// always starts off. Returns the last user name (UserID), empty when none.
QString LoadSwitches();
// Stores the switches under their value names.
void StoreSwitches();
// Stores the last user's name.
void StoreLastUser(const QString& userName);

} // namespace qrt::client
