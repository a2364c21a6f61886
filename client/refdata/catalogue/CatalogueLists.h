#pragma once

// The lists of this subsystem the catalogue and the object picker host:
// accounts, warehouses, production units and goods.

namespace qrt::client {

class ClientRegistry;

void RegisterCatalogueLists(ClientRegistry& registry);

} // namespace qrt::client
