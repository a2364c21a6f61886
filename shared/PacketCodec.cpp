/*
 * Encodes data packets, change packets and apply results as CBOR and decodes them again with
 * strict checks. A low-level writer and reader handle single items; the reader tracks open
 * containers on a stack, so an enter call must be matched by a leave. On top of them the three
 * formats share one header of tag, magic text and version, and the two packet formats share the
 * field list. Rows of a data packet go to a sink as they are decoded, and the in-memory packet is
 * built by one such sink. Errors surface as CodecError.
 */
#include "PacketCodec.h"

#include <QFile>
#include <QFloat16>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <bit>
#include <cstring>

#include <limits>

namespace qrt {

namespace {

// The Julian day number of 1970-01-01. Dates are stored as days from that day, so 1970-01-02 is
// written as 1 and 1969-12-31 as -1.
constexpr qint64 kJulianDay1970 = 2440588;
// 0001-01-01 .. 9999-12-31, the range dates and date-times may take.
constexpr qint64 kMinDays = -719162;
constexpr qint64 kMaxDays = 2932896;
constexpr qint64 kMinMsecs = kMinDays * 86400000LL;
// The last millisecond of 9999-12-31: the next day would begin at (kMaxDays + 1) * 86400000, and
// one less still belongs to the range.
constexpr qint64 kMaxMsecs = (kMaxDays + 1) * 86400000LL - 1;
// Bounds both the precision of a BCD field and the decimal places of a stored decimal. Numbers of
// 38 digits still fit a signed 128-bit integer.
constexpr int kMaxScale = 38;
constexpr int kMaxFields = 65535;

// The first element of the header array. It tells the three formats apart, so a change packet
// handed to the data packet decoder is refused there and not misread later.
const char* const kDataMagic = "QRT-DP";
const char* const kChangeMagic = "QRT-CP";
const char* const kApplyMagic = "QRT-AR";

// Ties the code stored in a packet to the field type and to the one value kind that cells of this
// type carry. The codes are part of the stored format: changing one makes packets already written
// unreadable.
struct TypeCode {
    const char* code;
    FieldType type;
    ValueKind kind;
};

constexpr TypeCode kTypes[] = {
    {"I", FieldType::Integer, ValueKind::Int32},
    {"SI", FieldType::SmallInt, ValueKind::Int16},
    {"AI", FieldType::AutoInc, ValueKind::Int32},
    {"B", FieldType::Boolean, ValueKind::Bool},
    {"F", FieldType::Float, ValueKind::Double},
    {"DT", FieldType::DateTime, ValueKind::DateTime},
    {"D", FieldType::Date, ValueKind::Date},
    {"S", FieldType::String, ValueKind::Text},
    {"BCD", FieldType::Bcd, ValueKind::Decimal},
    {"BY", FieldType::Bytes, ValueKind::Bytes},
    {"LI", FieldType::LargeInt, ValueKind::Int64},
};

const TypeCode& typeOf(FieldType t)
{
    for (const auto& c : kTypes)
        if (c.type == t)
            return c;
    // Index 7 is the "S" row, the fallback for a type the table lacks. Reordering the table must
    // keep that row at this index.
    return kTypes[7];
}

ValueKind kindOf(FieldType t)
{
    return typeOf(t).kind;
}

// readFields refuses flag bits outside this mask, so a new FieldFlag must be added here before
// packets carrying it can be read.
constexpr unsigned kKnownFlags = FieldReadOnly | FieldCalculated | FieldFixedChar | FieldRequired | FieldInKey;

QString fieldText(const char* what)
{
    return QString::fromUtf8(what);
}

// Writes a decimal as a tagged pair of exponent and mantissa. The exponent is the negated scale:
// 12.34 has scale 2 and units 1234 and becomes [-2, 1234].
void writeDecimal(cbor::Writer& w, const Decimal& d)
{
    w.appendTag(cbor::TagDecimal);
    w.startArray(2);
    w.append(qint64(-d.scale()));
    const Int128 u = d.units();
    if (u >= std::numeric_limits<qint64>::min() && u <= std::numeric_limits<qint64>::max()) {
        w.append(qint64(u));
    } else {
        // A negative bignum stores -1 - u, which in two's complement is the same as ~u. For u =
        // -2^64 this gives 2^64 - 1, eight bytes of 0xff. The sign itself lies in the tag.
        UInt128 m = u < 0 ? ~UInt128(u) : UInt128(u);
        w.appendTag(u < 0 ? cbor::TagNegBignum : cbor::TagPosBignum);
        QByteArray bytes;
        while (m != 0) {
            // Bytes come off the low end and go in front, which leaves them in the big-endian
            // order a bignum needs, without leading zeros.
            bytes.prepend(char(quint8(m & 0xff)));
            m >>= 8;
        }
        w.append(bytes);
    }
    w.endArray();
}

} // namespace

namespace cbor {

// Writes an item's major type and its length or value in the shortest form that holds it. Below 24
// the number shares the first byte; above, 24 to 27 in the low five bits announce 1, 2, 4 or 8
// bytes in big-endian order. A text of 300 bytes starts with 0x79 0x01 0x2c.
void Writer::head(quint8 major, quint64 value)
{
    char buf[9];
    int n = 0;
    const quint8 m = quint8(major << 5);
    if (value < 24) {
        buf[n++] = char(m | value);
    } else if (value <= 0xff) {
        buf[n++] = char(m | 24);
        buf[n++] = char(value);
    } else if (value <= 0xffff) {
        buf[n++] = char(m | 25);
        qToBigEndian<quint16>(quint16(value), buf + 1);
        n = 3;
    } else if (value <= 0xffffffffULL) {
        buf[n++] = char(m | 26);
        qToBigEndian<quint32>(quint32(value), buf + 1);
        n = 5;
    } else {
        buf[n++] = char(m | 27);
        qToBigEndian<quint64>(value, buf + 1);
        n = 9;
    }
    m_out.append(buf, n);
}

// Values from 24 to 31 must not be passed: they would take the two-byte form, which parseHead
// refuses for them.
void Writer::appendSimple(quint8 value)
{
    if (value < 24) {
        m_out.append(char(0xe0 | value));
    } else {
        const char buf[2] = {char(0xf8), char(value)};
        m_out.append(buf, 2);
    }
}

// Written with full 64 bits even where a shorter float would hold the value. The bits are copied
// with memcpy, so NaN and negative zero keep their pattern.
void Writer::append(double d)
{
    char buf[9];
    buf[0] = char(0xfb);
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToBigEndian<quint64>(bits, buf + 1);
    m_out.append(buf, 9);
}

void Writer::append(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The head counts UTF-8 bytes, not characters: "Да" is announced as 4.
    head(3, quint64(utf8.size()));
    m_out.append(utf8);
}

void Writer::append(QLatin1String text)
{
    // Only plain ASCII texts are written this way.
    head(3, quint64(text.size()));
    m_out.append(text.data(), text.size());
}

void Writer::append(const QByteArray& bytes)
{
    appendBytes(bytes.constData(), bytes.size());
}

void Writer::appendBytes(const char* data, qsizetype size)
{
    head(2, quint64(size));
    m_out.append(data, size);
}

// The bytes go out unchecked, so the caller must pass valid UTF-8; a reader refuses the text
// otherwise.
void Writer::appendUtf8(const char* data, qsizetype size)
{
    head(3, quint64(size));
    m_out.append(data, size);
}

// Writes a value so that its kind survives the round trip. Three integer kinds would look alike in
// CBOR, therefore Int16 and Int64 carry a tag and Int32 goes plain. An invalid date or date-time
// becomes Null.
void writeValue(Writer& w, const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Empty:
        w.appendUndefined();
        return;
    case ValueKind::Null:
        w.appendNull();
        return;
    case ValueKind::Missing:
        w.appendSimple(SimpleMissing);
        return;
    case ValueKind::Bool:
        w.append(v.toBool());
        return;
    case ValueKind::Int16:
        w.appendTag(TagInt16);
        w.append(qint64(v.value<qint16>()));
        return;
    case ValueKind::Int32:
        w.append(qint64(v.toInt()));
        return;
    case ValueKind::Int64:
        w.appendTag(TagInt64);
        w.append(v.toLongLong());
        return;
    case ValueKind::Double:
        w.append(v.toDouble());
        return;
    case ValueKind::Decimal:
        writeDecimal(w, v.value<Decimal>());
        return;
    case ValueKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            w.appendNull();
            return;
        }
        // Wall time whatever its time zone: the convention keeps naive times.
        const qint64 ms = dt.timeSpec() == Qt::UTC ? dt.toMSecsSinceEpoch()
                                                   : QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
        // The same limits hold in readTagged; throwing here keeps a packet from being written that
        // could not be read back.
        if (ms < kMinMsecs || ms > kMaxMsecs)
            throw CodecError(QStringLiteral("Дата и время вне допустимого диапазона"));
        w.appendTag(TagDateTime);
        w.append(ms);
        return;
    }
    case ValueKind::Date: {
        const QDate d = v.toDate();
        if (!d.isValid()) {
            w.appendNull();
            return;
        }
        const qint64 days = d.toJulianDay() - kJulianDay1970;
        if (days < kMinDays || days > kMaxDays)
            throw CodecError(QStringLiteral("Дата вне допустимого диапазона"));
        w.appendTag(TagDate);
        w.append(days);
        return;
    }
    case ValueKind::Text:
        // Reads the string inside the variant without a copy. This relies on valueKind answering
        // Text for a variant that holds a QString, and below Bytes for one that holds a
        // QByteArray.
        w.append(*static_cast<const QString*>(v.constData()));
        return;
    case ValueKind::Bytes:
        w.append(*static_cast<const QByteArray*>(v.constData()));
        return;
    case ValueKind::Unsupported:
        break;
    }
    throw CodecError(QStringLiteral("Неподдерживаемый тип значения: %1").arg(QString::fromLatin1(v.typeName())));
}

