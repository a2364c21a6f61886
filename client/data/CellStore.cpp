/*
 * Keeps a table as two flat arrays, a payload and a kind per cell, and turns variants into that
 * form and back. The typed writers end in setKind, and a value with no cell form goes through
 * setBoxed, which keeps the variant in m_boxed and its index in the cell. Characters and bytes are
 * written in two steps: textRoom hands out space in the last block, and a commit claims it, so no
 * second textRoom call may come between the two. StoreLoader drives the same writers from a packet
 * decoder. Overwriting a text leaves its old characters in the block until the whole store goes.
 */
#include "CellStore.h"

#include "PacketCodec.h"

#include <bit>
#include <cstring>
#include <limits>

namespace qrt::client {

namespace {

// A text cell's payload: block (16 bits), offset (24 bits), length (24 bits).
constexpr int kLengthBits = 24;
// The lowest 24 bits set, 16777215: the greatest offset or length a payload can carry.
constexpr quint64 kFieldMask = (quint64(1) << kLengthBits) - 1;
constexpr qsizetype kMaxBlocks = 1 << 16;
constexpr qsizetype kFirstBlock = 1024;
// Counted in characters. Blocks double from 1024 up to this size, and a longer text gets a block
// of its own length.
constexpr qsizetype kLargestBlock = qsizetype(1) << 20;

// Nothing is masked here, so commitChars checks the ranges first; a value too large would spill
// into the field above it. Block 1, offset 3, length 5 gives 2^48 + 3 * 2^24 + 5.
quint64 textPayload(qsizetype block, qsizetype offset, qsizetype length)
{
    return (quint64(block) << (2 * kLengthBits)) | (quint64(offset) << kLengthBits) | quint64(length);
}

} // namespace

CellStore::CellStore(int width)
    : m_width(width)
{
}

CellStore::CellStore(CellStore&&) noexcept = default;
CellStore& CellStore::operator=(CellStore&&) noexcept = default;
CellStore::~CellStore() = default;

void CellStore::reserveRows(qsizetype rows)
{
    const size_t cells = size_t(rows) * size_t(m_width);
    m_payload.reserve(cells);
    m_kinds.reserve(cells);
}

quint32 CellStore::addRow()
{
    const quint32 row = rowCount();
    m_payload.resize(m_payload.size() + size_t(m_width), 0);
    // The kind is given explicitly because a zero byte would mean Empty, not Null.
    m_kinds.resize(m_kinds.size() + size_t(m_width), Null);
    return row;
}

QVariant CellStore::value(quint32 row, int slot) const
{
    const size_t c = cell(row, slot);
    const quint64 p = m_payload[c];
    switch (const quint8 k = m_kinds[c]) {
    case Empty:
        return QVariant();
    case Null:
        return nullValue();
    case Missing:
        return missingValue();
    case False:
    case True:
        return QVariant(k == True);
    case Int16:
        return QVariant::fromValue(qint16(p));
    case Int32:
        return QVariant(int(qint64(p)));
    case Int64:
        return QVariant(qint64(p));
    case Double:
        return QVariant(std::bit_cast<double>(p));
    case Date:
        return QVariant(QDate::fromJulianDay(qint64(p)));
    case DateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(p), Qt::UTC));
    case Text: {
        const QStringView t = textOf(p);
        return QVariant(QString(reinterpret_cast<const QChar*>(t.utf16()), t.size()));
    }
    case Bytes:
        // For Bytes the low 24 bits count bytes, not characters, so only the start of textOf's
        // view is used and the length is taken from the payload itself.
        return QVariant(QByteArray(reinterpret_cast<const char*>(textOf(p).utf16()), qsizetype(p & kFieldMask)));
    case Boxed:
        return m_boxed[size_t(p)];
    default:
        // Kinds from Decimal0 up carry the scale in the kind: units 1234 with kind Decimal0 + 2
        // read back as 12.34.
        return decimalValue(Decimal(Int128(qint64(p)), k - Decimal0));
    }
}

void CellStore::setKind(quint32 row, int slot, Kind k, quint64 payload)
{
    const size_t c = cell(row, slot);
    m_kinds[c] = k;
    m_payload[c] = payload;
}

