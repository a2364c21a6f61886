#pragma once

// The production order costing subsystem's entry: registers in the window
// catalogue the order window (ShowInvMain).

namespace qrt::client {

class WindowCatalogue;

void SetupCosting(WindowCatalogue& catalogue);

} // namespace qrt::client
