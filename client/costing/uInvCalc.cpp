/*
 * Fills the fact and plan cost models of an order from its material and issue rows and returns the
 * fact's header figures. Product rows and raw materials are kept apart: unitSum skips the former
 * and ProductSum takes nothing else, so no row is counted on both sides. CalcFactValues and
 * CalcPlanValues write into the model they are given, and SetPlatesCost later puts the plates'
 * cost on the first fact line. PlanUnitCost reads the plan's line totals, so it needs a filled
 * plan.
 */
#include "uInvCalc.h"

#include <cmath>

namespace qrt::client {

namespace {

// A total of exactly 0 comes back empty, so rows of 5 and -5 look the same as no rows at all.
Var unitSum(const QList<InvMaterial>& rows, int unit, bool plan)
{
    // Rows without a unit hold 0 too; without this test they would be summed as if they shared a
    // unit.
    if (unit == 0)
        return std::nullopt;
    double sum = 0;
    for (const InvMaterial& row : rows) {
        const Var value = plan ? row.summPlan() : row.summ;
        if (row.unit == unit && value && !row.product)
            sum += *value;
    }
    return sum == 0 ? Var() : Var(sum);
}

// The sum of the units of a site, 0 for those without any.
double siteUnitsSum(const TLineObj& line, const QList<InvMaterial>& rows)
{
    double sum = 0;
    for (int unit : line.ManufactIds)
        if (unit > 0)
            sum += num(SiteRawSum(rows, unit));
    return sum;
}

} // namespace

Var SiteRawSum(const QList<InvMaterial>& rows, int unit)
{
    return unitSum(rows, unit, false);
}

Var SitePlanRawSum(const QList<InvMaterial>& rows, int unit)
{
    return unitSum(rows, unit, true);
}

double ProductSum(const QList<InvMaterial>& rows, InvProductField field)
{
    double sum = 0;
    for (const InvMaterial& row : rows) {
        if (!row.product)
            continue;
        switch (field) {
        case InvProductField::PPPPrice:
            sum += num(row.summ);
            break;
        case InvProductField::PPPPricePlan:
            sum += num(row.summPlan());
            break;
        case InvProductField::K_Amount:
            sum += num(row.amount);
            break;
        case InvProductField::K_AmountPlan:
            sum += num(row.amountPlan);
            break;
        }
    }
    return sum;
}

// Quantities are not added up: two matching rows of 40 and 60 give 40, so the order of the rows
// matters.
Var IssueAmount(const QList<InvIssue>& issues, int unit, const QString& word)
{
    for (const InvIssue& issue : issues)
        if (issue.unit == unit && issue.name.contains(word, Qt::CaseSensitive))
            return issue.amount;
    return std::nullopt;
}

InvFactHeader CalcFactValues(
    TInvObj& fact, const QList<InvMaterial>& rows, const QList<InvIssue>& issues, const InvCoefficient& coefficient)
{
    // Drops the sign and turns an empty quantity into 0, so the amounts below are always set.
    const auto absOf = [](const Var& v) -> Var { return std::fabs(num(v)); };
    TLineObj& form = fact.LineAt(0);
    TLineObj& print = fact.LineAt(1);
    TLineObj& lam = fact.LineAt(2);
    TLineObj& cut = fact.LineAt(3);
    form.WorkTime = form.TuneTime = form.ClicheTime = 0.0;
    // Each later site finds its input under the previous stage's word, but in its own unit.
    print.OutAmount = absOf(IssueAmount(issues, print.ManufactIds[0], QStringLiteral("печат")));
    lam.SemiAmount = absOf(IssueAmount(issues, lam.ManufactIds[0], QStringLiteral("печат")));
    lam.OutAmount = absOf(IssueAmount(issues, lam.ManufactIds[0], QStringLiteral("ламинир")));
    cut.SemiAmount = absOf(IssueAmount(issues, cut.ManufactIds[0], QStringLiteral("ламинир")));
    Var finished;
    for (const InvIssue& issue : issues)
        if (issue.goods == -1) {
            // Goods -1 marks the finished output; the first such row counts, whatever its unit.
            finished = issue.amount;
            break;
        }
    cut.OutAmount = absOf(finished);
    for (int k = 1; k < TInvObj::Count; ++k)
        fact.LineAt(k).WorkTime = fact.LineAt(k).TuneTime = 0.0;

    form.RawSumm = 0.0;
    for (int k = 1; k < TInvObj::Count; ++k)
        fact.LineAt(k).RawSumm = siteUnitsSum(fact.LineAt(k), rows);
    // Tests the RawSumm filled just above, so it must stay after that loop.
    print.StatSumm = num(print.RawSumm) > 0 ? Var(num(coefficient(1))) : Var(0.0);
    // Separate statements keep the calls in the order 10, 11; inside one sum C++ would leave that
    // order open.
    const double staples = num(coefficient(10));
    const double tapes = num(coefficient(11));
    cut.StatSumm = (staples + tapes) * num(cut.OutAmount);

    InvFactHeader header;
    header.Amount2 = num(cut.OutAmount);
    header.Inv1 = ProductSum(rows, InvProductField::PPPPricePlan);
    header.Klishe_Amount = ProductSum(rows, InvProductField::K_AmountPlan);
    header.Inv2 = ProductSum(rows, InvProductField::PPPPrice);
    header.Klishe_Amount2 = ProductSum(rows, InvProductField::K_Amount);
    return header;
}

void CalcPlanValues(TInvObj& plan, const QList<InvMaterial>& rows, const InvLinePrice& linePrice)
{
    for (int k = 0; k < TInvObj::Count; ++k) {
        TLineObj& line = plan.LineAt(k);
        const auto [lineId, hourPrice] = linePrice(k + 1);
        line.HourPrice = hourPrice;
        if (lineId) {
            line.WorkTime = 0.0;
            if (k == 0)
                line.ClicheTime = 0.0;
        }
        // With an amount of 1 the price carries the whole planned sum.
        line.SemiAmount = 1.0;
        if (k == 0)
            line.SemiPrice = ProductSum(rows, InvProductField::PPPPricePlan);
        else if (k == 1)
            line.SemiPrice
                = num(SitePlanRawSum(rows, line.ManufactIds[0])) + num(SitePlanRawSum(rows, line.ManufactIds[1]));
        else
            line.SemiPrice = SitePlanRawSum(rows, line.ManufactIds[0]);
    }
}

void SetPlatesCost(TInvObj& fact, const QList<InvMaterial>& rows)
{
    fact.first().StatSumm = ProductSum(rows, InvProductField::PPPPrice);
}

// For example, a total of 1200 over 400 pieces with a markup of 0.5 gives 3.5.
Var PlanUnitCost(const TInvObj& plan, const Var& amount1)
{
    if (num(amount1) == 0)
        return std::nullopt;
    return plan.SumOverLines(&TLineObj::TotalCost) / num(amount1) + static_cast<double>(plan.FNR_Delta);
}

// For example, 2.5 days give 12 + 48 = 60 hours, while 40.25 days give 6.
double HoursFromTime(double days)
{
    const double whole = std::floor(days);
    const double hours = (days - whole) * 24;
    return whole < 35 ? hours + whole * 24 : hours;
}

} // namespace qrt::client
