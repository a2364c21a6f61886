#pragma once

// The window "Функциональное распределение": the functional distributions
// of the business chosen in its selector (businesses with right 10), the
// choice kept between runs.

#include "frFuncDict.h"

namespace qrt::client {

class TFuncDict : public TfFuncDict {
    Q_OBJECT

public:
    TFuncDict()
        : TfFuncDict(nullptr, true)
    {
    }
};

// Demands right 10, then opens the single window (or brings it forward).
void ShowFuncDict();

} // namespace qrt::client
