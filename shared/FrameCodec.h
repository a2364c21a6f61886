#pragma once

// Frames of the transport: a 4-byte big-endian length, then that many bytes
// of one CBOR message.

#include <QByteArray>

namespace qrt {

constexpr qint64 kDefaultMaxFrameSize = 64LL * 1024 * 1024;
constexpr qint64 kFrameHeaderSize = 4;

// The frame for a payload (the caller keeps payloads within its limit).
QByteArray encodeFrame(const QByteArray& payload);
// The length that starts the frame of a payload of that size.
QByteArray frameHeader(qint64 payloadSize);

// Cuts a byte stream into frames.
class FrameReader {
public:
    enum class Status {
        NeedMore, // no whole frame buffered yet
        Frame, // one frame taken out
        Oversized, // the next frame announces more than the limit
        Empty, // the next frame announces no bytes at all
    };

    explicit FrameReader(qint64 maxFrameSize = kDefaultMaxFrameSize);

    void setMaxFrameSize(qint64 size) { m_max = size; }
    qint64 maxFrameSize() const { return m_max; }

    void append(const QByteArray& data);
    void append(const char* data, qint64 size);
    // Room for size more bytes at the end, for a socket to read into; the
    // caller then tells how many it wrote there (what is left is dropped).
    char* appendSpace(qint64 size);
    void appended(qint64 count);
    // Bytes still to come for the frame begun (its length alone when that
    // is not whole yet); 0 when a whole frame or nothing is buffered.
    qint64 missing() const;
    // Takes out the next whole frame's payload. Oversized and Empty leave the
    // reader as it is: the stream cannot be trusted any more.
    Status next(QByteArray& payload);
    qint64 buffered() const { return m_buffer.size() - m_pos; }
    void clear();

private:
    void dropConsumed();

    QByteArray m_buffer;
    qint64 m_pos = 0;
    qint64 m_spaceAt = -1; // where the room of appendSpace begins
    qint64 m_max;
};

} // namespace qrt
