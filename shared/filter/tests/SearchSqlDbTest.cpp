/*
 * Runs the statements of BuildSafeSearch on a PostgreSQL database and compares the rows that come
 * back, so it tests what the SQL means and not how it is written. A test builds a SearchRequest,
 * found() turns it into a sorted list of operation numbers, and rows() executes any statement with
 * its binds and flattens the result to strings. The model and the options are members shared by
 * all calls within a test. Changing them, or the table contents, affects every search built or run
 * afterwards in the same test.
 */
#include "FilterModel.h"
#include "FltCondKinds.h"
#include "SearchRequest.h"
#include "SearchSql.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::filter;
using namespace qrt::filter::test;

namespace {

// The test model's tables in a schema of their own. Operation 4 belongs to
// business 2, which the searches below may not see.
const char* const kTables = R"sql(
CREATE SCHEMA fltt;
CREATE TABLE fltt.ref_ca_group (id int PRIMARY KEY, name text);
CREATE TABLE fltt.ref_ca (id int PRIMARY KEY, name text, inn text, id_group int);
CREATE TABLE fltt.op_rows ("ID_Oper" int, "is_Mirr" bool, "id_OperWare" int, id_business int, op_comment text,
  op_sum numeric, op_date timestamp, qty int8, checked bool, id_ca int, id_ca2 int, other text, "Dig1" numeric);
CREATE TABLE fltt.op_ware ("ID_Oper" int, ware_name text, qty numeric);
INSERT INTO fltt.ref_ca_group VALUES (10, 'Опт'), (20, 'Розница');
INSERT INTO fltt.ref_ca VALUES (1, 'Альфа', '7701', 10), (2, 'Бета', '7702', 10), (3, 'Гамма', NULL, 20);
INSERT INTO fltt.op_rows ("ID_Oper", "is_Mirr", id_business, op_comment, op_sum, op_date, qty, checked, id_ca) VALUES
  (1, false, 1, 'Оплата 50% аванса', 100, '2024-01-01 10:00', 1, true, 1),
  (2, false, 1, 'Оплата 50 аванса', 200, '2024-01-31 23:59:59.5', 2, false, 2),
  (3, false, 1, E'a''; DROP TABLE fltt.op_rows; -- */ \\ "b', 300, '2024-02-01', 3, NULL, NULL),
  (4, false, 2, 'Оплата 50% аванса', 400, '2024-01-05', 4, true, 1),
  (5, false, 1, NULL, 50, '2023-12-31', 5, false, 3);
INSERT INTO fltt.op_ware VALUES (1, 'Гвозди', 1), (2, 'Шурупы', 2), (2, 'Гвозди', 3);
)sql";

class SearchOnPostgres : public qrt::test::DatabaseTest {
protected:
    SearchOnPostgres()
    {
        // Set in the constructor because GoogleTest runs it before SetUp, so the script is in
        // place when the base class prepares the test.
        fixture = kTables;
        LoadTestModel(model);
        // The model names its tables without a schema. The prefix makes each name "fltt.op_rows"
        // and the like, which is quoted part by part when the statement is built.
        for (int i = 0; i < model.ObjCount(); ++i)
            model.GetObj(i)->TableName.prepend(QStringLiteral("fltt."));
        // With business 1 alone allowed, operation 4 must be absent from every result, though its
        // comment and sum match many of the conditions.
        options.businesses = {1};
    }

    // Every row of a statement, its columns joined by "|", NULL as "-".
    std::vector<std::string> rows(const QString& sql, const QList<SqlBind>& binds)
    {
        // texts owns the UTF-8 bytes and values merely points into them, so texts is filled
        // completely first and must live until PQexecParams has returned.
        std::vector<QByteArray> texts;
        for (const SqlBind& b : binds)
            texts.push_back(b.text.toUtf8());
        std::vector<const char*> values;
        for (const QByteArray& t : texts)
            values.push_back(t.constData());
        // No parameter types are passed: the casts in the statement, such as $2::text, settle
        // them. Null lengths and formats mean zero-terminated text, and the last 0 asks for text
        // results. The bind at index 0 is $1.
        PGresult* r = PQexecParams(
            conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        std::vector<std::string> out;
        // EXPECT is used since ASSERT cannot stand in a function that returns a value. After an
        // error the result has no tuples, so the loops are skipped and the result is still freed.
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r) << sql.toStdString();
        for (int i = 0; i < PQntuples(r); ++i) {
            std::string row;
            for (int c = 0; c < PQnfields(r); ++c)
                row += (c ? "|" : "") + std::string(PQgetisnull(r, i, c) ? "-" : PQgetvalue(r, i, c));
            out.push_back(row);
        }
        PQclear(r);
        return out;
    }
    // The operations found, ascending, joined by ",".
    std::string found(const SearchRequest& q)
    {
        // The search statement is wrapped as a subquery. DISTINCT is needed because one operation
        // can have several rows, by goods line or by is_Mirr, and the tests compare operation
        // numbers.
        const SafeSearch s = BuildSafeSearch(q, model, options);
        std::string ids;
        for (const std::string& id :
            rows(QStringLiteral("SELECT DISTINCT \"ID_Oper\" FROM (%1) f ORDER BY 1").arg(s.found.text), s.found.binds))
            ids += (ids.empty() ? "" : ",") + id;
        return ids;
    }
    std::string found(const QList<SearchCond>& general) { return found(SearchRequest{general, {}, {}, {}, {}}); }

