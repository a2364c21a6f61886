/*
 * Drives the database's bookkeeping functions through scripted operations and compares the
 * resulting stock, settlements, account balances and journal sums with figures worked out by hand.
 * A test adds an operation header, gives goods operations a line, then approves the operation; the
 * reading helpers turn each result into one string for comparison. Operations are known by short
 * names, whose database ids are kept in a map shared by the helpers. The long scenario is
 * cumulative: each step builds on the rows left by the earlier ones, so its expected figures hold
 * only in the given order. The shorter test checks how payments, a rate difference and offsetting
 * affect a settlement.
 */
#include "TestDatabase.h"

#include <functional>
#include <map>
#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 keeps its books in roubles (11); the dollar (12) was worth 90
// roubles from 1 January 2026 and 100 from 20 January on (and today). Two
// warehouses, a till and a bank account in roubles, one goods item counted in
// pieces or in packs of 10, a supplier and a buyer. User 201 holds every
// operation and visa right.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO currency (id_currency, id_bsn, name, value, rate) VALUES (12, 101, 'Доллар', 1, 100);
INSERT INTO currency_rate (id_business, id_currency, dateassign, realrate)
VALUES (101, 12, '2026-01-01 09:00', 90), (101, 12, '2026-01-20 09:00', 100);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов');
INSERT INTO user_group (id_group, name) VALUES (301, 'all');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 6, 7, 11, 25, 5, 16, 17, 18, 19]) f;
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO measure (id_measure, name, shortname, id_basemeasure, koef) VALUES (7002, 'Упаковка', 'уп', 7001, 10);
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Поставщик'), (4102, 101, 'Покупатель');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель');
SELECT set_config('qrt.id_user', '201', false);
)sql";

// Hands the fixture SQL to the base class through its `fixture` member in the constructor. The
// methods build on each other: `add` must come first for a name, because the other steps look up
// the id it stored.
class OperationValuesTest : public DatabaseTest {
public:
    // Public: the steps of the table act on the fixture from their lambdas.
    OperationValuesTest() { fixture = kFixture; }

