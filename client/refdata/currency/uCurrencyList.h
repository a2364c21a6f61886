#pragma once

// The window "Валюты".

#include <QVariant>

namespace qrt::client {

// Demands right 9; brings the open window forward, else opens it maximised
// on the currency, with the filters (Booleans, Null for none).
void ShowCurrencyList(const QVariant& currencyId = QVariant(), const QVariant& fastAccess = QVariant(),
    const QVariant& avForPay = QVariant());

} // namespace qrt::client
