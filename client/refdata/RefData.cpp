#include "RefData.h"

#include "ActionGuard.h"
#include "ClientRegistry.h"
#include "uCurRateUpdater.h"
#include "uURLList.h"

#include <QCursor>
#include <QMenu>

namespace qrt::client {

namespace {

// "Каталоги": the registered sections in a menu at the pointer.
void ShowCatalogueMenu()
{
    QMenu menu;
    for (const CatalogueSection& section : ClientRegistry::instance().catalogueSections())
        QObject::connect(menu.addAction(section.caption), &QAction::triggered, &menu,
            [open = section.open] { ActionGuard::run(open); });
    menu.exec(QCursor::pos());
}

} // namespace

void SetupRefData(ClientRegistry& registry)
{
    registry.addOpener(QStringLiteral("aShowCurrencyList"), [] { ShowCurrencyList(); });
    registry.addOpener(QStringLiteral("aShowURLList"), [] { ShowURLList(); });
    registry.addOpener(QStringLiteral("aShowRateUpdater"), [] { ShowRateUpdater(); });
    registry.hooks.editCurrency = EditCurrency;
    registry.addOpener(QStringLiteral("aCat"), ShowCatalogueMenu);
    registry.addCatalogueSection(QStringLiteral("Контрагенты"), [] { ShowCANavigator(); });
    registry.addCatalogueSection(QStringLiteral("Счета"), [] { ShowAccounts(); });
    registry.addCatalogueSection(QStringLiteral("Склады"), [] { ShowWareHouses(); });
    registry.addCatalogueSection(QStringLiteral("Производство"), [] { ShowManufacts(); });
    registry.addCatalogueSection(QStringLiteral("Товары"), [] { ShowWareList(); });
}

} // namespace qrt::client
