#pragma once

// The stock of several goods items at one warehouse as the server counts it
// ("dsStockGoods", base units), read in as few calls as the list allows.

#include <QHash>
#include <QList>
#include <QVariant>

namespace qrt::client {

// Goods id -> stock in base units; an item the server does not know is missing.
QHash<qint64, double> ReadGoodsStock(const QVariant& warehouse, const QList<qint64>& goods);

} // namespace qrt::client
