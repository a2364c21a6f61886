#pragma once

// The editor frame of a financial opening balance: the starting money
// balance of one own account or representative, with its direction, sum and
// currency; no other object, offset currency, nature or distributions.

#include "frOperMoney.h"

namespace qrt::client {

class TfOperFin_FFF : public TfOperMoney {
    Q_OBJECT

public:
    explicit TfOperFin_FFF(QWidget* parent = nullptr);

    void Open(const TOperParamz& params) override;
    // The object picker: an account or a representative (right 2).
    void ChooseObject();

    QLabel* lbObject = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QPushButton* BitBtn3 = nullptr;

protected:
    QList<MoneyChangeLine> changeLines() const override;
    void openKind() override;
    void storeKind() override;
    QList<std::pair<QWidget*, bool>> requiredKind() const override;
    void markUnmatched() override;
    bool checkInput() override;
    void showInfo() override;
    void setFrameReadOnly(bool readOnly) override;
};

} // namespace qrt::client
