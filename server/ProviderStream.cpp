/*
 * Encodes libpq results as data packets, copying values from the wire bytes where field and column
 * types agree. PacketWriter first pairs each field with a result column and a way of writing it,
 * then writes row by row; a value that cannot go directly is decoded to a variant and converted. A
 * whole result goes through write(), which knows the row count at the start. Streamed results go
 * through repeated take() calls and one finishStream(), which puts the real count over a
 * placeholder. The size is checked after each row, and passing the limit throws.
 */
#include "ProviderStream.h"

#include "PacketCodec.h"
#include "PgValue.h"

#include <QtEndian>

#include <libpq-fe.h>

#include <cstring>
#include <vector>

namespace qrt::server {

using namespace pgoid;

namespace {

constexpr int kDefaultTextSize = 255;
// 30 years of 365 days and 7 leap days.
constexpr qint64 kDays1970To2000 = 10957;
// 0001-01-01 and 9999-12-31 as days since 2000-01-01: the range the codec takes.
constexpr qint64 kMinDays2000 = -730119;
constexpr qint64 kMaxDays2000 = 2921939;
// Milliseconds from 1970, so the lower bound is -730119 + 10957 = -719162 days.
constexpr qint64 kMinMsecs = (kMinDays2000 + kDays1970To2000) * 86400000LL;
constexpr qint64 kMaxMsecs = (kMaxDays2000 + kDays1970To2000 + 1) * 86400000LL - 1;

// Both layouts use this to keep the column's value out of the packet and write Null in its place.
bool isPasswordField(QStringView name)
{
    return name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// Judged by type and size alone, so an eight-byte Bytes field of whatever name counts.
bool isRowVersion(const FieldDef& f)
{
    return f.type == FieldType::Bytes && f.size == 8;
}

bool isTextType(unsigned oid)
{
    return oid == kText || oid == kVarchar || oid == kBpchar || oid == kName;
}

// A value already in the field's representation needs no conversion.
bool fits(const FieldDef& f, const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Null:
        return true;
    case ValueKind::Int32:
        return f.type == FieldType::Integer || f.type == FieldType::AutoInc;
    case ValueKind::Int16:
        return f.type == FieldType::SmallInt;
    case ValueKind::Int64:
        return f.type == FieldType::LargeInt;
    case ValueKind::Bool:
        return f.type == FieldType::Boolean;
    case ValueKind::Double:
        return f.type == FieldType::Float;
    case ValueKind::Text:
        return f.type == FieldType::String;
    case ValueKind::DateTime:
        return f.type == FieldType::DateTime;
    case ValueKind::Date:
        return f.type == FieldType::Date;
    case ValueKind::Bytes:
        return f.type == FieldType::Bytes;
    // The scale has to agree as well: 1.5 at scale 1 does not fit a field of scale 4 and goes on
    // to conversion.
    case ValueKind::Decimal:
        return f.type == FieldType::Bcd && v.value<Decimal>().scale() == f.scale;
    default:
        return false;
    }
}

// Big-endian order: version 258 gives six zero bytes, then 01 02.
QVariant rowVersionBytes(qint64 version)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(version, bytes.data());
    return QVariant(bytes);
}

[[noreturn]] void badValue(const ProviderDecl& decl, const FieldDef& f, const QVariant& v)
{
    throw RpcError(RpcError::Kind::Server,
        QStringLiteral("Провайдер %1: значение поля %2 (%3) не приводится к типу %4")
            .arg(decl.name, f.name, debugText(v), f.notation()));
}

// One value of a declared field in the field's type.
QVariant toField(const ProviderDecl& decl, const FieldDef& f, QVariant&& v)
{
    if (fits(f, v))
        return std::move(v);
    if (isRowVersion(f)) {
        const ValueKind k = valueKind(v);
        if (k == ValueKind::Int64 || k == ValueKind::Int32 || k == ValueKind::Int16)
            return rowVersionBytes(v.toLongLong());
    }
    auto typed = coerceToField(f, v);
    if (!typed)
        badValue(decl, f, v);
    return *std::move(typed);
}

// How a column's values are written: straight from libpq's bytes where the
// field takes the database's value as it is, else through a variant.
enum class Write {
    Null,
    Variant,
    Text,
    Int16,
    Int32,
    Int64,
    Bool,
    Float8,
    Bytes,
    RowVersion,
    Date,
    Timestamp,
    Numeric
};

struct Column {
    int source = -1; // result column; -1 writes Null
    unsigned oid = 0;
    bool binary = false;
    Write write = Write::Variant;
};

// Picks a direct way when field type and database type match exactly; an int4 column under a
// LargeInt field, say, goes through Variant to be widened. The choice is made once per column, and
// writeValue may still fall back for a single value.
Write directWrite(const FieldDef& f, unsigned oid, bool binary)
{
    if (f.type == FieldType::String && isTextType(oid))
        return Write::Text; // the same UTF-8 in either format
    if (!binary)
        return Write::Variant;
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return oid == kInt4 ? Write::Int32 : Write::Variant;
    case FieldType::SmallInt:
        return oid == kInt2 ? Write::Int16 : Write::Variant;
    case FieldType::LargeInt:
        return oid == kInt8 ? Write::Int64 : Write::Variant;
    case FieldType::Boolean:
        return oid == kBool ? Write::Bool : Write::Variant;
    case FieldType::Float:
        return oid == kFloat8 ? Write::Float8 : Write::Variant;
    case FieldType::Bytes:
        if (oid == kBytea)
            return Write::Bytes;
        return isRowVersion(f) && oid == kInt8 ? Write::RowVersion : Write::Variant;
    case FieldType::Date:
        return oid == kDate ? Write::Date : Write::Variant;
    case FieldType::DateTime:
        return oid == kTimestamp ? Write::Timestamp : Write::Variant;
    case FieldType::Bcd:
        return oid == kNumeric ? Write::Numeric : Write::Variant;
    case FieldType::String:
        break;
    }
    return Write::Variant;
}

