#pragma once

// DocDel: the document kind (AType 1..10) picks the delete function, which
// takes the document id as its first parameter. An unknown kind runs nothing,
// is logged and answers -1, as a refused deletion does.

namespace qrt::server {

// Registers the handler with the dispatcher; call once before serving.
void registerDocumentMembers();

} // namespace qrt::server
