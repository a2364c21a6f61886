#pragma once

// The lists a card fills for its business: the currency filter and the
// dictionary of extra values.

#include <QVariant>

class QComboBox;

namespace qrt::client {

class ClientDataSet;

// "все" and the business's currencies open for payment (read into
// `currencies`); the chosen currency stays chosen while it is still there.
void FillCurrencyFilter(ClientDataSet& currencies, QComboBox& box, const QVariant& business);
// The chosen currency of the filter; Null for "все".
QVariant CurrencyFilterValue(const QComboBox& box);
// The business's extra values, shown or not.
void OpenExtDataDict(ClientDataSet& dict, const QVariant& business);

} // namespace qrt::client
