#pragma once

// The window "Отгрузки по товарам": for one business and a period, what
// was shipped of each goods category month by month, in the tree of
// categories.

#include "ShipmentsReport.h"

namespace qrt::client {

class TPL_W : public TShipmentsReport {
    Q_OBJECT

public:
    TPL_W();
    ~TPL_W() override;

protected:
    QList<DataTreeColumn> fixedColumns() const override;
};

// Opens the window for the business (-1: none), read before it shows.
void ShowPL_W(const QVariant& business);

} // namespace qrt::client
