/*
 * Opens the currency list in a child window, or brings the present one forward, after checking the
 * right.
 */
#include "uCurrencyList.h"

#include "ListWindow.h"
#include "Rights.h"
#include "frCurrencyList.h"
#include "uDM.h"

namespace qrt::client {

void ShowCurrencyList(const QVariant& currencyId, const QVariant& fastAccess, const QVariant& avForPay)
{
    DM().CheckRight(Right::Currencies);
    const QString name = QStringLiteral("TCurrencyList");
    // A window already open keeps its position and filters; the arguments of this call are then
    // not used.
    if (TListWindow::bringForward(name))
        return;
    auto* frame = new TfCurrencyList;
    auto* window = new TListWindow(name, QStringLiteral("Валюты"), frame);
    window->showChild();
    frame->LoadCurrencyList(currencyId, fastAccess, avForPay, true, -1);
}

} // namespace qrt::client
