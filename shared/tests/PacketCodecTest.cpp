/*
 * Checks the packet codec by writing values and packets to CBOR bytes and reading them back, and
 * by feeding it bytes it has to refuse. Single values pass through encodeOne and decodeOne; whole
 * packets go through PacketCodec itself, with field building the columns from short notations.
 * Refusals arrive as CodecError, which codecErrorOf turns into a message text, so an empty string
 * stands for success. The tests share no state. The hex written out in them fixes the wire format,
 * so a change of tags, version or item order has to be made here too.
 */
#include "PacketCodec.h"

#include <QCborValue>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;

namespace {

// Writes one value into a fresh buffer, then has Qt's own CBOR parser read it as an independent
// judge. The check is an EXPECT, so the bytes still go back to the caller after a parser error. An
// exception from the writer passes straight through, which the refusal checks built on
// codecErrorOf rely on.
QByteArray encodeOne(const QVariant& v)
{
    QByteArray out;
    cbor::Writer w(out);
    cbor::writeValue(w, v);
    // Whatever we write is well-formed CBOR for any other reader.
    QCborParserError error;
    QCborValue::fromCbor(out, &error);
    EXPECT_EQ(error.error, QCborError::NoError) << qPrintable(debugText(v));
    return out;
}

QVariant decodeOne(const QByteArray& bytes)
{
    cbor::Reader r(bytes);
    QVariant v = r.readValue();
    // Extra input is refused here: for 0101, readValue takes the first 01 and finish has to object
    // to the second.
    r.finish();
    return v;
}

// Runs f and returns the message of the CodecError it throws, or an empty string if it returns
// normally. Other exception types are not caught and fail the test, so a refusal counts when it is
// a CodecError with a non-empty text.
QString codecErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CodecError& e) {
        return e.message();
    }
    return QString();
}

// Parses a notation such as "Sum BCD19.4" into a field. extraFlags are OR-ed onto the flags the
// notation itself sets, so adding FieldInKey to "id_Goods AI" keeps the FieldReadOnly that comes
// from AI.
FieldDef field(const char* notation, unsigned extraFlags = 0)
{
    auto f = FieldDef::fromNotation(QString::fromLatin1(notation));
    EXPECT_TRUE(f.has_value()) << notation;
    f->flags |= extraFlags;
    return *f;
}

} // namespace

