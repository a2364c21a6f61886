#pragma once

// The window "Параметры": the named constants of the business chosen in its
// selector (businesses with right 10), the choice kept between runs.

#include "frCnstItem.h"

namespace qrt::client {

class TCnstItem : public TfCnstItem {
    Q_OBJECT

public:
    TCnstItem()
        : TfCnstItem(nullptr, true)
    {
    }
};

// Opens the single window (or brings it forward).
void ShowCnstItem();

} // namespace qrt::client
