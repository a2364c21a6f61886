#pragma once

// The named-constant picker "Выбор параметра": the constants frame of a
// business with all its actions; OK hands back the chosen constant.

#include "PickerDialog.h"

namespace qrt::client {

class TfCnstItem;

class TCnstItemSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TCnstItemSelector(QWidget* owner = nullptr);

    TfCnstItem* frame = nullptr;
};

// True on OK with the chosen constant's id, name and value; the list first
// stands on the given id.
bool SelectCnstItem(int business, QVariant& id, QString& name, double& value);

} // namespace qrt::client
