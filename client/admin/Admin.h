#pragma once

// The administration subsystem's entry: registers in the window catalogue the
// openers of the businesses, units of measure, replicators, users, groups and
// messages windows, the business card and the user pick.

namespace qrt::client {

class WindowCatalogue;

void SetupAdmin(WindowCatalogue& catalogue);

} // namespace qrt::client
