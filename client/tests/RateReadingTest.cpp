// The rate updater's reading: which row a page row reaches, which readings
// become new rates, the refusals of a badly set-up source, and the save of
// the chosen rows.

#include "RateReading.h"
#include "ActionGuard.h"

#include <gtest/gtest.h>

using namespace qrt::client;

namespace {

// A null source means that the currency follows none. The name is built from the code, which gives
// the "PLN валюта" found in a refusal text further down.
TRate currency(int id, const char* iso, int units, double rate, const QVariant& source)
{
    TRate r;
    r.CurrencyId = id;
    r.SourceId = source;
    r.Name = QString::fromUtf8(iso) + QStringLiteral(" валюта");
    r.ISOCode = QString::fromUtf8(iso);
    r.Value = units;
    r.Rate = rate;
    return r;
}

// Columns are counted from 1, so ColRate = 5 is the last column of kPage.
TRateSource source(int id, const char* name)
{
    TRateSource s;
    s.Id = id;
    s.Name = QString::fromUtf8(name);
    s.UseTable = 1;
    s.ColCode = 1;
    s.ColISO = 2;
    s.ColPieces = 3;
    s.ColName = 4;
    s.ColRate = 5;
    return s;
}

// Each row below the header is a case of its own: a code in lower case with spaces around it, a
// quote for 100 units (60,5 / 100 = 0.605 for one yen), a rate that is no number, an empty code, a
// currency missing from the rates, and a code that is only the start of a known one.
const THtmlTable kPage = {
    {"Цифр. код", "Букв. код", "Единиц", "Валюта", "Курс"},
    {"840", " usd ", "1", "Доллар США", "91,25"},
    {"392", "JPY", "100", "Японских иен", "60,5"},
    {"985", "PLN", "1", "Польский злотый", "н/д"},
    {"000", "", "1", "Без кода", "1"},
    {"156", "CNY", "10", "Китайский юань с очень длинным названием", "12,5"},
    {"826", "GB", "1", "Короткий код", "115"},
};

class RateReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests address rows by index: 0 is USD and 2 is PLN. Rows that only the page lists are
        // appended in page order, so after kPage 5 is the one without a code, 6 is CNY and 7 is
        // GB.
        reading.rates = {currency(1, "USD", 1, 90.0, 10), currency(2, "JPY", 1, 0.6, 10),
            currency(3, "PLN", 1, 22.0, 10), currency(4, "GBP", 1, 110.0, QVariant()), currency(5, "EUR", 1, 98.0, 20)};
    }

    // Uses ADD_FAILURE because ASSERT macros need a function returning void; the first row is
    // returned so that the reference stays usable. It points into reading.rates, so fetch it again
    // after a call that may add rows.
    const TRate& row(const char* iso)
    {
        for (const TRate& r : reading.rates)
            if (r.ISOCode == QString::fromUtf8(iso))
                return r;
        ADD_FAILURE() << iso;
        return reading.rates.first();
    }

    TRateReading reading;
};

TEST_F(RateReadingTest, ReadingsReachTheRowOfTheSameCodeAndRatesComeFromTheCurrencysSource)
{
    reading.applyTable(source(10, "ЦБ"), kPage);
    // The second source quotes the dollar at 92. That must show up as a second reading without
    // replacing 91.25, as USD follows source 10.
    reading.applyTable(source(20, "Банк"), {kPage[0], {"840", "USD", "1", "Доллар США", "92"}});
    ASSERT_EQ(reading.sources.size(), 2);

    // Both sources list the dollar; its new rate is from the source it follows.
    EXPECT_EQ(row("USD").Readings, QStringList({"91,25", "92"}));
    EXPECT_DOUBLE_EQ(row("USD").NewRate.toDouble(), 91.25);
    // A page quoting 100 units gives the rate of the currency's own units.
    EXPECT_DOUBLE_EQ(row("JPY").NewRate.toDouble(), 0.605);
    // A reading that is no number leaves the new rate empty.
    EXPECT_EQ(row("PLN").Readings.first(), "н/д");
    EXPECT_TRUE(row("PLN").NewRate.isNull());
    // A currency that follows no source gets no new rate; "GB" is not "GBP".
    EXPECT_TRUE(row("GBP").Readings.first().isEmpty());
    EXPECT_TRUE(row("GBP").NewRate.isNull());
    // EUR follows source 20, whose table lists the dollar alone.
    EXPECT_TRUE(row("EUR").NewRate.isNull());

    // An empty code and an unknown code are currencies only the page lists.
    ASSERT_EQ(reading.rates.size(), 8);
    const TRate& noCode = reading.rates[5];
    EXPECT_TRUE(noCode.CurrencyId.isNull());
    EXPECT_EQ(noCode.Name, "Без кода");
    const TRate& cny = row("CNY");
    EXPECT_TRUE(cny.CurrencyId.isNull());
    // Names taken from a page are cut to 30 characters.
    EXPECT_EQ(cny.Name, QString("Китайский юань с очень длинным названием").left(30));
    EXPECT_EQ(cny.NumberCode, "156");
    EXPECT_EQ(cny.Value, 10);
    // The row takes its units from the page as well, so 12,5 for 10 units stays 12.5 and is not
    // divided. It gets a new rate although it follows no source, unlike GBP.
    EXPECT_DOUBLE_EQ(cny.NewRate.toDouble(), 12.5);
    // Readings hold one entry per source; a source that does not list the currency leaves an empty
    // one, which keeps the columns aligned.
    EXPECT_EQ(cny.Readings, QStringList({"12,5", ""}));
    EXPECT_EQ(row("GB").ShortName, "GB");

    // A new run drops the source columns and readings, and keeps new rates.
    reading.startRun();
    reading.applyTable(source(20, "Банк"), {kPage[0], {"840", "USD", "1", "Доллар США", "92"}});
    EXPECT_EQ(reading.sources.size(), 1);
    EXPECT_EQ(row("USD").Readings, QStringList({"92"}));
    // The table of this run has no yen, so 0.605 can only come from the run before.
    EXPECT_DOUBLE_EQ(row("JPY").NewRate.toDouble(), 0.605);
}

