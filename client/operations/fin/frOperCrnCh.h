#pragma once

// The editor frame of an exchange-rate difference: its direction,
// counterparty or account, business, sum and currency shown read-only; only
// the comment and the extra data values change.

#include "frOperMoney.h"

namespace qrt::client {

class TfOperCrnCh : public TfOperMoney {
    Q_OBJECT

public:
    explicit TfOperCrnCh(QWidget* parent = nullptr);

    void Open(const TOperParamz& params) override;
    void setFrameReadOnly(bool readOnly) override;

    QLabel* lbContrAgent = nullptr;

protected:
    QList<MoneyChangeLine> changeLines() const override;
    bool checkInput() override;
    void updateRecord() override;
    void showInfo() override;
    QColor requiredColor() const override { return Qt::red; }
    // The rows are shown for the operation alone and never saved here.
    int budgetBusiness() override { return -1; }
    IOperBudgetLinks* budgetLinks() override { return nullptr; }
};

} // namespace qrt::client
