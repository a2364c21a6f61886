#pragma once

// The messages of the transport, each one CBOR array in one frame
// (docs/protocol.md gives the layouts).

#include "RpcError.h"
#include "RpcObject.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace qrt::rpc {

constexpr int ProtocolVersion = 1;

QString providerOpName(ProviderOp op);

struct Request {
    enum class Type { Hello, Call, Provider };
    Type type = Type::Call;
    quint64 seq = 0;
    // Hello
    int version = 0;
    QString className;
    // Call
    QString member;
    QVariantList args;
    // Provider
    ProviderRequest provider;
};

QByteArray encodeHello(const QString& className);
QByteArray encodeCall(quint64 seq, const QString& member, const QVariantList& args);
QByteArray encodeProviderCall(quint64 seq, const ProviderRequest& request);
// Throws CodecError for anything malformed.
Request decodeRequest(const QByteArray& bytes);

struct Answer {
    enum class Type { Welcome, Error, Result };
    Type type = Type::Result;
    quint64 seq = 0;
    int version = 0;
    RpcError::Kind errorKind = RpcError::Kind::Server;
    QString message;
    // Call results: the result and the by-reference arguments' final values.
    QVariant result;
    QList<QPair<int, QVariant>> byRef;
    ProviderOutcome outcome;
    // With packetEncoded: where the packet lies in the message when it is one
    // piece (outcome.packetBytes empty then); takePacket cuts it out.
    qsizetype packetOffset = -1;
    qsizetype packetSize = 0;
};

QByteArray encodeWelcome();
QByteArray encodeError(quint64 seq, RpcError::Kind kind, const QString& message);
QByteArray encodeCallResult(quint64 seq, const QVariant& result, const QVariantList& args, const QList<int>& byRef);
QByteArray encodeProviderResult(quint64 seq, ProviderOp op, const ProviderOutcome& outcome);
// The answer to GetRecords up to its encoded packet, whose bytes follow as
// they are: the same bytes as encodeProviderResult's, in two pieces.
QByteArray encodeRecordsAnswerHead(quint64 seq, qsizetype packetSize);
// The body of a result follows the request: op for provider calls, nullopt
// for member calls. Throws CodecError for anything malformed. With
// packetEncoded, the data packet of GetRecords stays in outcome.packetBytes
// for the caller to decode.
Answer decodeAnswer(const QByteArray& bytes, std::optional<ProviderOp> op, bool packetEncoded = false);
// Moves the packet of a decoded answer out of its message into
// outcome.packetBytes; without a copy when the caller held the only reference.
void takePacket(Answer& answer, QByteArray&& message);

} // namespace qrt::rpc
