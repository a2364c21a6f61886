#pragma once

// The currencies of a business with their rates and flags; adds and edits
// them through the currency card.

#include "ListFrame.h"

namespace qrt::client {

class TfCurrencyList : public TListFrame {
    Q_OBJECT

public:
    explicit TfCurrencyList(QWidget* parent = nullptr);

    // business -1 takes the remembered business; one chosen in the selector
    // replaces either. The filters are Booleans, Null for none.
    void LoadCurrencyList(const QVariant& currencyId, const QVariant& fastAccess, const QVariant& avForPay,
        bool toolBarVisible, const QVariant& business);

    QAction* aNewCurrency = nullptr;
    QAction* aEditCurrency = nullptr;
    QAction* aRefresh = nullptr;

private:
    void editCurrency(const QVariant& currencyId);
};

} // namespace qrt::client