// Length in UTF-16 units of a UTF-8 text, as QString counts it.
int utf16Length(const char* p, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = quint8(p[i]);
        // Continuation bytes (10xxxxxx) add nothing, and a lead byte from F0 up starts a four-byte
        // sequence, which takes a surrogate pair. C3 A9 counts 1, F0 9F 98 80 counts 2.
        if ((c & 0xC0) != 0x80)
            n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// Decimal places of a numeric value; -1 for NaN and infinities.
int numericScale(const char* p, int length, bool binary)
{
    if (binary) {
        // The binary form starts with four 16-bit words: digit count, weight, sign and display
        // scale. Sign 0 is positive and 0x4000 negative; other signs, and values too short for the
        // header, give -1.
        const quint16 sign = length >= 8 ? qFromBigEndian<quint16>(p + 4) : 0xC000;
        return sign == 0 || sign == 0x4000 ? qFromBigEndian<quint16>(p + 6) : -1;
    }
    if (length == 0 || (p[0] != '-' && (p[0] < '0' || p[0] > '9')))
        return -1;
    const void* point = memchr(p, '.', size_t(length));
    // For 12.50 the length is 5 and the point at 2, so 5 - 2 - 1 = 2 places; without a point it is
    // 0.
    return point ? int(length - (static_cast<const char*>(point) - p) - 1) : 0;
}

int byteaLength(const char* p, int length, bool binary)
{
    if (!binary && length >= 2 && p[0] == '\\' && p[1] == 'x')
        return (length - 2) / 2;
    return length;
}

// The field of a column the catalogue does not declare, after its database type.
FieldDef columnField(const QString& name, const PGresult* res, int column, int rows)
{
    FieldDef f;
    f.name = name;
    const unsigned oid = PQftype(res, column);
    const bool binary = PQfformat(res, column) == 1;
    switch (oid) {
    case kBool:
        f.type = FieldType::Boolean;
        return f;
    case kInt2:
        f.type = FieldType::SmallInt;
        return f;
    case kInt4:
        f.type = FieldType::Integer;
        return f;
    case kInt8:
    case kOid:
        // Row versions are bigints in the database and bytes on the wire.
        if (name.compare(QLatin1String("LastUpdated"), Qt::CaseInsensitive) == 0) {
            f.type = FieldType::Bytes;
            f.size = 8;
        } else {
            f.type = FieldType::LargeInt;
        }
        return f;
    case kFloat4:
    case kFloat8:
        f.type = FieldType::Float;
        return f;
    case kDate:
        f.type = FieldType::Date;
        return f;
    case kTimestamp:
    case kTimestampTz:
        f.type = FieldType::DateTime;
        return f;
    default:
        break;
    }
    // Numeric, bytea and the remaining types get their size or scale from the values, so this
    // scans the rows to be sent; -1 stays when no value gave a width.
    int widest = -1;
    for (int r = 0; r < rows; ++r) {
        if (PQgetisnull(res, r, column))
            continue;
        const char* p = PQgetvalue(res, r, column);
        const int length = PQgetlength(res, r, column);
        if (oid == kNumeric)
            widest = qMax(widest, numericScale(p, length, binary));
        else if (oid == kBytea)
            widest = qMax(widest, byteaLength(p, length, binary));
        else
            widest = qMax(widest, utf16Length(p, length));
    }
    if (oid == kNumeric) {
        f.type = FieldType::Bcd;
        f.size = 19;
        // Takes the largest scale, so 1.5 and 2.125 give 3; when the scan found no scale it is 4.
        f.scale = widest < 0 ? 4 : widest;
    } else if (oid == kBytea) {
        f.type = FieldType::Bytes;
        f.size = qMax(1, widest);
    } else {
        f.type = FieldType::String;
        f.size = qMax(kDefaultTextSize, widest);
        if (oid == kBpchar)
            f.flags |= FieldFixedChar;
    }
    return f;
}

// Case is ignored and the first match wins when the result repeats a name; -1 means no such
// column.
int resultColumn(const PGresult* res, const QString& name)
{
    for (int c = 0, n = PQnfields(res); c < n; ++c)
        if (QString::fromUtf8(PQfname(res, c)).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void declaredLayout(
    const ProviderDecl& decl, const PGresult* res, QList<FieldDef>& fields, std::vector<Column>& columns)
{
    fields = decl.fields;
    for (const FieldDef& f : decl.fields) {
        Column col;
        // Calculated and password fields keep source -1 and are written as Null without being
        // looked up, so the procedure need not return them; for the others a missing column is an
        // error.
        if (!f.has(FieldCalculated) && !isPasswordField(f.name)) {
            col.source = resultColumn(res, f.name);
            if (col.source < 0)
                throw RpcError(RpcError::Kind::Server,
                    QStringLiteral("Провайдер %1: процедура %2 не вернула поле %3")
                        .arg(decl.name, decl.procedure, f.name));
        }
        columns.push_back(col);
    }
}

void undeclaredLayout(
    const ProviderDecl& decl, const PGresult* res, int rows, QList<FieldDef>& fields, std::vector<Column>& columns)
{
    for (int c = 0, n = PQnfields(res); c < n; ++c) {
        QString name = QString::fromUtf8(PQfname(res, c));
        for (const QString& known : decl.readFields)
            if (known.compare(name, Qt::CaseInsensitive) == 0) {
                name = known;
                break;
            }
        fields << columnField(name, res, c, rows);
        Column col;
        col.source = isPasswordField(name) ? -1 : c;
        columns.push_back(col);
    }
}

// Writes one packet: either a single write(), or take() for each result and then finishStream().
// It refers to the declaration and the output buffer without owning them, and uses a result just
// during the call that passes it.
class PacketWriter {
public:
    PacketWriter(const ProviderDecl& decl, QByteArray& out, qint64 maxBytes)
        : m_decl(decl)
        , m_out(out)
        , m_w(out)
        , m_maxBytes(maxBytes)
    {
    }

    // The whole packet from one result.
    void write(const PGresult* res, int count)
    {
        m_res = res;
        const int available = PQntuples(m_res);
        const int rows = count >= 0 ? qMin(count, available) : available;
        layout(rows);
        m_w.reserve(estimatedSize(rows));
        PacketCodec::writePacketStart(m_w, m_fields, rows);
        for (int r = 0; r < rows; ++r)
            writeRow(r);
        PacketCodec::writePacketEnd(m_w);
        // writePacketEnd adds bytes after the last row's check, and a packet without rows had no
        // check yet.
        checkSize();
    }

    // The packet written as results come (declared providers only): the
    // first result gives the layout; the count of rows is written last.
    void take(const PGresult* res, int count)
    {
        m_res = res;
        // m_rowsAt below 0 marks the first result. Later results are written with its columns and
        // formats, so they must have the same shape.
        if (m_rowsAt < 0) {
            layout(0);
            // A count of 0xffffffff takes one byte and a 32-bit number, hence the room of 5 bytes.
            // The row array's header has to be the last thing writePacketStart writes, or m_rowsAt
            // would point elsewhere.
            PacketCodec::writePacketStart(m_w, m_fields, kCountPlaceholder);
            m_rowsAt = m_out.size() - kCountRoom;
        }
        for (int r = 0, n = PQntuples(res); r < n && (count < 0 || m_written < count); ++r, ++m_written) {
            // Constant within one result: with 100 rows written before, r = 5 gives 105 - 5 = 100.
            m_firstRow = m_written - r;
            writeRow(r);
        }
    }

    void finishStream()
    {
        // Without a take() there is no layout to write. An empty result passed to take() is enough
        // for a packet of zero rows.
        if (m_rowsAt < 0)
            throw RpcError(RpcError::Kind::Server,
                QStringLiteral("Провайдер %1: процедура %2 не вернула строк").arg(m_decl.name, m_decl.procedure));
        QByteArray head;
        cbor::Writer(head).startArray(quint64(m_written));
        // The rows move up to follow the count in its shortest form.
        char* data = m_out.data();
        // The regions overlap, hence memmove. For 300 rows the header is 3 bytes, so the rows move
        // 2 bytes towards the front and the buffer loses 2; for 3 rows it is 1 byte and they move
        // 4.
        std::memmove(
            data + m_rowsAt + head.size(), data + m_rowsAt + kCountRoom, size_t(m_out.size() - m_rowsAt - kCountRoom));
        std::memcpy(data + m_rowsAt, head.constData(), size_t(head.size()));
        m_out.truncate(m_out.size() - (kCountRoom - head.size()));
        PacketCodec::writePacketEnd(m_w);
        checkSize();
    }

    bool started() const { return m_rowsAt >= 0; }

private:
    // A count written in five bytes, rewritten when the rows are all there.
    static constexpr qsizetype kCountPlaceholder = 0xffffffff;
    static constexpr qsizetype kCountRoom = 5;

    void layout(int rows)
    {
        // Both layouts fill m_fields and m_columns in step, which the loop below and writeRow rely
        // on. The row count matters to undeclared columns alone, so take() can pass 0.
        if (m_decl.declaresFields)
            declaredLayout(m_decl, m_res, m_fields, m_columns);
        else
            undeclaredLayout(m_decl, m_res, rows, m_fields, m_columns);
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            Column& c = m_columns[size_t(i)];
            if (c.source < 0) {
                c.write = Write::Null;
                continue;
            }
            c.oid = PQftype(m_res, c.source);
            c.binary = PQfformat(m_res, c.source) == 1;
            c.write = directWrite(m_fields[i], c.oid, c.binary);
        }
    }

    void writeRow(int r)
    {
        m_w.startArray(quint64(m_fields.size()));
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            writeValue(r, m_fields[i], m_columns[size_t(i)]);
        m_w.endArray();
        checkSize();
    }

    void checkSize() const
    {
        if (m_maxBytes >= 0 && m_out.size() > m_maxBytes)
            tooLarge(m_maxBytes);
    }

    qsizetype estimatedSize(int rows) const
    {
        // Averages up to 64 rows at 3 bytes of overhead a value: 6400 bytes over 64 rows, with
        // 1000 rows in all, gives 100000 + 4096. A wrong guess costs memory or a regrowth, not
        // correctness.
        const int sample = qMin(rows, 64);
        qint64 bytes = 0;
        for (int r = 0; r < sample; ++r)
            for (const Column& c : m_columns)
                bytes += 3 + (c.source >= 0 ? PQgetlength(m_res, r, c.source) : 0);
        const qint64 estimate = sample > 0 ? bytes * rows / sample : 0;
        const qint64 bound = m_maxBytes >= 0 ? m_maxBytes + 1 : 1LL << 30;
        return qsizetype(qMin<qint64>(estimate + 4096, bound));
    }

    void writeValue(int row, const FieldDef& f, const Column& c)
    {
        // The first test keeps source -1, which is no valid column, away from libpq. PQgetvalue
        // returns an empty string for a NULL, so without the second test it would look like empty
        // data.
        if (c.write == Write::Null || PQgetisnull(m_res, row, c.source)) {
            m_w.appendNull();
            return;
        }
        const char* p = PQgetvalue(m_res, row, c.source);
        const int length = PQgetlength(m_res, row, c.source);
        if (!writeDirect(c.write, p, length))
            writeVariant(row, f, c, p, length);
    }

    // Whether a value of that way has its binary size; false sends it the variant's way.
    static bool sized(Write how, int length)
    {
        switch (how) {
        case Write::Int16:
            return length == 2;
        case Write::Int32:
        case Write::Date:
            return length == 4;
        case Write::Int64:
        case Write::RowVersion:
        case Write::Float8:
        case Write::Timestamp:
            return length == 8;
        case Write::Bool:
            return length == 1;
        default:
            return true;
        }
    }

    // false when the value takes the variant's way after all.
    bool writeDirect(Write how, const char* p, int length)
    {
        // A fixed-size read from a shorter value would run past its end. Falling back works
        // because writeDirect appends nothing before it returns false; a new case must keep to
        // that, or the value would be written twice.
        if (!sized(how, length))
            return false;
        switch (how) {
        case Write::Text:
            m_w.appendUtf8(p, length);
            return true;
        case Write::Int16:
            m_w.appendTag(cbor::TagInt16);
            m_w.append(qint64(qFromBigEndian<qint16>(p)));
            return true;
        case Write::Int32:
            m_w.append(qint64(qFromBigEndian<qint32>(p)));
            return true;
        case Write::Int64:
            m_w.appendTag(cbor::TagInt64);
            m_w.append(qFromBigEndian<qint64>(p));
            return true;
        case Write::Bool:
            m_w.append(p[0] != 0);
            return true;
        case Write::Float8:
            m_w.append(pgBinaryFloat8(p));
            return true;
        case Write::Bytes:
        case Write::RowVersion: // the bigint's big-endian bytes as they are
            m_w.appendBytes(p, length);
            return true;
        case Write::Date: {
            const qint32 days = qFromBigEndian<qint32>(p);
            // Tested ahead of the tag. Day 0 is 2000-01-01 and is written as 10957; PostgreSQL's
            // infinite dates are the extreme int32 values and fall outside the range.
            if (days < kMinDays2000 || days > kMaxDays2000)
                return false;
            m_w.appendTag(cbor::TagDate);
            m_w.append(qint64(days) + kDays1970To2000);
            return true;
        }
        case Write::Timestamp: {
            const qint64 ms = pgTimestampMsecs(qFromBigEndian<qint64>(p));
            if (ms < kMinMsecs || ms > kMaxMsecs)
                return false;
            m_w.appendTag(cbor::TagDateTime);
            m_w.append(ms);
            return true;
        }
        case Write::Numeric:
        case Write::Null:
        case Write::Variant:
            break;
        }
        return false;
    }

    void writeVariant(int row, const FieldDef& f, const Column& c, const char* p, int length)
    {
        QVariant v = c.binary ? pgBinaryValue(c.oid, p, length) : pgValue(c.oid, p, length);
        // Declared fields must convert or the read fails. An undeclared row version arrives as an
        // integer and turns into bytes, while a bytea that happens to be 8 wide is already Bytes
        // and stays.
        if (m_decl.declaresFields)
            v = toField(m_decl, f, std::move(v));
        else if (isRowVersion(f) && valueKind(v) != ValueKind::Bytes)
            v = rowVersionBytes(v.toLongLong());
        // m_firstRow makes the row number count from the packet's start, not the current result's.
        PacketCodec::writeFieldValue(m_w, f, v, m_firstRow + row);
    }

    const ProviderDecl& m_decl;
    QByteArray& m_out;
    const PGresult* m_res = nullptr;
    cbor::Writer m_w;
    qint64 m_maxBytes; // -1: no bound
    QList<FieldDef> m_fields;
    std::vector<Column> m_columns;
    qsizetype m_rowsAt = -1; // where the rows' count starts, once streaming
    int m_written = 0;
    int m_firstRow = 0; // the packet's row of the result's first row
};

} // namespace

QByteArray providerPacketBytes(const ProviderDecl& decl, const PGresult* res, int count, qint64 maxBytes)
{
    QByteArray out;
    PacketWriter(decl, out, maxBytes).write(res, count);
    return out;
}

void tooLarge(qint64 maxBytes)
{
    throw RpcError(RpcError::Kind::Server,
        QStringLiteral("Ответ сервера слишком велик (больше %1 байт). Сузьте период или условия отбора.")
            .arg(maxBytes));
}

struct ProviderPacketStream::Writer {
    Writer(const ProviderDecl& decl, qint64 maxBytes)
        : packet(decl, out, maxBytes)
    {
    }
    // Declared before packet, whose constructor binds to it; it must not change address
    // afterwards, which holding Writer through a pointer ensures.
    QByteArray out;
    PacketWriter packet;
};

ProviderPacketStream::ProviderPacketStream(const ProviderDecl& decl, int count, qint64 maxBytes)
    : m_count(count)
    , m_writer(std::make_unique<Writer>(decl, maxBytes))
{
}

// Defined here because the unique_ptr needs the complete Writer to delete it.
ProviderPacketStream::~ProviderPacketStream() = default;

void ProviderPacketStream::take(const PGresult* res)
{
    m_writer->packet.take(res, m_count);
}

bool ProviderPacketStream::started() const
{
    return m_writer->packet.started();
}

QByteArray ProviderPacketStream::finish()
{
    m_writer->packet.finishStream();
    return std::move(m_writer->out);
}

} // namespace qrt::server
