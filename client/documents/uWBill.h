#pragma once

// The waybill "ТТН": the consignor, the consignee and the payer with their
// requisites, the persons who permitted and performed the release, and goods
// lines with their codes, packaging, places and gross mass; the total prints
// in words, the gross mass in tonnes and kilograms.

#include "DocConsignment.h"

namespace qrt::client {

class TWBill : public TDocConsignment {
    Q_OBJECT

public:
    explicit TWBill(QWidget* parent = nullptr);

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    bool measureNameOnly() const override { return true; }
    void fromGoods(ClientDataSet& line, const DocGoodsProps& goods) override;
    void fromOrg(const TDM::DefOrg& org) override;
    void loadLineRates() override;
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;
};

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocWBill(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