    TTaskMasterClass model;
    SearchOptions options;
};

SearchCond cond(int rel, std::optional<int> prop, int code, const QString& par1 = {}, const QString& par2 = {})
{
    return {rel, prop, code, par1, par2};
}

} // namespace

// Values are matched whatever their case. A null comment passes the negative tests, so operation 5
// is found by "not contains" and "not equal". A null checked is neither yes nor no, so operation 3
// is in neither list. For goods lines "not equal" means no line is equal: operation 2 has one such
// line beside another and drops out, while 3 and 5 have no lines and pass.
TEST_F(SearchOnPostgres, ConditionsFindTheirRows)
{
    // This is the comment of operation 3, letter for letter. It holds a quote, a backslash and an
    // underscore, so it is found whole only if the value arrives unchanged and its pattern
    // characters are escaped.
    const QString nasty = QStringLiteral("a'; DROP TABLE fltt.op_rows; -- */ \\ \"b");
    // Without a property the condition tests the object's own number: "1;3" on RelCa compares the
    // operation's id_ca.
    const std::optional<int> none;
    // Pattern signs count as plain characters: "50%" finds operation 1 alone, "50" finds 1 and 2.
    // Whole days include their last moment: up to 45322 takes in operation 2 at 23:59:59.5 on 31
    // January, up to 45322,5 (noon) does not, and "greater than 45322" starts with 1 February.
    struct Case {
        QList<SearchCond> conds;
        const char* ids;
    } cases[] = {
        {{cond(RelOper, PropComment, CondContains, "50%")}, "1"},
        {{cond(RelOper, PropComment, CondContains, "50")}, "1,2"},
        {{cond(RelOper, PropComment, CondContains, "_")}, "3"},
        {{cond(RelOper, PropComment, CondContains, "50_")}, ""},
        {{cond(RelOper, PropComment, CondNotContains, "%")}, "2,3,5"},
        {{cond(RelOper, PropComment, CondEqual, nasty)}, "3"},
        {{cond(RelOper, PropComment, CondContains, nasty)}, "3"},
        {{cond(RelOper, PropComment, CondBegins, "a'; DROP")}, "3"},
        {{cond(RelOper, PropComment, CondEnds, "\\ \"b")}, "3"},
        {{cond(RelOper, PropComment, CondEqual, "оплата 50 АВАНСА")}, "2"},
        {{cond(RelOper, PropComment, CondInList, "ОПЛАТА 50 аванса; x")}, "2"},
        {{cond(RelOper, PropComment, CondNotEqual, "Оплата 50 аванса")}, "1,3,5"},
        {{cond(RelOper, PropComment, CondEmpty)}, "5"},
        {{cond(RelOper, PropDate, CondBetween, "45292", "45322")}, "1,2"},
        {{cond(RelOper, PropDate, CondNotBetween, "45292", "45322")}, "3,5"},
        {{cond(RelOper, PropDate, CondBetween, "45292", "45322,5")}, "1"},
        {{cond(RelOper, PropDate, CondEqual, "45292")}, "1"},
        {{cond(RelOper, PropDate, CondInList, "45292;45323")}, "1,3"},
        {{cond(RelOper, PropDate, CondGreater, "45322")}, "3"},
        {{cond(RelOper, PropDate, CondLess, "45292,5")}, "1,5"},
        {{cond(RelOper, PropSum, CondBetween, "100", "200,0")}, "1,2"},
        {{cond(RelOper, PropQty, CondNotInList, "1; 3")}, "2,5"},
        {{cond(RelOper, PropChecked, CondYes)}, "1"},
        {{cond(RelOper, PropChecked, CondNo)}, "2,5"},
        {{cond(RelCa, none, CondInList, "1;3")}, "1,5"},
        {{cond(RelCa, none, CondEmpty)}, "3"},
        {{cond(RelCa, PropCaInn, CondBegins, "77")}, "1,2"},
        {{cond(RelCaGroup, PropGroupName, CondEqual, "опт")}, "1,2"},
        {{cond(RelCaGroup, none, CondEqual, "20")}, "5"},
        {{cond(RelWare, PropWareName, CondNotEqual, "гвозди")}, "3,5"},
        {{cond(RelWare, PropWareName, CondContains, "шуруп")}, "2"},
        {{cond(RelWare, PropWareQty, CondInList, "1;2")}, "1,2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.conds), c.ids) << c.conds.first().par1.toStdString();
    // All five rows are still there, so the DROP TABLE inside the searched values was handled as
    // data.
    EXPECT_EQ(scalar("SELECT count(*) FROM fltt.op_rows"), "5");
}

// Follows one request through its three uses. A sum of at least 100 leaves operations 1, 2 and 3;
// the first group finds 1, the second 1 and 2, and their union is 1 and 2. The tree must total
// exactly these operations, and opening a node must list the ones its row was made of.
TEST_F(SearchOnPostgres, GroupsUnionTheTreeTotalsAndTheDrillDownAgree)
{
    SearchRequest q;
    q.general = {cond(RelOper, PropSum, CondGreaterEq, "100")};
    q.groups = {{cond(RelCa, std::nullopt, CondEqual, "1")}, {cond(RelOper, PropComment, CondContains, "аванса")}};
    EXPECT_EQ(found(q), "1,2");
    // Without groups the general conditions alone.
    EXPECT_EQ(found(q.general), "1,2,3");

    q.levels = {{RelCaGroup, std::nullopt}};
    q.aggs = {{RelOper, PropSum, AggSum}, {RelOper, PropSum, AggAvg}, {RelOper, PropQty, AggCount},
        {RelOper, PropDate, AggMax}};
    const SafeSearch s = BuildSafeSearch(q, model, options);
    // 100 + 200 = 300, average 150, two quantities, latest date. Operation 1 is in both groups but
    // is summed once. The last column was not asked for: it is the count of values behind the
    // average.
    EXPECT_EQ(rows(s.tree.text, s.tree.binds),
        (std::vector<std::string>{"Опт|300|150.0000000000000000|2|2024-01-31 23:59:59.5|2"}));
    // Without groups operation 3 comes in. It has no counterparty, so it forms a node with a null
    // name, which PostgreSQL sorts last in ascending order.
    q.groups.clear();
    const SafeSearch all = BuildSafeSearch(q, model, options);
    EXPECT_EQ(rows(all.tree.text, all.tree.binds),
        (std::vector<std::string>{"Опт|300|150.0000000000000000|2|2024-01-31 23:59:59.5|2",
            "-|300|300.0000000000000000|1|2024-02-01 00:00:00|1"}));
    // The nodes' operations: the tree's rows, node by node.
    q.node = {{0, QVariant(QStringLiteral("Опт"))}};
    EXPECT_EQ(found(q), "1,2");
    // The null node is a real node and lists its operation; leaving node empty would mean no
    // drill-down at all.
    q.node = {{0, nullValue()}};
    EXPECT_EQ(found(q), "3");
}

// One query is summed straight over its filtered join, several over the union
// of their rows: the same rows give the same totals either way, goods lines
// of an operation counted only where they match.
TEST_F(SearchOnPostgres, TheTreeOfOneQueryEqualsTheTreeOfTheUnion)
{
    // Operation 6 gets three rows that differ by line number, is_Mirr or counterparty, and
    // operation 7 one row without a line number. Together they exercise each part of the key by
    // which the union's rows are joined back.
    PQclear(exec(R"sql(INSERT INTO fltt.op_rows ("ID_Oper", "is_Mirr", "id_OperWare", id_business, op_comment, op_sum,
        op_date, qty, id_ca) VALUES (6, false, 61, 1, 'строка', 120, '2024-01-02', 1, 1),
        (6, false, 62, 1, 'строка', 90, '2024-01-02', 2, 1), (6, true, 61, 1, 'строка', 120, '2024-01-02', 1, 3),
        (7, false, NULL, 1, 'без строк', 500, '2024-01-03', 4, 3))sql"));
    SearchRequest q;
    q.general = {cond(RelOper, PropSum, CondGreaterEq, "100")};
    q.groups = {{cond(RelCa, std::nullopt, CondInList, "1;3")}};
    q.levels = {{RelCaGroup, std::nullopt}, {RelCa, std::nullopt}};
    q.aggs = {{RelOper, PropSum, AggSum}, {RelOper, PropSum, AggAvg}, {RelOper, PropQty, AggCount}};
    const SafeSearch single = BuildSafeSearch(q, model, options);
    // These two assertions make sure that both forms are really compared; if one changed shape,
    // equal totals would prove nothing.
    ASSERT_FALSE(single.tree.text.contains(QStringLiteral("UNION")));
    // The same group twice finds the same rows twice. UNION drops the repeats, nulls in
    // id_OperWare included; otherwise each row would join twice and the sums would double.
    q.groups.append(q.groups.first());
    const SafeSearch twice = BuildSafeSearch(q, model, options);
    ASSERT_TRUE(twice.tree.text.contains(QStringLiteral("UNION")));
    const std::vector<std::string> expected{
        "Опт|Альфа|220|110.0000000000000000|2|2", "Розница|Гамма|620|310.0000000000000000|2|2"};
    EXPECT_EQ(rows(single.tree.text, single.tree.binds), expected);
    EXPECT_EQ(rows(twice.tree.text, twice.tree.binds), expected);
}

// A goods line total beside the operations' own: the lines are summed per
// node over its operations, each once, and the operations' totals stay
// what they are without it (operation 2 has two lines).
TEST_F(SearchOnPostgres, ADetailTotalLeavesTheOperationsTotalsAlone)
{
    SearchRequest q;
    q.general = {cond(RelOper, PropSum, CondGreaterEq, "100")};
    q.levels = {{RelCaGroup, std::nullopt}};
    q.aggs = {{RelOper, PropSum, AggSum}, {RelOper, PropSum, AggCount}};
    const std::vector<std::string> own{"Опт|300|2", "-|300|1"};
    SafeSearch s = BuildSafeSearch(q, model, options);
    // The totals without goods lines are fixed first, so that the comparison below shows whether
    // adding them changes the first columns.
    ASSERT_EQ(rows(s.tree.text, s.tree.binds), own);

    q.aggs = {{RelOper, PropSum, AggSum}, {RelOper, PropSum, AggCount}, {RelWare, PropWareQty, AggSum},
        {RelWare, PropWareQty, AggCount}, {RelWare, PropWareQty, AggAvg}};
    // Operation 1 has a line of 1, operation 2 lines of 2 and 3: sum 6, count 3, average 2, and 3
    // again as the count behind the average. Joining the lines would count the 200 of operation 2
    // twice and give 500. Operation 3 has no lines: its sum and average are null, its counts 0.
    const std::vector<std::string> expected{"Опт|300|2|6|3|2.0000000000000000|3", "-|300|1|-|0|-|0"};
    s = BuildSafeSearch(q, model, options);
    EXPECT_EQ(rows(s.tree.text, s.tree.binds), expected);
    // The union of groups gives the same.
    q.groups = {{cond(RelOper, PropSum, CondGreater, "0")}, {cond(RelOper, PropComment, CondEmpty)}};
    s = BuildSafeSearch(q, model, options);
    EXPECT_EQ(rows(s.tree.text, s.tree.binds), expected);
}

// The objects a user limited to permits may see bound as lists: rows of
// another counterparty, or of an account outside the list on either side,
// are left out; a row without one passes.
TEST_F(SearchOnPostgres, RowsOfObjectsOutOfSightAreLeftOut)
{
    // Operation 1 gets account 7 on one side, operation 2 account 8 on the other; all other
    // account cells stay null.
    for (const char* sql : {"ALTER TABLE fltt.op_rows ADD COLUMN id_acc int, ADD COLUMN id_acc_ext int",
             "UPDATE fltt.op_rows SET id_acc = 7 WHERE \"ID_Oper\" = 1",
             "UPDATE fltt.op_rows SET id_acc_ext = 8 WHERE \"ID_Oper\" = 2"})
        PQclear(exec(sql));
    const QList<SearchCond> all{cond(RelOper, PropSum, CondGreater, "0")};
    // Taken before any limit is set, this shows that what disappears later is due to visibleOnly.
    EXPECT_EQ(found(all), "1,2,3,5");
    // Each entry pairs columns with the numbers allowed in them, and a row must pass every column
    // of every entry. Operation 5 falls by counterparty 3, operation 2 by account 8, and operation
    // 3 passes with nulls throughout.
    options.visibleOnly
        = {{{QStringLiteral("id_ca")}, {1, 2}}, {{QStringLiteral("id_acc"), QStringLiteral("id_acc_ext")}, {7}}};
    EXPECT_EQ(found(all), "1,3");
    // An empty list allows no number at all and does not mean "no limit": operation 1 with account
    // 7 is now out as well.
    options.visibleOnly[1].ids = {};
    EXPECT_EQ(found(all), "3");
}
