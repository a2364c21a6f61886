#pragma once

// The accruals, the operational day and the distribution dictionaries:
// registers their windows' openers and the accrual run with the window
// catalogue.

namespace qrt::client {

class WindowCatalogue;

void SetupAccruals(WindowCatalogue& catalogue);

} // namespace qrt::client
