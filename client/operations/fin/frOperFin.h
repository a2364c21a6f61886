#pragma once

// The editor frame of a money operation: money into or out of an own
// account, from or to a representative or another own account, optionally
// settled in a second ("зачетная") currency, with its nature. Also the
// payment made from another editor ("Оплатить").

#include "frOperMoney.h"

class QCheckBox;

namespace qrt::client {

class TChildOperPage;

// The offset sum of a conversion: forward sum × r1 / r2, reverse sum × r2 /
// r1, rounded to hundredths with a tie going to the even hundredth.
double ConvertOffsetSum(double sum, double r1, double r2, bool forward);

class TfOperFin : public TfOperMoney {
    Q_OBJECT

public:
    explicit TfOperFin(QWidget* parent = nullptr);

    // The money sufficiency before approving: false with the balance when an
    // outgoing sum exceeds the account's balance by more than 0.005.
    bool CheckAmount(double& balance);
    // The account picker (right 2, accounts only).
    void ChooseAccount();
    // The other object: an account or a representative of the business.
    void ChooseOther();
    // Converts with the rates of "Курсы валют": forward the offset sum from
    // the sum, reverse the sum from the offset sum.
    void ConvertSum(bool forward);
    // "Зачесть в другой валюте" ticked or not.
    void OffsetToggled();
    void NatureChanged();
    // "Показать операции": the journal of the money and offset operations
    // made from this one, in the tab "Сгенерированные операции".
    void ShowGenerated();

    QLabel* lbAcc = nullptr;
    QLabel* lbRepr = nullptr;
    QLineEdit* DBEdit1 = nullptr; // the account
    QPushButton* BitBtn3 = nullptr;
    QLineEdit* edReprName = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QCheckBox* DBCheckBox1 = nullptr; // "НДС включен"
    QPushButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Зачесть в другой валюте"
    QWidget* Panel5 = nullptr;
    QLineEdit* DBEdit4 = nullptr; // the offset sum
    QPushButton* BitBtn2 = nullptr;
    QPushButton* RxSpeedButton2 = nullptr;
    QPushButton* sbConvert = nullptr;
    TfCurSelector* fCurSelector2 = nullptr;
    QComboBox* cbKoef = nullptr;
    TChildOperPage* tsOperList_Off = nullptr; // "Сгенерированные операции"
    QPushButton* btnShowOper = nullptr;

protected:
    QList<MoneyChangeLine> changeLines() const override;
    void initNewKind() override;
    void openKind() override;
    void storeKind() override;
    QList<std::pair<QWidget*, bool>> requiredKind() const override;
    void markUnmatched() override;
    bool checkInput() override;
    void loadForBusiness() override;
    void showInfo() override;
    bool distributionAllowed() override;
    void setFrameReadOnly(bool readOnly) override;

private:
    void applyPayment();
    bool bothAccounts() const;
    bool offsetOn() const;
};

} // namespace qrt::client
