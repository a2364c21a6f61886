/*
 * Compares, character by character, the query texts BuildSearchDisplay makes for showing a search
 * to the user, in the SQL Server dialect with the values written into the text. Each test fills a
 * SearchRequest, passes it with the loaded model through the fixture and reads the parts of the
 * SearchDisplay: one query per condition group, a line of external parameters per group, and one
 * summary query. Spaces and \r\n belong to the expected result, so a change of layout alone fails
 * these tests.
 */
#include "FltSqlText.h"
#include "FilterModel.h"
#include "FltCondKinds.h"
#include "SearchRequest.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::filter;
using namespace qrt::filter::test;

namespace {

// Two spaces follow SELECT; the expected texts keep them as they are.
const QString kHead = QStringLiteral("SELECT  T1.ID_Oper FROM \r\nop_rows T1 (NOLOCK)\r\n");
const QString kJoinCa = QStringLiteral("LEFT JOIN ref_ca T2 (NOLOCK) ON T1.id_ca = T2.id\r\n");

class Display : public ::testing::Test {
protected:
    Display() { LoadTestModel(model); }
    SearchDisplay display(const SearchRequest& q) { return BuildSearchDisplay(q, model); }
    // The four empty parts are groups, levels, totals and node. A request without groups still
    // yields one query, so index 0 exists even when general is empty.
    QString where(const QList<SearchCond>& general) { return display({general, {}, {}, {}, {}}).groupQueries.at(0); }
    TTaskMasterClass model;
};

} // namespace

