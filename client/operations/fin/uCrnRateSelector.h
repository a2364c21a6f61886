#pragma once

// The dialog "Курсы валют": the current rates of an operation's two
// currencies, correctable for one conversion; nothing typed is stored.

#include <QDialog>
#include <QVariant>

#include <optional>

class QLineEdit;
class QPushButton;

namespace qrt::client {

class TCalcEdit;

class TCrnRateSelector : public QDialog {
    Q_OBJECT

public:
    explicit TCrnRateSelector(QWidget* parent = nullptr);

    // Shows the two currencies of the business with their rates per unit.
    void Load(const QVariant& business, const QVariant& operCurrency, const QVariant& offsetCurrency);
    // The two rates when both are numbers above 0; otherwise a box says why.
    bool TakeRates(double& offsetRate, double& operRate);

    QLineEdit* Edit1 = nullptr;
    TCalcEdit* RxCalcEdit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    TCalcEdit* RxCalcEdit2 = nullptr;
    QPushButton* RxSpeedButton1 = nullptr;
    QPushButton* RxSpeedButton2 = nullptr;

private:
    double m_offsetRate = 0;
    double m_operRate = 0;
};

// Opens "Курсы валют"; true on OK with the confirmed rates, the outputs
// untouched on "Отмена".
bool SelectCrnRates(const QVariant& business, const QVariant& operCurrency, const QVariant& offsetCurrency,
    double& offsetRate, double& operRate);

} // namespace qrt::client
