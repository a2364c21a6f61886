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

void FrameReader::append(const char* data, qint64 size)
{
    // Drop what was consumed before growing the buffer again.
    if (m_pos > 0 && (m_pos == m_buffer.size() || m_pos >= 65536)) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(data, size);
}

FrameReader::Status FrameReader::next(QByteArray& payload)
{
    if (buffered() < kFrameHeaderSize)
        return Status::NeedMore;
    const quint32 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (size == 0)
        return Status::Empty;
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
}

} // namespace qrt