// The read position and the end point into the bytes of m_data, as do the views handed out later,
// so those bytes must stay in place while the reader or a view is in use.
Reader::Reader(const QByteArray& data)
    : m_data(data)
    , m_p(reinterpret_cast<const quint8*>(m_data.constData()))
    , m_end(m_p + m_data.size())
{
    m_levels.reserve(8);
}

// Does not return. Callers rely on that: after a failed check they go on to use the head pointer,
// which may be null at the end of a container.
void Reader::fail(const QString& message) const
{
    throw CodecError(message);
}

void Reader::corrupt(const char* what, const char* reason) const
{
    fail(QStringLiteral("Повреждённые данные CBOR (%1): %2").arg(fieldText(what), QString::fromUtf8(reason)));
}

qint64 Reader::remaining() const
{
    return m_end - m_p;
}

qint64 Reader::offset() const
{
    return m_p - reinterpret_cast<const quint8*>(m_data.constData());
}

// Tells whether the innermost container has another item. Its level holds the number of items
// left, or -1 for a container of indefinite length, which ends at the break byte 0xff. With no
// container open, it is the end of the data that counts.
inline bool Reader::hasItem()
{
    if (m_levels.empty())
        return m_p < m_end;
    const qint64 left = m_levels.back();
    if (left >= 0)
        return left > 0;
    // A container of indefinite length must be closed by its break, so data that ends before it is
    // damaged.
    if (m_p == m_end)
        corrupt("", "неожиданный конец данных");
    return *m_p != 0xff;
}

// Decodes the head at the read position without moving it. Whoever uses the head must advance by
// its size.
inline Reader::Head Reader::parseHead(const char* what) const
{
    const qint64 available = m_end - m_p;
    if (available == 0)
        corrupt(what, "неожиданный конец данных");
    Head h;
    h.major = quint8(*m_p >> 5);
    h.info = quint8(*m_p & 0x1f);
    // Low bits 24, 25, 26 and 27 give heads of 2, 3, 5 and 9 bytes: one byte plus 1 << 0 to 1 <<
    // 3. Other heads are a single byte.
    h.size = h.info < 24 ? 1 : h.info <= 27 ? 1 + (1 << (h.info - 24)) : 1;
    if (available < h.size)
        corrupt(what, "неожиданный конец данных");
    switch (h.info) {
    case 24:
        h.value = m_p[1];
        // Simple values below 32 have only the one-byte form.
        if (h.major == 7 && h.value < 32)
            corrupt(what, "недопустимое простое значение");
        break;
    case 25:
        h.value = qFromBigEndian<quint16>(m_p + 1);
        break;
    case 26:
        h.value = qFromBigEndian<quint32>(m_p + 1);
        break;
    case 27:
        h.value = qFromBigEndian<quint64>(m_p + 1);
        break;
    case 28:
    case 29:
    case 30:
        // Throws, so control does not run into the next case.
        corrupt(what, "недопустимый заголовок элемента");
    case 31:
        // Integers, tags and simple values have no indefinite form, and a
        // break stands only where a container ends.
        if (h.major < 2 || h.major > 5)
            corrupt(what, "недопустимый заголовок элемента");
        break;
    default:
        h.value = h.info;
        break;
    }
    return h;
}

