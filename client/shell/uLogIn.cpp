/*
 * Asks for a user name and password in a small fixed-size window that stays on top. The
 * constructor builds and centres the form, execute() prepares the fields and runs it modally, and
 * the caller then reads both texts and can empty the password field. The ">>" button only emits
 * settingsRequested and leaves the reaction to whoever is connected.
 */
#include "uLogIn.h"

#include "ClientInfo.h"
#include "ExecModal.h"
#include "OkCancelBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace qrt::client {

TLogInForm::TLogInForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("LogInForm"));
    const QString title = QGuiApplication::applicationDisplayName();
    setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(256);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Имя"), edName);
    form->addRow(QStringLiteral("Пароль"), edPassword);
    layout->addLayout(form);
    const OkCancelBox buttons = MakeOkCancelBox(this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // The reset role neither accepts nor rejects the dialog, so the login stays open after a
    // click.
    btnSettings = buttons.box->addButton(QStringLiteral(">>"), QDialogButtonBox::ResetRole);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    // An auto-default button reacts to Enter while it has the focus, which would open the settings
    // instead of confirming the login.
    btnSettings->setAutoDefault(false);
    btnSettings->setMaximumWidth(32);
    layout->addWidget(buttons.box);
    connect(btnSettings, &QPushButton::clicked, this, &TLogInForm::settingsRequested);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TLogInForm::execute()
{
    // A name preset by the caller wins; the system's name fills only an empty field.
    if (edName->text().isEmpty())
        edName->setText(systemUserName());
    edPassword->clear();
    edPassword->setFocus();
    return ExecModal(*this) == QDialog::Accepted;
}

QString TLogInForm::userName() const
{
    return edName->text();
}

QString TLogInForm::password() const
{
    return edPassword->text();
}

void TLogInForm::forgetPassword()
{
    edPassword->clear();
}

QString TLogInForm::systemUserName()
{
    // The account of the effective user id comes first and the USER variable is the fallback. Both
    // are cut to 256 characters, the limit of edName.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(256);
    return qEnvironmentVariable("USER").left(256);
}

} // namespace qrt::client
