#pragma once

// CBOR encoding of values, data packets, change packets and apply results.
// The same bytes are the wire form and the file form of packets; the layout
// is described in docs/protocol.md. Every decoder is strict: anything that
// does not follow the format raises CodecError with a Russian message.

#include "DataPacket.h"
#include "QrtValue.h"
#include "RpcError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace qrt {

namespace cbor {

// Tags and simple values of the value encoding.
constexpr quint64 TagDecimal = 4; // RFC 8949 decimal fraction [exponent, mantissa]
constexpr quint64 TagPosBignum = 2; // RFC 8949 unsigned bignum
constexpr quint64 TagNegBignum = 3; // RFC 8949 negative bignum
constexpr quint64 TagDate = 100; // RFC 8943 days since 1970-01-01
constexpr quint64 TagInt16 = 50016; // 16-bit integer
constexpr quint64 TagInt64 = 50064; // 64-bit integer
constexpr quint64 TagDateTime = 50100; // milliseconds since 1970-01-01 00:00 (naive wall time)
constexpr quint64 TagSelfDescribe = 55799;
constexpr quint8 SimpleMissing = 32; // an optional argument left out
constexpr quint8 SimpleUnassigned = 33; // change packets: a field the client did not assign

// A CBOR writer straight into a byte array (definite lengths only).
class Writer {
public:
    explicit Writer(QByteArray& out)
        : m_out(out)
    {
    }
    void startArray(quint64 count) { head(4, count); }
    void startMap(quint64 count) { head(5, count); }
    void endArray() { }
    void endMap() { }
    void appendTag(quint64 tag) { head(6, tag); }
    void appendSimple(quint8 value);
    void append(qint64 v) { v >= 0 ? head(0, quint64(v)) : head(1, quint64(-1 - v)); }
    void append(quint64 v) { head(0, v); }
    void append(bool b) { appendSimple(b ? 21 : 20); }
    void append(double d);
    void append(const QString& text);
    void append(QLatin1String text);
    void append(const QByteArray& bytes); // a byte string
    void appendBytes(const char* data, qsizetype size);
    // The head of a byte string whose bytes the caller writes after it.
    void startBytes(quint64 size) { head(2, size); }
    // A text already in UTF-8.
    void appendUtf8(const char* data, qsizetype size);
    void reserve(qsizetype size) { m_out.reserve(size); }
    void appendNull() { appendSimple(22); }
    void appendUndefined() { appendSimple(23); }

private:
    void head(quint8 major, quint64 value);
    QByteArray& m_out;
};

// Writes one value of the convention (QrtValue.h). Invalid dates and
// date-times are written as Null. Throws CodecError for other kinds.
void writeValue(Writer& w, const QVariant& v);

// One value of the convention as it lies in the buffer, without a variant:
// a count for integers, Booleans (0 or 1), dates (days since 1970) and
// date-times (milliseconds since 1970), a double, or a decimal's units and
// scale. Texts and bytes are left in the buffer (kind Text or Bytes).
struct Scalar {
    ValueKind kind = ValueKind::Empty;
    qint64 count = 0;
    double real = 0;
    Int128 units = 0;
    int scale = 0;
};

// The UTF-16 of a UTF-8 text written to out (room for utf8.size() units);
// the number of units, or -1 when the text is not valid UTF-8.
qsizetype utf16FromUtf8(QByteArrayView utf8, char16_t* out);

// A strict reader over one complete CBOR buffer (RFC 8949 well-formedness:
// truncated items, reserved heads, misplaced breaks, bad chunks and invalid
// UTF-8 are refused). It walks the bytes itself: no item is copied unless a
// read asks for a copy.
class Reader {
public:
    explicit Reader(const QByteArray& data);

    // Containers: enter checks the type and gives the declared length (-1
    // when indefinite); atEnd tells whether the container has no more items.
    qint64 enterArray(const char* what);
    qint64 enterMap(const char* what);
    bool atEnd();
    void leave(const char* what);

    qint64 readInt(const char* what); // any integer that fits 64 bits
    quint64 readUInt(const char* what); // any unsigned integer (0 … 2^64-1)
    int readInt32(const char* what);
    bool readBool(const char* what);
    QString readText(const char* what);
    QByteArray readBytes(const char* what);
    // Steps over a byte string of one piece: where its bytes lie in the
    // buffer and how many; offset -1 (nothing read) for one in chunks.
    std::pair<qint64, qint64> skipBytes(const char* what);
    bool isNull();
    void skipNull();
    // The next item must be this tag; steps over it.
    void expectTag(quint64 tag, const char* what);
    // One value of the convention.
    QVariant readValue();
    // One value of the convention; a text or bytes is not read (Scalar).
    Scalar readScalar();
    // The UTF-8 bytes of a text, valid until the next read.
    QByteArrayView readUtf8(const char* what);
    // The bytes of a byte string, valid until the next read.
    QByteArrayView readBytesView(const char* what);
    // A value or the change packets' "unassigned" marker (nullopt).
    std::optional<QVariant> readValueOrUnassigned();

