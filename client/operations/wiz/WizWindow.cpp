/*
 * Gives a wizard its window, OK and Cancel buttons, saved position and closing rules, while the
 * work itself comes from the calls given to setFrame. Creation happens inside closeEvent: OK only
 * checks the input, records the result and closes, and a failed creation refuses the close.
 * Closing without OK offers to save unless the wizard reports no input. setFrame must come before
 * the first OK or close, since both use its calls.
 */
#include "WizWindow.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "RegistrySettings.h"
#include "WindowMessages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace qrt::client {

TWizWindow::TWizWindow(const QString& className, const QString& caption, QSize minimum, OperOwner owner)
    : QWidget(nullptr, Qt::Window)
    , m_owner(std::move(owner))
{
    setObjectName(className);
    // Qt deletes the window once a close is accepted, so every window must be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setMinimumSize(minimum);
    auto* layout = new QVBoxLayout(this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &TWizWindow::pressOk);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_result = Result::Cancel;
        close();
    });
}

// Puts the frame above the button row and gives it all the spare height. The cast relies on the
// vertical layout set by the constructor.
void TWizWindow::setFrame(QWidget* frame, WizFrameCalls calls)
{
    m_calls = std::move(calls);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, frame, 1);
}

void TWizWindow::pressOk()
{
    // Stays false when the check throws, so an error counts as a failed check.
    bool checked = false;
    ActionGuard::run([&] { checked = m_calls.check(); });
    if (!checked)
        return;
    // Set before close, because closeEvent runs within that call and would otherwise ask whether
    // to save.
    m_result = Result::Ok;
    close();
}

// A false result from create is raised as an error so that it takes the same path as an exception.
// The owner is told only after success, and sendEvent returns after the owner has handled the
// event.
bool TWizWindow::createAndNotify()
{
    const bool created = ActionGuard::run([this] {
        if (!m_calls.create())
            throw UserError(QStringLiteral("Операции не созданы"));
    });
    if (!created)
        return false;
    if (m_owner) {
        WindowMessageEvent e(WM_OPERCHANGED, m_calls.createdId(), 0);
        QCoreApplication::sendEvent(m_owner.data(), &e);
    }
    return true;
}

// The object name is the class name given to the constructor, so each wizard class keeps its own
// position; renaming the object would lose it.
QString TWizWindow::positionKey() const
{
    return QString::fromLatin1(kRegRoot) + objectName();
}

void TWizWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restores the position on the first show only, so hiding and showing again keeps the place
    // the user chose.
    if (!m_positioned) {
        m_positioned = true;
        LoadFormPos(this, positionKey());
    }
}

void TWizWindow::closeEvent(QCloseEvent* event)
{
    // Nothing to lose: closes without a question. A wizard that supplies no hasInput is always
    // asked, and Cancel with input present is asked as well.
    if (m_result != Result::Ok && m_calls.hasInput && !m_calls.hasInput()) {
        SaveFormPos(this, positionKey());
        event->accept();
        return;
    }
    if (m_result != Result::Ok) {
        const auto answer = DialogService::ask(
            {QMessageBox::Question, QStringLiteral("Данные не были сохранены"), QStringLiteral("Сохранить данные?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
            this);
        // Stays false for Cancel and for Yes with a failed check; both keep the window open. Only
        // Yes with a passed check goes on to create.
        bool checked = false;
        if (answer == QMessageBox::Yes)
            ActionGuard::run([&] { checked = m_calls.check(); });
        if (answer == QMessageBox::No) {
            SaveFormPos(this, positionKey());
            event->accept();
            return;
        }
        if (!checked) {
            m_result = Result::None;
            event->ignore();
            return;
        }
        m_result = Result::Ok;
    }
    if (createAndNotify()) {
        SaveFormPos(this, positionKey());
        event->accept();
    } else {
        // Forgets the earlier OK, otherwise the next attempt to close would create again without
        // asking.
        m_result = Result::None;
        event->ignore();
    }
}

// The guard deletes the window if open throws, so a wizard whose data failed to load is never
// shown. After release the window belongs to itself and goes when it is closed.
void ShowWizard(TWizWindow* window, const std::function<void()>& open)
{
    std::unique_ptr<TWizWindow> guard(window);
    open();
    guard.release()->show();
}

} // namespace qrt::client
