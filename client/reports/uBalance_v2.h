#pragma once

// The settlement card by currencies "Расчет с контрагентом": the account
// card's layout over the operations with one counterparty; "По группам"
// folds the rows of one number.

#include "CurrencyCard.h"
#include "SelectedObj.h"

class QLineEdit;

namespace qrt::client {

class TBalance_v2 : public TCurrencyCard {
    Q_OBJECT

public:
    TBalance_v2();

    // A representative without a counterparty reads its counterparty's card.
    void LoadData(const TParamBlnc& filter) override;
    // "...": the counterparty chosen is read at once.
    void PickCounterparty();
    QString titleName() const override;

    QLineEdit* edObjName = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool prepareCard(const TParamBlnc& filter) override;
    bool groupsByNumber() const override;
    QString exportTitle() const override;
};

// The counterparty picker: true on OK with the counterparty's id, name and business.
bool ChooseCounterparty(QWidget* owner, TSelectedObj& sel);

// The counterparty of a representative; Null when it has none.
QVariant CounterpartyOfRepr(const QVariant& repr);

// Right 2002; the window is shown before it reads.
void ShowBalance_v2(const TParamBlnc& filter);

} // namespace qrt::client
