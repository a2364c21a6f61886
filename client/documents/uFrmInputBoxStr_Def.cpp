/*
 * Asks for a text together with a check box, and changes the caller's flag and value only when the
 * dialog is accepted. The class merely arranges the inherited label, edit and buttons around the
 * new check box, while InputStringDef fills the dialog, runs it and reads it.
 */
#include "uFrmInputBoxStr_Def.h"

#include "ExecModal.h"
#include "QrtValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace qrt::client {

TFrmInputBoxStr_Def::TFrmInputBoxStr_Def(QWidget* owner)
    : TFrmInputBoxStr(owner)
{
    setObjectName(QStringLiteral("FrmInputBoxStr_Def"));
    Label1->setText(QStringLiteral("Значение"));
    cbDef = new QCheckBox(QStringLiteral("Использовать по умолчанию"), this);
    cbDef->setObjectName(QStringLiteral("cbDef"));
    // A layout created on a widget takes hold only while the widget has none, so this depends on
    // the base class leaving its layout unset.
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(cbDef, 1, 0, 1, 2);
    grid->addWidget(btnOk->parentWidget(), 2, 0, 1, 2);
    Edit1->setMinimumWidth(250);
}

bool InputStringDef(
    QWidget* owner, const QString& caption, const QString& label, int maxLength, bool& isDefault, QVariant& value)
{
    TFrmInputBoxStr_Def dlg(owner ? owner : QApplication::activeWindow());
    // Negative limits other than -1 become 0, which lets nothing be typed. A given text longer
    // than the limit is cut: with 5, "abcdefg" shows as "abcde".
    if (maxLength != -1)
        dlg.Edit1->setMaxLength(std::max(0, maxLength));
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (!label.isEmpty())
        dlg.Label1->setText(label);
    if (!isNullish(value))
        dlg.Edit1->setText(value.toString());
    dlg.cbDef->setChecked(isDefault);
    dlg.Edit1->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    isDefault = dlg.cbDef->isChecked();
    value = dlg.Edit1->text();
    return true;
}

} // namespace qrt::client
