/*
 * Puts a big-endian length before outgoing payloads and cuts incoming bytes back into payloads.
 * The reader keeps received bytes in one buffer, with a position before which everything has been
 * taken out. Data comes in through append, or through appendSpace followed by appended, and next
 * then takes out one frame per call.
 */
#include "FrameCodec.h"

#include <QtEndian>

namespace qrt {

QByteArray frameHeader(qint64 payloadSize)
{
    QByteArray header(kFrameHeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payloadSize), header.data());
    return header;
}

QByteArray encodeFrame(const QByteArray& payload)
{
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + payload.size());
    frame.append(frameHeader(payload.size()));
    frame.append(payload);
    return frame;
}

FrameReader::FrameReader(qint64 maxFrameSize)
    : m_max(maxFrameSize)
{
}

void FrameReader::append(const QByteArray& data)
{
    append(data.constData(), data.size());
}

// What was consumed goes before the buffer grows again.
void FrameReader::dropConsumed()
{
    // Moving the rest to the front costs a copy, so it waits until nothing is left or 65536 bytes
    // are consumed.
    if (m_pos > 0 && (m_pos == m_buffer.size() || m_pos >= 65536)) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

void FrameReader::append(const char* data, qint64 size)
{
    dropConsumed();
    m_buffer.append(data, size);
}

char* FrameReader::appendSpace(qint64 size)
{
    dropConsumed();
    m_spaceAt = m_buffer.size();
    m_buffer.resize(m_spaceAt + size);
    return m_buffer.data() + m_spaceAt;
}

void FrameReader::appended(qint64 count)
{
    if (m_spaceAt < 0)
        return;
    // The bound turns a failed read's -1 into 0. After appendSpace(4096), appended(1000) keeps
    // 1000 bytes of the room.
    m_buffer.resize(m_spaceAt + qBound<qint64>(0, count, m_buffer.size() - m_spaceAt));
    m_spaceAt = -1;
}

qint64 FrameReader::missing() const
{
    if (buffered() < kFrameHeaderSize)
        return buffered() == 0 ? 0 : kFrameHeaderSize - buffered();
    // A length of 10 with 6 bytes buffered leaves 4 + 10 - 6 = 8 to come.
    const qint64 frame = kFrameHeaderSize + qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    return qMax<qint64>(0, frame - buffered());
}

FrameReader::Status FrameReader::next(QByteArray& payload)
{
    if (buffered() < kFrameHeaderSize)
        return Status::NeedMore;
    const quint32 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (size == 0)
        return Status::Empty;
    // Tested before waiting for the payload, so an oversized frame is refused as soon as its
    // length is in.
    if (qint64(size) > m_max)
        return Status::Oversized;
    if (buffered() < kFrameHeaderSize + qint64(size))
        return Status::NeedMore;
    if (m_pos == 0 && m_buffer.size() == kFrameHeaderSize + qint64(size)) {
        // The buffer is this frame: handed over, its start moved past the length.
        payload = std::move(m_buffer);
        payload.remove(0, kFrameHeaderSize);
        m_buffer = QByteArray();
        return Status::Frame;
    }
    payload = m_buffer.mid(m_pos + kFrameHeaderSize, size);
    m_pos += kFrameHeaderSize + size;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    return Status::Frame;
}

void FrameReader::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_spaceAt = -1;
}

} // namespace qrt
