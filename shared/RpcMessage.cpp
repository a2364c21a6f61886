/*
 * Turns the requests and answers of the transport into CBOR arrays and back, for both ends of a
 * connection. Every message starts with its type name; requests pass from an encode function to
 * decodeRequest, and replies from an encode function to decodeAnswer. Nothing is kept between
 * calls, so the layout exists only as matching pairs: the order and number of items an encoder
 * writes must be what its decoder reads. A result does not say which operation it answers, so the
 * caller of decodeAnswer has to supply that.
 */
#include "RpcMessage.h"

#include "PacketCodec.h"

#include <tuple>

namespace qrt::rpc {

namespace {

// decodeRequest recognises provider calls by walking this table. An operation left out of it would
// still be encoded by encodeProviderCall but refused on arrival as an unknown message type.
constexpr ProviderOp kOps[] = {ProviderOp::GetProviderNames, ProviderOp::GetParams, ProviderOp::GetRecords,
    ProviderOp::ApplyUpdates, ProviderOp::RowRequest, ProviderOp::Execute, ProviderOp::DataRequest};

// Each parameter becomes an array of four: name, type, direction, value. readParams takes them in
// this same order.
void writeParams(cbor::Writer& w, const ParamList& params)
{
    w.startArray(quint64(params.size()));
    for (const ProviderParam& p : params) {
        w.startArray(4);
        w.append(p.name);
        w.append(p.type);
        w.append(qint64(p.direction));
        cbor::writeValue(w, p.value);
        w.endArray();
    }
    w.endArray();
}

// The null fills the slot, so a message has the same number of items with or without a list. It
// also keeps "no list" apart from an empty list, which is written as an array of zero items.
void writeOptionalParams(cbor::Writer& w, const std::optional<ParamList>& params)
{
    if (params)
        writeParams(w, *params);
    else
        w.appendNull();
}

ParamList readParams(cbor::Reader& r)
{
    ParamList list;
    r.enterArray("params");
    while (!r.atEnd()) {
        const qint64 n = r.enterArray("param");
        if (n != -1 && n != 4)
            r.fail(QStringLiteral("Описание параметра должно состоять из четырёх элементов"));
        ProviderParam p;
        p.name = r.readText("param name");
        p.type = r.readText("param type");
        const qint64 dir = r.readInt("param direction");
        // Checked before the cast, because converting an integer to ParamDirection tests nothing
        // and a foreign number would travel on as a direction.
        if (dir < 1 || dir > 4)
            r.fail(QStringLiteral("Неизвестное направление параметра %1: %2").arg(p.name).arg(dir));
        p.direction = ParamDirection(dir);
        p.value = r.readValue();
        r.leave("param");
        list.append(std::move(p));
    }
    r.leave("params");
    return list;
}

std::optional<ParamList> readOptionalParams(cbor::Reader& r)
{
    // isNull only looks at the next item; the null still has to be consumed, or the next read
    // would meet it.
    if (r.isNull()) {
        r.skipNull();
        return std::nullopt;
    }
    return readParams(r);
}

// A request's number: 1 … 2^64-1. An answer's may be 0 (errors of the
// connection itself).
quint64 readSeq(cbor::Reader& r, bool zeroAllowed = false)
{
    const quint64 seq = r.readUInt("seq");
    if (seq == 0 && !zeroAllowed)
        r.fail(QStringLiteral("Недопустимый номер запроса: 0"));
    return seq;
}

// The count includes the type name and must equal what the caller then appends. encodeCall passes
// 4 for "call", the number, the member and the argument array, which counts as one item however
// many arguments it holds.
void startMessage(cbor::Writer& w, const char* type, quint64 items)
{
    w.startArray(items);
    w.append(QLatin1String(type));
}

} // namespace

// These names are also the message types on the wire, written by encodeProviderCall and compared
// by decodeRequest, so changing one breaks peers that use the old name. A value outside the enum
// gives an empty string.
QString providerOpName(ProviderOp op)
{
    switch (op) {
    case ProviderOp::GetProviderNames:
        return QStringLiteral("GetProviderNames");
    case ProviderOp::GetParams:
        return QStringLiteral("GetParams");
    case ProviderOp::GetRecords:
        return QStringLiteral("GetRecords");
    case ProviderOp::ApplyUpdates:
        return QStringLiteral("ApplyUpdates");
    case ProviderOp::RowRequest:
        return QStringLiteral("RowRequest");
    case ProviderOp::Execute:
        return QStringLiteral("Execute");
    case ProviderOp::DataRequest:
        return QStringLiteral("DataRequest");
    }
    return QString();
}

// A hello carries no request number, and decodeRequest leaves seq at 0 for it.
QByteArray encodeHello(const QString& className)
{
    QByteArray out;
    cbor::Writer w(out);
    startMessage(w, "hello", 3);
    w.append(qint64(ProtocolVersion));
    w.append(className);
    w.endArray();
    return out;
}

QByteArray encodeCall(quint64 seq, const QString& member, const QVariantList& args)
{
    QByteArray out;
    cbor::Writer w(out);
    startMessage(w, "call", 4);
    w.append(seq);
    w.append(member);
    w.startArray(quint64(args.size()));
    for (const QVariant& v : args)
        cbor::writeValue(w, v);
    w.endArray();
    w.endArray();
    return out;
}

// Each case states its own item count, to be changed together with the appends below it and the
// matching case in decodeRequest. GetRecords has 6: type, number, provider, count, options and the
// parameter list or null.
QByteArray encodeProviderCall(quint64 seq, const ProviderRequest& q)
{
    QByteArray out;
    cbor::Writer w(out);
    // Held in a local because startMessage takes a bare pointer, which must stay valid during the
    // call.
    const QByteArray type = providerOpName(q.op).toLatin1();
    switch (q.op) {
    case ProviderOp::GetProviderNames:
        startMessage(w, type.constData(), 2);
        w.append(seq);
        break;
    case ProviderOp::GetParams:
        startMessage(w, type.constData(), 3);
        w.append(seq);
        w.append(q.provider);
        break;
    case ProviderOp::GetRecords:
        startMessage(w, type.constData(), 6);
        w.append(seq);
        w.append(q.provider);
        w.append(qint64(q.count));
        w.append(qint64(q.options));
        writeOptionalParams(w, q.params);
        break;
    case ProviderOp::ApplyUpdates:
        startMessage(w, type.constData(), 6);
        w.append(seq);
        w.append(q.provider);
        // The changes are encoded on their own and embedded as one byte string, so the packet
        // format stays separate from the message around it.
        w.append(PacketCodec::encode(q.changes));
        w.append(qint64(q.maxErrors));
        writeOptionalParams(w, q.params);
        break;
    case ProviderOp::RowRequest:
        startMessage(w, type.constData(), 5);
        w.append(seq);
        w.append(q.provider);
        w.append(PacketCodec::encode(q.row));
        w.append(qint64(q.requestType));
        break;
    case ProviderOp::Execute:
        startMessage(w, type.constData(), 4);
        w.append(seq);
        w.append(q.provider);
        writeOptionalParams(w, q.params);
        break;
    case ProviderOp::DataRequest:
        startMessage(w, type.constData(), 4);
        w.append(seq);
        w.append(q.provider);
        cbor::writeValue(w, q.value);
        break;
    }
    w.endArray();
    return out;
}

// The type name read first decides which fields of Request are filled; the others keep their
// defaults. Items are read strictly in the order the encoders wrote them.
Request decodeRequest(const QByteArray& bytes)
{
    cbor::Reader r(bytes);
    r.enterArray("message");
    if (r.atEnd())
        r.fail(QStringLiteral("Пустое сообщение"));
    const QString type = r.readText("message type");
    Request q;
    if (type == QLatin1String("hello")) {
        q.type = Request::Type::Hello;
        // The version is reported as received and not compared with ProtocolVersion here.
        q.version = r.readInt32("version");
        q.className = r.readText("class");
    } else if (type == QLatin1String("call")) {
        q.type = Request::Type::Call;
        q.seq = readSeq(r);
        q.member = r.readText("member");
        r.enterArray("args");
        while (!r.atEnd())
            q.args.append(r.readValue());
        r.leave("args");
    } else {
        // Points into kOps once a name matches; still null after the loop means that no known type
        // fits.
        const ProviderOp* op = nullptr;
        for (const ProviderOp& o : kOps)
            if (type == providerOpName(o))
                op = &o;
        // The type comes from the peer and can have any length, so only its first 64 characters go
        // into the error text.
        if (!op)
            r.fail(QStringLiteral("Неизвестный вид сообщения: %1").arg(type.left(64)));
        q.type = Request::Type::Provider;
        ProviderRequest& p = q.provider;
        p.op = *op;
        q.seq = readSeq(r);
        // Every operation but GetProviderNames has the provider's name right after the number, so
        // it is read once here and the cases below start with the item after it.
        if (p.op != ProviderOp::GetProviderNames)
            p.provider = r.readText("provider");
        switch (p.op) {
        case ProviderOp::GetProviderNames:
        case ProviderOp::GetParams:
            break;
        case ProviderOp::GetRecords:
            p.count = r.readInt32("count");
            p.options = r.readInt32("options");
            p.params = readOptionalParams(r);
            break;
        case ProviderOp::ApplyUpdates:
            p.changes = PacketCodec::decodeChanges(r.readBytes("changes"));
            p.maxErrors = r.readInt32("max errors");
            p.params = readOptionalParams(r);
            break;
        case ProviderOp::RowRequest:
            p.row = PacketCodec::decode(r.readBytes("row"));
            p.requestType = r.readInt32("request type");
            break;
        case ProviderOp::Execute:
            p.params = readOptionalParams(r);
            break;
        case ProviderOp::DataRequest:
            p.value = r.readValue();
            break;
        }
    }
    r.leave("message");
    r.finish();
    return q;
}

QByteArray encodeWelcome()
{
    QByteArray out;
    cbor::Writer w(out);
    startMessage(w, "welcome", 2);
    w.append(qint64(ProtocolVersion));
    w.endArray();
    return out;
}

// seq is the number of the failed request, or 0 for an error that belongs to no request. The kind
// travels by name, so the order of the enum is not part of the wire format.
QByteArray encodeError(quint64 seq, RpcError::Kind kind, const QString& message)
{
    QByteArray out;
    cbor::Writer w(out);
    startMessage(w, "error", 4);
    w.append(seq);
    w.append(RpcError::kindName(kind));
    w.append(message);
    w.endArray();
    return out;
}

// Only by-reference arguments go back, each as a pair of its zero-based index and final value.
// Indexes outside args and repeats are dropped first, because the array's length is written before
// its items: with three arguments, byRef 2, 0, 2, 5 sends the pairs for 2 and 0.
QByteArray encodeCallResult(quint64 seq, const QVariant& result, const QVariantList& args, const QList<int>& byRef)
{
    QList<int> refs;
    for (int i : byRef)
        if (i >= 0 && i < args.size() && !refs.contains(i))
            refs.append(i);
    QByteArray out;
    cbor::Writer w(out);
    startMessage(w, "result", 4);
    w.append(seq);
    cbor::writeValue(w, result);
    w.startArray(quint64(refs.size()));
    for (int i : refs) {
        w.startArray(2);
        w.append(qint64(i));
        cbor::writeValue(w, args[i]);
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return out;
}

QByteArray encodeProviderResult(quint64 seq, ProviderOp op, const ProviderOutcome& o)
{
    QByteArray out;
    cbor::Writer w(out);
    // Execute answers with two body items, the return value and the parameter list; the other
    // operations have one. The type name and the number make up the rest.
    const quint64 items = op == ProviderOp::Execute ? 4 : 3;
    startMessage(w, "result", items);
    w.append(seq);
    switch (op) {
    case ProviderOp::GetProviderNames:
        w.startArray(quint64(o.names.size()));
        for (const QString& n : o.names)
            w.append(n);
        w.endArray();
        break;
    case ProviderOp::GetParams:
        writeParams(w, o.params);
        break;
    case ProviderOp::GetRecords:
    case ProviderOp::RowRequest:
        // Bytes that are already encoded take precedence over o.packet and are not encoded again.
        // The answer is then built afresh from the head function, and what was written to out so
        // far is dropped.
        if (!o.packetBytes.isEmpty())
            return encodeRecordsAnswerHead(seq, o.packetBytes.size()) + o.packetBytes;
        w.append(PacketCodec::encode(o.packet));
        break;
    case ProviderOp::ApplyUpdates:
        w.append(PacketCodec::encode(o.applied));
        break;
    case ProviderOp::Execute:
        cbor::writeValue(w, o.value);
        writeParams(w, o.params);
        break;
    case ProviderOp::DataRequest:
        cbor::writeValue(w, o.value);
        break;
    }
    w.endArray();
    return out;
}

// The array and the byte string both state their length at the start, and CBOR has no closing mark
// for such items. The message is therefore complete as soon as exactly packetSize bytes follow;
// any other number would make it malformed.
QByteArray encodeRecordsAnswerHead(quint64 seq, qsizetype packetSize)
{
    QByteArray out;
    cbor::Writer w(out);
    startMessage(w, "result", 3);
    w.append(seq);
    w.startBytes(quint64(packetSize));
    return out;
}

// Does nothing when the answer holds no packet position; message is then left as it was.
void takePacket(Answer& a, QByteArray&& message)
{
    if (a.packetOffset < 0)
        return;
    // The tail goes first, while the offset still counts from the start of the message. With
    // offset 11 and size 100, the message is cut to 111 bytes, then loses its first 11, and the
    // 100 packet bytes remain.
    message.truncate(a.packetOffset + a.packetSize);
    message.remove(0, a.packetOffset); // moves the start of an unshared array
    a.outcome.packetBytes = std::move(message);
    // The position no longer applies once the message is gone; resetting it makes a second call
    // harmless to packetBytes.
    a.packetOffset = -1;
}

// op must be that of the request being answered, since it selects how the body of a result is
// read. Welcome and error answers are read alike whatever op is.
Answer decodeAnswer(const QByteArray& bytes, std::optional<ProviderOp> op, bool packetEncoded)
{
    cbor::Reader r(bytes);
    r.enterArray("answer");
    if (r.atEnd())
        r.fail(QStringLiteral("Пустое сообщение"));
    const QString type = r.readText("answer type");
    Answer a;
    if (type == QLatin1String("welcome")) {
        a.type = Answer::Type::Welcome;
        a.version = r.readInt32("version");
    } else if (type == QLatin1String("error")) {
        a.type = Answer::Type::Error;
        a.seq = readSeq(r, true);
        const QString kind = r.readText("error kind");
        // A kind this side does not know is treated as Server, so the error's text still reaches
        // the caller instead of failing as a malformed answer.
        if (!RpcError::kindFromName(kind, a.errorKind))
            a.errorKind = RpcError::Kind::Server;
        a.message = r.readText("error message");
    } else if (type == QLatin1String("result")) {
        a.type = Answer::Type::Result;
        a.seq = readSeq(r);
        // A member call: the result, then the index and value pairs that encodeCallResult wrote.
        if (!op) {
            a.result = r.readValue();
            r.enterArray("by-reference arguments");
            while (!r.atEnd()) {
                const qint64 n = r.enterArray("argument");
                if (n != -1 && n != 2)
                    r.fail(QStringLiteral("Аргумент по ссылке должен состоять из номера и значения"));
                const int index = r.readInt32("argument index");
                a.byRef.append({index, r.readValue()});
                r.leave("argument");
            }
            r.leave("by-reference arguments");
        } else {
            ProviderOutcome& o = a.outcome;
            switch (*op) {
            case ProviderOp::GetProviderNames:
                r.enterArray("names");
                while (!r.atEnd())
                    o.names.append(r.readText("name"));
                r.leave("names");
                break;
            case ProviderOp::GetParams:
                o.params = readParams(r);
                break;
            case ProviderOp::GetRecords:
            case ProviderOp::RowRequest:
                // Only GetRecords honours packetEncoded; the answer to RowRequest is decoded here
                // in either case.
                if (packetEncoded && *op == ProviderOp::GetRecords) {
                    // Normally just the packet's place in the message is noted, and takePacket
                    // cuts it out later, which spares a copy of a large packet. The offsets refer
                    // to bytes, so the caller has to keep that message unchanged until then.
                    std::tie(a.packetOffset, a.packetSize) = r.skipBytes("packet");
                    // A packet that is not in one piece has no single position, so its bytes are
                    // gathered into packetBytes at once and takePacket has nothing left to do.
                    if (a.packetOffset < 0)
                        o.packetBytes = r.readBytes("packet");
                } else
                    o.packet = PacketCodec::decode(r.readBytes("packet"));
                break;
            case ProviderOp::ApplyUpdates:
                o.applied = PacketCodec::decodeApplyResult(r.readBytes("apply result"));
                break;
            case ProviderOp::Execute:
                o.value = r.readValue();
                o.params = readParams(r);
                break;
            case ProviderOp::DataRequest:
                o.value = r.readValue();
                break;
            }
        }
    } else {
        r.fail(QStringLiteral("Неизвестный вид ответа: %1").arg(type.left(64)));
    }
    r.leave("answer");
    r.finish();
    return a;
}

} // namespace qrt::rpc
