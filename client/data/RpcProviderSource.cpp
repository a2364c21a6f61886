/*
 * Serves provider requests by passing them to an RPC connection and translating parameter lists on
 * the way. Two sets of types share their names: unqualified ones belong to the client namespace,
 * those with qrt:: to the connection. The toWire overloads convert before a call and the fromWire
 * overloads convert the answer, each list going through the single-parameter version and that one
 * through the direction version. Record packets, change packets and apply results pass through
 * unchanged.
 */
#include "RpcProviderSource.h"

#include "RpcConnection.h"

namespace qrt::client {

namespace {

ParamDirection fromWire(qrt::ParamDirection d)
{
    switch (d) {
    case qrt::ParamDirection::Output:
        return ParamDirection::Output;
    case qrt::ParamDirection::InputOutput:
        return ParamDirection::InputOutput;
    case qrt::ParamDirection::ReturnValue:
        return ParamDirection::ReturnValue;
    case qrt::ParamDirection::Input:
        break;
    }
    // Input is also the answer for a value outside the known enumerators.
    return ParamDirection::Input;
}

qrt::ParamDirection toWire(ParamDirection d)
{
    switch (d) {
    case ParamDirection::Output:
        return qrt::ParamDirection::Output;
    case ParamDirection::InputOutput:
        return qrt::ParamDirection::InputOutput;
    case ParamDirection::ReturnValue:
        return qrt::ParamDirection::ReturnValue;
    case ParamDirection::Input:
        break;
    }
    return qrt::ParamDirection::Input;
}

ProviderParam fromWire(const qrt::ProviderParam& p)
{
    ProviderParam out;
    out.name = p.name;
    out.direction = fromWire(p.direction);
    out.value = p.value;
    if (!p.type.isEmpty()) {
        // The notation parser expects a field name before the type, so a dummy "p " is put in
        // front. If it cannot parse the text, type and size keep the defaults of ProviderParam,
        // Integer and 0.
        if (const auto def = FieldDef::fromNotation(QStringLiteral("p ") + p.type)) {
            out.type = def->type;
            out.size = def->size;
        }
    } else {
        // A parameter that came without a type is treated as a string.
        out.type = FieldType::String;
    }
    return out;
}

qrt::ProviderParam toWire(const ProviderParam& p)
{
    qrt::ProviderParam out;
    out.name = p.name;
    out.value = p.value;
    out.direction = toWire(p.direction);
    FieldDef def;
    def.name = QStringLiteral("p");
    def.type = p.type;
    def.size = p.size;
    // Drops the two characters of the dummy name and its space, the reverse of what fromWire adds.
    out.type = def.notation().mid(2);
    return out;
}

qrt::ParamList toWire(const ParamList& list)
{
    qrt::ParamList out;
    out.reserve(list.size());
    for (const auto& p : list)
        out << toWire(p);
    return out;
}

ParamList fromWire(const qrt::ParamList& list)
{
    ParamList out;
    out.reserve(list.size());
    for (const auto& p : list)
        out << fromWire(p);
    return out;
}

} // namespace

ParamList RpcProviderSource::getParams(const QString& provider)
{
    return fromWire(m_connection.getParams(provider));
}

DataPacket RpcProviderSource::getRecords(const QString& provider, const ParamList& params)
{
    return m_connection.getRecords(provider, toWire(params));
}

ProviderSource::Records RpcProviderSource::fetchRecords(const QString& provider, const ParamList& params)
{
    // The packet half stays empty; the encoded bytes are left for the data set to decode.
    return {{}, m_connection.getRecordsEncoded(provider, toWire(params))};
}

ApplyResult RpcProviderSource::applyUpdates(
    const QString& provider, const ChangePacket& delta, int maxErrors, const ParamList& params)
{
    return m_connection.applyUpdates(provider, delta, maxErrors, toWire(params));
}

ParamList RpcProviderSource::execute(const QString& provider, const ParamList& params)
{
    // Only what the connection writes into this list is returned; the input parameters are not
    // merged into it.
    qrt::ParamList out;
    m_connection.execute(provider, toWire(params), &out);
    return fromWire(out);
}

} // namespace qrt::client
