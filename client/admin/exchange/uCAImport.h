#pragma once

// "Испорт остатков по контаргентам": opening debts of counterparties in
// roubles, dollars and euros from a workbook.

#include "uBalanceImport.h"

namespace qrt::client {

class TCAImport : public TBalanceImport {
    Q_OBJECT

public:
    explicit TCAImport(QWidget* parent = nullptr);

protected:
    bool isLastRow() const override;
    void resolveRow(int rowNo) override;
    int writeRow() override;
};

void ShowCAImport();

} // namespace qrt::client
