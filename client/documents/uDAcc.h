#pragma once

// The invoice for payment "Счет": the seller with its bank account, the
// customer and the payer, and goods lines whose prices include VAT; the
// total prints in words.

#include "DocEditor.h"

class QComboBox;

namespace qrt::client {

class TDAcc : public TDocEditor {
    Q_OBJECT

public:
    explicit TDAcc(QWidget* parent = nullptr);

    QComboBox* cbVAT = nullptr;
    QPushButton* btnBank = nullptr;

    // The organisation's default bank into the header (empty values clear it).
    void takeDefaultBank();

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    void fromOrg(const TDM::DefOrg& org) override;
    bool measureNameOnly() const override { return true; }
    QComboBox* vatCombo() const override { return cbVAT; }
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;

private:
    void pickBank();
};

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocDAcc(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
