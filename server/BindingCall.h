#pragma once

// A member's database call formed from its binding in the member table.

#include "MemberCall.h"
#include "QortInterface.h"
#include "QortMembers.h"

namespace qrt::server {

// The call of a member: the function chosen (add or change of a pair), the
// parameter values, the result and failure rules.
CallSpec buildCallSpec(
    const MemberDecl& decl, const MemberBinding& b, const QVariantList& args, const MemberCall& call);

} // namespace qrt::server
