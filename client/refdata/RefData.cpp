#include "RefData.h"

#include "ClientRegistry.h"
#include "uCurRateUpdater.h"
#include "uURLList.h"

namespace qrt::client {

void SetupRefData(ClientRegistry& registry)
{
    registry.addOpener(QStringLiteral("aShowCurrencyList"), [] { ShowCurrencyList(); });
    registry.addOpener(QStringLiteral("aShowURLList"), [] { ShowURLList(); });
    registry.addOpener(QStringLiteral("aShowRateUpdater"), [] { ShowRateUpdater(); });
    registry.hooks.editCurrency = EditCurrency;
    registry.addOpener(QStringLiteral("aCat"), [] { ShowWareList(); });
}

} // namespace qrt::client
