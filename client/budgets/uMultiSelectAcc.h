#pragma once

// The account picker "Выбор счетов" of the budget trees: several accounts of
// a business handed one by one to the caller.

#include "TwoListPicker.h"

namespace qrt::client {

class TMultiSelectAcc : public TTwoListPicker {
    Q_OBJECT
public:
    TMultiSelectAcc();
};

// True when the user pressed "OK"; the callback has then run for every chosen account.
bool PickAccounts(int business, const TTwoListPicker::Callback& callback);

} // namespace qrt::client
