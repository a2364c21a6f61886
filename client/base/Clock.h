#pragma once

// The date and time the windows start from; tests fix it.

#include <QDateTime>

namespace qrt::client {

class Clock {
public:
    static QDate today();
    static QDateTime now();
    // Fixes "now" for tests; an invalid value restores the system clock.
    static void setFixedNow(const QDateTime& now);
};

} // namespace qrt::client
