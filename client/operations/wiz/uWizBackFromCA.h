#pragma once

// The window "Отмена отгрузки": the frame TfWizBackFromCA above "OK" and "Отмена".

#include "WizWindow.h"

namespace qrt::client {

class TfWizBackFromCA;

class TWizBackFromCA : public TWizWindow {
    Q_OBJECT

public:
    explicit TWizBackFromCA(OperOwner owner);

    TfWizBackFromCA* fWizBackFromCA1 = nullptr;
};

// Opens the wizard for the operation, modeless; an operation it cannot
// return shows nothing and the error reaches the caller.
void ShowBackFromCAWizard(OperOwner owner, int operId);

} // namespace qrt::client