TEST_F(RateReadingTest, BadlySetUpSourcesAreRefusedWithTheirName)
{
    TRateSource pastTheEnd = source(10, "ЦБ");
    pastTheEnd.ColRate = 6;
    try {
        reading.applyTable(pastTheEnd, kPage);
        ADD_FAILURE() << "column past the end";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Ошибка при разборе страницы ЦБ\nВ таблице 5 столбцов, а источник указывает столбец 6");
    }
    // The refused table must not leave a source column behind.
    EXPECT_TRUE(reading.sources.isEmpty());
    try {
        // Units that are no number refuse the whole table, whereas a rate that is no number, such
        // as "н/д", just leaves the new rate empty.
        reading.applyTable(source(10, "ЦБ"), {kPage[0], {"124", "CAD", "сто", "Канадский доллар", "66"}});
        ADD_FAILURE() << "units";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(),
            "Ошибка при разборе страницы ЦБ\nЧисло единиц \"сто\" валюты Канадский доллар не является "
            "целым числом больше нуля");
    }
}

TEST_F(RateReadingTest, OkNeedsASelectedChangedRate)
{
    reading.applyTable(source(10, "ЦБ"), kPage);
    reading.rates[0].Selected = true; // USD 90 -> 91.25
    EXPECT_TRUE(reading.canSave());
    // Selecting a row is not enough: a new rate equal to the current 90 gives nothing to save.
    reading.rates[0].NewRate = 90.0;
    EXPECT_FALSE(reading.canSave()) << "equal to the current rate";
    reading.rates[0].Selected = false;
    reading.rates[2].Selected = true; // PLN without a new rate
    EXPECT_FALSE(reading.canSave());
}

class RateSaving : public RateReadingTest {
protected:
    // Stands in for the server. The first function records each call as "member:first argument",
    // 42 is passed through to the add as its last argument, and the last function plays the
    // transaction: on a UserError it forgets the recorded calls and reports failure.
    bool save()
    {
        return reading.save(
            [this](const QString& member, const QVariantList& args) {
                calls << member + ":" + args.first().toString();
                lastArgs = args;
                // 77 serves as the id of an added currency, so the test can tell whether save()
                // stores the result in the row.
                return member == "CurrencyAdd_2" ? QVariant(77) : QVariant(1);
            },
            42,
            [this](const std::function<void()>& writes) {
                try {
                    writes();
                    return true;
                } catch (const UserError& e) {
                    refusal = e.text();
                    calls.clear(); // rolled back
                    return false;
                }
            });
    }

    QStringList calls;
    QVariantList lastArgs;
    QString refusal;
};

TEST_F(RateSaving, SelectedRowsAreWrittenAndAPageCurrencyIsAdded)
{
    reading.applyTable(source(10, "ЦБ"), kPage);
    reading.rates[0].Selected = true;
    // The reference is held across save(), which is expected to write the new id into this very
    // row.
    TRate& cny = reading.rates[6];
    ASSERT_EQ(cny.ISOCode, "CNY");
    cny.Selected = true;
    ASSERT_TRUE(save()) << refusal.toStdString();
    // A row with an id has its rate edited by that id; a row without one is added under its name.
    // Rows that are not selected cause no call.
    EXPECT_EQ(calls, QStringList({"CurrencyEditRate:1", "CurrencyAdd_2:" + cny.Name}));
    // The add is the last call, so these are its arguments. The code appears twice because a page
    // currency also uses it as its short name.
    EXPECT_EQ(lastArgs, QVariantList({cny.Name, "CNY", "CNY", "156", false, 10, 12.5, true, QVariant(), 42}));
    EXPECT_EQ(cny.CurrencyId, 77);
}

TEST_F(RateSaving, ASelectedRowWithoutANewRateFailsTheWholeSave)
{
    reading.applyTable(source(10, "ЦБ"), kPage);
    // PLN, GBP and EUR all lack a new rate; the refusal names PLN, the first of them in row order.
    reading.selectAll(true);
    EXPECT_FALSE(save());
    EXPECT_EQ(refusal, "Не задан новый курс валюты PLN валюта");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(reading.rates[6].CurrencyId.isNull()) << "no id from a rolled-back add";
}

} // namespace
