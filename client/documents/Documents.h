#pragma once

// The printed documents subsystem's entry: registers in the window catalogue
// the main window's "НСИ" and "Документы" and the documents window of an
// operation that the journal and the reservations open.

namespace qrt::client {

class WindowCatalogue;

void SetupDocuments(WindowCatalogue& catalogue);

} // namespace qrt::client
