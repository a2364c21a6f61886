#pragma once

// The number dialog "Число" with the flag "Использовать по умолчанию": a
// keypad calculator whose display is read as a decimal text and rounded half
// away from zero to hundredths; a caller's check may refuse the number and
// keep the dialog open.

#include "InputDialogs.h"
#include "QrtValue.h"

#include <QVariant>

#include <functional>
#include <optional>

class QCheckBox;

namespace qrt::client {

class TFrmInputBoxDigit_Def : public TFrmInputBoxDigit {
    Q_OBJECT
public:
    // The refusal text of a number, empty when it is accepted.
    using Check = std::function<QString(const Decimal& value)>;

    explicit TFrmInputBoxDigit_Def(QWidget* owner = nullptr);

    QCheckBox* cbDef;
    Check check;

    // The display's number rounded to hundredths; nullopt when empty or unreadable.
    std::optional<Decimal> value() const;
    // Shows the value (a number, a decimal or the text of one; Null leaves "0").
    void setValue(const QVariant& value);

public slots:
    void btnOkClick() override;
};

// The typed text of a number rounded half away from zero to hundredths;
// nullopt when it is no number.
std::optional<Decimal> RoundedHundredths(const QString& text);
// A decimal as plain text with a point, without trailing zeros ("18.5", "20").
QString PlainDecimalText(const Decimal& value);

// Asks for a number; true on OK with the flag and the value (a decimal of
// two places). Caption and label replace the dialog's when not empty.
bool InputNumberDef(QWidget* owner, const QString& caption, const QString& label, bool& isDefault, QVariant& value,
    const TFrmInputBoxDigit_Def::Check& check = {});

} // namespace qrt::client
