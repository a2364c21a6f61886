// Opening balances from workbooks: names found or created, stock and
// settlement balances written once.

#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (roubles, with its own dollar and a shared euro) holding a
// warehouse "Склад 1" and the measure "Штука"; user 201 may create objects
// (10), write opening balances (11) and approve them (17, 16); 202 only
// creates objects.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, base) VALUES
    (11, NULL, 'Рубль', 'руб', 'RUB', true), (13, NULL, 'Евро', 'евро', 'EUR', false);
UPDATE currency SET rate = 100 WHERE id_currency = 13;
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO currency (id_currency, id_bsn, name, shortname, isocode, rate) VALUES
    (12, 101, 'Доллар', '$', 'USD', 90), (14, 102, 'Доллар 2', '$', 'USD', 90);
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'refs');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[10, 11, 16, 17, 18]) f UNION ALL SELECT 302, 101, 10;
INSERT INTO measure (id_measure, id_business, name, shortname) VALUES (7001, 101, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class BalanceImportTest : public DatabaseTest {
protected:
    BalanceImportTest() { fixture = kFixture; }

    std::string call(const std::string& sql) { return scalar(("SELECT " + sql).c_str()); }
    void approveAll() { PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"(id_oper, 1) FROM oper ORDER BY id_oper)")); }
    std::string opers() { return scalar("SELECT count(*) FROM oper"); }
};

// Names resolve by the exchange rule: an existing warehouse and measure are
// found whatever the letter case and blanks, missing ones are created once.
TEST_F(BalanceImportTest, NamesAreFoundOrCreated)
{
    EXPECT_EQ(call(R"("DCh_WareHouseAdd"(101, '  склад 1 '))"), "2101");
    const std::string wh = call(R"("DCh_WareHouseAdd"(101, 'Склад 2'))");
    EXPECT_EQ(call(R"("DCh_WareHouseAdd"(101, 'СКЛАД 2'))"), wh);
    EXPECT_EQ(call(R"("DCh_MeasureAdd"(101, 'шт'))"), "7001");
    const std::string kg = call(R"("DCh_MeasureAdd"(101, 'Килограмм'))");
    EXPECT_EQ(call(R"("DCh_MeasureAdd"(101, 'килограмм'))"), kg);
    const std::string goods = call(R"("DCh_WareGoodsAdd"(101, 'Крепеж', 'Гвозди', 7001))");
    EXPECT_EQ(call(R"("DCh_WareGoodsAdd"(101, 'крепеж', ' гвозди', )" + kg + ")"), goods);
    EXPECT_EQ(scalar("SELECT id_measure FROM goods WHERE id_goods = $1::int", {goods.c_str()}), "7001");
    const std::string repr = call(R"("DCh_ReprAdd"(101, 'Альфа', 'Альфа'))");
    EXPECT_EQ(call(R"("DCh_ReprAdd"(101, 'альфа', 'АЛЬФА'))"), repr);
    EXPECT_EQ(scalar("SELECT c.name FROM repr r JOIN contragent c USING (id_contragent) WHERE r.id_repr = $1::int",
                  {repr.c_str()}),
        "Альфа");

    EXPECT_EQ(failure(R"(SELECT "DCh_WareHouseAdd"(101, '  '))"), "Не задано название склада");
    EXPECT_EQ(
        failure(R"(SELECT "DCh_WareGoodsAdd"(101, '', 'Шурупы', 7001))"), "Не задана категория товара \"Шурупы\"");
    actAs("202");
    EXPECT_EQ(failure(R"(SELECT "DCh_WareHouseAdd"(102, 'Склад'))"),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 2\"");
}

// After a load and its approval the stock and the settlements show the
// workbook's figures; a second load of the same rows is refused and writes
// nothing.
TEST_F(BalanceImportTest, BalancesShowAndASecondLoadAddsNothing)
{
    const std::string goods = call(R"("DCh_WareGoodsAdd"(101, 'Крепеж', 'Гвозди', 7001))");
    const std::string ware = R"("DCh_WareAmountAdd"(101, )" + goods + ", 2101, 7001, 2345.5, 4691.00)";
    const std::string repr = call(R"("DCh_ReprAdd"(101, 'Альфа', 'Альфа'))");
    const std::string debt = R"("DCh_CA_DeptAdd"(101, )" + repr + ", 1000.50, -20, 10.60)";
    const std::string stockOper = call(ware);
    EXPECT_EQ(call(debt), "3");
    EXPECT_EQ(
        scalar("SELECT opervid || ' ' || (checkdate IS NULL) FROM oper WHERE id_oper = $1::int", {stockOper.c_str()}),
        "101 true");
    approveAll();

    EXPECT_EQ(
        scalar(R"(SELECT totalamount || '/' || round(price::numeric, 2) FROM "PL_GetDefPriceGoods"($1::int, 2101))",
            {goods.c_str()}),
        "2345.5/2.00");
    // Positive: owed to the business; the settlement balance is the business's debt.
    EXPECT_EQ(scalar(R"(SELECT string_agg(crnname || ' ' || opersumm, ', ' ORDER BY crnname)
                        FROM "UN_CASumm"((SELECT id_contragent FROM repr WHERE id_repr = $1::int)))",
                  {repr.c_str()}),
        "Доллар 20, Евро -10.6, Рубль -1000.5");

    const std::string before = opers();
    EXPECT_EQ(failure("SELECT " + ware), "Этот остаток товара уже загружен");
    EXPECT_EQ(failure("SELECT " + debt), "Этот остаток по представителю уже загружен");
    EXPECT_EQ(opers(), before);
    EXPECT_EQ(call(R"("DCh_CA_DeptAdd"(101, )" + repr + ", 0, 0, 0)"), "0");

    // Bad rows: no stock, a representative of another business, no right.
    EXPECT_EQ(failure(R"(SELECT "DCh_WareAmountAdd"(101, )" + goods + ", 2101, 7001, 0, 10)"),
        "Остаток товара должен быть больше нуля");
    EXPECT_NE(failure(R"(SELECT "DCh_CA_DeptAdd"(102, )" + repr + ", 1, 0, 0)"), "");
    actAs("202");
    EXPECT_NE(failure(R"(SELECT "DCh_WareAmountAdd"(101, )" + goods + ", 2101, 7001, 1, 10)"), "");
    EXPECT_EQ(opers(), before);
}

} // namespace
