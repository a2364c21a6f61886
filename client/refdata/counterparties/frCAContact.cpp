/*
 * Edits one contact person in four text fields. A host fills them with setContact, calls
 * CheckContact and then reads them back with contact(), which doesn't run the check itself.
 */
#include "frCAContact.h"

#include "DialogService.h"

#include <QFormLayout>
#include <QLineEdit>

namespace qrt::client {

TfCAContact::TfCAContact(QWidget* parent)
    : QWidget(parent)
{
    const auto edit = [this](int maxLength) {
        auto* e = new QLineEdit(this);
        // QLineEdit cuts longer text to this length, also when it is set by setContact.
        e->setMaxLength(maxLength);
        return e;
    };
    edFIO = edit(255);
    edPost = edit(50);
    edPhone = edit(50);
    edEmail = edit(50);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Контактное лицо"), edFIO);
    form->addRow(QStringLiteral("Должность"), edPost);
    form->addRow(QStringLiteral("Телефон"), edPhone);
    form->addRow(QStringLiteral("e-mail"), edEmail);
}

void TfCAContact::setContact(const TContact& contact)
{
    edFIO->setText(contact.FIO);
    edPost->setText(contact.Post);
    edPhone->setText(contact.Phone);
    edEmail->setText(contact.email);
}

TContact TfCAContact::contact() const
{
    // The order must match the fields of TContact: all four are strings, so a swap would still
    // compile.
    return {edFIO->text(), edPost->text(), edPhone->text(), edEmail->text()};
}

bool TfCAContact::CheckContact()
{
    const auto fail = [this](QLineEdit* e, const char* text) {
        DialogService::error(QStringLiteral("Введены не все данные"), QString::fromUtf8(text), this);
        e->setFocus();
        return false;
    };
    if (edFIO->text().trimmed().isEmpty())
        return fail(edFIO, "Не введено контактное лицо");
    // Either one is enough, and spaces alone count as empty. When both are missing the focus goes
    // to the phone.
    if (edPhone->text().trimmed().isEmpty() && edEmail->text().trimmed().isEmpty())
        return fail(edPhone, "Не введена контактная информация");
    return true;
}

} // namespace qrt::client
