// Operations imported by name: objects resolved in the target business, dates
// kept, an import again settled at commit (unchanged: nothing new; changed:
// one pending revision), rights and failures.

#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Target business 102 (roubles) with the account and warehouse a file names;
// user 201 holds the operation rights there, user 202 none.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (102, 'Цель', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, value, rate) VALUES (12, 102, 'Доллар', 'USD', 1, 90);
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'all');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) SELECT 301, 102, f FROM unnest(ARRAY[1, 2, 4, 10, 16, 17]) f;
INSERT INTO acc (id_acc, id_business, name) VALUES (21, 102, 'Касса');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (31, 102, 'Склад 1');
INSERT INTO replicator (id_replicator, name) VALUES (41, 'Филиал');
INSERT INTO replicator_business (id_replicator, id_business) VALUES (41, 102);
SELECT set_config('qrt.id_user', '201', false);
)sql";

// A money payment from a file row: (key, sum, comment, replicator).
std::string payment(const char* key, const char* sum, const char* comment, const char* replicator = "NULL")
{
    return std::string(R"(SELECT "DCh_Oper"(102, 2, 201, '2026-03-05 10:15:00', false, true, ' usd ', )") + sum
        + R"(, NULL, NULL, 'КАССА', NULL, NULL, NULL, NULL, NULL, 'Иванов', 'Альфа', 1, 'Аренда', 'Офис', )"
          R"('осн', NULL, ')"
        + comment + R"(', 'дог', 'Петров', )" + replicator + ", " + key + ")";
}

// A warehouse receipt from a file row with one goods line.
std::string receipt(const char* key, const char* amount)
{
    return std::string(R"(WITH o AS (SELECT "DCh_Oper"(102, 1, 201, '2026-03-06 09:00:00', false, true, NULL, )"
                       R"(NULL, NULL, NULL, NULL, NULL, 'склад 1', NULL, NULL, NULL, 'Иванов', 'Альфа', 0, )"
                       R"(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, )")
        + key + R"() AS id) SELECT "DCh_OperWare"(o.id, 'Крепеж', 'Гвоздь', 'шт', )" + amount + ", 2.5, NULL) FROM o";
}

class ExchangeImportTest : public DatabaseTest {
protected:
    ExchangeImportTest() { fixture = kFixture; }

    std::string count(const char* where)
    {
        return scalar((std::string("SELECT count(*) FROM oper WHERE id_business = 102 AND ") + where).c_str());
    }
};

// Names resolve in the target business, the source's moment becomes the date,
// the creator is the session user, the origin is kept.
TEST_F(ExchangeImportTest, CreatesOperationFromNames)
{
    const std::string id = scalar(payment("7001", "150.5", "комм").c_str());
    EXPECT_EQ(
        scalar(("SELECT concat_ws('|', o.opervid, o.datecreate, o.priceoper, c.name, a.name, r.name, ca.name, "
                "f.name, fn.name, o.opcomment, o.koeff, o.id_usercreator, o.id_lc_oper, rx.name) "
                "FROM oper o JOIN currency c ON c.id_currency = o.id_currencyoper JOIN acc a ON a.id_acc = o.id_acc "
                "JOIN repr r ON r.id_repr = o.id_repr JOIN contragent ca ON ca.id_contragent = r.id_contragent "
                "JOIN formal_distrib f ON f.id_formaldistrib = o.id_formaldistrib "
                "JOIN func_distrib fn ON fn.id_funcdistrib = o.id_funcdistrib "
                "JOIN repr rx ON rx.id_repr = o.id_repr_ex WHERE o.id_oper = "
            + id)
                   .c_str()),
        "2|2026-03-05 10:15:00|150.50|Доллар|Касса|Иванов|Альфа|Аренда|Офис|комм|1|201|7001|Петров");
    const std::string ware = scalar(receipt("7002", "10").c_str());
    EXPECT_EQ(scalar(("SELECT concat_ws('|', g.name, c.name, m.shortname, w.amountoper, o.priceoper) FROM oper_ware w "
                      "JOIN oper o ON o.id_oper = w.id_oper JOIN goods g ON g.id_goods = w.id_goods "
                      "JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods "
                      "JOIN measure m ON m.id_measure = g.id_measure WHERE w.id_operware = "
                  + ware)
                         .c_str()),
        "Гвоздь|Крепеж|шт|10.0000|25.00");
}

