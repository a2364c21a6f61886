/*
 * Checks the yearly budget functions of the database against figures worked out independently in
 * C++. The fixture SQL sets up budgets, items and users. The first test adds approved money
 * operations, ties them to items, asks for the tree under several month selections and report
 * dates, then recomputes items, sections and the service row from the same plans and operations.
 * Its query builder and row parser share one column layout, period by period with seven figures in
 * each, so the name arrays, the parser and the index arithmetic must change together. The second
 * test edits, reads and copies items under different users, running the trial edits in
 * transactions that are rolled back and comparing a digest of the budget tables around them.
 */
#include "TestDatabase.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101: account Касса, counterparty Бета. Yearly budget 501 (2026)
// with incomes 601 > 602 (plain item 701, opening 5, plans in January,
// February, March and May) and 601 (counterparty item 705 on Бета), expenses
// 603 (account item 702 on Касса, opening 10; plain item 703, isDirect);
// period budget 502 (2026); empty yearly budget 504 (2027). User 201 holds
// every right in 101; 213 only 102, 214 only 103, 215 only 104, 216 only 110,
// 218 7 alone (sees the business, no figures).
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO users (id_user, login, lastname, firstname)
SELECT u, 'u' || u, 'Фамилия' || u, 'Имя' FROM unnest(ARRAY[201, 213, 214, 215, 216, 218]) u;
INSERT INTO user_group (id_group, name) SELECT u + 100, 'g' || u FROM unnest(ARRAY[201, 213, 214, 215, 216, 218]) u;
INSERT INTO user_group_member (id_group, id_user) SELECT u + 100, u FROM unnest(ARRAY[201, 213, 214, 215, 216, 218]) u;
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[2, 4, 7, 16, 19, 100, 101, 102, 103, 104, 110]) f
UNION ALL SELECT u + 100, 101, 7 FROM unnest(ARRAY[213, 214, 215, 216, 218]) u
UNION ALL SELECT u + 100, 101, f FROM unnest(ARRAY[213, 214, 215, 216], ARRAY[102, 103, 104, 110]) AS x(u, f);
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4102, 101, 'Бета');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5102, 4102, 101, 'Бета');
INSERT INTO bj_obj (id_bj_obj, id_business, name, startdate, stopdate, ver) VALUES
    (501, 101, 'Год', '2026-01-01', '2026-12-31', 2), (502, 101, 'Период', '2026-01-01', '2026-12-31', 1),
    (504, 101, 'Пустой', '2027-01-01', '2027-12-31', 2);
INSERT INTO bj_tree (id_bj_tree, id_bj_obj, name, pid, isdeb) VALUES (601, 501, 'Доходы', NULL, true),
    (602, 501, 'Основные', 601, true), (603, 501, 'Расходы', NULL, false);
INSERT INTO bj_item (id_bj_item, id_bj_tree, name, id_acc, id_contragent, planin, isdirect) VALUES
    (701, 602, 'Продажи', NULL, NULL, 5, false), (702, 603, NULL, 1101, NULL, 10, false),
    (703, 603, 'Прочее', NULL, NULL, NULL, true), (705, 601, NULL, NULL, 4102, NULL, false);
INSERT INTO bj_item_month (id_bj_item, month, plandelta, plancorrect) VALUES
    (701, 1, 100, -30), (701, 2, 200, NULL), (701, 3, 50, 10), (701, 5, 40, NULL),
    (702, 1, 90, NULL), (702, 5, 30, 5), (703, 5, 20, NULL), (703, 12, NULL, 7), (705, 2, 60, NULL);
SELECT set_config('qrt.id_user', '201', false);
)sql";

// The position is the period number used throughout: three months, then their quarter, four times
// over, and the year at 16. The strings are also the suffixes of the column names.
const char* const kPeriods[]
    = {"1", "2", "3", "q1", "4", "5", "6", "q2", "7", "8", "9", "q3", "10", "11", "12", "q4", "year"};
