#include "RefData.h"

#include "CatalogueLists.h"
#include "ClientRegistry.h"
#include "ListWindow.h"
#include "SelectedObj.h"
#include "frCurrencyList.h"
#include "frEForm.h"
#include "frExtData.h"
#include "frNewObj.h"
#include "frObjList.h"
#include "frURLList.h"
#include "uAccDetails.h"
#include "uCurProp.h"
#include "uCurRateUpdater.h"
#include "uEForm.h"
#include "uNewObj.h"
#include "uObjDetail.h"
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
    registry.addOpener(QStringLiteral("aShowCurrencyList"), [] {
        ShowListWindow<TfCurrencyList>(QStringLiteral("TCurrencyList"), QStringLiteral("Валюты"), 9,
            [](TfCurrencyList* f) { f->LoadCurrencyList(QVariant(), QVariant(), QVariant(), true, -1); });
    });
    registry.addOpener(QStringLiteral("aShowURLList"), [] {
        ShowListWindow<TfURLList>(QStringLiteral("TURLList"), QStringLiteral("Сайты обновления курсов валют"), 9,
            [](TfURLList* f) { f->LoadURLList(); });
    });
    registry.addOpener(QStringLiteral("aShowRateUpdater"), [] { ShowRateUpdater(); });
    registry.hooks.editCurrency = EditCurrency;
    registry.addOpener(QStringLiteral("aShowNewObj"), [] { ShowNewObj(); });
    registry.addOpener(QStringLiteral("aShowExtData"), [] {
        // Opens on the business used last.
        ShowListWindow<TfExtData>(
            QStringLiteral("TExtData"), QStringLiteral("Дополнительные параметры"), 10, [](TfExtData* f) {
                f->chooseRememberedBusiness();
                f->LoadParams(f->selectedBusiness() > 0 ? QVariant(f->selectedBusiness()) : QVariant());
            });
    });
    registry.addOpener(QStringLiteral("aCat"), [] { ShowEForm(TSelectedObj(), TfEForm::kAllBusinesses); });
    RegisterCatalogueLists(registry);
    RegisterCardsAndPickers();
}

} // namespace qrt::client
