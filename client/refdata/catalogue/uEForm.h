#pragma once

// "Объекты системы": the catalogue window of the main window's "Каталоги".

#include "SelectedObj.h"

namespace qrt::client {

// Kinds the catalogue window always shows: accounts, warehouses, production
// units, counterparties and goods of the user's businesses.
inline constexpr ObjKinds kCatalogueKinds{
    ObjKind::Account, ObjKind::Warehouse, ObjKind::Manufact, ObjKind::ContrAgent, ObjKind::Goods};

// Opens the catalogue (once), standing on the object when its id is not
// empty; an open catalogue is brought forward and stands on it. The window
// shows its own kinds whatever kinds the caller names.
void ShowEForm(const TSelectedObj& obj, const QVariant& business, ObjKinds kinds = kCatalogueKinds);

} // namespace qrt::client
