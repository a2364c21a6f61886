#pragma once

// Slows down guessing of passwords: failed logins are counted per login and
// per peer address (process-wide), and once either count passes a few
// failures the next attempts are answered only after a growing delay.

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>

namespace qrt::server {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kMaxDelay{8000};
    static constexpr std::chrono::minutes kForgetAfter{15};

    static LoginThrottle& global();

    // How long to wait before answering an attempt; the failures counted
    // (the larger of the login's and the address's) in failures.
    std::chrono::milliseconds delayFor(const QString& login, const QString& peer, int* failures = nullptr);
    void failed(const QString& login, const QString& peer);
    // A success clears the login's and the address's count.
    void succeeded(const QString& login, const QString& peer);
    // 0 up to kFreeFailures failures, then kFirstDelay doubling up to kMaxDelay.
    static std::chrono::milliseconds delayAfter(int failures);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
    };
    int current(QHash<QString, Entry>& map, const QString& key, Clock::time_point now);
    void prune(Clock::time_point now);

    QMutex m_mutex;
    QHash<QString, Entry> m_logins; // lower case
    QHash<QString, Entry> m_peers;
};

} // namespace qrt::server