// Answers the next item's head, or null at the end of the container. The head is remembered with
// its position, so repeated peeks parse once, and moving the position makes the remembered head
// stale by itself.
inline const Reader::Head* Reader::peek()
{
    if (m_headAt == m_p)
        return &m_head;
    if (!hasItem())
        return nullptr;
    m_head = parseHead("");
    m_headAt = m_p;
    return &m_head;
}

// Steps over the head and counts the item in a container of known length. The content of a string
// or container is not skipped here; that is up to the caller.
inline void Reader::take(const Head& h)
{
    m_p += h.size;
    if (!m_levels.empty() && m_levels.back() > 0)
        --m_levels.back();
}

qint64 Reader::enter(const Head& head, const char* what)
{
    // Must come before the new level is pushed: the container is itself one item of its parent,
    // and afterwards the count would be taken from the wrong level.
    take(head);
    if (head.info == 31) {
        m_levels.push_back(-1);
        return -1;
    }
    // Every item takes at least a byte; a map's entry two items.
    const quint64 perEntry = head.major == 5 ? 2 : 1;
    // Refuses a count the remaining bytes cannot hold, before a caller reserves memory for it.
    // Dividing the bytes instead of multiplying the count avoids an overflow with huge counts.
    if (head.value > quint64(remaining()) / perEntry)
        corrupt(what, "неожиданный конец данных");
    // The level counts items while the result counts entries: a map of 3 entries pushes 6 and
    // returns 3.
    m_levels.push_back(qint64(head.value * perEntry));
    return qint64(head.value);
}

qint64 Reader::enterArray(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 4)
        fail(QStringLiteral("Ожидался массив: %1").arg(fieldText(what)));
    return enter(*h, what);
}

qint64 Reader::enterMap(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 5)
        fail(QStringLiteral("Ожидался словарь: %1").arg(fieldText(what)));
    return enter(*h, what);
}

bool Reader::atEnd()
{
    return !hasItem();
}

// Closes the innermost container and insists that it was read to its end, so surplus elements are
// an error and not skipped.
void Reader::leave(const char* what)
{
    if (m_levels.empty())
        corrupt(what, "нет открытого контейнера");
    if (hasItem())
        fail(QStringLiteral("Лишние элементы: %1").arg(fieldText(what)));
    // Its parent has counted the container already, so the position moves past the break without
    // take.
    if (m_levels.back() < 0)
        ++m_p; // the break
    m_levels.pop_back();
    m_headAt = nullptr;
}

qint64 Reader::readInt(const char* what)
{
    const Head* h = peek();
    if (!h || h->major > 1)
        fail(QStringLiteral("Ожидалось целое число: %1").arg(fieldText(what)));
    if (h->value > quint64(std::numeric_limits<qint64>::max()))
        fail(QStringLiteral("Целое значение вне допустимого диапазона: %1").arg(fieldText(what)));
    // CBOR stores a negative number n as -1 - n: a stored 4 under major type 1 means -5. The range
    // check above lets at most the largest qint64 through, so the smallest one comes out without
    // overflow.
    const qint64 v = h->major == 0 ? qint64(h->value) : -1 - qint64(h->value);
    take(*h);
    return v;
}

quint64 Reader::readUInt(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 0)
        fail(QStringLiteral("Ожидалось целое число без знака: %1").arg(fieldText(what)));
    const quint64 u = h->value;
    take(*h);
    return u;
}

int Reader::readInt32(const char* what)
{
    const qint64 v = readInt(what);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("Целое значение вне допустимого диапазона: %1").arg(fieldText(what)));
    return int(v);
}

bool Reader::readBool(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 7 || (h->info != 20 && h->info != 21))
        fail(QStringLiteral("Ожидалось логическое значение: %1").arg(fieldText(what)));
    const bool b = h->info == 21;
    take(*h);
    return b;
}

// The next item is a string of that major type (its head peeked). One piece
// is answered where it lies; chunks are joined into buf, each checked as
// UTF-8 when checkChunks.
QByteArrayView Reader::readString(const char* what, QByteArray& buf, bool checkChunks)
{
    const Head head = m_head;
    take(head);
    // A string in one piece is answered as a view of the input. Only the chunked form fills buf,
    // and that view lasts until buf is written again.
    if (head.info != 31) {
        if (head.value > quint64(remaining()))
            corrupt(what, "неожиданный конец данных");
        const auto* start = reinterpret_cast<const char*>(m_p);
        m_p += head.value;
        return QByteArrayView(start, qsizetype(head.value));
    }
    buf.resize(0);
    for (;;) {
        if (m_p == m_end)
            corrupt(what, "неожиданный конец данных");
        if (*m_p == 0xff) {
            ++m_p;
            return buf;
        }
        const Head chunk = parseHead(what);
        // Chunks must be of the string's own type and of known length; CBOR does not allow chunked
        // chunks.
        if (chunk.major != head.major || chunk.info == 31)
            corrupt(what, "недопустимая часть строки");
        // The position is moved directly, not by take, because the whole string counts as one item
        // however many chunks it has.
        m_p += chunk.size;
        if (chunk.value > quint64(remaining()))
            corrupt(what, "неожиданный конец данных");
        const QByteArrayView piece(reinterpret_cast<const char*>(m_p), qsizetype(chunk.value));
        // Each chunk must be valid UTF-8 by itself, so a character split over two chunks is
        // refused even though the joined bytes would be valid.
        if (checkChunks && !QUtf8StringView(piece).isValidUtf8())
            fail(QStringLiteral("Повреждённый текст: %1").arg(fieldText(what)));
        buf.append(piece);
        m_p += chunk.value;
    }
}

