#pragma once

// The operation export and import windows, the operations archive and its
// import: their openers and services in the window catalogue.

namespace qrt::client {

class WindowCatalogue;

void SetupOperExchange(WindowCatalogue& catalogue);

} // namespace qrt::client
