#pragma once

// The dialog "Валюта" over the currency card, and EditCurrency.

#include "CardFrame.h"

namespace qrt::client {

class TfCurProp;

class TCurProp : public TCardDialog {
    Q_OBJECT

public:
    explicit TCurProp(QWidget* owner = nullptr);

    TfCurProp* fCurProp() const { return m_frame; }
    // Loads the card; caption "Новая валюта" for -1, else "Валюта - " + name.
    void Load(const QVariant& currencyId, const QVariant& business);

private:
    TfCurProp* m_frame;
};

// Shows the card modally; true after a saved OK, with the saved id in currencyId.
bool EditCurrency(QVariant& currencyId, const QVariant& business);

} // namespace qrt::client
