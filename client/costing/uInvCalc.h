#pragma once

// Plan and fact computation of an order over its material rows and issue
// rows, kept apart from the data sets: the window turns its rows into these
// records, the functions fill the cost model. Doubles, unrounded; hours are
// always 0 (no time source).

#include "uInvObj.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace qrt::client {

// A material row as the costing reads it.
struct InvMaterial {
    int unit = 0; // id_Manufact
    bool product = false; // a plate (PLLid_Goods set)
    Var amountPlan, pricePlan; // typed
    Var amount, summ; // fact from the server

    Var summPlan() const { return varMul(amountPlan, pricePlan); }
};

// An issue row ("dsInvWare2"): goods item, unit, net quantity, goods name.
struct InvIssue {
    int goods = 0;
    int unit = 0;
    Var amount;
    QString name;
};

// Header values the fact computation writes.
struct InvFactHeader {
    double Amount2 = 0, Inv1 = 0, Klishe_Amount = 0, Inv2 = 0, Klishe_Amount2 = 0;
};

enum class InvProductField { PPPPrice, PPPPricePlan, K_Amount, K_AmountPlan };

// Sum of the fact (or planned) sums of a unit's non-product rows; empty when
// 0 or for unit 0.
Var SiteRawSum(const QList<InvMaterial>& rows, int unit);
Var SitePlanRawSum(const QList<InvMaterial>& rows, int unit);
// 0 plus the field over the product rows.
double ProductSum(const QList<InvMaterial>& rows, InvProductField field);
// The quantity of the first issue row of the unit whose name holds the word
// (case-sensitive); empty when none.
Var IssueAmount(const QList<InvIssue>& issues, int unit, const QString& word);

// Reads a dictionary value by code (Null: empty); called only for the codes needed.
using InvCoefficient = std::function<Var(int code)>;
// Reads a site's line id and hourly rate (INV_LinesPrice).
using InvLinePrice = std::function<std::pair<Var, Var>(int site)>;

// The fact computation: outputs and inputs from the issue rows, raw
// materials from the material rows, average expenses from the coefficients
// 1, 10 and 11 (server calls in that order, 1 only when site 2 has raw
// materials). Passing on and the plates' cost are left to the caller.
InvFactHeader CalcFactValues(
    TInvObj& fact, const QList<InvMaterial>& rows, const QList<InvIssue>& issues, const InvCoefficient& coefficient);

// The plan computation: rates per site, planned plates on site 1, planned raw
// materials of the sites' units as SemiAmount 1 x SemiPrice.
void CalcPlanValues(TInvObj& plan, const QList<InvMaterial>& rows, const InvLinePrice& linePrice);

// Before the fact table is drawn: the plates' fact cost is the form site's
// StatSumm.
void SetPlatesCost(TInvObj& fact, const QList<InvMaterial>& rows);

// Planned unit cost: plan total / planned quantity + markup; empty for 0.
Var PlanUnitCost(const TInvObj& plan, const Var& amount1);

// Hours of a stored duration in days: whole days count while below 35, from
// 35 on only the time of day.
double HoursFromTime(double days);

} // namespace qrt::client
