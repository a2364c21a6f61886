/*
 * Keeps one process-wide table of member handlers and one provider factory behind a single mutex.
 * Lookups hand out copies, so a handler runs after the lock is released and may itself use the
 * registry.
 */
#include "MemberRegistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace qrt::server {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, OwnMemberHandler> own;
    ProviderBackendFactory providers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void registerOwnMember(const QString& member, OwnMemberHandler handler)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The key is lower-cased here and in the look-up; registering a name twice replaces the
    // earlier handler.
    r.own.insert(member.toLower(), std::move(handler));
}

OwnMemberHandler ownMemberHandler(const QString& member)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.own.value(member.toLower());
}

void setProviderBackendFactory(ProviderBackendFactory factory)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.providers = std::move(factory);
}

ProviderBackendFactory providerBackendFactory()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.providers;
}

} // namespace qrt::server