QString Reader::readText(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 3)
        fail(QStringLiteral("Ожидался текст: %1").arg(fieldText(what)));
    const QByteArrayView utf8 = readString(what, m_joined, true);
    // UTF-16 needs no more units than UTF-8 has bytes, so this room suffices: "Да" has 4 bytes and
    // fills 2 units. The rest is cut off below.
    QString s(utf8.size(), Qt::Uninitialized);
    const qsizetype n = utf16FromUtf8(utf8, reinterpret_cast<char16_t*>(s.data()));
    if (n < 0)
        fail(QStringLiteral("Повреждённый текст: %1").arg(fieldText(what)));
    s.truncate(n);
    return s;
}

QByteArray Reader::readBytes(const char* what)
{
    return readBytesView(what).toByteArray();
}

// Gives the bytes without copying them. For a chunked string the view lies in m_joined, which the
// next chunked string overwrites, so it must be used or copied before reading on.
QByteArrayView Reader::readBytesView(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 2)
        fail(QStringLiteral("Ожидались байты: %1").arg(fieldText(what)));
    return readString(what, m_joined, false);
}

// Steps over a byte string and answers where its content starts in the input and how long it is.
// For a chunked string, which has no single place, it answers {-1, 0} and leaves the item unread.
std::pair<qint64, qint64> Reader::skipBytes(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 2)
        fail(QStringLiteral("Ожидались байты: %1").arg(fieldText(what)));
    if (h->info == 31)
        return {-1, 0};
    QByteArray unused;
    const QByteArrayView bytes = readString(what, unused, false);
    // The position now stands behind the content. Five bytes whose one-byte head is at offset 10
    // end at 16, so they start at 11.
    return {offset() - bytes.size(), bytes.size()};
}

bool Reader::isNull()
{
    const Head* h = peek();
    return h && h->major == 7 && h->info == 22;
}

void Reader::skipNull()
{
    if (!isNull())
        fail(QStringLiteral("Ожидалось пустое значение"));
    // isNull has just peeked, so m_head is the head of this null.
    take(m_head);
}

void Reader::expectTag(quint64 tag, const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 6 || h->value != tag)
        fail(QStringLiteral("Неизвестный формат: %1").arg(fieldText(what)));
    m_p += h->size; // the tagged item is the container's item
}

// The caller must have peeked a tag. The position moves without counting an item, because the tag
// and what it marks are one item, counted when the content is read.
quint64 Reader::readTagNumber()
{
    const quint64 tag = m_head.value;
    m_p += m_head.size;
    return tag;
}

// readScalar leaves texts and byte strings unread and reports their kind; they are fetched here.
// Other kinds are complete in the scalar and just need wrapping.
QVariant Reader::readValue()
{
    const Scalar v = readScalar();
    switch (v.kind) {
    case ValueKind::Text:
        return QVariant(readText("value"));
    case ValueKind::Bytes:
        return QVariant(readBytes("value"));
    default:
        return PacketCodec::toVariant(v);
    }
}

// Reads one value into a plain struct without building a QVariant. For Text and Bytes it sets the
// kind and does not move, so the caller must read the string next, or the following call meets the
// same item again.
Scalar Reader::readScalar()
{
    Scalar v;
    const Head* h = peek();
    if (!h)
        fail(QStringLiteral("Недопустимое значение"));
    switch (h->major) {
    case 0:
    case 1:
        // Plain integers stand for Int32; wider ones need their tag. The bound suits both signs: a
        // stored 2147483647 under major type 1 is -2147483648.
        if (h->value > quint64(std::numeric_limits<qint32>::max()))
            fail(QStringLiteral("Целое значение вне допустимого диапазона: value"));
        v.kind = ValueKind::Int32;
        v.count = h->major == 0 ? qint64(h->value) : -1 - qint64(h->value);
        take(*h);
        return v;
    case 2:
        v.kind = ValueKind::Bytes;
        return v;
    case 3:
        v.kind = ValueKind::Text;
        return v;
    case 6:
        return readTagged(readTagNumber());
    case 7:
        break;
    default:
        fail(QStringLiteral("Недопустимое значение"));
    }
    switch (h->info) {
    case 20:
    case 21:
        v.kind = ValueKind::Bool;
        v.count = h->info == 21;
        break;
    case 22:
        v.kind = ValueKind::Null;
        break;
    case 23:
        v.kind = ValueKind::Empty;
        break;
    case 24:
        // The marker for an unassigned field is not accepted here. readValueOrUnassigned takes it
        // before this point, in the one place where it may stand.
        if (h->value != SimpleMissing)
            fail(QStringLiteral("Недопустимое простое значение CBOR: %1").arg(h->value));
        v.kind = ValueKind::Missing;
        break;
    // Half and single precision are accepted and widened, although the writer here uses the 64-bit
    // form.
    case 25: {
        v.kind = ValueKind::Double;
        v.real = double(float(std::bit_cast<qfloat16>(quint16(h->value))));
        break;
    }
    case 26: {
        v.kind = ValueKind::Double;
        v.real = double(std::bit_cast<float>(quint32(h->value)));
        break;
    }
    case 27:
        v.kind = ValueKind::Double;
        v.real = std::bit_cast<double>(h->value);
        break;
    default:
        fail(QStringLiteral("Недопустимое простое значение CBOR: %1").arg(h->info));
    }
    take(*h);
    return v;
}

QByteArrayView Reader::readUtf8(const char* what)
{
    const Head* h = peek();
    if (!h || h->major != 3)
        fail(QStringLiteral("Ожидался текст: %1").arg(fieldText(what)));
    // One piece is checked by whoever converts it; chunks each on their own.
    return readString(what, m_joined, true);
}

// nullopt means the field was not assigned, which differs from an assigned Null or Empty; those
// come back as values.
std::optional<QVariant> Reader::readValueOrUnassigned()
{
    const Head* h = peek();
    if (h && h->major == 7 && h->info == 24 && h->value == SimpleUnassigned) {
        take(*h);
        return std::nullopt;
    }
    return readValue();
}

// Converts UTF-8 into out, which must have room for as many units as utf8 has bytes, and answers
// the units written or -1 for invalid text. A leading byte order mark stays a character. The
// decoder is stateless, so a sequence cut off at the end is an error and not kept for later input.
qsizetype utf16FromUtf8(QByteArrayView utf8, char16_t* out)
{
    QStringDecoder decoder(
        QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), utf8);
    return decoder.hasError() ? -1 : qsizetype(end - reinterpret_cast<QChar*>(out));
}

