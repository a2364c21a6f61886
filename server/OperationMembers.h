#pragma once

// The members that save an operation header in one call with all its fields:
// OP_OperAdd_v2 (76 arguments, the new id) and OP_OperEdit_v2 (78 arguments,
// 1). Their parameter lists are the member table's, fixed in the server; the
// unset local-copy parameters go as NULL, a left-out AutoGen as false.

namespace qrt::server {

// Registers the handlers with the dispatcher; call once before serving.
void registerOperationMembers();

} // namespace qrt::server
