#pragma once

// The administration subsystem's entry: registers in the window catalogue the
// openers of the businesses, units of measure, replicators, users, groups and
// messages windows, the imports of operations and opening balances, the copy
// between businesses, the table re-index, the business card, the user pick
// and the journal's re-dating and period closing.

namespace qrt::client {

class WindowCatalogue;

void SetupAdmin(WindowCatalogue& catalogue);

} // namespace qrt::client