    // The whole buffer must hold exactly one item: call after reading it.
    void finish();
    qint64 remaining() const;

    [[noreturn]] void fail(const QString& message) const;

private:
    // The head of an item: major type (0 … 7), the additional information
    // (0 … 27, 31 indefinite) and its argument.
    struct Head {
        quint8 major = 0;
        quint8 info = 0;
        quint64 value = 0;
        int size = 0; // bytes of the head itself
    };

    [[noreturn]] void corrupt(const char* what, const char* reason) const;
    qint64 offset() const;
    // Whether the container being read (or the buffer) has an item next.
    bool hasItem();
    Head parseHead(const char* what) const;
    // The head of the next item; nullptr at the end of its container.
    const Head* peek();
    // Steps over a head whose item ends with it (not a tag).
    void take(const Head& h);
    qint64 enter(const Head& head, const char* what);
    quint64 readTagNumber();
    Scalar readTagged(quint64 tag);
    QByteArrayView readString(const char* what, QByteArray& buf, bool checkChunks);

    QByteArray m_data;
    const quint8* m_p;
    const quint8* m_end;
    // Items left in each container being read; -1 until a break.
    std::vector<qint64> m_levels;
    Head m_head;
    const quint8* m_headAt = nullptr; // where m_head was read
    QByteArray m_joined; // a string read in chunks
};

} // namespace cbor

// Whether a value may stand in a column of that type as it is (Empty and
// Null stand anywhere).
bool valueFitsField(const FieldDef& field, const QVariant& v);

// Takes a data packet's contents as decoding reaches them: the fields, then
// each row's values in field order (every value checked against its field),
// then the properties.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // rowCount: the number of rows the packet declares, -1 when it does not.
    virtual void begin(const QList<FieldDef>& fields, qint64 rowCount) = 0;
    virtual void beginRow() = 0;
    // Any value but a text; bytes (valid during the call) for a byte string.
    virtual void value(int field, const cbor::Scalar& v, QByteArrayView bytes) = 0;
    // A text: room for up to maxChars UTF-16 units, then the units written there.
    virtual char16_t* textRoom(qsizetype maxChars) = 0;
    virtual void text(int field, qsizetype chars) = 0;
    virtual void end(QVariantMap&& properties) = 0;
};

class PacketCodec {
public:
    static constexpr int FormatVersion = 1;

    // Data packets: fields with their flags, all rows, the properties.
    // Encoding converts row values to their column's type where it can
    // (coerceToField) and throws CodecError naming row and field otherwise.
    static QByteArray encode(const DataPacket& packet);
    static DataPacket decode(const QByteArray& bytes);
    // The same decoding into a sink of the caller's.
    static void decode(const QByteArray& bytes, PacketSink& sink);
    // A value read without a variant, as a variant of the convention.
    static QVariant toVariant(const cbor::Scalar& v, QByteArray&& bytes = {});

    static QByteArray encode(const ChangePacket& packet);
    static ChangePacket decodeChanges(const QByteArray& bytes);

    static QByteArray encode(const ApplyResult& result);
    static ApplyResult decodeApplyResult(const QByteArray& bytes);

    // Export files and buffers: the encoded data packet, written whole or
    // not at all. Failures throw CodecError with a Russian message.
    static void saveFile(const QString& path, const DataPacket& packet);
    static DataPacket loadFile(const QString& path);

    // A data packet written piece by piece, as encode writes it: the start
    // with the fields and the row count, then exactly that many rows (each an
    // array of one value per field), then the end with the properties.
    static void writePacketStart(cbor::Writer& w, const QList<FieldDef>& fields, qsizetype rowCount);
    static void writePacketEnd(cbor::Writer& w, const QVariantMap& properties = {});
    // One value of a row in its field's type (coerceToField); CodecError
    // naming the row (0-based index) and field when it does not convert.
    static void writeFieldValue(cbor::Writer& w, const FieldDef& field, const QVariant& v, qsizetype row);

    // Fields and rows alone, as messages embed them.
    static void writeFields(cbor::Writer& w, const QList<FieldDef>& fields);
    static QList<FieldDef> readFields(cbor::Reader& r);
};

} // namespace qrt
