/*
 * Builds a goods tree of average quantity and sum on top of TGoodsTreeFrame and names the provider
 * its data set reads from. Nothing here opens the data set: the host loads cdsWHAvg first and then
 * calls showRows to redraw the tree.
 */
#include "frAvg_Goods.h"

#include "ServerAccess.h"

namespace qrt::client {

TfAvg_Goods::TfAvg_Goods(QWidget* parent)
    : TGoodsTreeFrame(parent, QStringLiteral("TfAvg_Goods"), &cdsWHAvg, QStringLiteral("id_Ctg_Goods"),
        QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_Goods"))
{
    cdsWHAvg.setSource(ServerProviders());
    cdsWHAvg.setProviderName(QStringLiteral("dsWHAvg"));
    // The report covers several warehouses: no single one to revalue against.
    setRevaluation(false);
    const QString f = QStringLiteral("0.00");
    // The number after each caption is an index into the first list: 2 puts TotalAmountOld and
    // TotalSumOld under "Среднее состояние".
    dxDBTreeList1->setDataColumns(
        {{QStringLiteral("Название")}, {QStringLiteral(" ")}, {QStringLiteral("Среднее состояние")}},
        {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
            {QStringLiteral("MeasureName"), QStringLiteral("Ед. измерения"), 1},
            {QStringLiteral("CurrencyName"), QStringLiteral("Валюта"), 1},
            {QStringLiteral("TotalAmountOld"), QStringLiteral("Кол-во"), 2, true, f},
            {QStringLiteral("TotalSumOld"), QStringLiteral("Сумма"), 2, true, f},
            {QStringLiteral("id_Goods"), QStringLiteral("id_Goods"), 0, false},
            {QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_BaseCtg_Goods"), 0, false},
            {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_Ctg_Goods"), -1, false}});
    keepTreeLayout(objectName() + QStringLiteral("\\wwq") + dxDBTreeList1->objectName());
}

// Rebuilds only the tree, so a changed period needs a new load before this call.
void TfAvg_Goods::showRows()
{
    dxDBTreeList1->rebuild();
}

} // namespace qrt::client
