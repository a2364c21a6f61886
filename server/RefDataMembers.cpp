#include "RefDataMembers.h"

#include "svc_QortObject.h"

namespace qrt::server {

namespace {

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

const QString kWrongKind = qs(kWrongKindText);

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
        rdm.call().LogEvent(qs(b.procedure) + u' ' + kWrongKind);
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
    if (param == qs(kGroupIdParam))
        return qs(k.idParam);
    if (param == qs(kMoveObjectParam))
        return qs(k.moveObjectParam);
    if (param == qs(kMoveGroupParam))
        return qs(k.moveGroupParam);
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
    spec.procedure = qs(groupProcedure(d, *kind));
    for (CallParam& p : spec.params)
        p.param = groupParam(p.param, *kind);
    return rdm.call().run(spec, args);
}

} // namespace

void registerRefDataMembers()
{
    for (const MemberBinding& b : allBindings()) {
        if (b.kindSwitch == KindSwitch::KindZeroOnly)
            registerOwnMember(qs(b.member), kindZeroMember);
        else if (b.kindSwitch == KindSwitch::GroupKind)
            registerOwnMember(qs(b.member), groupMember);
    }
}

} // namespace qrt::server
