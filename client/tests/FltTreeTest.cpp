// The search result tree: the exact roll-up of its totals, the tree a
// summary builds, the typed values a drill-down sends, and the request a
// saved filter's rows compose.

#include "ClientDataSet.h"
#include "QrtValue.h"
#include "SearchCompose.h"
#include "UserError.h"
#include "frFltTree.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using filter::AggAvg;
using filter::AggCount;
using filter::AggMax;
using filter::AggMin;
using filter::AggSum;

namespace {

const QVariant Null = nullValue();

// Midnight of a day in March 2026, so day(2) reads "02.03.2026" in the tree.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 3, d), QTime(0, 0));
}

// The parsed notation is dereferenced unchecked, so it has to be a valid "name type" pair such as
// "L0 S50".
FieldDef field(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromLatin1(notation));
}

// The children are pairs of a value and the count behind it; value and count are the cell expected
// for their parent.
struct RollUpCase {
    const char* name;
    int aggCode;
    QList<FltAggCell> children;
    QVariant value;
    qint64 count;
};

TEST(FltTree, RollUpIsExact)
{
    // The weighted average is (10*1 + 20*3) / 4 = 17.5, where a plain mean would give 15. The
    // maximum of -3, empty and -1 has to be -1: an empty cell taken as zero would win there.
    const QList<RollUpCase> cases{
        {"sum skips empty cells", AggSum, {{1.5, 0}, {Null, 0}, {2.0, 0}}, 3.5, 0},
        {"sum of empty cells is empty", AggSum, {{Null, 0}, {Null, 0}}, Null, 0},
        {"count adds the children's counts", AggCount, {{qint64(2), 2}, {qint64(3), 3}}, qint64(5), 5},
        {"average weighted by counts", AggAvg, {{10.0, 1}, {20.0, 3}}, 17.5, 4},
        {"average ignores an empty child", AggAvg, {{Null, 0}, {4.0, 2}}, 4.0, 2},
        {"average of nothing is empty", AggAvg, {{Null, 0}}, Null, 0},
        {"max of numbers", AggMax, {{-3.0, 0}, {Null, 0}, {-1.0, 0}}, -1.0, 0},
        {"max of dates", AggMax, {{day(5), 0}, {day(20), 0}, {Null, 0}}, day(20), 0},
        {"min of dates", AggMin, {{day(5), 0}, {day(2), 0}}, day(2), 0},
        {"max of empty cells is empty", AggMax, {{Null, 0}, {Null, 0}}, Null, 0},
    };
    for (const RollUpCase& c : cases) {
        const FltAggCell got = RollUpCell(c.aggCode, c.children);
        // Emptiness is compared first, because a null converts to 0.0 and an empty result would
        // otherwise pass for a zero.
        EXPECT_EQ(isNullish(got.value), isNullish(c.value)) << c.name;
        if (!isNullish(c.value)) {
            // A date does not convert to a double, so comparing dates as numbers would let two
            // different dates pass as equal.
            if (c.value.metaType().id() == QMetaType::QDateTime)
                EXPECT_EQ(got.value.toDateTime(), c.value.toDateTime()) << c.name;
            else
                EXPECT_DOUBLE_EQ(got.value.toDouble(), c.value.toDouble()) << c.name;
        }
        EXPECT_EQ(got.count, c.count) << c.name;
    }
}

// Two levels (a text, a date), then SUM, AVG, COUNT and MAX of a date, and
// the AVG's hidden count.
void fillSummary(ClientDataSet& ds)
{
    // L fields hold the levels and F fields the aggregates in the order of summaryAggs(). N1
    // carries the count for F1, the average, which cannot be rolled up without it.
    ds.createDataSet(
        {field("L0 S50"), field("L1 DT"), field("F0 F"), field("F1 F"), field("F2 I"), field("F3 DT"), field("N1 I")});
    // The averages agree with sum and count: 10/1, 30/3 and 5/1.
    ds.appendRecord({QStringLiteral("Альфа"), day(1), 10.0, 10.0, qint64(1), day(1), qint64(1)});
    ds.appendRecord({QStringLiteral("Альфа"), day(2), 30.0, 10.0, qint64(3), day(9), qint64(3)});
    ds.appendRecord({QStringLiteral("Бета"), Null, 5.0, 5.0, qint64(1), Null, qint64(1)});
}

