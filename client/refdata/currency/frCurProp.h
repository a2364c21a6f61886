#pragma once

// The currency card: one currency of a business with its names, codes,
// units, rate, rate source and the word for printed documents. A frame, so
// the business card can embed it; the dialog "Валюта" hosts it for
// EditCurrency.

#include "CurrencyCardFace.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class TfCurProp : public TCurrencyCardFace {
    Q_OBJECT

public:
    explicit TfCurProp(QWidget* parent = nullptr);

    // Opens the rate sources and the currency (-1: a new one of the business).
    void LoadCurProp(const QVariant& currencyId, const QVariant& business) override;
    bool CheckCurProp() override { return checkInput(); }
    void HideRateSource() override;
    QVariant WriteCurPropInTrans(bool fastAccess, bool avForPay) override;
    bool ConfirmCurProp() { return confirmCard(); }
    bool SaveCurProp() { return saveCard(); }
    QString GetCurPropName();

    // "<<--": the rate from the number on the clipboard, unless it is 0.
    void PasteRate();

    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edISOCode = nullptr;
    QLineEdit* edNumberCode = nullptr;
    QLineEdit* edValue = nullptr;
    QLineEdit* edRate = nullptr;
    QToolButton* btnPasteRate = nullptr;
    QLabel* lbURL = nullptr;
    QComboBox* cbURL = nullptr;
    QLineEdit* edDocCurPartName = nullptr;

protected:
    bool checkInput() override;
    void initNew() override;
    void updateRecord() override;
    QVariant writeToServer() override;

private:
    void loadSources();
    QVariantList serverValues();

    QVariant m_business;
};

} // namespace qrt::client
