/*
 * Checks how values keep their kind, how decimals are parsed, rounded, compared and printed, and
 * how field notation is read and then used to coerce values. Tables of cases drive the decimal and
 * notation tests, and the failing case is added to the message. The coercion test builds its
 * fields with the same notation parser that the test before it covers.
 */
#include "DataPacket.h"
#include "QrtValue.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qrt;

TEST(Value, EmptyNullMissingAreDistinctButAllBindAsNull)
{
    // isNullish answers true for all three, so only the kind can tell them apart.
    const QVariant e = emptyValue(), n = nullValue(), m = missingValue();
    EXPECT_EQ(valueKind(e), ValueKind::Empty);
    EXPECT_EQ(valueKind(n), ValueKind::Null);
    EXPECT_EQ(valueKind(m), ValueKind::Missing);
    EXPECT_FALSE(sameValue(e, n));
    EXPECT_FALSE(sameValue(n, m));
    EXPECT_TRUE(isNullish(e) && isNullish(n) && isNullish(m));
    EXPECT_FALSE(isNullish(QVariant(0)));
    // A null QString inside a QVariant still has the text type, so it counts as a text and not as
    // nullish.
    EXPECT_FALSE(isNullish(QVariant(QString())));
}

TEST(Value, DecimalParsesRoundsAndPrints)
{
    // Ties go away from zero on both sides, a comma works as the decimal separator, and a result
    // that rounds to zero loses its minus sign. The last row has 19 digits, more than a double can
    // carry, so its text must not pass through one.
    struct Case {
        const char* text;
        int scale;
        const char* printed;
    } cases[] = {
        {"12.345", 2, "12.35"},
        {"-12.345", 2, "-12.35"},
        {"0,5", 0, "1"},
        {"0.0001", 4, "0.0001"},
        {"-0.004", 2, "0.00"},
        {"123456789012345.1234", 4, "123456789012345.1234"},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::fromString(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->rescaled(c.scale).toString(), QString::fromLatin1(c.printed)) << c.text;
    }
    // The last entry is two Arabic-Indic digits: Unicode classes them as digits too, but parsing
    // accepts ASCII ones only. It is also why this list needs fromUtf8.
    for (const char* bad : {"", "-", "1.2.3", "1e5", "12a", "١٢"})
        EXPECT_FALSE(Decimal::fromString(QString::fromUtf8(bad)).has_value()) << bad;
    // Equality goes by value and not by scale: 150 units at scale 2 and 15 units at scale 1 are
    // both 1.5.
    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_DOUBLE_EQ(decimalValue(Decimal(-1250, 2)).toDouble(), -12.5);
    // The text keeps every place of the scale, so the trailing zero stays.
    EXPECT_EQ(decimalValue(Decimal(-1250, 2)).toString(), QStringLiteral("-12.50"));
    EXPECT_LT(Decimal(-1, 0), Decimal(1, 4));
}

// A double rounds as its shortest text does, also next to a half, where
// its binary value lies on the other side (1.005 is 1.00499...), and past
// the range of the scaled double (16 digits and more); a rescale rounds half
// away from zero in 64 bits and beyond.
TEST(Value, DecimalFromDoubleAndRescaleAtTheHalfAndLargeValues)
{
    // Besides the halves, the rows pin the edges: negative zero prints without a sign, NaN becomes
    // zero, and 12.5 at scale 20 takes 1.25e21 units, which fit only in 128 bits.
    struct FromDouble {
        double value;
        int scale;
        const char* printed;
    } doubles[] = {
        {1.005, 2, "1.01"},
        {-1.005, 2, "-1.01"},
        {2.675, 2, "2.68"},
        {0.125, 2, "0.13"},
        {1.0049999, 2, "1.00"},
        {0.285, 2, "0.29"},
        {1.5, 0, "2"},
        {-2.5, 0, "-3"},
        {0.1 + 0.2, 2, "0.30"},
        {0.236, 4, "0.2360"},
        {1500605.58, 2, "1500605.58"},
        {9999999999999.99, 2, "9999999999999.99"},
        {1234567890123.455, 2, "1234567890123.46"},
        {99999999999999.99, 2, "99999999999999.98"}, // the nearest double's shortest text
        {123456789012345.6, 2, "123456789012345.60"},
        {1e20, 2, "100000000000000000000.00"},
        {-0.0, 2, "0.00"},
        {12.345, 5, "12.34500"},
        {12.5, 20, "12.50000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0.00"},
    };
    for (const FromDouble& c : doubles)
        EXPECT_EQ(Decimal::fromDouble(c.value, c.scale).toString(), QString::fromLatin1(c.printed))
            << c.value << " at " << c.scale;

    // At scale 3 this is the largest qint64 plus exactly one half, so rounding to scale 0 has to
    // carry to a result one above the 64-bit range.
    const Int128 beyond64 = Int128(std::numeric_limits<qint64>::max()) * 1000 + 500;
    struct Rescale {
        Decimal from;
        int scale;
        Decimal to;
    } rescales[] = {
        {Decimal(12345, 4), 2, Decimal(123, 2)},
        {Decimal(12350, 4), 2, Decimal(124, 2)},
        {Decimal(-12350, 4), 2, Decimal(-124, 2)},
        {Decimal(-12349, 4), 2, Decimal(-123, 2)},
        {Decimal(std::numeric_limits<qint64>::max(), 4), 0, Decimal(922337203685478, 0)},
        {Decimal(std::numeric_limits<qint64>::min(), 4), 0, Decimal(-922337203685478, 0)},
        {Decimal(beyond64, 3), 0, Decimal(Int128(std::numeric_limits<qint64>::max()) + 1, 0)},
        {Decimal(-beyond64, 3), 0, Decimal(-Int128(std::numeric_limits<qint64>::max()) - 1, 0)},
        {Decimal(500000000000000, 15), 0, Decimal(1, 0)},
        {Decimal(5, 16), 0, Decimal(0, 0)},
        {Decimal(Int128(5) * Int128(1000000000000000000), 19), 0, Decimal(1, 0)},
        {Decimal(7, 0), 4, Decimal(70000, 4)},
    };
    for (const Rescale& c : rescales) {
        const Decimal d = c.from.rescaled(c.scale);
        EXPECT_EQ(d.scale(), c.scale) << c.from.toString().toStdString();
        // Units and scale are compared one by one, because operator== would accept an equal value
        // at the wrong scale.
        EXPECT_TRUE(d.units() == c.to.units())
            << c.from.toString().toStdString() << " -> " << d.toString().toStdString();
    }
}

