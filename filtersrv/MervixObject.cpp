/*
 * Dispatches one connection's calls to the data module, the filter members or the providers. Login
 * and transaction members are matched by name first, and what remains is looked up in the member
 * table. Transactions, member calls and providers all work on the same m_rdm, so a filter's parts
 * can be saved in one transaction.
 */
#include "MervixObject.h"

#include "FilterMembers.h"
#include "FilterProviders.h"

namespace qrt::filtersrv {

// m_rdm is declared before m_providers, which keeps references to it and so must be destroyed
// first.
TMervix::TMervix(const MervixSettings& settings, const RpcPeer& peer)
    : m_rdm(settings.database, nullptr)
    , m_providers(std::make_unique<FilterProviders>(m_rdm, settings.search))
{
    m_rdm.setPeer(peer.address.toString());
}

TMervix::~TMervix() = default; // an open transaction is rolled back with the connection

CallOutcome TMervix::call(const QString& member, QVariantList& args)
{
    using rpc::sameName;
    CallOutcome out;
    if (sameName(member, u"DoLogin")) {
        rpc::requireArgs(member, args, 2, 2);
        out.result = m_rdm.DoLogin(args[0], args[1]);
        return out;
    }
    // The database is the server's own setting: the client's choice is accepted and not used.
    if (sameName(member, u"LC_SetBaseName")) {
        // The argument count is still checked, so a malformed call fails although its value is
        // ignored.
        rpc::requireArgs(member, args, 1, 1);
        return out;
    }
    if (sameName(member, u"SetBaseName")) {
        rpc::requireArgs(member, args, 3, 3);
        return out;
    }
    // Both spellings reach the same method.
    if (sameName(member, u"BeginTrans") || sameName(member, u"BeginTruns")) {
        rpc::requireArgs(member, args, 0, 0);
        m_rdm.BeginTruns();
        return out;
    }
    if (sameName(member, u"CommitTrans")) {
        rpc::requireArgs(member, args, 0, 0);
        m_rdm.CommitTrans();
        return out;
    }
    if (sameName(member, u"RollbackTrans")) {
        rpc::requireArgs(member, args, 0, 0);
        m_rdm.RollbackTrans();
        return out;
    }
    // unknownMember must not return, because row is dereferenced right after it.
    const FilterMemberRow* row = findFilterMember(member);
    if (!row)
        rpc::unknownMember(member);
    return callFilterMember(m_rdm, *row, args);
}

ProviderOutcome TMervix::provider(const ProviderRequest& request)
{
    // Checked before the request is handled, so it covers listing, reading and applying alike.
    m_rdm.requireLogin();
    return m_session.handle(request, *m_providers);
}

} // namespace qrt::filtersrv
