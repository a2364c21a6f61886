#pragma once

// "Объекты системы": the catalogue window of the main window's "Каталоги".

#include "SelectedObj.h"

namespace qrt::client {

// Kinds the catalogue window always shows: accounts, warehouses, production
// units, counterparties and goods of the user's businesses.
constexpr quint16 kCatalogueKinds = 318;

// Opens the catalogue (once), standing on the object when its id is not
// empty; an open catalogue is brought forward and stands on it. The window
// shows its own kinds whatever kinds the caller names.
void ShowEForm(const TSelectedObj& obj, const QVariant& business, quint16 kinds = kCatalogueKinds);

} // namespace qrt::client
