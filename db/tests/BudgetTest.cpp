#include "TestDatabase.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101: account Касса, counterparty Бета with a representative. Budget
// 501 "Год" (2000-2099) with incomes 601 > 602 (item 701 "Продажи", plan 500,
// correction 50) and expenses 603 (account item 702 on Касса, plain item 703);
// budget 502 "Старый" (2001 only); budget 503 of business 102 with item 704.
// User 201 holds the money and offset rights, the visa rights and 110 in 101,
// and sees 102 (right 7); 202 holds 2 and 16 in 101 without 110; 203 only 7
// in 102.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login, lastname, firstname) VALUES (201, 'u1', 'Иванов', 'Иван'),
    (202, 'u2', 'Петров', 'Петр'), (203, 'u3', 'Сидоров', 'Сидор');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'nobudget'), (303, 'other');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202), (303, 203);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[2, 4, 7, 16, 19, 110]) f
UNION ALL SELECT 301, 102, 7 UNION ALL SELECT 303, 102, 7
UNION ALL SELECT 302, 101, f FROM unnest(ARRAY[2, 16]) f;
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1201, 102, 'Чужая касса');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4102, 101, 'Бета');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5102, 4102, 101, 'Бета');
INSERT INTO bj_obj (id_bj_obj, id_business, name, startdate, stopdate) VALUES
    (501, 101, 'Год', '2000-01-01', '2099-12-31'), (502, 101, 'Старый', '2001-01-01', '2001-12-31'),
    (503, 102, 'Чужой', '2000-01-01', '2099-12-31');
INSERT INTO bj_tree (id_bj_tree, id_bj_obj, name, pid, isdeb) VALUES (601, 501, 'Доходы', NULL, true),
    (602, 501, 'Основные', 601, true), (603, 501, 'Расходы', NULL, false), (604, 503, 'Доходы', NULL, true);
INSERT INTO bj_item (id_bj_item, id_bj_tree, name, id_acc, planin, plandelta, plancorrect) VALUES
    (701, 602, 'Продажи', NULL, NULL, 500, 50), (702, 603, NULL, 1101, 10, 90, NULL),
    (703, 603, 'Прочее', NULL, NULL, 20, NULL), (704, 604, 'Чужая', NULL, NULL, NULL, NULL);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class BudgetTest : public DatabaseTest {
protected:
    BudgetTest() { fixture = kFixture; }

    // An approved money operation of business 101 on 1 March 2026: 300 from
    // Бета into Касса (P) and 100 out of Касса to Бета (E).
    std::string money(bool in, const char* sum, const char* day = "2026-03-01 10:00")
    {
        const std::string id = scalar((std::string(R"(SELECT "OP_OperAdd_v2"(p_opervid => 2, p_id_business => 101,
                p_opertypein => )")
            + (in ? "true" : "false")
            + ", p_id_currencyoper => 11, p_id_acc => 1101, p_id_repr => 5102, p_pricefinoper => " + sum + ")")
                                          .c_str());
        PQclear(exec("UPDATE oper SET datecreate = $2::timestamp WHERE id_oper = $1::int", {id.c_str(), day}));
        PQclear(exec(R"(SELECT "OP_OperSetCheckDate_v2"($1::int, 1))", {id.c_str()}));
        return id;
    }

    std::string rows(const std::string& args)
    {
        return list("SELECT id_bj_obj || ':' || coalesce(id_operrel::text, '-') || ':' || notuse || ':' "
                    "|| coalesce(name, '-') || ':' || coalesce(id_oper::text, '-') "
                    "FROM \"BJ_GetItemByOper\"("
            + args + ")");
    }
};

