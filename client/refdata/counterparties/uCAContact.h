#pragma once

// The dialog "Контактная информация" over the contact frame, and EditContact.

#include "frCAContact.h"

#include <QDialog>

namespace qrt::client {

class TCAContact : public QDialog {
    Q_OBJECT

public:
    explicit TCAContact(QWidget* owner = nullptr);
    TfCAContact* fCAContact = nullptr;
};

// True on OK with the four texts as typed.
bool EditContact(TContact& contact);

} // namespace qrt::client
