#pragma once

// The average stock frame: the tree of categories and goods with the
// average quantity and sum over the period, the period pickers, "Поиск" and
// the export; the host window reads the data on the frame's refresh button.

#include "ClientDataSet.h"
#include "GoodsTreeFrame.h"

namespace qrt::client {

class TfAvg_Goods : public TGoodsTreeFrame {
    Q_OBJECT

public:
    explicit TfAvg_Goods(QWidget* parent);

    // Shows what the data set holds now.
    void showRows();

    ClientDataSet cdsWHAvg;
};

} // namespace qrt::client
