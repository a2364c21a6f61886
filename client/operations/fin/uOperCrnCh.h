#pragma once

// The window "Курсовая разница" of an exchange-rate difference: its frame,
// "Закрыть" and OK.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperCrnCh;

class TOperCrnCh : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperCrnCh();

    void Initialize(OperOwner owner, const TOperParamz& params) override;
    bool GetbtnVisaEnabled() override { return true; }

    TfOperCrnCh* fOperCrnCh1;

private:
    explicit TOperCrnCh(TfOperCrnCh* frame);
};

} // namespace qrt::client
