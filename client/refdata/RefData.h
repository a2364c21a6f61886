#pragma once

// The reference data subsystem as the shell sees it: its set-up function.
// Other subsystems reach its windows through the window catalogue.

namespace qrt::client {

class WindowCatalogue;

// Registers the openers of the main window's reference data actions, the
// cards, pickers, group trees and catalogue lists of its object kinds, and
// the currency card for the rate menu.
void SetupRefData(WindowCatalogue& catalogue);

} // namespace qrt::client
