/*
 * Checks the framing of a byte stream: a four-byte big-endian length that counts the payload only,
 * then the payload. Bytes go into a reader in pieces of any size and whole payloads are taken out
 * in order, while bad lengths are reported from the prefix alone.
 */
#include "FrameCodec.h"

#include <QList>
#include <gtest/gtest.h>

#include <algorithm>

using namespace qrt;

TEST(FrameCodec, FramesComeOutWholeWhateverTheChunks)
{
    QByteArray stream;
    // The second length needs more than two bytes, and the third payload gives its size because it
    // starts with a zero byte.
    const QList<QByteArray> payloads = {QByteArray("a"), QByteArray(70000, 'x'), QByteArray("\x00\x01", 2)};
    for (const QByteArray& p : payloads)
        stream += encodeFrame(p);
    for (bool intoSpace : {false, true}) {
        // Sizes 1 and 3 cut through the length, 5 is exactly the first frame, and the last
        // delivers all frames at once.
        for (int chunk : {1, 3, 4, 5, 4096, int(stream.size())}) {
            FrameReader reader;
            QList<QByteArray> got;
            for (qsizetype at = 0; at < stream.size(); at += chunk) {
                const QByteArray piece = stream.mid(at, chunk);
                if (intoSpace) {
                    // As a socket read does: more room than what arrives.
                    char* space = reader.appendSpace(piece.size() + 100);
                    std::copy(piece.begin(), piece.end(), space);
                    // Only the bytes really written are declared; the spare 100 must not be taken
                    // for data.
                    reader.appended(piece.size());
                } else {
                    reader.append(piece);
                }
                QByteArray frame;
                while (reader.next(frame) == FrameReader::Status::Frame)
                    got.append(frame);
            }
            EXPECT_EQ(got, payloads) << chunk << intoSpace;
            EXPECT_EQ(reader.buffered(), 0);
        }
    }
}

TEST(FrameCodec, MissingCountsTheRestOfTheFrameBegun)
{
    FrameReader reader;
    EXPECT_EQ(reader.missing(), 0);
    const QByteArray frame = encodeFrame(QByteArray(70000, 'x'));
    reader.append(frame.left(2));
    EXPECT_EQ(reader.missing(), 2); // the rest of the length
    reader.append(frame.mid(2, 1000));
    // The frame is 70004 bytes, so 69002 are left.
    EXPECT_EQ(reader.missing(), frame.size() - 1002);
    reader.append(frame.mid(1002));
    EXPECT_EQ(reader.missing(), 0);
    QByteArray payload;
    EXPECT_EQ(reader.next(payload), FrameReader::Status::Frame);
    EXPECT_EQ(payload.size(), 70000);
}

TEST(FrameCodec, OversizedAndEmptyFramesAreReportedBeforeTheirBytesArrive)
{
    FrameReader reader(100);
    QByteArray frame;
    reader.append(QByteArray::fromHex("00000065")); // 101 bytes announced
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Oversized);
    reader.clear();
    // Must be read as unsigned: as a signed -1 it would slip under the limit.
    reader.append(QByteArray::fromHex("ffffffff"));
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Oversized);
    reader.clear();
    reader.append(QByteArray::fromHex("00000000"));
    EXPECT_EQ(reader.next(frame), FrameReader::Status::Empty);
    reader.clear();
    // A payload of exactly the limit is allowed, so the reader just waits.
    reader.append(encodeFrame(QByteArray(100, 'y')).left(50));
    EXPECT_EQ(reader.next(frame), FrameReader::Status::NeedMore);
}
