#pragma once

// "Результат по контрагентам": the result of every counterparty of a
// business over a period, by nature (goods, money, offsets, rate
// differences), under a total row and the counterparty groups; settlements
// and the detail of a counterparty row.

#include "PrfLossReport.h"

namespace qrt::client {

class TCAPrfLoss : public TPrfLossReport {
    Q_OBJECT

public:
    TCAPrfLoss();

    QAction* aBalance = nullptr;

protected:
    QList<TreeBand> treeBands() const override;
    QList<DataTreeColumn> treeColumns() const override;
    void setOwnParams() override;
    void showDetail() override;
    void updateRowActions() override;

private:
    void showSettlements();
};

// Opens the window for the business (Null: empty, with the period defaults).
void ShowCAPrfLoss(const QVariant& business);

} // namespace qrt::client
