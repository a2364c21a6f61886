#pragma once

// The application server as windows reach it: members, providers, rights
// and businesses through the data module, or through the stand-in a test
// puts in. Windows call the server only through it.

#include "SharedHelpers.h"

#include <QList>
#include <QVariant>

namespace qrt {
struct RpcCallResult;
}

namespace qrt::client {

class ProviderSource;

class ServerAccess {
public:
    virtual ~ServerAccess() = default;
    // The result of a member of the application server; the out and in-out
    // arguments take their final values.
    virtual QVariant callArgs(const QString& member, QVariantList& args);
    QVariant call(const QString& member, QVariantList args) { return callArgs(member, args); }
    // The providers; nullptr without a data module.
    virtual ProviderSource* providers();
    virtual bool hasRight(int right, const QVariant& business);
    // The user's businesses granting the right (all of them when it is Null).
    virtual QList<TBsnObj> businesses(const QVariant& right);
    virtual QString businessName(const QVariant& business);
};

// The access in use: the stand-in when one is set, else the data module's.
ServerAccess& Server();
// Tests put in a stand-in; nullptr restores the data module.
void SetServerAccess(ServerAccess* access);

inline QVariant CallServer(const QString& member, const QVariantList& args)
{
    return Server().call(member, args);
}
// The result with the final values of the out and in-out arguments.
RpcCallResult CallServerFull(const QString& member, QVariantList args);
inline ProviderSource* ServerProviders()
{
    return Server().providers();
}

} // namespace qrt::client
