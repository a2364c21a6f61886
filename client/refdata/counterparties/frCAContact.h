#pragma once

// The edits of one contact: "Контактное лицо", "Должность", "Телефон",
// "e-mail", and their check.

#include <QWidget>

class QLineEdit;

namespace qrt::client {

// One contact person.
struct TContact {
    QString FIO;
    QString Post;
    QString Phone;
    QString email;
};

class TfCAContact : public QWidget {
    Q_OBJECT

public:
    explicit TfCAContact(QWidget* parent = nullptr);

    QLineEdit* edFIO = nullptr;
    QLineEdit* edPost = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edEmail = nullptr;

    void setContact(const TContact& contact);
    TContact contact() const;
    // A person and a phone or an e-mail; a failure shows "Введены не все
    // данные", focuses the field and gives false.
    bool CheckContact();
};

} // namespace qrt::client
