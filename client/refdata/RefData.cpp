/*
 * Fills the window catalogue with callbacks, so that a caller with only an action name or an
 * object kind can open, edit, pick or list reference data. Nothing is shown during set-up: the
 * stored lambdas run later, when the catalogue invokes them. They mostly translate the catalogue's
 * uniform signatures into each window's own arguments, and hand a chosen or edited id back through
 * the reference parameters.
 */
#include "RefData.h"

#include "CatalogueLists.h"
#include "ListWindow.h"
#include "Rights.h"
#include "SelectedObj.h"
#include "WindowCatalogue.h"
#include "frAccGroup.h"
#include "frCurProp.h"
#include "frCurrencyList.h"
#include "frEForm.h"
#include "frExtData.h"
#include "frMNGroup.h"
#include "frNewObj.h"
#include "frObjList.h"
#include "frReprGroup.h"
#include "frURLList.h"
#include "frWHGroup.h"
#include "uAccDetails.h"
#include "uCAGroupSelect.h"
#include "uCASelector.h"
#include "uCurProp.h"
#include "uCurRateUpdater.h"
#include "uEForm.h"
#include "uNewObj.h"
#include "uObjDetail.h"
#include "uReprProp.h"
#include "uUnGroupSelect.h"
#include "uUnivSelector.h"
#include "uWareCtgProp.h"
#include "uWareCtgSelector.h"
#include "uWareProp.h"

namespace qrt::client {

namespace {

// Turns an optional id into the plain int that the editors take. With a fallback of -1, Null gives
// -1 and 7 gives 7; a value that is set but not numeric gives 0, not the fallback.
int intOr(const QVariant& value, int fallback)
{
    return value.isNull() ? fallback : value.toInt();
}

void RegisterOpeners(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowCurrencyList"), [] {
        ShowListWindow<TfCurrencyList>(QStringLiteral("TCurrencyList"), QStringLiteral("Валюты"), Right::Currencies,
            [](TfCurrencyList* f) { f->LoadCurrencyList(QVariant(), QVariant(), QVariant(), true, -1); });
    });
    catalogue.addOpener(QStringLiteral("aShowURLList"), [] {
        ShowListWindow<TfURLList>(QStringLiteral("TURLList"), QStringLiteral("Сайты обновления курсов валют"),
            Right::Currencies, [](TfURLList* f) { f->LoadURLList(); });
    });
    catalogue.addOpener(QStringLiteral("aShowRateUpdater"), [] { ShowRateUpdater(); });
    catalogue.addOpener(QStringLiteral("aShowNewObj"), [] { ShowNewObj(); });
    catalogue.addOpener(QStringLiteral("aShowExtData"), [] {
        // Opens on the business used last.
        ShowListWindow<TfExtData>(
            QStringLiteral("TExtData"), QStringLiteral("Дополнительные параметры"), Right::RefData, [](TfExtData* f) {
                // The business has to be chosen first, because the next line reads the selection
                // to decide what to load. A selection of 0 or below is passed on as Null instead
                // of as an id.
                f->chooseRememberedBusiness();
                f->LoadParams(f->selectedBusiness() > 0 ? QVariant(f->selectedBusiness()) : QVariant());
            });
    });
    catalogue.addOpener(QStringLiteral("aCat"), [] { ShowEForm(TSelectedObj(), TfEForm::kAllBusinesses); });
    catalogue.services.editCurrency = EditCurrency;
    // The return type is spelled out so that the lambda yields the interface pointer and not a
    // pointer to the concrete card.
    catalogue.services.makeCurrencyCard = [](QWidget* parent) -> TCurrencyCardFace* { return new TfCurProp(parent); };
}

void RegisterCards(WindowCatalogue& catalogue)
{
    // Adapts an editor that takes plain ints to the catalogue's card signature. The inner lambda
    // copies the function pointer, so it stays valid after this function returns. A Null business
    // or group reaches the editor as -1, and the id is passed by reference so that a change made
    // by the editor reaches the caller.
    const auto objectCard = [](bool (*edit)(QVariant&, bool, int, int)) {
        return [edit](QVariant& id, const QVariant& business, const QVariant& group) {
            return edit(id, false, intOr(business, -1), intOr(group, -1));
        };
    };
    catalogue.addCard(ObjKind::Account, objectCard(EditAccDetails));
    catalogue.addCard(ObjKind::Warehouse, objectCard(EditWareHouseDetails));
    catalogue.addCard(ObjKind::Manufact, objectCard(EditManufactDetails));
    // Written out instead of using objectCard because EditWare takes the category first, then the
    // id, then the business.
    catalogue.addCard(ObjKind::Goods, [](QVariant& id, const QVariant& business, const QVariant& category) {
        return EditWare(intOr(category, -1), id, intOr(business, -1));
    });
    // A new representative belongs to the counterparty given as its group.
    catalogue.addCard(ObjKind::Repr, [](QVariant& id, const QVariant& business, const QVariant& contrAgent) {
        // A local copy, since the parameter is const: whatever the editor does to the owner stays
        // here and does not reach the caller.
        QVariant owner = contrAgent;
        return EditRepr(id, owner, business);
    });
    catalogue.addCard(ObjKind::GoodsCategory, [](QVariant& id, const QVariant& business, const QVariant& parent) {
        return EditWareCtg(id, intOr(business, -1), parent);
    });
}

