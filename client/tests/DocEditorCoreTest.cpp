/*
 * Checks the rules behind the document editors on plain values, with no server call or window. One
 * test looks kinds up by opener name and by number and compares their traits and the captions
 * built from them. The other feeds one list of operation lines through several rule sets and
 * compares the resulting document lines by position.
 */
#include "DocEditorCore.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

QVariant dec(const char* text)
{
    // The parse result is dereferenced unchecked, so the literal must be a valid decimal written
    // with a point.
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}

DocMoney money(const char* text)
{
    return DocMoney::fromDecimal(*Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

TEST(DocEditorCore, KindsOpenersAndCaptions)
{
    ASSERT_EQ(DocEditorKinds().size(), 10);
    const DocEditorTraits* upd = DocEditorByOpener(QStringLiteral("ShowDocUPD"));
    const DocEditorTraits* af = DocEditorKind(3);
    const DocEditorTraits* acc = DocEditorKind(1);
    // Stops the test here, because the lines below read through these three pointers.
    ASSERT_TRUE(upd && af && acc);
    // The transfer document and the VAT invoice draw from one number sequence.
    EXPECT_EQ(upd->numberType, 1);
    EXPECT_EQ(af->numberType, 1);
    EXPECT_EQ(acc->numberType, 2);
    EXPECT_EQ(upd->keyParam, QStringLiteral("@id_UPD"));
    EXPECT_EQ(af->anchor, QStringLiteral("^WareName"));
    EXPECT_EQ(DocEditorKind(8)->anchor, QStringLiteral("^Code"));
    EXPECT_TRUE(DocEditorKind(2)->anchor.isEmpty());
    EXPECT_TRUE(upd->readsReservations && upd->goodsCodes && upd->margin);
    EXPECT_FALSE(acc->readsReservations || acc->representative || acc->goodsCodes);
    EXPECT_FALSE(DocEditorKind(9)->defaultOrg);
    EXPECT_FALSE(DocEditorKind(7)->currencies);
    // An opener that belongs to no kind gives null, not some default kind.
    EXPECT_EQ(DocEditorByOpener(QStringLiteral("ShowDocNone")), nullptr);

    EXPECT_EQ(DocCaption(*upd, true, QString(), false), QStringLiteral("Новый универсальный передаточный документ"));
    EXPECT_EQ(DocCaption(*af, false, QStringLiteral("17"), false), QStringLiteral("Счет-фактура №17"));
    EXPECT_EQ(DocCaption(*acc, false, QStringLiteral("5"), true), QStringLiteral("Счет №5, только чтение"));
}

TEST(DocEditorCore, LinesOfANewDocumentFromItsOperation)
{
    const QVariant none;
    // Шурупы has no sum, so its sum comes from price and quantity: 12.5 × 3 = 37.5. Гайки has 2 of
    // 6 shipped, which leaves a quantity of 4 while its sum stays 60.
    const QList<DocOperLine> lines{
        {QStringLiteral("Гвозди"), dec("1000"), dec("500"), 2.0, none, QStringLiteral("кг (166)"), 11},
        {QStringLiteral("Шурупы"), nullValue(), dec("12.5"), 3.0, none, QStringLiteral("шт"), 12},
        {QStringLiteral("Болты"), dec("50"), dec("10"), 5.0, 5.0, QStringLiteral("шт (796)"), 13},
        {QStringLiteral("Гайки"), dec("60"), dec("10"), 6.0, 2.0, QStringLiteral("шт (796)"), 14},
        {QStringLiteral("Шайбы"), dec("1"), dec("1"), 0.004, none, QStringLiteral("шт"), 15},
    };
    struct Case {
        const char* what;
        DocSeedRules rules;
        QStringList names;
        QList<DocMoney> sums;
        QList<double> amounts;
        QStringList measures;
    } cases[] = {
        {"every line kept, prices with VAT", {false, false, true, money("20")},
            {"Гвозди", "Шурупы", "Болты", "Гайки", "Шайбы"},
            {money("1000"), money("37.5"), money("50"), money("60"), money("1")}, {2, 3, 0, 4, 0.004},
            {"кг (166)", "шт", "шт (796)", "шт (796)", "шт"}},
        {"reservation: shipped and zero lines dropped, VAT added at 20%", {true, true, false, money("20")},
            {"Гвозди", "Шурупы", "Гайки"}, {money("1200"), money("45"), money("72")}, {2, 3, 4}, {"кг", "шт", "шт"}},
        {"VAT of 18% added", {true, true, false, money("18")},
            {"Гвозди", "Шурупы", "Гайки"}, {money("1180"), money("44.25"), money("70.8")}, {2, 3, 4},
            {"кг", "шт", "шт"}},
    };
    for (const Case& c : cases) {
        const QList<DocLineSeed> seeds = DocLinesFromOper(lines, c.rules);
        // A wrong count ends the test before the loop indexes the expected lists by seed position.
        ASSERT_EQ(seeds.size(), c.names.size()) << c.what;
        for (int i = 0; i < seeds.size(); ++i) {
            EXPECT_EQ(seeds[i].wareName, c.names[i]) << c.what;
            EXPECT_EQ(seeds[i].summ, c.sums[i]) << c.what << " " << seeds[i].summ.toString().toStdString();
            EXPECT_DOUBLE_EQ(seeds[i].amount, c.amounts[i]) << c.what;
            EXPECT_EQ(seeds[i].mesName, c.measures[i]) << c.what;
        }
    }
    // A reservation shipped in full leaves a new document without lines.
    EXPECT_TRUE(DocLinesFromOper({lines[2]}, {true, true, true, money("20")}).isEmpty());
}