// The rows of an operation: the business's budgets whose period holds its
// day, and any budget it is tied to, with the stored tie; a copy gets the
// source's ties without their ids; no business, a foreign operation or a
// foreign business give nothing.
TEST_F(BudgetTest, RowsOfAnOperation)
{
    const std::string p = money(true, "300");
    const std::string tie = scalar(R"(SELECT "BJ_OperRelEDIT"(NULL, 501, false, 701, $1::int))", {p.c_str()});
    PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(NULL, 502, true, NULL, $1::int))", {p.c_str()}));
    const struct {
        const char* user;
        std::string args;
        std::string expected;
    } cases[] = {
        {"201", p + ", 999, -1",
            "501:" + tie + ":false:Продажи:" + p + ",502:" + std::to_string(std::stoi(tie) + 1) + ":true:-:" + p},
        {"201", "-1, 101, -1", "501:-:false:-:-"},
        {"201", "-1, 101, " + p, "501:-:false:Продажи:-,502:-:true:-:-"},
        {"201", "-1, -1, " + p, ""},
        {"201", "-1, NULL, -1", ""},
        {"203", p + ", 101, -1", ""},
        {"203", "-1, 101, -1", ""},
    };
    for (const auto& c : cases) {
        actAs(c.user);
        EXPECT_EQ(rows(c.args), c.expected) << c.user << " " << c.args;
    }
}

// One tie per operation and budget, the budget taken from the item when not
// given (the journal's call), out of the budget without an item; refusals of
// foreign or mismatched budgets and items, and of a user without the kind's
// right.
TEST_F(BudgetTest, TieRules)
{
    const std::string p = money(true, "300");
    const char* id = p.c_str();
    PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(p_id_operrel => -1, p_id_bj_obj => -1, p_id_bj_item => 703,
                                            p_id_oper => $1::int))",
        {id}));
    PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(p_id_operrel => -1, p_id_bj_obj => 501, p_id_bj_item => NULL,
                                            p_id_oper => $1::int))",
        {id}));
    EXPECT_EQ(list("SELECT id_bj_obj || ':' || notuse || ':' || coalesce(id_bj_item::text, '-') FROM bj_oper_rel"),
        "501:true:-");

    const struct {
        const char* user;
        const char* budget;
        const char* item;
        const char* expected;
    } refusals[] = {
        {"201", "502", "701", "Статья \"Продажи\" не относится к выбранному бюджету"},
        {"201", "503", "NULL", "Бюджет \"Чужой\" относится к другому бизнесу, чем операция"},
        {"201", "-1", "704", "Бюджет \"Чужой\" относится к другому бизнесу, чем операция"},
        {"201", "-1", "NULL", "Не указан бюджет"},
        {"201", "501", "9999", "Статья бюджета 9999 не найдена"},
        {"202", "503", "NULL", "Бюджет 503 не найден"},
        {"203", "501", "701", "Операция"},
    };
    for (const auto& r : refusals) {
        actAs(r.user);
        const std::string msg
            = failure(std::string(R"(SELECT "BJ_OperRelEDIT"(-1, )") + r.budget + ", NULL, " + r.item + ", " + p + ")");
        EXPECT_EQ(msg.rfind(r.expected, 0), 0u) << r.user << " " << r.budget << " " << r.item << ": " << msg;
    }
    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT "BJ_OperRelEDIT"(-1, 501, NULL, 701, $1::int) > 0)", {id}), "t");
}

