/*
 * Replays warehouse operations through the database's own functions and checks the stock figures
 * it reports against a second calculation made in C++. Each change is made twice: on the server,
 * and in the map ops, which recompute reads from scratch. After each step the first test compares
 * quantity with average price, the running balance and the journal of cost and profit, all as text
 * with two decimals. The two sides must be changed together, or the next comparison fails for a
 * reason that is not the server's. The second test uses fixed expected values for sums held in
 * other currencies.
 */
#include "TestDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101 in roubles (11) with a dollar (12) at 90.5 from its creation;
// two warehouses, one goods item in pieces, a supplier and a buyer. User 201
// holds the operation, visa and currency rights.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO users (id_user, login, lastname) VALUES (201, 'u1', 'Иванов');
INSERT INTO user_group (id_group, name) VALUES (301, 'all');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 6, 7, 9, 11, 25, 5, 16, 17, 18, 19]) f;
SELECT set_config('qrt.id_user', '201', false);
INSERT INTO currency (id_currency, id_bsn, name, value, rate) VALUES (12, 101, 'Доллар', 1, 90.5);
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure, price) VALUES (6101, 6001, 'Гвозди', 7001, 1);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Поставщик'), (4102, 101, 'Покупатель');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Поставщик'),
    (5102, 4102, 101, 'Покупатель');
)sql";

using Money = long double;

// Halves go away from zero, as PostgreSQL rounds numeric, so both sides agree on a tie. The inner
// call must stay qualified, since this function hides the standard one inside the namespace.
Money round(Money v, int digits)
{
    const Money k = std::pow(10.0L, digits);
    return std::round(v * k) / k;
}

// Text in the form that SQL's round(x, 2) gives. A tiny negative remainder such as -0.001 would
// print as "-0.00", which numeric never shows, so whatever rounds to zero is replaced by a plain
// zero first.
std::string text(Money v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.2Lf", round(v, 2) == 0 ? 0.0L : v);
    return s;
}

// What the test did, kept on its side: each operation with its lines, whether
// it is approved or deleted and the rate its dollars were approved at.
struct Op {
    char kind; // 'R' receipt from the supplier, 'S' sale to the buyer, 'T' transfer to the second warehouse
    // Compared as text in recompute, so it must keep the form year-month-day hours:minutes with
    // leading zeros; then text order is time order.
    std::string at;
    std::vector<std::pair<Money, Money>> lines; // amount, price
    // Roubles per unit of the operation's currency; it stays 1 for operations in roubles.
    Money rate = 1;
    bool posted = false, deleted = false;
    // Given by the server on saving. It settles the order of operations with the same moment and
    // is the key of the journal.
    int id = 0;
};

// Every stock figure recomputed from the operations in date order: average
// cost, a leaving line at the average just before its moment (rounded to four
// decimals, the last units taking the whole value left), zero units holding
// zero value.
struct Figures {
    std::map<int, std::pair<Money, Money>> stock; // warehouse -> quantity, value
    std::map<int, std::string> running; // warehouse -> "qty/value ..." after each operation
    std::string journal; // "id:cost:profit ..." of sales and transfers
};

// Nothing is carried over between calls, so a late approval or a changed date needs no special
// case. After the first step the order is R1, S1, R2: 10/1000, then 0/0 with a cost of 1000 and a
// profit of 2000, then 10/2000.
Figures recompute(const std::map<std::string, Op>& ops)
{
    std::vector<const Op*> order;
    for (const auto& [name, op] : ops)
        if (op.posted && !op.deleted)
            order.push_back(&op);
    // The same order as in the query of running(): date first, then id.
    std::sort(order.begin(), order.end(),
        [](const Op* a, const Op* b) { return a->at != b->at ? a->at < b->at : a->id < b->id; });
    Figures f;
    // Keyed by id and not by date, because journal() sorts by id_oper; moving S1 to a later day
    // must not move its entry.
    std::map<int, std::string> journal;
    const auto note = [&](int wh) {
        auto& s = f.running[wh];
        s += (s.empty() ? "" : " ") + text(f.stock[wh].first) + "/" + text(f.stock[wh].second);
    };
    for (const Op* op : order) {
        auto& [qty, val] = f.stock[2101];
        Money amount = 0, value = 0;
        for (const auto& [a, p] : op->lines) {
            amount += a;
            // Rounded in the operation's currency first and converted after: 10 at 10 dollars is
            // 100.00, and at 90.5 that makes 9050.
            value += round(a * p, 2) * op->rate;
        }
        if (op->kind == 'R') {
            qty += amount;
            val = qty == 0 ? 0 : val + value;
            note(2101);
            continue;
        }
        // Taken before this operation changes the stock, so all its lines share one average. The
        // condition also keeps an empty stock from dividing by zero.
        const Money avg = qty > 0 ? val / qty : 0;
        Money cost = 0;
        // When the operation empties the stock, its last line takes the remainder instead of a
        // rounded product, so no fraction stays behind. For S2 the stock is 9/1100.04: the lines
        // of 2 and 3 cost 244.4533 and 366.6800, and the line of 4 takes 488.9067.
        for (size_t i = 0; i < op->lines.size(); ++i)
            cost += i + 1 == op->lines.size() && qty > 0 && qty == amount ? val - cost
                                                                          : round(op->lines[i].first * avg, 4);
        qty -= amount;
        val = qty == 0 ? 0 : val - cost;
        note(2101);
        if (op->kind == 'T') {
            // The goods arrive at the cost they left with, so a transfer moves value without
            // profit. Adding this entry leaves qty and val valid, as std::map does not move its
            // elements.
            auto& [q2, v2] = f.stock[2102];
            q2 += amount;
            v2 = q2 == 0 ? 0 : v2 + cost;
            note(2102);
        }
        journal[op->id] = text(cost) + ":" + text(op->kind == 'S' ? value - cost : 0);
    }
    for (const auto& [id, s] : journal)
        f.journal += (f.journal.empty() ? "" : " ") + std::to_string(id) + ":" + s;
    return f;
}

