#pragma once

// The window of a warehouse opening balance: its frame inside the shared
// editor window, with the mark button and the visa of opening balances.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperWare_FFF;

class TOperWare_FFF : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperWare_FFF();

    bool PrevViza(QString& message, QString& caption) override;
    bool GetbtnVisaEnabled() override { return false; }
    // Opening balances have no stock check to pass.
    bool CheckAmount(double& amount) override;

    TfOperWare_FFF* fOperWare1;

protected:
    void applyVisaState(bool hasVisa) override;
    void visaClicked() override;

private:
    explicit TOperWare_FFF(TfOperWare_FFF* frame);
};

} // namespace qrt::client
