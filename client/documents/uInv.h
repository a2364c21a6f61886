#pragma once

// The delivery note "Накладная": the consignor, the consignee and the payer
// with their requisites, the basis of the release, and goods lines with
// their packaging, places and gross mass, price without VAT, VAT and sum
// with VAT worked out again on every change of price, quantity or rate.

#include "DocConsignment.h"

class QComboBox;

namespace qrt::client {

class TInv : public TDocConsignment {
    Q_OBJECT

public:
    explicit TInv(QWidget* parent = nullptr);

    QComboBox* cbVAT = nullptr;

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    void fromOrg(const TDM::DefOrg& org) override;
    QComboBox* vatCombo() const override { return cbVAT; }
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;
};

// A name followed by ", ИНН " and the INN and ", КПП " and the KPP, each
// with its leading zeros and only when it is there.
QString InvNameWithCodes(const QString& name, const QVariant& inn, const QVariant& kpp);

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocInv(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