    // A header as the editors send it (no offset unless `fields` name one),
    // dated at `at`, kept under a name.
    void add(const std::string& name, int kind, bool in, const char* at, const std::string& fields)
    {
        // The currency default is left out when `fields` already names p_id_currencyoper, since
        // PostgreSQL rejects a call that names an argument twice. The text is pasted in as SQL
        // after a comma, so `fields` must hold at least one named argument and no trailing comma.
        const std::string sql = "SELECT \"OP_OperAdd_v2\"(p_opervid => " + std::to_string(kind)
            + ", p_id_business => 101, p_opertypein => " + (in ? "true" : "false")
            + (fields.find("p_id_currencyoper") == std::string::npos ? ", p_id_currencyoper => 11" : "") + ", " + fields
            + ")";
        // Adding under a name already used replaces the stored id, and later steps would then act
        // on the newer operation.
        ids[name] = scalar(sql.c_str());
        // The scenario date is written straight into the row. As the steps call `visa` only after
        // `add`, an operation already bears its January date when it is approved.
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {ids[name].c_str(), at}));
    }
    // A goods line as the warehouse editor writes it: the offset sum empty.
    void line(const std::string& name, const char* amount, const char* price, const char* measure = nullptr)
    {
        // The SQL function takes the measure before the amount and price, unlike this helper. With
        // no measure given a null pointer is passed; with 7002 the amount and price are per pack,
        // so 3 at 1000 means 30 pieces at 100 each.
        PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, $2::int, $3::float8, $4::float8, NULL, NULL))",
            {ids[name].c_str(), measure, amount, price}));
    }
    // Runs a database function that takes just the operation id. The name must be passed without
    // quotes and in its exact case, because the quotes added here stop PostgreSQL from folding it
    // to lower case.
    void call(const char* function, const std::string& name)
    {
        PQclear(exec((std::string("SELECT \"") + function + "\"($1::int)").c_str(), {ids[name].c_str()}));
    }
    void visa(const std::string& name) { call("OP_OperSetCheckDate_v2", name); }
    void redate(const std::string& name, const char* day)
    {
        PQclear(exec(R"(SELECT "OP_ReplaceDate_CH"($1::int, $2::timestamp))", {ids[name].c_str(), day}));
    }

    // The figures after a step, each as text.
    std::string stock(const char* wh)
    {
        // The cast to numeric is needed because PostgreSQL's two-argument round does not accept
        // double precision.
        return scalar(R"(SELECT totalamount || '/' || round(price::numeric, 2)
                         FROM "PL_GetDefPriceGoods"(6101, $1::int))",
            {wh});
    }
    // Yields one entry per currency: name, balance in that currency, and the rouble value. A
    // balance is positive after a receipt from the counterparty and negative after a shipment to
    // it.
    std::string settlement(const char* ca)
    {
        // string_agg gives NULL over no rows, which coalesce turns into an empty string, so a
        // counterparty without operations differs from one settled to "0.00". No ORDER BY is
        // given: the expected strings rely on the order in which the function returns the
        // currencies.
        return scalar(R"(SELECT coalesce(string_agg(crnname || ':' || round(opersumm::numeric, 2) || ':'
                                                    || round(summ::numeric, 2), ';'), '')
                         FROM "UN_CASumm"($1::int))",
            {ca});
    }
    std::string account(const char* acc)
    {
        return scalar(R"(SELECT coalesce(string_agg(round(summ::numeric, 2) || ' ' || crnname, ';'), '')
                         FROM "UN_AccSumm"($1::int))",
            {acc});
    }
    // The journal over approved, not deleted operations (stored halves): the
    // signed settlement sum with counterparties in the business currency, and
    // the profit.
    std::string journal()
    {
        // The filter keeps operations without a representative, such as opening balances and
        // transfers, out of the settlement sum. Each sum has its own coalesce, because a NULL on
        // either side would make the whole concatenated string NULL. The date range covers
        // January, so a step dated outside it would be missed.
        return scalar(R"(SELECT round(coalesce(sum(opertypesign * opersummsys) FILTER (WHERE id_repr IS NOT NULL), 0)
                                      ::numeric, 2)
                                || '/' || round(coalesce(sum(operdeltacrn), 0)::numeric, 2)
                         FROM "UN_ArcBy_v3"(101, true, '2026-01-01', '2026-02-01', p_is_mirr => false))");
    }

    // Scenario name to operation id as text. The checks after the loop read it too, for M1, S2 and
    // B1.
    std::map<std::string, std::string> ids;
};

// One row of the scenario: an action and the state expected after it. The figures are running
// totals, so inserting, removing or reordering a row changes the expectations of those that
// follow.
struct Step {
    const char* what;
    std::function<void(OperationValuesTest&)> act;
    const char* wh1; // stock of 2101 "quantity/average" (no stock: the catalogue price 1)
    const char* wh2;
    const char* supplier; // "currency:balance:in roubles today;..."
    const char* buyer;
    const char* till;
    const char* bank;
    const char* journal; // "settlement in roubles/profit"
};

