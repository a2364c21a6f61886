// Data packets, change packets and apply results from files and peers.
// Whatever decodes must encode again to bytes that decode the same, and must
// be well-formed CBOR for Qt's own parser too.

#include "PacketCodec.h"

#include <QCborValue>

#include <cstddef>
#include <cstdint>

namespace {

[[noreturn]] void mismatch()
{
    __builtin_trap();
}

void requireWellFormed(const QByteArray& bytes)
{
    QCborParserError error;
    QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError)
        mismatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QByteArray once = qrt::PacketCodec::encode(qrt::PacketCodec::decode(bytes));
        requireWellFormed(bytes);
        if (qrt::PacketCodec::encode(qrt::PacketCodec::decode(once)) != once)
            mismatch();
    } catch (const qrt::CodecError&) {
    }
    try {
        const QByteArray once = qrt::PacketCodec::encode(qrt::PacketCodec::decodeChanges(bytes));
        requireWellFormed(bytes);
        if (qrt::PacketCodec::encode(qrt::PacketCodec::decodeChanges(once)) != once)
            mismatch();
    } catch (const qrt::CodecError&) {
    }
    try {
        const QByteArray once = qrt::PacketCodec::encode(qrt::PacketCodec::decodeApplyResult(bytes));
        requireWellFormed(bytes);
        if (qrt::PacketCodec::encode(qrt::PacketCodec::decodeApplyResult(once)) != once)
            mismatch();
    } catch (const qrt::CodecError&) {
    }
    return 0;
}
