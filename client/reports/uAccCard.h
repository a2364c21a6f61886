#pragma once

// The account card "Карточка счета" with column setup: the operations of
// one account over a period, a row each with the expense and income sides,
// the running balance and the additional information chosen.

#include "SideCard.h"

namespace qrt::client {

class TAccCard : public TSideCard {
    Q_OBJECT

public:
    TAccCard();
    ~TAccCard() override;

    void LoadData(const TParamBlnc& filter) override;
    // "...": the account chosen; the card is read by the refresh.
    void PickAccount();

protected:
    bool prepareCard(TParamBlnc& filter) override;
    void firstRowRead() override;
};

// Right 2001; the window is shown before it reads.
void ShowAccCard(const TParamBlnc& filter);

} // namespace qrt::client
