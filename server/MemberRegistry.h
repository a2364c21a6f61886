#pragma once

// Where the families of members register their own code: the handlers of
// members whose binding is marked as own code, and the provider side of a data
// module. The server's assembly registers every family before it listens.

#include "QortInterface.h"
#include "RpcObject.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qrt::server {

class TQort;

// A member with a course of its own. args are padded to the declaration.
using OwnMemberHandler = std::function<QVariant(TQort& rdm, const MemberDecl& decl, QVariantList& args)>;
// Registers a handler (before the server starts listening).
void registerOwnMember(const QString& member, OwnMemberHandler handler);
// The handler of a member (letter case ignored); empty when none.
OwnMemberHandler ownMemberHandler(const QString& member);

// The provider side of a data module, created with it; none: providers refused.
using ProviderBackendFactory = std::function<std::unique_ptr<ProviderBackend>(TQort& rdm)>;
void setProviderBackendFactory(ProviderBackendFactory factory);
ProviderBackendFactory providerBackendFactory();

} // namespace qrt::server
