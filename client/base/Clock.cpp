/*
 * Gives the current time, or a fixed moment once one is set, and formats days as text.
 */
#include "Clock.h"

namespace qrt::client {

namespace {
QDateTime g_fixedNow;
}

// Goes through now, so a fixed moment governs the date as well.
QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime();
}

void Clock::setFixedNow(const QDateTime& now)
{
    g_fixedNow = now;
}

QString DayText(const QDate& day)
{
    if (!day.isValid())
        return {};
    const int y = day.year();
    // The buffer below has four year digits; other years go to Qt's formatter.
    if (y < 1 || y > 9999)
        return day.toString(QStringLiteral("dd.MM.yyyy"));
    const int d = day.day();
    const int m = day.month();
    const char text[10] = {char('0' + d / 10), char('0' + d % 10), '.', char('0' + m / 10), char('0' + m % 10), '.',
        char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10)};
    return QString::fromLatin1(text, 10);
}

} // namespace qrt::client
