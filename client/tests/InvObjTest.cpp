#include "uInvCalc.h"
#include "uInvObj.h"
#include "uInvTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qrt::client;

namespace {

// Units of the sites as in the defaults.
constexpr int kForm = 41, kPrint = 37, kLam = 36, kCut = 39;

// An order as the issue's base case: plates plan 1000 / fact 1100; raw
// materials plan / fact: form unit 100 / 90, printing 7000 / 7400,
// lamination 1000 / 2950; printed 1000 (printing to lamination), laminated
// 1250 (lamination to cutting), finished 1200; 1200 planned.
struct Order {
    QList<InvMaterial> rows{
        {kForm, true, 2.0, 500.0, 2.0, 1100.0},
        {kForm, false, 10.0, 10.0, 9.0, 90.0},
        {kPrint, false, 700.0, 10.0, 740.0, 7400.0},
        {kLam, false, 100.0, 10.0, 295.0, 2950.0},
    };
    QList<InvIssue> issues{
        {-1, kCut, 1200.0, QStringLiteral("Готовая продукция")},
        {1, kPrint, -1000.0, QStringLiteral("Пленка печатная")},
        {1, kLam, 1000.0, QStringLiteral("Пленка печатная")},
        {2, kLam, -1250.0, QStringLiteral("Пленка ламинированная")},
        {2, kCut, 1250.0, QStringLiteral("Пленка ламинированная")},
    };
    Var amount1 = 1200.0;

    void dropRows(int unit)
    {
        rows.removeIf([unit](const InvMaterial& r) { return r.unit == unit; });
    }
    void dropIssues(int unit, const char* word)
    {
        issues.removeIf([&](const InvIssue& i) { return i.unit == unit && i.name.contains(QString::fromUtf8(word)); });
    }
};

Var coefficient(int code)
{
    switch (code) {
    case 1:
        return 500.0;
    case 10:
        return 0.5;
    case 11:
        return 0.25;
    default:
        return std::nullopt;
    }
}

// The window's sequence: fact computation, passing on, the plates' cost.
void computeFact(TInvObj& fact, const Order& o)
{
    CalcFactValues(fact, o.rows, o.issues, coefficient);
    fact.PassOn(false);
    SetPlatesCost(fact, o.rows);
}

void computePlan(TInvObj& plan, const Order& o)
{
    CalcPlanValues(plan, o.rows, [](int site) { return std::pair<Var, Var>(double(site), 100.0); });
}

std::string rounded(const Var& v, int places = 4)
{
    if (!v)
        return "empty";
    return QString::number(*v, 'f', places).toStdString();
}

} // namespace

