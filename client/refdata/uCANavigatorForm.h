#pragma once

// The counterparties of the user's businesses in a child window of the main
// window: the counterparty navigator over every business.

namespace qrt::client {

// Opens the window "Контрагенты" (at most one).
void ShowCANavigator();

} // namespace qrt::client
