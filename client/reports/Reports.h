#pragma once

// The reports subsystem's face: its set-up registers the report openers
// with the window catalogue (the main window's actions and the report
// service the journal, the lists and the editors call by opener name).

#include <QString>

namespace qrt::client {

class WindowCatalogue;
struct TParamBlnc;

void SetupReports(WindowCatalogue& catalogue);

// Opens the report of the opener's name; a report not yet in the program
// tells the user so.
void ShowReportByName(const QString& report, const TParamBlnc& filter, int mode);

} // namespace qrt::client
