#pragma once

// The production order costing subsystem's entry: registers in the window
// catalogue the order window (ShowInvMain) and the main window's openers of
// the orders list, the coefficients dialog, the cost comparison, the
// loss-making orders and the profitability reports.

namespace qrt::client {

class WindowCatalogue;

void SetupCosting(WindowCatalogue& catalogue);

} // namespace qrt::client
