/*
 * Answers provider requests from two sources behind one interface. Names in the kRows table go to
 * a ProviderEngine built from the parsed rows, and the two search names go to FilterSearch, which
 * borrows that same engine to read its model. A request that names a provider is sorted by
 * isSearch first, so the engine is not asked about a search name. Reads have one real path, the
 * encoded one, and the plain packet read decodes its result.
 */
#include "FilterProviders.h"

#include "FilterSearch.h"
#include "PacketCodec.h"
#include "ProviderEngine.h"
#include "uRDM.h"

namespace qrt::filtersrv {

namespace {

using server::ProviderUpdates::ReadOnly;

// clang-format off
const server::ProviderRow kRows[] = {
    {"dsGetObj",           "FLT_GetObj",          ReadOnly, "@id_univ I", "id_Obj I, ID_Rel I, id_RelParent I, RelName S255, isDetail B, TableName S63, RelField S63, KeyField S63, MinLen I, ExtID I, isExtParam B, NameField S63"},
    {"dsGetUnivPropList",  "FLT_GetUnivPropList", ReadOnly, "@id_univ I", "id_Obj I, id_Prop I, FieldName S63, NeedAlias B, FieldType S10, FieldDescr S255"},
    {"dsOperExtDataNamez", "OP_OperExtDataNamez", ReadOnly, "@id_business I", "id_Oper_ExtDataNames I, id_business I, Type I, NumPrm I, ParName S100, Visible B, NeedSend B, OrdNum I"},
    {"dsFltList",          "FLT_FilterList",      ReadOnly, "@id_User I", "id_Filter I, Name S255, UnivName S50, BsnName S50, id_business I, LastModified DT"},
    {"dsFltProp",          "FLT_FilterProp",      ReadOnly, "@id_Filter I", "Name S255, id_business I"},
    {"dsCond",             "FLT_CondGet",         ReadOnly, "@id_Filter I", "id_Cond AI, id_Filter I, id_Obj I, id_Prop I, id_Rel I, CondCode I, Par1 S1000, Par2 S1000, CondNum I"},
    {"dsCondList",         "FLT_CondList",        ReadOnly, "@id_Filter I", "CondNum I"},
    {"dsGrp",              "FLT_GroupGet",        ReadOnly, "@id_Filter I", "id_Filter I, id_Prop I, id_Obj I, id_Rel I"},
    {"dsAggs",             "FLT_AggGet",          ReadOnly, "@id_Filter I", "id_Aggs AI, id_Filter I, id_Prop I, id_Rel I, AggCode I"},
    {"dsSQLStr",           "FLT_SQLStr",          ReadOnly, "@id_Filter I", "id_business I, CondNum I, id_Rel I, id_RelParent I, TableName S63, RelField S63, KeyField S63, isDetail B, isExtParam B, id_Prop I, CondCode I, Par1 S1000, Par2 S1000, FieldType S10, FieldName S63"},
    {"dsObj",              "FLT_ObjList",         ReadOnly, "@id_Obj I, @Name S255, @ID I", "ID I, Name S255, id_bsn I"},
};
// clang-format on

QList<server::ProviderDecl> catalogue()
{
    // One error list is shared by all rows, so the single assert below covers the whole table.
    // Q_ASSERT is active only in debug builds, so run one after editing a row.
    QStringList errors;
    QList<server::ProviderDecl> decls;
    for (const server::ProviderRow& row : kRows)
        decls.append(server::providerFromRow(row, errors));
    Q_ASSERT(errors.isEmpty());
    return decls;
}

// The search names have no row in kRows, so a method must ask this before it turns to the engine.
bool isSearch(const QString& provider)
{
    return rpc::sameName(provider, QString::fromLatin1(kSearchList))
        || rpc::sameName(provider, QString::fromLatin1(kSearchTree));
}

} // namespace

// The span views the static table and stays valid for the whole run.
std::span<const server::ProviderRow> filterProviderRows()
{
    return kRows;
}

// m_engine must stay declared before m_search, whose initializer dereferences it; the same order
// destroys the search first. The lambda asks rdm for the user at each call, so a login made after
// construction is seen. rdm is held by reference and must outlive this object.
FilterProviders::FilterProviders(server::TQort& rdm, const SearchLimits& limits)
    : m_engine(std::make_unique<server::ProviderEngine>(
        rdm.session(), [&rdm] { return rdm.id_User(); }, catalogue()))
    , m_search(std::make_unique<FilterSearch>(rdm, *m_engine, limits))
{
}

// Defaulted here, where ProviderEngine and FilterSearch are complete types, as the unique_ptr
// members need to delete them.
FilterProviders::~FilterProviders() = default;

QStringList FilterProviders::providerNames()
{
    return m_engine->providerNames() << QString::fromLatin1(kSearchList) << QString::fromLatin1(kSearchTree);
}

std::optional<ParamList> FilterProviders::declaredParams(const QString& provider)
{
    if (!isSearch(provider))
        return m_engine->declaredParams(provider);
    // The order is part of the contract: readProviderEncoded picks the arguments by position. The
    // return value takes no place among those arguments, so "@id_business", third in this list,
    // arrives as argument 1 and "@Search" as argument 2.
    ParamList list;
    list.append({QStringLiteral("@RETURN_VALUE"), missingValue(), QStringLiteral("I"), ParamDirection::ReturnValue});
    list.append({QStringLiteral("@id_user"), missingValue(), QStringLiteral("I"), ParamDirection::Input});
    list.append({QStringLiteral("@id_business"), missingValue(), QStringLiteral("I"), ParamDirection::Input});
    list.append({QStringLiteral("@Search"), missingValue(), QStringLiteral("BY"), ParamDirection::Input});
    return list;
}

QByteArray FilterProviders::readProviderEncoded(
    const QString& provider, const QVariantList& args, int count, int options)
{
    if (!isSearch(provider))
        return m_engine->readProviderEncoded(provider, args, count, options);
    // "@id_user" is the session's whatever the client sent.
    const QVariant business = args.value(1);
    // value() gives an invalid QVariant when the client sent fewer arguments, where operator[]
    // would be out of range.
    const QVariant search = args.value(2);
    return rpc::sameName(provider, QString::fromLatin1(kSearchTree)) ? m_search->tree(business, search, count)
                                                                     : m_search->list(business, search, count);
}

DataPacket FilterProviders::readProvider(const QString& provider, const QVariantList& args, int count, int options)
{
    // Going through the encoded form keeps both read methods on the same routing and the same
    // search arguments.
    return PacketCodec::decode(readProviderEncoded(provider, args, count, options));
}

ApplyResult FilterProviders::applyProvider(
    const QString& provider, const ChangePacket& changes, int maxErrors, const QVariantList& args)
{
    // Refused here because the engine holds no declaration for the search names.
    if (isSearch(provider))
        throw RpcError(RpcError::Kind::Server, QStringLiteral("Изменение данных через этот список не поддерживается"));
    return m_engine->applyProvider(provider, changes, maxErrors, args);
}

} // namespace qrt::filtersrv
