/*
 * Takes a wizard window from OK or the close box to its deletion, leaving the content and the real
 * work to a subclass. OK and a Yes to the save question both go through work(), which runs runOk()
 * and keeps the outcome in m_done. closeEvent() reads that flag, so a close after finished work
 * asks nothing. The stored position is loaded at the first show and written back at an accepted
 * close.
 */
#include "WizardWindow.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "RegistrySettings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TWizardWindow::TWizardWindow(const QString& className, const QString& caption)
    : QWidget(nullptr)
{
    setWindowFlag(Qt::Window);
    // An accepted close deletes the object, so it has to be created with new and not touched
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(className);
    setWindowTitle(caption);
    setMinimumSize(600, 400);
    auto* layout = new QVBoxLayout(this);
    m_content = new QVBoxLayout;
    layout->addLayout(m_content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { pressOk(); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

bool TWizardWindow::work()
{
    // Starts false, so a runOk() that throws counts as unfinished work.
    bool done = false;
    ActionGuard::run([&] { done = runOk(); });
    m_done = done;
    return done;
}

void TWizardWindow::pressOk()
{
    if (work())
        close();
}

QString TWizardWindow::positionKey() const
{
    return QString::fromLatin1(kRegRoot) + objectName();
}

void TWizardWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A hidden window that is shown again gets this event again; a second load would undo the
    // user's move.
    if (m_positioned)
        return;
    m_positioned = true;
    LoadFormPos(this, positionKey());
}

void TWizardWindow::closeEvent(QCloseEvent* event)
{
    if (!m_done && holdsInput()) {
        const auto answer = DialogService::ask(
            {QMessageBox::Question, QStringLiteral("Данные не были сохранены"), QStringLiteral("Сохранить данные?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
            this);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes && !work()) {
            event->ignore();
            return;
        }
    }
    // A window closed before its first show has no position worth keeping.
    if (m_positioned)
        SaveFormPos(this, positionKey());
    event->accept();
}

} // namespace qrt::client