// The tree: sections total their subtree; execution by tie, by account and by
// side; a tie "out of this budget" counts nowhere; mode 0 lists sections
// only; without right 110 the figures stay empty.
TEST_F(BudgetTest, TreeFigures)
{
    const std::string p = money(true, "300");
    const std::string e = money(false, "100");
    const std::string x = money(false, "40");
    PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(-1, 501, NULL, 701, $1::int))", {p.c_str()}));
    PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(-1, 501, true, NULL, $1::int))", {x.c_str()}));
    const std::string q = "SELECT coalesce(id_bj_tree::text, 'i' || id_bj_item) || ':' || coalesce(pid::text, '-') "
                          "|| ':' || name || ':' || coalesce(aplan::text, '-') || ':' || coalesce(s_pay::text, '-') "
                          "|| ':' || coalesce(trez::text, '-') FROM \"BJ_TreeGetList\"(501, ";
    EXPECT_EQ(list(q + "NULL, 10, NULL, NULL)"),
        "601:-:Доходы:550:300:250,602:601:Основные:550:300:250,i701:602:Продажи:550:300:250,"
        "603:-:Расходы:120:100:20,i702:603:Касса:100:100:0,i703:603:Прочее:20:-:20");
    EXPECT_EQ(list(q + "NULL, 0, NULL, NULL)"),
        "601:-:Доходы:550:300:250,602:601:Основные:550:300:250,"
        "603:-:Расходы:120:100:20");
    EXPECT_EQ(list(q + "NULL, 10, NULL, '2026-02-28 23:59:59.999')"),
        "601:-:Доходы:550:-:550,602:601:Основные:550:-:550,i701:602:Продажи:550:-:550,"
        "603:-:Расходы:120:-:120,i702:603:Касса:100:-:100,i703:603:Прочее:20:-:20");
    EXPECT_EQ(list("SELECT name FROM \"BJ_TreeGetList\"(501, false, 10, " + e + ", NULL) WHERE s_pay IS NOT NULL"),
        "Расходы,Касса");
    actAs("202");
    EXPECT_EQ(list(q + "true, 10, NULL, NULL)"), "601:-:Доходы:-:-:-,602:601:Основные:-:-:-,i701:602:Продажи:-:-:-");
    actAs("203");
    EXPECT_EQ(list(q + "NULL, 10, NULL, NULL)"), "");
}