// The position is the offset of a figure inside its period, so figure k of period p sits at p * 7
// + k. The checks below address the figures by these numbers, so reordering the names breaks them.
const char* const kFigures[] = {"plandelta", "plancorrect", "plantotal", "s_pay", "trez", "prc", "delta"};

// The months of each period, in the column order of the tree.
std::vector<int> monthsOf(int period)
{
    // Periods come in blocks of four, so period 9 gives q = 2 and 9 % 4 = 1, hence month 2 * 3 + 1
    // + 1 = 8, which is what kPeriods[9] says.
    const int q = period / 4;
    // The year has to be caught first: 16 % 4 is 0, and the last line would turn it into month 13.
    if (period == 16)
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    if (period % 4 == 3)
        return {q * 3 + 1, q * 3 + 2, q * 3 + 3};
    return {q * 3 + period % 4 + 1};
}

class BudgetYearTest : public DatabaseTest {
protected:
    // GoogleTest constructs the object before it calls SetUp(), so the SQL is in place by then.
    BudgetYearTest() { fixture = kFixture; }

    // An approved money operation of business 101 with Касса and Бета.
    std::string money(bool in, const char* sum, const char* day)
    {
        // The sum is pasted into the statement as text, so it must be a valid SQL number; the
        // direction becomes a boolean literal.
        const std::string id = scalar((std::string(R"(SELECT "OP_OperAdd_v2"(p_opervid => 2, p_id_business => 101,
                p_opertypein => )")
            + (in ? "true" : "false")
            + ", p_id_currencyoper => 11, p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => " + sum + ")")
                                          .c_str());
        // The add call takes no date, so the operation is moved to its day here, before it is
        // approved.
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {id.c_str(), day}));
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {id.c_str()}));
        return id;
    }

    // One hash over the full rows of budgets, items and item months. The aggregates are ordered by
    // key, so equal contents give equal text whatever order the rows are read in. Sections
    // (bj_tree) are not part of it.
    std::string digest()
    {
        return scalar("SELECT md5(concat((SELECT string_agg(b::text, ';' ORDER BY id_bj_obj) FROM bj_obj b), "
                      "(SELECT string_agg(i::text, ';' ORDER BY id_bj_item) FROM bj_item i), "
                      "(SELECT string_agg(m::text, ';' ORDER BY id_bj_item, month) FROM bj_item_month m)))");
    }

    // Tries a statement as the given user and returns "ok" or the error text. The rollback undoes
    // a successful statement and also ends the failed state in which PostgreSQL refuses further
    // commands, so cases can follow one another without affecting each other's data.
    std::string outcome(const std::string& user, const std::string& sql)
    {
        PQclear(exec("BEGIN"));
        actAs(user);
        const std::string msg = failureOf(sql);
        PQclear(exec("ROLLBACK"));
        return msg.empty() ? "ok" : msg;
    }
};

// One row of the yearly tree: keys and the 119 period figures (empty: nullopt).
struct TreeRow {
    // Zero stands for a NULL key: item 0 marks a section or the service row, pid 0 a row without a
    // parent.
    int order = 0, section = 0, item = 0, pid = 0;
    bool deb = false;
    std::optional<double> planin;
    // 17 periods of 7 figures. An absent value is kept apart from 0, because a month that was not
    // asked for must come back NULL.
    std::array<std::optional<double>, 119> f;
};

// Reads the lines made by treeQuery: six key fields, then 119 figures, 125 in all. Splitting on
// '|' works because the query selects numbers and booleans and no names.
std::vector<TreeRow> parseRows(const std::vector<std::string>& lines)
{
    std::vector<TreeRow> rows;
    for (const auto& line : lines) {
        std::vector<std::string> v;
        std::stringstream in(line);
        for (std::string x; std::getline(in, x, '|');)
            v.push_back(x);
        // std::getline yields no field after a final separator, so "1|2|" splits into two parts,
        // not three. A row whose last figure is NULL would come out one short and be read out of
        // bounds below.
        while (v.size() < 125)
            v.push_back("");
        TreeRow r;
        r.order = std::stoi(v[0]);
        r.section = v[1].empty() ? 0 : std::stoi(v[1]);
        r.item = v[2].empty() ? 0 : std::stoi(v[2]);
        r.pid = v[3].empty() ? 0 : std::stoi(v[3]);
        // PostgreSQL casts a boolean to text as "true" or "false", not as the "t" it prints for a
        // plain boolean column.
        r.deb = v[4] == "true";
        if (!v[5].empty())
            r.planin = std::stod(v[5]);
        for (int k = 0; k < 119; ++k)
            if (!v[6 + k].empty())
                r.f[k] = std::stod(v[6 + k]);
        rows.push_back(r);
    }
    return rows;
}

