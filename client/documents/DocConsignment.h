#pragma once

// What the waybill and the delivery note share: the groups of the consignor
// "Грузоотправитель" with its organisation and bank buttons, the consignee
// "Грузополучатель" and the payer "Плательщик" with their requisites, the
// consignor's default bank and the totals of their lines.

#include "DocEditor.h"
#include "DocShipPrint.h"

class QBoxLayout;
class QGroupBox;

namespace qrt::client {

class TDocConsignment : public TDocEditor {
    Q_OBJECT

public:
    explicit TDocConsignment(const DocEditorTraits& traits, QWidget* parent = nullptr);

    QPushButton* btnBank = nullptr;

    // The organisation's default bank into the header: its requisites when it
    // has one, empty ones when it has none; a server failure leaves them.
    void takeDefaultBank();
    DocShipTotals shipTotals() const;

protected:
    // A titled group of fields, as a row of the header or in a row of
    // groups side by side (addGroupRow); its form.
    QFormLayout* addGroup(const QString& title, QBoxLayout* row = nullptr);
    QBoxLayout* addGroupRow();
    // The consignor's name (with the organisation button), address, bank
    // (with the bank button), account, correspondent account and BIK.
    void addConsignorFields(QFormLayout* form);
    // A party's name, address, bank, account, correspondent account and BIK
    // ("RC_", "Payer_").
    void addPartyFields(QFormLayout* form, const QString& prefix);

private:
    void pickBank();
};

// The text of a code for a name line: its digits with their leading zeros
// (an INN to 10 or 12, a KPP to 9), empty when there is none.
QString DocCodeText(const QVariant& value, const QString& fieldName);

} // namespace qrt::client
