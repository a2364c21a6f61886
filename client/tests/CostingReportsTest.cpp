// The values the costing reports compute on the client: the cost comparison's
// differences, its loss filter and marking and the loss sums; the
// profitability window's turnover, averages, difference and red rows.

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "QrtValue.h"
#include "uInvRep.h"
#include "uInvRepList.h"
#include "uInv_Prft.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qrt;
using namespace qrt::client;

namespace {

FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}

QString shown(const QVariant& v)
{
    return isNullish(v) ? QStringLiteral("empty") : QString::number(valueAsFloat(v), 'f', 2);
}

std::optional<double> n(double v)
{
    return v;
}

QVariant q(std::optional<double> v)
{
    return v ? QVariant(*v) : QVariant();
}

// One comparison row: Inv1, Inv2, Amount2, Klishe_Inv1, Klishe_Inv2 and what
// it shows: INV_Delta, INV_DeltaVal, KL_Delta, whether INV_DeltaVal is red,
// passes the film filter, passes the cliché filter.
struct RepCase {
    std::optional<double> inv1, inv2, amount2, kl1, kl2;
    const char *delta, *deltaVal, *klDelta;
    bool red, film, klishe;
};

const RepCase kRepCases[] = {
    {n(10), n(12), n(1000), {}, {}, "-2.00", "-2000.00", "empty", true, true, false},
    {n(0), n(0.004), n(1), {}, {}, "-0.00", "-0.00", "empty", false, false, false},
    {n(0), n(0.005), n(1), {}, {}, "-0.01", "-0.01", "empty", false, true, false},
    {n(0), n(0.006), n(1), {}, {}, "-0.01", "-0.01", "empty", true, true, false},
    {n(10), n(12), n(1000), n(100), n(200), "-2.00", "-2000.00", "-100.00", true, true, true},
    {n(5), n(4), n(10), {}, n(50), "1.00", "10.00", "-50.00", false, false, true},
    {{}, {}, {}, n(1), n(1), "0.00", "0.00", "0.00", false, false, false},
};

class CostingReportRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddInvRepFields(rows);
        DataPacket p;
        p.fields = {fd("Inv1 F"), fd("Inv2 F"), fd("Amount2 F"), fd("Klishe_Inv1 F"), fd("Klishe_Inv2 F")};
        for (const RepCase& c : kRepCases)
            p.rows << Row{q(c.inv1), q(c.inv2), q(c.amount2), q(c.kl1), q(c.kl2)};
        rows.open(std::move(p));
    }

    ClientDataSet rows;
};

TEST_F(CostingReportRows, DifferencesLossFilterAndMarking)
{
    ASSERT_EQ(rows.recordCount(), int(std::size(kRepCases)));
    for (int i = 0; i < rows.recordCount(); ++i) {
        SCOPED_TRACE(i);
        const RepCase& c = kRepCases[i];
        const RecordRef r = rows.recordAt(i);
        EXPECT_EQ(shown(r.value(u"INV_Delta")), QString::fromLatin1(c.delta));
        EXPECT_EQ(shown(r.value(u"INV_DeltaVal")), QString::fromLatin1(c.deltaVal));
        EXPECT_EQ(shown(r.value(u"KL_Delta")), QString::fromLatin1(c.klDelta));
        EXPECT_EQ(IsInvLossMarked(r.value(u"INV_DeltaVal")), c.red);
        EXPECT_EQ(IsInvLoss(r.value(u"INV_DeltaVal")), c.film);
        EXPECT_EQ(IsInvLoss(r.value(u"KL_Delta")), c.klishe);
    }
}

// The loss sums take the rows the filters pass: an order losing on both
// counts in both; the footer sum of a filtered column totals the filtered rows.
TEST_F(CostingReportRows, LossSumsFollowTheFilter)
{
    const InvLossTotals t = SumInvLosses(rows);
    EXPECT_NEAR(t.film, -2000 - 0.005 - 0.006 - 2000, 1e-9);
    EXPECT_NEAR(t.klishe, -150, 1e-9);
    EXPECT_NEAR(t.total(), t.film + t.klishe, 1e-9);
    EXPECT_EQ(QString::number(t.total(), 'f', 2), QStringLiteral("-4150.01"));

    rows.setFilter(InvLossFilter(QStringLiteral("INV_DeltaVal")));
    rows.setFiltered(true);
    EXPECT_EQ(rows.recordCount(), 4);
    EXPECT_NEAR(valueAsFloat(rows.aggregate(u"INV_DeltaVal", AggregateKind::Sum)), t.film, 1e-9);
    rows.setFilter(InvLossFilter(QStringLiteral("KL_Delta")));
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_NEAR(valueAsFloat(rows.aggregate(u"KL_Delta", AggregateKind::Sum)), -150, 1e-9);

    ClientDataSet none;
    AddInvRepFields(none);
    DataPacket p;
    p.fields = {fd("Inv1 F"), fd("Inv2 F"), fd("Amount2 F"), fd("Klishe_Inv1 F"), fd("Klishe_Inv2 F")};
    p.rows << Row{1.0, 1.0, 5.0, QVariant(), QVariant()};
    none.open(std::move(p));
    const InvLossTotals zero = SumInvLosses(none);
    EXPECT_EQ(QString::number(zero.total(), 'f', 2), QStringLiteral("0.00"));
}

// InvSumm, RealWareProff, Prj_WareProff, AmountOper2 and what the row shows:
// turnover, the two averages, the difference, and red.
TEST(CostingProfitability, ComputedFieldsAndRedRows)
{
    struct Case {
        double inv, proff;
        std::optional<double> prjInv, prjProff;
        double qty;
        const char *total, *avg, *avgPrj, *delta;
        bool red;
    };
    const Case cases[] = {
        {800, 200, n(750), n(250), 10, "1000.00", "80.00", "75.00", "-50.00", true},
        {800, 200, n(900), n(100), 10, "1000.00", "80.00", "90.00", "100.00", false},
        {800, 200, n(900), n(100), 0, "1000.00", "empty", "empty", "100.00", false},
        {800, 200, {}, {}, 10, "1000.00", "80.00", "empty", "empty", true},
    };
    ClientDataSet rows;
    AddPrftFields(rows);
    DataPacket p;
    p.fields = {fd("InvSumm F"), fd("RealWareProff F"), fd("Prj_Inv F"), fd("Prj_WareProff F"), fd("AmountOper2 F")};
    for (const Case& c : cases)
        p.rows << Row{c.inv, c.proff, q(c.prjInv), q(c.prjProff), c.qty};
    rows.open(std::move(p));
    for (int i = 0; i < rows.recordCount(); ++i) {
        SCOPED_TRACE(i);
        const RecordRef r = rows.recordAt(i);
        EXPECT_EQ(shown(r.value(u"TotalS")), QString::fromLatin1(cases[i].total));
        EXPECT_EQ(shown(r.value(u"AvgInv")), QString::fromLatin1(cases[i].avg));
        EXPECT_EQ(shown(r.value(u"AvgInv_Prj")), QString::fromLatin1(cases[i].avgPrj));
        EXPECT_EQ(shown(r.value(u"Delta")), QString::fromLatin1(cases[i].delta));
        EXPECT_EQ(IsPrftRowMarked(r), cases[i].red);
    }
}

} // namespace
