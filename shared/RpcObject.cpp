/*
 * Holds the serving side's common behaviour: default replies for objects and backends that lack a
 * feature, checked conversion of call arguments, and the running of provider requests.
 * ProviderSession::handle settles the parameter list for a request, reduces it to positional
 * values and passes these to the backend. The session remembers the last accepted list of each
 * provider, so a request without parameters depends on those before it. Refusals are raised as
 * RpcError of kind Server with a text for the user.
 */
#include "RpcObject.h"

#include "PacketCodec.h"

namespace qrt {

RpcObject::~RpcObject() = default;

bool RpcObject::logsIn(const QString& member) const
{
    return rpc::sameName(member, u"DoLogin");
}

// With this implementation an object counts as authenticated from the start, before any login
// call.
bool RpcObject::authenticated() const
{
    return true;
}

ProviderOutcome RpcObject::provider(const ProviderRequest&)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Объект не предоставляет провайдеров данных"));
}

namespace rpc {

void unknownMember(const QString& member)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Неизвестный метод: %1").arg(member));
}

// Must not return: currentParams and useParams dereference the declared list right after this
// call, and it is empty when they get here.
void unknownProvider(const QString& provider)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Неизвестный провайдер: %1").arg(provider));
}

// Both bounds are inclusive. With min 1 and max 2, three arguments are refused as "от 1 до 2";
// with equal bounds the text gives the single number.
void requireArgs(const QString& member, const QVariantList& args, int min, int max)
{
    if (args.size() < min || args.size() > max) {
        const QString expected = min == max ? QString::number(min) : QStringLiteral("от %1 до %2").arg(min).arg(max);
        throw RpcError(RpcError::Kind::Server,
            QStringLiteral("Неверное число аргументов метода %1: ожидается %2, передано %3")
                .arg(member, expected)
                .arg(args.size()));
    }
}

namespace {

// Being noreturn, it lets the conversions below end in a call to it without returning a value.
// Users see arguments counted from 1, hence index + 1.
[[noreturn]] void wrongKind(const QString& member, int index, const char* expected)
{
    throw RpcError(RpcError::Kind::Server,
        QStringLiteral("Неверный тип аргумента %1 метода %2: ожидается %3")
            .arg(index + 1)
            .arg(member, QString::fromUtf8(expected)));
}

// The reference points into args and is valid only as long as that list is unchanged.
const QVariant& argAt(const QString& member, const QVariantList& args, int index)
{
    if (index < 0 || index >= args.size())
        throw RpcError(
            RpcError::Kind::Server, QStringLiteral("Не передан аргумент %1 метода %2").arg(index + 1).arg(member));
    return args[index];
}

} // namespace

// The default in missing applies to an argument that was passed but marked Missing; an index past
// the end of args still fails in argAt. Doubles and text are refused, not converted.
qint32 argInt(const QString& member, const QVariantList& args, int index, std::optional<qint32> missing)
{
    const QVariant& v = argAt(member, args, index);
    switch (valueKind(v)) {
    case ValueKind::Missing:
        if (missing)
            return *missing;
        break;
    case ValueKind::Int16:
    case ValueKind::Int32:
        return v.toInt();
    case ValueKind::Int64: {
        const qint64 x = v.toLongLong();
        // A 64-bit value is accepted only when it fits: 2147483647 passes, 2147483648 is refused
        // instead of wrapping to a negative number.
        if (x >= INT32_MIN && x <= INT32_MAX)
            return qint32(x);
        break;
    }
    case ValueKind::Bool:
        // True becomes -1, not 1, so callers should test for nonzero.
        return v.toBool() ? -1 : 0;
    default:
        break;
    }
    wrongKind(member, index, "целое число");
}

// Any nonzero integer is true, including the -1 that argInt gives for true. Missing, Empty and
// Null are refused and not read as false.
bool argBool(const QString& member, const QVariantList& args, int index)
{
    const QVariant& v = argAt(member, args, index);
    switch (valueKind(v)) {
    case ValueKind::Bool:
        return v.toBool();
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return v.toLongLong() != 0;
    default:
        wrongKind(member, index, "логическое значение");
    }
}

// Integers of all three sizes are accepted, but a double holds them exactly only up to 2^53;
// larger ones may be rounded.
double argDouble(const QString& member, const QVariantList& args, int index)
{
    const QVariant& v = argAt(member, args, index);
    switch (valueKind(v)) {
    case ValueKind::Double:
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return v.toDouble();
    case ValueKind::Decimal:
        return v.value<Decimal>().toDouble();
    default:
        wrongKind(member, index, "число");
    }
}

// Empty and Null both become a null QString, so the caller cannot tell them apart. Missing and
// numbers are refused.
QString argText(const QString& member, const QVariantList& args, int index)
{
    const QVariant& v = argAt(member, args, index);
    switch (valueKind(v)) {
    case ValueKind::Text:
        return v.toString();
    case ValueKind::Empty:
    case ValueKind::Null:
        return QString();
    default:
        wrongKind(member, index, "текст");
    }
}

} // namespace rpc

ProviderBackend::~ProviderBackend() = default;

// Lets handle ask any backend for encoded bytes: one that supplies only readProvider gets its
// packet encoded here.
QByteArray ProviderBackend::readProviderEncoded(
    const QString& provider, const QVariantList& args, int count, int options)
{
    return PacketCodec::encode(readProvider(provider, args, count, options));
}

// handle comes here only after the provider was found to be declared, so the text speaks of a
// known provider that has no commands.
QVariant ProviderBackend::executeProvider(const QString& provider, const QVariantList&)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Провайдер %1 не выполняет команд").arg(provider));
}

