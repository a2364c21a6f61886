#pragma once

// "Детализация баланса" over a period: the operations behind one figure of
// the balance between two days ("dsBlnDetail"), opened by "Операции - прибыль".

#include "BlnDetailWindow.h"

class QDateEdit;

namespace qrt::client {

class TBlnDetail : public TBlnDetailWindow {
    Q_OBJECT

public:
    TBlnDetail();

    void Load(const TBlnDetailData& data) override;
    void Reread() override;

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
};

void ShowBlnDetail(const TBlnDetailData& data);

} // namespace qrt::client
