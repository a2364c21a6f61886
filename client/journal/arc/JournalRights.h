#pragma once

// The rights the journal asks for beyond the kit's list.

#include "Rights.h"

namespace qrt::client::Right {

// "Перенести операции" and "Закрытие периода от редактирования".
inline constexpr int MoveOperations = 1941;
inline constexpr int ClosePeriod = 1945;
// "ГЕНЕРАЦИЯ" in the journal.
inline constexpr int GenerateFromJournal = 2008;

} // namespace qrt::client::Right
