/*
 * Asks for a group's name and its first-level flag in a modal dialog. InputGroupName fills the
 * edits from its arguments, runs the dialog and copies the values back only on OK, so a cancel
 * leaves the caller's variables as they were.
 */
#include "uInputQuery_Grp.h"

#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

TFrmuInputQuery_Grp::TFrmuInputQuery_Grp(QWidget* owner)
    : QDialog(owner)
{
    edName = new QLineEdit(this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { okClick(); });
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Название"), edName);
    layout->addRow(cbShowInRoot);
    layout->addRow(buttons.box);
}

void TFrmuInputQuery_Grp::okClick()
{
    // Returning before accept() is what keeps the dialog open, with the focus back in the name for
    // another try.
    if (edName->text().isEmpty()) {
        DialogService::error(QString(), QStringLiteral("Не введено название"), this);
        edName->setFocus();
        return;
    }
    accept();
}

bool InputGroupName(const QString& caption, QString& name, bool& showInRoot)
{
    // The dialog lives on the stack, so its edits must be read before this function returns.
    TFrmuInputQuery_Grp dialog;
    dialog.setWindowTitle(caption);
    dialog.edName->setText(name);
    dialog.cbShowInRoot->setChecked(showInRoot);
    dialog.edName->setFocus();
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    name = dialog.edName->text();
    showInRoot = dialog.cbShowInRoot->isChecked();
    return true;
}

} // namespace qrt::client
