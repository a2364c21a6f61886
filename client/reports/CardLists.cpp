/*
 * Reopens a card's lookup datasets with the business as a parameter and turns the currency rows
 * into combo box items that carry the currency id as their data.
 */
#include "CardLists.h"

#include "ClientDataSet.h"
#include "QrtValue.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

namespace qrt::client {

void FillCurrencyFilter(ClientDataSet& currencies, QComboBox& box, const QVariant& business)
{
    // Read before box.clear() below, which would lose the choice.
    const QVariant chosen = CurrencyFilterValue(box);
    currencies.close();
    currencies.setParamIfExists(u"@FastAccess", true);
    currencies.setParamIfExists(u"@AvForPay", true);
    currencies.setParamIfExists(u"@id_Bsn", business);
    currencies.open();
    const QSignalBlocker block(&box);
    box.clear();
    box.addItem(QStringLiteral("все"), QVariant());
    currencies.forEachRow(
        [&box](const RecordRef& r) { box.addItem(r.asString(u"Name"), int(r.asInteger(u"Id_Currency"))); });
    // findData gives -1 for a currency no longer listed, and max turns that into row 0, "все".
    box.setCurrentIndex(std::max(0, isNullish(chosen) ? 0 : box.findData(chosen.toInt())));
}

QVariant CurrencyFilterValue(const QComboBox& box)
{
    const QVariant v = box.currentData();
    return v.isValid() ? v : nullValue();
}

void OpenExtDataDict(ClientDataSet& dict, const QVariant& business)
{
    dict.close();
    dict.setParamIfExists(u"@id_business", business);
    dict.setParamIfExists(u"@Visible", nullValue());
    dict.open();
}

} // namespace qrt::client
