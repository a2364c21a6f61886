#pragma once

// The window "Ввод финансовых остатков" of a financial opening balance; the
// one editor window that stays transient for the main window.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperFin_FFF;

class TOperFin_FFF : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperFin_FFF();

    TfOperFin_FFF* fOperFin_FFF1;

protected:
    void applyVisaState(bool hasVisa) override;

private:
    explicit TOperFin_FFF(TfOperFin_FFF* frame);
};

} // namespace qrt::client
