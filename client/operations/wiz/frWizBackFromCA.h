#pragma once

// The return from a customer: the chosen quantities of a shipment to a
// representative come back into a warehouse (the shipment's, or another one
// the user chooses) in an approved incoming correction at the warehouse's
// average price, with the customer's settled sum of the returned part; in
// one server transaction.

#include "WizBackFrame.h"

class QToolButton;

namespace qrt::client {

struct TSelectedObj;

class TfWizBackFromCA : public TfWizBack {
    Q_OBJECT

public:
    explicit TfWizBackFromCA(QWidget* parent = nullptr);

    void InitBackFromCA(int operId);
    bool CheckBackFromCA();
    bool CreateBackFromCAOpers();
    // "..." beside "Свой объект": the receiving warehouse.
    void BitBtn1Click();
    // Takes the chosen object as the receiving warehouse; any other kind
    // raises "Неверный тип возвращаемого значения".
    void setReceivingWarehouse(const TSelectedObj& sel);
    QVariant receivingWarehouse() const { return m_warehouse; }

    QToolButton* BitBtn1 = nullptr;

private:
    // The unit cost each line comes back at, into `BackPrice`.
    void readReturnCosts();
    void createOpers();
};

} // namespace qrt::client