// The order has to match F0 to F3 of fillSummary(). Column 0 of the tree shows the level, so
// aggregate 0 lands in column 1 and the average in column 2.
QList<FltTreeAgg> summaryAggs()
{
    return {{QStringLiteral("Сумма операции"), AggSum}, {QStringLiteral("Сумма операции"), AggAvg},
        {QStringLiteral("Дата"), AggCount}, {QStringLiteral("Дата"), AggMax}};
}

// Checks the same aggregates at two heights: the text level, rolled up from its dates, and the
// totals node, rolled up from everything. The three top-level items are the two texts and the
// totals.
TEST(FltTree, SummaryRollsUpToLevelsAndTotals)
{
    ClientDataSet summary;
    fillSummary(summary);
    TfFltTree tree;
    tree.ShowSummary(summaryAggs(), 2, summary);
    QTreeWidget* t = tree.tree();
    ASSERT_EQ(t->topLevelItemCount(), 3);
    EXPECT_EQ(t->headerItem()->text(2), QStringLiteral("Сумма операции (Среднее)"));
    QTreeWidgetItem* alpha = t->topLevelItem(0);
    ASSERT_EQ(alpha->childCount(), 2);
    EXPECT_EQ(alpha->text(1), QStringLiteral("40,00"));
    EXPECT_EQ(alpha->text(2), QStringLiteral("10,00")); // (10*1 + 10*3) / 4
    EXPECT_EQ(alpha->text(3), QStringLiteral("4")); // 1 + 3 operations, not 2 children
    // The latest of day(1) and day(9). Бета has no date, so the totals below show the same day.
    EXPECT_EQ(alpha->text(4), QStringLiteral("09.03.2026"));
    QTreeWidgetItem* beta = t->topLevelItem(1);
    EXPECT_EQ(beta->child(0)->text(0), QStringLiteral("<пусто>"));
    QTreeWidgetItem* totals = tree.totalsNode();
    EXPECT_EQ(totals->text(0), QStringLiteral("Все операции"));
    EXPECT_EQ(totals->text(1), QStringLiteral("45,00"));
    EXPECT_EQ(totals->text(2), QStringLiteral("9,00")); // 45 / 5, not the mean 7.5 of the two averages
    EXPECT_EQ(totals->text(3), QStringLiteral("5"));
    EXPECT_EQ(totals->text(4), QStringLiteral("09.03.2026"));
}

// With zero levels the summary is a single record without L fields, and its values go straight to
// the totals node, shown with two decimals and a comma.
TEST(FltTree, WithoutLevelsOnlyTheTotalsNode)
{
    ClientDataSet summary;
    summary.createDataSet({field("F0 F"), field("F1 I")});
    summary.appendRecord({12.345, qint64(7)});
    TfFltTree tree;
    tree.ShowSummary({{QStringLiteral("Сумма"), AggSum}, {QStringLiteral("Дата"), AggCount}}, 0, summary);
    ASSERT_EQ(tree.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree.totalsNode()->text(1), QStringLiteral("12,35"));
    EXPECT_EQ(tree.totalsNode()->text(2), QStringLiteral("7"));
}

// Checks that the conditions for a node come from the stored values and not from the captions on
// screen, one condition per level from the top down.
TEST(FltTree, DrillDownSendsTypedValues)
{
    ClientDataSet summary;
    fillSummary(summary);
    TfFltTree tree;
    bool ranWithNode = false;
    // The flag starts false, so it can turn true only if the action at the end calls back with the
    // node argument set.
    tree.OnRunSearch = [&](bool node) { ranWithNode = node; };
    tree.ShowSummary(summaryAggs(), 2, summary);
    QTreeWidget* t = tree.tree();

    // The second date under Альфа, which is day(2).
    tree.setCurrentNode(t->topLevelItem(0)->child(1));
    const QList<filter::NodeCond> dated = tree.AddNodeConds();
    ASSERT_EQ(dated.size(), 2);
    EXPECT_EQ(dated[0].level, 0);
    EXPECT_EQ(dated[0].value, QVariant(QStringLiteral("Альфа")));
    EXPECT_EQ(dated[1].level, 1);
    EXPECT_EQ(dated[1].value.metaType().id(), QMetaType::QDateTime); // the date itself, not "02.03.2026"
    EXPECT_EQ(dated[1].value.toDateTime(), day(2));

    // The empty date still yields its condition, so the size stays 2; dropping it would widen the
    // search to all dates of Бета.
    tree.setCurrentNode(t->topLevelItem(1)->child(0));
    const QList<filter::NodeCond> empty = tree.AddNodeConds();
    ASSERT_EQ(empty.size(), 2);
    EXPECT_TRUE(isNullish(empty[1].value)); // "<пусто>" asks for the empty test

    // The totals node narrows nothing, so it gives no conditions, yet the action still starts a
    // search for the node.
    tree.setCurrentNode(tree.totalsNode());
    EXPECT_TRUE(tree.AddNodeConds().isEmpty());
    tree.action(QStringLiteral("aGetArc"))->trigger();
    EXPECT_TRUE(ranWithNode);
}