// One scenario in two currencies, written as the editors write it; after each
// step stock, average price, settlements per currency, account balances and
// the journal's business-currency figures equal the hand-computed ones.
TEST_F(OperationValuesTest, InvariantsAfterEachStep)
{
    using T = OperationValuesTest;
    // clang-format off
    const Step steps[] = {
        {"opening balances: 20000 in the till, 10 at 150 at the second warehouse",
         [](T& t) {
             t.add("M0", 102, true, "2026-01-05 09:00", "p_id_acc => 1101, p_pricefinoper => 20000");
             t.visa("M0");
             t.add("W0", 101, true, "2026-01-05 09:00", "p_id_warehouse => 2102");
             t.line("W0", "10", "150");
             t.visa("W0");
         },
         "0/1.00", "10/150.00", "", "", "20000.00 Рубль", "", "0.00/0.00"},
        {"a receipt of 50 at 100",
         [](T& t) {
             t.add("R1", 1, true, "2026-01-10 10:00", "p_id_warehouse => 2101, p_id_repr => 5101");
             t.line("R1", "50", "100");
             t.visa("R1");
         },
         "50/100.00", "10/150.00", "Рубль:5000.00:5000.00", "", "20000.00 Рубль", "", "5000.00/0.00"},
        {"a shipment of 3 packs (30 pieces) at 1000 a pack: sold at its cost",
         [](T& t) {
             // 30 pieces leave at 100 each, equal to their average cost, so the profit stays 0 and
             // the journal falls by 3000 to 2000.
             t.add("S1", 1, false, "2026-01-11 10:00",
                   "p_id_warehouse => 2101, p_id_repr => 5102, p_id_currencyinv => 11");
             t.line("S1", "3", "1000", "7002");
             t.visa("S1");
         },
         "20/100.00", "10/150.00", "Рубль:5000.00:5000.00", "Рубль:-3000.00:-3000.00", "20000.00 Рубль", "",
         "2000.00/0.00"},
        {"a second receipt of 60 at 2 dollars (180 roubles on its day): moving average 160",
         [](T& t) {
             // The average is (20 * 100 + 60 * 180) / 80 = 160. The settlement values 120 dollars
             // at today's 100, giving 12000, while the journal uses the day's rate of 90 and grows
             // by 10800.
             t.add("R2", 1, true, "2026-01-12 10:00",
                   "p_id_warehouse => 2101, p_id_repr => 5101, p_id_currencyoper => 12");
             t.line("R2", "60", "2");
             t.visa("R2");
         },
         "80/160.00", "10/150.00", "Доллар:120.00:12000.00;Рубль:5000.00:5000.00", "Рубль:-3000.00:-3000.00",
         "20000.00 Рубль", "", "12800.00/0.00"},
        {"a transfer of 20 to the second warehouse carries the cost",
         [](T& t) {
             // The second warehouse then averages (10 * 150 + 20 * 160) / 30 = 156.67. No
             // counterparty is involved, so the journal stands still.
             t.add("T1", 1, false, "2026-01-13 10:00", "p_id_warehouse => 2101, p_id_warehouse_ext => 2102");
             t.line("T1", "20", "160");
             t.visa("T1");
         },
         "60/160.00", "30/156.67", "Доллар:120.00:12000.00;Рубль:5000.00:5000.00", "Рубль:-3000.00:-3000.00",
         "20000.00 Рубль", "", "12800.00/0.00"},
        {"a return of 10 to the supplier at 100 against a cost of 160",
         [](T& t) {
             // The return lowers the debt by 10 * 100 but takes out goods costing 1600, hence the
             // profit of -600. The average of the remaining stock stays at 160.
             t.add("B1", 1, false, "2026-01-14 10:00",
                   "p_id_warehouse => 2101, p_id_repr => 5101, p_correct => true, p_id_currencyinv => 11");
             t.line("B1", "10", "100");
             t.visa("B1");
         },
         "50/160.00", "30/156.67", "Доллар:120.00:12000.00;Рубль:4000.00:4000.00", "Рубль:-3000.00:-3000.00",
         "20000.00 Рубль", "", "11800.00/-600.00"},
        {"money out: the supplier's roubles paid in full",
         [](T& t) {
             t.add("P1", 2, false, "2026-01-15 10:00",
                   "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 4000");
             t.visa("P1");
         },
         "50/160.00", "30/156.67", "Доллар:120.00:12000.00;Рубль:0.00:0.00", "Рубль:-3000.00:-3000.00",
         "16000.00 Рубль", "", "7800.00/-600.00"},
        {"money in and an incoming offset (a discount) settle the buyer",
         [](T& t) {
             // Only the 2900 reaches the till; the offset of 100 closes the rest of the buyer's
             // 3000 without touching an account.
             t.add("P2", 2, true, "2026-01-16 10:00",
                   "p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => 2900");
             t.visa("P2");
             t.add("O1", 4, true, "2026-01-16 11:00", "p_id_repr => 5102, p_pricefinoper => 100");
             t.visa("O1");
         },
         "50/160.00", "30/156.67", "Доллар:120.00:12000.00;Рубль:0.00:0.00", "Рубль:0.00:0.00", "18900.00 Рубль",
         "", "10800.00/-600.00"},
        {"roubles paid with an offset in dollars close the cycle with the supplier",
         [](T& t) {
             // The till loses 11500 roubles, but the settlement closes by 120 dollars, which the
             // journal counts as 12000: 10800 - 12000 = -1200. That remainder is the dollar debt
             // booked at 90 and closed at 100.
             t.add("P3", 2, false, "2026-01-25 10:00",
                   "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 11500, p_id_currencysys => 12, "
                   "p_summsysfin => 120");
             t.visa("P3");
         },
         "50/160.00", "30/156.67", "Доллар:0.00:0.00;Рубль:0.00:0.00", "Рубль:0.00:0.00", "7400.00 Рубль", "",
         "-1200.00/-600.00"},
        {"an unapproved receipt counts nowhere",
         [](T& t) {
             // Without a `visa` call the receipt must leave everything alone; if counted, it would
             // pull the average down to (50 * 160 + 10 * 100) / 60 = 150.
             t.add("U1", 1, true, "2026-01-26 10:00", "p_id_warehouse => 2101, p_id_repr => 5101");
             t.line("U1", "10", "100");
         },
         "50/160.00", "30/156.67", "Доллар:0.00:0.00;Рубль:0.00:0.00", "Рубль:0.00:0.00", "7400.00 Рубль", "",
         "-1200.00/-600.00"},
        {"an approved receipt, then deleted, counts nowhere",
         [](T& t) {
             t.add("D1", 1, true, "2026-01-26 11:00", "p_id_warehouse => 2101, p_id_repr => 5101");
             // The price differs from the average on purpose of the check: a receipt still counted
             // after deletion would show as 60 pieces at 170.
             t.line("D1", "10", "220");
             t.visa("D1");
             t.call("OP_OperDel", "D1");
         },
         "50/160.00", "30/156.67", "Доллар:0.00:0.00;Рубль:0.00:0.00", "Рубль:0.00:0.00", "7400.00 Рубль", "",
         "-1200.00/-600.00"},
        {"a mirror pair: 1000 from the till to the bank",
         [](T& t) {
             t.add("M1", 2, false, "2026-01-27 10:00", "p_id_acc => 1101, p_id_acc_ext => 1102, p_pricefinoper => 1000");
             t.visa("M1");
         },
         "50/160.00", "30/156.67", "Доллар:0.00:0.00;Рубль:0.00:0.00", "Рубль:0.00:0.00", "6400.00 Рубль",
         "1000.00 Рубль", "-1200.00/-600.00"},
        {"a shipment of 10 at 3 dollars on 12 January (270 roubles a piece) against a cost of 160",
         [](T& t) {
             // Entered last but dated between R2 and T1. The sale is worth 10 * 3 * 90 = 2700
             // against a cost of 1600, so profit goes from -600 to 500 and the journal from -1200
             // to -3900.
             t.add("S2", 1, false, "2026-01-12 15:00",
                   "p_id_warehouse => 2101, p_id_repr => 5102, p_id_currencyoper => 12, p_id_currencyinv => 11");
             t.line("S2", "10", "3");
             t.visa("S2");
         },
         "40/160.00", "30/156.67", "Доллар:0.00:0.00;Рубль:0.00:0.00", "Доллар:-30.00:-3000.00;Рубль:0.00:0.00",
         "6400.00 Рубль", "1000.00 Рубль", "-3900.00/500.00"},
        {"the same shipment moved to 25 January is worth 300 roubles a piece",
         [](T& t) { t.redate("S2", "2026-01-25"); },
         "40/160.00", "30/156.67", "Доллар:0.00:0.00;Рубль:0.00:0.00", "Доллар:-30.00:-3000.00;Рубль:0.00:0.00",
         "6400.00 Рубль", "1000.00 Рубль", "-4200.00/800.00"},
    };
    // clang-format on
    for (const Step& s : steps) {
        // EXPECT rather than ASSERT lets the scenario run on after a mismatch. One wrong step can
        // therefore fail later rows as well, and the first failure reported is the one to look at.
        s.act(*this);
        EXPECT_EQ(stock("2101"), s.wh1) << s.what;
        EXPECT_EQ(stock("2102"), s.wh2) << s.what;
        EXPECT_EQ(settlement("4101"), s.supplier) << s.what;
        EXPECT_EQ(settlement("4102"), s.buyer) << s.what;
        EXPECT_EQ(account("1101"), s.till) << s.what;
        EXPECT_EQ(account("1102"), s.bank) << s.what;
        EXPECT_EQ(journal(), s.journal) << s.what;
    }
    // Both halves of the transfer between accounts add up to zero.
    EXPECT_EQ(scalar("SELECT count(*) || ':' || sum(opertypesign * summoper) FROM op_journal WHERE id_oper = $1::int",
                  {ids["M1"].c_str()}),
        "2:0");
    // The sale sold at a profit: its value less its cost, in roubles and in its dollars.
    EXPECT_EQ(scalar(R"(SELECT concat_ws('/', crn_opersumrez, crn_opersum_inv, operdeltacrn, operdelta, opersummsys)
                        FROM op_journal WHERE id_oper = $1::int)",
                  {ids["S2"].c_str()}),
        "3000/1600/1400/14/3000");
    // Only the return is sold below its cost in the control list.
    EXPECT_EQ(
        scalar(
            R"(SELECT string_agg(id_oper::text, ',') FROM "UN_ArcMinusOper"(101, NULL, '2026-01-01', '2026-02-01'))"),
        ids["B1"]);
}

