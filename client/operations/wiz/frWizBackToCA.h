#pragma once

// The return to a supplier: the chosen quantities of a receipt from a
// representative go back in an approved outgoing correction at their settled
// price; the stock left of each returned goods item is revalued (written off
// at the average price, taken in again at the price that keeps the
// warehouse's value right) with a representative the user chooses, and the
// value difference is offset with that representative; all in one server
// transaction.

#include "SelectedObj.h"
#include "WizBackFrame.h"

#include <optional>

class QGroupBox;
class QToolButton;

namespace qrt::client {

// The factor from the operation currency into the business currency: 1 for
// the same currency, else the ratio of the rates per unit; empty when the
// business currency has no rate.
std::optional<double> ReturnRateFactor(bool sameCurrency, double rateOper, double rateBsn);

// The revaluation of the stock left after a return: the goods left at
// returnedValue (business currency) for returnedBase base units, while the
// stock valued them at the average price. newPrice keeps the remaining stock
// at the warehouse's value, delta is the change of that stock's value (new
// minus old). Empty when the remaining stock would be worth less than 0.
struct BackRevaluation {
    double newPrice = 0;
    double delta = 0;
};
std::optional<BackRevaluation> RevalueAfterReturn(
    double averagePrice, double stockLeft, double returnedValue, double returnedBase);

class TfWizBackToCA : public TfWizBack {
    Q_OBJECT

public:
    explicit TfWizBackToCA(QWidget* parent = nullptr);

    void InitBackToCA(int operId);
    bool CheckBackToCA();
    bool CreateBackToCAOpers();
    // "..." of "Представитель": the representative for the revaluation.
    void BitBtn4Click();
    // Sets the representative for the revaluation (as the picker does).
    void setRevaluationRepr(const TSelectedObj& repr);

    TfCurSelector* fCurSelectorBsn = nullptr; // "Валюта бизнеса"
    QGroupBox* GroupBox2 = nullptr; // "Для операций по переоценке"
    QLineEdit* edRepr = nullptr;
    QLineEdit* edCA = nullptr;
    QToolButton* BitBtn4 = nullptr;

private:
    void createOpers();
    // Revalues the stock left of every returned goods item; the id of the
    // offset, or 0 when none was needed.
    int revalueStock(double factor);

    TSelectedObj m_reprSel;
};

} // namespace qrt::client
