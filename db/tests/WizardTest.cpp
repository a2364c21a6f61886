#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (roubles, dollars of its own) with a warehouse, an account,
// goods Гвозди (also sold in tens) and Шурупы, and counterparty Альфа with
// one representative; user 201 holds the operation and visa rights there.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, value, rate) VALUES (12, 101, 'Доллар', '$', 'USD', 1, 90);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов');
INSERT INTO user_group (id_group, name) VALUES (301, 'all');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 5, 7, 16, 17, 18, 19, 25]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1);
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6102, 6001, 'Шурупы', 7001);
INSERT INTO measure (id_measure, name, shortname) VALUES (7002, 'Десяток', 'дес');
INSERT INTO goods_measure (id_goods, id_measure, koef) VALUES (6101, 7002, 10);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class WizardTest : public DatabaseTest {
protected:
    WizardTest() { fixture = kFixture; }

    // An approved operation of the business (with one goods line when goods is given).
    std::string approved(int kind, bool in, const std::string& fields, const char* amount = nullptr, int cur = 11)
    {
        const std::string id = scalar(("SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => 101, p_opertypein => " + (in ? "true" : "false") + ", p_id_currencyoper => "
            + std::to_string(cur) + ", " + fields + ")")
                                          .c_str());
        if (amount)
            PQclear(exec(
                R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, $2::float8, 50, NULL, NULL))", {id.c_str(), amount}));
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {id.c_str()}));
        return id;
    }
    std::string cleared(const std::string& id)
    {
        return failureOf(R"(SELECT "WZ_RequireCleared"($1::int))", {id.c_str()});
    }
};

// Each kind of write-off passes when it leaves its object at zero and names
// what is left when the balance it was computed from had changed.
TEST_F(WizardTest, AWriteOffMustLeaveItsObjectAtZero)
{
    approved(1, true, "p_id_warehouse => 2101, p_id_repr => 5101", "10");
    approved(2, true, "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 200", nullptr, 12);

    // Stock 10: writing off 6 leaves 4, the other 4 clears it.
    const std::string part = approved(1, false, "p_id_warehouse => 2101", "6");
    EXPECT_NE(cleared(part).find("Остаток товара \"Гвозди\" на складе \"Склад\" изменился"), std::string::npos);
    EXPECT_NE(cleared(part).find("осталось 4 шт"), std::string::npos);
    EXPECT_EQ(cleared(approved(1, false, "p_id_warehouse => 2101", "4")), "");

    // Альфа: +500 roubles for the goods, +200 dollars paid in. Outgoing
    // offsets settle a positive balance; 450 leaves 50.
    const std::string offset = approved(4, false, "p_id_repr => 5101, p_pricefinoper => 450");
    EXPECT_NE(cleared(offset).find("Задолженность контрагента \"Альфа\" в валюте \"руб\""), std::string::npos);
    EXPECT_NE(cleared(offset).find("осталось 50.00"), std::string::npos);
    EXPECT_EQ(cleared(approved(4, false, "p_id_repr => 5101, p_pricefinoper => 50")), "");
    EXPECT_NE(
        cleared(approved(4, false, "p_id_repr => 5101, p_pricefinoper => 199.99", nullptr, 12)).find("осталось 0.01"),
        std::string::npos);
    EXPECT_EQ(cleared(approved(4, false, "p_id_repr => 5101, p_pricefinoper => 0.01", nullptr, 12)), "");
    EXPECT_EQ(list(R"(SELECT opersumm FROM "UN_CASumm"(4101, NULL, NULL))"), "0,0");

    // The till holds 200 dollars.
    EXPECT_NE(cleared(approved(2, false, "p_id_acc => 1101, p_pricefinoper => 150", nullptr, 12))
                  .find("Остаток счета \"Касса\" в валюте \"$\" изменился во время работы мастера: после списания "
                        "осталось 50.00"),
        std::string::npos);
    EXPECT_EQ(cleared(approved(2, false, "p_id_acc => 1101, p_pricefinoper => 50", nullptr, 12)), "");

    EXPECT_EQ(failure(R"(SELECT "WZ_RequireCleared"(-5))"), "Операция -5 не найдена");
}

// A return takes back no more of a goods item than its source moved, summed
// over its lines in base units; the line call answers 1 or raises its reason.
TEST_F(WizardTest, AReturnStaysWithinItsSourceAndItsLinesNameTheirRefusal)
{
    const std::string source = approved(1, true, "p_id_warehouse => 2101, p_id_repr => 5101", "10");
    const auto returnOf = [&](std::initializer_list<std::pair<int, const char*>> lines, int measure = 7001) {
        const std::string id = scalar(R"(SELECT "OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101,
            p_correct => true, p_opertypein => false, p_id_currencyoper => 11, p_id_warehouse => 2101,
            p_id_repr => 5101))");
        for (const auto& [goods, amount] : lines)
            EXPECT_EQ(scalar(R"(SELECT "OP_OperWareAdd_BackToCA"($1::int, $2::int, $3::int, $4::float8, 50, NULL,
                                false))",
                          {id.c_str(), std::to_string(goods).c_str(), std::to_string(measure).c_str(), amount}),
                "1");
        return failureOf(R"(SELECT "WZ_RequireReturnWithin"($1::int, $2::int))", {id.c_str(), source.c_str()});
    };
    struct Case {
        const char* name;
        std::string refusal;
    };
    const Case cases[] = {
        {"all of it", returnOf({{6101, "10"}})},
        {"two lines over it", returnOf({{6101, "6"}, {6101, "5"}})},
        {"a goods item it did not move", returnOf({{6102, "1"}})},
        {"in tens", returnOf({{6101, "1.5"}}, 7002)},
    };
    const std::string over = "Возвращаемое количество не может превышать количество отгруженного: ";
    EXPECT_EQ(cases[0].refusal, "");
    EXPECT_EQ(
        cases[1].refusal, over + "товар \"Гвозди\", возвращается 11 шт, в операции 10 шт.\r\nНичего не записано.");
    EXPECT_NE(cases[2].refusal.find("товар \"Шурупы\", возвращается 1 шт, в операции 0 шт."), std::string::npos);
    EXPECT_NE(cases[3].refusal.find("возвращается 15 шт, в операции 10 шт."), std::string::npos);

    EXPECT_EQ(failure(R"(SELECT "OP_OperWareAdd_BackToCA"($1::int, 9999, NULL, 1, 1, NULL, false))", {source.c_str()}),
        "Товар не найден в бизнесе операции");
}

} // namespace
