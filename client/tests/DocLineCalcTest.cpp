/*
 * Checks the arithmetic behind a document's goods lines: VAT sum, sum without VAT, price and
 * rounding. Plain tables of cases feed DocLineMoney values to RecalcDocLine, and smaller tests pin
 * down the footer split, the stored sums and DocMoney itself. The later tests drive the same kind
 * of work through a ClientDataSet, where fields are set on an open record, the line is
 * recalculated and only then posted. Expected numbers are written out as decimal text, so a change
 * in rounding shows up as a failed case.
 */
#include "DocLineCalc.h"
#include "ClientDataSet.h"
#include "DocVatLines.h"
#include "UserError.h"
#include "uFinalAct.h"

#include <gtest/gtest.h>

using namespace qrt::client;

namespace {

// Null text gives an empty optional, which stands for a field without a value and differs from
// "0". Other text must parse as a decimal, because the result of fromString is dereferenced
// unchecked; for the same reason *m(...) is used only where a case gives a text.
std::optional<DocMoney> m(const char* text)
{
    if (!text)
        return std::nullopt;
    return DocMoney::fromDecimal(*qrt::Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

TEST(DocLineCalc, LinesOfTheEditors)
{
    // The kind says what a typed price means. At 20%, 100 typed for quantity 2 gives 240 for
    // WithoutVat and GrossedUp, since VAT is added on top, but 200 for WithVat. GrossedUp then
    // stores the price with VAT, 120, while WithoutVat keeps 100.
    constexpr auto without = DocPriceKind::WithoutVat;
    constexpr auto with = DocPriceKind::WithVat;
    constexpr auto grossed = DocPriceKind::GrossedUp;
    // One edit as the recalculation sees it: price and amount are the values now, price0 and
    // amount0 those before the edit, and summ is the sum from before. Null marks a line just read,
    // whose price has to come from the sum: 240 at 20% for 2 is 200 without VAT, so 100 each.
    struct Case {
        const char* what;
        DocPriceKind kind;
        const char* rate;
        const char *price, *price0, *amount, *amount0, *summ;
        const char *wantSumm, *wantVat, *wantWoVat, *wantPrice;
    } cases[] = {
        {"stored line read", without, "20", nullptr, nullptr, "2", nullptr, "240", "240", "40", "200", "100"},
        {"quantity 2 -> 3", without, "20", "100", "100", "3", "2", "240", "360", "60", "300", "100"},
        {"price typed at 18%", without, "18", "100", "50", "2", "2", "118", "236", "36", "200", "100"},
        {"quantity typed over 0", without, "20", "100", "100", "2", "0", "0", "240", "40", "200", "100"},
        {"rate 0", without, "0", nullptr, nullptr, "2", nullptr, "240", "240", "0", "240", "120"},
        {"rate 20 -> 10 keeps the sum", without, "10", "100", "100", "2", "2", "240", "240", "21.8182", "218.1818",
            "109.0909"},
        {"quantity 0 keeps the price", without, "20", "100", "100", "0", "2", "240", "0", "0", "0", "100"},
        {"invoice read", with, "20", nullptr, nullptr, "3", nullptr, "360", "360", "60", "300", "120"},
        {"invoice quantity 3 -> 4", with, "20", "120", "120", "4", "3", "360", "480", "80", "400", "120"},
        {"invoice price typed", with, "20", "100", "120", "4", "4", "480", "400", "66.6667", "333.3333", "100"},
        {"invoice quantity 0", with, "20", "100", "100", "0", "4", "400", "0", "0", "0", "100"},
        {"invoice quantity typed over 0", with, "20", "100", "100", "2", "0", "0", "200", "33.3333", "166.6667", "100"},
        {"delivery note price typed at 20", without, "20", "100", "90", "2", "2", "216", "240", "40", "200", "100"},
        {"price and quantity typed together", without, "20", "100", "90", "3", "2", "216", "360", "60", "300", "100"},
        {"waybill price typed, rate empty", grossed, "0", "100", "80", "2", "2", "160", "200", "0", "200", "100"},
        {"waybill quantity 2 -> 3, rate empty", grossed, "0", "100", "100", "3", "2", "200", "300", "0", "300", "100"},
        {"waybill price typed at 20", grossed, "20", "100", "125", "2", "2", "250", "240", "40", "200", "120"},
        {"waybill quantity 2 -> 3 at 20", grossed, "20", "120", "120", "3", "2", "240", "360", "60", "300", "120"},
        {"waybill rate 100", grossed, "100", "100", "1", "2", "2", "2", "400", "200", "200", "200"},
        {"waybill quantity typed over 0", grossed, "20", "120", "120", "2", "0", "0", "240", "40", "200", "120"},
        {"waybill stored line read", grossed, "20", nullptr, nullptr, "2", nullptr, "240", "240", "40", "200", "120"},
    };
    for (const Case& c : cases) {
        // The last two members start empty, so the VAT sum and the sum without VAT that are
        // checked below can only come from the recalculation.
        DocLineMoney line{m(c.price), m(c.price0), m(c.amount), m(c.amount0), *m(c.summ), {}, {}};
        RecalcDocLine(line, *m(c.rate), c.kind);
        EXPECT_EQ(line.summ, *m(c.wantSumm)) << c.what << ": " << line.summ.toString().toStdString();
        EXPECT_EQ(line.vatVal, *m(c.wantVat)) << c.what << ": " << line.vatVal.toString().toStdString();
        EXPECT_EQ(line.woVat, *m(c.wantWoVat)) << c.what << ": " << line.woVat.toString().toStdString();
        // Both sides are optionals here, so a price left empty fails the case instead of being
        // dereferenced.
        EXPECT_EQ(line.price, m(c.wantPrice)) << c.what;
        // The next recalculation without a change keeps everything.
        const DocLineMoney before = line;
        // The line goes in again just as the first call left it. This guards against applying an
        // edit twice: the waybill price 100 typed at 20% became 120, and a second gross-up would
        // make it 144 and the sum 288.
        RecalcDocLine(line, *m(c.rate), c.kind);
        EXPECT_EQ(line.summ, before.summ) << c.what;
        EXPECT_EQ(line.price, before.price) << c.what;
    }
}

TEST(DocLineCalc, FooterAndStoredSums)
{
    // The sum already contains the VAT, so the tax is 480 * 20 / 120 = 80 and not 20% of 480,
    // which would be 96.
    const DocFooter footer = DocFooterOf(*m("480"), *m("20"));
    EXPECT_EQ(footer.vat, *m("80"));
    EXPECT_EQ(footer.woVat, *m("400"));
    // Stored sums have two places and an exact half goes to the even digit: 236.0050 falls to
    // 236.00, 236.0150 rises to 236.02, and -0.0050 becomes 0 and not -0.01.
    EXPECT_EQ(StoredSumm(*m("236.0050")), *m("236.00"));
    EXPECT_EQ(StoredSumm(*m("236.0150")), *m("236.02"));
    EXPECT_EQ(StoredSumm(*m("-0.0050")), *m("0"));
}

TEST(DocMoney, RoundsHalfToEvenAndReadsWhatFieldsHold)
{
    // Halves of the smallest unit show the rule on both signs: 0.5 goes to 0, 1.5 to 2, -1.5 to
    // -2, and the product 2.5 to 2.
    EXPECT_EQ(DocMoney::fromUnits(1) / DocMoney::fromInt(2), DocMoney::fromUnits(0));
    EXPECT_EQ(DocMoney::fromUnits(3) / DocMoney::fromInt(2), DocMoney::fromUnits(2));
    EXPECT_EQ(DocMoney::fromUnits(-3) / DocMoney::fromInt(2), DocMoney::fromUnits(-2));
    EXPECT_EQ(DocMoney::fromUnits(5) * *m("0.5"), DocMoney::fromUnits(2));
    // Text with more than four places is rounded by the same rule: 1.00005 lies between 1.0000 and
    // 1.0001 and takes the even one.
    EXPECT_EQ(*m("1.00005"), *m("1.0000"));
    EXPECT_EQ(*m("1.00015"), *m("1.0002"));
    // 0.29 has no exact binary form, so the nearest four-place value has to be taken.
    EXPECT_EQ(DocMoney::fromDouble(0.29), *m("0.29"));
    // Text may hold a space between thousands and a decimal comma. Null and unreadable text both
    // give an empty optional, so neither can pass for a zero.
    EXPECT_EQ(DocMoney::fromVariant(QStringLiteral("1 234,5")), m("1234.5"));
    EXPECT_EQ(DocMoney::fromVariant(qrt::nullValue()), std::nullopt);
    EXPECT_EQ(DocMoney::fromVariant(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(DocMoney::fromVariant(QVariant(7)), m("7"));
    EXPECT_EQ(m("12.3456")->toDecimal(2).toString(), QStringLiteral("12.35"));
    EXPECT_THROW(*m("1") / DocMoney(), UserError);
}

// The acceptance act's line as its editor keeps it: the price without VAT
// in two places, the VAT sum and the sum without VAT in four; each case a
// stored line at a rate, then the user's edits, each worked out in turn.
TEST(DocLineCalc, AcceptanceActLines)
{
    // An edit whose field is neither "rate" nor "Amount" is written to Price by the loop below, so
    // a misspelt name would silently test a price edit.
    struct Edit {
        const char* field; // "Price", "Amount" or "rate"
        const char* value;
    };
    struct Case {
        const char* what;
        const char *amount, *summ, *rate;
        QList<Edit> edits;
        const char *wantSumm, *wantVat, *wantWoVat, *wantPrice;
    } cases[] = {
        {"stored line read", "2", "240", "20", {}, "240", "40", "200", "100"},
        {"price 100 typed for 2 at 20", "2", "120", "20", {{"Price", "100"}}, "240", "40", "200", "100"},
        {"rate 20 -> 10 keeps the sum", "2", "240", "20", {{"rate", "10"}}, "240", "21.8182", "218.1818", "109.09"},
        {"quantity 2 -> 3 scales the sum", "2", "240", "20", {{"Amount", "3"}}, "360", "60", "300", "100"},
        {"quantity 0 keeps the price", "2", "240", "20", {{"Amount", "0"}}, "0", "0", "0", "100"},
        {"quantity typed over 0", "2", "240", "20", {{"Amount", "0"}, {"Amount", "3"}}, "360", "60", "300", "100"},
        {"rate 0", "4", "100", "0", {}, "100", "0", "100", "25"},
    };
    for (const Case& c : cases) {
        ClientDataSet lines;
        QList<qrt::FieldDef> defs;
        for (const char* def : {"WareName S255", "Amount F", "SummWare BCD18.2"})
            defs << *qrt::FieldDef::fromNotation(QString::fromLatin1(def));
        // Price, VATVAL, woVAT and Numb are read below but are not in the list above; they come
        // from this call, which has to be made before createDataSet.
        AddFinalActLineFields(lines);
        lines.createDataSet(defs);
        // The rate is not a field of the line. It lives in this variable and is handed to each
        // recalculation, so a "rate" edit changes only the variable.
        QVariant rate = qrt::decimalValue(*qrt::Decimal::fromString(QString::fromLatin1(c.rate)));
        lines.append();
        lines.setValue(u"Amount", QString::fromLatin1(c.amount).toDouble());
        lines.setValue(u"SummWare", qrt::decimalValue(*qrt::Decimal::fromString(QString::fromLatin1(c.summ))));
        // Runs while the appended record is still open, since the worked-out fields are written to
        // that same record before post.
        RecalcFinalActLine(lines, rate);
        lines.post();
        // Each edit starts from what the previous one posted. For quantity 0 and then 3, the first
        // leaves the sum 0 and the price 100; the second rebuilds 3 * 100 = 300, plus 60 VAT, as
        // 360.
        for (const Edit& e : c.edits) {
            lines.edit();
            const QString value = QString::fromLatin1(e.value);
            // QByteArray compares the characters; two const char pointers would be compared by
            // address.
            if (QByteArray(e.field) == "rate")
                rate = qrt::decimalValue(*qrt::Decimal::fromString(value));
            else if (QByteArray(e.field) == "Amount")
                lines.setValue(u"Amount", value.toDouble());
            else
                lines.setValue(u"Price", qrt::decimalValue(*qrt::Decimal::fromString(value)));
            // The call is not told which field was edited, so the recalculation has to find that
            // out from the record and the rate.
            RecalcFinalActLine(lines, rate);
            lines.post();
        }
        EXPECT_EQ(DocMoney::fromVariant(lines.value(u"SummWare")), m(c.wantSumm)) << c.what;
        EXPECT_EQ(DocMoney::fromVariant(lines.value(u"VATVAL")), m(c.wantVat)) << c.what;
        EXPECT_EQ(DocMoney::fromVariant(lines.value(u"woVAT")), m(c.wantWoVat)) << c.what;
        // The price is kept in two places: at 10% the sum without VAT is 218.1818, half of it
        // 109.0909, and 109.09 is expected.
        EXPECT_EQ(DocMoney::fromVariant(lines.value(u"Price")), m(c.wantPrice)) << c.what;
        EXPECT_EQ(lines.asInteger(u"Numb"), 1) << c.what;
    }
}

// A line is numbered by its place, also while it is being added: the new
// line is already one of the data set's records.
TEST(DocLineCalc, LinesNumberedByTheirPlace)
{
    ClientDataSet lines;
    QList<qrt::FieldDef> defs;
    for (const char* def : {"WareName S255", "Amount F", "SummWare BCD18.2", "MesName S255", "Country S255"})
        defs << *qrt::FieldDef::fromNotation(QString::fromLatin1(def));
    AddVatLineFields(lines, false);
    lines.createDataSet(defs);
    const QVariant rate = qrt::decimalValue(*qrt::Decimal::fromString(u"20"));
    for (int n = 1; n <= 3; ++n) {
        lines.append();
        lines.setValue(u"Amount", 1.0);
        // No sum or price has been set, yet the number must be there before the post.
        RecalcVatLine(lines, rate);
        EXPECT_EQ(lines.asInteger(u"Numb"), n);
        lines.post();
    }
    lines.setRecNo(2);
    // The new record takes place 2 and pushes the old second line to 3. A number taken from the
    // count of lines would give 4 here.
    lines.insert();
    RecalcVatLine(lines, rate);
    EXPECT_EQ(lines.asInteger(u"Numb"), 2);
    lines.cancel();
}
