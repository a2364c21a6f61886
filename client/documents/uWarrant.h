#pragma once

// The power of attorney "Доверенность": the person authorised, with his
// passport, to receive the goods of an operation from a supplier for the
// organisation until a date; the organisation with its bank account, the
// consumer, and the goods with their quantities.

#include "DocEditor.h"

namespace qrt::client {

class TWarrant : public TDocEditor {
    Q_OBJECT

public:
    explicit TWarrant(QWidget* parent = nullptr);

    QPushButton* btnBank = nullptr;

    // The organisation's default bank into the header (empty values clear
    // it; a failed lookup leaves it).
    void takeDefaultBank();

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    void fromOrg(const TDM::DefOrg& org) override;
    bool measureNameOnly() const override { return true; }
    bool wholeQuantity() const override { return true; }
    bool copiesSum() const override { return false; }
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;

private:
    void pickBank();
};

// The composed markers of the power of attorney, from the header's record.
QList<DocMarker> WarrantMarkers(const TemplateData& header);

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocWarrant(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