// The steps are lambdas that reach the test through StockCostTest&. C++ would refuse them
// protected members through that type, so what they use is public here, including exec and
// failure.
class StockCostTest : public DatabaseTest {
public:
    StockCostTest() { fixture = kFixture; }
    using DatabaseTest::exec;
    using DatabaseTest::failure;

    // An operation as the warehouse editor saves it: header, then its lines.
    void add(const std::string& name, char kind, const std::string& at, std::vector<std::pair<Money, Money>> lines,
        bool dollars = false)
    {
        Op op{kind, at, std::move(lines)};
        const std::string other = kind == 'R' ? "p_id_repr => 5101"
            : kind == 'S'                     ? "p_id_repr => 5102, p_id_currencyinv => 11"
                                              : "p_id_warehouse_ext => 2102";
        const std::string sql = std::string("SELECT \"OP_OperAdd_v2\"(p_opervid => 1, p_id_business => 101, ")
            + "p_opertypein => " + (kind == 'R' ? "true" : "false") + ", p_id_currencyoper => "
            + (dollars ? "12" : "11") + ", p_id_warehouse => 2101, " + other + ")";
        op.id = std::stoi(scalar(sql.c_str()));
        const std::string id = std::to_string(op.id);
        // The date is set before the lines are added and before visa() can be called, so the
        // approval already meets the operation on its intended day.
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {id.c_str(), at.c_str()}));
        for (const auto& [a, p] : op.lines) {
            // std::to_string keeps six decimals. A finer amount or price would reach the server
            // cut, while the model kept it whole.
            const std::string amount = std::to_string(double(a)), price = std::to_string(double(p));
            PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, $2::float8, $3::float8, NULL, NULL))",
                {id.c_str(), amount.c_str(), price.c_str()}));
        }
        ops[name] = op;
    }
    // The name must have been given to add() before; an unknown one would insert an empty Op with
    // id 0.
    std::string id(const std::string& name) { return std::to_string(ops[name].id); }
    void call(const char* function, const std::string& name)
    {
        PQclear(exec((std::string("SELECT \"") + function + "\"($1::int)").c_str(), {id(name).c_str()}));
    }
    // The rate is noted for the model and not sent to the server, so the caller must pass the one
    // in force at this moment.
    void visa(const std::string& name, Money rate = 1)
    {
        call("OP_OperSetCheckDate_v2", name);
        ops[name].posted = true;
        ops[name].rate = rate;
    }

    std::string defPrice(const char* wh)
    {
        return scalar(R"(SELECT round(totalamount::numeric, 2) || '/' || round(price::numeric, 2)
                         FROM "PL_GetDefPriceGoods"(6101, $1::int))",
            {wh});
    }
    std::string running(const char* wh)
    {
        return scalar(R"(SELECT coalesce(string_agg(round(qty_after, 2) || '/' || round(val_after, 2), ' '
                                                    ORDER BY datecreate, id_oper), '')
                         FROM op_stock_run WHERE id_warehouse = $1::int AND id_goods = 6101)",
            {wh});
    }
    // Cost and profit of each approved sale and transfer as the journal shows them.
    std::string journal()
    {
        // The period spans all dates the steps use. Grouping by id gives one entry to an operation
        // that comes back in several rows, and the sums are rounded after adding, as in recompute.
        return scalar(R"(SELECT coalesce(string_agg(x, ' ' ORDER BY id_oper), '')
                         FROM (SELECT id_oper, id_oper || ':' || round(sum(crn_opersum_inv)::numeric, 2) || ':'
                                               || round(sum(operdeltacrn)::numeric, 2) AS x
                               FROM "UN_ArcBy_v3"(101, true, '2026-01-01', '2100-01-01', p_is_mirr => false)
                               WHERE crn_opersum_inv IS NOT NULL
                               GROUP BY id_oper) j)");
    }

    std::map<std::string, Op> ops;
    std::string today;
};