DataPacket ProviderBackend::rowRequest(const QString& provider, const DataPacket&, int)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Провайдер %1 не отвечает на запросы строк").arg(provider));
}

QVariant ProviderBackend::dataRequest(const QString& provider, const QVariant&)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Провайдер %1 не отвечает на запросы данных").arg(provider));
}

// A list the session has stored wins over the declared one. The declared list is not stored, so
// the backend is asked again until a client sends its own.
ParamList ProviderSession::currentParams(const QString& provider, ProviderBackend& backend)
{
    const auto it = m_lists.constFind(rpc::nameKey(provider));
    if (it != m_lists.constEnd())
        return *it;
    const auto declared = backend.declaredParams(provider);
    if (!declared)
        rpc::unknownProvider(provider);
    return *declared;
}

// Return values are skipped, by direction or by name in any letter case, and other non-input
// parameters are refused. Missing values at the end are cut off, while those in between stay to
// hold their place: @RETURN_VALUE, 5, Missing, 7, Missing gives 5, Missing, 7.
QVariantList ProviderSession::positional(const QString& provider, const ParamList& list)
{
    QVariantList values;
    values.reserve(list.size());
    for (const ProviderParam& p : list) {
        if (p.direction == ParamDirection::ReturnValue
            || p.name.compare(QLatin1String("@RETURN_VALUE"), Qt::CaseInsensitive) == 0
            || p.name.compare(QLatin1String("RETURN_VALUE"), Qt::CaseInsensitive) == 0)
            continue;
        if (p.direction != ParamDirection::Input)
            throw RpcError(RpcError::Kind::Server,
                QStringLiteral("Параметр %1 провайдера %2 не может быть выходным").arg(p.name, provider));
        values.append(p.value);
    }
    while (!values.isEmpty() && isMissing(values.constLast()))
        values.removeLast();
    return values;
}

// Values and declarations are paired by position, not by name. A declared return value consumes no
// value, matching positional, which leaves it out: for a return value, A and B, the first value is
// checked against A.
void ProviderSession::requireDeclaredSizes(
    const QString& provider, const QVariantList& values, const ParamList& declared)
{
    qsizetype i = 0;
    for (const ProviderParam& p : declared) {
        if (p.direction == ParamDirection::ReturnValue)
            continue;
        // positional may have cut trailing values, so the list can end before the declarations do.
        if (i >= values.size())
            break;
        const QVariant& value = values[i++];
        // fromNotation expects a name before the type; the one put here serves only to complete
        // the notation.
        const auto field = FieldDef::fromNotation(QStringLiteral("p ") + p.type);
        if (!field || fitsDeclaredSize(*field, value))
            continue;
        throw RpcError(RpcError::Kind::Server,
            QStringLiteral("Значение параметра %1 провайдера %2 слишком длинное: символов %3, допустимо не более %4")
                .arg(p.name, provider)
                .arg(parameterTextLength(*field, value))
                .arg(field->size));
    }
}

// An absent list means "use the current one", but an empty list is a list and replaces what was
// stored. The sent list is checked through positional too, so output parameters are refused before
// anything is stored.
ParamList ProviderSession::useParams(const ProviderRequest& request, ProviderBackend& backend)
{
    if (!request.params)
        return currentParams(request.provider, backend);
    const auto declared = backend.declaredParams(request.provider);
    if (!declared)
        rpc::unknownProvider(request.provider);
    // A refused list replaces nothing.
    requireDeclaredSizes(request.provider, positional(request.provider, *request.params), *declared);
    // Stored whole, return value included, and before the backend runs: if the backend then fails,
    // later requests without parameters still use this list.
    m_lists.insert(rpc::nameKey(request.provider), *request.params);
    return *request.params;
}

ProviderOutcome ProviderSession::handle(const ProviderRequest& request, ProviderBackend& backend)
{
    ProviderOutcome out;
    switch (request.op) {
    case ProviderOp::GetProviderNames:
        out.names = backend.providerNames();
        break;
    case ProviderOp::GetParams:
        out.params = currentParams(request.provider, backend);
        break;
    case ProviderOp::GetRecords: {
        const ParamList list = useParams(request, backend);
        // Fills packetBytes rather than packet, which encodeProviderResult then sends without
        // encoding again.
        out.packetBytes = backend.readProviderEncoded(
            request.provider, positional(request.provider, list), request.count, request.options);
        break;
    }
    case ProviderOp::ApplyUpdates: {
        const ParamList list = useParams(request, backend);
        out.applied = backend.applyProvider(
            request.provider, request.changes, request.maxErrors, positional(request.provider, list));
        break;
    }
    case ProviderOp::RowRequest:
        // Row and data requests carry no parameters and bypass useParams, so they check for an
        // unknown provider themselves.
        if (!backend.declaredParams(request.provider))
            rpc::unknownProvider(request.provider);
        out.packet = backend.rowRequest(request.provider, request.row, request.requestType);
        break;
    case ProviderOp::Execute: {
        const ParamList list = useParams(request, backend);
        out.value = backend.executeProvider(request.provider, positional(request.provider, list));
        // The backend receives only the values, so the client gets back the list the command ran
        // with, whether sent now or stored earlier.
        out.params = list;
        break;
    }
    case ProviderOp::DataRequest:
        if (!backend.declaredParams(request.provider))
            rpc::unknownProvider(request.provider);
        out.value = backend.dataRequest(request.provider, request.value);
        break;
    }
    return out;
}

} // namespace qrt
