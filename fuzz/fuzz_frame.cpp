// Frames and messages from a hostile peer: cut into frames in chunks of
// varying size, each frame decoded as a request and as every kind of answer.

#include "FrameCodec.h"
#include "RpcMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr qrt::ProviderOp kOps[] = {qrt::ProviderOp::GetProviderNames, qrt::ProviderOp::GetParams,
    qrt::ProviderOp::GetRecords, qrt::ProviderOp::ApplyUpdates, qrt::ProviderOp::RowRequest, qrt::ProviderOp::Execute,
    qrt::ProviderOp::DataRequest};

void decodeMessage(const QByteArray& frame)
{
    try {
        const qrt::rpc::Request q = qrt::rpc::decodeRequest(frame);
        // What decodes must encode again.
        if (q.type == qrt::rpc::Request::Type::Call)
            qrt::rpc::decodeRequest(qrt::rpc::encodeCall(q.seq, q.member, q.args));
        else if (q.type == qrt::rpc::Request::Type::Provider)
            qrt::rpc::decodeRequest(qrt::rpc::encodeProviderCall(q.seq, q.provider));
    } catch (const qrt::CodecError&) {
    }
    try {
        qrt::rpc::decodeAnswer(frame, std::nullopt);
    } catch (const qrt::CodecError&) {
    }
    for (qrt::ProviderOp op : kOps) {
        try {
            qrt::rpc::decodeAnswer(frame, op);
        } catch (const qrt::CodecError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    decodeMessage(bytes);

    qrt::FrameReader reader(1 << 20);
    const qsizetype chunk = size > 0 ? (data[0] % 16) + 1 : 1;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const qsizetype piece = qMin(chunk, bytes.size() - at);
        if (data[0] & 0x80) {
            // As a socket read does: room for the frame's rest, filled in part.
            const qint64 room = qMax<qint64>(piece, reader.missing());
            std::memcpy(reader.appendSpace(room), bytes.constData() + at, size_t(piece));
            reader.appended(piece);
        } else {
            reader.append(bytes.constData() + at, piece);
        }
        QByteArray frame;
        for (;;) {
            const auto status = reader.next(frame);
            if (status == qrt::FrameReader::Status::Frame)
                decodeMessage(frame);
            else if (status == qrt::FrameReader::Status::NeedMore)
                break;
            else
                return 0;
        }
    }
    return 0;
}
