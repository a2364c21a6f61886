#pragma once

// The picker "Выбор буфера" (TBuffSelector) over the buffer list, and
// SelectBuff, through which the journal chooses where to put operations.

#include "PickerDialog.h"

namespace qrt::client {

class TfBuffSelector;

class TBuffSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TBuffSelector(QWidget* owner = nullptr);

    // Reads the list and stands on the buffer of the code.
    void Load(int code);

    TfBuffSelector* fBuffSelector1 = nullptr;
};

// On OK true with the chosen buffer's code (-13 for the temporary buffer)
// and name; the list first stands on the given code. Cancel changes neither.
bool SelectBuff(int& code, QString& name);

} // namespace qrt::client
