/*
 * Reads the stock of a list of goods in portions of kChunk ids and gathers the rows into one hash.
 * 4500 goods take three readings, of 2000, 2000 and 500 ids; an empty list takes none.
 */
#include "WareStock.h"

#include "ClientDataSet.h"
#include "ServerAccess.h"

#include <QStringList>

namespace qrt::client {

namespace {

// Ids per reading, within the length of the list parameter.
constexpr qsizetype kChunk = 2000;

} // namespace

QHash<qint64, double> ReadGoodsStock(const QVariant& warehouse, const QList<qint64>& goods)
{
    QHash<qint64, double> stock;
    for (qsizetype from = 0; from < goods.size(); from += kChunk) {
        QStringList ids;
        // mid stops at the end of the list, so the last portion may be shorter.
        for (const qint64 id : goods.mid(from, kChunk))
            ids << QString::number(id);
        ClientDataSet s;
        s.setSource(ServerProviders());
        s.setProviderName(QStringLiteral("dsStockGoods"));
        s.setParam(u"@id_Warehouse", warehouse);
        s.setParam(u"@GoodsList", ids.join(u','));
        s.open();
        s.forEachRow([&](const RecordRef& r) { stock.insert(r.asInteger(u"id_Goods"), r.asFloat(u"TotalAmount")); });
    }
    return stock;
}

} // namespace qrt::client
