#pragma once

// The currency card as another family embeds it (the business card): made by
// the reference data subsystem through the window catalogue.

#include "CardFrame.h"

namespace qrt::client {

class TCurrencyCardFace : public TCardFrame {
public:
    using TCardFrame::TCardFrame;

    // Opens the currency (-1: a new one of the business).
    virtual void LoadCurProp(const QVariant& currencyId, const QVariant& business) = 0;
    virtual bool CheckCurProp() = 0;
    // Hides "Обновлять с сайта" and its list of rate sources.
    virtual void HideRateSource() = 0;
    // Sets the quick-access and payment flags and writes the currency inside
    // the caller's open server transaction; its id. A refusal throws.
    virtual QVariant WriteCurPropInTrans(bool fastAccess, bool avForPay) = 0;
};

} // namespace qrt::client
