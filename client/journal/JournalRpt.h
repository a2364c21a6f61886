#pragma once

// The control lists as others reach them: their set-up registers the main
// window's openers, and the reports subsystem hands in its balance detail
// window, which "Операции - прибыль" opens.

#include <functional>

namespace qrt::client {

struct TBlnDetailData;
class WindowCatalogue;

// Registers the openers of the control lists and of "Операции - прибыль".
void SetupJournalRpt(WindowCatalogue& catalogue);

// The balance detail window; none until the reports subsystem registers it.
void SetBlnDetailWindow(std::function<void(const TBlnDetailData&)> open);

} // namespace qrt::client