// Reads the content behind a tag whose number has been taken already. The ranges are those the
// writer keeps to, so a value that passes can be written again.
Scalar Reader::readTagged(quint64 tag)
{
    Scalar s;
    switch (tag) {
    case TagInt16: {
        const qint64 v = readInt("int16");
        if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
            fail(QStringLiteral("Целое значение вне допустимого диапазона: int16"));
        s.kind = ValueKind::Int16;
        s.count = v;
        return s;
    }
    case TagInt64:
        s.kind = ValueKind::Int64;
        s.count = readInt("int64");
        return s;
    case TagDateTime: {
        const qint64 ms = readInt("datetime");
        if (ms < kMinMsecs || ms > kMaxMsecs)
            fail(QStringLiteral("Дата и время вне допустимого диапазона"));
        s.kind = ValueKind::DateTime;
        s.count = ms;
        return s;
    }
    case TagDate: {
        const qint64 days = readInt("date");
        if (days < kMinDays || days > kMaxDays)
            fail(QStringLiteral("Дата вне допустимого диапазона"));
        s.kind = ValueKind::Date;
        s.count = days;
        return s;
    }
    case TagDecimal: {
        const qint64 n = enterArray("decimal");
        if (n != -1 && n != 2)
            fail(QStringLiteral("Десятичное число должно состоять из порядка и мантиссы"));
        const qint64 exponent = readInt("decimal exponent");
        // The exponent is the negated scale, so it lies between -38 and 0; a positive one would
        // need a negative scale.
        if (exponent > 0 || exponent < -kMaxScale)
            fail(QStringLiteral("Недопустимый порядок десятичного числа: %1").arg(exponent));
        Int128 units = 0;
        const Head* h = peek();
        if (h && h->major == 6) {
            const quint64 t = readTagNumber();
            if (t != TagPosBignum && t != TagNegBignum)
                fail(QStringLiteral("Недопустимая мантисса десятичного числа"));
            const QByteArrayView bytes = readBytesView("decimal mantissa");
            // Sixteen bytes fill the 128 bits of m; more would be shifted out at the top
            // unnoticed.
            if (bytes.size() > 16)
                fail(QStringLiteral("Мантисса десятичного числа слишком велика"));
            UInt128 m = 0;
            for (char c : bytes)
                m = (m << 8) | quint8(c);
            // The top bit must stay clear. Then m fits Int128, and -1 - m below reaches its
            // smallest value at worst without overflowing.
            if (m > UInt128(std::numeric_limits<Int128>::max()) || (bytes.size() == 16 && (m >> 127) != 0))
                fail(QStringLiteral("Мантисса десятичного числа слишком велика"));
            units = t == TagPosBignum ? Int128(m) : -1 - Int128(m);
        } else if (h && h->major <= 1) {
            units = h->major == 0 ? Int128(h->value) : -1 - Int128(h->value);
            take(*h);
        } else {
            fail(QStringLiteral("Недопустимая мантисса десятичного числа"));
        }
        // An array of indefinite length was let in without a count. A missing element has failed
        // in the reads above, and a surplus one fails here.
        leave("decimal");
        s.kind = ValueKind::Decimal;
        s.units = units;
        s.scale = int(-exponent);
        return s;
    }
    default:
        break;
    }
    fail(QStringLiteral("Неизвестный тег CBOR: %1").arg(tag));
}

// Called after the last leave: an open container or bytes behind the message are an error.
void Reader::finish()
{
    if (!m_levels.empty() || m_p != m_end)
        fail(QStringLiteral("Лишние данные после конца сообщения"));
}

} // namespace cbor

// The kind must match exactly, so an Int32 does not fit a Float field until coerceToField has
// converted it. Empty and Null fit fields of every type.
bool valueFitsField(const FieldDef& field, const QVariant& v)
{
    const ValueKind k = valueKind(v);
    return k == ValueKind::Empty || k == ValueKind::Null || k == kindOf(field.type);
}

namespace {

void writeRowValues(cbor::Writer& w, const QList<FieldDef>& fields, const Row& row, qsizetype index)
{
    if (row.size() != fields.size())
        throw CodecError(QStringLiteral("Строка %1: число значений (%2) не совпадает с числом полей (%3)")
                             .arg(index + 1)
                             .arg(row.size())
                             .arg(fields.size()));
    w.startArray(quint64(row.size()));
    for (qsizetype c = 0; c < row.size(); ++c)
        PacketCodec::writeFieldValue(w, fields[c], row[c], index);
    w.endArray();
}

void checkRowValue(cbor::Reader& r, const FieldDef& field, const QVariant& v, qsizetype row)
{
    if (!valueFitsField(field, v))
        r.fail(QStringLiteral("Строка %1: значение поля %2 не подходит к типу поля").arg(row + 1).arg(field.name));
}

// kinds: the value kind of each field.
void readRow(cbor::Reader& r, const QList<FieldDef>& fields, const std::vector<ValueKind>& kinds, qsizetype index,
    PacketSink& sink)
{
    const qint64 n = r.enterArray("row");
    // The length is -1 for a row of indefinite length, so the loop and the test after it count the
    // values once more.
    if (n != -1 && n != fields.size())
        r.fail(QStringLiteral("Строка %1: число значений (%2) не совпадает с числом полей (%3)")
                   .arg(index + 1)
                   .arg(n)
                   .arg(fields.size()));
    sink.beginRow();
    int field = 0;
    while (!r.atEnd()) {
        // Must come before the value is read: field indexes kinds and fields below.
        if (field == fields.size())
            r.fail(QStringLiteral("Строка %1: лишние значения").arg(index + 1));
        const cbor::Scalar v = r.readScalar();
        if (v.kind != kinds[size_t(field)] && v.kind != ValueKind::Empty && v.kind != ValueKind::Null)
            r.fail(QStringLiteral("Строка %1: значение поля %2 не подходит к типу поля")
                       .arg(index + 1)
                       .arg(fields[field].name));
        if (v.kind == ValueKind::Text) {
            const QByteArrayView utf8 = r.readUtf8("value");
            // The text is decoded straight into memory of the sink. The sink first gives room for
            // the longest possible result and then learns from text() how many units were written.
            const qsizetype chars = cbor::utf16FromUtf8(utf8, sink.textRoom(utf8.size()));
            if (chars < 0)
                r.fail(QStringLiteral("Повреждённый текст: value"));
            sink.text(field, chars);
        } else {
            // Bytes are still unread after readScalar and are fetched now; other kinds come with
            // an empty view. The view is good for this call, so a sink that keeps the bytes must
            // copy them.
            sink.value(field, v, v.kind == ValueKind::Bytes ? r.readBytesView("value") : QByteArrayView());
        }
        ++field;
    }
    if (field != fields.size())
        r.fail(QStringLiteral("Строка %1: не хватает значений").arg(index + 1));
    r.leave("row");
}

// Builds a DataPacket from the decoded values.
class PacketBuilder : public PacketSink {
public:
    DataPacket packet;

