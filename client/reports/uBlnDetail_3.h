#pragma once

// The operations behind one row of the balance's financial form
// ("dsBalDet") between two moments, from the balance's "Детализация статьи".

#include "BlnDetailWindow.h"
#include "ClientDataSet.h"

namespace qrt::client {

class TMomentPickers;

class TBlnDetail_3 : public TBlnDetailWindow {
    Q_OBJECT

public:
    explicit TBlnDetail_3(const QString& title);

    void Load(const TBlnDetailData& data) override;
    void Reread() override;

    TMomentPickers* pickFrom = nullptr;
    TMomentPickers* pickTo = nullptr;
    ClientDataSet cdsDet;
};

void ShowBlnDetail_3(const QString& title, const TBlnDetailData& data);

} // namespace qrt::client
