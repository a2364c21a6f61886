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
    // replaces either. The filters are Booleans, Null for none. The list
    // stays empty until it has a business: the same currencies of several
    // businesses could not be told apart.
    void LoadCurrencyList(const QVariant& currencyId, const QVariant& fastAccess, const QVariant& avForPay,
        bool toolBarVisible, const QVariant& business);

    QAction* aNewCurrency = nullptr;
    QAction* aEditCurrency = nullptr;
    QAction* aRefresh = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    void editCurrency(const QVariant& currencyId);
    bool hasListBusiness() const { return listBusiness().toInt() > 0; }
    // Opens the list of the business and stands on the currency; closes it without one.
    void showBusinessList(const QVariant& currencyId);
};

} // namespace qrt::client
