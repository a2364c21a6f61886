#pragma once

// Opens a report of the balances subsystem from a reference-data window.

#include <QString>

namespace qrt::client {

struct TParamBlnc;

// Runs the registered report; a clear error while the reports are not in the client.
void ShowBalanceReport(const QString& report, const TParamBlnc& filter, int mode = 0);

} // namespace qrt::client
