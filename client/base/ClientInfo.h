#pragma once

// What the client says of itself: the application title.

#include <QString>

namespace qrt::client {

// The application title shown by the main window and every message box.
QString applicationTitle();

} // namespace qrt::client
