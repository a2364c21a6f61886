#pragma once

// The face of the operations subsystem: its set-up, which registers the
// operation editors and the main window's operation actions.

namespace qrt::client {

class WindowCatalogue;

void SetupOperations(WindowCatalogue& catalogue);

} // namespace qrt::client
