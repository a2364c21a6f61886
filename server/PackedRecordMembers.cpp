/*
 * Serves members whose data arrives as one packed record in argument "V". The table pairs each
 * member with a function that unpacks its record type into named fields; packedMember adds these
 * to the call built from the member's binding and runs it.
 */
#include "PackedRecordMembers.h"

#include "BindingCall.h"
#include "MemberRegistry.h"
#include "uMeCrpt.h"
#include "uRDM.h"

namespace qrt::server {

namespace {

using FieldsFn = QList<PackedField> (*)(const QVariant& data);

// Each instantiation is a plain function of the same signature, which lets different record types
// share one table.
template <class R, void (*Unpack)(const QVariant&, R&)> QList<PackedField> fieldsOf(const QVariant& data)
{
    R rec;
    Unpack(data, rec);
    return packedFields(rec);
}

struct PackedMember {
    const char* member;
    FieldsFn fields;
};

constexpr PackedMember kPackedMembers[] = {
    {"Doc_AFEdit", fieldsOf<V_AF, UnpackAF>},
    {"Doc_WBillEdit", fieldsOf<V_WBill, UnpackWBill>},
    {"Doc_InvoiceEdit", fieldsOf<V_Inv, UnpackInv>},
    {"Doc_UPDUnEdit", fieldsOf<V_UPD, UnpackUPD>},
    {"Arc_OP_OperAdd", fieldsOf<V_Arc_OP_Oper, UnpackArcOper>},
    {"Arc_OP_OperWareAdd", fieldsOf<V_Arc_OP_Oper_Ware, UnpackArcOperWare>},
};

QVariant packedMember(TQort& rdm, const MemberDecl& d, QVariantList& args, FieldsFn fieldsFn)
{
    QList<PackedField> fields;
    try {
        // Unpacking comes before the call is built, so a malformed record ends as a server error
        // without running the procedure.
        fields = fieldsFn(args.value(d.argIndex("V")));
    } catch (const PackedRecordError& e) {
        throw RpcError(RpcError::Kind::Server, e.message());
    }
    const MemberBinding* b = findBinding(d.name);
    Q_ASSERT(b);
    CallSpec spec = buildCallSpec(d, *b, args, rdm.call());
    // Fields follow the binding's own parameters, a field X going as "@X".
    for (const PackedField& f : fields)
        spec.params.append({u'@' + f.name, f.value});
    return rdm.call().run(spec, args);
}

} // namespace

void registerPackedRecordMembers()
{
    for (const PackedMember& m : kPackedMembers) {
        const FieldsFn fn = m.fields;
        registerOwnMember(QString::fromLatin1(m.member),
            [fn](TQort& rdm, const MemberDecl& d, QVariantList& args) { return packedMember(rdm, d, args, fn); });
    }
}

} // namespace qrt::server
