/*
 * Turns a cost model into the text rows of the fact and plan tables. Small getters wrap a field or
 * a method of a site; row formats the getter's value for the four sites, and sumOf with withTotal
 * adds the total. Totals are added up from the numbers and not from the rounded cell texts, so a
 * total may differ by a cent from the sum of the cells shown. The model is only read.
 */
#include "uInvTables.h"

#include "uInvCalc.h"

#include <cmath>
#include <functional>

namespace qrt::client {

namespace {

using Value = std::function<Var(const TLineObj&)>;

// With derived below, it gives stored and calculated figures one form, so row and sumOf need not
// know which they get.
Value member(Var TLineObj::*m)
{
    return [m](const TLineObj& line) { return line.*m; };
}

Value derived(Var (TLineObj::*f)() const)
{
    return [f](const TLineObj& line) { return (line.*f)(); };
}

InvTableRow row(const TInvObj& obj, const char* caption, int kind, const Value& value, bool whole = false)
{
    InvTableRow r{QString::fromUtf8(caption), kind, {}, std::nullopt};
    for (int k = 0; k < TInvObj::Count; ++k)
        r.sites[k] = invCell(value(obj.LineAt(k)), whole);
    return r;
}

// Empty sites count as 0, so a row with four empty cells still gets the total "0.00" and not an
// empty one.
double sumOf(const TInvObj& obj, const Value& value)
{
    double sum = 0;
    for (int k = 0; k < TInvObj::Count; ++k)
        sum += num(value(obj.LineAt(k)));
    return sum;
}

InvTableRow withTotal(InvTableRow r, double total)
{
    r.total = invCell(total);
    return r;
}

} // namespace

// With whole set, 8 becomes "8" and 7.5 becomes "7.50"; without it 8 becomes "8.00".
QString invCell(const Var& v, bool whole)
{
    if (!v)
        return {};
    if (whole && std::floor(*v) == *v)
        return QString::number(static_cast<long long>(*v));
    return QString::number(*v, 'f', 2);
}

QList<InvTableRow> FactTableRows(const TInvObj& fact)
{
    const Value raw = member(&TLineObj::RawSumm);
    const Value stat = member(&TLineObj::StatSumm);
    QList<InvTableRow> rows;
    rows << row(fact, "кол-во п/фабриката", 1, member(&TLineObj::SemiAmount))
         << row(fact, "ст-ть 1 кг п/фабриката", 2, member(&TLineObj::SemiPrice))
         << row(fact, "Ст-ть п/фабриката", 11, derived(&TLineObj::SemiCost));
    // The form site shows its StatSumm (the plates) as its raw materials.
    InvTableRow rawRow = row(fact, "Ст-ть сырья и материалов", 3, raw);
    rawRow.sites[0] = invCell(fact.first().StatSumm);
    // The total adds up RawSumm itself, so the plates put into the first cell are not part of it;
    // they are counted in the total of the next row.
    rows << withTotal(rawRow, sumOf(fact, raw));
    InvTableRow statRow = row(fact, "Ст-ть среднестат. затрат", 4, stat);
    // The plates already stand in the row above, so they are not shown a second time here.
    statRow.sites[0].clear();
    rows << withTotal(statRow, sumOf(fact, stat));
    const auto totalled = [&](const char* caption, int kind, const Value& value) {
        return withTotal(row(fact, caption, kind, value), sumOf(fact, value));
    };
    rows << totalled("Суммарные затраты на сырье и материалы", 5, derived(&TLineObj::MatTotal))
         << row(fact, "Итого стоимость сырьевых затрат", 12, derived(&TLineObj::RawTotal))
         << totalled("Время факт вып-я заказа (часов)", 6, member(&TLineObj::WorkTime))
         << totalled("Время приладки (часов)", 7, member(&TLineObj::TuneTime))
         << totalled("Время монтажа клише (часов)", 8, member(&TLineObj::ClicheTime))
         << totalled("Итого время выполнения заказа (часов)", 13, derived(&TLineObj::TotalTime))
         << row(fact, "Стоимость часа работы", 9, member(&TLineObj::HourPrice))
         << totalled("Стоимость работ", 14, derived(&TLineObj::WorkCost))
         << totalled("Итого стоимость выполнения заказа", 15, derived(&TLineObj::TotalCost))
         << row(fact, "Количество готовой продукции (полуфабриката)", 10, member(&TLineObj::OutAmount))
         << row(fact, "Себестоимость единицы готовой продукции (полуфабриката)", 16, derived(&TLineObj::UnitCost));
    return rows;
}

// In the plan the semi-finished cost fills the raw materials row. The totals of raw costs and of
// work leave out the form site, whose costs appear in the cliché row: raw costs of 100, 300, 200
// and 50 give a total of 550.
QList<InvTableRow> PlanTableRows(const TInvObj& plan, const Var& amount1)
{
    const TLineObj& form = plan.first();
    const Value semi = derived(&TLineObj::SemiCost);
    const Value stat = member(&TLineObj::StatSumm);
    const Value rawTotal = derived(&TLineObj::RawTotal);
    const Value work = derived(&TLineObj::WorkCost);
    QList<InvTableRow> rows;
    rows << withTotal(row(plan, "Ст-ть сырья и материалов", 3, semi), sumOf(plan, semi))
         << withTotal(row(plan, "Ст-ть среднестат. затрат", 4, stat), sumOf(plan, stat))
         << withTotal(row(plan, "Итого стоимость сырьевых затрат", 12, rawTotal),
                sumOf(plan, rawTotal) - num(form.RawTotal()))
         << row(plan, "Время работы участка (часов)", 6, member(&TLineObj::WorkTime), true)
         << row(plan, "Время монтажа клише (часов)", 8, member(&TLineObj::ClicheTime), true)
         << row(plan, "Стоимость часа работы", 9, member(&TLineObj::HourPrice))
         << withTotal(row(plan, "Стоимость работ", 14, work), sumOf(plan, work) - num(form.WorkCost()));
    // This row and the next have a total only; their site cells stay empty.
    InvTableRow total{
        QStringLiteral("Итого стоимость выполнения заказа"), 15, {}, invCell(plan.SumOverLines(&TLineObj::TotalCost))};
    const Var unit = PlanUnitCost(plan, amount1);
    InvTableRow unitRow{QStringLiteral("Итого стоимость единицы продукции"), 16, {}, invCell(unit)};
    InvTableRow cliche{QStringLiteral("Себестоимость клише"), 17, {}, std::nullopt};
    // Each part is turned into a number by itself, so a missing one does not empty the cell. Raw
    // costs of 120 with 2 hours at 50 give "220.00"; without the hours the cell shows "120.00".
    cliche.sites[0] = invCell(num(form.RawTotal()) + num(varMul(form.WorkTime, form.HourPrice)));
    rows << total << unitRow << cliche;
    return rows;
}

} // namespace qrt::client