// The cost rule against hand-computed figures.
TEST(InvObj, CostRuleTable)
{
    struct Case {
        const char* what;
        std::function<void(Order&)> change;
        const char *plan, *prev, *unit2, *unit3, *unit4, *klReal, *semiCost4;
    } cases[] = {
        {"base", [](Order&) {}, "9100.0000", "8.1033", "7.9900", "8.7520", "10.7833", "1100.0000", "10940.0000"},
        {"input 4 within 0.05", [](Order& o) { o.issues[4].amount = 1250.04; }, "9100.0000", "8.1033", "7.9900",
            "8.7520", "10.7836", "1100.0000", "10940.3501"},
        {"input 4 off by 0.1", [](Order& o) { o.issues[4].amount = 1250.1; }, "9100.0000", "8.1033", "7.9900", "8.7520",
            "10.7833", "1100.0000", "10940.0000"},
        {"no lamination",
            [](Order& o) {
                o.dropRows(kLam);
                o.dropIssues(kLam, "");
                o.dropIssues(kCut, "ламинир");
            },
            "8100.0000", "7.2700", "7.9900", "empty", "8.3250", "1100.0000", "7990.0000"},
        {"no printed output", [](Order& o) { o.dropIssues(kPrint, "печат"); }, "9100.0000", "8.1033", "empty", "2.3600",
            "4.1250", "1100.0000", "2950.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Order o;
        c.change(o);
        TInvObj fact, plan;
        computeFact(fact, o);
        computePlan(plan, o);
        EXPECT_EQ(rounded(plan.SumOverLines(&TLineObj::TotalCost)), c.plan);
        EXPECT_EQ(rounded(PlanUnitCost(plan, o.amount1)), c.prev);
        EXPECT_EQ(rounded(fact.LineAt(1).UnitCost()), c.unit2);
        EXPECT_EQ(rounded(fact.LineAt(2).UnitCost()), c.unit3);
        EXPECT_EQ(rounded(fact.LineAt(3).UnitCost()), c.unit4);
        EXPECT_EQ(rounded(fact.first().TotalCost()), c.klReal);
        EXPECT_EQ(rounded(fact.LineAt(3).SemiCost()), c.semiCost4);
    }
}

// The fact's sources: average expenses from codes 1 (only with raw materials
// on site 2), 10 and 11 in this order; the first issue row of a unit whose
// name holds the word, case-sensitive; the header's product figures.
TEST(InvObj, FactSourcesAndCalls)
{
    Order o;
    QStringList calls;
    const auto recording = [&](int code) {
        calls << QString::number(code);
        return coefficient(code);
    };
    TInvObj fact;
    const InvFactHeader h = CalcFactValues(fact, o.rows, o.issues, recording);
    EXPECT_EQ(calls.join(QLatin1Char(',')), QStringLiteral("1,10,11"));
    EXPECT_EQ(num(fact.LineAt(1).StatSumm), 500);
    EXPECT_EQ(num(fact.LineAt(1).RawSumm), 7490);
    EXPECT_EQ(num(fact.LineAt(3).StatSumm), 900);
    EXPECT_EQ(h.Amount2, 1200);
    EXPECT_EQ(h.Inv1, 1000);
    EXPECT_EQ(h.Inv2, 1100);
    EXPECT_EQ(h.Klishe_Amount, 2);
    EXPECT_EQ(h.Klishe_Amount2, 2);

    o.dropRows(kPrint);
    o.dropRows(kForm);
    o.issues[1].name = QStringLiteral("Пленка Печатная");
    o.issues.append({3, kLam, 7.0, QStringLiteral("Пленка печатная 2")});
    calls.clear();
    TInvObj other;
    CalcFactValues(other, o.rows, o.issues, recording);
    EXPECT_EQ(calls.join(QLatin1Char(',')), QStringLiteral("10,11"));
    EXPECT_EQ(other.LineAt(1).StatSumm, Var(0.0));
    EXPECT_EQ(other.LineAt(1).OutAmount, Var(0.0));
    EXPECT_EQ(other.LineAt(2).SemiAmount, Var(1000.0));

    // No issue rows at all: no outputs, no unit costs.
    TInvObj none;
    CalcFactValues(none, o.rows, {}, coefficient);
    none.PassOn(false);
    for (int k = 1; k < TInvObj::Count; ++k)
        EXPECT_FALSE(none.LineAt(k).UnitCost().has_value()) << k;
}

// Derived values: empty operands, a missing rate, the last site's unit cost
// without the plates' cost, an idle site bridged, sums over empties.
TEST(InvObj, DerivedValues)
{
    TInvObj obj;
    EXPECT_EQ(obj.SumOverLines(&TLineObj::RawSumm), 0);
    EXPECT_EQ(obj.SumOverLines(&TLineObj::TotalCost), 0);

    TLineObj& print = obj.LineAt(1);
    print.WorkTime = 2.0;
    print.RawSumm = 100.0;
    EXPECT_FALSE(print.WorkCost().has_value());
    EXPECT_EQ(print.TotalCost(), Var(100.0));
    print.HourPrice = 10.0;
    EXPECT_EQ(print.TotalCost(), Var(120.0));
    print.OutAmount = 0.0;
    EXPECT_FALSE(print.UnitCost().has_value());

    TLineObj& cut = obj.LineAt(3);
    cut.RawSumm = 50.0;
    cut.OutAmount = 10.0;
    EXPECT_FALSE(cut.UnitCost().has_value());
    obj.first().StatSumm = 0.0;
    EXPECT_EQ(cut.UnitCost(), Var(5.0));
    obj.first().ClicheTime = 3.0;
    obj.first().HourPrice = 7.0;
    EXPECT_EQ(cut.TotalCost(), Var(71.0));
    EXPECT_EQ(cut.UnitCost(), Var(5.0));

    // Site 3 idle: site 4 takes site 2's output at its unit cost.
    TInvObj chain;
    chain.LineAt(1).RawSumm = 800.0;
    chain.LineAt(1).OutAmount = 100.0;
    chain.LineAt(3).SemiAmount = 0.0;
    chain.PassOn(true);
    EXPECT_FALSE(chain.LineAt(2).SemiAmount.has_value());
    EXPECT_FALSE(chain.LineAt(2).SemiPrice.has_value());
    EXPECT_EQ(chain.LineAt(3).SemiAmount, Var(100.0));
    EXPECT_EQ(chain.LineAt(3).SemiPrice, Var(8.0));
}

TEST(InvObj, HoursFromTime)
{
    const struct {
        double days, hours;
    } cases[] = {{1.5, 36}, {0.25, 6}, {34.5, 34 * 24 + 12}, {35.25, 6}, {46000.75, 18}};
    for (const auto& c : cases)
        EXPECT_NEAR(HoursFromTime(c.days), c.hours, 1e-9) << c.days;
}

// The tables: the fact's hours print "0.00", the plan's "0"; the form site's
// raw column shows the plates; the unit cost total stays empty without a
// planned quantity.
TEST(InvObj, CostTables)
{
    Order o;
    TInvObj fact, plan;
    computeFact(fact, o);
    computePlan(plan, o);
    const QList<InvTableRow> f = FactTableRows(fact);
    ASSERT_EQ(f.size(), 16);
    EXPECT_EQ(f[3].sites[0], QStringLiteral("1100.00"));
    EXPECT_EQ(f[3].total, QStringLiteral("10440.00"));
    EXPECT_EQ(f[4].sites[0], QString());
    EXPECT_EQ(f[4].total, QStringLiteral("2500.00"));
    EXPECT_EQ(f[7].sites[1], QStringLiteral("0.00"));
    EXPECT_FALSE(f[0].total.has_value());
    EXPECT_EQ(f[15].sites[0], QString());
    EXPECT_EQ(f[15].sites[3], QStringLiteral("10.78"));

    QList<InvTableRow> p = PlanTableRows(plan, o.amount1);
    ASSERT_EQ(p.size(), 10);
    EXPECT_EQ(p[0].total, QStringLiteral("9100.00"));
    EXPECT_EQ(p[2].total, QStringLiteral("8100.00"));
    EXPECT_EQ(p[3].sites[0], QStringLiteral("0"));
    EXPECT_EQ(p[7].total, QStringLiteral("9100.00"));
    EXPECT_EQ(p[8].total, QStringLiteral("8.10"));
    EXPECT_EQ(p[9].sites[0], QStringLiteral("1000.00"));
    p = PlanTableRows(plan, 0.0);
    EXPECT_EQ(p[8].total, QString());
}