    void begin(const QList<FieldDef>& fields, qint64 rowCount) override
    {
        packet.fields = fields;
        // The count is -1 when the rows came as an array of indefinite length; then nothing is
        // reserved.
        if (rowCount > 0)
            packet.rows.reserve(rowCount);
    }
    void beginRow() override
    {
        packet.rows.append(Row());
        packet.rows.back().reserve(packet.fields.size());
    }
    void value(int, const cbor::Scalar& v, QByteArrayView bytes) override
    {
        // Values are appended without looking at the field index, which works because readRow
        // delivers them in field order, one per field.
        packet.rows.back().append(PacketCodec::toVariant(v, bytes.toByteArray()));
    }
    char16_t* textRoom(qsizetype maxChars) override
    {
        // The buffer is reused from cell to cell; text() copies the units actually written into
        // the row.
        m_text.resize(maxChars);
        return reinterpret_cast<char16_t*>(m_text.data());
    }
    void text(int, qsizetype chars) override { packet.rows.back().append(QString(m_text.constData(), chars)); }
    void end(QVariantMap&& properties) override { packet.properties = std::move(properties); }

private:
    QString m_text;
};

// Original or current values of a change row: none at all, or one per field.
template <typename Read>
void readChangeValues(cbor::Reader& r, const QList<FieldDef>& fields, qsizetype index, Read read)
{
    // The callback must consume exactly one value per call. An empty array is accepted here, since
    // an insert has no originals and a delete no new values; decodeChanges decides whether that
    // suits the kind of change.
    const qint64 n = r.enterArray("change values");
    if (n != -1 && n != 0 && n != fields.size())
        r.fail(QStringLiteral("Изменение %1: число значений (%2) не совпадает с числом полей (%3)")
                   .arg(index + 1)
                   .arg(n)
                   .arg(fields.size()));
    qsizetype count = 0;
    while (!r.atEnd()) {
        if (count == fields.size())
            r.fail(QStringLiteral("Изменение %1: лишние значения").arg(index + 1));
        read(fields[count]);
        ++count;
    }
    if (count != 0 && count != fields.size())
        r.fail(QStringLiteral("Изменение %1: не хватает значений").arg(index + 1));
    r.leave("change values");
}

// Opens the outer array and leaves it open for the caller to fill and close. The item count
// includes magic and version: a data packet has 5 with fields, rows and properties, the other two
// formats have 4.
void writeHeader(cbor::Writer& w, const char* magic, quint64 items)
{
    w.appendTag(cbor::TagSelfDescribe);
    w.startArray(items);
    w.append(QLatin1String(magic));
    w.append(qint64(PacketCodec::FormatVersion));
}

// Checks the start of a message and leaves the reader inside the outer array, behind the version.
// The caller reads the remaining elements and then calls leave.
void readHeader(cbor::Reader& r, const char* magic, qint64 items, const QString& what)
{
    // The self-describe tag alone takes three bytes.
    if (r.remaining() < 3)
        r.fail(QStringLiteral("Данные слишком коротки для %1").arg(what));
    // The self-describe tag is required: it tells our packets from other bytes.
    r.expectTag(cbor::TagSelfDescribe, "header");
    const qint64 n = r.enterArray("header");
    if (n != -1 && n != items)
        r.fail(QStringLiteral("Неизвестный формат: %1").arg(what));
    if (r.atEnd())
        r.fail(QStringLiteral("Неизвестный формат: %1").arg(what));
    const QString m = r.readText("magic");
    if (m != QLatin1String(magic))
        r.fail(QStringLiteral("Неизвестный формат: %1").arg(what));
    const qint64 version = r.readInt("version");
    // Just the current version is accepted, so raising FormatVersion shuts out data written before
    // unless this test changes too.
    if (version != PacketCodec::FormatVersion)
        r.fail(QStringLiteral("Неизвестная версия формата (%1): %2").arg(version).arg(what));
}

} // namespace

void PacketCodec::writeFields(cbor::Writer& w, const QList<FieldDef>& fields)
{
    if (fields.size() > kMaxFields)
        throw CodecError(QStringLiteral("Слишком много полей: %1").arg(fields.size()));
    w.startArray(quint64(fields.size()));
    for (const FieldDef& f : fields) {
        // The five elements and their order are repeated in readFields; both must change together,
        // and FormatVersion with them.
        w.startArray(5);
        w.append(f.name);
        w.append(QLatin1String(typeOf(f.type).code));
        w.append(qint64(f.size));
        w.append(qint64(f.scale));
        w.append(qint64(f.flags));
        w.endArray();
    }
    w.endArray();
}

