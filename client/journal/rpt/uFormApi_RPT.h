#pragma once

// The openers of the control lists and of the profit list, each demanding
// the reports right (6) of the main window's action.

#include "uOperList.h"

namespace qrt::client {

// Opens a new window of the list (several may be open) and reads it, or
// shows the empty list when the window has no business yet. A failed first
// reading closes the window and the error goes on to the caller.
TOperList* ShowControlList(ControlList list);

// "Операции - прибыль": the balance detail of the profit from the first of
// the month to today.
void ShowPribilOperList();

} // namespace qrt::client
