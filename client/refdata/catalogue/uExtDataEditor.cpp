/*
 * Edits the name and two switches of one parameter in a modal dialog. EditExtDataName fills the
 * fields, runs the dialog and copies the values back only after OK, which goes through tryAccept
 * and so needs a name.
 */
#include "uExtDataEditor.h"

#include "DialogService.h"
#include "OkCancelBox.h"
#include "WindowHost.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TExtDataEditor::TExtDataEditor(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ExtDataEditor"));
    setWindowTitle(QStringLiteral("Дополнительный параметр"));
    edName = new QLineEdit(this);
    edName->setMaxLength(100);
    cbVisible = new QCheckBox(QStringLiteral("Видимый"), this);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать"), this);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { tryAccept(); });
    btnOk = buttons.ok;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QString(), cbVisible);
    form->addRow(QString(), cbNeedSend);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.box);
    setMinimumWidth(360);
}

// A name of spaces alone counts as missing; the dialog then stays open with the focus in the
// field, so the user can correct it without losing the switches.
void TExtDataEditor::tryAccept()
{
    if (edName->text().trimmed().isEmpty()) {
        edName->setFocus();
        DialogService::ask({QMessageBox::Critical, QStringLiteral("Не введены данные"),
                               QStringLiteral("Не введено название"), QMessageBox::Ok},
            this);
        return;
    }
    accept();
}

bool EditExtDataName(QString& name, bool& visible, bool& needSend)
{
    TExtDataEditor dialog(WindowHost::mainWindow());
    dialog.edName->setText(name);
    dialog.cbVisible->setChecked(visible);
    dialog.cbNeedSend->setChecked(needSend);
    if (dialog.run() != QDialog::Accepted)
        return false;
    // Outer spaces are cut off, so " Rate " comes back as "Rate"; the limit of 100 characters
    // applies before the cut.
    name = dialog.edName->text().trimmed();
    visible = dialog.cbVisible->isChecked();
    needSend = dialog.cbNeedSend->isChecked();
    return true;
}

} // namespace qrt::client