struct Step {
    const char* what;
    std::function<void(StockCostTest&)> act;
};

// Out-of-order visas, a price corrected after a sale, a removed visa, a
// re-date, a deletion, a refusal and a dollar receipt with a rate entered
// later: after each step every stock figure equals the recomputation from the
// movements in date order.
TEST_F(StockCostTest, EveryFigureFollowsTheMovementsInDateOrder)
{
    // The server's date, not the client's clock, read once so that R5 and S3 fall on the same day.
    today = scalar("SELECT current_date::text");
    using T = StockCostTest;
    // The steps build on each other: each starts from the database and the ops that the one before
    // it left, so their order is part of the test.
    const std::vector<Step> steps = {
        {"receipts on days 1 and 3, a sale dated day 2 approved last",
            [](T& t) {
                t.add("R1", 'R', "2026-01-01 10:00", {{10, 100}});
                t.add("R2", 'R', "2026-01-03 10:00", {{10, 200}});
                t.add("S1", 'S', "2026-01-02 10:00", {{10, 300}});
                t.visa("R1");
                t.visa("R2");
                t.visa("S1");
            }},
        {"the first receipt's price corrected after the sale",
            [](T& t) {
                PQclear(t.exec(R"(SELECT "OP_OperWareEdit"(id_operware, 6101, NULL, 10, 200, NULL, NULL)
                               FROM oper_ware WHERE id_oper = $1::int)",
                    {t.id("R1").c_str()}));
                t.ops["R1"].lines = {{10, 200}};
            }},
        {"a transfer on day 4, then a receipt on day 2 approved after it",
            [](T& t) {
                // The price 0 plays no part in the cost. Once R3 is approved, the stock before the
                // transfer is 20/3100, so its 5 pieces cost 775 at an average of 155.
                t.add("T1", 'T', "2026-01-04 10:00", {{5, 0}});
                t.visa("T1");
                t.add("R3", 'R', "2026-01-02 15:00", {{10, 110}});
                t.visa("R3");
            }},
        {"the visa of the last receipt removed",
            [](T& t) {
                // Without R2 the transfer leaves from 10/1100, and its cost falls to 550.
                t.call("OP_OperDelCheckDate_v2", "R2");
                t.ops["R2"].posted = false;
            }},
        {"removing the first receipt's visa is refused: the sale after it would lack stock",
            [](T& t) {
                // ops is left alone on purpose: the comparisons after this step then show that the
                // refused call changed no figure.
                EXPECT_NE(t.failure(R"(SELECT "OP_OperDelCheckDate_v2"($1::int))", {t.id("R1").c_str()}), "");
            }},
        {"the sale moved to day 5, the last receipt approved again",
            [](T& t) {
                PQclear(t.exec(R"(SELECT "OP_ReplaceDate_CH"($1::int, '2026-01-05'))", {t.id("S1").c_str()}));
                // The call is given a date alone, and the model expects the hour to be kept. At
                // 10:00 the sale still precedes R4 at 12:00.
                t.ops["S1"].at = "2026-01-05 10:00";
                t.visa("R2");
            }},
        {"the receipt of day 2 deleted",
            [](T& t) {
                t.call("OP_OperDel", "R3");
                t.ops["R3"].deleted = true;
            }},
        {"4 pieces at 25.01 received, then the last 9 pieces sold in three lines at an average of 122.2266...",
            [](T& t) {
                t.add("R4", 'R', "2026-01-05 12:00", {{4, 25.01}});
                t.visa("R4");
                t.add("S2", 'S', "2026-01-06 10:00", {{2, 150}, {3, 150}, {4, 150}});
                t.visa("S2");
            }},
        {"10 pieces at 10 dollars received today at 90.5, then the day's rate set to 95",
            [](T& t) {
                t.add("R5", 'R', t.today + " 08:00", {{10, 10}}, true);
                t.visa("R5", 90.5L);
                // The rate in the model stays 90.5, so a receipt revalued at 95 would show as 9500
                // instead of 9050.
                PQclear(t.exec(R"(SELECT "Crn_CurrencyEditRate"(12, 95))"));
            }},
        {"the dollar receipt's 10 pieces sold today",
            [](T& t) {
                t.add("S3", 'S', t.today + " 12:00", {{10, 1000}});
                t.visa("S3");
            }},
    };
    for (const Step& s : steps) {
        s.act(*this);
        const Figures f = recompute(ops);
        for (const int wh : {2101, 2102}) {
            // A warehouse is missing from the model until its first movement; the second one stays
            // at zero until T1.
            const auto [qty, val] = f.stock.count(wh) ? f.stock.at(wh) : std::pair<Money, Money>{0, 0};
            const std::string w = std::to_string(wh);
            // With nothing in stock there is no average, and the expected price is 1.00, the one
            // kFixture gives the goods item.
            EXPECT_EQ(defPrice(w.c_str()), text(qty) + "/" + (qty > 0 ? text(val / qty) : "1.00")) << s.what;
            EXPECT_EQ(running(w.c_str()), f.running.count(wh) ? f.running.at(wh) : "") << s.what;
        }
        EXPECT_EQ(journal(), f.journal) << s.what;
    }
    // Zero units hold zero value everywhere, the dollars kept their rate of
    // approval, and the transfer's cost followed every change before it.
    EXPECT_EQ(defPrice("2101"), "0.00/1.00");
    // Cuts out the last entry of the running balance. Were there no space at all, npos + 1 would
    // be 0 and the whole text would be compared.
    EXPECT_EQ(running("2101").substr(running("2101").rfind(' ') + 1), "0.00/0.00");
    EXPECT_EQ(scalar(R"(SELECT round(opersummsys::numeric, 2) FROM op_journal WHERE id_oper = $1::int AND NOT is_mirr)",
                  {id("R5").c_str()}),
        "9050.00");
    EXPECT_EQ(defPrice("2102"), "5.00/200.00");
}

