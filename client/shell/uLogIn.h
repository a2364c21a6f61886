#pragma once

// The login dialog.

#include "SessionDialogs.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qrt::client {

class TLogInForm : public QDialog, public LoginPrompt {
    Q_OBJECT
public:
    explicit TLogInForm(QWidget* owner = nullptr);

    // Presets the user name, clears the password and shows the dialog
    // modally; true when confirmed.
    bool execute() override;

    QString userName() const override;
    QString password() const override;
    // Empties the password field (nothing else keeps it).
    void forgetPassword() override;

    // The name of the user signed on to the system.
    static QString systemUserName();

    QLineEdit* edName = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSettings = nullptr; // ">>"

signals:
    // ">>": the connection settings.
    void settingsRequested();
};

} // namespace qrt::client
