#pragma once

// The answers of the rights check remembered for a short while per right and
// business. Rights may change while a client runs, so an answer older than the
// lifetime is asked again; the server refuses every change made without the
// right whatever the client remembers.

#include <QVariant>

#include <chrono>
#include <map>
#include <optional>
#include <utility>

namespace qrt::client {

class RightsCache {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kLifetime{60};

    explicit RightsCache(Clock::duration lifetime = kLifetime)
        : m_lifetime(lifetime)
    {
    }

    // The remembered answer, none when unknown or too old.
    std::optional<bool> find(int right, const QVariant& business) const;
    void store(int right, const QVariant& business, bool granted);
    void clear() { m_answers.clear(); }

private:
    using Key = std::pair<int, std::optional<qlonglong>>;
    static Key keyOf(int right, const QVariant& business);
    struct Answer {
        bool granted = false;
        Clock::time_point asked;
    };
    Clock::duration m_lifetime;
    std::map<Key, Answer> m_answers;
};

} // namespace qrt::client
