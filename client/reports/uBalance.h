#pragma once

// The settlement report "Расчет с контрагентом": every operation with one
// counterparty over a period in a row of 17 columns: the expense side (own
// sum, sum credited, equivalent with cost and profit), the running balance,
// the additional information and the income side; caption rows from the
// server; the client's workbook.

#include "SideCard.h"

class QCheckBox;

namespace qrt::client {

class TBalance : public TSideCard {
    Q_OBJECT

public:
    TBalance();
    ~TBalance() override;

    void LoadData(const TParamBlnc& filter) override;
    // "...": the counterparty chosen; the report is read by the refresh.
    void PickCounterparty();
    // The workbook for the client: expense, balance, income per row.
    QString ExportForClient();

    QCheckBox* CheckBox1 = nullptr; // "По группам"
    QLabel* lbCrn = nullptr;
    QAction* aExportSmp = nullptr;
    QAction* aExpAll = nullptr;
    QAction* aClpsAll = nullptr;

protected:
    bool prepareCard(TParamBlnc& filter) override;
    bool groupsByNumber() const override;
    void firstRowRead() override;
};

// Right 2002; the window is shown before it reads.
void ShowBalance(const TParamBlnc& filter);

} // namespace qrt::client