// Whatever nature an operation has, it settles with the counterparty; a rate
// difference revalues and settles nothing; same-day payments are offset on the
// settled sums, leaving the balance as it was.
TEST_F(OperationValuesTest, SettlementRules)
{
    // C1 and C2 carry opposite p_koeff values, yet the settlement follows direction alone: -700 +
    // 200 = -500. Were the 50 of X1 settled too, the balance would be -450.
    add("C1", 2, false, "2026-01-10 10:00",
        "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 700, p_koeff => -1");
    visa("C1");
    add("C2", 2, true, "2026-01-10 11:00", "p_id_acc => 1101, p_id_repr => 5101, p_pricefinoper => 200, p_koeff => 1");
    visa("C2");
    add("X1", -1, true, "2026-01-10 12:00", "p_id_repr => 5101, p_pricefinoper => 50");
    visa("X1");
    EXPECT_EQ(settlement("4101"), "Рубль:-500.00:-500.00");
    EXPECT_EQ(scalar(R"(SELECT opersumm FROM "UN_CASumm"(4101, NULL, 11))"), "-500");
    EXPECT_EQ(scalar(R"(SELECT "__OffPayment"(4101))"), "1");
    // The offset is the smaller of the two payments, 200, written once in each direction so that
    // the pair cancels out. PostgreSQL sorts false before true, which fixes the order of the text.
    EXPECT_EQ(scalar("SELECT string_agg(opertypein || ':' || priceoper || ':' || (id_currencysys IS NULL), ',' "
                     "ORDER BY opertypein) FROM oper WHERE opervid = 4"),
        "false:200.00:true,true:200.00:true");
    EXPECT_EQ(settlement("4101"), "Рубль:-500.00:-500.00");
}

} // namespace
