#pragma once

// The acceptance act "Акт": the services an operation rendered to the
// customer, with the performer's organisation, a signing representative of
// each side, prices without VAT and sums with VAT; the total prints in words.

#include "DocEditor.h"

class QComboBox;

namespace qrt::client {

class TFinalAct : public TDocEditor {
    Q_OBJECT

public:
    explicit TFinalAct(QWidget* parent = nullptr);

    QComboBox* cbVAT = nullptr;

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    bool measureNameOnly() const override { return true; }
    bool wholeQuantity() const override { return true; }
    QComboBox* vatCombo() const override { return cbVAT; }
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;
};

// The act's worked-out line fields (Numb, Price, Price0, Amount0, VAT,
// VATVAL, woVAT), kept in the client.
void AddFinalActLineFields(ClientDataSet& lines);
// Works the current line out again at the header's rate: a typed price
// gives the sum with VAT, a typed quantity scales it (over 0: from the
// price), then the VAT in it, the sum without VAT and the price without VAT.
void RecalcFinalActLine(ClientDataSet& lines, const QVariant& headerVat);

// The composed markers of the act: the totals from the lines' stored sums,
// amounts the lines' total quantity.
QList<DocMarker> FinalActMarkers(const TemplateData& header, const DocTotals& totals, double amounts);

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocFinalAct(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
