/*
 * Adds two calculated fields and the band "Разница" to the report of TPL_VSP, whose reading, month
 * columns and buttons it keeps.
 */
#include "uPL_RR.h"

#include "SharedRecords.h"

namespace qrt::client {

RRShortfall RRShortfallOf(const RecordRef& row)
{
    if (row.asInteger(u"id_Ctg_Goods") != -1)
        return {};
    const double avg = row.asFloat(u"AvgTotal");
    const double stock = row.asFloat(u"Avg_Amount");
    // Equal values are no shortfall, so both results stay Null; average 10, stock 7 and price 5
    // give amount 3 and sum 15.
    if (!(stock < avg))
        return {};
    const double amount = avg - stock;
    return {amount, amount * row.asFloat(u"Avg_Price")};
}

TPL_RR::TPL_RR()
    : TPL_VSP(QStringLiteral("TPL_RR"), QStringLiteral("Расход расходных материалов"), QStringLiteral("dsRPT_RR"))
{
    cdsPL_w.addCalculatedField(
        {QStringLiteral("D_Amount"), FieldType::Float}, [](const RecordRef& r) { return RRShortfallOf(r).amount; });
    cdsPL_w.addCalculatedField(
        {QStringLiteral("D_Summ"), FieldType::Float}, [](const RecordRef& r) { return RRShortfallOf(r).sum; });
}

QList<TreeBand> TPL_RR::leadingBands() const
{
    // The order fixes the band indexes: the two D_ columns name band 1, and buildMonthColumns
    // appends "Расход" behind them as band 2.
    return {{QString()}, {QStringLiteral("Разница")}};
}

QList<DataTreeColumn> TPL_RR::leadingColumns() const
{
    QList<DataTreeColumn> columns = TPL_VSP::leadingColumns();
    // Index 1 is AvgTotal in the base list; a column inserted before it there would get this
    // caption instead.
    columns[1].caption = QStringLiteral("Ср. за месяц");
    const QString f = QStringLiteral("0.00");
    columns.append({QStringLiteral("D_Amount"), QStringLiteral("Кол-во"), 1, true, f});
    columns.append({QStringLiteral("D_Summ"), QStringLiteral("Сумма"), 1, true, f});
    return columns;
}

void ShowPL_RR()
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TPL_RR>(0, p);
}

} // namespace qrt::client
