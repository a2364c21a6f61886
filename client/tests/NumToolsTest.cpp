/*
 * Checks the functions that spell numbers and money amounts in Russian words, pick a word form for
 * a count and trim blanks. Most tests run a table of inputs through one function and compare the
 * whole text, so word order, capital letter, gender and case endings are all pinned. No server or
 * shared state is needed, and the tests can run in any order.
 */
#include "NumTools.h"
#include "UserError.h"

#include <gtest/gtest.h>

using namespace qrt::client;

TEST(NumTools, DigitStringsInWords)
{
    // Leading zeros must not change the result, and a class of three zeros is left unnamed:
    // 01000001 gives "Один миллион один". Thousands are feminine, millions masculine, hence "Одна
    // тысяча" but "Один миллион".
    struct Case {
        const char* digits;
        const char* words;
    } cases[] = {
        {"0", "Ноль"},
        {"00", "Ноль"},
        {"021", "Двадцать один"},
        {"011", "Одиннадцать"},
        {"0112", "Сто двенадцать"},
        {"01000", "Одна тысяча"},
        {"02000", "Две тысячи"},
        {"05000", "Пять тысяч"},
        {"011000", "Одиннадцать тысяч"},
        {"021000", "Двадцать одна тысяча"},
        {"0212000", "Двести двенадцать тысяч"},
        {"01000000", "Один миллион"},
        {"02000000", "Два миллиона"},
        {"01001000", "Один миллион одна тысяча"},
        {"01000001", "Один миллион один"},
        {"01000000000", "Один миллиард"},
        {"5000000000000000000", "Пять квинтиллионов"},
        {"999999999999999999999999999",
            "Девятьсот девяносто девять септиллионов девятьсот девяносто девять секстиллионов девятьсот девяносто "
            "девять квинтиллионов девятьсот девяносто девять квадриллионов девятьсот девяносто девять триллионов "
            "девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто "
            "девять тысяч девятьсот девяносто девять"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumToWords(QString::fromUtf8(c.digits)), QString::fromUtf8(c.words)) << c.digits;
}

TEST(NumTools, RefusesWhatIsNoDigitString)
{
    // The last text is all digits but one class beyond the septillions, the highest class the
    // table above spells.
    for (const char* text : {"12a", "-5", "1 000", "1.5", "1000000000000000000000000000"})
        EXPECT_THROW(NumToWords(QString::fromUtf8(text)), UserError) << text;
}

TEST(NumTools, AmountsInRubles)
{
    // Kopecks stay as two digits and are rounded: 0.995 carries into a whole ruble, while -0.001
    // becomes zero and loses its "Минус". The noun follows the last two digits, so 11 takes
    // "рублей" although 1 takes "рубль".
    struct Case {
        const char* amount;
        const char* text;
    } cases[] = {
        {"0", "Ноль рублей 00 копеек"},
        {"1", "Один рубль 00 копеек"},
        {"2.02", "Два рубля 02 копейки"},
        {"5.21", "Пять рублей 21 копейка"},
        {"11.11", "Одиннадцать рублей 11 копеек"},
        {"1000", "Одна тысяча рублей 00 копеек"},
        {"21000", "Двадцать одна тысяча рублей 00 копеек"},
        {"111000", "Сто одиннадцать тысяч рублей 00 копеек"},
        {"1002001", "Один миллион две тысячи один рубль 00 копеек"},
        {"5000000", "Пять миллионов рублей 00 копеек"},
        {"2345.67", "Две тысячи триста сорок пять рублей 67 копеек"},
        {"0.5", "Ноль рублей 50 копеек"},
        {"0.995", "Один рубль 00 копеек"},
        {"0.29", "Ноль рублей 29 копеек"},
        {"-1.5", "Минус один рубль 50 копеек"},
        {"-0.001", "Ноль рублей 00 копеек"},
        {"9999999999999999.99",
            "Девять квадриллионов девятьсот девяносто девять триллионов девятьсот девяносто "
            "девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто "
            "девять тысяч девятьсот девяносто девять рублей 99 копеек"},
    };
    for (const Case& c : cases) {
        const QString amount = QString::fromUtf8(c.amount);
        // The 15-character limit keeps only the last row out of the double check:
        // 9999999999999999.99 has more digits than a double holds and would become
        // 10000000000000000.
        EXPECT_EQ(SumToWordsRub(*qrt::Decimal::fromString(amount)), QString::fromUtf8(c.text)) << c.amount;
        // Floating amounts are read by their shortest text, so 0.29 and 0.995 keep their kopecks.
        if (amount.size() < 15)
            EXPECT_EQ(SumToWordsRub(amount.toDouble()), QString::fromUtf8(c.text)) << c.amount;
    }
}

TEST(NumTools, AmountsInOtherCurrenciesNameTheirUnits)
{
    const auto amount = *qrt::Decimal::fromString(u"21.05");
    // A foreign unit name is printed as passed, with no ending fitted to the number: "05 цент".
    EXPECT_EQ(SumToWordsCur(amount, QStringLiteral("USD"), QStringLiteral("цент")),
        QStringLiteral("Двадцать один USD 05 цент"));
    // "руб" and "коп" are recognised and declined in full, and empty names mean the same currency.
    EXPECT_EQ(SumToWordsCur(amount, QStringLiteral("руб"), QStringLiteral("коп")),
        QStringLiteral("Двадцать один рубль 05 копеек"));
    EXPECT_EQ(SumToWordsCur(amount, QString(), QString()), QStringLiteral("Двадцать один рубль 05 копеек"));
}

TEST(NumTools, WordFormsAndTrimming)
{
    const auto form = [](const char* n) {
        return WordFormByNumber(
            QString::fromUtf8(n), QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many"));
    };
    EXPECT_EQ(form("1"), QStringLiteral("one"));
    EXPECT_EQ(form("101"), QStringLiteral("one"));
    // 11 and 112 end in 1 and 2, yet the teens take "many", unlike 101 and 22.
    EXPECT_EQ(form("11"), QStringLiteral("many"));
    EXPECT_EQ(form("22"), QStringLiteral("few"));
    EXPECT_EQ(form("112"), QStringLiteral("many"));
    // Text that is no number falls back to "many" instead of throwing.
    EXPECT_EQ(form("x"), QStringLiteral("many"));
    // Only the outer blanks go; the space between the letters stays.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t  а б \r\n")), QStringLiteral("а б"));
}