// "dsSQLStr": the root row first, then conditions of the general group (-1
// or Null) and of groups 0 and 2; "dsCondList": -1, 0, 2.
void fillSavedFilter(ClientDataSet& sqlStr, ClientDataSet& condList, bool group2HasCond = true)
{
    sqlStr.createDataSet({field("id_business I"), field("CondNum I"), field("id_Rel I"), field("id_Prop I"),
        field("CondCode I"), field("Par1 S1000"), field("Par2 S1000")});
    // The root row has a Null CondNum like a general condition, but no property and no condition
    // code; it must not turn up among the conditions.
    sqlStr.appendRecord({qint64(1), Null, qint64(1), Null, Null, QString(), QString()});
    sqlStr.appendRecord({qint64(1), qint64(0), qint64(1), qint64(7), qint64(3), QStringLiteral("a"), QString()});
    // A general condition marked by -1, without a property; its id_Prop becomes std::nullopt in
    // the request.
    sqlStr.appendRecord({qint64(1), qint64(-1), qint64(2), Null, qint64(19), QStringLiteral("4;5"), QString()});
    if (group2HasCond)
        sqlStr.appendRecord(
            {qint64(1), qint64(2), qint64(1), qint64(8), qint64(9), QStringLiteral("1"), QStringLiteral("3")});
    // A general condition marked by Null, placed after the rows of the groups, so collecting the
    // general group cannot rely on its rows being adjacent.
    sqlStr.appendRecord({qint64(1), Null, qint64(1), qint64(9), qint64(12), QString(), QString()});
    condList.createDataSet({field("CondNum I")});
    for (qint64 n : {-1, 0, 2})
        condList.appendRecord({n});
}

// The expected conditions list id_Rel, id_Prop, CondCode, Par1 and Par2. General conditions keep
// the order of their rows, -1 before Null here, and groups[0] and groups[1] stand for CondNum 0
// and 2.
TEST(SearchCompose, SavedFilterGroupsCarryOnlyTheirRows)
{
    ClientDataSet sqlStr, condList;
    fillSavedFilter(sqlStr, condList);
    const filter::SearchRequest r = ComposeSavedSearch(sqlStr, condList);
    const QList<filter::SearchCond> general{
        {2, std::nullopt, 19, QStringLiteral("4;5"), QString()}, {1, 9, 12, QString(), QString()}};
    EXPECT_EQ(r.general, general);
    ASSERT_EQ(r.groups.size(), 2); // the general group is no query of its own
    EXPECT_EQ(r.groups[0], (QList<filter::SearchCond>{{1, 7, 3, QStringLiteral("a"), QString()}}));
    EXPECT_EQ(r.groups[1], (QList<filter::SearchCond>{{1, 8, 9, QStringLiteral("1"), QStringLiteral("3")}}));
    EXPECT_TRUE(r.levels.isEmpty() && r.aggs.isEmpty() && r.node.isEmpty());
}

// Passing false leaves group 2 in the condition list without a row in the other set. Composing has
// to throw instead of returning a request with an empty group.
TEST(SearchCompose, EmptyGroupIsRefusedBeforeSending)
{
    ClientDataSet sqlStr, condList;
    fillSavedFilter(sqlStr, condList, false);
    EXPECT_THROW(ComposeSavedSearch(sqlStr, condList), UserError);
}

} // namespace
