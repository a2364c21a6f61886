#pragma once

// The window "Формальное распределение": the formal distributions of the
// business chosen in its selector (businesses with right 10), the choice
// kept between runs.

#include "frFormalDict.h"

namespace qrt::client {

class TFormalDict : public TfFormalDict {
    Q_OBJECT

public:
    TFormalDict()
        : TfFormalDict(nullptr, true)
    {
    }
};

// Demands right 10, then opens the single window (or brings it forward).
void ShowFormalDict();

} // namespace qrt::client
