/*
 * Pins the byte layout of the packed records and the conversions around it. Each layout test fills
 * a record, packs it, compares chosen offsets with images built here by hand, then unpacks it and
 * compares all listed fields. The images come from helpers that share no code with the packer, so
 * a mistake made alike in packing and unpacking still shows. Further tests cover foreign but valid
 * input, refused input in both directions, day counts and digit codes kept as numbers.
 */
#include "uMeCrpt.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace qrt;

namespace {

// ---- expected byte images, written from the layout definition --------------

QByteArray le16(qint16 v)
{
    // Writing through the endian helper keeps the expected bytes the same on a host of either byte
    // order.
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le64(qint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray leDouble(double v)
{
    quint64 bits;
    // Copies the bit pattern instead of converting the number, so the image is exact to the last
    // bit.
    std::memcpy(&bits, &v, 8);
    return le64(qint64(bits));
}
// Kind, six reserved zero bytes, the value padded to eight bytes.
QByteArray variantImage(quint16 kind, const QByteArray& value = {})
{
    // A variant field takes 16 bytes whatever it holds: the kind at 0, the value at 8. A value
    // must not exceed eight bytes, or the image would grow.
    QByteArray b(16, '\0');
    qToLittleEndian(kind, b.data());
    b.replace(8, value.size(), value);
    return b;
}
// Length byte and the Windows-1251 bytes; the rest of the field is zero.
QByteArray textImage(int width, const QByteArray& cp1251)
{
    // A field of width 50 takes 51 bytes, so a text at offset 24 is followed by the next field at
    // 75.
    QByteArray b(width + 1, '\0');
    b[0] = char(cp1251.size());
    b.replace(1, cp1251.size(), cp1251);
    return b;
}

// Kind 0 is a value never set and kind 1 an explicit null. They are different images, and the
// tests keep them apart.
const QByteArray emptyImage = variantImage(0);
const QByteArray nullImage = variantImage(1);
const QString schet = QStringLiteral("Счёт"); // D1 F7 B8 F2
const QByteArray schetBytes("\xD1\xF7\xB8\xF2");

// Builds the number from text so that no binary fraction gets in. The text must be a valid number,
// as the result is used unchecked.
QVariant money(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}
QVariant stamp(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return dateTimeValue(QDate(y, mo, d), QTime(h, mi, s, ms));
}
// 2000-01-01 00:01:24.375 is 36526 + 1/1024 days, exact in binary.
const QVariant exactStamp = stamp(2000, 1, 1, 0, 1, 24, 375);
const QByteArray exactStampImage = variantImage(7, leDouble(36526.0 + 1.0 / 1024.0));

// An expected piece of a packed record. Offsets are literal numbers, not sums of field sizes, so a
// field that changes its width shows up in all later rows.
struct Golden {
    int offset;
    QByteArray bytes;
};

void expectGolden(const QByteArray& packed, int size, const std::vector<Golden>& table)
{
    // Size is that of the record proper; the packed form carries one more byte, a zero. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(packed.size(), size + 1);
    EXPECT_EQ(packed.back(), '\0');
    // Compared as hex so that a failure prints readable bytes.
    for (const auto& g : table)
        EXPECT_EQ(packed.mid(g.offset, g.bytes.size()).toHex(' '), g.bytes.toHex(' ')) << "offset " << g.offset;
}

// Compares two records through their field lists. The expected count is given by the caller,
// because a field missing from both lists would otherwise go unnoticed.
template <class R> void expectSameFields(const R& a, const R& b, int fieldCount)
{
    const auto fa = packedFields(a), fb = packedFields(b);
    ASSERT_EQ(fa.size(), fieldCount);
    ASSERT_EQ(fb.size(), fieldCount);
    for (qsizetype i = 0; i < fa.size(); ++i) {
        EXPECT_EQ(fa[i].name, fb[i].name);
        // Uses sameValue, not the variant's own comparison, and prints both values, since one call
        // covers dozens of fields.
        EXPECT_TRUE(sameValue(fa[i].value, fb[i].value))
            << fa[i].name.toStdString() << ": " << debugText(fa[i].value).toStdString() << " vs "
            << debugText(fb[i].value).toStdString();
    }
}

// Unpacks both accepted forms: the client's N + 1 bytes and exactly N bytes.
template <class R>
void expectRoundTrip(const R& rec, const QByteArray& packed, void (*unpack)(const QVariant&, R&), int fieldCount)
{
    // Separate targets, so that neither form can pass on values left by the other.
    R full, exact;
    unpack(QVariant(packed), full);
    unpack(QVariant(packed.left(R::Size)), exact);
    expectSameFields(rec, full, fieldCount);
    expectSameFields(rec, exact, fieldCount);
}

} // namespace

// ---- layouts ---------------------------------------------------------------

TEST(PackedRecord, AFLayoutAndRoundTrip)
{
    V_AF r;
    r.id_DocCur = 7;
    r.id_Oper = -1;
    r.Doc_Date = exactStamp;
    r.Doc_Num = schet;
    r.id_UserCreator = nullValue();
    r.OrgName = QString(255, QChar(0x044F)); // "я" x 255 fills the field
    // Codes travel as currency, a 64-bit integer counting ten-thousandths: 7707083893 is stored as
    // 77070838930000.
    r.INN = packedCode(QStringLiteral("7707083893"));
    // The leading zero is not stored: the image holds 44525225 times 10000.
    r.KPP = packedCode(QStringLiteral("044525225"));
    r.RC_Name = QStringLiteral("Получатель");
    r.RC_Address2 = QStringLiteral("Москва");
    // Never set, in contrast to the null in id_UserCreator; expected as kind 0 and kind 1.
    r.ExtDocDate = QVariant();
    r.ExtDocNum = QStringLiteral("A-1");
    r.Bayer_INN = packedCode(QStringLiteral("012345678901"));
    r.Chif = QStringLiteral("Иванов И.И.");
    r.Buh = schet;
    r.VAT = money("-1234.5678");
    const QByteArray p = PackAF(r);
    // The last field starts at 3038 and takes 16 bytes, which gives 3054. The run of FF at 91 is
    // the full text: its length byte is 255 and the letter itself is FF in Windows-1251.
    expectGolden(p, 3054,
        {
            {0, le32(7)},
            {4, le32(-1)},
            {8, exactStampImage},
            {24, textImage(50, schetBytes)},
            {75, nullImage},
            {91, QByteArray(256, '\xFF')},
            {603, variantImage(6, le64(77070838930000))},
            {619, variantImage(6, le64(445252250000))},
            {1147, textImage(255, "\xCF\xEE\xEB\xF3\xF7\xE0\xF2\xE5\xEB\xFC")},
            {1403, textImage(255, "\xCC\xEE\xF1\xEA\xE2\xE0")},
            {1659, emptyImage},
            {1675, textImage(50, "A-1")},
            {2782, textImage(255, schetBytes)},
            {3038, variantImage(6, le64(-12345678))},
        });
    // Also covers the fields that have no row in the table above.
    expectRoundTrip(r, p, UnpackAF, 23);

    // An empty text is passed as an empty text, a full one whole.
    V_AF back;
    UnpackAF(QVariant(p), back);
    // The rules hold for the record as filled and for the one read back. PBUL was never assigned,
    // so it shows what a text field gives by default.
    for (const V_AF* rec : {&r, &back}) {
        const auto fields = packedFields(*rec);
        EXPECT_EQ(fields[19].name, QStringLiteral("PBUL"));
        EXPECT_EQ(valueKind(fields[19].value), ValueKind::Text);
        // A null string could be taken for a null value further on, so the text must be empty but
        // not null.
        EXPECT_FALSE(fields[19].value.toString().isNull());
        EXPECT_EQ(fields[5].value.toString().size(), 255);
    }
}

TEST(PackedRecord, WBillLayoutAndRoundTrip)
{
    V_WBill r;
    r.id_DocCur = 1;
    r.id_Oper = 123456789;
    // The last millisecond of a leap day: rounding the day fraction the wrong way would turn it
    // into the first of March. Only the round trip checks it.
    r.Doc_Date = stamp(2024, 2, 29, 23, 59, 59, 999);
    r.Doc_Num = QStringLiteral("ТН-15");
    r.BIK = packedCode(QStringLiteral("044525225"));
    r.OKPO3 = QString(20, QLatin1Char('9'));
    r.RC_Acc = QStringLiteral("40702810");
    r.RC_CorAcc = QStringLiteral("30101810");
    r.Payer_Name = QStringLiteral("Плательщик");
    r.Payer_Acc = QStringLiteral("40817810");
    r.Geter_FIO = schet;
    r.VAT = nullValue();
    const QByteArray p = PackWBill(r);
    // Offset 75 belongs to id_UserCreator, left unset here, so it must be kind 0 and not null.
    expectGolden(p, 5850,
        {
            {0, le32(1)},
            {4, le32(123456789)},
            {75, emptyImage},
            {859, variantImage(6, le64(445252250000))},
            {1429, textImage(20, QByteArray(20, '9'))},
            {2234, textImage(255, "40702810")},
            {2490, textImage(255, "30101810")},
            {2746, textImage(255, "\xCF\xEB\xE0\xF2\xE5\xEB\xFC\xF9\xE8\xEA")},
            {3530, textImage(255, "40817810")},
            {5578, textImage(255, schetBytes)},
            {5834, nullImage},
        });
    expectRoundTrip(r, p, UnpackWBill, 34);
    V_WBill back;
    UnpackWBill(QVariant(p), back);
    // The field holds the number 44525225; the caller's width of 9 is what brings the zero back.
    EXPECT_EQ(unpackedCode(back.BIK, 9), QStringLiteral("044525225"));
}

TEST(PackedRecord, InvLayoutAndRoundTrip)
{
    V_Inv r;
    r.id_DocCur = -13;
    r.Acc = schet;
    // A UTC time is stored by its own clock reading. Shifting it to local time would miss day
    // 45291 on hosts in other zones.
    r.Base_Date = QDateTime(QDate(2023, 12, 31), QTime(0, 0), Qt::UTC);
    r.BIK = packedCode(QStringLiteral("041234567"));
    r.Doc_Date = exactStamp;
    r.Doc_Num = QString(50, QLatin1Char('N'));
    r.ExtDoc_Count = QVariant::fromValue(qint32(3));
    r.id_Oper = nullValue();
    r.id_UserCreator = QVariant::fromValue(qint32(42));
    r.OKPO4 = QStringLiteral("12345678");
    r.Payer_Name = QStringLiteral("Плательщик");
    r.War_Num = QStringLiteral("№7");
    r.War_Owner = QStringLiteral("Склад");
    // The smallest step of the currency, stored as the integer 1.
    r.VAT = money("0.0001");
    const QByteArray p = PackInv(r);
    // The last text is split into two literals because a hex escape swallows following hex digits:
    // written together, B9 and 7 would be one escape.
    expectGolden(p, 7599,
        {
            {0, le32(-13)},
            {4, textImage(255, schetBytes)},
            {1028, variantImage(7, leDouble(45291.0))},
            {1065, variantImage(6, le64(412345670000))},
            {2398, exactStampImage},
            {2414, textImage(50, QByteArray(50, 'N'))},
            {2465, variantImage(3, le32(3))},
            {2993, nullImage},
            {3009, variantImage(3, le32(42))},
            {3109, textImage(20, "12345678")},
            {4426, textImage(255, "\xCF\xEB\xE0\xF2\xE5\xEB\xFC\xF9\xE8\xEA")},
            {7306,
                textImage(20,
                    "\xB9"
                    "7")},
            {7327, textImage(255, "\xD1\xEA\xEB\xE0\xE4")},
            {7583, variantImage(6, le64(1))},
        });
    expectRoundTrip(r, p, UnpackInv, 51);
}

TEST(PackedRecord, UPDLayoutAndRoundTrip)
{
    V_UPD r;
    r.id_DocCur = 2;
    r.id_Oper = 77;
    // Before day zero the whole part counts days back, but the fraction still runs forward from
    // midnight: day -1 plus 0.25 for 06:00 is written -1.25, not -0.75.
    r.Doc_Date = stamp(1899, 12, 29, 6, 0, 0, 0); // -1.25 days
    r.Doc_Num = QStringLiteral("УПД-1");
    r.INN = packedCode(QStringLiteral("500100732259"));
    r.Sender_Address2 = schet;
    r.ExtDocDate = nullValue();
    r.ExtDocNum = schet;
    r.Bayer_KPP = packedCode(QStringLiteral("770101001"));
    r.Chif = QStringLiteral("Руководитель");
    r.Buh = QStringLiteral("Бухгалтер");
    r.VAT = money("-0.5");
    const QByteArray p = PackUPD(r);
    // Twelve-digit codes still fit: 500100732259 times 10000 is well within 64 bits.
    expectGolden(p, 2286,
        {
            {4, le32(77)},
            {8, variantImage(7, leDouble(-1.25))},
            {603, variantImage(6, le64(5001007322590000))},
            {891, textImage(255, schetBytes)},
            {1147, nullImage},
            {1163, textImage(50, schetBytes)},
            {1742, variantImage(6, le64(7701010010000))},
            {1758, textImage(255, "\xD0\xF3\xEA\xEE\xE2\xEE\xE4\xE8\xF2\xE5\xEB\xFC")},
            {2014, textImage(255, "\xC1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0")},
            {2270, variantImage(6, le64(-5000))},
        });
    expectRoundTrip(r, p, UnpackUPD, 20);
}

TEST(PackedRecord, ArcOperLayoutAndRoundTrip)
{
    V_Arc_OP_Oper r;
    r.id_OperParent = nullValue();
    r.id_Arc = QVariant::fromValue(qint32(5));
    r.DateCreate = exactStamp;
    // The integer type decides the kind: 16 bits give kind 2, 32 bits give kind 3.
    r.OperVid = QVariant::fromValue(qint16(-2));
    r.PriceFinOper = money("-99.9900");
    r.RateOper = QVariant::fromValue(0.0123456789);
    r.RateMain = QVariant::fromValue(1.5);
    r.Dig[0] = QVariant::fromValue(2.5);
    r.Dig[14] = money("100");
    // True is stored as FF FF and false as zero, in two bytes.
    r.VatIn = QVariant::fromValue(false);
    r.AutoGen = QVariant::fromValue(true);
    r.Str[0] = schet;
    r.Str[14] = QString(100, QChar(0x0411)); // "Б" x 100 ends exactly at 2603
    const QByteArray p = PackArcOper(r);
    // The first 68 fields are variants of 16 bytes, so Dig[14] is at 576 + 14 * 16 = 800. The
    // texts start at 1088 and take 101 bytes each, so Str[14] is at 1088 + 14 * 101 = 2502.
    expectGolden(p, 2603,
        {
            {0, nullImage},
            {16, variantImage(3, le32(5))},
            {32, emptyImage},
            {48, exactStampImage},
            {96, variantImage(2, le16(-2))},
            {224, variantImage(6, le64(-999900))},
            {240, variantImage(5, leDouble(0.0123456789))},
            {560, variantImage(5, leDouble(1.5))},
            {576, variantImage(5, leDouble(2.5))},
            {800, variantImage(6, le64(1000000))},
            {816, emptyImage},
            {1040, emptyImage},
            {1056, variantImage(11, le16(0))},
            {1072, variantImage(11, QByteArray("\xFF\xFF"))},
            {1088, textImage(100, schetBytes)},
            {1189, textImage(100, {})},
            {2502, textImage(100, QByteArray(100, '\xC1'))},
        });
    expectRoundTrip(r, p, UnpackArcOper, 83);
    const auto fields = packedFields(r);
    // Names count from 1 while the arrays count from 0. Index 36 is offset 576 divided by 16.
    EXPECT_EQ(fields[36].name, QStringLiteral("Dig1"));
    EXPECT_EQ(fields[65].name, QStringLiteral("Date15"));
    EXPECT_EQ(fields[82].name, QStringLiteral("Str15"));
}

TEST(PackedRecord, ArcOperWareLayoutAndRoundTrip)
{
    V_Arc_OP_Oper_Ware r;
    r.id_OperWare = 10;
    r.id_Oper = 20;
    r.id_Measure = 0;
    // The lowest 32-bit value shows that the sign bit lands in the last of the four bytes.
    r.id_Goods = std::numeric_limits<qint32>::min();
    r.AmountOper = money("1.5");
    r.PriceOper = QVariant::fromValue(-3.25);
    r.PriceInv = nullValue();
    r.SummSys = money("-922337203685477.5808"); // the smallest currency
    const QByteArray p = PackArcOperWare(r);
    // Four plain integers and four variants: 4 * 4 + 4 * 16 = 80.
    expectGolden(p, 80,
        {
            {0, le32(10)},
            {4, le32(20)},
            {8, le32(0)},
            {12, QByteArray("\x00\x00\x00\x80", 4)},
            {16, variantImage(6, le64(15000))},
            {32, variantImage(5, leDouble(-3.25))},
            {48, nullImage},
            {64, variantImage(6, le64(std::numeric_limits<qint64>::min()))},
        });
    expectRoundTrip(r, p, UnpackArcOperWare, 8);
}

// ---- reading ---------------------------------------------------------------

TEST(PackedRecord, ReaderAcceptsEveryInlineKindAndIgnoresFiller)
{
    // A writer of the other side may leave garbage in reserved bytes and
    // after a text's last character.
    QByteArray p = PackArcOperWare(V_Arc_OP_Oper_Ware{});
    // Kinds the reader takes and the type each becomes: a single widens to double, byte C8 is 200
    // and not -56, and any nonzero boolean such as 1 is true. Day -0.5 is noon of 1899-12-30, the
    // same moment as 0.5, as the fraction ignores the sign.
    struct Case {
        QByteArray image;
        QVariant expected;
    } cases[] = {
        {variantImage(4, le32(0x40200000)), QVariant::fromValue(2.5)}, // single 2.5
        {variantImage(17, QByteArray("\xC8")), QVariant::fromValue(qint16(200))},
        {variantImage(11, le16(1)), QVariant::fromValue(true)},
        {variantImage(7, leDouble(2.0)), stamp(1900, 1, 1, 0, 0, 0, 0)},
        {variantImage(7, leDouble(-0.5)), stamp(1899, 12, 30, 12, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        QByteArray image = c.image;
        // Fills the six reserved bytes between kind and value; the reader must not look at them.
        image.replace(2, 6, QByteArray(6, '\x5A'));
        // Offset 16 is AmountOper, after the four integers. The buffer is reused, each case
        // replacing the whole field.
        p.replace(16, 16, image);
        V_Arc_OP_Oper_Ware r;
        UnpackArcOperWare(QVariant(p), r);
        EXPECT_TRUE(sameValue(r.AmountOper, c.expected)) << debugText(r.AmountOper).toStdString();
    }

    V_WBill w;
    w.Doc_Num = QStringLiteral("АБ");
    QByteArray wb = PackWBill(w);
    // Skips the length byte and two letters at 24 and spoils the 48 bytes left of the 51. The
    // length alone decides where the text ends.
    wb.replace(24 + 3, 48, QByteArray(48, '\xEE'));
    V_WBill back;
    UnpackWBill(QVariant(wb), back);
    EXPECT_EQ(back.Doc_Num, QStringLiteral("АБ"));
}

TEST(PackedRecord, MalformedInputIsRefusedAndLeavesTheRecord)
{
    V_WBill base;
    base.Doc_Num = schet;
    const QByteArray good = PackWBill(base);
    // Damages a copy of a good record in one place, so a refusal can only come from that place.
    // Replacing as many bytes as are given keeps the length valid.
    auto patched = [&](int offset, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(offset, bytes.size(), bytes);
        return QVariant(b);
    };
    // The message part names the field and the offending value, for example 0x2011 as 8209. The
    // refused dates are the first day after 9999-12-31 and the last before 0100-01-01.
    struct Case {
        const char* what;
        QVariant data;
        const char* message;
    } cases[] = {
        {"text, not bytes", QVariant(QStringLiteral("x")), "ожидался массив байтов"},
        {"null", nullValue(), "ожидался массив байтов"},
        {"no bytes", QVariant(QByteArray()), "длина 0 байт, ожидалось 5850 или 5851"},
        {"short", QVariant(good.left(5849)), "длина 5849 байт"},
        {"long", QVariant(good + '\0'), "длина 5852 байт"},
        {"string kind", patched(5834, le16(8)), "поле VAT: недопустимый тип значения 8"},
        {"byte array kind", patched(859, le16(0x2011)), "поле BIK: недопустимый тип значения 8209"},
        {"by-reference kind", patched(8, le16(0x4003)), "поле Doc_Date: недопустимый тип значения 16387"},
        {"text length above field", patched(24, QByteArray(1, char(51))), "поле Doc_Num: длина текста 51 больше 50"},
        {"short text length", patched(1387, QByteArray(1, char(21))), "поле OKPO: длина текста 21 больше 20"},
        {"unassigned cp1251 byte", patched(25, QByteArray("\x98")), "поле Doc_Num: байт 0x98"},
        {"zero byte inside a text", patched(25, QByteArray(1, '\0')), "поле Doc_Num: нулевой байт внутри текста"},
        {"date NaN", patched(8, variantImage(7, leDouble(std::nan("")))), "поле Doc_Date: недопустимая дата"},
        {"date past 9999", patched(8, variantImage(7, leDouble(2958466.0))), "поле Doc_Date: недопустимая дата"},
        {"date before 0100", patched(8, variantImage(7, leDouble(-657435.0))), "поле Doc_Date: недопустимая дата"},
        {"infinite double", patched(5834, variantImage(5, leDouble(INFINITY))), "поле VAT: недопустимое число"},
    };
    for (const auto& c : cases) {
        V_WBill rec;
        // A value the input does not contain, so any write to this field is noticed.
        rec.Payer_Name = QStringLiteral("прежнее");
        try {
            UnpackWBill(c.data, rec);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const PackedRecordError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Запись V_WBill"))) << c.what;
        }
        EXPECT_EQ(rec.Payer_Name, QStringLiteral("прежнее")) << c.what;
        // The good record has text here, and several cases fail only at VAT, the last field. An
        // empty Doc_Num proves that nothing is stored until the whole input has been read.
        EXPECT_TRUE(rec.Doc_Num.isEmpty()) << c.what;
    }
}

// ---- writing ---------------------------------------------------------------

TEST(PackedRecord, PackRefusesWhatTheLayoutCannotCarry)
{
    // Each function spoils one field of an otherwise default record. Limits are missed by the
    // least amount where possible: 51 characters for 50, 2147483648 for a 32-bit integer. The
    // currency case passes the maximum of 922337203685477.5807.
    struct Case {
        const char* what;
        std::function<void(V_AF&)> set;
        const char* message;
    } cases[] = {
        {"character outside cp1251", [](V_AF& r) { r.OrgName = QStringLiteral("ООО «中»"); },
            "поле OrgName: символ «中»"},
        {"character beyond the BMP", [](V_AF& r) { r.Doc_Num = QStringLiteral("№1 😀"); }, "поле Doc_Num: символ «😀»"},
        {"text above 50", [](V_AF& r) { r.Doc_Num = QString(51, QLatin1Char('1')); },
            "поле Doc_Num: текст длиннее 50 символов (51)"},
        {"text above 255", [](V_AF& r) { r.Buh = QString(256, QChar(0x0416)); },
            "поле Buh: текст длиннее 255 символов (256)"},
        {"text in a variant", [](V_AF& r) { r.INN = QStringLiteral("7707083893"); },
            "поле INN: текст не передаётся в поле-варианте"},
        {"bytes in a variant", [](V_AF& r) { r.KPP = QByteArray("1"); }, "поле KPP: значение этого типа"},
        {"int64 beyond int32", [](V_AF& r) { r.id_UserCreator = QVariant::fromValue(qint64(1) << 31); },
            "поле id_UserCreator: целое число 2147483648 не помещается"},
        {"invalid date-time", [](V_AF& r) { r.Doc_Date = QDateTime(); }, "поле Doc_Date: недопустимая дата"},
        {"year 10000", [](V_AF& r) { r.ExtDocDate = QDate(10000, 1, 1); }, "поле ExtDocDate: недопустимая дата"},
        {"NaN", [](V_AF& r) { r.VAT = QVariant::fromValue(std::nan("")); }, "поле VAT: недопустимое число"},
        {"currency overflow", [](V_AF& r) { r.VAT = money("922337203685478"); }, "поле VAT: сумма"},
    };
    for (const auto& c : cases) {
        V_AF r;
        // The setter itself accepts anything; the refusal must come from packing.
        c.set(r);
        try {
            PackAF(r);
            ADD_FAILURE() << c.what << ": packed";
        } catch (const PackedRecordError& e) {
            // The text must name the field and, for an unsupported character, show it whole, even
            // one that takes two UTF-16 units.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST(PackedRecord, PackConvertsConventionValuesToInlineKinds)
{
    V_Arc_OP_Oper_Ware r;
    // What goes in, its image, and what comes back, which may be of another type: a 64-bit -5
    // returns as 32-bit, a plain date as midnight of that day, and 1.23456 rounded to 1.2346.
    struct Case {
        QVariant value;
        QByteArray image;
        QVariant back;
    } cases[] = {
        {missingValue(), emptyImage, QVariant()},
        {QVariant::fromValue(qint64(-5)), variantImage(3, le32(-5)), QVariant::fromValue(qint32(-5))},
        {QDate(2000, 1, 1), variantImage(7, leDouble(36526.0)), stamp(2000, 1, 1, 0, 0, 0, 0)},
        {money("1.23456"), variantImage(6, le64(12346)), money("1.2346")}, // currency keeps four places
    };
    for (const auto& c : cases) {
        r.PriceInv = c.value;
        const QByteArray p = PackArcOperWare(r);
        // PriceInv is the third variant, 16 + 2 * 16 = 48.
        EXPECT_EQ(p.mid(48, 16).toHex(' '), c.image.toHex(' ')) << debugText(c.value).toStdString();
        V_Arc_OP_Oper_Ware back;
        UnpackArcOperWare(QVariant(p), back);
        EXPECT_TRUE(sameValue(back.PriceInv, c.back)) << debugText(back.PriceInv).toStdString();
    }
}

// ---- dates and codes -------------------------------------------------------

TEST(PackedDate, DayCountsRoundTripToTheMillisecond)
{
    // Moments with day counts that are exact in binary, so both directions can be compared for
    // equality. In the last, day -36522 at 18:00 is written -36522.75.
    struct Known {
        QVariant at;
        double days;
    } known[] = {
        {stamp(1899, 12, 30, 0, 0, 0, 0), 0.0},
        {stamp(1900, 1, 1, 0, 0, 0, 0), 2.0},
        {stamp(2000, 1, 1, 12, 0, 0, 0), 36526.5},
        {stamp(1899, 12, 29, 6, 0, 0, 0), -1.25},
        {stamp(1800, 1, 1, 18, 0, 0, 0), -36522.75},
    };
    for (const auto& k : known) {
        EXPECT_EQ(toPackedDate(k.at.toDateTime()), k.days) << k.days;
        EXPECT_EQ(fromPackedDate(k.days), k.at.toDateTime()) << k.days;
    }
    // Both ends of the range and both sides of day zero. The moments one millisecond before and
    // after midnight of 1899-12-30 are about -1.99999999 and 0.00000001, so the sign change must
    // not disturb the time.
    for (const QVariant& v :
        {stamp(100, 1, 1, 0, 0, 0, 1), stamp(9999, 12, 31, 23, 59, 59, 999), stamp(1899, 12, 29, 23, 59, 59, 999),
            stamp(1899, 12, 30, 0, 0, 0, 1), stamp(1600, 2, 29, 13, 7, 1, 3), stamp(2026, 12, 16, 4, 13, 16, 555)}) {
        const QDateTime at = v.toDateTime();
        EXPECT_EQ(fromPackedDate(toPackedDate(at)), at) << at.toString(Qt::ISODateWithMs).toStdString();
    }
    // Half a millisecond short of midnight rounds into the next day.
    EXPECT_EQ(fromPackedDate(1.0 - 0.4 / 86'400'000.0), stamp(1899, 12, 31, 0, 0, 0, 0).toDateTime());
    // Below zero the same step gives exactly day -1, which fits rounding the milliseconds before
    // day and time are split.
    EXPECT_EQ(fromPackedDate(-(1.0 - 0.4 / 86'400'000.0)), stamp(1899, 12, 29, 0, 0, 0, 0).toDateTime());
    EXPECT_THROW(fromPackedDate(std::nan("")), PackedRecordError);
    // Far beyond any integer type, so it has to be refused as a number, before any conversion to
    // days.
    EXPECT_THROW(fromPackedDate(1e300), PackedRecordError);
    EXPECT_THROW(toPackedDate(stamp(99, 12, 31, 0, 0, 0, 0).toDateTime()), PackedRecordError);
}

TEST(PackedCode, LeadingZerosComeBack)
{
    // The number cannot remember its leading zeros, so the width is given when reading back.
    // Blanks around the digits are dropped, and an empty code stays empty instead of turning into
    // zeros.
    struct Case {
        const char* digits;
        int width;
        const char* back;
    } cases[] = {
        {"044525225", 9, "044525225"},
        {"000000001", 9, "000000001"},
        {"  770101001 ", 9, "770101001"},
        {"", 9, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpackedCode(packedCode(QString::fromLatin1(c.digits)), c.width), QString::fromLatin1(c.back))
            << c.digits;
    // No code is stored as null, not as the number 0.
    EXPECT_TRUE(isNull(packedCode(QString())));
    // No width is given here, so it follows from the size of the number: 123456789 is padded to
    // ten digits, 12345678901 to twelve.
    EXPECT_EQ(unpackedINN(packedCode(QStringLiteral("0123456789"))), QStringLiteral("0123456789"));
    EXPECT_EQ(unpackedINN(packedCode(QStringLiteral("012345678901"))), QStringLiteral("012345678901"));
    EXPECT_EQ(unpackedINN(nullValue()), QString());
    // Only plain ASCII digits count, so the full-width nine is refused. Sixteen digits times 10000
    // would no longer fit the 64-bit currency.
    for (const char* bad : {"12 34", "-1", "1.5", "９", "1234567890123456"})
        EXPECT_THROW(packedCode(QString::fromUtf8(bad)), PackedRecordError) << bad;
    EXPECT_THROW(unpackedCode(money("1.5"), 9), PackedRecordError);
    EXPECT_THROW(unpackedCode(money("-1"), 9), PackedRecordError);
    // Refused for its type although the value is whole: a code is expected as an exact decimal,
    // not a double.
    EXPECT_THROW(unpackedCode(QVariant::fromValue(1.0), 9), PackedRecordError);
}
