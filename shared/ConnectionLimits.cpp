/*
 * Turns a server's settings section into connection limits, starting from the defaults and
 * replacing those for which the section holds a usable number.
 */
#include "ConnectionLimits.h"

namespace qrt {

ConnectionLimits ConnectionLimits::fromSection(const QHash<QString, QString>& section)
{
    ConnectionLimits limits;
    const auto take = [&section](const char* key, int& target) {
        bool ok = false;
        const int v = section.value(QString::fromLatin1(key)).toInt(&ok);
        // "0", "-5", "abc" or a missing key leave the default standing.
        if (ok && v > 0)
            target = v;
    };
    take("logintimeout", limits.loginTimeoutSec);
    take("maxconnections", limits.maxConnections);
    take("maxconnectionswithoutlogin", limits.maxWithoutLogin);
    take("maxconnectionswithoutloginperaddress", limits.maxWithoutLoginPerAddress);
    return limits;
}

} // namespace qrt