// An unknown must-exist name, a right missing or a file key of another
// business's object: the call fails and writes nothing.
TEST_F(ExchangeImportTest, RefusesUnknownNamesAndMissingRights)
{
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {R"(SELECT "DCh_Oper"(102, 2, NULL, NULL, false, true, 'Евро', 1, NULL, NULL, 'Касса'))",
            "Валюта \"Евро\" не найдена в бизнесе"},
        {R"(SELECT "DCh_Oper"(102, 2, NULL, NULL, false, true, NULL, 1, NULL, NULL, 'Банк'))",
            "Счет \"Банк\" не найден в бизнесе"},
        {R"(SELECT "DCh_Oper"(102, 1, NULL, NULL, false, true, NULL, NULL, NULL, NULL, NULL, NULL, 'Склад 9'))",
            "Склад \"Склад 9\" не найден в бизнесе"},
        {R"(SELECT "DCh_Oper"(102, 3, NULL, NULL, false, true))",
            "У вас нет прав на операцию \"Операции по услугам\" в бизнесе \"Цель\""},
        {R"(SELECT "DCh_OperWare"(999, 'К', 'Т', 'шт', 1, 1, NULL))", "Операция 999 не найдена"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.sql), c.message) << c.sql;
    EXPECT_EQ(count("true"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM contragent"), "0");

    actAs("202");
    EXPECT_EQ(failure(payment("1", "1", "x").c_str()),
        "У вас нет прав на операцию \"Финансовые операции\" в бизнесе \"Цель\"");
}

// The same file again: unchanged operations leave nothing new; a changed
// operation (here one goods line's amount) becomes one pending revision of
// the operation imported first, which OP_DoOk accepts.
TEST_F(ExchangeImportTest, ImportAgainSkipsUnchangedAndRevisesChanged)
{
    scalar(payment("7001", "150.5", "комм").c_str());
    const std::string first = scalar(receipt("7002", "10").c_str());
    const std::string receiptId = scalar(("SELECT id_oper FROM oper_ware WHERE id_operware = " + first).c_str());

    exec("BEGIN");
    scalar(payment("7001", "150.5", "комм").c_str());
    scalar(receipt("7002", "10").c_str());
    exec("COMMIT");
    EXPECT_EQ(count("true"), "2");

    exec("BEGIN");
    scalar(payment("7001", "150.5", "комм").c_str());
    scalar(receipt("7002", "12").c_str());
    exec("COMMIT");
    EXPECT_EQ(count("NOT pending"), "2");
    EXPECT_EQ(count("pending"), "1");
    const std::string revision = scalar("SELECT id_oper FROM oper WHERE pending");
    EXPECT_EQ(scalar(("SELECT id_operparent FROM oper WHERE id_oper = " + revision).c_str()), receiptId);

    // The same changed file once more adds no second revision.
    exec("BEGIN");
    scalar(receipt("7002", "12").c_str());
    exec("COMMIT");
    EXPECT_EQ(count("pending"), "1");

    EXPECT_EQ(scalar(("SELECT \"OP_DoOk\"(" + revision + ")").c_str()), "1");
    EXPECT_EQ(scalar(("SELECT priceoper FROM oper WHERE id_oper = " + receiptId).c_str()), "30.00");
}

// A replicator makes another origin; the list offers the business's replicators.
TEST_F(ExchangeImportTest, ReplicatorKeepsOriginsApart)
{
    scalar(payment("7001", "1", "a").c_str());
    exec("BEGIN");
    scalar(payment("7001", "1", "a", "41").c_str());
    exec("COMMIT");
    EXPECT_EQ(count("NOT pending"), "2");
    EXPECT_EQ(list(R"(SELECT id_replicator || ':' || name FROM "RP_GetList"(102))"), "41:Филиал");
    EXPECT_EQ(failure(payment("7001", "1", "a", "99").c_str()), "Репликатор 99 не найден");
}

} // namespace