void RegisterPickers(WindowCatalogue& catalogue)
{
    // The kind is captured by value, because the loop variable is gone by the time a picker runs.
    // One lambda thus serves three registrations, each keeping its own kind.
    for (ObjKind kind : {ObjKind::AccountGroup, ObjKind::WarehouseGroup, ObjKind::ManufactGroup})
        catalogue.addPicker(kind, [kind](QWidget*, const QVariant& business, QVariant& id, QString& name) {
            return SelectObjGroup(kind, business, id, name, 0, 1, -1);
        });
    catalogue.addPicker(ObjKind::GoodsCategory, [](QWidget*, const QVariant& business, QVariant& id, QString& name) {
        return SelectWareCtg(business.toInt(), id, name, false, false, -1, false);
    });
    // The objects of one business the operations archive filters by.
    for (ObjKind kind : {ObjKind::Account, ObjKind::Warehouse, ObjKind::Manufact, ObjKind::ReprInCA})
        catalogue.addPicker(kind, [kind](QWidget* owner, const QVariant& business, QVariant& id, QString& name) {
            // Starts empty, so the id the caller already holds is not passed to the picker. The
            // caller's id and name are written only after a confirmed choice; on Cancel both keep
            // their values.
            TSelectedObj sel;
            if (!SelectSysObjInBsn(owner, intOr(business, -1), sel, QVariant(), ObjKinds{kind}, 0, -1))
                return false;
            id = sel.ObjID;
            name = sel.ObjName;
            return true;
        });
    catalogue.addPicker(ObjKind::ContrAgentGroup, [](QWidget*, const QVariant& business, QVariant& id, QString& name) {
        return SelectCAGroup(business, id, name, false, true, false, true);
    });
    catalogue.addPicker(ObjKind::ContrAgent, [](QWidget* owner, const QVariant& business, QVariant& id, QString& name) {
        TSelectedObj sel;
        // Here the current id does go in, so that the picker can stand on the counterparty already
        // chosen. Business and name are left unset in the record; the business to show travels as
        // a separate argument.
        sel.ObjID = id;
        sel.ObjType = ObjContrAgent;
        if (!SelectContrAgent(owner, sel, QVariant(), business, Right::None))
            return false;
        id = sel.ObjID;
        name = sel.ObjName;
        return true;
    });
}

// Pairs the creator of a group tree with its loader, for trees that share the same LoadGroupTree
// parameters. The cast in the loader is checked by nobody, so a tree must be loaded only by the
// entry that created it. The trailing int, the group to exclude, is ignored here.
template <class Tree> GroupTreeKind objGroupTree()
{
    return {[](QWidget* parent) { return new Tree(parent); },
        [](TGroupTreeFrame* tree, const QVariant& group, const QVariant& business, bool readOnly, bool toolBar,
            bool fullList, bool noGroup, int) {
            static_cast<Tree*>(tree)->LoadGroupTree(nullptr, group, business, readOnly, toolBar, fullList, noGroup);
        }};
}

// The trees the group picker hosts by group kind.
void RegisterGroupTrees(WindowCatalogue& catalogue)
{
    catalogue.addGroupTree(ObjKind::WarehouseGroup, objGroupTree<TfWHGroup>());
    catalogue.addGroupTree(ObjKind::ManufactGroup, objGroupTree<TfMNGroup>());
    // This tree has a loader of another name and shape. The caller's read-only flag and excluded
    // group are not used: the loader gets a fixed false and -1 in their places.
    catalogue.addGroupTree(ObjKind::ReprGroup,
        {[](QWidget* parent) { return new TfReprGroup(parent); },
            [](TGroupTreeFrame* tree, const QVariant& group, const QVariant& business, bool, bool toolBar,
                bool fullList, bool noGroup, int) {
                static_cast<TfReprGroup*>(tree)->LoadGroups(
                    nullptr, group, business, false, toolBar, fullList, noGroup, -1);
            }});
    // The only tree here that passes the excluded group on to its loader, which is why it does not
    // use objGroupTree.
    catalogue.addGroupTree(ObjKind::AccountGroup,
        {[](QWidget* parent) { return new TfAccGroup(parent); },
            [](TGroupTreeFrame* tree, const QVariant& group, const QVariant& business, bool readOnly, bool toolBar,
                bool fullList, bool noGroup, int excluded) {
                static_cast<TfAccGroup*>(tree)->LoadGroupTree(
                    nullptr, group, business, readOnly, toolBar, fullList, noGroup, -1, excluded);
            }});
}

} // namespace

void SetupRefData(WindowCatalogue& catalogue)
{
    RegisterOpeners(catalogue);
    RegisterCards(catalogue);
    RegisterPickers(catalogue);
    RegisterGroupTrees(catalogue);
    RegisterCatalogueLists(catalogue);
    // The kind is given twice: in the record as part of the object to stand on, and as a set of
    // one that limits what the catalogue window offers. For a warehouse, ObjType is the warehouse
    // kind and the set holds just that kind.
    catalogue.services.showInCatalogue = [](ObjKind kind, const QVariant& id, const QVariant& business) {
        TSelectedObj obj;
        obj.ObjID = id;
        obj.ObjType = quint8(kind);
        obj.id_business = business;
        ShowEForm(obj, business, ObjKinds{kind});
    };
}

} // namespace qrt::client
