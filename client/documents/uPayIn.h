#pragma once

// The cash receipt order "Приходный кассовый ордер": money taken into the
// cash desk from a payer, its sum with the VAT in it, the basis, the
// receiving organisation, its chief accountant and cashier; no goods lines.

#include "DocEditor.h"

class QComboBox;
class QLineEdit;

namespace qrt::client {

class TPayIn : public TDocEditor {
    Q_OBJECT

public:
    explicit TPayIn(QWidget* parent = nullptr);

    QComboBox* cbVAT = nullptr;
    QComboBox* cbCasser = nullptr;
    QLineEdit* edSumm = nullptr;
    QLineEdit* edVatVal = nullptr;

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    void fromOrg(const TDM::DefOrg& org) override;
    QComboBox* vatCombo() const override { return cbVAT; }
    void afterLoad() override;
    void fieldsRead() override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;

private:
    void workOutVat();
};

// A goods line of the operation as the order sums it.
struct PayInLine {
    QVariant summSys;
    QVariant summOper2; // invalid when the lines have no such field
    QVariant amountOper;
    QVariant priceOper;
};

// A new order's sum: a warehouse operation or a reservation (OperVid 1, 201)
// sums its lines (in the system currency when the operation has one, else
// quantity times price in its own), any other operation gives its own sum
// (its amount without a system currency).
DocMoney PayInSumm(const ClientDataSet& oper, const QList<PayInLine>& lines);

// The VAT in the sum at the rate (percent) and the sum without it, each to
// the kopeck.
struct PayInVat {
    DocMoney vatVal;
    DocMoney woVat;
};
PayInVat PayInVatOf(const QVariant& summ, const QVariant& rate);

// The composed markers of the order.
QList<DocMarker> PayInMarkers(const TemplateData& header);

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocPayIn(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
