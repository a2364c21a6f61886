#pragma once

// The universal transfer document "Универсальный передаточный документ":
// seller, consignor, payment document and buyer with their requisites, and
// its goods lines with price without VAT, VAT and sum with VAT worked out
// again on every change of price, quantity or rate.

#include "DocEditor.h"

class QComboBox;

namespace qrt::client {

class TUPD : public TDocEditor {
    Q_OBJECT

public:
    explicit TUPD(QWidget* parent = nullptr);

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
void ShowDocUPD(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
