#pragma once

// The account card by currencies "Карточка счета": the operations of one
// account over a period with a column pair per currency, balances above and
// below, optional columns; the account chosen with "...".

#include "CurrencyCard.h"

class QLineEdit;

namespace qrt::client {

class TAccCard_v2 : public TCurrencyCard {
    Q_OBJECT

public:
    TAccCard_v2();

    void LoadData(const TParamBlnc& filter) override;
    // "...": the account chosen becomes the filter's; the card is read by the refresh.
    void PickAccount();
    QString titleName() const override;

    QLineEdit* edObjName = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool prepareCard(const TParamBlnc& filter) override;
    QString exportTitle() const override;
};

// Right 2001; the window is shown before it reads.
void ShowAccCard_v2(const TParamBlnc& filter);

} // namespace qrt::client
