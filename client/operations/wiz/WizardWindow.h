#pragma once

// The window of a wizard: a top-level window of its own with a task-bar
// entry, freed on close, its position kept under its class name, "OK" and
// "Отмена" below the content. OK runs the wizard's work and closes when it
// is done; "Отмена" and the close box first ask "Сохранить данные?" while
// the wizard holds input (Yes runs OK).

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace qrt::client {

class TWizardWindow : public QWidget {
    Q_OBJECT

public:
    TWizardWindow(const QString& className, const QString& caption);

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // What "OK" does: the checks and the work; true when the window may close.
    // Errors reach the application's error handler and keep the window open.
    void pressOk();

protected:
    // The content goes here, above the buttons.
    QVBoxLayout* content() const { return m_content; }
    virtual bool runOk() = 0;
    // Whether closing without OK asks first.
    virtual bool holdsInput() const = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString positionKey() const;
    bool work();

    QVBoxLayout* m_content = nullptr;
    bool m_done = false;
    bool m_positioned = false;
};

} // namespace qrt::client