TEST(FieldNotation, ParsesTheCatalogueForms)
{
    struct Case {
        const char* item;
        FieldType type;
        int size, scale;
        unsigned flags;
    } cases[] = {
        {"id_business AI", FieldType::AutoInc, 0, 0, FieldReadOnly},
        {"Name S50", FieldType::String, 50, 0, 0},
        {"ISOCode S3!", FieldType::String, 3, 0, FieldFixedChar},
        {"TotalAmount BCD19.4", FieldType::Bcd, 19, 4, 0},
        {"INN BCD12.0", FieldType::Bcd, 12, 0, 0},
        {"LastUpdated BY8", FieldType::Bytes, 8, 0, 0},
        {"id_Currency I*", FieldType::Integer, 0, 0, FieldCalculated},
        {"DateCreate DT", FieldType::DateTime, 0, 0, 0},
        {"Code SI", FieldType::SmallInt, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto f = FieldDef::fromNotation(QString::fromLatin1(c.item));
        ASSERT_TRUE(f.has_value()) << c.item;
        EXPECT_EQ(f->type, c.type) << c.item;
        EXPECT_EQ(f->size, c.size) << c.item;
        EXPECT_EQ(f->scale, c.scale) << c.item;
        EXPECT_EQ(f->flags, c.flags) << c.item;
        // Printing the parsed field must give back the very same text, flags included.
        EXPECT_EQ(f->notation(), QString::fromLatin1(c.item));
    }
    // In order: no type, a string without a size, an integer with a size, a fixed mark on a type
    // that takes none, an unknown type, and a name that starts with a digit.
    for (const char* bad : {"Name", "Name S", "x I5", "x B!", "x Q", "1x I"})
        EXPECT_FALSE(FieldDef::fromNotation(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(FieldCoercion, ConvertsToTheFieldTypeOrRefuses)
{
    const auto money = *FieldDef::fromNotation(u"Sum BCD18.2");
    EXPECT_EQ(coerceToField(money, QVariant(1.005))->value<Decimal>().toString(), QStringLiteral("1.01"));
    EXPECT_EQ(
        coerceToField(money, QVariant(QStringLiteral("7,5")))->value<Decimal>().toString(), QStringLiteral("7.50"));
    const auto id = *FieldDef::fromNotation(u"id I");
    // 2^40 does not fit a 32-bit field, and the value is refused instead of being cut.
    EXPECT_FALSE(coerceToField(id, QVariant(qint64(1) << 40)).has_value());
    // Missing is refused, while null passes through and stays null.
    EXPECT_FALSE(coerceToField(id, missingValue()).has_value());
    EXPECT_TRUE(isNull(*coerceToField(id, nullValue())));
    // The int is narrowed to the field's own 16-bit kind.
    EXPECT_EQ(valueKind(*coerceToField(*FieldDef::fromNotation(u"k SI"), QVariant(5))), ValueKind::Int16);
}
