#pragma once

// The costing's settings (business, unit and category ids) as the server
// keeps them, with their defaults for a value not set.

#include "uInvObj.h"

namespace qrt::client {

struct InvSettings {
    int costBsn = 24; // InvCostBsn: the markup and the detail's extra columns
    int lineBsn = 43; // InvLineBsn: coefficients, rates, pickers
    InvUnits units; // InvMnForm, InvMnPrint, InvMnLam, InvMnCut
    int plateCategory = 1437; // InvPlateCategory

    // Reads "dsInvSettings".
    static InvSettings read();
};

} // namespace qrt::client
