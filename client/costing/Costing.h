#pragma once

// The production order costing subsystem's entry: registers in the window
// catalogue the order window (ShowInvMain) and the main window's openers of
// the orders list and the coefficients dialog.

namespace qrt::client {

class WindowCatalogue;

void SetupCosting(WindowCatalogue& catalogue);

} // namespace qrt::client
