#pragma once

// "Дополнительные параметры": the window over the dictionary of additional
// operation parameters.

namespace qrt::client {

// Needs right 10; brings the open window forward or opens it on the business used last.
void ShowExtData();

} // namespace qrt::client
