#pragma once

// The text dialog with the flag "Использовать по умолчанию": a label, an
// edit (its length limited when asked) and the check box; an empty edit is
// refused.

#include "InputDialogs.h"

#include <QVariant>

class QCheckBox;

namespace qrt::client {

class TFrmInputBoxStr_Def : public TFrmInputBoxStr {
    Q_OBJECT
public:
    explicit TFrmInputBoxStr_Def(QWidget* owner = nullptr);

    QCheckBox* cbDef;
};

// Asks for a text; true on OK with the flag and the text. Caption and label
// replace the dialog's when not empty; maxLength -1 sets no limit.
bool InputStringDef(
    QWidget* owner, const QString& caption, const QString& label, int maxLength, bool& isDefault, QVariant& value);

} // namespace qrt::client