// Each case is one rule of the text. No conditions give 1=1, so WHERE is never left bare. A quote
// is doubled, list items are trimmed, and " 12,50 " becomes 12.5. Equality on a whole day cuts the
// time off the column. A negative test on goods lines becomes NOT EXISTS around the positive one,
// so an operation with one matching line drops out; its value "not <>" must come through
// untouched. Two conditions on one relation share a single join.
TEST_F(Display, GroupQueriesAsTheViewerShowsThem)
{
    // Dates travel as day numbers: 45292 is 2024-01-01 and 45322, thirty days later, is
    // 2024-01-31. As an upper bound a whole day runs to 23:59:59, while 45322,5 means noon and is
    // used as given.
    const QString day = QStringLiteral("45292"), lastDay = QStringLiteral("45322");
    struct Case {
        QList<SearchCond> conds;
        QString text;
    } cases[] = {
        {{}, kHead + QStringLiteral("WHERE\r\n1=1\r\n")},
        {{{RelOper, PropComment, CondEqual, QStringLiteral("O'Brien"), {}}},
            kHead + QStringLiteral("WHERE\r\nISNULL(T1.op_comment,'')='O''Brien'\r\n")},
        {{{RelOper, PropComment, CondEmpty, {}, {}}}, kHead + QStringLiteral("WHERE\r\nT1.op_comment IS NULL\r\n")},
        {{{RelOper, PropDate, CondBetween, day, lastDay}},
            kHead + QStringLiteral("WHERE\r\nT1.op_date BETWEEN '2024.01.01' AND '2024.01.31 23:59:59'\r\n")},
        {{{RelOper, PropDate, CondBetween, day, QStringLiteral("45322,5")}},
            kHead + QStringLiteral("WHERE\r\nT1.op_date BETWEEN '2024.01.01' AND '2024.01.31 12:00:00'\r\n")},
        {{{RelOper, PropDate, CondEqual, day, {}}},
            kHead + QStringLiteral("WHERE\r\nCAST(CONVERT(VARCHAR, T1.op_date, 1) AS DATETIME)='2024.01.01'\r\n")},
        {{{RelOper, PropSum, CondGreater, QStringLiteral(" 12,50 "), {}}},
            kHead + QStringLiteral("WHERE\r\nT1.op_sum>12.5\r\n")},
        {{{RelCa, PropCaName, CondInList, QStringLiteral("a;b;c"), {}}},
            kHead + kJoinCa + QStringLiteral("WHERE\r\nISNULL(T2.name,'') IN ('a','b','c')\r\n")},
        {{{RelCa, PropCaName, CondNotInList, QStringLiteral("a; b; c"), {}}},
            kHead + kJoinCa + QStringLiteral("WHERE\r\nISNULL(T2.name,'') NOT IN ('a','b','c')\r\n")},
        {{{RelWare, PropWareName, CondNotEqual, QStringLiteral("not <>"), {}}},
            kHead
                + QStringLiteral("WHERE\r\nNOT  EXISTS(SELECT * FROM op_ware T4 (NOLOCK) WHERE T1.ID_Oper = T4.ID_Oper"
                                 " AND ISNULL(T4.ware_name,'')='not <>')\r\n")},
        {{{RelCa, PropCaName, CondEqual, QStringLiteral("a"), {}},
             {RelCa, PropCaInn, CondContains, QStringLiteral("7"), {}}},
            kHead + kJoinCa
                + QStringLiteral("WHERE\r\nISNULL(T2.name,'')='a' AND\r\nISNULL(T2.inn,'') LIKE '%7%'\r\n")},
        // A test on a relation's objects reads its parent's column: the
        // parent is joined, the relation itself is not.
        {{{RelCaGroup, std::nullopt, CondInList, QStringLiteral("4;5"), {}}},
            kHead + kJoinCa + QStringLiteral("WHERE\r\nT2.id_group IN (4,5)\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(where(c.conds), c.text) << c.text.toStdString();
}

// The condition leaves no trace in WHERE, which falls back to 1=1. It goes to groupExtParams under
// the same index as its query, named by the relation's key field id_bsn.
TEST_F(Display, ExternalParameterIsALineBesideTheQuery)
{
    const SearchDisplay d = display({{{RelBsn, std::nullopt, CondInList, QStringLiteral("3;7"), {}}}, {}, {}, {}, {}});
    EXPECT_EQ(d.groupQueries.at(0), kHead + QStringLiteral("WHERE\r\n1=1\r\n"));
    EXPECT_EQ(d.groupExtParams.at(0), QStringLiteral("id_bsn</>0</> IN (3,7)</>"));
}

// The group's own conditions come first and the general ones after them. Joins are worked out per
// query: the second group does not touch the counterparty, so its text has no ref_ca.
TEST_F(Display, EveryGroupCarriesTheGeneralConditions)
{
    SearchRequest q;
    q.general = {{RelOper, PropComment, CondContains, QStringLiteral("x"), {}}};
    q.groups = {{{RelCa, PropCaName, CondEqual, QStringLiteral("a"), {}}},
        {{RelOper, PropQty, CondGreater, QStringLiteral("5"), {}}}};
    const SearchDisplay d = display(q);
    ASSERT_EQ(d.groupQueries.size(), 2);
    EXPECT_EQ(d.groupQueries[0],
        kHead + kJoinCa
            + QStringLiteral("WHERE\r\nISNULL(T2.name,'')='a' AND\r\nISNULL(T1.op_comment,'') LIKE '%x%'\r\n"));
    EXPECT_EQ(
        d.groupQueries[1], kHead + QStringLiteral("WHERE\r\nT1.qty>5 AND\r\nISNULL(T1.op_comment,'') LIKE '%x%'\r\n"));
    EXPECT_TRUE(d.treeQuery.isEmpty());
}

// The summary reads its rows through #Tmp2, so the general condition on the comment does not
// appear in it. A null id_OperWare in #Tmp2 matches every row of the operation, any other value
// just its own row.
TEST_F(Display, SummaryQueries)
{
    const QString tmp = QStringLiteral("JOIN #Tmp2 T ON T1.ID_Oper = T.ID_Oper AND T1.is_Mirr = T.is_Mirr"
                                       " AND (T.id_OperWare IS NULL OR T1.id_OperWare = T.id_OperWare)\r\n");
    SearchRequest q;
    q.general = {{RelOper, PropComment, CondNotEmpty, {}, {}}};
    q.aggs = {{RelOper, PropSum, AggSum}};
    // Without levels the total is one row over everything, hence no GROUP BY or ORDER BY. F0, F1
    // and so on are numbered by the total's place in aggs.
    EXPECT_EQ(
        display(q).treeQuery, QStringLiteral("SELECT\r\nF0=SUM(T1.op_sum)\r\nFROM\r\nop_rows T1 (NOLOCK)\r\n") + tmp);
    // The group level's parent is joined before it.
    q.levels = {{RelCaGroup, std::nullopt}, {RelOper, PropDate}};
    q.aggs.append({RelOper, PropQty, AggCount});
    EXPECT_EQ(display(q).treeQuery,
        QStringLiteral("SELECT\r\n T3.name, \r\n T1.op_date, \r\nF0=SUM(T1.op_sum), \r\nF1=COUNT(T1.qty)\r\nFROM\r\n"
                       "op_rows T1 (NOLOCK)\r\n")
            + kJoinCa + QStringLiteral("LEFT JOIN ref_ca_group T3 (NOLOCK) ON T2.id_group = T3.id\r\n") + tmp
            + QStringLiteral("GROUP BY\r\n T3.name, \r\n T1.op_date\r\nORDER BY\r\n1, \r\n2\r\n"));
}

// A node entry is a level's index and its value. Level 0 has no property, so the value is compared
// with the group's name column and not its key; a null value must become IS NULL, since an
// equality with null finds nothing. With a node set, the summary query stays empty although levels
// are given.
TEST_F(Display, DrillDownTestsTheNodeValue)
{
    SearchRequest q;
    q.general = {{RelOper, PropQty, CondGreater, QStringLiteral("1"), {}}};
    q.levels = {{RelCaGroup, std::nullopt}, {RelOper, PropComment}};
    q.node = {{0, QVariant(QStringLiteral("Опт"))}, {1, nullValue()}};
    const SearchDisplay d = display(q);
    EXPECT_EQ(d.groupQueries.at(0),
        kHead + kJoinCa
            + QStringLiteral("LEFT JOIN ref_ca_group T3 (NOLOCK) ON T2.id_group = T3.id\r\nWHERE\r\nT1.qty>1 AND\r\n"
                             "ISNULL(T3.name,'')='Опт' AND\r\nT1.op_comment IS NULL\r\n"));
    EXPECT_TRUE(d.treeQuery.isEmpty());
}
