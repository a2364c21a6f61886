#pragma once

// The rate menu of the journal's context menu: copies of the rates of a
// business's currencies and their currency cards.

#include <QVariant>

class QMenu;

namespace qrt::client {

// Fills an empty, visible menu with "Скопировать курс ..." and "Установить
// курс ..." for the business's quick-access currencies other than the base one.
void FillRateMenu(const QVariant& business, QMenu* menu);

} // namespace qrt::client
