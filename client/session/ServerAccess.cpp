/*
 * Forwards server calls, rights and business lookups to the data module, unless SetServerAccess
 * has put another object in place, which Server then returns.
 */
#include "ServerAccess.h"

#include "RpcConnection.h"
#include "uDM.h"

namespace qrt::client {

namespace {

ServerAccess* g_access = nullptr;

} // namespace

QVariant ServerAccess::callArgs(const QString& member, QVariantList& args)
{
    RpcCallResult r = DM().call(member, args);
    // The caller's arguments are replaced only by a list of the same length, so reading them by
    // position stays valid.
    if (r.args.size() == args.size())
        args = std::move(r.args);
    return r.result;
}

ProviderSource* ServerAccess::providers()
{
    TDM* dm = TDM::instance();
    return dm ? &dm->caSource() : nullptr;
}

bool ServerAccess::hasRight(int right, const QVariant& business)
{
    return DM().HasRight(right, business);
}

QList<TBsnObj> ServerAccess::businesses(const QVariant& right)
{
    QList<TBsnObj> list;
    DM().LoadBsnList(list, DM().userId(), right);
    return list;
}

QString ServerAccess::businessName(const QVariant& business)
{
    return DM().GetBsnName(business);
}

ServerAccess& Server()
{
    static ServerAccess dataModule;
    return g_access ? *g_access : dataModule;
}

void SetServerAccess(ServerAccess* access)
{
    // Only the pointer is kept, so the object must outlive its use here.
    g_access = access;
}

RpcCallResult CallServerFull(const QString& member, QVariantList args)
{
    // callArgs rewrites args in place, so the list is moved out only after the call.
    QVariant result = Server().callArgs(member, args);
    return {std::move(result), std::move(args)};
}

} // namespace qrt::client