void CellStore::setValue(quint32 row, int slot, const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Empty:
        return setKind(row, slot, Empty);
    case ValueKind::Null:
        return setKind(row, slot, Null);
    case ValueKind::Missing:
        return setKind(row, slot, Missing);
    case ValueKind::Bool:
        return setKind(row, slot, v.toBool() ? True : False);
    case ValueKind::Int16:
        // Widening through qint64 extends the sign, so a reader may take the payload of any
        // integer kind as qint64 without knowing its width: -1 is stored as all ones.
        return setKind(row, slot, Int16, quint64(qint64(v.value<qint16>())));
    case ValueKind::Int32:
        return setKind(row, slot, Int32, quint64(qint64(v.toInt())));
    case ValueKind::Int64:
        return setKind(row, slot, Int64, quint64(v.toLongLong()));
    case ValueKind::Double:
        return setKind(row, slot, Double, std::bit_cast<quint64>(v.toDouble()));
    case ValueKind::Date:
        if (const QDate d = v.toDate(); d.isValid())
            return setKind(row, slot, Date, quint64(d.toJulianDay()));
        break;
    case ValueKind::DateTime:
        // Milliseconds alone would lose another time spec, so such a value, like an invalid one,
        // leaves the switch and is boxed whole.
        if (const QDateTime dt = v.toDateTime(); dt.isValid() && dt.timeSpec() == Qt::UTC)
            return setKind(row, slot, DateTime, quint64(dt.toMSecsSinceEpoch()));
        break;
    case ValueKind::Text:
        return setText(row, slot, *static_cast<const QString*>(v.constData()));
    case ValueKind::Bytes:
        return setBytes(row, slot, *static_cast<const QByteArray*>(v.constData()));
    case ValueKind::Decimal:
        return setDecimal(row, slot, *static_cast<const Decimal*>(v.constData()));
    default:
        break;
    }
    setBoxed(row, slot, v);
}

void CellStore::setDecimal(quint32 row, int slot, const Decimal& d)
{
    // Units beyond 64 bits, or a scale that does not fit in the kind byte after Decimal0, have no
    // cell form and are boxed.
    if (d.scale() >= 0 && d.scale() <= kMaxInlineScale && d.units() >= std::numeric_limits<qint64>::min()
        && d.units() <= std::numeric_limits<qint64>::max())
        return setKind(row, slot, Kind(Decimal0 + d.scale()), quint64(qint64(d.units())));
    setBoxed(row, slot, decimalValue(d));
}

void CellStore::setBoxed(quint32 row, int slot, const QVariant& v)
{
    const size_t c = cell(row, slot);
    // A cell already boxed reuses its variant's place, so rewriting it does not make m_boxed grow.
    // A cell that later takes another kind leaves its old variant behind.
    if (m_kinds[c] == Boxed) {
        m_boxed[size_t(m_payload[c])] = v;
        return;
    }
    m_boxed.push_back(v);
    setKind(row, slot, Boxed, quint64(m_boxed.size() - 1));
}

QVariantList CellStore::rowValues(quint32 row) const
{
    QVariantList out;
    out.reserve(m_width);
    for (int s = 0; s < m_width; ++s)
        out.append(value(row, s));
    return out;
}

void CellStore::setRow(quint32 row, const QVariantList& values)
{
    const int n = std::min(int(values.size()), m_width);
    for (int s = 0; s < n; ++s)
        setValue(row, s, values[s]);
}

char16_t* CellStore::textRoom(qsizetype maxChars)
{
    // The free tail of the old block is given up when the text does not fit. With 1000 of 1024
    // characters used, a request for 30 opens a block of 2048. The characters sit in their own
    // allocations, so views into earlier blocks survive the growth of m_blocks.
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < maxChars) {
        const qsizetype next = m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().size * 2, kLargestBlock);
        Block b;
        b.size = std::max(next, maxChars);
        b.chars = std::make_unique_for_overwrite<char16_t[]>(size_t(b.size));
        m_blocks.push_back(std::move(b));
    }
    m_roomBlock = qsizetype(m_blocks.size()) - 1;
    Block& b = m_blocks.back();
    return b.chars.get() + b.used;
}

void CellStore::commitText(quint32 row, int slot, qsizetype chars)
{
    commitChars(row, slot, chars, Text, chars);
}

void CellStore::commitChars(quint32 row, int slot, qsizetype chars, Kind kind, qsizetype length)
{
    Block& b = m_blocks[size_t(m_roomBlock)];
    const qsizetype offset = b.used;
    // A position the payload cannot express falls back to a boxed copy. The used count is not
    // advanced then, so the next text overwrites the same room.
    if (m_roomBlock >= kMaxBlocks || offset > qsizetype(kFieldMask) || length > qsizetype(kFieldMask)) {
        const char16_t* start = b.chars.get() + offset;
        if (kind == Bytes)
            return setBoxed(row, slot, QByteArray(reinterpret_cast<const char*>(start), length));
        return setBoxed(row, slot, QString(reinterpret_cast<const QChar*>(start), chars));
    }
    b.used += chars;
    setKind(row, slot, kind, textPayload(m_roomBlock, offset, length));
}