// One table over a small fixture, recomputed here: an item's execution from
// the operations below (an account item by its account, a counterparty item
// by its counterparty, a plain item by its tie, each on its side; "out of this
// budget" nowhere; up to @DateRep; only @id_Oper), every section the sum of
// its children in every column, Trez = APlan - (S_Pay + S_Off), and the
// detail of every item adding up to its row.
TEST_F(BudgetTest, FiguresAddUp)
{
    PQclear(
        exec("INSERT INTO bj_item (id_bj_item, id_bj_tree, id_contragent, plandelta) VALUES (705, 601, 4102, 200)"));
    struct Op {
        std::string id;
        bool in;
        double value;
        bool offset;
        int tie; // item, 0 none, -1 out of the budget
        const char* day;
    };
    std::vector<Op> ops = {
        {"", true, 300, false, 701, "2026-03-01 10:00"},
        {"", false, 100, false, 0, "2026-03-01 11:00"},
        {"", false, 40, false, -1, "2026-03-02 10:00"},
        {"", true, 70, true, 701, "2026-03-20 10:00"},
        {"", false, 25, false, 703, "2026-03-20 11:00"},
    };
    for (auto& o : ops) {
        o.id = money(o.in, std::to_string(int(o.value)).c_str(), o.day);
        if (o.offset)
            PQclear(exec("UPDATE oper SET opervid = 4 WHERE id_oper = $1::int", {o.id.c_str()}));
        if (o.tie != 0)
            PQclear(exec(R"(SELECT "BJ_OperRelEDIT"(-1, 501, $2::int < 0, nullif(greatest($2::int, 0), 0), $1::int))",
                {o.id.c_str(), std::to_string(o.tie).c_str()}));
    }
    // Items: id -> side, account, counterparty (every operation is on Касса with Бета).
    struct Item {
        bool deb;
        bool acc;
        bool ca;
    };
    const std::map<int, Item> items = {{701, {true, false, false}}, {702, {false, true, false}},
        {703, {false, false, false}}, {705, {true, false, true}}};

    struct Case {
        const char* side;
        std::string oper;
        const char* dateRep;
    };
    const Case cases[] = {
        {"NULL", "NULL", "NULL"},
        {"NULL", "NULL", "'2026-03-10 23:59:59.999'"},
        {"NULL", ops[4].id, "NULL"},
        {"true", "NULL", "NULL"},
        {"false", "NULL", "NULL"},
    };
    const auto num = [](const std::string& v) { return v.empty() ? 0.0 : std::stod(v); };
    for (const auto& c : cases) {
        const std::string args = std::string(c.side) + ", 10, " + c.oper + ", " + c.dateRep;
        SCOPED_TRACE(args);
        struct Row {
            int section, item, pid;
            bool deb;
            std::string acc, ca;
            double v[7]; // planin, plandelta, plancorrect, aplan, s_pay, s_off, trez
            bool pay, off;
        };
        std::vector<Row> rows;
        // Every value as text, an empty one as "".
        std::string fields = "coalesce(id_bj_tree, 0), coalesce(id_bj_item, 0), coalesce(pid, 0), isdeb";
        for (const char* f :
            {"id_acc", "id_contragent", "planin", "plandelta", "plancorrect", "aplan", "s_pay", "s_off", "trez"})
            fields += std::string(", coalesce(") + f + "::text, '')";
        for (const auto& line : column("SELECT concat_ws('|', " + fields
                 + ", s_pay IS NOT NULL, s_off IS NOT NULL) FROM \"BJ_TreeGetList\"(501, " + args + ")")) {
            std::vector<std::string> f;
            std::stringstream in(line);
            for (std::string x; std::getline(in, x, '|');)
                f.push_back(x);
            ASSERT_EQ(f.size(), 15u) << line;
            Row r{std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), f[3] == "t", f[4], f[5], {}, f[13] == "t",
                f[14] == "t"};
            for (int k = 0; k < 7; ++k)
                r.v[k] = num(f[6 + k]);
            rows.push_back(r);
        }
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows) {
            if (std::string(c.side) != "NULL") {
                EXPECT_EQ(r.deb, std::string(c.side) == "true");
            }
            EXPECT_NEAR(r.v[6], r.v[3] - (r.v[4] + r.v[5]), 0.005) << r.section << "/" << r.item;
            if (r.item == 0) {
                for (int k = 0; k < 7; ++k) {
                    double sum = 0;
                    for (const auto& ch : rows)
                        if (ch.pid == r.section && ch.deb == r.deb && !(ch.item == 0 && ch.section == r.section))
                            sum += ch.v[k];
                    EXPECT_NEAR(r.v[k], sum, 0.005) << "section " << r.section << " column " << k;
                }
                continue;
            }
            const Item& it = items.at(r.item);
            double pay = 0, off = 0;
            for (const auto& o : ops) {
                const bool counts = o.in == it.deb && o.tie >= 0 && (it.acc || it.ca || o.tie == r.item)
                    && (std::string(c.dateRep) == "NULL" || std::string(o.day) < "2026-03-11")
                    && (c.oper == "NULL" || c.oper == o.id);
                (o.offset ? off : pay) += counts ? o.value : 0;
            }
            EXPECT_NEAR(r.v[4], pay, 0.005) << "item " << r.item;
            EXPECT_NEAR(r.v[5], off, 0.005) << "item " << r.item;
            EXPECT_EQ(r.pay, pay != 0) << "item " << r.item;
            // The detail as the tree asks it: an object's item without its id.
            const std::string det
                = "SELECT coalesce(sum(s_pay), 0) || '|' || coalesce(sum(s_off), 0) || '|' || count(*) "
                  "FROM \"BJ_TreeGet_Det\"(501, "
                + (r.acc.empty() ? "NULL" : r.acc) + ", " + (r.ca.empty() ? "NULL" : r.ca) + ", "
                + (r.acc.empty() && r.ca.empty() ? std::to_string(r.item) : "NULL") + ", " + c.oper + ", " + c.dateRep
                + ")";
            const std::string got = scalar(det.c_str());
            const auto bar = got.find('|');
            EXPECT_NEAR(std::stod(got.substr(0, bar)), r.v[4], 0.005) << "detail of " << r.item;
            EXPECT_NEAR(std::stod(got.substr(bar + 1, got.rfind('|') - bar - 1)), r.v[5], 0.005)
                << "detail of " << r.item;
        }
    }
}

} // namespace