// Builds the query for budget 501; args holds the remaining arguments as SQL text. The third
// argument of array_to_string keeps a place for NULL elements, which would otherwise be dropped
// and shift the later columns.
std::string treeQuery(const std::string& args)
{
    // An SQL array has one element type, hence the casts to text.
    std::string cols = "ordernum::text, id_bj_tree::text, id_bj_item::text, pid::text, isdeb::text, planin::text";
    // Periods outside, figures inside: this produces the p * 7 + k layout. S_Pay of q1 is figure 3
    // * 7 + 3 = 24, field 30 of the line.
    for (const char* p : kPeriods)
        for (const char* f : kFigures)
            cols += std::string(", ") + f + p + "::text";
    return "SELECT array_to_string(ARRAY[" + cols + "], '|', '') FROM \"BJ_TreeGetList_v2\"(501, " + args + ")";
}

// The figures of the tree, one table over the fixture, each recomputed here
// from the plans and the operations: months asked only; quarter and year as
// the sum of their months asked; the TRez chain from the opening value; PRC;
// every section the sum of its children; the service row; the year equal to
// the period tree's execution of the same items; the detail of a month, a
// quarter and the year adding up to S_Pay.
TEST_F(BudgetYearTest, FiguresAddUp)
{
    struct Op {
        std::string id;
        bool in;
        double value;
        bool offset;
        int tie; // item, 0 none, -1 out of the budget
        const char* day;
        int month;
    };
    // All six operations are on Касса and Бета, so they differ for the items by direction, tie,
    // kind and day. Over the year 701 collects 300 + 70, 703 collects 25, 702 collects 100 + 25
    // without the one out of the budget, and 705 collects 300 + 50 + 70.
    std::vector<Op> ops = {
        {"", true, 300, false, 701, "2026-01-10 10:00", 1},
        {"", false, 100, false, 0, "2026-01-15 10:00", 1},
        {"", true, 50, false, 0, "2026-02-03 10:00", 2},
        {"", false, 40, false, -1, "2026-03-02 10:00", 3},
        {"", true, 70, true, 701, "2026-03-20 10:00", 3},
        {"", false, 25, false, 703, "2026-05-05 10:00", 5},
    };
    for (auto& o : ops) {
        // The conversion to int drops a fraction, so the sums in the table have to be whole.
        o.id = money(o.in, std::to_string(int(o.value)).c_str(), o.day);
        // The operation is created as money like the others and turned into an offset afterwards.
        if (o.offset)
            PQclear(exec("UPDATE oper SET opervid = 4 WHERE id_oper = $1::int", {o.id.c_str()}));
        // A tie of -1 passes true and a NULL item, a tie of 701 passes false and 701. A tie of 0
        // makes no call, leaving the operation without a relation.
        if (o.tie != 0)
            PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(-1, 501, $2::int < 0, nullif(greatest($2::int, 0), 0), $1::int))",
                {o.id.c_str(), std::to_string(o.tie).c_str()}));
    }
    // acc and ca mark items that collect operations by account or counterparty; with both false an
    // item collects what is tied to it.
    struct Item {
        bool deb, acc, ca;
        double planin;
        std::map<int, std::pair<double, double>> plan; // month -> plan, correction
    };
    // Repeats the items and plans of kFixture, with 0 for a missing plan or correction. A change
    // in one place needs the same change in the other, and an item missing here makes items.at()
    // throw.
    const std::map<int, Item> items = {
        {701, {true, false, false, 5, {{1, {100, -30}}, {2, {200, 0}}, {3, {50, 10}}, {5, {40, 0}}}}},
        {702, {false, true, false, 10, {{1, {90, 0}}, {5, {30, 5}}}}},
        {703, {false, false, false, 0, {{5, {20, 0}}, {12, {0, 7}}}}},
        {705, {true, false, true, 0, {{2, {60, 0}}}}},
    };

    // dateRep is pasted into the SQL as it stands, so a date carries its own quotes.
    struct Case {
        std::string months; // 12 flags
        const char* dateRep;
    };
    const Case cases[] = {
        {"tttttttttttt", "NULL"},
        {"tttfffffffff", "NULL"}, // the future hidden in March
        {"ftfftfffffff", "NULL"}, // February and May only
        {"tttttttttttt", "'2026-03-10 23:59:59.999'"},
    };
    for (const auto& c : cases) {
        std::string args = "NULL, 1, NULL, " + std::string(c.dateRep);
        for (char m : c.months)
            args += m == 't' ? ", true" : ", false";
        SCOPED_TRACE(args);
        const std::vector<TreeRow> rows = parseRows(column(treeQuery(args)));
        // The service row, three sections and four items. The assertion also protects the access
        // to rows[0] that follows.
        ASSERT_EQ(rows.size(), 8u);
        ASSERT_EQ(rows[0].order, -99999);

        for (size_t i = 1; i < rows.size(); ++i) {
            const TreeRow& r = rows[i];
            if (r.item == 0)
                continue;
            const Item& it = items.at(r.item);
            // Indexed by month number from 1 to 12; element 0 stays unused.
            std::array<double, 13> pd{}, pc{}, pay{};
            for (const auto& [m, v] : it.plan) {
                pd[m] = v.first;
                pc[m] = v.second;
            }
            for (const auto& o : ops) {
                // An operation counts if its direction matches the item's side and it is not out
                // of the budget. An account or counterparty item then takes it with or without a
                // tie, another item needs its own tie. The days are in year-month-day form, so
                // comparing text compares dates: "2026-03-02 10:00" is before the cut, "2026-03-20
                // 10:00" after it.
                const bool counts = o.in == it.deb && o.tie >= 0 && (it.acc || it.ca || o.tie == r.item)
                    && (std::string(c.dateRep) == "NULL" || std::string(o.day) < "2026-03-11");
                pay[o.month] += counts ? o.value : 0;
            }
            for (int p = 0; p < 17; ++p) {
                SCOPED_TRACE("item " + std::to_string(r.item) + " period " + kPeriods[p]);
                double sd = 0, sc = 0, sp = 0;
                int last = 0;
                // Months not asked for are left out of the sums, and last ends as the latest one
                // asked for in the period. With February and May selected, q1 has last = 2.
                for (int m : monthsOf(p))
                    if (c.months[m - 1] == 't') {
                        sd += pd[m];
                        sc += pc[m];
                        sp += pay[m];
                        last = m;
                    }
                const auto* f = &r.f[p * 7];
                // With no month of the period asked for, all seven figures must be NULL, not 0.
                if (last == 0) {
                    for (int k = 0; k < 7; ++k)
                        EXPECT_FALSE(f[k].has_value()) << kFigures[k];
                    continue;
                }
                // The chain starts from the opening value and runs through hidden months too,
                // unlike the sums above. For 701 with February and May selected, February gives 5
                // + (100 - 30 - 300) + 200 = -25, although January itself is not shown.
                double trez = it.planin;
                for (int m = 1; m <= last; ++m)
                    trez += pd[m] + pc[m] - pay[m];
                // value_or(0) accepts NULL and 0 alike here; the tolerance is half of a hundredth.
                EXPECT_NEAR(f[0].value_or(0), sd, 0.005);
                EXPECT_NEAR(f[1].value_or(0), sc, 0.005);
                EXPECT_NEAR(f[2].value_or(0), sd + sc, 0.005);
                EXPECT_NEAR(f[3].value_or(0), sp, 0.005);
                EXPECT_NEAR(f[4].value_or(0), trez, 0.005);
                // There is a percentage only where the plan with its correction is not zero. For
                // 701 January gives 300 / 70 * 100 = 428.57, while April has no plan and must give
                // NULL.
                if (std::abs(sd + sc) >= 0.005) {
                    ASSERT_TRUE(f[5].has_value());
                    EXPECT_NEAR(*f[5], sp / (sd + sc) * 100, 0.0001);
                } else {
                    EXPECT_FALSE(f[5].has_value());
                }
                EXPECT_NEAR(f[6].value_or(0), sd + sc - sp, 0.005);
            }
        }
        // Sections: every figure but PRC the sum of the children's, PRC its own.
        for (const TreeRow& s : rows) {
            // Leaves the sections: items carry a key, and the service row is known by its order
            // number.
            if (s.item != 0 || s.order == -99999)
                continue;
            for (int k = 0; k < 119; ++k) {
                double sum = 0;
                // Direct children are enough, as a subsection already holds the sum of its own:
                // 601 adds section 602 and item 705, and 701 reaches it through 602. The last
                // condition keeps a section's own row out of its sum.
                for (const TreeRow& ch : rows)
                    if (ch.order != -99999 && ch.pid == s.section && !(ch.item == 0 && ch.section == s.section))
                        sum += ch.f[k].value_or(0);
                // Percentages do not add up, so PRC is derived from the section's own figures: k -
                // 3 is its plantotal and k - 2 its s_pay. The -1 default makes a missing
                // percentage fail.
                if (k % 7 == 5) {
                    const double total = s.f[k - 3].value_or(0);
                    if (std::abs(total) >= 0.005) {
                        EXPECT_NEAR(s.f[k].value_or(-1), s.f[k - 2].value_or(0) / total * 100, 0.0001)
                            << "section " << s.section << " column " << k;
                    }
                } else {
                    EXPECT_NEAR(s.f[k].value_or(0), sum, 0.005) << "section " << s.section << " column " << k;
                }
            }
        }
        // The service row: 1 where a row holds a value other than 0.
        for (int k = 0; k < 119; ++k) {
            bool any = false;
            for (size_t i = 1; i < rows.size(); ++i)
                any = any || (rows[i].f[k].has_value() && *rows[i].f[k] != 0);
            // The -1 default makes a NULL in the service row fail in both cases, so the flag has
            // to be an explicit 0 or 1.
            EXPECT_EQ(rows[0].f[k].value_or(-1), any ? 1 : 0) << "service column " << k;
        }
        // The year column sums just the months asked for, so it can equal the whole-year execution
        // only when all twelve are selected.
        if (c.months != "tttttttttttt")
            continue;
        // The year is the period tree's execution (money and offsets) of the same items.
        const std::map<std::string, std::string> period = [&] {
            // Item id to executed amount. The period tree keeps money and offsets in two columns,
            // while S_Pay of the yearly tree holds both, hence the sum.
            std::map<std::string, std::string> m;
            for (const auto& line : column("SELECT id_bj_item || '|' || (coalesce(s_pay, 0) + coalesce(s_off, 0)) FROM "
                                           "\"BJ_TreeGetList\"(501, NULL, 1, NULL, "
                     + std::string(c.dateRep) + ") WHERE id_bj_item IS NOT NULL"))
                m[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
            return m;
        }();
        for (const TreeRow& r : rows) {
            if (r.item == 0)
                continue;
            EXPECT_NEAR(r.f[16 * 7 + 3].value_or(0), std::stod(period.at(std::to_string(r.item))), 0.005)
                << "year of " << r.item;
            // The detail of January, the first quarter and the year, as the tree asks it.
            const Item& it = items.at(r.item);
            // Passes the key by which the item collects: the account, the counterparty, or the
            // item id when it has neither. 702 is asked with 1101 and a NULL item.
            const std::string row = std::string(it.acc ? "1101" : "NULL") + ", " + (it.ca ? "4102" : "NULL") + ", "
                + (it.acc || it.ca ? "NULL" : std::to_string(r.item)) + ", NULL, " + c.dateRep;
            // period is an index into kPeriods and must cover the same months as the two dates.
            const struct {
                int period;
                const char* from;
                const char* to;
            } spans[]
                = {{0, "2026-01-01", "2026-01-31"}, {3, "2026-01-01", "2026-03-31"}, {16, "2026-01-01", "2026-12-31"}};
            for (const auto& s : spans) {
                const std::string got = scalar(("SELECT coalesce(sum(s_pay), 0) FROM \"BJ_TreeGet_Det_v2\"(501, " + row
                    + ", '" + s.from + "', '" + s.to + "')")
                                                   .c_str());
                EXPECT_NEAR(std::stod(got), r.f[s.period * 7 + 3].value_or(0), 0.005)
                    << "detail of " << r.item << " period " << kPeriods[s.period];
            }
        }
    }
    // Without right 110: names only, no service row.
    actAs("218");
    const std::vector<TreeRow> bare = parseRows(column(
        treeQuery("NULL, 1, NULL, NULL, true, true, true, true, true, true, true, true, true, true, true, true")));
    // The same three sections and four items as before, one row fewer without the service row.
    ASSERT_EQ(bare.size(), 7u);
    for (const TreeRow& r : bare) {
        EXPECT_NE(r.order, -99999);
        for (const auto& v : r.f)
            EXPECT_FALSE(v.has_value());
    }
}

