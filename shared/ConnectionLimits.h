#pragma once

// How many connections a server keeps open and how long one may stay
// without a login; the values a server's settings section gives them.

#include <QHash>
#include <QString>

namespace qrt {

// Defaults a server program starts with; every value is positive.
struct ConnectionLimits {
    int loginTimeoutSec = 30; // a connection not logged in by then is closed
    int maxConnections = 200; // logged-in and waiting connections together
    int maxWithoutLogin = 32; // connections that have not logged in, all addresses
    int maxWithoutLoginPerAddress = 8; // the same from one address

    // Keys of a settings section in lower case: LoginTimeout, MaxConnections,
    // MaxConnectionsWithoutLogin, MaxConnectionsWithoutLoginPerAddress. A
    // value that is not a positive number keeps the default.
    static ConnectionLimits fromSection(const QHash<QString, QString>& section);
};

} // namespace qrt
