/*
 * Asks for a decimal number together with a check box and hands both back only after OK.
 * InputNumberDef fills the dialog, runs it and reads it; btnOkClick stands between, accepting only
 * a readable number that the caller's check does not refuse. The number is kept nowhere but in the
 * display's text, which value() parses anew on each call.
 */
#include "uFrmInputBoxDigit_Def.h"

#include "DialogService.h"
#include "ExecModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace qrt::client {

std::optional<Decimal> RoundedHundredths(const QString& text)
{
    // Plain and no-break spaces are dropped wherever they stand, so a number with grouped
    // thousands such as "1 250" reads as 1250.
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(' '));
    plain.remove(QChar(0x00A0));
    const std::optional<Decimal> typed = Decimal::fromString(plain);
    if (!typed)
        return std::nullopt;
    return typed->rescaled(2);
}

QString PlainDecimalText(const Decimal& value)
{
    QString text = value.toString();
    // Zeros are cut only behind a point: "20.00" becomes "20." and then "20", while "100" keeps
    // its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as "-0.00" is cut down to "-0", which is shown without its sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

TFrmInputBoxDigit_Def::TFrmInputBoxDigit_Def(QWidget* owner)
    : TFrmInputBoxDigit(owner)
{
    setObjectName(QStringLiteral("FrmInputBoxDigit_Def"));
    cbDef = new QCheckBox(QStringLiteral("Использовать по умолчанию"), this);
    cbDef->setObjectName(QStringLiteral("cbDef"));
    // The cast is unchecked, so the base dialog must have a grid layout. The buttons are taken out
    // and put back one row lower to free row 2 for the check box.
    auto* grid = static_cast<QGridLayout*>(layout());
    QWidget* buttons = btnOk->parentWidget();
    grid->removeWidget(buttons);
    grid->addWidget(cbDef, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
    RxCalcEdit1->setText(QStringLiteral("0"));
}

std::optional<Decimal> TFrmInputBoxDigit_Def::value() const
{
    return RoundedHundredths(RxCalcEdit1->text());
}

void TFrmInputBoxDigit_Def::setValue(const QVariant& value)
{
    // A decimal or a text keeps its places in the display and is rounded only when read; other
    // numbers pass through a double and are limited here. A text that is no number leaves the
    // display as it was.
    std::optional<Decimal> shown;
    if (valueKind(value) == ValueKind::Decimal)
        shown = value.value<Decimal>();
    else if (value.typeId() == QMetaType::QString)
        shown = Decimal::fromString(value.toString());
    else if (!isNullish(value))
        shown = Decimal::fromDouble(value.toDouble(), 2);
    if (!shown)
        return;
    dxCalculator->setValue(0);
    RxCalcEdit1->setText(PlainDecimalText(*shown).replace(QLatin1Char('.'), QLocale(QLocale::Russian).decimalPoint()));
}

void TFrmInputBoxDigit_Def::btnOkClick()
{
    // Finishes a calculation still under way, so that the number read next is its result and not
    // the last operand.
    dxCalculator->press(QStringLiteral("="));
    const std::optional<Decimal> number = value();
    if (!number) {
        DialogService::error(QStringLiteral("Не введены данные"), QStringLiteral("Не введено число"), this);
        RxCalcEdit1->setFocus();
        return;
    }
    if (check) {
        // The check sees the number already rounded, the same one the caller will receive.
        if (const QString refusal = check(*number); !refusal.isEmpty()) {
            DialogService::error(QStringLiteral("Неверное значение"), refusal, this);
            RxCalcEdit1->setFocus();
            return;
        }
    }
    accept();
}

bool InputNumberDef(QWidget* owner, const QString& caption, const QString& label, bool& isDefault, QVariant& value,
    const TFrmInputBoxDigit_Def::Check& check)
{
    TFrmInputBoxDigit_Def dlg(owner ? owner : QApplication::activeWindow());
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (!label.isEmpty())
        dlg.Label1->setText(label);
    dlg.setValue(value);
    dlg.cbDef->setChecked(isDefault);
    dlg.check = check;
    dlg.RxCalcEdit1->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    isDefault = dlg.cbDef->isChecked();
    // The dereference relies on btnOkClick accepting only while value() yields a number; another
    // way to accept the dialog would have to keep that rule. On a cancel neither the flag nor the
    // value is touched.
    value = decimalValue(*dlg.value());
    return true;
}

} // namespace qrt::client
