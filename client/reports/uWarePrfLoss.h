#pragma once

// "Результат по товарам и группам": the goods result of a business over a
// period by goods categories and goods (goods operations and rate
// differences), with the detail of a goods row.

#include "PrfLossReport.h"

namespace qrt::client {

class TWarePrfLoss : public TPrfLossReport {
    Q_OBJECT

public:
    TWarePrfLoss();

protected:
    QList<TreeBand> treeBands() const override;
    QList<DataTreeColumn> treeColumns() const override;
    void showDetail() override;
    void updateRowActions() override;
};

// Opens the window for the business (Null: empty, with the period defaults).
void ShowWarePrfLoss(const QVariant& business);

} // namespace qrt::client
