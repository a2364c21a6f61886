#include "OperationMembers.h"

#include "BindingCall.h"
#include "MemberRegistry.h"
#include "uRDM.h"

namespace qrt::server {

namespace {

// Runs the member's fixed call: every argument under its own name, the
// server's own values as the table sets them; -1 with a log entry on failure.
QVariant saveHeader(TQort& rdm, const MemberDecl& decl, QVariantList& args)
{
    const MemberBinding* b = findBinding(decl.name);
    Q_ASSERT(b);
    return rdm.call().run(buildCallSpec(decl, *b, args, rdm.call()), args);
}

} // namespace

void registerOperationMembers()
{
    registerOwnMember(QStringLiteral("OP_OperAdd_v2"), saveHeader);
    registerOwnMember(QStringLiteral("OP_OperEdit_v2"), saveHeader);
}

} // namespace qrt::server
