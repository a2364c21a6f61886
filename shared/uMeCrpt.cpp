/*
 * Converts six fixed-layout records to and from little-endian byte arrays and lists their fields
 * as name and value pairs. Each layout is written once, as a walk() overload that names every
 * field with its offset. Running that walk with a Writer packs the record, with a Reader unpacks
 * it, and with a Lister collects the pairs, so the three cannot drift apart. Writer and Reader
 * share the position check in Walker, which throws when the offsets leave a gap. Helpers at the
 * end convert single dates and digit codes to the forms that the variant fields hold.
 */
#include "uMeCrpt.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <iconv.h>
#include <limits>
#include <optional>
#include <type_traits>

namespace qrt {

// The text is kept twice: as UTF-8 for what(), and as the QString it came from.
PackedRecordError::PackedRecordError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace {

// ---- Windows-1251 ----------------------------------------------------------

// The upper half of the code page as iconv knows it, built once; 0 marks the
// one unassigned byte (0x98).
struct Cp1251Table {
    // Indexed by the byte minus 0x80; bytes below 0x80 are ASCII and are handled without the
    // table.
    std::array<char16_t, 128> upper{};
    // The reverse of upper, used for writing. The unassigned byte has no entry, so no character
    // can be written as 0x98.
    QHash<char16_t, uchar> bytes;
    // Stays false when iconv does not know the code page, which cp1251() turns into an exception.
    bool loaded = false;
};

const Cp1251Table& cp1251()
{
    // A local static is built once, even when several threads come here first. The lambda returns
    // an unloaded table instead of throwing, because an exception would leave the static unbuilt
    // and the next call would start over.
    static const Cp1251Table table = [] {
        Cp1251Table t;
        iconv_t cd = iconv_open("UTF-16LE", "CP1251");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in = static_cast<char>(b);
            char out[8] = {};
            char* inPtr = &in;
            char* outPtr = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // Puts the converter back into its initial state, so that a byte that failed cannot
            // affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only a byte that gives exactly one UTF-16 unit is entered; for others upper keeps
            // its 0.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || sizeof out - outLeft != 2)
                continue;
            // The low byte comes first whatever the host's byte order: 0xC0 gives the bytes 10 04
            // and so U+0410.
            const auto u = static_cast<char16_t>(uchar(out[0]) | (uchar(out[1]) << 8));
            t.upper[b - 0x80] = u;
            t.bytes.insert(u, uchar(b));
        }
        iconv_close(cd);
        t.loaded = true;
        return t;
    }();
    if (!table.loaded)
        throw PackedRecordError(QStringLiteral("Кодировка Windows-1251 недоступна в системе"));
    return table;
}

// ---- dates -----------------------------------------------------------------

constexpr qint64 msPerDay = 86'400'000;

QDate packedEpoch()
{
    // Day 0 of the packed dates; earlier days are negative.
    return QDate(1899, 12, 30);
}

bool yearInRange(const QDate& d)
{
    // Both directions of the conversion use this check, so a date that can be packed is also
    // accepted when it is read back.
    return d.isValid() && d.year() >= 100 && d.year() <= 9999;
}

// Gives the signed number of days from the epoch, with the time of day as a fraction that always
// points away from zero. 1899-12-29 06:00 is day -1 with the fraction 0.25 and becomes -1.25, not
// -0.75. The date and time are taken as they stand in the value, without a time zone conversion.
std::optional<double> dateToDays(const QDateTime& value)
{
    if (!value.isValid() || !yearInRange(value.date()))
        return std::nullopt;
    const qint64 days = packedEpoch().daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(msPerDay);
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

std::optional<QDateTime> daysToDate(double days)
{
    // Checked before the cast below; the year check after it is the exact one.
    if (!std::isfinite(days) || days < -700'000.0 || days > 3'000'000.0)
        return std::nullopt;
    // Cutting toward zero matches dateToDays: -1.25 gives day -1 and 0.25 of a day, that is
    // 1899-12-29 06:00. Rounding down would give day -2.
    double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * double(msPerDay));
    // Rounding to milliseconds can fill the whole day, which QTime cannot hold: 1.9999999999 gives
    // 86,400,000 ms and becomes midnight of day 2.
    if (ms >= msPerDay) {
        ms = 0;
        whole += days < 0 ? -1.0 : 1.0;
    }
    const QDate date = packedEpoch().addDays(static_cast<qint64>(whole));
    if (!yearInRange(date))
        return std::nullopt;
    // The numbers carry no time zone, and the result is marked as UTC.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

// ---- field walking ---------------------------------------------------------

// A field's name: a plain name, or a base with a number (Dig1 .. Dig15).
struct Name {
    // Not explicit on purpose of use: a walk passes plain string literals where a Name is
    // expected. The number 0 means that the name has no suffix.
    Name(const char* base, int number = 0)
        : base(base)
        , number(number)
    {
    }
    QString str() const
    {
        const QString b = QString::fromLatin1(base);
        return number > 0 ? b + QString::number(number) : b;
    }
    // Only the pointer is kept, so the text must outlive the Name; the walks pass literals.
    const char* base;
    int number;
};

// Keeps the record's name for error texts and checks that the walked
// offsets tile the record exactly.
class Walker {
public:
    Walker(const char* record, int size)
        : m_record(record)
        , m_size(size)
    {
    }

    // Never returns, which is why callers can end a switch case or a check with it and need no
    // break or return after it.
    [[noreturn]] void fail(const Name& field, const QString& what) const
    {
        throw PackedRecordError(
            QStringLiteral("Запись %1, поле %2: %3").arg(QString::fromLatin1(m_record), field.str(), what));
    }

protected:
    // Moves past a field; a gap or overlap is a fault of the layout tables.
    int advance(int offset, int width)
    {
        // Each field must start where the one before it ended: a text of 50 characters at offset
        // 24 takes 51 bytes, so the next field has to be at 75. This is a logic_error and not a
        // PackedRecordError, because a wrong table is a programming mistake and no input can cause
        // it.
        if (offset != m_pos || offset + width > m_size)
            throw std::logic_error(std::string("packed record layout broken in ") + m_record);
        m_pos += width;
        return offset;
    }
    // Catches what advance() cannot: a walk that stops short of the record's size, as when its
    // last field is left out.
    void checkEnd() const
    {
        if (m_pos != m_size)
            throw std::logic_error(std::string("packed record layout broken in ") + m_record);
    }

    const char* m_record;
    // The size of the fields alone, without the extra zero byte at the end of a packed array.
    int m_size;
    // The first byte not yet walked.
    int m_pos = 0;
};

// Fills a zeroed buffer field by field. Bytes that no field sets, such as the unused tail of a
// text, therefore go out as zeros, and equal records give equal arrays. The buffer is one byte
// longer than the fields, and that last byte stays zero.
class Writer : public Walker {
public:
    Writer(const char* record, int size)
        : Walker(record, size)
        , m_bytes(size + 1, '\0')
    {
    }

    void i32(const Name&, int offset, qint32 value) { qToLittleEndian<qint32>(value, at(offset, 4)); }

    // A text takes width + 1 bytes: its length, then one Windows-1251 byte for each character.
    // "AB" in a field of 50 is 02 41 42 and 48 zeros.
    void text(const Name& field, int offset, int width, const QString& value)
    {
        uchar* p = at(offset, width + 1);
        const Cp1251Table& table = cp1251();
        // Counted in code points, so a character outside the basic plane counts once and appears
        // whole in the error text.
        const QList<uint> points = value.toUcs4();
        if (points.size() > width)
            fail(field, QStringLiteral("текст длиннее %1 символов (%2)").arg(width).arg(points.size()));
        // The length fits its byte because no layout has a text wider than 255.
        p[0] = uchar(points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            const uint cp = points[i];
            // Reader::text refuses a zero byte as well, so such a text could not be read back.
            if (cp == 0)
                fail(field, QStringLiteral("нулевой символ внутри текста"));
            if (cp < 0x80) {
                p[1 + i] = uchar(cp);
                continue;
            }
            // The range check has to come before the cast, which would cut U+10410 to U+0410 and
            // quietly write another letter.
            const auto it = cp <= 0xFFFF ? table.bytes.constFind(char16_t(cp)) : table.bytes.constEnd();
            if (it == table.bytes.constEnd()) {
                const char32_t c = cp;
                fail(field,
                    QStringLiteral("символ «%1» нельзя записать в кодировке Windows-1251")
                        .arg(QString::fromUcs4(&c, 1)));
            }
            p[1 + i] = it.value();
        }
    }

    // A variant takes 16 bytes: its kind in the first two, its value from byte 8 on, zeros
    // elsewhere. Some kinds are merged on the way: Missing is written like Empty, a 64-bit integer
    // as a 32-bit one, and a date as a date with time, so reading does not always give back the
    // kind that was written.
    void var(const Name& field, int offset, const QVariant& value)
    {
        uchar* p = at(offset, 16);
        uchar* v = p + 8;
        quint16 kind = 0;
        switch (valueKind(value)) {
        case ValueKind::Empty:
        case ValueKind::Missing:
            kind = 0;
            break;
        case ValueKind::Null:
            kind = 1;
            break;
        case ValueKind::Bool:
            kind = 11;
            // True is -1, all bits set; the reader takes any value but zero as true.
            qToLittleEndian<qint16>(value.toBool() ? -1 : 0, v);
            break;
        case ValueKind::Int16:
            kind = 2;
            qToLittleEndian<qint16>(value.value<qint16>(), v);
            break;
        case ValueKind::Int32:
            kind = 3;
            qToLittleEndian<qint32>(value.toInt(), v);
            break;
        case ValueKind::Int64: {
            const qint64 x = value.toLongLong();
            // The cell has no 64-bit integer kind, so a larger number is refused and not cut.
            if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
                fail(field, QStringLiteral("целое число %1 не помещается в 32 бита").arg(x));
            kind = 3;
            qToLittleEndian<qint32>(qint32(x), v);
            break;
        }
        case ValueKind::Double: {
            const double x = value.toDouble();
            if (!std::isfinite(x))
                fail(field, QStringLiteral("недопустимое число"));
            kind = 5;
            qToLittleEndian<double>(x, v);
            break;
        }
        case ValueKind::Decimal: {
            // The amount is stored as a count of ten-thousandths: 12.5 becomes 125000, and further
            // places are rounded off. The range is checked in 128 bits before the cast, which
            // leaves room for up to 922337203685477.5807.
            const Int128 units = value.value<Decimal>().rescaled(4).units();
            if (units < std::numeric_limits<qint64>::min() || units > std::numeric_limits<qint64>::max())
                fail(
                    field, QStringLiteral("сумма %1 вне допустимого диапазона").arg(value.value<Decimal>().toString()));
            kind = 6;
            qToLittleEndian<qint64>(qint64(units), v);
            break;
        }
        case ValueKind::DateTime:
        case ValueKind::Date: {
            // A plain date is packed as midnight of that day, which gives a whole number.
            const QDateTime dt = valueKind(value) == ValueKind::Date ? QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)
                                                                     : value.toDateTime();
            const auto days = dateToDays(dt);
            if (!days)
                fail(field, QStringLiteral("недопустимая дата"));
            kind = 7;
            qToLittleEndian<double>(*days, v);
            break;
        }
        case ValueKind::Text:
            fail(field, QStringLiteral("текст не передаётся в поле-варианте"));
        case ValueKind::Bytes:
        case ValueKind::Unsupported:
            fail(field, QStringLiteral("значение этого типа не передаётся в упакованной записи"));
        }
        qToLittleEndian<quint16>(kind, p);
    }

    // Call it after the walk; a walk that has not covered the whole record throws here instead of
    // giving out a half-filled array.
    QByteArray finish()
    {
        checkEnd();
        return m_bytes;
    }

private:
    // Moves the walk on as well, so it may be called only once for a field.
    uchar* at(int offset, int width) { return reinterpret_cast<uchar*>(m_bytes.data()) + advance(offset, width); }

    QByteArray m_bytes;
};

// Reads the fields straight from the caller's array without a copy, so that array must outlive the
// Reader. The walk is checked against the record's size and not against the array's length, which
// the caller has to check first, as unpack() does.
class Reader : public Walker {
public:
    Reader(const char* record, int size, const QByteArray& bytes)
        : Walker(record, size)
        , m_data(reinterpret_cast<const uchar*>(bytes.constData()))
    {
    }

    void i32(const Name&, int offset, qint32& value) { value = qFromLittleEndian<qint32>(at(offset, 4)); }

    void text(const Name& field, int offset, int width, QString& value)
    {
        const uchar* p = at(offset, width + 1);
        const int length = p[0];
        // Can only happen in fields narrower than 255. Bytes after the stated length are not
        // looked at.
        if (length > width)
            fail(field, QStringLiteral("длина текста %1 больше %2").arg(length).arg(width));
        const Cp1251Table& table = cp1251();
        QString s(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) {
            const uchar b = p[1 + i];
            if (b == 0)
                fail(field, QStringLiteral("нулевой байт внутри текста"));
            // The unassigned byte 0x98 maps to 0 and is refused just below.
            const char16_t u = b < 0x80 ? char16_t(b) : table.upper[b - 0x80];
            if (u == 0)
                fail(field,
                    QStringLiteral("байт 0x%1 не является символом Windows-1251").arg(int(b), 2, 16, QLatin1Char('0')));
            s[i] = QChar(u);
        }
        value = s;
    }

    // Takes every kind that Writer::var writes, and also 4, a float, and 17, a single byte. Any
    // other kind is an error, as its value bytes could not be interpreted.
    void var(const Name& field, int offset, QVariant& value)
    {
        const uchar* p = at(offset, 16);
        const uchar* v = p + 8;
        const quint16 kind = qFromLittleEndian<quint16>(p);
        switch (kind) {
        case 0:
            value = QVariant();
            return;
        case 1:
            value = nullValue();
            return;
        case 2:
            value = QVariant::fromValue(qFromLittleEndian<qint16>(v));
            return;
        case 3:
            value = QVariant::fromValue(qFromLittleEndian<qint32>(v));
            return;
        case 4:
        case 5: {
            // A float is widened, so both kinds arrive as a double.
            const double x = kind == 4 ? double(qFromLittleEndian<float>(v)) : qFromLittleEndian<double>(v);
            if (!std::isfinite(x))
                fail(field, QStringLiteral("недопустимое число"));
            value = QVariant::fromValue(x);
            return;
        }
        case 6:
            // The stored number is the count of ten-thousandths, so it becomes the units of a
            // Decimal at scale 4 with no rounding: 125000 is 12.5000.
            value = decimalValue(Decimal(qFromLittleEndian<qint64>(v), 4));
            return;
        case 7: {
            const auto dt = daysToDate(qFromLittleEndian<double>(v));
            if (!dt)
                fail(field, QStringLiteral("недопустимая дата"));
            value = *dt;
            return;
        }
        case 11:
            value = QVariant::fromValue(qFromLittleEndian<qint16>(v) != 0);
            return;
        case 17:
            // The byte is unsigned, and 0 to 255 fits a qint16.
            value = QVariant::fromValue(qint16(v[0]));
            return;
        default:
            fail(field, QStringLiteral("недопустимый тип значения %1").arg(kind));
        }
    }

    void finish() const { checkEnd(); }

private:
    const uchar* at(int offset, int width) { return m_data + advance(offset, width); }

    const uchar* m_data;
};

// Collects the fields in the order of the walk, under the names that error texts use too. It
// ignores offsets and widths and checks no values, so a record that cannot be packed can still be
// listed.
class Lister {
public:
    void i32(const Name& field, int, qint32 value) { fields.append({field.str(), QVariant::fromValue(value)}); }
    // An empty text goes to its parameter as an empty text, never as null.
    void text(const Name& field, int, int, const QString& value)
    {
        fields.append({field.str(), value.isNull() ? QStringLiteral("") : value});
    }
    void var(const Name& field, int, const QVariant& value) { fields.append({field.str(), value}); }
    void finish() const { }

    QList<PackedField> fields;
};

// ---- the layouts -----------------------------------------------------------

template <class R, class W> void walk(R& r, W& w) requires std::is_same_v<std::remove_const_t<R>, V_AF>
{
    // An i32 takes 4 bytes, a var 16 and a text its width plus 1, and each offset is the sum of
    // what comes before it. Inserting or widening a field therefore shifts every later offset and
    // the record's Size. This walk ends at 3038 + 16 = 3054, which Size must equal.
    w.i32("id_DocCur", 0, r.id_DocCur);
    w.i32("id_Oper", 4, r.id_Oper);
    w.var("Doc_Date", 8, r.Doc_Date);
    w.text("Doc_Num", 24, 50, r.Doc_Num);
    w.var("id_UserCreator", 75, r.id_UserCreator);
    w.text("OrgName", 91, 255, r.OrgName);
    w.text("Address", 347, 255, r.Address);
    w.var("INN", 603, r.INN);
    w.var("KPP", 619, r.KPP);
    w.text("Sender_Name", 635, 255, r.Sender_Name);
    w.text("Sender_Address2", 891, 255, r.Sender_Address2);
    w.text("RC_Name", 1147, 255, r.RC_Name);
    w.text("RC_Address2", 1403, 255, r.RC_Address2);
    w.var("ExtDocDate", 1659, r.ExtDocDate);
    w.text("ExtDocNum", 1675, 50, r.ExtDocNum);
    w.text("Bayer_Name", 1726, 255, r.Bayer_Name);
    w.text("Bayer_Address", 1982, 255, r.Bayer_Address);
    w.var("Bayer_INN", 2238, r.Bayer_INN);
    w.var("Bayer_KPP", 2254, r.Bayer_KPP);
    w.text("PBUL", 2270, 255, r.PBUL);
    w.text("Chif", 2526, 255, r.Chif);
    w.text("Buh", 2782, 255, r.Buh);
    w.var("VAT", 3038, r.VAT);
}

// Has the same fields as V_AF up to Address, then goes its own way from offset 603. The
// 20-character texts take 21 bytes, as from 1387 to 1408. The walk ends at 5850.
template <class R, class W> void walk(R& r, W& w) requires std::is_same_v<std::remove_const_t<R>, V_WBill>
{
    w.i32("id_DocCur", 0, r.id_DocCur);
    w.i32("id_Oper", 4, r.id_Oper);
    w.var("Doc_Date", 8, r.Doc_Date);
    w.text("Doc_Num", 24, 50, r.Doc_Num);
    w.var("id_UserCreator", 75, r.id_UserCreator);
    w.text("OrgName", 91, 255, r.OrgName);
    w.text("Address", 347, 255, r.Address);
    w.text("Bank", 603, 255, r.Bank);
    w.var("BIK", 859, r.BIK);
    w.text("CorAcc", 875, 255, r.CorAcc);
    w.text("Acc", 1131, 255, r.Acc);
    w.text("OKPO", 1387, 20, r.OKPO);
    w.text("OKPO2", 1408, 20, r.OKPO2);
    w.text("OKPO3", 1429, 20, r.OKPO3);
    w.text("RC_Name", 1450, 255, r.RC_Name);
    w.text("RC_Address", 1706, 255, r.RC_Address);
    w.text("RC_Bank", 1962, 255, r.RC_Bank);
    w.var("RC_BIK", 2218, r.RC_BIK);
    w.text("RC_Acc", 2234, 255, r.RC_Acc);
    w.text("RC_CorAcc", 2490, 255, r.RC_CorAcc);
    w.text("Payer_Name", 2746, 255, r.Payer_Name);
    w.text("Payer_Address", 3002, 255, r.Payer_Address);
    w.text("Payer_Bank", 3258, 255, r.Payer_Bank);
    w.var("Payer_BIK", 3514, r.Payer_BIK);
    w.text("Payer_Acc", 3530, 255, r.Payer_Acc);
    w.text("Payer_CorAcc", 3786, 255, r.Payer_CorAcc);
    w.text("Buh", 4042, 255, r.Buh);
    w.text("Checker_post", 4298, 255, r.Checker_post);
    w.text("Checker_Name", 4554, 255, r.Checker_Name);
    w.text("Puter_post", 4810, 255, r.Puter_post);
    w.text("Puter_Name", 5066, 255, r.Puter_Name);
    w.text("Geter_Post", 5322, 255, r.Geter_Post);
    w.text("Geter_FIO", 5578, 255, r.Geter_FIO);
    w.var("VAT", 5834, r.VAT);
}

// Here id_Oper is a variant, while V_AF, V_WBill and V_UPD hold it as a 32-bit integer, so a null
// one can be packed only in this layout of the four. The walk ends at 7599.
template <class R, class W> void walk(R& r, W& w) requires std::is_same_v<std::remove_const_t<R>, V_Inv>
{
    w.i32("id_DocCur", 0, r.id_DocCur);
    w.text("Acc", 4, 255, r.Acc);
    w.text("Address", 260, 255, r.Address);
    w.text("Bank", 516, 255, r.Bank);
    w.text("Base", 772, 255, r.Base);
    w.var("Base_Date", 1028, r.Base_Date);
    w.text("Base_Num", 1044, 20, r.Base_Num);
    w.var("BIK", 1065, r.BIK);
    w.text("Buh", 1081, 255, r.Buh);
    w.var("CBL_Date", 1337, r.CBL_Date);
    w.text("CBL_Num", 1353, 20, r.CBL_Num);
    w.text("Chif_FIO", 1374, 255, r.Chif_FIO);
    w.text("Chif_Post", 1630, 255, r.Chif_Post);
    w.text("CorAcc", 1886, 255, r.CorAcc);
    w.text("Dept", 2142, 255, r.Dept);
    w.var("Doc_Date", 2398, r.Doc_Date);
    w.text("Doc_Num", 2414, 50, r.Doc_Num);
    w.var("ExtDoc_Count", 2465, r.ExtDoc_Count);
    w.text("Geter_FIO", 2481, 255, r.Geter_FIO);
    w.text("Geter_Post", 2737, 255, r.Geter_Post);
    w.var("id_Oper", 2993, r.id_Oper);
    w.var("id_UserCreator", 3009, r.id_UserCreator);
    w.text("OKPD", 3025, 20, r.OKPD);
    w.text("OKPO", 3046, 20, r.OKPO);
    w.text("OKPO2", 3067, 20, r.OKPO2);
    w.text("OKPO3", 3088, 20, r.OKPO3);
    w.text("OKPO4", 3109, 20, r.OKPO4);
    w.text("OrgName", 3130, 255, r.OrgName);
    w.text("Payer_Acc", 3386, 255, r.Payer_Acc);
    w.text("Payer_Address", 3642, 255, r.Payer_Address);
    w.text("Payer_Bank", 3898, 255, r.Payer_Bank);
    w.var("Payer_BIK", 4154, r.Payer_BIK);
    w.text("Payer_CorAcc", 4170, 255, r.Payer_CorAcc);
    w.text("Payer_Name", 4426, 255, r.Payer_Name);
    w.var("Puter_Date", 4682, r.Puter_Date);
    w.text("Puter_Name", 4698, 255, r.Puter_Name);
    w.text("Puter_post", 4954, 255, r.Puter_post);
    w.text("RC_Acc", 5210, 255, r.RC_Acc);
    w.text("RC_Address", 5466, 255, r.RC_Address);
    w.text("RC_Bank", 5722, 255, r.RC_Bank);
    w.var("RC_BIK", 5978, r.RC_BIK);
    w.text("RC_CorAcc", 5994, 255, r.RC_CorAcc);
    w.var("RC_Date", 6250, r.RC_Date);
    w.text("RC_FIO", 6266, 255, r.RC_FIO);
    w.text("RC_Name", 6522, 255, r.RC_Name);
    w.text("RC_Post", 6778, 255, r.RC_Post);
    w.var("War_Date", 7034, r.War_Date);
    w.text("War_Name", 7050, 255, r.War_Name);
    w.text("War_Num", 7306, 20, r.War_Num);
    w.text("War_Owner", 7327, 255, r.War_Owner);
    w.var("VAT", 7583, r.VAT);
}

// Matches V_AF through Sender_Address2 and differs from offset 1147 on, where this record goes
// straight to ExtDocDate. The walk ends at 2286.
template <class R, class W> void walk(R& r, W& w) requires std::is_same_v<std::remove_const_t<R>, V_UPD>
{
    w.i32("id_DocCur", 0, r.id_DocCur);
    w.i32("id_Oper", 4, r.id_Oper);
    w.var("Doc_Date", 8, r.Doc_Date);
    w.text("Doc_Num", 24, 50, r.Doc_Num);
    w.var("id_UserCreator", 75, r.id_UserCreator);
    w.text("OrgName", 91, 255, r.OrgName);
    w.text("Address", 347, 255, r.Address);
    w.var("INN", 603, r.INN);
    w.var("KPP", 619, r.KPP);
    w.text("Sender_Name", 635, 255, r.Sender_Name);
    w.text("Sender_Address2", 891, 255, r.Sender_Address2);
    w.var("ExtDocDate", 1147, r.ExtDocDate);
    w.text("ExtDocNum", 1163, 50, r.ExtDocNum);
    w.text("Bayer_Name", 1214, 255, r.Bayer_Name);
    w.text("Bayer_Address", 1470, 255, r.Bayer_Address);
    w.var("Bayer_INN", 1726, r.Bayer_INN);
    w.var("Bayer_KPP", 1742, r.Bayer_KPP);
    w.text("Chif", 1758, 255, r.Chif);
    w.text("Buh", 2014, 255, r.Buh);
    w.var("VAT", 2270, r.VAT);
}

// The fields before the numbered texts are all variants, so their offsets go up in steps of 16.
template <class R, class W> void walk(R& r, W& w) requires std::is_same_v<std::remove_const_t<R>, V_Arc_OP_Oper>
{
    w.var("id_OperParent", 0, r.id_OperParent);
    w.var("id_Arc", 16, r.id_Arc);
    w.var("id_Oper", 32, r.id_Oper);
    w.var("DateCreate", 48, r.DateCreate);
    w.var("RealDataCreate", 64, r.RealDataCreate);
    w.var("id_LC_Oper", 80, r.id_LC_Oper);
    w.var("OperVid", 96, r.OperVid);
    w.var("id_Replicator", 112, r.id_Replicator);
    w.var("id_UserCreator", 128, r.id_UserCreator);
    w.var("id_business", 144, r.id_business);
    w.var("DateLocal", 160, r.DateLocal);
    w.var("Correct", 176, r.Correct);
    w.var("OperTypeIn", 192, r.OperTypeIn);
    w.var("Id_CurrencyOper", 208, r.Id_CurrencyOper);
    w.var("PriceFinOper", 224, r.PriceFinOper);
    w.var("RateOper", 240, r.RateOper);
    w.var("Id_CurrencySys", 256, r.Id_CurrencySys);
    w.var("SummSysFin", 272, r.SummSysFin);
    w.var("RateSys", 288, r.RateSys);
    w.var("id_Acc", 304, r.id_Acc);
    w.var("id_Warehouse", 320, r.id_Warehouse);
    w.var("id_Manufact", 336, r.id_Manufact);
    w.var("id_Repr", 352, r.id_Repr);
    w.var("id_ContrAgent_ex", 368, r.id_ContrAgent_ex);
    w.var("id_Acc_Ext", 384, r.id_Acc_Ext);
    w.var("id_Warehouse_Ext", 400, r.id_Warehouse_Ext);
    w.var("id_Manufact_Ext", 416, r.id_Manufact_Ext);
    w.var("id_FormalDistrib", 432, r.id_FormalDistrib);
    w.var("id_FuncDistrib", 448, r.id_FuncDistrib);
    w.var("id_UserChecker", 464, r.id_UserChecker);
    w.var("CheckDate", 480, r.CheckDate);
    w.var("Koeff", 496, r.Koeff);
    w.var("Id_CurrencyInv", 512, r.Id_CurrencyInv);
    w.var("RateInv", 528, r.RateInv);
    w.var("OrdNum", 544, r.OrdNum);
    w.var("RateMain", 560, r.RateMain);
    // The arrays count from 0 and the field names from 1: Dig[0] is Dig1 at 576, and Dig[14] is
    // Dig15 at 800, right before Date1 at 816.
    for (int i = 0; i < 15; ++i)
        w.var(Name("Dig", i + 1), 576 + 16 * i, r.Dig[i]);
    for (int i = 0; i < 15; ++i)
        w.var(Name("Date", i + 1), 816 + 16 * i, r.Date[i]);
    w.var("VatIn", 1056, r.VatIn);
    w.var("AutoGen", 1072, r.AutoGen);
    // 100 characters and the length byte make a step of 101, so Str15 starts at 2502 and the
    // record ends at 2603.
    for (int i = 0; i < 15; ++i)
        w.text(Name("Str", i + 1), 1088 + 101 * i, 100, r.Str[i]);
}

// Four integers fill the first 16 bytes and four variants the rest, 80 bytes in all.
template <class R, class W> void walk(R& r, W& w) requires std::is_same_v<std::remove_const_t<R>, V_Arc_OP_Oper_Ware>
{
    w.i32("id_OperWare", 0, r.id_OperWare);
    w.i32("id_Oper", 4, r.id_Oper);
    w.i32("id_Measure", 8, r.id_Measure);
    w.i32("id_Goods", 12, r.id_Goods);
    w.var("AmountOper", 16, r.AmountOper);
    w.var("PriceOper", 32, r.PriceOper);
    w.var("PriceInv", 48, r.PriceInv);
    w.var("SummSys", 64, r.SummSys);
}

// The record is const here, and the walks accept it because their constraint drops the const. The
// result has R::Size + 1 bytes.
template <class R> QByteArray pack(const char* name, const R& rec)
{
    Writer w(name, R::Size);
    walk(rec, w);
    return w.finish();
}

// Fills rec only when the whole array has been read. After an exception it still holds its old
// values.
template <class R> void unpack(const char* name, const QVariant& data, R& rec)
{
    const QString record = QString::fromLatin1(name);
    if (valueKind(data) != ValueKind::Bytes)
        throw PackedRecordError(QStringLiteral("Запись %1: ожидался массив байтов").arg(record));
    const QByteArray bytes = data.toByteArray();
    // The zero byte that pack() adds may be absent; it is never read, so either length will do.
    // Reader depends on this check.
    if (bytes.size() != R::Size && bytes.size() != R::Size + 1)
        throw PackedRecordError(QStringLiteral("Запись %1: длина %2 байт, ожидалось %3 или %4")
                                    .arg(record)
                                    .arg(bytes.size())
                                    .arg(R::Size)
                                    .arg(R::Size + 1));
    R fresh;
    Reader r(name, R::Size, bytes);
    walk(fresh, r);
    r.finish();
    // Reached only after every field and the end of the walk have been checked.
    rec = std::move(fresh);
}

template <class R> QList<PackedField> list(const R& rec)
{
    Lister l;
    walk(rec, l);
    return l.fields;
}

} // namespace

// The record's type selects the walk; the name serves error texts only. A new record needs its own
// walk() and functions like these in each of the three groups.
QByteArray PackAF(const V_AF& rec)
{
    return pack("V_AF", rec);
}
QByteArray PackWBill(const V_WBill& rec)
{
    return pack("V_WBill", rec);
}
QByteArray PackInv(const V_Inv& rec)
{
    return pack("V_Inv", rec);
}
QByteArray PackUPD(const V_UPD& rec)
{
    return pack("V_UPD", rec);
}
QByteArray PackArcOper(const V_Arc_OP_Oper& rec)
{
    return pack("V_Arc_OP_Oper", rec);
}
QByteArray PackArcOperWare(const V_Arc_OP_Oper_Ware& rec)
{
    return pack("V_Arc_OP_Oper_Ware", rec);
}

void UnpackAF(const QVariant& data, V_AF& rec)
{
    unpack("V_AF", data, rec);
}
void UnpackWBill(const QVariant& data, V_WBill& rec)
{
    unpack("V_WBill", data, rec);
}
void UnpackInv(const QVariant& data, V_Inv& rec)
{
    unpack("V_Inv", data, rec);
}
void UnpackUPD(const QVariant& data, V_UPD& rec)
{
    unpack("V_UPD", data, rec);
}
void UnpackArcOper(const QVariant& data, V_Arc_OP_Oper& rec)
{
    unpack("V_Arc_OP_Oper", data, rec);
}
void UnpackArcOperWare(const QVariant& data, V_Arc_OP_Oper_Ware& rec)
{
    unpack("V_Arc_OP_Oper_Ware", data, rec);
}

QList<PackedField> packedFields(const V_AF& rec)
{
    return list(rec);
}
QList<PackedField> packedFields(const V_WBill& rec)
{
    return list(rec);
}
QList<PackedField> packedFields(const V_Inv& rec)
{
    return list(rec);
}
QList<PackedField> packedFields(const V_UPD& rec)
{
    return list(rec);
}
QList<PackedField> packedFields(const V_Arc_OP_Oper& rec)
{
    return list(rec);
}
QList<PackedField> packedFields(const V_Arc_OP_Oper_Ware& rec)
{
    return list(rec);
}

// The same conversion that variant fields use, for a date on its own; an invalid date or a year
// outside 100 to 9999 throws.
double toPackedDate(const QDateTime& value)
{
    const auto days = dateToDays(value);
    if (!days)
        throw PackedRecordError(QStringLiteral("Недопустимая дата: %1").arg(value.toString(Qt::ISODateWithMs)));
    return *days;
}

// The reverse of toPackedDate: 1.25 gives 1899-12-31 06:00 UTC.
QDateTime fromPackedDate(double days)
{
    const auto value = daysToDate(days);
    if (!value)
        throw PackedRecordError(QStringLiteral("Недопустимая дата: %1").arg(days));
    return *value;
}

// Turns a code of digits into a decimal at scale 4, the scale in which Writer::var stores amounts,
// so packing it rounds nothing. Leading zeros are lost, and unpackedCode() needs the width to put
// them back. A blank text gives null.
QVariant packedCode(const QString& digits)
{
    const QString s = digits.trimmed();
    if (s.isEmpty())
        return nullValue();
    Int128 units = 0;
    for (const QChar c : s) {
        // Compared with ASCII bounds because QChar::isDigit would also accept the digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw PackedRecordError(QStringLiteral("Код «%1» должен состоять только из цифр").arg(s));
        units = units * 10 + (c.unicode() - '0');
        // Checked after each digit, so a text of any length stops the loop long before the 128-bit
        // number could overflow. The largest code that passes is 922337203685477.
        if (units * 10'000 > std::numeric_limits<qint64>::max())
            throw PackedRecordError(QStringLiteral("Код «%1» слишком длинный").arg(s));
    }
    return decimalValue(Decimal(units * 10'000, 4));
}

// Accepts decimals and integers that hold a whole number of zero or more; an empty, null or
// missing value gives a null string. The width only pads: 7 at width 3 gives "007", and a longer
// code is kept whole.
QString unpackedCode(const QVariant& value, int width)
{
    Decimal d;
    switch (valueKind(value)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return QString();
    case ValueKind::Decimal:
        d = value.value<Decimal>();
        break;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        d = Decimal(value.toLongLong(), 0);
        break;
    default:
        throw PackedRecordError(QStringLiteral("Код должен быть целым числом: %1").arg(debugText(value)));
    }
    const Decimal whole = d.rescaled(0);
    // Rounding to scale 0 changes a value only when it has a fraction: 12.5 becomes 13 and is
    // refused, while 7.0000 equals 7 and passes.
    if (whole.units() < 0 || whole != d)
        throw PackedRecordError(QStringLiteral("Код должен быть целым неотрицательным числом: %1").arg(d.toString()));
    return whole.toString().rightJustified(width, QLatin1Char('0'));
}

// Restores the leading zeros that the number has lost, for a code of 10 or 12 digits. Up to 10
// digits are padded to 10 and longer ones to 12, so 9 digits get one zero and 11 digits get one as
// well.
QString unpackedINN(const QVariant& value)
{
    const QString digits = unpackedCode(value, 0);
    // Without this return a null value would be padded to ten zeros and look like a real code.
    if (digits.isEmpty())
        return digits;
    return digits.rightJustified(digits.size() <= 10 ? 10 : 12, QLatin1Char('0'));
}

} // namespace qrt
