#include "FrameCodec.h"

#include <QList>
#include <gtest/gtest.h>

using namespace qrt;

TEST(FrameCodec, FramesComeOutWholeWhateverTheChunks)
{
    QByteArray stream;
    const QList<QByteArray> payloads = {QByteArray("a"), QByteArray(70000, 'x'), QByteArray("\x00\x01", 2)};
    for (const QByteArray& p : payloads)
        stream += encodeFrame(p);
    for (int chunk : {1, 3, 4, 5, 4096, int(stream.size())}) {
        FrameReader reader;
        QList<QByteArray> got;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            QByteArray frame;
            while (reader.next(frame) == FrameReader::Status::Frame)
                got.append(frame);
        }
        EXPECT_EQ(got, payloads) << chunk;
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(FrameCodec, OversizedAndEmptyFramesAreReportedBeforeTheirBytesArrive)
{
    FrameReader reader(100);
    QByteArray frame;
    reader.append(QByteArray::fromHex("00000065")); // 101 bytes announced
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Oversized);
    reader.clear();
    reader.append(QByteArray::fromHex("ffffffff"));
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Oversized);
    reader.clear();
    reader.append(QByteArray::fromHex("00000000"));
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Empty);
    reader.clear();
    reader.append(encodeFrame(QByteArray(100, 'y')).left(50));
    EXPECT_EQ(reader.next(frame), FrameReader::Status::NeedMore);
}
