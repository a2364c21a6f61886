#include "RefData.h"

#include "ClientRegistry.h"

namespace qrt::client {

void SetupRefData(ClientRegistry& registry)
{
    registry.addOpener(QStringLiteral("aShowCurrencyList"), [] { ShowCurrencyList(); });
    registry.hooks.editCurrency = EditCurrency;
    registry.addOpener(QStringLiteral("aCat"), [] { ShowCANavigator(); });
}

} // namespace qrt::client
