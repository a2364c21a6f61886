#pragma once

// The counterparty picker as other subsystems call it.

#include "SelectedObj.h"

class QWidget;

namespace qrt::client {

// True on OK with the chosen counterparty's id, name, business and kind 5;
// Cancel leaves sel as it was. A Null business means all of the user's; the
// business list holds those where the user has the right (Right::None: all).
bool SelectContrAgent(QWidget* owner, TSelectedObj& sel, const QVariant& disabled, const QVariant& business, int right);

} // namespace qrt::client