TEST(PacketCodec, EveryValueKindRoundTripsWithItsKind)
{
    // 2^100 does not fit in 64 bits, so the decimals built from it, one of each sign, go beyond
    // plain CBOR integers.
    const Int128 big = Int128(1) << 100;
    // Several values are picked because their kind or length is easily lost. qint64(5) would fit
    // 32 bits and 3.0 could pass for the integer 3, yet both have to keep their kind. One text
    // holds a zero character, and one byte array starts with a zero byte, hence its explicit
    // length of 3; stopping at a terminator would shorten both.
    const QVariant values[] = {
        emptyValue(),
        nullValue(),
        missingValue(),
        QVariant(true),
        QVariant(false),
        QVariant::fromValue(qint16(-32768)),
        QVariant(qint32(2147483647)),
        QVariant(qint32(-2147483647 - 1)),
        QVariant(qint64(-9223372036854775807LL - 1)),
        QVariant(qint64(5)),
        QVariant(3.0),
        QVariant(-0.1),
        decimalValue(Decimal(150, 2)),
        decimalValue(Decimal(-123456789, 4)),
        decimalValue(Decimal(big, 10)),
        decimalValue(Decimal(-big - 7, 38)),
        dateTimeValue(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        dateTimeValue(QDate(1899, 12, 30), QTime(0, 0)),
        QVariant(QDate(1, 1, 1)),
        QVariant(QDate(9999, 12, 31)),
        QVariant(QString()),
        QVariant(QStringLiteral("Ольмарск «кавычки» \u0000 ноль")),
        QVariant(QByteArray("\x00\xff\x01", 3)),
        QVariant(QByteArray()),
    };
    for (const QVariant& v : values) {
        const QVariant back = decodeOne(encodeOne(v));
        EXPECT_EQ(valueKind(back), valueKind(v)) << qPrintable(debugText(v));
        EXPECT_TRUE(sameValue(back, v)) << qPrintable(debugText(v)) << " -> " << qPrintable(debugText(back));
        // The scale has to survive as well: Decimal(150, 2) is 1.50 and may not return as 15 with
        // scale 1, though the two are equal as numbers.
        if (valueKind(v) == ValueKind::Decimal) {
            EXPECT_EQ(back.value<Decimal>().scale(), v.value<Decimal>().scale());
        }
    }
}

TEST(PacketCodec, WallTimeIsKeptWhateverTheSpecAndInvalidDatesBecomeNull)
{
    // In zones whose clocks jumped from 02:00 to 03:00 that night, as in Central Europe, 02:30
    // does not exist. A trip through UTC could shift it, so the expected time below is a literal
    // and not taken from this object.
    const QDateTime local(QDate(2023, 3, 26), QTime(2, 30, 0, 5), Qt::LocalTime);
    const QVariant back = decodeOne(encodeOne(QVariant(local)));
    EXPECT_EQ(back.toDateTime().date(), local.date());
    EXPECT_EQ(back.toDateTime().time(), QTime(2, 30, 0, 5));
    // An invalid date has a Qt type but no day to write, so it travels as null.
    EXPECT_TRUE(isNull(decodeOne(encodeOne(QVariant(QDate())))));
    EXPECT_TRUE(isNull(decodeOne(encodeOne(QVariant(QDateTime())))));
    // Types outside the codec's value kinds are refused, not converted; even uint(1), which would
    // fit a qint32, throws.
    EXPECT_FALSE(codecErrorOf([] { encodeOne(QVariant(QStringList{"a"})); }).isEmpty());
    EXPECT_FALSE(codecErrorOf([] { encodeOne(QVariant(uint(1))); }).isEmpty());
}

TEST(PacketCodec, MalformedValuesAreRefused)
{
    // 1a80000000 is 2147483648, one above the int32 maximum. d9c360 is tag 50016, and the 198000
    // under it is 32768, one above the int16 maximum. 7b7fffffffffffffff announces a text of
    // 2^63-1 bytes with a single byte behind it, so a length has to be held against the bytes that
    // are left.
    const struct {
        const char* name;
        // Text chunks must be valid UTF-8 one by one: in 7f62d09f61d0ff the second chunk is a lone
        // lead byte d0. f814 spells simple value 20 in two bytes, a form CBOR allows from 32
        // upwards.
        QByteArray bytes;
    } cases[] = {
        {"int32 overflow", QByteArray::fromHex("1a80000000")},
        {"int16 overflow", QByteArray::fromHex("d9c360198000")},
        {"unknown tag", QByteArray::fromHex("d9ffff01")},
        {"positive decimal exponent", QByteArray::fromHex("c4820105")},
        {"decimal with three items", QByteArray::fromHex("c483200505")},
        {"bignum over 128 bits", QByteArray::fromHex("c48220c2510100000000000000000000000000000000")},
        {"date out of range", QByteArray::fromHex("d8641a7fffffff")},
        {"array as value", QByteArray::fromHex("8101")},
        {"reserved simple", QByteArray::fromHex("f8ff")},
        {"unassigned outside change packets", QByteArray::fromHex("f821")},
        {"truncated text", QByteArray::fromHex("6561")},
        {"invalid utf-8", QByteArray::fromHex("62c328")},
        {"trailing bytes", QByteArray::fromHex("0101")},
        {"nothing", QByteArray()},
        {"reserved additional information", QByteArray::fromHex("1c")},
        {"indefinite integer", QByteArray::fromHex("1f")},
        {"break alone", QByteArray::fromHex("ff")},
        {"truncated head", QByteArray::fromHex("1901")},
        {"two-byte simple below 32", QByteArray::fromHex("f814")},
        {"chunk of another type", QByteArray::fromHex("7f4161ff")},
        {"chunk of indefinite length", QByteArray::fromHex("7f7f6161ffff")},
        {"chunks without a break", QByteArray::fromHex("7f6161")},
        {"invalid utf-8 in a chunk", QByteArray::fromHex("7f61c36128ff")},
        {"chunk splitting a character", QByteArray::fromHex("7f62d09f61d0ff")},
        {"overlong utf-8", QByteArray::fromHex("62c0af")},
        {"utf-16 surrogate in utf-8", QByteArray::fromHex("63eda080")},
        {"tag without its item", QByteArray::fromHex("d864")},
        {"huge text length", QByteArray::fromHex("7b7fffffffffffffff61")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(codecErrorOf([&] { decodeOne(c.bytes); }).isEmpty()) << c.name;
    }
}

TEST(PacketCodec, IndefiniteLengthsChunksAndShortFloatsAreRead)
{
    // 7f opens a text of unknown length, 62d09f is the two-byte "П", 6161 is "a" and ff closes it.
    EXPECT_EQ(decodeOne(QByteArray::fromHex("7f62d09f6161ff")), QVariant(QStringLiteral("Пa")));
    EXPECT_EQ(decodeOne(QByteArray::fromHex("5f41014102ff")), QVariant(QByteArray::fromHex("0102")));
    EXPECT_EQ(decodeOne(QByteArray::fromHex("7fff")), QVariant(QString()));
    EXPECT_EQ(decodeOne(QByteArray::fromHex("f93e00")), QVariant(1.5));
    EXPECT_EQ(decodeOne(QByteArray::fromHex("fa3fc00000")), QVariant(1.5));
    // 63 announces three bytes, which are U+FEFF. At the start of a text they also look like a
    // byte order mark, which a UTF-8 conversion may strip; here the character has to stay.
    EXPECT_EQ(decodeOne(QByteArray::fromHex("efbbbf").prepend(char(0x63))), QVariant(QString(QChar(0xfeff))));

    // The same packet with indefinite arrays, a map and a text in chunks.
    DataPacket p;
    p.fields = {field("id I"), field("Name S10")};
    p.rows = {{QVariant(1), QVariant(QStringLiteral("ab"))}, {nullValue(), QVariant(QString())}};
    p.properties.insert(QStringLiteral("k"), QVariant(2));
    // d9d9f7 is the self-describing CBOR tag 55799 and 9f opens the outer array; the format name
    // of six bytes and version 1 follow.
    QByteArray loose = QByteArray::fromHex("d9d9f79f66") + "QRT-DP" + QByteArray::fromHex("01");
    // Two fields of five items each: "id", "I" and three zeros, then "Name", "S", 0a for the size
    // 10 of S10, and two zeros.
    loose += QByteArray::fromHex("9f9f6269646149000000ff9f644e616d6561530a0000ffff");
    // The first row holds 1 and the chunks "a" and "b", which must join to "ab"; the second holds
    // f6, null, and 60, an empty text.
    loose += QByteArray::fromHex("9f9f017f61616162ffff9ff660ffff");
    loose += QByteArray::fromHex("bf616b02ffff");
    EXPECT_TRUE(PacketCodec::decode(loose) == p);
    // The dropped byte is the break of the outer array. All items are complete by then, and the
    // packet still has to be refused.
    EXPECT_FALSE(codecErrorOf([&] { PacketCodec::decode(loose.left(loose.size() - 1)); }).isEmpty());
}

TEST(PacketCodec, DataPacketKeepsNullApartFromEmptyTextAndZero)
{
    DataPacket p;
    // AI, S3! and I* bring the read-only, fixed-char and calculated flags checked at the end. The
    // rows blanks and values list their values in this order, so a new column needs one in both;
    // nulls follows the field count.
    p.fields = {field("id_Goods AI", FieldInKey), field("Name S255"), field("ISOCode S3!"), field("Price F"),
        field("Sum BCD19.4"), field("Cnt SI"), field("Disabled B"), field("DateAssign DT"), field("Day D"),
        field("LastUpdated BY8"), field("id_Currency I*"), field("Big LI")};
    const int n = p.fields.size();
    Row nulls, blanks, values;
    for (int i = 0; i < n; ++i)
        nulls << nullValue();
    // Most of these are the values easiest to mistake for null in their columns. The three spaces
    // fill the S3! column and must not be trimmed; the date columns have no zero of their own and
    // take emptyValue.
    blanks << QVariant(0) << QVariant(QString()) << QVariant(QStringLiteral("   ")) << QVariant(0.0)
           << decimalValue(Decimal(0, 4)) << QVariant::fromValue(qint16(0)) << QVariant(false) << emptyValue()
           << emptyValue() << QVariant(QByteArray()) << QVariant(0) << QVariant(qint64(0));
    values << QVariant(7) << QVariant(QStringLiteral("Гвозди")) << QVariant(QStringLiteral("RUB")) << QVariant(1.5)
           << decimalValue(Decimal(123456, 4)) << QVariant::fromValue(qint16(-3)) << QVariant(true)
           << dateTimeValue(QDate(2024, 1, 31), QTime(23, 59, 59, 999)) << QVariant(QDate(2024, 1, 1))
           << QVariant(QByteArray::fromHex("0000000000000f01")) << nullValue() << QVariant(qint64(1) << 40);
    p.rows = {nulls, blanks, values};
    p.properties.insert(QStringLiteral("Объект"), QVariant(QStringLiteral("Склад")));
    p.properties.insert(QStringLiteral("Count"), QVariant(3));

    const QByteArray bytes = PacketCodec::encode(p);
    QCborParserError error;
    QCborValue::fromCbor(bytes, &error);
    EXPECT_EQ(error.error, QCborError::NoError);
    const DataPacket back = PacketCodec::decode(bytes);
    EXPECT_TRUE(back == p);
    // Pins the kinds directly, so that null, empty text, zero and the empty value stay apart even
    // if the packet comparison is ever loosened.
    EXPECT_TRUE(isNull(back.rows[0][1]));
    EXPECT_EQ(valueKind(back.rows[1][1]), ValueKind::Text);
    EXPECT_EQ(valueKind(back.rows[1][0]), ValueKind::Int32);
    EXPECT_TRUE(isEmpty(back.rows[1][7]));
    EXPECT_TRUE(back.fields[0].has(FieldInKey) && back.fields[0].has(FieldReadOnly));
    EXPECT_TRUE(back.fields[10].has(FieldCalculated));
    EXPECT_TRUE(back.fields[2].has(FieldFixedChar));

    // An empty packet with no fields is a packet too.
    EXPECT_TRUE(PacketCodec::decode(PacketCodec::encode(DataPacket{})) == DataPacket{});
}

TEST(PacketCodec, EncodingConvertsToTheColumnTypeOrNamesTheField)
{
    DataPacket p;
    p.fields = {field("Cnt SI"), field("Sum BCD19.2"), field("Name S50")};
    // Each value has another type than its column. 1.005 has no exact binary form, so its rounded
    // digits are left unchecked and just the scale of 2 is compared.
    p.rows = {{QVariant(12), QVariant(1.005), QVariant(42)}};
    const DataPacket back = PacketCodec::decode(PacketCodec::encode(p));
    EXPECT_EQ(valueKind(back.rows[0][0]), ValueKind::Int16);
    EXPECT_EQ(back.rows[0][1].value<Decimal>().scale(), 2);
    EXPECT_EQ(back.rows[0][2].toString(), QStringLiteral("42"));

    // 70000 is above the 16-bit maximum of 32767. Messages count rows from 1, so index 0 is
    // reported as "Строка 1".
    p.rows = {{QVariant(70000), nullValue(), nullValue()}};
    EXPECT_EQ(codecErrorOf([&] { PacketCodec::encode(p); }),
        QStringLiteral("Строка 1: значение поля Cnt не подходит к типу поля"));
    p.rows = {{QVariant(1), nullValue()}};
    EXPECT_EQ(codecErrorOf([&] { PacketCodec::encode(p); }),
        QStringLiteral("Строка 1: число значений (2) не совпадает с числом полей (3)"));
}

TEST(PacketCodec, ChangePacketKeepsUnassignedApartFromNull)
{
    ChangePacket c;
    c.fields = {field("id_Contact AI"), field("FIO S255"), field("Phone S50")};
    ChangeRow modify;
    modify.kind = ChangeKind::Modify;
    modify.original = {QVariant(5), QVariant(QStringLiteral("Иванов")), QVariant(QStringLiteral("123"))};
    // nullopt marks a field the change does not assign, while null is an assigned value. So
    // effective(0) falls back to the original 5, but Phone goes from "123" to null.
    modify.current = {std::nullopt, QVariant(QStringLiteral("Петров")), nullValue()};
    ChangeRow insert;
    insert.kind = ChangeKind::Insert;
    insert.current = {QVariant(-1), QVariant(QStringLiteral("Новый")), std::nullopt};
    ChangeRow remove;
    remove.kind = ChangeKind::Delete;
    remove.original = {QVariant(9), nullValue(), emptyValue()};
    c.rows = {modify, insert, remove};

    const ChangePacket back = PacketCodec::decodeChanges(PacketCodec::encode(c));
    ASSERT_EQ(back.rows.size(), 3);
    EXPECT_EQ(back.fields, c.fields);
    EXPECT_EQ(back.rows[0].kind, ChangeKind::Modify);
    EXPECT_FALSE(back.rows[0].current[0].has_value());
    EXPECT_TRUE(back.rows[0].current[2].has_value() && isNull(*back.rows[0].current[2]));
    EXPECT_EQ(back.rows[0].effective(0).toInt(), 5);
    EXPECT_EQ(back.rows[0].effective(1).toString(), QStringLiteral("Петров"));
    // The side a row does not have, original for an insert and current for a delete, comes back as
    // an empty list, not as a list of nulls.
    EXPECT_TRUE(back.rows[1].original.isEmpty());
    EXPECT_FALSE(back.rows[1].current[2].has_value());
    EXPECT_EQ(back.rows[2].kind, ChangeKind::Delete);
    EXPECT_TRUE(back.rows[2].current.isEmpty());
    EXPECT_TRUE(isNull(back.rows[2].original[1]));
    EXPECT_TRUE(isEmpty(back.rows[2].original[2]));
}

TEST(PacketCodec, ApplyResultCarriesFailedRowsWithTheirTexts)
{
    ApplyResult r;
    // The count travels beside the list, not derived from it on this side. Row numbers 0 and 3
    // must return unchanged, and a failed row may have an empty text.
    r.errorCount = 2;
    r.errors = {{0, QStringLiteral("Не нейдено поле id_Oper сответствующее параметру id_Oper")}, {3, QString()}};
    const ApplyResult back = PacketCodec::decodeApplyResult(PacketCodec::encode(r));
    EXPECT_EQ(back.errorCount, 2);
    ASSERT_EQ(back.errors.size(), 2);
    EXPECT_EQ(back.errors[0].row, 0);
    EXPECT_EQ(back.errors[0].message, r.errors[0].message);
    EXPECT_EQ(back.errors[1].row, 3);
}

TEST(PacketCodec, MalformedPacketsAreRefusedWithAClearMessage)
{
    DataPacket p;
    p.fields = {field("id I"), field("Name S10")};
    p.rows = {{QVariant(1), QVariant(QStringLiteral("a"))}};
    const QByteArray good = PacketCodec::encode(p);
    // The unspoiled packet must decode first, or the refusals below would prove nothing.
    ASSERT_NO_THROW(PacketCodec::decode(good));

    // Copies the good packet and replaces the first match of from. EXPECT_GE reports a pattern
    // that is not found, which means that the encoding has changed and the case no longer spoils
    // what it names.
    auto patched = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        EXPECT_GE(at, 0);
        b.replace(at, from.size(), to);
        return b;
    };
    // Field and row arrays: 0x82 [0x85 "id" "I" ...] ...; a row 0x82 0x01 0x61 'a'.
    const QByteArray row = QByteArray::fromHex("820161") + "a";
    // The version case needs the long pattern because a bare 01 also occurs in the row. d9c39001
    // is tag 50064 around 1: the number would fit the integer column, but its int64 kind is
    // refused. 6149 to 6158 turns the type "I" into "X".
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expected; // a fragment of the message, when it matters
    } cases[] = {
        {"truncated", good.left(good.size() - 3), nullptr},
        {"every prefix of the header", good.left(5), nullptr},
        {"trailing bytes", good + QByteArray(1, '\0'), "Лишние данные"},
        {"wrong magic", patched("QRT-DP", "QRT-XX"), "Неизвестный формат"},
        {"unknown version",
            patched(QByteArray::fromHex("66") + "QRT-DP" + QByteArray::fromHex("01"),
                QByteArray::fromHex("66") + "QRT-DP" + QByteArray::fromHex("02")),
            "Неизвестная версия формата (2)"},
        {"change packet read as data packet", PacketCodec::encode(ChangePacket{}), "Неизвестный формат"},
        {"row with too few values", patched(row, QByteArray::fromHex("8101")), "не совпадает с числом полей"},
        {"text in an integer column", patched(row, QByteArray::fromHex("826161") + "a"), "не подходит к типу поля"},
        {"int64 in an integer column", patched(row, QByteArray::fromHex("82d9c3900161") + "a"),
            "не подходит к типу поля"},
        {"unknown field type", patched(QByteArray::fromHex("6149"), QByteArray::fromHex("6158")),
            "Неизвестный тип поля"},
    };
    for (const auto& c : cases) {
        const QString message = codecErrorOf([&] { PacketCodec::decode(c.bytes); });
        EXPECT_FALSE(message.isEmpty()) << c.name;
        // With nullptr any non-empty message will do.
        if (c.expected) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << c.name << ": " << qPrintable(message);
        }
    }
    // Tries each shorter prefix, from no bytes to one byte missing, so that a cut packet cannot
    // pass for one with fewer rows.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(codecErrorOf([&] { PacketCodec::decode(good.left(n)); }).isEmpty()) << n;
}

TEST(PacketCodec, FilesAreWrittenWholeAndCheckedOnLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DataPacket p;
    p.fields = {field("Name S50")};
    p.rows = {{QVariant(QStringLiteral("Пачка"))}, {nullValue()}};
    const QString path = dir.filePath(QStringLiteral("export.ads"));
    PacketCodec::saveFile(path, p);
    EXPECT_TRUE(PacketCodec::loadFile(path) == p);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a packet");
    // Closing flushes the buffered text; a load before that could find the file still empty.
    f.close();
    // A damaged file and one that cannot be opened must be told apart by their messages.
    EXPECT_TRUE(codecErrorOf([&] { PacketCodec::loadFile(path); }).contains(QStringLiteral("повреждён")));
    EXPECT_TRUE(codecErrorOf([&] {
        PacketCodec::loadFile(dir.filePath(QStringLiteral("none.ads")));
    }).startsWith(QStringLiteral("Не удалось открыть файл")));
}
