#pragma once

// The window "Отмена прихода товара": the frame TfWizBackToCA above "OK" and "Отмена".

#include "WizWindow.h"

namespace qrt::client {

class TfWizBackToCA;

class TWizBackToCA : public TWizWindow {
    Q_OBJECT

public:
    explicit TWizBackToCA(OperOwner owner);

    TfWizBackToCA* fWizBackToCA1 = nullptr;
};

// Opens the wizard for the operation, modeless; an operation it cannot
// return shows nothing and the error reaches the caller.
void ShowBackToCAWizard(OperOwner owner, int operId);

} // namespace qrt::client
