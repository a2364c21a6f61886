#include "uCAContact.h"

#include "WindowHost.h"

#include <QDialogButtonBox>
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
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (fCAContact->CheckContact())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool EditContact(TContact& contact)
{
    TCAContact dlg(WindowHost::mainWindow());
    dlg.fCAContact->setContact(contact);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    contact = dlg.fCAContact->contact();
    return true;
}

} // namespace qrt::client
