#include "Clock.h"

namespace qrt::client {

namespace {
QDateTime g_fixedNow;
}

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

} // namespace qrt::client
