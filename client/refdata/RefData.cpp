#include "RefData.h"

#include "CatalogueLists.h"
#include "ClientRegistry.h"
#include "SelectedObj.h"
#include "frEForm.h"
#include "frNewObj.h"
#include "frObjList.h"
#include "uAccDetails.h"
#include "uCurProp.h"
#include "uCurRateUpdater.h"
#include "uCurrencyList.h"
#include "uEForm.h"
#include "uExtData.h"
#include "uNewObj.h"
#include "uObjDetail.h"
#include "uURLList.h"
#include "uUnGroupSelect.h"
#include "uWareCtgProp.h"
#include "uWareCtgSelector.h"
#include "uWareProp.h"

namespace qrt::client {

namespace {

// The cards the review opens by its kinds, and the group and category pickers of the object list.
void RegisterCardsAndPickers()
{
    const auto card = [](bool (*edit)(QVariant&, bool, int, int)) {
        return [edit](const QVariant& id, const QVariant&) {
            QVariant v = id;
            return edit(v, false, -1, -1);
        };
    };
    TfNewObj::registerCard(TfNewObj::Account, card(EditAccDetails));
    TfNewObj::registerCard(TfNewObj::Warehouse, card(EditWareHouseDetails));
    TfNewObj::registerCard(TfNewObj::Manufact, card(EditManufactDetails));
    TfNewObj::registerCard(TfNewObj::Goods, [](const QVariant& id, const QVariant& business) {
        QVariant v = id;
        return EditWare(-1, v, business.toInt());
    });
    TfNewObj::registerCard(TfNewObj::WareCtg, [](const QVariant& id, const QVariant&) {
        QVariant v = id;
        return EditWareCtg(v, -1, -1);
    });
    for (int kind : {TUnGroupSelect::AccountGroups, TUnGroupSelect::WarehouseGroups, TUnGroupSelect::ManufactGroups})
        TfObjList::registerPicker(kind, [kind](const QVariant& business, QVariant& id, QString& name) {
            return SelectObjGroup(kind, business, id, name, 0, 1, -1);
        });
    TfObjList::registerPicker(15, [](const QVariant& business, QVariant& id, QString& name) {
        return SelectWareCtg(business.toInt(), id, name, false, false, -1, false);
    });
}

} // namespace

void SetupRefData(ClientRegistry& registry)
{
    registry.addOpener(QStringLiteral("aShowCurrencyList"), [] { ShowCurrencyList(); });
    registry.addOpener(QStringLiteral("aShowURLList"), [] { ShowURLList(); });
    registry.addOpener(QStringLiteral("aShowRateUpdater"), [] { ShowRateUpdater(); });
    registry.hooks.editCurrency = EditCurrency;
    registry.addOpener(QStringLiteral("aShowNewObj"), [] { ShowNewObj(); });
    registry.addOpener(QStringLiteral("aShowExtData"), [] { ShowExtData(); });
    registry.addOpener(QStringLiteral("aCat"), [] { ShowEForm(TSelectedObj(), TfEForm::kAllBusinesses); });
    RegisterCatalogueLists(registry);
    RegisterCardsAndPickers();
}

} // namespace qrt::client
