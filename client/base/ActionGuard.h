#pragma once

// Runs the handlers of actions, timers and dialogs so that no exception leaves
// a Qt slot: the silent abort ends the action quietly, every other error goes
// to the application's error handler.

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace qrt::client {

// Ends an action that has already told the user why it stops.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

// An error with a Russian text for the user.
class UserError : public std::exception {
public:
    explicit UserError(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

class ActionGuard {
public:
    // Receives every error but the silent abort; the default shows it in a box.
    using ErrorHandler = std::function<void(const std::exception&)>;
    static void setErrorHandler(ErrorHandler handler);
    static void reportError(const std::exception& e);

    // Runs fn; returns false when it ended with an error or a silent abort.
    static bool run(const std::function<void()>& fn);

    // The text of an error as the user sees it.
    static QString errorText(const std::exception& e);
};

// Shows the wait cursor until the end of the scope, whatever happens; nests.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace qrt::client
