#pragma once

// The operations journal subsystem's face: its set-up registers the archive
// window's opener and the archive's services with the window catalogue.

namespace qrt::client {

class WindowCatalogue;

void SetupJournal(WindowCatalogue& catalogue);

} // namespace qrt::client
