#pragma once

// Settings of the filter server (svc_Mervix.ini): the database in
// [Database] as libpq keywords, the connection limits in [Server], and the
// limits of a search in [Search].

#include "ConnectionLimits.h"
#include "ServerSettings.h"

#include <QString>

namespace qrt::filtersrv {

struct SearchLimits {
    QString role = QStringLiteral("qrt_search"); // the role a search reads as (SET LOCAL ROLE)
    int timeoutSeconds = 30; // statement time-out of a search
    int rowCap = 100000; // more rows than this are refused, never cut
};

struct MervixSettings {
    static constexpr const char* kIniFile = "svc_Mervix.ini";

    // The database as the application server's data module takes it.
    server::ServerSettings database;
    ConnectionLimits limits;
    SearchLimits search;
};

// Reads DIR/svc_Mervix.ini. [Database]: host, port, dbname, user, password
// (other keywords are refused by name). false with a Russian message.
bool ReadMervixSettings(const QString& configDir, MervixSettings& settings, QString* error);

} // namespace qrt::filtersrv
