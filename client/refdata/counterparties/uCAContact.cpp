/*
 * Puts the contact frame into a modal dialog; EditContact copies the contact in, runs the dialog
 * and copies the result back only on OK.
 */
#include "uCAContact.h"

#include "ExecModal.h"
#include "OkCancelBox.h"
#include "WindowHost.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TCAContact::TCAContact(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Контактная информация"));
    auto* layout = new QVBoxLayout(this);
    fCAContact = new TfCAContact(this);
    layout->addWidget(fCAContact);
    layout->addWidget(MakeOkCancelBox(this, [this] {
        // A failed check leaves the dialog open with the typed texts still in it.
        if (fCAContact->CheckContact())
            accept();
    }).box);
}

bool EditContact(TContact& contact)
{
    TCAContact dlg(WindowHost::mainWindow());
    dlg.fCAContact->setContact(contact);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    contact = dlg.fCAContact->contact();
    return true;
}

} // namespace qrt::client
