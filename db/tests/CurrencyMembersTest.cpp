/*
 * Runs the SQL functions that add, edit and assign currencies and keep their rate sources against
 * a test database, then compares return values, error texts and stored rows. SetUp() builds one
 * business, two currencies and two users; the tests send SQL through scalar() for a value and
 * failureOf() for an expected error. The user set by actAs() decides which rights apply, so a test
 * that switches to the clerk must switch back before it writes again.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business A with a dollar; the shared base rouble; "cash" holds right 9 in A,
// "clerk" holds only right 1 there.
class CurrencyMembersTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the inserts need its database connection. The rest
        // follows the references: the dollar needs the business id, the rights need the group ids.
        DatabaseTest::SetUp();
        a = scalar("INSERT INTO business (name) VALUES ('Альфа') RETURNING id_business");
        rub = scalar("INSERT INTO currency (name, isocode, base) VALUES ('Российский рубль', 'RUB', true) "
                     "RETURNING id_currency");
        usd = scalar(
            "INSERT INTO currency (id_bsn, name, isocode, value, rate) VALUES ($1, 'Доллар США', 'USD', 1, 90) "
            "RETURNING id_currency",
            {a.c_str()});
        cash = scalar("INSERT INTO users (login) VALUES ('cash') RETURNING id_user");
        clerk = scalar("INSERT INTO users (login) VALUES ('clerk') RETURNING id_user");
        const auto g9 = scalar("INSERT INTO user_group (name) VALUES ('g9') RETURNING id_group");
        const auto g1 = scalar("INSERT INTO user_group (name) VALUES ('g1') RETURNING id_group");
        PQclear(exec("INSERT INTO user_group_member VALUES ($1, $2), ($3, $4)",
            {g9.c_str(), cash.c_str(), g1.c_str(), clerk.c_str()}));
        PQclear(exec("INSERT INTO group_right VALUES ($1, $3, 9), ($1, $3, 6), ($2, $3, 1)",
            {g9.c_str(), g1.c_str(), a.c_str()}));
        actAs(cash);
    }

    std::string a, rub, usd, cash, clerk;
};

TEST_F(CurrencyMembersTest, AddAndEditTreatBusinessMinus1AsNoBusiness)
{
    // The code goes in as 'eur' and must be stored as 'EUR'. The part name is left out of the
    // call, so it reads as null, shown as '-', like the business.
    const auto eur = scalar("SELECT \"Crn_2_CurrencyAdd\"('Евро', 'евро', 'eur', '978', true, 1, 35, true, NULL, -1)");
    EXPECT_EQ(scalar("SELECT coalesce(id_bsn::text, '-') || ' ' || isocode || ' ' || coalesce(doccurpartname, '-') "
                     "FROM currency WHERE id_currency = $1::int",
                  {eur.c_str()}),
        "- EUR -");
    EXPECT_EQ(scalar("SELECT \"Crn_2_SetCurid_Bsn\"($1::int, $2::int)", {eur.c_str(), a.c_str()}), "1");
    // The currency list edits with -1: the business stays.
    EXPECT_EQ(scalar("SELECT \"Crn_2_CurrencyEdit\"($1::int, 'Евро', 'евро', 'EUR', '978', true, 1, 36, true, NULL, "
                     "-1, 'евроцент')",
                  {eur.c_str()}),
        "1");
    // Without coalesce a null operand makes the whole SQL concatenation null, so a lost business
    // or part name fails the comparison too.
    EXPECT_EQ(scalar("SELECT (id_bsn = $2::int) || ' ' || rate || ' ' || doccurpartname FROM currency "
                     "WHERE id_currency = $1::int",
                  {eur.c_str(), a.c_str()}),
        "true 36 евроцент");
    // The base currency keeps its empty rate and stays shared.
    EXPECT_EQ(scalar("SELECT \"Crn_2_CurrencyEdit\"($1::int, 'Рубль', 'руб.', 'RUB', '643', true, 1, 5, true, NULL, "
                     "$2::int)",
                  {rub.c_str(), a.c_str()}),
        "1");
    // The edit sent a rate of 5. For the base currency it is dropped silently here, while
    // Crn_CurrencyEditRate raises an error.
    EXPECT_EQ(scalar("SELECT coalesce(rate::text, '-') FROM currency WHERE id_currency = $1::int", {rub.c_str()}), "-");
}

// A name is taken once per business, without regard to letter case; an edit
// may keep its own name but not take another currency's.
TEST_F(CurrencyMembersTest, NameIsUniqueWithinItsBusiness)
{
    const char* add = "SELECT \"Crn_2_CurrencyAdd\"($1, 'фр', 'CHF', '756', true, 1, 80, true, NULL, $2::int)";
    const auto chf = scalar(add, {"Франк", a.c_str()});
    // Blanks are cut before the comparison and before the message is built: the name is quoted
    // without them, but in the letter case it was typed in.
    EXPECT_EQ(failureOf(add, {" франк ", a.c_str()}), "Валюта с названием \"франк\" уже есть");
    EXPECT_NE(scalar(add, {"Франк", "-1"}), "");
    const auto other = scalar(add, {"Франк2", a.c_str()});
    // The business argument is -1, yet the clash is found: the check goes by the business stored
    // with the currency, here A.
    EXPECT_EQ(
        failureOf("SELECT \"Crn_2_CurrencyEdit\"($1::int, 'ФРАНК', 'фр', 'CHF', '756', true, 1, 80, true, NULL, -1)",
            {other.c_str()}),
        "Валюта с названием \"ФРАНК\" уже есть");
    EXPECT_EQ(scalar("SELECT \"Crn_2_CurrencyEdit\"($1::int, 'Франк', 'фр', 'CHF', '756', true, 1, 81, true, NULL, -1)",
                  {chf.c_str()}),
        "1");
}

TEST_F(CurrencyMembersTest, RefusesValuesTheEditorsWouldDivideBy)
{
    struct Case {
        const char* value;
        const char* rate;
        const char* message;
    };
    // A rate is quoted for a number of units, so one unit costs rate / value: 980 for 10 units
    // makes 98. A value of zero would divide by zero. Each case has one wrong argument, so the
    // message shows which check fired; nullptr stands for SQL NULL.
    for (const Case& c : std::vector<Case>{{"0", "35", "Количество единиц валюты должно быть больше нуля"},
             {"1", "0", "Курс валюты должен быть больше нуля"}, {"1", nullptr, "Курс валюты должен быть больше нуля"},
             {"1", "-2", "Курс валюты должен быть больше нуля"}})
        EXPECT_EQ(failureOf("SELECT \"Crn_2_CurrencyAdd\"('Евро', 'евро', 'EUR', '978', true, $1::int, $2::float8, "
                            "true, NULL, -1)",
                      {c.value, c.rate}),
            c.message);
    EXPECT_EQ(
        failureOf("SELECT \"Crn_CurrencyEditRate\"($1::int, 0)", {usd.c_str()}), "Курс валюты должен быть больше нуля");
    EXPECT_EQ(
        failureOf("SELECT \"Crn_CurrencyEditRate\"($1::int, 2)", {rub.c_str()}), "Курс базовой валюты не задается");
}

TEST_F(CurrencyMembersTest, EditRateWritesTheHistoryTheProviderReads)
{
    PQclear(exec("DELETE FROM currency_rate"));
    EXPECT_EQ(scalar("SELECT \"Crn_CurrencyEditRate\"($1::int, 91.5)", {usd.c_str()}), "1");
    // The dollar is quoted per 1 unit, so 91.5 / 1 is stored as 91.5, which binary floating point
    // holds exactly. The start lies a minute back and the end is open, so the new row falls inside
    // the period.
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Crn_RatesHistory\"($1::int, NULL, localtimestamp - interval '1 minute', "
                     "NULL) WHERE realrate = 91.5",
                  {usd.c_str()}),
        "1");
}

TEST_F(CurrencyMembersTest, WritesNeedRight9)
{
    const auto url = scalar("SELECT \"Crn_URLAdd\"('ЦБ', 'https://example.org/rates', 1, 2, 3, 4, 5, 6)");
    EXPECT_EQ(
        scalar("SELECT \"Crn_URLEdit\"($1::int, 'ЦБ РФ', 'https://example.org/r', 1, 2, 3, 4, 5, 6)", {url.c_str()}),
        "1");
    EXPECT_EQ(scalar("SELECT name || ' ' || colpieces FROM \"Crn_URLGetProp\"($1::int)", {url.c_str()}), "ЦБ РФ 6");

    actAs(clerk);
    const std::string refused = "У вас нет прав на операцию \"Валюты и источники курсов\"";
    // A file: address is an accepted form, as the address test below shows, so this refusal comes
    // from the missing right.
    EXPECT_EQ(failureOf("SELECT \"Crn_URLEdit\"($1::int, 'X', 'file:///etc/passwd', 1, 2, 3, 4, 5, 6)", {url.c_str()}),
        refused);
    EXPECT_EQ(failureOf("SELECT \"Crn_URLDel\"($1::int)", {url.c_str()}), refused);
    // A source is added without a business, hence the plain message above; a currency has one, and
    // the message names it.
    EXPECT_EQ(
        failureOf("SELECT \"Crn_CurrencyEditRate\"($1::int, 1)", {usd.c_str()}), refused + " в бизнесе \"Альфа\"");
    actAs(cash);
    EXPECT_EQ(scalar("SELECT \"Crn_URLDel\"($1::int)", {url.c_str()}), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM currency_url"), "0");
}

} // namespace

namespace {

// Only web pages, file: URLs and absolute paths are stored; nothing else is.
TEST_F(CurrencyMembersTest, RateSourceAddressesAreWebPagesOrLocalFiles)
{
    const std::string refused
        = "Адрес страницы должен начинаться с http://, https:// или file: либо быть полным путем к файлу";
    // Each address fails differently: a foreign scheme, a drive path, a relative path, a script,
    // and http: without a host. A path that starts with a slash counts as absolute, a drive letter
    // does not.
    for (const char* url : {"ftp://example.org/r", "d:\\rates.htm", "rates.htm", "javascript:alert(1)", "http:///x"})
        EXPECT_EQ(failureOf("SELECT \"Crn_URLAdd\"('ЦБ', $1, 1, 2, 3, 4, 5, 6)", {url}), refused) << url;
    EXPECT_EQ(scalar("SELECT count(*) FROM currency_url"), "0");
    for (const char* url :
        {"https://example.org/r?d=*dd.*mm.*yyyy", "HTTP://Example.org/R", "file:///srv/r.htm", "/srv/rates.htm"})
        EXPECT_NE(scalar("SELECT \"Crn_URLAdd\"('ЦБ', $1, 1, 2, 3, 4, 5, 6)", {url}), "") << url;
    const auto id = scalar("SELECT min(id_url) FROM currency_url");
    EXPECT_EQ(
        failureOf("SELECT \"Crn_URLEdit\"($1::int, 'ЦБ', 'gopher://x', 1, 2, 3, 4, 5, 6)", {id.c_str()}), refused);
}

// The sources of a business are those its currencies follow.
TEST_F(CurrencyMembersTest, TheSourcesOfABusinessAreThoseItsCurrenciesFollow)
{
    const auto followed = scalar("SELECT \"Crn_URLAdd\"('ЦБ', 'https://a.example/r', 1, 2, 3, 4, 5, 6)");
    scalar("SELECT \"Crn_URLAdd\"('Другой', 'https://b.example/r', 1, 2, 3, 4, 5, 6)");
    // The link is the currency's id_url. The second source has no follower, so the query by
    // business must leave it out, while NULL returns both.
    PQclear(exec("UPDATE currency SET id_url = $1::int WHERE id_currency = $2::int", {followed.c_str(), usd.c_str()}));
    EXPECT_EQ(scalar("SELECT string_agg(name, ',') FROM \"Crn_2_CurrencyGetURLList\"($1::int)", {a.c_str()}), "ЦБ");
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Crn_2_CurrencyGetURLList\"(NULL)"), "2");
}

} // namespace
