#pragma once

// The offset act "Акт взимозачета": the mutual debts of the organisation
// and a counterparty, the contracts behind each, the sum set off and the
// signing employee of each side; no goods lines, no VAT.

#include "DocEditor.h"

namespace qrt::client {

class TActCL : public TDocEditor {
    Q_OBJECT

public:
    explicit TActCL(QWidget* parent = nullptr);

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    void fromOrg(const TDM::DefOrg& org) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;
};

// The composed markers of the act; the first "^Doc_Num" cell takes the title.
QList<DocMarker> ActCLMarkers(const TemplateData& header);

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocActCL(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
