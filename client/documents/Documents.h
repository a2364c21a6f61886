#pragma once

// The printed documents subsystem's entry: registers in the window catalogue
// the main window's "НСИ" and "Документы" and the documents window of an
// operation that the journal and the reservations open, and the document
// editors the operation editors' print menus open.

#include <QString>

class QWidget;

namespace qrt::client {

class ClientDataSet;
class WindowCatalogue;

// The editor of a new document of the opener's kind ("ShowDocUPD" ...) for
// the operation (its mirror half when mirror), from the operation editor's
// header and lines (nullptr: read from the server).
void ShowOperDocument(
    QWidget* owner, const QString& document, int operId, bool mirror, ClientDataSet* header, ClientDataSet* lines);

void SetupDocuments(WindowCatalogue& catalogue);

} // namespace qrt::client
