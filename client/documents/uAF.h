#pragma once

// The VAT invoice "Счет-фактура": seller, consignor, consignee, buyer and
// payment document with their requisites, and its goods lines with price
// without VAT, VAT and sum with VAT worked out again on every change.

#include "DocEditor.h"

class QComboBox;

namespace qrt::client {

class TAF : public TDocEditor {
    Q_OBJECT

public:
    explicit TAF(QWidget* parent = nullptr);

    QComboBox* cbVAT = nullptr;

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    void fromGoods(ClientDataSet& line, const DocGoodsProps& goods) override;
    void fromOrg(const TDM::DefOrg& org) override;
    QComboBox* vatCombo() const override { return cbVAT; }
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;
};

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocAF(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
