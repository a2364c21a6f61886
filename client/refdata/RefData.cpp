#include "RefData.h"

#include "ClientRegistry.h"

namespace qrt::client {

void SetupRefData(ClientRegistry& registry)
{
    registry.addOpener(QStringLiteral("aShowCurrencyList"), [] { ShowCurrencyList(); });
    registry.hooks.editCurrency = EditCurrency;
    registry.addOpener(QStringLiteral("aShowNewObj"), [] { ShowNewObj(); });
    registry.addOpener(QStringLiteral("aShowExtData"), [] { ShowExtData(); });
    registry.addOpener(QStringLiteral("aCat"), [] { ShowEForm(TSelectedObj(), TfEForm::kAllBusinesses); });
}

} // namespace qrt::client