void CellStore::setBytes(quint32 row, int slot, QByteArrayView bytes)
{
    // Bytes are packed two to a character and rounded up: 5 bytes take 3 characters, while the
    // length kept in the payload stays 5.
    const qsizetype chars = (bytes.size() + 1) / 2;
    char16_t* room = textRoom(chars);
    std::memcpy(room, bytes.data(), size_t(bytes.size()));
    commitChars(row, slot, chars, Bytes, bytes.size());
}

void CellStore::setText(quint32 row, int slot, QStringView text)
{
    char16_t* room = textRoom(text.size());
    std::memcpy(room, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    commitText(row, slot, text.size());
}

namespace {

// Writes each decoded value into its cell.
class StoreLoader : public PacketSink {
public:
    // The width function is held by reference, so it must outlive the loader; decodeIntoStore
    // keeps both within one call.
    StoreLoader(const std::function<int(const QList<FieldDef>&)>& widthFor, CellStore& store)
        : m_widthFor(widthFor)
        , m_store(store)
    {
    }
    void begin(const QList<FieldDef>& fields, qint64 rowCount) override
    {
        // Replaces whatever the store held. Fields are written to the slot of the same number, so
        // the store may be wider than the packet but not narrower.
        m_store = CellStore(std::max(m_widthFor(fields), int(fields.size())));
        if (rowCount > 0)
            m_store.reserveRows(rowCount);
    }
    void beginRow() override { m_row = m_store.addRow(); }
    void value(int field, const cbor::Scalar& v, QByteArrayView bytes) override
    {
        switch (v.kind) {
        case ValueKind::Empty:
            return m_store.setKind(m_row, field, CellStore::Empty);
        case ValueKind::Null:
            return m_store.setKind(m_row, field, CellStore::Null);
        case ValueKind::Bool:
            return m_store.setKind(m_row, field, v.count ? CellStore::True : CellStore::False);
        case ValueKind::Int16:
            return m_store.setKind(m_row, field, CellStore::Int16, quint64(v.count));
        case ValueKind::Int32:
            return m_store.setKind(m_row, field, CellStore::Int32, quint64(v.count));
        case ValueKind::Int64:
            return m_store.setKind(m_row, field, CellStore::Int64, quint64(v.count));
        case ValueKind::Double:
            return m_store.setKind(m_row, field, CellStore::Double, std::bit_cast<quint64>(v.real));
        case ValueKind::DateTime:
            return m_store.setKind(m_row, field, CellStore::DateTime, quint64(v.count));
        case ValueKind::Date:
            // The packet counts days from 1970 and the cell holds a Julian day, so day 0 becomes
            // 2440588.
            return m_store.setKind(m_row, field, CellStore::Date, quint64(kJulianDay1970 + v.count));
        case ValueKind::Decimal:
            return m_store.setDecimal(m_row, field, Decimal(v.units, v.scale));
        case ValueKind::Bytes:
            return m_store.setBytes(m_row, field, bytes);
        default:
            break;
        }
        // Kinds without a direct writer above take the slower way through a variant.
        m_store.setValue(m_row, field, PacketCodec::toVariant(v, bytes.toByteArray()));
    }
    char16_t* textRoom(qsizetype maxChars) override { return m_store.textRoom(maxChars); }
    void text(int field, qsizetype chars) override { m_store.commitText(m_row, field, chars); }
    void end(QVariantMap&&) override { }

private:
    static constexpr qint64 kJulianDay1970 = 2440588;
    const std::function<int(const QList<FieldDef>&)>& m_widthFor;
    CellStore& m_store;
    quint32 m_row = 0;
};

} // namespace

void decodeIntoStore(
    const QByteArray& bytes, const std::function<int(const QList<FieldDef>&)>& widthFor, CellStore& store)
{
    StoreLoader loader(widthFor, store);
    PacketCodec::decode(bytes, loader);
}

// The view points into the block and copies nothing; it must not outlive the store.
QStringView CellStore::textOf(quint64 payload) const
{
    const Block& b = m_blocks[size_t(payload >> (2 * kLengthBits))];
    const qsizetype offset = qsizetype((payload >> kLengthBits) & kFieldMask);
    return QStringView(b.chars.get() + offset, qsizetype(payload & kFieldMask));
}

} // namespace qrt::client
