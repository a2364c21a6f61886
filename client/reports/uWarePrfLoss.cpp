/*
 * Sets up the common profit and loss tree for goods and goods categories by giving the base class
 * its field names, column bands and columns. A row with an id_Goods is a goods item and a row
 * without one is a category; that field picks the icon, enables the detail action and decides
 * whether showDetail opens anything. The detail window starts from the base class's detail data,
 * narrowed to the chosen item.
 */
#include "uWarePrfLoss.h"

#include "QrtValue.h"
#include "uCAPrfLoss_Det.h"

#include <QAction>

namespace qrt::client {

TWarePrfLoss::TWarePrfLoss()
    : TPrfLossReport(QStringLiteral("TWarePrfLoss"), QStringLiteral("Результат по товарам и группам"),
        QStringLiteral("dsWarePrfLoss"),
        {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_Goods"),
            QStringLiteral("id_Goods"), QStringLiteral("id_Ctg_Goods")},
        QStringLiteral("WarePrfLoss"))
{
    dxDBTreeList1->rowColour = [](const RecordRef&, bool top) { return top ? QColor(0, 215, 215) : QColor(); };
    dxDBTreeList1->rowImage = [](const RecordRef& r, bool) { return isNullish(r.value(u"id_Goods")) ? 3 : 0; };
    // The bands and columns come from virtual methods, and a call made while the base constructor
    // runs would not reach the overrides of this class, so the columns are built from here.
    buildColumns();
}

QList<TreeBand> TWarePrfLoss::treeBands() const
{
    return {{QString()}, {QStringLiteral("Товарная")}, {QStringLiteral("Курсовая")}};
}

QList<DataTreeColumn> TWarePrfLoss::treeColumns() const
{
    const QString f = QStringLiteral("0.00");
    // The number after each title is an index into treeBands. Three columns share the title
    // "Прибыль" and are told apart by band: RealWareProff in band 0, WareProff in 1 and CurProff
    // in 2, so reordering the bands means renumbering here.
    return {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
        {QStringLiteral("TotalS"), QStringLiteral("Оборот"), 0, true, f},
        {QStringLiteral("InvSumm"), QStringLiteral("Себест."), 0, true, f},
        {QStringLiteral("RealWareProff"), QStringLiteral("Прибыль"), 0, true, f},
        {QStringLiteral("Rent"), QStringLiteral("Рентаб (%)"), 0, true, f},
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, false},
        {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_Ctg_Goods"), 0, false},
        {QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_BaseCtg_Goods"), 0, false},
        {QStringLiteral("id_Goods"), QStringLiteral("id_Goods"), 0, false},
        {QStringLiteral("WareProff"), QStringLiteral("Прибыль"), 1, true, f},
        {QStringLiteral("WareLoss"), QStringLiteral("Затрата"), 1, true, f},
        {QStringLiteral("CurProff"), QStringLiteral("Прибыль"), 2, true, f},
        {QStringLiteral("CurLoss"), QStringLiteral("Затрата"), 2, true, f}};
}

void TWarePrfLoss::updateRowActions()
{
    aDetail->setEnabled(!isNullish(dxDBTreeList1->currentValue(QStringLiteral("id_Goods"))));
}

// The goods detail reads the window's period and the four kinds its tree shows.
void TWarePrfLoss::showDetail()
{
    const QVariant goods = dxDBTreeList1->currentValue(QStringLiteral("id_Goods"));
    // The same test as in updateRowActions, so a category row opens nothing even if the call does
    // not come through the action.
    if (isNullish(goods))
        return;
    TPL_DetailData d = detailData();
    d.id_Goods = goods;
    d.WareProff = d.WareLoss = d.CurProff = d.CurLoss = true;
    ShowCAPrfLoss_Det(
        windowTitle() + QStringLiteral(" - ") + dxDBTreeList1->currentValue(QStringLiteral("Name")).toString(), d,
        true);
}

void ShowWarePrfLoss(const QVariant& business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    TReportWindow::Open<TWarePrfLoss>(0, p);
}

} // namespace qrt::client
