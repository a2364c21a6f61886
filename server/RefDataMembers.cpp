#include "RefDataMembers.h"

#include "BindingCall.h"
#include "MemberRegistry.h"
#include "MemberValues.h"
#include "QrtValue.h"
#include "uRDM.h"

namespace qrt::server {

namespace {

const QString kWrongKind = toQString(kWrongKindText);

const MemberBinding& bindingOf(const MemberDecl& d)
{
    const MemberBinding* b = findBinding(d.name);
    Q_ASSERT(b);
    return *b;
}

// CtgByID and WareAdd serve kind 0 only; another kind runs nothing, is
// logged and answers -1.
QVariant kindZeroMember(TQort& rdm, const MemberDecl& d, QVariantList& args)
{
    const MemberBinding& b = bindingOf(d);
    if (toInt32(args.value(0), -1) != 0) {
        rdm.call().LogEvent(toQString(b.procedure) + u' ' + kWrongKind);
        return QVariant::fromValue(qint32(-1));
    }
    return rdm.call().run(buildCallSpec(d, b, args, rdm.call()), args);
}

// The function of a group member for one group kind.
std::string_view groupProcedure(const MemberDecl& d, const GroupKind& k)
{
    if (sameIdentifier(d.name, "xxx_Group_Check_v2"))
        return k.check;
    if (sameIdentifier(d.name, "xxx_Group_Add_v2"))
        return k.add;
    if (sameIdentifier(d.name, "xxx_Group_Edit_v2"))
        return k.edit;
    if (sameIdentifier(d.name, "xxx_Group_Del_v2"))
        return k.del;
    return k.move;
}

// The stand-in parameter names of the member table become the kind's own.
QString groupParam(const QString& param, const GroupKind& k)
{
    if (param == toQString(kGroupIdParam))
        return toQString(k.idParam);
    if (param == toQString(kMoveObjectParam))
        return toQString(k.moveObjectParam);
    if (param == toQString(kMoveGroupParam))
        return toQString(k.moveGroupParam);
    return param;
}

// The group family: ObjID (the first argument) picks the functions. An
// unknown kind runs nothing, is logged, and answers -1 for the name check and
// an error for the others.
QVariant groupMember(TQort& rdm, const MemberDecl& d, QVariantList& args)
{
    const MemberBinding& b = bindingOf(d);
    const GroupKind* kind = groupKind(toInt32(args.value(0), -1));
    if (!kind) {
        rdm.call().LogEvent(d.qName() + u' ' + kWrongKind);
        if (sameIdentifier(d.name, "xxx_Group_Check_v2"))
            return QVariant::fromValue(qint32(-1));
        throw RpcError(RpcError::Kind::Server, kWrongKind);
    }
    CallSpec spec = buildCallSpec(d, b, args, rdm.call());
    spec.procedure = toQString(groupProcedure(d, *kind));
    for (CallParam& p : spec.params)
        p.param = groupParam(p.param, *kind);
    return rdm.call().run(spec, args);
}

} // namespace

void registerRefDataMembers()
{
    for (const MemberBinding& b : allBindings()) {
        if (b.kindSwitch == KindSwitch::KindZeroOnly)
            registerOwnMember(toQString(b.member), kindZeroMember);
        else if (b.kindSwitch == KindSwitch::GroupKind)
            registerOwnMember(toQString(b.member), groupMember);
    }
}

} // namespace qrt::server