QList<FieldDef> PacketCodec::readFields(cbor::Reader& r)
{
    QList<FieldDef> fields;
    const qint64 n = r.enterArray("fields");
    if (n > kMaxFields)
        r.fail(QStringLiteral("Слишком много полей: %1").arg(n));
    if (n > 0)
        fields.reserve(n);
    while (!r.atEnd()) {
        // Needed beside the test above because an array of indefinite length does not announce its
        // count.
        if (fields.size() >= kMaxFields)
            r.fail(QStringLiteral("Слишком много полей"));
        const qint64 items = r.enterArray("field");
        if (items != -1 && items != 5)
            r.fail(QStringLiteral("Описание поля %1 должно состоять из пяти элементов").arg(fields.size() + 1));
        FieldDef f;
        f.name = r.readText("field name");
        if (f.name.trimmed().isEmpty())
            r.fail(QStringLiteral("Пустое имя поля %1").arg(fields.size() + 1));
        const QString code = r.readText("field type");
        const TypeCode* type = nullptr;
        for (const auto& c : kTypes)
            if (code == QLatin1String(c.code))
                type = &c;
        if (!type)
            r.fail(QStringLiteral("Неизвестный тип поля %1: %2").arg(f.name, code));
        f.type = type->type;
        const qint64 size = r.readInt("field size");
        const qint64 scale = r.readInt("field scale");
        const qint64 flags = r.readInt("field flags");
        if (size < 0 || size > std::numeric_limits<int>::max())
            r.fail(QStringLiteral("Недопустимый размер поля %1").arg(f.name));
        // For BCD the size is the precision, from 1 to 38, and the scale may not exceed it:
        // BCD19.4 passes, BCD4.5 fails. Other types must have scale 0.
        if (f.type == FieldType::Bcd ? (size < 1 || size > kMaxScale || scale < 0 || scale > size) : scale != 0)
            r.fail(QStringLiteral("Недопустимые точность или масштаб поля %1").arg(f.name));
        if (flags < 0 || (quint64(flags) & ~quint64(kKnownFlags)) != 0)
            r.fail(QStringLiteral("Недопустимые признаки поля %1").arg(f.name));
        f.size = int(size);
        f.scale = int(scale);
        f.flags = unsigned(flags);
        r.leave("field");
        fields.append(std::move(f));
    }
    r.leave("fields");
    return fields;
}

// A value that already has the field's kind is written as it is, without rescaling. Otherwise it
// is converted first: an Int32 7 in a BCD field of scale 2 goes out as 7.00. The row number serves
// the error message.
void PacketCodec::writeFieldValue(cbor::Writer& w, const FieldDef& field, const QVariant& v, qsizetype row)
{
    if (valueFitsField(field, v)) {
        cbor::writeValue(w, v);
        return;
    }
    const auto coerced = coerceToField(field, v);
    if (!coerced)
        throw CodecError(
            QStringLiteral("Строка %1: значение поля %2 не подходит к типу поля").arg(row + 1).arg(field.name));
    cbor::writeValue(w, *coerced);
}

// Leaves two arrays open, the packet and its rows. The caller must write exactly rowCount rows,
// since the count is already in the output, and then call writePacketEnd.
void PacketCodec::writePacketStart(cbor::Writer& w, const QList<FieldDef>& fields, qsizetype rowCount)
{
    writeHeader(w, kDataMagic, 5);
    writeFields(w, fields);
    w.startArray(quint64(rowCount));
}

void PacketCodec::writePacketEnd(cbor::Writer& w, const QVariantMap& properties)
{
    // Closes the rows opened by writePacketStart; the endArray at the bottom closes the packet
    // itself.
    w.endArray();
    w.startMap(quint64(properties.size()));
    // The map iterates in key order, so equal properties give equal bytes.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        w.append(it.key());
        cbor::writeValue(w, it.value());
    }
    w.endMap();
    w.endArray();
}

QByteArray PacketCodec::encode(const DataPacket& packet)
{
    QByteArray out;
    cbor::Writer w(out);
    writePacketStart(w, packet.fields, packet.rows.size());
    for (qsizetype i = 0; i < packet.rows.size(); ++i)
        writeRowValues(w, packet.fields, packet.rows[i], i);
    writePacketEnd(w, packet.properties);
    return out;
}

DataPacket PacketCodec::decode(const QByteArray& bytes)
{
    PacketBuilder builder;
    decode(bytes, builder);
    // A member of a local object is not moved implicitly on return; without std::move the packet
    // would be copied.
    return std::move(builder.packet);
}

// Feeds a sink while reading: begin with the fields, then beginRow and the values for each row,
// and at last end with the properties. An error throws in the middle, so a sink may hold part of a
// packet; the call of end confirms that the whole message was read and checked.
void PacketCodec::decode(const QByteArray& bytes, PacketSink& sink)
{
    cbor::Reader r(bytes);
    const QString what = QStringLiteral("пакет данных");
    readHeader(r, kDataMagic, 5, what);
    const QList<FieldDef> fields = readFields(r);
    const qint64 n = r.enterArray("rows");
    sink.begin(fields, n < 0 ? -1 : qMin(n, r.remaining()));
    // Worked out once, so that readRow need not search the type table for each cell.
    std::vector<ValueKind> kinds;
    kinds.reserve(size_t(fields.size()));
    for (const FieldDef& f : fields)
        kinds.push_back(kindOf(f.type));
    qsizetype rows = 0;
    while (!r.atEnd())
        readRow(r, fields, kinds, rows++, sink);
    r.leave("rows");
    QVariantMap properties;
    r.enterMap("properties");
    while (!r.atEnd()) {
        const QString key = r.readText("property name");
        if (properties.contains(key))
            r.fail(QStringLiteral("Повторное свойство пакета: %1").arg(key));
        properties.insert(key, r.readValue());
    }
    r.leave("properties");
    r.leave("packet");
    r.finish();
    sink.end(std::move(properties));
}

QVariant PacketCodec::toVariant(const cbor::Scalar& v, QByteArray&& bytes)
{
    switch (v.kind) {
    case ValueKind::Empty:
        return QVariant();
    case ValueKind::Null:
        return nullValue();
    case ValueKind::Missing:
        return missingValue();
    case ValueKind::Bool:
        return QVariant(v.count != 0);
    case ValueKind::Int16:
        // fromValue keeps the qint16 in the variant, by which valueKind can tell it from an Int32.
        return QVariant::fromValue(qint16(v.count));
    case ValueKind::Int32:
        return QVariant(int(v.count));
    case ValueKind::Int64:
        return QVariant(v.count);
    case ValueKind::Double:
        return QVariant(v.real);
    case ValueKind::Decimal:
        return decimalValue(Decimal(v.units, v.scale));
    case ValueKind::DateTime:
        // UTC merely carries the wall time here: writeValue stored the clock reading without
        // converting it from its zone.
        return QVariant(QDateTime::fromMSecsSinceEpoch(v.count, Qt::UTC));
    case ValueKind::Date:
        return QVariant(QDate::fromJulianDay(kJulianDay1970 + v.count));
    case ValueKind::Bytes:
        return QVariant(std::move(bytes));
    // A scalar has no room for a text, so this yields an empty variant; callers must handle Text
    // before coming here.
    case ValueKind::Text:
    case ValueKind::Unsupported:
        break;
    }
    return QVariant();
}

