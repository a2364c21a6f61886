#pragma once

// The warehouse request "Заявка на склад": the shipment date, the recipient,
// the forwarder and a comment, and goods lines of a name, a unit and a
// quantity; the printed request names the manager who prints it.

#include "DocEditor.h"

class QPlainTextEdit;

namespace qrt::client {

class TDoc_WHOrd : public TDocEditor {
    Q_OBJECT

public:
    explicit TDoc_WHOrd(QWidget* parent = nullptr);

    QDateEdit* deDoc_Date = nullptr;
    QPlainTextEdit* mmOpComment = nullptr;

protected:
    void fromOperation(const ClientDataSet& oper, const DocReprProps* repr) override;
    bool measureNameOnly() const override { return true; }
    bool checkFirst() override;
    void recalcLine(ClientDataSet& lines) override;
    QVariant writeHeader(const QVariant& docId) override;
    QList<DocMarker> printMarkers(const TemplateData& header) override;
};

// Opens the editor of the record's document (id -1: a new one of its
// operation) as a window of its own; caller hears of the save.
void ShowDocWHOrd(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

} // namespace qrt::client
