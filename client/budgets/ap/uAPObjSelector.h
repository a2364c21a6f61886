#pragma once

// The rule picker "Выбор условия": the rule list of a business with all its
// actions; OK hands back the chosen rule.

#include "PickerDialog.h"

namespace qrt::client {

class TfAPList;

class TAPObjSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TAPObjSelector(QWidget* owner = nullptr);

    TfAPList* frame = nullptr;
};

// The rule picker for a business; true on OK with the chosen rule's id and name.
bool SelectAPObj(QVariant& ruleId, QString& name, int business);

} // namespace qrt::client
