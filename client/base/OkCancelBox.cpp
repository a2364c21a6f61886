/*
 * Builds the button pair and wires it to the dialog, which owns the box as its parent; the
 * returned pointers are for naming and placing.
 */
#include "OkCancelBox.h"

#include "ActionGuard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace qrt::client {

OkCancelBox MakeOkCancelBox(QDialog* dialog, std::function<void()> onOk)
{
    OkCancelBox buttons;
    buttons.box = new QDialogButtonBox(dialog);
    buttons.ok = buttons.box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons.cancel = buttons.box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    buttons.ok->setDefault(true);
    // With a handler, OK doesn't close the dialog by itself: the handler has to call accept, which
    // lets it refuse the input.
    if (onOk)
        QObject::connect(
            buttons.ok, &QPushButton::clicked, dialog, [onOk = std::move(onOk)] { ActionGuard::run(onOk); });
    else
        QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

} // namespace qrt::client
