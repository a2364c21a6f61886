#pragma once

// "Детализация баланса" at a moment: the operations behind one row of the
// balance's production form ("dsBlnDet2"), from the balance's "Детализация".

#include "BlnDetailWindow.h"
#include "ClientDataSet.h"

namespace qrt::client {

class TMomentPickers;

class TBlnDetail_2 : public TBlnDetailWindow {
    Q_OBJECT

public:
    TBlnDetail_2();

    void Load(const TBlnDetailData& data) override;
    void Reread() override;

    TMomentPickers* pickTo = nullptr;
    ClientDataSet cdsDet;
};

void ShowBlnDetail_2(const TBlnDetailData& data);

} // namespace qrt::client
