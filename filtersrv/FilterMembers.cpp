/*
 * Turns a member call into one database function call, driven by a constant table.
 * findFilterMember picks the row by name; callFilterMember then checks the argument count and the
 * login, binds the arguments by name and builds the outcome from the first result row. No code
 * branches on a particular member: what differs between them is held in the rows.
 */
#include "FilterMembers.h"

#include "uRDM.h"

namespace qrt::filtersrv {

namespace {

// clang-format off
const FilterMemberRow kMembers[] = {
    {"FLT_FilterAdd",  "FLT_FilterAdd",  "p_name, p_id_univ, p_id_business",                                          -1, nullptr},
    {"FilterClear",    "FilterClear",    "p_id_filter",                                                                -1, nullptr},
    {"FLT_FilterEdit", "FLT_FilterEdit", "p_id_filter, p_name, p_id_business",                                        -1, nullptr},
    {"FLT_GroupAdd",   "FLT_GroupAdd",   "p_id_filter, p_id_rel, p_id_obj, p_id_prop",                                -1, nullptr},
    {"FLT_AggAdd",     "FLT_AggAdd",     "p_id_filter, p_id_rel, p_id_prop, p_aggcode",                               -1, nullptr},
    {"FLT_CondAdd2",   "FLT_CondAdd2",   "p_id_filter, p_id_obj, p_id_prop, p_id_rel, p_condcode, p_par1, p_par2, p_condnum", -1, nullptr},
    {"FLT_ObjGetProp", "FLT_ObjGetProp", "p_id_obj, p_id",                                                             2, "name"},
    {"GetFilterName",  "GetFilterName",  "p_id_filter",                                                                -1, nullptr},
    {"FilterDel",      "FilterDel",      "p_id_filter",                                                                -1, nullptr},
};
// clang-format on

QStringList argNames(const FilterMemberRow& row)
{
    QStringList names = QString::fromLatin1(row.args).split(u',', Qt::SkipEmptyParts);
    // Splitting at the comma leaves the space after it, which would otherwise become part of the
    // parameter name.
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

} // namespace

std::span<const FilterMemberRow> filterMemberRows()
{
    // The table has static storage, so the span stays valid after the return.
    return kMembers;
}

const FilterMemberRow* findFilterMember(const QString& member)
{
    for (const FilterMemberRow& row : kMembers)
        if (rpc::sameName(member, QString::fromLatin1(row.name)))
            return &row;
    // An unknown name gives null, so test the pointer before dereferencing it for
    // callFilterMember.
    return nullptr;
}

CallOutcome callFilterMember(server::TQort& rdm, const FilterMemberRow& row, QVariantList& args)
{
    const QString member = QString::fromLatin1(row.name);
    const QStringList names = argNames(row);
    // The output argument is not in row.args but the client still passes it: FLT_ObjGetProp has 2
    // names and outArg 2, so 3 arguments; FilterDel needs 1.
    const int total = int(names.size()) + (row.outArg >= 0 ? 1 : 0);
    rpc::requireArgs(member, args, total, total);
    rdm.requireLogin();
    QList<server::NamedArg> named;
    // One index serves both lists, so an output argument must come after the inputs. A missing
    // argument is still sent, as null.
    for (qsizetype i = 0; i < names.size(); ++i)
        named.append({names[i], isMissing(args[i]) ? nullValue() : args[i]});
    CallOutcome out;
    try {
        const server::ResultSet rs = rdm.session().callFunction(QString::fromLatin1(row.function), named);
        out.result = rs.isEmpty() ? nullValue() : rs.rows.first().value(0);
        if (row.outArg >= 0) {
            args[row.outArg] = rs.value(0, QString::fromLatin1(row.outColumn));
            out.byRef << row.outArg;
        }
    } catch (const server::DbError& e) {
        throw server::MemberCall::toRpc(e);
    }
    return out;
}

} // namespace qrt::filtersrv
