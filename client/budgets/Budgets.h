#pragma once

// The budgets subsystem's entry: registers in the window catalogue the budgets window, the budget
// rows frame the operation editors embed and the section and item selector.

namespace qrt::client {

class WindowCatalogue;

void SetupBudgets(WindowCatalogue& catalogue);

} // namespace qrt::client