// The list of a year, the item read back with its months, the item editor's
// rights (104 to add, 102 to change, 103 only the corrections) and the copy of
// an isDirect item's months.
TEST_F(BudgetYearTest, ListItemAndCopy)
{
    // Budget 502 also covers 2026 but has ver 1, so its absence shows that the list holds yearly
    // budgets.
    EXPECT_EQ(list(R"(SELECT name FROM "BJ_ObjList_v2"(101, 2026))"), "Год");
    EXPECT_EQ(list(R"(SELECT name FROM "BJ_ObjList_v2"(101, 2027))"), "Пустой");
    EXPECT_EQ(list(R"(SELECT name FROM "BJ_ObjList_v2"(101, -1))"), "");
    actAs("218");
    EXPECT_EQ(list(R"(SELECT name FROM "BJ_ObjList_v2"(101, 2026))"), "");
    actAs("201");

    // Twelve plans and corrections as the item dialog sends them, id -1 as Null.
    const auto edit = [](const std::string& id, const std::string& name, const std::string& months) {
        // The name is pasted as SQL, so callers supply the quotes or NULL. A NULL id adds an item
        // to section 603 and returns the new id.
        return R"(SELECT "BJ_ItemEdit_v2"()" + id + ", 603, " + name + ", NULL, NULL, NULL, false, false, false, "
            + months + ")";
    };
    // PlanDelta1, PlanCorrect1, PlanDelta2, ...: the values given, then Null.
    const auto values = [](std::vector<std::string> first) {
        // Always yields 24 arguments, two for each month, so values({"100", "-30", "0.12345"})
        // fills January and the plan of February.
        std::string out;
        for (size_t k = 0; k < 24; ++k)
            out += (k ? ", " : "") + (k < first.size() ? first[k] : std::string("NULL"));
        return out;
    };
    const std::string none = values({});
    const std::string id = scalar(edit("NULL", "'Аренда'", none).c_str());
    // An item with no values at all gets no month rows.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM bj_item_month WHERE id_bj_item = $1::int)", {id.c_str()}), "0");
    // Amounts are kept to four decimals: 0.12345 reads back as 0.1235, and the yearly plan as 100
    // + 0.1235 = 100.1235.
    EXPECT_EQ(scalar(edit(id, "'Аренда'", values({"100", "-30", "0.12345"})).c_str()), "1");
    EXPECT_EQ(scalar(R"(SELECT concat_ws('|', realname, plandelta, plancorrect, plandelta1, plancorrect1, plandelta2,
                               plandelta3) FROM "BJ_ItemGetProp_v2"($1::int))",
                  {id.c_str()}),
        "Аренда|100.1235|-30.0000|100|-30|0.1235");

    // Uses the rounded 0.1235 as stored, so these values leave the plans unchanged and a refusal
    // in the cases below comes from the name or the missing right.
    const std::string plan = values({"100", "-30", "0.1235"});
    // Taken after the item is set up; the cases must leave the tables exactly in this state.
    const std::string before = digest();
    const struct {
        const char* user;
        std::string sql;
        const char* expected;
    } cases[] = {
        {"214", edit(id, "'Аренда'", values({"100", "-35", "0.1235", "5"})), "ok"},
        {"214", edit(id, "'Аренда'", values({"101", "-30", "0.1235"})),
            "Вы можете изменить у статьи \"Аренда\" только коррекцию"},
        {"214", edit(id, "'Склад'", plan), "Вы можете изменить у статьи \"Аренда\" только коррекцию"},
        {"213", edit(id, "'Склад'", values({"1", "2"})), "ok"},
        {"213", edit("NULL", "'Склад'", none), "У вас нет прав на операцию"},
        {"215", edit("NULL", "'Склад'", none), "ok"},
        {"215", edit(id, "'Склад'", plan), "У вас нет прав на операцию"},
        {"201", edit("NULL", "'  '", none), "Не введено название статьи"},
        {"201", edit(id, "NULL", none), "Не введено название статьи"},
        {"201", R"(SELECT "BJ_ObjAdd"(' ', 101, '2028-01-01', '2028-12-31', NULL, 2))", "Не введено название бюджета"},
        {"201", R"(SELECT "BJ_ObjAdd"('Новый', 101, NULL, NULL, NULL, 2))", "Не введен год бюджета"},
        {"201", R"(SELECT "BJ_ObjAdd"('Новый', 101, '2028-01-01', '2029-12-31', NULL, 2))",
            "Годовой бюджет длится с 1 января по 31 декабря одного года"},
        {"201", R"(SELECT "BJ_ObjEdit"(501, 'Год', 101, '2026-02-01', '2026-12-31'))",
            "Годовой бюджет длится с 1 января по 31 декабря одного года"},
    };
    for (const auto& c : cases) {
        const std::string got = outcome(c.user, c.sql);
        // rfind from position 0 is a prefix test, so a message may go on after the expected text.
        EXPECT_EQ(got.rfind(c.expected, 0), 0u) << c.user << ": " << c.sql << " -> " << got;
        EXPECT_EQ(digest(), before) << "rolled back: " << c.sql;
    }
    // A 103-only change of the corrections is stored.
    actAs("214");
    // Run outside outcome(), so it persists. The plans match the stored ones; the January
    // correction changes from -30 to -35 and February gains 5.
    PQclear(exec(edit(id, "'Аренда'", values({"100", "-35", "0.1235", "5"})).c_str()));
    EXPECT_EQ(list(R"(SELECT month || ':' || coalesce(plandelta::text, '-') || ':' || coalesce(plancorrect::text, '-')
                      FROM bj_item_month WHERE id_bj_item = $1::int ORDER BY month)",
                  {id.c_str()}),
        "1:100.0000:-35.0000,2:0.1235:5.0000");

    // A copy takes the months of isDirect items (703) only.
    actAs("201");
    // Budget 504 starts empty, so the month rows found in it come from the copy. Those of 701,
    // 702, 705 and the item added above, which are not isDirect, must be missing.
    PQclear(exec(R"(SELECT "BJ_Copy"(501, 504))"));
    EXPECT_EQ(list(R"(SELECT coalesce(i.name, '-') || ':' || m.month || ':' || coalesce(m.plandelta::text, '-') || ':'
                             || coalesce(m.plancorrect::text, '-')
                      FROM bj_item_month m JOIN bj_item i ON i.id_bj_item = m.id_bj_item
                      JOIN bj_tree t ON t.id_bj_tree = i.id_bj_tree WHERE t.id_bj_obj = 504 ORDER BY m.month)"),
        "Прочее:5:20.0000:-,Прочее:12:-:7.0000");
}

} // namespace
