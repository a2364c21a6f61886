#pragma once

// The editor frame of an offset operation: a settlement with a
// representative's counterparty that moves no money and no goods; also the
// offset of the same sum on the source operation's day ("Зачесть сумму тем
// днем"), whose day the frame keeps in its own parameters.

#include "frOperMoney.h"

namespace qrt::client {

// The sum the debt button gives: an expense settles a positive balance, an
// income a balance of 0 or below; no value when there is no such debt.
std::optional<double> OffsetSumFromDebt(double balance, bool income);

class TfOperOffset : public TfOperMoney {
    Q_OBJECT

public:
    explicit TfOperOffset(QWidget* parent = nullptr);

    // The representative picker (right 4).
    void ChooseRepr();
    // The sum from the counterparty's debt in the chosen currency.
    void SumFromDebt();

    QVariant reDateDay() const override { return m_params.ReDateDay; }

    QLabel* lbRepr = nullptr;
    QLineEdit* edReprName = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* sbConvert = nullptr;

protected:
    QList<MoneyChangeLine> changeLines() const override;
    // Shown only to holders of the budgets right.
    void openKind() override;
    bool newOperOutOfBudgets() const override { return true; }
    void copyKind() override;
    void storeKind() override;
    QList<std::pair<QWidget*, bool>> requiredKind() const override;
    void markUnmatched() override;
    bool checkInput() override;
    void showInfo() override;
    bool distributionAllowed() override;
    void setFrameReadOnly(bool readOnly) override;
};

} // namespace qrt::client
