#pragma once

// The window "Сайты обновления курсов валют".

namespace qrt::client {

// Demands right 9; brings the open window forward, else opens it maximised.
void ShowURLList();

} // namespace qrt::client
