// Names of outside data: trimmed, without letter case, inside the target
// business; must-exist kinds fail on an unknown name, the others are created once.

#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 is the target; 102 holds objects of the same names that must never be found.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Цель'), (102, 'Другой');
INSERT INTO currency (id_currency, id_bsn, name, shortname) VALUES
    (11, NULL, 'Рубль', 'руб'), (12, 101, 'Доллар США', 'USD'), (13, 102, 'Евро', 'EUR'), (14, 101, 'usd', NULL);
INSERT INTO acc (id_acc, id_business, name) VALUES (21, 101, 'Касса'), (22, 102, 'Банк');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (31, 101, 'Склад Главный'), (32, 102, 'Склад 2');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (41, 101, 'Цех'), (42, 102, 'Цех 2');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (51, 101, 'Альфа'), (52, 102, 'Бета');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (61, 51, 101, 'Иванов'), (62, 52, 102, 'Петров');
INSERT INTO measure (id_measure, id_business, name, shortname) VALUES (71, 101, 'Штука', 'шт'), (72, 102, 'Метр', 'м');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (81, 101, 'Крепеж'), (82, 102, 'Краски');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (91, 81, 'Гвоздь', 71), (92, 82, 'Эмаль', 72);
INSERT INTO formal_distrib (id_formaldistrib, id_bsn, name) VALUES (111, 101, 'Аренда');
)sql";

class ExchangeNameTest : public DatabaseTest {
protected:
    ExchangeNameTest() { fixture = kFixture; }
};

struct Case {
    const char* call; // SELECT <call>
    const char* answer; // the id, "" for NULL, or "!" followed by the message
};

// Found objects: spaces and letter case do not matter; an empty name names nothing.
const Case kFound[] = {
    {"xch_key(E'  \\tДоллар США ')", "доллар сша"},
    {"xch_currency(101, '  доллар сша ')", "12"},
    {"xch_currency(101, 'РУБ')", "11"},
    {"xch_currency(101, 'USD')", "14"}, // a name match before a short-name match
    {"xch_currency(101, '')", ""},
    {"xch_currency(101, 'eur')", "!Валюта \"eur\" не найдена в бизнесе"},
    {"xch_acc(101, 'КАССА ')", "21"},
    {"xch_acc(101, 'Банк')", "!Счет \"Банк\" не найден в бизнесе"},
    {"xch_acc(101, NULL)", ""},
    {"xch_warehouse(101, 'склад главный')", "31"},
    {"xch_warehouse(101, ' Склад 2')", "!Склад \"Склад 2\" не найден в бизнесе"},
    {"xch_manufact(101, 'цех')", "41"},
    {"xch_manufact(101, 'Цех 2')", "!Производство \"Цех 2\" не найдено в бизнесе"},
    {"xch_contragent(101, ' альфа ')", "51"},
    {"xch_repr(101, 'ИВАНОВ', 'Альфа')", "61"},
    {"xch_repr(101, 'иванов')", "61"},
    {"xch_measure(101, 'ШТ')", "71"},
    {"xch_ctg(101, 'крепеж')", "81"},
    {"xch_goods(101, 'КРЕПЕЖ', ' гвоздь', 72)", "91"},
    {"xch_formal_distrib(101, 'аренда')", "111"},
};

TEST_F(ExchangeNameTest, FindsByTrimmedNameWithoutCaseInTheBusiness)
{
    for (const Case& c : kFound) {
        const std::string sql = std::string("SELECT ") + c.call;
        const std::string want = c.answer;
        if (!want.empty() && want[0] == '!')
            EXPECT_EQ(failure(sql), want.substr(1)) << c.call;
        else
            EXPECT_EQ(scalar(sql.c_str()), want) << c.call;
    }
}

// A missing name is created once in the target business, stored trimmed; a
// second call with other spaces and case finds it.
TEST_F(ExchangeNameTest, CreatesMissingObjectsOnce)
{
    const std::string ca = scalar("SELECT xch_contragent(101, ' Бета ')");
    EXPECT_NE(ca, "52");
    EXPECT_EQ(scalar("SELECT xch_contragent(101, 'БЕТА')"), ca);
    EXPECT_EQ(
        scalar(("SELECT name || '|' || id_business FROM contragent WHERE id_contragent = " + ca).c_str()), "Бета|101");

    const std::string repr = scalar("SELECT xch_repr(101, 'Петров', 'бета')");
    EXPECT_EQ(scalar(("SELECT id_contragent FROM repr WHERE id_repr = " + repr).c_str()), ca);
    EXPECT_EQ(scalar("SELECT xch_repr(101, ' петров ')"), repr);
    // The same name under another counterparty is another representative.
    EXPECT_NE(scalar("SELECT xch_repr(101, 'Петров', 'Альфа')"), repr);
    const std::string alone = scalar("SELECT xch_repr(101, 'Сидоров')");
    EXPECT_EQ(scalar(("SELECT coalesce(id_contragent, 0) FROM repr WHERE id_repr = " + alone).c_str()), "0");

    const std::string m = scalar("SELECT xch_measure(101, ' Метр ')");
    EXPECT_NE(m, "72");
    EXPECT_EQ(scalar(("SELECT qrt_measure_in_business(" + m + ", 101)").c_str()), "t");
    const std::string goods = scalar(("SELECT xch_goods(101, 'Краски', 'Эмаль', " + m + ")").c_str());
    EXPECT_NE(goods, "92");
    EXPECT_EQ(scalar(("SELECT c.id_business || '|' || g.id_measure FROM goods g "
                      "JOIN ctg_goods c ON c.id_ctg_goods = g.id_ctg_goods WHERE g.id_goods = "
                  + goods)
                         .c_str()),
        "101|" + m);
    EXPECT_EQ(scalar("SELECT xch_goods(101, 'краски', 'ЭМАЛЬ')"), goods);
    EXPECT_EQ(failure("SELECT xch_goods(101, '', 'Кисть')"), "Не задана категория товара \"Кисть\"");

    const std::string fd = scalar("SELECT xch_func_distrib(101, 'Офис')");
    EXPECT_EQ(scalar("SELECT xch_func_distrib(101, ' офис')"), fd);
    EXPECT_NE(scalar("SELECT xch_formal_distrib(102, 'Аренда')"), "111");

    const std::string wh = scalar("SELECT xch_warehouse(101, 'Склад 2', true)");
    EXPECT_NE(wh, "32");
    EXPECT_EQ(scalar("SELECT xch_warehouse(101, 'склад 2')"), wh);
}

} // namespace
