#pragma once

// The saved-filter window "Фильтры" (TFltList): the list of the user's
// search filters, one window at a time, opened maximised.

#include "FilterValuePicker.h"

namespace qrt::client {

// Brings the open window forward, else opens it on the data module's filter
// server connection and user; the picker goes on to the filter editor.
void ShowFltList(const FilterValuePicker& picker);

} // namespace qrt::client
