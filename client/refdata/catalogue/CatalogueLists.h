#pragma once

// The lists of this subsystem the catalogue and the object picker host:
// accounts, warehouses, production units and goods.

namespace qrt::client {

class WindowCatalogue;

void RegisterCatalogueLists(WindowCatalogue& catalogue);

} // namespace qrt::client