QByteArray PacketCodec::encode(const ChangePacket& packet)
{
    QByteArray out;
    cbor::Writer w(out);
    writeHeader(w, kChangeMagic, 4);
    writeFields(w, packet.fields);
    w.startArray(quint64(packet.rows.size()));
    for (qsizetype i = 0; i < packet.rows.size(); ++i) {
        const ChangeRow& row = packet.rows[i];
        w.startArray(3);
        w.append(qint64(row.kind));
        // An insert has no originals and gets an empty array. writeRowValues would refuse the
        // empty row because its size differs from the number of fields.
        if (row.original.isEmpty()) {
            w.startArray(0);
            w.endArray();
        } else {
            writeRowValues(w, packet.fields, row.original, i);
        }
        if (!row.current.isEmpty() && row.current.size() != packet.fields.size())
            throw CodecError(QStringLiteral("Изменение %1: число значений (%2) не совпадает с числом полей (%3)")
                                 .arg(i + 1)
                                 .arg(row.current.size())
                                 .arg(packet.fields.size()));
        w.startArray(quint64(row.current.size()));
        for (qsizetype c = 0; c < row.current.size(); ++c) {
            const auto& v = row.current[c];
            // Unassigned goes out as its own simple value, so that the receiver can tell a field
            // left alone from one set to Null.
            if (!v) {
                w.appendSimple(cbor::SimpleUnassigned);
            } else if (valueFitsField(packet.fields[c], *v)) {
                cbor::writeValue(w, *v);
            } else {
                const auto coerced = coerceToField(packet.fields[c], *v);
                if (!coerced)
                    throw CodecError(QStringLiteral("Изменение %1: значение поля %2 не подходит к типу поля")
                                         .arg(i + 1)
                                         .arg(packet.fields[c].name));
                cbor::writeValue(w, *coerced);
            }
        }
        w.endArray();
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return out;
}

ChangePacket PacketCodec::decodeChanges(const QByteArray& bytes)
{
    cbor::Reader r(bytes);
    readHeader(r, kChangeMagic, 4, QStringLiteral("пакет изменений"));
    ChangePacket p;
    p.fields = readFields(r);
    const qint64 n = r.enterArray("changes");
    if (n > 0)
        p.rows.reserve(qMin(n, r.remaining()));
    while (!r.atEnd()) {
        const qsizetype index = p.rows.size();
        const qint64 items = r.enterArray("change");
        if (items != -1 && items != 3)
            r.fail(QStringLiteral("Изменение %1 должно состоять из трёх элементов").arg(index + 1));
        ChangeRow row;
        const qint64 kind = r.readInt("change kind");
        // Checked before the cast, which would otherwise make a ChangeKind that matches none of
        // its enumerators.
        if (kind < 1 || kind > 3)
            r.fail(QStringLiteral("Изменение %1: неизвестный вид изменения %2").arg(index + 1).arg(kind));
        row.kind = ChangeKind(kind);
        readChangeValues(r, p.fields, index, [&](const FieldDef& f) {
            // Originals are read with readValue, which knows no unassigned marker, so the marker
            // is refused in this list.
            QVariant v = r.readValue();
            checkRowValue(r, f, v, index);
            row.original.append(std::move(v));
        });
        readChangeValues(r, p.fields, index, [&](const FieldDef& f) {
            auto v = r.readValueOrUnassigned();
            if (v)
                checkRowValue(r, f, *v, index);
            row.current.append(std::move(v));
        });
        const bool needsOriginal = row.kind != ChangeKind::Insert;
        const bool needsCurrent = row.kind != ChangeKind::Delete;
        // Modify needs both lists, Insert the new values and Delete the originals. With no fields
        // at all the lists are rightly empty, which is why the field count is tested too.
        if ((needsOriginal && row.original.isEmpty() && !p.fields.isEmpty())
            || (needsCurrent && row.current.isEmpty() && !p.fields.isEmpty()))
            r.fail(QStringLiteral("Изменение %1: нет значений полей").arg(index + 1));
        r.leave("change");
        p.rows.append(std::move(row));
    }
    r.leave("changes");
    r.leave("packet");
    r.finish();
    return p;
}

QByteArray PacketCodec::encode(const ApplyResult& result)
{
    QByteArray out;
    cbor::Writer w(out);
    writeHeader(w, kApplyMagic, 4);
    w.append(qint64(result.errorCount));
    w.startArray(quint64(result.errors.size()));
    for (const ApplyError& e : result.errors) {
        w.startArray(2);
        w.append(qint64(e.row));
        w.append(e.message);
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return out;
}

ApplyResult PacketCodec::decodeApplyResult(const QByteArray& bytes)
{
    cbor::Reader r(bytes);
    readHeader(r, kApplyMagic, 4, QStringLiteral("результат применения изменений"));
    ApplyResult result;
    result.errorCount = r.readInt32("error count");
    if (result.errorCount < 0)
        r.fail(QStringLiteral("Недопустимое число ошибок: %1").arg(result.errorCount));
    r.enterArray("errors");
    while (!r.atEnd()) {
        const qint64 items = r.enterArray("error");
        if (items != -1 && items != 2)
            r.fail(QStringLiteral("Описание ошибки должно состоять из двух элементов"));
        ApplyError e;
        e.row = r.readInt32("error row");
        // -1 is the default of ApplyError::row and allowed as an error without a row. An upper
        // bound cannot be tested here, because the change packet is not at hand.
        if (e.row < -1)
            r.fail(QStringLiteral("Недопустимый номер строки: %1").arg(e.row));
        e.message = r.readText("error message");
        r.leave("error");
        result.errors.append(std::move(e));
    }
    r.leave("errors");
    r.leave("apply result");
    r.finish();
    return result;
}

void PacketCodec::saveFile(const QString& path, const DataPacket& packet)
{
    // Encoding comes before the file is opened, so a value that cannot be written throws without
    // touching the disk.
    const QByteArray bytes = encode(packet);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit. After a failed open,
    // a short write or a failed commit the previous file is still there.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw CodecError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}

DataPacket PacketCodec::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CodecError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    try {
        // The error is caught and thrown again with the path added, since the decoder knows
        // nothing of files.
        return decode(bytes);
    } catch (const CodecError& e) {
        throw CodecError(QStringLiteral("Файл %1 повреждён или имеет неизвестный формат: %2").arg(path, e.message()));
    }
}

} // namespace qrt
