#pragma once

// The reference data subsystem as the shell sees it: its set-up function.

namespace qrt::client {

class ClientRegistry;

// Registers the openers of the main window's reference data actions, the
// currency card for the data module's rate menu and the catalogue's lists.
void SetupRefData(ClientRegistry& registry);

} // namespace qrt::client