// Figures of other currencies in the business currency: an account balance at
// today's rate and unknown (not 0) while a currency it holds has no rate; a
// reservation's value and the journal's CRN_OLD_OperSum converted, not the
// operation currency's amounts.
TEST_F(StockCostTest, OtherCurrenciesInTheBusinessCurrency)
{
    PQclear(exec("INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса')"));
    // Left without a rate on purpose, for the unknown balance below.
    PQclear(exec("INSERT INTO currency (id_currency, id_bsn, name, value) VALUES (13, 101, 'Юань', 1)"));
    const auto approved = [&](const std::string& fields) {
        const std::string id
            = scalar(("SELECT \"OP_OperAdd_v2\"(p_id_business => 101, p_opertypein => true, " + fields + ")").c_str());
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int))", {id.c_str()}));
        return id;
    };
    approved("p_opervid => 2, p_id_currencyoper => 12, p_id_acc => 1101, p_pricefinoper => 100");
    // 100 dollars at 90.5; after the rate becomes 95 the same account must show 9500 with no new
    // operation.
    EXPECT_EQ(scalar(R"(SELECT rbl_totalsum FROM "PL_GetAccSum"(1101))"), "9050");
    PQclear(exec(R"(SELECT "Crn_CurrencyEditRate"(12, 95))"));
    EXPECT_EQ(scalar(R"(SELECT rbl_totalsum FROM "PL_GetAccSum"(1101))"), "9500");
    approved("p_opervid => 2, p_id_currencyoper => 13, p_id_acc => 1101, p_pricefinoper => 10");
    EXPECT_EQ(scalar(R"(SELECT coalesce(rbl_totalsum::text, 'unknown') FROM "PL_GetAccSum"(1101))"), "unknown");

    const std::string receipt = scalar(R"(SELECT "OP_OperAdd_v2"(p_opervid => 1, p_id_business => 101,
        p_opertypein => true, p_id_currencyoper => 12, p_id_warehouse => 2101, p_id_repr => 5101))");
    PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, 10, 10, NULL, NULL))", {receipt.c_str()}));
    PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int))", {receipt.c_str()}));
    // The reservation is not approved here. It holds 2 of the 10 pieces at 10 dollars, which at 95
    // makes 1900, beside 9500 for the whole receipt.
    const std::string rez = scalar(R"(SELECT "OP_OperAdd_v2"(p_opervid => 201, p_id_business => 101,
        p_opertypein => false, p_id_currencyoper => 12, p_id_warehouse => 2101, p_id_repr => 5102))");
    PQclear(exec(R"(SELECT "OP_OperWareAdd"($1::int, 6101, NULL, 2, 10, NULL, NULL))", {rez.c_str()}));
    EXPECT_EQ(scalar(R"(SELECT concat_ws('/', totalamount, totalsum, totalamountrez, totalsumrez)
                        FROM "PL_PriceList_Goods"(6101))"),
        "10.0000/9500.0000/2.0000/1900.0000");
    EXPECT_EQ(scalar(R"(SELECT crn_old_opersum || '/' || summoper FROM "UN_ArcBy_201"(101))"), "1900/20");
    EXPECT_EQ(scalar(R"(SELECT crn_old_opersum || '/' || summoper FROM "UN_ArcBy_v3"(101, true, p_is_mirr => false)
                        WHERE id_oper = $1::int)",
                  {receipt.c_str()}),
        "9500/100");
}

} // namespace
