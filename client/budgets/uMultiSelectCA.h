#pragma once

// The counterparty picker "Выбор контрагентов" of the budget trees: several
// counterparties of a business, from the counterparty list or through a
// representative, handed one by one to the caller.

#include "TwoListPicker.h"

namespace qrt::client {

class TMultiSelectCA : public TTwoListPicker {
    Q_OBJECT
public:
    TMultiSelectCA();
};

// True when the user pressed "OK"; the callback has then run for every chosen counterparty.
bool PickContrAgents(int business, const TTwoListPicker::Callback& callback);

} // namespace qrt::client
