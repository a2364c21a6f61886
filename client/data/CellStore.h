#pragma once

// The stored values of a client data set: every row a run of typed cells
// (an 8-byte payload and a 1-byte kind), texts and bytes in blocks of
// characters, and the rare values no cell holds (long decimals, date-times
// of another time spec) kept aside as variants. A value reads back exactly as it was
// stored, of the same kind.

#include "DataPacket.h"

#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace qrt::client {

class CellStore {
public:
    enum Kind : quint8 {
        Empty,
        Null,
        Missing,
        False,
        True,
        Int16,
        Int32,
        Int64,
        Double,
        Date, // payload: Julian day
        DateTime, // payload: milliseconds since 1970 (UTC spec)
        Text, // payload: block, offset, length
        Bytes, // payload: block, offset, length in bytes
        Boxed, // payload: index of the variant kept aside
        Decimal0, // Decimal0 + scale; payload: the units
    };
    static constexpr int kMaxInlineScale = 255 - Decimal0;

    explicit CellStore(int width = 0);
    CellStore(CellStore&&) noexcept;
    CellStore& operator=(CellStore&&) noexcept;
    ~CellStore();

    int width() const { return m_width; }
    quint32 rowCount() const { return quint32(m_width ? m_kinds.size() / size_t(m_width) : 0); }
    void reserveRows(qsizetype rows);
    // A new row with every cell Null; answers its number.
    quint32 addRow();

    QVariant value(quint32 row, int slot) const;
    void setValue(quint32 row, int slot, const QVariant& v);
    QVariantList rowValues(quint32 row) const;
    // Values by slot; the slots beyond the list keep their values.
    void setRow(quint32 row, const QVariantList& values);

    // Typed reads, for sorting and searching without variants.
    Kind kind(quint32 row, int slot) const { return Kind(m_kinds[cell(row, slot)]); }
    quint64 payload(quint32 row, int slot) const { return m_payload[cell(row, slot)]; }
    QStringView text(quint32 row, int slot) const { return textOf(payload(row, slot)); }
    const QVariant& boxed(quint32 row, int slot) const { return m_boxed[size_t(payload(row, slot))]; }

    // Typed writes, for decoding straight into the store.
    void setKind(quint32 row, int slot, Kind k, quint64 payload = 0);
    void setDecimal(quint32 row, int slot, const Decimal& d);
    void setBytes(quint32 row, int slot, QByteArrayView bytes);
    // Room for a text of up to maxChars characters; commitText stores the
    // characters written there (no more than maxChars) as the cell's text.
    char16_t* textRoom(qsizetype maxChars);
    void commitText(quint32 row, int slot, qsizetype chars);

private:
    // Stores chars characters written at textRoom as a cell of that kind
    // (for Bytes, length is the number of bytes in them).
    void commitChars(quint32 row, int slot, qsizetype chars, Kind kind, qsizetype length);

    size_t cell(quint32 row, int slot) const { return size_t(row) * size_t(m_width) + size_t(slot); }
    QStringView textOf(quint64 payload) const;
    void setText(quint32 row, int slot, QStringView text);
    void setBoxed(quint32 row, int slot, const QVariant& v);

    struct Block {
        std::unique_ptr<char16_t[]> chars;
        qsizetype size = 0;
        qsizetype used = 0;
    };

    int m_width = 0;
    std::vector<quint64> m_payload;
    std::vector<quint8> m_kinds;
    std::vector<Block> m_blocks;
    qsizetype m_roomBlock = -1; // the block textRoom gave, until commitText
    std::vector<QVariant> m_boxed;
};

// Decodes an encoded data packet (PacketCodec) straight into a store as wide
// as widthFor answers for the packet's fields (no fewer than them). Throws
// CodecError for anything malformed.
void decodeIntoStore(
    const QByteArray& bytes, const std::function<int(const QList<FieldDef>&)>& widthFor, CellStore& store);

} // namespace qrt::client
