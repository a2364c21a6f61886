#pragma once

// The date and time the windows start from (tests fix it), and a day's text.

#include <QDateTime>

namespace qrt::client {

class Clock {
public:
    static QDate today();
    static QDateTime now();
    // Fixes "now" for tests; an invalid value restores the system clock.
    static void setFixedNow(const QDateTime& now);
};

// "dd.MM.yyyy", as QDate::toString gives it, without its format parser;
// empty for an invalid date.
QString DayText(const QDate& day);

} // namespace qrt::client
