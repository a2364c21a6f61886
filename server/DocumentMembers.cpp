/*
 * Answers members bound by document kind: the call is built from the member table as usual, then
 * pointed at the delete function of the kind given in the first argument.
 */
#include "DocumentMembers.h"

#include "BindingCall.h"
#include "MemberRegistry.h"
#include "MemberValues.h"
#include "QrtValue.h"
#include "uRDM.h"

namespace qrt::server {

namespace {

QVariant deleteDocument(TQort& rdm, const MemberDecl& d, QVariantList& args)
{
    const MemberBinding* b = findBinding(d.name);
    Q_ASSERT(b);
    const DocumentKind* kind = documentKind(toInt32(args.value(0), -1));
    if (!kind) {
        rdm.call().LogEvent(d.qName() + u' ' + toQString(kWrongKindText));
        return QVariant::fromValue(qint32(-1));
    }
    CallSpec spec = buildCallSpec(d, *b, args, rdm.call());
    // Replaced after building, so parameters, result and failure rule still come from the binding.
    spec.procedure = toQString(kind->del);
    return rdm.call().run(spec, args);
}

} // namespace

void registerDocumentMembers()
{
    for (const MemberBinding& b : allBindings())
        if (b.kindSwitch == KindSwitch::DocumentKind)
            registerOwnMember(toQString(b.member), deleteDocument);
}

} // namespace qrt::server
