/*
 * Counts failed logins in two maps, by lower-cased login and by peer, under one mutex. A caller
 * asks delayFor for the wait, does the waiting itself, and reports the outcome through failed or
 * succeeded.
 */
#include "LoginThrottle.h"

#include <QMutexLocker>

#include <algorithm>

namespace qrt::server {

LoginThrottle& LoginThrottle::global()
{
    static LoginThrottle throttle;
    return throttle;
}

std::chrono::milliseconds LoginThrottle::delayAfter(int failures)
{
    if (failures <= kFreeFailures)
        return std::chrono::milliseconds(0);
    // The fourth failure gives 0 doublings and 250 ms, the sixth 1000 ms, the ninth reaches 8000
    // ms. The cap of 16 keeps the shift in range for huge counts.
    const int doublings = qMin(failures - kFreeFailures - 1, 16);
    return std::min<std::chrono::milliseconds>(kFirstDelay * (1LL << doublings), kMaxDelay);
}

// Call with m_mutex held: a stale entry is erased here while reading.
int LoginThrottle::current(QHash<QString, Entry>& map, const QString& key, Clock::time_point now)
{
    const auto it = map.find(key);
    if (it == map.end())
        return 0;
    if (now - it->last > kForgetAfter) {
        map.erase(it);
        return 0;
    }
    return it->failures;
}

void LoginThrottle::prune(Clock::time_point now)
{
    // Sweeps a map only from 10000 entries on, so ordinary failures skip the full scan.
    for (auto* map : {&m_logins, &m_peers}) {
        if (map->size() < 10000)
            continue;
        for (auto it = map->begin(); it != map->end();)
            it = now - it->last > kForgetAfter ? map->erase(it) : std::next(it);
    }
}

std::chrono::milliseconds LoginThrottle::delayFor(const QString& login, const QString& peer, int* failures)
{
    QMutexLocker lock(&m_mutex);
    const auto now = Clock::now();
    const int n = qMax(current(m_logins, login.toLower(), now), current(m_peers, peer, now));
    if (failures)
        *failures = n;
    return delayAfter(n);
}

void LoginThrottle::failed(const QString& login, const QString& peer)
{
    QMutexLocker lock(&m_mutex);
    const auto now = Clock::now();
    prune(now);
    for (auto [map, key] : {std::pair{&m_logins, login.toLower()}, std::pair{&m_peers, peer}}) {
        Entry& e = (*map)[key];
        // A stale count restarts, so this failure becomes the first.
        if (now - e.last > kForgetAfter)
            e.failures = 0;
        ++e.failures;
        e.last = now;
    }
}

void LoginThrottle::succeeded(const QString& login, const QString& peer)
{
    QMutexLocker lock(&m_mutex);
    m_logins.remove(login.toLower());
    m_peers.remove(peer);
}

} // namespace qrt::server
