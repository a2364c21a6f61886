#pragma once

// A provider's rows written from libpq's result straight into an encoded
// data packet (PacketCodec's layout), with no row of variants in between.

#include "ProviderCatalog.h"

#include <QByteArray>

#include <memory>

struct pg_result;

namespace qrt::server {

// Declared providers deliver exactly their fields (catalogue spelling, type
// and order; "*" fields and passwords Null; a column the function lacks is an
// error); the others the function's columns with the database's types, under
// the catalogue's spelling where it knows the column, passwords Null. Row
// versions travel as 8 bytes big-endian. At most count rows (-1: all).
// Values that do not convert raise RpcError (declared) or CodecError; a
// packet that grows past maxBytes (-1: no bound) raises RpcError at once
// (tooLarge), before any more of it is written.
QByteArray providerPacketBytes(const ProviderDecl& decl, const pg_result* res, int count = -1, qint64 maxBytes = -1);

// The refusal of an answer past the frame size of maxBytes.
[[noreturn]] void tooLarge(qint64 maxBytes);

// A declared provider's packet written as the function's rows come
// (PgSession::streamPositional), the same bytes providerPacketBytes writes
// from the whole result: at most count rows (-1: all), at most maxBytes.
class ProviderPacketStream {
public:
    explicit ProviderPacketStream(const ProviderDecl& decl, int count = -1, qint64 maxBytes = -1);
    ~ProviderPacketStream();

    // The rows of one result; the first gives the layout.
    void take(const pg_result* res);
    bool started() const;
    // The packet; after at least one take.
    QByteArray finish();

private:
    struct Writer;
    int m_count;
    std::unique_ptr<Writer> m_writer;
};

} // namespace qrt::server
