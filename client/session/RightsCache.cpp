/*
 * Remembers granted and refused rights per right and business, and treats an answer as unknown
 * once its age reaches the lifetime.
 */
#include "RightsCache.h"

namespace qrt::client {

RightsCache::Key RightsCache::keyOf(int right, const QVariant& business)
{
    // Null gets a key of its own, so it never shares an answer with business 0.
    if (business.isNull() || !business.isValid())
        return {right, std::nullopt};
    return {right, business.toLongLong()};
}

std::optional<bool> RightsCache::find(int right, const QVariant& business) const
{
    const auto it = m_answers.find(keyOf(right, business));
    if (it == m_answers.end() || Clock::now() - it->second.asked >= m_lifetime)
        return std::nullopt;
    return it->second.granted;
}

void RightsCache::store(int right, const QVariant& business, bool granted)
{
    m_answers[keyOf(right, business)] = {granted, Clock::now()};
}

} // namespace qrt::client
