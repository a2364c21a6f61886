/*
 * Checks how currencies are listed and how their rate history is written and read when two
 * businesses share a base currency. SetUp() creates the currencies and a user with rights in both
 * businesses, then empties the history, so a test sees just the rows it causes or inserts. The
 * tests read result sets through column(), one string per row, and compare them in order, which
 * makes the sort order of the SQL functions part of what is checked.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Businesses A and B share the base rouble and have a dollar each; A also has a euro
// that is neither quick-access nor for payments. The session user works in A
// and B.
class CurrencyTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        a = scalar("INSERT INTO business (name) VALUES ('Альфа') RETURNING id_business");
        b = scalar("INSERT INTO business (name) VALUES ('Бета') RETURNING id_business");
        PQclear(exec("INSERT INTO currency (name, shortname, isocode, numbercode, fastaccess, avforpay, base) "
                     "VALUES ('Российский рубль', 'руб.', 'RUB', '643', true, true, true)"));
        for (const auto& bsn : {a, b})
            PQclear(exec("INSERT INTO currency (id_bsn, name, shortname, isocode, numbercode, fastaccess, avforpay, "
                         "value, rate) VALUES ($1, 'Доллар США', 'долл', 'USD', '840', true, true, 1, 90)",
                {bsn.c_str()}));
        PQclear(exec("INSERT INTO currency (id_bsn, name, isocode, value, rate) VALUES ($1, 'Евро', 'EUR', 10, 980)",
            {a.c_str()}));
        // The inserts above return no ids, so the two dollars are told apart here by their
        // business.
        usdA = scalar("SELECT id_currency FROM currency WHERE id_bsn = $1 AND isocode = 'USD'", {a.c_str()});
        usdB = scalar("SELECT id_currency FROM currency WHERE id_bsn = $1 AND isocode = 'USD'", {b.c_str()});
        const auto u = scalar("INSERT INTO users (login) VALUES ('u') RETURNING id_user");
        const auto g = scalar("INSERT INTO user_group (name) VALUES ('g') RETURNING id_group");
        PQclear(exec("INSERT INTO user_group_member VALUES ($1, $2)", {g.c_str(), u.c_str()}));
        PQclear(exec("INSERT INTO group_right VALUES ($1, $2, 9), ($1, $3, 9), ($1, $2, 6), ($1, $3, 6)",
            {g.c_str(), a.c_str(), b.c_str()}));
        actAs(u);
        // Only the explicit history below counts.
        PQclear(exec("DELETE FROM currency_rate"));
    }

    std::string a, b, usdA, usdB;
};

TEST_F(CurrencyTest, ListFiltersByBusinessAndTrueFlagsOnly)
{
    struct Case {
        const char* fast;
        const char* pay;
        std::string bsn;
        std::vector<std::string> expected;
    };
    // NULL and false both mean no filter: with false the dollar, whose flag is true, is still
    // listed beside the euro. With -13 the dollars of both businesses come back, but the shared
    // rouble appears once.
    const std::vector<Case> cases = {
        {nullptr, nullptr, a, {"RUB|true|", "USD|false|90", "EUR|false|980"}}, // base first, its rate empty
        {"true", nullptr, a, {"RUB|true|", "USD|false|90"}},
        {"false", nullptr, a, {"RUB|true|", "USD|false|90", "EUR|false|980"}},
        {nullptr, "true", a, {"RUB|true|", "USD|false|90"}},
        {"true", "true", b, {"RUB|true|", "USD|false|90"}},
        {"true", "true", "-13", {"RUB|true|", "USD|false|90", "USD|false|90"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column("SELECT btrim(isocode) || '|' || base || '|' || coalesce(rate::text, '') "
                         "FROM \"Crn_2_CurrencyGetList\"($1, $2, $3)",
                      {c.fast, c.pay, c.bsn.c_str()}),
            c.expected)
            << (c.fast ? c.fast : "NULL") << " " << (c.pay ? c.pay : "NULL") << " " << c.bsn;
}

TEST_F(CurrencyTest, RateChangesWriteHistoryPerUnit)
{
    PQclear(exec("UPDATE currency SET rate = 91 WHERE id_currency = $1", {usdA.c_str()}));
    PQclear(exec("UPDATE currency SET name = 'Доллар' WHERE id_currency = $1", {usdA.c_str()})); // rate unchanged
    // History holds the price of one unit, so 9900 for 100 euros is written as 99. Value and rate
    // change in one statement, which gives one row.
    PQclear(exec("UPDATE currency SET value = 100, rate = 9900 WHERE isocode = 'EUR'"));
    PQclear(exec("UPDATE currency SET rate = 1 WHERE base")); // the base currency keeps no history
    EXPECT_EQ(column("SELECT btrim(c.isocode) || ' ' || h.realrate FROM currency_rate h "
                     "JOIN currency c USING (id_currency) ORDER BY h.id_rate"),
        (std::vector<std::string>{"USD 91", "EUR 99"}));
    // The statement has to fail, so it goes through PQexec() directly and its status is checked
    // here. With a value of zero the price per unit could not be computed.
    PGresult* r = PQexec(conn, "UPDATE currency SET value = 0 WHERE isocode = 'EUR'");
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    PQclear(r);
}

// The window sends the day after the period as a date; a last moment
// 23:59:59.999 is taken as sent.
TEST_F(CurrencyTest, HistoryPeriodEdgesAndGroupingByBusiness)
{
    // The rows are inserted out of order, with B first, so the expected order by business and then
    // by date must come from the function. Two of them lie just outside the period, one at each
    // edge.
    PQclear(exec("INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate) VALUES "
                 "($3, $4, '2024-03-01 00:00', 80), ($1, $2, '2024-03-05 23:59:59.999', 92), "
                 "($1, $2, '2024-03-01 00:00', 90), ($1, $2, '2024-03-06 00:00', 93), "
                 "($3, $4, '2024-02-29 23:59:59.999', 79)",
        {a.c_str(), usdA.c_str(), b.c_str(), usdB.c_str()}));
    const char* sql = "SELECT bsnname || ' ' || to_char(dateassign, 'DD HH24:MI:SS.MS') || ' ' || realrate "
                      "FROM \"Crn_RatesHistory\"($1, NULL, $2, $3)";
    const std::vector<std::string> inMarch
        = {"Альфа 01 00:00:00.000 90", "Альфа 05 23:59:59.999 92", "Бета 01 00:00:00.000 80"};
    // The start is included. An end at midnight is not: the row of 6 March 00:00 is missing here
    // and appears in the period that starts on that day, so adjoining periods never count it
    // twice. Either business's dollar brings the rows of both.
    EXPECT_EQ(column(sql, {usdB.c_str(), "2024-03-01", "2024-03-06"}), inMarch);
    EXPECT_EQ(column(sql, {usdA.c_str(), "2024-03-01 00:00", "2024-03-05 23:59:59.999"}), inMarch);
    EXPECT_EQ(
        column(sql, {usdA.c_str(), "2024-03-06", "2024-03-07"}), std::vector<std::string>{"Альфа 06 00:00:00.000 93"});
    // A business outside the session user's is never read.
    PQclear(exec("UPDATE business SET disabled = true WHERE id_business = $1", {b.c_str()}));
    // Disabling B takes it out of the user's businesses although the rights remain, which leaves
    // the two rows of A.
    EXPECT_EQ(column(sql, {usdA.c_str(), "2024-03-01", "2024-03-06"}).size(), 2u);
}

TEST_F(CurrencyTest, RatesForTheUpdaterLeaveOutTheBaseCurrency)
{
    EXPECT_EQ(column("SELECT btrim(isocode) || ' ' || coalesce(newrate::text, '-') FROM \"Crn_2_CurrencyGetRates\"($1)",
                  {a.c_str()}),
        (std::vector<std::string>{"USD -", "EUR -"}));
    // Both dollars have the same name and give one entry. The euro has neither flag and is left
    // out, while the base rouble stays in this list.
    EXPECT_EQ(column("SELECT name FROM \"Crn_RatesHistoryCrnNames\"(true, true)"),
        (std::vector<std::string>{"Российский рубль", "Доллар США"}));
}

} // namespace
