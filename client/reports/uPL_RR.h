#pragma once

// The window "Расход расходных материалов": the consumption of
// consumables as in the auxiliary materials report, with the band
// "Разница": how far the stock of a goods item falls short of its monthly
// average, and what that shortfall is worth.

#include "uPL_VSP.h"

namespace qrt::client {

// The shortfall of a goods row (node key -1): average - stock and its value
// at the average price when the stock is below the average; Null otherwise.
struct RRShortfall {
    QVariant amount;
    QVariant sum;
};
RRShortfall RRShortfallOf(const RecordRef& row);

class TPL_RR : public TPL_VSP {
    Q_OBJECT

public:
    TPL_RR();

protected:
    QList<TreeBand> leadingBands() const override;
    QList<DataTreeColumn> leadingColumns() const override;
};

void ShowPL_RR();

} // namespace qrt::client
