#pragma once

// The window "Начисление процентов": the accrual rules and lines of the
// business chosen in its selector (businesses with right 10), the choice
// kept between runs.

#include "frAPNList.h"

namespace qrt::client {

class TAPNList : public TfAPNList {
    Q_OBJECT

public:
    TAPNList();
};

// Opens the single window (or brings it forward).
void ShowAPNList();

} // namespace qrt::client
