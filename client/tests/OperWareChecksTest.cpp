// The warehouse editor's input checks in their order and the arithmetic of
// goods lines: line sums, offset sums both ways, rounding, measures and the
// stock comparison.

#include "WareChecks.h"
#include "WareLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qrt::client {
namespace {

// A complete receipt from a representative: every check passes.
WareInput complete()
{
    // The base for the table of cases: each case breaks or relaxes one part of it, so a reported
    // failure comes from that change. Fields not set here keep defaults that pass, those of the
    // two lines included.
    WareInput in;
    in.typeText = QStringLiteral("Приходная операция");
    in.ownText = QStringLiteral("Основной склад");
    in.otherText = QStringLiteral("Иванов");
    in.hasRepr = true;
    in.lines = {WareLineInput{}, WareLineInput{}};
    // A sum other than zero brings the currency check into play; with 0 it would be skipped.
    in.linesSum = 100;
    in.hasCurrency = true;
    return in;
}

// One change to the complete input and the failure it must give. A line of -1 means the failure
// belongs to no goods line; otherwise it is the index from 0. answerYes is the reply to whatever
// question the checks ask.
struct CheckCase {
    const char* name;
    std::function<void(WareInput&)> change;
    WareCheck expected;
    int line = -1;
    bool answerYes = false;
};

TEST(OperWareChecks, TheFirstFailingCheckInOrder)
{
    const QList<CheckCase> cases = {
        {"complete", [](WareInput&) {}, WareCheck::None},
        {"no type before anything else",
            [](WareInput& in) {
                // A type of blanks counts as empty. The own object is emptied as well, so the
                // result also proves that the type is checked first.
                in.typeText = QStringLiteral(" ");
                in.ownText.clear();
            },
            WareCheck::Type},
        {"no own object", [](WareInput& in) { in.ownText.clear(); }, WareCheck::Own},
        {"no other object", [](WareInput& in) { in.otherText.clear(); }, WareCheck::Other},
        {"representative without counterparty", [](WareInput& in) { in.contrAgentEmpty = true; },
            WareCheck::ContrAgent},
        {"warehouse without counterparty passes",
            [](WareInput& in) {
                // The counterparty is still empty, but it is required just for a representative,
                // so without one the input passes.
                in.contrAgentEmpty = true;
                in.hasRepr = false;
            },
            WareCheck::None},
        {"no lines", [](WareInput& in) { in.lines.clear(); }, WareCheck::Goods},
        {"sum without currency", [](WareInput& in) { in.hasCurrency = false; }, WareCheck::Currency},
        {"zero sum needs no currency",
            [](WareInput& in) {
                in.hasCurrency = false;
                in.linesSum = 0;
            },
            WareCheck::None},
        {"profit on a transfer",
            [](WareInput& in) {
                // Both sides being warehouses is allowed in itself; a koeff of 1 on top of that is
                // what fails.
                in.koeff = 1;
                in.ownWarehouse = in.otherWarehouse = true;
            },
            WareCheck::TransferNature},
        {"settlement on a transfer passes", [](WareInput& in) { in.ownWarehouse = in.otherWarehouse = true; },
            WareCheck::None},
        {"formal distribution wanted (Yes)",
            [](WareInput& in) {
                // The business has formal distributions and none is chosen. The user is asked
                // whether one is wanted, and Yes stops the save so it can be picked.
                in.koeff = -1;
                in.formalListEmpty = false;
            },
            WareCheck::Formal, -1, true},
        {"formal distribution not wanted (No) goes on to the functional",
            [](WareInput& in) {
                // Both lists have entries and both questions get No, so the checks run on to the
                // end and find nothing.
                in.koeff = 1;
                in.formalListEmpty = false;
                in.funcListEmpty = false;
            },
            WareCheck::None},
        {"no distributions in the business: nothing asked", [](WareInput& in) { in.koeff = 1; }, WareCheck::None, -1,
            true},
        {"empty price on the second line", [](WareInput& in) { in.lines[1].hasPrice = false; }, WareCheck::Price, 1},
        {"measure before the price of a later line",
            [](WareInput& in) {
                in.lines[0].hasMeasure = false;
                in.lines[1].hasPrice = false;
            },
            WareCheck::Measure, 0},
        {"offset sum only while the offset is in force", [](WareInput& in) { in.lines[0].hasOffsetSum = false; },
            WareCheck::None},
        {"offset sum missing",
            [](WareInput& in) {
                // The offset currency is supplied here because its absence is a failure of its
                // own, as the next case shows.
                in.offsetInForce = true;
                in.hasOffsetCurrency = true;
                in.lines[1].hasOffsetSum = false;
            },
            WareCheck::OffsetSum, 1},
        {"offset currency missing", [](WareInput& in) { in.offsetInForce = true; }, WareCheck::OffsetCurrency},
    };
    for (const CheckCase& c : cases) {
        WareInput in = complete();
        c.change(in);
        QList<WareCheck> asked;
        // The callback plays the user: it notes each question and gives the case's fixed answer.
        const WareCheckFailure f = FirstWareFailure(in, [&](WareCheck q) {
            asked << q;
            return c.answerYes;
        });
        EXPECT_EQ(f.check, c.expected) << c.name;
        EXPECT_EQ(f.line, c.line) << c.name;
        // This case answers Yes, yet nothing may be asked when the business has no distributions.
        // The recorded list checks that directly, beside the result None.
        if (std::string(c.name).starts_with("no distributions")) {
            EXPECT_TRUE(asked.isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(WareCheckCaption(WareCheck::TransferNature), "Ошибка!!!");
    EXPECT_EQ(WareCheckCaption(WareCheck::Price), "Введены не все данные");
    EXPECT_EQ(WareCheckText(WareCheck::Goods), "Не выбраны товары");
}

TEST(OperWareLines, LineArithmetic)
{
    // Rounding to hundredths, ties to even.
    EXPECT_DOUBLE_EQ(RoundHundredthsEven(0.125), 0.12);
    // 37.5 hundredths is an exact tie and goes up to the even 38, while 12.5 above goes down to
    // 12. Both inputs are exact in binary, so these are true ties.
    EXPECT_DOUBLE_EQ(RoundHundredthsEven(0.375), 0.38);
    // 267.5000001 hundredths lies just past the tie, so it rounds up in the ordinary way.
    EXPECT_DOUBLE_EQ(RoundHundredthsEven(2.675000001), 2.68);
    // The price stands for the sum when the amount is 0.
    EXPECT_DOUBLE_EQ(WareLineSum(0, 12.5), 12.5);
    EXPECT_DOUBLE_EQ(WareLineSum(3, 12.5), 37.5);
    // Forward 100.00 at 30 / 40 is 75.00; back for 3 pieces 25 each.
    EXPECT_DOUBLE_EQ(*OffsetSumOf(100, 30, 40), 75.0);
    // 75 * 40 / 30 is 100, divided by 3 pieces. The price stays unrounded, unlike the sum below,
    // where 10 * 1 / 3 is cut to 3.33.
    EXPECT_DOUBLE_EQ(*PriceOfOffsetSum(75, 3, 30, 40), 100.0 / 3);
    EXPECT_DOUBLE_EQ(*OffsetSumOf(10, 1, 3), 3.33);
    // No amount or no rate: refused, not divided.
    EXPECT_FALSE(PriceOfOffsetSum(75, 0, 30, 40));
    // The second rate is the divisor; at 0 the result is an empty optional, so a caller must test
    // it before use.
    EXPECT_FALSE(OffsetSumOf(100, 30, 0));
    // Measures: an empty or zero coefficient is the base measure.
    EXPECT_DOUBLE_EQ(LineKoef(QVariant()), 1);
    EXPECT_DOUBLE_EQ(LineKoef(0.0), 1);
    EXPECT_DOUBLE_EQ(LineKoef(12.0), 12);
}

TEST(OperWareLines, StockInTheLineMeasure)
{
    // 2 boxes of 10 and 5 pieces of one goods item: 25 pieces requested.
    const double requested = 2 * 10 + 5 * 1;
    // Stock and request are passed in base pieces and divided by the line's coefficient: 24 / 10
    // and 25 / 10 boxes. The request covers both lines of the item; 20 pieces for the boxes alone
    // would have fitted.
    const LineStock short24 = CompareLineStock(24, requested, 10);
    EXPECT_DOUBLE_EQ(short24.available, 2.4);
    EXPECT_DOUBLE_EQ(short24.requested, 2.5);
    EXPECT_FALSE(short24.fits);
    // Taking exactly what is in stock is allowed.
    EXPECT_TRUE(CompareLineStock(25, requested, 10).fits);
    EXPECT_TRUE(CompareLineStock(25, requested, 1).fits);
    EXPECT_EQ(StockRefusalText(QStringLiteral("Гвозди"), QStringLiteral("кор"), short24),
        QStringLiteral("Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара \"Гвозди\" 2,4 кор\r\n"
                       "Вы хотите списать 2,5 кор"));
    // 0,236 t in stock against 0,24 t: refused as the server refuses it, and
    // the stock shown as it is, not rounded up to what was asked.
    const LineStock tonnes = CompareLineStock(236, 240, 1000);
    // Rounded to hundredths, 236 / 1000 would read 0.24 and look equal to the request.
    EXPECT_FALSE(tonnes.fits);
    EXPECT_EQ(StockRefusalText(QStringLiteral("Цемент"), QStringLiteral("т"), tonnes),
        QStringLiteral("Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара \"Цемент\" 0,236 т\r\n"
                       "Вы хотите списать 0,24 т"));
}

TEST(OperWareLines, PastedNumbersAsASpreadsheetCopiesThem)
{
    // A typed empty optional, so that a row mixing empty and filled cells can be written in the
    // table below.
    const auto none = std::optional<double>();
    struct Case {
        const char* name;
        QString text;
        QList<QList<std::optional<double>>> rows;
        QString error;
    };
    // A comma or a point may mark the decimals, but not both in one number. Blanks inside a number
    // are dropped, and a closing line break adds no row. One bad cell refuses the whole paste: the
    // 3 before the word is not returned either.
    const QList<Case> cases = {
        {"one number", "12", {{12}}, {}},
        {"a column with the closing break", "1,5\r\n2.25\r\n", {{1.5}, {2.25}}, {}},
        {"quantity and price, blanks and no-break spaces", "3\t1 234,5\n4\t1\u00a0000", {{3, 1234.5}, {4, 1000}}, {}},
        {"an empty cell keeps its value", "\t7\n5\t", {{none, 7}, {5, none}}, {}},
        {"a word", "3\nдва\n", {}, "В буфере обмена не число: \"два\"."},
        {"two separators", "1,234.5", {}, "В буфере обмена не число: \"1,234.5\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PastedNumbers pasted = ParsePastedNumbers(c.text);
        EXPECT_EQ(pasted.rows, c.rows);
        EXPECT_EQ(pasted.error, c.error);
    }
}

} // namespace
} // namespace qrt::client
