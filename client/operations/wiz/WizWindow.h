#pragma once

// The window of every wizard: a top-level window of its own with a task-bar
// entry, freed on close, its position kept under its class name, the
// wizard's content above a bottom panel with "OK" and "Отмена". OK runs the
// wizard's check and closes; the closing with OK runs the wizard's creation
// and sends WM_OPERCHANGED with the created id to the window that opened the
// wizard; a failed creation shows its error and keeps the window open with
// the user's input. Closing without OK asks "Сохранить данные?" (unless the
// wizard holds no input); Yes runs OK. Without an opener no message is sent.

#include "IOper.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace qrt::client {

// What the window asks of its wizard.
struct WizFrameCalls {
    // The check behind OK (and any question before the run).
    std::function<bool()> check;
    std::function<bool()> create;
    std::function<int()> createdId;
    // Whether closing without OK asks first; always when empty.
    std::function<bool()> hasInput;
};

class TWizWindow : public QWidget {
    Q_OBJECT

public:
    enum class Result { None, Ok, Cancel };

    // className names the window and its position key.
    TWizWindow(const QString& className, const QString& caption, QSize minimum, OperOwner owner);

    // Puts the frame above the buttons.
    void setFrame(QWidget* frame, WizFrameCalls calls);
    Result result() const { return m_result; }
    // What "OK" does: the check, then the closing that creates.
    void pressOk();

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool createAndNotify();
    QString positionKey() const;

    OperOwner m_owner;
    WizFrameCalls m_calls;
    Result m_result = Result::None;
    bool m_positioned = false;
};

// Shows a freshly made wizard modeless after its opening; when the opening
// fails the window goes and the error reaches the caller.
void ShowWizard(TWizWindow* window, const std::function<void()>& open);

} // namespace qrt::client
