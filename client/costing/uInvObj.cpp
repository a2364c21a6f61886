/*
 * Computes the costs of a production order over a chain of four sites, each line linked to the one
 * before it. Amounts and prices are optional values: sums count a missing one as zero, while
 * products and quotients stay empty. PassOn feeds each later site with its predecessor's output
 * and unit cost; the cost methods then derive their results from the fields on each call, storing
 * nothing.
 */
#include "uInvObj.h"

#include <cmath>

namespace qrt::client {

const std::array<const char*, 4> kInvSiteNames{
    "№ 1 Формный уч.", "№ 2 Уч. Печати", "№ 3 Уч. Ламинир.", "№ 4 Уч. Резки"};

double num(const Var& v)
{
    return v.value_or(0.0);
}

Var varMul(const Var& a, const Var& b)
{
    if (!a || !b)
        return std::nullopt;
    return *a * *b;
}

Var varDiv(const Var& a, const Var& b)
{
    // A zero divisor gives an empty result, just as a missing operand does.
    if (!a || !b || *b == 0)
        return std::nullopt;
    return *a / *b;
}

TLineObj::TLineObj(TInvObj* owner, QString name, TLineObj* prev)
    : Prev(prev)
    , Name(std::move(name))
    , m_owner(owner)
{
}

bool TLineObj::isLast() const
{
    return &m_owner->LineAt(TInvObj::Count - 1) == this;
}

Var TLineObj::SemiCost() const
{
    return varMul(SemiAmount, SemiPrice);
}

Var TLineObj::MatTotal() const
{
    return num(RawSumm) + num(StatSumm);
}

Var TLineObj::RawTotal() const
{
    return num(SemiCost()) + num(RawSumm) + num(StatSumm);
}

Var TLineObj::TotalTime() const
{
    return num(WorkTime) + num(TuneTime);
}

Var TLineObj::WorkCost() const
{
    return varMul(HourPrice, TotalTime());
}

// The last site also carries the cliche mounting of the form site.
Var TLineObj::TotalCost() const
{
    double total = num(WorkCost()) + num(RawTotal());
    if (isLast()) {
        const TLineObj& form = m_owner->first();
        total += num(form.ClicheTime) * num(form.HourPrice);
    }
    return total;
}

// The last site's unit cost is its raw total plus the plates' cost (the form
// site's StatSumm) per unit, without any work.
Var TLineObj::UnitCost() const
{
    // Catches a missing output as well as a zero one.
    if (num(OutAmount) == 0)
        return std::nullopt;
    if (isLast()) {
        const Var plates = m_owner->first().StatSumm;
        if (!plates)
            return std::nullopt;
        return varDiv(num(RawTotal()) + *plates, OutAmount);
    }
    return varDiv(TotalCost(), OutAmount);
}

bool TLineObj::IsIdle() const
{
    // StatSumm and the semi-product fields are not looked at, so a line holding only those still
    // counts as idle.
    return num(RawSumm) == 0 && num(WorkTime) == 0 && num(TuneTime) == 0 && num(ClicheTime) == 0 && num(OutAmount) == 0;
}

TInvObj::TInvObj(const InvUnits& units)
{
    const std::array<std::array<int, 3>, 4> ids{{
        {units.form, 0, 0},
        {units.print, units.form, 0},
        {units.lam, 0, 0},
        {units.cut, 0, 0},
    }};
    TLineObj* prev = nullptr;
    for (int k = 0; k < Count; ++k) {
        // Each line is allocated separately, so the Prev pointers stay valid while the vector
        // grows.
        m_lines.push_back(std::make_unique<TLineObj>(this, QString::fromUtf8(kInvSiteNames[k]), prev));
        m_lines.back()->ManufactIds = ids[k];
        prev = m_lines.back().get();
    }
}

void TInvObj::PassOn(bool takeOver)
{
    // Site 2 never takes over the form site's output.
    for (int i = 2; i < Count; ++i) {
        // Ascending order matters: a line's UnitCost includes the SemiPrice set for it one step
        // earlier.
        TLineObj& line = LineAt(i);
        const TLineObj& prev = *line.Prev;
        if (takeOver)
            line.SemiAmount = prev.OutAmount;
        // Within 0.05 the amounts count as equal and the unit cost passes unchanged. Otherwise the
        // previous site's whole cost is spread over the amount taken: 100 made at 2 with 80 taken
        // gives 200 / 80 = 2.5.
        if (std::fabs(num(line.SemiAmount) - num(prev.OutAmount)) < 0.05)
            line.SemiPrice = prev.UnitCost();
        else if (num(line.SemiAmount) != 0)
            line.SemiPrice = varDiv(varMul(prev.UnitCost(), prev.OutAmount), line.SemiAmount);
    }
    for (int i = 1; i <= 2; ++i) {
        TLineObj& idle = LineAt(i);
        if (!idle.IsIdle())
            continue;
        // The idle line is bypassed: its successor takes amount and price from the line before it,
        // replacing what the first loop set.
        TLineObj& next = LineAt(i + 1);
        next.SemiPrice = idle.Prev->UnitCost();
        next.SemiAmount = idle.Prev->OutAmount;
        idle.SemiAmount.reset();
        idle.SemiPrice.reset();
    }
}

double TInvObj::SumOverLines(Var (TLineObj::*value)() const) const
{
    double sum = 0;
    for (const auto& line : m_lines)
        sum += num(((*line).*value)());
    return sum;
}

double TInvObj::SumOverLines(Var TLineObj::*member) const
{
    double sum = 0;
    for (const auto& line : m_lines)
        sum += num((*line).*member);
    return sum;
}

} // namespace qrt::client
