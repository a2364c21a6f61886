#pragma once

// The window "Финансовая операция" of a money operation: the money frame
// inside the shared editor window, with the balance check before a visa.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperFin;

class TOperFin : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperFin();

    bool PrevViza(QString& message, QString& caption) override;
    bool CheckAmount(double& amount) override;

    TfOperFin* fOperFin1;

    QPushButton* sbDocForm = nullptr; // "Распечатать"
    QPushButton* btnAdvMenu = nullptr; // "Доп. функции", with the menu right

protected:
    void initializeMore() override;
    void applyVisaState(bool hasVisa) override;
    void visaClicked() override;

private:
    explicit TOperFin(TfOperFin* frame);
    // Asked when the sum exceeds the account's balance: true when the user
    // wants to correct the sum instead of approving.
    bool wantsToFixSum();
};

} // namespace qrt::client
